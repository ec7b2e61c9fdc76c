#include "tests/support/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sdk/os/alloc_scope.h"

namespace fs = std::filesystem;

TempDir::TempDir() {
    HostAllocScope host;
    std::string tmpl = (fs::temp_directory_path() / "fitcoach-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* made = mkdtemp(buf.data());
    m_path = made ? made : "";
}

TempDir::~TempDir() {
    HostAllocScope host;
    std::error_code ec;
    if (!m_path.empty()) fs::remove_all(m_path, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
    HostAllocScope host;
    fs::path p = fs::path(m_path) / name;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

CommandResult RunCommand(const std::string& command) {
    HostAllocScope host;
    TempDir tmp;
    std::string outPath = tmp / "out", errPath = tmp / "err";
    std::string full = command + " >" + outPath + " 2>" + errPath + " </dev/null";
    int raw = std::system(full.c_str());
    int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    return {status, Slurp(outPath), Slurp(errPath)};
}

std::string ReadFileText(const std::string& path) {
    HostAllocScope host;
    return Slurp(path);
}

const std::string& DemoDiscPath() {
    static const std::string s_path = FC_DEMO_DISC;
    return s_path;
}

bool CopyDemoDisc(const std::string& to) {
    HostAllocScope host;
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) return false;
    fs::copy(DemoDiscPath(), to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return !ec;
}
