/*
 * Measures elapsed time for handle-named timers without any periodic update. A record keeps a
 * start time and, while paused, the time of the pause; the elapsed time is the difference between
 * start and end, worked out when asked. Pausing freezes the end, and resuming shifts the start, so
 * no running total is stored.
 */
#include "sound/engine/data/sndtimer.h"

#include "sdk/os/os_time.h"
#include "sound/engine/data/sndhandles.h"
#include "sound/engine/data/sndreal.h"

namespace {

struct SND_tdstTimer {
    uint32_t ulPaused;  // 0 running, 1 paused
    uint64_t ullStart;  // microseconds
    uint64_t ullPause;  // microseconds
};

SndHandleTable<SND_tdstTimer, SND_C_HANDLE_TIMER> s_oTimers;

SND_tdstTimer* poTimer(SND_tdhTimer hTimer) { return s_oTimers.Find(hTimer, "timer"); }

}  // namespace

uint64_t SND_fn_ullGetTimeMicroseconds() {
    // ticks x 8 / (bus clock / 500000): the time base runs at a quarter of the bus clock.
    return static_cast<uint64_t>(OSGetTime()) * 8u / (OS_BUS_CLOCK / 500000u);
}

SND_tdhTimer SND_fn_hCreateTimer() {
    SND_tdstTimer* poNew = ZorvExt::Memory::New<SND_tdstTimer>();
    if (!poNew) return SND_C_INVALID_TIMER;
    *poNew = {0, SND_fn_ullGetTimeMicroseconds(), 0};
    const SND_tdhTimer hTimer = s_oTimers.Add(poNew);
    // A zero handle means the table did not take the record, so it still belongs to this function
    // and is freed here.
    if (hTimer) return hTimer;
    ZorvExt::Memory::Delete(poNew);
    return SND_C_INVALID_TIMER;
}

void SND_fn_vDestroyTimer(SND_tdhTimer hTimer) {
    SND_tdstTimer* p = s_oTimers.Remove(hTimer);
    if (!p) SND_fn_vReportDeadHandle("timer", hTimer);
    ZorvExt::Memory::Delete(p);
}

void SND_fn_vResetTimer(SND_tdhTimer hTimer) {
    if (SND_tdstTimer* p = poTimer(hTimer)) *p = {0, SND_fn_ullGetTimeMicroseconds(), 0};
}

void SND_fn_vPauseTimer(SND_tdhTimer hTimer) {
    SND_tdstTimer* p = poTimer(hTimer);
    if (!p || p->ulPaused) return;
    p->ullPause = SND_fn_ullGetTimeMicroseconds();
    p->ulPaused = 1;
}

void SND_fn_vResumeTimer(SND_tdhTimer hTimer) {
    SND_tdstTimer* p = poTimer(hTimer);
    if (!p || !p->ulPaused) return;
    // Moves the start forward by the paused span. Started at 100, paused at 400 and resumed at
    // 1000, the start becomes 700, so a reading at 1100 gives 400.
    p->ullStart += SND_fn_ullGetTimeMicroseconds() - p->ullPause;
    p->ulPaused = 0;
}

float SND_fn_fGetCurrentTime(SND_tdhTimer hTimer) {
    const SND_tdstTimer* p = poTimer(hTimer);
    if (!p) return 0.0f;
    const uint64_t ullEnd = p->ulPaused ? p->ullPause : SND_fn_ullGetTimeMicroseconds();
    // The signed cast turns an end before the start into a small negative time instead of a huge
    // one.
    return static_cast<float>(static_cast<double>(static_cast<int64_t>(ullEnd - p->ullStart)) * 1e-6);
}

SndReal SND_fn_rGetCurrentTime(SND_tdhTimer hTimer) {
    return SND_fn_rFloatToRealSnd(SND_fn_fGetCurrentTime(hTimer) * 65536.0f);
}

void SND_fn_vInitTimer() {}
void SND_fn_vDesinitTimer() {}
void SND_fn_vSynchroTimer() {}
