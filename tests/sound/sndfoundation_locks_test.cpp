// The engine's two re-entrant locks, made once for the process.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "sound/engine/data/sndthread.h"

namespace {

// Long enough for a thread that could take the lock to have taken it.
constexpr auto kWhile = std::chrono::milliseconds(50);

// A thread that takes a lock (API or tool) and tells when it holds it; it quits when told to.
class Holder {
public:
    explicit Holder(bool bTool) : m_bTool(bTool), m_oThread([this] { Run(); }) {}
    ~Holder() {
        Release();
        m_oThread.join();
    }
    bool bHolds() const { return m_bHolds.load(); }
    void WaitUntilHeld() const {
        while (!m_bHolds.load()) std::this_thread::yield();
    }
    void Release() { m_bRelease.store(true); }

private:
    void Run() {
        if (m_bTool)
            EnterCriticalSectionTool_();
        else
            SND_fn_vEnterCriticalSectionThreadSnd_();
        m_bHolds.store(true);
        while (!m_bRelease.load()) std::this_thread::yield();
        if (m_bTool)
            QuitCriticalSectionTool();
        else
            SND_fn_vQuitCriticalSectionThreadSnd();
        m_bHolds.store(false);
    }
    const bool m_bTool;
    std::atomic<bool> m_bHolds{false};
    std::atomic<bool> m_bRelease{false};
    std::thread m_oThread;
};

TEST(SndLocks, TheOwningThreadEntersAgainAndAnotherThreadWaitsForTheLastQuit) {
    for (const bool bTool : {false, true}) {
        SCOPED_TRACE(bTool ? "tool-graph lock" : "API lock");
        auto enter = bTool ? EnterCriticalSectionTool_ : SND_fn_vEnterCriticalSectionThreadSnd_;
        auto quit = bTool ? QuitCriticalSectionTool : SND_fn_vQuitCriticalSectionThreadSnd;
        for (int i = 0; i < 3; ++i) enter();
        Holder other(bTool);
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(kWhile);
            EXPECT_FALSE(other.bHolds()) << "after " << i << " quits";
            quit();
        }
        other.WaitUntilHeld();
    }
}

TEST(SndLocks, TheApiLockThenTheToolLockNestInsideEachOther) {
    {
        SND_CApiLockScope api;
        SND_CToolLockScope tool;
        _Zorv_EnterCriticalSectionThreadSnd();  // the object manager's names lead to the API lock
        _Zorv_QuitCriticalSectionThreadSnd();
    }
    Holder api(false), tool(true);
    api.WaitUntilHeld();
    tool.WaitUntilHeld();
}

TEST(SndLocks, EndingTheLockModuleKeepsALockAnotherThreadHolds) {
    SND_fn_vInitThreadSnd();
    Holder first(false);
    first.WaitUntilHeld();
    SND_fn_vDesInitThreadSnd();
    EXPECT_FALSE(SND_fn_bIsThreadSndInitialised());
    // The next entry starts the module again; it still finds the first thread's lock held.
    Holder second(false);
    for (int i = 0; i < 5000 && !SND_fn_bIsThreadSndInitialised(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(SND_fn_bIsThreadSndInitialised());
    std::this_thread::sleep_for(kWhile);
    EXPECT_FALSE(second.bHolds()) << "a lock made anew would have let it in";
    first.Release();
    second.WaitUntilHeld();
}

}  // namespace
