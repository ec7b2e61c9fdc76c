// The project's writer of menu packages (".mgb"): records built in code, written big-endian byte
// for byte as the engine reads them, with type slots given out on first use, ids from CRC-32 of
// names and the census counted from what was built. Beside each package a name file
// ("NAME.mgb.names", one "0xXXXXXXXX NAME" line per id) lets the tools print names.
// A raw layer (census overrides, forced slots and values, cuts, patches) makes damaged fixtures.
#pragma once
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace menuwriter {

// Big-endian bytes.
class Bytes {
public:
    void U8(uint8_t v) { m_data.push_back(v); }
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void U16(uint16_t v);
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v);
    // u32 length, then the bytes.
    void Str8(const std::string& text);
    // u32 unit count, then UTF-16 big-endian units (surrogate pairs past U+FFFF) of UTF-8 text.
    void Utf16(const std::string& utf8);
    const std::vector<uint8_t>& Data() const { return m_data; }
    std::vector<uint8_t>& Data() { return m_data; }

private:
    std::vector<uint8_t> m_data;
};

// UTF-16 units of UTF-8 text (a bad sequence gives U+FFFD).
std::vector<uint16_t> Utf16Units(const std::string& utf8);

// CRC-32 of a name; records it for the name file.
class Names {
public:
    uint32_t Id(const std::string& name);
    // "0xXXXXXXXX NAME" lines, ordered by id.
    std::string Text() const;

private:
    std::map<uint32_t, std::string> m_names;
};

// A full link: the ids from the package down to the object, and the type of the last object.
struct FullLink {
    std::vector<uint32_t> ids;
    std::string lastType;  // class name of the last object ("Area", "Element", "Keyframe", ...)
};

// One user-data item: a key and a value of one of the engine's value types.
// The engine reads kind 17 (FULL_LINK) as an area link, 18 (AREA_LINK) as an element link and 21
// as a keyframe link; the built-in actions' area and page parameters are kind 17.
struct UserItem {
    enum Type : uint32_t {
        INT = 2, FLOAT = 7, BOOL = 12, STRING = 16, FULL_LINK = 17, AREA_LINK = 18, STRING_ID = 19,
        NULL_POINTER = 20, KEYFRAME_LINK = 21
    };
    uint32_t key = 0;
    uint32_t type = INT;
    int32_t i = 0;
    float f = 0;
    std::string text;
    FullLink link;
    uint32_t table = 0, resource = 0;
};

struct UserData {
    uint32_t id = 0;
    std::deque<UserItem> items;
};

struct Material {
    uint32_t id = 0;
    std::string texture;  // relative file, empty for none
    float offsetX = 0, offsetY = 0, tilingX = 1, tilingY = 1;
};

// A font the package makes itself: its kind ("PixmapFont" or "ExternalFont"), the name its Load
// gets and the name the package maps to it. An "ExternalFont" entry stores no metrics: the engine's
// factory makes no external font.
struct FontEntry {
    std::string kind = "PixmapFont";
    std::string name, substitution;
};

struct FontRequest {
    std::string name, file;
};

// A font family names its font by the font's name and the file of the package holding it (empty:
// this package); no name, no font.
struct FontFamily {
    uint32_t id = 0;
    std::string font;
    std::string package;
};

struct StringEntry {
    uint32_t id = 0;
    std::string utf8;
};

struct GenericObject {
    uint32_t id = 0;
    FullLink link;
};

// An action by registered name ("Stop", "PushPage", a game's action) with its id and parameters.
struct Action {
    std::string className;
    UserData data;
};

// An executer: its kind ("ActionExecuter" or one of the eight event kinds), its actions and, for
// the event kinds, the action indices of each event.
struct Executer {
    std::string kind = "ActionExecuter";
    std::deque<Action> actions;
    std::vector<std::vector<uint32_t>> events;
};

// The head of area, element and keyframe records.
struct ActionCaller {
    UserData data;
    bool hasExecuter = false;
    Executer executer;
};

// The fields of every state class; each class writes its own (State, RotationState, ScaleState,
// RectState, TextState, ImageState, RectShapeState).
struct State {
    uint32_t flags = 0;
    uint32_t colour = 0xFFFFFFFFu;  // 0xAABBGGRR
    float rotation = 0;
    int16_t origin[2] = {0, 0};
    int16_t position[2] = {0, 0};  // ScaleState
    float scale[2] = {1, 1};        // ScaleState
    int16_t rect[4] = {0, 0, 0, 0}; // left, right, top, bottom
    float relativeOffsetY = 0;      // TextState
    int16_t absoluteOffsetY = 0;
    uint16_t height = 16;
    int16_t leading = 0, tracking = 0;
    uint32_t shadowColour = 0;      // TextState, ImageState, RectShapeState
    int8_t shadow[2] = {0, 0};
    float tiling[2] = {1, 1}, offset[2] = {0, 0};  // ImageState
    bool flipH = false, flipV = false, actualSize = false;
    uint32_t corners[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};  // TL, TR, BR, BL
    uint8_t outlineWeight = 0;      // RectShapeState
    uint32_t outlineColour = 0;
};

struct Keyframe {
    ActionCaller caller;
    int32_t frame = 0;
    int32_t interpolation = 0;  // 0..6
    State state;
};

// A material, font family or package reference: present, the object's id, its package file
// (empty: this package).
struct Reference {
    bool present = false;
    uint32_t id = 0;
    std::string package;
};

struct Neighbour {
    uint8_t input = 0, direction = 0;  // input type 0..7 or 255, direction 0..3
    uint32_t element = 0;
};

// An area link: its timing strategy, the package (0: empty link) and area ids, and whether the
// link gets a private copy of the area.
struct AreaLink {
    bool present = false;
    std::string timing = "NoTimingStrategy";
    uint32_t package = 0;
    bool hasArea = false;
    uint32_t area = 0;
    bool duplicate = false;
};

// One of a window's nine sections.
struct Section {
    Reference material;
    int32_t blend = 0;
    bool alphaFirst = false, flipH = false, flipV = false, rotated = false;
    int32_t stretch = 0;  // sections 0, 5, 6, 7, 8: 0 stretch, 1 tile
};

// An element: the widget kind names the element class, the state class and the widget record.
struct Element {
    std::string widget;  // "Image", "RectShape", "Placeholder", ...
    ActionCaller caller;
    bool hidden = false, duplicatable = false;
    int32_t mask = 0;  // 0..3
    std::deque<Keyframe> keyframes;
    // Image
    Reference material;
    int32_t blend = 0;  // 0..26
    bool alphaFirst = false;
    int32_t addressing[2] = {0, 0};  // 0..3
    // RectShape
    bool outlined = false, filled = true;
    // Text, and the label of the area-instance kinds: from the string table, or UTF-8 text
    bool fromTable = false;
    uint32_t table = 0, resource = 0;
    std::string text;
    int32_t alignX = 0, alignY = 0;  // 0..3, 0..2
    bool wrap = false, clip = false, ellipsis = false, autoSize = false;
    bool hasSliderTag = false;  // Text, ListBox
    uint32_t sliderTag = 0;
    Reference family;  // Text
    bool bold = false, italic = false, underlined = false;
    // Area-instance kinds
    AreaLink link;
    uint32_t indexOffset = 0;
    std::vector<Neighbour> defaultFocus;  // PageInstance
    // ListBox
    int8_t spacing = 0;
    bool slide = false, horizontal = false, autoCentre = false;
    uint8_t shown = 1;
    int32_t headerFooter = 0;  // 0..1
    AreaLink item, header, footer;
    // EditBox
    int32_t textLimit = 32;
    bool hasPassword = false;
    uint16_t password = '*';
    AreaLink field, cursor;
    // Slider
    int32_t range[2] = {0, 100};
    int32_t margin = 0, orientation = 0, order = 0;  // orientation, order 0..1
    bool snapping = false;
    AreaLink knob, track;  // and header, footer
    // Window
    bool singleCorner = false, singleEdge = false;
    Section sections[9];
    // Focusable kinds
    std::vector<Neighbour> neighbours;
    uint8_t inputController = 255;
};

struct Area {
    std::string kind = "Area";  // "Area", "Page", "Button", "CheckBox" or "Cursor"
    ActionCaller caller;
    int32_t frameRate = 60;
    int32_t currentFrame = 0;
    int16_t box[4] = {0, 0, 0, 0};  // left, right, top, bottom; all 0: sized by its content
    std::vector<std::pair<uint8_t, uint32_t>> defaultElements;  // Page: input type, element id
    bool singleGlobalSelection = false;                         // Page
    std::vector<int32_t> stateFrames;  // Button 6, CheckBox 12 frame indices
    int16_t hotSpot[2] = {0, 0};      // Cursor
    std::deque<Element> elements;
};

// References the Add calls return stay valid while the writer lives.
class PackageWriter {
public:
    explicit PackageWriter(const std::string& name);

    Names& GetNames() { return m_names; }
    uint32_t Id(const std::string& name) { return m_names.Id(name); }
    // The header slot of a class (given out on first use).
    uint8_t Slot(const std::string& className);

    UserData& PackageData() { return m_package; }
    UserItem& AddItem(UserData& data, const std::string& key, uint32_t type);
    void SetDisplay(int16_t width, int16_t height, int16_t offsetX, int16_t offsetY);
    Material& AddMaterial(const std::string& name, const std::string& texture);
    FontEntry& AddFontEntry(const std::string& name, const std::string& substitution);
    void AddFontRequest(const std::string& name, const std::string& file);
    FontFamily& AddFontFamily(const std::string& name);
    void AddString(const std::string& name, const std::string& utf8);
    void SetStringTable(const std::string& name) { m_stringTable = true, m_stringTableId = Id(name); }
    void AddGenericObject(const std::string& name, const FullLink& link);
    void SetGenericTable(const std::string& name) { m_genericTable = true, m_genericTableId = Id(name); }
    void SetDefaultMaterial(const std::string& name) { m_defaultMaterial = name; }
    // An area of a kind; its caller's id is the CRC-32 of the name.
    Area& AddArea(const std::string& name, const std::string& kind);
    // An element of a widget kind with one keyframe at frame 0; its caller's id is the CRC-32 of
    // the name.
    Element& AddElement(Area& area, const std::string& name, const std::string& widget);
    // An action of a registered class, appended to the executer.
    Action& AddAction(Executer& executer, const std::string& name, const std::string& className);
    // Leaves the area of the name out of the package, with the generic objects of this package
    // that name it; the links to it stay as they are. False when the package has no such area.
    bool RemoveArea(const std::string& name);
    // Every button, radio button and check box, and every element whose activation runs actions,
    // plays the button click first as it is activated (see AddButtonClick: the string of the
    // string table TABLE), unless its activation plays a sound already; the number of elements
    // that got it.
    int ClickOnActivate(const std::string& table);

    // Raw layer for damaged fixtures.
    void OverrideCensus(int index, int32_t count) { m_censusOverride[index] = count; }
    void CutAt(size_t offset) { m_cut = offset; }
    void Patch(size_t offset, uint8_t value) { m_patches[offset] = value; }
    // Every record of the class gets this slot (the class still joins the header on first use).
    void ForceSlot(const std::string& className, uint8_t slot) { m_forcedSlots[className] = slot; }
    // Writes the value in the field's place, unchecked: an enumeration (mask, blend, addressing,
    // interpolation, alignment, header/footer, orientation, order, stretch), the frame rate, a
    // neighbour's input type or direction, the input controller, the hidden and duplicatable
    // flags, or an action index of an executer's event. The field must stay where it is.
    template <class T>
    void ForceValue(const T& field, int64_t value) { m_forced[&field] = value; }

    // The file; false with a message naming the object when the format cannot hold it.
    bool Write(std::vector<uint8_t>& out, std::string& error);
    // The header (with the type slots given out so far) and one element's widget record alone,
    // for tests of the widget readers.
    bool WriteWidgetRecord(const Element& element, std::vector<uint8_t>& out, std::string& error);
    // The census as written (valid after Write).
    const std::vector<int32_t>& Census() const { return m_census; }
    std::string NameFile() const { return m_names.Text(); }

private:
    // Magic, format, version, the type table.
    void WriteHeader(Bytes& file) const;
    bool WriteUserData(Bytes& b, const UserData& data, std::string& error);
    bool WriteCaller(Bytes& b, const ActionCaller& caller, const std::string& owner, std::string& error);
    bool WriteArea(Bytes& b, const Area& area, std::string& error);
    bool WriteElement(Bytes& b, const Element& element, std::string& error);
    bool WriteWidget(Bytes& b, const Element& element, const std::string& owner, std::string& error);
    bool WriteLink(Bytes& b, const AreaLink& link, const std::string& owner, std::string& error);
    void WriteReference(Bytes& b, const Reference& reference);
    void WriteText(Bytes& b, const Element& element);
    void WriteState(Bytes& b, const std::string& stateClass, const State& state);
    bool WriteFullLink(Bytes& b, const FullLink& link, const std::string& owner, std::string& error);
    void Count(const UserData& data);
    bool Forced(const void* field) const { return m_forced.count(field) != 0; }
    // The forced value of a field, or its own.
    template <class T>
    int64_t Value(const T& field) const {
        const auto it = m_forced.find(&field);
        return it == m_forced.end() ? static_cast<int64_t>(field) : it->second;
    }
    // A field within low..high, or forced.
    template <class T>
    bool Valid(const T& field, int64_t low, int64_t high) const {
        return Forced(&field) || (field >= low && field <= high);
    }

    Names m_names;
    std::vector<uint32_t> m_slots;  // slot 1.. : CRC-32 of the class name
    UserData m_package;
    int16_t m_display[4] = {640, 480, 0, 0};
    std::deque<Material> m_materials;
    std::deque<FontEntry> m_fontEntries;
    std::vector<FontRequest> m_fontRequests;
    std::deque<FontFamily> m_families;
    bool m_stringTable = false;
    uint32_t m_stringTableId = 0;
    std::vector<StringEntry> m_strings;
    bool m_genericTable = false;
    uint32_t m_genericTableId = 0;
    std::vector<GenericObject> m_generic;
    std::string m_defaultMaterial;
    std::deque<Area> m_areas;
    std::vector<int32_t> m_census;
    std::map<int, int32_t> m_censusOverride;
    size_t m_cut = SIZE_MAX;
    std::map<size_t, uint8_t> m_patches;
    std::map<std::string, uint8_t> m_forcedSlots;
    std::map<const void*, int64_t> m_forced;
};

// The census indices the writer counts so far.
enum CensusIndex { CENSUS_AREAS = 0, CENSUS_STRING_RESOURCES = 49, CENSUS_VARIANTS = 52, CENSUS_FULL_LINKS = 53, CENSUS_USER_ITEMS = 54,
                   CENSUS_EXECUTERS = 55, CENSUS_ACTION_LISTS = 64 };

// The executer kinds in census order (index 55 on) and their events.
struct ExecuterKind {
    const char* name;
    uint32_t events;
};
extern const ExecuterKind kExecuterKinds[9];

// Demo packages by name ("minimal", "every", "shared", "linked", "gallery", "text", "road",
// "timeline", "nesting", "editbox", "lists", "duplication", "duplication2", "props"); false for an
// unknown name.
bool BuildDemoPackage(const std::string& name, std::vector<uint8_t>& out, std::string& names, std::string& error);
std::vector<std::string> DemoPackageNames();

// A look area of KIND ("Button": 6 states, "CheckBox": 12) whose one rectangle FACE takes
// colours[i] over state i's stretch of ten frames, with an outline.
Area& AddStateLook(PackageWriter& w, const std::string& name, const std::string& face, const std::string& kind,
                   int16_t width, int16_t height, const std::vector<uint32_t>& colours, uint32_t outlineColour,
                   uint8_t outlineWeight);

// The sound event the demo packages' buttons play as they are activated, and the name of the
// string that holds it in a package's string table.
constexpr const char* BUTTON_CLICK_EVENT = "MENU_click";
constexpr const char* BUTTON_CLICK_STRING = "BUTTON_CLICK";

// An "AddZorvEvent" action in the executer whose "ZorvId" refers to BUTTON_CLICK_STRING of the
// string table TABLE (the package adds the string); its index among the executer's actions.
uint32_t AddButtonClick(PackageWriter& w, Executer& executer, const std::string& name, const std::string& table);

// The demo pages' executers: a focusable's ("ActionExecuterFocusable": activated 13 of 15 events)
// and a page's ("ActionExecuterPage": drawn 2, entered 11, left 12, ticked 15 of 16 events).
constexpr uint32_t EVENT_ACTIVATE = 13, FOCUSABLE_EVENTS = 15;
constexpr uint32_t EVENT_POST_DRAW = 2, EVENT_ENTER = 11, EVENT_EXIT = 12, EVENT_TICK = 15, PAGE_EVENTS = 16;

// The caller's executer, made of the kind with its count of events on first use.
Executer& ExecuterOf(ActionCaller& caller, const char* kind, uint32_t events);
inline Executer& FocusableExecuter(Element& element) {
    return ExecuterOf(element.caller, "ActionExecuterFocusable", FOCUSABLE_EVENTS);
}
inline Executer& PageExecuter(Area& page) { return ExecuterOf(page.caller, "ActionExecuterPage", PAGE_EVENTS); }

// An action NAME of the class, run on each of the events after the actions already there.
Action& AddEventAction(PackageWriter& w, Executer& executer, std::initializer_list<uint32_t> events,
                       const std::string& name, const std::string& className);
inline Action& OnActivate(PackageWriter& w, Element& element, const std::string& name, const std::string& className) {
    return AddEventAction(w, FocusableExecuter(element), {EVENT_ACTIVATE}, name, className);
}
inline Action& OnPage(PackageWriter& w, Area& page, std::initializer_list<uint32_t> events, const std::string& name,
                      const std::string& className) {
    return AddEventAction(w, PageExecuter(page), events, name, className);
}

// Parameters of an action.
void ElementParam(PackageWriter& w, Action& action, const std::string& key, const std::string& package,
                  const std::string& page, const std::string& element);
inline void BoolParam(PackageWriter& w, Action& action, const std::string& key, bool value) {
    w.AddItem(action.data, key, UserItem::BOOL).i = value;
}
inline void IntParam(PackageWriter& w, Action& action, const std::string& key, int32_t value) {
    w.AddItem(action.data, key, UserItem::INT).i = value;
}
inline void FloatParam(PackageWriter& w, Action& action, const std::string& key, float value) {
    w.AddItem(action.data, key, UserItem::FLOAT).f = value;
}

// The engine's page push takes its parameters by position (the page, top level, priority,
// defaults selected); the packages name them in one of three ways.
struct PushKeys {
    const char *page, *topLevel, *priority, *select;
    const char* pageType;  // the last type of the page's link
};
constexpr PushKeys PUSH_KEYS_CAPITALISED = {"Area", "TopLevel", "Priority", "SelectDefaults", "Area"};
constexpr PushKeys PUSH_KEYS_PAGE = {"Page", "TopLevel", "Priority", "SelectDefaults", "Area"};
constexpr PushKeys PUSH_KEYS_WORDS = {"page", "top level", "priority", "select defaults", "Page"};
// The push's parameters: the page of the package, at priority 0, its defaults selected.
void PushParams(PackageWriter& w, Action& push, const PushKeys& keys, const std::string& package,
                const std::string& page, bool topLevel);
// Activating the element pops the top page ("priority" 0) and pushes the page of the package
// (top-level, so that it shows alone; capitalised keys); the actions are NAME.pop and NAME.push.
void ReplaceOnActivate(PackageWriter& w, Element& element, const std::string& name, const std::string& package,
                       const std::string& page);

}  // namespace menuwriter
