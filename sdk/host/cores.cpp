/*
 * Counts the CPUs in the affinity mask, then lowers that count to the tightest control group CPU
 * quota that applies. The quota search reads the process's group paths from /proc/self/cgroup,
 * climbs from each group to its hierarchy's root and keeps the smallest limit found. Zero means
 * "no limit" throughout, so unreadable files and malformed text simply drop out of the comparison.
 * No state is kept, so each call reads the files afresh.
 */
#include "sdk/host/cores.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string ReadSmallFile(const std::string& path) {
    // A short read sets the stream's fail state, but gcount still tells how many bytes arrived;
    // text past 4096 bytes is dropped.
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text;
    char buf[4096];
    in.read(buf, sizeof buf);
    text.assign(buf, static_cast<size_t>(in.gcount()));
    return text;
}

bool ParseWhole(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll reports overflow only through errno and never clears it, so an old error would
    // reject a good number.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || *end) return false;
    out = v;
    return true;
}

// The smallest quota set on `dir` or on a folder above it up to `root` (0: none).
template <typename ReadQuota>
int SmallestQuota(const std::string& root, std::string dir, ReadQuota readQuota) {
    int cores = 0;
    for (;;) {
        // A parent's quota binds its children too: for "/a/b" this reads root/a/b, root/a, then
        // root itself.
        const int here = HostQuotaCores(readQuota(root + dir));
        if (here > 0 && (cores == 0 || here < cores)) cores = here;
        if (dir.empty() || dir == "/") return cores;
        const size_t slash = dir.find_last_of('/');
        dir = slash == std::string::npos || slash == 0 ? std::string() : dir.substr(0, slash);
    }
}

int CgroupQuotaCores() {
    const HostCgroupPaths paths = HostParseCgroupPaths(ReadSmallFile("/proc/self/cgroup"));
    int cores = 0;
    auto take = [&](int c) {
        if (c > 0 && (cores == 0 || c < cores)) cores = c;
    };
    if (!paths.unified.empty())
        take(SmallestQuota("/sys/fs/cgroup", paths.unified,
                           [](const std::string& dir) { return ReadSmallFile(dir + "/cpu.max"); }));
    if (!paths.cpu.empty())
        for (const char* root : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"})
            take(SmallestQuota(root, paths.cpu, [](const std::string& dir) {
                std::string quota = ReadSmallFile(dir + "/cpu.cfs_quota_us"), period = ReadSmallFile(dir + "/cpu.cfs_period_us");
                while (!quota.empty() && (quota.back() == '\n' || quota.back() == ' ')) quota.pop_back();
                // With either file missing the text is empty, which counts as no limit.
                return quota.empty() || period.empty() ? std::string() : quota + " " + period;
            }));
    return cores;
}

}  // namespace

HostCgroupPaths HostParseCgroupPaths(const std::string& text) {
    HostCgroupPaths paths;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string id = line.substr(0, first), controllers = line.substr(first + 1, second - first - 1);
        // Only the first two colons separate fields, so a path may itself contain colons.
        const std::string path = line.substr(second + 1);
        if (path.empty() || path[0] != '/') continue;
        if (id == "0" && controllers.empty()) {
            paths.unified = path;
            continue;
        }
        std::istringstream names(controllers);
        std::string name;
        // Whole names are compared, so "cpuset" and "cpuacct" do not match.
        while (std::getline(names, name, ','))
            if (name == "cpu") paths.cpu = path;
    }
    return paths;
}

int HostQuotaCores(const std::string& text) {
    std::istringstream words(text);
    std::string quotaText, periodText, extra;
    if (!(words >> quotaText >> periodText) || (words >> extra)) return 0;
    long long quota = 0, period = 0;
    if (quotaText == "max" || !ParseWhole(quotaText, quota) || quota <= 0) return 0;
    if (!ParseWhole(periodText, period) || period <= 0) return 0;
    // Rounds up: 150000 in every 100000 gives 1 + 1 = 2 cores.
    const long long cores = quota / period + (quota % period != 0);
    // Capped at 65536 before narrowing, so a huge quota cannot overflow int.
    return static_cast<int>(std::min<long long>(cores, 1 << 16));
}

int HostUsableCores() {
    int cores = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
    if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
    const int quota = CgroupQuotaCores();
    if (quota > 0) cores = std::min(cores, quota);
    // hardware_concurrency may answer 0, which the quota's min would keep.
    return std::max(cores, 1);
}
