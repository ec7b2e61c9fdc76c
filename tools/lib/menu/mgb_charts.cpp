#include "tools/lib/menu/mgb_charts.h"

#include <string>

#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_ingame.h"
#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace {

constexpr uint32_t kEventActivate = 13, kFocusableEvents = 15;  // a focusable's executer
constexpr uint32_t kEventPostDraw = 2, kEventEnter = 11, kPageEvents = 16;  // a page's executer
constexpr const char* kButtons[5] = {"weight_button", "cardio_button", "upper_button", "lower_button", "core_button"};
constexpr const char* kLabels[5] = {"Weight", "Cardio", "Upper", "Lower", "Core"};
constexpr const char* kPage = "P_CALENDAR_CHART";
constexpr int16_t kCalendarFrame[4] = {80, 560, 60, 320};

Executer& Events(ActionCaller& caller, const char* kind, uint32_t count) {
    caller.hasExecuter = true;
    if (caller.executer.events.empty()) {
        caller.executer.kind = kind;
        caller.executer.events.assign(count, {});
    }
    return caller.executer;
}

Action& On(PackageWriter& w, Executer& executer, uint32_t event, const std::string& name, const std::string& className) {
    executer.events[event].push_back(static_cast<uint32_t>(executer.actions.size()));
    return w.AddAction(executer, name, className);
}

Action& OnActivate(PackageWriter& w, Element& button, const std::string& name, const std::string& className) {
    return On(w, Events(button.caller, "ActionExecuterFocusable", kFocusableEvents), kEventActivate, name, className);
}

Action& OnPage(PackageWriter& w, Area& page, uint32_t event, const std::string& name, const std::string& className) {
    return On(w, Events(page.caller, "ActionExecuterPage", kPageEvents), event, name, className);
}

void ElementParam(PackageWriter& w, Action& action, const std::string& key, const std::string& package,
                  const std::string& page, const std::string& element) {
    w.AddItem(action.data, key, UserItem::AREA_LINK).link = {{w.Id(package), w.Id(page), w.Id(element)}, "Element"};
}

void ButtonParams(PackageWriter& w, Action& action) {
    for (const char* button : kButtons) ElementParam(w, action, button, "Profile", kPage, button);
}

// A flat frame the chart is drawn over: left, right, top, bottom.
void AddFrame(PackageWriter& w, Area& page, const int16_t (&box)[4]) {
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

void Link(PackageWriter& w, Element& button, const std::string& name, const std::string& target) {
    w.AddItem(OnActivate(w, button, name + ".pop", "PopPage").data, "priority", UserItem::INT).i = 0;
    Action& push = OnActivate(w, button, name + ".push", "PushPage");
    w.AddItem(push.data, "Area", UserItem::FULL_LINK).link = {{w.Id("Profile"), w.Id(target)}, "Area"};
    w.AddItem(push.data, "TopLevel", UserItem::BOOL).i = 0;
    w.AddItem(push.data, "Priority", UserItem::INT).i = 0;
    w.AddItem(push.data, "SelectDefaults", UserItem::BOOL).i = 1;
}

}  // namespace

void AddCalendarChart(PackageWriter& w, Area& month) {
    Link(w, AddButton(w, month, "BChart", "Chart", "B_DAY", 566, 412, 64, 44), "BChart", kPage);

    Area& page = w.AddArea(kPage, "Page");
    page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
    page.singleGlobalSelection = true;
    page.defaultElements = {{255, w.Id("weight_button")}};
    AddCommonTitleText(w, page, "Title", "Progress", 160, 480, 8, 52);
    AddFrame(w, page, kCalendarFrame);
    // The buttons under the last date, which the chart writes below the frame.
    for (int i = 0; i < 5; ++i) {
        Element& button = AddButton(w, page, kButtons[i], kLabels[i], "B_DAY", static_cast<int16_t>(50 + i * 115), 356,
                                    64, 44);
        Action& values = OnActivate(w, button, std::string(kButtons[i]) + ".values", "SetCalendarChartValues");
        w.AddItem(values.data, "Type", UserItem::INT).i = i;
        ButtonParams(w, values);
    }
    Link(w, AddButton(w, page, "Back", "Back", "B_DAY", 288, 412, 64, 44), "Back", "P_CALENDAR_PROFILE");

    ButtonParams(w, OnPage(w, page, kEventEnter, std::string(kPage) + ".initial", "SetInitialCalendarChart"));
    Action& weight = OnPage(w, page, kEventEnter, std::string(kPage) + ".weight", "SetCalendarChartValues");
    w.AddItem(weight.data, "Type", UserItem::INT).i = 0;
    ButtonParams(w, weight);
    ElementParam(w, OnPage(w, page, kEventPostDraw, std::string(kPage) + ".draw", "DrawCalendarChart"), "Target",
                 "Profile", kPage, "Target");
}

void AddResultsChart(PackageWriter& w, Area& results) {
    AddFrame(w, results, INGAME_RESULTS_FRAME);
    ElementParam(w, OnPage(w, results, kEventPostDraw, "RESULTS_PERFORMANCE.draw", "DrawCaloriesChart"), "Target",
                 "InGame", "RESULTS_PERFORMANCE", "Target");
}

}  // namespace menuwriter
