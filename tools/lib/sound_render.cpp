#include "tools/lib/sound_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndvolume.h"
#include "sound/engine/mixing/sndadder.h"
#include "sound/engine/mixing/sndfader.h"
#include "sound/engine/mixing/sndpitch.h"
#include "sound/engine/mixing/sndvolpan.h"
#include "sound/engine/runtime/snd3d.h"
#include "tools/lib/sound_script.h"

namespace sound_render {

namespace {

bool Number(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && *end == '\0' && std::isfinite(out);
}

bool Whole(const std::string& s, int lo, int hi, int& out) {
    double v = 0;
    if (!Number(s, v) || v != std::floor(v) || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

std::string ToneOption(const std::string& word, Event& e) {
    if (word == "stereo") {
        e.stereo = true;
        return "";
    }
    const size_t eq = word.find('=');
    const std::string key = word.substr(0, eq == std::string::npos ? word.size() : eq);
    const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
    double v = 0;
    if (key == "pan") {
        if (!Whole(value, 0, 128, e.pan)) return "pan= takes a whole pan from 0 to 128";
        return "";
    }
    if (key != "rate" && key != "pitch" && key != "vol")
        return "unknown tone option '" + word + "' (rate=, stereo, pitch=, vol=, pan=)";
    if (!Number(value, v)) return key + "= takes a number, not '" + value + "'";
    if (key == "rate") {
        if (v != std::floor(v) || v < 4000 || v > 96000) return "rate= takes a whole rate from 4000 to 96000 Hz";
        e.rate = v;
    } else if (key == "pitch") {
        if (v <= 0 || v > 128) return "pitch= takes a ratio above 0 up to 128";
        e.pitch = v;
    } else {
        if (v < -96 || v > 12) return "vol= takes a level from -96 to 12 dB";
        e.vol = v;
    }
    return "";
}

std::string ParseLine(const std::vector<std::string>& w, Event& e) {
    double t = 0;
    if (w[0] != "at" || w.size() < 4 || !Number(w[1], t) || t < 0 || t > 3600)
        return "expected 'at SECONDS tone|fade|pause|resume|stop ID ...'";
    e.frame = static_cast<uint64_t>(std::floor(t * kVideoRate + 1e-9));
    if (!Whole(w[3], 0, 255, e.id)) return "the tone's ID is a whole number from 0 to 255, not '" + w[3] + "'";
    const std::string& what = w[2];
    if (what == "tone") {
        e.kind = Event::TONE;
        if (w.size() < 6 || !Number(w[4], e.hz) || !Number(w[5], e.db)) return "'tone' takes ID HZ DB [options]";
        if (e.db < -96 || e.db > 0) return "the tone peaks at a level from -96 to 0 dBFS";
        for (size_t i = 6; i < w.size(); ++i) {
            const std::string wrong = ToneOption(w[i], e);
            if (!wrong.empty()) return wrong;
        }
        if (e.hz <= 0 || e.hz >= e.rate / 2) return "the tone's frequency lies between 0 and half its rate";
    } else if (what == "fade") {
        e.kind = Event::FADE;
        if (w.size() < 6 || w.size() > 7 || !Number(w[4], e.db) || !Number(w[5], e.seconds))
            return "'fade' takes ID DB SECONDS [curve=N]";
        if (e.db < -96 || e.db > 12) return "the fade goes to a level from -96 to 12 dB";
        if (e.seconds < 0 || e.seconds > 3600) return "the fade lasts from 0 to 3600 seconds";
        if (w.size() == 7 && (w[6].compare(0, 6, "curve=") || !Whole(w[6].substr(6), 0, 11, e.curve)))
            return "curve= takes a fade curve from 0 to 11";
    } else if (what == "pause" || what == "resume" || what == "stop") {
        e.kind = what == "pause" ? Event::PAUSE : what == "resume" ? Event::RESUME : Event::STOP;
        if (w.size() != 4) return "'" + what + "' takes an ID only";
    } else {
        return "unknown instruction '" + what + "' (tone, fade, pause, resume, stop)";
    }
    return "";
}

// A sine at its own rate, mono or the same on both channels, forever.
class ToneTool : public CTool {
public:
    ToneTool(double hz, double rate, double amplitude, uint32_t channels)
        : m_step(2 * 3.14159265358979323846 * hz / rate), m_amplitude(amplitude) {
        SetOutputFormat({SND_C_TOOL_DATA_S16, channels, static_cast<uint32_t>(rate)});
    }
    int32_t AddChild(CTool*) override { return -1; }
    int32_t ChangeChild(CTool*, int32_t) override { return 0; }
    int32_t RemoveChild(int32_t) override { return 0; }
    int32_t IsInputFormatValid(const _SND_tdstToolFormat&) const override { return 0; }
    int32_t GetDataSample(_SND_tdstToolBufferSample* request, uint32_t* count, void*) override {
        int32_t status = 0;
        if (AnswersAtOnce(count, &status)) return status;
        int16_t* out = static_cast<int16_t*>(request->pvBuffer);
        const uint32_t ch = m_stFormat.ulChannels;
        for (uint32_t i = 0; i < request->ulCount; ++i, ++m_frame) {
            const int16_t s = static_cast<int16_t>(std::lround(m_amplitude * std::sin(m_step * static_cast<double>(m_frame))));
            for (uint32_t c = 0; c < ch; ++c) out[i * ch + c] = s;
        }
        *count = request->ulCount;
        return SND_C_TOOL_DATA;
    }

private:
    double m_step, m_amplitude;
    uint64_t m_frame = 0;
};

struct Voice {
    ToneTool* tone = nullptr;
    TPitchShifter* pitch = nullptr;
    TVolPan* volPan = nullptr;
    TFader* fader = nullptr;
    int32_t adderId = -1;
};

class Graph {
public:
    ~Graph() {
        for (auto& v : m_voices) Stop(v.second);
        Destroy_TPitchShifter(&m_masterPitch);
        Destroy_TAdder(&m_adder);
    }
    bool Start(std::string& error) {
        if (Create_TAdder(&m_adder, SND_C_MIXER_FORMAT) < 0 || Create_TPitchShifter(&m_masterPitch, SND_C_MIXER_FORMAT) < 0 ||
            m_masterPitch->AddChild(m_adder) < 0)
            return error = "the engine refused the master chain", false;
        return true;
    }
    bool Apply(const Event& e, std::string& error) {
        if (e.kind == Event::TONE) return Play(e, error);
        Voice& v = m_voices.at(e.id);
        switch (e.kind) {
            case Event::FADE:
                v.fader->StartFade(SND_fn_rConvertFloatTimeToRealTime(static_cast<float>(e.seconds)),
                                   static_cast<_SND_tdeFadeType>(e.curve), Db(e.db));
                break;
            case Event::PAUSE:
                v.fader->Pause();
                break;
            case Event::RESUME:
                v.fader->Resume();
                break;
            default:
                Stop(v);
                m_voices.erase(e.id);
        }
        return true;
    }
    void Pull(int16_t* out) {
        _SND_tdstToolBufferSample request = {kBlock, out};
        uint32_t count = 0;
        const int32_t status = m_masterPitch->GetDataSample(&request, &count, nullptr);
        if (status == SND_C_TOOL_SILENCE || status == SND_C_TOOL_ERROR) count = 0;
        std::fill(out + 2 * std::min(count, kBlock), out + 2 * kBlock, 0);
    }

private:
    static SndReal Db(double db) { return static_cast<SndReal>(std::lround(db * 65536.0)); }

    bool Play(const Event& e, std::string& error) {
        Voice v;
        const uint32_t channels = e.stereo ? 2 : 1;
        const _SND_tdstToolFormat out = {SND_C_TOOL_DATA_S16, channels, kRate};
        v.tone = new ToneTool(e.hz, e.rate, 32767.0 * std::pow(10.0, e.db / 20.0), channels);
        const bool built = Create_TPitchShifter(&v.pitch, out) == 0 && Create_TVolPan(&v.volPan, SND_C_MIXER_FORMAT) == 0 &&
                           Create_TFader(&v.fader, SND_C_MIXER_FORMAT) == 0 && v.pitch->AddChild(v.tone) == 0 &&
                           v.volPan->AddChild(v.pitch) == 0 && v.fader->AddChild(v.volPan) == 0;
        if (built) v.adderId = m_adder->AddChild(v.fader);
        if (!built || v.adderId < 0) {
            Stop(v);
            return error = "line " + std::to_string(e.line) + ": the engine refused the tone's tools", false;
        }
        v.pitch->SetPitch(static_cast<SndReal>(std::lround(e.pitch * 65536.0)));
        // Format 0: the volume and pan by the pan law, as linear gains.
        SndReal left = 0, right = 0;
        SND_fn_vVolPanToVolLR(Db(e.vol), static_cast<uint8_t>(e.pan), &left, &right);
        v.volPan->SetVolPan(SND_fn_rConvertdB2LinearFractionnal(left), SND_fn_rConvertdB2LinearFractionnal(right));
        m_voices[e.id] = v;
        return true;
    }
    void Stop(Voice& v) {
        if (v.adderId >= 0) m_adder->RemoveChild(v.adderId);
        Destroy_TFader(&v.fader);
        Destroy_TVolPan(&v.volPan);
        Destroy_TPitchShifter(&v.pitch);
        delete v.tone;
        v.tone = nullptr;
    }

    TAdder* m_adder = nullptr;
    TPitchShifter* m_masterPitch = nullptr;
    std::map<int, Voice> m_voices;
};

}  // namespace

bool Parse(const std::string& text, const std::string& name, Script& script, std::string& error) {
    auto fail = [&](int at, const std::string& what) {
        error = name + ":" + std::to_string(at) + ": " + what;
        return false;
    };
    const bool parsed = sound_script::ForEachLine(
        text, name,
        [&script](const std::vector<std::string>& w, int number) {
            Event e;
            e.line = number;
            const std::string wrong = ParseLine(w, e);
            if (wrong.empty()) script.events.push_back(e);
            return wrong;
        },
        error);
    if (!parsed) return false;
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    // Each instruction names a tone that plays by then (and a new tone one that does not).
    std::set<int> playing;
    for (const Event& e : script.events) {
        const bool known = playing.count(e.id) != 0;
        if (e.kind == Event::TONE && known) return fail(e.line, "tone " + std::to_string(e.id) + " is already playing");
        if (e.kind != Event::TONE && !known) return fail(e.line, "no tone " + std::to_string(e.id) + " plays by then");
        if (e.kind == Event::TONE) playing.insert(e.id);
        if (e.kind == Event::STOP) playing.erase(e.id);
    }
    return true;
}

bool Render(const Script& script, double seconds, std::vector<int16_t>& out, std::string& error) {
    const uint64_t total = static_cast<uint64_t>(std::llround(seconds * kRate));
    out.assign(total * 2, 0);
    Graph graph;
    if (!graph.Start(error)) return false;
    std::vector<int16_t> block(2 * kBlock);
    uint64_t rendered = 0;
    size_t next = 0;
    for (uint64_t frame = 0; rendered < total; ++frame) {
        for (; next < script.events.size() && script.events[next].frame <= frame; ++next)
            if (!graph.Apply(script.events[next], error)) return false;
        const uint64_t due = std::min(total, (frame + 1) * kRate / kVideoRate);
        while (rendered < due) {
            graph.Pull(block.data());
            const uint64_t n = std::min<uint64_t>(kBlock, total - rendered);
            std::copy(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(2 * n), out.begin() + static_cast<std::ptrdiff_t>(2 * rendered));
            rendered += n;
        }
    }
    return true;
}

}  // namespace sound_render
