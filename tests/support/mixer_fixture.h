// The host audio tests' bench: a started voice mixer with few voices, sample data placed in the
// game's memory, voices set up from a few fields, and frames mixed into a vector.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sdk/ax/ax.h"
#include "sdk/os/os.h"

namespace hostaudio {

// The game's memory where the tests put samples: bank 1 from its start.
inline u8* Memory(size_t offset = 0) { return OSHostBankStart(1) + 0x1000 + offset; }

inline u32 PcmAddress(const void* p) { return OSCachedToPhysical(p) / 2; }
inline u32 NibbleAddress(const void* p) { return OSCachedToPhysical(p) * 2; }

inline s16* PlacePcm(const std::vector<s16>& samples, size_t offset = 0) {
    s16* at = reinterpret_cast<s16*>(Memory(offset));
    std::memcpy(at, samples.data(), samples.size() * sizeof(s16));
    return at;
}

struct VoiceSetup {
    u16 format = AX_PB_FORMAT_PCM16;
    u32 current = 0, end = 0, loop = 0;
    bool looping = false;
    u32 srcType = AX_SRC_TYPE_NONE;
    u32 ratio = 0x10000;
    AXPBMIX mix{};
    u16 ve = 0x8000;
};

inline AXPBMIX Mix(u16 l, u16 r) {
    AXPBMIX m{};
    m.vL = l;
    m.vR = r;
    return m;
}

inline AXVPB* StartVoice(const VoiceSetup& s, u32 priority = 15, AXVoiceCallback callback = nullptr) {
    AXVPB* v = AXAcquireVoice(priority, callback, 0);
    if (!v) return nullptr;
    AXPBADDR a{};
    a.format = s.format;
    a.loopFlag = s.looping ? 1 : 0;
    a.currentAddressHi = static_cast<u16>(s.current >> 16), a.currentAddressLo = static_cast<u16>(s.current);
    a.endAddressHi = static_cast<u16>(s.end >> 16), a.endAddressLo = static_cast<u16>(s.end);
    a.loopAddressHi = static_cast<u16>(s.loop >> 16), a.loopAddressLo = static_cast<u16>(s.loop);
    AXSetVoiceAddr(v, &a);
    AXSetVoiceSrcType(v, s.srcType);
    AXPBSRC src{};
    src.ratioHi = static_cast<u16>(s.ratio >> 16), src.ratioLo = static_cast<u16>(s.ratio);
    AXSetVoiceSrc(v, &src);
    const AXPBVE ve{s.ve, 0};
    AXSetVoiceVe(v, &ve);
    AXSetVoiceMix(v, &s.mix);
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    return v;
}

// Frames of the mix, interleaved left and right.
inline std::vector<s16> MixFrames(u32 frames) {
    std::vector<s16> out(frames * 2 * AX_IN_SAMPLES_PER_FRAME);
    for (u32 f = 0; f < frames; ++f) AXHostMixFrame(out.data() + f * 2 * AX_IN_SAMPLES_PER_FRAME);
    return out;
}

inline std::vector<s16> Side(const std::vector<s16>& stereo, int side) {
    std::vector<s16> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i + side];
    return out;
}

// A started mixer of `voices` voices, stopped again after the test.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AXHostSetVoiceCount(m_voices);
        AXInit();
    }
    void TearDown() override {
        AXQuit();
        AXHostSetVoiceCount(AX_MAX_VOICES);
    }
    u32 m_voices = 8;
};

}  // namespace hostaudio
