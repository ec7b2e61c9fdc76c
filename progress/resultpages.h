// The end-of-workout results pages and the milestone congratulations.
//
// The results actions write one value each into their "Target" element: the calories burned, the
// new exercise, the workouts done, the distance run or weight lifted in the profile's units and the
// language's unit words, and the performance of a body area. The milestone actions check the
// profile's distance and weight milestones at the end of a workout, keep which kinds were reached
// in four flags the host holds as "MilestonesData", push one congratulation page per kind (three
// pages per kind in rotation) and write the milestone reached.
//
// Totals and milestones are metres and kilograms in both unit systems; imperial texts convert them
// to yards and pounds. The second number of a "%d,%d km" or "%d.%d mi" text is the tenths digit.
#pragma once
#include <string>

#include "menu_engine/document/action.h"

class CWorkoutStats;

namespace SorvoCorvane {

// The distance or weight text of the results page; false (nothing to write) for an imperial
// profile in a language outside 0 to 8.
bool bFormatResultsDistance(float fMetres, bool bImperial, unsigned int uiLanguage, std::string& rText);
bool bFormatResultsWeight(float fKilograms, bool bImperial, unsigned int uiLanguage, std::string& rText);
// The milestone's text on its congratulation page, under the same rule.
bool bFormatMilestoneValue(float fValue, bool bDistance, bool bImperial, unsigned int uiLanguage, std::string& rText);
// "%d%%" of the performance type's ratio (0 warm-up, 1 cardio, 2 upper body, 3 lower body, 4 core,
// 5 whole workout, others 0%), "-" without samples.
std::string FormatPerformance(const CWorkoutStats& roStats, int iType);

// The flags of "MilestonesData": distance reached, weight reached, distance early, weight early.
enum { MILESTONE_DISTANCE = 0, MILESTONE_WEIGHT, MILESTONE_FIRST_DISTANCE, MILESTONE_FIRST_WEIGHT, MILESTONE_FLAGS };
constexpr int MILESTONE_PAGES = 12;
extern const char* const kMilestonePages[MILESTONE_PAGES];
// The flags "MilestonesData" points at and the pages' rotation counters, for the whole program.
unsigned char* MilestonesData();
int* MilestonesRotation();
// The page number the link page takes: clears the kind it congratulates and advances its counter.
int iNextMilestonePage(unsigned char* pucFlags, int* piRotation);

#define SORVO_RESULTS_ACTION_(Class)                                             \
    class Class : public sorvo::Action {                                         \
        SORVO_OBJECT(Class, sorvo::Action)                                       \
    public:                                                                      \
        static sorvo::Action* CreateObject();                                    \
        bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;  \
    };

// "Target": the calories burned, whole.
SORVO_RESULTS_ACTION_(ActionSetCaloriesBurned)
// "Target": the in-workout menu's new exercise, "" when none was set.
SORVO_RESULTS_ACTION_(ActionSetNewExercise)
// "Target": the workouts done.
SORVO_RESULTS_ACTION_(ActionSetWorkoutNumber)
// "MilestonesType" (0 or missing distance, others weight), "Target".
SORVO_RESULTS_ACTION_(ActionSetDistanceWeightResults)
// "PerformanceType", "Target"; a missing type writes nothing.
SORVO_RESULTS_ACTION_(ActionSetWOPerformanceResults)
// Checks the milestones; "Next_Button" shows when one was reached, else "Close_Button".
SORVO_RESULTS_ACTION_(ActionMilestonesNextButton)
// The same choice of buttons on the flags left.
SORVO_RESULTS_ACTION_(ActionMilestonesDistanceNextButton)
// Pushes the congratulation page of the next kind reached.
SORVO_RESULTS_ACTION_(ActionMilestonesLinkPage)
// "MilestonesType" (0 or missing distance, others weight), "Txt": the milestone reached.
SORVO_RESULTS_ACTION_(ActionMilestonesValue)
#undef SORVO_RESULTS_ACTION_

// Gives the results and milestone rows of the game's action table their factories (at start-up).
void InstallResultsActions();

}  // namespace SorvoCorvane
