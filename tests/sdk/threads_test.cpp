// The cores the process may use: its affinity mask and its control group's CPU quota, and the
// rendering threads that follow them unless a number is given.
#include <gtest/gtest.h>
#include <sched.h>

#include <string>
#include <thread>

#include "sdk/gx/gx.h"
#include "sdk/host/cores.h"
#include "sdk/host/options.h"

namespace {

TEST(HostCores, QuotaInWholeCoresRoundedUp) {
    const struct {
        const char* text;
        int cores;
    } cases[] = {
        {"max 100000\n", 0},       {"200000 100000\n", 2}, {"150000 100000", 2},   {"50000 100000", 1},
        {"-1 100000", 0},          {"400000 100000\n", 4}, {"0 100000", 0},        {"100000 0", 0},
        {"", 0},                   {"max", 0},             {"12x 100000", 0},      {"100000 100000 7", 0},
        {"99999999999999999999 1", 0}, {"9223372036854775807 1", 1 << 16},
    };
    for (const auto& c : cases) EXPECT_EQ(HostQuotaCores(c.text), c.cores) << '"' << c.text << '"';
}

TEST(HostCores, ControlGroupOfTheCpuController) {
    const struct {
        const char* text;
        const char* unified;
        const char* cpu;
    } cases[] = {
        {"0::/user.slice/session-2.scope\n", "/user.slice/session-2.scope", ""},
        {"12:memory:/a\n4:cpu,cpuacct:/docker/77\n0::/\n", "/", "/docker/77"},
        {"3:cpuacct,cpu:/b\n", "", "/b"},
        {"2:cpuset:/c\n5:cpuacct:/d\n", "", ""},  // cpuset and cpuacct are not the quota's controller
        {"1:name=systemd:/\n", "", ""},
        {"garbage\n0:/x\n::\n7:cpu:relative\n", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const HostCgroupPaths p = HostParseCgroupPaths(c.text);
        EXPECT_EQ(p.unified, c.unified) << c.text;
        EXPECT_EQ(p.cpu, c.cpu) << c.text;
    }
}

// Runs body on a thread whose affinity is the first `cpus` processors the test may use; threads
// it starts inherit that mask, as the game's do under taskset.
template <typename Body>
void OnCpus(int cpus, Body body) {
    std::thread t([&] {
        cpu_set_t all, some;
        ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
        CPU_ZERO(&some);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        body();
    });
    t.join();
}

TEST(HostCores, FollowTheAffinityMask) {
    const int all = HostUsableCores();
    if (all < 3) GTEST_SKIP() << "needs three cores, has " << all;
    OnCpus(2, [] { EXPECT_EQ(HostUsableCores(), 2); });
    OnCpus(1, [] { EXPECT_EQ(HostUsableCores(), 1); });
}

// In a window the rendering threads are the cores the process may use, unless --threads says.
TEST(HostCores, RenderingThreadsFollowTheCoresUnlessGiven) {
    const int all = HostUsableCores();
    if (all < 3) GTEST_SKIP() << "needs three cores, has " << all;
    HostOptions& o = HostGetOptions();
    const HostOptions saved = o;
    o.headless = false;
    GXHostSetPixelWork(GX_TRUE);
    OnCpus(2, [&] {
        o.threads = 0;
        GXHostSetThreads(0);
        EXPECT_EQ(GXHostGetThreads(), 2);
        o.threads = 5;
        GXHostSetThreads(-1);
        EXPECT_EQ(GXHostGetThreads(), 5);
    });
    o = saved;
    GXHostSetThreads(1);
}

// --threads takes exactly the counts the rendering pool runs: the largest accepted is the one used,
// one more is refused with what is accepted.
TEST(HostCores, TheThreadsAcceptedAreTheThreadsUsed) {
    auto parse = [](const char* value, HostOptions& o, std::string& error) {
        const char* argv[] = {"fitcoach", "--threads", value};
        return HostParseOptions(3, const_cast<char**>(argv), o, error);
    };
    HostOptions parsed;
    std::string error;
    const std::string most = std::to_string(HOST_MAX_THREADS);
    ASSERT_EQ(parse(most.c_str(), parsed, error), HOST_PARSE_OK) << error;
    HostOptions& o = HostGetOptions();
    const HostOptions saved = o;
    o.headless = false;
    o.threads = parsed.threads;
    GXHostSetPixelWork(GX_TRUE);
    GXHostSetThreads(-1);
    EXPECT_EQ(GXHostGetThreads(), parsed.threads);
    o = saved;
    GXHostSetThreads(1);
    const std::string over = std::to_string(HOST_MAX_THREADS + 1);
    EXPECT_EQ(parse(over.c_str(), parsed, error), HOST_PARSE_ERROR);
    EXPECT_EQ(error, "--threads takes a number from 1 to " + most + ", not '" + over + "'");
}

}  // namespace
