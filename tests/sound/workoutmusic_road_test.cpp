// The workout music's road: the first song loaded at once and started, the next one loaded at bar
// 64 into the other block and crossfaded in at bar 128, skips in either half of a song, a second
// skip before the change, skips and style changes dropped during a load, failed loads, the
// cool-down style, and styles of one song and of none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/random.h"
#include "tests/sound/workoutmusic_support.h"

namespace {

using workoutmusic::kBlock0;
using workoutmusic::kBlock1;
using workoutmusic::MusicWorld;

constexpr unsigned int kState = 510511;

std::string Dots() {
    std::string dots;
    for (int i = 0; i < 25; ++i) dots += "\xC2\xB7\xC2\xB7 ";
    return dots;
}
std::string Dashes() {
    std::string dashes;
    for (int i = 0; i < 25; ++i) dashes += "-- ";
    return dashes;
}
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class WorkoutMusicRoad : public MusicWorld {
protected:
    // Style 1 of `songs` test songs; the play list drawn from kState.
    void Start(unsigned int songs, unsigned int events, const std::vector<std::string>& missing = {},
               const std::vector<std::string>& damaged = {}) {
        Disc(songs, events, missing, damaged);
        FM_giXn_1 = kState;
        CQVZMusicMgr::Init(kBlock0, kBlock1, 1);
        Frame();
    }
    // The name of the song in a slot of the play list style 1 of 5 test songs has from kState.
    std::string SlotName(unsigned int slot) {
        for (unsigned int i = 0; i < MUSIC_MAX_SONGS; ++i)
            gsoFullSongList[1][i] = {i < 5 ? workoutmusic::kNames[i] : nullptr, nullptr};
        FM_giXn_1 = kState;
        CSongMgr::CreatePlayList(1);
        return workoutmusic::kNames[SlotSong(slot)];
    }
    // The newest request of the queue for a song's package: its block, or -1 when there is none.
    static int RequestBlock(unsigned int song) {
        const std::string path = Package(workoutmusic::kNames[song]);
        for (int i = 1; i <= CLoadMgr::NUM_REQUESTS; ++i) {
            const int slot = (CLoadMgr::m_iWritePos - i + CLoadMgr::NUM_REQUESTS) % CLoadMgr::NUM_REQUESTS;
            const TLoadRequest& r = CLoadMgr::m_oReq[slot];
            if (r.m_eState != LRS_EMPTY && path == r.m_szName) {
                EXPECT_EQ(r.m_uiFlags & TLoadRequest::FLAG_EVENTS, TLoadRequest::FLAG_EVENTS);
                return r.m_iMemBlock;
            }
        }
        return -1;
    }
    bool RunUntilLoaded() {
        return RunUntil([] { return !CQVZMusicMgr::m_bLoading; }, 2000);
    }
    void ExpectChangeTo(unsigned int slot, unsigned int line, float fadeTime) {
        EXPECT_EQ(CQVZMusicMgr::m_uiSongPlaying, SlotSong(slot));
        EXPECT_EQ(CQVZMusicMgr::m_uiLineToPlay, line);
        EXPECT_EQ(CQVZSndMgr::m_S32LineEvent[7 + line], EventOf(SlotSong(slot)));
        EXPECT_TRUE(MixTargets(static_cast<int>(line)));
        EXPECT_FLOAT_EQ(Mix().m_fDuration, fadeTime);
        EXPECT_EQ(CQVZMusicMgr::m_iBarCount, 0);
        EXPECT_STREQ(CQVZMusicMgr::szGetCurrentSongName(), Title(SlotSong(slot)));
        EXPECT_NE(trace.find(Dashes() + ">> Playing song " + Title(SlotSong(slot)) + "\n"), std::string::npos)
            << trace;
    }
};

TEST_F(WorkoutMusicRoad, TheFirstSongIsLoadedAtOnceAndStartsOnTheFirstUpdate) {
    Disc(5, 5);
    FM_giXn_1 = kState;
    CQVZMusicMgr::Init(kBlock0, kBlock1, 1);
    const unsigned int first = SlotSong(0);
    EXPECT_EQ(CLoadMgr::eGetLRS(Package(workoutmusic::kNames[first]).c_str()), LRS_LOADED);
    EXPECT_EQ(RequestBlock(first), kBlock0);
    EXPECT_EQ(CSndSys::iGetLoadCount(EventOf(first)), 1) << "its events with it";
    EXPECT_EQ(CQVZMusicMgr::m_uiSongPlaying, first);
    EXPECT_FALSE(CQVZMusicMgr::m_bSongHasChanged);
    Frame();
    EXPECT_TRUE(CQVZMusicMgr::m_bSongHasChanged);
    EXPECT_EQ(CQVZSndMgr::m_S32LineEvent[7], EventOf(first));
    EXPECT_STREQ(CQVZMusicMgr::szGetCurrentSongName(), Title(first));
    Frame();
    EXPECT_FALSE(CQVZMusicMgr::m_bSongHasChanged) << "for one frame";
}

// The next package loads from bar 64 into the other block; the change at bar 128 crossfades over
// 16 beats; the one after loads 63 bars later into the first block, freeing the song before.
TEST_F(WorkoutMusicRoad, TheNextSongLoadsAtBar64AndTakesOverAtBar128WithA7AndAHalfSecondCrossfade) {
    Start(5, 5);
    ASSERT_TRUE(RunUntilLoadStarts());
    EXPECT_EQ(bars, 64);
    EXPECT_EQ(CSongMgr::m_uiCurrent, 1u);
    EXPECT_EQ(CQVZMusicMgr::m_uiSongLoading, SlotSong(1));
    EXPECT_EQ(RequestBlock(SlotSong(1)), kBlock1);
    EXPECT_NE(trace.find(Dots() + ">> Loading song " + Title(SlotSong(1)) + "\nLoadLine 1 PlayLine 0\n"),
              std::string::npos)
        << trace;
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_EQ(CSndSys::iGetLoadCount(EventOf(SlotSong(1))), 1);

    ASSERT_TRUE(RunUntilSongChanges());
    EXPECT_EQ(bars, 128);
    ExpectChangeTo(1, 1, 7.5f);
    EXPECT_EQ(CQVZMusicMgr::m_iBarsToLoadSong, 63);

    ASSERT_TRUE(RunUntilLoadStarts());
    EXPECT_EQ(bars, 128 + 63);
    EXPECT_EQ(RequestBlock(SlotSong(2)), kBlock0);
    EXPECT_EQ(RequestBlock(SlotSong(0)), -1) << "the song before is freed";
    EXPECT_EQ(CSndSys::iGetLoadCount(EventOf(SlotSong(0))), 0);
    EXPECT_NE(trace.find("LoadLine 0 PlayLine 1\n"), std::string::npos);
    ASSERT_TRUE(RunUntilSongChanges());
    EXPECT_EQ(bars, 256);
    ExpectChangeTo(2, 0, 7.5f);
}

// A skip moves from the play-list position, fades the playing line out over 1 s, and the new
// slot's package goes into the block that does not hold the song playing: in the first half the
// block of the song before, in the second half that of the next song, loaded and never played.
// The song playing keeps its events while it fades out. The change comes on the second bar after
// the skip with a 1 s fade.
TEST_F(WorkoutMusicRoad, ASkipInEitherHalfLoadsTheSlotAndBlockItMovesTo) {
    const struct {
        const char* name;
        int skipAtBar;
        bool previous;
        unsigned int slot;
        int block;
    } cases[] = {
        {"first half, next", 10, false, 1, kBlock1},
        {"first half, previous", 10, true, 31, kBlock1},
        {"second half, next", 70, false, 2, kBlock1},
        {"second half, previous: the song again", 70, true, 0, kBlock1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        frame = bars = 0;
        Start(5, 5);
        ASSERT_TRUE(RunBars(c.skipAtBar));
        ASSERT_FALSE(CQVZMusicMgr::m_bLoading);
        const int skipBar = bars;
        CQVZMusicMgr::AdvanceOneTrack(c.previous);
        EXPECT_EQ(CSongMgr::m_uiCurrent, c.slot);
        EXPECT_TRUE(MixTargets(1)) << "line 7 out, every other line in";
        EXPECT_FLOAT_EQ(Mix().m_fDuration, 1.0f);
        Frame();
        ASSERT_TRUE(CQVZMusicMgr::m_bLoading) << "at the next update";
        EXPECT_EQ(RequestBlock(SlotSong(c.slot)), c.block);
        if (c.slot != 0) { EXPECT_EQ(RequestBlock(SlotSong(0)), kBlock0) << "the song playing stays"; }
        EXPECT_GE(CSndSys::iGetLoadCount(EventOf(SlotSong(0))), 1) << "its events kept while it fades out";
        ASSERT_TRUE(RunUntilSongChanges());
        EXPECT_EQ(bars, skipBar + 2);
        ExpectChangeTo(c.slot, 1, 1.0f);
    }
}

// After the first skip's package has loaded and before its change, a second skip loads into the
// block of the first skip's package, which is never played; the song still fading out keeps its
// events.
TEST_F(WorkoutMusicRoad, ASecondSkipBeforeTheChangeLoadsIntoTheBlockOfTheFirstSkipsPackage) {
    Start(5, 5);
    ASSERT_TRUE(RunBars(10));
    CQVZMusicMgr::AdvanceOneTrack(false);
    Frame();
    ASSERT_TRUE(RunUntilLoaded());
    ASSERT_FALSE(CQVZMusicMgr::m_bSongHasChanged);
    ASSERT_LT(bars, 12);
    CQVZMusicMgr::AdvanceOneTrack(false);
    EXPECT_EQ(CSongMgr::m_uiCurrent, 2u);
    Frame();
    EXPECT_EQ(RequestBlock(SlotSong(2)), kBlock1);
    EXPECT_EQ(RequestBlock(SlotSong(1)), -1);
    EXPECT_EQ(CSndSys::iGetLoadCount(EventOf(SlotSong(1))), 0) << "freed, never played";
    EXPECT_EQ(RequestBlock(SlotSong(0)), kBlock0);
    EXPECT_GE(CSndSys::iGetLoadCount(EventOf(SlotSong(0))), 1) << "kept while it fades out";
    const int skipBar = bars;
    ASSERT_TRUE(RunUntilSongChanges());
    EXPECT_EQ(bars, skipBar + 2);
    ExpectChangeTo(2, 1, 1.0f);
}

TEST_F(WorkoutMusicRoad, SkipsAndStyleChangesDuringALoadAreDropped) {
    Start(5, 5);
    ASSERT_TRUE(RunUntilLoadStarts());
    hold = 100000;
    auto playList = [] {
        return std::vector<unsigned int>(CSongMgr::m_uiPlayList, CSongMgr::m_uiPlayList + CSongMgr::PLAYLIST_SIZE);
    };
    const std::vector<unsigned int> list = playList();
    const int toChange = CQVZMusicMgr::m_iBarsToChangeSong;
    CQVZMusicMgr::AdvanceOneTrack(false);
    CQVZMusicMgr::AdvanceOneTrack(true);
    CQVZMusicMgr::SetStyle(2);
    EXPECT_EQ(CSongMgr::m_uiCurrent, 1u);
    EXPECT_EQ(CQVZMusicMgr::m_uiStyleIdx, 1u);
    EXPECT_EQ(playList(), list);
    EXPECT_FALSE(CQVZMusicMgr::m_bForceSongChange);
    EXPECT_FALSE(Mix().m_bActive) << "no fade";
    EXPECT_EQ(CQVZMusicMgr::m_iBarsToChangeSong, toChange);
    // Held past bar 128, the change waits for the load.
    ASSERT_TRUE(RunBars(70));
    EXPECT_FALSE(CQVZMusicMgr::m_bSongHasChanged);
    EXPECT_EQ(CQVZMusicMgr::m_uiSongPlaying, SlotSong(0));
    hold = 0;
    ASSERT_TRUE(RunUntilSongChanges());
    ExpectChangeTo(1, 1, 7.5f);
}

// A package missing or damaged: the next slot goes into the same block; the change comes on the
// first bar after that load.
TEST_F(WorkoutMusicRoad, AFailedLoadLoadsTheNextSlotIntoTheSameBlockAndChangesAtTheFirstBarAfterIt) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "missing");
        TearDown();
        SetUp();
        frame = bars = 0;
        const std::string name = SlotName(1);
        Start(5, 5, damaged ? std::vector<std::string>() : std::vector<std::string>{name},
              damaged ? std::vector<std::string>{name} : std::vector<std::string>());
        ASSERT_TRUE(RunUntilLoadStarts());
        ASSERT_TRUE(RunUntil([] { return CSongMgr::m_uiCurrent == 2; }, 20));
        EXPECT_TRUE(CQVZMusicMgr::m_bLoading);
        EXPECT_EQ(RequestBlock(SlotSong(2)), kBlock1);
        EXPECT_EQ(Count(trace, "LoadLine 1 PlayLine 0\n"), 2);
        EXPECT_NE(trace.find(">> Loading song " + std::string(Title(SlotSong(2)))), std::string::npos);
        EXPECT_EQ(CQVZMusicMgr::m_iBarsToChangeSong, 1);
        hold = 300;  // more than two bars
        ASSERT_TRUE(RunUntilLoaded());
        const int loadedAtBar = bars;
        ASSERT_TRUE(RunUntilSongChanges());
        EXPECT_EQ(bars, loadedAtBar + 1);
        EXPECT_LT(bars, 128);
        ExpectChangeTo(2, 1, 7.5f);
    }
}

// The song playing goes on through a style change (the cool-down keeps its music): nothing
// fades when the style changes, the song keeps its events in either half, and the style's first
// song crossfades in on the second bar.
TEST_F(WorkoutMusicRoad, AStyleChangeLoadsItsFirstSongWhileTheSongPlayingGoesOn) {
    for (const int atBar : {5, 70}) {
        SCOPED_TRACE(atBar);
        TearDown();
        SetUp();
        frame = bars = 0;
        Start(5, 5);
        ASSERT_TRUE(RunBars(atBar));
        ASSERT_FALSE(CQVZMusicMgr::m_bLoading);
        const long playing = EventOf(CQVZMusicMgr::m_uiSongPlaying);
        const int changeBar = bars;
        CQVZMusicMgr::SetStyle(1);
        EXPECT_FALSE(Mix().m_bActive) << "no fade yet";
        Frame();
        ASSERT_TRUE(CQVZMusicMgr::m_bLoading);
        EXPECT_EQ(CQVZMusicMgr::m_iMemBlock[CQVZMusicMgr::m_uiBlockToLoad], kBlock1);
        ASSERT_TRUE(RunUntil([] { return CQVZMusicMgr::m_bSongHasChanged; }, 60 * 4));
        EXPECT_EQ(bars, changeBar + 2);
        EXPECT_TRUE(MixTargets(1)) << "a crossfade from the song that went on";
        EXPECT_FLOAT_EQ(Mix().m_fDuration, 1.0f);
        EXPECT_EQ(CQVZSndMgr::m_S32LineEvent[7], playing) << "still on its line";
        EXPECT_GE(CSndSys::iGetLoadCount(playing), 1) << "with its events while it fades out";
    }
}

TEST_F(WorkoutMusicRoad, TheCoolDownStyleWithoutItsSongsKeepsTheSongPlaying) {
    Start(5, 5);
    ASSERT_TRUE(RunBars(5));
    CQVZMusicMgr::SetStyle(2);
    EXPECT_EQ(CQVZMusicMgr::m_uiStyleIdx, 2u);
    EXPECT_EQ(CSongMgr::m_uiMaxSongs, 20u);
    EXPECT_EQ(CSongMgr::m_uiCurrent, 0u);
    EXPECT_FALSE(Mix().m_bActive) << "the song playing is not faded";
    Frame();
    ASSERT_TRUE(CQVZMusicMgr::m_bLoading);
    EXPECT_EQ(CQVZMusicMgr::m_uiSongLoading, SlotSong(0));
    const std::string title = CQVZMusicMgr::szGetSongTitle(2, SlotSong(0));
    EXPECT_NE(trace.find(">> Loading song " + title + "\nLoadLine 1 PlayLine 0\n"), std::string::npos) << trace;
    // The cool-down songs are not on this disc: after a whole play list of failures the player
    // stops trying until the next song's time.
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_EQ(Count(trace, ">> Loading song "), 32);
    EXPECT_EQ(CQVZMusicMgr::m_iBarsToLoadSong, 64);
    EXPECT_EQ(CQVZMusicMgr::m_iBarsToChangeSong, 128);
}

// One song: loaded again into the other block at bar 64 and crossfaded into at bar 128. Its
// event missing: nothing plays, the changes go on.
TEST_F(WorkoutMusicRoad, AOneSongStyleRepeatsItsSongAndASongWithoutEventIsSilent) {
    for (const unsigned int events : {1u, 0u}) {
        SCOPED_TRACE(events);
        TearDown();
        SetUp();
        frame = bars = 0;
        Start(1, events);
        EXPECT_EQ(CQVZSndMgr::m_S32LineEvent[7], events ? EventOf(0) : -1);
        if (!events) { EXPECT_EQ(CQVZSndMgr::m_S32LineEventRequest[7], CSndSys::SND_FAILURE); }
        ASSERT_TRUE(RunUntilLoadStarts());
        EXPECT_EQ(bars, 64);
        EXPECT_EQ(CQVZMusicMgr::m_uiBlockToLoad, 1u);
        ASSERT_TRUE(RunUntilSongChanges());
        EXPECT_EQ(bars, 128);
        EXPECT_EQ(CQVZMusicMgr::m_uiLineToPlay, 1u);
        EXPECT_EQ(CQVZSndMgr::m_S32LineEvent[8], events ? EventOf(0) : -1);
        EXPECT_TRUE(MixTargets(1));
        EXPECT_FLOAT_EQ(Mix().m_fDuration, 7.5f);
    }
}

TEST_F(WorkoutMusicRoad, AStyleWithoutSongsPlaysNothingAndKeepsTheClock) {
    Disc(0, 0);
    CQVZMusicMgr::Init(kBlock0, kBlock1, 1);
    EXPECT_EQ(CLoadMgr::m_iWritePos, 0) << "nothing to load";
    CQVZMusicMgr::AdvanceOneTrack(false);
    EXPECT_FALSE(CQVZMusicMgr::m_bForceSongChange);
    ASSERT_TRUE(RunBars(130));
    EXPECT_EQ(CLoadMgr::m_iWritePos, 0);
    EXPECT_EQ(CQVZSndMgr::m_S32LineEvent[7], -1);
    EXPECT_STREQ(CQVZMusicMgr::szGetCurrentSongName(), "");
    EXPECT_EQ(CQVZMusicMgr::m_iBarCount, 130);
}

TEST_F(WorkoutMusicRoad, AStyleOfThreeOrMoreIsRefused) {
    Start(5, 5);
    CQVZMusicMgr::SetStyle(3);
    EXPECT_EQ(CQVZMusicMgr::m_uiStyleIdx, 1u);
    EXPECT_FALSE(CQVZMusicMgr::m_bForceSongChange);
    const int requests = CLoadMgr::m_iWritePos;
    CQVZMusicMgr::Init(kBlock0, kBlock1, 7);
    EXPECT_EQ(CLoadMgr::m_iWritePos, requests);
    EXPECT_EQ(Count(trace, "Invalid Sylte Idx"), 2);
}

}  // namespace
