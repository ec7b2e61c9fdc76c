// fctool sound host: the host's voice mixer, reverb and remote speakers played from a script into
// WAV files, as the game's sound output drives them.
//
// Script lines (T in seconds from the start, "#" starts a comment):
//   at T voice N tone HZ SECONDS pcm|adpcm [loop] [ratio=X] [mix=L,R] [lpf=HZ] [auxa=V] [remote=R]
//   at T stop N
//   at T reverb TIME PREDELAY COLORATION DAMPING MIX CROSSTALK
//   at T reverb off
//   run SECONDS
// A voice plays a full-scale sine of HZ, SECONDS long, written at 32000 Hz as 16-bit PCM or the
// mixer's ADPCM (heard at HZ * ratio); gains are linear (1 = full scale). A voice for a remote
// is heard on that remote's speaker only. The remotes are fed every 1/150 s with 40 samples of
// their output, encoded as the game's speaker feed encodes them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/ai/ai.h"
#include "sdk/ax/ax.h"
#include "sdk/axfx/axfx.h"
#include "sdk/os/os.h"
#include "sdk/wenc/wenc.h"
#include "sdk/wpad/kpad.h"
#include "sdk/wpad/wpad.h"
#include "sdk/wpad/wpad_host.h"
#include "tools/fctool/command.h"
#include "tools/lib/voice_adpcm.h"

namespace {

constexpr double kRate = AX_SAMPLE_RATE;
constexpr s32 kSpeakerPiece = 40;
constexpr u32 kSpeakerPeriods = 150;  // feeds a second

struct Event {
    enum Kind { VOICE, STOP, REVERB, REVERB_OFF } kind = VOICE;
    u64 at = 0;  // output frame
    int voice = 0;
    // VOICE
    double hz = 0, seconds = 0, ratio = 1, gainL = 1, gainR = 1, lpf = 0, auxA = 0;
    bool adpcm = false, loop = false;
    int remote = -1;
    // REVERB: time, pre-delay, coloration, damping, mix, crosstalk
    double reverb[6] = {};
};

struct Script {
    std::vector<Event> events;
    double seconds = -1;
};

bool Number(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && *end == '\0' && std::isfinite(out);
}

// "key=value" options of a voice line; what is wrong, or empty.
std::string VoiceOption(const std::string& word, Event& e) {
    const size_t eq = word.find('=');
    if (word == "loop") {
        e.loop = true;
        return "";
    }
    if (eq == std::string::npos) return "unknown voice option '" + word + "' (loop, ratio=, mix=, lpf=, auxa=, remote=)";
    const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    double v = 0;
    if (key == "mix") {
        const size_t comma = value.find(',');
        if (comma == std::string::npos || !Number(value.substr(0, comma), e.gainL) ||
            !Number(value.substr(comma + 1), e.gainR) || e.gainL < 0 || e.gainL > 1.99 || e.gainR < 0 || e.gainR > 1.99)
            return "mix= takes L,R gains from 0 to 1.99";
        return "";
    }
    if (!Number(value, v)) return key + "= takes a number, not '" + value + "'";
    if (key == "ratio") {
        if (v <= 0 || v > 8) return "ratio= takes a number above 0 (clamped to 1/512 .. 4)";
        e.ratio = v;
    } else if (key == "lpf") {
        if (v <= 0 || v > 16000) return "lpf= takes a corner from 1 to 16000 Hz";
        e.lpf = v;
    } else if (key == "auxa") {
        if (v < 0 || v > 1.99) return "auxa= takes a gain from 0 to 1.99";
        e.auxA = v;
    } else if (key == "remote") {
        if (v != std::floor(v) || v < 0 || v > 3) return "remote= takes a remote from 0 to 3";
        e.remote = static_cast<int>(v);
    } else {
        return "unknown voice option '" + word + "' (loop, ratio=, mix=, lpf=, auxa=, remote=)";
    }
    return "";
}

// One line's words into an event (or the run length); what is wrong, or empty.
std::string ParseLine(const std::vector<std::string>& w, Script& script) {
    if (w[0] == "run") {
        double s = 0;
        if (w.size() != 2 || !Number(w[1], s) || s <= 0 || s > 3600) return "'run' takes seconds from above 0 to 3600";
        script.seconds = s;
        return "";
    }
    double t = 0;
    if (w[0] != "at" || w.size() < 3 || !Number(w[1], t) || t < 0 || t > 3600)
        return "expected 'at SECONDS voice|stop|reverb ...' or 'run SECONDS'";
    Event e;
    e.at = static_cast<u64>(std::llround(t * kRate));
    auto voiceId = [&](const std::string& s) {
        double v = 0;
        if (!Number(s, v) || v != std::floor(v) || v < 0 || v >= AX_MAX_VOICES) return false;
        e.voice = static_cast<int>(v);
        return true;
    };
    if (w[2] == "voice") {
        if (w.size() < 8 || !voiceId(w[3]) || w[4] != "tone" || !Number(w[5], e.hz) || !Number(w[6], e.seconds) ||
            (w[7] != "pcm" && w[7] != "adpcm"))
            return "'voice' takes N tone HZ SECONDS pcm|adpcm [options] with N from 0 to 95";
        if (e.hz <= 0 || e.hz >= kRate / 2) return "the tone's frequency lies between 0 and 16000 Hz";
        if (e.seconds <= 0 || e.seconds > 60) return "the tone lasts from above 0 to 60 seconds";
        e.adpcm = w[7] == "adpcm";
        for (size_t i = 8; i < w.size(); ++i) {
            const std::string wrong = VoiceOption(w[i], e);
            if (!wrong.empty()) return wrong;
        }
    } else if (w[2] == "stop") {
        if (w.size() != 4 || !voiceId(w[3])) return "'stop' takes a voice from 0 to 95";
        e.kind = Event::STOP;
    } else if (w[2] == "reverb") {
        if (w.size() == 4 && w[3] == "off") {
            e.kind = Event::REVERB_OFF;
        } else {
            e.kind = Event::REVERB;
            if (w.size() != 9) return "'reverb' takes TIME PREDELAY COLORATION DAMPING MIX CROSSTALK, or off";
            for (int i = 0; i < 6; ++i)
                if (!Number(w[3 + i], e.reverb[i])) return "'reverb' takes six numbers, not '" + w[3 + i] + "'";
        }
    } else {
        return "unknown instruction '" + w[2] + "' (voice, stop, reverb)";
    }
    script.events.push_back(e);
    return "";
}

bool ParseScript(const std::string& text, const std::string& name, Script& script, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string word; in >> word;) w.push_back(word);
        if (w.empty()) continue;
        const std::string wrong = ParseLine(w, script);
        if (!wrong.empty()) {
            error = name + ":" + std::to_string(number) + ": " + wrong;
            return false;
        }
    }
    if (script.seconds < 0) {
        error = name + ": no 'run SECONDS' line";
        return false;
    }
    std::stable_sort(script.events.begin(), script.events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
    return true;
}

// The voices' sample data, in the game's memory where the mixer reads it.
u8* Place(const void* data, size_t bytes) {
    static u8* s_next = nullptr;
    if (!s_next) s_next = static_cast<u8*>(OSGetMEM2ArenaLo());
    u8* at = reinterpret_cast<u8*>(OSRoundUp32B(s_next));
    if (at + bytes > static_cast<u8*>(OSGetMEM2ArenaHi())) return nullptr;
    std::memcpy(at, data, bytes);
    s_next = at + bytes;
    return at;
}

u16 Volume(double gain) { return static_cast<u16>(std::clamp(std::lround(gain * 32768.0), 0L, 0xFFFFL)); }

AXVPB* StartVoice(const Event& e, std::string& error) {
    const u32 count = static_cast<u32>(std::max(1.0, std::round(e.seconds * kRate)));
    std::vector<s16> pcm(count);
    const double pi = 3.14159265358979323846;
    for (u32 i = 0; i < count; ++i) pcm[i] = static_cast<s16>(std::lround(32767.0 * std::sin(2 * pi * e.hz * i / kRate)));
    AXPBADDR addr{};
    addr.loopFlag = e.loop ? 1 : 0;
    u32 current, end, loop;
    voice_adpcm::Channel adpcm;
    if (e.adpcm) {
        adpcm = voice_adpcm::Encode(pcm.data(), count, e.loop, 0);
        const u8* data = Place(adpcm.data.data(), adpcm.data.size());
        if (!data) return error = "no room for the voice's samples", nullptr;
        const u32 base = OSCachedToPhysical(data) * 2;
        auto be32 = [&](int at) { return static_cast<u32>(adpcm.header[at] << 24 | adpcm.header[at + 1] << 16 | adpcm.header[at + 2] << 8 | adpcm.header[at + 3]); };
        addr.format = AX_PB_FORMAT_ADPCM;
        current = base + be32(12);
        end = base + be32(8);
        loop = base + be32(4);
    } else {
        const u8* data = Place(pcm.data(), pcm.size() * sizeof(s16));
        if (!data) return error = "no room for the voice's samples", nullptr;
        addr.format = AX_PB_FORMAT_PCM16;
        current = loop = OSCachedToPhysical(data) / 2;
        end = current + count - 1;
    }
    AXVPB* v = AXAcquireVoice(15, nullptr, 0);
    if (!v) return error = "no voice free", nullptr;
    auto split = [](u32 a, u16& hi, u16& lo) { hi = static_cast<u16>(a >> 16), lo = static_cast<u16>(a); };
    split(current, addr.currentAddressHi, addr.currentAddressLo);
    split(end, addr.endAddressHi, addr.endAddressLo);
    split(loop, addr.loopAddressHi, addr.loopAddressLo);
    AXSetVoiceAddr(v, &addr);
    if (e.adpcm) {
        AXPBADPCM record;
        AXHostReadAdpcm(adpcm.header + 16, &record);
        AXSetVoiceAdpcm(v, &record);
        AXPBADPCMLOOP loopRecord;
        AXHostReadAdpcmLoop(adpcm.header + 56, &loopRecord);
        AXSetVoiceAdpcmLoop(v, &loopRecord);
    }
    const AXPBVE ve{0x8000, 0};
    AXSetVoiceVe(v, &ve);
    AXSetVoiceSrcType(v, e.ratio == 1.0 ? AX_SRC_TYPE_NONE : AX_SRC_TYPE_LINEAR);
    AXPBSRC src{};
    const u32 ratio = static_cast<u32>(std::lround(e.ratio * 65536.0));
    split(ratio, src.ratioHi, src.ratioLo);
    AXSetVoiceSrc(v, &src);
    AXPBMIX mix{};
    AXPBRMTMIX rmt{};
    if (e.remote >= 0) {
        u16* main = &rmt.vMain0 + 4 * e.remote;
        *main = Volume(e.gainL);
        AXSetVoiceRmtOn(v, 1);
    } else {
        mix.vL = Volume(e.gainL);
        mix.vR = Volume(e.gainR);
        mix.vAuxAL = mix.vAuxAR = Volume(e.auxA);
    }
    AXSetVoiceMix(v, &mix);
    AXSetVoiceRmtMix(v, &rmt);
    if (e.lpf > 0) {
        AXPBLPF lpf{AX_PB_LPF_ON, 0, 0, 0};
        AXGetLpfCoefs(static_cast<u16>(e.lpf), &lpf.a0, &lpf.b0);
        AXSetVoiceLpf(v, &lpf);
    }
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    return v;
}

// The remotes' feed: 40 samples of each connected remote's output, encoded and sent unless
// silent or the speaker is off; the output moves on once any remote took its 40.
struct SpeakerFeed {
    WENCInfo info[WPAD_MAX_CONTROLLERS] = {};
    bool first[WPAD_MAX_CONTROLLERS] = {true, true, true, true};

    void Run() {
        if (WPADGetStatus() != WPAD_STATE_READY) return;
        bool took = false;
        for (s32 r = 0; r < WPAD_MAX_CONTROLLERS; ++r) {
            if (WPADProbe(r, nullptr) != WPAD_ERR_NONE) continue;
            s16 samples[kSpeakerPiece];
            if (AXRmtGetSamples(r, samples, kSpeakerPiece) != kSpeakerPiece) continue;
            took = true;
            const s16 silence[kSpeakerPiece] = {};
            if (!std::memcmp(samples, silence, sizeof samples) || !WPADIsSpeakerEnabled(r)) continue;
            u8 data[kSpeakerPiece / 2];
            WENCGetEncodeData(&info[r], first[r] ? WENC_FLAG_FIRST : WENC_FLAG_CONT, samples, kSpeakerPiece, data);
            first[r] = false;
            WPADSendStreamData(r, data, sizeof data);
        }
        if (took) AXRmtAdvancePtr(kSpeakerPiece);
    }
};

int Usage() {
    std::fprintf(stderr, "usage: fctool sound host SCRIPT --wav OUT.wav [--remote-wav N:FILE]...\n");
    return 2;
}

int RunSoundHost(int argc, char** argv) {
    const char* scriptPath = nullptr;
    const char* wavPath = nullptr;
    std::vector<std::pair<int, std::string>> remoteWavs;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--wav") && i + 1 < argc) {
            wavPath = argv[++i];
        } else if (!std::strcmp(argv[i], "--remote-wav") && i + 1 < argc) {
            const std::string v = argv[++i];
            const size_t colon = v.find(':');
            if (colon != 1 || v[0] < '0' || v[0] > '3' || colon + 1 == v.size()) {
                std::fprintf(stderr, "fctool sound host: --remote-wav takes N:FILE with a remote N from 0 to 3, not '%s'\n",
                             v.c_str());
                return 2;
            }
            remoteWavs.emplace_back(v[0] - '0', v.substr(2));
        } else if (!scriptPath && argv[i][0] != '-') {
            scriptPath = argv[i];
        } else {
            return Usage();
        }
    }
    if (!scriptPath || !wavPath) return Usage();
    std::ifstream f(scriptPath, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "fctool sound host: %s: cannot read\n", scriptPath);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Script script;
    std::string error;
    if (!ParseScript(text, scriptPath, script, error)) {
        std::fprintf(stderr, "fctool sound host: %s\n", error.c_str());
        return 2;
    }

    // Every remote named is connected.
    std::vector<WPADScriptEvent> connects;
    auto connect = [&connects](int r) {
        WPADScriptEvent c;
        c.kind = WPADScriptEvent::CONNECT;
        c.chan = r;
        c.value = WPAD_DEV_REMOTE;
        connects.push_back(c);
    };
    for (const Event& e : script.events)
        if (e.kind == Event::VOICE && e.remote >= 0) connect(e.remote);
    for (const auto& w : remoteWavs) connect(w.first);
    WPADHostSetScript(connects);
    KPADInit();

    AXInit();
    if (!AIHostOpenWav(wavPath, error)) {
        std::fprintf(stderr, "fctool sound host: %s\n", error.c_str());
        return 1;
    }
    for (const auto& w : remoteWavs)
        if (!AIHostOpenRemoteWav(w.first, w.second, error)) {
            std::fprintf(stderr, "fctool sound host: %s\n", error.c_str());
            AIHostShutdown();
            return 1;
        }

    AXVPB* voices[AX_MAX_VOICES] = {};
    AXFX_REVERBHI reverb;
    bool reverbOn = false;
    SpeakerFeed feed;
    const u64 total = static_cast<u64>(std::llround(script.seconds * kRate));
    u64 now = 0, feeds = 0;
    size_t next = 0;
    int status = 0;
    while (now < total && status == 0) {
        const u64 feedAt = (feeds * AX_SAMPLE_RATE + kSpeakerPeriods - 1) / kSpeakerPeriods;
        const u64 eventAt = next < script.events.size() ? script.events[next].at : total;
        const u64 until = std::min({feedAt, eventAt, total});
        AIHostRender(static_cast<u32>(until - now));
        now = until;
        if (now == feedAt) {
            feed.Run();
            ++feeds;
        }
        for (; next < script.events.size() && script.events[next].at <= now && status == 0; ++next) {
            const Event& e = script.events[next];
            AXVPB*& v = voices[e.voice];
            if ((e.kind == Event::VOICE || e.kind == Event::STOP) && v) {
                AXFreeVoice(v);
                v = nullptr;
            }
            if (e.kind == Event::VOICE) {
                v = StartVoice(e, error);
                if (!v) {
                    std::fprintf(stderr, "fctool sound host: voice %d at %.3f s: %s\n", e.voice, e.at / kRate, error.c_str());
                    status = 1;
                }
            } else if (e.kind == Event::REVERB) {
                reverb.time = static_cast<f32>(e.reverb[0]);
                reverb.preDelay = static_cast<f32>(e.reverb[1]);
                reverb.coloration = static_cast<f32>(e.reverb[2]);
                reverb.damping = static_cast<f32>(e.reverb[3]);
                reverb.mix = static_cast<f32>(e.reverb[4]);
                reverb.crosstalk = static_cast<f32>(e.reverb[5]);
                if (reverbOn) {
                    AXFXReverbHiSettings(&reverb);
                } else if (AXFXReverbHiInit(&reverb)) {
                    AXRegisterAuxACallback(AXFXReverbHiCallback, &reverb);
                    reverbOn = true;
                }
            } else if (e.kind == Event::REVERB_OFF && reverbOn) {
                AXRegisterAuxACallback(nullptr, nullptr);
                AXFXReverbHiShutdown(&reverb);
                reverbOn = false;
            }
        }
    }
    if (reverbOn) {
        AXRegisterAuxACallback(nullptr, nullptr);
        AXFXReverbHiShutdown(&reverb);
    }
    AIHostShutdown();
    AXQuit();
    if (status == 0) std::printf("%s: %llu frames (%.3f s)\n", wavPath, static_cast<unsigned long long>(now), now / kRate);
    return status;
}

}  // namespace

FCTOOL_COMMAND(sound_host, "sound host",
               "SCRIPT --wav OUT.wav [--remote-wav N:FILE]...   the host's voice mixer, reverb and remote "
               "speakers played from a script (see tools/fctool/cmd_sound_host.cpp)",
               RunSoundHost);
