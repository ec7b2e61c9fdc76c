// The results pages of the demo disc's "InGame" package. The end-of-workout pages write the
// calories burned and the workouts done; "FNISH_WO_CONGRATULATIONS" and "FNISH_WO_CONGRATULATIONSNEW"
// also the distance, the weight and the new exercise ("Target"), and check the milestones: their
// "Next_Button" leads to the first congratulation page, their "Close_Button" to "RESULTS_PERFORMANCE".
// The twelve "CONGRAT_MIL_..." pages write the milestone into "Txt" and lead on the same way.
// "RESULTS_PERFORMANCE" shows the six performances in two columns of three over the calories
// chart (mgb_charts.h); its "BContinue", under the chart, gives option 0. Each lead
// replaces the page shown. Each value sits on a row of its own, its English label at the left and
// the value at the right on a dark band, in the in-workout font; the milestone pages have a title
// and the leads their labels "Next" and "Close".
#pragma once

#include <string>

namespace menuwriter {

class PackageWriter;
struct Area;

// Adds the values and leads of the results page NAME (one of the in-workout menu's end pages).
void BuildResultsPage(PackageWriter& writer, Area& page, const std::string& name);
// Adds the twelve congratulation pages and their generic objects.
void BuildMilestonePages(PackageWriter& writer);

}  // namespace menuwriter
