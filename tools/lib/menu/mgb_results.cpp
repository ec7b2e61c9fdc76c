#include "tools/lib/menu/mgb_results.h"

#include <string>

#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace {

constexpr uint32_t kEventActivate = 13, kFocusableEvents = 15;  // a focusable's executer
constexpr uint32_t kEventEnter = 11, kPageEvents = 16;          // a page's executer
constexpr int16_t kTextLeft = 40, kTextRight = 600, kTextTop = 176, kTextHeight = 36;  // below "BContinue"
constexpr int16_t kButtonLeft = 220, kButtonTop = 400;
constexpr const char* kPackage = "InGame";
constexpr const char* kPerformancePage = "RESULTS_PERFORMANCE";

const char* const kMilestoneSets[4] = {"CONGRAT_MIL_1STDIST_", "CONGRAT_MIL_HISTDIST_", "CONGRAT_MIL_1STWEIGHT_",
                                       "CONGRAT_MIL_HISTWEIGHT_"};
// The performance texts by "PerformanceType".
const char* const kPerformances[6] = {"Perf_WarmUp", "Perf_Cardio", "Perf_Upper", "Perf_Lower", "Perf_Core", "Perf_Whole"};

Executer& Events(Executer& executer, const char* kind, uint32_t count) {
    if (executer.events.empty()) {
        executer.kind = kind;
        executer.events.assign(count, {});
    }
    return executer;
}

// The page's action of the class as it is entered (after any it has).
Action& OnEnter(PackageWriter& w, Area& page, const std::string& name, const std::string& className) {
    page.caller.hasExecuter = true;
    Executer& executer = Events(page.caller.executer, "ActionExecuterPage", kPageEvents);
    executer.events[kEventEnter].push_back(static_cast<uint32_t>(executer.actions.size()));
    return w.AddAction(executer, name, className);
}

Action& OnActivate(PackageWriter& w, Element& button, const std::string& name, const std::string& className) {
    button.caller.hasExecuter = true;
    Executer& executer = Events(button.caller.executer, "ActionExecuterFocusable", kFocusableEvents);
    executer.events[kEventActivate].push_back(static_cast<uint32_t>(executer.actions.size()));
    return w.AddAction(executer, name, className);
}

void ElementParam(PackageWriter& w, Action& action, const std::string& key, const std::string& page,
                  const std::string& element) {
    w.AddItem(action.data, key, UserItem::AREA_LINK).link = {{w.Id(kPackage), w.Id(page), w.Id(element)}, "Element"};
}

void AddText(PackageWriter& w, Area& page, const std::string& name, int row) {
    Element& text = w.AddElement(page, name, "Text");
    text.family = {true, w.Id("text"), ""};  // the in-workout font's family
    text.alignX = 1, text.alignY = 1;
    State& state = text.keyframes[0].state;
    state.rect[0] = kTextLeft, state.rect[1] = kTextRight;
    state.rect[2] = static_cast<int16_t>(kTextTop + row * kTextHeight);
    state.rect[3] = static_cast<int16_t>(kTextTop + (row + 1) * kTextHeight);
}

// A text of the page written as it is entered by the action of the class.
Action& AddValue(PackageWriter& w, Area& page, const std::string& pageName, const std::string& name, int row,
                 const std::string& className, const std::string& key) {
    AddText(w, page, name, row);
    Action& action = OnEnter(w, page, pageName + "." + name, className);
    ElementParam(w, action, key, pageName, name);
    return action;
}

// A button in the in-workout menu's look; activated, it pops the page shown.
Element& AddButton(PackageWriter& w, Area& page, const std::string& pageName, const std::string& name, int column) {
    Element& button = w.AddElement(page, name, "ButtonInstance");
    button.link = {true, "NoTimingStrategy", w.Id(kPackage), true, w.Id("B_INGAME"), false};
    button.keyframes[0].state.position[0] = static_cast<int16_t>(kButtonLeft - 110 + column * 220);
    button.keyframes[0].state.position[1] = kButtonTop;
    w.AddItem(OnActivate(w, button, pageName + "." + name + ".pop", "PopPage").data, "priority", UserItem::INT).i = 0;
    return button;
}

// "Next_Button" to the next congratulation page and "Close_Button" to the performances, the
// choice between them made by the action of the class as the page is entered.
void AddLeads(PackageWriter& w, Area& page, const std::string& pageName, const std::string& chooser) {
    Element& next = AddButton(w, page, pageName, "Next_Button", 0);
    OnActivate(w, next, pageName + ".Next_Button.link", "MilestonesLinkPage");
    Element& close = AddButton(w, page, pageName, "Close_Button", 1);
    Action& push = OnActivate(w, close, pageName + ".Close_Button.push", "PushPage");
    w.AddItem(push.data, "Area", UserItem::FULL_LINK).link = {{w.Id(kPackage), w.Id(kPerformancePage)}, "Area"};
    w.AddItem(push.data, "TopLevel", UserItem::BOOL).i = 0;
    w.AddItem(push.data, "Priority", UserItem::INT).i = 0;
    w.AddItem(push.data, "SelectDefaults", UserItem::BOOL).i = 1;
    Action& choose = OnEnter(w, page, pageName + "." + chooser, chooser);
    ElementParam(w, choose, "Next_Button", pageName, "Next_Button");
    ElementParam(w, choose, "Close_Button", pageName, "Close_Button");
    page.defaultElements = {{255, w.Id("Next_Button")}};
}

}  // namespace

void BuildResultsPage(PackageWriter& w, Area& page, const std::string& name) {
    if (name == kPerformancePage) {
        for (int type = 0; type < 6; ++type)
            w.AddItem(AddValue(w, page, name, kPerformances[type], type, "SetWOPerformanceResults", "Target").data,
                      "PerformanceType", UserItem::INT)
                .i = type;
        return;
    }
    AddValue(w, page, name, "Calories", 0, "SetCaloriesBurned", "Target");
    AddValue(w, page, name, "WorkoutNumber", 1, "SetWorkoutNumber", "Target");
    if (name != "FNISH_WO_CONGRATULATIONS" && name != "FNISH_WO_CONGRATULATIONSNEW") return;
    w.AddItem(AddValue(w, page, name, "Distance", 2, "SetDistanceWeightResults", "Target").data, "MilestonesType",
              UserItem::INT)
        .i = 0;
    w.AddItem(AddValue(w, page, name, "Weight", 3, "SetDistanceWeightResults", "Target").data, "MilestonesType",
              UserItem::INT)
        .i = 1;
    AddValue(w, page, name, "Target", 4, "SetNewExercise", "Target");
    AddLeads(w, page, name, "MilestonesNextButton");
}

void BuildMilestonePages(PackageWriter& w) {
    const uint32_t self = w.Id(kPackage);
    for (int set = 0; set < 4; ++set)
        for (int i = 1; i <= 3; ++i) {
            const std::string name = kMilestoneSets[set] + std::to_string(i);
            Area& page = w.AddArea(name, "Page");
            page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
            page.singleGlobalSelection = true;
            w.AddItem(AddValue(w, page, name, "Txt", 2, "MilestonesValue", "Txt").data, "MilestonesType",
                      UserItem::INT)
                .i = set < 2 ? 0 : 1;
            AddLeads(w, page, name, "MilestonesDistanceNextButton");
            w.AddGenericObject(name, {{self, w.Id(name)}, "Page"});
        }
}

}  // namespace menuwriter
