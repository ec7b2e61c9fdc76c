// Helpers shared by the tests.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    // Writes a file below the folder, creating its parent folders.
    void Write(const std::string& name, const std::string& bytes) const;

private:
    std::string m_path;
};

// Runs a shell command; returns its exit status and what it wrote to stdout and stderr.
struct CommandResult {
    int status;
    std::string out;
    std::string err;
};
// A program's output holding one of the memory layer's reports of misuse ("Already freed pointer",
// a dynamic array used in another application context) fails the test, as in the test process.
CommandResult RunCommand(const std::string& command);
void ExpectNoMisuseReports(const CommandResult& result, const std::string& command);

std::string ReadFileText(const std::string& path);

// A command run once for every test that names the same key, within one run of the tests: the
// first caller writes `files` (name, bytes) into a folder kept below the tests' temporary folder and
// runs the command there under a lock; later callers, in this process or another, read what it
// wrote. `command` gets that folder. The run is made again when the command, the files, the
// programs or the demo disc change.
struct SharedRun {
    CommandResult result;
    std::string dir;
    std::string operator/(const std::string& name) const { return dir + "/" + name; }
};
SharedRun RunShared(const std::string& key, const std::vector<std::pair<std::string, std::string>>& files,
                    const std::function<std::string(const std::string& dir)>& command);

// The demo disc, written once per build by `fctool demo-disc`. Read only: a test that changes
// files of the disc works on its own copy (CopyDemoDisc).
const std::string& DemoDiscPath();
// Copies the demo disc into the folder `to` (created if needed); false on failure.
bool CopyDemoDisc(const std::string& to);
