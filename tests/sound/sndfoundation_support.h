// The sound engine foundation's tests: the debug text recorded (from any thread), the engine
// heap's failures switched off again after each test.
#pragma once
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "foundation/error.h"
#include "sound/engine/data/sndmem.h"

class SndFoundationTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_self = this;
        ERR_SetDebugSink(Sink);
    }
    void TearDown() override {
        ERR_SetDebugSink(nullptr);
        s_self = nullptr;
        ZorvExt::Memory::HostFailAllocationsAfter(-1);
    }
    // The debug text so far, emptied.
    std::string Take() {
        std::lock_guard<std::mutex> lock(s_lock);
        std::string text;
        text.swap(m_trace);
        return text;
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

private:
    static void Sink(const char* text) {
        std::lock_guard<std::mutex> lock(s_lock);
        if (s_self) s_self->m_trace += text;
    }
    static inline std::mutex s_lock;
    static inline SndFoundationTest* s_self = nullptr;
    std::string m_trace;
};
