// fctool sound playlist: a style's play list as the workout music draws it: the style's song
// count, then the 32 slots, one a line ("SLOT SONG NAME"), drawn from the shared random
// generator (from state X with --state).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/error.h"
#include "foundation/random.h"
#include "sound/game/musicmgr.h"
#include "tools/fctool/sound_command.h"

namespace cmd_sound_playlist {

namespace {

int Usage(const char* why = nullptr) {
    if (why) std::fprintf(stderr, "fctool sound playlist: %s\n", why);
    std::fprintf(stderr, "usage: fctool sound playlist STYLE [--state X]\n");
    return 2;
}

// A whole number from 0 to max (decimal, or hexadecimal after 0x).
bool ParseNumber(const char* text, unsigned long max, unsigned long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text, &end, 0);
    return *text && *text != '-' && !*end && errno == 0 && value <= max;
}

void PrintCheck(const char* text) {
    std::fputs(text, stderr);
    if (*text && text[std::strlen(text) - 1] != '\n') std::fputc('\n', stderr);
}

int RunPlaylist(int argc, char** argv) {
    unsigned long style = 0, state = 0;
    bool haveStyle = false, setState = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--state") && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 0x3FFFFFFF, state)) return Usage("--state takes a number below 2^30");
            setState = true;
        } else if (argv[i][0] != '-' && !haveStyle) {
            if (!ParseNumber(argv[i], 0xFFFFFFFF, style)) return Usage("STYLE is a number");
            haveStyle = true;
        } else {
            return Usage();
        }
    }
    if (!haveStyle) return Usage("no STYLE");
    if (setState) FM_giXn_1 = static_cast<unsigned int>(state);
    ERR_SetDebugSink(PrintCheck);
    const bool made = CSongMgr::CreatePlayList(static_cast<unsigned int>(style));
    ERR_SetDebugSink(nullptr);
    if (!made) {
        std::fprintf(stderr, "fctool sound playlist: style %lu refused: the styles are 0 to %u\n", style,
                     MUSIC_NUM_STYLES - 1);
        return 1;
    }
    std::printf("songs %u\n", CSongMgr::m_uiMaxSongs);
    if (!CSongMgr::m_uiMaxSongs) return 0;
    for (unsigned int slot = 0; slot < CSongMgr::PLAYLIST_SIZE; ++slot) {
        const unsigned int song = CSongMgr::uiGetSong(slot);
        std::printf("%u %u %s\n", slot, song, CQVZMusicMgr::szGetSongName(CSongMgr::m_uiStyle, song));
    }
    return 0;
}

}  // namespace

FCTOOL_SOUND_COMMAND(playlist, "playlist",
                     "STYLE [--state X]   the style's song count and the 32 songs of its play list, drawn as "
                     "the workout music draws them (from generator state X)",
                     RunPlaylist);

}  // namespace cmd_sound_playlist
