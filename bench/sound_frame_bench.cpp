// A busy frame of sound through the front end, on the demo disc the build writes: a song (Ogg
// Vorbis, mixed by the engine's tools) and a coach line (IMA ADPCM) playing, each started again
// when it ends, and five effects (the mixer's voices) played and stopped, then CSndSys::Update
// and the video retrace, at which the render thread and the host's mixer make the frame's sound.
// Counters: "frame_share" = the front end's calls on the main thread over the 16.7 ms of a
// frame, "frame_share_with_mix" = the processor time of the whole frame (every thread, the
// mixing included) over the same; both in processor time, since the machine may be busy.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>

#include "bench/bench_quick.h"
#include "foundation/pakfile.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os_thread.h"
#include "sdk/os/os_time.h"
#include "sdk/vi/vi.h"
#include "sound/engine/runtime/sndasso.h"
#include "sound/game/sndmixer.h"
#include "sound/game/sndsys.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/tool_disc.h"

namespace {

constexpr int kSoundBlock = 19;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kMusicLine = 7, kVoiceLine = 1, kEffectLine = 3;
const char* const kEffects[] = {"FB_Countdown", "FB_negative", "FB_positive", "FB_streak_01", "FB_streak_02"};

double Seconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The demo disc's sound started as the workout phase starts it, the song, the line and the
// effects loaded.
struct Sound {
    std::string error;
    long song = -1, line = -1;
    long effects[5] = {};
    long songRequest = -1, lineRequest = -1;

    Sound() {
        OSHostSetFixedStep(true);
        if (!disc.Open(FC_BENCH_DEMO_DISC, error)) return;
        if (CPAKFileMgr::bExists(DEMO_EVENT_ARCHIVE)) CPAKFileMgr::AddPAKFile(DEMO_EVENT_ARCHIVE);
        if (CSndSys::Init(kSoundBlock, DEMO_EVENT_LIST) != 0) {
            error = "sound did not start";
            return;
        }
        CSndMixer::Init();
        song = CSndSys::GetEventID("DemoSong");
        line = CSndSys::GetEventID("DemoHello");
        bool loaded = CSndSys::LoadEvent(song) == 0 && CSndSys::LoadEvent(line) == 0;
        for (int i = 0; i < 5; ++i) {
            effects[i] = CSndSys::GetEventID(kEffects[i]);
            loaded = loaded && CSndSys::LoadEvent(effects[i]) == 0;
        }
        if (!loaded) error = "the demo disc's song, line or effects do not load";
        while (VIHostWaitingThreads() == 0) OSYieldThread();
        OSHostSetGameThread(false);  // the benchmark's own memory stays with the host
    }
    // The front end's calls of one frame.
    void Calls() {
        OSHostSetGameThread(true);
        if (!SND_fn_bIsSoundRequestPlaying(static_cast<int32_t>(songRequest))) songRequest = CSndSys::PlayEvent(song, kMusicLine, -1);
        if (!SND_fn_bIsSoundRequestPlaying(static_cast<int32_t>(lineRequest))) lineRequest = CSndSys::PlayEvent(line, kVoiceLine, -1);
        long requests[5];
        for (int i = 0; i < 5; ++i) requests[i] = CSndSys::PlayEvent(effects[i], kEffectLine, -1);
        for (long request : requests) CSndSys::StopEvent(request);
        CSndSys::Update(static_cast<float>(kFrameSeconds));
        OSHostSetGameThread(false);
    }

    ToolGameDisc disc;
};

Sound& TheSound() {
    static Sound* s_sound = new Sound;
    return *s_sound;
}

void BM_BusyFrame(benchmark::State& state) {
    Sound& s = TheSound();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    double calls = 0;
    const double start = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        const double t = Seconds(CLOCK_THREAD_CPUTIME_ID);
        s.Calls();
        calls += Seconds(CLOCK_THREAD_CPUTIME_ID) - t;
        VIWaitForRetrace();
    }
    const double whole = Seconds(CLOCK_PROCESS_CPUTIME_ID) - start;
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_share"] = calls / frames / kFrameSeconds;
    state.counters["frame_share_with_mix"] = whole / frames / kFrameSeconds;
    if (!SND_fn_bIsSoundRequestPlaying(static_cast<int32_t>(s.songRequest))) state.SkipWithError("the song does not play");
}

}  // namespace

BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(2.0));
