// The sound output's tests: the renderer made (and with it the output, its render thread left
// out unless a test asks for it) over a configuration with hardware streams, reverb and one
// occlusion material; hardware samples built by the project's writer into records whose sound
// data lie in sample memory; mixer frames mixed by hand.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sdk/ai/ai.h"
#include "sdk/ax/ax.h"
#include "sdk/os/os.h"
#include "sdk/sc/sc.h"
#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/sndconflists.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/output/sndoutput.h"
#include "sound/engine/output/sndrenderer.h"
#include "sound/engine/output/sndsample.h"
#include "sound/engine/output/sndsamplemem.h"
#include "tests/sound/sndfoundation_support.h"
#include "tools/lib/sound_objects.h"

namespace sndoutput {

// The occlusion preset that SetUp installs. Its other level, -6 dB, differs from kMaterialDb, so a
// voice that settles at -12 dB shows which of the two fields was applied.
constexpr int32_t kMaterial = 5;
constexpr float kMaterialDb = -12.0f;
constexpr float kMaterialHz = 2000.0f;
constexpr int32_t kReverb = 7;

// The step assumes 32000 samples a second, so a 1000 Hz tone repeats after 32 samples. An
// amplitude above 32767 would no longer fit the cast to int16_t.
inline std::vector<int16_t> Sine(double hz, size_t count, double amplitude = 16000) {
    std::vector<int16_t> s(count);
    for (size_t i = 0; i < count; ++i)
        s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * 3.14159265358979323846 * hz * i / 32000.0)));
    return s;
}

// A loaded hardware sample: its record, with the sound data copied into sample memory.
struct HwRecord {
    _tdstBlockResourceMem* res = nullptr;
    // Kept after loading so that a test can copy it, damage one field and convert the copy.
    std::vector<uint8_t> disk;
    bool loaded = false;

    explicit HwRecord(const sound_objects::HwSample& sample) {
        sound_objects::Resource r;
        sound_objects::Bytes data;
        sound_objects::HwSampleObjects(0x20000101, 0x30000101, sample, r, data);
        disk = sound_objects::ResourceBody(r);
        const uint32_t extra = static_cast<uint32_t>(disk.size() - SND_C_RESOURCE_DISK_SIZE);
        // The variable data follow the record in one allocation. The memset clears just the
        // record, since the memcpy fills all the bytes behind it.
        res = static_cast<_tdstBlockResourceMem*>(ZorvExt::Memory::Alloc(sizeof(_tdstBlockResourceMem) + extra));
        std::memset(res, 0, sizeof *res);
        res->ulExtraSize = extra;
        std::memcpy(res->pucExtra(), disk.data() + SND_C_RESOURCE_DISK_SIZE, extra);
        loaded = SND_fn_bConvertResDiskToMemSample(disk.data(), res, extra);
        // A refused record has been given no sample memory; loaded stays false, so the destructor
        // skips the unload and frees just the record.
        if (!loaded) return;
        void* copy = SND_fn_pvAllocSampleMemory(static_cast<uint32_t>(data.size()));
        std::memcpy(copy, data.data(), data.size());
        // The record takes a physical address, so the copy has to lie in memory that
        // OSCachedToPhysical can translate.
        SND_tdstSampleView{res}.Word(SND_C_SMPW_COPY) = OSCachedToPhysical(copy);
    }
    ~HwRecord() {
        // The unload works on the record and so has to come before the record's own memory is
        // freed.
        if (loaded) SND_fn_vUnLoadResSample(res);
        ZorvExt::Memory::Free(res);
    }
    // A copy would share res, and the two destructors would free it twice.
    HwRecord(const HwRecord&) = delete;
    HwRecord& operator=(const HwRecord&) = delete;
};

inline sound_objects::HwSample Mono(size_t count = 32000, bool loop = false) {
    sound_objects::HwSample s;
    s.left = Sine(1000, count);
    s.loop = loop;
    return s;
}

inline sound_objects::HwSample Stereo(bool stereoPan, size_t count = 32000) {
    sound_objects::HwSample s;
    s.left = Sine(1000, count);
    s.right = Sine(1500, count);
    s.stereoPan = stereoPan;
    return s;
}

// Volume and pitch are 16.16 fixed point: -6 dB becomes -393216 and a pitch of 0.5 becomes 32768.
// Pan 64 is the centre and 0 is hard left.
inline _SoundParam Param(double db = 0, int pan = 64, double pitch = 1.0) {
    _SoundParam p{};
    p.rPitch = static_cast<SndReal>(std::lround(pitch * 65536));
    p.rVolume = static_cast<SndReal>(std::lround(db * 65536));
    p.ucPan = static_cast<uint8_t>(pan);
    p.ulFlags = SND_C_PARAM_FLAG_NO_POSITION;
    return p;
}

class Output : public SndFoundationTest {
protected:
    // Sound mode, voice limit, reverb, presets and the thread switch are all set before the
    // renderer is created, so that its creation already sees them. A new setting that the output
    // reads while starting belongs above that call.
    void SetUp() override {
        SndFoundationTest::SetUp();
        SND_fn_vInitErrorSnd(nullptr);
        SCHostGetSettings().soundMode = mono ? SC_SOUND_MODE_MONO : SC_SOUND_MODE_STEREO;
        SND_fn_eInitEngineConf();
        SND_fn_vSetMaxNbHWStreams(4);
        SND_fn_vEnableReverb(1);
        // The preset entries are static, so pointers to them stay valid after SetUp returns; the
        // list header is a local.
        static const _tdstReverbPreset reverbs[] = {{kReverb, 20 << 16, 0x0CCC, 0x8000, 0x4000, 0x8000, 30 << 16}};
        const _tdstReverbPresetList reverbList = {reverbs, 1};
        SND_fn_vSetReverbPresetList(&reverbList);
        static const _tdstOcclusionPreset materials[] = {{kMaterial, -6.0f, kMaterialDb, kMaterialHz}};
        const _tdstOcclusionPresetList materialList = {materials, 1};
        SND_fn_vSetOcclusionPresetList(&materialList);
        SND_fn_vHostSetOutputThreads(threads);
        ASSERT_EQ(Create_RConsoleFamily(&renderer, SND_C_MIXER_FORMAT, nullptr), 0);
        renderer->InitSoundMemoryAllocator(nullptr);
    }
    // The renderer goes first, while the configuration it was made over still exists. Thread
    // switch and sound mode are global, so they are put back for the next test.
    void TearDown() override {
        Destroy_RConsoleFamily(&renderer);
        AIHostShutdown();
        SND_fn_vHostSetOutputThreads(true);
        SND_fn_vDesInitEngineConf();
        SCHostGetSettings().soundMode = SC_SOUND_MODE_STEREO;
        SndFoundationTest::TearDown();
    }
    RConsoleFamily* Renderer() const { return static_cast<RConsoleFamily*>(renderer); }
    // Mixes mixer frames (3 ms each); the output, interleaved.
    static std::vector<int16_t> Mix(uint32_t frames) {
        // Two values per sample: one frame of 96 samples fills 192 entries, and frame f starts at
        // entry 192 * f.
        std::vector<int16_t> out(2 * AX_IN_SAMPLES_PER_FRAME * frames);
        for (uint32_t f = 0; f < frames; ++f) AXHostMixFrame(out.data() + 2 * AX_IN_SAMPLES_PER_FRAME * f);
        return out;
    }

    // SetUp reads this flag and the next one, so a derived fixture has to set them in its
    // constructor; a change in the test body comes too late.
    bool mono = false;
    bool threads = false;
    CAudioRenderer* renderer = nullptr;
};

}  // namespace sndoutput
