/*
 * Connects the library's motion events to the game's sound and to the motion controllers. Init
 * installs the handler and registers the event types, after which the library calls ProcessEvent
 * for fired events and OnDeleteMotionInstance for instances about to go. The library must be
 * started before Init, which otherwise does nothing and has to be called again.
 */
#include "animation/motioneventhandler.h"

#include "animation/library/kinema.h"
#include "animation/motioncontroller.h"
#include "foundation/error.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"

// This table and the next are read with the same index, so a new type needs its entry at the same
// place in both.
const char* const CMotionEventHandler::ms_aszEventTypes[NUM_EVENT_TYPES] = {"SOUND",      "SND_FOL",    "SND_SYNC",
                                                                             "ANIM_MORPH", "VS_ADVPAGE", "VS_REWPAGE"};
const unsigned int CMotionEventHandler::ms_auiEventTypes[NUM_EVENT_TYPES] = {EVENT_SOUND, EVENT_FOLEY,   EVENT_SYNC,
                                                                              EVENT_MORPH, EVENT_ADVPAGE, EVENT_REWPAGE};
CMotionEventHandler::TBonePosition CMotionEventHandler::ms_pfnCoachBonePos = nullptr;

namespace {
constexpr float kFoleyScale = 0.01f;
constexpr int kSoundLine = 0;
}  // namespace

// Removes the handler only if it is still the installed one, so a successor stays in place. The
// flag is false, where Init passes true to have the old handler deleted, because the old handler
// here is this object, already in destruction.
CMotionEventHandler::~CMotionEventHandler() {
    Kinema::MotionEventManager* poManager = Kinema::gKinema ? Kinema::gKinema->GetMotionEventManager() : nullptr;
    if (poManager && poManager->GetMotionEventHandler() == this) poManager->SetMotionEventHandler(nullptr, false);
}

void CMotionEventHandler::Init() {
    Kinema::MotionEventManager* poManager = Kinema::gKinema ? Kinema::gKinema->GetMotionEventManager() : nullptr;
    if (!poManager) return;
    // The manager's own default handler goes (it would be lost otherwise); this one is not its.
    poManager->SetMotionEventHandler(this, true);
    for (int i = 0; i < NUM_EVENT_TYPES; ++i) poManager->RegisterEventType(ms_aszEventTypes[i], ms_auiEventTypes[i]);
    m_uiIgnoreMask = 0;
}

void CMotionEventHandler::ProcessEvent(float fTime, unsigned int uiEventType, const char* szParameter,
                                       Kinema::ActorInstance*, Kinema::MotionInstance*, bool) {
    // The types are single bits, so a mask of 3 drops sounds and foleys before they are even
    // printed.
    if (uiEventType & m_uiIgnoreMask) return;
    const char* szName = "<unknown>";
    if (Kinema::MotionEventManager* poManager = Kinema::gKinema ? Kinema::gKinema->GetMotionEventManager() : nullptr) {
        const unsigned int uiIndex = poManager->FindEventTypeIndex(uiEventType);
        if (uiIndex != Kinema::MotionEventManager::kNone) szName = poManager->GetEventTypeString(uiIndex);
    }
    // The print and the sound lookup below both take the text as it is, so a null becomes an empty
    // string first.
    if (!szParameter) szParameter = "";
    scr_printf("CMotionEventHandler: Motion event %s(%s) has been triggered at time %f.\n", szName, szParameter,
               static_cast<double>(fTime));
    if (uiEventType == EVENT_SOUND) {
        CSndSys::PlayEvent(CSndSys::GetEventID(szParameter), kSoundLine, -1);
    } else if (uiEventType == EVENT_FOLEY) {
        // The waist is asked for at each event, so the foley plays where the coach is now. A waist
        // at (0, 50, 100) gives the sound position (0, 0.5, 1).
        const MTH_CPoint3 oWaist =
            ms_pfnCoachBonePos ? ms_pfnCoachBonePos("Long_Waist") : MTH_CPoint3(0.0f, 0.0f, 0.0f);
        CQVZSndMgr::PlayFoley(CSndSys::GetEventID(szParameter),
                              MTH_CPoint3(oWaist.x * kFoleyScale, oWaist.y * kFoleyScale, oWaist.z * kFoleyScale));
    }
}

void CMotionEventHandler::OnDeleteMotionInstance(Kinema::MotionInstance* poInstance) {
    CMotionController::ForgetMotionInstance(poInstance);
}
