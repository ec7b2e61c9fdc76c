// The master adder: statuses, the mix with saturation, children and their ids.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sound/engine/data/sndmem.h"
#include "sound/engine/mixing/sndadder.h"
#include "sound/engine/mixing/sndconverter.h"
#include "tests/sound/sndgraph_support.h"

using namespace sndgraph;

namespace {

// The constructor checks with EXPECT because gtest's ASSERT macros return from the function, which
// a constructor does not allow. A failed creation is therefore reported, but the test body still
// runs.
struct AdderHolder {
    TAdder* adder = nullptr;
    AdderHolder() { EXPECT_EQ(Create_TAdder(&adder, SND_C_MIXER_FORMAT), 0); }
    ~AdderHolder() { Destroy_TAdder(&adder); }
};

// 0x5555 is the marker the block holds before the pull, so finding it in every sample shows that
// the adder wrote nothing. The count is still the full 256, so a caller must go by the status
// before it reads the samples.
TEST(SndGraphAdder, WithoutChildrenItIsSilentAndLeavesTheBufferAlone) {
    AdderHolder h;
    const Block b = Pull(*h.adder, 256);
    EXPECT_EQ(b.status, SND_C_TOOL_SILENCE);
    EXPECT_EQ(b.count, 256u);
    for (int16_t s : b.samples) ASSERT_EQ(s, 0x5555);
}

// A paused child still counts as a child. The adder writes zeros and reports data, where an adder
// with no children reports silence and leaves the marker in place.
TEST(SndGraphAdder, APausedOnlyChildGivesZerosAndData) {
    AdderHolder h;
    ScriptedTool child(kStereo, 1000);
    ASSERT_EQ(h.adder->AddChild(&child), 1);
    child.Pause();
    const Block b = Pull(*h.adder, 256);
    EXPECT_EQ(b.status, SND_C_TOOL_DATA);
    EXPECT_EQ(b.count, 256u);
    for (int16_t s : b.samples) ASSERT_EQ(s, 0);
}

// The counts matter because two children and three or more are mixed in different ways, and both
// must turn silence from every child into silence for the whole block.
TEST(SndGraphAdder, AllSilentChildrenGiveSilence) {
    for (int n : {1, 2, 3}) {
        AdderHolder h;
        std::vector<std::unique_ptr<ScriptedTool>> children;
        for (int i = 0; i < n; ++i) {
            children.push_back(std::make_unique<ScriptedTool>(kStereo, 1000));
            children.back()->status = SND_C_TOOL_SILENCE;
            h.adder->AddChild(children.back().get());
        }
        const Block b = Pull(*h.adder, 128);
        EXPECT_EQ(b.status, SND_C_TOOL_SILENCE) << n << " children";
        EXPECT_EQ(b.count, 128u);
    }
}

TEST(SndGraphAdder, AShortFirstChildIsFilledByTheSecond) {
    AdderHolder h;
    ScriptedTool first(kStereo, 100), second(kStereo, 7);
    // The first child ends after 100 frames, but the block still has to reach its full 256 because
    // the second child delivers them all.
    first.deliver = 100;
    first.status = SND_C_TOOL_END_OF_DATA;
    h.adder->AddChild(&first);
    h.adder->AddChild(&second);
    const Block b = Pull(*h.adder, 256);
    EXPECT_EQ(b.count, 256u);
    // 100 stereo frames are 200 samples, so indexes 0 to 199 hold 100 + 7 = 107, and 200 to 511
    // hold the second child's 7 alone.
    for (uint32_t i = 0; i < 256 * 2; ++i) ASSERT_EQ(b.samples[i], i < 200 ? 107 : 7) << i;
}

// Each level becomes one child with a constant signal, so the length of the list also chooses how
// many children are mixed.
struct MixCase {
    std::vector<int16_t> levels;
    int16_t expected;
};

// The cases with three and four children fail if the sum is limited after each addition. 20000 +
// 20000 - 15000 must give 25000, but limiting the first pair to 32767 would leave 17767. In the
// same way 30000 three times minus 30000 is 60000, limited once to 32767, not 2767.
TEST(SndGraphAdder, MixesWithSaturation) {
    // Two children saturate pair by pair; three and more are summed and limited once.
    const MixCase cases[] = {
        {{30000, 30000}, 32767},        {{-30000, -30000}, -32768},     {{20000, 20000, -15000}, 25000},
        {{-20000, -20000, 15000}, -25000}, {{30000, 30000, 30000, -30000}, 32767}, {{1234}, 1234},
        {{20000, -5000}, 15000},
    };
    for (const MixCase& c : cases) {
        AdderHolder h;
        std::vector<std::unique_ptr<ScriptedTool>> children;
        for (int16_t level : c.levels) {
            children.push_back(std::make_unique<ScriptedTool>(kStereo, level));
            h.adder->AddChild(children.back().get());
        }
        const Block b = Pull(*h.adder, 64);
        EXPECT_EQ(b.status, SND_C_TOOL_DATA);
        for (int16_t s : b.samples) ASSERT_EQ(s, c.expected) << c.levels.size() << " children";
    }
}

TEST(SndGraphAdder, AMonoChildUnderAStereoAdderFailsEveryPull) {
    // The mono child comes first, second or third, so the failure may not depend on its place or
    // on how many children are mixed. The second pull shows that the error repeats and does not
    // turn into another status.
    for (int others : {0, 1, 2}) {
        AdderHolder h;
        ScriptedTool stereo1(kStereo, 1), stereo2(kStereo, 1), mono(kMono, 1);
        if (others > 0) h.adder->AddChild(&stereo1);
        if (others > 1) h.adder->AddChild(&stereo2);
        ASSERT_GT(h.adder->AddChild(&mono), 0) << "the channel count is checked at each pull";
        EXPECT_EQ(Pull(*h.adder, 64).status, SND_C_TOOL_ERROR) << others;
        EXPECT_EQ(Pull(*h.adder, 64).status, SND_C_TOOL_ERROR) << others;
    }
}

// A refusal is -1, which cannot be mistaken for an id, since ids start at one. The child count
// stays at zero, so a refused child leaves nothing behind in the adder.
TEST(SndGraphAdder, RefusesAnotherDataTypeOrFrequency) {
    AdderHolder h;
    ScriptedTool other({SND_C_TOOL_DATA_S16, 2, 22050}), floats({SND_C_TOOL_DATA_F32, 2, 32000});
    EXPECT_EQ(h.adder->AddChild(&other), -1);
    EXPECT_EQ(h.adder->AddChild(&floats), -1);
    EXPECT_EQ(h.adder->GetNbChildren(), 0u);
}

TEST(SndGraphAdder, IdsStartAtOneAndAreNeverReused) {
    AdderHolder h;
    ScriptedTool a(kStereo, 1), b(kStereo, 2), c(kStereo, 4);
    EXPECT_EQ(h.adder->AddChild(&a), 1);
    EXPECT_EQ(h.adder->AddChild(&b), 2);
    // Removal answers 1 for a known id and 0 once it is gone. Adding b again then gives 3, not the
    // free 2, so an old id can never reach a newer child.
    EXPECT_EQ(h.adder->RemoveChild(2), 1);
    EXPECT_EQ(h.adder->RemoveChild(2), 0);
    EXPECT_EQ(h.adder->AddChild(&b), 3);
    // The exchange keeps id 3 and puts c in the place of b. Id 7 was never given out, so the
    // second call answers 0 and changes nothing.
    EXPECT_EQ(h.adder->ChangeChild(&c, 3), 1);
    EXPECT_EQ(h.adder->ChangeChild(&c, 7), 0);
    EXPECT_EQ(h.adder->GetNbChildren(), 2u);
    // 1 from a plus 4 from c. With b still in place the sum would be 3.
    EXPECT_EQ(Pull(*h.adder, 8).samples[0], 5);
    EXPECT_EQ(h.adder->RemoveChild(1), 1);
    EXPECT_EQ(h.adder->RemoveChild(3), 1);
    EXPECT_EQ(Pull(*h.adder, 8).status, SND_C_TOOL_SILENCE);
}

TEST(SndGraphAdder, PausedAndFinishedAddersAnswerAtOnce) {
    AdderHolder h;
    ScriptedTool a(kStereo, 1);
    h.adder->AddChild(&a);
    // A paused adder answers before it asks its children. The child's pull counter stays at zero,
    // so the child loses no samples while the adder is paused.
    h.adder->Pause();
    Block b = Pull(*h.adder, 8);
    EXPECT_EQ(b.status, SND_C_TOOL_PAUSED);
    EXPECT_EQ(b.count, 0u);
    EXPECT_EQ(a.pulls, 0);
    h.adder->Resume();
    EXPECT_EQ(Pull(*h.adder, 8).status, SND_C_TOOL_DATA);
}

struct FoldCase {
    int32_t adder, child, expected;
    bool mixed;
};

// The result depends on the status gathered so far. With 0 there, a child's 2, 4 or 6 leaves 0,
// but from 1 the same codes are taken over. An error stays: -1 followed by 0 is still -1. The
// codes 9 and -7 leave the adder's status as it was.
TEST(SndGraphAdder, FoldsEachChildStatus) {
    const FoldCase cases[] = {
        {1, -1, -1, true}, {0, -1, -1, true},  {1, 0, 0, true},   {5, 0, 5, true},   {-1, 0, -1, true},
        {1, 1, 0, true},   {5, 1, 5, true},    {1, 2, 2, true},   {0, 2, 0, true},   {1, 3, 0, false},
        {5, 3, 0, false},  {1, 4, 4, true},    {2, 4, 4, true},   {0, 4, 0, true},   {0, 5, 5, true},
        {1, 6, 6, true},   {0, 6, 0, true},    {1, 7, 4, false},  {2, 7, 4, false},  {0, 7, 0, false},
        {0, 8, 5, false},  {1, 8, 5, false},   {1, 9, 1, true},   {0, -7, 0, true},
    };
    for (const FoldCase& c : cases) {
        // The flag starts as the opposite of the expected value, so a call that forgot to write it
        // could not pass by chance.
        bool mixed = !c.mixed;
        EXPECT_EQ(TAdder::FoldChildStatus(c.adder, c.child, &mixed), c.expected) << c.adder << " " << c.child;
        EXPECT_EQ(mixed, c.mixed) << c.adder << " " << c.child;
    }
}

TEST(SndGraphAdder, ASteadyPullAllocatesNothing) {
    for (int n : {1, 2, 3}) {
        AdderHolder h;
        std::vector<std::unique_ptr<ScriptedTool>> children;
        for (int i = 0; i < n; ++i) {
            children.push_back(std::make_unique<ScriptedTool>(kStereo, 100));
            h.adder->AddChild(children.back().get());
        }
        // This first pull may allocate while the buffers grow to 512 frames. It stays outside the
        // count, and the ten later pulls of the same size must manage with what is there.
        Pull(*h.adder, 512);
        const uint64_t before = ZorvExt::Memory::HostAllocationCount();
        for (int i = 0; i < 10; ++i) Pull(*h.adder, 512);
        EXPECT_EQ(ZorvExt::Memory::HostAllocationCount(), before) << n << " children";
    }
}

TEST(SndGraphAdder, AScratchBufferThatCannotGrowFailsThePull) {
    AdderHolder h;
    ScriptedTool a(kStereo, 1), b(kStereo, 2);
    h.adder->AddChild(&a);
    h.adder->AddChild(&b);
    // The limit is set before the first pull because the scratch buffer grows during a pull, not
    // when the children are added.
    ZorvExt::Memory::HostFailAllocationsAfter(0);
    EXPECT_EQ(Pull(*h.adder, 64).status, SND_C_TOOL_ERROR);
    // Lifting the limit lets later allocations work again, in this test and in those that follow
    // in the same process. The check above is an EXPECT, so this line is reached even if it fails.
    // The 1 + 2 = 3 below shows that the failed pull left the adder usable.
    ZorvExt::Memory::HostFailAllocationsAfter(-1);
    EXPECT_EQ(Pull(*h.adder, 64).samples[0], 3);
}

}  // namespace

namespace {

TEST(SndGraphAdder, AChildAnsweringWithItsOwnBufferIsCopiedIn) {
    // A float-to-16-bit converter without a partner points the request at its own buffer.
    for (int n : {1, 2, 3}) {
        AdderHolder h;
        std::vector<std::unique_ptr<ScriptedTool>> others;
        TConverter* converter = nullptr;
        ASSERT_EQ(Create_TConverter(&converter, kStereo), 0);
        ScriptedTool source(kStereo, 300);
        TConverter* toFloat = nullptr;
        ASSERT_EQ(Create_TConverter(&toFloat, {SND_C_TOOL_DATA_F32, 2, 32000}), 0);
        // The samples go from 16 bits to floats and back before they reach the adder, so the
        // adder's child really is a converter that answers from its own memory.
        ASSERT_EQ(toFloat->AddChild(&source), 0);
        ASSERT_EQ(converter->AddChild(toFloat), 0);
        h.adder->AddChild(converter);
        for (int i = 1; i < n; ++i) {
            others.push_back(std::make_unique<ScriptedTool>(kStereo, 10));
            h.adder->AddChild(others.back().get());
        }
        const Block b = Pull(*h.adder, 32);
        // With three children the sum is 300 + 10 + 10 = 320. The tolerance of one covers the
        // truncation in the float round trip.
        EXPECT_NEAR(b.samples[0], 300 + 10 * (n - 1), 1) << n;
        EXPECT_NEAR(b.samples[63], 300 + 10 * (n - 1), 1) << n;
        Destroy_TConverter(&converter);
        Destroy_TConverter(&toFloat);
    }
}

}  // namespace

namespace {

TEST(SndGraphAdder, AFailingChildFailsThePullButTheOthersStillSound) {
    for (int n : {1, 2, 3}) {
        AdderHolder h;
        std::vector<std::unique_ptr<ScriptedTool>> children;
        for (int i = 0; i < n; ++i) {
            children.push_back(std::make_unique<ScriptedTool>(kStereo, 100));
            h.adder->AddChild(children.back().get());
        }
        // The last child fails and the sum holds the rest: 0 for one child, 100 for two, 200 for
        // three. The error status does not mean that the buffer was left alone.
        children.back()->status = SND_C_TOOL_ERROR;
        const Block b = Pull(*h.adder, 16);
        EXPECT_EQ(b.status, SND_C_TOOL_ERROR) << n;
        EXPECT_EQ(b.samples[0], 100 * (n - 1)) << n;
    }
}

}  // namespace
