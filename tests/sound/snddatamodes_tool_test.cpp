// fctool sound maps and sound bank on the writer's files: a disc's loose files, a damaged maps file.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"
#include "tools/lib/sound_banks.h"

namespace {

namespace sb = sound_banks;

// Keeps zero bytes, which these binary files contain.
std::string Text(const sb::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(SndDataModesTool, MapsListsTheDescriptorsAndRefusesADamagedFile) {
    TempDir disc;
    // The true marks a descriptor that the tool lists as "fix"; without it the map is listed as
    // "map".
    disc.Write("data/sound/MAPS.SM7", Text(sb::MapsFile({{"Fix", true}, {"Gym"}})));
    sb::Bytes damaged = sb::MapsFile({{"Gym"}});
    // One byte short is enough for the file to be refused.
    damaged.resize(damaged.size() - 1);
    disc.Write("data/sound/MAPS.LM7", Text(damaged));
    const std::string fctool = std::string(FC_FCTOOL) + " sound maps --disc " + disc.Path();
    // The second command runs only if the first succeeds, so the output holds the good listing and
    // then the error, while the status comes from the refused file.
    const CommandResult r = RunCommand("(" + fctool + " && " + fctool + " --localised)");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("maps 2\n0 Fix fix\n1 Gym map\n"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("ERROR: Maps file is corrupted."), std::string::npos) << r.out;
}

TEST(SndDataModesTool, BankListsItsEventsAndFindsThem) {
    namespace so = sound_objects;
    TempDir disc;
    sb::Bank bank;
    // Given out of order on purpose: the listing must be ascending by id, and the indices found
    // refer to that order.
    for (uint32_t id : {0x300u, 0x100u, 0x200u}) bank.events.push_back(so::MakeEvent(3, id));
    bank.resources.push_back(so::SampleResource(0x20000007, so::kNone));
    bank.subBlocks.push_back({0, sb::Bytes(40000, 0x11)});
    bank.subBlocks.push_back({1, sb::Bytes(10, 0x22)});
    disc.Write("data/sound/Gym.SB7", Text(sb::BankFile(bank)));
    const std::string fctool = std::string(FC_FCTOOL) + " sound bank --disc " + disc.Path();
    // The ids can be hexadecimal or decimal: 256 is 0x100, found at index 0. 0x250 falls between
    // two ids and is reported as not found without making the command fail.
    const CommandResult r = RunCommand(fctool + " Gym --find 0x300 --find 0x250 --find 256 --unload");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("status 3\nevents 3\n0 0x00000100 type 3\n1 0x00000200 type 3\n2 0x00000300 type 3\n"
                         "resources 1\n0 0x20000007 kind 1\nsubblocks 2\n0 id 0 size 40000\n1 id 1 size 10\n"
                         "0x300 -> 2\n0x250 -> not found\n256 -> 0\nstatus 8\n"),
              std::string::npos)
        << r.out << r.err;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
}

}  // namespace
