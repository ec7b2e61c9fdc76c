// The quick pass of the benchmarks: the test build runs every benchmark program once with
// FC_BENCH_QUICK set in the environment, to see that each still runs cleanly; its figures are not
// read. Benchmarks whose set-up or whose fixed minimum time would take long cut them down then.
#pragma once
#include <cstdlib>

inline bool BenchQuick() {
    static const bool s_quick = std::getenv("FC_BENCH_QUICK") != nullptr;
    return s_quick;
}

// A benchmark's minimum time in seconds, next to nothing in the quick pass.
inline double BenchMinTime(double seconds) { return BenchQuick() ? 1e-6 : seconds; }
