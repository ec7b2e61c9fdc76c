// Fuzz targets: every reader of outside bytes (archives, text tables, scripts, images, saved
// files) gets random and mutated inputs, under AddressSanitizer and UndefinedBehaviorSanitizer.
//
// A reader joins with one file, tests/fuzz/NAME_fuzz.cpp, which becomes the target NAME: every
// target is in one program, and a link to it named NAME_fuzz runs the target NAME (the program
// chooses its target by the name it was started under):
//
//   #include "tests/fuzz/fuzz_target.h"
//   #include "foundation/inifile.h"           // the reader; the program links what it includes
//
//   FUZZ_DISC_SEEDS("data/gamedata/*.ini");    // demo-disc files that seed it (optional)
//   FUZZ_SEEDS(seeds) {                        // seeds made by the project's writers (optional)
//       seeds.AddText("small.ini", "[A]\nx = 1\n");
//   }
//   FUZZ_TARGET(data, size) {                  // hands the bytes to the reader
//       CINIFile ini;
//       ini.InitFromMemory(data, static_cast<unsigned int>(size));
//   }
//
// Disc seed patterns are paths of the demo disc written loose (`fctool demo-disc DIR --loose`):
// archives' files under their own paths, "$LANG$" files in every language folder; '*' matches
// any run of characters, '/' included. Saved inputs that once failed go in
// tests/fuzz/crashes/NAME/ and stay there (keep them small).
//
// Every input starts from the same state: the console's memory laid out as the tools lay it out
// (ToolInitDisplayMemory), an empty archive manager with disc files allowed and no disc, the
// fuzz work block current (emptied after an input that left something in it), errors that do not
// stop the program (the input goes on, as in the tools), and the debug text and notices off.
// Allocations through new and the standard library stay with the host, where the sanitizers see
// them. A target puts back anything else it changes (static tables: their Finish).
//
// To save an input that failed: copy it from build-fuzz/fuzz/findings/NAME/ into
// tests/fuzz/crashes/NAME/ with the fix, so that every `make test` replays it.
//
// Two ways to run a target:
// - `make test` builds it with the usual compiler and a plain driver: the CTest test NAME_fuzz
//   (label "fuzz") runs it on its seeds and its saved inputs. The driver also takes libFuzzer's
//   -runs=N, -max_total_time=S and -seed=S and then runs mutated seeds and inputs (the same seed
//   gives the same inputs), so a target can have a bounded mutation test of its own; -share=K/M
//   splits such a test into M that run side by side (tests/fuzz/fuzz_replay.cpp).
// - `make fuzz` builds it with clang's libFuzzer and runs it for FUZZ_TIME seconds (60 by
//   default), then prints its executions and findings; findings are left in
//   build-fuzz/fuzz/findings/NAME/.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FuzzSeeds {
public:
    void Add(const std::string& name, std::vector<uint8_t> bytes);
    void AddText(const std::string& name, const std::string& text);

    struct Seed {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Seed> seeds;
};

// Registration, through the macros below; file is the target's source (NAME_fuzz.cpp).
struct FuzzRegistration {
    FuzzRegistration(const char* file, const char* const* patterns, size_t count);
    FuzzRegistration(const char* file, void (*writer)(FuzzSeeds&));
    FuzzRegistration(const char* file, void (*target)(const uint8_t*, size_t));
};
void FuzzRunOne(void (*target)(const uint8_t*, size_t), const uint8_t* bytes, size_t size);

// The bytes as the disc-cache file of that name in the archive manager (found by poLoad while disc
// files are allowed), for readers that open a fixed name. The copy is in the archive block and
// goes with the archive manager's reset after the input.
void FuzzDiscFile(const char* name, const uint8_t* bytes, size_t size);
// The bytes as a file of a folder of the host's own (one per process, removed at exit), for
// readers that read a host path or the disc's folder; the path of the file.
std::string FuzzHostFile(const char* name, const uint8_t* bytes, size_t size);
const std::string& FuzzHostFolder();
// A terminated copy of the bytes, for readers that take text.
std::string FuzzText(const uint8_t* bytes, size_t size);

#define FUZZ_DISC_SEEDS(...)                                                        \
    static const char* const fuzz_disc_patterns_[] = {__VA_ARGS__};                 \
    static FuzzRegistration fuzz_disc_registration_(__FILE__, fuzz_disc_patterns_,  \
                                                    sizeof fuzz_disc_patterns_ / sizeof *fuzz_disc_patterns_)

#define FUZZ_SEEDS(seeds)                                                       \
    static void FuzzWriteSeeds_(FuzzSeeds& seeds);                              \
    static FuzzRegistration fuzz_seed_registration_(__FILE__, FuzzWriteSeeds_); \
    static void FuzzWriteSeeds_(FuzzSeeds& seeds)

#define FUZZ_TARGET(data, size)                                               \
    static void FuzzTarget_(const uint8_t* data, size_t size);                \
    static FuzzRegistration fuzz_target_registration_(__FILE__, FuzzTarget_); \
    static void FuzzTarget_(const uint8_t* data, size_t size)
