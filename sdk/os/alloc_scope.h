// Which allocations go to the game's memory system.
//
// The game routes every operator new to its memory blocks. On the host the same process also
// runs host code (the window, worker threads, the test runner), whose memory must not land in
// a game block that a phase later ends. Only the thread marked as the game thread routes its
// allocations, and host code on that thread opens a HostAllocScope around its own allocations.
#pragma once

#include <memory>

void OSHostSetGameThread(bool isGameThread);
// True on the game thread outside every HostAllocScope.
bool OSHostRoutesGameAllocations();

struct HostAllocScope {
    HostAllocScope();
    ~HostAllocScope();
    HostAllocScope(const HostAllocScope&) = delete;
    HostAllocScope& operator=(const HostAllocScope&) = delete;
};

// The calling thread's own T, made on first use in the host's memory (scratch that a worker
// thread keeps from one job to the next).
template <typename T>
T& HostThreadOwn() {
    static thread_local std::unique_ptr<T> t_own;
    if (!t_own) {
        HostAllocScope host;
        t_own.reset(new T);
    }
    return *t_own;
}
