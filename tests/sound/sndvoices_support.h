// The tool-voice manager's tests: the engine's mixing side started as the engine starts it (the
// links, the manager and its renderer, without the render thread), a project with multitrack
// channel 5 activated, resources written by the project's writers, and the mix pulled by hand.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sound/engine/data/sndconflists.h"
#include "sound/engine/mixing/sndsxd.h"
#include "sound/engine/output/sndrenderer.h"
#include "tests/sound/sndproject_support.h"
#include "tools/lib/sample_writer.h"

namespace sndvoices {

// Gives the voice tests a fixture that brings up a project, builds sound resources in memory and
// advances the mix synchronously. SetUp activates the project before a test loads anything. The
// builders load sample data first, keep its handle in m_keep, and return the handle of the
// resource that refers to it. Nothing is mixed until a test calls Pull, so voices advance in whole
// blocks on the test's own thread. TearDown stops voices before it releases the data.
constexpr int32_t kChannel = 5;

inline _SoundParam Param(double db = 0, int pan = 64, bool positioned = false) {
    _SoundParam p{};
    p.rPitch = 0x10000;
    // Volume is decibels in 16.16 fixed point: -6 dB becomes -393216.
    p.rVolume = static_cast<SndReal>(std::lround(db * 65536));
    p.ucPan = static_cast<uint8_t>(pan);
    p.ulFlags = positioned ? 0 : SND_C_PARAM_FLAG_NO_POSITION;
    return p;
}

class SndVoicesTest : public SndProjectTest {
protected:
    void SetUp() override {
        SndProjectTest::SetUp();
        so::Project project;
        project.channels = {{"music", kChannel}};
        ASSERT_EQ(Activate(so::ProjectBody(project)), 1) << Take();
        // The Take() above runs only when the assertion fails, so this one discards what a
        // successful activation reported.
        Take();
    }
    void TearDown() override {
        // The first voice is read again on each pass, so the loop ends only because Stop takes it
        // off the list.
        if (SndManager* m = SndManager::InstanceIfAny())
            while (m->GetFirstVoice()) m->Stop(SndManager::HandleOf(m->GetFirstVoice()));
        // The handles go while the engine is still up, before the base class tears it down.
        m_keep.clear();
        SndProjectTest::TearDown();
    }
    static SndManager& Mgr() { return *SndManager::Instance(); }
    static _tduRefRes Ref(const SNDObjectHandle& h) { return _tduRefRes::FromIndex(h.GetIndex()); }
    static _tdstBlockResourceMem* Res(const SNDObjectHandle& h) {
        return static_cast<_tdstBlockResourceMem*>(h.GetObjectHandle().GetObjectInternal());
    }

    // A PCM sine mixed by the tools, in memory.
    SNDObjectHandle ToolSample(uint32_t n, uint32_t frames, uint32_t channels = 1, uint32_t rate = 32000, bool loop = false,
                               uint32_t speaker = 7) {
        std::vector<int16_t> pcm(frames * channels);
        // The index runs over interleaved samples; i / channels is the frame, so both samples of a
        // stereo frame get the same value.
        for (uint32_t i = 0; i < frames * channels; ++i)
            pcm[i] = static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * 440 * (i / channels) / rate)));
        const sample_writer::Encoded e = sample_writer::EncodeSample(pcm, channels, rate, 1, 0);
        so::SampleFormat f;
        f.rate = rate;
        f.channels = channels;
        f.loop = loop ? 1 : 0;
        f.loopBytes = e.loopBytes;
        f.loopFrames = e.loopFrames;
        f.dataBytes = static_cast<uint32_t>(e.bytes.size());
        f.frames = e.frames;
        f.byteRate = rate * 2 * channels;
        f.speaker = speaker;
        // Data and resource ids both derive from n: use a different n for each sample in a test,
        // below 0x100 to stay clear of HardwareSample's ids.
        m_keep.push_back(Load(0x30000400 + n, so::Bao(so::kSoundDataKind, e.bytes)));
        return LoadResource(0x20000400 + n, so::ToolSampleResource(0x20000400 + n, 0x30000400 + n, f));
    }
    // A sample on the mixer's voices.
    SNDObjectHandle HardwareSample(uint32_t n, bool loop = false, uint32_t speaker = 7) {
        so::HwSample s;
        s.speaker = speaker;
        s.left.resize(16000);
        for (size_t i = 0; i < s.left.size(); ++i) s.left[i] = static_cast<int16_t>(std::lround(8000 * std::sin(i * 0.1)));
        s.loop = loop;
        so::Resource r;
        so::Bytes data;
        so::HwSampleObjects(0x20000500 + n, 0x30000500 + n, s, r, data);
        m_keep.push_back(Load(0x30000500 + n, so::Bao(so::kSoundDataKind, data)));
        return LoadResource(0x20000500 + n, r);
    }
    SNDObjectHandle MultiTrack(uint32_t n, const so::MultiTrack& m) {
        m_keep.push_back(Load(0x30000600 + n, so::Bao(so::kSoundDataKind, so::ToneBody(440, 0.01))));
        return LoadResource(0x20000600 + n, so::MultiTrackResource(0x20000600 + n, 0x30000600 + n, m));
    }
    // Pulls the renderer (as the render thread does) for that many 512-frame blocks.
    static void Pull(uint32_t blocks) {
        // Two 16-bit samples per frame, while the renderer is given the count in frames. The
        // output is discarded, so Pull(3) just advances the mix by 1536 frames.
        std::vector<int16_t> out(2 * 512);
        for (uint32_t i = 0; i < blocks; ++i) GetDataRenderer(out.data(), 512);
    }
    static void* Voice(intptr_t h) { return reinterpret_cast<void*>(h); }

    // Sample data only; a test must hold the returned resource handle itself.
    std::vector<SNDObjectHandle> m_keep;
};

}  // namespace sndvoices
