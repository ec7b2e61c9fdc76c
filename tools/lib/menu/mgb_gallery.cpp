/*
 * Fills a PackageWriter with the materials, one animated template area and the single page of the
 * "gallery" package. BuildGallery registers the materials, builds the template, then lays out the
 * page through small helpers, several of which hand back the new element for the caller to adjust.
 * Elements refer to materials and areas by the id of a name, so a name must be spelt here as it
 * was registered.
 */
#include "tools/lib/menu/mgb_gallery.h"

#include <utility>

#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_gallery {
namespace {

constexpr int32_t kClamp = 2, kWrap = 0, kMirror = 1;
constexpr uint32_t kAllFlags = 0xFFFFFFFFu;

// Needs an element that already has a keyframe, as front() of an empty list is undefined; the
// helpers call it straight after AddElement and rely on that first keyframe.
State& StateOf(Element& element) { return element.keyframes.front().state; }

// The order is left, right, top, bottom, not left, top, right, bottom; a mix-up still compiles.
void Box(State& state, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    state.rect[0] = left, state.rect[1] = right, state.rect[2] = top, state.rect[3] = bottom;
}

// Clamps both directions, so a caller that tiles the image must change the addressing as well as
// the tiling.
Element& AddImage(PackageWriter& w, Area& page, const std::string& name, const std::string& material, int16_t left,
                  int16_t right, int16_t top, int16_t bottom) {
    Element& image = w.AddElement(page, name, "Image");
    image.material = {true, w.Id(material), ""};
    image.addressing[0] = image.addressing[1] = kClamp;
    Box(StateOf(image), left, right, top, bottom);
    return image;
}

// The outline's colour and weight are set for every shape, but the caller decides whether it is
// outlined.
Element& AddShape(PackageWriter& w, Area& page, const std::string& name, int16_t left, int16_t top) {
    Element& shape = w.AddElement(page, name, "RectShape");
    State& state = StateOf(shape);
    Box(state, left, static_cast<int16_t>(left + 80), top, static_cast<int16_t>(top + 60));
    for (uint32_t& corner : state.corners) corner = 0xFF30A0F0u;  // 0xAABBGGRR: orange
    state.outlineColour = 0xFFFFFFFFu;
    state.outlineWeight = 3;
    return shape;
}

void AddWindow(PackageWriter& w, Area& page) {
    Element& window = w.AddElement(page, "window", "Window");
    Box(StateOf(window), 420, 620, 280, 380);
    // The index is the section: 0 is the fill, 1 to 4 are the corners, 5 and 8 the across edges, 6
    // and 7 the down edges.
    const char* materials[9] = {"window fill", "window corner", "window corner", "window corner", "window corner",
                                "window across", "window down", "window down", "window across"};
    for (int i = 0; i < 9; ++i) window.sections[i].material = {true, w.Id(materials[i]), ""};
    window.sections[0].stretch = 1;  // the fill tiled
    window.singleCorner = true;      // one corner picture mirrored into all four
    // Sections 8 and 7 reuse the pictures of 5 and 6, mirrored, so two edge pictures serve four
    // sides.
    window.sections[8].flipV = true, window.sections[7].flipH = true;
}

// A 100 x 40 strip in which a square runs from the left to the right and turns from red to blue
// in one second (ten frames of 100 ms).
void AddSpinner(PackageWriter& w) {
    Area& spinner = w.AddArea("A_SPINNER", "Area");
    spinner.frameRate = 10;
    spinner.box[0] = 0, spinner.box[1] = 100, spinner.box[2] = 0, spinner.box[3] = 40;
    Element& track = w.AddElement(spinner, "track", "RectShape");
    Box(StateOf(track), 0, 100, 0, 40);
    for (uint32_t& corner : StateOf(track).corners) corner = 0xFF404040u;
    Element& square = w.AddElement(spinner, "square", "RectShape");
    Box(StateOf(square), 0, 40, 0, 40);
    for (uint32_t& corner : StateOf(square).corners) corner = 0xFF0000FFu;
    square.keyframes.emplace_back();
    // Taken after emplace_back, which may move the keyframes and would leave an earlier reference
    // dangling.
    Keyframe& end = square.keyframes.back();
    end.frame = 10;
    end.interpolation = 1;  // linear from the keyframe before
    end.state.flags = kAllFlags;
    // Both edges move by 60, so the square stays 40 wide: at frame 5 it spans 30 to 70.
    Box(end.state, 60, 100, 0, 40);
    for (uint32_t& corner : end.state.corners) corner = 0xFFFF0000u;
}

// SELF is the id of the package that holds "A_SPINNER", here the gallery's own.
void AddInstances(PackageWriter& w, Area& page, uint32_t self) {
    Element& plain = w.AddElement(page, "spinner synchronised", "AreaInstance");
    plain.link = {true, "SyncTimingStrategy", self, true, w.Id("A_SPINNER"), false};
    StateOf(plain).position[0] = 160, StateOf(plain).position[1] = 380;
    Element& ahead = w.AddElement(page, "spinner ahead", "AutonomousAreaInstance");
    ahead.link = {true, "TickTimingStrategy", self, true, w.Id("A_SPINNER"), false};
    ahead.indexOffset = 5;  // frames of 100 ms: half a second ahead
    StateOf(ahead).position[0] = 160, StateOf(ahead).position[1] = 430;
}

}  // namespace
}  // namespace mgb_gallery

void BuildGallery(PackageWriter& w) {
    using namespace mgb_gallery;
    const uint32_t self = w.Id("gallery");
    w.AddMaterial("picture", "textures/gallery/picture.tga");
    w.AddMaterial("checker", "textures/gallery/checker.tga");
    w.AddMaterial("white", "textures/gallery/white.tga");
    // A second material over the same texture, so that its tiling leaves the whole "picture"
    // untouched.
    Material& quarter = w.AddMaterial("picture quarter", "textures/gallery/picture.tga");
    quarter.tilingX = 0.25f, quarter.tilingY = 0.5f;  // 64 x 64 pixels of the picture's top left
    w.AddMaterial("window corner", "textures/gallery/corner.tga");
    w.AddMaterial("window across", "textures/gallery/across.tga");
    w.AddMaterial("window down", "textures/gallery/down.tga");
    w.AddMaterial("window fill", "textures/gallery/fill.tga");
    AddSpinner(w);

    Area& page = w.AddArea("P_GALLERY", "Page");
    page.frameRate = 10;
    page.box[1] = 640, page.box[3] = 480;
    AddImage(w, page, "picture", "picture", 20, 276, 20, 148);
    Element& checker = AddImage(w, page, "checker twice", "checker", 300, 428, 20, 148);
    // Replaces AddImage's clamping, under which the tiling below would smear the edge pixels
    // instead of repeating the 64 pixel checker.
    checker.addressing[0] = checker.addressing[1] = kWrap;
    StateOf(checker).tiling[0] = StateOf(checker).tiling[1] = 2;
    StateOf(AddImage(w, page, "flipped", "picture", 452, 612, 20, 100)).flipH = true;
    State& shadowed = StateOf(AddImage(w, page, "shadowed", "picture", 20, 148, 170, 234));
    shadowed.shadow[0] = 8, shadowed.shadow[1] = 8, shadowed.shadowColour = 0xA0000000u;
    // The box is 10 by 10 but the material covers 64 by 64 pixels, so the two sizes are easy to
    // tell apart.
    State& actual = StateOf(AddImage(w, page, "actual size", "picture quarter", 180, 190, 170, 180));
    actual.actualSize = true;
    State& tinted = StateOf(AddImage(w, page, "corner colours", "white", 270, 400, 170, 250));
    tinted.corners[0] = 0xFF0000FFu, tinted.corners[1] = 0xFF00FF00u, tinted.corners[2] = 0xFFFF0000u;

    // The picture tiled two and a half times across, once per addressing mode.
    const std::pair<const char*, int32_t> modes[] = {{"wrapped", kWrap}, {"mirrored", kMirror}, {"clamped", kClamp}};
    for (int i = 0; i < 3; ++i) {
        // The tops are 112, 158 and 204, with 8 pixels between the strips; at 200 pixels wide and
        // 2.5 tiles, one copy is 80 pixels across.
        const int16_t top = static_cast<int16_t>(112 + 46 * i);
        Element& tiled = AddImage(w, page, modes[i].first, "picture", 430, 630, top, static_cast<int16_t>(top + 38));
        tiled.addressing[0] = modes[i].second;
        StateOf(tiled).tiling[0] = 2.5f;
    }

    AddShape(w, page, "filled", 20, 280).outlined = false;
    Element& outlined = AddShape(w, page, "outlined", 120, 280);
    outlined.outlined = true, outlined.filled = false;
    AddShape(w, page, "filled and outlined", 220, 280).outlined = true;
    State& shadow = StateOf(AddShape(w, page, "shadowed shape", 320, 280));
    shadow.shadow[0] = 6, shadow.shadow[1] = 6, shadow.shadowColour = 0xC0000000u;
    AddWindow(w, page);
    // The stone of "shared.mgb" (its checker tiled twice across): drawn when that package is loaded
    // first, nothing otherwise.
    AddImage(w, page, "shared stone", "stone", 20, 140, 380, 460).material.package = "shared.mgb";
    AddInstances(w, page, self);
}

}  // namespace menuwriter
