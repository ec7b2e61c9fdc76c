// fctool sound speech: variants of a coach speech drawn as the game draws them, one line a draw,
// from the speech table of a disc (the demo disc by default). --any draws among every entry that
// starts with the prefix (the sound-name choice) instead of the prefix_suffix variants; --state
// sets the shared random generator's state before the first draw.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/random.h"
#include "sound/game/sounddata.h"
#include "tools/fctool/sound_command.h"
#include "tools/lib/tool_disc.h"

namespace cmd_sound_speech {

namespace {

int Usage() {
    std::fprintf(stderr, "usage: fctool sound speech [--disc DIR] PREFIX [--draws N] [--state X] [--any]\n");
    return 2;
}

// A whole number from 0 to max (decimal, or hexadecimal after 0x).
bool ParseNumber(const char* text, unsigned long max, unsigned long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text, &end, 0);
    return *text && *text != '-' && !*end && errno == 0 && value <= max;
}

int RunSpeech(int argc, char** argv) {
    const char* dir = nullptr;
    const char* prefix = nullptr;
    unsigned long draws = 1;
    unsigned long state = 0;
    bool setState = false;
    bool any = false;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--disc") && value && !dir) {
            dir = argv[++i];
        } else if (!std::strcmp(argv[i], "--draws") && value) {
            if (!ParseNumber(argv[++i], 1000000, draws)) return Usage();
        } else if (!std::strcmp(argv[i], "--state") && value) {
            if (!ParseNumber(argv[++i], 0x3FFFFFFF, state)) return Usage();
            setState = true;
        } else if (!std::strcmp(argv[i], "--any")) {
            any = true;
        } else if (argv[i][0] != '-' && !prefix) {
            prefix = argv[i];
        } else {
            return Usage();
        }
    }
    if (!prefix) return Usage();
    ToolGameDisc disc;
    std::string error;
    if (!disc.Open(dir, error)) {
        std::fprintf(stderr, "fctool sound speech: %s\n", error.c_str());
        return 1;
    }
    // The other tables the disc's exercise database reads do not matter here.
    if (!CQVZSoundData::m_iSoundsCount) {
        std::fprintf(stderr, "fctool sound speech: the speech table holds no name\n%s", ToolGameDisc::Errors().c_str());
        return 1;
    }
    if (setState) FM_giXn_1 = static_cast<unsigned int>(state);
    for (unsigned long i = 0; i < draws; ++i) {
        const char* name = any ? CQVZSoundData::pcGetRndSoundName(prefix) : CQVZSoundData::pcGetRndSpeechName(prefix);
        if (!name) {
            std::fprintf(stderr, "fctool sound speech: no entry of the speech table %s '%s'\n",
                         any ? "starts with" : "is a variant of", prefix);
            return 1;
        }
        std::printf("%s\n", name);
    }
    return 0;
}

}  // namespace

FCTOOL_SOUND_COMMAND(speech, "speech",
                     "[--disc DIR] PREFIX [--draws N] [--state X] [--any]   N variants of a coach speech drawn "
                     "from the speech table, the random state set to X first",
                     RunSpeech);

}  // namespace cmd_sound_speech
