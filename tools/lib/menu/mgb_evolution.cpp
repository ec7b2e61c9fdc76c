/*
 * Adds the fitness test's history and result pages to two packages, "Profile" and "NewClient". The
 * pages are written with empty texts, and actions run on entry receive the elements to fill as
 * parameters, so the names used when elements are created and when they are handed over must
 * agree. AddColumns builds the five-column history, AddResult the single latest result, and LeadOn
 * chains the pages. A new challenge is counted and saved on one page of each chain, through
 * CountAndLeadOn.
 */
#include "tools/lib/menu/mgb_evolution.h"

#include <string>

#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_evolution {
namespace {

// Used for the label boxes and the centring of the button, so it has to follow the size of the
// look in "Common".
constexpr int16_t kButtonWidth = 200, kButtonHeight = 48;       // Common's "B_START"
constexpr int kColumns = 5;
constexpr int16_t kColumnLeft = 30, kColumnStep = 120, kColumnWidth = 100;
// Runs parallel to kColumnStems: index 3 pairs "EvolutionPageDay" with "Element_txt_Day", which
// becomes "Element_txt_Day0" to "Element_txt_Day4". Both arrays must keep the same order.
constexpr const char* kColumnActions[6] = {"EvolutionPageCircles", "EvolutionPagePoint", "EvolutionPageValue",
                                           "EvolutionPageDay",     "EvolutionPageMonth", "EvolutionPageYear"};
constexpr const char* kColumnStems[6] = {"Element_level_", "Element_point_", "Element_txt_",
                                         "Element_txt_Day", "Element_txt_Month", "Element_txt_Year"};
constexpr const char* kResultElements[4] = {"Element_txt", "Element_txt_Day", "Element_txt_Month",
                                            "Element_txt_Year"};

// The package being written and its own name, for links into it.
struct Pkg {
    PackageWriter& w;
    std::string name;
    // Starts at 0 for every Pkg, so a package should be extended through one Pkg only; a second
    // one would hand out the same numbers again.
    int actions = 0;
};

// The action's name is unique in the package: "<package>.evolution<N>.<class>".
std::string ActionName(Pkg& p, const std::string& className) {
    // The first action of AddEvolutionPages becomes "Profile.evolution0.PopPage", the next
    // "Profile.evolution1.PushPage".
    return p.name + ".evolution" + std::to_string(p.actions++) + "." + className;
}

Action& OnEnter(Pkg& p, Area& page, const std::string& className) {
    return OnPage(p.w, page, {EVENT_ENTER}, ActionName(p, className), className);
}

Action& OnClick(Pkg& p, Element& button, const std::string& className) {
    return OnActivate(p.w, button, ActionName(p, className), className);
}

void Own(Pkg& p, Action& action, const std::string& page, const std::string& element) {
    // The element's name also serves as the parameter's key, so renaming an element changes the
    // key the action is given.
    ElementParam(p.w, action, element, p.name, page, element);
}

// Activating the button replaces the page shown with the page of the package.
void LeadOn(Pkg& p, Element& button, const std::string& package, const std::string& page) {
    // The pop is added ahead of the push, so the old page goes before the new one comes. The
    // target is given by name and may be a page that is added later, as "PROFILE_PHCH_LATEST" is.
    IntParam(p.w, OnClick(p, button, "PopPage"), "Priority", 0);
    PushParams(p.w, OnClick(p, button, "PushPage"), PUSH_KEYS_PAGE, package, page, true);
}

// A page on an opaque backdrop with its title, its default element the button named.
Area& AddPage(Pkg& p, const std::string& name, const std::string& title, const std::string& button) {
    Area& page = p.w.AddArea(name, "Page");
    page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
    page.singleGlobalSelection = true;
    // The button does not exist yet at this point; the caller must add one of exactly this name.
    page.defaultElements = {{255, p.w.Id(button)}};
    Element& backdrop = p.w.AddElement(page, "Backdrop", "RectShape");
    State& box = backdrop.keyframes[0].state;
    box.rect[1] = 640, box.rect[3] = 480;
    for (uint32_t& corner : box.corners) corner = 0xFF402818u;  // 0xAABBGGRR
    AddCommonTitleText(p.w, page, "Title", title, 40, 600, 8, 52);
    return page;
}

// A button of Common's "B_START" look with its label, in the middle of the page's foot.
Element& AddButton(Pkg& p, Area& page, const std::string& name, const std::string& label) {
    // Centred: (640 - 200) / 2 = 220. The place is fixed, so a page can take one button from here;
    // a second would cover the first.
    const int16_t x = 220, y = 400;
    Element& button = p.w.AddElement(page, name, "ButtonInstance");
    button.link = {true, "NoTimingStrategy", p.w.Id("Common"), true, p.w.Id("B_START"), false};
    button.keyframes[0].state.position[0] = x, button.keyframes[0].state.position[1] = y;
    AddCommonTitleText(p.w, page, name + " label", label, x, x + kButtonWidth, y, y + kButtonHeight);
    return button;
}

Element& AddSquare(Pkg& p, Area& page, const std::string& name, int16_t left, int16_t top, int16_t size,
                   uint32_t colour) {
    Element& square = p.w.AddElement(page, name, "RectShape");
    State& state = square.keyframes[0].state;
    state.rect[0] = left, state.rect[1] = static_cast<int16_t>(left + size);
    state.rect[2] = top, state.rect[3] = static_cast<int16_t>(top + size);
    for (uint32_t& corner : state.corners) corner = colour;
    state.outlineColour = 0xFFFFFFFFu, state.outlineWeight = 2;
    return square;
}

// The five columns of the evolution page and the six actions that fill them on entry.
void AddColumns(Pkg& p, Area& page, const std::string& name) {
    // A line the chart points sit on.
    Element& line = p.w.AddElement(page, "Chart_line", "RectShape");
    State& lineState = line.keyframes[0].state;
    // From the middle of the first column, 30 + 50 = 80, to the middle of the last, 30 + 480 + 50
    // = 560. The 4 is kColumns less one and has to change with it.
    lineState.rect[0] = kColumnLeft + kColumnWidth / 2, lineState.rect[1] = kColumnLeft + 4 * kColumnStep + kColumnWidth / 2;
    lineState.rect[2] = 205, lineState.rect[3] = 207;
    for (uint32_t& corner : lineState.corners) corner = 0xFF909090u;
    for (int i = 0; i < kColumns; ++i) {
        // The left edges are 30, 150, 270, 390 and 510, so the last column ends at 610, inside the
        // 640 of the page.
        const int16_t left = static_cast<int16_t>(kColumnLeft + i * kColumnStep);
        const int16_t right = static_cast<int16_t>(left + kColumnWidth);
        const std::string n = std::to_string(i);
        AddSquare(p, page, "Element_level_" + n, static_cast<int16_t>(left + 10), 76, 80, 0xFFB06A2Cu);
        AddCommonTitleText(p.w, page, "Element_txt_" + n, "", left, right, 76, 156);
        // The point is 14 wide and centred in its column. Its top of 199 puts its middle at 206,
        // the middle of the line from 205 to 207.
        AddSquare(p, page, "Element_point_" + n, static_cast<int16_t>(left + kColumnWidth / 2 - 7), 199, 14,
                  0xFF40C0F0u);
        AddCommonTitleText(p.w, page, "Element_txt_Day" + n, "", left, right, 232, 272);
        AddCommonTitleText(p.w, page, "Element_txt_Month" + n, "", left, right, 272, 312);
        AddCommonTitleText(p.w, page, "Element_txt_Year" + n, "", left, right, 312, 352);
    }
    // Said plainly before any challenge, when no column shows.
    AddCommonTitleText(p.w, page, "No_Data", "No fitness test yet", 40, 600, 120, 180);
    // One action per kind of element, each given its element from all five columns. The circles'
    // action gets "No_Data" as a sixth, being the one that is told about the text for an empty
    // history.
    for (int kind = 0; kind < 6; ++kind) {
        Action& action = OnEnter(p, page, kColumnActions[kind]);
        for (int i = 0; i < kColumns; ++i) Own(p, action, name, kColumnStems[kind] + std::to_string(i));
        if (kind == 0) Own(p, action, name, "No_Data");
    }
}

// The latest result: its grade in a circle, its date under it; the coach comments it on entry.
void AddResult(Pkg& p, Area& page, const std::string& name) {
    // The square spans 260 to 380 and the dates below it 180 to 460, both centred on 320. The
    // grade's text takes the same box as the square.
    AddSquare(p, page, "Circle", 260, 90, 120, 0xFFB06A2Cu);
    AddCommonTitleText(p.w, page, "Element_txt", "", 260, 380, 90, 210);
    AddCommonTitleText(p.w, page, "Element_txt_Day", "", 180, 280, 250, 300);
    AddCommonTitleText(p.w, page, "Element_txt_Month", "", 270, 370, 250, 300);
    AddCommonTitleText(p.w, page, "Element_txt_Year", "", 360, 460, 250, 300);
    Action& action = OnEnter(p, page, "PhChEvolutionPage");
    // These names carry no column number, unlike those of AddColumns.
    for (const char* element : kResultElements) Own(p, action, name, element);
}

// "BContinue" counts the challenge just taken and saves the profile before leading on.
void CountAndLeadOn(Pkg& p, Area& page, const std::string& package, const std::string& target) {
    Element& next = AddButton(p, page, "BContinue", "Continue");
    // Counting has to precede saving, or the profile would be stored without the challenge;
    // leaving the page comes last.
    OnClick(p, next, "AddPhysicalChallenge");
    OnClick(p, next, "SaveProfile");
    LeadOn(p, next, package, target);
}

}  // namespace
}  // namespace mgb_evolution

// Expects the writer of "Profile" and its progress page. "Back" on the evolution page returns to
// "P_PROGRESS", so that must be the name of the area passed in.
void AddEvolutionPages(PackageWriter& w, Area& progress) {
    using namespace mgb_evolution;
    Pkg p{w, "Profile"};
    Element& evolution = p.w.AddElement(progress, "BEvolution", "ButtonInstance");
    // Built by hand because AddButton places its button at the foot of the page, and this one
    // belongs at 280.
    evolution.link = {true, "NoTimingStrategy", w.Id("Common"), true, w.Id("B_START"), false};
    evolution.keyframes[0].state.position[0] = 220, evolution.keyframes[0].state.position[1] = 280;
    AddCommonTitleText(w, progress, "BEvolution label", "Evolution", 220, 220 + kButtonWidth, 280, 280 + kButtonHeight);
    LeadOn(p, evolution, p.name, "P_EVOLUTION");

    Area& page = AddPage(p, "P_EVOLUTION", "Evolution", "Back");
    AddColumns(p, page, "P_EVOLUTION");
    LeadOn(p, AddButton(p, page, "Back", "Back"), p.name, "P_PROGRESS");

    Area& results = AddPage(p, "PROFILE_PHCH_RESULTS", "Your evolution", "BContinue");
    AddColumns(p, results, "PROFILE_PHCH_RESULTS");
    // The chain runs from the history to the latest result to the workout menu. The challenge is
    // counted on this step; the next page uses plain LeadOn, so that it is not counted twice.
    CountAndLeadOn(p, results, p.name, "PROFILE_PHCH_LATEST");

    Area& latest = AddPage(p, "PROFILE_PHCH_LATEST", "Your latest result", "BContinue");
    AddResult(p, latest, "PROFILE_PHCH_LATEST");
    LeadOn(p, AddButton(p, latest, "BContinue", "Continue"), p.name, "WORKOUT_MENU");

    w.SetGenericTable("Profile");
    for (const char* name : {"P_EVOLUTION", "PROFILE_PHCH_RESULTS", "PROFILE_PHCH_LATEST"})
        w.AddGenericObject(name, {{w.Id("Profile"), w.Id(name)}, "Page"});
}

// Here a single page shows the result and also counts it. Its elements are looked up in
// "NewClient", while the button leads into another package, "Profile".
void AddNewClientChallengePage(PackageWriter& w) {
    using namespace mgb_evolution;
    Pkg p{w, "NewClient"};
    Area& page = AddPage(p, "NEWCLIENT_PHCH_RESULTS", "Your fitness level", "BContinue");
    AddResult(p, page, "NEWCLIENT_PHCH_RESULTS");
    CountAndLeadOn(p, page, "Profile", "WORKOUT_MENU");
    w.SetGenericTable("NewClient");
    w.AddGenericObject("NEWCLIENT_PHCH_RESULTS", {{w.Id("NewClient"), w.Id("NEWCLIENT_PHCH_RESULTS")}, "Page"});
}

}  // namespace menuwriter
