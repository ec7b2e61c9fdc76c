// The workout music's clock at 128 beats a minute: the beat flagged on the frame before the one
// whose time passes it, a bar every fourth beat, the bars to the next 8-bar boundary, and the
// signals that answer true while they are not live.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/sound/workoutmusic_support.h"

namespace {

using workoutmusic::MusicWorld;

// Before the first workout nothing has started the clock: waits on it never block.
TEST(WorkoutMusicBeforeInit, TheSignalsAnswerTrue) {
    EXPECT_TRUE(CQVZMusicMgr::bBeatSignal());
    EXPECT_TRUE(CQVZMusicMgr::bBarSignal());
    EXPECT_EQ(CQVZMusicMgr::fGetBPMs(), 128.0f);
}

class WorkoutMusicClock : public MusicWorld {
protected:
    void SetUp() override {
        MusicWorld::SetUp();
        Disc(1, 1);
        CQVZMusicMgr::Init(workoutmusic::kBlock0, workoutmusic::kBlock1, 1);
    }
};

// At 60 frames a second a beat lasts 28.125 frames: beat n is flagged on the first frame f with
// (f + 1) / 60 >= n x 0.46875 s, the first on frame 28; the beat time never drifts.
TEST_F(WorkoutMusicClock, TheFirstBeatIsOnFrame28AndEveryFourthBeatIsABar) {
    EXPECT_TRUE(CQVZMusicMgr::bBeatSignal()) << "Init flags a beat";
    EXPECT_FALSE(CQVZMusicMgr::bBarSignal());
    std::vector<int> beats;
    int barsSeen = 0;
    while (frame < 60 * 240) {
        Frame();
        const bool beat = CQVZMusicMgr::bBeatSignal(), bar = CQVZMusicMgr::bBarSignal();
        if (beat) {
            beats.push_back(frame);
            EXPECT_EQ(CQVZMusicMgr::m_iCurBeat, static_cast<int>(beats.size() % 4)) << "frame " << frame;
        }
        EXPECT_EQ(bar, beat && beats.size() % 4 == 0) << "frame " << frame;
        barsSeen += bar;
        if (bar) { EXPECT_EQ(CQVZMusicMgr::m_iBarCount, barsSeen % 128) << "frame " << frame; }
    }
    ASSERT_GE(beats.size(), 500u);
    EXPECT_EQ(beats[0], 28);
    for (size_t n = 1; n <= beats.size(); ++n) {
        EXPECT_NEAR(beats[n - 1], n * 28.125 - 1.0, 1.0) << "beat " << n;
        if (n > 1) { EXPECT_TRUE(beats[n - 1] - beats[n - 2] == 28 || beats[n - 1] - beats[n - 2] == 29) << n; }
    }
    EXPECT_EQ(CQVZMusicMgr::fGetBPMs(), 128.0f);
}

// 0 on the frame on which the eighth bar since the last boundary begins, 8 on the next, and
// 8 - bar count mod 8 in between.
TEST_F(WorkoutMusicClock, BarsToSynchroIsZeroOnOneFrameInEightBarsAndEightOnTheNext) {
    std::vector<int> zeros;
    int previous = -1;
    while (bars < 40) {
        Frame();
        const int left = CQVZMusicMgr::m_iBarsToSynchro;
        if (left == 0) {
            zeros.push_back(bars);
            EXPECT_TRUE(CQVZMusicMgr::m_bSyncBar) << "frame " << frame;
            EXPECT_EQ(CQVZMusicMgr::m_iBarCount % 8, 0);
        } else {
            const int count = CQVZMusicMgr::m_iBarCount - (CQVZMusicMgr::m_bSyncBar ? 1 : 0);
            EXPECT_EQ(left, 8 - count % 8) << "frame " << frame;
        }
        if (previous == 0) { EXPECT_EQ(left, 8) << "frame " << frame; }
        previous = left;
    }
    EXPECT_EQ(zeros, std::vector<int>({8, 16, 24, 32, 40}));
}

TEST_F(WorkoutMusicClock, StoppedTheSignalsAnswerTrueAndStartedTheClockBeginsAgain) {
    ASSERT_TRUE(RunBars(3));
    CQVZMusicMgr::StopMusic();
    EXPECT_EQ(CQVZMusicMgr::m_iCurBeat, 0);
    for (int i = 0; i < 150; ++i) {
        Frame();
        EXPECT_TRUE(CQVZMusicMgr::bBeatSignal());
        EXPECT_TRUE(CQVZMusicMgr::bBarSignal());
    }
    EXPECT_GT(CQVZMusicMgr::m_iBarCount, 3) << "the clock still runs";

    CQVZMusicMgr::StartMusic("ignored");
    EXPECT_TRUE(CQVZMusicMgr::bBeatSignal());
    EXPECT_FALSE(CQVZMusicMgr::bBarSignal());
    EXPECT_EQ(CQVZMusicMgr::m_iBarCount, 0);
    const int started = frame;
    ASSERT_TRUE(RunUntil([] { return CQVZMusicMgr::bBeatSignal(); }));
    EXPECT_EQ(frame - started, 28) << "a whole beat from the start";
}

TEST_F(WorkoutMusicClock, AFrameTimeThatIsNoNumberOrNegativeCountsNothingAndALongOneOneBeat) {
    for (const float dt : {std::numeric_limits<float>::quiet_NaN(), -1.0f, std::numeric_limits<float>::infinity()}) {
        const float before = CQVZMusicMgr::m_fMusicBeatTime;
        CQVZMusicMgr::Update(dt);
        EXPECT_EQ(CQVZMusicMgr::m_fMusicBeatTime, before) << dt;
        EXPECT_FALSE(CQVZMusicMgr::m_bSyncBeat) << dt;
    }
    // Two seconds in one frame: one beat now, the others on the frames after.
    CQVZMusicMgr::Update(2.0f);
    EXPECT_TRUE(CQVZMusicMgr::m_bSyncBeat);
    EXPECT_EQ(CQVZMusicMgr::m_iCurBeat, 1);
    int more = 0;
    for (int i = 0; i < 4; ++i) {
        CQVZMusicMgr::Update(0.0f);
        more += CQVZMusicMgr::m_bSyncBeat;
    }
    EXPECT_EQ(more, 3);
}

}  // namespace
