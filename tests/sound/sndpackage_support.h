// The package mode's tests: package files from the writer (tools/lib/sound_package.h) on a test
// disc under the master directory "data/sound/", streams started, the manager ended after each test.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sound/engine/data/sndpackage.h"
#include "sound/engine/data/sndstrmfile.h"
#include "tests/sound/sndproject_support.h"
#include "tests/support/game_disc.h"
#include "tools/lib/sound_package.h"

namespace sp = sound_package;

class SndPackageTest : public SndProjectTest {
protected:
    // The base fixture comes up first. Clearing the static results here keeps one test's callbacks
    // out of the next one's counts.
    void SetUp() override {
        SndProjectTest::SetUp();
        SND_fn_bInitStreamAsyncSnd(4, 0.5f);
        SND_fn_vSetMasterDirectory("data/sound/");
        std::lock_guard<std::mutex> lock(s_lock);
        s_results.clear();
    }
    void TearDown() override {
        // Ended before the base fixture and the streams, so the loader thread is joined before
        // what it works with is taken down.
        SND_PackageManager::DestroyInstance();
        // The switch is static and would outlast a test that set it, making later thread starts
        // fail.
        SND_PackageManager::HostFailThreadStart(false);
        SndProjectTest::TearDown();
        SND_fn_vDesInitStreamAsyncSnd();
    }
    void Put(const std::string& name, const so::Bytes& bytes) {
        disc.Write("data/sound/" + name, std::string(bytes.begin(), bytes.end()));
    }
    // Writes NAME.pk and NAME.lpk.
    void PutPackage(const std::string& name, const sp::Package& common, const sp::Package& localised = sp::Package()) {
        Put(name + ".pk", sp::Write(common));
        // Written even for an empty package: a load needs both files, and a missing .lpk would
        // undo the common one.
        Put(name + ".lpk", sp::Write(localised));
    }
    static SND_PackageManager& Manager() { return *SND_PackageManager::Instance(); }
    // LoadPackageFile on the resolved name.
    static int32_t LoadFile(const std::string& name, SND_PackageManager::IdList& ids, SND_PackageManager::IdList& streamed) {
        char path[256];
        SND_fn_vResolveFileName(name.c_str(), path, sizeof path);
        return Manager().LoadPackageFile(path, ids, streamed);
    }
    // Uses InstanceIfAny so that asking does not create a manager; no manager and an unknown id
    // both give 0.
    static uint32_t LoadCount(uint32_t id) {
        SND_ObjectManagerBase* manager = SND_ObjectManagerBase::InstanceIfAny();
        if (!manager) return 0;
        const SND_ObjectManagerBase::const_iterator it = manager->get(id);
        return it == manager->end() ? 0 : it.GetLoadCount();
    }
    static std::string Failure(const std::string& file, const std::string& reason, uint32_t code = 13) {
        return Report(code, "Problem while opening the package file data/sound/" + file + ".\n" + reason);
    }
    // The callbacks given so far, as (handle, result).
    static void Record(void* handle, int32_t result) {
        {
            std::lock_guard<std::mutex> lock(s_lock);
            s_results.emplace_back(handle, result);
        }
        // Notified after the lock is released, so the woken waiter need not block on it again.
        s_signal.notify_all();
    }
    // The predicate is tested before any wait, so a limit of 0 still succeeds when the results are
    // already in; false means the limit passed.
    static bool WaitForResults(size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
        std::unique_lock<std::mutex> lock(s_lock);
        return s_signal.wait_for(lock, limit, [count] { return s_results.size() >= count; });
    }
    // Returns a copy made under the lock, as the loader thread may append while the test compares.
    static std::vector<std::pair<void*, int32_t>> Results() {
        std::lock_guard<std::mutex> lock(s_lock);
        return s_results;
    }
    // The number only tells requests apart; the pointer must not be dereferenced.
    static void* Handle(uintptr_t n) { return reinterpret_cast<void*>(n); }

    TestDisc disc;
    // Static because Record is passed as a plain function pointer and has no fixture to reach.
    // s_lock guards s_results.
    static inline std::mutex s_lock;
    static inline std::condition_variable s_signal;
    static inline std::vector<std::pair<void*, int32_t>> s_results;
};
