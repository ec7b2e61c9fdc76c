/*
 * Fills the list boxes of the player data pages and carries the answers between such lists and the
 * current profile. The fillers empty "Target" and add texts, for body measures in the units of the
 * profile's flag; the profile page later finds a height by its text and parses it back. The
 * formats in ActionAddListboxHeight, szHeightKey and bReadHeight must therefore change together.
 * The height list has to be filled in the profile's present units before its selection is set or
 * read.
 */
#include "menus/actions/playerdataactions.h"

#include <cstring>

#include "foundation/language.h"
#include "menu_engine/core/stringutil.h"
#include "menu_engine/document/area.h"
#include "menu_engine/widgets/listbox.h"
#include "menus/actionregister.h"
#include "menus/actions/actiondirections.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "workout/dates.h"
#include "workout/profile.h"

namespace SorvoCorvane {

SORVO_DEFINE_TYPE(ActionAddListboxYear, sorvo::Action);
SORVO_DEFINE_TYPE(ActionAddListboxDay, sorvo::Action);
SORVO_DEFINE_TYPE(ActionAddListboxHeight, sorvo::Action);
SORVO_DEFINE_TYPE(ActionAddListboxSize, sorvo::Action);
SORVO_DEFINE_TYPE(ActionAddListboxWeight, sorvo::Action);

namespace {

using H = KelvrinActionHelper;
using Text = sorvo::BasicString<unsigned short>;
using Ansi = sorvo::BasicString<char>;

// Inches, and below them pounds, as the profile keeps them: WriteProfile seeds a player's height
// and weight with these when a gender is chosen.
constexpr float MALE_HEIGHT = 69.0f, FEMALE_HEIGHT = 65.0f;
constexpr int MALE_WEIGHT = 155, FEMALE_WEIGHT = 140;
constexpr int MIN_IDEAL_WEIGHT = 50, MAX_IDEAL_WEIGHT = 500;

bool bMetric(const CProfile& roProfile) { return roProfile.m_iMetricalSystem == 0; }

// The decimal mark of the heights: a comma for the language folder "es", else a full stop.
char cDecimalMark() { return std::strcmp(CLanguageMgr::szGetLanguage(), "es") == 0 ? ',' : '.'; }

void AddText(sorvo::ListBox* poList, const char* szText) {
    poList->AddItem(sorvo::StringUtil::ToUnicode(szText), nullptr);
}

// The list emptied for a filler; null without one.
sorvo::ListBox* poEmptiedTarget(const sorvo::UserData& roData) {
    sorvo::ListBox* poList = H::GetParamListBox(roData, "Target");
    // Without this, running a filler again would add its items after the old ones.
    if (poList) poList->RemoveAllItems(true);
    return poList;
}

// "%d" items from iFrom to iTo inclusive with the suffix, PLAYER_DATA_MAX_ITEMS at most.
void AddNumbers(sorvo::ListBox* poList, long long llFrom, long long llTo, const char* szFormat) {
    // Counting in long long lets llTo be the largest int without overflow. A range past
    // PLAYER_DATA_MAX_ITEMS keeps its low end, and one with llFrom above llTo adds nothing.
    for (long long ll = llFrom; ll <= llTo && ll - llFrom < PLAYER_DATA_MAX_ITEMS; ++ll)
        AddText(poList, sorvo::StringUtil::FormatString(szFormat, static_cast<int>(ll)));
}

// Truncated toward zero into the int range (items of ranges a package gives by mistake).
int iWhole(float f) {
    // The negated test also catches NaN, which fails every ordered comparison; f != f then picks
    // it out for 0. 2147483520 is the largest float below 2 to the power 31, so what reaches the
    // cast fits an int.
    if (!(f > -2147483520.0f)) return f != f ? 0 : -2147483647;
    return f < 2147483520.0f ? static_cast<int>(f) : 2147483647;
}

// Runs x from fFrom by 1.0 while it stays at most fTo, PLAYER_DATA_MAX_ITEMS steps at most.
template <class F>
void StepFloats(float fFrom, float fTo, F&& fStep) {
    int iCount = 0;
    // The count ends what the comparison cannot: from 16777216 on, adding 1.0 no longer changes a
    // float. A NaN bound gives no steps.
    for (float x = fFrom; x <= fTo && iCount < PLAYER_DATA_MAX_ITEMS; x += 1.0f, ++iCount) fStep(x);
}

}  // namespace

// ---- Shared list helpers ----

bool bSelectItem(sorvo::ListBox* poList, int i) {
    // An index out of range leaves the selection alone; ReadProfile relies on this for a birth
    // month of 0, which arrives here as -1.
    if (!poList || i < 0 || i >= poList->GetItemCount()) return false;
    return poList->SetCurrentItem(i, false, true);
}

bool bSelectItemWith(sorvo::ListBox* poList, const char* szText, bool bExact) {
    if (!poList || !szText) return false;
    const Text oWanted = sorvo::StringUtil::ToUnicode(szText);
    for (int i = 0; i < poList->GetItemCount(); ++i) {
        const Text& roItem = poList->GetItem(i)->oText;
        // The first match wins. The loose search lets "1.75" find "1.75 m"; in a rising list that
        // holds both, "5'1" finds 5'1" before 5'10".
        if (bExact ? roItem == oWanted : roItem.find(oWanted) != Text::npos) return bSelectItem(poList, i);
    }
    return false;
}

bool bCurrentText(const sorvo::ListBox* poList, Ansi& rText) {
    const sorvo::ListBox::Item* poItem = poList ? poList->GetItem(poList->GetCurrentItem()) : nullptr;
    if (!poItem) return false;
    rText = sorvo::StringUtil::ToAnsi(poItem->oText);
    return true;
}

bool bParseInt(const char* szText, int& riValue) {
    if (!szText) return false;
    const char* pc = szText;
    while (*pc == ' ' || (*pc >= '\t' && *pc <= '\r')) ++pc;
    const bool bNegative = *pc == '-';
    if (*pc == '-' || *pc == '+') ++pc;
    // At least one digit is required, but text after the digits is ignored: "5'9"" gives 5 and "70
    // kg" gives 70. On failure riValue keeps its value.
    if (*pc < '0' || *pc > '9') return false;
    long long llValue = 0;
    // Further digits are skipped once the value has reached 10000000000: that is beyond any int,
    // so the clamp below still gives the right limit, and llValue cannot overflow.
    for (; *pc >= '0' && *pc <= '9'; ++pc)
        if (llValue < 10000000000LL) llValue = llValue * 10 + (*pc - '0');
    if (bNegative) llValue = -llValue;
    riValue = llValue > 2147483647LL ? 2147483647 : (llValue < -2147483647LL ? -2147483647 : static_cast<int>(llValue));
    return true;
}

bool bParseDecimal(const char* szText, double& rdValue) {
    if (!szText) return false;
    const char* pc = szText;
    while (*pc == ' ' || (*pc >= '\t' && *pc <= '\r')) ++pc;
    const bool bNegative = *pc == '-';
    if (*pc == '-' || *pc == '+') ++pc;
    // Digits kept as one integer and scaled once, so that "2.05" gives the nearest double; past
    // fifteen digits an integer part only grows by tens and a fraction is cut.
    long long llDigits = 0;
    // iDigits counts every digit read, iFraction those kept after the mark, iTens the integer
    // digits dropped, each of which multiplies the result by ten at the end.
    int iDigits = 0, iFraction = 0, iTens = 0;
    bool bMark = false;
    for (;; ++pc) {
        // Only the full stop is a mark, and a second one ends the number; bReadHeight turns the
        // comma of its list into a full stop beforehand.
        if (*pc == '.' && !bMark) {
            bMark = true;
            continue;
        }
        if (*pc < '0' || *pc > '9') break;
        ++iDigits;
        if (llDigits >= 100000000000000LL) {
            if (!bMark && iTens < 300) ++iTens;
            continue;
        }
        llDigits = llDigits * 10 + (*pc - '0');
        if (bMark) ++iFraction;
    }
    if (iDigits == 0) return false;
    double dScale = 1.0;
    for (int i = 0; i < iFraction; ++i) dScale *= 10.0;
    // "2.05" arrives as 205 with two fraction digits: 205 / 100, a single rounding.
    rdValue = static_cast<double>(llDigits) / dScale;
    for (int i = 0; i < iTens; ++i) rdValue *= 10.0;
    if (bNegative) rdValue = -rdValue;
    return true;
}

// ---- Fillers ----

bool ActionAddListboxYear::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::ListBox* poList = poEmptiedTarget(*this);
    if (!poList) return false;
    TDatetime oToday;
    GetDateAndTime(&oToday);
    const long long llYear = oToday.m_usYear;
    // With both keys missing the list holds just the current year. In 2008, 80 years before and 5
    // after would give 1928 to 2013.
    AddNumbers(poList, llYear - H::GetParamInteger(*this, "YearsBefore"),
               llYear + H::GetParamInteger(*this, "YearsAfter"), "%d");
    return false;
}

bool ActionAddListboxDay::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::ListBox* poList = poEmptiedTarget(*this);
    if (!poList) return false;
    // The month and year come from the profile, not from the page's lists, so they have to be
    // stored before this runs: February 2000 gives 29 items.
    const CProfile* poProfile = H::GetCurrentProfile();
    // A month still 0 (a new profile) is outside 1 to 12: 31 days.
    AddNumbers(poList, 1,
               H::GetMaxDays(static_cast<unsigned int>(poProfile->m_iBirthMonth),
                             static_cast<unsigned int>(poProfile->m_iBirthYear)),
               "%d");
    return false;
}

bool ActionAddListboxHeight::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::ListBox* poList = poEmptiedTarget(*this);
    if (!poList) return false;
    const int iFrom = H::GetParamInteger(*this, "FromCm"), iTo = H::GetParamInteger(*this, "ToCm");
    if (bMetric(*H::GetCurrentProfile())) {
        const char cMark = cDecimalMark();
        for (long long ll = iFrom; ll <= iTo && ll - iFrom < PLAYER_DATA_MAX_ITEMS; ++ll) {
            const int c = static_cast<int>(ll);
            // The two-digit padding keeps 205 as "2.05 m" instead of "2.5 m", which would read
            // back as 250.
            AddText(poList, sorvo::StringUtil::FormatString("%d%c%02d m", c / 100, cMark, c % 100));
        }
        return false;
    }
    // The start keeps its fraction through every step and is cut only for display: 150 cm gives
    // 59.06, 60.06 and so on, shown as 4'11" and 5'0".
    const float fFrom = H::INCHES_PER_CENTIMETRE * static_cast<float>(iFrom);
    const float fTo = H::INCHES_PER_CENTIMETRE * static_cast<float>(iTo);
    StepFloats(fFrom, fTo, [&](float x) {
        AddText(poList, sorvo::StringUtil::FormatString("%d'%d\"", iWhole(x / 12.0f), iWhole(x) % 12));
    });
    return false;
}

bool ActionAddListboxSize::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::ListBox* poList = poEmptiedTarget(*this);
    if (!poList) return false;
    const int iFrom = H::GetParamInteger(*this, "FromCm"), iTo = H::GetParamInteger(*this, "ToCm");
    if (bMetric(*H::GetCurrentProfile())) {
        AddNumbers(poList, iFrom, iTo, "%d cm");
        return false;
    }
    // Quarter inches.
    const float fFrom = 4.0f * (H::INCHES_PER_CENTIMETRE * static_cast<float>(iFrom));
    const float fTo = 4.0f * (H::INCHES_PER_CENTIMETRE * static_cast<float>(iTo));
    StepFloats(fFrom, fTo, [&](float q) {
        // 60 cm starts at 94.49 quarters: 23 whole inches and 94 % 4 = 2, so 23 1/2". The next
        // steps give 23 3/4" and 24".
        const int w = iWhole(q * 0.25f), r = iWhole(q) % 4;
        if (r == 0) AddText(poList, sorvo::StringUtil::FormatString("%d\"", w));
        else if (r == 2) AddText(poList, sorvo::StringUtil::FormatString("%d 1/2\"", w));
        else AddText(poList, sorvo::StringUtil::FormatString("%d %d/4\"", w, r));
    });
    return false;
}

bool ActionAddListboxWeight::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::ListBox* poList = poEmptiedTarget(*this);
    if (!poList) return false;
    const CProfile* poProfile = H::GetCurrentProfile();
    const bool bGoal = H::GetParamBool(*this, "Weight_goal");
    const int iWeight = poProfile->iGetCurrentWeight();
    const int iFromKg = H::GetParamInteger(*this, "FromKg");
    int iToKg = H::GetParamInteger(*this, "ToKg");
    if (bMetric(*poProfile)) {
        // A weight goal runs up to the player's own weight, so "ToKg" is not used; 155 pounds end
        // the list at 70 kg.
        if (bGoal) iToKg = H::iKilogramsFromPounds(static_cast<float>(iWeight));
        AddNumbers(poList, iFromKg, iToKg, "%d kg");
        return false;
    }
    const int iFromLb = H::iPoundsFromKilograms(static_cast<float>(iFromKg));
    // iWeight is in pounds already and goes in unconverted; 40 kg as the start gives 88 lbs. A
    // goal list is empty when the player weighs less than its start.
    AddNumbers(poList, iFromLb, bGoal ? iWeight : H::iPoundsFromKilograms(static_cast<float>(iToKg)), "%d lbs");
    return false;
}

// ---- The profile page ----

namespace {

// The text of a height as the lists show it, for the search.
const char* szHeightKey(const CProfile& roProfile) {
    if (bMetric(roProfile)) {
        // The half makes up for the small loss in going from centimetres to inches and back, which
        // could leave 175 just below itself and cut it to 174. A height of 69 inches gives "1.75".
        const int c = iWhole(H::CENTIMETRES_PER_INCH * roProfile.m_fHeight + 0.5f);
        return sorvo::StringUtil::FormatString("%d%c%02d", c / 100, cDecimalMark(), c % 100);
    }
    // The closing inch mark is left out, as bSelectItemWith looks for this inside the item's text.
    return sorvo::StringUtil::FormatString("%d'%d", iWhole(roProfile.m_fHeight / 12.0f),
                                           iWhole(roProfile.m_fHeight) % 12);
}

// The height of the current item; false (nothing read) for no item or no number.
bool bReadHeight(const sorvo::ListBox* poList, bool bMetricUnits, float& rfInches) {
    Ansi oText;
    if (!bCurrentText(poList, oText)) return false;
    if (bMetricUnits) {
        if (std::strcmp(CLanguageMgr::szGetLanguage(), "es") == 0) {
            const size_t uiComma = oText.find(',');
            if (uiComma != Ansi::npos) oText[uiComma] = '.';
        }
        double dMetres = 0.0;
        if (!bParseDecimal(oText.c_str(), dMetres)) return false;
        rfInches = H::INCHES_PER_CENTIMETRE * static_cast<float>(100.0 * dMetres);
        return true;
    }
    const size_t uiMark = oText.find('\'');
    int iFeet = 0, iInches = 0;
    // The feet stop at the mark and the inches start after it: "5'9"" gives 9 + 12 * 5 = 69. Text
    // without a mark, as in a metric list, is refused.
    if (uiMark == Ansi::npos || !bParseInt(oText.c_str(), iFeet) || !bParseInt(oText.c_str() + uiMark + 1, iInches))
        return false;
    rfInches = static_cast<float>(iInches + 12 * iFeet);
    return true;
}

int iClampValue(int i, int iMin, int iMax) { return i < iMin ? iMin : (i > iMax ? iMax : i); }

void ReadProfile(const sorvo::UserData& roData, CProfile& roProfile) {
    // The select functions refuse a null list, so a page may have only some of these fields; the
    // others are passed over.
    bSelectItem(H::GetParamListBox(roData, "MetricalSystem"), roProfile.m_iMetricalSystem);
    bSelectItem(H::GetParamListBox(roData, "Gender"), roProfile.m_iGender);
    bSelectItemWith(H::GetParamListBox(roData, "Height"), szHeightKey(roProfile), false);
    bSelectItemWith(H::GetParamListBox(roData, "BirthdayYear"),
                    sorvo::StringUtil::FormatString("%d", roProfile.m_iBirthYear), true);
    bSelectItem(H::GetParamListBox(roData, "BirthdayMonth"), roProfile.m_iBirthMonth - 1);
    bSelectItem(H::GetParamListBox(roData, "BirthdayDay"), roProfile.m_iBirthDay);
}

// Field by field in this order: the gender's defaults come before the listed height, the year's
// reset of month and day before the listed month and day. With "From_Profile" (a player changing
// saved answers) the gender seeds no default: the body weight stays the player's own.
void WriteProfile(const sorvo::UserData& roData, CProfile& roProfile) {
    const sorvo::ListBox* poUnits = H::GetParamListBox(roData, "MetricalSystem");
    // Stored first, because the height below is read in the units the profile then holds.
    if (poUnits && poUnits->GetCurrentItem() >= 0) roProfile.m_iMetricalSystem = poUnits->GetCurrentItem();

    const sorvo::ListBox* poGender = H::GetParamListBox(roData, "Gender");
    if (poGender && poGender->GetCurrentItem() >= 0) {
        roProfile.m_iGender = poGender->GetCurrentItem();
        const bool bFemale = roProfile.m_iGender == 0;
        if (!H::GetParamBool(roData, "From_Profile")) {
            roProfile.SetCurrentWeight(bFemale ? FEMALE_WEIGHT : MALE_WEIGHT);
            roProfile.m_fHeight = bFemale ? FEMALE_HEIGHT : MALE_HEIGHT;
        }
    }

    float fInches = 0.0f;
    if (bReadHeight(H::GetParamListBox(roData, "Height"), bMetric(roProfile), fInches)) {
        roProfile.m_fHeight = fInches;
        // Runs after the new height is in place, and only when a height was read. A result of 620
        // would be stored as 500.
        roProfile.m_fTargetWeight =
            static_cast<float>(iClampValue(roProfile.iGetIdealBodyWeight(), MIN_IDEAL_WEIGHT, MAX_IDEAL_WEIGHT));
    }

    Ansi oYear;
    int iYear = 0;
    if (bCurrentText(H::GetParamListBox(roData, "BirthdayYear"), oYear) && bParseInt(oYear.c_str(), iYear)) {
        roProfile.m_iBirthYear = iYear;
        roProfile.m_iBirthMonth = 1;
        roProfile.m_iBirthDay = 1;
    }
    const sorvo::ListBox* poMonth = H::GetParamListBox(roData, "BirthdayMonth");
    if (poMonth && poMonth->GetCurrentItem() >= 0) roProfile.m_iBirthMonth = poMonth->GetCurrentItem() + 1;
    const sorvo::ListBox* poDay = H::GetParamListBox(roData, "BirthdayDay");
    if (poDay && poDay->GetCurrentItem() >= 0) roProfile.m_iBirthDay = poDay->GetCurrentItem();
}

}  // namespace

bool ActionPlayerDataProfile::Execute(sorvo::ActionIOState*, bool&) {
    CProfile& roProfile = *H::GetCurrentProfile();
    // m_bRead gives the direction: profile to lists, or lists to profile.
    if (m_bRead) ReadProfile(*this, roProfile);
    else WriteProfile(*this, roProfile);
    return false;
}

bool ActionPlayerDataWorkout::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::ListBox* poList = H::GetParamListBox(*this, "Length_Listbox");
    if (!poList) return false;
    CProfile& roProfile = *H::GetCurrentProfile();
    const int iToday = iGetJulianDay();
    if (m_bRead) {
        const int iLength = roProfile.m_oCalendar.GetWorkoutDuration(iToday);
        // Items count from 0 and lengths from 1; a length of 0 selects the first item, as 1 does.
        bSelectItem(poList, (iLength == 0 ? 1 : iLength) - 1);
        return false;
    }
    // Without a selection both stored lengths stay as they are.
    if (poList->GetCurrentItem() < 0) return false;
    const int iLength = poList->GetCurrentItem() + 1;
    roProfile.m_iWorkoutLength = iLength;
    // The length goes into the profile and under today's number in the calendar; the read above
    // asks only the calendar.
    roProfile.m_oCalendar.SetWorkoutDuration(iToday, iLength);
    return false;
}

// Each of these returns a new object and keeps no pointer to it, so its release is up to the
// caller.
sorvo::Action* ActionAddListboxYear::CreateObject() { return new ActionAddListboxYear; }
sorvo::Action* ActionAddListboxDay::CreateObject() { return new ActionAddListboxDay; }
sorvo::Action* ActionAddListboxHeight::CreateObject() { return new ActionAddListboxHeight; }
sorvo::Action* ActionAddListboxSize::CreateObject() { return new ActionAddListboxSize; }
sorvo::Action* ActionAddListboxWeight::CreateObject() { return new ActionAddListboxWeight; }

void InstallPlayerDataActions() {
    ActionRegister::SetFactory("AddListboxYear", ActionAddListboxYear::CreateObject);
    ActionRegister::SetFactory("AddListboxDay", ActionAddListboxDay::CreateObject);
    ActionRegister::SetFactory("AddListboxHeight", ActionAddListboxHeight::CreateObject);
    ActionRegister::SetFactory("AddListboxSize", ActionAddListboxSize::CreateObject);
    ActionRegister::SetFactory("AddListboxWeight", ActionAddListboxWeight::CreateObject);
    ActionRegister::SetFactory("WeightData", ActionWeightData::CreateObject);
    ActionRegister::SetFactory("WeightDataInfo", ActionWeightDataInfo::CreateObject);
    ActionRegister::SetFactory("WeightLinks", ActionWeightLinks::CreateObject);
    ActionRegister::SetFactory("SetFocusListboxMusic", ActionSetFocusListboxMusic::CreateObject);
    ActionRegister::SetFactory("SetFocusListboxVoice", ActionSetFocusListboxVoice::CreateObject);
    ActionRegister::SetFactory("SetFocusListboxEffects", ActionSetFocusListboxEffects::CreateObject);
    ActionRegister::SetFactory("SaveSoundOptionsToProfile", ActionSaveSoundOptionsToProfile::CreateObject);
}

}  // namespace SorvoCorvane
