/*
 * Writes one package with a single page on which a list box and a text box are each scrolled by a
 * slider, while a third slider stands on its own. The button looks are made first, then the page
 * whose elements link to them. Links, the default element and slider tags are ids taken from names
 * through Id(), sometimes before the element named has been added, so a name must be spelt the
 * same in both places: the compiler cannot catch a mismatch.
 */
#include "tools/lib/menu/mgb_lists.h"

#include <iterator>
#include <string>

#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_lists {
namespace {

// 0xAABBGGRR: enabled, pressed, disabled, selected, over, over and selected.
constexpr uint32_t kStateColours[6] = {0xFF604030u, 0xFF2020E0u, 0xFF404040u, 0xFF20A0E0u, 0xFF20A020u, 0xFFE08020u};

// Takes the first keyframe, so the element must already have one; here it is called on elements
// that AddElement has just returned.
State& StateOf(Element& element) { return element.keyframes.front().state; }

// A button area whose one rectangle takes a colour per state stretch of ten frames.
Area& AddLook(PackageWriter& w, const std::string& name, int16_t width, int16_t height) {
    return AddStateLook(w, name, name + " face", "Button", width, height,
                        {std::begin(kStateColours), std::end(kStateColours)}, 0xFF000000u, 1);
}

// The package is fixed as "lists", so the area named must be one that this package defines.
AreaLink LinkTo(PackageWriter& w, const std::string& area) {
    return {true, "NoTimingStrategy", w.Id("lists"), true, w.Id(area), false};
}

// The range runs from 0 to the maximum. The one flag picks orientation, order, end buttons and
// track together, which keeps the parts consistent; the knob look is shared by both directions.
Element& AddSlider(PackageWriter& w, Area& page, const std::string& name, bool vertical, int32_t maximum, int16_t x,
                   int16_t y) {
    Element& slider = w.AddElement(page, name, "Slider");
    slider.range[0] = 0, slider.range[1] = maximum;
    slider.margin = 2;
    slider.orientation = vertical ? 1 : 0;
    // Vertical sliders run down from the top: descending.
    slider.order = vertical ? 1 : 0;
    slider.header = LinkTo(w, vertical ? "S_UP" : "S_LEFT");
    slider.footer = LinkTo(w, vertical ? "S_DOWN" : "S_RIGHT");
    slider.knob = LinkTo(w, "S_KNOB");
    slider.track = LinkTo(w, vertical ? "S_TRACK_V" : "S_TRACK_H");
    StateOf(slider).position[0] = x, StateOf(slider).position[1] = y;
    return slider;
}

}  // namespace
}  // namespace mgb_lists

void BuildLists(PackageWriter& w) {
    using namespace mgb_lists;
    w.AddFontRequest("Sans16", "fonts/sans16.mft");
    w.AddFontFamily("F_LISTS").font = "Sans16";
    Area& item = AddLook(w, "L_ITEM", 200, 30);
    // The item's text shows the display stack's label: the item's own text.
    Element& label = w.AddElement(item, "L_ITEM label", "Text");
    label.family = {true, w.Id("F_LISTS"), ""};
    State& labelState = StateOf(label);
    // The order is left, right, top, bottom. In the 200 by 30 item this leaves 8 at each side and
    // a box 20 high, room for one line at the leading of 20.
    labelState.rect[0] = 8, labelState.rect[1] = 192, labelState.rect[2] = 6, labelState.rect[3] = 26;
    labelState.height = 16;
    labelState.leading = 20;
    AddLook(w, "L_HEADER", 200, 16);
    AddLook(w, "L_FOOTER", 200, 16);
    AddLook(w, "S_UP", 20, 20);
    AddLook(w, "S_DOWN", 20, 20);
    AddLook(w, "S_LEFT", 20, 20);
    AddLook(w, "S_RIGHT", 20, 20);
    AddLook(w, "S_KNOB", 20, 20);
    AddLook(w, "S_TRACK_V", 20, 120);
    AddLook(w, "S_TRACK_H", 200, 20);

    Area& page = w.AddArea("P_LISTS", "Page");
    page.frameRate = 10;
    page.box[1] = 640, page.box[3] = 480;
    page.singleGlobalSelection = true;
    page.defaultElements = {{255, w.Id("LIST")}};

    Element& list = w.AddElement(page, "LIST", "ListBox");
    list.spacing = 4;
    list.shown = 4;
    list.autoCentre = true;
    list.item = LinkTo(w, "L_ITEM");
    list.header = LinkTo(w, "L_HEADER");
    list.footer = LinkTo(w, "L_FOOTER");
    list.hasSliderTag = true;
    list.sliderTag = w.Id("LIST_SL");
    StateOf(list).position[0] = 40, StateOf(list).position[1] = 40;
    // Focus links are one-way: this one leads from the list to "SL" on its right, and "SL" needs
    // its own entry to lead back.
    list.neighbours.push_back({255, 3, w.Id("SL")});
    AddSlider(w, page, "LIST_SL", true, 10, 250, 40);

    Element& sl = AddSlider(w, page, "SL", false, 10, 300, 60);
    sl.neighbours.push_back({255, 2, w.Id("LIST")});

    Element& notes = w.AddElement(page, "NOTES", "Text");
    notes.text = "A text scrolled by its slider.\nLine two\nLine three\nLine four\nLine five\nLine six";
    notes.family = {true, w.Id("F_LISTS"), ""};
    notes.clip = true;
    notes.hasSliderTag = true;
    notes.sliderTag = w.Id("TEXT_SL");
    State& notesState = StateOf(notes);
    // The box is 100 high, so at a leading of 20 it holds five lines; the text has six or more,
    // which is why it needs clipping and a slider.
    notesState.rect[0] = 300, notesState.rect[1] = 540, notesState.rect[2] = 140, notesState.rect[3] = 240;
    notesState.height = 16;
    notesState.leading = 20;
    AddSlider(w, page, "TEXT_SL", true, 10, 550, 120);
}

}  // namespace menuwriter
