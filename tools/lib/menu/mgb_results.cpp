#include "tools/lib/menu/mgb_results.h"

#include <string>

#include "tools/lib/menu/mgb_ingame.h"
#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_results {
namespace {

// A value's row: its label at the left, the value at the right, on a dark band. The pages' rows
// stand one under the other below "BContinue"; the performances in two columns of three.
constexpr int16_t kRowLeft = 120, kRowRight = 520, kRowTop = 176, kRowHeight = 36, kRowGap = 4, kRowPad = 10;
constexpr int16_t kLabelWidth = 210;
constexpr int16_t kColumnWidth = 230, kColumnLabelWidth = 140, kColumnRows = 3;
constexpr int16_t kButtonLeft = 220, kButtonTop = 400;
constexpr const char* kPackage = "InGame";
constexpr const char* kPerformancePage = "RESULTS_PERFORMANCE";

const char* const kMilestoneSets[4] = {"CONGRAT_MIL_1STDIST_", "CONGRAT_MIL_HISTDIST_", "CONGRAT_MIL_1STWEIGHT_",
                                       "CONGRAT_MIL_HISTWEIGHT_"};
const char* const kMilestoneTitles[4] = {"First distance milestone!", "New distance milestone!",
                                         "First weight milestone!", "New weight milestone!"};
// The performance texts by "PerformanceType", and their labels.
const char* const kPerformances[6] = {"Perf_WarmUp", "Perf_Cardio", "Perf_Upper", "Perf_Lower", "Perf_Core", "Perf_Whole"};
const char* const kPerformanceLabels[6] = {"Warm-up", "Cardio", "Upper body", "Lower body", "Core", "Whole body"};

Action& OnEnter(PackageWriter& w, Area& page, const std::string& name, const std::string& className) {
    return OnPage(w, page, {EVENT_ENTER}, name, className);
}

void Own(PackageWriter& w, Action& action, const std::string& key, const std::string& page, const std::string& element) {
    ElementParam(w, action, key, kPackage, page, element);
}

// Where a row stands: its box and the right of its label.
struct TRow {
    int16_t left, right, top, labelRight;
};

// Row ROW of a page's single column.
TRow Row(int row) {
    return {kRowLeft, kRowRight, static_cast<int16_t>(kRowTop + row * kRowHeight), kRowLeft + kLabelWidth};
}

// Performance I of the results page: three down the left column, then three down the right; the
// columns flush with the chart's frame's sides.
TRow PerformanceRow(int i) {
    const int column = i / kColumnRows;
    const auto left = static_cast<int16_t>(column == 0 ? INGAME_RESULTS_FRAME[0] : INGAME_RESULTS_FRAME[1] - kColumnWidth);
    return {left, static_cast<int16_t>(left + kColumnWidth),
            static_cast<int16_t>(INGAME_RESULTS_ROWS_TOP + i % kColumnRows * kRowHeight),
            static_cast<int16_t>(left + kColumnLabelWidth)};
}

// The row R: the band, the label and the empty value text NAME.
void AddRow(PackageWriter& w, Area& page, const std::string& name, const std::string& label, const TRow& r) {
    const auto bottom = static_cast<int16_t>(r.top + kRowHeight);
    AddInGameBand(w, page, name + " band", r.left, r.right, static_cast<int16_t>(r.top + kRowGap / 2),
                  static_cast<int16_t>(bottom - kRowGap / 2));
    AddInGameText(w, page, name + " label", label, static_cast<int16_t>(r.left + kRowPad), r.labelRight, r.top, bottom,
                  0);
    AddInGameText(w, page, name, "", r.labelRight, static_cast<int16_t>(r.right - kRowPad), r.top, bottom, 2);
}

// A text of the page written as it is entered by the action of the class.
Action& AddValue(PackageWriter& w, Area& page, const std::string& pageName, const std::string& name,
                 const std::string& label, const TRow& row, const std::string& className, const std::string& key) {
    AddRow(w, page, name, label, row);
    Action& action = OnEnter(w, page, pageName + "." + name, className);
    Own(w, action, key, pageName, name);
    return action;
}

// A button in the in-workout menu's look; activated, it pops the page shown.
Element& AddButton(PackageWriter& w, Area& page, const std::string& pageName, const std::string& name,
                   const char* look, int column) {
    Element& button = w.AddElement(page, name, "ButtonInstance");
    button.link = {true, "NoTimingStrategy", w.Id(kPackage), true, w.Id(look), false};
    button.keyframes[0].state.position[0] = static_cast<int16_t>(kButtonLeft - 110 + column * 220);
    button.keyframes[0].state.position[1] = kButtonTop;
    w.AddItem(OnActivate(w, button, pageName + "." + name + ".pop", "PopPage").data, "priority", UserItem::INT).i = 0;
    return button;
}

// "Next_Button" to the next congratulation page and "Close_Button" to the performances, the
// choice between them made by the action of the class as the page is entered.
void AddLeads(PackageWriter& w, Area& page, const std::string& pageName, const std::string& chooser) {
    Element& next = AddButton(w, page, pageName, "Next_Button", INGAME_NEXT_LOOK[0], 0);
    OnActivate(w, next, pageName + ".Next_Button.link", "MilestonesLinkPage");
    Element& close = AddButton(w, page, pageName, "Close_Button", INGAME_CLOSE_LOOK[0], 1);
    Action& push = OnActivate(w, close, pageName + ".Close_Button.push", "PushPage");
    w.AddItem(push.data, "Area", UserItem::FULL_LINK).link = {{w.Id(kPackage), w.Id(kPerformancePage)}, "Area"};
    w.AddItem(push.data, "TopLevel", UserItem::BOOL).i = 0;
    w.AddItem(push.data, "Priority", UserItem::INT).i = 0;
    w.AddItem(push.data, "SelectDefaults", UserItem::BOOL).i = 1;
    Action& choose = OnEnter(w, page, pageName + "." + chooser, chooser);
    Own(w, choose, "Next_Button", pageName, "Next_Button");
    Own(w, choose, "Close_Button", pageName, "Close_Button");
    page.defaultElements = {{255, w.Id("Next_Button")}};
}

}  // namespace
}  // namespace mgb_results

void BuildResultsPage(PackageWriter& w, Area& page, const std::string& name) {
    using namespace mgb_results;
    if (name == kPerformancePage) {
        for (int type = 0; type < 6; ++type)
            w.AddItem(AddValue(w, page, name, kPerformances[type], kPerformanceLabels[type], PerformanceRow(type),
                               "SetWOPerformanceResults", "Target")
                          .data,
                      "PerformanceType", UserItem::INT)
                .i = type;
        return;
    }
    AddValue(w, page, name, "Calories", "Calories burned", Row(0), "SetCaloriesBurned", "Target");
    AddValue(w, page, name, "WorkoutNumber", "Workouts done", Row(1), "SetWorkoutNumber", "Target");
    if (name != "FNISH_WO_CONGRATULATIONS" && name != "FNISH_WO_CONGRATULATIONSNEW") return;
    w.AddItem(AddValue(w, page, name, "Distance", "Distance", Row(2), "SetDistanceWeightResults", "Target").data,
              "MilestonesType", UserItem::INT)
        .i = 0;
    w.AddItem(AddValue(w, page, name, "Weight", "Weight lifted", Row(3), "SetDistanceWeightResults", "Target").data,
              "MilestonesType", UserItem::INT)
        .i = 1;
    AddValue(w, page, name, "Target", "New exercise", Row(4), "SetNewExercise", "Target");
    AddLeads(w, page, name, "MilestonesNextButton");
}

void BuildMilestonePages(PackageWriter& w) {
    using namespace mgb_results;
    const uint32_t self = w.Id(kPackage);
    for (int set = 0; set < 4; ++set)
        for (int i = 1; i <= 3; ++i) {
            const std::string name = kMilestoneSets[set] + std::to_string(i);
            Area& page = w.AddArea(name, "Page");
            page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
            page.singleGlobalSelection = true;
            AddInGameTitle(w, page, kMilestoneTitles[set]);
            w.AddItem(AddValue(w, page, name, "Txt", set < 2 ? "Distance" : "Weight", Row(2), "MilestonesValue", "Txt").data,
                      "MilestonesType", UserItem::INT)
                .i = set < 2 ? 0 : 1;
            AddLeads(w, page, name, "MilestonesDistanceNextButton");
            w.AddGenericObject(name, {{self, w.Id(name)}, "Page"});
        }
}

}  // namespace menuwriter
