// Theme paths: parts handed over without a gap at the end of the current one, the next part's
// path built at the imminent end (or at once when it comes later), a queued part, the end of a
// theme, two-output 3D themes and fades.
#include <cstdlib>

#include "tests/sound/sndmarker_support.h"

namespace sndmarker {
namespace {

// Theme paths are pulled block by block, and what they play is compared with the tone that the
// parts were cut from.
class SndMarkerTheme : public SndMarkerTest {
protected:
    // Blocks until the predicate holds (false after `limit` frames).
    template <typename Pred>
    bool BlocksUntil(CPath& path, Pred pred, uint32_t limit, std::vector<int16_t>* left = nullptr) {
        // The predicate is tested before each block, so s_frames stops at the first block boundary
        // where it holds. The limit rounds up to whole blocks: 24000 frames allow 47 blocks, 24064
        // frames.
        for (uint32_t at = 0; at < limit; at += kBlock) {
            if (pred()) return true;
            Block(path, left);
        }
        // Catches a condition that only the last block made true.
        return pred();
    }
    // The largest distance of the rendered left channel from the tone over [0, frames).
    static int MaxToneError(const std::vector<int16_t>& left, uint32_t frames) {
        int worst = 0;
        for (uint32_t i = 0; i < frames && i < left.size(); ++i) worst = std::max(worst, std::abs(left[i] - ToneAt(i)));
        // Output that is too short counts as a huge error, so missing frames can't pass as a
        // perfect match.
        return left.size() < frames ? 99999 : worst;
    }
};

TEST_F(SndMarkerTheme, PartsGivenAtCreationFollowEachOtherInTheSamePull) {
    // P2 is cut from the tone at frame 24000, where P1 stops. One frame lost or repeated at the
    // change would put the output up to about 785 off, far above the 2 allowed for rounding.
    const SND_tdhToolResource p1 = Part(24000), p2 = Part(48000, 24000);
    ThemeHolder theme(Theme(p1, p2));
    ASSERT_NE(theme.path, nullptr);
    std::vector<int16_t> left;
    EXPECT_EQ(theme->GetNextPartPath(), nullptr) << "built only at the imminent end";
    ASSERT_TRUE(BlocksUntil(*theme, [] { return !Log("imminent").empty(); }, 24000, &left));
    // The imminent end came ahead of the end of P1: P2's path is ready, P1 still plays.
    EXPECT_LT(s_frames, 24000u);
    EXPECT_TRUE(theme->GetCurrentPart() == p1);
    EXPECT_NE(theme->GetNextPartPath(), nullptr);
    // Running on to 40000 goes past the effective moment, due near 24000 + 8000 = 32000, and gives
    // MaxToneError the frames it asks for.
    Blocks(*theme, 40000 - static_cast<uint32_t>(s_frames), &left);
    EXPECT_TRUE(theme->GetCurrentPart() == p2);
    EXPECT_LE(MaxToneError(left, 40000), 2) << "P2 starts right behind P1's last frame";
    ASSERT_EQ(Log("imminent").size(), 1u);
    ASSERT_EQ(Log("effective").size(), 1u);
    // Posted after the block in which one latency has been pulled since the change.
    EXPECT_NEAR(static_cast<double>(Log("effective")[0].frame), 24000.0 + kLatency, kBlock);
    EXPECT_TRUE(theme->GetPreviousPart() == p1);
}

TEST_F(SndMarkerTheme, ANextPartGivenAfterTheImminentEndIsBuiltAtOnce) {
    const SND_tdhToolResource p1 = Part(24000), p2 = Part(24000, 24000);
    // With no second part, the imminent end passes with nothing to build.
    ThemeHolder theme(Theme(p1, SND_tdhToolResource()));
    std::vector<int16_t> left;
    ASSERT_TRUE(BlocksUntil(*theme, [&] { return theme->IsImminentPassed(); }, 24000, &left));
    EXPECT_EQ(theme->GetNextPartPath(), nullptr);
    // Has to come while P1 still plays; once P1 has run out without a successor, the theme has
    // ended.
    ASSERT_TRUE(theme->SetNextTransition(p2));
    EXPECT_NE(theme->GetNextPartPath(), nullptr);
    Blocks(*theme, 40000 - static_cast<uint32_t>(s_frames), &left);
    EXPECT_TRUE(theme->GetCurrentPart() == p2);
    EXPECT_LE(MaxToneError(left, 40000), 2);
}

TEST_F(SndMarkerTheme, AQueuedPartIsUsedOnlyWhenTheNextPartsPathFailed) {
    struct Case {
        const char* what;
        bool nextBuilds;
    } cases[] = {{"next part built", true}, {"next part's path failed", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A silence too short for one frame has no path.
        const SND_tdhToolResource p1 = Part(24000), p2 = c.nextBuilds ? Part(24000, 24000) : Silence(0.0f), p3 = Part(8000);
        ThemeHolder theme(Theme(p1, SND_tdhToolResource()));
        ASSERT_TRUE(BlocksUntil(*theme, [&] { return theme->IsImminentPassed(); }, 24000));
        // Accepted in both cases: while P1 plays, a part whose path can't be built still takes the
        // next place.
        ASSERT_TRUE(theme->SetNextTransition(p2));
        ASSERT_TRUE(theme->SetNextTransition(p3));
        EXPECT_TRUE(theme->GetNextPart() == p2);
        EXPECT_TRUE(theme->GetQueuedPart() == p3);
        // P2 becomes the current part even when it has no path, so this wait works for both cases.
        ASSERT_TRUE(BlocksUntil(*theme, [&] { return theme->GetCurrentPart() == p2; }, 24000));
        // The queue empties at the change either way: P3 is dropped if P2 had a path, or moves up
        // to be the next part if it had none.
        EXPECT_TRUE(theme->GetQueuedPart().IsNull());
        if (c.nextBuilds)
            EXPECT_TRUE(theme->GetNextPart().IsNull());
        else
            EXPECT_TRUE(theme->GetNextPart() == p3);
        EXPECT_EQ(theme->GetNextPartPath(), nullptr);
    }
}

TEST_F(SndMarkerTheme, WithoutANextPartTheThemeEndsAndIsDoneALatencyLater) {
    const SND_tdhToolResource p1 = Part(24000);
    ThemeHolder theme(Theme(p1, SND_tdhToolResource()));
    // The current path going null marks the end of the data. It is seen at a block boundary, so
    // `end` is up to one block later than frame 24000.
    ASSERT_TRUE(BlocksUntil(*theme, [&] { return theme->GetCurrentPartPath() == nullptr; }, 30000));
    const uint64_t end = s_frames;
    EXPECT_GE(end, 24000u);
    EXPECT_LE(end, 24000u + kBlock);
    // The last frames pulled are still waiting to be heard, so the theme isn't done for another
    // latency.
    EXPECT_FALSE(theme->IsDone());
    EXPECT_TRUE(theme->GetCurrentPart().IsNull());
    EXPECT_TRUE(theme->GetPreviousPart() == p1);
    // Starting from 1 shows that GetFinalVolume really writes the zeros.
    SndReal left = 1, right = 1;
    theme->GetFinalVolume(left, right, 0);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
    ASSERT_TRUE(BlocksUntil(*theme, [&] { return theme->IsDone(); }, 2 * kLatency));
    // The lower bound gives one block back because `end` was itself rounded up to a block.
    EXPECT_GE(s_frames, end + kLatency - kBlock);
    EXPECT_LE(s_frames, end + kLatency + 2 * kBlock);
    // Every transition tool answers -2.0 now.
    EXPECT_EQ(theme->GetLastTool(0)->GetPos(), -2.0f);
    EXPECT_EQ(theme->GetPos(), 0.0f);
}

TEST_F(SndMarkerTheme, ATwoOutputThemeSwapsAtTheFirstOutputAndRetiresTheOldPathAtTheSecond) {
    using sndmultitrack::ToneTrack;
    const std::vector<ToneTrack> tracks = {{32000, 1, 1, 500, 0, 2}, {32000, 1, 1, 750, 0, 2}};
    const SND_tdhToolResource p1 = MultiTrackOf(tracks, 0.75), p2 = MultiTrackOf(tracks, 1.0);
    ThemeHolder theme(Theme(p1, p2, 2));
    ASSERT_NE(theme.path, nullptr);
    ASSERT_EQ(theme->GetNbOutputs(), 2u);
    std::vector<int16_t> out;
    // Output 0 alone until it has made the change.
    for (int i = 0; i < 100 && !(theme->GetCurrentPart() == p2); ++i)
        sndmultitrack::PullTool(*theme->GetLastTool(0), kBlock, out);
    ASSERT_TRUE(theme->GetCurrentPart() == p2);
    // After output 0's change the new path still sits in the next slot and the old one in the
    // current slot, since output 1 is still reading from the old.
    OneShotPath* const p2Path = theme->GetNextPartPath();
    EXPECT_NE(p2Path, nullptr) << "the old path lives while output 1 still plays it";
    EXPECT_NE(theme->GetCurrentPartPath(), nullptr);
    // Output 1 makes its own change here, which empties the next slot. The limit of 100 pulls,
    // 51200 frames, keeps a theme that never changes from hanging the test.
    for (int i = 0; i < 100 && theme->GetNextPartPath(); ++i) sndmultitrack::PullTool(*theme->GetLastTool(1), kBlock, out);
    EXPECT_EQ(theme->GetNextPartPath(), nullptr);
    // The same path object moves from the next slot to the current one; it isn't built again.
    EXPECT_EQ(theme->GetCurrentPartPath(), p2Path);
    // PullTool alone doesn't drain the callback queue as Block does, so it is drained by hand
    // before looking at the log.
    SND_fn_vSendCallback();
    EXPECT_EQ(Log("effective").size(), 0u);
    Blocks(*theme, kLatency + 2 * kBlock);
    EXPECT_EQ(Log("effective").size(), 1u) << "posted once, after both outputs were heard";
}

// Notes the state of the theme from inside the fade's callback, since a check made after the block
// couldn't tell what was already gone at that moment.
class FadeEnd {
public:
    static void Ended(void* pv) {
        FadeEnd* self = static_cast<FadeEnd*>(pv);
        ++self->calls;
        self->pathsGone = !self->theme->GetCurrentPartPath() && !self->theme->GetNextPartPath();
        // One output still attached leaves allDetached false for good, hence its start value of
        // true.
        for (uint32_t o = 0; o < self->theme->GetNbOutputs(); ++o)
            self->allDetached = self->allDetached && !static_cast<TTransition*>(self->theme->GetLastTool(o))->GetChild();
    }
    // Not owned; it must be set before the fade starts, because Ended reads it.
    ThemePath* theme = nullptr;
    int calls = 0;
    bool pathsGone = false;
    bool allDetached = true;
};

TEST_F(SndMarkerTheme, AFadesEndLeavesEveryOutputDetachedBeforeThePathsGo) {
    using sndmultitrack::ToneTrack;
    const std::vector<ToneTrack> tracks = {{32000, 1, 1, 500, 0, 2}, {32000, 1, 1, 750, 0, 2}};
    struct Case {
        const char* what;
        bool twoOutputs;
    } cases[] = {{"one output", false}, {"two outputs", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The parts last 64000 frames, while the fade ends near 2048 + 16000 = 18048, so it is the
        // fade and not the end of a part that stops the theme.
        const SND_tdhToolResource p1 = c.twoOutputs ? MultiTrackOf(tracks, 2.0) : Part(64000);
        const SND_tdhToolResource p2 = c.twoOutputs ? MultiTrackOf(tracks, 2.0) : Part(64000);
        ThemeHolder theme(Theme(p1, p2, c.twoOutputs ? 2 : 1));
        ASSERT_NE(theme.path, nullptr);
        FadeEnd end;
        end.theme = theme.path;
        Blocks(*theme, 4 * kBlock);
        const uint64_t start = s_frames;
        // 0x8000 is half of 65536, so half a second, or 16000 frames at 32000 Hz. The bounds below
        // allow one block more.
        theme->StartFade(0x8000, SND_E_FADE_LINEAR, -96 * 65536, FadeEnd::Ended, &end);
        ASSERT_TRUE(BlocksUntil(*theme, [&] { return end.calls > 0; }, 32000));
        EXPECT_GE(s_frames, start + 16000);
        EXPECT_LE(s_frames, start + 16000 + kBlock);
        EXPECT_TRUE(end.pathsGone);
        EXPECT_TRUE(end.allDetached);
        // Every output answers 2 from then on, and the callback is not called again.
        Blocks(*theme, 4 * kBlock);
        for (uint32_t o = 0; o < theme->GetNbOutputs(); ++o) {
            std::vector<int16_t> out;
            EXPECT_EQ(sndmultitrack::PullTool(*theme->GetLastTool(o), kBlock, out), SND_C_TOOL_FINISHED);
            EXPECT_TRUE(out.empty());
        }
        EXPECT_EQ(end.calls, 1);
    }
}

TEST_F(SndMarkerTheme, AnEndedThemeStartsAgainWithANextPart) {
    const SND_tdhToolResource p1 = Part(8000), p2 = Part(8000);
    ThemeHolder theme(Theme(p1, SND_tdhToolResource()));
    ASSERT_TRUE(BlocksUntil(*theme, [&] { return theme->GetCurrentPart().IsNull(); }, 16000));
    // On an ended theme the part starts at once: it is current, with a path, before any block is
    // pulled.
    ASSERT_TRUE(theme->SetNextTransition(p2));
    EXPECT_TRUE(theme->GetCurrentPart() == p2);
    ASSERT_NE(theme->GetCurrentPartPath(), nullptr);
    std::vector<int16_t> left;
    Blocks(*theme, 2 * kBlock, &left);
    double energy = 0;
    for (int16_t s : left) energy += std::abs(s);
    // A sine of amplitude 8000 averages about 5093 in absolute value, so 1000 clearly separates
    // the tone from silence.
    EXPECT_GT(energy / left.size(), 1000.0) << "P2 is heard";
    // A part without a path leaves an ended theme ended.
    ThemeHolder ended(Theme(p1, SND_tdhToolResource()));
    ASSERT_TRUE(BlocksUntil(*ended, [&] { return ended->GetCurrentPart().IsNull(); }, 16000));
    EXPECT_FALSE(ended->SetNextTransition(Silence(0.0f)));
    EXPECT_TRUE(ended->GetCurrentPart().IsNull());
    // The refused part must leave nothing attached to the transition tool either.
    EXPECT_EQ(static_cast<TTransition*>(ended->GetLastTool(0))->GetChild(), nullptr);
}

TEST_F(SndMarkerTheme, CreationRefusesWhatCannotPlay) {
    _SND_tdstToolFormat formats[1] = {{SND_C_TOOL_DATA_S16, 2, 32000}};
    ThemePath* path = nullptr;
    // The first part is required; a valid second part doesn't make up for a null one, nor for one
    // without a path.
    EXPECT_EQ(Create_ThemePath(&path, formats, SND_tdhToolResource(), Part(8000), nullptr, nullptr, 1), -1);
    EXPECT_EQ(Create_ThemePath(&path, formats, Silence(0.0f), Part(8000), nullptr, nullptr, 1), -1);
    _SND_tdstToolFormat bad[1] = {{SND_C_TOOL_DATA_S16, 5, 32000}};
    EXPECT_EQ(Create_ThemePath(&path, bad, Part(8000), SND_tdhToolResource(), nullptr, nullptr, 1), -1);
    // The same pointer went through all three refusals, so none of them may leave a path behind
    // for the caller to destroy.
    EXPECT_EQ(path, nullptr);
}

}  // namespace
}  // namespace sndmarker
