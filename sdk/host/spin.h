// Short waits by polling, for hand-overs that take less than a sleep and its wake-up.
#pragma once
#include <chrono>
#include <thread>

inline void HostCpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Calls done() until it holds or about `micros` have passed; true when it held. With `yield`
// the thread gives its core to any other thread waiting for it now and then.
template <typename Done>
bool HostSpinUntil(Done&& done, int micros, bool yield = false) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done()) return true;
            HostCpuRelax();
        }
        if (std::chrono::steady_clock::now() >= until) return done();
        if (yield) std::this_thread::yield();
    }
}
