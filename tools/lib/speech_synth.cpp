/*
 * Turns texts into trimmed 16-bit samples by running espeak-ng as a child process and cutting up
 * the WAV files it writes. Speak looks the texts up in the cache first and shares the misses out
 * over a few processes, which speak several lines apiece with a long break between two lines. The
 * recording is cut at the long quiets, and a run whose pieces do not match its line count is
 * spoken again, one line to a process. Version has to answer before the lookup, because its text
 * is part of the cache key. StartRuns only launches; Finished must be called later on a started
 * process, both to reap it and before its WAV file is read.
 */
#include "tools/lib/speech_synth.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tools/lib/build_cache.h"
#include "tools/lib/wav_reader.h"

// POSIX leaves this declaration to the program. Start passes it on, so the child runs in the
// tool's own environment.
extern char** environ;

namespace speech_synth {

namespace {

namespace fs = std::filesystem;

const char kVoice[] = "en-us";
const char kWordsPerMinute[] = "175";
// Has to stay well above kSplitQuiet, which is 22050 * 8 / 10 = 17640 samples or 800 ms; otherwise
// the break between two lines would not part them.
constexpr int kBreakMs = 1500;
// Quiet between two lines of one run: at least this long (a sentence's own pauses are shorter).
constexpr size_t kSplitQuiet = kRate * 8 / 10;
constexpr int kLoud = 400;  // a sample above this is sound
// 441 samples (20 ms) before the first loud sample and 1102 (50 ms) after the last, so that soft
// beginnings and endings below kLoud are not clipped.
constexpr size_t kLead = kRate / 50, kTail = kRate / 20;  // kept around the sound

// Starts the program with the arguments, its output to outFd (-1: nowhere) and its errors
// nowhere; the process id, or -1.
pid_t Start(const std::vector<std::string>& args, int outFd) {
    // The pointers borrow the strings of args, which outlive the spawn call; the list must end in
    // a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so args[0] must be a path. It returns an error number, not
    // -1, on failure.
    if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Blocks until the child ends, retrying when a signal interrupts the wait. A child killed by a
// signal or leaving with a code other than 0 counts as failed.
bool Finished(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program's version line ("" when it does not answer).
std::string Version(const std::string& program) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    const pid_t pid = Start({program, "--version"}, fds[1]);
    // The parent must drop its own write end, or the read below would never see the end of the
    // output.
    close(fds[1]);
    std::string text;
    char buffer[256];
    // The pipe is drained before the wait, so a child cannot hang on a full pipe while the parent
    // waits for it.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    if (pid < 0 || !Finished(pid)) return "";
    return text.substr(0, text.find('\n'));
}

// Makes a text fit for the content of an SSML element. Each source character is looked at once, so
// the ampersands written here are not escaped again; quotes can stay, as the text goes into no
// attribute.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// The stretches of sound separated by at least kSplitQuiet of quiet, each with a little of the
// quiet around it.
std::vector<std::vector<int16_t>> Segments(const std::vector<int16_t>& s) {
    std::vector<std::vector<int16_t>> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::abs(s[i]) <= kLoud) ++i;
        if (i == s.size()) break;
        const size_t first = i;
        size_t last = i;
        // Goes on until kSplitQuiet samples in a row are quiet. A shorter pause is reset by the
        // next loud sample and stays inside the stretch.
        for (size_t quiet = 0; i < s.size() && quiet < kSplitQuiet; ++i) {
            if (std::abs(s[i]) > kLoud) {
                last = i;
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        // Clamped at the start: sound from sample 1000 is cut from 559, sound from sample 300 is
        // cut from 0. Neighbouring stretches cannot overlap, since the 17640 quiet samples between
        // them exceed kLead + kTail = 1543.
        const size_t from = first > kLead ? first - kLead : 0;
        const size_t to = std::min(s.size(), last + 1 + kTail);
        out.emplace_back(s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return out;
}

// One espeak-ng process and the lines it speaks, in order. The pid stays -1 when the start fails
// and must be tested before waiting, because waitpid on -1 waits for any child.
struct Run {
    std::vector<size_t> lines;  // indexes into the texts
    std::string wav;
    pid_t pid = -1;
};

// Voice and speed are part of the key, so that a change of either constant misses the old entries.
std::string CacheKey(const std::string& version, const std::string& text) {
    return version + "|" + kVoice + "|" + kWordsPerMinute + "|" + text;
}

// An empty or odd-sized entry counts as a miss, and out is left alone on a miss. Samples are
// stored low byte first: 34 12 reads as 0x1234.
bool ReadCache(const std::string& dir, const std::string& key, std::vector<int16_t>& out) {
    std::vector<uint8_t> bytes;
    if (!build_cache::Read(dir, key, bytes) || bytes.empty() || bytes.size() % 2) return false;
    out.resize(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return true;
}

// The mirror of ReadCache: -2 is 0xFFFE and is stored as FE FF.
void WriteCache(const std::string& dir, const std::string& key, const std::vector<int16_t>& s) {
    std::vector<uint8_t> bytes;
    for (int16_t v : s) {
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
    build_cache::Write(dir, key, bytes);
}

// An unreadable file or another format gives no samples. Segments then finds no stretch, which
// sends the line to the second try or to the failed list.
std::vector<int16_t> ReadSpoken(const std::string& path) {
    WavSound wav;
    std::string error;
    if (!ReadWavFile(path, wav, error) || wav.channels != 1 || wav.rate != kRate) return {};
    return wav.samples;
}

// Starts the runs, each speaking its lines with a long pause between them.
void StartRuns(const Options& o, const std::vector<std::string>& texts, std::vector<Run>& runs) {
    for (Run& run : runs) {
        std::string ssml = "<speak>";
        for (size_t k = 0; k < run.lines.size(); ++k) {
            // Breaks go only between lines, so n lines have n - 1 breaks and should give n
            // stretches.
            if (k) ssml += "<break time=\"" + std::to_string(kBreakMs) + "ms\"/>";
            ssml += Escape(texts[run.lines[k]]);
        }
        ssml += "</speak>";
        // With -m espeak-ng reads the text as markup, without which the breaks would not work.
        // Nothing waits here, so the runs speak side by side.
        run.pid = Start({o.program, "-v", kVoice, "-s", kWordsPerMinute, "-m", "-w", run.wav, ssml}, -1);
    }
}

}  // namespace

std::string FindEspeak() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty()) continue;
        const std::string candidate = (fs::path(dir) / "espeak-ng").string();
        // access also grants X_OK on a folder that may be entered, hence the second test.
        if (access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate)) return candidate;
    }
    return "";
}

bool Speak(const Options& o, const std::vector<std::string>& texts, std::vector<std::vector<int16_t>>& speech,
           std::vector<size_t>& failed, std::string& error) {
    speech.assign(texts.size(), {});
    failed.clear();
    const std::string version = Version(o.program);
    if (version.empty()) return error = o.program + " does not run", false;
    std::error_code ec;
    std::vector<size_t> pending;
    for (size_t i = 0; i < texts.size(); ++i)
        if (!ReadCache(o.cacheDir, CacheKey(version, texts[i]), speech[i]))
            pending.push_back(i);
    if (pending.empty()) return true;

    std::string work = (fs::temp_directory_path() / "fctool-speech-XXXXXX").string();
    if (!mkdtemp(work.data())) return error = "cannot make a folder for the spoken lines", false;
    // At least one run and no more than there are pending lines, so that no run is left without a
    // line.
    const size_t count = std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(std::max(1, o.runs)), pending.size()));
    std::vector<Run> runs(count);
    // Hands out neighbouring lines in even shares: 10 lines over 4 runs give 3, 2, 3 and 2.
    for (size_t k = 0; k < pending.size(); ++k) runs[k * count / pending.size()].lines.push_back(pending[k]);
    for (size_t r = 0; r < count; ++r) runs[r].wav = work + "/run" + std::to_string(r) + ".wav";
    StartRuns(o, texts, runs);
    // A run whose pauses do not part its lines as many times as it has lines is spoken again line
    // by line.
    std::vector<Run> single;
    for (Run& run : runs) {
        const bool ran = run.pid >= 0 && Finished(run.pid);
        const std::vector<std::vector<int16_t>> parts = ran ? Segments(ReadSpoken(run.wav)) : std::vector<std::vector<int16_t>>();
        // Only equal counts let piece k be taken for line k. With a silent line or a long pause
        // inside one, nothing tells which piece belongs where, so the whole run is repeated.
        if (parts.size() == run.lines.size()) {
            for (size_t k = 0; k < parts.size(); ++k) speech[run.lines[k]] = parts[k];
            continue;
        }
        for (size_t line : run.lines) {
            Run one;
            one.lines = {line};
            one.wav = work + "/line" + std::to_string(line) + ".wav";
            single.push_back(one);
        }
    }
    // Works through the lines in batches of count, waiting for a whole batch before the next
    // starts, which keeps the limit on processes at once.
    for (size_t at = 0; at < single.size(); at += count) {
        std::vector<Run> batch(single.begin() + static_cast<std::ptrdiff_t>(at),
                               single.begin() + static_cast<std::ptrdiff_t>(std::min(single.size(), at + count)));
        StartRuns(o, texts, batch);
        for (Run& run : batch) {
            const bool ran = run.pid >= 0 && Finished(run.pid);
            std::vector<std::vector<int16_t>> parts = ran ? Segments(ReadSpoken(run.wav)) : std::vector<std::vector<int16_t>>();
            // One line alone: everything between its first and last sound.
            if (parts.size() > 1) {
                // The pieces are joined with just their kTail and kLead between them, so a pause
                // of a second inside a line shrinks to about 70 ms.
                for (size_t p = 1; p < parts.size(); ++p) parts[0].insert(parts[0].end(), parts[p].begin(), parts[p].end());
                parts.resize(1);
            }
            if (parts.empty()) failed.push_back(run.lines[0]);
            else speech[run.lines[0]] = parts[0];
        }
    }
    fs::remove_all(work, ec);
    // Failed lines are not cached, so a later call tries them again.
    for (size_t i : pending)
        if (!speech[i].empty()) WriteCache(o.cacheDir, CacheKey(version, texts[i]), speech[i]);
    return true;
}

}  // namespace speech_synth
