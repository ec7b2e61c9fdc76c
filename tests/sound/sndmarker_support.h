// The theme, transition and marker tests: the mixing side started as for the multitrack tests,
// theme parts written by the project's writers as phase-continuous PCM tones (so a splice shows
// as a break in the tone), the public transition callbacks logged with the frame they were run
// at, and blocks pulled by hand with the callback queue drained after each, as the renderer does.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sound/engine/mixing/sndthemepath.h"
#include "sound/engine/mixing/sndwavemarkerlist.h"
#include "tests/sound/sndmultitrack_support.h"

namespace sndmarker {

constexpr uint32_t kBlock = 512;
constexpr uint32_t kLatency = 8000;  // 0.25 s at 32000 Hz
constexpr double kHz = 500;
constexpr double kAmplitude = 8000;

// Sample `i` of the tone every part continues.
inline int16_t ToneAt(uint32_t i) { return static_cast<int16_t>(std::lround(kAmplitude * std::sin(2 * M_PI * kHz * i / 32000))); }

struct Logged {
    std::string what;
    uint64_t frame;
};

class SndMarkerTest : public sndmultitrack::SndMultiTrackTest {
protected:
    void SetUp() override {
        sndmultitrack::SndMultiTrackTest::SetUp();
        SND_fn_vSetRendererLatency(0.25f);
        s_log.clear();
        s_frames = 0;
        ThemePath::SetImminentTransitionCallback(Imminent);
        ThemePath::SetEffectiveTransitionCallback(Effective);
    }
    void TearDown() override {
        ThemePath::SetImminentTransitionCallback(nullptr);
        ThemePath::SetEffectiveTransitionCallback(nullptr);
        SND_fn_vClearCallbacks();
        sndmultitrack::SndMultiTrackTest::TearDown();
    }

    // A mono PCM part of `frames` frames continuing the tone from frame `from`, mixed by the tools.
    SND_tdhToolResource Part(uint32_t frames, uint32_t from = 0, const std::vector<so::WaveMarker>& markers = {},
                             bool loop = false) {
        const uint32_t n = ++m_ids;
        std::vector<int16_t> pcm(frames);
        for (uint32_t i = 0; i < frames; ++i) pcm[i] = ToneAt(from + i);
        const sample_writer::Encoded e = sample_writer::EncodeSample(pcm, 1, 32000, 1, 0);
        so::SampleFormat f;
        f.loop = loop ? 1 : 0;
        f.dataBytes = static_cast<uint32_t>(e.bytes.size());
        f.frames = e.frames;
        f.byteRate = 64000;
        m_keep.push_back(Load(0x30000800 + n, so::Bao(so::kSoundDataKind, e.bytes)));
        const SNDObjectHandle h =
            LoadResource(0x20000800 + n, so::ToolSampleResource(0x20000800 + n, 0x30000800 + n, f, so::kNone, markers));
        m_keep.push_back(h);
        return SND_tdhToolResource(ObjectHandle<_tdstBlockResourceMem>(h.GetIndex()));
    }
    SND_tdhToolResource Silence(float seconds) {
        const uint32_t n = ++m_ids;
        const SNDObjectHandle h = LoadResource(0x20000800 + n, so::SilenceResource(0x20000800 + n, seconds));
        m_keep.push_back(h);
        return SND_tdhToolResource(ObjectHandle<_tdstBlockResourceMem>(h.GetIndex()));
    }
    static ThemePath* Theme(const SND_tdhToolResource& first, const SND_tdhToolResource& second, uint32_t outputs = 1,
                            void* user = nullptr) {
        std::vector<_SND_tdstToolFormat> formats(outputs, _SND_tdstToolFormat{SND_C_TOOL_DATA_S16, 2, 32000});
        std::vector<_SoundParam> params(outputs, sndvoices::Param());
        ThemePath* path = nullptr;
        if (Create_ThemePath(&path, formats.data(), first, second, params.data(), nullptr, outputs) != 0) return nullptr;
        path->SetCallbackParameter(user);
        return path;
    }
    // One block from every output of the path (output 0's left channel kept), then the queue.
    void Block(CPath& path, std::vector<int16_t>* left = nullptr) {
        for (uint32_t o = 0; o < path.GetNbOutputs(); ++o) {
            std::vector<int16_t> out;
            sndmultitrack::PullTool(*path.GetLastTool(o), kBlock, out);
            if (o == 0 && left) {
                out.resize(2 * kBlock, 0);
                for (uint32_t i = 0; i < kBlock; ++i) left->push_back(out[2 * i]);
            }
        }
        s_frames += kBlock;
        SND_fn_vSendCallback();
    }
    void Blocks(CPath& path, uint32_t frames, std::vector<int16_t>* left = nullptr) {
        for (uint32_t at = 0; at < frames; at += kBlock) Block(path, left);
    }
    static std::vector<Logged> Log(const std::string& what) {
        std::vector<Logged> v;
        for (const Logged& l : s_log)
            if (l.what == what) v.push_back(l);
        return v;
    }

    static void Imminent(void* pv) { s_log.push_back({"imminent" + Tag(pv), s_frames}); }
    static void Effective(void* pv) { s_log.push_back({"effective" + Tag(pv), s_frames}); }
    static std::string Tag(void* pv) { return pv ? std::string(" ") + static_cast<const char*>(pv) : std::string(); }

    static inline std::vector<Logged> s_log;
    static inline uint64_t s_frames = 0;
};

// A theme path owned by the test.
struct ThemeHolder {
    ThemePath* path;
    explicit ThemeHolder(ThemePath* p) : path(p) {}
    ~ThemeHolder() { Destroy_Path(&path); }
    ThemePath* operator->() const { return path; }
    ThemePath& operator*() const { return *path; }
};

}  // namespace sndmarker
