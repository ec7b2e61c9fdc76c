/*
 * Writes a package that exercises pages shown inside another page. A button look is made first,
 * then two small pages, then the outer page that places buttons and instances of those pages in
 * one column. Column() links neighbours by searching the page for element ids, so it has to run
 * after the page's elements have been added. Default elements are ids made from names and can be
 * set before the elements exist.
 */
#include "tools/lib/menu/mgb_nesting.h"

#include <iterator>
#include <string>
#include <vector>

#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_nesting {
namespace {

constexpr int16_t kButtonWidth = 200, kButtonHeight = 40;
constexpr int16_t kInnerWidth = 240, kInnerHeight = 150;
// Values for the first two fields of a neighbour or default focus entry: which controller it
// applies to, and the direction of the move.
constexpr uint8_t kAny = 255, kUp = 0, kDown = 1;

// 0xAABBGGRR: white, red, grey, yellow, green, blue for enabled, pressed, disabled, selected,
// over, over and selected.
constexpr uint32_t kStateColours[6] = {0xFFF0F0F0u, 0xFF2020E0u, 0xFF707070u, 0xFF20E0E0u, 0xFF20C020u, 0xFFE08020u};

void AddButtonLook(PackageWriter& w, const std::string& name) {
    AddStateLook(w, name, name + " face", "Button", kButtonWidth, kButtonHeight,
                 {std::begin(kStateColours), std::end(kStateColours)}, 0xFF000000u, 2);
}

// A rectangle of one colour.
void AddBackdrop(PackageWriter& w, Area& page, const std::string& name, int16_t left, int16_t right, int16_t top,
                 int16_t bottom, uint32_t colour) {
    // The rectangle is stored as left, right, top, bottom, not as corner pairs, and the parameters
    // follow the same order.
    State& state = w.AddElement(page, name, "RectShape").keyframes[0].state;
    state.rect[0] = left, state.rect[1] = right, state.rect[2] = top, state.rect[3] = bottom;
    for (uint32_t& corner : state.corners) corner = colour;
}

// Serves both buttons and nested pages: the link's last field is true only for a "PageInstance",
// so the widget string has to match that spelling exactly.
Element& AddInstance(PackageWriter& w, Area& page, const std::string& name, const std::string& widget,
                     const std::string& shown, int16_t x, int16_t y) {
    Element& element = w.AddElement(page, name, widget);
    element.link = {true, "NoTimingStrategy", w.Id("nesting"), true, w.Id(shown), widget == "PageInstance"};
    element.keyframes[0].state.position[0] = x, element.keyframes[0].state.position[1] = y;
    return element;
}

// Down and up neighbours along a column, for any controller.
void Column(PackageWriter& w, Area& page, const std::vector<std::string>& names) {
    // Comparing i + 1 with the size keeps an empty list from wrapping below zero. For "TOP", "PI",
    // "BOTTOM" the first pass links TOP down to PI and PI up to TOP, the second links PI and
    // BOTTOM; the ends get no link outwards. A name that is not on the page adds no link from it.
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        for (Element& element : page.elements) {
            if (element.caller.data.id == w.Id(names[i])) element.neighbours.push_back({kAny, kDown, w.Id(names[i + 1])});
            if (element.caller.data.id == w.Id(names[i + 1])) element.neighbours.push_back({kAny, kUp, w.Id(names[i])});
        }
    }
}

}  // namespace
}  // namespace mgb_nesting

void BuildNesting(PackageWriter& w) {
    using namespace mgb_nesting;
    AddButtonLook(w, "B_NEST");

    Area& inner = w.AddArea("P_INNER", "Page");
    inner.box[1] = kInnerWidth, inner.box[3] = kInnerHeight;
    inner.singleGlobalSelection = true;
    inner.defaultElements = {{kAny, w.Id("IN_A")}};
    AddBackdrop(w, inner, "INNER_BACK", 0, kInnerWidth, 0, kInnerHeight, 0xFF804020u);
    const char* names[3] = {"IN_A", "IN_B", "IN_C"};
    // The tops are 10, 55 and 100, so the last button, 40 high, ends at 140 within the inner
    // page's 150.
    for (int i = 0; i < 3; ++i) AddInstance(w, inner, names[i], "ButtonInstance", "B_NEST", 20, static_cast<int16_t>(10 + 45 * i));
    Column(w, inner, {"IN_A", "IN_B", "IN_C"});

    Area& empty = w.AddArea("P_EMPTY", "Page");
    empty.box[1] = kInnerWidth, empty.box[3] = 60;
    AddBackdrop(w, empty, "EMPTY_BACK", 0, kInnerWidth, 0, 60, 0xFF404040u);

    Area& outer = w.AddArea("P_OUTER", "Page");
    outer.box[1] = 640, outer.box[3] = 480;
    outer.singleGlobalSelection = true;
    outer.defaultElements = {{kAny, w.Id("TOP")}};
    AddInstance(w, outer, "TOP", "ButtonInstance", "B_NEST", 220, 40);
    Element& nested = AddInstance(w, outer, "PI", "PageInstance", "P_INNER", 200, 100);
    // Applies only when focus arrives by a downward move; the inner page's own default stays
    // "IN_A".
    nested.defaultFocus = {{kAny, kDown, w.Id("IN_B")}};
    AddInstance(w, outer, "BOTTOM", "ButtonInstance", "B_NEST", 220, 270);
    // The column stacks without overlap: "PI" covers 100 to 250, "BOTTOM" 270 to 310, and this
    // page, 60 high, 330 to 390.
    AddInstance(w, outer, "PI_EMPTY", "PageInstance", "P_EMPTY", 200, 330);
    Column(w, outer, {"TOP", "PI", "BOTTOM", "PI_EMPTY"});
}

}  // namespace menuwriter
