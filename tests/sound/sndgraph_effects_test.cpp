// Effect chains: the bypass, effects the tests register, their parameters and layouts.
#include <gtest/gtest.h>

#include <vector>

#include "sound/engine/data/snderr.h"
#include "sound/engine/mixing/sndeffects.h"
#include "tests/sound/sndfoundation_support.h"
#include "tests/sound/sndgraph_support.h"
#include "tools/lib/sound_measure.h"

using namespace sndgraph;

namespace {

constexpr uint32_t kGainId = 7;
constexpr uint32_t kMuteLeftId = 8;  // asks for interleaved frames, zeroes every even sample

// Multiplies by parameter 0 (a float, 0.5 until set); refuses parameter 9.
class GainEffect final : public IZorvEffect {
public:
    explicit GainEffect(bool interleaved) : m_interleaved(interleaved) {}
    // The plain gain treats all samples alike and works in any order. The muting variant relies on
    // even indexes being the left channel, which holds only for interleaved frames.
    void GetSampleLayout(uint32_t* layout) override { *layout = m_interleaved ? ZORV_FX_LAYOUT_INTERLEAVED : 0; }
    int32_t SetParam(uint8_t id, uint32_t, const void* value) override {
        // This refusal lets a test provoke the chain's error message. Parameters other than 0 and
        // 9 are accepted and have no effect.
        if (id == 9) return -1;
        if (id == 0) m_gain = *static_cast<const float*>(value);
        return 0;
    }
    void OnEnableChanged() override { ++s_enableChanges; }
    void Process(ZORVFRAMEBUFDATA* data) override {
        ++s_processed;
        for (uint32_t i = 0; i < data->ulFrames * data->ubChannels; ++i)
            data->pfSamples[i] = m_interleaved ? (i % 2 ? data->pfSamples[i] : 0.0f) : data->pfSamples[i] * m_gain;
    }
    // The counters are static because the chain creates its effects itself and the tests hold no
    // pointer to them. SetUp clears the first two. The count of live effects is not cleared, since
    // TearDown requires it to have come back to zero on its own.
    static inline int s_processed = 0;
    static inline int s_enableChanges = 0;
    static inline int s_live = 0;

private:
    bool m_interleaved;
    float m_gain = 0.5f;
};

// Both ids are registered with this one function, so the argument alone decides which variant is
// built.
SndResult CreateGain(uint32_t arg, IZorvEffect*& effect) {
    effect = new GainEffect(arg == kMuteLeftId);
    ++GainEffect::s_live;
    return SND_C_OK;
}
SndResult DestroyGain(uint32_t, IZorvEffect* effect) {
    // The cast back to the concrete class makes the delete right whether or not the interface has
    // a virtual destructor.
    delete static_cast<GainEffect*>(effect);
    --GainEffect::s_live;
    return SND_C_OK;
}

class SndGraphEffects : public SndFoundationTest {
protected:
    void SetUp() override {
        SndFoundationTest::SetUp();
        SND_fn_vInitErrorSnd(nullptr);
        ASSERT_TRUE(CEffectManager::Get().RegisterEffect(kGainId, {CreateGain, DestroyGain}));
        ASSERT_TRUE(CEffectManager::Get().RegisterEffect(kMuteLeftId, {CreateGain, DestroyGain}));
        ASSERT_EQ(Create_TEffectChain(&chain, kStereo), 0);
        GainEffect::s_processed = GainEffect::s_enableChanges = 0;
        // The right channel is the left one with its sign turned, so a mix-up of the channels
        // changes the samples.
        child.sample = [](uint64_t i, uint32_t c) { return Sine(1000, 32000, 20000)(i, 0) * (c ? -1 : 1); };
        ASSERT_EQ(chain->AddChild(&child), 0);
        // The reference gives the samples the chain should have received. Each tool keeps its own
        // position, so a test has to pull both by the same number of frames to compare like with
        // like.
        reference.sample = child.sample;
    }
    void TearDown() override {
        // The chain goes while its effects are still registered. The registry refuses to destroy
        // an effect whose id is unknown, so unregistering first would leave effects alive and fail
        // the count below.
        Destroy_TEffectChain(&chain);
        EXPECT_EQ(GainEffect::s_live, 0);
        CEffectManager::Get().UnregisterEffect(kGainId);
        CEffectManager::Get().UnregisterEffect(kMuteLeftId);
        SndFoundationTest::TearDown();
    }
    // A description of the given effects, all enabled.
    void Describe(std::vector<ZORVFXINIT>& inits, ZORVFXCHAININFO& info) {
        // The description stores pointers into the vector, so the vector must outlive it and must
        // not grow after this.
        for (ZORVFXINIT& init : inits) {
            info.oEffects.PushBack(&init);
            info.oInfos.PushBack(ZORVFXINFO{});
        }
        info.bChainChanged = 1;
    }

    TEffectChain* chain = nullptr;
    ScriptedTool child{kStereo};
    ScriptedTool reference{kStereo};
};

// The comparison is exact, which a detour through floats would not pass, as it can lose one unit a
// sample. The second round repeats it after an empty description, which must be accepted and
// change nothing.
TEST_F(SndGraphEffects, AChainWithoutEffectsIsBitTransparent) {
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 5; ++i) {
            const Block got = Pull(*chain, 512), want = Pull(reference, 512);
            ASSERT_EQ(got.samples, want.samples);
            EXPECT_EQ(got.count, 512u);
        }
        ZORVFXCHAININFO empty;
        EXPECT_EQ(chain->SetZorvFXChainInfos(empty), 1);
    }
}

TEST_F(SndGraphEffects, AHalfGainLowersTheLevelBySixDecibels) {
    std::vector<ZORVFXINIT> inits = {{kGainId, kGainId}};
    ZORVFXCHAININFO info;
    Describe(inits, info);
    ASSERT_EQ(chain->SetZorvFXChainInfos(info), 1);
    EXPECT_FALSE(chain->GetPath().IsDisabled());
    const Block got = Pull(*chain, 3200), want = Pull(reference, 3200);
    EXPECT_EQ(GainEffect::s_processed > 0, true);
    for (uint32_t c = 0; c < 2; ++c) {
        // The offset c with a stride of 2 picks one channel out of the frames. 3200 frames are 100
        // whole periods of the 1000 Hz tone, so no partial period disturbs the level. Halving an
        // amplitude is 20 * log10(2) = 6.02 dB.
        const double g = sound_measure::RmsDb({got.samples.data() + c, 3200, 2}, 0, 3200);
        const double w = sound_measure::RmsDb({want.samples.data() + c, 3200, 2}, 0, 3200);
        EXPECT_NEAR(w - g, 6.02, 0.01) << c;
    }
}

TEST_F(SndGraphEffects, DisablingEveryEffectBypassesOnTheNextPull) {
    std::vector<ZORVFXINIT> inits = {{kGainId, kGainId}, {kGainId, kGainId}};
    ZORVFXCHAININFO info;
    Describe(inits, info);
    chain->UpdateZorvFXChainInfos(info);
    Pull(*chain, 256);
    // The reference is pulled only to keep it in step with the chain for the exact comparison
    // further down.
    Pull(reference, 256);
    const int processed = GainEffect::s_processed;
    info.ResetEffectUpdate();
    // The first update announced a changed chain, this one only changed parameters. The effects
    // already in the chain hear of it through OnEnableChanged, once each, so twice in all.
    info.bParamsChanged = 1;
    info.oInfos[0].bEnabled = 0;
    info.oInfos[1].bEnabled = 0;
    chain->UpdateZorvFXChainInfos(info);
    EXPECT_EQ(GainEffect::s_enableChanges, 2);
    EXPECT_TRUE(chain->GetPath().IsDisabled());
    EXPECT_EQ(Pull(*chain, 256).samples, Pull(reference, 256).samples);
    EXPECT_EQ(GainEffect::s_processed, processed);
    // One enabled again: through the effects once more, at half the level.
    info.oInfos[1].bEnabled = 1;
    chain->UpdateZorvFXChainInfos(info);
    const Block got = Pull(*chain, 256), want = Pull(reference, 256);
    // Only the second effect is enabled, so one block costs one call to Process. The level is
    // half, where both effects together would give a quarter.
    EXPECT_EQ(GainEffect::s_processed, processed + 1);
    EXPECT_NEAR(got.samples[40], want.samples[40] / 2, 1);
}

TEST_F(SndGraphEffects, ParametersReachTheEffectsAndARefusalIsReported) {
    std::vector<ZORVFXINIT> inits = {{kGainId, kGainId}};
    ZORVFXCHAININFO info;
    Describe(inits, info);
    ZORVFXPARAMINFO gain{};
    gain.fValue = 0.25f;
    ASSERT_TRUE(info.oInfos[0].SetParam(0, gain));
    chain->SetZorvFXChainInfos(info);
    const Block got = Pull(*chain, 64), want = Pull(reference, 64);
    EXPECT_NEAR(got.samples[10], want.samples[10] / 4, 1);
    EXPECT_EQ(Take(), "");
    // The effect answers -1 to parameter 9, and the chain turns that into exactly one message. The
    // empty log just before shows that the accepted parameter caused none.
    info.oInfos[0].SetParam(9, gain);
    chain->SetZorvFXChainInfos(info);
    EXPECT_EQ(Count(Take(), "ERROR: Sound Engine Fatal Error -- CEffectPath::SetFXParams -> Problem setting parameters\n"), 1);
}

TEST_F(SndGraphEffects, AnInterleavedEffectSeesFramesAndGivesBlocksBack) {
    std::vector<ZORVFXINIT> inits = {{kMuteLeftId, kMuteLeftId}};
    ZORVFXCHAININFO info;
    Describe(inits, info);
    chain->SetZorvFXChainInfos(info);
    const Block got = Pull(*chain, 128), want = Pull(reference, 128);
    for (uint32_t i = 0; i < 128; ++i) {
        // Even indexes are the left channel only if the effect got whole frames. Handed one block
        // per channel, it would have silenced every second frame in both channels.
        ASSERT_EQ(got.samples[2 * i], 0) << i;
        ASSERT_NEAR(got.samples[2 * i + 1], want.samples[2 * i + 1], 1) << i;
    }
}

TEST_F(SndGraphEffects, AnUnregisteredEffectFailsTheChainWithoutAMessage) {
    std::vector<ZORVFXINIT> inits = {{kGainId, kGainId}, {99, 0}, {kGainId, kGainId}};
    ZORVFXCHAININFO info;
    Describe(inits, info);
    // The call answers 1 although the chain could not be built, so its result does not tell. The
    // failure shows in the missing first effect, and no gain effect stays alive, not even the one
    // listed before the unknown id.
    EXPECT_EQ(chain->SetZorvFXChainInfos(info), 1);
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(GainEffect::s_live, 0);
    EXPECT_EQ(chain->GetPath().GetFirstEffect(), nullptr);
    EXPECT_EQ(Pull(*chain, 256).samples, Pull(reference, 256).samples);
}

TEST_F(SndGraphEffects, TheRegistryAnswersByEffectId) {
    CEffectManager& m = CEffectManager::Get();
    EXPECT_TRUE(m.IsEffectRegistered(kGainId));
    EXPECT_FALSE(m.IsEffectRegistered(5));
    IZorvEffect* effect = nullptr;
    EXPECT_EQ(m.CreateRegisteredEffect({5, 0}, effect), SND_C_E_FAIL);
    EXPECT_EQ(Count(Take(), "ERROR: Sound Engine Fatal Error -- Could not create effect, this Effect ID (5), has not beent registered\n"), 1);
    // With a null effect the failure is silent. Further down the same call with a live effect and
    // an unregistered id fails with a message.
    EXPECT_EQ(m.DestroyRegisteredEffect({5, 0}, effect), SND_C_E_FAIL);
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(m.CreateRegisteredEffect({kGainId, kGainId}, effect), SND_C_OK);
    ASSERT_TRUE(m.UnregisterEffect(kGainId));
    EXPECT_FALSE(m.UnregisterEffect(kGainId));
    EXPECT_EQ(m.DestroyRegisteredEffect({kGainId, 0}, effect), SND_C_E_FAIL);
    EXPECT_EQ(Count(Take(), "Could not destroy effect, this Effect ID (7), has not been registered"), 1);
    // The registry refused to destroy the effect, so the test does it directly. Otherwise the live
    // count would fail in TearDown, where unregistering the id a second time merely answers false.
    DestroyGain(0, effect);
}

TEST_F(SndGraphEffects, TheEndFinishesTheChain) {
    child.status = SND_C_TOOL_END_OF_DATA;
    child.deliver = 10;
    EXPECT_EQ(Pull(*chain, 64).status, SND_C_TOOL_END_OF_DATA);
    EXPECT_EQ(Pull(*chain, 64).status, SND_C_TOOL_FINISHED);
    ScriptedTool mono(kMono);
    EXPECT_EQ(chain->AddChild(&mono), -1);
}

}  // namespace
