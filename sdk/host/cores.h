// The processor cores this process may use: the CPUs of its affinity mask (taskset, a
// container's CPU set), fewer when its control group's CPU quota allows less.
#pragma once
#include <string>

// The cores this process may use now, at least 1.
int HostUsableCores();

// Where the process's CPU quota lives, from the text of /proc/self/cgroup: the control group of
// the unified hierarchy ("0::PATH") and that of the older hierarchy holding the cpu controller
// ("N:cpu,cpuacct:PATH"); empty when the text has none.
struct HostCgroupPaths {
    std::string unified;
    std::string cpu;
};
HostCgroupPaths HostParseCgroupPaths(const std::string& text);

// The whole cores a quota of `quota` in every `period` allows, rounded up: from a unified
// hierarchy's cpu.max ("QUOTA PERIOD", "max PERIOD") or the older cpu.cfs_quota_us and
// cpu.cfs_period_us joined by a space ("-1 100000" for none). 0 when there is no limit or the
// text is not one of these.
int HostQuotaCores(const std::string& text);
