#include "tools/lib/menu/mgb_common.h"

#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

const char* const kEmptyFrontEndPackages[3] = {"Profile", "NewClient", "Credits"};

namespace {

constexpr int16_t kButtonLeft = 220, kButtonTop = 240, kButtonWidth = 200, kButtonHeight = 48;
// 0xAABBGGRR: enabled, pressed, disabled, selected, over, over and selected.
constexpr uint32_t kButtonColours[6] = {0xFFB06A2Cu, 0xFF6A3A14u, 0xFF707070u, 0xFFD89048u, 0xFFE0A050u, 0xFFF0B860u};

void AddButtonLook(PackageWriter& w) {
    Area& look = w.AddArea("B_START", "Button");
    look.frameRate = 10;
    look.box[1] = kButtonWidth, look.box[3] = kButtonHeight;
    for (int i = 0; i < 6; ++i) look.stateFrames[static_cast<size_t>(i)] = 10 * i;
    Element& face = w.AddElement(look, "B_START face", "RectShape");
    face.keyframes.clear();
    for (int i = 0; i < 6; ++i) {
        face.keyframes.emplace_back();
        Keyframe& keyframe = face.keyframes.back();
        keyframe.frame = 10 * i;
        State& state = keyframe.state;
        state.flags = 0xFFFFFFFFu;
        state.rect[1] = kButtonWidth, state.rect[3] = kButtonHeight;
        for (uint32_t& corner : state.corners) corner = kButtonColours[i];
        state.outlineColour = 0xFFFFFFFFu;
        state.outlineWeight = 2;
    }
}

Element& AddText(PackageWriter& w, Area& page, const std::string& name, const std::string& text,
                 const std::string& family, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    Element& element = w.AddElement(page, name, "Text");
    element.text = text;
    element.family = {true, w.Id(family), ""};
    element.alignX = 1;
    element.alignY = 1;
    State& state = element.keyframes[0].state;
    state.rect[0] = left, state.rect[1] = right, state.rect[2] = top, state.rect[3] = bottom;
    return element;
}

}  // namespace

void BuildCommon(PackageWriter& w) {
    const uint32_t self = w.Id("Common");
    // One font: each font page takes a megabyte of the menu block as it loads.
    w.AddFontRequest("SansBold32", "../fonts/sansbold32.mft");
    w.AddFontFamily("title").font = "SansBold32";
    AddButtonLook(w);

    Area& page = w.AddArea("STARTPAGE", "Page");
    page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
    page.singleGlobalSelection = true;
    page.defaultElements = {{255, w.Id("BStart")}};
    AddText(w, page, "Title", "fitcoach", "title", 120, 520, 80, 160);
    Element& button = w.AddElement(page, "BStart", "ButtonInstance");
    button.link = {true, "NoTimingStrategy", self, true, w.Id("B_START"), false};
    button.keyframes[0].state.position[0] = kButtonLeft, button.keyframes[0].state.position[1] = kButtonTop;
    AddText(w, page, "BStart label", "Start", "title", kButtonLeft, kButtonLeft + kButtonWidth, kButtonTop,
            kButtonTop + kButtonHeight);

    w.SetGenericTable("Common");
    w.AddGenericObject("STARTPAGE", {{self, w.Id("STARTPAGE")}, "Page"});
}

}  // namespace menuwriter
