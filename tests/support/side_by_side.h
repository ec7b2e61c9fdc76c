// Independent commands run side by side: a test that starts a tool many times waits for about the
// longest few of its runs rather than for their sum.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

// Runs each command as RunCommand does, at most `width` at a time; the results in the commands'
// order.
inline std::vector<CommandResult> RunSideBySide(const std::vector<std::string>& commands, unsigned width = 4) {
    std::vector<CommandResult> results(commands.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < width && i < commands.size(); ++i)
        workers.emplace_back([&] {
            for (size_t at; (at = next++) < commands.size();) results[at] = RunCommand(commands[at]);
        });
    for (std::thread& worker : workers) worker.join();
    return results;
}
