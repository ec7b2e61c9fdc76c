// A save killed at any instant loses nothing: child processes save two versions of a profile
// in turn and are killed at random instants.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "tests/support/nand_fixture.h"

namespace {

enum { CHILD_OK = 0, CHILD_SCREEN = 3, CHILD_SAVE_FAILED = 4 };

// Boots (a screen is a failure), tells the parent through the pipe, then saves once or for
// ever, alternating the two versions.
[[noreturn]] void Child(const std::string& folder, bool forever, int ready) {
    NandFixture nand(folder);
    RVL_BootUpFlow boot;
    if (!nand.Run(boot, nullptr).empty() || !boot.IsInitialized()) _exit(CHILD_SCREEN);
    const std::string versions[2] = {SlotBytes(1), SlotBytes(2)};
    if (write(ready, "r", 1) != 1) _exit(CHILD_SAVE_FAILED);
    for (int i = 0;; ++i) {
        if (!nand.Save("Ann", versions[i % 2])) _exit(CHILD_SAVE_FAILED);
        if (!forever) _exit(CHILD_OK);
    }
}

// The child's exit code, or minus the signal that ended it. With a delay, the child is killed
// that many microseconds after its boot.
int RunChild(const std::string& folder, bool forever, long killAfterMicroseconds) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        Child(folder, forever, pipeFds[1]);
    }
    close(pipeFds[1]);
    char c;
    const bool booted = read(pipeFds[0], &c, 1) == 1;
    close(pipeFds[0]);
    if (booted && killAfterMicroseconds >= 0) {
        usleep(static_cast<useconds_t>(killAfterMicroseconds));
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WEXITSTATUS(status);
}

TEST(NandCrash, ASaveKilledAtAnyInstantLosesNothing) {
    TempDir dir;
    ASSERT_EQ(RunChild(dir.Path(), false, -1), CHILD_OK);
    const std::string versions[2] = {SlotBytes(1), SlotBytes(2)};
    const std::string index = ReadFileText(dir / "index.dat");
    std::mt19937 rng(44);
    std::uniform_int_distribution<long> delay(0, 5000);  // a few saves
    int kills = 0;
    for (int round = 0; round < 200; ++round) {
        const int result = RunChild(dir.Path(), true, delay(rng));
        // Anything but the kill is a screen at the boot or a failed save.
        ASSERT_TRUE(result == -SIGKILL) << "round " << round << ": child ended with " << result;
        ++kills;
        const std::string slot = ReadFileText(dir / "slot_0_0.sav");
        ASSERT_TRUE(slot == versions[0] || slot == versions[1]) << "round " << round;
        ASSERT_EQ(ReadFileText(dir / "index.dat"), index) << "round " << round;
    }
    EXPECT_EQ(kills, 200);
    ASSERT_EQ(RunChild(dir.Path(), false, -1), CHILD_OK);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename().string().substr(0, 2), ".~") << entry.path();
}

}  // namespace
