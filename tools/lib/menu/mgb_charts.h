// The demo disc's chart pages.
//
// "Profile" gains the calendar's chart page "P_CALENDAR_CHART", reached from the month page's
// "BChart": a "Target" frame of 480 x 260 that "DrawCalendarChart" draws over, and the buttons
// "weight_button", "cardio_button", "upper_button", "lower_button" and "core_button", each running
// "SetCalendarChartValues" with its "Type" 0 to 4; entering selects the weight button and computes
// the weight chart; "Back" returns to the month page. "InGame"'s results page gains a "Target"
// frame that "DrawCaloriesChart" draws the workout's calories over.
#pragma once

#include <cstdint>

namespace menuwriter {

// The width of the chart's category buttons (the package's "B_CHART" look).
constexpr int16_t CHART_BUTTON_WIDTH = 100;

class PackageWriter;
struct Area;

// The chart page, and "BChart" on the month page MONTH.
void AddCalendarChart(PackageWriter& writer, Area& month);
// The calories chart's frame and action on the results page.
void AddResultsChart(PackageWriter& writer, Area& results);

}  // namespace menuwriter
