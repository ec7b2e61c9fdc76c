// Sound requests (associations): one live request on a game object of a sound object type, and
// the global list of top-level requests.
//
// Minimal body until the requests are built: the record holds what the parameter computation and
// the engine's start-up and shutdown use; requests are made, listed, paused, resumed and destroyed
// here, without players.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndbinevent.h"
#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/data/sndtimer.h"
#include "sound/engine/runtime/sndparam.h"
#include "sound/engine/runtime/sndtype.h"

// Kinds of request.
enum : int32_t {
    SND_E_ASSO_PLAY = 0,
    SND_E_ASSO_SWITCH = 1,
    SND_E_ASSO_STOP_AND_GO = 2,
    SND_E_ASSO_MULTI = 3,
};

struct ASSOCIATION_DESCRIPTION_;
struct SND_tdstAssoList {
    ASSOCIATION_DESCRIPTION_* pFirst;
    ASSOCIATION_DESCRIPTION_* pLast;
    int32_t lCount;
};

struct SND_tdstAssoFade {
    int32_t lState;
    SND_tdhTimer hTimer;  // SND_C_INVALID_TIMER: none
    SndReal rDuration;
    SndReal rTimeOffset;
    int32_t eFadeType;
    int32_t bWaitForStart;
};

constexpr int32_t SND_C_MAX_ASSOCIATIONS = 256;

struct ASSOCIATION_DESCRIPTION_ {
    SNDObjectHandle hEvent;
    _SND_tdstBlockEvent* pEvent;  // the loaded event, null when it is not loaded
    void* pObject;                // (void*)-1: none
    void* pType;
    int32_t lRequestId;
    int32_t lPauseCount;
    int32_t eKind;
    // play
    int32_t lVoice;  // channel voice, -1 none
    intptr_t hPlay;
    SndReal rDetune;
    SND_tdstAssoFade stFadeIn;
    SND_tdstAssoFade stFadeOut;
    // switch (pChild), stop and go (pChild: the go request), multi-event (stChildren)
    ASSOCIATION_DESCRIPTION_* pChild;
    SND_tdstAssoList stChildren;
    SND_tdstAssoFade stPauseFade;
    _SoundParam stParam;
    SND_tdstVolumeChange stVolumeChange;
    ASSOCIATION_DESCRIPTION_* pNext;
    ASSOCIATION_DESCRIPTION_* pPrev;
    SND_tdstAssoList* pList;
    int32_t bDeleteObjectVolume;
    int32_t bDynamic;
    int32_t bSwitchParamInit;
    int32_t bResumePending;
};

namespace SND_Sound3d_PrivateMethods {
SND_tdstAssoList& GetGlobalAssocList();
}

// A new request of a kind on an object and type (null with error 21 when 256 are listed); not in
// a list yet.
ASSOCIATION_DESCRIPTION_* AllocAsso(int32_t eKind, void* pObject, void* pType);
// Into a list: after the last request on the same object and type, else at the tail.
void AddAsso(SND_tdstAssoList* pstList, ASSOCIATION_DESCRIPTION_* pAsso);
// Out of its list, with its children and timers.
void DestroyAsso(ASSOCIATION_DESCRIPTION_* pAsso);
// Engine start: the global list empty.
void init_association();
void PauseAsso(ASSOCIATION_DESCRIPTION_* pAsso);
void ResumeAsso(ASSOCIATION_DESCRIPTION_* pAsso);
// Destroys every request of every type (no fade, no exception).
void fn_vKillAllSoundObjectTypesWithFade(SndReal rDuration, int32_t eFadeType, void* pExceptions);
