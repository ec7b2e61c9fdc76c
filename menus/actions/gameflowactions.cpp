/*
 * Carries a menu event over to the game: an action reads its keys from its own user data when it
 * runs, then calls into the game, sets a static member or appends script statements.
 * InstallGameFlowActions at the end ties the registry names to the factories, so it has to run
 * before the registry can create these actions by name. ActionGameState and ActionCamera reach the
 * menu phase through static function pointers and skip the request while those are null. Of the
 * action objects only ActionGameScript and ActionMovie keep state between runs; ActionMovie uses
 * it to move through start, wait, finish and countdown, one run at a time.
 */
#include "menus/actions/gameflowactions.h"

#include <climits>
#include <cctype>
#include <cstdio>
#include <string>
#include <cstring>

#include "foundation/dictionary.h"
#include "foundation/error.h"
#include "foundation/peripheral.h"
#include "menu_engine/core/stringutil.h"
#include "menu_engine/document/focusable.h"
#include "menus/actionregister.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/actions/profileactions.h"
#include "menus/menuingame.h"
#include "menus/sorvomanager.h"
#include "render/movie/movie.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndmixer.h"
#include "sound/game/sndsys.h"
#include "vision/vscreen.h"
#include "workout/script.h"
#include "workout/game.h"
#include "workout/exercise.h"
#include "workout/exercisedb.h"
#include "workout/profile.h"
#include "workout/timeline.h"
#include "workout/workoutmgr.h"

namespace SorvoCorvane {

// These match the SORVO_OBJECT declarations in the header; the base named here has to be the same
// as there.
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
SORVO_DEFINE_TYPE(ActionMovie, sorvo::Action);
SORVO_DEFINE_TYPE(ActionTutorialExerciseName, sorvo::Action);
SORVO_DEFINE_TYPE(ActionAddZorvEvent, sorvo::Action);

namespace {

using H = KelvrinActionHelper;

// Stands for a key the package did not give.
constexpr int NO_VALUE = INT_MIN;

// Values compared with CGame::m_iLastState by ActionTutorialButton, so they have to follow the
// game's own state numbers.
constexpr int GS_WORKOUT_EXERCISE = 14;
constexpr int GS_TUTORIAL = 20;

constexpr int INPUT_A = 7;  // the A button's input number

// Without a host the request is dropped, so callers need no check of their own.
void EnableHostInput(bool bEnabled) {
    if (SorvoManager* poHost = SorvoManager::GetSingleton()) poHost->EnableInput(bEnabled);
}

// The cast to unsigned char is needed because std::tolower is undefined for negative char values.
bool bSameIgnoringCase(const char* szA, const char* szB) {
    for (; *szA && *szB; ++szA, ++szB)
        if (std::tolower(static_cast<unsigned char>(*szA)) != std::tolower(static_cast<unsigned char>(*szB))) return false;
    // The loop ends as soon as either text does, so equality here means that both ended together:
    // "abc" against "abcd" compares the terminator with 'd' and gives false.
    return *szA == *szB;
}

// The integer of the key into the destination, when the key is there.
template <typename F>
void WithInteger(const sorvo::UserData& roData, const char* szKey, F f) {
    const int iValue = H::GetParamInteger(roData, szKey, NO_VALUE);
    // NO_VALUE doubles as the mark for a missing key, so a package that really gives INT_MIN is
    // treated as giving nothing. Zero is an ordinary value and reaches the function.
    if (iValue != NO_VALUE) f(iValue);
}

float ParamFloat(const sorvo::UserData& roData, const char* szKey) {
    float f = 0.0f;
    roData.GetUserDataFloat(sorvo::BasicString<char>(szKey), f);
    return f;
}

}  // namespace

// Null until the menu phase sets it; Execute tests it before the call.
void (*ActionGameState::ms_pfnSetMenuState)(int) = nullptr;

bool ActionGameState::Execute(sorvo::ActionIOState*, bool&) {
    // Tested before the setter is reached, so a locked profile cannot start the hand-over. A
    // missing key reads as NO_VALUE, not 0, and passes on to the normal path; index 7 is not held
    // back by the lock.
    if (H::GetParamInteger(*this, "StateIndex", NO_VALUE) == 0 && ProfileLock::bIsLocked()) return true;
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
    // The test looks for the word anywhere in the line, in capitals only. Returning here skips the
    // two waits as well, so a refused line leaves nothing in the script. Without a current profile
    // only m_bHasRun can refuse it.
    if (std::strstr(oLine.c_str(), "PROFCAL")) {
        const CProfile* poProfile = H::GetCurrentProfile();
        if (m_bHasRun || (poProfile && poProfile->m_iTotalPhysChal != 0)) return false;
    }
    // The statements are appended in the order they are to play: wait, line, speech wait, wait.
    // Both delays are written even when they are 0, as "wait 0.000000"; a delay of 0.5 gives "wait
    // 0.500000".
    CScript::bScriptCmd(false, ERR_FILE, __LINE__, "wait %f", static_cast<double>(fBefore));
    CScript::bScriptCmd(false, ERR_FILE, __LINE__, "%s", oLine.c_str());
    if (bWaitSpeech) CScript::bScriptCmd(false, ERR_FILE, __LINE__, "wait speech");
    CScript::bScriptCmd(false, ERR_FILE, __LINE__, "wait %f", static_cast<double>(fAfter));
    // Set after any line, though only a line with "PROFCAL" looks at it.
    m_bHasRun = true;
    return false;
}

void (*ActionCamera::ms_pfnRequestCamera)(int, bool, bool) = nullptr;

// The order of kLetters decides, not the order of letters in the text: "Dock" matches "c" at index
// 4 before "D" at index 7 is tried, giving 4 / 2 = 2. Both cases of a letter are neighbours, so
// halving the index gives one position for the pair. A null text gives -1.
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
        // The comparisons also take in stored tracks outside 0 to 63: stepping down from a
        // negative track gives 63, and stepping up from 70 gives 0. Stepping down from 70 gives
        // 69.
        if (iStep == 0) poProfile->m_iMusicTrack = iTrack >= 1 ? iTrack - 1 : MUSIC_TRACK_LAST;
        if (iStep == 1) poProfile->m_iMusicTrack = iTrack < MUSIC_TRACK_LAST ? iTrack + 1 : 0;
    });
    return false;
}

bool ActionTutorialButton::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Focusable* poButton = sorvo::cast<sorvo::Focusable>(H::GetParamElement(*this, "tutorial_button"));
    // Without a button there is nothing to switch, and the game's last state is not looked at.
    if (!poButton) return false;
    poButton->Enable(CGame::m_iLastState == GS_WORKOUT_EXERCISE || CGame::m_iLastState == GS_TUTORIAL);
    return false;
}

bool ActionMovie::Execute(sorvo::ActionIOState*, bool&) {
    const sorvo::BasicString<char> oName = H::GetParamString(*this, "Movie_File_Name");
    H::GetParamString(*this, "Page_To_Push");
    H::GetParamString(*this, "Page_To_Push_Package");
    // Repeated at the start of each run, ahead of the state tests, so input is also switched off
    // in the countdown runs.
    EnableHostInput(false);
    // Set to 3 at the finish, the counter lets four runs return here (3, 2, 1, 0) and ends at -1.
    // The run after that starts the movie again if the action is still being run.
    if (m_iEndCountdown >= 0) {
        --m_iEndCountdown;
        return false;
    }
    if (!m_bMovieStarted) {
        // Cleared first, so that a run which starts no movie does not later restore volumes saved
        // for an earlier one.
        m_bVolumesSaved = false;
        // A name of 255 characters passes, one of 256 is refused.
        if (oName.size() >= NAME_LIMIT) {
            ERR_Notice("Movie: a file name of %u characters is too long (at most %u); no movie",
                       static_cast<unsigned>(oName.size()), static_cast<unsigned>(NAME_LIMIT - 1));
        } else if (!oName.empty()) {
            CMovie::Create();
            // The copy has to come before the fade below, otherwise the lowered volumes would be
            // saved and restored. Its size is that of the destination, so the mixer's array must
            // hold at least nine floats.
            std::memcpy(m_afSavedLineVolumes, CSndMixer::m_oMFS[0].m_afCurVols, sizeof m_afSavedLineVolumes);
            m_bVolumesSaved = true;
            if (bSameIgnoringCase(oName.c_str(), CAMERA_TUTORIAL)) CSndMixer::Down(FADE_TIME, 0);
            CMovie::bInit(oName.c_str(), false, false, -1.0f);  // one that does not open has ended
            CMovie::Play();
        }
        // Set even when the name was empty or refused, so the next run goes on to the finish and
        // the page is popped instead of staying open.
        m_bMovieStarted = true;
        return false;
    }
    // Waits only while a movie plays and A is not newly pressed; a movie that ended by itself and
    // one that was skipped finish the same way.
    if (CMovie::m_bPlaying && !gaInput[0].m_aucPressed[INPUT_A]) return false;
    CMovie::Stop();
    CMovie::Finish();
    if (m_bVolumesSaved) CSndMixer::Set(m_afSavedLineVolumes, FADE_TIME, 0);
    m_bVolumesSaved = false;
    if (SorvoManager* poHost = SorvoManager::GetSingleton()) poHost->PopPage(false, 0, false);
    // Back to the starting state, so the same object can play its movie again once the countdown
    // is over.
    m_bMovieStarted = false;
    m_iEndCountdown = 3;
    EnableHostInput(true);
    return false;
}

const char* ActionTutorialExerciseName::szExerciseName(CExercise* poExercise) {
    if (!poExercise) return "";
    const char* szOwn = poExercise->szGetName(9);
    if (!szOwn) szOwn = "";
    // The record's distance from the start of the database array is its index: the third record
    // gives 2. Without a database it is -1, which the next test turns into the record's own name.
    const long lIndex = CExerciseDB::m_poExercises ? poExercise - CExerciseDB::m_poExercises : -1;
    if (!CTimeline::ms_poExerDictionary || lIndex < 0 || lIndex >= CExerciseDB::m_iNumExercises) return szOwn;
    const char* szSentence = CTimeline::ms_poExerDictionary->szGetSentence(static_cast<unsigned int>(lIndex), szOwn);
    // The record's own name serves as the dictionary's fallback, so a different pointer means that
    // a sentence was found. It is cut to the buffer's size. The buffer is shared, so a caller has
    // to use or copy the name before the buffer is written again.
    if (szSentence != szOwn) std::snprintf(CExercise::m_acNameBuffer, sizeof CExercise::m_acNameBuffer, "%s", szSentence);
    return CExercise::m_acNameBuffer;
}

bool ActionTutorialExerciseName::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Element* poText = H::GetParamElement(*this, "Tutorial_txt");
    // Without a current exercise the element keeps the text it had.
    if (CExercise* poExercise = CWorkoutMgr::poGetCurExercise()) {
        const char* szName = szExerciseName(poExercise);
        if (poText) H::SetElementText(poText, sorvo::StringUtil::ToUnicode(szName));
    }
    CGVirtualScreen::Show();
    return false;
}

// The match is case-sensitive: "conv" stays on the effects line, as does a null name.
int ActionAddZorvEvent::iLineOf(const char* szName) {
    return szName && std::strstr(szName, "Conv") ? VOICE : EFFECTS_LINE;
}

bool ActionAddZorvEvent::Execute(sorvo::ActionIOState*, bool&) {
    const sorvo::BasicString<unsigned short>* poText = H::FindText(H::GetParamReference(*this, "ZorvId"));
    if (!poText) return false;
    std::string oName;
    // The event lookup takes a narrow name, so the text is converted one character at a time.
    for (unsigned short us : *poText) oName += sorvo::StringUtil::ToAnsi(us);
    const long lEvent = CSndSys::GetEventID(oName.c_str());
    // VOICE is a marker of -1 and no mixer line, so it must not be passed to PlayEvent.
    if (iLineOf(oName.c_str()) == VOICE) CQVZSndMgr::PlayVoice(lEvent);
    else CQVZSndMgr::PlayEvent(lEvent, EFFECTS_LINE);
    return false;
}

// Each call makes a new object, so m_bHasRun and the movie's state belong to one action and are
// not shared between pages.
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
SORVO_FLOW_ACTION_FACTORY_(ActionMovie)
SORVO_FLOW_ACTION_FACTORY_(ActionTutorialExerciseName)
SORVO_FLOW_ACTION_FACTORY_(ActionAddZorvEvent)
#undef SORVO_FLOW_ACTION_FACTORY_

void InstallGameFlowActions() {
    // The registry name is the class name without "Action". A new action needs a line here as well
    // as its factory and type definition above.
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
    ActionRegister::SetFactory("Movie", ActionMovie::CreateObject);
    ActionRegister::SetFactory("TutorialExerciseName", ActionTutorialExerciseName::CreateObject);
    ActionRegister::SetFactory("AddZorvEvent", ActionAddZorvEvent::CreateObject);
}

}  // namespace SorvoCorvane
