// The physical challenge's pages: the evolution page, the result page and the count of the
// challenge just taken.
//
// The evolution page compares the first challenge with the latest ones in up to five columns, each
// with a circle, a chart point, a grade, the day, the short month name and the year; six actions
// fill one kind of element each. With the main-menu option 1 (the menus entered after a challenge)
// the columns take one record more than the count: the one the challenge has just written. The
// result page shows the latest counted record with its grade, date and the coach's comment.
// "AddPhysicalChallenge" counts the record the challenge wrote; it saves nothing itself.
//
// Counts read from the profile are taken within 0 to 900, so no column passes record 899. A result
// of 1.0 is "A+"; each grade's comment comes from its own group of lines.
#pragma once
#include <string>

#include "menu_engine/core/basicstring.h"
#include "menu_engine/document/action.h"

namespace SorvoCorvane {

constexpr int EVOLUTION_COLUMNS = 5;
constexpr int EVOLUTION_GRADES = 6;
constexpr int LEVEL_COMMENT_VARIANTS = 3;

// The grade of a result: 0 "A+" (0.92 to 1.0 inclusive), 1 "A", 2 "B+", 3 "B", 4 "C+", 5 "C"
// (0.0 to 0.3); -1 for anything else.
int iSetEvolutionResult(float fResult);
// The grade's text; "" for -1 or another value.
const char* szEvolutionGrade(int iGrade);
// The coach's line of the grade and variant (0 to 2): "S_PROFLEVEL<grade>_01", "_A_01", "_A_02";
// null outside the grades.
const char* szLevelComment(int iGrade, int iVariant);

// Which records the columns show and where: column s shows record aiRecord[s] at element position
// aiPosition[s]; the other positions are hidden.
struct TEvolutionColumns {
    int iCount = 0;
    int aiRecord[EVOLUTION_COLUMNS] = {};
    int aiPosition[EVOLUTION_COLUMNS] = {};
};
// The columns of a profile with iNbPhysChal counted records; bJustTaken (the main-menu option 1)
// adds the record just written.
TEvolutionColumns EvolutionColumns(int iNbPhysChal, bool bJustTaken);
// The result page's record: the latest counted one, or record 0.
int iLatestPhysChalRecord(int iNbPhysChal);

// The day of the month: "7." in German (language 4), "7" in the others.
std::string FormatEvolutionDay(int iDay, unsigned int uiLanguage);
// The short month name from the table "Common"; empty for a month outside 1 to 12 or a missing
// table or text.
sorvo::BasicString<unsigned short> ShortMonthName(int iMonth);

#define SORVO_EVOLUTION_ACTION_(Class)                                           \
    class Class : public sorvo::Action {                                         \
        SORVO_OBJECT(Class, sorvo::Action)                                       \
    public:                                                                      \
        static sorvo::Action* CreateObject();                                    \
        bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;  \
    };

// "Element_level_0" to "_4": the used columns' circles shown, the others hidden (every column of
// each kind is hidden before any challenge); "No_Data" shown while no column is, else hidden.
SORVO_EVOLUTION_ACTION_(ActionEvolutionPageCircles)
// "Element_point_0" to "_4": the same for the chart points.
SORVO_EVOLUTION_ACTION_(ActionEvolutionPagePoint)
// "Element_txt_0" to "_4": the grade of each used column.
SORVO_EVOLUTION_ACTION_(ActionEvolutionPageValue)
// "Element_txt_Day0" to "4": the day of the month.
SORVO_EVOLUTION_ACTION_(ActionEvolutionPageDay)
// "Element_txt_Month0" to "4": the short month name.
SORVO_EVOLUTION_ACTION_(ActionEvolutionPageMonth)
// "Element_txt_Year0" to "4": the year.
SORVO_EVOLUTION_ACTION_(ActionEvolutionPageYear)
// Counts the challenge just written, with the main-menu option 1 and a challenge due.
SORVO_EVOLUTION_ACTION_(ActionAddPhysicalChallenge)
#undef SORVO_EVOLUTION_ACTION_

// "Element_txt", "Element_txt_Day", "Element_txt_Month", "Element_txt_Year": the latest result's
// grade and date; the coach comments the grade.
class ActionPhChEvolutionPage : public sorvo::Action {
    SORVO_OBJECT(ActionPhChEvolutionPage, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
    // Queues one of the grade's three lines, drawn from the shared generator; nothing for a
    // value outside the grades, and a warning instead for a line the sound data lacks.
    void LaunchLevelComment(int iGrade) const;
};

// Gives the challenge pages' rows of the game's action table their factories (at start-up).
void InstallEvolutionActions();

}  // namespace SorvoCorvane
