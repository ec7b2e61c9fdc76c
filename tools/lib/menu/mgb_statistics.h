// The demo disc's statistics page, in "Profile": "P_STATISTICS" shows the six values that
// "SetHistoricDeepStats" writes as it is entered ("Total_WO_completed", "Total_calories_burned",
// "Average_Calories", "Preferred_Category", "PreferCat_Average", "Global_Avg_Performance"), each on
// a row with its label; "Back" returns to the progress page, whose "BStatistics" opens it.
#pragma once

namespace menuwriter {

class PackageWriter;
struct Area;

// The page and "BStatistics" on the progress page PROGRESS.
void AddStatisticsPage(PackageWriter& writer, Area& progress);

}  // namespace menuwriter
