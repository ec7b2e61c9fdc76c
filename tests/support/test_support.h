// Helpers shared by the tests.
#pragma once
#include <string>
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
CommandResult RunCommand(const std::string& command);

std::string ReadFileText(const std::string& path);

// The demo disc, written once per build by `fctool demo-disc`. Read only: a test that changes
// files of the disc works on its own copy (CopyDemoDisc).
const std::string& DemoDiscPath();
// Copies the demo disc into the folder `to` (created if needed); false on failure.
bool CopyDemoDisc(const std::string& to);
