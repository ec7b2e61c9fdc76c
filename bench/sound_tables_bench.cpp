// The sound tables' lookups, per call: CSndSys::GetEventID over every event name of the demo
// disc's list, CQVZSoundData::pcGetRndSpeechName over every speech prefix of its speech table,
// then the speech draw on a full table (2554 entries) for its last run and for a prefix it does
// not hold. The counter "x_crc" is the call's time over that of one CRC-32 of the same names,
// measured in the same run. The demo disc is the one the build writes with fctool.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/crc.h"
#include "foundation/pakfile.h"
#include "sdk/os/alloc_scope.h"
#include "sound/game/sndbinevtlist.h"
#include "sound/game/sndsys.h"
#include "sound/game/sounddata.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/tool_disc.h"

namespace {

constexpr int kSoundBlock = 19;

struct Tables {
    std::string error;
    std::vector<std::string> events;
    std::vector<std::string> prefixes;
};

// The demo disc's event list (in the front end) and speech table, read once.
const Tables& DemoTables() {
    static Tables* tables = [] {
        Tables* t = new Tables;
        ToolGameDisc disc;
        if (!disc.Open(FC_BENCH_DEMO_DISC, t->error)) return t;
        if (CPAKFileMgr::bExists(DEMO_EVENT_ARCHIVE)) CPAKFileMgr::AddPAKFile(DEMO_EVENT_ARCHIVE);
        CSndSys::Init(kSoundBlock, DEMO_EVENT_LIST);
        HostAllocScope host;
        const CSndBinEvtList* list = CSndSys::m_poSndEvtLst;
        for (int i = 0; list && i < list->iGetNbRecords(); ++i) t->events.push_back(list->poGetRecord(i)->m_acName);
        for (int i = 0; i < CQVZSoundData::m_iSoundsCount; ++i) {
            const std::string name = CQVZSoundData::m_aoSounds[i].m_szName;
            const size_t cut = name.rfind('_');
            if (cut != std::string::npos && (t->prefixes.empty() || t->prefixes.back() != name.substr(0, cut)))
                t->prefixes.push_back(name.substr(0, cut));
        }
        if (t->events.empty() || t->prefixes.empty()) t->error = "the demo disc's sound tables are empty";
        // The benchmark's own memory stays with the host.
        OSHostSetGameThread(false);
        return t;
    }();
    return *tables;
}

void CrcRound(const std::vector<std::string>& names) {
    for (const std::string& name : names) benchmark::DoNotOptimize(uiGetCRC(name.c_str()));
}

// The thread's processor time: the machine may be busy with other work.
double CpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class Round>
double Seconds(Round round, benchmark::IterationCount n) {
    const double start = CpuSeconds();
    for (benchmark::IterationCount i = 0; i < n; ++i) round();
    return CpuSeconds() - start;
}

// Runs round over the names; processor time per call, and against one CRC-32 of each name.
template <class Round>
void Measure(benchmark::State& state, const std::vector<std::string>& names, Round round) {
    const double start = CpuSeconds();
    for (auto _ : state) round();
    const double seconds = CpuSeconds() - start;
    state.counters["x_crc"] = seconds / Seconds([&] { CrcRound(names); }, state.iterations());
    state.counters["us_per_call"] = seconds * 1e6 / static_cast<double>(state.iterations() * names.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}

void BM_GetEventID(benchmark::State& state) {
    const Tables& t = DemoTables();
    if (!t.error.empty()) return state.SkipWithError(t.error.c_str());
    Measure(state, t.events, [&] {
        for (const std::string& name : t.events) benchmark::DoNotOptimize(CSndSys::GetEventID(name.c_str()));
    });
}

void BM_RndSpeechName(benchmark::State& state) {
    const Tables& t = DemoTables();
    if (!t.error.empty()) return state.SkipWithError(t.error.c_str());
    Measure(state, t.prefixes, [&] {
        for (const std::string& prefix : t.prefixes)
            benchmark::DoNotOptimize(CQVZSoundData::pcGetRndSpeechName(prefix.c_str()));
    });
}

// A full table of runs of three variants; the prefix asked for is the last run's or none.
void BM_RndSpeechNameFullTable(benchmark::State& state, bool found) {
    const Tables& t = DemoTables();
    if (!t.error.empty()) return state.SkipWithError(t.error.c_str());
    for (int i = 0; i < CQVZSoundData::MAX_SOUNDS; ++i)
        std::snprintf(CQVZSoundData::m_aoSounds[i].m_szName, CQVZSoundData::NAME_SIZE, "CoachLine%04d_%02d", i / 3,
                      i % 3 + 1);
    CQVZSoundData::m_iSoundsCount = CQVZSoundData::MAX_SOUNDS;
    char last[32];
    std::snprintf(last, sizeof last, "CoachLine%04d", (CQVZSoundData::MAX_SOUNDS - 1) / 3);
    const std::vector<std::string> prefix = {found ? last : "CoachLineNone"};
    Measure(state, prefix, [&] { benchmark::DoNotOptimize(CQVZSoundData::pcGetRndSpeechName(prefix[0].c_str())); });
    if (found && !CQVZSoundData::pcGetRndSpeechName(last)) state.SkipWithError("the last run is not found");
}

}  // namespace

BENCHMARK(BM_GetEventID);
BENCHMARK(BM_RndSpeechName);
BENCHMARK_CAPTURE(BM_RndSpeechNameFullTable, last_run, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RndSpeechNameFullTable, no_match, false)->Unit(benchmark::kMicrosecond);
