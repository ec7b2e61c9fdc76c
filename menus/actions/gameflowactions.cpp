#include "menus/actions/gameflowactions.h"

#include <climits>
#include <cstring>

#include "menu_engine/document/focusable.h"
#include "menus/actionregister.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/menuingame.h"
#include "workout/script.h"
#include "workout/game.h"
#include "workout/profile.h"

namespace SorvoCorvane {

SORVO_DEFINE_TYPE(ActionGameState, sorvo::Action);
SORVO_DEFINE_TYPE(ActionGameScript, sorvo::Action);
SORVO_DEFINE_TYPE(ActionCamera, sorvo::Action);
SORVO_DEFINE_TYPE(ActionFeelQuestion, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSetInGameMenuOptionsID, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSetWelcomeMenuID, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSetMainMenuID, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSceneControl, sorvo::Action);
SORVO_DEFINE_TYPE(ActionChangeMusicTrack, sorvo::Action);
SORVO_DEFINE_TYPE(ActionTutorialButton, sorvo::Action);

namespace {

using H = KelvrinActionHelper;

// Stands for a key the package did not give.
constexpr int NO_VALUE = INT_MIN;

constexpr int GS_WORKOUT_EXERCISE = 14;
constexpr int GS_TUTORIAL = 20;

// The integer of the key into the destination, when the key is there.
template <typename F>
void WithInteger(const sorvo::UserData& roData, const char* szKey, F f) {
    const int iValue = H::GetParamInteger(roData, szKey, NO_VALUE);
    if (iValue != NO_VALUE) f(iValue);
}

float ParamFloat(const sorvo::UserData& roData, const char* szKey) {
    float f = 0.0f;
    roData.GetUserDataFloat(sorvo::BasicString<char>(szKey), f);
    return f;
}

}  // namespace

void (*ActionGameState::ms_pfnSetMenuState)(int) = nullptr;

bool ActionGameState::Execute(sorvo::ActionIOState*, bool&) {
    WithInteger(*this, "StateIndex", [](int iIndex) {
        if (!ms_pfnSetMenuState) return;
        if (iIndex == 0) ms_pfnSetMenuState(MENU_STATE_WORKOUT);
        if (iIndex == 7) ms_pfnSetMenuState(MENU_STATE_START_PAGE);
    });
    return false;
}

bool ActionGameScript::Execute(sorvo::ActionIOState*, bool&) {
    const float fBefore = ParamFloat(*this, "Delay_Before");
    const sorvo::BasicString<char> oLine = H::GetParamString(*this, "ScriptLine");
    const bool bWaitSpeech = H::GetParamBool(*this, "Wait_Speech");
    const float fAfter = ParamFloat(*this, "Delay_After");
    if (std::strstr(oLine.c_str(), "PROFCAL")) {
        const CProfile* poProfile = H::GetCurrentProfile();
        if (m_bHasRun || (poProfile && poProfile->m_iTotalPhysChal != 0)) return false;
    }
    CScript::bScriptCmd(false, __FILE__, __LINE__, "wait %f", static_cast<double>(fBefore));
    CScript::bScriptCmd(false, __FILE__, __LINE__, "%s", oLine.c_str());
    if (bWaitSpeech) CScript::bScriptCmd(false, __FILE__, __LINE__, "wait speech");
    CScript::bScriptCmd(false, __FILE__, __LINE__, "wait %f", static_cast<double>(fAfter));
    m_bHasRun = true;
    return false;
}

void (*ActionCamera::ms_pfnRequestCamera)(int, bool, bool) = nullptr;

int ActionCamera::iPositionOf(const char* szState) {
    static const char* const kLetters[] = {"a", "A", "b", "B", "c", "C", "d", "D"};
    for (int i = 0; i < 8; ++i)
        if (szState && std::strstr(szState, kLetters[i])) return i / 2;
    return -1;
}

bool ActionCamera::Execute(sorvo::ActionIOState*, bool&) {
    const sorvo::BasicString<char> oState = H::GetParamString(*this, "NewCameraState");
    const bool bWait = H::GetParamBool(*this, "Wait_Script");
    const bool bCut = H::GetParamBool(*this, "Cut");
    const int iPosition = iPositionOf(oState.c_str());
    if (iPosition >= 0 && ms_pfnRequestCamera) ms_pfnRequestCamera(iPosition, bWait, bCut);
    return false;
}

bool ActionFeelQuestion::Execute(sorvo::ActionIOState*, bool&) {
    WithInteger(*this, "FeelQuestionID", CMenuInGame::SetFeelQuestionResult);
    return false;
}

bool ActionSetInGameMenuOptionsID::Execute(sorvo::ActionIOState*, bool&) {
    WithInteger(*this, "InGameMenuOptionsID", CMenuInGame::SetSelectedOption);
    return false;
}

bool ActionSetWelcomeMenuID::Execute(sorvo::ActionIOState*, bool&) {
    WithInteger(*this, "WelcomeMenuID", [](int i) { H::m_iWelcomeMenuOption = i; });
    return false;
}

bool ActionSetMainMenuID::Execute(sorvo::ActionIOState*, bool&) {
    WithInteger(*this, "MainMenuID", [](int i) { H::m_iMainMenuOption = i; });
    return false;
}

bool ActionSceneControl::Execute(sorvo::ActionIOState*, bool&) {
    WithInteger(*this, "CoachCameraID", [](int) {});
    return false;
}

bool ActionChangeMusicTrack::Execute(sorvo::ActionIOState*, bool&) {
    CProfile* poProfile = H::GetCurrentProfile();
    if (!poProfile) return false;
    WithInteger(*this, "MusicTrackInc", [poProfile](int iStep) {
        const int iTrack = poProfile->m_iMusicTrack;
        if (iStep == 0) poProfile->m_iMusicTrack = iTrack >= 1 ? iTrack - 1 : MUSIC_TRACK_LAST;
        if (iStep == 1) poProfile->m_iMusicTrack = iTrack < MUSIC_TRACK_LAST ? iTrack + 1 : 0;
    });
    return false;
}

bool ActionTutorialButton::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Focusable* poButton = sorvo::cast<sorvo::Focusable>(H::GetParamElement(*this, "tutorial_button"));
    if (!poButton) return false;
    poButton->Enable(CGame::m_iLastState == GS_WORKOUT_EXERCISE || CGame::m_iLastState == GS_TUTORIAL);
    return false;
}

#define SORVO_FLOW_ACTION_FACTORY_(Class) \
    sorvo::Action* Class::CreateObject() { return new Class; }
SORVO_FLOW_ACTION_FACTORY_(ActionGameState)
SORVO_FLOW_ACTION_FACTORY_(ActionGameScript)
SORVO_FLOW_ACTION_FACTORY_(ActionCamera)
SORVO_FLOW_ACTION_FACTORY_(ActionFeelQuestion)
SORVO_FLOW_ACTION_FACTORY_(ActionSetInGameMenuOptionsID)
SORVO_FLOW_ACTION_FACTORY_(ActionSetWelcomeMenuID)
SORVO_FLOW_ACTION_FACTORY_(ActionSetMainMenuID)
SORVO_FLOW_ACTION_FACTORY_(ActionSceneControl)
SORVO_FLOW_ACTION_FACTORY_(ActionChangeMusicTrack)
SORVO_FLOW_ACTION_FACTORY_(ActionTutorialButton)
#undef SORVO_FLOW_ACTION_FACTORY_

void InstallGameFlowActions() {
    ActionRegister::SetFactory("GameState", ActionGameState::CreateObject);
    ActionRegister::SetFactory("GameScript", ActionGameScript::CreateObject);
    ActionRegister::SetFactory("Camera", ActionCamera::CreateObject);
    ActionRegister::SetFactory("FeelQuestion", ActionFeelQuestion::CreateObject);
    ActionRegister::SetFactory("SetInGameMenuOptionsID", ActionSetInGameMenuOptionsID::CreateObject);
    ActionRegister::SetFactory("SetWelcomeMenuID", ActionSetWelcomeMenuID::CreateObject);
    ActionRegister::SetFactory("SetMainMenuID", ActionSetMainMenuID::CreateObject);
    ActionRegister::SetFactory("SceneControl", ActionSceneControl::CreateObject);
    ActionRegister::SetFactory("ChangeMusicTrack", ActionChangeMusicTrack::CreateObject);
    ActionRegister::SetFactory("TutorialButton", ActionTutorialButton::CreateObject);
}

}  // namespace SorvoCorvane
