/*
 * Turns the command line into the settings for BuildDemoDisc, which does the writing, and reports
 * the outcome. Notes and errors go to stderr and the success line to stdout; the exit status is 2
 * for wrong usage and 1 when the disc could not be written.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/fctool/command.h"
#include "tools/lib/demo_disc.h"

static int RunDemoDisc(int argc, char** argv) {
    const char* usage = "usage: fctool demo-disc OUT [--loose] [--also-loose DIR] [--start intro|menus|workout] [--speech tones]\n";
    // OUT must come first: "--loose OUT" is refused because the first argument starts with a dash.
    if (argc < 2 || argv[1][0] == '-') {
        std::fputs(usage, stderr);
        return 2;
    }
    bool loose = false;
    std::string looseDir;
    std::string start = "workout";
    DemoSoundOptions sound;
    sound.cacheDir = DemoSoundCacheBesideProgram();
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--loose")) {
            loose = true;
        } else if (!std::strcmp(argv[i], "--also-loose") && i + 1 < argc) {
            looseDir = argv[++i];
        } else if (!std::strcmp(argv[i], "--start") && i + 1 < argc) {
            start = argv[++i];
        } else if (!std::strcmp(argv[i], "--speech") && i + 1 < argc && !std::strcmp(argv[i + 1], "tones")) {
            // The word after --speech is compared before it is consumed, so another word than
            // "tones" falls through to the usage text.
            sound.toneSpeech = true;
            ++i;
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    std::string error;
    std::vector<std::string> notes;
    const bool written = BuildDemoDisc(argv[1], error, loose, start, &notes, sound, looseDir);
    // Printed before the result is looked at, so the notes gathered up to a failure are shown as
    // well.
    for (const std::string& note : notes) std::fprintf(stderr, "fctool demo-disc: %s\n", note.c_str());
    if (!written) {
        std::fprintf(stderr, "fctool demo-disc: %s\n", error.c_str());
        return 1;
    }
    std::printf("demo disc written to %s\n", argv[1]);
    return 0;
}

FCTOOL_COMMAND(demo_disc, "demo-disc",
               "OUT [--loose] [--also-loose DIR] [--start intro|menus|workout] [--speech tones]  write the demo disc into the folder OUT "
               "(--loose: every file loose, no archives; --also-loose: the same disc written loose into DIR too; --start: what the game starts with, a workout unless told; "
               "--speech tones: the coach's lines as tones, not spoken by espeak-ng)",
               RunDemoDisc);
