// The memory layer's reports of misuse (a block freed twice, storage used in another application
// context) fail the test that makes them (tests/support/test_main.cpp). A test of those reports
// themselves allows them while an AllowMisuseReports lives.
#pragma once

class AllowMisuseReports {
public:
    AllowMisuseReports();
    ~AllowMisuseReports();
    AllowMisuseReports(const AllowMisuseReports&) = delete;
    AllowMisuseReports& operator=(const AllowMisuseReports&) = delete;
};
