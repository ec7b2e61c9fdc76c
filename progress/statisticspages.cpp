/*
 * Sums the player's history into one TDeepStats and writes its values into the elements of a menu
 * page. Execute passes the current profile to GetDeepStats, which reads the profile's counters and
 * walks the records once, then gives the result to the writers, which only format and set text. No
 * state is kept between runs, so a change in the profile shows at the next Execute. The menu gets
 * the action through the factory that InstallStatisticsActions registers.
 */
#include "progress/statisticspages.h"

#include <cstdio>

#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/stringutil.h"
#include "menus/actionregister.h"
#include "menus/actions/commontexts.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "workout/profile.h"

namespace SorvoCorvane {

SORVO_DEFINE_TYPE(ActionSetHistoricDeepStats, sorvo::Action);

namespace {

using H = KelvrinActionHelper;

// Keeps an out-of-range count from driving the record loop: -3 gives 0, and anything above iMax
// gives iMax.
int iUsed(int iCount, int iMax) { return iCount < 0 ? 0 : (iCount > iMax ? iMax : iCount); }

std::string StatisticText(int i) { return std::to_string(i); }

// 100 times the mean of the values of 0 or more, truncated, as "%d %%"; "-" when none is.
class Mean {
public:
    void Add(float f) {
        // The comma joins both updates under the one condition, so sum and count stay in step; a
        // NaN fails the test and is skipped too.
        if (f >= 0.0f) m_fSum += f, ++m_iCount;
    }
    std::string Percent() const {
        if (m_iCount == 0) return "-";
        char ac[32];
        // Values 0.5 and 0.75 have the mean 0.625, and the cast cuts 62.5 to "62 %".
        std::snprintf(ac, sizeof ac, "%d %%", static_cast<int>(100.0f * (m_fSum / static_cast<float>(m_iCount))));
        return ac;
    }

private:
    float m_fSum = 0.0f;
    int m_iCount = 0;
};

void WriteStatistic(sorvo::Element* poElement, const std::string& roText) {
    if (poElement) H::SetElementText(poElement, sorvo::StringUtil::ToUnicode(roText.c_str()));
}

}  // namespace

// Kinds 2 to 5 become indices 0 to 3 into m_afAreaPerformance; callers must test for -1 before
// indexing.
int iPreferredKindArea(int iKind) { return iKind >= 2 && iKind <= 5 ? iKind - 2 : -1; }

TDeepStats GetDeepStats(const TPlayerProfile& roProfile) {
    TDeepStats oStats;
    oStats.iWorkoutsDone = roProfile.m_iTotalWorkouts;
    // The kind played most; none before any is played.
    oStats.iPreferredKind = -1;
    for (int k = 0; k < WHIM_COUNT; ++k)
        if (roProfile.m_aiWorkoutsPerFocus[k] > 0 &&
            (oStats.iPreferredKind < 0 || roProfile.m_aiWorkoutsPerFocus[k] > roProfile.m_aiWorkoutsPerFocus[oStats.iPreferredKind]))
            oStats.iPreferredKind = k;
    const int iArea = iPreferredKindArea(oStats.iPreferredKind);
    Mean oArea, oGlobal;
    int n = 0;
    const int iRecords = iUsed(roProfile.m_iNumWorkouts, PROFILE_MAX_HISTORY);
    for (int i = 0; i < iRecords; ++i) {
        const TOneWorkout& roRecord = roProfile.m_aoHistory[i];
        if (roRecord.m_bOutsideActivity != 0) continue;
        ++n;
        // Each record loses its fraction before it is added: 99.9 and 50.6 make 149, and the
        // average below becomes 74.
        oStats.iTotalCalories += static_cast<int>(roRecord.m_fCalories);
        oGlobal.Add(roRecord.m_fPerformance);
        if (iArea >= 0) oArea.Add(roRecord.m_afAreaPerformance[iArea]);
    }
    // The counter can be above 0 while the history holds no played record; the page then counts as
    // having data though both performance averages are "-".
    oStats.bAnyWorkout = n > 0 || oStats.iWorkoutsDone > 0;
    if (n == 0) {
        oStats.oPreferredAverage = oStats.oGlobalAverage = "-";
        return oStats;
    }
    oStats.iAverageCalories = static_cast<int>(static_cast<float>(oStats.iTotalCalories) / static_cast<float>(n));
    oStats.oPreferredAverage = iArea >= 0 ? oArea.Percent() : "-";
    oStats.oGlobalAverage = oGlobal.Percent();
    return oStats;
}

void ActionSetHistoricDeepStats::HandleAverageCaloriesBurntField(sorvo::Element* poElement, const TDeepStats& roStats) {
    WriteStatistic(poElement, StatisticText(roStats.iAverageCalories));
}

void ActionSetHistoricDeepStats::HandlePreferredCategoryAveragePerformance(sorvo::Element* poElement,
                                                                           const TDeepStats& roStats) {
    WriteStatistic(poElement, roStats.oPreferredAverage);
}

void ActionSetHistoricDeepStats::HandlePreferredCategoryField(sorvo::Element* poElement, const TDeepStats& roStats) {
    if (!poElement) return;
    // Indexed by kind. Entries 2 to 5 must follow the area order of iPreferredKindArea, so that
    // the name matches the average beside it; 0, 1 and 6 have no area and share the cardio text.
    static const sorvo::StringResourceExternalId kTexts[WHIM_COUNT] = {
        sorvo::F_CARDIO, sorvo::F_CARDIO, sorvo::F_CARDIO, sorvo::F_UPPER, sorvo::F_CORE, sorvo::F_LOWER, sorvo::F_CARDIO};
    if (roStats.iPreferredKind < 0) {
        WriteStatistic(poElement, "-");
        return;
    }
    // GetDeepStats yields no kind this high, but the method is public and the index must stay
    // inside kTexts.
    const int iKind = roStats.iPreferredKind < WHIM_COUNT ? roStats.iPreferredKind : 0;
    const sorvo::BasicString<unsigned short>* poText = H::FindText(kTexts[iKind]);
    H::SetElementText(poElement, poText ? *poText : sorvo::BasicString<unsigned short>());
}

void ActionSetHistoricDeepStats::HandleAveragePreformanceField(sorvo::Element* poElement, const TDeepStats& roStats) {
    WriteStatistic(poElement, roStats.oGlobalAverage);
}

bool ActionSetHistoricDeepStats::Execute(sorvo::ActionIOState*, bool&) {
    const TDeepStats oStats = GetDeepStats(*H::GetCurrentProfile());
    WriteStatistic(H::GetParamElement(*this, "Total_WO_completed"), StatisticText(oStats.iWorkoutsDone));
    WriteStatistic(H::GetParamElement(*this, "Total_calories_burned"), StatisticText(oStats.iTotalCalories));
    HandleAverageCaloriesBurntField(H::GetParamElement(*this, "Average_Calories"), oStats);
    HandlePreferredCategoryAveragePerformance(H::GetParamElement(*this, "PreferCat_Average"), oStats);
    HandlePreferredCategoryField(H::GetParamElement(*this, "Preferred_Category"), oStats);
    HandleAveragePreformanceField(H::GetParamElement(*this, "Global_Avg_Performance"), oStats);
    if (sorvo::Element* poNoData = H::GetParamElement(*this, "No_Data")) poNoData->SetVisible(!oStats.bAnyWorkout);
    return false;
}

// Keeps no pointer to the new object, so the caller has to own it.
sorvo::Action* ActionSetHistoricDeepStats::CreateObject() { return new ActionSetHistoricDeepStats; }

void InstallStatisticsActions() {
    ActionRegister::SetFactory("SetHistoricDeepStats", ActionSetHistoricDeepStats::CreateObject);
}

}  // namespace SorvoCorvane
