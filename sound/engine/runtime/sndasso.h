// Sound requests (associations): one live request of an event on a game object of a sound object
// type, the global list of top-level requests, request identifiers, the dispatch of an event by
// its type and the destruction of a request. Switch, stop-and-go and multi-event requests own
// child requests (sndassoevents.cpp).
#pragma once

#include <cstdint>

#include "sound/engine/data/sndbinevent.h"
#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/data/sndtimer.h"
#include "sound/engine/runtime/sndparam.h"
#include "sound/engine/runtime/sndtype.h"

// Kinds of request.
enum : int32_t {
    SND_E_ASSO_PLAY = 1,
    SND_E_ASSO_SWITCH = 2,
    SND_E_ASSO_STOP_AND_GO = 3,
    SND_E_ASSO_MULTI = 4,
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
    SndReal rDuration;    // -1.0: the configuration's default duration and curve
    SndReal rTimeOffset;
    int32_t eFadeType;
    int32_t bWaitForStart;
};

// A request a stop-and-go waits for.
struct SND_tdstStopNode {
    int32_t lRequestId;
    SND_tdstStopNode* pNext;
};
struct SND_tdstStopList {
    SND_tdstStopNode* pFirst;
    SND_tdstStopNode* pLast;
    int32_t lCount;
};

constexpr int32_t SND_C_MAX_ASSOCIATIONS = 256;
// Child requests (switch elements, members, go events) nest at most this deep.
constexpr int32_t SND_C_MAX_EVENT_DEPTH = 16;
constexpr SndReal SND_C_FADE_DEFAULT = -SND_C_REAL_ONE;

struct ASSOCIATION_DESCRIPTION_ {
    SNDObjectHandle hEvent;       // counted for the record's life
    _SND_tdstBlockEvent* pEvent;  // the event hEvent holds, null when it is not loaded
    int32_t lChannel;             // -1: none
    void* pObject;                // SND_C_NO_OBJECT: none
    void* pType;
    int32_t lRequestId;
    int32_t lPauseCount;
    int32_t eKind;
    // play
    int32_t lVoice;  // channel voice, -1 none
    intptr_t hPlay;  // the resource player's voice, -1 none
    SndReal rDetune;
    _tduRefRes hResource;
    SND_tdstAssoFade stFadeIn;
    SND_tdstAssoFade stFadeOut;
    // switch (pChild), stop and go (stStopList, then pChild: the go request), multi-event
    // (stChildren)
    int32_t lSwitchValue;
    ASSOCIATION_DESCRIPTION_* pChild;
    SND_tdstAssoList stChildren;
    SND_tdstStopList stStopList;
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
    // Ended while the per-frame update walks the list: stopped and out of the count, freed by the
    // sweep after the walk.
    int32_t bDead;
};

namespace SND_Sound3d_PrivateMethods {
SND_tdstAssoList& GetGlobalAssocList();
// The next identifier (then the counter moves on, after -1 back to 1).
int32_t GenerateNewSoundHandle();
// The counter's next answer (tests).
void SetNextSoundHandle(int32_t lNext);
// The update's walk: requests destroyed until EndWalk are marked and freed by it.
void BeginWalk();
void EndWalk();
}  // namespace SND_Sound3d_PrivateMethods

// A new request of the event on an object and type (null with error 21 when 256 are listed);
// its kind from the event's type, its identifier new; not in a list yet. A null event handle
// leaves the event to the caller.
ASSOCIATION_DESCRIPTION_* AllocAsso(int32_t lChannel, void* pObject, void* pType, const SNDObjectHandle& hEvent);
// Into a list: right after the first request on the same object and type, else at the tail.
void AddAsso(SND_tdstAssoList* pstList, ASSOCIATION_DESCRIPTION_* pAsso);
// The live request of the global list with the identifier, or null.
ASSOCIATION_DESCRIPTION_* GetAsso(int32_t lRequestId);
int32_t GetAssoFromSoundRequest(int32_t lRequestId, ASSOCIATION_DESCRIPTION_*& rAsso);
// Stops the request's voice, its children and timers, and frees it (during the walk: marks it
// for the sweep); the reference becomes null.
void KillAndDestroyAsso(ASSOCIATION_DESCRIPTION_*& rAsso);
int32_t IsAssoDynamic(const ASSOCIATION_DESCRIPTION_* pAsso);
float GetPosAssoPlay(const ASSOCIATION_DESCRIPTION_* pAsso);

// 1 with the new request (or none, for events that act at once) in *ppAsso; 0 when it failed.
// pParam, when given, is the parameter block the new request starts from.
int32_t CreateAsso(int32_t lChannel, void* pObject, void* pType, const SNDObjectHandle& hEvent, int32_t lReserved,
                   float fFadeInDuration, int32_t eFadeInType, uint32_t ulStartingPartIdx, _SoundParam* pParam,
                   ASSOCIATION_DESCRIPTION_** ppAsso);

// Switch (type 11), multi-event (12) and stop-and-go (4) requests, with CreateAsso's arguments.
int32_t CreateAssoSwitch(int32_t lChannel, void* pObject, void* pType, const SNDObjectHandle& hEvent, int32_t lReserved,
                         float fFadeInDuration, int32_t eFadeInType, uint32_t ulStartingPartIdx, _SoundParam* pParam,
                         ASSOCIATION_DESCRIPTION_** ppAsso);
int32_t CreateAssoMultiEvent(int32_t lChannel, void* pObject, void* pType, const SNDObjectHandle& hEvent, int32_t lReserved,
                             float fFadeInDuration, int32_t eFadeInType, uint32_t ulStartingPartIdx, _SoundParam* pParam,
                             ASSOCIATION_DESCRIPTION_** ppAsso);
int32_t CreateAssoStopNGo(int32_t lChannel, void* pObject, void* pType, const SNDObjectHandle& hEvent, int32_t lReserved,
                          float fFadeInDuration, int32_t eFadeInType, uint32_t ulStartingPartIdx, _SoundParam* pParam,
                          ASSOCIATION_DESCRIPTION_** ppAsso);
// The event of the switch element whose value is lValue, else the default event; null (with a
// warning) when the matching element's event is not loaded.
SNDObjectHandle GetSwitchEventElement(const _SND_tdstBlockEvent* pstSwitch, int32_t lValue);
// The switch event's parameter value for the object (the type's switch callback).
int32_t GetSwitchEventValue(void* pObject, void* pType, const _SND_tdstBlockEvent* pstSwitch);
// The stop nodes freed (the requests they name left alone).
void FreeStopList(ASSOCIATION_DESCRIPTION_* pAsso);

// The fade of a request's start (a fade-in, or a stop-and-go's fade-out): fDuration seconds
// along eType when above 0, else the event's own fade.
void GetRequestFade(const _SND_tdstBlockEvent* pstEvent, float fDuration, int32_t eType, SndReal* prDuration, int32_t* peCurve);
// A new request's parameters: a copy of the given block, or its object's; its own object, type,
// identifier and event.
void InitAssoParam(ASSOCIATION_DESCRIPTION_* pAsso, const _SoundParam* pParam);

// The game's entry points (each under the engine API lock). → the request identifier, -1 when
// refused: the engine not started, no project, a null, unloaded or incomplete event, a type the
// engine never gave (error 8), a full list, no voice.
int32_t SND_fn_lSendSoundRequest(void* pObject, void* pType, const SNDObjectHandle& hEvent, int32_t lReserved,
                                 float fFadeInDuration, int32_t eFadeInType, uint32_t ulStartingPartIdx);
int32_t fn_lSendSoundRequestOnChannelWithFadeIn(int32_t lChannel, void* pObject, void* pType, const SNDObjectHandle& hEvent,
                                                int32_t lReserved, float fFadeInDuration, int32_t eFadeInType,
                                                uint32_t ulStartingPartIdx);
int32_t SND_fn_bIsSoundRequestPlaying(int32_t lRequestId);
void SND_fn_vKillSoundChannel(int32_t lChannel, void* pObject, void* pType);

// Engine start: the global list empty.
void init_association();
// Engine shutdown: every request destroyed at once, whatever its type.
void desinit_association();

// Stops: rDuration (16.16 seconds) 0 destroys at once (the reference becomes null); otherwise a
// play request fades out, and a running fade-out only ever ends sooner, from the level reached.
// Switches and stop-and-gos stop their child, multi-events each child.
void StopAssoWithFade(ASSOCIATION_DESCRIPTION_*& rAsso, SndReal rDuration, int32_t eFadeType);
void fn_vStopSoundRequestWithFade(int32_t lRequestId, float fDuration, int32_t eFadeType);
// Stops the request at once (under the API lock); an unknown identifier does nothing.
void SND_fn_vStopSoundRequest(int32_t lRequestId);
// 1 unless the request's identifier is one of the exceptions.
int32_t IsAssoToStop(const ASSOCIATION_DESCRIPTION_* pAsso, const int32_t* alExcept, uint32_t ulNbExcept);
// The walks over the global list: each starts again from its head after a destruction.
void StopAllSoundWithFade(void* pObject, void* pType, SndReal rDuration, int32_t eFadeType, const int32_t* alExcept,
                          uint32_t ulNbExcept);
void StopObjectTypeWithFade(void* pType, SndReal rDuration, int32_t eFadeType, const int32_t* alExcept, uint32_t ulNbExcept);
// Stops the requests of the object and type that play the event (searching their children).
void StopSoundEventWithFade(void* pObject, void* pType, uint32_t ulEventIndex, SndReal rDuration, int32_t eFadeType);
// Every request of the type (or of every type, in handle order), with the per-object volume
// records of the type marked for deletion.
void fn_vKillAllSoundObjectsWithFade(void* pType, float fDuration, int32_t eFadeType, const int32_t* alExcept,
                                     uint32_t ulNbExcept);
void fn_vKillAllSoundObjectTypesWithFade(float fDuration, int32_t eFadeType, const int32_t* alExcept, uint32_t ulNbExcept);

// A fade's timer destroyed and its state, duration, offset and curve cleared.
void ClearAssoFade(SND_tdstAssoFade& f);
// Pause counts: the first pause pauses the voices; the last resume lets the next update resume them.
void PauseAsso(ASSOCIATION_DESCRIPTION_* pAsso);
void ResumeAsso(ASSOCIATION_DESCRIPTION_* pAsso);
void PauseAssoRecursif(ASSOCIATION_DESCRIPTION_* pAsso);
void ResumeAssoRecursif(ASSOCIATION_DESCRIPTION_* pAsso);

// Unloading: the requests that play the event, or use the atomic object, are destroyed with a
// warning (error 8; the atomic one not when quiet).
void StopEventBeforeUnload(const SNDObjectHandle& hEvent);
void SND_StopOnAtomicUnload(uint32_t ulAtomicId, int32_t bQuiet);
int32_t IsAtomicObjectReferenced(const ASSOCIATION_DESCRIPTION_* pAsso, uint32_t ulAtomicId);
// Whether a loaded resource is the atomic object, or a sample's or multitrack's sound data (a
// streamed one: its streamed data, or its head kept in memory) is; the members of containers are
// not searched.
int32_t IsAtomicObjectReferencedByResource(const _tduRefRes& rResource, uint32_t ulAtomicId);
