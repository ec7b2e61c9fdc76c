/*
 * Collects a package in memory and encodes it as one big-endian binary file, then offers the demo
 * packages and helpers that fill it. Builders add areas, elements, keyframes and actions and set
 * fields through the references they get back; Write then walks the whole tree, checking as it
 * goes. Types are written as one-byte slots handed out on first use, and records are counted in a
 * census, so the body is encoded before the header and the counts that stand in front of it. A
 * failed check stops the walk with a message naming the object by its id.
 */
#include "tools/lib/menu/mgb_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "foundation/crc.h"
#include "tools/lib/menu/mgb_duplication.h"
#include "tools/lib/menu/mgb_editbox.h"
#include "tools/lib/menu/mgb_gallery.h"
#include "tools/lib/menu/mgb_linked.h"
#include "tools/lib/menu/mgb_nesting.h"
#include "tools/lib/menu/mgb_props.h"
#include "tools/lib/menu/mgb_lists.h"
#include "tools/lib/menu/mgb_road.h"
#include "tools/lib/menu/mgb_timeline.h"
#include "tools/lib/menu/mgb_text.h"

namespace menuwriter {

namespace {

const uint32_t kFormatWord = 0xAB000000u;
const uint32_t kVersion = 0x001EAC58u;
// The census is written in full, 65 counters of four bytes, so it takes 260 bytes between the
// header and the body. The indices in the tables below must stay under this number.
const int kCensusSize = 65;

std::string Hex(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", id);
    return text;
}

// The order counts: the position of a kind is added to CENSUS_AREAS to find its counter.
const char* const kAreaKinds[] = {"Area", "Page", "Button", "CheckBox", "Cursor"};
// WriteCaller and WriteElement spell these two limits out again in their error messages, so a
// change here needs one there.
const int kMaxActions = 255;
const int kMaxKeyframes = 2048;

// What a widget kind implies: the element class and its census index, the state class and its
// census index, the widget's census index, and whether the writer holds its record yet.
struct WidgetKind {
    const char* widget;
    const char* element;
    int elementIndex;
    const char* state;
    int stateIndex;
    int widgetIndex;
};
// The element class also decides whether WriteElement adds neighbours and an input controller,
// which it does for the kinds that are not a plain "Element". The state class selects the fields
// WriteState puts out. A new widget needs a row here and, unless it is laid out like an area
// instance, a branch in WriteWidget.
const WidgetKind kWidgetKinds[] = {
    {"Image", "Element", 5, "ImageState", 15, 17},
    {"Text", "Element", 5, "TextState", 13, 18},
    {"RectShape", "Element", 5, "RectShapeState", 16, 20},
    {"EditBox", "Focusable", 6, "ScaleState", 11, 21},
    {"ListBox", "Focusable", 6, "ScaleState", 11, 22},
    {"Slider", "Focusable", 6, "ScaleState", 11, 23},
    {"Placeholder", "Element", 5, "RectState", 12, 24},
    {"Window", "Element", 5, "RectState", 12, 25},
    {"AreaInstance", "Element", 5, "ScaleState", 11, 26},
    {"AutonomousAreaInstance", "Element", 5, "ScaleState", 11, 27},
    {"ButtonInstance", "Focusable", 6, "ScaleState", 11, 28},
    {"CheckBoxInstance", "Checkable", 7, "ScaleState", 11, 29},
    {"RadioButtonInstance", "Radioable", 8, "ScaleState", 11, 30},
    {"PageInstance", "PageFocusable", 51, "ScaleState", 11, 50},
};
const char* const kTimingStrategies[] = {"NoTimingStrategy", "TickTimingStrategy", "SyncTimingStrategy",
                                         "EventTriggeredTimingStrategy"};
const int kCensusKeyframes = 31;

}  // namespace

// The number is how many event lists the kind has. The position is added to CENSUS_EXECUTERS, and
// WriteCaller takes entry 0 as the kind without event lists, so "ActionExecuter" has to stay
// first.
const ExecuterKind kExecuterKinds[9] = {
    {"ActionExecuter", 0},         {"ActionExecuterEvent", 3},    {"ActionExecuterInputable", 11},
    {"ActionExecuterFocusable", 15}, {"ActionExecuterPage", 16},  {"ActionExecuterEditbox", 17},
    {"ActionExecuterListbox", 17}, {"ActionExecuterPageInstance", 16}, {"ActionExecuterSlider", 16},
};

// ---- Bytes ----

void Bytes::U16(uint16_t v) {
    // High byte first, whatever the machine's own order: 0x1234 gives 12 34. U32 and F32 build on
    // this.
    U8(static_cast<uint8_t>(v >> 8));
    U8(static_cast<uint8_t>(v));
}

void Bytes::U32(uint32_t v) {
    U16(static_cast<uint16_t>(v >> 16));
    U16(static_cast<uint16_t>(v));
}

// The float goes out as its bit pattern, copied with memcpy because reading it through a uint32_t
// pointer would be undefined behaviour. 1.5 is 0x3FC00000 and gives 3F C0 00 00.
void Bytes::F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
}

// A four-byte length in bytes, then the characters without a terminator: "every" takes 4 + 5
// bytes, an empty string just the four zero bytes.
void Bytes::Str8(const std::string& text) {
    U32(static_cast<uint32_t>(text.size()));
    m_data.insert(m_data.end(), text.begin(), text.end());
}

// The count in front is of 16-bit units, not of characters or bytes. The demo greeting has five
// characters, but the emoji takes two units, so the count is 6 and the string takes 4 + 12 bytes.
void Bytes::Utf16(const std::string& utf8) {
    const std::vector<uint16_t> units = Utf16Units(utf8);
    U32(static_cast<uint32_t>(units.size()));
    for (uint16_t unit : units) U16(unit);
}

// Decodes UTF-8 by hand and does not fail: a byte that starts no valid character becomes one
// U+FFFD, and decoding resumes at the byte after it. A three-byte character cut off after two
// bytes at the end of the text thus gives two U+FFFD.
std::vector<uint16_t> Utf16Units(const std::string& utf8) {
    std::vector<uint16_t> units;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        // The lead byte tells how many bytes follow, 0 to 3; -1 marks a byte that cannot lead,
        // such as a stray continuation byte.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        uint32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        // The sign test comes first, since adding -1 to the unsigned i would not give a usable
        // index. The second test keeps the loop below from reading past the end of the text.
        bool good = extra >= 0 && i + extra < n;
        // Each following byte must look like 10xxxxxx and adds six bits. For C3 AB the lead leaves
        // 3, and 3 * 64 + 0x2B is 0xEB.
        for (int k = 1; good && k <= extra; ++k) {
            good = (s[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        // Code points above 0x10FFFF and the surrogate range are refused as well, because UTF-16
        // cannot express the former and uses the latter for its pairs.
        if (!good || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
            units.push_back(0xFFFD);
            ++i;
            continue;
        }
        i += static_cast<size_t>(extra) + 1;
        // Beyond 16 bits the code point is split into a surrogate pair, ten bits each: 0x1F600
        // less 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(code));
        }
    }
    return units;
}

// ---- Names ----

uint32_t Names::Id(const std::string& name) {
    // Besides hashing, this records the name for the name file, which is why some callers below
    // call it and drop the result. An id that is already known keeps the name it was first given.
    const uint32_t id = uiGetCRC(name.c_str());
    m_names.emplace(id, name);
    return id;
}

std::string Names::Text() const {
    std::string text;
    for (const auto& entry : m_names) text += Hex(entry.first) + " " + entry.second + "\n";
    return text;
}

// ---- PackageWriter ----

PackageWriter::PackageWriter(const std::string& name) { m_package.id = Id(name); }

// Gives the one-based slot of a type, appending the type on first use, so the first one asked for
// gets 1. The list outlives a call to Write, and a later Write keeps the same numbers. A forced
// slot changes the number returned, but the type still takes its place in the list. The class name
// is hashed without going through Id, so it does not enter the name file from here.
uint8_t PackageWriter::Slot(const std::string& className) {
    const uint32_t id = uiGetCRC(className.c_str());
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i] == id) {
            const auto forced = m_forcedSlots.find(className);
            return forced != m_forcedSlots.end() ? forced->second : static_cast<uint8_t>(i + 1);
        }
    const auto forced = m_forcedSlots.find(className);
    m_slots.push_back(id);
    return forced != m_forcedSlots.end() ? forced->second : static_cast<uint8_t>(m_slots.size());
}

// The caller sets the value through the returned reference and has to fill the field that belongs
// to the type: WriteUserData looks at no other, so a number put into .f of an INT item would not
// be written.
UserItem& PackageWriter::AddItem(UserData& data, const std::string& key, uint32_t type) {
    data.items.emplace_back();
    data.items.back().key = Id(key);
    data.items.back().type = type;
    return data.items.back();
}

void PackageWriter::SetDisplay(int16_t width, int16_t height, int16_t offsetX, int16_t offsetY) {
    m_display[0] = width, m_display[1] = height, m_display[2] = offsetX, m_display[3] = offsetY;
}

Material& PackageWriter::AddMaterial(const std::string& name, const std::string& texture) {
    m_materials.emplace_back();
    m_materials.back().id = Id(name);
    m_materials.back().texture = texture;
    return m_materials.back();
}

FontEntry& PackageWriter::AddFontEntry(const std::string& name, const std::string& substitution) {
    m_fontEntries.emplace_back();
    m_fontEntries.back().name = name;
    m_fontEntries.back().substitution = substitution;
    return m_fontEntries.back();
}

void PackageWriter::AddFontRequest(const std::string& name, const std::string& file) {
    m_fontRequests.push_back({name, file});
}

FontFamily& PackageWriter::AddFontFamily(const std::string& name) {
    m_families.emplace_back();
    m_families.back().id = Id(name);
    return m_families.back();
}

void PackageWriter::AddString(const std::string& name, const std::string& utf8) {
    m_strings.push_back({Id(name), utf8});
}

void PackageWriter::AddGenericObject(const std::string& name, const FullLink& link) {
    m_generic.push_back({Id(name), link});
}

// Buttons start with 6 state frames and check boxes with 12, all zero; other kinds get none.
// WriteArea refuses a different count, and AddStateLook fills the entries by index. Callers such
// as BuildEvery hold several areas at once while adding more, so m_areas must be a container that
// leaves its entries in place as it grows.
Area& PackageWriter::AddArea(const std::string& name, const std::string& kind) {
    m_areas.emplace_back();
    m_areas.back().kind = kind;
    m_areas.back().caller.data.id = Id(name);
    m_areas.back().stateFrames.assign(kind == "Button" ? 6 : kind == "CheckBox" ? 12 : 0, 0);
    return m_areas.back();
}

// Returns false when no area has the name. Area links from remaining elements are not touched, so
// one that still points at the removed area makes the next Write fail in WriteLink.
bool PackageWriter::RemoveArea(const std::string& name) {
    const uint32_t id = Id(name);
    const auto area = std::find_if(m_areas.begin(), m_areas.end(), [&](const Area& a) { return a.caller.data.id == id; });
    if (area == m_areas.end()) return false;
    m_areas.erase(area);
    const uint32_t self = m_package.id;
    // Generic objects that link to the area itself, as the pair of this package and the area, go
    // with it. Longer links, to an element inside the area for instance, have more than two ids
    // and stay.
    m_generic.erase(std::remove_if(m_generic.begin(), m_generic.end(),
                                   [&](const GenericObject& g) {
                                       return g.link.ids.size() == 2 && g.link.ids[0] == self && g.link.ids[1] == id;
                                   }),
                    m_generic.end());
    return true;
}

// The element starts with one keyframe, because WriteElement refuses an element without any.
// Builders that lay out their own keyframes clear the list first.
Element& PackageWriter::AddElement(Area& area, const std::string& name, const std::string& widget) {
    area.elements.emplace_back();
    Element& element = area.elements.back();
    element.widget = widget;
    element.caller.data.id = Id(name);
    element.keyframes.emplace_back();
    return element;
}

// The first 16 bytes are common to the state classes. "ScaleState" adds a position and a scale, 28
// bytes in all, and ends there. The others go on with the rectangle, which completes a "RectState"
// at 24 bytes; "TextState" comes to 42. The state does not carry its class, so STATECLASS has to
// be the one the widget kind implies.
void PackageWriter::WriteState(Bytes& b, const std::string& stateClass, const State& s) {
    b.U32(s.flags);
    b.U32(s.colour);
    b.F32(s.rotation);
    b.I16(s.origin[0]);
    b.I16(s.origin[1]);
    if (stateClass == "ScaleState") {
        b.I16(s.position[0]);
        b.I16(s.position[1]);
        b.F32(s.scale[0]);
        b.F32(s.scale[1]);
        return;
    }
    for (int16_t side : s.rect) b.I16(side);
    if (stateClass == "TextState") {
        b.F32(s.relativeOffsetY);
        b.I16(s.absoluteOffsetY);
        b.U32(s.shadowColour);
        b.U16(s.height);
        b.I8(s.shadow[0]);
        b.I8(s.shadow[1]);
        b.I16(s.leading);
        b.I16(s.tracking);
    } else if (stateClass == "ImageState") {
        b.U32(s.shadowColour);
        b.I8(s.shadow[0]);
        b.I8(s.shadow[1]);
        for (float v : {s.tiling[0], s.tiling[1], s.offset[0], s.offset[1]}) b.F32(v);
        b.I8(s.flipH);
        b.I8(s.flipV);
        b.I8(s.actualSize);
        for (uint32_t corner : s.corners) b.U32(corner);
    } else if (stateClass == "RectShapeState") {
        b.U8(s.outlineWeight);
        b.U32(s.outlineColour);
        for (uint32_t corner : s.corners) b.U32(corner);
        b.U32(s.shadowColour);
        b.I8(s.shadow[0]);
        b.I8(s.shadow[1]);
    }
}

// The record runs: type slot, caller, flags and mask, keyframes, the widget's own part, then the
// focus part for kinds that have one. On failure B keeps the bytes added so far; Write then gives
// up without handing them out.
bool PackageWriter::WriteElement(Bytes& b, const Element& element, std::string& error) {
    const std::string owner = "element " + Hex(element.caller.data.id);
    const WidgetKind* kind = nullptr;
    for (const WidgetKind& candidate : kWidgetKinds)
        if (element.widget == candidate.widget) kind = &candidate;
    if (!kind) {
        error = owner + ": widget kind \"" + element.widget + "\" is not written";
        return false;
    }
    if (element.keyframes.empty() || element.keyframes.size() > kMaxKeyframes) {
        error = owner + ": " + std::to_string(element.keyframes.size()) + " keyframes (1..2048)";
        return false;
    }
    // These are checked whatever the widget, so a bad addressing mode stops a "Text" too, although
    // a text does not write it.
    if (!Valid(element.mask, 0, 3) || !Valid(element.blend, 0, 26) || !Valid(element.addressing[0], 0, 3) ||
        !Valid(element.addressing[1], 0, 3)) {
        error = owner + ": an enumeration out of range";
        return false;
    }
    b.U8(Slot(element.widget));
    if (!WriteCaller(b, element.caller, owner, error)) return false;
    b.I8(static_cast<int8_t>(Value(element.hidden)));
    b.I8(static_cast<int8_t>(Value(element.duplicatable)));
    b.I32(static_cast<int32_t>(Value(element.mask)));
    b.I32(static_cast<int32_t>(element.keyframes.size()));
    for (size_t i = 0; i < element.keyframes.size(); ++i) {
        const Keyframe& keyframe = element.keyframes[i];
        const std::string keyOwner = owner + " keyframe " + std::to_string(i);
        if (!Valid(keyframe.interpolation, 0, 6)) {
            error = keyOwner + ": interpolation " + std::to_string(keyframe.interpolation) + " out of range";
            return false;
        }
        if (!WriteCaller(b, keyframe.caller, keyOwner, error)) return false;
        b.I32(keyframe.frame);
        b.I32(static_cast<int32_t>(Value(keyframe.interpolation)));
        WriteState(b, kind->state, keyframe.state);
    }
    if (!WriteWidget(b, element, owner, error)) return false;
    // Kinds that can take the focus end with their neighbours and an input controller. For both,
    // the input type is 0 to 7, or 255 for any controller.
    if (std::string(kind->element) != "Element") {
        b.U32(static_cast<uint32_t>(element.neighbours.size()));
        for (const Neighbour& neighbour : element.neighbours) {
            if ((!Valid(neighbour.input, 0, 7) && neighbour.input != 255) || !Valid(neighbour.direction, 0, 3)) {
                error = owner + ": a neighbour's input type or direction out of range";
                return false;
            }
            b.U8(static_cast<uint8_t>(Value(neighbour.input)));
            b.U8(static_cast<uint8_t>(Value(neighbour.direction)));
            b.U32(neighbour.element);
        }
        if (!Valid(element.inputController, 0, 7) && element.inputController != 255) {
            error = owner + ": input controller out of range";
            return false;
        }
        b.U8(static_cast<uint8_t>(Value(element.inputController)));
    }
    // Counted only once the element has been written in full. The state class gets one more than
    // the keyframes: a "ButtonInstance" with two keyframes adds 1 to its element class, 3 to
    // "ScaleState", 1 to its widget and 2 to the keyframes.
    const int32_t keyframes = static_cast<int32_t>(element.keyframes.size());
    ++m_census[kind->elementIndex];
    m_census[kind->stateIndex] += keyframes + 1;
    ++m_census[kind->widgetIndex];
    m_census[kCensusKeyframes] += keyframes;
    return true;
}

// An absent reference is a single zero byte; the id and the package name follow only a present
// one.
void PackageWriter::WriteReference(Bytes& b, const Reference& reference) {
    b.I8(reference.present);
    if (!reference.present) return;
    b.U32(reference.id);
    b.Str8(reference.package);
}

bool PackageWriter::WriteLink(Bytes& b, const AreaLink& link, const std::string& owner, std::string& error) {
    bool known = false;
    for (const char* timing : kTimingStrategies) known = known || link.timing == timing;
    if (!known) {
        error = owner + ": unknown timing strategy \"" + link.timing + "\"";
        return false;
    }
    // Only links into this package can be checked, and the check waits until writing so that areas
    // may be added in any order. A link into another package, such as the "Common" look used by
    // the statistics buttons, passes as it is.
    if (link.package == m_package.id && link.hasArea) {
        bool found = false;
        for (const Area& area : m_areas) found = found || area.caller.data.id == link.area;
        if (!found) {
            error = owner + ": a link to an unknown area " + Hex(link.area);
            return false;
        }
    }
    b.U8(Slot(link.timing));
    b.U32(link.package);
    b.I8(link.hasArea);
    if (link.hasArea) b.U32(link.area);
    b.I8(link.duplicate);
    return true;
}

// The flag tells the reader which form follows: the two ids of a table string, or the element's
// own text. When FROMTABLE is set, the own text is not written.
void PackageWriter::WriteText(Bytes& b, const Element& element) {
    b.I8(element.fromTable);
    if (element.fromTable) {
        b.U32(element.table);
        b.U32(element.resource);
    } else {
        b.Utf16(element.text);
    }
}

// Writes the part that differs from widget to widget, without its type, its length or any census
// count. The last branch takes whatever has no branch of its own and treats it as an area
// instance, so a new kind with another layout must be given its branch before that one.
bool PackageWriter::WriteWidget(Bytes& b, const Element& e, const std::string& owner, std::string& error) {
    const std::string& w = e.widget;
    // Writes the presence byte and, if there is one, the link. An absent link counts as success,
    // so the loops below stop only for a link that fails its checks.
    auto optionalLink = [&](const AreaLink& link) {
        b.I8(link.present);
        return !link.present || WriteLink(b, link, owner, error);
    };
    auto sliderTag = [&] {
        b.I8(e.hasSliderTag);
        if (e.hasSliderTag) b.U32(e.sliderTag);
    };
    if (w == "Image") {
        WriteReference(b, e.material);
        b.I32(static_cast<int32_t>(Value(e.blend)));
        b.I8(e.alphaFirst);
        b.I32(static_cast<int32_t>(Value(e.addressing[0])));
        b.I32(static_cast<int32_t>(Value(e.addressing[1])));
    } else if (w == "Text") {
        if (!Valid(e.alignX, 0, 3) || !Valid(e.alignY, 0, 2)) {
            error = owner + ": an enumeration out of range";
            return false;
        }
        WriteText(b, e);
        b.I32(static_cast<int32_t>(Value(e.alignX)));
        b.I32(static_cast<int32_t>(Value(e.alignY)));
        for (bool flag : {e.wrap, e.clip, e.ellipsis, e.autoSize}) b.I8(flag);
        sliderTag();
        WriteReference(b, e.family);
        for (bool flag : {e.bold, e.italic, e.underlined}) b.I8(flag);
        b.I32(static_cast<int32_t>(Value(e.blend)));
        b.I8(e.alphaFirst);
    } else if (w == "RectShape") {
        b.I8(e.outlined);
        b.I8(e.filled);
        b.I32(static_cast<int32_t>(Value(e.blend)));
    } else if (w == "ListBox") {
        if (!Valid(e.headerFooter, 0, 1)) {
            error = owner + ": an enumeration out of range";
            return false;
        }
        b.I8(e.spacing);
        for (bool flag : {e.wrap, e.slide, e.horizontal, e.autoCentre}) b.I8(flag);
        b.U8(e.shown);
        b.I32(static_cast<int32_t>(Value(e.headerFooter)));
        sliderTag();
        // The order of this list is the order in the file; the same holds for the lists of links
        // in the next two kinds.
        for (const AreaLink* link : {&e.item, &e.header, &e.footer})
            if (!optionalLink(*link)) return false;
    } else if (w == "EditBox") {
        b.I32(e.textLimit);
        b.I8(e.hasPassword);
        if (e.hasPassword) b.U16(e.password);
        for (const AreaLink* link : {&e.field, &e.cursor})
            if (!optionalLink(*link)) return false;
    } else if (w == "Slider") {
        if (!Valid(e.orientation, 0, 1) || !Valid(e.order, 0, 1)) {
            error = owner + ": an enumeration out of range";
            return false;
        }
        for (int64_t v : {Value(e.range[0]), Value(e.range[1]), Value(e.margin), Value(e.orientation), Value(e.order)})
            b.I32(static_cast<int32_t>(v));
        b.I8(e.snapping);
        for (const AreaLink* link : {&e.header, &e.footer, &e.knob, &e.track})
            if (!optionalLink(*link)) return false;
    } else if (w == "Window") {
        b.I8(e.singleCorner);
        b.I8(e.singleEdge);
        for (int i = 0; i < 9; ++i) {
            const Section& section = e.sections[i];
            // The stretch is checked for all nine sections, although only five of them write it.
            if (!Valid(section.blend, 0, 26) || !Valid(section.stretch, 0, 1)) {
                error = owner + ": section " + std::to_string(i) + ": an enumeration out of range";
                return false;
            }
            WriteReference(b, section.material);
            b.I32(static_cast<int32_t>(Value(section.blend)));
            for (bool flag : {section.alphaFirst, section.flipH, section.flipV, section.rotated}) b.I8(flag);
            // Sections 1 to 4 have no stretch field, so writing it for them would shift the bytes
            // that follow.
            if (i == 0 || i >= 5) b.I32(static_cast<int32_t>(Value(section.stretch)));
        }
    } else if (w != "Placeholder") {  // the area-instance kinds
        WriteText(b, e);
        WriteReference(b, e.material);
        b.I8(e.link.present);
        if (e.link.present && !WriteLink(b, e.link, owner, error)) return false;
        b.U32(e.indexOffset);
        if (w == "PageInstance") {
            b.U32(static_cast<uint32_t>(e.defaultFocus.size()));
            for (const Neighbour& focus : e.defaultFocus) {
                b.U8(focus.input);
                b.U8(focus.direction);
                b.U32(focus.element);
            }
        }
    }
    return true;
}

Action& PackageWriter::AddAction(Executer& executer, const std::string& name, const std::string& className) {
    executer.actions.emplace_back();
    executer.actions.back().className = className;
    executer.actions.back().data.id = Id(name);
    // Called just to put the class name in the name file; WriteCaller writes the same id.
    Id(className);
    return executer.actions.back();
}

// Writes the user data of an object and, if it has one, its executer: the kind, the action list,
// then for each event the indices of the actions it runs. An action is therefore stored once even
// when several events use it.
bool PackageWriter::WriteCaller(Bytes& b, const ActionCaller& caller, const std::string& owner, std::string& error) {
    if (!WriteUserData(b, caller.data, error)) return false;
    b.I8(caller.hasExecuter);
    if (!caller.hasExecuter) return true;
    const Executer& executer = caller.executer;
    int kind = -1;
    for (int i = 0; i < 9; ++i)
        if (executer.kind == kExecuterKinds[i].name) kind = i;
    if (kind < 0) {
        error = owner + ": unknown executer kind \"" + executer.kind + "\"";
        return false;
    }
    if (executer.actions.size() > kMaxActions) {
        error = owner + ": more than 255 actions";
        return false;
    }
    // Fewer lists than the kind has are accepted, and the number given is written in front of
    // them. For "ActionExecuter" the limit is 0, so even one empty list is refused.
    if (executer.events.size() > kExecuterKinds[kind].events) {
        error = owner + ": more events than a " + executer.kind + " has";
        return false;
    }
    b.U8(Slot(executer.kind));
    b.U32(static_cast<uint32_t>(executer.actions.size()));
    for (const Action& action : executer.actions) {
        b.U32(Id(action.className));
        if (!WriteUserData(b, action.data, error)) return false;
    }
    ++m_census[CENSUS_EXECUTERS + kind];
    // Entry 0 has no event lists, and not even a count of them is written.
    if (kind == 0) return true;
    // Counts the lists the kind has, not those given: a page executer with three lists still adds
    // 16.
    m_census[CENSUS_ACTION_LISTS] += static_cast<int32_t>(kExecuterKinds[kind].events);
    b.U32(static_cast<uint32_t>(executer.events.size()));
    for (const std::vector<uint32_t>& indices : executer.events) {
        b.U32(static_cast<uint32_t>(indices.size()));
        // Taken by reference on purpose: Forced is given the address of the index, and a copy
        // would have another one.
        for (const uint32_t& index : indices) {
            if (!Forced(&index) && index >= executer.actions.size()) {
                error = owner + ": action index " + std::to_string(index) + " past the list of " +
                        std::to_string(executer.actions.size());
                return false;
            }
            b.U32(static_cast<uint32_t>(Value(index)));
        }
    }
    return true;
}

// Each kind shares the record up to the box; what follows depends on the kind, and a plain "Area"
// ends there.
bool PackageWriter::WriteArea(Bytes& b, const Area& area, std::string& error) {
    const std::string owner = "area " + Hex(area.caller.data.id);
    int kind = -1;
    for (int i = 0; i < 5; ++i)
        if (area.kind == kAreaKinds[i]) kind = i;
    if (kind < 0) {
        error = owner + ": unknown area kind \"" + area.kind + "\"";
        return false;
    }
    if (!Valid(area.frameRate, 1, 1000)) {
        error = owner + ": frame rate " + std::to_string(area.frameRate) + " outside 1..1000";
        return false;
    }
    b.U8(Slot(area.kind));
    if (!WriteCaller(b, area.caller, owner, error)) return false;
    b.I32(static_cast<int32_t>(Value(area.frameRate)));
    b.I32(area.currentFrame);
    b.I32(static_cast<int32_t>(area.elements.size()));
    for (const Element& element : area.elements)
        if (!WriteElement(b, element, error)) return false;
    for (int16_t side : area.box) b.I16(side);
    if (area.kind == "Page") {
        b.U32(static_cast<uint32_t>(area.defaultElements.size()));
        for (const auto& entry : area.defaultElements) {
            if (entry.first > 7 && entry.first != 255) {
                error = owner + ": input type " + std::to_string(entry.first) + " out of range";
                return false;
            }
            b.U8(entry.first);
            b.U32(entry.second);
        }
        b.I8(area.singleGlobalSelection);
    } else if (area.kind == "Button" || area.kind == "CheckBox") {
        // The file holds no count for the state frames, so a wrong number would shift what comes
        // after them.
        if (area.stateFrames.size() != (area.kind == "Button" ? 6u : 12u)) {
            error = owner + ": wrong number of state frames";
            return false;
        }
        for (int32_t frame : area.stateFrames) b.I32(frame);
    } else if (area.kind == "Cursor") {
        b.I16(area.hotSpot[0]);
        b.I16(area.hotSpot[1]);
    }
    ++m_census[CENSUS_AREAS + kind];
    return true;
}

void PackageWriter::Count(const UserData& data) {
    // Goes up once for user data with at least one item, however many there are, while the items
    // are counted one by one.
    if (!data.items.empty()) ++m_census[CENSUS_VARIANTS];
    for (const UserItem& item : data.items) {
        ++m_census[CENSUS_USER_ITEMS];
        // A link item counts even when its list of ids is empty, like "nothing linked" in
        // BuildEvery.
        if (item.type == UserItem::FULL_LINK || item.type == UserItem::AREA_LINK || item.type == UserItem::KEYFRAME_LINK)
            ++m_census[CENSUS_FULL_LINKS];
    }
}

// A path of ids from the package down to the object, preceded by the type of the last one. An
// empty path is just the two-byte count 0 and needs no type. A page link has two ids and takes 2 +
// 1 + 8 = 11 bytes.
bool PackageWriter::WriteFullLink(Bytes& b, const FullLink& link, const std::string& owner, std::string& error) {
    if (link.ids.size() > 0xFFFF) {
        error = owner + ": a full link of more than 65535 ids";
        return false;
    }
    b.U16(static_cast<uint16_t>(link.ids.size()));
    if (link.ids.empty()) return true;
    if (link.lastType.empty()) {
        error = owner + ": a full link without the type of its last object";
        return false;
    }
    b.U8(Slot(link.lastType));
    for (uint32_t id : link.ids) b.U32(id);
    return true;
}

// Used for the package, for callers and for actions. The type is written before the value, and the
// value has no length of its own, so each type must put out exactly the bytes its reader expects.
bool PackageWriter::WriteUserData(Bytes& b, const UserData& data, std::string& error) {
    b.U32(data.id);
    b.U32(static_cast<uint32_t>(data.items.size()));
    for (const UserItem& item : data.items) {
        b.U32(item.key);
        b.U32(item.type);
        switch (item.type) {
            case UserItem::INT: b.I32(item.i); break;
            case UserItem::FLOAT: b.F32(item.f); break;
            case UserItem::BOOL: b.I8(item.i != 0); break;
            case UserItem::STRING: b.Str8(item.text); break;
            case UserItem::FULL_LINK:
            case UserItem::AREA_LINK:
            case UserItem::KEYFRAME_LINK:
                if (!WriteFullLink(b, item.link, "user data item " + Hex(item.key) + " of " + Hex(data.id), error))
                    return false;
                break;
            case UserItem::STRING_ID:
                b.U32(item.table);
                b.U32(item.resource);
                break;
            default: break;  // null pointer and the types without a value: no bytes
        }
    }
    Count(data);
    return true;
}

// Encodes the whole package. OUT is assigned only after the last check, so on failure it keeps
// what it held and ERROR says why. The census starts from zero on each call, while the type slots
// carry over.
bool PackageWriter::Write(std::vector<uint8_t>& out, std::string& error) {
    m_census.assign(kCensusSize, 0);
    // The body first: it gives out the type slots the header lists.
    Bytes body;
    if (!WriteUserData(body, m_package, error)) return false;
    for (int16_t value : m_display) body.I16(value);
    body.U32(static_cast<uint32_t>(m_materials.size()));
    // Materials without a texture are still listed with an empty name; this second count covers
    // just those that have one.
    uint32_t textured = 0;
    for (const Material& material : m_materials) textured += material.texture.empty() ? 0 : 1;
    body.U32(textured);
    for (const Material& material : m_materials) {
        body.U32(material.id);
        body.Str8(material.texture);
        body.F32(material.offsetX);
        body.F32(material.offsetY);
        body.F32(material.tilingX);
        body.F32(material.tilingY);
    }
    body.U32(static_cast<uint32_t>(m_fontEntries.size()));
    for (const FontEntry& entry : m_fontEntries) {
        if (entry.kind != "PixmapFont" && entry.kind != "ExternalFont") {
            error = "font entry \"" + entry.name + "\": unknown font kind \"" + entry.kind + "\"";
            return false;
        }
        body.U8(Slot(entry.kind));
        body.Str8(entry.name);
        body.Str8(entry.substitution);
    }
    body.U32(static_cast<uint32_t>(m_fontRequests.size()));
    for (const FontRequest& request : m_fontRequests) {
        body.U8(Slot("PixmapFont"));
        body.Str8(request.name);
        body.Str8(request.file);
        // The name is written as text here, so this call serves only to list it in the name file.
        Id(request.name);
    }
    body.U32(static_cast<uint32_t>(m_families.size()));
    for (const FontFamily& family : m_families) {
        body.U32(family.id);
        body.Str8(family.font);  // a font reference: its name, then its package when named
        // A family without a font is an empty name and nothing more; the package string follows
        // only when a font is named.
        if (!family.font.empty()) body.Str8(family.package);
    }
    body.U32(static_cast<uint32_t>(m_areas.size()));
    for (const Area& area : m_areas)
        if (!WriteArea(body, area, error)) return false;
    // Strings and generic objects that were added are written only if their table is switched on;
    // otherwise a single zero byte stands for the table.
    body.I8(m_stringTable);
    if (m_stringTable) {
        body.U32(m_stringTableId);
        body.I32(static_cast<int32_t>(m_strings.size()));
        for (const StringEntry& entry : m_strings) {
            body.U32(entry.id);
            body.Utf16(entry.utf8);
        }
        m_census[CENSUS_STRING_RESOURCES] += static_cast<int32_t>(m_strings.size());
    }
    body.I8(m_genericTable);
    if (m_genericTable) {
        body.U32(m_genericTableId);
        body.I32(static_cast<int32_t>(m_generic.size()));
        for (const GenericObject& object : m_generic) {
            body.U32(object.id);
            if (!WriteFullLink(body, object.link, "generic object " + Hex(object.id), error)) return false;
        }
        // Count sees only links held in user data, so the links of the generic objects are added
        // here.
        m_census[CENSUS_FULL_LINKS] += static_cast<int32_t>(m_generic.size());
    }
    // No default material is allowed and is written as an empty string. A name that is given must
    // belong to a material of this package.
    if (!m_defaultMaterial.empty()) {
        const uint32_t id = Id(m_defaultMaterial);
        bool found = false;
        for (const Material& material : m_materials) found = found || material.id == id;
        if (!found) {
            error = "default material \"" + m_defaultMaterial + "\": no material of that name";
            return false;
        }
    }
    body.Str8(m_defaultMaterial);
    // The header stores the number of slots plus one in a single byte, and slot numbers are bytes
    // too, so 254 types is the most that fits.
    if (m_slots.size() > 254) {
        error = "package " + Hex(m_package.id) + ": more than 254 type slots";
        return false;
    }
    // Applied after the counting is finished, or the body would add to the replaced values.
    // Indices outside the census are ignored.
    for (const auto& entry : m_censusOverride)
        if (entry.first >= 0 && entry.first < kCensusSize) m_census[entry.first] = entry.second;

    Bytes file;
    // By now the body has asked for its slots, so the list in the header is complete.
    WriteHeader(file);
    for (int32_t count : m_census) file.I32(count);
    out = file.Data();
    out.insert(out.end(), body.Data().begin(), body.Data().end());
    // Patch offsets count from the start of the finished file, header included. Patches go in
    // before the cut, so one beyond the cut is lost with the tail; one past the end of the file is
    // skipped.
    for (const auto& patch : m_patches)
        if (patch.first < out.size()) out[patch.first] = patch.second;
    if (m_cut < out.size()) out.resize(m_cut);
    return true;
}

// Takes 15 bytes and four more for each slot. The count is one higher than the number of ids
// listed, because slot numbers begin at 1: with three types the byte is 4 and the header is 27
// bytes long.
void PackageWriter::WriteHeader(Bytes& file) const {
    for (const char c : std::string("SORVO")) file.U8(static_cast<uint8_t>(c));
    file.U32(kFormatWord);
    file.U32(kVersion);
    file.I8(0);
    file.U8(static_cast<uint8_t>(m_slots.size() + 1));
    for (uint32_t slot : m_slots) file.U32(slot);
}

// Writes a header followed directly by the widget's own part, with no census and no element record
// around it. The record is encoded first for the same reason as the body in Write: it may add
// slots that the header must list.
bool PackageWriter::WriteWidgetRecord(const Element& element, std::vector<uint8_t>& out, std::string& error) {
    Bytes record;
    if (!WriteWidget(record, element, "element " + Hex(element.caller.data.id), error)) return false;
    Bytes file;
    WriteHeader(file);
    out = file.Data();
    out.insert(out.end(), record.Data().begin(), record.Data().end());
    return true;
}

// ---- Demo packages ----

namespace {

// One of each record kind: the five area kinds, the fourteen widget kinds, the nine executer
// kinds, every user-data value type, area links of the four timing strategies, a string table,
// a generic-object table, a textured material, a font request and a family naming it.
void BuildEvery(PackageWriter& w) {
    const uint32_t self = w.Id("every");
    w.AddMaterial("checker", "textures/every.tga").tilingX = 2;
    w.SetDefaultMaterial("checker");
    w.AddFontRequest("Sans16", "fonts/sans16.mft");
    w.AddFontFamily("body").font = "Sans16";
    w.SetStringTable("strings");
    w.AddString("greeting", "Zo\xC3\xAB \xF0\x9F\x98\x80");

    UserData& data = w.PackageData();
    w.AddItem(data, "count", UserItem::INT).i = 3;
    w.AddItem(data, "speed", UserItem::FLOAT).f = 1.5f;
    w.AddItem(data, "enabled", UserItem::BOOL).i = 1;
    w.AddItem(data, "title", UserItem::STRING).text = "every";
    // Left without ids on purpose, so that the package holds an empty link too.
    w.AddItem(data, "nothing linked", UserItem::FULL_LINK);
    w.AddItem(data, "main area", UserItem::AREA_LINK).link = {{self, w.Id("main")}, "Area"};
    UserItem& text = w.AddItem(data, "greeting text", UserItem::STRING_ID);
    text.table = w.Id("strings"), text.resource = w.Id("greeting");
    w.AddItem(data, "no pointer", UserItem::NULL_POINTER);
    w.AddItem(data, "first keyframe", UserItem::KEYFRAME_LINK).link = {
        {self, w.Id("main"), w.Id("picture"), w.Id("picture start")}, "Keyframe"};

    Area& button = w.AddArea("button", "Button");
    Area& check = w.AddArea("check", "CheckBox");
    Area& page = w.AddArea("page", "Page");
    w.AddArea("pointer", "Cursor").hotSpot[0] = 2;
    Area& main = w.AddArea("main", "Area");

    const char* executers[] = {"ActionExecuter", "ActionExecuterEvent", "ActionExecuterInputable",
                               "ActionExecuterFocusable", "ActionExecuterPage", "ActionExecuterPageInstance",
                               "ActionExecuterListbox", "ActionExecuterEditbox", "ActionExecuterSlider"};
    // Callers pair up with the executer kinds above by position. The null entries are filled in
    // the loop over the widgets, which hands out pointers to elements while later ones are still
    // being added; the elements must therefore stay in place as their container grows.
    ActionCaller* callers[9] = {&main.caller, &button.caller, &check.caller, nullptr, &page.caller,
                                nullptr, nullptr, nullptr, nullptr};
    const char* widgets[] = {"Image", "Text", "RectShape", "EditBox", "ListBox", "Slider", "Placeholder",
                             "Window", "AreaInstance", "AutonomousAreaInstance", "ButtonInstance",
                             "CheckBoxInstance", "RadioButtonInstance", "PageInstance"};
    const char* timings[] = {"NoTimingStrategy", "TickTimingStrategy", "SyncTimingStrategy",
                             "EventTriggeredTimingStrategy"};
    int timing = 0;
    for (const char* widget : widgets) {
        const std::string elementName = widget == std::string("Image") ? "picture" : widget;
        Element& element = w.AddElement(main, elementName, widget);
        // Named keyframes: a keyframe link finds its keyframe by id.
        element.keyframes[0].caller.data.id = w.Id(elementName + " start");
        element.keyframes.emplace_back();
        element.keyframes.back().caller.data.id = w.Id(elementName + " end");
        element.keyframes.back().frame = 30;
        element.keyframes.back().interpolation = 1;
        const std::string kind = widget;
        // The link must suit the instance: a page for "PageInstance", the check box look for check
        // boxes and radio buttons, the button look for the rest.
        const uint32_t target = kind == "PageInstance" ? page.caller.data.id
                                : kind == "CheckBoxInstance" || kind == "RadioButtonInstance" ? check.caller.data.id
                                                                                               : button.caller.data.id;
        // Set on each widget, though only the area-instance kinds write it as such; the list box
        // uses a copy as its item. The timing goes round in fours, so 14 widgets meet each
        // strategy at least three times.
        element.link = {true, timings[timing++ % 4], self, true, target, false};
        if (kind == "Image") element.material = {true, w.Id("checker"), ""};
        if (kind == "Text") element.fromTable = true, element.table = w.Id("strings"), element.resource = w.Id("greeting");
        if (kind == "Text") element.family = {true, w.Id("body"), ""};
        if (kind == "Window")
            for (Section& section : element.sections) section.material = {true, w.Id("checker"), ""};
        if (kind == "ListBox") element.item = element.link;
        if (kind == "Slider") callers[8] = &element.caller;
        if (kind == "EditBox") callers[7] = &element.caller;
        if (kind == "ListBox") callers[6] = &element.caller;
        if (kind == "PageInstance") callers[5] = &element.caller;
        if (kind == "ButtonInstance") callers[3] = &element.caller;
    }
    for (int i = 0; i < 9; ++i) {
        ActionCaller& caller = *callers[i];
        caller.hasExecuter = true;
        caller.executer.kind = executers[i];
        Action& push = w.AddAction(caller.executer, std::string("push ") + std::to_string(i), "PushPage");
        w.AddItem(push.data, "Area to start", UserItem::AREA_LINK).link = {{self, page.caller.data.id}, "Area"};
        w.AddAction(caller.executer, std::string("stop ") + std::to_string(i), "Stop");
        // Entry 0 may have no event lists. Three lists are as many as "ActionExecuterEvent", the
        // smallest of the others, can hold: the first event pushes the page, the second does
        // nothing, the third runs both actions.
        if (i > 0) caller.executer.events = {{0}, {}, {0, 1}};
    }
    w.SetGenericTable("objects");
    w.AddGenericObject("title picture", {{self, w.Id("main"), w.Id("picture")}, "Element"});
}

}  // namespace

// The demo packages in the order `write all` writes them; "minimal" has no builder of its own.
const struct {
    const char* name;
    void (*build)(PackageWriter&);
} kDemoPackages[] = {{"minimal", nullptr},       {"every", BuildEvery},     {"shared", BuildShared},
                     {"linked", BuildLinked},    {"gallery", BuildGallery}, {"text", BuildText},
                     {"road", BuildRoad},        {"timeline", BuildTimeline}, {"nesting", BuildNesting},
                     {"editbox", BuildEditBox}, {"lists", BuildLists}, {"duplication", BuildDuplication},
                     {"duplication2", BuildDuplication2}, {"props", BuildProps}};

std::vector<std::string> DemoPackageNames() {
    std::vector<std::string> names;
    for (const auto& p : kDemoPackages) names.push_back(p.name);
    return names;
}

// Looks the name up, lets the builder fill a fresh writer and encodes the result. OUT and NAMES
// are set only on success. The name also becomes the package id, so a builder that links to its
// own package must use exactly the name in the table, as BuildRoad does with "road".
bool BuildDemoPackage(const std::string& name, std::vector<uint8_t>& out, std::string& names, std::string& error) {
    const auto* found = std::find_if(std::begin(kDemoPackages), std::end(kDemoPackages),
                                     [&](const auto& p) { return name == p.name; });
    if (found == std::end(kDemoPackages)) {
        error = "unknown package \"" + name + "\"";
        return false;
    }
    PackageWriter writer(name);
    if (found->build) found->build(writer);
    if (!writer.Write(out, error)) return false;
    names = writer.NameFile();
    return true;
}

// State i starts at frame 10 * i, and the rectangle has a keyframe with that state's colour at the
// same frame: the third colour belongs to state 2 and frame 20.
Area& AddStateLook(PackageWriter& w, const std::string& name, const std::string& face, const std::string& kind,
                   int16_t width, int16_t height, const std::vector<uint32_t>& colours, uint32_t outlineColour,
                   uint8_t outlineWeight) {
    Area& look = w.AddArea(name, kind);
    look.frameRate = 10;
    look.box[1] = width, look.box[3] = height;
    // The entries were made by AddArea, so COLOURS may have at most 6 for a "Button" and 12 for a
    // "CheckBox"; other kinds have none to fill.
    for (size_t i = 0; i < colours.size(); ++i) look.stateFrames[i] = 10 * static_cast<int32_t>(i);
    Element& rect = w.AddElement(look, face, "RectShape");
    // The keyframe from AddElement goes, so that the keyframes match the colours one to one.
    rect.keyframes.clear();
    for (size_t i = 0; i < colours.size(); ++i) {
        rect.keyframes.emplace_back();
        Keyframe& keyframe = rect.keyframes.back();
        keyframe.frame = 10 * static_cast<int32_t>(i);
        State& state = keyframe.state;
        state.flags = 0xFFFFFFFFu;
        state.rect[1] = width, state.rect[3] = height;
        for (uint32_t& corner : state.corners) corner = colours[i];
        state.outlineColour = outlineColour;
        state.outlineWeight = outlineWeight;
    }
    return look;
}

// Gives a click sound from TABLE to the elements that can be activated and returns how many got
// one. An element whose activation already runs an "AddZorvEvent" is left alone, so a second call
// adds nothing.
int PackageWriter::ClickOnActivate(const std::string& table) {
    int given = 0;
    for (Area& area : m_areas)
        for (Element& element : area.elements) {
            // A button, radio button or check box, or any element whose activation runs actions.
            const bool pressable = element.widget == "ButtonInstance" || element.widget == "RadioButtonInstance" ||
                                   element.widget == "CheckBoxInstance";
            // The code below works on the lists of a focusable executer, so an element that has
            // another kind is passed over.
            if (element.caller.hasExecuter && element.caller.executer.kind != "ActionExecuterFocusable") continue;
            // Other widgets qualify only when something happens on activation. The size is tested
            // before the list is indexed, because an executer may hold fewer event lists than its
            // kind allows.
            if (!pressable && (!element.caller.hasExecuter || element.caller.executer.events.size() <= EVENT_ACTIVATE ||
                               element.caller.executer.events[EVENT_ACTIVATE].empty()))
                continue;
            Executer& executer = FocusableExecuter(element);
            std::vector<uint32_t>& activate = executer.events[EVENT_ACTIVATE];
            bool sounds = false;
            for (uint32_t i : activate) sounds = sounds || (i < executer.actions.size() && executer.actions[i].className == "AddZorvEvent");
            if (sounds) continue;
            // The executer runs an event's actions in the order they are stored (an action that
            // ends the event, a page change, ends it): the click is stored first.
            AddButtonClick(*this, executer, "click", table);
            // The new action was appended at the end; rotating by one through the reverse
            // iterators brings it to the front and keeps the order of the rest: A, B, click
            // becomes click, A, B.
            std::rotate(executer.actions.rbegin(), executer.actions.rbegin() + 1, executer.actions.rend());
            // With every action one place further on, the indices of all events have to follow,
            // not just those of the activation.
            for (std::vector<uint32_t>& event : executer.events)
                for (uint32_t& i : event) ++i;
            // Inserted after the shift, or this 0 would be raised to 1 as well. An activation of
            // {0, 1} has become {1, 2} and is now {0, 1, 2}.
            activate.insert(activate.begin(), 0);
            ++given;
        }
    return given;
}

// Only stores the action and returns its index; no event runs it until the caller enters that
// index in an event list.
uint32_t AddButtonClick(PackageWriter& w, Executer& executer, const std::string& name, const std::string& table) {
    UserItem& text = w.AddItem(w.AddAction(executer, name, "AddZorvEvent").data, "ZorvId", UserItem::STRING_ID);
    text.table = w.Id(table), text.resource = w.Id(BUTTON_CLICK_STRING);
    return static_cast<uint32_t>(executer.actions.size() - 1);
}

// Sets the executer up on first use. Once it has event lists, KIND and EVENTS are ignored and the
// existing lists are kept, so several actions can be added to one caller by repeated calls.
Executer& ExecuterOf(ActionCaller& caller, const char* kind, uint32_t events) {
    caller.hasExecuter = true;
    if (caller.executer.events.empty()) {
        caller.executer.kind = kind;
        caller.executer.events.assign(events, {});
    }
    return caller.executer;
}

Action& AddEventAction(PackageWriter& w, Executer& executer, std::initializer_list<uint32_t> events,
                       const std::string& name, const std::string& className) {
    // The new action's index is the size of the list before it is added, so this must come before
    // AddAction: with two actions stored it will be number 2. Each event must lie within the lists
    // the executer already has.
    for (uint32_t event : events) executer.events[event].push_back(static_cast<uint32_t>(executer.actions.size()));
    return w.AddAction(executer, name, className);
}

// The path names package, page and element, so the action can be given an element of another page
// or package. Nothing checks here or at writing that the element exists.
void ElementParam(PackageWriter& w, Action& action, const std::string& key, const std::string& package,
                  const std::string& page, const std::string& element) {
    w.AddItem(action.data, key, UserItem::AREA_LINK).link = {{w.Id(package), w.Id(page), w.Id(element)}, "Element"};
}

// Actions of the same class are given differently spelled keys from menu to menu, so the spelling
// comes in through KEYS. The priority is fixed at 0 and the new page's defaults are selected.
void PushParams(PackageWriter& w, Action& push, const PushKeys& keys, const std::string& package,
                const std::string& page, bool topLevel) {
    w.AddItem(push.data, keys.page, UserItem::FULL_LINK).link = {{w.Id(package), w.Id(page)}, keys.pageType};
    BoolParam(w, push, keys.topLevel, topLevel);
    IntParam(w, push, keys.priority, 0);
    BoolParam(w, push, keys.select, true);
}

void ReplaceOnActivate(PackageWriter& w, Element& element, const std::string& name, const std::string& package,
                       const std::string& page) {
    // Stored before the push and therefore run first. The other way round, the pop would meet the
    // page just pushed instead of the one being left.
    IntParam(w, OnActivate(w, element, name + ".pop", "PopPage"), "priority", 0);
    PushParams(w, OnActivate(w, element, name + ".push", "PushPage"), PUSH_KEYS_CAPITALISED, package, page, true);
}

}  // namespace menuwriter
