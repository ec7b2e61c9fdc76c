/*
 * Builds a two-page menu through calls on a PackageWriter: the font and the two looks first, then
 * the main page, then the page its button pushes. Buttons, check box and radio buttons are
 * instances that point at a look by id. Ids are computed from names, so an element can name a
 * neighbour or page that is added further down. Nothing is encoded here; the writer checks the
 * links to this package's areas when it writes the file.
 */
#include "tools/lib/menu/mgb_road.h"

#include <iterator>
#include <string>
#include <vector>

#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_road {
namespace {

constexpr int16_t kButtonWidth = 200, kButtonHeight = 40, kCheckSize = 32;

// 0xAABBGGRR: white, red, grey, yellow, green, blue for enabled, pressed, disabled, selected, over,
// over and selected.
constexpr uint32_t kStateColours[6] = {0xFFF0F0F0u, 0xFF2020E0u, 0xFF707070u, 0xFF20E0E0u, 0xFF20C020u, 0xFFE08020u};

// A look area whose one rectangle takes a colour per state; the checked six are darker than the
// unchecked six.
void AddShadedLook(PackageWriter& w, const std::string& name, const std::string& kind, int states, int16_t width,
                   int16_t height) {
    // From the seventh state on, the shift and the mask halve blue, green and red and the alpha is
    // put back: 0xFFF0F0F0 becomes 0xFF787878. The mask drops the bit that each channel would
    // otherwise pass down to its neighbour.
    std::vector<uint32_t> shades;
    for (int i = 0; i < states; ++i) {
        const uint32_t colour = kStateColours[i % 6];
        shades.push_back(i < 6 ? colour : (colour & 0xFF000000u) | ((colour >> 1) & 0x007F7F7Fu));
    }
    // The number of shades must fit the state frames that AddArea gives the kind: 6 for "Button",
    // 12 for "CheckBox".
    AddStateLook(w, name, name + " face", kind, width, height, shades, 0xFF000000u, 2);
}

Element& AddInstance(PackageWriter& w, Area& page, const std::string& name, const std::string& widget,
                     const std::string& look, int16_t x, int16_t y) {
    Element& element = w.AddElement(page, name, widget);
    element.link = {true, "NoTimingStrategy", w.Id("road"), true, w.Id(look), false};
    element.keyframes[0].state.position[0] = x, element.keyframes[0].state.position[1] = y;
    return element;
}

// Going by the positions below, direction 0 leads up, 1 down, 2 left and 3 right; 255 stands for
// any controller. A link is one way, so a pair of neighbours needs two calls.
void Link(Element& from, uint8_t direction, uint32_t to) { from.neighbours.push_back({255, direction, to}); }

}  // namespace
}  // namespace mgb_road

void BuildRoad(PackageWriter& w) {
    using namespace mgb_road;
    const uint32_t self = w.Id("road");
    w.AddFontRequest("Sans16", "fonts/sans16.mft");
    w.AddFontFamily("road body").font = "Sans16";
    AddShadedLook(w, "B_STD", "Button", 6, kButtonWidth, kButtonHeight);
    AddShadedLook(w, "C_STD", "CheckBox", 12, kCheckSize, kCheckSize);

    Area& main = w.AddArea("P_MAIN", "Page");
    main.box[0] = 100, main.box[1] = 540, main.box[2] = 60, main.box[3] = 420;
    main.singleGlobalSelection = true;
    main.defaultElements = {{255, w.Id("NEXT")}};
    Element& next = AddInstance(w, main, "NEXT", "ButtonInstance", "B_STD", 220, 120);
    Element& other = AddInstance(w, main, "OTHER", "ButtonInstance", "B_STD", 220, 200);
    Link(next, 1, w.Id("OTHER"));
    Link(other, 0, w.Id("NEXT"));
    // The second page is pushed on top and this one stays beneath it, so "BACK" needs just a pop
    // to return here.
    Action& push = OnActivate(w, next, "push second", "PushPage");
    w.AddItem(push.data, "page", UserItem::FULL_LINK).link = {{self, w.Id("P_SECOND")}, "Page"};
    w.AddItem(push.data, "top level", UserItem::BOOL).i = 0;
    w.AddItem(push.data, "priority", UserItem::INT).i = 0;
    w.AddItem(push.data, "select defaults", UserItem::BOOL).i = 1;
    Element& title = w.AddElement(main, "TITLE", "Text");
    title.text = "road";
    title.family = {true, w.Id("road body"), ""};
    State& titleState = title.keyframes[0].state;
    titleState.rect[0] = 220, titleState.rect[1] = 420, titleState.rect[2] = 300, titleState.rect[3] = 320;

    Area& second = w.AddArea("P_SECOND", "Page");
    second.box[0] = 100, second.box[1] = 540, second.box[2] = 60, second.box[3] = 420;
    second.singleGlobalSelection = true;
    second.defaultElements = {{255, w.Id("BACK")}};
    // A backdrop over the whole page hides the page beneath.
    Element& backdrop = w.AddElement(second, "BACKDROP", "RectShape");
    State& backdropState = backdrop.keyframes[0].state;
    backdropState.rect[0] = 100, backdropState.rect[1] = 540, backdropState.rect[2] = 60, backdropState.rect[3] = 420;
    // The alpha byte is 0xFF, since a translucent backdrop would let the first page show through.
    for (uint32_t& corner : backdropState.corners) corner = 0xFF503020u;
    Element& back = AddInstance(w, second, "BACK", "ButtonInstance", "B_STD", 220, 100);
    Action& pop = OnActivate(w, back, "pop", "PopPage");
    w.AddItem(pop.data, "priority", UserItem::INT).i = 0;
    Element& check = AddInstance(w, second, "CHECK", "CheckBoxInstance", "C_STD", 220, 180);
    Link(back, 1, w.Id("CHECK"));
    Link(check, 0, w.Id("BACK"));
    const char* radios[3] = {"RADIO1", "RADIO2", "RADIO3"};
    // The radio buttons stand at x 220, 280 and 340. The row does not wrap around: the first has
    // no left neighbour and the last no right one, while up leads from each of the three to the
    // check box.
    for (int i = 0; i < 3; ++i) {
        Element& radio = AddInstance(w, second, radios[i], "RadioButtonInstance", "C_STD",
                                     static_cast<int16_t>(220 + 60 * i), 260);
        Link(radio, 0, w.Id("CHECK"));
        if (i > 0) Link(radio, 2, w.Id(radios[i - 1]));
        if (i < 2) Link(radio, 3, w.Id(radios[i + 1]));
    }
    Link(check, 1, w.Id("RADIO1"));
}

}  // namespace menuwriter
