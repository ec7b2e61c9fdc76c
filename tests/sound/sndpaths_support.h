// The voice paths' tests: scripted children for the transition tool, samples written by the
// project's writers and loaded as the engine loads them (in memory, or streamed from a test
// disc), and pulls that collect what a tool delivers.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"
#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/sndstrmfile.h"
#include "sound/engine/mixing/sndpath.h"
#include "sound/engine/output/sndoutputhooks.h"
#include "sound/engine/output/sndsample.h"
#include "tests/sound/snddecode_support.h"
#include "tests/support/game_disc.h"
#include "tools/lib/sample_writer.h"

// Delivers `frames` frames of one value, then answers 4 with what is left and 2 from then on;
// answers 5 once when `approachAt` frames or fewer are left (0: never).
class ScriptedChild : public CTool {
public:
    ScriptedChild(int16_t value, uint32_t frames, uint32_t channels = 2, uint32_t approachAt = 0)
        : m_value(value), m_left(frames), m_approachAt(approachAt) {
        SetOutputFormat({SND_C_TOOL_DATA_S16, channels, 32000});
    }
    int32_t AddChild(CTool*) override { return -1; }
    int32_t ChangeChild(CTool*, int32_t) override { return 0; }
    int32_t RemoveChild(int32_t) override { return 0; }
    int32_t IsInputFormatValid(const _SND_tdstToolFormat&) const override { return 0; }
    int32_t GetDataSample(_SND_tdstToolBufferSample* request, uint32_t* count, void*) override {
        ++pulls;
        if (m_done) return *count = 0, SND_C_TOOL_FINISHED;
        const uint32_t n = request->ulCount < m_left ? request->ulCount : m_left;
        int16_t* out = static_cast<int16_t*>(request->pvBuffer);
        for (uint32_t i = 0; i < n * m_stFormat.ulChannels; ++i) out[i] = m_value;
        m_left -= n;
        *count = n;
        if (n < request->ulCount || m_left == 0) {
            m_done = true;
            return SND_C_TOOL_END_OF_DATA;
        }
        if (m_approachAt && m_left <= m_approachAt && !m_approached) {
            m_approached = true;
            return SND_C_TOOL_END_APPROACHING;
        }
        return SND_C_TOOL_DATA;
    }
    int pulls = 0;

private:
    int16_t m_value;
    uint32_t m_left;
    uint32_t m_approachAt;
    bool m_approached = false;
    bool m_done = false;
};

struct Pulled {
    int32_t status;
    uint32_t count;
};

// One pull of n frames (stereo or mono by the tool), appended to out when given.
inline Pulled PullFrames(CTool& tool, uint32_t n, std::vector<int16_t>* out = nullptr) {
    _SND_tdstToolFormat format;
    tool.GetOutputFormat(format);
    const uint32_t channels = format.ulChannels ? format.ulChannels : 2;
    std::vector<int16_t> buffer(n * channels, 0);
    _SND_tdstToolBufferSample request = {n, buffer.data()};
    Pulled p{};
    p.status = tool.GetDataSample(&request, &p.count, nullptr);
    if (out && p.count <= n)
        out->insert(out->end(), static_cast<int16_t*>(request.pvBuffer),
                    static_cast<int16_t*>(request.pvBuffer) + p.count * channels);
    return p;
}

// A sine of hz peaking at amplitude, mono or the same on both channels.
inline std::vector<int16_t> Sine(double hz, uint32_t frames, uint32_t channels = 1, double amplitude = 16000.0,
                                 uint32_t rate = 32000) {
    std::vector<int16_t> v(frames * channels);
    for (uint32_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            v[i * channels + c] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    return v;
}

class SndPathsTest : public SndDecodeTest {
protected:
    void SetUp() override {
        SndDecodeTest::SetUp();
        // The disc's reads land on the virtual clock the tests move.
        m_bFixedStep = OSHostIsFixedStep();
        OSHostSetFixedStep(true);
        DVDHostReset();
        SND_fn_bInitStreamAsyncSnd(4, 0.5f);
        SND_fn_vSetNumberOfStreams(4);
    }
    void TearDown() override {
        for (CPath*& p : m_apoPaths) Destroy_Path(&p);
        m_aoHandles.clear();
        SND_fn_vDesInitStreamAsyncSnd();
        OSHostSetFixedStep(m_bFixedStep);
        SndDecodeTest::TearDown();
    }
    bool m_bFixedStep = false;

    // A sample resource over the encoded bytes: in memory, or streamed from the disc (with a head
    // of headBytes kept in memory).
    SND_tdhToolResource Sample(const sample_writer::Encoded& encoded, uint32_t compression, uint32_t channels,
                               bool streamed = false, uint32_t headBytes = 0, uint32_t rate = 32000,
                               uint32_t loopBytes = ~0u) {
        const uint32_t n = ++m_ulIds;
        so::SampleFormat format;
        format.rate = rate;
        format.channels = channels;
        format.compression = compression;
        format.loop = 1;
        format.loopBytes = loopBytes == ~0u ? encoded.loopBytes : loopBytes;
        format.loopFrames = encoded.loopFrames;
        format.dataBytes = static_cast<uint32_t>(encoded.bytes.size());
        format.frames = encoded.frames;
        format.byteRate = rate * 2 * channels;
        uint32_t dataId = 0x30000200u + n;
        uint32_t companion = so::kNone;
        if (streamed) {
            dataId = 0x50000200u + n;
            format.streamOffset = 64;
            // A zero-latency stream's file holds what follows the head kept in memory.
            std::string file(64, '\0');
            file.append(encoded.bytes.begin() + headBytes, encoded.bytes.end());
            disc.Write(so::FileName(dataId), file);
            if (headBytes) {
                companion = 0x30000200u + n;
                format.headBytes = headBytes;
                m_aoHandles.push_back(Load(companion, so::Bao(so::kSoundDataKind, so::Bytes(encoded.bytes.begin(),
                                                                                          encoded.bytes.begin() + headBytes))));
            }
        } else {
            m_aoHandles.push_back(Load(dataId, so::Bao(so::kSoundDataKind, encoded.bytes)));
        }
        return Resource(so::ToolSampleResource(0x20000200u + n, dataId, format, companion));
    }
    SND_tdhToolResource Resource(const so::Resource& resource) {
        SNDObjectHandle handle = LoadResource(resource.words[0], resource);
        m_aoHandles.push_back(handle);
        return SND_tdhToolResource(ObjectHandle<_tdstBlockResourceMem>(handle.GetIndex()));
    }
    static _SND_tdstToolSourceFormat SourceOf(const SND_tdhToolResource& resource) {
        SND_tdstSampleInfo info;
        EXPECT_TRUE(SND_fn_bGetSampleInfo(resource.GetNativePtr(), &info));
        return info.stSource;
    }
    template <typename T>
    T* Keep(T* path) {
        if (path) m_apoPaths.push_back(path);
        return path;
    }
    static _SoundParam Params(double pitch = 1.0, double volumeDb = 0.0, uint8_t pan = 64) {
        _SoundParam p = {};
        p.rPitch = static_cast<SndReal>(std::lround(pitch * 65536.0));
        p.rVolume = static_cast<SndReal>(std::lround(volumeDb * 65536.0));
        p.ucPan = pan;
        p.ulFlags = SND_C_PARAM_FLAG_NO_POSITION;
        return p;
    }

    TestDisc disc;
    std::vector<SNDObjectHandle> m_aoHandles;
    std::vector<CPath*> m_apoPaths;
    uint32_t m_ulIds = 0;
    static constexpr _SND_tdstToolFormat kStereo = {SND_C_TOOL_DATA_S16, 2, 32000};
};
