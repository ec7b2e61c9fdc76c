// The weight-goal pages: the body weight of the current challenge entry and the weight-loss goal
// on a weight list, the goal's text and information button, and the page that leads on.
#include "foundation/language.h"
#include "menu_engine/core/stringutil.h"
#include "menu_engine/document/area.h"
#include "menu_engine/widgets/listbox.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/actions/playerdataactions.h"
#include "workout/profile.h"

namespace SorvoCorvane {

SORVO_DEFINE_TYPE(ActionWeightData, sorvo::Action);
SORVO_DEFINE_TYPE(ActionWeightDataInfo, sorvo::Action);
SORVO_DEFINE_TYPE(ActionWeightLinks, sorvo::Action);

namespace {

using H = KelvrinActionHelper;

// The values the package gives in "Weight_type"; ActionWeightData does nothing for others.
constexpr int WEIGHT_TYPE_GOAL = 0, WEIGHT_TYPE_BODY = 1;
// The value of the profile's long-term goal that shows the information button and leads to the
// weight-goal pages.
constexpr int LONG_TERM_GOAL_WEIGHT = 0;
constexpr unsigned int LANGUAGE_GERMAN = 4;


// The list's choice in pounds; false (nothing read) for no current item or no number.
bool bChosenPounds(const sorvo::ListBox* poList, bool bMetric, int& riPounds) {
    // Only the number is read, not the unit behind it, so the list must have been filled in the
    // profile's present units. "70 kg" gives 70 and is converted to about 154 pounds; "154 lbs"
    // gives 154 and is stored unchanged.
    sorvo::BasicString<char> oText;
    int n = 0;
    if (!bCurrentText(poList, oText) || !bParseInt(oText.c_str(), n)) return false;
    riPounds = bMetric ? H::iPoundsFromKilograms(static_cast<float>(n)) : n;
    return true;
}

const char* szKilograms(int iPounds) {
    return sorvo::StringUtil::FormatString("%d", H::iKilogramsFromPounds(static_cast<float>(iPounds)));
}

}  // namespace

// One action serves both directions: with "Save" the list's choice goes to the profile, without it
// the profile's value selects an item. "Weight_type" picks the field in either case.
bool ActionWeightData::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::ListBox* poList = H::GetParamListBox(*this, "Weight_list");
    const int iType = H::GetParamInteger(*this, "Weight_type");
    if (!poList || (iType != WEIGHT_TYPE_GOAL && iType != WEIGHT_TYPE_BODY)) return false;
    CProfile& roProfile = *H::GetCurrentProfile();
    const bool bMetric = roProfile.m_iMetricalSystem == 0;
    if (H::GetParamBool(*this, "Save")) {
        int iPounds = 0;
        // Returns before either field is written, so a list without a usable choice keeps the old
        // weight or goal.
        if (!bChosenPounds(poList, bMetric, iPounds)) return false;
        if (iType == WEIGHT_TYPE_BODY)
            roProfile.SetCurrentWeight(iPounds);
        else
            roProfile.m_iWeightLossGoal = iPounds;
        return false;
    }
    if (iType == WEIGHT_TYPE_BODY) {
        const int iWeight = roProfile.iGetCurrentWeight();
        // The text is the bare number and the search accepts an item that contains it, so the
        // item's unit need not be known here.
        bSelectItemWith(poList, bMetric ? szKilograms(iWeight) : sorvo::StringUtil::FormatString("%d", iWeight), false);
        return false;
    }
    // Without a goal the list starts at the body weight.
    const int iGoal = roProfile.m_iWeightLossGoal;
    // A stored goal of 0 means none is set.
    const int iShown = iGoal != 0 ? iGoal : roProfile.iGetCurrentWeight();
    // In pounds, a value that no item shows falls back to the last item; in an empty list that
    // index is -1 and nothing is selected. In kilograms there is no fallback and the selection
    // stays.
    if (bMetric) bSelectItemWith(poList, szKilograms(iShown), false);
    else if (!bSelectItemWith(poList, sorvo::StringUtil::FormatString("%d lbs", iShown), false))
        bSelectItem(poList, poList->GetItemCount() - 1);
    return false;
}

bool ActionWeightDataInfo::Execute(sorvo::ActionIOState*, bool&) {
    const CProfile& roProfile = *H::GetCurrentProfile();
    if (H::GetParamBool(*this, "Calendar_Page")) {
        // Visibility is set both ways, so a button hidden under another goal returns once the goal
        // is weight again.
        if (sorvo::Element* poButton = H::GetParamElement(*this, "Info_Button"))
            poButton->SetVisible(roProfile.m_iLongTermGoal == LONG_TERM_GOAL_WEIGHT);
        return false;
    }
    sorvo::Element* poText = H::GetParamElement(*this, "Kilos_txt");
    if (!poText) return false;
    const int iGoal = roProfile.m_iWeightLossGoal;
    const char* szText = nullptr;
    // The goal is kept in pounds, so only the metric text needs a conversion. German changes the
    // unit's word and not the number: 154 shows as "154 Pfund" or "154 lbs".
    if (roProfile.m_iMetricalSystem == 0)
        szText = sorvo::StringUtil::FormatString("%d Kg", H::iKilogramsFromPounds(static_cast<float>(iGoal)));
    else if (CLanguageMgr::uiGetLanguage() == LANGUAGE_GERMAN)
        szText = sorvo::StringUtil::FormatString("%d Pfund", iGoal);
    else
        szText = sorvo::StringUtil::FormatString("%d lbs", iGoal);
    H::SetElementText(poText, sorvo::StringUtil::ToUnicode(szText));
    return false;
}

bool ActionWeightLinks::Execute(sorvo::ActionIOState*, bool&) {
    const bool bWeightGoal = H::GetCurrentProfile()->m_iLongTermGoal == LONG_TERM_GOAL_WEIGHT;
    struct TRow {
        const char* szFlag;
        const char* szWeightGoal;
        const char* szOther;
    };
    // Each row gives the package's flag, the page for a weight goal and the page for other goals.
    // The last two rows differ only in the weight-goal page.
    static const TRow aoRows[] = {
        {"NewClient_package", "P_WEIGHT_GOAL_1ST_TIME", "P_CONTINUE_NEWCLIENT"},
        {"Profile_package", "P_WEIGHT_GOAL_PROFILE", "P_CALENDAR_PROFILE"},
        {"Calendar", "P_WEIGHT_GOAL_CALENDAR", "P_CALENDAR_PROFILE"},
    };
    const char* szPage = nullptr;  // a later flag wins
    // The loop does not stop at a match: with both "Profile_package" and "Calendar" set, the
    // calendar's row decides. With no flag set the pointer stays null and no page is pushed.
    for (const TRow& roRow : aoRows)
        if (H::GetParamBool(*this, roRow.szFlag)) szPage = bWeightGoal ? roRow.szWeightGoal : roRow.szOther;
    if (szPage) H::PushPage(H::FindPage(szPage), H::GetParamBool(*this, "Top_Level"));
    return false;
}

sorvo::Action* ActionWeightData::CreateObject() { return new ActionWeightData; }
sorvo::Action* ActionWeightDataInfo::CreateObject() { return new ActionWeightDataInfo; }
sorvo::Action* ActionWeightLinks::CreateObject() { return new ActionWeightLinks; }

}  // namespace SorvoCorvane
