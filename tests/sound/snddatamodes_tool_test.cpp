// fctool sound maps on the writer's maps files: a disc's loose file and a damaged one.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"
#include "tools/lib/sound_banks.h"

namespace {

namespace sb = sound_banks;

std::string Text(const sb::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(SndDataModesTool, MapsListsTheDescriptorsAndRefusesADamagedFile) {
    TempDir disc;
    disc.Write("data/sound/MAPS.SM7", Text(sb::MapsFile({{"Fix", true}, {"Gym"}})));
    sb::Bytes damaged = sb::MapsFile({{"Gym"}});
    damaged.resize(damaged.size() - 1);
    disc.Write("data/sound/MAPS.LM7", Text(damaged));
    const std::string fctool = std::string(FC_FCTOOL) + " sound maps --disc " + disc.Path();
    const CommandResult r = RunCommand("(" + fctool + " && " + fctool + " --localised)");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("maps 2\n0 Fix fix\n1 Gym map\n"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("ERROR: Maps file is corrupted."), std::string::npos) << r.out;
}

}  // namespace
