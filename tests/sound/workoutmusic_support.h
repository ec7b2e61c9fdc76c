// The workout music's test world: a disc of song packages and the event list naming their events,
// the sound front end started as the workout starts it, the music blocks 20 and 21, a load queue
// that the test can hold for a number of updates, style 1 cut down to the test's songs, and the
// frames run at 60 a second as the workout loop runs them (the music, then the load queue).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/language.h"
#include "foundation/loadmgr.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sound/game/musicmgr.h"
#include "sound/game/qvzloadmgr.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndmixer.h"
#include "sound/game/sndsys.h"
#include "tests/support/sound_project.h"
#include "tests/support/test_support.h"
#include "tools/lib/event_list_writer.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/sound_objects.h"

namespace workoutmusic {

constexpr int kBlock0 = 20, kBlock1 = 21, kSoundBlock = 19;
constexpr float kDt = 1.0f / 60.0f;
// The test songs: style 1 holds the first n of them.
inline const char* const kNames[] = {"song_a", "song_b", "song_c", "song_d", "song_e", "song_f"};
inline const char* const kTitles[] = {"Song A", "Song B", "Song C", "Song D", "Song E", "Song F"};

inline std::string* g_trace = nullptr;
inline void TraceSink(const char* text) {
    if (g_trace) g_trace->append(text);
}

class MusicWorld : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ToolInitGameMemory();
        OSHostSetGameThread(false);  // the test's own memory stays with the host
        MEMSys_ForceSuperBlock(1);
        for (int block : {kBlock0, kBlock1})
            if (!gpoMB[block]) MemBlockInit(block, 0x100000, nullptr, MEM_POLICY_LIFO, nullptr);
    }
    void SetUp() override {
        for (unsigned int i = 0; i < MUSIC_MAX_SONGS; ++i) m_saved[i] = gsoFullSongList[1][i];
        DVDHostReset();
        CPAKFileMgr::Init();
        CLoadMgr::Init();
        CSndMixer::Init();
        trace.clear();
        g_trace = &trace;
        ERR_SetDebugSink(TraceSink);
    }
    void TearDown() override {
        CQVZMusicMgr::StopMusic();  // as a workout's end leaves it: the clock's signals no longer live
        CLoadMgr::Finish();
        if (m_soundStarted) {
            CQVZSndMgr::Finish();
            CSndSys::Finish();
        }
        CPAKFileMgr::Init();
        CPAKFileMgr::m_bTryDiskFiles = false;
        for (int block : {kBlock0, kBlock1}) MemBlockReset(block);
        for (unsigned int i = 0; i < MUSIC_MAX_SONGS; ++i) gsoFullSongList[1][i] = m_saved[i];
        ERR_SetDebugSink(nullptr);
        g_trace = nullptr;
    }

    // Style 1 holds the first `songs` test songs; the event list names the first `events` of them
    // and the disc carries the packages of those not in `missing`, those in `damaged` as bytes
    // that are no package. The disc is mounted and sound started.
    void Disc(unsigned int songs, unsigned int events, const std::vector<std::string>& missing = {},
              const std::vector<std::string>& damaged = {}) {
        for (unsigned int i = 0; i < MUSIC_MAX_SONGS; ++i)
            gsoFullSongList[1][i] = {i < songs ? kNames[i] : nullptr, i < songs ? kTitles[i] : nullptr};
        std::vector<std::string> names(kNames, kNames + events);
        WriteSoundEvents(disc, "data/sound/velmora.bdel", names);
        for (unsigned int i = 0; i < songs; ++i) {
            if (std::find(missing.begin(), missing.end(), kNames[i]) != missing.end()) continue;
            if (std::find(damaged.begin(), damaged.end(), kNames[i]) != damaged.end()) {
                disc.Write(Package(kNames[i]), std::string(300, 'x'));
                continue;
            }
            std::vector<PakEntry> entries;
            if (i < events) {
                const std::string event = "data/sound/" + sound_objects::FileName(NumberedEventId(i));
                const std::string bytes = ReadFileText(disc / event);
                entries.push_back({event, std::vector<uint8_t>(bytes.begin(), bytes.end())});
            } else {
                entries.push_back({"readme.txt", {'n', 'o', ' ', 'e', 'v', 'e', 'n', 't'}});
            }
            std::string error;
            ASSERT_TRUE(WritePakFile(disc / Package(kNames[i]), entries, PakOptions(), error)) << error;
        }
        std::string error;
        ASSERT_TRUE(DVDHostSetRoot(disc.Path(), error)) << error;
        CPAKFileMgr::m_bTryDiskFiles = true;  // the events' objects, loose on the disc
        ASSERT_EQ(CSndSys::Init(kSoundBlock, "data/sound/velmora.bdel"), 0) << trace;
        CQVZSndMgr::Init();
        m_soundStarted = true;
    }
    // The package path of a song, the language folder in place.
    static std::string Package(const std::string& name) {
        return CLanguageMgr::szProcessLanguageString(("$LANG$/data/sound/music/" + name + ".pak").c_str());
    }
    static long EventOf(unsigned int song) { return static_cast<long>(NumberedEventId(song)); }

    // One frame: the music, then the load queue unless it is held; bars counted since the start.
    void Frame() {
        CQVZMusicMgr::Update(kDt);
        CSndMixer::Update(kDt);
        if (hold > 0)
            --hold;
        else
            CQVZLoadMgr::Update(kDt);
        ++frame;
        if (CQVZMusicMgr::m_bSyncBar) ++bars;
    }
    // Frames until the condition holds after one (at most `limit`); false when it never did.
    template <typename Condition>
    bool RunUntil(Condition condition, int limit = 40000) {
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (condition()) return true;
        }
        return false;
    }
    bool RunBars(int n) {
        const int until = bars + n;
        return RunUntil([&] { return bars >= until; });
    }
    bool RunUntilLoadStarts() {
        return RunUntil([] { return CQVZMusicMgr::m_bLoading; });
    }
    bool RunUntilSongChanges() {
        return RunUntil([] { return CQVZMusicMgr::m_bSongHasChanged; });
    }
    static const char* Title(unsigned int song) { return kTitles[song]; }
    static unsigned int SlotSong(unsigned int slot) { return CSongMgr::uiGetSong(slot); }
    static const TSndMixFadeState& Mix() { return CSndMixer::m_oMFS[0]; }
    static bool MixTargets(int set) {
        for (int i = 0; i < SND_LINE_COUNT; ++i)
            if (Mix().m_afTargetVols[i] != gsafFadeOutMixVols[set][i]) return false;
        return true;
    }

    TempDir disc;
    std::string trace;
    int frame = 0;  // updates run
    int bars = 0;   // bars flagged
    int hold = 0;   // updates for which the load queue is not served
    bool m_soundStarted = false;

private:
    TSongEntry m_saved[MUSIC_MAX_SONGS];
};

}  // namespace workoutmusic
