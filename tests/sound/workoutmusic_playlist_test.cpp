// The workout music's song table and play lists: the styles' songs, the 32 slots drawn from the
// shared generator with no song again among the last picks, styles of 1, 4 and 0 songs, the
// refused style and song indexes, and `fctool sound playlist`.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/random.h"
#include "sound/game/musicmgr.h"
#include "tests/support/test_support.h"

namespace {

// Checks song lookups and play lists against the static tables and members of the music classes,
// which keep their contents from one test to the next. A typical test swaps style 1's songs
// through StyleOfSongs, sets the generator state FM_giXn_1, calls CreatePlayList and reads the
// slots back with PlayList. The result is compared with ModelPlayList, which repeats the draws
// independently, or measured with ClosestRepeat. DebugText collects the message of a refused
// index, and the last test compares the tool's printout with a list drawn in this process.
std::string* g_checks = nullptr;
// The sink is a plain function without a context argument, so it finds its target through
// g_checks, which must be set while the sink is installed.
void CheckSink(const char* text) { g_checks->append(text); }

// The debug text while it lives.
class DebugText {
public:
    // The target is set before the sink is installed, and the destructor undoes both in reverse,
    // so no text arrives without a target. Only one object may live at a time, because they share
    // g_checks.
    DebugText() {
        g_checks = &text;
        ERR_SetDebugSink(CheckSink);
    }
    ~DebugText() {
        ERR_SetDebugSink(nullptr);
        g_checks = nullptr;
    }
    std::string text;
};

const char* const kNames[] = {"song_a", "song_b", "song_c", "song_d", "song_e", "song_f"};

// Style 1 cut down to its first n songs (n up to 6), named song_a, song_b, ..., while it lives;
// for more it keeps the table's 41.
class StyleOfSongs {
public:
    // Every entry is saved, even when n is above 6 and nothing is replaced, so the destructor can
    // restore without knowing n. With n = 2, entries 0 and 1 get names and the rest become null,
    // which ends the style's count at 2. The titles are null in either case.
    explicit StyleOfSongs(unsigned int n) {
        for (unsigned int i = 0; i < MUSIC_MAX_SONGS; ++i) {
            m_saved[i] = gsoFullSongList[1][i];
            if (n <= 6) gsoFullSongList[1][i] = {i < n ? kNames[i] : nullptr, nullptr};
        }
    }
    ~StyleOfSongs() {
        for (unsigned int i = 0; i < MUSIC_MAX_SONGS; ++i) gsoFullSongList[1][i] = m_saved[i];
    }

private:
    TSongEntry m_saved[MUSIC_MAX_SONGS];
};

std::vector<unsigned int> PlayList() {
    return std::vector<unsigned int>(CSongMgr::m_uiPlayList, CSongMgr::m_uiPlayList + CSongMgr::PLAYLIST_SIZE);
}

// The smallest distance between two slots holding the same song (33 when none repeats).
unsigned int ClosestRepeat(const std::vector<unsigned int>& list) {
    // Two of the 32 slots are at most 31 apart, so 33 can't be mistaken for a real distance.
    unsigned int closest = 33;
    // Compares every pair and keeps the smallest gap: 0 1 2 0 gives 3.
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (list[i] == list[j] && j - i < closest) closest = static_cast<unsigned int>(j - i);
    return closest;
}

TEST(WorkoutMusicSongs, TheStylesHoldOneFortyOneAndTwentySongsWithNamesAndTitles) {
    EXPECT_EQ(CSongMgr::uiCountSongs(0), 1u);
    EXPECT_EQ(CSongMgr::uiCountSongs(1), 41u);
    EXPECT_EQ(CSongMgr::uiCountSongs(2), 20u);
    EXPECT_EQ(CSongMgr::uiCountSongs(3), 0u);
    // Shared by all styles, so a name used in two different styles fails as well.
    std::set<std::string> names;
    for (unsigned int style = 0; style < MUSIC_NUM_STYLES; ++style) {
        for (unsigned int song = 0; song < CSongMgr::uiCountSongs(style); ++song) {
            const std::string name = CQVZMusicMgr::szGetSongName(style, song);
            EXPECT_TRUE(names.insert(name).second) << "one package and event a song: " << name;
            EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos) << name;
            EXPECT_STRNE(CQVZMusicMgr::szGetSongTitle(style, song), "") << name;
        }
    }
    // The demo disc's songs lead their styles.
    EXPECT_STREQ(CQVZMusicMgr::szGetSongName(0, 0), "first_light");
    EXPECT_STREQ(CQVZMusicMgr::szGetSongTitle(1, 0), "City Stride");
    EXPECT_STREQ(CQVZMusicMgr::szGetSongName(2, 2), "soft_landing");
    // Past a style's songs there is none.
    EXPECT_EQ(CQVZMusicMgr::szGetSongName(0, 1), nullptr);
    // Index 44 is still below the refused 45, so the null comes from an empty entry and not from
    // the range check.
    EXPECT_EQ(CQVZMusicMgr::szGetSongTitle(2, 44), nullptr);
}

TEST(WorkoutMusicSongs, ASongWithoutTitleShowsItsName) {
    StyleOfSongs style(2);
    EXPECT_STREQ(CQVZMusicMgr::szGetSongTitle(1, 1), "song_b");
}

TEST(WorkoutMusicSongs, AStyleOfThreeOrMoreOrASongOfFortyFiveOrMoreIsRefusedWithItsText) {
    const struct {
        unsigned int style, song;
        const char* text;
    } cases[] = {
        {3, 0, "Invalid Sylte Idx"},
        {0xFFFFFFFFu, 0, "Invalid Sylte Idx"},
        {1, 45, "Invalid Song Number"},
        {2, 1000, "Invalid Song Number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Created afresh for each case, so text from an earlier case can't satisfy this one.
        DebugText debug;
        EXPECT_EQ(CQVZMusicMgr::szGetSongName(c.style, c.song), nullptr);
        EXPECT_EQ(CQVZMusicMgr::szGetSongTitle(c.style, c.song), nullptr);
        EXPECT_NE(debug.text.find(c.text), std::string::npos) << debug.text;
    }
    // A refused play list leaves the list as it was.
    ASSERT_TRUE(CSongMgr::CreatePlayList(2));
    const std::vector<unsigned int> before = PlayList();
    // Taken after the accepted list was drawn, so the later comparison covers the refused call
    // alone.
    const unsigned int state = FM_giXn_1;
    DebugText debug;
    EXPECT_FALSE(CSongMgr::CreatePlayList(3));
    EXPECT_NE(debug.text.find("Invalid Sylte Idx"), std::string::npos) << debug.text;
    EXPECT_EQ(PlayList(), before);
    EXPECT_EQ(CSongMgr::m_uiStyle, 2u);
    EXPECT_EQ(CSongMgr::m_uiMaxSongs, 20u);
    EXPECT_EQ(FM_giXn_1, state) << "nothing drawn";
}

// The play list drawn again beside the game's: one step of the generator a draw, the song the
// integer part of songs x state / 2^30, drawn again while among the last min(4, songs - 1) picks
// (no history below 4 songs).
std::vector<unsigned int> ModelPlayList(unsigned int songs, unsigned int& state) {
    // Expects at least one song, since songs - 1 would wrap around at 0.
    std::vector<unsigned int> list, history;
    // Gives 0 for up to 3 songs, 3 for 4 songs, and 4 from 5 songs on.
    const size_t size = songs < 4 ? 0 : std::min<size_t>(4, songs - 1);
    auto draw = [&] {
        // The mask keeps 30 bits; unsigned overflow beyond 32 bits doesn't disturb them. State 0
        // steps to 446185742, a unit value of about 0.4155, which picks song 17 of 41.
        state = (446185742u + 223092871u * state) & 0x3FFFFFFFu;
        const float unit = static_cast<float>(state) / 1073741824.0f;
        const unsigned int song = static_cast<unsigned int>(static_cast<float>(songs) * unit);
        // States close to 2^30 round up to a unit value of 1.0 as a float, which would give the
        // index songs; this holds it at the last song.
        return song < songs - 1 ? song : songs - 1;
    };
    for (int slot = 0; slot < 32; ++slot) {
        unsigned int song = draw();
        // A rejected draw has already stepped the state, so redraws count towards the final state
        // the caller compares.
        if (size) {
            while (std::find(history.begin(), history.end(), song) != history.end()) song = draw();
            // The oldest pick is dropped only after the new song is chosen, so the full history
            // takes part in the exclusion.
            if (history.size() == size) history.erase(history.begin());
            history.push_back(song);
        }
        list.push_back(song);
    }
    return list;
}

// Includes both ends of the 30-bit range, 0 and 0x3FFFFFFF.
const unsigned int kStates[] = {0u, 1u, 510511u, 0x3FFFFFFFu, 123456789u, 0x2AAAAAAAu};

TEST(WorkoutMusicPlayList, TheSlotsAreTheSharedGeneratorsDrawsDrawnAgainWhileAmongTheLastPicks) {
    for (const unsigned int songs : {1u, 2u, 3u, 4u, 5u, 6u, 41u}) {
        // Lives for one round of the loop, so the real table is back before the next count saves
        // it.
        StyleOfSongs style(songs);
        for (const unsigned int state : kStates) {
            SCOPED_TRACE(testing::Message() << songs << " songs, state " << state);
            // The model steps its own copy, leaving the shared state to the game's draw.
            unsigned int modelState = state;
            const std::vector<unsigned int> expected = ModelPlayList(songs, modelState);
            FM_giXn_1 = state;
            ASSERT_TRUE(CSongMgr::CreatePlayList(1));
            EXPECT_EQ(CSongMgr::m_uiStyle, 1u);
            EXPECT_EQ(CSongMgr::m_uiMaxSongs, songs);
            EXPECT_EQ(PlayList(), expected);
            EXPECT_EQ(FM_giXn_1, modelState) << "as many draws";
        }
    }
}

TEST(WorkoutMusicPlayList, NoSongComesTwiceWithinAnyFiveSlots) {
    for (const unsigned int songs : {5u, 41u}) {
        StyleOfSongs style(songs);
        // Collected over all seven start states: a single list of 32 slots could not show all 41
        // songs.
        std::set<unsigned int> played;
        for (unsigned int state = 0; state < 0x3FFFFFFFu; state += 0x3FFFFFFu / 7) {
            SCOPED_TRACE(testing::Message() << songs << " songs, state " << state);
            FM_giXn_1 = state;
            ASSERT_TRUE(CSongMgr::CreatePlayList(1));
            EXPECT_GE(ClosestRepeat(PlayList()), 5u);
            for (const unsigned int song : PlayList()) {
                EXPECT_LT(song, songs);
                played.insert(song);
            }
        }
        EXPECT_EQ(played.size(), songs) << "every song comes";
    }
}

// With 4 songs the history keeps 3: with 4 every song would be excluded and the draw would not end.
TEST(WorkoutMusicPlayList, AFourSongStyleEndsAndRepeatsNoSongWithinFourSlots) {
    StyleOfSongs style(4);
    for (unsigned int state = 0; state < 0x3FFFFFFFu; state += 0x3FFFFFFu / 5) {
        SCOPED_TRACE(state);
        FM_giXn_1 = state;
        ASSERT_TRUE(CSongMgr::CreatePlayList(1));
        // Three excluded songs leave just one choice from the fourth slot on, so the first four
        // picks repeat in the same order: 2 0 3 1 is followed by 2 again. The distance is
        // therefore exactly 4.
        EXPECT_EQ(ClosestRepeat(PlayList()), 4u) << "each song once in every 4 slots";
        EXPECT_EQ(CSongMgr::m_uiNumHistorySongs, 3u);
    }
}

TEST(WorkoutMusicPlayList, AOneSongStyleHoldsItsSongThirtyTwoTimes) {
    FM_giXn_1 = 77;
    ASSERT_TRUE(CSongMgr::CreatePlayList(0));
    EXPECT_EQ(PlayList(), std::vector<unsigned int>(32, 0u));
    EXPECT_EQ(CSongMgr::m_uiNumHistorySongs, 0u);
}

TEST(WorkoutMusicPlayList, AStyleWithoutSongsDrawsNothing) {
    StyleOfSongs style(0);
    FM_giXn_1 = 77;
    // An empty style is accepted, unlike an index out of range: the call succeeds with a count of
    // 0.
    ASSERT_TRUE(CSongMgr::CreatePlayList(1));
    EXPECT_EQ(CSongMgr::m_uiMaxSongs, 0u);
    EXPECT_EQ(FM_giXn_1, 77u);
}

TEST(WorkoutMusicTool, PlaylistPrintsTheSongCountAndTheThirtyTwoSlotsDrawnFromTheState) {
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " sound playlist 1 --state 510511");
    ASSERT_EQ(r.status, 0) << r.err;
    // The tool has a generator of its own in its own process, so the same state is set here to
    // draw the same list.
    FM_giXn_1 = 510511;
    ASSERT_TRUE(CSongMgr::CreatePlayList(1));
    std::ostringstream expected;
    expected << "songs 41\n";
    for (unsigned int slot = 0; slot < 32; ++slot)
        expected << slot << " " << CSongMgr::m_uiPlayList[slot] << " "
                 << CQVZMusicMgr::szGetSongName(1, CSongMgr::m_uiPlayList[slot]) << "\n";
    EXPECT_EQ(r.out, expected.str());

    const CommandResult one = RunCommand(std::string(FC_FCTOOL) + " sound playlist 0");
    ASSERT_EQ(one.status, 0) << one.err;
    // The 23 characters cover the count line and the first slot. No state is given, but with one
    // song the slot is 0 whatever is drawn.
    EXPECT_EQ(one.out.substr(0, 23), "songs 1\n0 0 first_light");

    // A well-formed but refused style ends with status 1, while the malformed command lines below
    // end with 2 and the usage text.
    const CommandResult refused = RunCommand(std::string(FC_FCTOOL) + " sound playlist 3");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Invalid Sylte Idx"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
    // In turn: no style, a missing state value, a state one past the largest 30-bit value, a style
    // that is no number, and an argument too many.
    for (const char* bad : {"", "1 --state", "1 --state 0x40000000", "x", "1 2"}) {
        const CommandResult r2 = RunCommand(std::string(FC_FCTOOL) + " sound playlist " + bad);
        EXPECT_EQ(r2.status, 2) << bad;
        EXPECT_NE(r2.err.find("usage: fctool sound playlist STYLE [--state X]"), std::string::npos) << bad;
    }
}

}  // namespace
