// The tests' main: GoogleTest's, with the memory layer's reports of misuse failing the test that
// makes them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/report_hook.h"
#include "tests/support/misuse_reports.h"

namespace {

// The texts of faults that the memory layer reports and goes on from.
const char* const kMisuse[] = {"MEMMgr: Already freed pointer",
                               "Dynamic array allocated in a different application context"};

std::atomic<int> s_allowed{0};

void FailOnMisuse(const char* szKind, const char* szMessage) {
    if (s_allowed.load() > 0) return;
    for (const char* sz : kMisuse) {
        if (std::strncmp(szMessage, sz, std::strlen(sz)) != 0) continue;
        // Outside a test (static objects going at the exit) the program fails instead.
        if (!::testing::UnitTest::GetInstance()->current_test_info()) {
            std::fprintf(stderr, "the memory layer reports a fault outside the tests (%s): %s\n", szKind, szMessage);
            std::_Exit(1);
        }
        ADD_FAILURE() << "the memory layer reports a fault (" << szKind << "): " << szMessage;
    }
}

}  // namespace

AllowMisuseReports::AllowMisuseReports() { s_allowed.fetch_add(1); }
AllowMisuseReports::~AllowMisuseReports() { s_allowed.fetch_sub(1); }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ERR_SetReportHook(FailOnMisuse);
    return RUN_ALL_TESTS();
}
