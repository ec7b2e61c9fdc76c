#include "tools/lib/menu/mgb_activity.h"

#include <iterator>
#include <string>
#include <vector>

#include "tools/lib/menu/mgb_bodyscan.h"
#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_activity {
namespace {

constexpr const char* kPackage = "NewClient";
constexpr uint8_t kUp = 0, kDown = 1;                           // neighbour directions
constexpr int16_t kChoiceLeft = 170, kChoiceTop = 90, kChoiceStep = 64, kChoiceWidth = 300, kChoiceHeight = 48;
constexpr int16_t kNextLeft = 220, kNextTop = 400, kNextWidth = 200, kNextHeight = 48;
// 0xAABBGGRR: enabled, pressed, disabled, selected, over, over and selected; then the same checked.
// Every face keeps white text at 4.5:1 or more; a selected element looks as an enabled one, so that
// only the element under the pointer stands out.
constexpr uint32_t kChoiceColours[12] = {0xFF6A4A2Cu, 0xFF4A2A14u, 0xFF707070u, 0xFF6A4A2Cu, 0xFF8A6A48u, 0xFF8A6A48u,
                                         0xFF3C7824u, 0xFF14803Au, 0xFF507050u, 0xFF3C7824u, 0xFF386820u, 0xFF386820u};
constexpr uint32_t kNextColours[6] = {0xFFB06A2Cu, 0xFF6A3A14u, 0xFF707070u, 0xFFB06A2Cu, 0xFF90501Cu, 0xFF90501Cu};

struct TChoice {
    const char* element;
    const char* label;
    const char* key;  // the equipment action's flag of the button
};
const TChoice kLevels[] = {{"Sedentary_button", "Sedentary", nullptr},
                           {"Moderate_Button", "Moderate", nullptr},
                           {"Active_Button", "Active", nullptr}};
const TChoice kEquipment[] = {{"BHeartMonitor", "Heart monitor", "HeartMonitor_button"},
                              {"BStabilityBall", "Stability ball", "StabilityBall_Button"},
                              {"BHandWeights", "Hand weights", "HandWeights_Button"},
                              {"BStep", "Step", "Step_Button"}};

class Pages {
public:
    explicit Pages(PackageWriter& w) : m_w(w) {}

    Area& Page(const std::string& name, const std::string& title) {
        Area& page = m_w.AddArea(name, "Page");
        page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
        page.singleGlobalSelection = true;
        // A backdrop over the whole page hides the page beneath.
        Element& backdrop = m_w.AddElement(page, name + " backdrop", "RectShape");
        State& box = backdrop.keyframes[0].state;
        box.rect[1] = 640, box.rect[3] = 480;
        for (uint32_t& corner : box.corners) corner = 0xFF301808u;
        AddCommonTitleText(m_w, page, name + " title", title, 40, 600, 20, 70);
        PageExecuter(page);
        m_page = name;
        return page;
    }

    // A focusable of the look at (x, y) with its label over it.
    Element& Focusable(Area& page, const std::string& name, const std::string& widget, const char* look,
                       const std::string& label, int16_t x, int16_t y, int16_t width, int16_t height) {
        Element& element = m_w.AddElement(page, name, widget);
        element.link = {true, "NoTimingStrategy", m_w.Id(kPackage), true, m_w.Id(look), false};
        element.keyframes[0].state.position[0] = x, element.keyframes[0].state.position[1] = y;
        FocusableExecuter(element);
        AddCommonTitleText(m_w, page, name + " label", label, x, static_cast<int16_t>(x + width), y,
                           static_cast<int16_t>(y + height));
        return element;
    }

    // The choices one under the other, linked up and down (a radio group when they are radio buttons).
    std::vector<Element*> Choices(Area& page, const TChoice* choices, size_t count, const std::string& widget) {
        std::vector<Element*> out;
        for (size_t i = 0; i < count; ++i) {
            const auto y = static_cast<int16_t>(kChoiceTop + kChoiceStep * static_cast<int>(i));
            out.push_back(&Focusable(page, choices[i].element, widget, "C_CHOICE", choices[i].label, kChoiceLeft, y,
                                     kChoiceWidth, kChoiceHeight));
        }
        for (size_t i = 0; i + 1 < count; ++i) {
            out[i]->neighbours.push_back({255, kDown, m_w.Id(choices[i + 1].element)});
            out[i + 1]->neighbours.push_back({255, kUp, m_w.Id(choices[i].element)});
        }
        return out;
    }

    Element& Next(Area& page, const std::string& lastChoice) {
        Element& next = Focusable(page, "Next_Button", "ButtonInstance", "B_NEXT", "Next", kNextLeft, kNextTop,
                                  kNextWidth, kNextHeight);
        next.neighbours.push_back({255, kUp, m_w.Id(lastChoice)});
        return next;
    }

    // The actions' names are unique in the package: "<page> <class> <N>".
    std::string Name(const std::string& className) { return m_page + " " + className + " " + std::to_string(m_actions++); }
    Action& OnEnter(Area& page, const std::string& className) {
        return OnPage(m_w, page, {EVENT_ENTER}, Name(className), className);
    }
    Action& OnActivate(Element& element, const std::string& className) {
        return menuwriter::OnActivate(m_w, element, Name(className), className);
    }

    void ElementParam(Action& action, const std::string& key, const std::string& element) {
        menuwriter::ElementParam(m_w, action, key, kPackage, m_page, element);
    }
    void Flag(Action& action, const std::string& key) { BoolParam(m_w, action, key, true); }
    void Pop(Element& button) { IntParam(m_w, OnActivate(button, "PopPage"), "priority", 0); }
    // A top-level page hides the pages below.
    void Push(Element& button, const std::string& page, const std::string& package, bool topLevel = false) {
        PushParams(m_w, OnActivate(button, "PushPage"), PUSH_KEYS_WORDS, package, page, topLevel);
    }

private:
    PackageWriter& m_w;
    std::string m_page;
    int m_actions = 0;
};

// The activity action with its four elements.
void LevelAction(Pages& p, Action& action) {
    for (const TChoice& level : kLevels) p.ElementParam(action, level.element, level.element);
    p.ElementParam(action, "Next_Button", "Next_Button");
}

// FROM_PROFILE: the page opens on the profile's level (the options), else on none (a new player).
void AddActivity(Pages& p, PackageWriter& w, const std::string& name, const std::string& next, bool fromProfile) {
    Area& page = p.Page(name, "How active are you?");
    const std::vector<Element*> levels = p.Choices(page, kLevels, std::size(kLevels), "RadioButtonInstance");
    Element& nextButton = p.Next(page, kLevels[std::size(kLevels) - 1].element);
    Action& enter = p.OnEnter(page, "SetActivityLevelButton");
    LevelAction(p, enter);
    if (fromProfile) p.Flag(enter, "From_Profile");
    for (Element* level : levels) LevelAction(p, p.OnActivate(*level, "SetActivityLevelButton"));
    p.Pop(nextButton);
    p.Push(nextButton, next, kPackage, true);
    page.defaultElements = {{255, w.Id(kLevels[0].element)}};
}

// FROM_PROFILE: the boxes open showing what the profile owns and "Next_Button" saves it and
// closes the page (the options); else nothing owned on entering and "Next_Button" saves the new
// player and opens the body scan.
void AddEquipment(Pages& p, PackageWriter& w, const std::string& name, bool fromProfile) {
    Area& page = p.Page(name, "What do you own?");
    const std::vector<Element*> items = p.Choices(page, kEquipment, std::size(kEquipment), "CheckBoxInstance");
    Element& next = p.Next(page, kEquipment[std::size(kEquipment) - 1].element);
    Action& enter = p.OnEnter(page, "SetEquipmentButton");
    if (fromProfile) {
        // Each box under its flag's key: the entry checks it by the profile.
        p.Flag(enter, "From_Profile");
        for (const TChoice& item : kEquipment) p.ElementParam(enter, item.key, item.element);
    } else {
        // The boxes keep their marks from an earlier visit while the flags start clear: the level
        // action's entry, which unchecks the three elements it is given (and finds none checked
        // after), empties them.
        const char* const levelKeys[] = {kLevels[0].element, kLevels[1].element, kLevels[2].element};
        for (size_t first = 0; first < std::size(kEquipment); first += std::size(levelKeys)) {
            Action& uncheck = p.OnEnter(page, "SetActivityLevelButton");
            for (size_t i = 0; i < std::size(levelKeys) && first + i < std::size(kEquipment); ++i)
                p.ElementParam(uncheck, levelKeys[i], kEquipment[first + i].element);
        }
    }
    for (size_t i = 0; i < items.size(); ++i) p.Flag(p.OnActivate(*items[i], "SetEquipmentButton"), kEquipment[i].key);
    // The profile is saved once everything is chosen; a failed save stops here.
    p.OnActivate(next, "SaveProfile");
    p.Pop(next);
    if (!fromProfile) {
        p.Push(next, kBodyScanBase, kPackage, true);
        p.Push(next, kBodyScanFirstPage, kPackage, true);
    }
    page.defaultElements = {{255, w.Id(kEquipment[0].element)}};
}

}  // namespace
}  // namespace mgb_activity

void BuildActivity(PackageWriter& w) {
    using namespace mgb_activity;
    AddStateLook(w, "C_CHOICE", "C_CHOICE face", "CheckBox", kChoiceWidth, kChoiceHeight,
                 {std::begin(kChoiceColours), std::end(kChoiceColours)}, 0xFFFFFFFFu, 2);
    AddStateLook(w, "B_NEXT", "B_NEXT face", "Button", kNextWidth, kNextHeight,
                 {std::begin(kNextColours), std::end(kNextColours)}, 0xFFFFFFFFu, 2);
    Pages p(w);
    AddActivity(p, w, "P_ACTIVITY", "P_EQUIPMENT", false);
    AddEquipment(p, w, "P_EQUIPMENT", false);
    AddActivity(p, w, "P_OPTIONS_ACTIVITY", "P_OPTIONS_EQUIPMENT", true);
    AddEquipment(p, w, "P_OPTIONS_EQUIPMENT", true);
    for (const char* name : {"P_ACTIVITY", "P_EQUIPMENT", "P_OPTIONS_ACTIVITY", "P_OPTIONS_EQUIPMENT"})
        w.AddGenericObject(name, {{w.Id(kPackage), w.Id(name)}, "Page"});
}

}  // namespace menuwriter
