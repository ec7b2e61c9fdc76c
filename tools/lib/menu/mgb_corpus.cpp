// The damaged packages: each is a small valid package (a page whose button instance asks for a
// copy of its button area, a string table) with one fault the reader must refuse, made through
// the writer's raw layer or by changing the written bytes.
#include <cmath>
#include <cstring>
#include <functional>

#include "tools/lib/menu/mgb_linked.h"

namespace menuwriter {

namespace mgb_corpus {
namespace {

const uint32_t kMarker = 0x7A7B7C7Du;

// Offset of the first big-endian u32 of the value; SIZE_MAX when there is none.
size_t Find32(const std::vector<uint8_t>& bytes, uint32_t value) {
    const uint8_t pattern[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                                static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], pattern, 4) == 0) return i;
    return SIZE_MAX;
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// The valid part of every damaged package; the areas and records a damage adds come after it.
void BuildBase(PackageWriter& w) {
    Area& look = w.AddArea("look", "Button");
    look.stateFrames = {0, 10, 20, 30, 40, 50};
    Area& menu = w.AddArea("menu", "Page");
    w.AddElement(menu, "ok", "ButtonInstance").link = {true, "NoTimingStrategy", w.Id("broken"), true, w.Id("look"), true};
    w.SetStringTable("words");
    w.AddString("hello", "Hello");
}

// A damage: the writer's change, then (when given) a change of the written bytes at a marker;
// false when the bytes cannot be changed.
struct Damage {
    const char* name;
    const char* reason;
    std::function<void(PackageWriter&)> write;
    std::function<bool(std::vector<uint8_t>&, PackageWriter&)> bytes;
};

// An element carrying the marker in its mask mode: the keyframe count follows it.
Element& MarkedElement(PackageWriter& w) {
    Element& e = w.AddElement(w.AddArea("late", "Area"), "e", "Placeholder");
    w.ForceValue(e.mask, kMarker);
    return e;
}

const std::vector<Damage>& Damages() {
    static const std::vector<Damage> damages = {
        {"area-slot-past-table", "area of no area kind",
         [](PackageWriter& w) {
             w.AddArea("late", "Cursor");
             w.ForceSlot("Cursor", 200);
         },
         nullptr},
        {"negative-census", "negative census count", [](PackageWriter& w) { w.OverrideCensus(0, -1); }, nullptr},
        {"string-past-end", "string longer than the file",
         [](PackageWriter& w) { w.AddItem(w.PackageData(), "title", UserItem::STRING).text = "title"; },
         [](std::vector<uint8_t>& b, PackageWriter& w) {
             const size_t at = Find32(b, w.Id("title"));
             if (at == SIZE_MAX) return false;
             Put32(b, at + 8, 0x7FFFFFF0u);
             return true;
         }},
        {"text-past-end", "text longer than the file", [](PackageWriter& w) { w.AddString("marked", "text"); },
         [](std::vector<uint8_t>& b, PackageWriter& w) {
             const size_t at = Find32(b, w.Id("marked"));
             if (at == SIZE_MAX) return false;
             Put32(b, at + 4, 0x40000000u);
             return true;
         }},
        {"user-items-past-end", "user-data items", nullptr,
         [](std::vector<uint8_t>& b, PackageWriter& w) {
             const size_t at = Find32(b, w.Id("broken"));
             if (at == SIZE_MAX) return false;
             Put32(b, at + 4, 0x10000000u);
             return true;
         }},
        {"areas-past-end", "more areas than the file holds",
         [](PackageWriter& w) { w.AddFontFamily("count marker"); },
         [](std::vector<uint8_t>& b, PackageWriter& w) {
             // The family record (id, an empty font reference) comes last before the area count.
             const size_t at = Find32(b, w.Id("count marker"));
             if (at == SIZE_MAX) return false;
             Put32(b, at + 8, 0x01000000u);
             return true;
         }},
        {"element-without-keyframes", "keyframe count", [](PackageWriter& w) { MarkedElement(w); },
         [](std::vector<uint8_t>& b, PackageWriter&) {
             const size_t at = Find32(b, kMarker);
             if (at == SIZE_MAX) return false;
             Put32(b, at, 0), Put32(b, at + 4, 0);
             return true;
         }},
        {"action-index-past-actions", "action index",
         [](PackageWriter& w) {
             Area& a = w.AddArea("late", "Area");
             a.caller.hasExecuter = true;
             a.caller.executer.kind = "ActionExecuterEvent";
             w.AddAction(a.caller.executer, "halt", "Stop");
             a.caller.executer.events = {{0}};
             w.ForceValue(a.caller.executer.events[0][0], 1);
         },
         nullptr},
        {"too-many-actions", "255 actions",
         [](PackageWriter& w) {
             Area& a = w.AddArea("late", "Area");
             w.AddItem(a.caller.data, "marker", UserItem::INT).i = static_cast<int32_t>(kMarker);
             a.caller.hasExecuter = true;
             w.AddAction(a.caller.executer, "halt", "Stop");
         },
         [](std::vector<uint8_t>& b, PackageWriter&) {
             // The marker, the executer's present byte and slot, then its action count.
             const size_t at = Find32(b, kMarker);
             if (at == SIZE_MAX) return false;
             Put32(b, at + 6, 256);
             return true;
         }},
        {"frame-rate-zero", "frame rate", [](PackageWriter& w) { w.ForceValue(w.AddArea("late", "Area").frameRate, 0); },
         nullptr},
        {"mask-mode-past-range", "mask mode",
         [](PackageWriter& w) { w.ForceValue(w.AddElement(w.AddArea("late", "Area"), "e", "Placeholder").mask, 4); }, nullptr},
        {"interpolation-past-range", "interpolation",
         [](PackageWriter& w) {
             w.ForceValue(w.AddElement(w.AddArea("late", "Area"), "e", "Placeholder").keyframes[0].interpolation, 7);
         },
         nullptr},
        {"blending-mode-past-range", "blending mode",
         [](PackageWriter& w) { w.ForceValue(w.AddElement(w.AddArea("late", "Area"), "e", "Image").blend, 27); }, nullptr},
        {"addressing-mode-past-range", "addressing mode",
         [](PackageWriter& w) {
             w.ForceValue(w.AddElement(w.AddArea("late", "Area"), "e", "Image").addressing[1], 4);
         },
         nullptr},
        {"alignment-past-range", "alignment",
         [](PackageWriter& w) { w.ForceValue(w.AddElement(w.AddArea("late", "Area"), "e", "Text").alignX, 4); }, nullptr},
        {"input-controller-past-range", "input type",
         [](PackageWriter& w) {
             w.ForceValue(w.AddElement(w.AddArea("late", "Page"), "e", "ButtonInstance").inputController, 8);
         },
         nullptr},
        {"rotation-not-finite", "not finite",
         [](PackageWriter& w) {
             w.AddElement(w.AddArea("late", "Area"), "e", "Placeholder").keyframes[0].state.rotation = NAN;
         },
         nullptr},
        {"cut-short", "cut short", [](PackageWriter& w) { w.SetDefaultMaterial("flat"), w.AddMaterial("flat", ""); },
         [](std::vector<uint8_t>& b, PackageWriter&) {
             // Inside the length of the default material's name, the last field: the string table
             // is registered by then.
             b.resize(b.size() - 6);
             return true;
         }},
        {"full-link-without-type", "full link names no type",
         [](PackageWriter& w) {
             w.AddItem(w.PackageData(), "menu link", UserItem::FULL_LINK).link = {{w.Id("broken"), w.Id("menu")}, "Element"};
             w.ForceSlot("Element", 0);
         },
         nullptr},
        {"areas-in-a-circle", "circle",
         [](PackageWriter& w) {
             w.AddElement(w.AddArea("late", "Area"), "self", "AreaInstance").link = {true, "NoTimingStrategy", w.Id("broken"),
                                                                                     true, w.Id("late"), false};
         },
         nullptr},
    };
    return damages;
}

}  // namespace
}  // namespace mgb_corpus

bool BuildCorpus(std::vector<CorpusPackage>& out, std::string& error) {
    using namespace mgb_corpus;
    out.clear();
    for (const Damage& damage : Damages()) {
        PackageWriter writer("broken");
        BuildBase(writer);
        if (damage.write) damage.write(writer);
        CorpusPackage package;
        package.name = damage.name;
        package.reason = damage.reason;
        if (!writer.Write(package.bytes, error)) {
            error = package.name + ": " + error;
            return false;
        }
        if (damage.bytes && !damage.bytes(package.bytes, writer)) {
            error = package.name + ": the bytes to damage were not found";
            return false;
        }
        out.push_back(package);
    }
    return true;
}

}  // namespace menuwriter
