/*
 * Turns a number that names no live record into an error report, staying silent for the values
 * that mean no handle.
 */
#include "sound/engine/data/sndhandles.h"

#include <cstdio>

#include "sound/engine/data/snderr.h"

void SND_fn_vReportDeadHandle(const char* szWhat, int64_t llHandle) {
    if (SND_fn_bIsNoHandle(llHandle)) return;
    char szDetail[128];
    std::snprintf(szDetail, sizeof szDetail, "The %s handle 0x%llx names no live %s: nothing done.", szWhat,
                  static_cast<unsigned long long>(llHandle), szWhat);
    SND_fn_vDisplayError(8, szDetail);
}
