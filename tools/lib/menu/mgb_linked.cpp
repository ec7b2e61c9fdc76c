// The two demo packages that share: "shared" holds materials, a font and its family, areas and a
// string table; "linked" shows them from its own page through references to "shared.mgb" and
// area links to the package id of "shared". Loaded after "shared.mgb" every reference resolves;
// loaded alone, each one counts as unresolved and the package still loads.
#include "tools/lib/menu/mgb_linked.h"

namespace menuwriter {

void BuildShared(PackageWriter& w) {
    w.AddMaterial("stone", "textures/every.tga").tilingX = 2;
    w.AddMaterial("wood", "");
    w.AddFontRequest("Sans16", "fonts/sans16.mft");
    w.AddFontFamily("shared body").font = "Sans16";
    w.SetStringTable("shared words");
    w.AddString("ok", "OK");

    Area& look = w.AddArea("shared button", "Button");
    look.stateFrames = {0, 10, 20, 30, 40, 50};
    Element& face = w.AddElement(look, "face", "Image");
    face.material = {true, w.Id("stone"), ""};
    face.keyframes[0].state.rect[1] = 120, face.keyframes[0].state.rect[3] = 40;

    Area& frame = w.AddArea("shared frame", "Area");
    frame.box[1] = 200, frame.box[3] = 60;
    Element& caption = w.AddElement(frame, "caption", "Text");
    caption.fromTable = true, caption.table = w.Id("shared words"), caption.resource = w.Id("ok");
    caption.family = {true, w.Id("shared body"), ""};
    caption.keyframes[0].state.rect[1] = 200, caption.keyframes[0].state.rect[3] = 20;
}

void BuildLinked(PackageWriter& w) {
    const std::string shared = "shared.mgb";
    const uint32_t sharedId = w.Id("shared");
    // A family of its own over the font of "shared".
    FontFamily& family = w.AddFontFamily("linked body");
    family.font = "Sans16", family.package = shared;

    Area& page = w.AddArea("linked page", "Page");
    page.defaultElements = {{255, w.Id("ok")}};
    Element& ok = w.AddElement(page, "ok", "ButtonInstance");
    ok.link = {true, "NoTimingStrategy", sharedId, true, w.Id("shared button"), false};
    ok.keyframes[0].state.position[0] = 40, ok.keyframes[0].state.position[1] = 200;
    Element& frame = w.AddElement(page, "frame", "AreaInstance");
    frame.link = {true, "TickTimingStrategy", sharedId, true, w.Id("shared frame"), false};
    frame.material = {true, w.Id("wood"), shared};
    Element& stone = w.AddElement(page, "stone", "Image");
    stone.material = {true, w.Id("stone"), shared};
    stone.keyframes[0].state.rect[1] = 64, stone.keyframes[0].state.rect[3] = 64;
    Element& title = w.AddElement(page, "title", "Text");
    title.fromTable = true, title.table = w.Id("shared words"), title.resource = w.Id("ok");
    title.family = {true, w.Id("shared body"), shared};
    title.keyframes[0].state.rect[1] = 200, title.keyframes[0].state.rect[3] = 20;
    Element& note = w.AddElement(page, "note", "Text");
    note.text = "linked";
    note.family = {true, w.Id("linked body"), ""};
    note.keyframes[0].state.rect[1] = 200, note.keyframes[0].state.rect[3] = 20;
}

}  // namespace menuwriter
