#include "tools/lib/menu/mgb_ingame.h"

#include <iterator>
#include <string>

#include "tools/lib/menu/mgb_charts.h"
#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace {

constexpr int16_t kButtonLeft = 220, kButtonTop = 120, kButtonWidth = 200, kButtonHeight = 44, kButtonStep = 60;
constexpr uint32_t kEventActivate = 13, kFocusableEvents = 15;  // a focusable's executer
constexpr uint32_t kEventEnter = 11, kPageEvents = 16;          // a page's executer
// 0xAABBGGRR: enabled, pressed, disabled, selected, over, over and selected.
constexpr uint32_t kButtonColours[6] = {0xFFB06A2Cu, 0xFF6A3A14u, 0xFF707070u, 0xFFD89048u, 0xFFE0A050u, 0xFFF0B860u};

struct TButton {
    const char* name;
    const char* action;  // "SetInGameMenuOptionsID" or "FeelQuestion"
    int32_t value;
};

const TButton kOptions[] = {{"BResume", "SetInGameMenuOptionsID", 6},
                            {"BNextSong", "SetInGameMenuOptionsID", 2},
                            {"BPrevSong", "SetInGameMenuOptionsID", 3},
                            {"BTutorial", "SetInGameMenuOptionsID", 7},
                            {"BEnd", "SetInGameMenuOptionsID", 5}};
const TButton kFeel[] = {{"BFeel0", "FeelQuestion", 0}, {"BFeel1", "FeelQuestion", 1}, {"BFeel2", "FeelQuestion", 2}};
const TButton kContinue[] = {{"BContinue", "SetInGameMenuOptionsID", 0}};

Area& AddPage(PackageWriter& w, const std::string& name) {
    Area& page = w.AddArea(name, "Page");
    page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
    page.singleGlobalSelection = true;
    return page;
}

// A button at row ROW whose activation hands its value to its action.
void AddButton(PackageWriter& w, Area& page, const std::string& pageName, const TButton& b, int row) {
    Element& button = w.AddElement(page, b.name, "ButtonInstance");
    button.link = {true, "NoTimingStrategy", w.Id("InGame"), true, w.Id("B_INGAME"), false};
    button.keyframes[0].state.position[0] = kButtonLeft;
    button.keyframes[0].state.position[1] = static_cast<int16_t>(kButtonTop + row * kButtonStep);
    button.caller.hasExecuter = true;
    button.caller.executer.kind = "ActionExecuterFocusable";
    button.caller.executer.events.assign(kFocusableEvents, {});
    button.caller.executer.events[kEventActivate] = {0};
    const char* key = std::string(b.action) == "FeelQuestion" ? "FeelQuestionID" : "InGameMenuOptionsID";
    w.AddItem(w.AddAction(button.caller.executer, pageName + "." + b.name, b.action).data, key, UserItem::INT).i = b.value;
}

template <size_t N>
Area& AddButtonPage(PackageWriter& w, const std::string& name, const TButton (&buttons)[N]) {
    Area& page = AddPage(w, name);
    page.defaultElements = {{255, w.Id(buttons[0].name)}};
    for (size_t i = 0; i < N; ++i) AddButton(w, page, name, buttons[i], static_cast<int>(i));
    return page;
}

// The page's action of the class, run as the page is entered.
Action& AddEnterAction(PackageWriter& w, Area& page, const std::string& name, const std::string& className) {
    page.caller.hasExecuter = true;
    page.caller.executer.kind = "ActionExecuterPage";
    page.caller.executer.events.assign(kPageEvents, {});
    page.caller.executer.events[kEventEnter] = {0};
    return w.AddAction(page.caller.executer, name, className);
}

}  // namespace

void BuildInGame(PackageWriter& w) {
    const uint32_t self = w.Id("InGame");
    AddStateLook(w, "B_INGAME", "B_INGAME face", "Button", kButtonWidth, kButtonHeight,
                 {std::begin(kButtonColours), std::end(kButtonColours)}, 0xFFFFFFFFu, 2);

    Area& options = AddButtonPage(w, "STARTPAGEINGAME_OPTIONS", kOptions);
    w.AddItem(AddEnterAction(w, options, "TutorialButton", "TutorialButton").data, "tutorial_button",
              UserItem::AREA_LINK)
        .link = {{self, w.Id("STARTPAGEINGAME_OPTIONS"), w.Id("BTutorial")}, "Element"};
    AddButtonPage(w, "FQ_INIT_WO", kFeel);
    AddButtonPage(w, "FQ_FINISH_WO", kFeel);
    for (const char* name : {"FNISH_WO_CONGRATULATIONS", "FNISH_WO_CONGRATULATIONSNEW", "FNISH_WO_YOGA",
                             "FNISH_WO_ENDEARLY", "FNISH_WO_ENDEARLY2", "RESULTS_PERFORMANCE"}) {
        Area& page = AddButtonPage(w, name, kContinue);
        if (std::string(name) == "RESULTS_PERFORMANCE") AddResultsChart(w, page);
    }
    AddEnterAction(w, AddPage(w, "TUTORIAL"), "TutorialExerciseName", "TutorialExerciseName");

    w.SetGenericTable("InGame");
    for (const char* name : {"STARTPAGEINGAME_OPTIONS", "FQ_INIT_WO", "FQ_FINISH_WO", "FNISH_WO_CONGRATULATIONS",
                             "FNISH_WO_CONGRATULATIONSNEW", "FNISH_WO_YOGA", "FNISH_WO_ENDEARLY",
                             "FNISH_WO_ENDEARLY2", "RESULTS_PERFORMANCE", "TUTORIAL"})
        w.AddGenericObject(name, {{self, w.Id(name)}, "Page"});
}

}  // namespace menuwriter
