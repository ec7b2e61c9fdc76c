#include "tools/lib/menu/mgb_editbox.h"

#include <iterator>
#include <string>

#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_editbox {
namespace {

constexpr int16_t kFieldWidth = 160, kFieldHeight = 40;

// 0xAABBGGRR per focus state: enabled, pressed, disabled, selected, over, over and selected.
constexpr uint32_t kFieldColours[6] = {0xFF604830u, 0xFF2020A0u, 0xFF505050u, 0xFF906830u, 0xFF407040u, 0xFFA07840u};

State& StateOf(Element& element) { return element.keyframes.front().state; }

void Box(State& state, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    state.rect[0] = left, state.rect[1] = right, state.rect[2] = top, state.rect[3] = bottom;
}

// The field: one colour per state stretch of ten frames, and the text that shows the box's window.
void AddField(PackageWriter& w) {
    Area& field = AddStateLook(w, "FIELD", "FIELD_FACE", "Button", kFieldWidth, kFieldHeight,
                               {std::begin(kFieldColours), std::end(kFieldColours)}, 0xFFF0F0F0u, 2);
    Element& text = w.AddElement(field, "FIELD_TEXT", "Text");
    text.family = {true, w.Id("F_SANS"), ""};
    State& state = StateOf(text);
    Box(state, 8, kFieldWidth - 8, 10, 30);
    state.height = 16;
    state.leading = 20;
}

// The cursor (sized by its content, so not moved by a box): a bar from a line (16 pixels) above
// the insert point's foot to 2 below it, shown for frames 0 to 4
// and hidden for 5 to 9; frame 10 goes back to 0.
void AddCaret(PackageWriter& w, const std::string& name) {
    const uint32_t self = w.Id("editbox");
    Area& caret = w.AddArea(name, "Area");
    caret.frameRate = 10;
    Element& bar = w.AddElement(caret, name + " BAR", "RectShape");
    bar.keyframes.clear();
    const uint32_t looks[3] = {0xFFFFFFFFu, 0x00FFFFFFu, 0xFFFFFFFFu};
    for (int i = 0; i < 3; ++i) {
        bar.keyframes.emplace_back();
        Keyframe& keyframe = bar.keyframes.back();
        keyframe.frame = 5 * i;
        keyframe.state.flags = 0xFFFFFFFFu;
        Box(keyframe.state, 0, 2, -16, 2);
        for (uint32_t& corner : keyframe.state.corners) corner = looks[i];
    }
    Keyframe& last = bar.keyframes.back();
    last.caller.hasExecuter = true;
    last.caller.executer.kind = "ActionExecuter";
    Action& loop = w.AddAction(last.caller.executer, "blink again", "GotoFrameIndex");
    w.AddItem(loop.data, "Area", UserItem::FULL_LINK).link = {{self, w.Id(name)}, "Area"};
    w.AddItem(loop.data, "Frame", UserItem::INT).i = 0;
}

// A box with a cursor area of its own: a box advances its cursor on every tick, selected or not.
Element& AddBox(PackageWriter& w, Area& page, const std::string& name, int16_t x, int16_t y) {
    const uint32_t self = w.Id("editbox");
    Element& box = w.AddElement(page, name, "EditBox");
    box.textLimit = 8;
    box.field = {true, "NoTimingStrategy", self, true, w.Id("FIELD"), false};
    AddCaret(w, "CARET_" + name);
    box.cursor = {true, "TickTimingStrategy", self, true, w.Id("CARET_" + name), false};
    StateOf(box).position[0] = x, StateOf(box).position[1] = y;
    return box;
}

}  // namespace
}  // namespace mgb_editbox

void BuildEditBox(PackageWriter& w) {
    using namespace mgb_editbox;
    w.AddFontRequest("Sans16", "fonts/sans16.mft");
    w.AddFontFamily("F_SANS").font = "Sans16";
    AddField(w);

    Area& page = w.AddArea("P_EDIT", "Page");
    page.frameRate = 10;
    page.box[1] = 640, page.box[3] = 480;
    page.singleGlobalSelection = true;
    page.defaultElements = {{255, w.Id("EDIT")}};
    Element& edit = AddBox(w, page, "EDIT", 240, 140);
    Element& pass = AddBox(w, page, "PASS", 240, 220);
    pass.hasPassword = true;
    pass.password = '*';
    edit.neighbours.push_back({255, 1, w.Id("PASS")});
    pass.neighbours.push_back({255, 0, w.Id("EDIT")});

    Element& typed = w.AddElement(page, "TYPED", "Text");
    typed.text = "Name above, password below";
    typed.family = {true, w.Id("F_SANS"), ""};
    State& state = StateOf(typed);
    Box(state, 160, 480, 300, 324);
    state.height = 16;
    state.leading = 20;
}

}  // namespace menuwriter
