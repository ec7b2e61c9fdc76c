#include "tools/lib/menu/mgb_text.h"

#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_text {
namespace {

constexpr int32_t kLeft = 0, kCenter = 1, kRight = 2, kJustify = 3;
constexpr int32_t kTop = 0, kMiddle = 1, kBottom = 2;
constexpr uint32_t kPanel = 0xFF403020u;  // 0xAABBGGRR: a dark blue-grey

State& StateOf(Element& element) { return element.keyframes.front().state; }

void Box(State& state, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    state.rect[0] = left, state.rect[1] = right, state.rect[2] = top, state.rect[3] = bottom;
}

// A panel behind a text's box.
void AddPanel(PackageWriter& w, Area& page, const std::string& name, int16_t left, int16_t right, int16_t top,
              int16_t bottom, uint32_t colour = kPanel) {
    Element& panel = w.AddElement(page, name + " panel", "RectShape");
    Box(StateOf(panel), left, right, top, bottom);
    for (uint32_t& corner : StateOf(panel).corners) corner = colour;
}

// A white 16-pixel text in F_SANS, one line every 20 pixels, over a panel of its box.
Element& AddText(PackageWriter& w, Area& page, const std::string& name, const std::string& utf8, int16_t left,
                 int16_t right, int16_t top, int16_t bottom, bool panel = true) {
    if (panel) AddPanel(w, page, name, left, right, top, bottom);
    Element& text = w.AddElement(page, name, "Text");
    text.text = utf8;
    text.family = {true, w.Id("F_SANS"), ""};
    State& state = StateOf(text);
    Box(state, left, right, top, bottom);
    state.height = 16;
    state.leading = 20;
    return text;
}

Element& FromTable(PackageWriter& w, Element& text, const std::string& resource) {
    text.fromTable = true;
    text.table = w.Id("T_TEXT");
    text.resource = w.Id(resource);
    return text;
}

}  // namespace
}  // namespace mgb_text

void BuildText(PackageWriter& w) {
    using namespace mgb_text;
    w.SetStringTable("T_TEXT");
    w.AddString("Title", "Title");
    w.AddString("Back", "Back");
    w.AddString("Greeting", "Zo\xC3\xAB \xF0\x9F\x98\x80");
    w.AddFontRequest("Sans16", "fonts/sans16.mft");
    w.AddFontFamily("F_SANS").font = "Sans16";

    Area& page = w.AddArea("P_TEXT", "Page");
    page.frameRate = 10;
    page.box[1] = 640, page.box[3] = 480;

    // The left column: the four horizontal alignments, then vertical ones.
    AddText(w, page, "left", "LEFT aligned", 20, 300, 20, 44).alignX = kLeft;
    AddText(w, page, "center", "CENTER aligned", 20, 300, 52, 76).alignX = kCenter;
    AddText(w, page, "right", "RIGHT aligned", 20, 300, 84, 108).alignX = kRight;
    Element& justify = AddText(w, page, "justify",
                               "JUSTIFY: every wrapped line of this text reaches both edges of its box, "
                               "and the last line stays as it is.",
                               20, 300, 116, 200);
    justify.alignX = kJustify, justify.wrap = true;
    Element& middle = AddText(w, page, "middle", "Centred both ways", 20, 300, 208, 256);
    middle.alignX = kCenter, middle.alignY = kMiddle;
    Element& bottom = AddText(w, page, "bottom", "Bottom right", 20, 300, 264, 312);
    bottom.alignX = kRight, bottom.alignY = kBottom;
    // The shadow: 2 pixels right and down, black, over a grey panel.
    AddPanel(w, page, "shadowed", 20, 300, 320, 344, 0xFF909090u);
    State& shadow = StateOf(AddText(w, page, "shadowed", "A shadowed text", 20, 300, 320, 344, false));
    shadow.shadow[0] = 2, shadow.shadow[1] = 2, shadow.shadowColour = 0xFF000000u;
    State& spaced = StateOf(AddText(w, page, "tracking and leading", "Tracking and\nleading", 20, 300, 352, 420));
    spaced.tracking = 250, spaced.leading = 32;

    // The right column: wrap, clip, ellipsis, the string table, auto-size and a scrolled text.
    AddText(w, page, "wrapped", "Wrapped: a long line is broken at the spaces so that it fits the width of its box.",
            340, 620, 20, 100)
        .wrap = true;
    AddText(w, page, "clipped", "Clipped: line one\nline two\nline three is cut\nline four", 340, 620, 108, 150)
        .clip = true;
    AddText(w, page, "ellipsis", "Ellipsis: this line is far too long for its box", 340, 560, 158, 182).ellipsis =
        true;
    FromTable(w, AddText(w, page, "back", "", 340, 620, 190, 214), "Back");
    FromTable(w, AddText(w, page, "greeting", "", 340, 620, 222, 246), "Greeting");
    // Auto-sized: a 10 x 10 box centred on x 480 that grows around its centre to the title once the
    // string is resolved. Clipped too, so that it shows only when fitted: a line taller than its
    // box is not drawn.
    Element& title = FromTable(w, AddText(w, page, "title", "", 475, 485, 262, 272, false), "Title");
    title.alignX = kCenter, title.autoSize = true, title.clip = true;
    // The same with its own string: fitted as the package loads.
    Element& own = AddText(w, page, "own title", "Own", 475, 485, 372, 382, false);
    own.alignX = kCenter, own.autoSize = true, own.clip = true;
    Element& scrolled = AddText(w, page, "scrolled", "Scrolled line 1\nScrolled line 2\nScrolled line 3\nScrolled line 4",
                                340, 620, 300, 340);
    scrolled.clip = true;
    StateOf(scrolled).absoluteOffsetY = 20;  // a line up: lines 2 and 3 show
}

}  // namespace menuwriter
