// fctool sound package on the writer's packages: the objects and streamed entries each file
// brought, a package requested twice, and a damaged one refused with its reason.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"
#include "tools/lib/sound_package.h"

namespace {

namespace sp = sound_package;

// Copies by range, so zero bytes inside a package do not cut the string short.
std::string Text(const sp::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(SndPackageTool, ListsEachPackagesObjectsAndStreamedEntries) {
    TempDir disc;
    // The second argument names big.pk, so the objects of Sample(2) are expected under voice.pk,
    // after those of Sample(1).
    disc.Write("data/sound/voice.pk", Text(sp::Write(sp::Sample(1, "big.pk"))));
    disc.Write("data/sound/voice.lpk", Text(sp::Write(sp::Sample(0x100))));
    disc.Write("data/sound/big.pk", Text(sp::Write(sp::Sample(2))));
    sp::Package old = sp::Sample(3);
    // The changed minor version is what gets this package refused. Its .lpk is written below so
    // that a missing file cannot be the reason.
    old.minor = 2;
    disc.Write("data/sound/old.pk", Text(sp::Write(old)));
    disc.Write("data/sound/old.lpk", Text(sp::Write(sp::Package())));

    // All three names go to one run, so the second "voice" meets the package the first one loaded;
    // "old" accounts for the nonzero status.
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " sound package --disc " + disc.Path() + " voice voice old");
    EXPECT_NE(r.status, 0) << "old failed";
    // Matched as one string, which also checks the order of the lines and that nothing comes
    // between them.
    EXPECT_NE(r.out.find("package voice: loaded\n"
                         "  voice.pk objects: 0x30000001 0x20000001 0x10000001 0x30000002 0x20000002 0x10000002\n"
                         "  voice.lpk objects: 0x30000100 0x20000100 0x10000100\n"
                         "  streamed 0x50000001 stream7.bin offset 0 size 4096\n"
                         "  streamed 0x50000002 stream7.bin offset 4096 size 2048\n"),
              std::string::npos)
        << r.out << r.err;
    EXPECT_NE(r.out.find("package voice: already loaded\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("package old: failed\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Obsolete package file; ZORV's version and package's version doesn't match."), std::string::npos) << r.out;
}

}  // namespace
