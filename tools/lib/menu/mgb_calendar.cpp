/*
 * Writes the calendar pages of two packages: the progress, month and day pages of "Profile", and
 * the month page of "NewClient" with its information pages; it also adds the materials for the
 * days. Both month pages come from one function and share the day look and the day page, which
 * live in "Profile". Buttons that replace a page run PopPage and then PushPage, so the order in
 * which actions are added matters. The charts, evolution and statistics come from their own
 * functions, which are handed the progress or month page.
 */
#include "tools/lib/menu/mgb_calendar.h"

#include <iterator>
#include <string>

#include "tools/lib/menu/mgb_charts.h"
#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_statistics.h"
#include "tools/lib/menu/mgb_evolution.h"
#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

// Light enough that the days' dark numbers stand at 4.5:1 or more on each.
const CalendarMaterial kCalendarMaterialColours[7] = {
    {"cal", 200, 200, 200},         {"cal_Current", 120, 170, 240}, {"cal_Current_ok", 60, 200, 220},
    {"cal_Current_done", 250, 210, 60}, {"cal_fail", 240, 120, 120},  {"cal_ok", 80, 180, 90},
    {"cal_done", 200, 140, 30},
};
const char* const kCalendarTextureFolder = "data/menus/textures/";

namespace mgb_calendar {
namespace {

constexpr uint32_t kEventMouseUp = 6;  // with the executers' events of mgb_writer.h
// Seven columns take 7 * 64 + 6 * 6 = 484, from x 80 to 564, and six rows 6 * 44 + 5 * 6 = 294,
// from y 96 to 390. The month page's lower buttons at y 412 rely on that bottom edge.
constexpr int16_t kDayWidth = 64, kDayHeight = 44, kDayGap = 6, kGridLeft = 80, kGridTop = 96;
// Only the label's box is computed from these; the button's own size comes from the look, so the
// two must agree for the text to sit on the face.
constexpr int16_t kWideWidth = 200, kWideHeight = 48;  // Common's "B_START" look
// 0xAABBGGRR: enabled, pressed, disabled, selected, over, over and selected: an outline by state.
constexpr uint32_t kDayOutline[6] = {0xFF606060u, 0xFF202020u, 0x00000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

std::string Name(const std::string& stem, int i) { return stem + std::to_string(i); }

// A page, on an opaque backdrop unless it shows over another, so that the pages it is pushed over
// do not show through.
Area& AddPage(PackageWriter& w, const std::string& name, bool opaque = true) {
    Area& page = w.AddArea(name, "Page");
    page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
    page.singleGlobalSelection = true;
    // A page shown over another gets no backdrop here; AddInfoPage then adds a smaller one under
    // the same element name.
    if (!opaque) return page;
    Element& backdrop = w.AddElement(page, "Backdrop", "RectShape");
    State& box = backdrop.keyframes[0].state;
    box.rect[1] = 640, box.rect[3] = 480;
    for (uint32_t& corner : box.corners) corner = 0xFF402818u;  // 0xAABBGGRR
    return page;
}

void AreaParam(PackageWriter& w, Action& action, const std::string& key, const std::string& package,
               const std::string& area) {
    // A full link names the package as well as the area, so an action can point to a page outside
    // its own package, as "DayPage" does from "NewClient".
    w.AddItem(action.data, key, UserItem::FULL_LINK).link = {{w.Id(package), w.Id(area)}, "Area"};
}

// The engine's PushPage: the page, on top level (it shows alone), priority 0, its default elements
// selected.
void PushPage(PackageWriter& w, Element& button, const std::string& name, const std::string& package,
              const std::string& page) {
    // Uses the capitalised key set, where the body-part and activity pages pass PUSH_KEYS_WORDS to
    // the same helper.
    PushParams(w, OnActivate(w, button, name, "PushPage"), PUSH_KEYS_CAPITALISED, package, page, true);
}

// A button of Common's "B_START" look with its label, at (x, y).
Element& AddWideButton(PackageWriter& w, Area& page, const std::string& name, const std::string& label, int16_t x,
                       int16_t y) {
    // Attaches no action; the caller adds them to the returned button in the order they are to
    // run.
    Element& button = w.AddElement(page, name, "ButtonInstance");
    button.link = {true, "NoTimingStrategy", w.Id("Common"), true, w.Id("B_START"), false};
    button.keyframes[0].state.position[0] = x, button.keyframes[0].state.position[1] = y;
    AddCommonTitleText(w, page, name + " label", label, x, static_cast<int16_t>(x + kWideWidth), y,
                       static_cast<int16_t>(y + kWideHeight));
    return button;
}

// Activating the button pushes the page of the package.
Element& AddLinkButton(PackageWriter& w, Area& page, const std::string& name, const std::string& label, int16_t x,
                       int16_t y, const std::string& package, const std::string& target, bool popFirst) {
    Element& button = AddWideButton(w, page, name, label, x, y);
    // Closing the current page first makes the target replace it, so going back and forth between
    // two pages does not pile them up. Added after the push, the pop would close the new page
    // instead.
    if (popFirst) IntParam(w, OnActivate(w, button, name + ".pop", "PopPage"), "priority", 0);
    PushPage(w, button, name + ".push", package, target);
    return button;
}

// The day button's look: the material the page gives fills it, its label on top, an outline by
// state. The chart's category buttons take it wider, so that their labels fit.
void AddDayLook(PackageWriter& w, const std::string& name, int16_t width) {
    Area& look = w.AddArea(name, "Button");
    look.frameRate = 10;
    look.box[1] = width, look.box[3] = kDayHeight;
    // State i starts at frame 10 * i, where the outline below has its keyframe i: the state
    // "over", index 4, goes to frame 40 and shows the white outline. The two loops must keep the
    // same step.
    for (size_t i = 0; i < 6; ++i) look.stateFrames[i] = 10 * static_cast<int32_t>(i);
    Element& face = w.AddElement(look, name + " face", "Image");
    State& faceState = face.keyframes[0].state;
    faceState.rect[1] = width, faceState.rect[3] = kDayHeight;
    Element& outline = w.AddElement(look, name + " outline", "RectShape");
    // Drawn as a line only, so that the face's material shows inside it.
    outline.filled = false;
    outline.outlined = true;
    // A new element already has one keyframe, which the other elements here use as keyframes[0].
    // It is dropped so that the six added below match the six states.
    outline.keyframes.clear();
    for (size_t i = 0; i < 6; ++i) {
        outline.keyframes.emplace_back();
        Keyframe& keyframe = outline.keyframes.back();
        keyframe.frame = 10 * static_cast<int32_t>(i);
        keyframe.state.flags = 0xFFFFFFFFu;
        keyframe.state.rect[1] = width, keyframe.state.rect[3] = kDayHeight;
        // The entry for disabled has alpha 0, so a disabled day shows no outline at all.
        keyframe.state.outlineColour = kDayOutline[i];
        keyframe.state.outlineWeight = 3;
    }
    Element& label = AddCommonTitleText(w, look, name + " label", "", 0, width, 0, kDayHeight);
    // Dark text, as the calendar's materials are light; a text over a dark backdrop could not use
    // this look without a light field behind it.
    label.keyframes[0].state.colour = 0xFF202020u;
}

// A month page: the grid, the month's name, the steps; "UpdateCalendar" on entering, each tick and
// each release of the pointer.
Area& AddMonthPage(PackageWriter& w, const std::string& self, const std::string& name, bool generate) {
    const std::string package = "Profile";  // the day look's
    Area& page = AddPage(w, name);
    page.defaultElements = {{255, w.Id("day0")}};
    // Six weeks are needed: a month of 31 days that starts on a Saturday fills 6 + 31 = 37 cells,
    // more than five rows of 7. Cell 8 is column 1, row 1, so "day8" stands at x 80 + 70 = 150, y
    // 96 + 50 = 146.
    for (int i = 0; i < 42; ++i) {
        Element& day = w.AddElement(page, Name("day", i), "ButtonInstance");
        day.link = {true, "NoTimingStrategy", w.Id(package), true, w.Id("B_DAY"), false};
        day.keyframes[0].state.position[0] = static_cast<int16_t>(kGridLeft + (i % 7) * (kDayWidth + kDayGap));
        day.keyframes[0].state.position[1] = static_cast<int16_t>(kGridTop + (i / 7) * (kDayHeight + kDayGap));
    }
    for (int d = 0; d < 7; ++d) {
        static const char* const kDays[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
        // The same formula as the day buttons' columns, so each heading stays over its column; the
        // week starts on Sunday.
        const int16_t x = static_cast<int16_t>(kGridLeft + d * (kDayWidth + kDayGap));
        AddCommonTitleText(w, page, Name("weekday", d), kDays[d], x, static_cast<int16_t>(x + kDayWidth), 56, 92);
    }
    AddCommonTitleText(w, page, "Txt_Month", "", 160, 480, 8, 52);
    for (const auto& step : {std::make_pair("Previous_Month", "<"), std::make_pair("Next_Month", ">")}) {
        const bool next = std::string(step.first) == "Next_Month";
        Element& button = w.AddElement(page, step.first, "ButtonInstance");
        button.link = {true, "NoTimingStrategy", w.Id(package), true, w.Id("B_DAY"), false};
        // The steps stand on either side of the month's name, which takes x 160 to 480: the left
        // one ends at 144, the right one starts at 496.
        const int16_t x = next ? 496 : 80;
        button.keyframes[0].state.position[0] = x, button.keyframes[0].state.position[1] = 8;
        AddCommonTitleText(w, page, std::string(step.first) + " label", step.second, x,
                           static_cast<int16_t>(x + kDayWidth), 8,
                static_cast<int16_t>(8 + kDayHeight));
    }
    // The day and step buttons get no action of their own in this function; this one action of the
    // page covers them, which is why it also runs when the pointer is released.
    Action& update = OnPage(w, page, {EVENT_ENTER, EVENT_TICK, kEventMouseUp}, name + ".update", "UpdateCalendar");
    // The page passes a link to itself, so self and name must be the package and name it was
    // created under.
    AreaParam(w, update, "Page", self, name);
    // The day page exists only in "Profile", whichever package the month page belongs to.
    AreaParam(w, update, "DayPage", "Profile", "P_CALENDAR_DAY");
    // Set for the new player's calendar and clear for the one in "Profile".
    w.AddItem(update.data, "GenerateProgram", UserItem::BOOL).i = generate ? 1 : 0;
    return page;
}

// The day page: the length list with its steps, the focus, the icons, save and back.
void AddDayPage(PackageWriter& w) {
    const std::string self = "Profile", name = "P_CALENDAR_DAY";
    Area& page = AddPage(w, name);
    page.defaultElements = {{255, w.Id("BSave")}};
    AddCommonTitleText(w, page, "Month_Txt", "", 120, 400, 16, 60);
    AddCommonTitleText(w, page, "Day", "", 400, 520, 16, 60);

    // A light field under the list: its item is a day button's dark label without a face.
    State& field = w.AddElement(page, "time_field", "RectShape").keyframes[0].state;
    // Covers x 288 to 352 and y 90 to 134, exactly the place of the one list item, which has the
    // size of "B_DAY".
    field.rect[0] = 288, field.rect[1] = 288 + kDayWidth, field.rect[2] = 90, field.rect[3] = 90 + kDayHeight;
    for (uint32_t& corner : field.corners) corner = 0xFFD0D0D0u;
    Element& list = w.AddElement(page, "time_ListBox", "ListBox");
    // One item shows at a time; the step buttons below move through the rest.
    list.shown = 1;
    list.item = {true, "NoTimingStrategy", w.Id(self), true, w.Id("B_DAY"), false};
    list.keyframes[0].state.position[0] = 288, list.keyframes[0].state.position[1] = 90;
    AddCommonTitleText(w, page, "time_label", "x 15 min", 360, 560, 90, 134);
    // "up" goes to the next item and "down" to the previous one. The list is filled from 0
    // upwards, so "+" raises the number.
    for (const auto& step : {std::make_pair("up", "ListboxNextItem"), std::make_pair("down", "ListboxPrevItem")}) {
        const bool up = std::string(step.first) == "up";
        Element& button = w.AddElement(page, step.first, "ButtonInstance");
        button.link = {true, "NoTimingStrategy", w.Id(self), true, w.Id("B_DAY"), false};
        const int16_t x = up ? 360 : 216;
        button.keyframes[0].state.position[0] = x, button.keyframes[0].state.position[1] = 150;
        AddCommonTitleText(w, page, std::string(step.first) + " label", up ? "+" : "-", x,
                           static_cast<int16_t>(x + kDayWidth),
                150, 150 + kDayHeight);
        ElementParam(w, OnActivate(w, button, std::string(step.first) + ".step", step.second), "Target", self, name,
                     "time_ListBox");
    }
    AddCommonTitleText(w, page, "FocusElement", "", 120, 520, 210, 254);
    // The names are used twice: for the elements here and as the keys under which
    // ReadCalendarSpecialWorkout receives them at the end. The icons start hidden.
    const char* const icons[4] = {"Bikini_Icon", "NewYear_Icon", "Mom_Icon", "Mind_Icon"};
    for (int i = 0; i < 4; ++i) {
        Element& icon = w.AddElement(page, icons[i], "RectShape");
        State& state = icon.keyframes[0].state;
        const int16_t x = static_cast<int16_t>(200 + i * 64);
        state.rect[0] = x, state.rect[1] = static_cast<int16_t>(x + 48), state.rect[2] = 270, state.rect[3] = 318;
        for (uint32_t& corner : state.corners) corner = 0xFF3CD2FAu;
        icon.hidden = true;
    }

    Element& save = AddWideButton(w, page, "BSave", "Save", 100, 360);
    // The same action class as on entry, but with "Save" set. It has to precede SaveProfile, so
    // that the edited day is part of what is saved, and both precede the pop, while the page's
    // elements are still there to read.
    Action& edit = OnActivate(w, save, "BSave.edit", "EditCalendar");
    ElementParam(w, edit, "DurationElement", self, name, "time_ListBox");
    ElementParam(w, edit, "FocusElement", self, name, "FocusElement");
    w.AddItem(edit.data, "Save", UserItem::BOOL).i = 1;
    OnActivate(w, save, "BSave.save", "SaveProfile");
    w.AddItem(OnActivate(w, save, "BSave.pop", "PopPage").data, "priority", UserItem::INT).i = 0;
    PushPage(w, save, "BSave.push", self, "P_CALENDAR_PROFILE");
    // Returns to the calendar with a pop and a push alone: neither EditCalendar nor SaveProfile
    // runs, so this button saves nothing.
    AddLinkButton(w, page, "Back", "Back", 340, 360, self, "P_CALENDAR_PROFILE", true);

    // Fills the list on every entry; "RemoveItems" clears the earlier entries, which would
    // otherwise be there twice on a second visit. The items count quarters of an hour, as
    // "time_label" says: 4 means 4 x 15 = 60 minutes.
    Action& fill = OnPage(w, page, {EVENT_ENTER}, name + ".fill", "AddListboxItemIntRange");
    ElementParam(w, fill, "Target", self, name, "time_ListBox");
    w.AddItem(fill.data, "RemoveItems", UserItem::BOOL).i = 1;
    w.AddItem(fill.data, "MinValue", UserItem::INT).i = 0;
    w.AddItem(fill.data, "MaxValue", UserItem::INT).i = 9;
    // Added after the fill, so that the list has its items when EditCalendar gets it to show the
    // day's length. "Save" is left out here.
    Action& show = OnPage(w, page, {EVENT_ENTER}, name + ".show", "EditCalendar");
    ElementParam(w, show, "DurationElement", self, name, "time_ListBox");
    ElementParam(w, show, "FocusElement", self, name, "FocusElement");
    ElementParam(w, show, "Month_Txt", self, name, "Month_Txt");
    // Runs on entering too, so the page need not wait for its first tick.
    Action& tick = OnPage(w, page, {EVENT_ENTER, EVENT_TICK}, name + ".tick", "CalendarTick");
    ElementParam(w, tick, "DurationElement", self, name, "time_ListBox");
    ElementParam(w, tick, "FocusElement", self, name, "FocusElement");
    Action& icons_ = OnPage(w, page, {EVENT_ENTER}, name + ".icons", "ReadCalendarSpecialWorkout");
    for (const char* icon : icons) ElementParam(w, icons_, icon, self, name, icon);
}

// An information page over the calendar: a message and "Close".
void AddInfoPage(PackageWriter& w, const std::string& name, const std::string& message) {
    // Not opaque: the box below covers only x 40 to 600 and y 140 to 430, and the calendar stays
    // visible around it.
    Area& page = AddPage(w, name, false);
    page.defaultElements = {{255, w.Id("Close")}};
    Element& backdrop = w.AddElement(page, "Backdrop", "RectShape");
    State& box = backdrop.keyframes[0].state;
    box.rect[0] = 40, box.rect[1] = 600, box.rect[2] = 140, box.rect[3] = 430;
    for (uint32_t& corner : box.corners) corner = 0xF0402010u;
    AddCommonTitleText(w, page, "Message", message, 40, 600, 160, 240);
    Element& close = AddWideButton(w, page, "Close", "Close", 220, 360);
    // Reports the closing to CalendarPushInfoPage, the action that also arms and shows the
    // information page, before the page is popped.
    w.AddItem(OnActivate(w, close, name + ".closed", "CalendarPushInfoPage").data, "info_Close", UserItem::BOOL).i = 1;
    w.AddItem(OnActivate(w, close, name + ".pop", "PopPage").data, "priority", UserItem::INT).i = 0;
}

}  // namespace
}  // namespace mgb_calendar

void AddCalendarMaterials(PackageWriter& w) {
    using namespace mgb_calendar;
    // Only the names are read here, and each one also names its file: "cal_ok" gives
    // "../textures/cal_ok.tga". The colours of the table are not written by this function.
    for (const CalendarMaterial& m : kCalendarMaterialColours)
        w.AddMaterial(m.name, std::string("../textures/") + m.name + ".tga");
}

void BuildCalendarProfile(PackageWriter& w) {
    using namespace mgb_calendar;
    const uint32_t self = w.Id("Profile");
    AddDayLook(w, "B_DAY", kDayWidth);
    AddDayLook(w, "B_CHART", CHART_BUTTON_WIDTH);
    // This reference, like the month's below, is used again after further areas have been added,
    // so the writer must not move its areas when it grows.
    Area& progress = AddPage(w, "P_PROGRESS");
    progress.defaultElements = {{255, w.Id("BCalendar")}};
    AddLinkButton(w, progress, "BCalendar", "Calendar", 220, 216, "Profile", "P_CALENDAR_PROFILE", true);
    AddEvolutionPages(w, progress);
    Area& month = AddMonthPage(w, "Profile", "P_CALENDAR_PROFILE", false);
    AddCalendarChart(w, month);
    AddDayPage(w);
    AddStatisticsPage(w, progress);
    // The way back for a pointer alone: the calendar to the progress page, and that to the workout
    // menu, which it replaced.
    AddLinkButton(w, month, "Back", "Back", 80, 412, "Profile", "P_PROGRESS", true);
    // Added here, after the other functions have had the progress page, and placed below the
    // calendar button, which ends at y 264.
    AddLinkButton(w, progress, "BBack", "Back", 220, 408, "Profile", "WORKOUT_MENU", true);
    w.SetGenericTable("Profile");
    // "P_CALENDAR_CHART" and "P_STATISTICS" come from the chart and statistics functions, yet get
    // their generic objects here; renaming either page there means changing this list too.
    for (const char* name : {"P_PROGRESS", "P_CALENDAR_PROFILE", "P_CALENDAR_DAY", "P_CALENDAR_CHART", "P_STATISTICS"})
        w.AddGenericObject(name, {{self, w.Id(name)}, "Page"});
}

void BuildCalendarNewClient(PackageWriter& w) {
    using namespace mgb_calendar;
    const uint32_t self = w.Id("NewClient");
    // The month page's day buttons and steps take the profile package's look.
    Area& month = AddMonthPage(w, "NewClient", "P_CALENDAR_NEWCLIENT", true);
    // Entering arms the information page, the first tick after shows it.
    BoolParam(w, OnPage(w, month, {EVENT_ENTER}, "P_CALENDAR_NEWCLIENT.arm", "CalendarPushInfoPage"),
              "activate_pushpage", true);
    // The same action class as the arming one, but without its flag; it runs on each tick, so the
    // flag set on entering is what tells it to show the page.
    OnPage(w, month, {EVENT_TICK}, "P_CALENDAR_NEWCLIENT.push", "CalendarPushInfoPage");
    Element& info = AddWideButton(w, month, "BInfo", "?", 420, 412);
    // No page is named in the action's parameters, so the choice of information page is left to
    // LinkInfoCalendar.
    OnActivate(w, info, "BInfo.link", "LinkInfoCalendar");
    AddInfoPage(w, "P_INFO_CALENDAR_NEWCLIENT", "Your workout days are planned");
    AddInfoPage(w, "P_INFO_CALENDAR_1", "Click a day to change it");
    // Selected before the objects are added, so that they go to this package's table. The day page
    // is absent from the list, as its object belongs to "Profile".
    w.SetGenericTable("NewClient");
    for (const char* name : {"P_CALENDAR_NEWCLIENT", "P_INFO_CALENDAR_NEWCLIENT", "P_INFO_CALENDAR_1"})
        w.AddGenericObject(name, {{self, w.Id(name)}, "Page"});
}

}  // namespace menuwriter
