/*
 * Turns the current profile's challenge records into the texts and visibility of menu elements.
 * The six column actions share one path: FillColumns asks EvolutionColumns which records go to
 * which positions, then WriteColumnText writes the text of the action's kind. Each action works
 * out that choice again from the profile's count and the main-menu option, so the rows match only
 * while both stay unchanged between the actions. The result page goes by the counted records alone
 * and shows a new challenge only after ActionAddPhysicalChallenge has added it.
 * InstallEvolutionActions ties the actions to the names they are created by.
 */
#include "progress/evolutionpages.h"

#include <cstdint>
#include <cstdio>

#include "foundation/error.h"
#include "foundation/language.h"
#include "foundation/random.h"
#include "menu_engine/core/stringutil.h"
#include "menu_engine/document/focusable.h"
#include "menus/actionregister.h"
#include "menus/actions/commontexts.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "sound/game/sndsys.h"
#include "workout/game.h"
#include "workout/profile.h"
#include "workout/script.h"

namespace SorvoCorvane {

SORVO_DEFINE_TYPE(ActionEvolutionPageCircles, sorvo::Action);
SORVO_DEFINE_TYPE(ActionEvolutionPagePoint, sorvo::Action);
SORVO_DEFINE_TYPE(ActionEvolutionPageValue, sorvo::Action);
SORVO_DEFINE_TYPE(ActionEvolutionPageDay, sorvo::Action);
SORVO_DEFINE_TYPE(ActionEvolutionPageMonth, sorvo::Action);
SORVO_DEFINE_TYPE(ActionEvolutionPageYear, sorvo::Action);
SORVO_DEFINE_TYPE(ActionAddPhysicalChallenge, sorvo::Action);
SORVO_DEFINE_TYPE(ActionPhChEvolutionPage, sorvo::Action);

namespace {

using H = KelvrinActionHelper;

constexpr unsigned int GERMAN = 4;
constexpr int MAX_RECORDS = PROFILE_MAX_PHYSCHAL;

// Best grade first. The index is the number iSetEvolutionResult returns, and kLevelComments relies
// on the same order.
const char* const kGrades[EVOLUTION_GRADES] = {"A+", "A", "B+", "B", "C+", "C"};
// Each grade's own group of lines, in grade order.
const char* const kLevelComments[EVOLUTION_GRADES][LEVEL_COMMENT_VARIANTS] = {
    {"S_PROFLEVELAPLUS_01", "S_PROFLEVELAPLUS_A_01", "S_PROFLEVELAPLUS_A_02"},
    {"S_PROFLEVELA_01", "S_PROFLEVELA_A_01", "S_PROFLEVELA_A_02"},
    {"S_PROFLEVELBPLUS_01", "S_PROFLEVELBPLUS_A_01", "S_PROFLEVELBPLUS_A_02"},
    {"S_PROFLEVELB_01", "S_PROFLEVELB_A_01", "S_PROFLEVELB_A_02"},
    {"S_PROFLEVELCPLUS_01", "S_PROFLEVELCPLUS_A_01", "S_PROFLEVELCPLUS_A_02"},
    {"S_PROFLEVELC_01", "S_PROFLEVELC_A_01", "S_PROFLEVELC_A_02"},
};
const sorvo::StringResourceExternalId kShortMonths[12] = {
    sorvo::M_JAN, sorvo::M_FEB, sorvo::M_MAR, sorvo::M_APR, sorvo::M_MAY_SH, sorvo::M_JUN,
    sorvo::M_JUL, sorvo::M_AUG, sorvo::M_SEP, sorvo::M_OCT, sorvo::M_NOV,    sorvo::M_DEC,
};
// Element positions of the used columns, by the number of columns.
const int kPositions[EVOLUTION_COLUMNS][EVOLUTION_COLUMNS] = {
    {0}, {0, 4}, {0, 2, 4}, {0, 1, 2, 4}, {0, 1, 2, 3, 4},
};

// Keeps every index derived from the profile's count inside m_aoPhysChal: -3 becomes 0 and 1200
// becomes 900.
int iClampedCount(int iCount) { return iCount < 0 ? 0 : (iCount > MAX_RECORDS ? MAX_RECORDS : iCount); }

std::string FormatInt(const char* szFormat, int iValue) {
    char ac[32];
    std::snprintf(ac, sizeof(ac), szFormat, iValue);
    return ac;
}

// Neither overload tests the element, so callers check for null first.
void Write(sorvo::Element* poElement, const sorvo::BasicString<unsigned short>& roText) {
    H::SetElementText(poElement, roText);
}

void Write(sorvo::Element* poElement, const std::string& roText) {
    Write(poElement, sorvo::StringUtil::ToUnicode(roText.c_str()));
}

// The date fields are stored as signed 16-bit values.
int iYear(const TDatetime& roDate) { return static_cast<int16_t>(roDate.m_usYear); }
int iMonth(const TDatetime& roDate) { return static_cast<int16_t>(roDate.m_usMonth); }
// Going through the signed type matters for the printed values: a stored 0xFFFF reads as -1, not
// 65535.
int iDay(const TDatetime& roDate) { return static_cast<int16_t>(roDate.m_usDay); }

// The text a column's element shows for its record; nothing for circles and points.
enum EColumnKind { COLUMN_CIRCLE, COLUMN_POINT, COLUMN_VALUE, COLUMN_DAY, COLUMN_MONTH, COLUMN_YEAR };

void WriteColumnText(sorvo::Element* poElement, EColumnKind eKind, const TOnePhysChal& roRecord) {
    switch (eKind) {
        // A result outside 0.0 to 1.0 gives grade -1 and so an empty text; the element itself
        // stays visible.
        case COLUMN_VALUE: Write(poElement, szEvolutionGrade(iSetEvolutionResult(roRecord.m_fResult))); break;
        case COLUMN_DAY: Write(poElement, FormatEvolutionDay(iDay(roRecord.m_oDate), CLanguageMgr::uiGetLanguage())); break;
        case COLUMN_MONTH: Write(poElement, ShortMonthName(iMonth(roRecord.m_oDate))); break;
        case COLUMN_YEAR: Write(poElement, FormatInt("%d", iYear(roRecord.m_oDate))); break;
        default: break;
    }
}

// Shows the used positions' elements (with their texts) and hides the others (all of them before
// any challenge); a missing element is skipped.
void FillColumns(const sorvo::UserData& roData, const char* szStem, EColumnKind eKind) {
    const CProfile* poProfile = H::GetCurrentProfile();
    // With option 1 the record just written is included although the profile's count does not
    // cover it yet.
    const TEvolutionColumns oColumns = EvolutionColumns(poProfile->m_iNumPhysChal, H::m_iMainMenuOption == 1);
    // Turns the column list round into one entry per element position, where -1 means unused. Two
    // records sit at positions 0 and 4, which gives {0, -1, -1, -1, 1}.
    int aiRecordAt[EVOLUTION_COLUMNS] = {-1, -1, -1, -1, -1};
    for (int s = 0; s < oColumns.iCount; ++s) aiRecordAt[oColumns.aiPosition[s]] = oColumns.aiRecord[s];
    for (int p = 0; p < EVOLUTION_COLUMNS; ++p) {
        // The parameter key is the stem followed by the position, not the column number: the
        // second of two points is "Element_point_4".
        sorvo::Element* poElement = H::GetParamElement(roData, (szStem + std::to_string(p)).c_str());
        if (!poElement) continue;
        // Set both ways on each run, so an element left visible by an earlier fill is hidden again
        // when its position is no longer used.
        poElement->SetVisible(aiRecordAt[p] >= 0);
        if (aiRecordAt[p] >= 0) WriteColumnText(poElement, eKind, poProfile->m_aoPhysChal[aiRecordAt[p]]);
    }
}

}  // namespace

// The ranges join without gaps because each lower bound is inclusive and each upper one exclusive,
// except at 1.0: 0.75 is grade 2, while 0.74 is grade 3. Negative values, values above 1.0 and NaN
// fail all the tests and reach -1.
int iSetEvolutionResult(float fResult) {
    // Tested from the lowest grade up; 1.0 is a perfect result, not an unknown one.
    if (fResult >= 0.0f && fResult < 0.3f) return 5;
    if (fResult >= 0.3f && fResult < 0.5f) return 4;
    if (fResult >= 0.5f && fResult < 0.75f) return 3;
    if (fResult >= 0.75f && fResult < 0.85f) return 2;
    if (fResult >= 0.85f && fResult < 0.92f) return 1;
    if (fResult >= 0.92f && fResult <= 1.0f) return 0;
    return -1;
}

const char* szEvolutionGrade(int iGrade) { return iGrade >= 0 && iGrade < EVOLUTION_GRADES ? kGrades[iGrade] : ""; }

const char* szLevelComment(int iGrade, int iVariant) {
    // Both indices are checked before the table is read, so a caller that passes an unchecked
    // grade has to expect null.
    if (iGrade < 0 || iGrade >= EVOLUTION_GRADES || iVariant < 0 || iVariant >= LEVEL_COMMENT_VARIANTS) return nullptr;
    return kLevelComments[iGrade][iVariant];
}

// The first column keeps record 0 and the others take the most recent records in order. With 7
// counted records and one just taken, iShown is 8 and the columns show records 0, 4, 5, 6 and 7.
TEvolutionColumns EvolutionColumns(int iNbPhysChal, bool bJustTaken) {
    TEvolutionColumns oColumns;
    // The record just taken never lies past the last one.
    int iShown = iClampedCount(iNbPhysChal) + (bJustTaken ? 1 : 0);
    // A full profile with a challenge just taken would give 901; the cap keeps the last column on
    // record 899.
    if (iShown > MAX_RECORDS) iShown = MAX_RECORDS;
    const int c = iShown < EVOLUTION_COLUMNS ? iShown : EVOLUTION_COLUMNS;
    oColumns.iCount = c;
    // With no records the loop does not run, which also keeps kPositions from being read at row
    // -1.
    for (int s = 0; s < c; ++s) {
        // Up to five records iShown - c is 0 and each column simply shows record s; the special
        // case for column 0 matters only beyond five.
        oColumns.aiRecord[s] = s == 0 ? 0 : iShown - c + s;
        oColumns.aiPosition[s] = kPositions[c - 1][s];
    }
    return oColumns;
}

// An empty profile still yields index 0, so the result page can read a record without a test of
// its own; it then shows whatever record 0 holds.
int iLatestPhysChalRecord(int iNbPhysChal) {
    const int n = iClampedCount(iNbPhysChal);
    return n > 0 ? n - 1 : 0;
}

std::string FormatEvolutionDay(int iDay, unsigned int uiLanguage) {
    return FormatInt(uiLanguage == GERMAN ? "%d." : "%d", iDay);
}

sorvo::BasicString<unsigned short> ShortMonthName(int iMonth) {
    if (iMonth < 1 || iMonth > 12) return {};
    // FindText may find nothing; the null is turned into an empty string here, so callers can
    // write the result directly.
    const sorvo::BasicString<unsigned short>* poText = H::FindText(kShortMonths[iMonth - 1]);
    return poText ? *poText : sorvo::BasicString<unsigned short>();
}

bool ActionEvolutionPageCircles::Execute(sorvo::ActionIOState*, bool&) {
    FillColumns(*this, "Element_level_", COLUMN_CIRCLE);
    const CProfile* poProfile = H::GetCurrentProfile();
    // Uses the same inputs as FillColumns, so "No_Data" and the circles cannot disagree. A first
    // challenge that is not yet counted already hides it, because option 1 raises the count from 0
    // to 1.
    const bool bNone = EvolutionColumns(poProfile->m_iNumPhysChal, H::m_iMainMenuOption == 1).iCount <= 0;
    if (sorvo::Element* poNoData = H::GetParamElement(*this, "No_Data")) poNoData->SetVisible(bNone);
    return false;
}

bool ActionEvolutionPagePoint::Execute(sorvo::ActionIOState*, bool&) {
    FillColumns(*this, "Element_point_", COLUMN_POINT);
    return false;
}

bool ActionEvolutionPageValue::Execute(sorvo::ActionIOState*, bool&) {
    FillColumns(*this, "Element_txt_", COLUMN_VALUE);
    return false;
}

bool ActionEvolutionPageDay::Execute(sorvo::ActionIOState*, bool&) {
    // The stem has no closing underscore, so the keys are "Element_txt_Day0" and so on; the bare
    // "Element_txt_Day" belongs to the result page.
    FillColumns(*this, "Element_txt_Day", COLUMN_DAY);
    return false;
}

bool ActionEvolutionPageMonth::Execute(sorvo::ActionIOState*, bool&) {
    FillColumns(*this, "Element_txt_Month", COLUMN_MONTH);
    return false;
}

bool ActionEvolutionPageYear::Execute(sorvo::ActionIOState*, bool&) {
    FillColumns(*this, "Element_txt_Year", COLUMN_YEAR);
    return false;
}

bool ActionPhChEvolutionPage::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Element* poGrade = H::GetParamElement(*this, "Element_txt");
    sorvo::Element* poDay = H::GetParamElement(*this, "Element_txt_Day");
    sorvo::Element* poMonth = H::GetParamElement(*this, "Element_txt_Month");
    sorvo::Element* poYear = H::GetParamElement(*this, "Element_txt_Year");
    const CProfile* poProfile = H::GetCurrentProfile();
    // Option 1 plays no part here: the index comes from the counted records only.
    const TOnePhysChal& roRecord = poProfile->m_aoPhysChal[iLatestPhysChalRecord(poProfile->m_iNumPhysChal)];
    const int iGrade = iSetEvolutionResult(roRecord.m_fResult);
    // Without a valid grade the element keeps its earlier text and visibility, while the date
    // below is still written.
    if (iGrade >= 0 && poGrade) {
        poGrade->SetVisible(true);
        Write(poGrade, szEvolutionGrade(iGrade));
    }
    // Does not depend on the grade element: the comment is spoken even when the page has no
    // "Element_txt".
    LaunchLevelComment(iGrade);
    if (poDay) {
        poDay->SetVisible(true);
        Write(poDay, FormatEvolutionDay(iDay(roRecord.m_oDate), CLanguageMgr::uiGetLanguage()));
    }
    if (poMonth) {
        poMonth->SetVisible(true);
        Write(poMonth, ShortMonthName(iMonth(roRecord.m_oDate)));
    }
    if (poYear) {
        poYear->SetVisible(true);
        Write(poYear, FormatInt("%d", iYear(roRecord.m_oDate)));
    }
    return false;
}

void ActionPhChEvolutionPage::LaunchLevelComment(int iGrade) const {
    // Must come before the lookup: within these bounds, and with the variant held to 0 to 2,
    // szLevelComment cannot return null, so szName can be used unchecked below.
    if (iGrade < 0 || iGrade >= EVOLUTION_GRADES) return;
    int iVariant = static_cast<int>(3.0f * FM_fRandomUnit());
    // Truncating three times the random number gives 0, 1 or 2; a draw of exactly 1.0 would give
    // 3, past the last line, and is brought back to 2.
    if (iVariant > 2) iVariant = 2;
    const char* szName = szLevelComment(iGrade, iVariant);
    // The script stops the program on a speech the sound data lacks: such a line is left out.
    if (CSndSys::GetEventID(szName) == -1) {
        warning_expanded(ERR_FILE, __LINE__, "The coach's line %s is missing: not spoken\n", szName);
        return;
    }
    CScript::bScriptCmd(false, "ActionEvolutionPage", __LINE__, "start speech '%s'", szName);
}

// A challenge whose workout did not run (a damaged disc) measured nothing: its entry holds no
// result and no date, and is not counted.
bool ActionAddPhysicalChallenge::Execute(sorvo::ActionIOState*, bool&) {
    if (H::m_iMainMenuOption == 1 && CGame::bIsPhysicalChallenge(-1) && CGame::m_bPhysicalChallengeMeasured) {
        H::GetCurrentProfile()->AddPhysChalToProfile(nullptr);
        // Clearing the flag makes the action count a challenge once: running it again on the same
        // page finds the condition false.
        CGame::m_bPhysicalChallengeMeasured = false;
    }
    return false;
}

// Each call makes a new object and keeps no pointer to it, so it belongs to the caller. An action
// class added to the header needs its own line below and a SetFactory call in
// InstallEvolutionActions.
#define SORVO_EVOLUTION_ACTION_FACTORY_(Class) \
    sorvo::Action* Class::CreateObject() { return new Class; }
SORVO_EVOLUTION_ACTION_FACTORY_(ActionEvolutionPageCircles)
SORVO_EVOLUTION_ACTION_FACTORY_(ActionEvolutionPagePoint)
SORVO_EVOLUTION_ACTION_FACTORY_(ActionEvolutionPageValue)
SORVO_EVOLUTION_ACTION_FACTORY_(ActionEvolutionPageDay)
SORVO_EVOLUTION_ACTION_FACTORY_(ActionEvolutionPageMonth)
SORVO_EVOLUTION_ACTION_FACTORY_(ActionEvolutionPageYear)
SORVO_EVOLUTION_ACTION_FACTORY_(ActionAddPhysicalChallenge)
SORVO_EVOLUTION_ACTION_FACTORY_(ActionPhChEvolutionPage)
#undef SORVO_EVOLUTION_ACTION_FACTORY_

void InstallEvolutionActions() {
    ActionRegister::SetFactory("EvolutionPageCircles", ActionEvolutionPageCircles::CreateObject);
    ActionRegister::SetFactory("EvolutionPagePoint", ActionEvolutionPagePoint::CreateObject);
    ActionRegister::SetFactory("EvolutionPageValue", ActionEvolutionPageValue::CreateObject);
    ActionRegister::SetFactory("EvolutionPageDay", ActionEvolutionPageDay::CreateObject);
    ActionRegister::SetFactory("EvolutionPageMonth", ActionEvolutionPageMonth::CreateObject);
    ActionRegister::SetFactory("EvolutionPageYear", ActionEvolutionPageYear::CreateObject);
    ActionRegister::SetFactory("PhChEvolutionPage", ActionPhChEvolutionPage::CreateObject);
    ActionRegister::SetFactory("AddPhysicalChallenge", ActionAddPhysicalChallenge::CreateObject);
}

}  // namespace SorvoCorvane
