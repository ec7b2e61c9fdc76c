// The pitch shifter: steps, routes, the input it asks for, the pitch limits and the quality of
// its linear interpolation.
#include <gtest/gtest.h>

#include <vector>

#include "sound/engine/mixing/sndpitch.h"
#include "tests/sound/sndfoundation_support.h"
#include "tests/sound/sndgraph_support.h"
#include "tools/lib/sound_measure.h"

using namespace sndgraph;

namespace {

// Each test makes its own shifter through this guard, which hands the tool back to
// Destroy_TPitchShifter on every way out, including a failed ASSERT. It owns the pointer, so it
// must not be copied: both copies would destroy the same tool.
struct Shifter {
    TPitchShifter* tool = nullptr;
    explicit Shifter(const _SND_tdstToolFormat& format = kStereo) { EXPECT_EQ(Create_TPitchShifter(&tool, format), 0); }
    ~Shifter() { Destroy_TPitchShifter(&tool); }
};

// Output n reads the input at n x step / 4096. With step 2048 the last of 512 outputs lies at 511
// / 2 = 255.5, between frames 255 and 256, so frames 0 to 256 are needed, which is 257. The second
// pull starts at exactly 256, a frame already held, and asks for 256 new ones.
TEST(SndGraphPitch, AtHalfTheRateTheFirstPullAsksForOneFrameMore) {
    Shifter s;
    ScriptedTool child({SND_C_TOOL_DATA_S16, 2, 16000}, 10);
    ASSERT_EQ(s.tool->AddChild(&child), 0);
    EXPECT_EQ(s.tool->GetRatio(), SND_C_REAL_ONE / 2);
    // The step is in 4.12 fixed point, where 4096 is one input frame per output frame: 16000 /
    // 32000 x 4096 = 2048.
    EXPECT_EQ(s.tool->GetStep(), 2048);
    const Block b = Pull(*s.tool, 512);
    EXPECT_EQ(b.count, 512u);
    ASSERT_EQ(child.requests.size(), 1u);
    EXPECT_EQ(child.requests[0], 257u);
    // Later pulls put the history in front: phase 0 keeps one frame.
    Pull(*s.tool, 512);
    EXPECT_EQ(child.requests[1], 256u);
}

TEST(SndGraphPitch, InterpolatesHalfwayAtStepTwoThousand) {
    Shifter s(kMono);
    ScriptedTool child({SND_C_TOOL_DATA_S16, 1, 16000});
    // On a ramp of 1000 per frame, each output sample divided by 1000 is the input position it was
    // read from.
    child.sample = [](uint64_t i, uint32_t) { return static_cast<int16_t>(1000 * i); };
    s.tool->AddChild(&child);
    const Block b = Pull(*s.tool, 4, 1);
    // The four outputs lie at 0, 0.5, 1 and 1.5, and the last one needs frame 2 as its right
    // neighbour.
    EXPECT_EQ(child.requests[0], 3u);
    EXPECT_EQ(b.samples, (std::vector<int16_t>{0, 500, 1000, 1500}));
}

TEST(SndGraphPitch, StepOneIsAPassThrough) {
    Shifter s;
    ScriptedTool child(kStereo);
    // The two channels differ by one, so swapped channels would show.
    child.sample = [](uint64_t i, uint32_t c) { return static_cast<int16_t>(i * 3 + c); };
    s.tool->AddChild(&child);
    const Block b = Pull(*s.tool, 100);
    // At this step no output falls between two frames, so no neighbour past the last frame is
    // asked for.
    EXPECT_EQ(child.requests[0], 100u);
    for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(b.samples[2 * i + 1], static_cast<int16_t>(i * 3 + 1));
}

// Both shifters play the same source at two input frames per output. Only the mode differs, so any
// difference in the samples comes from the route taken.
TEST(SndGraphPitch, TheWholeStepRouteGivesTheLinearRoutesSamples) {
    Shifter whole, linear;
    ScriptedTool a({SND_C_TOOL_DATA_S16, 2, 64000}), b({SND_C_TOOL_DATA_S16, 2, 64000});
    a.sample = b.sample = Sine(440, 64000, 20000);
    whole.tool->AddChild(&a);
    linear.tool->AddChild(&b);
    EXPECT_EQ(whole.tool->GetStep(), 8192);
    EXPECT_EQ(whole.tool->GetPitchChangingMode(), TPitchShifter::E_PITCH_INTEGER_ALLOWED);
    // A pitch of one keeps the step at 8192, but SetPitch leaves the shifter in the interpolating
    // mode, which AddChild alone does not.
    linear.tool->SetPitch(SND_C_REAL_ONE);
    EXPECT_EQ(linear.tool->GetPitchChangingMode(), TPitchShifter::E_PITCH_NOT_INTEGER);
    const std::vector<int16_t> x = Render(*whole.tool, 4, 300, 2, 0);
    const std::vector<int16_t> y = Render(*linear.tool, 4, 300, 2, 0);
    EXPECT_EQ(x, y);
    const auto source = Sine(440, 64000, 20000);
    // Step 8192 is two whole frames, so output i must be source frame 2i exactly, with no rounding
    // from interpolation.
    for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(x[i], source(2 * i, 0)) << i;
}

TEST(SndGraphPitch, BlocksJoinWithoutASeam) {
    // Phase and history carry over: small pulls give the samples of one big pull.
    for (SndReal pitch : {SND_C_REAL_ONE * 3 / 4, SND_C_REAL_ONE * 13 / 10, SND_C_REAL_ONE * 7 / 3}) {
        Shifter one, many;
        ScriptedTool a({SND_C_TOOL_DATA_S16, 2, 22050}), b({SND_C_TOOL_DATA_S16, 2, 22050});
        a.sample = b.sample = Sine(700, 22050, 15000);
        one.tool->AddChild(&a);
        many.tool->AddChild(&b);
        one.tool->SetPitch(pitch);
        many.tool->SetPitch(pitch);
        const std::vector<int16_t> x = Render(*one.tool, 1, 1000, 2, 1);
        std::vector<int16_t> y;
        // The sizes add up to 1000, the length of the single big pull, and they are uneven so that
        // blocks end at many different phases. The pull of one frame is the hardest on the carried
        // history.
        for (uint32_t n : {1u, 7u, 100u, 333u, 59u, 500u}) {
            const Block block = Pull(*many.tool, n, 2, 0);
            for (uint32_t i = 0; i < n && y.size() < 1000; ++i) y.push_back(block.samples[2 * i + 1]);
        }
        EXPECT_EQ(x, y) << pitch;
    }
}

class SndGraphPitchLimits : public SndFoundationTest {};

TEST_F(SndGraphPitchLimits, PitchesOutsideTheRangeAreReportedAndLimited) {
    // The pitch goes in as 16.16 and is read back as 4.12. 128 is itself allowed. 0.001 becomes 65
    // in 16.16, about 4 in 4.12, which lies under the floor of 33.
    const struct {
        double pitch;
        int32_t expected;
        bool reported;
    } cases[] = {{200.0, 128 * 4096, true}, {0.001, 33, true}, {128.0, 128 * 4096, false},
                 {0.5, 2048, false},       {1.0, 4096, false}};
    for (const auto& c : cases) {
        Shifter s;
        s.tool->SetPitch(static_cast<SndReal>(c.pitch * 65536));
        EXPECT_EQ(s.tool->GetPitch(), c.expected) << c.pitch;
        // Take is called in each round, so the count covers this case's report alone.
        EXPECT_EQ(Count(Take(), "ERROR: Invalid dynamic parameters for resource  -- \n"), c.reported ? 1 : 0) << c.pitch;
    }
}

TEST(SndGraphPitch, ChangingModeFollowsTheStep) {
    Shifter s;
    // The child runs at the output rate, so the step is the pitch x 4096 and the table's pitches
    // decide the outcome alone.
    ScriptedTool child({SND_C_TOOL_DATA_S16, 2, 32000});
    s.tool->AddChild(&child);
    // The integer mode is accepted where the step is a whole number of frames (3.0 gives 12288) or
    // divides one frame evenly (0.25 gives 1024). 0.75 gives 3072 and 1.5 gives 6144, which do
    // neither.
    const struct {
        double pitch;
        int32_t accepted;
    } cases[] = {{0.5, 1}, {0.25, 1}, {3.0, 1}, {0.75, 0}, {1.5, 0}};
    for (const auto& c : cases) {
        s.tool->SetPitch(static_cast<SndReal>(c.pitch * 65536));
        EXPECT_EQ(s.tool->SetPitchChangingMode(TPitchShifter::E_PITCH_INTEGER_ALLOWED), c.accepted) << c.pitch;
        EXPECT_EQ(s.tool->GetPitchChangingMode(), c.accepted ? TPitchShifter::E_PITCH_INTEGER_ALLOWED
                                                             : TPitchShifter::E_PITCH_NOT_INTEGER);
    }
    // Going back to interpolation is accepted at any step, here still the 6144 of the last case,
    // which the integer mode refused.
    EXPECT_EQ(s.tool->SetPitchChangingMode(TPitchShifter::E_PITCH_NOT_INTEGER), 1);
}

TEST(SndGraphPitch, AShortChildGivesTheFramesItCovers) {
    Shifter s;
    ScriptedTool child({SND_C_TOOL_DATA_S16, 2, 16000}, 100);
    s.tool->AddChild(&child);
    child.deliver = 100;
    child.status = SND_C_TOOL_END_OF_DATA;
    Block b = Pull(*s.tool, 512);
    EXPECT_EQ(b.status, SND_C_TOOL_END_OF_DATA);
    // 100 frames hold 200 half-frame positions, 0 to 99.5. The last would need frame 100, which
    // never came, so 199 remain.
    EXPECT_EQ(b.count, 199u);  // (100 x 4096 - 0) / 2048 - 1
    for (uint32_t i = 0; i < 199 * 2; ++i) ASSERT_EQ(b.samples[i], 100);
    // The sample after the last counted frame is not the child's 100: nothing was written past the
    // count.
    EXPECT_EQ(b.samples[199 * 2], 0x5555);
    // The pitch shifter never finishes itself; silence passes, other statuses are answered.
    child.status = SND_C_TOOL_SILENCE;
    b = Pull(*s.tool, 512);
    EXPECT_EQ(b.status, SND_C_TOOL_SILENCE);
    // For silence the whole request is counted, although the child still delivers only 100 frames.
    EXPECT_EQ(b.count, 512u);
    child.status = SND_C_TOOL_NOT_READY;
    child.deliver = 0;
    EXPECT_EQ(Pull(*s.tool, 512).count, 0u);
    // A tiny step from a slow child at the floor pitch still never overruns the request.
    child.status = SND_C_TOOL_FINISHED;
    // Even at a step of 40, three frames would stretch over about 300 outputs, so the count has to
    // be held to the 64 requested.
    child.deliver = 3;
    s.tool->SetPitch(SND_C_REAL_ONE / 100);
    b = Pull(*s.tool, 64);
    EXPECT_LE(b.count, 64u);
}

TEST(SndGraphPitch, AToneAt22050KeepsItsLevelAndItsImagesStayLow) {
    // Linear interpolation: the 1 kHz fundamental loses about 0.06 dB; the strongest images,
    // 22050 -+ 1000 Hz folded at 32000 Hz (10950 and 8950 Hz), lie about 53 dB down.
    Shifter s(kMono);
    ScriptedTool child({SND_C_TOOL_DATA_S16, 1, 22050});
    child.sample = Sine(1000, 22050, 16384);
    s.tool->AddChild(&child);
    // 63 blocks of 512 make 32256 frames. The measurement skips the first block and takes the
    // remaining 31744.
    const std::vector<int16_t> out = Render(*s.tool, 63, 512, 1, 0);
    std::vector<int16_t> in(22050);
    for (size_t i = 0; i < in.size(); ++i) in[i] = Sine(1000, 22050, 16384)(i, 0);
    const double inDb = sound_measure::ToneDb({in.data(), in.size()}, 0, in.size(), 22050, 1000);
    const sound_measure::Channel o{out.data(), out.size()};
    // The tone plays at 1000 Hz x the 4.12 step / 4096 x 32000 / 22050 (999.85 Hz).
    const double outHz = 1000.0 * s.tool->GetStep() / 4096.0 * 32000.0 / 22050.0;
    const double outDb = sound_measure::ToneDb(o, 512, 31744, 32000, outHz);
    EXPECT_NEAR(outDb, inDb, 0.1);
    // The limit of 45 dB leaves some room below the 53 dB expected.
    for (double image : {10950.0, 8950.0}) EXPECT_LT(sound_measure::ToneDb(o, 512, 31744, 32000, image), outDb - 45) << image;
}

TEST(SndGraphPitch, ASteadyPullAllocatesNothing) {
    Shifter s;
    ScriptedTool child({SND_C_TOOL_DATA_S16, 2, 22050}, 3);
    s.tool->AddChild(&child);
    s.tool->SetPitch(SND_C_REAL_ONE * 11 / 10);
    // Two pulls come first because the first one asks for a different amount than later ones and
    // buffers may still grow. The counter is read only after them.
    Pull(*s.tool, 512);
    Pull(*s.tool, 512);
    const uint64_t before = ZorvExt::Memory::HostAllocationCount();
    for (int i = 0; i < 20; ++i) Pull(*s.tool, 512);
    EXPECT_EQ(ZorvExt::Memory::HostAllocationCount(), before);
}

}  // namespace
