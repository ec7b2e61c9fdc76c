/*
 * Builds the "InGame" package: the button looks, the font and its family, the workout's pages, the
 * click string and the generic objects that lead to the pages. Constant tables describe the
 * buttons and end pages, and AddButtonPage turns a table into a titled column of buttons.
 * Behaviour hangs on executers: a list of actions, plus for each event the indices of the actions
 * it runs. A button's activation plays the click and then hands over its value, while the options
 * and tutorial pages run one action on entry. The text, band and title helpers also serve other
 * writers.
 */
#include "tools/lib/menu/mgb_ingame.h"

#include <iterator>
#include <string>

#include "tools/lib/menu/mgb_results.h"
#include "tools/lib/menu/mgb_charts.h"
#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_ingame {
namespace {

// A step of 60 leaves 16 pixels between buttons 44 high; the five options start at 120 and end at
// 404, inside the page's 480.
constexpr int16_t kButtonLeft = 220, kButtonTop = 120, kButtonWidth = 200, kButtonHeight = 44, kButtonStep = 60;
// The first number indexes the executer's event list and the second is that list's length, so the
// index must stay below it.
constexpr uint32_t kEventActivate = 13, kFocusableEvents = 15;  // a focusable's executer
constexpr uint32_t kEventEnter = 11, kPageEvents = 16;          // a page's executer
// 0xAABBGGRR: enabled, pressed, disabled, selected, over, over and selected.
// Every face keeps white text at 4.5:1 or more; a selected element looks as an enabled one, so that
// only the element under the pointer stands out.
constexpr uint32_t kButtonColours[6] = {0xFFB06A2Cu, 0xFF6A3A14u, 0xFF707070u, 0xFFB06A2Cu, 0xFF90501Cu, 0xFF90501Cu};

// Centred on the 640 wide page, and ending above both the first button at 120 and the results rows
// at 112.
constexpr int16_t kTitleLeft = 120, kTitleRight = 520, kTitleTop = 60, kTitleBottom = 104;
constexpr uint32_t kTitleBandColour = 0xE0401C0Cu;  // 0xAABBGGRR, a dark blue

// One button: its element name, the action class it runs, the number handed to that action and the
// text over it.
struct TButton {
    const char* name;
    const char* action;  // "SetInGameMenuOptionsID" or "FeelQuestion"
    int32_t value;
    const char* label;
};

// The order here is the order on screen, and the first entry becomes the page's default element;
// the values follow no order.
const TButton kOptions[] = {{"BResume", "SetInGameMenuOptionsID", 6, "Resume"},
                            {"BNextSong", "SetInGameMenuOptionsID", 2, "Next song"},
                            {"BPrevSong", "SetInGameMenuOptionsID", 3, "Previous song"},
                            {"BTutorial", "SetInGameMenuOptionsID", 7, "Tutorial"},
                            {"BEnd", "SetInGameMenuOptionsID", 5, "End workout"}};
// At the start, 0 is the tired answer and 2 the fit one; after a block of exercises, 0 asks
// for more and 2 for less.
const TButton kFeelStart[] = {{"BFeel0", "FeelQuestion", 0, "Tired"},
                              {"BFeel1", "FeelQuestion", 1, "Fine"},
                              {"BFeel2", "FeelQuestion", 2, "Great"}};
const TButton kFeelFinish[] = {{"BFeel0", "FeelQuestion", 0, "Too easy"},
                               {"BFeel1", "FeelQuestion", 1, "Just right"},
                               {"BFeel2", "FeelQuestion", 2, "Too hard"}};
const TButton kContinue[] = {{"BContinue", "SetInGameMenuOptionsID", 0, "Continue"}};

// One page with a single "BContinue"; the name is also the one its generic object is looked up by.
struct TTitledPage {
    const char* name;
    const char* title;
    int16_t continueTop;  // "BContinue"'s
};

// The results page keeps its middle for the calories chart: its "BContinue" sits at the bottom.
const TTitledPage kEndPages[] = {{"FNISH_WO_CONGRATULATIONS", "Congratulations!", kButtonTop},
                                 {"FNISH_WO_CONGRATULATIONSNEW", "New exercise unlocked!", kButtonTop},
                                 {"FNISH_WO_YOGA", "Yoga complete", kButtonTop},
                                 {"FNISH_WO_ENDEARLY", "Workout ended early", kButtonTop},
                                 {"FNISH_WO_ENDEARLY2", "Workout ended early", kButtonTop},
                                 {"RESULTS_PERFORMANCE", "Your results", INGAME_RESULTS_CONTINUE_TOP}};

Area& AddPage(PackageWriter& w, const std::string& name) {
    Area& page = w.AddArea(name, "Page");
    page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
    page.singleGlobalSelection = true;
    return page;
}

// A button at the top TOP whose activation hands its value to its action.
void AddButton(PackageWriter& w, Area& page, const std::string& pageName, const TButton& b, int16_t top) {
    Element& button = w.AddElement(page, b.name, "ButtonInstance");
    button.link = {true, "NoTimingStrategy", w.Id("InGame"), true, w.Id("B_INGAME"), false};
    button.keyframes[0].state.position[0] = kButtonLeft;
    button.keyframes[0].state.position[1] = top;
    button.caller.hasExecuter = true;
    button.caller.executer.kind = "ActionExecuterFocusable";
    // Gives every event an empty list first, so that only activation runs anything.
    button.caller.executer.events.assign(kFocusableEvents, {});
    // The click, then the answer.
    const uint32_t click = AddButtonClick(w, button.caller.executer, pageName + "." + b.name + ".click", "InGame");
    // The key must suit the action class. Any class other than "FeelQuestion" gets the options
    // key, so a new class needs its own case here. The std::string makes this compare the text,
    // not the pointers.
    const char* key = std::string(b.action) == "FeelQuestion" ? "FeelQuestionID" : "InGameMenuOptionsID";
    // For "BNextSong" this stores InGameMenuOptionsID = 2 in the action's data.
    w.AddItem(w.AddAction(button.caller.executer, pageName + "." + b.name, b.action).data, key, UserItem::INT).i = b.value;
    // Counts on the answer being added directly after the click: with the click at 0 the list is
    // {0, 1}. An action added between the two would run in the answer's place.
    button.caller.executer.events[kEventActivate] = {click, click + 1};
    // The label is a separate text on the page over the button's box, so moving or hiding the
    // button alone leaves it behind.
    AddInGameText(w, page, std::string(b.name) + " label", b.label, kButtonLeft, kButtonLeft + kButtonWidth, top,
            static_cast<int16_t>(top + kButtonHeight));
}

// The buttons one under the other from the top TOP.
template <size_t N>
Area& AddButtonPage(PackageWriter& w, const std::string& name, const std::string& title, const TButton (&buttons)[N],
                    int16_t top = kButtonTop) {
    Area& page = AddPage(w, name);
    AddInGameTitle(w, page, title, "Title");
    // The first button of the table is the page's default element.
    page.defaultElements = {{255, w.Id(buttons[0].name)}};
    // The third button of a page starting at 120 lands at 120 + 2 * 60 = 240.
    for (size_t i = 0; i < N; ++i)
        AddButton(w, page, name, buttons[i], static_cast<int16_t>(top + static_cast<int>(i) * kButtonStep));
    return page;
}

// The page's action of the class, run as the page is entered.
Action& AddEnterAction(PackageWriter& w, Area& page, const std::string& name, const std::string& className) {
    page.caller.hasExecuter = true;
    page.caller.executer.kind = "ActionExecuterPage";
    page.caller.executer.events.assign(kPageEvents, {});
    // Index 0 is the action added next, which holds only while the page's executer has no actions
    // yet. A second call for the same page would clear the events and point at the first action
    // again.
    page.caller.executer.events[kEventEnter] = {0};
    return w.AddAction(page.caller.executer, name, className);
}

}  // namespace
}  // namespace mgb_ingame

Element& AddInGameText(PackageWriter& w, Area& page, const std::string& name, const std::string& text, int16_t left,
                       int16_t right, int16_t top, int16_t bottom, int32_t alignX) {
    using namespace mgb_ingame;
    Element& element = w.AddElement(page, name, "Text");
    element.text = text;
    // Refers by id to the family "text" that BuildInGame adds, so every text made here follows the
    // font set there.
    element.family = {true, w.Id("text"), ""};
    element.alignX = alignX;
    element.alignY = 1;
    State& state = element.keyframes[0].state;
    state.rect[0] = left, state.rect[1] = right, state.rect[2] = top, state.rect[3] = bottom;
    return element;
}

Element& AddInGameBand(PackageWriter& w, Area& page, const std::string& name, int16_t left, int16_t right, int16_t top,
                       int16_t bottom) {
    using namespace mgb_ingame;
    Element& band = w.AddElement(page, name, "RectShape");
    State& state = band.keyframes[0].state;
    state.rect[0] = left, state.rect[1] = right, state.rect[2] = top, state.rect[3] = bottom;
    for (uint32_t& corner : state.corners) corner = kTitleBandColour;
    return band;
}

void AddInGameTitle(PackageWriter& w, Area& page, const std::string& title, const std::string& name) {
    using namespace mgb_ingame;
    // The band gets a name of its own, so a link to NAME reaches the text and not the band.
    AddInGameBand(w, page, name + " band", kTitleLeft, kTitleRight, kTitleTop, kTitleBottom);
    AddInGameText(w, page, name, title, kTitleLeft, kTitleRight, kTitleTop, kTitleBottom);
}

void BuildInGame(PackageWriter& w) {
    using namespace mgb_ingame;
    // Links inside the package carry its own id; AddButton derives the same id from the same name.
    const uint32_t self = w.Id("InGame");
    AddStateLook(w, "B_INGAME", "B_INGAME face", "Button", kButtonWidth, kButtonHeight,
                 {std::begin(kButtonColours), std::end(kButtonColours)}, 0xFFFFFFFFu, 2);
    // The results pages' leads carry their labels in their looks, so that a lead hidden takes its
    // label with it.
    for (const char* const* lead : {INGAME_NEXT_LOOK, INGAME_CLOSE_LOOK}) {
        Area& look = AddStateLook(w, lead[0], std::string(lead[0]) + " face", "Button", kButtonWidth, kButtonHeight,
                                  {std::begin(kButtonColours), std::end(kButtonColours)}, 0xFFFFFFFFu, 2);
        // The box starts at 0 because it lies inside the look, unlike a page button's label, which
        // is placed in page coordinates.
        AddInGameText(w, look, std::string(lead[0]) + " label", lead[1], 0, kButtonWidth, 0, kButtonHeight);
    }

    w.AddFontRequest(INGAME_FONT, std::string("../fonts/") + INGAME_FONT_FILE + ".mft");
    // The name must stay "text". The look labels above already refer to it, which works before the
    // family exists because they hold only its id.
    w.AddFontFamily("text").font = INGAME_FONT;
    Area& options = AddButtonPage(w, "STARTPAGEINGAME_OPTIONS", "Paused", kOptions);
    // The link names its target by three ids, package, page and element, so renaming the page or
    // "BTutorial" means changing it here too.
    w.AddItem(AddEnterAction(w, options, "TutorialButton", "TutorialButton").data, "tutorial_button",
              UserItem::AREA_LINK)
        .link = {{self, w.Id("STARTPAGEINGAME_OPTIONS"), w.Id("BTutorial")}, "Element"};
    AddButtonPage(w, "FQ_INIT_WO", "How do you feel today?", kFeelStart);
    AddButtonPage(w, "FQ_FINISH_WO", "How did that feel?", kFeelFinish);
    for (const TTitledPage& end : kEndPages) {
        Area& page = AddButtonPage(w, end.name, end.title, kContinue, end.continueTop);
        BuildResultsPage(w, page, end.name);
        // Only this page leaves room for the chart: its "BContinue" starts at 412, below the frame
        // that ends at 400.
        if (std::string(end.name) == "RESULTS_PERFORMANCE") AddResultsChart(w, page);
    }
    // The tutorial leaves the player's picture in view: only the exercise's name, at the top.
    Area& tutorial = AddPage(w, "TUTORIAL");
    AddInGameTitle(w, tutorial, "", "Tutorial_txt");
    // The item's key and the last id of its link both repeat the name given to the title text
    // above; the three must change together.
    w.AddItem(AddEnterAction(w, tutorial, "TutorialExerciseName", "TutorialExerciseName").data, "Tutorial_txt",
              UserItem::AREA_LINK)
        .link = {{self, w.Id("TUTORIAL"), w.Id("Tutorial_txt")}, "Element"};

    w.SetStringTable("InGame");
    w.AddString(BUTTON_CLICK_STRING, BUTTON_CLICK_EVENT);
    w.SetGenericTable("InGame");
    // Must list each page built above: one left out would get no generic object here, and the name
    // given to the object is also the page's.
    for (const char* name : {"STARTPAGEINGAME_OPTIONS", "FQ_INIT_WO", "FQ_FINISH_WO", "FNISH_WO_CONGRATULATIONS",
                             "FNISH_WO_CONGRATULATIONSNEW", "FNISH_WO_YOGA", "FNISH_WO_ENDEARLY",
                             "FNISH_WO_ENDEARLY2", "RESULTS_PERFORMANCE", "TUTORIAL"})
        w.AddGenericObject(name, {{self, w.Id(name)}, "Page"});
    BuildMilestonePages(w);
}

}  // namespace menuwriter
