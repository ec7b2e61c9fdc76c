// fctool sound host: the host's voice mixer, reverb and remote speakers played from a script
// (tools/lib/sound_script.h) into WAV files, as the game's sound output drives them.
//
// A voice plays a full-scale sine of HZ, SECONDS long, written at 32000 Hz as 16-bit PCM or the
// mixer's ADPCM (heard at HZ * ratio); gains are linear (1 = full scale). A voice for a remote
// is heard on that remote's speaker only. The remotes are fed every 1/150 s with 40 samples of
// their output, encoded as the game's speaker feed encodes them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "tools/lib/sound_script.h"
#include "tools/lib/tool_files.h"
#include "tools/lib/voice_adpcm.h"

namespace cmd_sound_host {

namespace {

// Renders a parsed script in pieces, each ending at the next remote feed, the next event or the
// end of the script, whichever is nearest. Time is a count of samples at kRate, and the loop's
// position, the events' times and the feed times are all in that unit. At each stop SpeakerFeed
// first drains the remotes' output, then the due events start or free voices and set the reverb.
// StartVoice makes the sine, has Place copy it into MEM2 and sets a mixer voice to play it. The
// mixer is started and the output files are opened before the first piece is rendered.
constexpr double kRate = AX_SAMPLE_RATE;
// At 150 feeds a second this makes 6000 samples a second for each remote.
constexpr s32 kSpeakerPiece = 40;
constexpr u32 kSpeakerPeriods = 150;  // feeds a second
using sound_script::Event;

// The voices' sample data, in the game's memory where the mixer reads it.
u8* Place(const void* data, size_t bytes) {
    // The cursor only moves forward and nothing is given back when a voice is freed, so the
    // samples of all voices in a run have to fit in the arena together.
    static u8* s_next = nullptr;
    if (!s_next) s_next = static_cast<u8*>(OSGetMEM2ArenaLo());
    // Each block starts on a 32-byte boundary: a cursor 100 bytes past such a boundary moves on to
    // 128.
    u8* at = reinterpret_cast<u8*>(OSRoundUp32B(s_next));
    if (at + bytes > static_cast<u8*>(OSGetMEM2ArenaHi())) return nullptr;
    std::memcpy(at, data, bytes);
    s_next = at + bytes;
    return at;
}

// A gain of 1 gives 32768 (0x8000) and 0.5 gives 16384. Negative gains become 0 and anything from
// just under 2 upwards stops at 0xFFFF, so the cast cannot wrap a loud gain round to a quiet one.
u16 Volume(double gain) { return static_cast<u16>(std::clamp(std::lround(gain * 32768.0), 0L, 0xFFFFL)); }

// Returns a running voice, or null with the error text set. The samples are placed before a voice
// is acquired, so running out of memory leaves no voice held.
AXVPB* StartVoice(const Event& e, std::string& error) {
    // At least one sample is made, because the inclusive end address below would otherwise fall
    // before the start. Half a second gives 16000 samples.
    const u32 count = static_cast<u32>(std::max(1.0, std::round(e.seconds * kRate)));
    std::vector<s16> pcm(count);
    const double pi = 3.14159265358979323846;
    // The phase is worked out from the index each time, not summed up, so rounding errors do not
    // build up over a long voice.
    for (u32 i = 0; i < count; ++i) pcm[i] = static_cast<s16>(std::lround(32767.0 * std::sin(2 * pi * e.hz * i / kRate)));
    voice_adpcm::Channel adpcm;
    const u8* data = nullptr;
    if (e.adpcm) {
        adpcm = voice_adpcm::Encode(pcm.data(), count, e.loop, 0);
        data = Place(adpcm.data.data(), adpcm.data.size());
    } else {
        data = Place(pcm.data(), pcm.size() * sizeof(s16));
    }
    if (!data) return error = "no room for the voice's samples", nullptr;
    AXVPB* v = AXAcquireVoice(15, nullptr, 0);
    if (!v) return error = "no voice free", nullptr;
    if (e.adpcm) {
        voice_adpcm::SetVoice(v, adpcm, data, e.loop);
    } else {
        // PCM16 addresses count samples, not bytes, hence the halving, which is exact because
        // Place aligns to 32 bytes. The end is the last sample itself: with a physical address of
        // 0x10000000 and 32000 samples, start is 0x08000000 and end 0x08007CFF, each then split
        // into high and low halves.
        const u32 start = OSCachedToPhysical(data) / 2, end = start + count - 1;
        AXPBADDR addr{};
        addr.format = AX_PB_FORMAT_PCM16;
        addr.loopFlag = e.loop ? 1 : 0;
        addr.currentAddressHi = addr.loopAddressHi = static_cast<u16>(start >> 16);
        addr.currentAddressLo = addr.loopAddressLo = static_cast<u16>(start);
        addr.endAddressHi = static_cast<u16>(end >> 16);
        addr.endAddressLo = static_cast<u16>(end);
        AXSetVoiceAddr(v, &addr);
    }
    // 0x8000 is full scale, as in Volume, and the zero delta keeps it constant, so loudness is set
    // by the mix alone.
    const AXPBVE ve{0x8000, 0};
    AXSetVoiceVe(v, &ve);
    AXSetVoiceSrcType(v, e.ratio == 1.0 ? AX_SRC_TYPE_NONE : AX_SRC_TYPE_LINEAR);
    const AXPBSRC src{};
    AXSetVoiceSrc(v, &src);
    AXSetVoiceSrcRatio(v, static_cast<f32>(e.ratio));
    AXPBMIX mix{};
    AXPBRMTMIX rmt{};
    if (e.remote >= 0) {
        // Relies on the structure holding four u16 fields for each remote, in remote order: remote
        // 2 lands eight fields after vMain0. Only gainL is used, as a remote has one speaker.
        u16* main = &rmt.vMain0 + 4 * e.remote;
        *main = Volume(e.gainL);
        AXSetVoiceRmtOn(v, 1);
    } else {
        // Just one of the two mixes is filled in; the other stays zero, which keeps a remote's
        // voice off the television and a television voice off the remotes.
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
    // Set to run last, so that the mixer starts the voice with its address, volume, pitch and
    // filter already in place.
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    return v;
}

// The remotes' feed: 40 samples of each connected remote's output, encoded and sent unless
// silent or the speaker is off; the output moves on once any remote took its 40.
struct SpeakerFeed {
    // Encoder state carried from one piece to the next, one per remote, since each continued piece
    // builds on the piece before.
    WENCInfo info[WPAD_MAX_CONTROLLERS] = {};
    // Cleared when a remote's first piece is encoded, not when it is first polled, so leading
    // silence does not use up the first flag.
    bool first[WPAD_MAX_CONTROLLERS] = {true, true, true, true};

    void Run() {
        if (WPADGetStatus() != WPAD_STATE_READY) return;
        bool took = false;
        for (s32 r = 0; r < WPAD_MAX_CONTROLLERS; ++r) {
            if (WPADProbe(r, nullptr) != WPAD_ERR_NONE) continue;
            s16 samples[kSpeakerPiece];
            if (AXRmtGetSamples(r, samples, kSpeakerPiece) != kSpeakerPiece) continue;
            // Set before the silence test, so that silent output is also moved past; otherwise the
            // same silent piece would be read at every feed.
            took = true;
            const s16 silence[kSpeakerPiece] = {};
            if (!std::memcmp(samples, silence, sizeof samples) || !WPADIsSpeakerEnabled(r)) continue;
            // Two samples go into each byte, so 40 samples make 20 bytes.
            u8 data[kSpeakerPiece / 2];
            WENCGetEncodeData(&info[r], first[r] ? WENC_FLAG_FIRST : WENC_FLAG_CONT, samples, kSpeakerPiece, data);
            first[r] = false;
            WPADSendStreamData(r, data, sizeof data);
        }
        // One advance serves all remotes, which is why it stands after the loop: moving on inside
        // it would make the later remotes miss samples.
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
            // The colon has to be the second character, which limits the remote to one digit:
            // "2:a.wav" is remote 2 and file a.wav, while "10:a.wav", a missing colon and an empty
            // file name are refused.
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
    std::string text;
    if (!ReadToolFileOrSay("sound host", scriptPath, text)) return kToolFileRefused;
    sound_script::Script script;
    std::string error;
    if (!sound_script::Parse(text, scriptPath, script, error)) {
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
    // A remote counts as named when a voice plays on it or a --remote-wav asks for it; one named
    // several times gets several connect events.
    for (const Event& e : script.events)
        if (e.kind == Event::VOICE && e.remote >= 0) connect(e.remote);
    for (const auto& w : remoteWavs) connect(w.first);
    // The connections are scripted before KPADInit.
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
        // The time of feed n is n * 32000 / 150 rounded up: 0, 214, 427, 640. Working from the
        // count, not adding a rounded period, keeps the feeds from drifting.
        const u64 feedAt = (feeds * AX_SAMPLE_RATE + kSpeakerPeriods - 1) / kSpeakerPeriods;
        const u64 eventAt = next < script.events.size() ? script.events[next].at : total;
        // Feeds and events up to now have already been dealt with, so until is never before now
        // and the subtraction cannot wrap. The first pass stops at 0, where a feed is due at once.
        const u64 until = std::min({feedAt, eventAt, total});
        AIHostRender(static_cast<u32>(until - now));
        now = until;
        if (now == feedAt) {
            feed.Run();
            ++feeds;
        }
        // Takes every event due by now, so several at the same sample are applied together in
        // script order.
        for (; next < script.events.size() && script.events[next].at <= now && status == 0; ++next) {
            const Event& e = script.events[next];
            AXVPB*& v = voices[e.voice];
            // A new voice in a slot in use replaces the old one, which is freed first so that the
            // mixer gets it back.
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
                // A later reverb event changes the settings of the running reverb; only the first,
                // or one after a reverb off, initialises it and hooks it to aux A.
                if (reverbOn) {
                    AXFXReverbHiSettings(&reverb);
                } else if (AXFXReverbHiInit(&reverb)) {
                    AXRegisterAuxACallback(AXFXReverbHiCallback, &reverb);
                    reverbOn = true;
                }
            } else if (e.kind == Event::REVERB_OFF && reverbOn) {
                // Unhooked before the shutdown, so that the mixer cannot call into a reverb that
                // has been taken down.
                AXRegisterAuxACallback(nullptr, nullptr);
                AXFXReverbHiShutdown(&reverb);
                reverbOn = false;
            }
        }
    }
    // A script may end with the reverb still on; it is taken down in the same order while the
    // mixer still runs.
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

}  // namespace cmd_sound_host
