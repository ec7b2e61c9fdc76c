/*
 * Starts and stops the sound engine as a whole, reads its version and pauses or resumes its
 * requests. One flag records that start-up has run, a second that the mixing side came up; the
 * first guards shutdown, pause and resume, the second decides which teardown steps run. Start-up,
 * most of shutdown and the walks over the global request list hold the API lock.
 */
#include "sound/engine/runtime/sndinit.h"

#include <cstring>

#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snddirs.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndobjectmanager.h"
#include "sound/engine/data/sndproject.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndstring.h"
#include "sound/engine/data/sndthread.h"
#include "sound/engine/data/sndtimer.h"
#include "sound/engine/data/sndtoc.h"
#include "sound/engine/runtime/snd3d.h"
#include "sound/engine/runtime/sndasso.h"
#include "sound/engine/runtime/sndnotify.h"
#include "sound/engine/runtime/sndplay.h"
#include "sound/engine/runtime/sndruntimedata.h"
#include "sound/engine/runtime/sndsxdlink.h"
#include "sound/engine/runtime/sndtype.h"
#include "sound/engine/runtime/sndvolumeline.h"

namespace {

bool SND_g_bInitDoneSound = false;
bool gs_bInitDoneSnd = false;

}  // namespace

// ---- Start-up and shutdown

int32_t SND_fn_eInitSound(_SND_tdstInitStruct* pstInit) {
    int32_t r;
    {
        SND_CApiLockScope oLock;
        // Error reporting is set up before the other steps and taken down after nearly all of
        // them, so the steps between can report.
        SND_fn_vInitErrorSnd(pstInit);
        SND_fn_vInstallRuntimeDataHooks();
        init_object_type();
        init_micro_fct();
        init_association();
        SND_fn_vInitNotificationSubjects();
        SND_fn_vSetStopOnAtomicUnloadHook(SND_StopOnAtomicUnload);
        r = SND_fn_eInitSnd(pstInit);
        SND_fn_vInitRandomSnd();
        SND_fn_eInitEngineConf();
        SND_fn_bInitSndToc();
        SND_fn_vInitTimer();
        gs_bInitDoneSnd = r == 1;
        SND_g_bInitDoneSound = true;
    }
    return r == 1 ? 1 : 0;
}

void SND_fn_vDesInitSound() {
    // Clearing the flag before the teardown makes a second call return here and turns pause and
    // resume into no-ops from now on.
    if (!SND_g_bInitDoneSound) return;
    SND_g_bInitDoneSound = false;
    SND_fn_vDestroyAllSoundMicros();
    {
        SND_CApiLockScope oLock;
        // Requests refer to their object types, so they are killed, with a fade of zero, before
        // the types are destroyed below.
        fn_vKillAllSoundObjectTypesWithFade(0.0f, 0, nullptr, 0);
        desinit_association();
        SND_fn_vSetStopOnAtomicUnloadHook(nullptr);
        SND_fn_vDestroyAllSoundObjectTypes();
        desinit_volume_lines();
        SND_fn_bDesInitDataLoadSnd();
        if (gs_bInitDoneSnd) {
            SND_fn_vDesInitEngineConf();
            SND_fn_vDesInitSndToc();
            SND_fn_vDesInitSnd();
        }
        gs_bInitDoneSnd = false;
        SND_fn_vDesinitTimer();
        SND_fn_vDesInitSndData();
        SND_fn_vDesInitNotificationSubjects();
        // The link is optional and may be null.
        if (SND_Sxd().pfnReleaseManager) SND_Sxd().pfnReleaseManager();
    }
    // The lock scope has ended by now, so the API lock is not held while thread support is taken
    // down.
    SND_fn_vDesInitThreadSnd();
    SND_fn_vDesInitErrorSnd();
    // Memory goes last because the steps before it may still free blocks.
    ZorvExt::Memory::Uninit();
}

bool SND_fn_bIsSoundEngineStarted() { return SND_g_bInitDoneSound; }
bool SND_fn_bIsSoundMixingStarted() { return gs_bInitDoneSnd; }

// ---- Version

void fn_vGetSoundEngineVersionFromString(int32_t* plMajor, int32_t* plMinor, int32_t* plPatch, const char* szVersion) {
    *plMajor = *plMinor = *plPatch = 0;
    // The error is only reported; parsing goes on.
    if (szVersion[0] == 'M') SND_fn_vDisplayError(8, "Sound engine version cannot begin with the character 'M'.");
    char acBuffer[16];
    // The copy is needed because the parser overwrites the dots with terminators. "27.1.0" gives
    // 27, 1 and 0; "27.1" gives 27, 0 and 0, since the minor part is stored only once a second dot
    // is found.
    SND_fn_vStrncpy(acBuffer, szVersion, sizeof(acBuffer));
    acBuffer[sizeof(acBuffer) - 1] = 0;
    char* pcDot = std::strchr(acBuffer, '.');
    if (!pcDot) return;
    *pcDot = 0;
    *plMajor = SND_fn_lStringToLong(acBuffer);
    char* pcMinor = pcDot + 1;
    pcDot = std::strchr(pcMinor, '.');
    if (!pcDot) return;
    *pcDot = 0;
    *plMinor = SND_fn_lStringToLong(pcMinor);
    *plPatch = SND_fn_lStringToLong(pcDot + 1);
}

void SND_fn_vGetSoundEngineVersion(int32_t* plMajor, int32_t* plMinor, int32_t* plPatch) {
    fn_vGetSoundEngineVersionFromString(plMajor, plMinor, plPatch, SND_C_ENGINE_VERSION);
}

// ---- Pause and resume

void SND_fn_vPauseAllSoundObjectTypes() {
    SND_CApiLockScope oLock;
    // The flag is tested with the lock held, and the lock is kept for the walk so that the list
    // does not change under it.
    if (!SND_g_bInitDoneSound) return;
    for (ASSOCIATION_DESCRIPTION_* p = SND_Sound3d_PrivateMethods::GetGlobalAssocList().pFirst; p; p = p->pNext)
        PauseAsso(p);
}

void SND_fn_vResumeAllSoundObjectTypes() {
    SND_CApiLockScope oLock;
    if (!SND_g_bInitDoneSound) return;
    for (ASSOCIATION_DESCRIPTION_* p = SND_Sound3d_PrivateMethods::GetGlobalAssocList().pFirst; p; p = p->pNext)
        ResumeAsso(p);
}
