// What a workout frame costs: the reference scene (tools/lib/reference_scene.h) drawn and copied
// out by the software graphics library with one thread and with all threads, and the same frame
// recorded and drawn by Mesa's software OpenGL ES (tests/gx/gx_replay.h). The disc is the demo
// disc written at build time (or the folder FC_DEMO_DISC names). The last line reads
//   reference-scene gx1=X.XXms gxN=Y.YYms threads=N mesa=Z.ZZms ratio=R.RR
// ratio being Mesa's time over the library's with all threads.
//
// The drawn workout frame: the program's own start-up and main loop on a demo disc written into a
// temporary folder, run headless to a frame of the first exercise, then drawn frames (the scene,
// the coach, the HUD's baked picture, the timeline, the virtual screen, particles) with their
// pixel work and display copy timed with one thread and with all threads. The run is a child
// process of this program: its memory is the console's as start-up lays it out, which the tools'
// set-up of the reference scene does not share. The last line reads
//   workout-frame fps1=X.X fpsN=Y.Y threads=N ratio=R.RR ms1=L/M msN=L/M runs=K game1=L/M gameN=L/M
// ratio being the frames per second with all threads over those with one. Each repetition is a
// run of its own; the line reads the median run, and the least and the median frame time (ms).
// The processor time of a frame (all threads) is printed beside it: on a busy machine it tells the
// work apart from the wait. So does the game thread's own processor time a frame (least/median, ms,
// fields game1 and gameN): the serial part and the game thread's share of the parallel one, the
// time a frame takes on an idle machine but for the wait on the last parts of each job.
//
// The headless workout: the whole demo workout run headless on one core, its frames' mean time,
// and that of a drawn frame in a second run (see HeadlessWorkoutChild), again for each repetition.
// The last line reads the median and the least time of the runs:
//   headless-workout seconds=S min=L runs=K cpu=C frames=N skipped=X.XXXms written=Y.YYYms
#include <benchmark/benchmark.h>

#include <sched.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main.h"
#include "bench/bench_quick.h"
#include "menus/menuingame.h"
#include "render/display/dc_ngcgx.h"
#include "sdk/cam/cam_host.h"
#include "sdk/dvd/dvd.h"
#include "sdk/gx/gx.h"
#include "sdk/host/cores.h"
#include "sdk/host/display.h"
#include "sdk/host/png.h"
#include "sdk/nand/nand.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/sc/sc.h"
#include "tests/gx/gx_replay.h"
#include "tools/lib/reference_scene.h"
#include "tools/lib/texture_tool.h"
#include "tools/lib/tool_display.h"
#include "vision/tracker.h"
#include "vision/tracker_script.h"
#include "workout/game.h"
#include "workout/workoutmgr.h"

#if FC_ASAN
// Mesa's drivers keep allocations until the process ends, and the workout child never tears the
// game's memory down.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace {

// The least and the median of a run's figures (the mean of the middle two of an even count).
struct MinMedian {
    double min = -1, median = -1;
};

MinMedian MinAndMedian(std::vector<double> figures) {
    if (figures.empty()) return {};
    std::sort(figures.begin(), figures.end());
    const size_t n = figures.size();
    return {figures.front(), (figures[(n - 1) / 2] + figures[n / 2]) / 2};
}

struct Bench {
    std::unique_ptr<ToolDisplay> display;
    std::unique_ptr<ReferenceScene> scene;
    std::string error;
};

double s_gx1 = -1, s_gxN = -1, s_mesa = -1;
std::string s_mesaWhy = "not run";

bool s_sceneTried = false;

// Built at the first reference-scene case only: the other cases do not pay for its warm-up.
Bench& Scene() {
    static Bench b;
    if (s_sceneTried) return b;
    s_sceneTried = true;
    HostAllocScope host;
    const char* env = std::getenv("FC_DEMO_DISC");
    const std::string disc = env && *env ? env : FC_BENCH_DEMO_DISC;
    b.display = std::make_unique<ToolDisplay>();
    b.display->poDC()->Viewport(0, 0, 640, 480);
    b.display->poDC()->Scissor(0, 0, 640, 480);
    if (!ToolMountTextureDisc(disc, b.error)) {
        b.error = disc + ": " + b.error;
        return b;
    }
    b.scene = std::make_unique<ReferenceScene>();
    if (!b.scene->Build(b.error)) {
        b.scene.reset();
        return b;
    }
    // The quick pass only sees that the cases run: a few frames stand for the warm-up.
    for (int i = 0, n = BenchQuick() ? 4 : REFERENCE_SCENE_WARM_UP; i < n; ++i) b.scene->Frame();
    return b;
}

// One frame drawn and copied out (the copy at the start of the next frame).
void DrawFrame(ReferenceScene& scene) {
    scene.Frame();
    GXDrawDone();
}

void BM_ReferenceSceneGx(benchmark::State& state) {
    Bench& b = Scene();
    if (!b.scene) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    GXHostSetThreads(static_cast<int>(state.range(0)));
    DrawFrame(*b.scene);
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        DrawFrame(*b.scene);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["best_ms"] = best;
    double& kept = state.range(0) == 1 ? s_gx1 : s_gxN;  // the best of every repetition
    kept = kept < 0 ? best : std::min(kept, best);
}
BENCHMARK(BM_ReferenceSceneGx)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2.0));

#if FC_HAVE_EGL
void BM_ReferenceSceneMesa(benchmark::State& state) {
    HostAllocScope host;
    Bench& b = Scene();
    if (!b.scene) {
        s_mesaWhy = b.error;
        state.SkipWithError(b.error.c_str());
        return;
    }
    static gxtest::FrameRecorder rec;
    static std::unique_ptr<gxtest::FrameReplay> gl;
    static bool loaded = false;
    if (!gl) {
        gl = std::make_unique<gxtest::FrameReplay>();
        std::string error;
        if (!gl->Init(error)) {
            s_mesaWhy = "Mesa's OpenGL ES is not available: " + error;
        } else {
            rec.Start();
            DrawFrame(*b.scene);
            rec.Stop();
            if (!gl->Load(rec, error)) s_mesaWhy = error;
            else loaded = true;
        }
    }
    if (!loaded) {
        state.SkipWithError(s_mesaWhy.c_str());
        return;
    }
    std::vector<uint8_t> pixels(640 * 480 * 4);
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        gl->Draw();
        glReadPixels(0, gxtest::FrameReplay::kHeight - 480, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["best_ms"] = best;
    state.counters["triangles"] = static_cast<double>(rec.triangles);
    s_mesa = best;
    if (const char* out = std::getenv("FC_SCENE_BENCH_PNG")) {
        // The Mesa picture beside the library's, for a look.
        const std::vector<uint8_t> rgba = gl->Read(640, 480);
        std::string error;
        HostWritePng(out, rgba.data(), 640, 480, error);
    }
}
BENCHMARK(BM_ReferenceSceneMesa)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2.0));
#else
const bool s_noEgl = (s_mesaWhy = "built without EGL and OpenGL ES", true);
#endif

// ---- The drawn workout frame ----------------------------------------------------------------------

// The disc a child plays: its own copy written by fctool, or in the quick pass the build's demo
// disc as it is.
std::string ChildDisc(const std::string& dir) { return BenchQuick() ? std::string(FC_BENCH_DEMO_DISC) : dir + "/disc"; }

constexpr const char kWorkoutChildArg[] = "--workout-frame-child";
constexpr const char kChildLine[] = "bench-child";
constexpr long kWorkoutMaxFrames = 60 * 120;  // to the first exercise
constexpr int kWorkoutSettleFrames = 90;      // the HUD and the timeline in place
const int kWorkoutRounds = BenchQuick() ? 1 : 3;         // one thread and all threads in turn, so
const int kWorkoutBlockFrames = BenchQuick() ? 2 : 40;   // that both see the same load of the machine

struct WorkoutFigures {
    bool ran = false;
    std::string error;
    double fps1 = -1, fpsN = -1;
    double best1 = -1, bestN = -1;  // the fastest frame, ms
    double cpu1 = -1, cpuN = -1;    // processor time of all threads a frame, ms
    MinMedian game1, gameN;         // the game thread's processor time a frame, ms
    int threads = 0;
    long frame = 0;  // the first timed frame
    std::string exercise;
};

// One child run a repetition: the case with one thread and the case with all threads of the same
// repetition read the same run, in whatever order the cases come.
std::vector<WorkoutFigures> s_workoutRuns;
int s_workoutTaken[2] = {0, 0};  // runs read so far by the one-thread and the all-threads case

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

double CpuSeconds(clockid_t clock) {
    timespec used{};
    clock_gettime(clock, &used);
    return static_cast<double>(used.tv_sec) + used.tv_nsec * 1e-9;
}

double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// The child's one line for the parent; the game's memory is left as it is (the program never
// tears it down either).
[[noreturn]] void ChildDone(const char* line) {
    std::printf("%s %s\n", kChildLine, line);
    std::fflush(stdout);
    std::_Exit(0);
}

[[noreturn]] void ChildFailed(const std::string& error) { ChildDone(("error=" + error).c_str()); }

// The player the camera sees, as in a headless run of the game.
bool UseSyntheticCamera(std::string& error) {
    CAMHostSource source;
    std::vector<std::string> warnings;
    return CAMHostParseSource("synth:follow", source, error) && CAMHostSetSource(source, warnings, error);
}

// A timed drawn frame, in a function of its own (not a tail call) so that a profiler can collect
// these frames alone and frame by frame (callgrind --toggle-collect and --dump-after of
// *TimedWorkoutFrame*).
__attribute__((noinline)) void TimedWorkoutFrame() {
    MAIN_Pass();
    asm volatile("" ::: "memory");
}

// The child: the program as `fitcoach --headless --fixed-step --seed 1 --date 2000-01-01` runs it on
// a 16:9 television, the feel question answered, to the first exercise without pixel work; then
// blocks of drawn frames with one thread and with all threads in turn.
[[noreturn]] void WorkoutFrameChild(const std::string& dir) {
    std::string error;
    SCHostSettings& settings = SCHostGetSettings();
    settings.aspect = SC_ASPECT_RATIO_16x9;
    settings.language = SC_LANG_ENGLISH;
    if (!DVDHostSetRoot(ChildDisc(dir), error) || !NANDHostSetRoot(dir + "/nand", error)) ChildFailed(error);
    static TTrackerScript s_player;
    if (!bParseTrackerScript("answer feel 1 after 1\n", "player", s_player, error)) ChildFailed(error);
    CTracker::HostSetScript(&s_player);
    CMenuInGame::HostSetScript(&s_player);
    OSHostSetFixedStep(true);
    OSHostSetTime(1);
    OSHostSetCalendarBase(2000, 1, 1);
    if (!HostDisplayInit(true, error) || !UseSyntheticCamera(error)) ChildFailed(error);

    // From here on the game's memory is in use: no allocation of the benchmark's own.
    char line[256];
    OSHostSetGameThread(true);
    MAIN_Start();
    GXHostSetPixelWork(GX_FALSE);
    long frame = 0;
    for (; frame < kWorkoutMaxFrames && CGame::m_iState != GS_WORKOUT_EXERCISE; ++frame) MAIN_Pass();
    if (CGame::m_iState != GS_WORKOUT_EXERCISE) {
        std::snprintf(line, sizeof line, "error=no exercise began in %ld frames", frame);
        ChildDone(line);
    }
    for (int i = 0; i < kWorkoutSettleFrames; ++i, ++frame) MAIN_Pass();

    // Drawn from here on; the first frames bake the HUD's and the screen's pictures again.
    GXHostSetPixelWork(GX_TRUE);
    for (int i = 0; i < 4; ++i, ++frame) MAIN_Pass();
    const long first = frame;
    double seconds[2] = {0, 0}, best[2] = {1e30, 1e30}, cpu[2] = {0, 0};
    // The game thread's processor time of each timed frame (no allocation here: fixed arrays).
    static double s_game[2][3 * 40];
    const int gameFrames = std::min<int>(kWorkoutRounds * kWorkoutBlockFrames, 3 * 40);
    int games[2] = {0, 0};
    int allThreads = 0;
    for (int round = 0; round < kWorkoutRounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            GXHostSetThreads(k == 0 ? 1 : 0);
            if (k == 1) allThreads = GXHostGetThreads();
            MAIN_Pass();
            ++frame;
            const double cpu0 = ProcessCpuSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            auto last = t0;
            for (int i = 0; i < kWorkoutBlockFrames; ++i, ++frame) {
                const double game0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
                TimedWorkoutFrame();
                if (games[k] < gameFrames) s_game[k][games[k]++] = 1000 * (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - game0);
                const auto now = std::chrono::steady_clock::now();
                best[k] = std::min(best[k], std::chrono::duration<double, std::milli>(now - last).count());
                last = now;
                if (CGame::m_iState != GS_WORKOUT_EXERCISE) {
                    std::snprintf(line, sizeof line, "error=the first exercise ended at frame %ld, while frames were timed",
                                  frame);
                    ChildDone(line);
                }
            }
            seconds[k] += std::chrono::duration<double>(last - t0).count();
            cpu[k] += ProcessCpuSeconds() - cpu0;
        }
    }
    if (const char* png = std::getenv("FC_WORKOUT_BENCH_PNG")) {
        // The last frame shown, for a look.
        HostAllocScope host;
        if (!HostWriteScreenshot(png, error)) std::fprintf(stderr, "%s: %s\n", png, error.c_str());
    }
    const double frames = static_cast<double>(kWorkoutRounds) * kWorkoutBlockFrames;
    const CExercise* exercise = CWorkoutMgr::poGetCurExercise();
    MinMedian game[2];
    for (int k = 0; k < 2; ++k) {
        std::sort(s_game[k], s_game[k] + games[k]);
        if (games[k] > 0)
            game[k] = {s_game[k][0], games[k] % 2 ? s_game[k][games[k] / 2]
                                                  : (s_game[k][games[k] / 2 - 1] + s_game[k][games[k] / 2]) / 2};
    }
    std::snprintf(line, sizeof line,
                  "fps1=%.3f fpsN=%.3f best1=%.3f bestN=%.3f cpu1=%.3f cpuN=%.3f game1=%.3f/%.3f gameN=%.3f/%.3f "
                  "threads=%d frame=%ld exercise=%s",
                  frames / seconds[0], frames / seconds[1], best[0], best[1], 1000 * cpu[0] / frames,
                  1000 * cpu[1] / frames, game[0].min, game[0].median, game[1].min, game[1].median, allThreads, first,
                  exercise ? exercise->m_szName : "?");
    ChildDone(line);
}

// A child run of this program with arg on the demo disc, written by the tools into a temporary
// folder: its line of figures, or an error.
bool RunChild(const char* arg, std::string& line, std::string& error) {
    HostAllocScope host;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        error = "this program's path is unknown: " + ec.message();
        return false;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/fc-workout-bench-XXXXXX";
    if (!mkdtemp(dir.data())) {
        error = dir + ": " + std::strerror(errno);
        return false;
    }
    fs::create_directories(fs::path(dir) / "nand", ec);
    const std::string write = Quoted(FC_BENCH_FCTOOL) + " demo-disc " + Quoted(dir + "/disc") + " >/dev/null";
    if (!BenchQuick() && std::system(write.c_str()) != 0) {
        error = "the demo disc could not be written into " + dir;
    } else if (FILE* child = popen((Quoted(self.string()) + " " + arg + " " + Quoted(dir)).c_str(), "r")) {
        std::string out;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, child)) out += buffer;
        const int status = pclose(child);
        const size_t at = out.rfind(std::string(kChildLine) + " ");
        line = at == std::string::npos ? "" : out.substr(at + std::strlen(kChildLine) + 1);
        line = line.substr(0, line.find('\n'));
        if (line.rfind("error=", 0) == 0) {
            error = line.substr(6);
        } else if (line.empty()) {
            error = WIFEXITED(status) ? "the run stopped without figures (exit status " +
                                            std::to_string(WEXITSTATUS(status)) + ")"
                                      : "the run stopped without figures (signal " +
                                            std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0) + ")";
        }
    } else {
        error = std::string("the run could not be started: ") + std::strerror(errno);
    }
    fs::remove_all(dir, ec);
    return error.empty();
}

// The drawn workout frame's child run for a case's next repetition (allThreads: the case with all
// threads), run when no earlier case of that repetition ran it.
const WorkoutFigures& WorkoutFrame(bool allThreads) {
    // The quick pass only sees that the cases run: one run serves every repetition.
    const size_t index = BenchQuick() ? 0 : static_cast<size_t>(s_workoutTaken[allThreads]++);
    while (s_workoutRuns.size() <= index) s_workoutRuns.emplace_back();
    WorkoutFigures& f = s_workoutRuns[index];
    if (f.ran) return f;
    f.ran = true;
    std::string line;
    if (!RunChild(kWorkoutChildArg, line, f.error)) return f;
    char exercise[128] = "";
    if (std::sscanf(line.c_str(),
                    "fps1=%lf fpsN=%lf best1=%lf bestN=%lf cpu1=%lf cpuN=%lf game1=%lf/%lf gameN=%lf/%lf threads=%d "
                    "frame=%ld exercise=%127[^\n]",
                    &f.fps1, &f.fpsN, &f.best1, &f.bestN, &f.cpu1, &f.cpuN, &f.game1.min, &f.game1.median, &f.gameN.min,
                    &f.gameN.median, &f.threads, &f.frame, exercise) == 13)
        f.exercise = exercise;
    else
        f.error = "the workout run's figures do not read: " + line;
    return f;
}

// ---- The headless workout ---------------------------------------------------------------------------

// The whole demo workout as `fitcoach --headless --fixed-step --seed 1 --date 2026-12-12` runs it with
// nobody in front of the camera, on one core with one thread: from start-up to the menus, no frame
// written. A second run of the same start draws a block of frames in the first exercise. The last
// line reads
//   headless-workout seconds=S min=L runs=K cpu=C frames=N skipped=X.XXXms written=Y.YYYms
// seconds of the clock and of the processor for the whole workout (the two differ on a busy
// machine), skipped being the mean time of its frames, whose pictures nobody wants, and written
// the mean time of a drawn frame of the second run.
constexpr const char kHeadlessChildArg[] = "--headless-workout-child";
constexpr const char kWrittenChildArg[] = "--headless-written-child";
constexpr long kHeadlessMaxFrames = 70000;
constexpr int kHeadlessSettleFrames = 90;    // into the first exercise before the drawn block
constexpr int kHeadlessBakeFrames = 4;       // the first drawn frames bake their pictures again
constexpr int kHeadlessWrittenFrames = 120;  // timed drawn frames

struct HeadlessFigures {
    bool ran = false;
    std::string error;
    double seconds = -1, cpu = -1, skipped = -1, written = -1;  // the whole run; mean frames, ms
    long frames = 0;
};

std::vector<HeadlessFigures> s_headlessRuns;  // one a repetition

// The workout to the menus (written false), or to the end of the drawn block in the first
// exercise (written true).
[[noreturn]] void HeadlessWorkoutChild(const std::string& dir, bool written) {
    std::string error;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &allowed)) continue;
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof one, &one);
            break;
        }
    }
    if (!DVDHostSetRoot(ChildDisc(dir), error) || !NANDHostSetRoot(dir + "/nand", error)) ChildFailed(error);
    OSHostSetFixedStep(true);
    OSHostSetTime(1);
    OSHostSetCalendarBase(2026, 12, 12);
    if (!HostDisplayInit(true, error) || !UseSyntheticCamera(error)) ChildFailed(error);
    GXHostSetThreads(1);

    char line[256];
    const auto start = std::chrono::steady_clock::now();
    OSHostSetGameThread(true);
    MAIN_Start();
    GXHostSetPixelWork(GX_FALSE);
    if (written) {
        long frame = 0, exercise = 0;  // exercise: frames of the first exercise so far
        for (; frame < kHeadlessMaxFrames && exercise < kHeadlessSettleFrames; ++frame) {
            MAIN_Pass();
            if (CGame::m_iState == GS_WORKOUT_EXERCISE) ++exercise;
        }
        if (exercise < kHeadlessSettleFrames) {
            std::snprintf(line, sizeof line, "error=no exercise began in %ld frames", frame);
            ChildDone(line);
        }
        GXHostSetPixelWork(GX_TRUE);
        for (int i = 0; i < kHeadlessBakeFrames; ++i) MAIN_Pass();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kHeadlessWrittenFrames; ++i) MAIN_Pass();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (CGame::m_iState != GS_WORKOUT_EXERCISE) ChildFailed("the first exercise ended while frames were drawn");
        std::snprintf(line, sizeof line, "written=%.4f", ms / kHeadlessWrittenFrames);
        ChildDone(line);
    }
    bool begun = false;
    long frame = 0;
    double skipped = 0;  // the frames' own time, ms
    for (; frame < kHeadlessMaxFrames; ++frame) {
        const auto t0 = std::chrono::steady_clock::now();
        MAIN_Pass();
        skipped += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (CGame::m_iState > GS_MENUS) begun = true;
        else if (begun) break;  // back to the menus
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    if (!begun || CGame::m_iState != GS_MENUS) {
        std::snprintf(line, sizeof line, "error=the workout did not end at the menus in %ld frames", frame);
        ChildDone(line);
    }
    std::snprintf(line, sizeof line, "seconds=%.3f cpu=%.3f frames=%ld skipped=%.4f", seconds,
                  static_cast<double>(used.tv_sec) + used.tv_nsec * 1e-9, frame + 1,
                  skipped / static_cast<double>(frame + 1));
    ChildDone(line);
}

// A new pair of child runs (in the quick pass, the first pair again).
const HeadlessFigures& HeadlessWorkout() {
    if (BenchQuick() && !s_headlessRuns.empty()) return s_headlessRuns.front();
    s_headlessRuns.emplace_back();
    HeadlessFigures& f = s_headlessRuns.back();
    f.ran = true;
    std::string line;
    if (!RunChild(kHeadlessChildArg, line, f.error)) return f;
    if (std::sscanf(line.c_str(), "seconds=%lf cpu=%lf frames=%ld skipped=%lf", &f.seconds, &f.cpu, &f.frames,
                    &f.skipped) != 4) {
        f.error = "the headless run's figures do not read: " + line;
        return f;
    }
    if (!RunChild(kWrittenChildArg, line, f.error)) return f;
    if (std::sscanf(line.c_str(), "written=%lf", &f.written) != 1)
        f.error = "the drawn run's figures do not read: " + line;
    return f;
}

// The whole headless workout, once.
void BM_HeadlessWorkout(benchmark::State& state) {
    const HeadlessFigures& f = HeadlessWorkout();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    for (auto _ : state) state.SetIterationTime(f.seconds);
    state.counters["cpu_s"] = f.cpu;
    state.counters["frames"] = static_cast<double>(f.frames);
    state.counters["skipped_ms"] = f.skipped;
    state.counters["written_ms"] = f.written;
}
BENCHMARK(BM_HeadlessWorkout)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void PrintHeadlessWorkout() {
    std::vector<double> seconds, cpu, skipped, written;
    long frames = 0;
    for (const HeadlessFigures& f : s_headlessRuns) {
        if (!f.error.empty()) {
            std::printf("headless workout: %s\n", f.error.c_str());
            continue;
        }
        seconds.push_back(f.seconds);
        cpu.push_back(f.cpu);
        skipped.push_back(f.skipped);
        written.push_back(f.written);
        frames = f.frames;
    }
    if (s_headlessRuns.empty()) std::printf("headless workout: not run\n");
    if (seconds.empty()) {
        std::printf("headless-workout seconds=none min=none runs=0 cpu=none frames=none skipped=none written=none\n");
        return;
    }
    std::printf("headless workout: the whole demo workout on one core to the menus (target: 30 s); a frame "
                "nobody writes against one drawn (%d frames of the first exercise, in a second run); the median "
                "of %zu runs, the whole run's least time beside it\n",
                kHeadlessWrittenFrames, seconds.size());
    std::printf("headless-workout seconds=%.1f min=%.1f runs=%zu cpu=%.1f frames=%ld skipped=%.3fms written=%.3fms\n",
                MinAndMedian(seconds).median, MinAndMedian(seconds).min, seconds.size(), MinAndMedian(cpu).median,
                frames, MinAndMedian(skipped).median, MinAndMedian(written).median);
}

// Time per drawn frame, with one thread (1) and with all threads (0).
void BM_WorkoutFrame(benchmark::State& state) {
    const WorkoutFigures& f = WorkoutFrame(state.range(0) != 1);
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    const double fps = state.range(0) == 1 ? f.fps1 : f.fpsN;
    for (auto _ : state) state.SetIterationTime(1.0 / fps);
    state.counters["fps"] = fps;
    state.counters["best_ms"] = state.range(0) == 1 ? f.best1 : f.bestN;
    state.counters["cpu_ms"] = state.range(0) == 1 ? f.cpu1 : f.cpuN;
    state.counters["game_ms"] = state.range(0) == 1 ? f.game1.median : f.gameN.median;
    state.counters["threads"] = state.range(0) == 1 ? 1 : f.threads;
}
BENCHMARK(BM_WorkoutFrame)->Arg(1)->Arg(0)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintWorkoutFrame() {
    std::vector<double> ms1, msN, ratios, gameMin1, gameMinN, gameMed1, gameMedN;
    int threads = HostUsableCores();
    for (const WorkoutFigures& f : s_workoutRuns) {
        if (!f.error.empty()) {
            std::printf("workout frame: %s\n", f.error.c_str());
            continue;
        }
        std::printf("workout frame: exercise \"%s\" from frame %ld, %d drawn frames each way in %d blocks taken in "
                    "turn (frames per second over all of them); best frame %.2fms with one thread, %.2fms with all; "
                    "processor time of all threads %.2fms a frame with one thread, %.2fms with all; the game thread's "
                    "%.2f/%.2fms (least/median) with one, %.2f/%.2fms with all\n",
                    f.exercise.c_str(), f.frame, kWorkoutRounds * kWorkoutBlockFrames, kWorkoutRounds, f.best1, f.bestN,
                    f.cpu1, f.cpuN, f.game1.min, f.game1.median, f.gameN.min, f.gameN.median);
        gameMin1.push_back(f.game1.min);
        gameMinN.push_back(f.gameN.min);
        gameMed1.push_back(f.game1.median);
        gameMedN.push_back(f.gameN.median);
        ms1.push_back(1000 / f.fps1);
        msN.push_back(1000 / f.fpsN);
        ratios.push_back(f.fpsN / f.fps1);
        threads = f.threads;
    }
    if (s_workoutRuns.empty()) std::printf("workout frame: not run\n");
    if (ms1.empty()) {
        std::printf("workout-frame fps1=none fpsN=none threads=%d ratio=none ms1=none msN=none runs=0 game1=none "
                    "gameN=none\n",
                    threads);
        return;
    }
    // The median run's figures; ratio is the median of each run's own; the game thread's least of
    // all runs and median of the runs' medians.
    const MinMedian one = MinAndMedian(ms1), all = MinAndMedian(msN);
    std::printf("workout-frame fps1=%.1f fpsN=%.1f threads=%d ratio=%.2f ms1=%.2f/%.2f msN=%.2f/%.2f runs=%zu "
                "game1=%.2f/%.2f gameN=%.2f/%.2f\n",
                1000 / one.median, 1000 / all.median, threads, MinAndMedian(ratios).median, one.min, one.median,
                all.min, all.median, ms1.size(), MinAndMedian(gameMin1).min, MinAndMedian(gameMed1).median,
                MinAndMedian(gameMinN).min, MinAndMedian(gameMedN).median);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kWorkoutChildArg) == 0) WorkoutFrameChild(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], kHeadlessChildArg) == 0) HeadlessWorkoutChild(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], kWrittenChildArg) == 0) HeadlessWorkoutChild(argv[2], true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (s_sceneTried && Scene().scene)
        std::printf("\nreference scene: %d coach triangles, %d live particles (times are the best frame)\n",
                    Scene().scene->CoachTriangles(), Scene().scene->LiveParticles());
    const int threads = HostUsableCores();
    char gx1[32] = "none", gxN[32] = "none", mesa[32] = "none", ratio[32] = "none";
    if (s_gx1 > 0) std::snprintf(gx1, sizeof gx1, "%.2fms", s_gx1);
    if (s_gxN > 0) std::snprintf(gxN, sizeof gxN, "%.2fms", s_gxN);
    if (s_mesa > 0) std::snprintf(mesa, sizeof mesa, "%.2fms", s_mesa);
    if (s_mesa > 0 && s_gxN > 0) std::snprintf(ratio, sizeof ratio, "%.2f", s_mesa / s_gxN);
    if (s_mesa <= 0) std::printf("no Mesa figure: %s\n", s_mesaWhy.c_str());
    std::printf("reference-scene gx1=%s gxN=%s threads=%d mesa=%s ratio=%s\n", gx1, gxN, threads, mesa, ratio);
    PrintWorkoutFrame();
    PrintHeadlessWorkout();
    return 0;
}
