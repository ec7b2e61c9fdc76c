// The graphics library's worker pool: every part of every job runs once, with its own job's
// function and context, while jobs of different sizes follow each other closely, the pool is
// resized between them, and a part or a second thread runs a job of its own; threads held up in
// a part keep back no other part; a small picture's work stays on the calling thread, copies and
// big textures are shared by their own size; idle workers sleep.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "sdk/gx/gx.h"
#include "sdk/gx/gx_pool.h"
#include "sdk/os/os_time.h"
#include "tests/gx/gx_scenes.h"
#include "tests/gx/gx_textures.h"

namespace {

constexpr int kMaxParts = 64;

struct CountJob {
    int n = 0;
    std::atomic<int> hits[kMaxParts] = {};
    std::atomic<int> outside{0};  // parts called with an index beyond the job
};

void CountPart(void* ctx, int i) {
    CountJob& job = *static_cast<CountJob*>(ctx);
    if (i < 0 || i >= job.n) {
        job.outside.fetch_add(1);
        return;
    }
    job.hits[i].fetch_add(1);
}

// Parts of every job, each to be called exactly once.
::testing::AssertionResult RanOnce(const CountJob& job) {
    if (job.outside.load() != 0) return ::testing::AssertionFailure() << job.outside.load() << " parts beyond " << job.n;
    for (int i = 0; i < job.n; ++i)
        if (job.hits[i].load() != 1)
            return ::testing::AssertionFailure() << "part " << i << " of " << job.n << " ran " << job.hits[i].load() << " times";
    return ::testing::AssertionSuccess();
}

// Runs body on a thread of its own; a pool that loses count of a job's parts never returns, so
// after `seconds` the program stops with a message instead of waiting for the test's time-out.
template <typename Body>
void WithinSeconds(int seconds, const std::atomic<int>& progress, Body body) {
    std::packaged_task<void()> task(body);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        std::fprintf(stderr, "the worker pool did not finish job %d in %d s\n", progress.load(), seconds);
        std::abort();
    }
    runner.join();
    done.get();
}

class GxPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        GXHostSetPixelWork(GX_TRUE);
        GXHostSetThreads(8);
    }
    void TearDown() override {
        gx::PoolSetPublishPause(nullptr);
        gx::PoolSetSpinMicros(0);
        OSHostSetFixedStep(false);
        GXSetScissor(0, 0, 640, 480);
        GXHostSetThreads(0);
    }
};

// Holds the caller between a job's fields and its publication for a while, asleep (so that on a
// busy machine the workers run meanwhile): a worker woken late for the job before then reads the
// old job's claim word and the new job's fields, as on a loaded machine where the caller's thread
// is preempted there.
void PublishPause() { std::this_thread::sleep_for(std::chrono::microseconds(20)); }

// Many small jobs, a small one after a large one and back, with the pool resized now and then:
// a worker late for a job must not take a part of it with the next job's size, function or
// context. Every other job is published after a pause that widens that window. The last jobs
// stay alive, so a late call on one of them is counted as well.
TEST_F(GxPoolTest, EveryPartOfManyJobsRunsOnce) {
    constexpr int kJobs = 40000, kKept = 1024;
    std::vector<CountJob> kept(kKept);
    std::atomic<int> job{0};
    // About 4 s under the sanitizers on two cores; only a pool that hangs takes minutes.
    WithinSeconds(120, job, [&] {
        const int sizes[] = {2, kMaxParts, 3, 17, kMaxParts - 1, 5};
        const int threads[] = {8, 3, 8, 2, 5};
        for (int j = 0; j < kJobs; ++j) {
            if (j % 500 == 499) GXHostSetThreads(threads[(j / 500) % 5]);
            CountJob& c = kept[j % kKept];
            if (j >= kKept) {
                ASSERT_TRUE(RanOnce(c)) << "job " << j - kKept << ", looked at again";
            }
            c.n = sizes[j % 6];
            c.outside = 0;
            for (std::atomic<int>& hit : c.hits) hit = 0;
            job = j;
            gx::PoolSetPublishPause(j % 2 ? nullptr : &PublishPause);
            gx::RunParallel(c.n, &CountPart, &c);
            ASSERT_TRUE(RanOnce(c)) << "job " << j;
        }
    });
    for (const CountJob& c : kept) EXPECT_TRUE(RanOnce(c));
}

// A pool resized after a job shares the next jobs' parts out over other ranges: its new workers
// take no part of the job before, all of whose parts ran (from eight threads to fewer, to more,
// and to fewer again).
TEST_F(GxPoolTest, NewWorkersTakeNoPartOfTheJobBefore) {
    for (const int threads : {2, 8, 5}) {
        CountJob c;
        c.n = kMaxParts;
        gx::RunParallel(c.n, &CountPart, &c);
        GXHostSetThreads(threads);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the new workers start
        EXPECT_TRUE(RanOnce(c)) << "resized to " << threads << " threads";
    }
}

struct HeldJob {
    CountJob count;
    bool held[kMaxParts] = {};
    int free = 0;                  // parts that are not held
    std::atomic<int> freeDone{0};
    std::atomic<bool> gaveUp{false};
};

// A held part waits until every free part has run (or gives up after a while).
void HeldPart(void* ctx, int i) {
    HeldJob& job = *static_cast<HeldJob*>(ctx);
    CountPart(&job.count, i);
    if (!job.held[i]) {
        job.freeDone.fetch_add(1);
        return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (job.freeDone.load() < job.free) {
        if (std::chrono::steady_clock::now() > until) {
            job.gaveUp = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// Threads held up in their parts (a core taken by another program) keep back nothing else: the
// free threads take whatever is left of anyone's parts. Four threads, three of them held by parts
// spread over the job, the caller's included; a pool that left each thread its own parts alone
// would wait for the held ones.
TEST_F(GxPoolTest, PartsHeldUpKeepBackNoOtherPart) {
    GXHostSetThreads(4);
    for (const int first : {0, 1, 7}) {
        HeldJob job;
        job.count.n = kMaxParts;
        for (const int i : {first, first + 21, first + 42}) job.held[i] = true;
        job.free = kMaxParts - 3;
        gx::RunParallel(kMaxParts, &HeldPart, &job);
        EXPECT_FALSE(job.gaveUp.load()) << "held parts from " << first;
        EXPECT_TRUE(RanOnce(job.count)) << "held parts from " << first;
    }
}

struct ThreadsJob {
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};  // parts run on another thread
};

void NotePartThread(void* ctx, int) {
    ThreadsJob& job = *static_cast<ThreadsJob*>(ctx);
    if (std::this_thread::get_id() != job.caller) job.elsewhere.fetch_add(1);
    // Long enough for a woken worker to take a part of a shared job.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// The scissor box tells the picture being drawn: up to 160 x 120 pixels the work stays on the
// calling thread, a bigger one is shared by the pool's eight threads.
TEST_F(GxPoolTest, ASmallPicturesWorkRunsOnTheCallingThread) {
    struct Case {
        u32 left, top, width, height;
        int threads;
    };
    const Case cases[] = {
        {0, 0, 80, 60, 1},    {100, 200, 160, 120, 1}, {0, 0, 161, 120, 8},
        {0, 0, 640, 480, 8},  {600, 0, 100, 600, 8},   {0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.left << ", " << c.top);
        GXSetScissor(c.left, c.top, c.width, c.height);
        EXPECT_EQ(gx::PoolThreads(), c.threads);
        EXPECT_EQ(gx::PoolIsParallel(), c.threads > 1);
        ThreadsJob job;
        gx::RunParallel(32, &NotePartThread, &job);
        if (c.threads == 1) {
            EXPECT_EQ(job.elsewhere.load(), 0);
        }
    }
}

// A copy, its clear and a texture's decoding work on a picture of their own: a big one is shared
// even while the scissor box is still a small target's (the frame's display copy after a small
// bake), a small one stays on the calling thread.
TEST_F(GxPoolTest, CopiesAndTexturesAreSharedByTheirOwnSize) {
    std::vector<uint8_t> frame(640 * 480 * 2), texture(GXGetTexBufferSize(640, 480, GX_TF_RGBA8, GX_FALSE, 0));
    std::vector<uint8_t> big(512 * 512, 90);
    struct Case {
        const char* name;
        bool shared;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"display copy", true, [&] {
             GXSetDispCopySrc(0, 0, 640, 480);
             GXSetDispCopyDst(640, 480);
             GXCopyDisp(frame.data(), GX_TRUE);
         }},
        {"texture copy", true, [&] {
             GXSetTexCopySrc(0, 0, 640, 480);
             GXSetTexCopyDst(640, 480, GX_TF_RGBA8, GX_FALSE);
             GXCopyTex(texture.data(), GX_TRUE);
         }},
        {"512 x 512 texture", true, [&] {
             GXTexObj obj;
             gxtest::OneTextureStage(GX_REPLACE);
             gxtest::LoadTexture(obj, big.data(), 512, 512, GX_TF_I8);
             gxtest::TexRect(0, 0, 64, 64, 0, 0, 1, 1);
             GXDrawDone();
         }},
        {"64 x 64 texture copy", false, [&] {
             GXSetTexCopySrc(0, 0, 64, 64);
             GXSetTexCopyDst(64, 64, GX_TF_RGBA8, GX_FALSE);
             GXCopyTex(texture.data(), GX_TRUE);
         }},
    };
    GXHostReset();
    GXHostSetThreads(8);
    gxtest::BaseState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GXSetScissor(0, 0, 64, 64);
        ASSERT_EQ(gx::PoolThreads(), 1);
        const unsigned before = gx::PoolSharedJobs();
        c.run();
        EXPECT_EQ(gx::PoolSharedJobs() > before, c.shared);
    }
}

// A clear of whole rows writes nothing itself and runs on the calling thread; the pixels that do
// not hold its colour and depth yet are written when the EFB is read, shared over the threads
// when they are many (another colour or depth), on the calling thread when few (a tile's row
// poked or drawn into) or none; either way every pixel reads as the clear's.
TEST_F(GxPoolTest, AClearOfRowsLeftAsTheyWereStaysOnTheCallingThread) {
    const GXColor colour{30, 60, 90, 255};
    constexpr u32 kDepth = 0x123456;
    // A display copy without a destination only clears.
    const auto clear = [](GXColor c, u32 z) {
        GXSetCopyClear(c, z);
        GXSetDispCopySrc(0, 0, 640, 480);
        GXSetDispCopyDst(640, 480);
        GXCopyDisp(nullptr, GX_TRUE);
    };
    struct Case {
        const char* what;
        std::function<void()> between;  // after the first clear
        GXColor colour;                  // of the second
        u32 depth, depthAfter;
        bool shared;  // the read after the second clear
    };
    const Case cases[] = {
        {"nothing", [] {}, colour, kDepth, kDepth, false},
        {"nothing, cleared again without depth", [] { GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE); }, colour, 0x000111,
         kDepth, false},
        {"nothing, cleared with another colour", [] {}, GXColor{200, 10, 10, 255}, kDepth, kDepth, true},
        {"nothing, cleared with another depth", [] {}, colour, 0x000111, 0x000111, true},
        {"a pixel poked in the last row", [] { GXPokeARGB(639, 479, 0xFFFFFFFF); }, colour, kDepth, kDepth, false},
        {"a depth poked in the first row", [] { GXPokeZ(0, 0, 5); }, colour, kDepth, kDepth, false},
        {"a rectangle drawn", [] { gxtest::Rect(300, 200, 310, 204, -1, 255, 255, 255); }, colour, kDepth, kDepth,
         false},
        {"the whole picture drawn", [] { gxtest::Rect(0, 0, 640, 480, -1, 255, 255, 255); }, colour, kDepth, kDepth,
         true},
    };
    std::vector<u8> rgba(640 * 480 * 4);
    std::vector<u32> depth(640 * 480);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GXHostReset();
        GXHostSetThreads(8);
        gxtest::BaseState();
        clear(colour, kDepth);
        GXHostReadEfb(0, 0, 1, 1, rgba.data(), depth.data());  // the first clear written out
        c.between();
        GXDrawDone();  // what was drawn, drawn now
        unsigned before = gx::PoolSharedJobs();
        clear(c.colour, c.depth);
        EXPECT_EQ(gx::PoolSharedJobs(), before) << "the clear";
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        before = gx::PoolSharedJobs();
        GXHostReadEfb(0, 0, 640, 480, rgba.data(), depth.data());
        EXPECT_EQ(gx::PoolSharedJobs() > before, c.shared) << "the read";
        for (int i = 0; i < 640 * 480; ++i) {
            ASSERT_TRUE(rgba[4 * i] == c.colour.r && rgba[4 * i + 1] == c.colour.g && rgba[4 * i + 2] == c.colour.b &&
                        depth[i] == c.depthAfter)
                << "pixel (" << i % 640 << ", " << i / 640 << ")";
        }
    }
}

// Idle workers spin for a short while at most, then sleep: after a job, after many, and after the
// pool was resized (its new workers included), every worker is asleep soon; one that spun on
// would take a core from the game while it waits for the display.
TEST_F(GxPoolTest, IdleWorkersFallAsleep) {
    struct Case {
        const char* what;
        int threadsBefore, threads, jobs;
    };
    const Case cases[] = {
        {"one job", 8, 8, 1},
        {"many jobs", 8, 8, 5000},
        {"resized smaller", 8, 3, 10},
        {"resized larger", 3, 6, 10},
        {"resized, no job since", 8, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GXHostSetThreads(c.threadsBefore);
        CountJob warm;
        warm.n = kMaxParts;
        gx::RunParallel(warm.n, &CountPart, &warm);
        GXHostSetThreads(c.threads);
        for (int j = 0; j < c.jobs; ++j) {
            CountJob job;
            job.n = 1 + j % kMaxParts;
            gx::RunParallel(job.n, &CountPart, &job);
            ASSERT_TRUE(RanOnce(job));
        }
        // A window of a fraction of a millisecond each; a worker that never sleeps keeps the
        // count short for good.
        int asleep = 0;
        for (int wait = 0; wait < 2000 && (asleep = gx::PoolSleepingWorkers()) < c.threads - 1; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(asleep, c.threads - 1);
    }
}

// The game sleeping for real (for the display) puts the workers spinning for a job to sleep at
// once; in fixed-step mode the game never sleeps and they spin on. The spin is made far longer than
// the test, so that only the nap can put them to sleep.
TEST_F(GxPoolTest, TheGameSleepingPutsSpinningWorkersToSleep) {
    const struct {
        const char* what;
        bool fixedStep;
        bool asleep;
    } cases[] = {{"real time", false, true}, {"fixed step", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gx::PoolSetSpinMicros(60 * 1000 * 1000);
        GXHostSetThreads(4);  // new workers, which spin for a minute after this job
        CountJob job;
        job.n = kMaxParts;
        gx::RunParallel(job.n, &CountPart, &job);
        ASSERT_TRUE(RanOnce(job));
        OSHostSetFixedStep(c.fixedStep);
        OSHostSleepTicks(OSMicrosecondsToTicks(100));
        // In real time all three are asleep soon (a loaded machine may take a while to run them); in
        // fixed-step mode none is after 200 ms.
        int asleep = 0;
        for (int wait = 0; wait < (c.asleep ? 2000 : 40) && (asleep = gx::PoolSleepingWorkers()) < 3; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(asleep, c.asleep ? 3 : 0);
        // Work after a nap wakes them as before.
        CountJob after;
        after.n = kMaxParts;
        gx::RunParallel(after.n, &CountPart, &after);
        EXPECT_TRUE(RanOnce(after));
        OSHostSetFixedStep(false);
        gx::PoolSetSpinMicros(0);
        GXHostSetThreads(8);
    }
}

}  // namespace
