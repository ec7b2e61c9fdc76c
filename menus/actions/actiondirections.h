// The three menu actions that serve a read and a write name each: player data of the profile
// page, player data of the workout page and a calendar day's special workout. One class per
// pair carries the direction (m_bRead 1: profile or calendar to page; 0: page to profile or
// calendar); the registered names make it through the Read and Write factories. What each moves
// is built with its page.
#pragma once
#include "menu_engine/document/action.h"

namespace SorvoCorvane {

#define SORVO_DIRECTION_ACTION_(Class)                                 \
    class Class : public sorvo::Action {                               \
        SORVO_OBJECT(Class, sorvo::Action)                             \
    public:                                                            \
        unsigned char m_bRead = 0;                                     \
    };
#define SORVO_DIRECTION_ACTION_RUN_(Class)                                       \
    class Class : public sorvo::Action {                                         \
        SORVO_OBJECT(Class, sorvo::Action)                                       \
    public:                                                                      \
        unsigned char m_bRead = 0;                                               \
        bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;  \
    };
// Player data (playerdataactions.cpp).
SORVO_DIRECTION_ACTION_RUN_(ActionPlayerDataProfile)
SORVO_DIRECTION_ACTION_RUN_(ActionPlayerDataWorkout)
#undef SORVO_DIRECTION_ACTION_RUN_
SORVO_DIRECTION_ACTION_(ActionCalendarSpecialWorkout)
#undef SORVO_DIRECTION_ACTION_

// Factories: the base with its direction, or null without memory.
struct ActionReadPlayerDataProfile {
    static sorvo::Action* CreateObject();
};
struct ActionWritePlayerDataProfile {
    static sorvo::Action* CreateObject();
};
struct ActionReadPlayerDataWorkout {
    static sorvo::Action* CreateObject();
};
struct ActionWritePlayerDataWorkout {
    static sorvo::Action* CreateObject();
};
struct ActionReadCalendarSpecialWorkout {
    static sorvo::Action* CreateObject();
};
struct ActionWriteCalendarSpecialWorkout {
    static sorvo::Action* CreateObject();
};

// Gives the six rows of the game's action table their factories (at start-up).
void InstallDirectionActions();

}  // namespace SorvoCorvane
