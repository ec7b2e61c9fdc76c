/*
 * Adds the chart parts of two menu packages as data: rectangles, buttons, labels and named actions
 * tied to page events or to a button's activation. No chart is computed or drawn here; the draw
 * actions only get a link to the "Target" rectangle, and the value actions get links to the
 * category buttons and the no-data text. Both entry points extend an area their caller has already
 * made, and the month page and the chart page lead to each other by name.
 */
#include "tools/lib/menu/mgb_charts.h"

#include <string>

#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_ingame.h"
#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_charts {
namespace {

// The two arrays run in parallel, and the index is also the "Type" given to
// SetCalendarChartValues: 2 is "upper_button", labelled "Upper". Reordering one array alone would
// mislabel the categories.
constexpr const char* kButtons[5] = {"weight_button", "cardio_button", "upper_button", "lower_button", "core_button"};
constexpr const char* kLabels[5] = {"Weight", "Cardio", "Upper", "Lower", "Core"};
constexpr const char* kPage = "P_CALENDAR_CHART";
constexpr int16_t kCalendarFrame[4] = {80, 560, 60, 320};

void ButtonParams(PackageWriter& w, Action& action) {
    // Each link's key equals the element's own name, so the page's entry actions and the category
    // buttons' actions all carry the same six links.
    for (const char* button : kButtons) ElementParam(w, action, button, "Profile", kPage, button);
    ElementParam(w, action, "No_Data", "Profile", kPage, "No_Data");
}

// A flat frame the chart is drawn over: left, right, top, bottom.
void AddFrame(PackageWriter& w, Area& page, const int16_t (&box)[4]) {
    // The draw actions link to this element by the name "Target", so the name here and in those
    // links must change together.
    Element& frame = w.AddElement(page, "Target", "RectShape");
    State& state = frame.keyframes[0].state;
    for (int i = 0; i < 4; ++i) state.rect[i] = box[i];
    for (uint32_t& corner : state.corners) corner = 0xFF402818u;
}

// A button of the package's look at (x, y) with its label, pushing the page after popping the top.
Element& AddButton(PackageWriter& w, Area& page, const std::string& name, const std::string& label,
                   const std::string& look, int16_t x, int16_t y, int16_t width, int16_t height) {
    Element& button = w.AddElement(page, name, "ButtonInstance");
    button.link = {true, "NoTimingStrategy", w.Id("Profile"), true, w.Id(look), false};
    button.keyframes[0].state.position[0] = x, button.keyframes[0].state.position[1] = y;
    AddCommonTitleText(w, page, name + " label", label, x, static_cast<int16_t>(x + width), y,
                       static_cast<int16_t>(y + height));
    return button;
}

}  // namespace
}  // namespace mgb_charts

void AddCalendarChart(PackageWriter& w, Area& month) {
    using namespace mgb_charts;
    ReplaceOnActivate(w, AddButton(w, month, "BChart", "Chart", "B_DAY", 566, 412, 64, 44), "BChart", "Profile", kPage);

    Area& page = w.AddArea(kPage, "Page");
    page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
    page.singleGlobalSelection = true;
    page.defaultElements = {{255, w.Id("weight_button")}};
    // An opaque backdrop: no page below shows through.
    Element& backdrop = w.AddElement(page, "Backdrop", "RectShape");
    State& box = backdrop.keyframes[0].state;
    box.rect[1] = 640, box.rect[3] = 480;
    for (uint32_t& corner : box.corners) corner = 0xFF402818u;  // 0xAABBGGRR
    AddCommonTitleText(w, page, "Title", "Progress", 160, 480, 8, 52);
    AddFrame(w, page, kCalendarFrame);
    // Shown while the category has no record, in the middle of the frame.
    AddCommonTitleText(w, page, "No_Data", "Nothing recorded yet", kCalendarFrame[0], kCalendarFrame[1],
                       kCalendarFrame[2], kCalendarFrame[3]);
    // The buttons under the last date, which the chart writes below the frame.
    for (int i = 0; i < 5; ++i) {
        // A step of 122 leaves 22 between buttons 100 wide: the first spans 20 to 120 and the last
        // 508 to 608, inside the page's 640.
        Element& button = AddButton(w, page, kButtons[i], kLabels[i], "B_CHART", static_cast<int16_t>(20 + i * 122),
                                    356, CHART_BUTTON_WIDTH, 44);
        Action& values = OnActivate(w, button, std::string(kButtons[i]) + ".values", "SetCalendarChartValues");
        IntParam(w, values, "Type", i);
        ButtonParams(w, values);
    }
    ReplaceOnActivate(w, AddButton(w, page, "Back", "Back", "B_DAY", 288, 412, 64, 44), "Back", "Profile",
                      "P_CALENDAR_PROFILE");

    ButtonParams(w, OnPage(w, page, {EVENT_ENTER}, std::string(kPage) + ".initial", "SetInitialCalendarChart"));
    // Type 0 is the weight category and goes with the default element "weight_button"; changing
    // only one of them would open the page on a chart that differs from the selected button.
    Action& weight = OnPage(w, page, {EVENT_ENTER}, std::string(kPage) + ".weight", "SetCalendarChartValues");
    IntParam(w, weight, "Type", 0);
    ButtonParams(w, weight);
    ElementParam(w, OnPage(w, page, {EVENT_POST_DRAW}, std::string(kPage) + ".draw", "DrawCalendarChart"), "Target",
                 "Profile", kPage, "Target");
}

void AddResultsChart(PackageWriter& w, Area& results) {
    using namespace mgb_charts;
    AddFrame(w, results, INGAME_RESULTS_FRAME);
    ElementParam(w, OnPage(w, results, {EVENT_POST_DRAW}, "RESULTS_PERFORMANCE.draw", "DrawCaloriesChart"), "Target",
                 "InGame", "RESULTS_PERFORMANCE", "Target");
}

}  // namespace menuwriter
