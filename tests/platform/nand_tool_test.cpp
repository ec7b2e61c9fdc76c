// fctool nand: the game's save-data flows run on a folder from the command line.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/nand_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Flow commands read the save banner from the shared demo disc; a listing reads no disc.
CommandResult Nand(const std::string& args) {
    const std::string command = std::string(FC_FCTOOL) + " nand " + args;
    return RunCommand(args.compare(0, 5, "list ") == 0 ? command : command + " --disc " + DemoDiscPath());
}

TEST(NandTool, BootThenListAnEmptyFolder) {
    TempDir dir;
    const std::string nand = dir / "nand";
    CommandResult r = Nand("boot " + nand);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "initialised\n");
    // The demo disc's pictures: the banner and eight icons, each at speed 2.
    const std::string banner = ReadFileText(nand + "/banner.bin");
    ASSERT_EQ(banner.size(), 61600u);
    EXPECT_EQ(banner.substr(8, 2), "\xAA\xAA");
    EXPECT_NE(banner.substr(160, 24576), std::string(24576, '\0'));
    EXPECT_NE(banner.substr(61600 - 4608), std::string(4608, '\0'));
    r = Nand("list " + nand);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "banner: title \"Kelvrin\" comment \"Featuring Nerya Holvast\"\n"
              "entry 0 free \"\" slot_0_0.sav\n"
              "entry 1 free \"\" slot_0_1.sav\n"
              "entry 2 free \"\" slot_0_2.sav\n"
              "entry 3 free \"\" slot_0_3.sav\n"
              "file banner.bin 61600\n"
              "file index.dat 544\n"
              "file slot_0_0.sav 220064\n"
              "file slot_0_1.sav 220064\n"
              "file slot_0_2.sav 220064\n"
              "file slot_0_3.sav 220064\n");
}

TEST(NandTool, SaveReadAndDeleteAProfile) {
    TempDir dir;
    const std::string nand = dir / "nand";
    dir.Write("ann.sav", SlotBytes(5));
    CommandResult r = Nand("save " + nand + " Ann " + (dir / "ann.sav"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "initialised\nscreen 11 message 9 choices 0 value 0\nsaved Ann in slot_0_0.sav\n");
    r = Nand("read " + nand + " Ann " + (dir / "out.sav"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFileText(dir / "out.sav"), SlotBytes(5));
    r = Nand("delete " + nand + " Ann");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "initialised\nscreen 12 message 8 choices 0 value 0\ndeleted Ann (slot_0_0.sav stays)\n");
    r = Nand("read " + nand + " Ann " + (dir / "out.sav"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fctool nand: no profile named Ann\n");
}

TEST(NandTool, ScreensAreAnsweredFromTheCommandLine) {
    struct Case {
        const char* args;
        int status;
        const char* out;
    } cases[] = {
        {"--quota 40:6", 1, "screen 18 message 0 choices 1 3 value 8\nnot initialised\n"},
        {"--quota 100:5", 1, "screen 22 message 5 choices 1 3 value 0\nnot initialised\n"},
        {"--quota 40:6 --answer 3", 13, "screen 18 message 0 choices 1 3 value 8\n"},
        {"--fault corrupt@write#2", 1, "screen 20 message 3 choices none value 0\nnot initialised\n"},
        {"--fault fatal@check", 1, "screen 25 message 12 choices none value 0\nnot initialised\n"},
        {"--fault busy@open --fault busy@check", 0, "initialised\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        CommandResult r = Nand("boot " + (dir / "nand") + " " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
    TempDir dir;
    CommandResult r = Nand("boot " + (dir / "nand") + " --quota 40:6 --answer 4");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("answer 4 is not a choice of screen 18"), std::string::npos) << r.err;
    for (const char* bad : {"--fault corrupt@nowhere", "--quota 4", "--answer 9", "--frobnicate"}) {
        r = Nand("boot " + (dir / "nand") + " " + bad);
        EXPECT_EQ(r.status, 2) << bad;
    }
}

// ---- Real storage: a full disk and a read-only folder ----------------------------------------

// Runs the shell script in a mount namespace of its own, where it may mount a small file system or
// make a folder read-only without touching the machine's; false when this host allows neither.
bool RunMounted(const std::string& script, CommandResult& r) {
    static const std::string s_unshare = [] {
        for (const char* command : {"unshare --mount", "unshare --user --map-root-user --mount"})
            if (RunCommand(std::string(command) + " true").status == 0) return std::string(command);
        return std::string();
    }();
    if (s_unshare.empty()) return false;
    std::string quoted;
    for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    r = RunCommand(s_unshare + " sh -c '" + quoted + "'");
    return true;
}

// A disk that fills during a save takes part of a write before it refuses the rest: the save
// shows the no-space message (not the read-or-write failure) and the saves already there stay.
TEST(NandTool, AFullDiskDuringASaveShowsTheNoSpaceMessageAndKeepsTheSaves) {
    TempDir dir;
    dir.Write("ann.sav", SlotBytes(5));
    dir.Write("bob.sav", SlotBytes(6));
    const std::string mnt = dir / "mnt", nand = mnt + "/nand", tool = std::string(FC_FCTOOL) + " nand ";
    const std::string disc = " --disc " + DemoDiscPath();
    // 1300 KiB: the save data takes about 930; all but 100 KiB of the rest is then taken.
    const std::string script = "mkdir -p " + mnt + " && mount -t tmpfs -o size=1300k tmpfs " + mnt + " && " + tool +
                               "save " + nand + " Ann " + (dir / "ann.sav") + disc + " >/dev/null && " +
                               "dd if=/dev/zero of=" + mnt + "/filler bs=1k count=$(( $(df --output=avail " + mnt +
                               " | tail -1) - 100 )) 2>/dev/null; " + tool + "save " + nand + " Bob " +
                               (dir / "bob.sav") + disc + "; echo status $?; " + tool + "read " + nand + " Ann " +
                               (dir / "out.sav") + disc + " >/dev/null";
    CommandResult r;
    if (!RunMounted(script, r)) GTEST_SKIP() << "no mount namespace on this host";
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "initialised\nscreen 24 message 1 choices none value 0\nstatus 1\n") << r.err;
    EXPECT_EQ(ReadFileText(dir / "out.sav"), SlotBytes(5));
}

// A read-only folder gives its saves to the list and the reads; a save there is told it cannot
// be written, and changes nothing.
TEST(NandTool, AReadOnlyFolderIsReadAndEveryWriteToItFails) {
    TempDir dir;
    dir.Write("ann.sav", SlotBytes(5));
    const std::string nand = dir / "nand";
    ASSERT_EQ(Nand("save " + nand + " Ann " + (dir / "ann.sav")).status, 0);
    const std::string listed = Nand("list " + nand).out;
    ASSERT_NE(listed.find("entry 0 used \"Ann\""), std::string::npos) << listed;
    const std::string tool = std::string(FC_FCTOOL) + " nand ", disc = " --disc " + DemoDiscPath();
    const std::string script = "mount --bind " + nand + " " + nand + " && mount -o remount,bind,ro " + nand + " && " +
                               tool + "list " + nand + " && " + tool + "read " + nand + " Ann " + (dir / "out.sav") +
                               disc + " && " + tool + "save " + nand + " Bob " + (dir / "ann.sav") + disc +
                               "; echo status $?";
    CommandResult r;
    if (!RunMounted(script, r)) GTEST_SKIP() << "no mount namespace on this host";
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, listed + "initialised\nscreen 10 message 10 choices 0 value 0\nread Ann from slot_0_0.sav\n" +
                         "initialised\nscreen 21 message 4 choices none value 0\nstatus 1\n")
        << r.err;
    EXPECT_EQ(ReadFileText(dir / "out.sav"), SlotBytes(5));
    EXPECT_EQ(Nand("list " + nand).out, listed);
}

}  // namespace
