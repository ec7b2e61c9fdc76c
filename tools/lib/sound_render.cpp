#include "tools/lib/sound_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndvolume.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdlib.h>

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/sndproject.h"
#include "sound/engine/data/sndstrmfile.h"
#include "sound/engine/mixing/sndadder.h"
#include "sound/engine/mixing/sndfader.h"
#include "sound/engine/mixing/sndpath.h"
#include "sound/engine/mixing/sndpitch.h"
#include "sound/engine/mixing/sndvolpan.h"
#include "sound/engine/runtime/snd3d.h"
#include "tools/lib/sample_writer.h"
#include "tools/lib/sound_objects.h"
#include "tools/lib/sound_objects_dump.h"
#include "tools/lib/sound_script.h"
#include "tools/lib/tool_disc.h"

namespace sound_render {

namespace {

namespace so = sound_objects;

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
    } else if (what == "path") {
        e.kind = Event::PATH;
        if (w.size() < 5) return "'path' takes ID NAME [pitch=X] [vol=DB] [pan=P]";
        e.name = w[4];
        for (size_t i = 5; i < w.size(); ++i) {
            if (w[i] == "stereo" || w[i].compare(0, 5, "rate=") == 0) return "'path' takes pitch=, vol= and pan= only";
            const std::string wrong = ToneOption(w[i], e);
            if (!wrong.empty()) return wrong;
        }
    } else if (what == "pause" || what == "resume" || what == "stop") {
        e.kind = what == "pause" ? Event::PAUSE : what == "resume" ? Event::RESUME : Event::STOP;
        if (w.size() != 4) return "'" + what + "' takes an ID only";
    } else {
        return "unknown instruction '" + what + "' (tone, path, fade, pause, resume, stop)";
    }
    return "";
}

std::string SampleOption(const std::string& word, Sound& d) {
    if (word == "stereo" || word == "stream") {
        (word == "stereo" ? d.stereo : d.stream) = true;
        return "";
    }
    const size_t eq = word.find('=');
    const std::string key = word.substr(0, eq == std::string::npos ? word.size() : eq);
    const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
    double v = 0;
    if (key == "as") {
        if (value == "pcm") d.compression = 1;
        else if (value == "ima") d.compression = 3;
        else if (value == "vorbis") d.compression = 4;
        else return "as= takes pcm, ima or vorbis";
        return "";
    }
    if (key != "rate" && key != "head" && key != "loop")
        return "unknown sample option '" + word + "' (rate=, stereo, as=, stream, head=, loop=)";
    if (!Number(value, v)) return key + "= takes a number, not '" + value + "'";
    if (key == "rate") {
        if (v != std::floor(v) || v < 8000 || v > 48000) return "rate= takes a whole rate from 8000 to 48000 Hz";
        d.rate = v;
    } else if (key == "head") {
        if (v != std::floor(v) || v < 1 || v > 0x1000000) return "head= takes a whole number of bytes from 1";
        d.head = static_cast<uint32_t>(v);
    } else {
        if (v < 0 || v > 600) return "loop= takes a loop point from 0 to 600 seconds";
        d.loop = v;
    }
    return "";
}

// sample NAME HZ SECONDS DB [options] | silence NAME SECONDS
std::string ParseSound(const std::vector<std::string>& w, Sound& d) {
    d.silence = w[0] == "silence";
    if (w.size() < 3) return "'" + w[0] + "' takes NAME " + (d.silence ? "SECONDS" : "HZ SECONDS DB [options]");
    d.name = w[1];
    if (d.silence) {
        if (w.size() != 3 || !Number(w[2], d.seconds) || d.seconds < 0 || d.seconds > 3600)
            return "'silence' takes NAME SECONDS (0 to 3600)";
        return "";
    }
    if (w.size() < 5 || !Number(w[2], d.hz) || !Number(w[3], d.seconds) || !Number(w[4], d.db))
        return "'sample' takes NAME HZ SECONDS DB [options]";
    for (size_t i = 5; i < w.size(); ++i) {
        const std::string wrong = SampleOption(w[i], d);
        if (!wrong.empty()) return wrong;
    }
    if (d.seconds <= 0 || d.seconds > 60) return "a sample lasts above 0 up to 60 seconds";
    if (d.db < -96 || d.db > 0) return "the sample peaks at a level from -96 to 0 dBFS";
    if (d.hz <= 0 || d.hz >= d.rate / 2) return "the sample's frequency lies between 0 and half its rate";
    if (d.loop >= d.seconds) return "the loop point lies inside the sample";
    if (d.head && !d.stream) return "head= is for a streamed sample";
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
    CPath* path = nullptr;
    int32_t adderId = -1;
};

// The declared sounds as loaded resources: the engine's data side started for them, their
// objects loaded from the writer's images, streamed data written into a folder of the tool's own
// that serves as the disc.
class Sounds {
public:
    ~Sounds() { End(); }
    bool Start(const std::vector<Sound>& sounds, std::string& error) {
        if (sounds.empty()) return true;
        bool streamed = false;
        for (const Sound& d : sounds) streamed = streamed || d.stream;
        std::vector<std::pair<std::string, so::Bytes>> files;
        std::vector<std::pair<uint32_t, so::Bytes>> images;
        for (size_t i = 0; i < sounds.size(); ++i)
            if (!Write(sounds[i], static_cast<uint32_t>(i), files, images, error)) return false;
        if (streamed) {
            std::string dir = (std::filesystem::temp_directory_path() / "fctool-sounds-XXXXXX").string();
            if (!mkdtemp(dir.data())) return error = "cannot make a folder for the streamed sounds", false;
            m_dir = dir;
            std::filesystem::create_directories(dir + "/data/sound");
            for (const auto& f : files) {
                std::ofstream out(dir + "/data/sound/" + f.first, std::ios::binary);
                out.write(reinterpret_cast<const char*>(f.second.data()), static_cast<std::streamsize>(f.second.size()));
                if (!out) return error = "cannot write " + f.first, false;
            }
            if (!m_disc.Open(dir.c_str(), error)) return false;
        }
        m_started = true;
        so::Project project;
        project.streams = 8;
        const so::Bytes projectImage = so::Bao(so::kProjectKind, so::ProjectBody(project));
        sound_objects::StartDataSide(false);
        SNDObjectHandle handle = SND_LoadAtomicObject(so::kProjectId, projectImage.data(), static_cast<uint32_t>(projectImage.size()));
        if (!SND_fn_bInitDataLoadSnd(handle)) return error = "the engine refused the sounds' project", false;
        SND_fn_bInitStreamAsyncSnd(8, 0.5f);
        for (const auto& image : images) {
            SNDObjectHandle loaded = SND_LoadAtomicObject(image.first, image.second.data(), static_cast<uint32_t>(image.second.size()));
            if (loaded.GetObjectHandle().GetObjectInternal() == nullptr) return error = "the engine refused a sound's objects", false;
        }
        for (size_t i = 0; i < sounds.size(); ++i) {
            m_resources[sounds[i].name] = SND_tdhToolResource(ObjectHandle<_tdstBlockResourceMem>(
                SND_ObjectManagerBase::Instance()->GetObjectHandle(kResource + static_cast<uint32_t>(i)).GetIndex()));
            m_looping[sounds[i].name] = sounds[i].loop >= 0;
        }
        return true;
    }
    void End() {
        if (!m_started) return;
        m_resources.clear();
        SND_fn_vDesInitStreamAsyncSnd();
        sound_objects::EndDataSide();
        m_started = false;
        if (!m_dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_dir, ec);
        }
    }
    const SND_tdhToolResource* Find(const std::string& name) const {
        auto it = m_resources.find(name);
        return it == m_resources.end() ? nullptr : &it->second;
    }
    bool IsLooping(const std::string& name) const { return m_looping.at(name); }

private:
    static constexpr uint32_t kResource = 0x20000300;
    static bool Write(const Sound& d, uint32_t n, std::vector<std::pair<std::string, so::Bytes>>& files,
                      std::vector<std::pair<uint32_t, so::Bytes>>& images, std::string& error) {
        if (d.silence) {
            images.push_back({kResource + n, so::Bao(so::kResourceKind, so::ResourceBody(so::SilenceResource(kResource + n,
                                                                                                    static_cast<float>(d.seconds))))});
            return true;
        }
        const uint32_t channels = d.stereo ? 2 : 1;
        const uint32_t rate = static_cast<uint32_t>(d.rate);
        const uint32_t frames = static_cast<uint32_t>(std::llround(d.seconds * d.rate));
        std::vector<int16_t> samples(frames * channels);
        const double amplitude = 32767.0 * std::pow(10.0, d.db / 20.0);
        for (uint32_t i = 0; i < frames; ++i)
            for (uint32_t c = 0; c < channels; ++c)
                samples[i * channels + c] =
                    static_cast<int16_t>(std::lround(amplitude * std::sin(2 * 3.14159265358979323846 * d.hz * i / d.rate)));
        const uint32_t loopFrame = d.loop > 0 ? static_cast<uint32_t>(std::llround(d.loop * d.rate)) : 0;
        const sample_writer::Encoded e = sample_writer::EncodeSample(samples, channels, rate, d.compression, loopFrame);
        if (e.bytes.empty()) return error = "line " + std::to_string(d.line) + ": the encoder refused the sample", false;
        so::SampleFormat format;
        format.rate = rate;
        format.channels = channels;
        format.compression = d.compression;
        format.loop = d.loop >= 0 ? 1 : 0;
        format.loopBytes = e.loopBytes;
        format.loopFrames = e.loopFrames;
        format.dataBytes = static_cast<uint32_t>(e.bytes.size());
        format.frames = e.frames;
        format.byteRate = static_cast<uint32_t>(std::llround(e.bytes.size() / d.seconds));
        uint32_t dataId = 0x30000300 + n, companion = so::kNone;
        if (d.stream) {
            // The file: the object header, then what follows the head kept in memory.
            const uint32_t head = std::min<uint32_t>(d.head, format.dataBytes);
            dataId = 0x50000300 + n;
            format.streamOffset = static_cast<uint32_t>(so::Bao(0, {}).size());
            files.push_back({so::FileName(dataId), so::Bao(dataId & 0xF0000000, so::Bytes(e.bytes.begin() + head, e.bytes.end()))});
            if (head) {
                companion = 0x30000300 + n;
                format.headBytes = head;
                images.push_back({companion, so::Bao(so::kSoundDataKind, so::Bytes(e.bytes.begin(), e.bytes.begin() + head))});
            }
        } else {
            images.push_back({dataId, so::Bao(so::kSoundDataKind, e.bytes)});
        }
        images.push_back({kResource + n, so::Bao(so::kResourceKind, so::ResourceBody(so::ToolSampleResource(kResource + n, dataId, format, companion)))});
        return true;
    }

    bool m_started = false;
    std::string m_dir;
    ToolGameDisc m_disc;
    std::map<std::string, SND_tdhToolResource> m_resources;
    std::map<std::string, bool> m_looping;
};

class Graph {
public:
    ~Graph() {
        for (auto& v : m_voices) Stop(v.second);
        Destroy_TPitchShifter(&m_masterPitch);
        Destroy_TAdder(&m_adder);
    }
    // Paths that are done, logged with the time and taken away.
    void Reap(double seconds, std::string* log) {
        for (auto it = m_voices.begin(); it != m_voices.end();) {
            if (!it->second.path || !it->second.path->IsDone()) {
                ++it;
                continue;
            }
            if (log) {
                char line[64];
                std::snprintf(line, sizeof line, "%.3f %d done\n", seconds, it->first);
                *log += line;
            }
            Stop(it->second);
            it = m_voices.erase(it);
        }
    }
    void SetSounds(const Sounds* sounds) { m_sounds = sounds; }
    bool Start(std::string& error) {
        if (Create_TAdder(&m_adder, SND_C_MIXER_FORMAT) < 0 || Create_TPitchShifter(&m_masterPitch, SND_C_MIXER_FORMAT) < 0 ||
            m_masterPitch->AddChild(m_adder) < 0)
            return error = "the engine refused the master chain", false;
        return true;
    }
    bool Apply(const Event& e, std::string& error) {
        if (e.kind == Event::TONE) return Play(e, error);
        if (e.kind == Event::PATH) return PlayPath(e, error);
        // A path may have ended on its own.
        if (!m_voices.count(e.id)) return true;
        Voice& v = m_voices.at(e.id);
        switch (e.kind) {
            case Event::FADE:
                if (v.fader)
                    v.fader->StartFade(SND_fn_rConvertFloatTimeToRealTime(static_cast<float>(e.seconds)),
                                       static_cast<_SND_tdeFadeType>(e.curve), Db(e.db));
                break;
            case Event::PAUSE:
                if (v.path) v.path->Pause();
                if (v.fader) v.fader->Pause();
                break;
            case Event::RESUME:
                if (v.path) v.path->Resume();
                if (v.fader) v.fader->Resume();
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
    bool PlayPath(const Event& e, std::string& error) {
        const SND_tdhToolResource* resource = m_sounds ? m_sounds->Find(e.name) : nullptr;
        _SoundParam params = {};
        params.rPitch = static_cast<SndReal>(std::lround(e.pitch * 65536.0));
        params.rVolume = Db(e.vol);
        params.ucPan = static_cast<uint8_t>(e.pan);
        params.ulFlags = SND_C_PARAM_FLAG_NO_POSITION;
        Voice v;
        if (resource && m_sounds->IsLooping(e.name)) {
            LoopingPath* looping = nullptr;
            if (Create_LoopingPath(&looping, SND_C_MIXER_FORMAT, *resource, &params, nullptr) == 0) v.path = looping;
        } else if (resource) {
            OneShotPath* oneShot = nullptr;
            SND_tdstSampleInfo info = {};
            SND_fn_bGetSampleInfo(resource->GetNativePtr(), &info);
            if (Create_OneShotPath(&oneShot, info.stSource, &SND_C_MIXER_FORMAT, *resource, &params, nullptr) == 0)
                v.path = oneShot;
        }
        if (v.path) v.adderId = m_adder->AddChild(v.path->GetLastTool(0));
        if (!v.path || v.adderId < 0) {
            Stop(v);
            return error = "line " + std::to_string(e.line) + ": the engine made no path for '" + e.name + "'", false;
        }
        m_voices[e.id] = v;
        return true;
    }
    void Stop(Voice& v) {
        if (v.adderId >= 0) m_adder->RemoveChild(v.adderId);
        Destroy_Path(&v.path);
        Destroy_TFader(&v.fader);
        Destroy_TVolPan(&v.volPan);
        Destroy_TPitchShifter(&v.pitch);
        delete v.tone;
        v.tone = nullptr;
    }

    TAdder* m_adder = nullptr;
    TPitchShifter* m_masterPitch = nullptr;
    std::map<int, Voice> m_voices;
    const Sounds* m_sounds = nullptr;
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
            if (w[0] == "sample" || w[0] == "silence") {
                Sound d;
                d.line = number;
                const std::string wrong = ParseSound(w, d);
                for (const Sound& other : script.sounds)
                    if (wrong.empty() && other.name == d.name) return "'" + d.name + "' is declared already";
                if (wrong.empty()) script.sounds.push_back(d);
                return wrong;
            }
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
    std::set<int> playing, pathIds;
    for (const Event& e : script.events) {
        const bool known = playing.count(e.id) != 0;
        const bool starts = e.kind == Event::TONE || e.kind == Event::PATH;
        if (e.kind == Event::PATH &&
            std::none_of(script.sounds.begin(), script.sounds.end(), [&e](const Sound& d) { return d.name == e.name; }))
            return fail(e.line, "no sound '" + e.name + "' is declared");
        if (e.kind == Event::FADE && playing.count(e.id) && pathIds.count(e.id))
            return fail(e.line, "'fade' is for tones");
        if (starts && known) return fail(e.line, "tone " + std::to_string(e.id) + " is already playing");
        if (!starts && !known) return fail(e.line, "no tone " + std::to_string(e.id) + " plays by then");
        if (starts) playing.insert(e.id);
        if (e.kind == Event::PATH) pathIds.insert(e.id);
        if (e.kind == Event::STOP) playing.erase(e.id), pathIds.erase(e.id);
    }
    return true;
}

bool Render(const Script& script, double seconds, std::vector<int16_t>& out, std::string& error, std::string* log) {
    const uint64_t total = static_cast<uint64_t>(std::llround(seconds * kRate));
    out.assign(total * 2, 0);
    Sounds sounds;
    if (!sounds.Start(script.sounds, error)) return false;
    Graph graph;
    graph.SetSounds(&sounds);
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
        graph.Reap(static_cast<double>(rendered) / kRate, log);
    }
    return true;
}

}  // namespace sound_render
