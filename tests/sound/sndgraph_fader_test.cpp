// The fader's timed fades and the volume-pan tool's gains.
#include <gtest/gtest.h>

#include <vector>

#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndvolume.h"
#include "sound/engine/mixing/sndadder.h"
#include "sound/engine/mixing/sndfader.h"
#include "sound/engine/mixing/sndpitch.h"
#include "sound/engine/mixing/sndvolpan.h"
#include "tests/sound/sndgraph_support.h"

using namespace sndgraph;

namespace {

// Levels are decibels in SndReal units, so a whole number of decibels has to be multiplied by
// SND_C_REAL_ONE.
constexpr SndReal kMinus96 = -96 * SND_C_REAL_ONE;

// The tests read a fade from child.volFade, the level the fader hands down to its child, and not
// from the samples. The destructor body runs before the members are destroyed, so the fader is
// gone before the child it points to.
struct FaderHolder {
    TFader* fader = nullptr;
    ScriptedTool child{kStereo, 1000};
    FaderHolder() {
        EXPECT_EQ(Create_TFader(&fader, kStereo), 0);
        EXPECT_EQ(fader->AddChild(&child), 0);
    }
    ~FaderHolder() { Destroy_TFader(&fader); }
    SndReal Progress() const {
        SND_tdstFadeInfo_ info;
        fader->GetFadeInfos(&info);
        return info.rProgress;
    }
};

TEST(SndGraphFader, AOneSecondFadeMovesOncePerBlockAndEndsAtItsTarget) {
    FaderHolder h;
    h.fader->StartFade(SND_C_REAL_ONE, SND_E_FADE_LINEAR, kMinus96);
    for (int block = 1; block <= 66; ++block) {
        // Progress is read before the pull because a pull hands down the level for the start of
        // its block and only then moves the fade on.
        const SndReal progress = h.Progress();
        if (block == 1) {
            EXPECT_EQ(progress, 0);
        }
        if (block == 63) {
            // A block of 512 frames at 32000 Hz lasts 16 ms, so 62 blocks have brought the
            // one-second fade to 62 * 0.016 = 0.992.
            EXPECT_NEAR(progress / 65536.0, 0.992, 0.0001);
        }
        Pull(*h.fader, 512);
        const SndReal expected = block < 64 ? fn_rGetVolFadeAttenuationFromTo(progress, SND_E_FADE_LINEAR, 0, kMinus96)
                                            : kMinus96;
        ASSERT_EQ(h.child.volFade, expected) << "block " << block;
        // The fade is over within block 63, since one second is 62.5 blocks. That block still
        // carries the level for 0.992, and only block 64 hands down the exact target.
        EXPECT_EQ(h.fader->IsFading(), block < 63) << block;
    }
    EXPECT_EQ(h.Progress(), 0);
}

TEST(SndGraphFader, ADurationOfZeroSetsTheTargetAtOnce) {
    FaderHolder h;
    h.fader->StartFade(SND_C_REAL_ONE, SND_E_FADE_LINEAR, kMinus96);
    Pull(*h.fader, 512);
    // A duration of zero also ends the fade that is under way. The child gets the new level with
    // the next pull, not from this call.
    h.fader->StartFade(0, SND_E_FADE_LINEAR, -6 * SND_C_REAL_ONE);
    EXPECT_FALSE(h.fader->IsFading());
    Pull(*h.fader, 512);
    EXPECT_EQ(h.child.volFade, -6 * SND_C_REAL_ONE);
    // The offset adds to the volume; InitFadeVolume stops a fade where it is.
    h.fader->SetVolFade(-3 * SND_C_REAL_ONE);
    h.fader->StartFade(2 * SND_C_REAL_ONE, SND_E_FADE_LOG, 0);
    // This drops the fade to 0 dB begun one line earlier. The child then gets -20 plus the offset
    // of -3, which makes -23.
    h.fader->InitFadeVolume(-20 * SND_C_REAL_ONE);
    Pull(*h.fader, 512);
    EXPECT_EQ(h.child.volFade, -23 * SND_C_REAL_ONE);
}

TEST(SndGraphFader, AFadeStartedDuringAnotherStartsWhereItGotTo) {
    FaderHolder h;
    h.fader->StartFade(SND_C_REAL_ONE, SND_E_FADE_LINEAR, kMinus96);
    for (int i = 0; i < 30; ++i) Pull(*h.fader, 512);
    // After 30 blocks the progress stands at 0.48, but the child last got the level for 0.464. The
    // new fade must start from exactly that level, or the volume would jump at the change.
    const SndReal reached = h.child.volFade;
    h.fader->StartFade(SND_C_REAL_ONE, SND_E_FADE_LINEAR, 0);
    SND_tdstFadeInfo_ info;
    h.fader->GetFadeInfos(&info);
    EXPECT_EQ(info.rStartDb, reached);
    EXPECT_EQ(info.rTargetDb, 0);
    Pull(*h.fader, 512);
    EXPECT_NEAR(h.child.volFade, reached, SND_C_REAL_ONE / 10);
}

TEST(SndGraphFader, AFadeMovesToAnotherFader) {
    FaderHolder a, b;
    a.fader->StartFade(2 * SND_C_REAL_ONE, SND_E_FADE_EXP12, kMinus96);
    for (int i = 0; i < 40; ++i) Pull(*a.fader, 512);
    SND_tdstFadeInfo_ info;
    a.fader->GetFadeInfos(&info);
    // The copied state carries the fade on at 40 * 16 ms = 0.64 s of its 2 s, without a StartFade
    // on the second fader. Pulled in step, the two must stay within a quarter of a decibel.
    b.fader->SetFadeInfos(&info);
    for (int i = 0; i < 20; ++i) {
        Pull(*a.fader, 512);
        Pull(*b.fader, 512);
        EXPECT_NEAR(a.child.volFade, b.child.volFade, SND_C_REAL_ONE / 4) << i;
    }
    EXPECT_EQ(a.fader->IsFading(), b.fader->IsFading());
}

TEST(SndGraphFader, FinishesWithItsChild) {
    FaderHolder h;
    h.child.status = SND_C_TOOL_END_OF_DATA;
    h.child.deliver = 10;
    EXPECT_EQ(Pull(*h.fader, 512).status, SND_C_TOOL_END_OF_DATA);
    EXPECT_TRUE(h.fader->IsDone());
    EXPECT_EQ(Pull(*h.fader, 512).status, SND_C_TOOL_FINISHED);
    // Reset clears the finished state, although the child is still set to its end.
    h.fader->Reset();
    EXPECT_FALSE(h.fader->IsDone());
}

struct VolPanHolder {
    TVolPan* tool = nullptr;
    explicit VolPanHolder(const _SND_tdstToolFormat& format = kStereo) { EXPECT_EQ(Create_TVolPan(&tool, format), 0); }
    ~VolPanHolder() { Destroy_TVolPan(&tool); }
};

TEST(SndGraphVolPan, AMonoChildBecomesStereoWithItsGains) {
    VolPanHolder v;
    ScriptedTool child(kMono);
    // The ramp runs from -9999 to 13024 and passes zero at frame 130, so both signs are tested,
    // with odd values among them.
    child.sample = [](uint64_t i, uint32_t) { return static_cast<int16_t>(static_cast<int>(i) * 77 - 9999); };
    ASSERT_EQ(v.tool->AddChild(&child), 0);
    v.tool->SetVolPan(SND_C_REAL_ONE, SND_C_REAL_ONE / 2);
    const Block b = Pull(*v.tool, 300);
    EXPECT_EQ(b.count, 300u);
    for (int i = 0; i < 300; ++i) {
        const int16_t in = static_cast<int16_t>(i * 77 - 9999);
        ASSERT_EQ(b.samples[2 * i], in);
        // Shifting -9999 right by one gives -5000, where a division by 2 would give -4999. The
        // gain has to round the same way.
        ASSERT_EQ(b.samples[2 * i + 1], in >> 1) << i;  // toward minus infinity
    }
}

TEST(SndGraphVolPan, GainsApplyToEachChannel) {
    const struct {
        _SND_tdstToolFormat child, out;
        SndReal left, right;
        int16_t in;
        int16_t outLeft, outRight;
    } cases[] = {
        {kStereo, kStereo, SND_C_REAL_ONE, SND_C_REAL_ONE / 4, 4000, 4000, 1000},
        {kStereo, kStereo, 2 * SND_C_REAL_ONE, SND_C_REAL_ONE, 30000, 32767, 30000},      // saturates
        {kStereo, kStereo, 2 * SND_C_REAL_ONE, 2 * SND_C_REAL_ONE, -30000, -32768, -32768},
        {kMono, kMono, SND_C_REAL_ONE, SND_C_REAL_ONE, -1234, -1234, -1234},              // copied
        {kMono, kMono, SND_C_REAL_ONE / 2, SND_C_REAL_ONE, -1235, -618, -618},             // left gain only
        {kMono, kMono, 3 * SND_C_REAL_ONE, SND_C_REAL_ONE, 20000, 32767, 32767},
    };
    // A mono tool uses the left gain alone: half of -1235 is -617.5, rounded down to -618, and the
    // right gain of one plays no part. A doubled 30000 would be 60000 and is limited to 32767.
    for (const auto& c : cases) {
        VolPanHolder v(c.out);
        ScriptedTool child(c.child, c.in);
        ASSERT_EQ(v.tool->AddChild(&child), 0);
        v.tool->SetVolPan(c.left, c.right);
        const Block b = Pull(*v.tool, 16, c.out.ulChannels);
        EXPECT_EQ(b.samples[0], c.outLeft) << c.in;
        // For mono output the last channel is index 0 again, so such a case must list the same
        // value on both sides.
        EXPECT_EQ(b.samples[c.out.ulChannels - 1], c.outRight) << c.in;
    }
}

// Only widening is allowed: a mono child may feed a stereo tool, but not the reverse. The second
// child has the right channel count and is refused for its frequency.
TEST(SndGraphVolPan, AStereoChildUnderAMonoToolIsRefused) {
    VolPanHolder v(kMono);
    ScriptedTool stereo(kStereo), other({SND_C_TOOL_DATA_S16, 1, 22050});
    EXPECT_EQ(v.tool->AddChild(&stereo), -1);
    EXPECT_EQ(v.tool->AddChild(&other), -1);
    EXPECT_EQ(v.tool->GetNbChildren(), 0u);
}

TEST(SndGraphVolPan, TheFadeGainCountsFromTheNextPullThatDelivers) {
    // A level whose linear value is exactly one half.
    SndReal half = 0;
    for (SndReal db = -7 * SND_C_REAL_ONE; db < -5 * SND_C_REAL_ONE && !half; ++db)
        if (SND_fn_rConvertdB2LinearFractionnal(db) == SND_C_REAL_ONE / 2) half = db;
    // If no level in the range converts to exactly one half, the variable is still zero and the
    // test stops here, because the exact comparisons below depend on it.
    ASSERT_NE(half, 0);
    VolPanHolder v;
    ScriptedTool child(kStereo, 1000);
    v.tool->AddChild(&child);
    v.tool->SetVolFade(half);
    SndReal l = 0, r = 0;
    v.tool->GetEffectiveVolPan(l, r);
    EXPECT_EQ(l, SND_C_REAL_ONE);
    // A pull that brings no frames must not take over the fade gain. The effective gain stays at
    // one until the child delivers again.
    child.status = SND_C_TOOL_NOT_READY;
    child.deliver = 0;
    Pull(*v.tool, 64);
    v.tool->GetEffectiveVolPan(l, r);
    EXPECT_EQ(l, SND_C_REAL_ONE);
    child.status = SND_C_TOOL_DATA;
    child.deliver = -1;
    const Block b = Pull(*v.tool, 64);
    v.tool->GetEffectiveVolPan(l, r);
    EXPECT_EQ(l, SND_C_REAL_ONE / 2);
    EXPECT_EQ(r, SND_C_REAL_ONE / 2);
    EXPECT_EQ(b.samples[0], 500);
    // The gains set by the caller are reported without the fade, so this stays at one while the
    // effective gain is one half.
    v.tool->GetVolPan(l, r);
    EXPECT_EQ(l, SND_C_REAL_ONE);
}

TEST(SndGraphVolPan, SilenceAndTheEndPassThrough) {
    VolPanHolder v;
    ScriptedTool child(kStereo, 1000);
    v.tool->AddChild(&child);
    child.status = SND_C_TOOL_SILENCE;
    Block b = Pull(*v.tool, 64);
    EXPECT_EQ(b.status, SND_C_TOOL_SILENCE);
    EXPECT_EQ(b.count, 64u);
    EXPECT_EQ(b.samples[0], 0x5555);
    child.status = SND_C_TOOL_END_OF_DATA;
    child.deliver = 5;
    b = Pull(*v.tool, 64);
    EXPECT_EQ(b.count, 5u);
    // Five stereo frames are ten samples, so index 9 is the last one delivered.
    EXPECT_EQ(b.samples[9], 1000);
    EXPECT_EQ(Pull(*v.tool, 64).status, SND_C_TOOL_FINISHED);
}

}  // namespace

namespace {

TEST(SndGraphChain, ASteadyPullOfAVoiceUnderTheMasterAllocatesNothing) {
    // Tone -> pitch shifter -> volume-pan -> fader -> master adder -> master pitch shifter.
    ScriptedTool tone({SND_C_TOOL_DATA_S16, 1, 22050});
    tone.sample = Sine(440, 22050, 10000);
    TPitchShifter *pitch = nullptr, *master = nullptr;
    TVolPan* volPan = nullptr;
    TFader* fader = nullptr;
    TAdder* adder = nullptr;
    ASSERT_EQ(Create_TPitchShifter(&pitch, kMono), 0);
    ASSERT_EQ(Create_TVolPan(&volPan, kStereo), 0);
    ASSERT_EQ(Create_TFader(&fader, kStereo), 0);
    ASSERT_EQ(Create_TAdder(&adder, SND_C_MIXER_FORMAT), 0);
    ASSERT_EQ(Create_TPitchShifter(&master, SND_C_MIXER_FORMAT), 0);
    ASSERT_EQ(pitch->AddChild(&tone), 0);
    ASSERT_EQ(volPan->AddChild(pitch), 0);
    ASSERT_EQ(fader->AddChild(volPan), 0);
    // The adder answers with the child's id, here 1, where the other tools answer 0 for success.
    ASSERT_EQ(adder->AddChild(fader), 1);
    ASSERT_EQ(master->AddChild(adder), 0);
    pitch->SetPitch(SND_C_REAL_ONE * 9 / 10);
    volPan->SetVolPan(SND_C_REAL_ONE, SND_C_REAL_ONE / 2);
    fader->StartFade(SND_C_REAL_ONE, SND_E_FADE_S_CURVE1, kMinus96);
    // These pulls let the buffers along the chain reach their size before counting starts. The
    // fade is already running, so the 60 counted pulls also cover the changing gain.
    for (int i = 0; i < 3; ++i) Pull(*master, 512);
    const uint64_t before = ZorvExt::Memory::HostAllocationCount();
    for (int i = 0; i < 60; ++i) ASSERT_EQ(Pull(*master, 512).status, SND_C_TOOL_DATA);
    EXPECT_EQ(ZorvExt::Memory::HostAllocationCount(), before);
    // The tools are destroyed from the top down, so none of them is left pointing at a child that
    // is already gone.
    Destroy_TPitchShifter(&master);
    Destroy_TAdder(&adder);
    Destroy_TFader(&fader);
    Destroy_TVolPan(&volPan);
    Destroy_TPitchShifter(&pitch);
}

}  // namespace
