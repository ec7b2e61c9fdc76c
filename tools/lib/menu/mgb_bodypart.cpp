/*
 * Writes the body-part pages of the packages "NewClient" and "Profile" through a PackageWriter.
 * Constructing a BodyPartPage lays out the panels, texts and buttons; the methods called
 * afterwards append actions to the page and to its "Next_button". The order of those calls is the
 * order of the button's action list, so it is part of how each page behaves. Both builders first
 * add the looks to their own package, because the buttons link to them by that package's name, and
 * finish with a generic object for each page.
 */
#include "tools/lib/menu/mgb_bodypart.h"

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_bodypart {
namespace {

// 0xAABBGGRR: enabled, pressed, disabled, selected, over, over and selected; the programme
// buttons' checked states after them.
// Every face keeps white text at 4.5:1 or more; a selected element looks as an enabled one, so that
// only the element under the pointer stands out.
constexpr uint32_t kButtonColours[6] = {0xFFB06A2Cu, 0xFF6A3A14u, 0xFF707070u, 0xFFB06A2Cu, 0xFF90501Cu, 0xFF90501Cu};
// AddLooks appends these to kButtonColours for the check-box look "C_SS": indices 0 to 5 are the
// unchecked states, 6 to 11 the checked ones.
constexpr uint32_t kCheckedColours[6] = {0xFF3C7824u, 0xFF1E5A14u, 0xFF707070u, 0xFF3C7824u, 0xFF386820u, 0xFF386820u};
// In the same byte order, the panels have alpha 0xFF and cover what lies behind them, while the
// frame is white at alpha 0x30, 48 of 255 or about 19 %, so the model stays visible through it.
constexpr uint32_t kPanel = 0xFF301808u, kFrame = 0x30FFFFFFu;
// The frame is centred where the menu scene shows the body model on a 16:9 screen.
constexpr int16_t kFrameLeft = 300, kFrameRight = 580, kFrameTop = 40, kFrameBottom = 410;
// The turn buttons are 40 square and reach from y 425 to 465, inside the bottom panel (410 to
// 480), so they do not cover the model.
constexpr int16_t kSideLeft = 70, kSideWidth = 144, kRowHeight = 44, kTurn = 40, kTurnTop = 425;
const char* const kProgrammeButtons[] = {"Button0", "Button1", "Button2"};
// Each name serves both as the parameter's key and as the element's name, so the constructor has
// to create an element under exactly each of them.
const char* const kDrawElements[] = {"Button0", "Button1", "Button2", "Next_button", "txt_title_SS",
                                     "txt_over", "Initial_Text_element", "Target"};

// Holds references to the writer and to the page's area, so both must outlive it.
class BodyPartPage {
public:
    BodyPartPage(PackageWriter& w, const std::string& package, const std::string& name)
        : m_w(w), m_package(package), m_name(name), m_page(w.AddArea(name, "Page")) {
        m_page.box[0] = 0, m_page.box[1] = 640, m_page.box[2] = 0, m_page.box[3] = 480;
        m_page.singleGlobalSelection = true;
        m_page.defaultElements = {{255, w.Id("BTurnRight")}};
        // Panels beside the frame; the model shows through the frame itself.
        Rect("Left panel", 0, kFrameLeft, 0, 480, kPanel);
        Rect("Right panel", kFrameRight, 640, 0, 480, kPanel);
        // The top and bottom panels span only the frame's width, so the four leave exactly x 300
        // to 580 and y 40 to 410 uncovered. They share the frame's constants; an edge changed in
        // one call alone would open a gap or an overlap.
        Rect("Top panel", kFrameLeft, kFrameRight, 0, kFrameTop, kPanel);
        Rect("Bottom panel", kFrameLeft, kFrameRight, kFrameBottom, 480, kPanel);
        Rect("Target", kFrameLeft, kFrameRight, kFrameTop, kFrameBottom, kFrame);
        AddCommonTitleText(w, m_page, "txt_title_SS", "", 16, kFrameLeft - 16, 40, 90);
        // Takes the same box as "txt_title_SS": the invitation is for the time when no part is
        // chosen and the title has nothing to name.
        AddCommonTitleText(w, m_page, "Initial_Text_element", "Choose a part", 16, kFrameLeft - 16, 40, 90);
        AddCommonTitleText(w, m_page, "txt_over", "", kFrameLeft, kFrameRight, 0, kFrameTop);
        for (int i = 0; i < 3; ++i) {
            // The tops are 120, 180 and 240, which leaves 16 between buttons 44 high. They start
            // hidden and get no text element beside them, as the look carries their caption.
            Instance(kProgrammeButtons[i], "RadioButtonInstance", "C_SS", kSideLeft, static_cast<int16_t>(120 + 60 * i))
                .hidden = true;
        }
        Element& left = Instance("BTurnLeft", "ButtonInstance", "B_SS_TURN", kFrameLeft, kTurnTop);
        AddCommonTitleText(w, m_page, "BTurnLeft label", "<", kFrameLeft, kFrameLeft + kTurn, kTurnTop, kTurnTop + kTurn);
        Element& right = Instance("BTurnRight", "ButtonInstance", "B_SS_TURN", kFrameRight - kTurn, kTurnTop);
        AddCommonTitleText(w, m_page, "BTurnRight label", ">", kFrameRight - kTurn, kFrameRight, kTurnTop,
                           kTurnTop + kTurn);
        // Both buttons run the same action with a positive angle of 90; the direction lies in
        // "Negative", which the right button leaves out.
        Action& turnLeft = OnActivate(left, "ShapeSelectorRotate");
        Float(turnLeft, "Angle", 90.0f), Bool(turnLeft, "Negative", true);
        Float(OnActivate(right, "ShapeSelectorRotate"), "Angle", 90.0f);
        // Kept as a pointer for the methods that append to this button. Elements are added after
        // it, so this relies on the writer leaving earlier elements where they are.
        m_next = &Instance("Next_button", "ButtonInstance", "B_SS", kSideLeft, 380);
        AddCommonTitleText(w, m_page, "Next_button label", "Next", kSideLeft, kSideLeft + kSideWidth, 380,
                           380 + kRowHeight);
    }

    // The mode's flags, the picker on, then the page's own action on entry, ticks and drawing.
    void Actions(const std::vector<const char*>& modeFlags) {
        // The entry actions are added in the order mode, picker, drawing, so that the first
        // ShapeSelectorDraw comes after the mode and the picker are set.
        Action& mode = OnPage("ShapeSelectorFunctionality", {EVENT_ENTER});
        for (const char* flag : modeFlags) Bool(mode, flag, true);
        Bool(OnPage("ShapeSelectorConfigure", {EVENT_ENTER}), "Enable", true);
        Action& draw = OnPage("ShapeSelectorDraw", {EVENT_ENTER, EVENT_TICK, EVENT_POST_DRAW});
        for (const char* element : kDrawElements) ElementParam(draw, element, element);
        Bool(draw, "Calendar_Page", false);
        // "Next_button": the choice into the profile, the model hidden and the picker off.
        OnActivate(*m_next, "ShapeSelectorSaveToProfile");
        OnActivate(*m_next, "ShapeSelectorHide");
        Bool(OnActivate(*m_next, "ShapeSelectorConfigure"), "Enable", false);
    }
    void Presentation() { OnPage("MeshSSPresentation", {EVENT_TICK}); }
    // Saved, then the page goes with the empty page the scan left under it.
    void SaveAndPop() {
        // SaveProfile stands ahead of the pops, so that a save that fails and stops the list
        // leaves the page open.
        OnActivate(*m_next, "SaveProfile");
        Int(OnActivate(*m_next, "PopPage"), "priority", 0);
        Int(OnActivate(*m_next, "PopPage"), "priority", 0);
    }
    // Takes the package before the page, the reverse of Pages::Push in mgb_activity.cpp; both are
    // strings, so swapped arguments would still compile.
    void Push(const std::string& package, const std::string& page) {
        PushParams(m_w, OnActivate(*m_next, "PushPage"), PUSH_KEYS_WORDS, package, page, true);
    }
    // The flag's key differs by package ("NewClient_package" or "Profile_package"). No page is
    // named, as WeightLinks itself chooses which one opens.
    void Links(const char* flag) {
        Action& links = OnActivate(*m_next, "WeightLinks");
        Bool(links, flag, true);
        Bool(links, "Top_Level", true);
    }
    // The hand-over first: a profile waiting for its password refuses it, and nothing else runs.
    void Workout() {
        Int(OnActivate(*m_next, "GameState"), "StateIndex", 0);
        Int(OnActivate(*m_next, "PopPage"), "priority", 0);
    }

private:
    void Rect(const std::string& name, int16_t left, int16_t right, int16_t top, int16_t bottom, uint32_t colour) {
        State& box = m_w.AddElement(m_page, name, "RectShape").keyframes[0].state;
        // The array holds left, right, top, bottom, not a corner and a size.
        box.rect[0] = left, box.rect[1] = right, box.rect[2] = top, box.rect[3] = bottom;
        for (uint32_t& corner : box.corners) corner = colour;
    }
    Element& Instance(const std::string& name, const char* widget, const char* look, int16_t x, int16_t y) {
        Element& button = m_w.AddElement(m_page, name, widget);
        button.link = {true, "NoTimingStrategy", m_w.Id(m_package), true, m_w.Id(look), false};
        button.keyframes[0].state.position[0] = x, button.keyframes[0].state.position[1] = y;
        // OnActivate looks the name up by the element's address; a button not made here would get
        // an empty name from the map's operator[].
        m_names[&button] = name;
        return button;
    }
    Action& OnActivate(Element& button, const std::string& className) {
        // The number is the count of actions present before this one is added: on "SSPRESENTATION"
        // the list runs from "Next_button 0" (ShapeSelectorSaveToProfile) to "Next_button 7"
        // (WeightLinks).
        const std::string name = m_names[&button] + " " + std::to_string(FocusableExecuter(button).actions.size());
        return menuwriter::OnActivate(m_w, button, name, className);
    }
    Action& OnPage(const std::string& className, std::initializer_list<uint32_t> events) {
        const std::string name = m_name + " " + std::to_string(PageExecuter(m_page).actions.size());
        // The qualification is needed, since the member of the same name hides the namespace's
        // function.
        return menuwriter::OnPage(m_w, m_page, events, name, className);
    }
    void ElementParam(Action& action, const std::string& key, const std::string& element) {
        menuwriter::ElementParam(m_w, action, key, m_package, m_name, element);
    }
    void Bool(Action& action, const std::string& key, bool value) { BoolParam(m_w, action, key, value); }
    void Int(Action& action, const std::string& key, int32_t value) { IntParam(m_w, action, key, value); }
    void Float(Action& action, const std::string& key, float value) { FloatParam(m_w, action, key, value); }

    PackageWriter& m_w;
    std::string m_package, m_name;
    Area& m_page;
    Element* m_next = nullptr;
    std::map<const void*, std::string> m_names;
};

// The looks of the package: the programme buttons carry their caption (the instance's label) in
// the look's text.
void AddLooks(PackageWriter& w) {
    std::vector<uint32_t> colours(std::begin(kButtonColours), std::end(kButtonColours));
    // "B_SS" must be built before the checked colours join the same vector below: a button look
    // takes six colours, the check box twelve.
    AddStateLook(w, "B_SS", "B_SS face", "Button", kSideWidth, kRowHeight, colours, 0xFFFFFFFFu, 2);
    AddStateLook(w, "B_SS_TURN", "B_SS_TURN face", "Button", kTurn, kTurn,
                 {std::begin(SMALL_BUTTON_COLOURS), std::end(SMALL_BUTTON_COLOURS)}, 0xFFFFFFFFu, 1);
    colours.insert(colours.end(), std::begin(kCheckedColours), std::end(kCheckedColours));
    Area& check = AddStateLook(w, "C_SS", "C_SS face", "CheckBox", kSideWidth, kRowHeight, colours, 0xFFFFFFFFu, 2);
    Element& label = w.AddElement(check, "C_SS label", "Text");
    label.family = {true, w.Id("title"), "Common.mgb"};
    label.alignX = 1, label.alignY = 1;
    State& state = label.keyframes[0].state;
    state.rect[1] = kSideWidth, state.rect[3] = kRowHeight;
}

void AddGenericPages(PackageWriter& w, const std::string& package, std::initializer_list<const char*> pages) {
    // Selects the table first, as the objects added next belong to it. Each object bears its
    // page's name and links to that page in this package.
    w.SetGenericTable(package);
    for (const char* page : pages) w.AddGenericObject(page, {{w.Id(package), w.Id(page)}, "Page"});
}

}  // namespace
}  // namespace mgb_bodypart

void BuildBodyPartNewClient(PackageWriter& w) {
    using namespace mgb_bodypart;
    AddLooks(w);
    BodyPartPage goal(w, "NewClient", "SSPRESENTATION");
    goal.Actions({"New_Profile"});
    goal.Presentation();
    goal.SaveAndPop();
    // Added after both pops, which would otherwise close the menu again. WeightLinks comes last,
    // so its page lies over the workout menu.
    goal.Push("Profile", "WORKOUT_MENU");
    goal.Links("NewClient_package");
    BodyPartPage today(w, "NewClient", "P_TODAY_FOCUS");
    // Called before Actions, unlike the other calls on "Next_button", so that GameState and
    // PopPage head the list ahead of ShapeSelectorSaveToProfile.
    today.Workout();
    today.Actions({"New_Workout"});
    AddGenericPages(w, "NewClient", {"SSPRESENTATION", "P_TODAY_FOCUS"});
}

void BuildBodyPartProfile(PackageWriter& w) {
    using namespace mgb_bodypart;
    AddLooks(w);
    BodyPartPage goal(w, "Profile", "P_SHAPE_SELECTED_PHCH_PROFILE");
    goal.Actions({"New_Workout"});
    goal.SaveAndPop();
    // No workout menu is pushed here, unlike on the new player's page: after the two pops
    // WeightLinks alone leads on.
    goal.Links("Profile_package");
    AddGenericPages(w, "Profile", {"P_SHAPE_SELECTED_PHCH_PROFILE"});
}

}  // namespace menuwriter
