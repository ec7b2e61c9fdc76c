// The game's handler of motion events: registers the game's event types with the library and
// turns the sound events of the actors' motions into sounds, foley sounds placed at the coach's
// waist. Every fired event of a type not ignored is printed on the debug text.
#pragma once

#include "animation/library/motionevent.h"
#include "foundation/maths.h"

class CMotionEventHandler : public Kinema::MotionEventHandler {
public:
    // Event types (bit values) in the order Init registers them.
    static constexpr unsigned int EVENT_SOUND = 1;       // "SOUND": a sound event on sound line 0
    static constexpr unsigned int EVENT_FOLEY = 2;       // "SND_FOL": a foley at the coach's waist
    static constexpr unsigned int EVENT_SYNC = 4;        // "SND_SYNC": printed only
    static constexpr unsigned int EVENT_MORPH = 8;       // "ANIM_MORPH": printed only
    static constexpr unsigned int EVENT_ADVPAGE = 32;    // "VS_ADVPAGE": printed only
    static constexpr unsigned int EVENT_REWPAGE = 64;    // "VS_REWPAGE": printed only
    static constexpr unsigned int IGNORE_SOUND = EVENT_SOUND;
    static constexpr unsigned int IGNORE_FOLEY = EVENT_FOLEY;
    static constexpr int NUM_EVENT_TYPES = 6;
    static const char* const ms_aszEventTypes[NUM_EVENT_TYPES];
    static const unsigned int ms_auiEventTypes[NUM_EVENT_TYPES];

    // The position of a bone of the coach, in world units; set by whoever owns the coach.
    typedef MTH_CPoint3 (*TBonePosition)(const char* szBone);

    // Taken out of the library first, should it still run (instances deleted later find none).
    ~CMotionEventHandler() override;
    // With the library started: installs this handler in the library's event manager, registers
    // the six types and ignores none. Without the library nothing happens.
    void Init();
    // Drops an event whose type shares a bit with the ignored types; otherwise prints
    // "CMotionEventHandler: Motion event NAME(PARAMETER) has been triggered at time T." (an
    // unregistered type is "<unknown>"), then plays the sound of a type 1 or the foley of a type 2.
    void ProcessEvent(float fTime, unsigned int uiEventType, const char* szParameter,
                      Kinema::ActorInstance* poActorInstance, Kinema::MotionInstance* poMotionInstance,
                      bool bIsEventStart) override;
    void OnDeleteMotionInstance(Kinema::MotionInstance* poInstance) override;

    unsigned int m_uiIgnoreMask = 0;
    // Where the foley events play: this function's "Long_Waist" scaled by 0.01; the origin while
    // none is set.
    static TBonePosition ms_pfnCoachBonePos;
};
