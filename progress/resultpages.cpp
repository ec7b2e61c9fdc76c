/*
 * Writes the figures of the finished workout into menu elements and leads the player through the
 * milestone pages. The results actions read the shared workout statistics, the in-workout menu or
 * the current profile, format the value and hand it to WriteResult. The milestone actions share
 * four flags: ActionMilestonesNextButton fills them from the profile's check and stores a pointer
 * to them with the host, ActionMilestonesLinkPage uses up one kind per run, and
 * ActionMilestonesDistanceNextButton chooses the button from what is left. The last two do nothing
 * while the host holds no pointer, so the first has to run before them.
 */
#include "progress/resultpages.h"

#include <cstdio>

#include "foundation/language.h"
#include "menu_engine/core/stringutil.h"
#include "menu_engine/core/variant.h"
#include "menu_engine/document/focusable.h"
#include "menus/actionregister.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/menuingame.h"
#include "workout/profile.h"
#include "workout/workoutcheck.h"

namespace SorvoCorvane {

SORVO_DEFINE_TYPE(ActionSetCaloriesBurned, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSetNewExercise, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSetWorkoutNumber, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSetDistanceWeightResults, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSetWOPerformanceResults, sorvo::Action);
SORVO_DEFINE_TYPE(ActionMilestonesNextButton, sorvo::Action);
SORVO_DEFINE_TYPE(ActionMilestonesDistanceNextButton, sorvo::Action);
SORVO_DEFINE_TYPE(ActionMilestonesLinkPage, sorvo::Action);
SORVO_DEFINE_TYPE(ActionMilestonesValue, sorvo::Action);

// The order is part of the page arithmetic in iNextMilestonePage: four groups of three, distance
// before weight, and within each kind the group for a set "first" flag before the other. Group 2
// with counter 1 gives 3 * 2 + 1 = 7, "CONGRAT_MIL_1STWEIGHT_2".
const char* const kMilestonePages[MILESTONE_PAGES] = {
    "CONGRAT_MIL_1STDIST_1",    "CONGRAT_MIL_1STDIST_2",    "CONGRAT_MIL_1STDIST_3",
    "CONGRAT_MIL_HISTDIST_1",   "CONGRAT_MIL_HISTDIST_2",   "CONGRAT_MIL_HISTDIST_3",
    "CONGRAT_MIL_1STWEIGHT_1",  "CONGRAT_MIL_1STWEIGHT_2",  "CONGRAT_MIL_1STWEIGHT_3",
    "CONGRAT_MIL_HISTWEIGHT_1", "CONGRAT_MIL_HISTWEIGHT_2", "CONGRAT_MIL_HISTWEIGHT_3",
};

namespace {

using H = KelvrinActionHelper;

constexpr unsigned int RESULT_GERMAN = 4;
constexpr float YARDS_PER_MILE = 1760.0f;
constexpr float POUNDS_PER_KILOGRAM = 2.2046225f;
constexpr const char* kMilestonesData = "MilestonesData";

// Takes two numbers in all cases; a format with a single %d ignores the second, and callers then
// pass 0.
std::string Format(const char* szFormat, int a, int b) {
    char ac[64];
    std::snprintf(ac, sizeof(ac), szFormat, a, b);
    return ac;
}

std::string FormatOne(const char* szFormat, float f) {
    char ac[64];
    std::snprintf(ac, sizeof(ac), szFormat, static_cast<double>(f));
    return ac;
}

// Whole and tenths of a value counted in units of fStep (kilometres, miles).
void Split(float fValue, float fStep, int& riWhole, int& riTenths) {
    // The value is cut to whole metres or yards first, so the tenths are truncated, not rounded:
    // 1999 metres in steps of 1000 give 1 and 999 * 10 / 1000 = 9.
    const int iValue = static_cast<int>(fValue);
    const int iStep = static_cast<int>(fStep);
    riWhole = iValue / iStep;
    riTenths = (iValue % iStep) * 10 / iStep;
}

bool bImperialDistance(float fMetres, unsigned int uiLanguage, std::string& rText) {
    // Returns before rText is touched, so the caller's text stays as it was.
    if (uiLanguage >= CLanguageMgr::LANGUAGE_COUNT) return false;
    const bool bGerman = uiLanguage == RESULT_GERMAN;
    // A yard is 91.44 centimetres, hence the factor 100. 5000 metres are about 5468 yards, which
    // Split turns into 3 miles and 188 * 10 / 1760 = 1 tenth: "3.1 mi".
    const float fYards = fMetres * 100.0f / 91.44f;
    if (fYards < YARDS_PER_MILE) {
        rText = Format(bGerman ? "%d Yards" : "%d yds", static_cast<int>(fYards), 0);
        return true;
    }
    int iWhole = 0, iTenths = 0;
    Split(fYards, YARDS_PER_MILE, iWhole, iTenths);
    rText = Format(bGerman ? "%d.%d Meilen" : "%d.%d mi", iWhole, iTenths);
    return true;
}

bool bImperialWeight(float fKilograms, unsigned int uiLanguage, std::string& rText) {
    if (uiLanguage >= CLanguageMgr::LANGUAGE_COUNT) return false;
    // The format rounds to the nearest tenth: 100 kg are 220.46 pounds and show as "220.5 lbs".
    rText = FormatOne(uiLanguage == RESULT_GERMAN ? "%.1f Pfund" : "%.1f lbs", fKilograms * POUNDS_PER_KILOGRAM);
    return true;
}

// Any value other than 0 selects yards and pounds, whatever the field's name suggests.
bool bImperial(const CProfile* poProfile) { return poProfile->m_iMetricalSystem != 0; }

// Accepts a null element, so the actions can pass on a parameter lookup without testing it.
void WriteResult(sorvo::Element* poElement, const std::string& roText) {
    if (poElement) H::SetElementText(poElement, sorvo::StringUtil::ToUnicode(roText.c_str()));
}

// The two buttons are set to opposite states, each looked up on its own, so a page may carry just
// one of them.
void ShowButtons(const sorvo::UserData& roData, bool bNext) {
    if (sorvo::Element* poNext = H::GetParamElement(roData, "Next_Button")) poNext->SetVisible(bNext);
    if (sorvo::Element* poClose = H::GetParamElement(roData, "Close_Button")) poClose->SetVisible(!bNext);
}

// The flags "MilestonesData" points at; null when the host holds none.
unsigned char* StoredFlags() {
    sorvo::Variant oData;
    if (!H::GetUserData(kMilestonesData, oData, false)) return nullptr;
    return static_cast<unsigned char*>(oData.GetPointer());
}

// Only the address is stored, not a copy: a flag changed through any of these pointers is seen by
// the next action. This works because the array behind it is static and lives as long as the
// program.
void StoreFlags(unsigned char* pucFlags) {
    sorvo::Variant oData;
    oData.SetPointer(pucFlags);
    H::SetUserData(kMilestonesData, oData);
}

// 0 (distance) when the key is missing.
int iMilestonesType(const sorvo::UserData& roData) { return H::GetParamInteger(roData, "MilestonesType", 0); }

}  // namespace

bool bFormatResultsDistance(float fMetres, bool bImperialUnits, unsigned int uiLanguage, std::string& rText) {
    if (bImperialUnits) return bImperialDistance(fMetres, uiLanguage, rText);
    // Metric texts do not depend on the language, so this branch cannot fail. 999.9 metres give
    // "999 m" and 1000 metres "1,0 km".
    if (fMetres < 1000.0f) {
        rText = Format("%d m", static_cast<int>(fMetres), 0);
        return true;
    }
    int iWhole = 0, iTenths = 0;
    Split(fMetres, 1000.0f, iWhole, iTenths);
    rText = Format("%d,%d km", iWhole, iTenths);
    return true;
}

bool bFormatResultsWeight(float fKilograms, bool bImperialUnits, unsigned int uiLanguage, std::string& rText) {
    if (bImperialUnits) return bImperialWeight(fKilograms, uiLanguage, rText);
    const int iWhole = static_cast<int>(fKilograms);
    // The digit is cut, not rounded: 72.58 kg become 725, and the remainder 5 gives "72,5 kg".
    const int iTenths = static_cast<int>(fKilograms * 10.0f) % 10;
    // In C++ the remainder takes the sign of the dividend, so without this a negative weight would
    // show a second minus after the comma.
    rText = Format("%d,%d kg", iWhole, iTenths < 0 ? -iTenths : iTenths);
    return true;
}

// Imperial texts are the same as on the results page, but metric ones differ: they use a point,
// and weights are rounded, so 72.58 kg read "72.6 kg" here and "72,5 kg" there.
bool bFormatMilestoneValue(float fValue, bool bDistance, bool bImperialUnits, unsigned int uiLanguage,
                           std::string& rText) {
    if (bImperialUnits)
        return bDistance ? bImperialDistance(fValue, uiLanguage, rText) : bImperialWeight(fValue, uiLanguage, rText);
    if (!bDistance) {
        rText = FormatOne("%.1f kg", fValue);
        return true;
    }
    if (fValue < 1000.0f) {
        rText = Format("%d m", static_cast<int>(fValue), 0);
        return true;
    }
    int iWhole = 0, iTenths = 0;
    Split(fValue, 1000.0f, iWhole, iTenths);
    rText = Format("%d.%d km", iWhole, iTenths);
    return true;
}

std::string FormatPerformance(const CWorkoutStats& roStats, int iType) {
    // The statistics' areas run cardio, upper body, core, lower body, warm-up.
    static const int kArea[5] = {4, 0, 1, 3, 2};
    // Stays 0 for a type outside 0 to 5, which therefore shows as "0%" and not as "-".
    float fRatio = 0.0f;
    if (iType >= 0 && iType < 5) {
        // Types and areas are numbered differently: type 4, the core, reads area 2, and type 0,
        // the warm-up, reads area 4.
        const int iArea = kArea[iType];
        const int iCount = roStats.m_aiAreaFrames[iArea];
        // The count is tested before the division; -1 marks an area without frames and becomes "-"
        // below.
        fRatio = iCount > 0 ? roStats.m_afAreaSums[iArea] / static_cast<float>(iCount) : -1.0f;
    } else if (iType == 5) {
        const int iCount = roStats.m_iFramesCounted;
        fRatio = iCount > 0 ? roStats.m_fPerformanceSum / static_cast<float>(iCount) : -1.0f;
    }
    const float fPercent = fRatio * 100.0f;
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up as
    // "-" and never reaches the cast to int.
    if (!(fPercent >= 0.0f)) return "-";
    return Format("%d%%", static_cast<int>(fPercent), 0);
}

unsigned char* MilestonesData() {
    static unsigned char s_aucFlags[MILESTONE_FLAGS] = {};
    return s_aucFlags;
}

int* MilestonesRotation() {
    // One counter for each group of three pages, all starting at 0 whenever the program starts.
    static int s_aiRotation[4] = {};
    return s_aiRotation;
}

// Takes one kind per call, distance first. With both kinds reached, only the weight flagged as
// first and all counters at 0, the first call returns page 3 and the second page 6. With neither
// kind pending it returns 0, which is also the number of a real page, and moves no counter.
int iNextMilestonePage(unsigned char* pucFlags, int* piRotation) {
    int iSet = -1;
    if (pucFlags[MILESTONE_DISTANCE]) {
        pucFlags[MILESTONE_DISTANCE] = 0;
        // The "first" flag has to be read before the next line clears it.
        iSet = pucFlags[MILESTONE_FIRST_DISTANCE] ? 0 : 1;
        pucFlags[MILESTONE_FIRST_DISTANCE] = 0;
    } else if (pucFlags[MILESTONE_WEIGHT]) {
        pucFlags[MILESTONE_WEIGHT] = 0;
        iSet = pucFlags[MILESTONE_FIRST_WEIGHT] ? 2 : 3;
        pucFlags[MILESTONE_FIRST_WEIGHT] = 0;
    }
    if (iSet < 0) return 0;
    const int iPage = 3 * iSet + piRotation[iSet];
    // Wraps after 2, so the page number stays inside its group of three.
    piRotation[iSet] = (piRotation[iSet] + 1) % 3;
    return iPage;
}

bool ActionSetCaloriesBurned::Execute(sorvo::ActionIOState*, bool&) {
    WriteResult(H::GetParamElement(*this, "Target"), Format("%d", static_cast<int>(CWorkoutCheck::m_oStats.m_fCalories), 0));
    return false;
}

bool ActionSetNewExercise::Execute(sorvo::ActionIOState*, bool&) {
    // A null pointer must not reach std::string; the empty text also clears what the element
    // showed before.
    const char* szText = CMenuInGame::m_szNewExerciseWOResults;
    WriteResult(H::GetParamElement(*this, "Target"), szText ? szText : "");
    return false;
}

bool ActionSetWorkoutNumber::Execute(sorvo::ActionIOState*, bool&) {
    WriteResult(H::GetParamElement(*this, "Target"), Format("%d", H::GetCurrentProfile()->m_iTotalWorkouts, 0));
    return false;
}

bool ActionSetDistanceWeightResults::Execute(sorvo::ActionIOState*, bool&) {
    const int iType = iMilestonesType(*this);
    sorvo::Element* poTarget = H::GetParamElement(*this, "Target");
    const bool bImperialUnits = bImperial(H::GetCurrentProfile());
    const CWorkoutStats& roStats = CWorkoutCheck::m_oStats;
    std::string oText;
    const bool bText = iType == 0
                           ? bFormatResultsDistance(roStats.fGetMetersRun(), bImperialUnits, CLanguageMgr::uiGetLanguage(), oText)
                           : bFormatResultsWeight(roStats.fGetWeightLifted(), bImperialUnits, CLanguageMgr::uiGetLanguage(), oText);
    // When no text could be made, the element keeps its earlier content instead of being emptied.
    if (bText) WriteResult(poTarget, oText);
    return false;
}

bool ActionSetWOPerformanceResults::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Element* poTarget = H::GetParamElement(*this, "Target");
    int iType = 0;
    // There is no default here, unlike "MilestonesType", where a missing key counts as 0.
    if (!GetUserDataInteger(sorvo::BasicString<char>("PerformanceType"), iType)) return false;
    WriteResult(poTarget, FormatPerformance(CWorkoutCheck::m_oStats, iType));
    return false;
}

bool ActionMilestonesNextButton::Execute(sorvo::ActionIOState*, bool&) {
    bool bDistance = false, bWeight = false, bFirstDistance = false, bFirstWeight = false;
    // The only call here that asks the profile for new milestones; the later actions work from the
    // flags alone.
    H::GetCurrentProfile()->bUpdateAndCheckMilestones(bDistance, bWeight, bFirstDistance, bFirstWeight);
    ShowButtons(*this, bDistance || bWeight);
    unsigned char* pucFlags = MilestonesData();
    // All four flags are overwritten, so a kind left pending from an earlier workout does not
    // carry over.
    pucFlags[MILESTONE_DISTANCE] = bDistance;
    pucFlags[MILESTONE_WEIGHT] = bWeight;
    pucFlags[MILESTONE_FIRST_DISTANCE] = bFirstDistance;
    pucFlags[MILESTONE_FIRST_WEIGHT] = bFirstWeight;
    StoreFlags(pucFlags);
    return false;
}

bool ActionMilestonesDistanceNextButton::Execute(sorvo::ActionIOState*, bool&) {
    unsigned char* pucFlags = StoredFlags();
    if (!pucFlags) return false;
    // Reads the flags without clearing them, so running this again gives the same buttons until
    // the link page has used up a kind.
    ShowButtons(*this, pucFlags[MILESTONE_DISTANCE] || pucFlags[MILESTONE_WEIGHT]);
    StoreFlags(pucFlags);
    return false;
}

bool ActionMilestonesLinkPage::Execute(sorvo::ActionIOState*, bool&) {
    unsigned char* pucFlags = StoredFlags();
    if (!pucFlags) return false;
    // The kind is cleared and its counter advanced before the page is looked up, so a page that is
    // not found is skipped and the next run goes on to the other kind.
    const int iPage = iNextMilestonePage(pucFlags, MilestonesRotation());
    if (sorvo::Area* poPage = H::FindPage(kMilestonePages[iPage])) H::PushPage(poPage);
    StoreFlags(pucFlags);
    return false;
}

bool ActionMilestonesValue::Execute(sorvo::ActionIOState*, bool&) {
    const bool bDistance = iMilestonesType(*this) == 0;
    sorvo::Element* poText = H::GetParamElement(*this, "Txt");
    const CProfile* poProfile = H::GetCurrentProfile();
    std::string oText;
    // The profile keeps the distance milestone in m_fFirstMilestone and the weight one in
    // m_fSecondMilestone; these have nothing to do with the "first" flags.
    if (bFormatMilestoneValue(bDistance ? poProfile->m_fFirstMilestone : poProfile->m_fSecondMilestone, bDistance,
                              bImperial(poProfile), CLanguageMgr::uiGetLanguage(), oText))
        WriteResult(poText, oText);
    return false;
}

#define SORVO_RESULTS_ACTION_FACTORY_(Class) \
    sorvo::Action* Class::CreateObject() { return new Class; }
SORVO_RESULTS_ACTION_FACTORY_(ActionSetCaloriesBurned)
SORVO_RESULTS_ACTION_FACTORY_(ActionSetNewExercise)
SORVO_RESULTS_ACTION_FACTORY_(ActionSetWorkoutNumber)
SORVO_RESULTS_ACTION_FACTORY_(ActionSetDistanceWeightResults)
SORVO_RESULTS_ACTION_FACTORY_(ActionSetWOPerformanceResults)
SORVO_RESULTS_ACTION_FACTORY_(ActionMilestonesNextButton)
SORVO_RESULTS_ACTION_FACTORY_(ActionMilestonesDistanceNextButton)
SORVO_RESULTS_ACTION_FACTORY_(ActionMilestonesLinkPage)
SORVO_RESULTS_ACTION_FACTORY_(ActionMilestonesValue)
#undef SORVO_RESULTS_ACTION_FACTORY_

void InstallResultsActions() {
    // The strings are the class names without the "Action" prefix, and each must be paired with
    // the factory of its own class, since all factories have the same signature and the compiler
    // would accept a mix-up.
    ActionRegister::SetFactory("SetCaloriesBurned", ActionSetCaloriesBurned::CreateObject);
    ActionRegister::SetFactory("SetNewExercise", ActionSetNewExercise::CreateObject);
    ActionRegister::SetFactory("SetWorkoutNumber", ActionSetWorkoutNumber::CreateObject);
    ActionRegister::SetFactory("SetDistanceWeightResults", ActionSetDistanceWeightResults::CreateObject);
    ActionRegister::SetFactory("SetWOPerformanceResults", ActionSetWOPerformanceResults::CreateObject);
    ActionRegister::SetFactory("MilestonesNextButton", ActionMilestonesNextButton::CreateObject);
    ActionRegister::SetFactory("MilestonesDistanceNextButton", ActionMilestonesDistanceNextButton::CreateObject);
    ActionRegister::SetFactory("MilestonesLinkPage", ActionMilestonesLinkPage::CreateObject);
    ActionRegister::SetFactory("MilestonesValue", ActionMilestonesValue::CreateObject);
}

}  // namespace SorvoCorvane
