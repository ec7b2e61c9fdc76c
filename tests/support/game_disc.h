// A temporary disc for game code that reads files.
#pragma once
#include <string>

#include "tests/support/test_support.h"

// The block the code under test allocates in.
constexpr int TEST_WORK_BLOCK = 4;

// Once per process: the console's memory laid out as start-up does (the test's own allocations
// stay with the host), the scratch block 2 that reallocation uses and the work block, made
// current.
void TestUseGameMemory();

// A disc folder with loose files allowed and an empty archive manager. Each written file is
// indexed at once, and a copy that the archive manager kept of an earlier file of that name is
// forgotten.
class TestDisc {
public:
    TestDisc();
    ~TestDisc();
    TestDisc(const TestDisc&) = delete;
    TestDisc& operator=(const TestDisc&) = delete;

    void Write(const std::string& name, const std::string& bytes);
    const std::string& Path() const { return m_dir.Path(); }

private:
    TempDir m_dir;
};
