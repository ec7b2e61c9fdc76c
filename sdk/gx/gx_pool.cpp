// The worker pool: the calling thread and up to 63 workers run the parts of a job; the call
// returns when every part is done.
//
// Each thread has a share of a job's parts, a range in order (the caller the first), and takes
// its own share's parts first, then what is left of the others' in turn: a thread held up (its
// core taken by another program) keeps only the part it is running. Neighbouring parts tend to
// work on neighbouring data (the vertices a part made ready are those the next job's parts of
// the same range set up; the tiles of one band of the screen, frame after frame), which then
// stays in the cache of the thread that used it last.
//
// A share's claim word holds generation << 32 | its next part; a job is published by one store
// of the job word (its generation) after its shares' words, and threads take parts by
// compare-and-swap on a share's word, so a thread that still holds an older job can never take
// a part of a newer one, and the caller waits for the parts, not for every worker to notice the
// job. Before the caller rewrites the job's fields it closes the finished job's words (a
// generation of their own with no parts left): a worker late for that job may read the next
// job's size, function or context, but then it sees the closed words and takes nothing, where it
// could otherwise take a part beyond the finished job's last one and count it off the next job.
//
// A frame hands the pool a few dozen jobs, most of them a few microseconds to a few hundred
// apart, then nothing until the next frame. An idle worker spins for the next job for up to a
// millisecond, then sleeps: waking a sleeper costs the caller a system call per worker and the
// job the sleeper's start, many times a frame where the workers slept between jobs. The game
// sleeping for real (for the display) puts the spinning workers to sleep at once, so between
// frames they burn nothing. Sleepers wait on a futex of the job's generation; the caller wakes as
// many of them as the job has parts for in one call, and they start together rather than one
// after another.
#include "sdk/gx/gx_pool.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>
#include <vector>

#include "sdk/gx/gx.h"
#include "sdk/gx/gx_raster.h"
#include "sdk/host/cores.h"
#include "sdk/host/options.h"
#include "sdk/host/spin.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os_time.h"

namespace gx {
namespace {

// Sleeps while *word holds `value` (or until a wake-up, or spuriously: callers check again).
void FutexWait(std::atomic<u32>& word, u32 value) {
    static_assert(sizeof(std::atomic<u32>) == sizeof(u32), "a futex is a plain 32-bit word");
    syscall(SYS_futex, reinterpret_cast<u32*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}

// Wakes up to `count` threads sleeping on word.
void FutexWake(std::atomic<u32>& word, int count) {
    syscall(SYS_futex, reinterpret_cast<u32*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

// The caller waits only for the last parts of its own job, which other threads are running.
constexpr int kCallerSpinMicros = 50;
// How long an idle worker spins for the next job before it sleeps (tests may change it).
constexpr int kSpinMicros = 1000;
std::atomic<int> s_spinMicros{kSpinMicros};

// The next part of a closed job's words: beyond any job's parts.
constexpr u64 kClosed = 0xffffffffu;

// Called by the caller between a job's fields and its publication (tests: see PoolSetPublishPause).
std::atomic<void (*)()> s_publishPause{nullptr};

class Pool {
public:
    ~Pool() { Stop(); }

    void Resize(int threads) {
        if (threads < 1) threads = 1;
        if (threads == static_cast<int>(m_workers.size()) + 1) return;
        Stop();
        HostAllocScope host;
        m_stop.store(false);
        m_shares = threads;
        for (int i = 1; i < threads; ++i) m_workers.emplace_back([this, i] { WorkerLoop(i); });
    }

    int Threads() const { return static_cast<int>(m_workers.size()) + 1; }
    int Sleepers() const { return m_sleepers.load(); }
    // Puts the workers spinning for a job to sleep now.
    void Nap() { m_napAt.store(m_job.load() >> 32); }

    // Runs call(ctx, i) for i in [0, n) on every thread, the calling one included.
    void Run(int n, void (*call)(void*, int), void* ctx) {
        if (m_workers.empty() || n <= 1) {
            for (int i = 0; i < n; ++i) call(ctx, i);
            return;
        }
        // The previous job is finished; its words are closed first, and the fields are stored
        // with release, so a worker that reads any of the new ones sees no part of the old job left.
        const u64 closed = (m_job.load(std::memory_order_relaxed) >> 32) + 1, gen = closed + 1;
        m_job.store(closed << 32 | kClosed, std::memory_order_relaxed);
        for (int k = 0; k < m_shares; ++k) m_share[k].claim.store(closed << 32 | kClosed, std::memory_order_relaxed);
        m_call.store(call, std::memory_order_release);
        m_ctx.store(ctx, std::memory_order_release);
        m_parts.store(n, std::memory_order_release);
        m_remaining.store(static_cast<u32>(n), std::memory_order_relaxed);
        for (int k = 0; k < m_shares; ++k) m_share[k].claim.store(gen << 32 | ShareBegin(n, k), std::memory_order_relaxed);
        if (void (*const pause)() = s_publishPause.load(std::memory_order_relaxed)) pause();
        m_job.store(gen << 32);  // publishes the job and its shares' words
        // A sleeper counts itself before it looks at the generation, and the caller stores the
        // generation before it reads the count (both sequentially consistent): either the caller
        // sees the sleeper or the sleeper sees the job.
        m_generation.store(static_cast<u32>(gen));
        if (m_sleepers.load() > 0) FutexWake(m_generation, n - 1);
        Work(gen, n, call, ctx, 0);
        if (HostSpinUntil([this] { return m_remaining.load(std::memory_order_acquire) == 0; }, kCallerSpinMicros)) return;
        // The same handshake for the last part's end.
        m_callerWaiting.store(true);
        for (u32 left; (left = m_remaining.load()) != 0;) FutexWait(m_remaining, left);
        m_callerWaiting.store(false);
    }

private:
    // The first part of share k of a job of n parts (k = m_shares: the end).
    u32 ShareBegin(int n, int k) const { return static_cast<u32>(static_cast<u64>(n) * static_cast<u64>(k) / m_shares); }

    // Takes and runs parts of job `gen` until none is left: share `self`'s, then the others' in turn.
    void Work(u64 gen, int n, void (*call)(void*, int), void* ctx, int self) {
        for (int k = 0; k < m_shares; ++k) {
            const int share = (self + k) % m_shares;
            std::atomic<u64>& claim = m_share[share].claim;
            const u32 end = ShareBegin(n, share + 1);
            u64 word = claim.load(std::memory_order_acquire);
            for (;;) {
                if ((word >> 32) != gen) return;
                const u32 i = static_cast<u32>(word);
                if (i >= end) break;
                if (!claim.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
                call(ctx, static_cast<int>(i));
                if (m_remaining.fetch_sub(1) == 1 && m_callerWaiting.load()) FutexWake(m_remaining, 1);
                word = claim.load(std::memory_order_acquire);
            }
        }
    }

    // Worker `self` (1 up: the caller's share is the first).
    void WorkerLoop(int self) {
        u64 seen = 0;
        for (;;) {
            // A nap asked for since job `seen` was published, with no job after it, ends the spin.
            auto fresh = [&] { return (m_job.load() >> 32) != seen || m_stop.load() || m_napAt.load() == seen; };
            // Yielding: where the machine holds more threads than cores, the game's thread may be
            // the one waiting for this core.
            HostSpinUntil(fresh, s_spinMicros.load(std::memory_order_relaxed), true);
            if ((m_job.load() >> 32) == seen && !m_stop.load()) {
                m_sleepers.fetch_add(1);
                while (m_generation.load() == static_cast<u32>(seen) && !m_stop.load())
                    FutexWait(m_generation, static_cast<u32>(seen));
                m_sleepers.fetch_sub(1);
            }
            if (m_stop.load()) return;
            seen = m_job.load(std::memory_order_acquire) >> 32;
            // These are job `seen`'s fields or a later job's; in the later case its words have been
            // closed before, so Work below takes no part with them.
            const int parts = m_parts.load(std::memory_order_acquire);
            void (*const call)(void*, int) = m_call.load(std::memory_order_acquire);
            void* const ctx = m_ctx.load(std::memory_order_acquire);
            Work(seen, parts, call, ctx, self);
        }
    }

    // A worker about to sleep after the wake-up finds the generation changed; with every worker
    // gone it is the job word's again. The job word is closed: the next workers share parts out
    // over other ranges, in which the last job's shares' words would show parts not taken.
    void Stop() {
        m_stop.store(true);
        m_generation.fetch_add(1);
        FutexWake(m_generation, INT_MAX);
        for (std::thread& t : m_workers) t.join();
        const u64 closed = (m_job.load() >> 32) + 1;
        m_job.store(closed << 32 | kClosed);
        m_generation.store(static_cast<u32>(closed));
        HostAllocScope host;
        m_workers.clear();
    }

    std::vector<std::thread> m_workers;
    struct alignas(64) Share {
        std::atomic<u64> claim{0};  // generation << 32 | the share's next part
    };
    Share m_share[HOST_MAX_THREADS];   // one a thread, each on a cache line of its own
    int m_shares = 1;
    std::atomic<u64> m_job{0};         // generation << 32 (| kClosed while closed)
    std::atomic<u32> m_generation{0};  // the job word's generation, low half: what sleepers wait on
    std::atomic<void (*)(void*, int)> m_call{nullptr};
    std::atomic<void*> m_ctx{nullptr};
    std::atomic<int> m_parts{0};
    std::atomic<u32> m_remaining{0};
    std::atomic<int> m_sleepers{0};
    std::atomic<bool> m_callerWaiting{false};
    std::atomic<bool> m_stop{false};
    std::atomic<u64> m_napAt{~0ull};  // the job word's generation when a nap was last asked for
};

// Unset, a window draws on every core the process may use; a headless run draws few frames, and
// its idle workers would only spin beside the other runs the machine holds (a headless frame's
// jobs are small).
int ResolveThreads(int setting) {
    if (setting < 0) setting = HostGetOptions().threads;
    if (setting <= 0 && HostGetOptions().headless) setting = 1;
    if (setting <= 0) setting = HostUsableCores();
    return std::max(1, std::min(setting, HOST_MAX_THREADS));
}

struct PoolHolder {
    Pool pool;
    int threadSetting = -1;  // -1: from the host options
};

PoolHolder& ThePool() {
    static PoolHolder* s_holder = nullptr;
    if (!s_holder) {
        HostAllocScope host;
        s_holder = new PoolHolder;
        s_holder->pool.Resize(ResolveThreads(s_holder->threadSetting));
        OSHostSetSleepHook(&PoolNap);  // the game waits for the display or a timer
    }
    return *s_holder;
}

// Work too small to share runs on the calling thread: a picture of at most this many pixels (a
// scissor box of 160 x 120) is drawn and copied faster alone than with workers to wake.
constexpr s64 kSmallPicturePixels = 160 * 120;

s64 ScissorPixels() {
    s32 x0, y0, x1, y1;
    if (!ScissorBox(g_regs, x0, y0, x1, y1)) return 0;
    return static_cast<s64>(x1 - x0 + 1) * (y1 - y0 + 1);
}

bool Shared(s64 pixels) { return GXHostGetPixelWork() && pixels > kSmallPicturePixels; }

std::atomic<u32> s_sharedJobs{0};

void RunShared(bool shared, int n, void (*fn)(void* ctx, int i), void* ctx) {
    Pool& pool = ThePool().pool;
    if (!shared || pool.Threads() < 2 || n < 2) {
        for (int i = 0; i < n; ++i) fn(ctx, i);
        return;
    }
    s_sharedJobs.fetch_add(1, std::memory_order_relaxed);
    pool.Run(n, fn, ctx);
}

}  // namespace

void RunParallel(int n, void (*fn)(void* ctx, int i), void* ctx) { RunShared(Shared(ScissorPixels()), n, fn, ctx); }

void RunParallelOver(long long pixels, int n, void (*fn)(void* ctx, int i), void* ctx) {
    RunShared(Shared(pixels), n, fn, ctx);
}

void RunParallelUnboxed(int n, void (*fn)(void* ctx, int i), void* ctx) { RunShared(GXHostGetPixelWork(), n, fn, ctx); }

int PoolThreadsUnboxed() { return GXHostGetPixelWork() ? ThePool().pool.Threads() : 1; }

bool PoolIsParallel() { return PoolThreads() >= 2; }

int PoolThreads() { return PoolThreadsOver(ScissorPixels()); }

int PoolThreadsOver(long long pixels) { return Shared(pixels) ? ThePool().pool.Threads() : 1; }

int PoolSleepingWorkers() { return ThePool().pool.Sleepers(); }

void PoolNap() { ThePool().pool.Nap(); }

void PoolSetSpinMicros(int micros) { s_spinMicros.store(micros > 0 ? micros : kSpinMicros); }

unsigned PoolSharedJobs() { return s_sharedJobs.load(std::memory_order_relaxed); }

void PoolSetPublishPause(void (*pause)()) { s_publishPause.store(pause, std::memory_order_relaxed); }

void ApplyThreadOption() {
    PoolHolder& h = ThePool();
    h.pool.Resize(ResolveThreads(h.threadSetting));
}

}  // namespace gx

void GXHostSetThreads(int threads) {
    gx::PoolHolder& h = gx::ThePool();
    gx::FlushRaster();
    h.threadSetting = threads;
    h.pool.Resize(gx::ResolveThreads(threads));
}

int GXHostGetThreads(void) { return gx::ThePool().pool.Threads(); }
