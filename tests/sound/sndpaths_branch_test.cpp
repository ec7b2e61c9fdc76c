/*
 * Exercises a BranchPath, the tool chain that decodes a source, shifts its pitch, fades it, sets
 * left and right gains and ends in an effect chain. The tests build one through the Branch guard,
 * feed it parameters or a child source, and read the outcome from its tools. Expected gains are
 * computed with the engine's own conversion functions, so they can be compared exactly. Re-arming
 * takes two calls in order: SetBranch, which drops the tools that no longer fit, then
 * UpdateBranchPath, which fills the gaps.
 */
#include <gtest/gtest.h>

#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndvolume.h"
#include "sound/engine/mixing/sndbranch.h"
#include "tests/sound/sndpaths_support.h"

namespace sndpaths_branch_test {

namespace {

constexpr _SND_tdstToolFormat kMono = {SND_C_TOOL_DATA_S16, 1, 32000};
constexpr _SND_tdstToolFormat kStereoOut = {SND_C_TOOL_DATA_S16, 2, 32000};

// Owns one branch for a scope. Creation is checked with EXPECT, so a failure is recorded but the
// test runs on. The default zip of 1 is PCM.
struct Branch {
    BranchPath* branch = nullptr;
    Branch(const _SND_tdstToolFormat& input, const _SND_tdstToolFormat& output, uint32_t zip = 1) {
        EXPECT_EQ(Create_BranchPath(&branch, input, output, zip, SND_tdhToolResource()), 0);
    }
    ~Branch() { Destroy_BranchPath(&branch); }
};

_PrivateSoundParam Private(double volumeDb, _tdePositionFormat format, int32_t panOrAngle) {
    _PrivateSoundParam p = {};
    p.rPitch = SND_C_REAL_ONE;
    // Decibels in 16.16 fixed point: -6 dB becomes -393216.
    p.rVolume = static_cast<SndReal>(volumeDb * 65536.0);
    p.ePositionFormat = format;
    // The format decides which field takes the position. A pan is narrowed to a byte, so it must
    // lie in 0 to 255.
    if (format == SND_E_POSITION_ANGLE)
        p.lAngle = panOrAngle;
    else
        p.ucPan = static_cast<uint8_t>(panOrAngle);
    return p;
}

using SndPathsBranch = SndPathsTest;

TEST_F(SndPathsBranch, GainsByOutputAndPositionFormat) {
    SndReal centreL = 0, centreR = 0;
    // This yields decibels for each side, which the stereo case below still has to convert to
    // linear gains.
    SND_fn_vVolPanToVolLR(0, 64, &centreL, &centreR);
    const SndReal minus6 = SND_fn_rConvertdB2LinearFractionnal(-6 * SND_C_REAL_ONE);
    // Both gains are linear. A mono output applies the volume alone, so pan 0 and angle 90 expect
    // the same -6 dB on both sides, while format 1 on a stereo output expects silence.
    struct Case {
        const char* name;
        _SND_tdstToolFormat output;
        _PrivateSoundParam param;
        SndReal left, right;
    } cases[] = {
        {"mono output, any pan", kMono, Private(-6, SND_E_POSITION_PAN, 0), minus6, minus6},
        {"mono output, angle", kMono, Private(-6, SND_E_POSITION_ANGLE, 90), minus6, minus6},
        {"stereo, pan 64", kStereoOut, Private(0, SND_E_POSITION_PAN, 64), SND_fn_rConvertdB2LinearFractionnal(centreL),
         SND_fn_rConvertdB2LinearFractionnal(centreR)},
        {"stereo, format 1", kStereoOut, Private(0, SND_E_POSITION_PAN_SURROUND, 64), 0, 0},
    };
    for (const Case& c : cases) {
        Branch b(kMono, c.output);
        b.branch->SetPrivateSndParam(&c.param);
        // No case expects -1, so a gain left unwritten fails even where 0 is expected.
        SndReal l = -1, r = -1;
        b.branch->GetVolPan()->GetVolPan(l, r);
        EXPECT_EQ(l, c.left) << c.name;
        EXPECT_EQ(r, c.right) << c.name;
    }
}

TEST_F(SndPathsBranch, TheSurroundAngleIsFedBackAndGivesTheMatrixGains) {
    Branch b(kMono, kStereoOut);
    const _PrivateSoundParam p = Private(0, SND_E_POSITION_ANGLE, 120);
    // The conversion takes the previous surround angle as its first argument, starting at 0. The
    // same parameter sent twice is therefore expected to move the angle on from first to second.
    const int32_t first = SND_fn_lSoundAngleToSurroundAngle(0, 120);
    const int32_t second = SND_fn_lSoundAngleToSurroundAngle(first, 120);
    b.branch->SetPrivateSndParam(&p);
    EXPECT_EQ(b.branch->GetLastSurroundAngle(), first);
    b.branch->SetPrivateSndParam(&p);
    EXPECT_EQ(b.branch->GetLastSurroundAngle(), second);
    SndReal l = 0, r = 0;
    b.branch->GetVolPan()->GetVolPan(l, r);
    // The gain is the matrix coefficient in 16.16 times the linear volume, here 0 dB. The
    // multiplication is repeated in the same order so that its rounding matches exactly.
    const SndReal unity = SND_fn_rConvertdB2LinearFractionnal(0);
    EXPECT_EQ(l, SND_fn_rMulRealRealSnd(static_cast<SndReal>(65536.0f * SND_fn_fGetSurroundLtCoef(second)), unity));
    EXPECT_EQ(r, SND_fn_rMulRealRealSnd(static_cast<SndReal>(65536.0f * SND_fn_fGetSurroundRtCoef(second)), unity));
}

TEST_F(SndPathsBranch, ThePositionIsWhatIsHeard) {
    Branch b(kMono, kStereoOut);
    SMemory* source = MemorySource(sample_writer::EncodePcm(Sine(1000, 32000)), 64000);
    ASSERT_EQ(b.branch->AddChild(source), 0);
    EXPECT_EQ(b.branch->GetLastTool(), b.branch->GetEffectChain());
    PullFrames(*b.branch->GetLastTool(), 3200);  // 0.1 s decoded, under the latency
    EXPECT_EQ(b.branch->GetPos(), 0.0f);
    // Five more pulls make 0.6 s in total; less the latency of 0.25 s, 0.35 s has been heard.
    for (int i = 0; i < 5; ++i) PullFrames(*b.branch->GetLastTool(), 3200);
    EXPECT_NEAR(b.branch->GetPos(), 0.35f, 1e-4f);
    // Now 1.1 s has been asked of a source lasting 1 s. It is over, which GetPos reports as -2,
    // distinct from the -1 of a branch without tools.
    for (int i = 0; i < 5; ++i) PullFrames(*b.branch->GetLastTool(), 3200);
    EXPECT_EQ(b.branch->GetPos(), -2.0f);
    EXPECT_EQ(b.branch->RemoveChild(0), 1);
}

TEST_F(SndPathsBranch, ReArmingKeepsTheToolsThatStillFit) {
    // The decoder is kept when the compression stays the same, the pitch shifter when the channel
    // count does. The remaining tools are kept in each case.
    struct Case {
        const char* name;
        _SND_tdstToolFormat from, to;
        uint32_t fromZip, toZip;
        bool decoderKept, pitchKept;
    } cases[] = {
        {"IMA to PCM", kMono, kMono, 3, 1, false, true},
        {"mono to stereo", kMono, kStereoOut, 1, 1, true, false},
        {"PCM stereo to PCM stereo", kStereoOut, kStereoOut, 1, 1, true, true},
    };
    for (const Case& c : cases) {
        Branch b(c.from, kStereoOut, c.fromZip);
        ASSERT_NE(b.branch->GetDecoder(), nullptr) << c.name;
        // Marks that survive a reset but not a new tool.
        b.branch->GetPitchShifter()->SetPitch(SND_C_REAL_ONE / 2);
        b.branch->GetFader()->InitFadeVolume(-10 * SND_C_REAL_ONE);
        const TDecoder* decoder = b.branch->GetDecoder();
        CTool* volPan = b.branch->GetVolPan();
        CTool* effects = b.branch->GetEffectChain();
        ASSERT_TRUE(b.branch->SetBranch(c.to, kStereoOut, c.toZip, SND_tdhToolResource())) << c.name;
        // Between the two calls a tool that did not fit is null, which tells a dropped tool from a
        // kept one.
        EXPECT_EQ(b.branch->GetDecoder() != nullptr, c.decoderKept) << c.name;
        EXPECT_EQ(b.branch->GetPitchShifter() != nullptr, c.pitchKept) << c.name;
        ASSERT_TRUE(b.branch->UpdateBranchPath(c.to, kStereoOut, c.toZip, SND_tdhToolResource())) << c.name;
        // Only sameness is checked: a new decoder might be given the old one's address, so a
        // different pointer cannot be demanded.
        if (c.decoderKept) {
            EXPECT_EQ(b.branch->GetDecoder(), decoder) << c.name;
        }
        EXPECT_EQ(dynamic_cast<TPCM*>(b.branch->GetDecoder()) != nullptr, c.toZip == 1) << c.name;
        // The pitch reads back with 4096 as 1.0, so the mark of one half is 2048 and a newly made
        // shifter shows 4096.
        EXPECT_EQ(b.branch->GetPitchShifter()->GetPitch(), c.pitchKept ? 2048 : 4096) << c.name;
        _SND_tdstToolFormat pitchFormat;
        b.branch->GetPitchShifter()->GetOutputFormat(pitchFormat);
        EXPECT_EQ(pitchFormat.ulChannels, c.to.ulChannels) << c.name;
        EXPECT_EQ(b.branch->GetVolPan(), volPan) << c.name;
        EXPECT_EQ(b.branch->GetEffectChain(), effects) << c.name;
        SND_tdstFadeInfo_ fade;
        b.branch->GetFadeInfos(&fade);
        EXPECT_EQ(fade.rTargetDb, -10 * SND_C_REAL_ONE) << c.name;
        EXPECT_EQ(b.branch->GetLastTool(), b.branch->GetEffectChain()) << c.name;
    }
}

TEST_F(SndPathsBranch, WithoutToolsTheAnswersAreNeutral) {
    BranchPath bare;
    SND_tdstFadeInfo_ fade;
    // Set to nonzero values first, so the zeros below prove that GetFadeInfos wrote them.
    fade.bRunning = 1;
    fade.rProgress = 77;
    bare.GetFadeInfos(&fade);
    EXPECT_EQ(fade.bRunning, 0);
    EXPECT_EQ(fade.rProgress, 0);
    SndReal l = 0, r = 0;
    bare.GetFinalVolume(l, r);
    EXPECT_EQ(l, SND_C_REAL_ONE);
    EXPECT_EQ(r, SND_C_REAL_ONE);
    EXPECT_EQ(bare.GetPos(), -1.0f);
    EXPECT_EQ(bare.GetLastTool(), nullptr);
    EXPECT_EQ(bare.AddChild(nullptr), -1);
}

TEST_F(SndPathsBranch, AnUnknownCompressionIsRefused) {
    BranchPath* branch = nullptr;
    // Discards earlier reports, so the text found at the end comes from this refusal.
    Take();
    EXPECT_EQ(Create_BranchPath(&branch, kMono, kStereoOut, 2, SND_tdhToolResource()), -1);
    EXPECT_EQ(branch, nullptr);
    EXPECT_NE(Take(), "");
}

}  // namespace

}  // namespace sndpaths_branch_test
