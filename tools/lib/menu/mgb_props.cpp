/*
 * Builds one page of shapes and images, then attaches post-loading actions that alter some of
 * them. The helpers add an element or an action to the page and fill in what is common; BuildProps
 * supplies names, positions and values. Elements and actions are tied by name alone, so a renamed
 * element needs the same change in its SetProperty call.
 */
#include "tools/lib/menu/mgb_props.h"

#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_props {
namespace {

constexpr uint32_t EVENT_POST_LOADING = 0;

// The element must already have a keyframe, because front() on an empty container is undefined.
State& StateOf(Element& element) { return element.keyframes.front().state; }

void Box(State& state, int16_t left, int16_t top, int16_t width, int16_t height) {
    // The order is left, right, top, bottom: an image at 40, 200 sized 180 x 90 gives 40, 220,
    // 200, 290.
    state.rect[0] = left, state.rect[1] = static_cast<int16_t>(left + width);
    state.rect[2] = top, state.rect[3] = static_cast<int16_t>(top + height);
}

void AddShape(PackageWriter& w, Area& page, const std::string& name, int16_t left) {
    Element& shape = w.AddElement(page, name, "RectShape");
    State& state = StateOf(shape);
    Box(state, left, 40, 120, 80);
    for (uint32_t& corner : state.corners) corner = 0xFF30A0F0u;  // 0xAABBGGRR: orange
    state.outlineColour = 0xFFFFFFFFu;
    state.outlineWeight = 6;
}

void AddImage(PackageWriter& w, Area& page, const std::string& name, int16_t left) {
    Element& image = w.AddElement(page, name, "Image");
    image.material = {true, w.Id("picture"), ""};
    image.addressing[0] = image.addressing[1] = 2;  // Clamp
    State& state = StateOf(image);
    Box(state, left, 200, 180, 90);
    // Past one tile the addressing mode decides what is drawn, so the three images can differ.
    state.tiling[0] = 2.5f;
}

// On post loading: the element's property set to the value.
Action& SetProperty(PackageWriter& w, Area& page, const std::string& name, const std::string& element,
                    const std::string& property) {
    // The action comes back without its "Value" item; the caller adds it as an int or a bool to
    // suit the property.
    Action& action = OnPage(w, page, {EVENT_POST_LOADING}, name, "SetProperty");
    ElementParam(w, action, "Target", "props", "P_PROPS", element);
    w.AddItem(action.data, "Property", UserItem::STRING).text = property;
    return action;
}

}  // namespace
}  // namespace mgb_props

void BuildProps(PackageWriter& w) {
    using namespace mgb_props;
    w.AddMaterial("picture", "textures/gallery/picture.tga");
    Area& page = w.AddArea("P_PROPS", "Page");
    page.box[1] = 640, page.box[3] = 480;
    AddShape(w, page, "as written", 40);
    AddShape(w, page, "outlined", 200);
    AddShape(w, page, "outline only", 360);
    // No action targets this image, so it keeps the written mode for comparison.
    AddImage(w, page, "clamped", 40);
    AddImage(w, page, "wrapped", 240);
    AddImage(w, page, "mirrored", 440);
    IntParam(w, SetProperty(w, page, "shape addressed", "as written", "ADDRESSING_MODE_U"), "Value", 0);
    BoolParam(w, SetProperty(w, page, "outline", "outlined", "OUTLINE_FLAG"), "Value", true);
    BoolParam(w, SetProperty(w, page, "outline alone", "outline only", "OUTLINE_FLAG"), "Value", true);
    BoolParam(w, SetProperty(w, page, "no fill", "outline only", "FILLED_FLAG"), "Value", false);
    IntParam(w, SetProperty(w, page, "wrap", "wrapped", "ADDRESSING_MODE_U"), "Value", 0);
    IntParam(w, SetProperty(w, page, "mirror", "mirrored", "ADDRESSING_MODE_U"), "Value", 1);
}

}  // namespace menuwriter
