/*
 * Turns memory failures into error 10, since the subject templates only return false or null.
 */
#include "sound/engine/runtime/sndnotify.h"

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndthread.h"

void SND_fn_vRegisterWaveMarkerCallback(void* pObjectType,
                                        void (*pfnCallback)(unsigned long ulCount, const _SND_tdstWaveMarkerOccurence* pstFirst)) {
    // Register erases and inserts in the map that Collect walks under the lock, so the two must
    // not overlap.
    SND_CApiLockScope oLock;
    if (!SND_tdWaveMarkerSubjects::Register(pObjectType, pfnCallback)) SND_fn_vDisplayError(10, "wave-marker callback");
}

void SND_fn_vInitNotificationSubjects() {
    if (!SND_tdWaveMarkerSubjects::Instance() || !SND_tdResourcePlaySubjects::Instance())
        SND_fn_vDisplayError(10, "notification subjects");
}

void SND_fn_vDesInitNotificationSubjects() {
    SND_tdWaveMarkerSubjects::DeleteInstance();
    SND_tdResourcePlaySubjects::DeleteInstance();
}
