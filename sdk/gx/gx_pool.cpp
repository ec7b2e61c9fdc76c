// The worker pool: the calling thread and up to 63 workers run the parts of a job; the call
// returns when every part is done.
#include "sdk/gx/gx_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "sdk/gx/gx.h"
#include "sdk/gx/gx_raster.h"
#include "sdk/host/options.h"
#include "sdk/os/alloc_scope.h"

namespace gx {
namespace {

class Pool {
public:
    ~Pool() { Stop(); }

    void Resize(int threads) {
        if (threads < 1) threads = 1;
        if (threads == static_cast<int>(m_workers.size()) + 1) return;
        Stop();
        HostAllocScope host;
        m_stop = false;
        for (int i = 1; i < threads; ++i) m_workers.emplace_back([this] { WorkerLoop(); });
    }

    int Threads() const { return static_cast<int>(m_workers.size()) + 1; }

    // Runs fn(i) for i in [0, n) on every thread, the calling one included.
    template <typename Fn>
    void Run(int n, Fn fn) {
        if (m_workers.empty() || n <= 1) {
            for (int i = 0; i < n; ++i) fn(i);
            return;
        }
        Job job{n, [](void* ctx, int i) { (*static_cast<Fn*>(ctx))(i); }, &fn};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_job = job;
            m_next = 0;
            m_busy = static_cast<int>(m_workers.size());
            ++m_generation;
        }
        m_wake.notify_all();
        Work(job);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_busy == 0; });
    }

private:
    struct Job {
        int n;
        void (*call)(void*, int);
        void* ctx;
    };

    void Work(const Job& job) {
        for (;;) {
            const int i = m_next.fetch_add(1);
            if (i >= job.n) break;
            job.call(job.ctx, i);
        }
    }

    void WorkerLoop() {
        u64 seen = 0;
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
                if (m_stop) return;
                seen = m_generation;
                job = m_job;
            }
            Work(job);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (--m_busy == 0) m_done.notify_one();
            }
        }
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_workers) t.join();
        HostAllocScope host;
        m_workers.clear();
    }

    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    Job m_job{};
    std::atomic<int> m_next{0};
    int m_busy = 0;
    u64 m_generation = 0;
    bool m_stop = false;
};

int ResolveThreads(int setting) {
    if (setting < 0) setting = HostGetOptions().threads;
    if (setting <= 0) setting = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(1, std::min(setting, 64));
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
    }
    return *s_holder;
}

}  // namespace

void RunParallel(int n, void (*fn)(void* ctx, int i), void* ctx) {
    if (!GXHostGetPixelWork()) {
        for (int i = 0; i < n; ++i) fn(ctx, i);
        return;
    }
    ThePool().pool.Run(n, [fn, ctx](int i) { fn(ctx, i); });
}

bool PoolIsParallel() { return GXHostGetPixelWork() && ThePool().pool.Threads() >= 2; }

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
