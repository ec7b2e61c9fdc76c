// The statistics page: the player's whole history summed up. "SetHistoricDeepStats" writes the
// workouts completed, the calories burned in total and on average, the preferred kind of workout
// with its average performance, and the average performance over all workouts.
//
// Only the workouts played count in the sums and averages (activities credited from outside the
// game are left out); a performance average takes only the values of 0 or more, so a workout or
// body area without samples (-1) does not pull it down, and shows "-" when none remains. A
// preferred kind without a body area (0, 1 and 6) shows "-" for its average. Before any workout
// every average and the preferred kind show "-". Counts read from the
// profile are taken within 0 to 900.
#pragma once
#include <string>

#include "menu_engine/document/action.h"

struct TPlayerProfile;

namespace sorvo {
class Element;
}

namespace SorvoCorvane {

// The page's values, as written.
struct TDeepStats {
    int iWorkoutsDone = 0;
    int iTotalCalories = 0;
    int iAverageCalories = 0;
    int iPreferredKind = -1;         // eWhim 0 to 6, the kind played most (the first of equals); -1 none
    std::string oPreferredAverage;   // "%d %%" or "-"
    std::string oGlobalAverage;      // "%d %%" or "-"
    bool bAnyWorkout = false;        // a workout played or counted
};

TDeepStats GetDeepStats(const TPlayerProfile& roProfile);
// The body area (0 cardio to 3 lower body) a kind's performance is taken from; -1 for 0, 1, 6 and
// kinds outside 0 to 6.
int iPreferredKindArea(int iKind);

class ActionSetHistoricDeepStats : public sorvo::Action {
    SORVO_OBJECT(ActionSetHistoricDeepStats, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    // "Total_WO_completed", "Total_calories_burned", "Average_Calories", "PreferCat_Average",
    // "Preferred_Category", "Global_Avg_Performance": each written when found; "No_Data" shown
    // while no workout was played, hidden once one was.
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;

    // Each writes its field of the values; nothing for a null element.
    static void HandleAverageCaloriesBurntField(sorvo::Element* poElement, const TDeepStats& roStats);
    static void HandlePreferredCategoryAveragePerformance(sorvo::Element* poElement, const TDeepStats& roStats);
    // The kind's text of the string table "Common"; empty without the table or the text, "-"
    // before any kind is played.
    static void HandlePreferredCategoryField(sorvo::Element* poElement, const TDeepStats& roStats);
    static void HandleAveragePreformanceField(sorvo::Element* poElement, const TDeepStats& roStats);
};

// Gives the statistics row of the game's action table its factory (at start-up).
void InstallStatisticsActions();

}  // namespace SorvoCorvane
