// The control-group texts the rendering threads are sized from: /proc/self/cgroup and a CPU
// quota (cpu.max, or the older quota and period joined).
#include "sdk/host/cores.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_SEEDS(seeds) {
    seeds.AddText("cgroup", "12:memory:/a\n4:cpu,cpuacct:/docker/77\n0::/user.slice/s.scope\n");
    seeds.AddText("cpu.max", "150000 100000\n");
    seeds.AddText("v1", "-1 100000");
}

FUZZ_TARGET(data, size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    HostParseCgroupPaths(text);
    HostQuotaCores(text);
}
