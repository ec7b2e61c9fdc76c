/*
 * Gives tests temporary folders, whole-file reads, shell commands with captured output, and runs
 * kept on disk for reuse between test processes. RunCommand sends output into a TempDir and reads
 * it back before the folder goes. RunShared wraps it with a lock and a stamp, replaying the stored
 * result while the stamp matches. Both paths check the output for misuse reports.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "sdk/os/alloc_scope.h"

namespace fs = std::filesystem;

TempDir::TempDir() {
    HostAllocScope host;
    std::string tmpl = (fs::temp_directory_path() / "fitcoach-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer with a closing
    // zero.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* made = mkdtemp(buf.data());
    // A failed creation leaves the path empty, and the destructor then removes nothing.
    m_path = made ? made : "";
}

TempDir::~TempDir() {
    HostAllocScope host;
    // The error code overload keeps a failed removal from throwing out of the destructor.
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

// A file's bytes ("" when it cannot be read): read at once into a string of its size, then
// whatever a file without a known size (a /proc file) still holds.
static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    // Where the position at the end is 0 or -1 the string starts empty, and the append below does
    // the reading.
    std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    // A short read sets the stream's fail state and skips this; a full read, or one of zero bytes,
    // leaves it good and picks up the rest.
    if (in) bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes;
}

CommandResult RunCommand(const std::string& command) {
    HostAllocScope host;
    TempDir tmp;
    std::string outPath = tmp / "out", errPath = tmp / "err";
    // The redirections bind to the last command of the line, so in a pipeline or list the earlier
    // commands' error output is not captured. Input comes from /dev/null, so a program that reads
    // it gets end of file instead of waiting.
    std::string full = command + " >" + outPath + " 2>" + errPath + " </dev/null";
    int raw = std::system(full.c_str());
    // A normal exit keeps its code; death by a signal becomes 128 plus its number, as shells
    // report it, so signal 9 gives 137.
    int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    CommandResult result{status, Slurp(outPath), Slurp(errPath)};
    ExpectNoMisuseReports(result, command);
    return result;
}

void ExpectNoMisuseReports(const CommandResult& result, const std::string& command) {
    // The memory layer's reports of misuse, as a program prints them (a failed check only with
    // --trace), fail the test as they do in the test process.
    static const char* const kMisuse[] = {"MEMMgr: Already freed pointer",
                                          "Dynamic array allocated in a different application context"};
    for (const std::string* text : {&result.out, &result.err})
        for (const char* sz : kMisuse) {
            // Each text is searched for the first occurrence of each message, so repeats add no
            // further failures.
            const size_t at = text->find(sz);
            if (at == std::string::npos) continue;
            const size_t start = text->rfind('\n', at);
            const size_t from = start == std::string::npos ? 0 : start + 1;
            // The whole line around the match is quoted. If no newline follows, the length is huge
            // and substr stops at the end of the text.
            ADD_FAILURE() << "the program reports a memory fault: " << text->substr(from, text->find('\n', at) - from)
                          << "\n(" << command.substr(0, 200) << ")";
        }
}

namespace {

// What decides whether a kept run still stands: the command, its files, the programs it starts and
// the demo disc (its stamp is touched whenever it is written).
std::string RunStamp(const std::string& command, const std::vector<std::pair<std::string, std::string>>& files) {
    std::string stamp = command + "\n";
    for (const auto& f : files) stamp += f.first + "\n" + f.second + "\n";
    for (const std::string& path : {std::string(FC_TEST_FITCOACH), std::string(FC_TEST_FCTOOL), DemoDiscPath() + ".stamp"}) {
        struct stat st {};
        // A file that cannot be examined adds nothing, so its later appearance changes the stamp
        // and forces a new run.
        if (stat(path.c_str(), &st) != 0) continue;
        stamp += path + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                 std::to_string(st.st_mtim.tv_nsec) + "\n";
    }
    return stamp;
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing first brings out write errors that buffering would hide; a failed open also ends up
    // false here.
    return static_cast<bool>(out.flush());
}

}  // namespace

// The key names the folder, the lock and the result files, so two callers using one key with
// different commands or files replace each other's run.
SharedRun RunShared(const std::string& key, const std::vector<std::pair<std::string, std::string>>& files,
                    const std::function<std::string(const std::string& dir)>& command) {
    HostAllocScope host;
    SharedRun run;
    const fs::path root = fs::temp_directory_path() / "fitcoach-shared-runs";
    std::error_code ec;
    fs::create_directories(root, ec);
    run.dir = (root / key).string();
    const std::string line = command(run.dir);
    const std::string stamp = RunStamp(line, files), stampPath = run.dir + ".stamp";

    const int lock = open((root / (key + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // The exclusive lock makes others with the same key wait until the first has finished, after
    // which they find its stamp. If the lock file cannot be opened, the run goes ahead unlocked.
    if (lock >= 0) flock(lock, LOCK_EX);
    // A missing stamp reads as an empty string, which never matches because a stamp holds at least
    // a newline.
    if (Slurp(stampPath) == stamp) {
        run.result.status = std::atoi(Slurp(run.dir + ".status").c_str());
        run.result.out = Slurp(run.dir + ".out");
        run.result.err = Slurp(run.dir + ".err");
        // A replayed run skips RunCommand, so the check is repeated here to fail every test that
        // uses the result.
        ExpectNoMisuseReports(run.result, line);
    } else {
        // The stamp goes first: if the rebuild is interrupted, no old stamp can vouch for
        // half-replaced results.
        fs::remove(stampPath, ec);
        fs::remove_all(run.dir, ec);
        fs::create_directories(run.dir, ec);
        // Names should be plain file names, since WriteWhole creates no folders.
        for (const auto& f : files) WriteWhole(run.dir + "/" + f.first, f.second);
        run.result = RunCommand(line);
        // The stamp last, so that a run cut short is made again.
        if (WriteWhole(run.dir + ".status", std::to_string(run.result.status)) && WriteWhole(run.dir + ".out", run.result.out) &&
            WriteWhole(run.dir + ".err", run.result.err))
            WriteWhole(stampPath, stamp);
    }
    if (lock >= 0) close(lock);  // also releases the lock
    return run;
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
    // Files of the same name are overwritten, but extra files already in the target stay.
    fs::copy(DemoDiscPath(), to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return !ec;
}
