/*
 * Keeps a static table that pairs menu action names with factories and copies it row by row into
 * an engine's action server. The names are fixed at compile time, while the factories start null
 * and are filled in through SetFactory, which finds its row with iFindRow. RegisterCustomActions
 * then passes name and factory on, so factories have to be installed before a server is
 * registered. A parallel array of flags, shared by all servers, remembers which empty rows were
 * already reported.
 */
#include "menus/actionregister.h"

#include <cstring>

#include "foundation/error.h"

namespace SorvoCorvane {

// The order here is the order of registration and the index used by poGetRow and ms_abReported.
// The initialiser has to fill all NB_ACTIONS rows: a shorter list would still compile, but leave
// null names at the end, which iFindRow would hand to strcmp. When adding a row, raise NB_ACTIONS
// with it.
ActionRegister::TRow ActionRegister::ms_aoRows[NB_ACTIONS] = {
    {"SetStringText", nullptr}, {"SetIntText", nullptr}, {"AddZorvEvent", nullptr}, {"AddListboxItem", nullptr},
    {"AddListboxItemIntRange", nullptr}, {"ListboxNextItem", nullptr}, {"ListboxPrevItem", nullptr},
    {"PackageControl", nullptr}, {"KeyboardDelete", nullptr}, {"ButtonStateListbox", nullptr},
    {"SetButtonStates", nullptr}, {"EraseField", nullptr}, {"ReadPlayerDataProfile", nullptr},
    {"WritePlayerDataProfile", nullptr}, {"AddListboxYear", nullptr}, {"AddListboxDay", nullptr},
    {"AddListboxHeight", nullptr}, {"AddListboxSize", nullptr}, {"AddListboxWeight", nullptr},
    {"PlayerNameToProfile", nullptr}, {"PlayerNameFromProfile", nullptr}, {"SaveProfile", nullptr},
    {"ListProfiles", nullptr}, {"DeleteProfiles", nullptr}, {"DeleteConfirm", nullptr},
    {"LoadProfiles", nullptr}, {"LoadConfirm", nullptr}, {"GameState", nullptr}, {"SceneControl", nullptr},
    {"UpdateCalendar", nullptr}, {"EditCalendar", nullptr}, {"DrawCaloriesChart", nullptr},
    {"CalendarPushInfoPage", nullptr}, {"SetInitialCalendarChart", nullptr}, {"CalendarTick", nullptr},
    {"PasswordToProfile", nullptr}, {"PasswordCheck", nullptr}, {"PasswordChange", nullptr},
    {"PasswordDelete", nullptr}, {"PasswordOptions", nullptr}, {"DeleteKey", nullptr},
    {"ShapeSelectorDraw", nullptr}, {"ShapeSelectorRotate", nullptr}, {"ShapeSelectorConfigure", nullptr},
    {"ShapeSelectorSaveToProfile", nullptr}, {"VScreenPresentation", nullptr}, {"MorphScan", nullptr},
    {"MeshSSPresentation", nullptr}, {"MorphScanSetBackButton", nullptr}, {"ChangeMusicTrack", nullptr},
    {"FeelQuestion", nullptr}, {"SetInGameMenuOptionsID", nullptr}, {"SetCaloriesBurned", nullptr},
    {"SetNewExercise", nullptr}, {"SetWorkoutNumber", nullptr}, {"SetDistanceWeightResults", nullptr},
    {"SetWOPerformanceResults", nullptr}, {"MilestonesNextButton", nullptr}, {"MilestonesLinkPage", nullptr},
    {"MilestonesDistanceNextButton", nullptr}, {"MilestonesValue", nullptr}, {"TutorialExerciseName", nullptr},
    {"TutorialButton", nullptr}, {"SetFocusListboxMusic", nullptr}, {"SetFocusListboxVoice", nullptr},
    {"SetFocusListboxEffects", nullptr}, {"SaveSoundOptionsToProfile", nullptr},
    {"SetEquipmentButton", nullptr}, {"SetActivityLevelButton", nullptr}, {"WritePlayerDataWorkout", nullptr},
    {"ReadPlayerDataWorkout", nullptr}, {"ShapeSelectorFunctionality", nullptr}, {"WorkoutCredit", nullptr},
    {"IsPasswordNeeded", nullptr}, {"CreateOrSkipPassword", nullptr}, {"SetWelcomeMenuID", nullptr},
    {"SetWorkoutButton", nullptr}, {"EvolutionPageCircles", nullptr}, {"EvolutionPageValue", nullptr},
    {"EvolutionPagePoint", nullptr}, {"EvolutionPageDay", nullptr}, {"EvolutionPageMonth", nullptr},
    {"EvolutionPageYear", nullptr}, {"PhChEvolutionPage", nullptr}, {"DrawCalendarChart", nullptr},
    {"SetCalendarChartValues", nullptr}, {"SetHistoricDeepStats", nullptr}, {"WeightLinks", nullptr},
    {"WeightData", nullptr}, {"WeightDataInfo", nullptr}, {"Camera", nullptr}, {"Movie", nullptr},
    {"GameScript", nullptr}, {"SpecialChallenge", nullptr}, {"WriteCalendarSpecialWorkout", nullptr},
    {"ReadCalendarSpecialWorkout", nullptr}, {"ShapeSelectorHide", nullptr}, {"MorphScanPresentation", nullptr},
    {"AddPhysicalChallenge", nullptr}, {"SetMainMenuID", nullptr}, {"DateWarning", nullptr},
    {"LinkInfoCalendar", nullptr},
};
// Flag i belongs to row i of ms_aoRows. The flags are static, so a second server registering the
// same table does not repeat the notices.
bool ActionRegister::ms_abReported[NB_ACTIONS] = {};

void ActionRegister::RegisterCustomActions(sorvo::ActionServer* poServer) {
    if (!poServer) return;
    for (int i = 0; i < NB_ACTIONS; ++i) {
        const TRow& roRow = ms_aoRows[i];
        // The flag is set together with the notice, so an empty row is named once, however many
        // servers register. A row that has a factory leaves its flag alone.
        if (!roRow.pfCreate && !ms_abReported[i]) {
            ms_abReported[i] = true;
            ERR_Notice("Menu action %s has no factory: pages naming it do nothing", roRow.szName);
        }
        // Rows without a factory are registered too. The pointer is passed as it stands at this
        // moment: a later SetFactory changes the table only, not what this call handed over.
        poServer->RegisterAction(roRow.szName, roRow.pfCreate);
    }
}

// Overwrites whatever factory the row held, so the last caller wins, and a null pfCreate empties
// the row again.
bool ActionRegister::SetFactory(const char* szName, sorvo::ActionServer::CreateFunction pfCreate) {
    const int i = iFindRow(szName);
    if (i < 0) return false;
    ms_aoRows[i].pfCreate = pfCreate;
    return true;
}

// Clears the flags only; the factories in the table stay installed.
void ActionRegister::ForgetReports() {
    for (bool& rbReported : ms_abReported) rbReported = false;
}

// Returns a pointer into the live table, not a copy, so a later SetFactory shows through it. Index
// 101 gives the last row, 102 and -1 give null.
const ActionRegister::TRow* ActionRegister::poGetRow(int i) {
    return i >= 0 && i < NB_ACTIONS ? &ms_aoRows[i] : nullptr;
}

int ActionRegister::iFindRow(const char* szName) {
    // The null test sits in the loop condition, so a null name never reaches strcmp and falls
    // through to -1. The comparison is exact and case-sensitive: "SetIntText" gives 1,
    // "setinttext" gives -1.
    for (int i = 0; szName && i < NB_ACTIONS; ++i)
        if (std::strcmp(ms_aoRows[i].szName, szName) == 0) return i;
    return -1;
}

}  // namespace SorvoCorvane
