// The public handle under the engine API lock: each of its operations waits while another thread
// holds the lock, and threads that copy and drop handles at once keep the counts exact.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "sound/engine/data/sndthread.h"
#include "tests/sound/sndobjects_support.h"

namespace sndobjects_locks_test {

namespace {

using SndObjectLocks = SndObjectsTest;

constexpr uint32_t kEvent = 0x10000001u;
// Long enough for a thread that could go on to have done so.
constexpr auto kWhile = std::chrono::milliseconds(50);

// Runs each operation on a second thread while a first one holds the lock, then checks the count
// the operation left.
TEST_F(SndObjectLocks, EveryHandleOperationWaitsForTheApiLockAnotherThreadHolds) {
    SNDObjectHandle oEvent;
    {
        // The scope ends before the cases run: the holder threads could never take the lock if
        // this thread kept it. Handle operations inside such a scope show that one thread may take
        // the lock again.
        SND_CApiLockScope oLock;
        oEvent = SNDObjectHandle(Manager().GetObjectHandle(kEvent));
    }
    // Raw storage lets construction and destruction run as cases of their own.
    alignas(SNDObjectHandle) unsigned char aucSlot[sizeof(SNDObjectHandle)];
    SNDObjectHandle* poSlot = nullptr;
    SNDObjectHandle::EventReference oReference;
    // The cases share the slot and the reference, so their order matters. Each count includes what
    // earlier cases left: the copy makes 2, the empty assignment brings it back to 1.
    const struct {
        const char* what;
        std::function<void()> run;
        uint32_t refsAfter;
    } cases[] = {
        {"copy", [&] { poSlot = new (aucSlot) SNDObjectHandle(oEvent); }, 2},
        {"assignment", [&] { *poSlot = SNDObjectHandle(); }, 1},
        {"assignment of an event", [&] { *poSlot = oEvent; }, 2},
        {"destruction", [&] { poSlot->~SNDObjectHandle(); }, 1},
        {"conversion to an event reference", [&] { oReference = oEvent; }, 2},
        {"construction from an event reference", [&] { poSlot = new (aucSlot) SNDObjectHandle(oReference); }, 3},
        {"default construction", [&] { SNDObjectHandle oEmpty; }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> bHeld{false}, bRelease{false}, bDone{false};
        std::thread oHolder([&] {
            SND_CApiLockScope oLock;
            bHeld = true;
            while (!bRelease) std::this_thread::yield();
        });
        while (!bHeld) std::this_thread::yield();
        std::thread oUser([&] {
            c.run();
            bDone = true;
        });
        // A slow machine can only make the next check miss an early finish, never fail wrongly.
        std::this_thread::sleep_for(kWhile);
        EXPECT_FALSE(bDone) << "went on under another thread's lock";
        // Must come before the joins, since both threads wait for it.
        bRelease = true;
        oHolder.join();
        oUser.join();
        EXPECT_TRUE(bDone);
        SND_CApiLockScope oLock;
        EXPECT_EQ(Entry(kEvent)->GetRefCount(), c.refsAfter);
    }
    SND_CApiLockScope oLock;
    // Ends the object built by placement new, which nothing else destroys.
    poSlot->~SNDObjectHandle();
    oReference = SNDObjectHandle::EventReference::NullRef();
    EXPECT_EQ(Entry(kEvent)->GetRefCount(), 1u);
    EXPECT_EQ(Take(), "");
}

TEST_F(SndObjectLocks, ThreadsCopyingAndDroppingOneHandleAtOnceKeepItsCountExact) {
    SNDObjectHandle oEvent;
    {
        SND_CApiLockScope oLock;
        oEvent = SNDObjectHandle(Manager().LoadObject(kEvent, nullptr, 0));
    }
    std::vector<std::thread> oThreads;
    for (int t = 0; t < 4; ++t)
        oThreads.emplace_back([&] {
            // Each thread has its own copies; what they share is the source handle and its entry's
            // counts.
            std::vector<SNDObjectHandle> oCopies;
            for (int i = 0; i < 2000; ++i) {
                oCopies.push_back(oEvent);
                // Mixes single drops with whole clears, so additions and releases from four
                // threads interleave.
                if (i % 3 == 0) oCopies.pop_back();
                if (oCopies.size() > 50) oCopies.clear();
            }
        });
    for (std::thread& o : oThreads) o.join();
    SND_CApiLockScope oLock;
    // The joined threads have destroyed their vectors, so only oEvent's reference remains.
    EXPECT_EQ(Entry(kEvent)->GetRefCount(), 1u);
    EXPECT_EQ(Entry(kEvent)->GetLoadCount(), 1u);
    EXPECT_EQ(Take(), "");
}

}  // namespace

}  // namespace sndobjects_locks_test
