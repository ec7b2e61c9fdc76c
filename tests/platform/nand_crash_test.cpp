// Saves and first starts killed at any instant lose nothing. Child processes save a profile, or
// make the save data on an empty folder, with the storage writing at the pace of a slow flash
// memory, and are killed at instants spread over the time that work takes, as a child measured
// it. After every kill the next start shows no screen and reads one whole version of every
// profile: the one the child wrote when it said it had finished, else either.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/nand_fixture.h"

namespace {

// Bytes a second: writing a slot file takes 27 ms, so that many kills land inside a write.
constexpr double kWriteSpeed = 8.0e6;

enum { CHILD_OK = 0, CHILD_SCREEN = 3, CHILD_FAILED = 4 };

// A child's words to the parent: ready (the work starts now), done (the work finished).
constexpr char kReady = 'r';
constexpr char kDone = 'd';

struct ChildEnd {
    int status;     // the exit code, or minus the signal that ended it
    bool finished;  // the child said its work was done
};

bool Booted(NandFixture& nand) {
    RVL_BootUpFlow boot;
    return nand.Run(boot, nullptr).empty() && boot.IsInitialized();
}

void Tell(int fd, const void* bytes, size_t size) {
    if (write(fd, bytes, size) != static_cast<ssize_t>(size)) _exit(CHILD_FAILED);
}

// Runs work(nand, fd) in a child, which starts with the storage as the parent last set it up
// (its exit code is the child's). With a delay, the child is killed that many microseconds after
// it said it was ready.
template <typename Work>
ChildEnd RunChild(NandFixture& nand, long killAfterMicroseconds, Work work) {
    int fds[2];
    if (pipe(fds) != 0) return {-1, false};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        NANDHostSetWriteSpeed(kWriteSpeed);
        _exit(work(nand, fds[1]));
    }
    close(fds[1]);
    char c = 0;
    const bool ready = read(fds[0], &c, 1) == 1 && c == kReady;
    if (ready && killAfterMicroseconds >= 0) {
        usleep(static_cast<useconds_t>(killAfterMicroseconds));
        kill(pid, SIGKILL);
    }
    bool finished = false;
    while (read(fds[0], &c, 1) == 1) finished = finished || c == kDone;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status), finished};
}

// The time work takes in a fresh child, in microseconds, as the child measures it: the median
// of a few children, each prepared for by the parent first.
template <typename Prepare, typename Work>
long MeasureInChildren(NandFixture& nand, int children, Prepare prepare, Work work) {
    std::vector<long> times;
    for (int i = 0; i < children; ++i) {
        prepare();
        int fds[2];
        if (pipe(fds) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            NANDHostSetWriteSpeed(kWriteSpeed);
            const auto start = std::chrono::steady_clock::now();
            if (!work(nand, i)) _exit(CHILD_FAILED);
            const long micros = static_cast<long>(
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
            Tell(fds[1], &micros, sizeof micros);
            _exit(CHILD_OK);
        }
        close(fds[1]);
        long micros = 0;
        if (read(fds[0], &micros, sizeof micros) == static_cast<ssize_t>(sizeof micros)) times.push_back(micros);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        nand.Restart();
        if (!Booted(nand)) return -1;
    }
    if (static_cast<int>(times.size()) != children) return -1;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Kill instants spread evenly over [0, 1.25 x length], in random order: one in each of rounds
// equal parts, at a random place in it. The last ones fall past the measured end, which a
// child's work may pass when the machine is busy.
std::vector<long> KillDelays(long lengthMicros, int rounds, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<long> delays;
    const double part = 1.25 * static_cast<double>(lengthMicros) / rounds;
    std::uniform_real_distribution<double> within(0.0, part);
    for (int i = 0; i < rounds; ++i) delays.push_back(static_cast<long>(i * part + within(rng)));
    std::shuffle(delays.begin(), delays.end(), rng);
    return delays;
}

// Every profile the index holds, read through the load flow.
std::map<std::string, std::string> ReadProfiles(NandFixture& nand) {
    std::map<std::string, std::string> profiles;
    for (int i = 0; i < nand.helper.iGetNbIndexEntries(); ++i) {
        const TNandIndexEntry* entry = nand.helper.pGetIndexEntry(i);
        if (!entry->uiInUse()) continue;
        std::string bytes(TEST_SLOT_SIZE, '\0');
        RVL_LoadFlow load;
        nand.runner.screens.clear();
        nand.runner.Run(load, entry->szFileName, [&] { nand.helper.AddReadPointer(&bytes[0], bytes.size()); });
        profiles[entry->szName] = load.bIsLoadOK() ? bytes : "(unreadable)";
    }
    return profiles;
}

// The two versions of each profile the rounds write, each round the other one than the slot
// holds: Ann and Bob are saved again, Cid is saved for the first time (its slot written, then
// the index) and deleted after each round that saved it.
const char* const kNames[] = {"Ann", "Bob", "Cid"};
std::string Version(int profile, int version) { return SlotBytes(1 + 2 * profile + version); }

TEST(NandCrash, ASaveKilledAtAnyInstantLosesNothing) {
    TempDir dir;
    NandFixture nand(dir.Path());
    ASSERT_TRUE(Booted(nand));
    ASSERT_TRUE(nand.Save("Ann", Version(0, 0)));
    ASSERT_TRUE(nand.Save("Bob", Version(1, 0)));
    int stored[3] = {0, 0, 1};  // the version each profile's slot holds (Cid's slot: zeros)

    const long saveMicros = MeasureInChildren(
        nand, 3, [] {}, [](NandFixture& child, int i) { return child.Save("Ann", Version(0, (i + 1) % 2)); });
    ASSERT_GT(saveMicros, 0);
    stored[0] = ReadProfiles(nand)["Ann"] == Version(0, 0) ? 0 : 1;

    constexpr int kRounds = 45;
    const std::vector<long> delays = KillDelays(saveMicros, kRounds, 73);
    int finished = 0, interrupted = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int profile = round % 3;
        const int version = 1 - stored[profile];
        const std::string bytes = Version(profile, version);
        // The child goes on from the start the parent made last.
        const ChildEnd end = RunChild(nand, delays[round], [&](NandFixture& child, int fd) {
            Tell(fd, &kReady, 1);
            if (!child.Save(kNames[profile], bytes)) return static_cast<int>(CHILD_FAILED);
            Tell(fd, &kDone, 1);
            return static_cast<int>(CHILD_OK);
        });
        ASSERT_TRUE(end.status == -SIGKILL || (end.status == CHILD_OK && end.finished))
            << "round " << round << ": the child ended with " << end.status;
        (end.finished ? finished : interrupted) += 1;

        // The next start.
        nand.Restart();
        ASSERT_TRUE(Booted(nand)) << "round " << round << ": the next start showed a screen";
        std::map<std::string, std::string> profiles = ReadProfiles(nand);
        for (int p = 0; p < 2; ++p) {
            const std::string& read = profiles[kNames[p]];
            const bool whole = read == Version(p, 0) || read == Version(p, 1);
            ASSERT_TRUE(whole) << "round " << round << ": " << kNames[p] << " is not a whole version";
            stored[p] = read == Version(p, 0) ? 0 : 1;
        }
        if (end.finished) {
            ASSERT_EQ(profiles[kNames[profile]], bytes) << "round " << round << ": a finished save was lost";
        }
        const bool cidSaved = profiles.count("Cid") != 0;
        ASSERT_EQ(profiles.size(), cidSaved ? 3u : 2u) << "round " << round;
        if (cidSaved) {
            ASSERT_EQ(profiles["Cid"], Version(2, version)) << "round " << round << ": Cid is listed with other bytes";
            RVL_DeleteFlow erase;
            ASSERT_TRUE(nand.Run(erase, "slot_0_2.sav") == std::vector<int>{NAND_SCREEN_DELETED});
        }
        if (profile == 2) {
            // Cid's free slot: whichever version the kill left there is the one not to write next.
            const std::string slot = nand.Read("slot_0_2.sav");
            stored[2] = slot == Version(2, 0) ? 0 : 1;
        }
    }
    std::printf("%d saves killed: %d after they finished, %d before\n", kRounds, finished, interrupted);
    EXPECT_GE(finished, 1);
    EXPECT_GE(interrupted, kRounds / 4);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename().string().substr(0, 2), ".~") << entry.path();
}

// A kill at the one instant where a new name's slot is written and the index not yet.
TEST(NandCrash, ANewNameKilledBetweenItsSlotAndTheIndexIsNotListed) {
    TempDir dir;
    NandFixture nand(dir.Path());
    ASSERT_TRUE(Booted(nand));
    ASSERT_TRUE(nand.Save("Ann", Version(0, 0)));
    const ChildEnd end = RunChild(nand, -1, [](NandFixture& child, int fd) {
        if (!Booted(child)) return static_cast<int>(CHILD_SCREEN);
        Tell(fd, &kReady, 1);
        const std::string fileName = child.helper.GetFilenameFromProfile("Bob");
        const std::string bytes = Version(1, 0);
        RVL_SaveFlow save;
        save.Init(fileName.c_str());
        child.helper.AddData(bytes.data(), bytes.size());
        while (save.Step() && save.iGetState() != NAND_STATE_WRITE_INDEX) {
        }
        raise(SIGKILL);
        return static_cast<int>(CHILD_FAILED);
    });
    ASSERT_EQ(end.status, -SIGKILL);
    EXPECT_EQ(nand.Read("slot_0_1.sav"), Version(1, 0));
    nand.Restart();
    ASSERT_TRUE(Booted(nand));
    std::map<std::string, std::string> profiles = ReadProfiles(nand);
    EXPECT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles["Ann"], Version(0, 0));
    // Saving the name again takes the same entry and lists it.
    ASSERT_TRUE(nand.Save("Bob", Version(1, 1)));
    profiles = ReadProfiles(nand);
    EXPECT_EQ(profiles["Bob"], Version(1, 1));
}

TEST(NandCrash, AFirstStartKilledAtAnyInstantEndsInACleanStart) {
    TempDir dir;
    NandFixture nand(dir.Path());
    auto empty = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) std::filesystem::remove(entry.path());
    };
    const long startMicros = MeasureInChildren(nand, 3, empty, [](NandFixture& child, int) { return Booted(child); });
    ASSERT_GT(startMicros, 0);
    constexpr int kRounds = 16;
    const std::vector<long> delays = KillDelays(startMicros, kRounds, 1161);
    int finished = 0;
    for (int round = 0; round < kRounds; ++round) {
        empty();
        const ChildEnd end = RunChild(nand, delays[round], [](NandFixture& child, int fd) {
            Tell(fd, &kReady, 1);
            if (!Booted(child)) return static_cast<int>(CHILD_SCREEN);
            Tell(fd, &kDone, 1);
            return static_cast<int>(CHILD_OK);
        });
        ASSERT_TRUE(end.status == -SIGKILL || (end.status == CHILD_OK && end.finished))
            << "round " << round << ": the child ended with " << end.status;
        finished += end.finished;
        nand.Restart();
        ASSERT_TRUE(Booted(nand)) << "round " << round << ": the next start showed a screen";
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(nand.Read("slot_0_" + std::to_string(i) + ".sav"), std::string(TEST_SLOT_SIZE, '\0'))
                << "round " << round;
        ASSERT_EQ(nand.Read("index.dat"), NandFixture::IndexImage({})) << "round " << round;
        ASSERT_EQ(nand.Read("banner.bin").size(), 61600u) << "round " << round;
    }
    std::printf("%d first starts killed: %d after they finished\n", kRounds, finished);
    EXPECT_LE(finished, kRounds * 3 / 4);
}

}  // namespace
