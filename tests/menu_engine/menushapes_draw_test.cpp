// Images, rectangle shapes and windows drawn into the quad recorder: texture coordinates, shadows,
// actual size, material overrides, fill and outline bands, the window's guides, tiles and colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/core/displaystack.h"
#include "menu_engine/document/material.h"
#include "menu_engine/states/interpolator.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_quads.h"

namespace menutest {
namespace {

using namespace sorvo;

// Adds nothing to QuadTest beyond the suite name. The tests build a widget, draw it, then call
// Take for the recorded quads. Tests that loop over rows rely on Take returning only what was
// drawn since the previous Take.
class MenuShapes : public QuadTest {};

// Arguments follow Rect2D's order of left, right, top, bottom, not the corner-by-corner order. A
// state that is not handed to a widget has to be deleted by the test, as the interpolation test
// does with its keyframes.
ImageState* ImageBox(short left, short right, short top, short bottom) {
    auto* state = new ImageState;
    state->SetRect(Rect2D<short>(left, right, top, bottom));
    return state;
}

// ---- images ----

TEST_F(MenuShapes, ImageMapsTheMaterialRegionThroughOffsetTilingAndFlips) {
    // With region start rx and width rw, s1 = rx + offsetX * rw and s2 = s1 + tilingX * rw. An
    // offset of a half gives 0.25 + 0.5 * 0.5 = 0.5 and an end at 1.0; tiling 2 gives 0.25 + 2 *
    // 0.5 = 1.25. A flip swaps the two ends after that.
    struct Row {
        const char* name;
        float offsetX, tilingX, tilingY;
        bool flipH, flipV;
        float s1, s2, t1, t2;  // corner 0 (s1, t1), corner 2 (s2, t2)
    };
    // The material shows the middle half of the texture across: rx 0.25, rw 0.5.
    const Row rows[] = {
        {"the region once", 0.0f, 1.0f, 1.0f, false, false, 0.25f, 0.75f, 0.0f, 1.0f},
        {"tiling 2 maps it twice", 0.0f, 2.0f, 1.0f, false, false, 0.25f, 1.25f, 0.0f, 1.0f},
        {"offset a half shifts by a half region", 0.5f, 1.0f, 1.0f, false, false, 0.5f, 1.0f, 0.0f, 1.0f},
        {"a horizontal flip runs from rx + rw to rx", 0.0f, 1.0f, 1.0f, true, false, 0.75f, 0.25f, 0.0f, 1.0f},
        {"a vertical flip runs t from the bottom", 0.0f, 1.0f, 0.5f, false, true, 0.25f, 0.75f, 0.5f, 0.0f},
    };
    // The region is x, y, width, height in fractions of the texture, so it starts a quarter of the
    // way across and covers half the width and the full height.
    Material* material = MakeMaterial("256x128", {0.25f, 0.0f, 0.5f, 1.0f});
    for (const Row& row : rows) {
        ImageState* state = ImageBox(10, 110, 20, 70);
        state->SetOffsetX(row.offsetX);
        state->SetTilingX(row.tilingX);
        state->SetTilingY(row.tilingY);
        state->SetFlipHorizontal(row.flipH);
        state->SetFlipVertical(row.flipV);
        auto* image = Make<Image>(state);
        image->SetMaterial(material);
        image->Draw();
        const std::vector<Quad> quads = Take();
        // An ASSERT rather than an EXPECT, because quads[0] is read next and does not exist if
        // nothing was drawn.
        ASSERT_EQ(quads.size(), 1u) << row.name;
        const Quad& q = quads[0];
        EXPECT_EQ(q.type, Image::Type);
        EXPECT_EQ(q.material, material);
        EXPECT_EQ((std::vector<float>{q.x[0], q.y[0], q.x[2], q.y[2]}), (std::vector<float>{10, 20, 110, 70})) << row.name;
        // Corners run clockwise from the top left: 0 and 1 share the top t1, 2 and 3 the bottom
        // t2, while 0 and 3 share s1. Comparing all four catches a flip that swaps only one pair.
        EXPECT_EQ((std::vector<float>{q.u[0], q.v[0], q.u[1], q.v[1], q.u[2], q.v[2], q.u[3], q.v[3]}),
                  (std::vector<float>{row.s1, row.t1, row.s2, row.t1, row.s2, row.t2, row.s1, row.t2}))
            << row.name;
        // Holds for the tiling row too, where s2 reaches 1.25: coordinates beyond 1 do not switch
        // the addressing mode by themselves.
        EXPECT_EQ(q.addressingU, ADDRESSING_CLAMP) << row.name;
        EXPECT_EQ(recorder->transforms, 0);
    }
}

TEST_F(MenuShapes, ImageShadowTurnsWithTheRotationAndDrawsInOnlyAlpha) {
    // dx and dy are in screen space after turning. With y pointing down, a turn of 90 degrees
    // takes (x, y) to (-y, x), so (4, 0) becomes (0, 4) and (0, -3) becomes (3, 0).
    struct Row {
        const char* name;
        signed char offsetX, offsetY;
        float rotation;
        size_t quads;
        float dx, dy;  // the shadow's corners against the image's
    };
    // The first row is turned but has no offset, which shows that the shadow depends on the offset
    // alone and not on the rotation or the shadow colour.
    const Row rows[] = {
        {"no offset, no shadow", 0, 0, 90.0f, 1, 0, 0},
        {"(4, 0) unturned", 4, 0, 0.0f, 2, 4, 0},
        {"(4, 0) at 90 degrees is 4 down", 4, 0, 90.0f, 2, 0, 4},
        {"(0, -3) at 90 degrees is 3 right", 0, -3, 90.0f, 2, 3, 0},
    };
    Material* material = MakeMaterial("64x64");
    for (const Row& row : rows) {
        ImageState* state = ImageBox(100, 140, 50, 70);
        state->SetRotation(row.rotation);
        state->SetShadowOffsetX(row.offsetX);
        state->SetShadowOffsetY(row.offsetY);
        state->SetShadowColor(ScreenColor(0x80000000u));
        // Only corner 0 is tinted. The shadow is later expected in one colour at all four corners,
        // so a shadow that picked up the image's corner colours would fail there.
        state->SetColor(0, ScreenColor(0xFF0000FFu));
        auto* image = Make<Image>(state);
        image->SetMaterial(material);
        // Blending and addressing are both set away from what the shadow could have by chance: the
        // shadow must replace the blending mode with its own but keep the image's addressing.
        image->SetBlendingMode(BLENDING_ADD);
        image->SetAddressingMode(ADDRESSING_WRAP, ADDRESSING_MIRROR);
        image->Draw();
        const std::vector<Quad> quads = Take();
        ASSERT_EQ(quads.size(), row.quads) << row.name;
        // The picture comes last so that it covers its shadow; with no shadow the last quad is
        // also the first.
        const Quad& picture = quads.back();
        EXPECT_EQ(picture.blend, BLENDING_ADD) << row.name;
        EXPECT_EQ(picture.color[0], 0xFF0000FFu) << row.name;
        // The row without an offset has a single quad, so there is no shadow to compare.
        if (row.quads < 2) continue;
        const Quad& shadow = quads[0];
        EXPECT_EQ(shadow.blend, BLENDING_ONLY_ALPHA) << row.name;
        EXPECT_EQ(shadow.addressingU, ADDRESSING_WRAP) << row.name;
        EXPECT_EQ(shadow.addressingV, ADDRESSING_MIRROR) << row.name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(shadow.color[i], 0x80000000u) << row.name;
            // Subtracting the picture's corner cancels the turning point, leaving the pure
            // displacement, which has to be the same at all four corners. The tolerance allows for
            // the sine and cosine of 90 degrees not coming out exact in floating point.
            EXPECT_NEAR(shadow.x[i] - picture.x[i], row.dx, 1e-3) << row.name << " corner " << i;
            EXPECT_NEAR(shadow.y[i] - picture.y[i], row.dy, 1e-3) << row.name << " corner " << i;
        }
    }
}

TEST_F(MenuShapes, ActualSizeUsesTheMaterialsPixelSize) {
    // The pixel size is the texture's size times the region's: 256 * 0.5 = 128 across and 128 *
    // 0.25 = 32 down.
    Material* material = MakeMaterial("256x128", {0.0f, 0.0f, 0.5f, 0.25f});
    ImageState* state = ImageBox(10, 20, 30, 40);
    // From here the state's rectangle gives only the top left corner (10, 30). Its right and
    // bottom are replaced by 10 + 128 = 138 and 30 + 32 = 62.
    state->SetActualSize(true);
    auto* image = Make<Image>(state);
    image->SetMaterial(material);
    image->Draw();
    const std::vector<Quad> quads = Take();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ((std::vector<float>{quads[0].Left(), quads[0].Right(), quads[0].Top(), quads[0].Bottom()}),
              (std::vector<float>{10, 138, 30, 62}));
    // Filled with values that match neither expected result, so a call that left the box untouched
    // would be noticed.
    Rect2D<short> box(5, 5, 5, 5);
    // The untransformed box leaves out the position: it starts at 0, 0 and carries only the size,
    // here the material's 128 x 32.
    image->GetUntransformedBoundingBox(box);
    EXPECT_EQ(box, Rect2D<short>(0, 128, 0, 32));
    // With actual size off, the same call goes back to the state's own 10 x 10 rectangle.
    state->SetActualSize(false);
    image->GetUntransformedBoundingBox(box);
    EXPECT_EQ(box, Rect2D<short>(0, 10, 0, 10));
}

TEST_F(MenuShapes, AMaterialSizeBeyondSixteenBitsSaturates) {
    // A damaged package's region tiling times the texture's width: far past any int.
    struct Row {
        // The texture is 256 x 64, so tiling 600 asks for 153600 pixels, which a plain cast to
        // short would wrap to 22528 instead of 32767. Converting 1e30 to an integer is undefined
        // in C++, so the limit has to be applied while the value is still a float. NaN fails every
        // ordinary comparison with a limit and is expected to end as 0.
        float tilingX, tilingY;
        Rect2D<short> box;
    } rows[] = {
        {1e30f, -1e30f, Rect2D<short>(0, 32767, 0, -32768)},
        {600.0f, 2.0f, Rect2D<short>(0, 32767, 0, 128)},
        {std::nanf(""), 0.5f, Rect2D<short>(0, 0, 0, 32)},
    };
    for (const Row& row : rows) {
        // Both directions are checked together: in the NaN row the height must still come out as
        // 64 * 0.5 = 32, unaffected by the bad width.
        Material* material = MakeMaterial("256x64", {0.0f, 0.0f, row.tilingX, row.tilingY});
        ImageState* state = ImageBox(0, 10, 0, 10);
        state->SetActualSize(true);
        auto* image = Make<Image>(state);
        image->SetMaterial(material);
        Rect2D<short> box;
        image->GetUntransformedBoundingBox(box);
        EXPECT_EQ(box, row.box) << row.tilingX;
    }
}

TEST_F(MenuShapes, AnActualSizeKeyframeIsInterpolatedAsTheMaterialsPixelSize) {
    // Created before Interpolate is called and deleted at the end, so that no later test finds
    // this instance still in place.
    Interpolator::CreateSingleton(new Interpolator);
    Material* material = MakeMaterial("256x128", {0.0f, 0.0f, 0.5f, 0.25f});  // 128 x 32
    ImageState* start = ImageBox(10, 20, 30, 40);
    // Only the start keyframe uses actual size, so its stored right edge of 20 must not enter the
    // result: halfway to 210 that would give 115, while the material's edge at 138 gives 174.
    start->SetActualSize(true);
    ImageState* end = ImageBox(110, 210, 30, 70);
    // Every flag bit is set on the end keyframe, so the rectangle is among the interpolated
    // properties whichever bit selects it.
    end->SetInterpolationFlags(0xFFFFFFFFu);
    // The image gets a blank state of its own, because the interpolated result is read back from
    // its current state and not from either keyframe.
    auto* image = Make<Image>(new ImageState);
    image->SetMaterial(material);
    State::TInterpolationInstruction instruction;
    instruction.fRatio = 0.5f;
    instruction.eType = Interpolation::LINEAR;
    instruction.poStartState = start;
    instruction.poEndState = end;
    image->Interpolate(&instruction);
    const Rect2D<short>& box = static_cast<const ImageState*>(image->GetCurrentState())->GetRect();
    // Left (10 + 110) / 2 = 60, right (138 + 210) / 2 = 174, top stays 30, bottom (62 + 70) / 2 =
    // 66.
    EXPECT_EQ(box, Rect2D<short>(60, 174, 30, 66)) << "halfway from 10..138 x 30..62";
    // A keyframe is input only. If the material's size stayed in it, a later interpolation from
    // the same keyframe would begin from changed data.
    EXPECT_TRUE(start->IsActualSize());
    EXPECT_EQ(start->GetRect(), Rect2D<short>(10, 20, 30, 40)) << "the keyframe's own box back";
    // Neither keyframe was given to a widget, so the test still owns both; the image keeps only
    // its own state.
    delete start;
    delete end;
    Interpolator::DeleteSingleton();
}

TEST_F(MenuShapes, AnOverrideMaterialKeepsTheImagesStateAndModes) {
    Material* own = MakeMaterial("64x64");
    // The region begins at 0.5 and is 0.5 wide, which is why the drawn u runs from 0.5 to 1.0
    // below. Those coordinates could not come from the image's own material.
    Material* other = MakeMaterial("32x32", {0.5f, 0.5f, 0.5f, 0.5f});
    ImageState* state = ImageBox(0, 40, 0, 20);
    // One corner only, so the check on corner 2 shows that the image's per-corner colours survive
    // the override.
    state->SetColor(2, ScreenColor(0xFF00FF00u));
    auto* image = Make<Image>(state);
    image->SetMaterial(own);
    image->SetBlendingMode(BLENDING_MULTIPLY);
    image->SetAddressingMode(ADDRESSING_WRAP, ADDRESSING_WRAP);
    // Push comes before Set so that the override lives on its own level and Pop restores what was
    // there. It covers just this Draw, since the display stack is shared.
    DisplayStack::S()->PushMaterial();
    DisplayStack::S()->SetMaterial(other);
    image->Draw();
    DisplayStack::S()->PopMaterial();
    std::vector<Quad> quads = Take();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].material, other);
    EXPECT_EQ(quads[0].blend, BLENDING_MULTIPLY);
    EXPECT_EQ(quads[0].addressingU, ADDRESSING_WRAP);
    EXPECT_EQ(quads[0].color[2], 0xFF00FF00u);
    EXPECT_EQ(quads[0].Right(), 40.0f) << "the image's own box";
    EXPECT_EQ(quads[0].u[0], 0.5f);
    EXPECT_EQ(quads[0].u[1], 1.0f);
}

// Three separate reasons to draw nothing, all drawn before a single Take, so one stray quad from
// any of them fails the test.
TEST_F(MenuShapes, AnImageWithoutMaterialTextureOrVisibleColourDrawsNothing) {
    auto* bare = Make<Image>(ImageBox(0, 10, 0, 10));
    bare->Draw();
    Material* textureless = MakeMaterial("64x64");
    // The image still has a material here; only the texture behind it is gone, which is a
    // different case from the bare image above.
    textureless->SetTexture(nullptr);
    auto* untextured = Make<Image>(ImageBox(0, 10, 0, 10));
    untextured->SetMaterial(textureless);
    untextured->Draw();
    ImageState* clear = ImageBox(0, 10, 0, 10);
    // Alpha 0 with full white in the other channels: visibility is decided by alpha alone, and all
    // four corners have to be clear.
    for (int i = 0; i < 4; ++i) clear->SetColor(i, ScreenColor(0x00FFFFFFu));
    auto* transparent = Make<Image>(clear);
    transparent->SetMaterial(MakeMaterial("64x64"));
    transparent->Draw();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(recorder->transforms, 0);
    // One is the resting depth of the matrix stack. Leaving a draw early must not leave a pushed
    // matrix behind, or everything drawn afterwards would be displaced.
    EXPECT_EQ(matrices->GetCount(), 1);
}

// ---- rectangle shapes ----

RectShapeState* ShapeBox(short left, short right, short top, short bottom, unsigned char weight) {
    auto* state = new RectShapeState;
    state->SetRect(Rect2D<short>(left, right, top, bottom));
    // The weight is the thickness of the outline in pixels, measured inwards from the rectangle.
    // It has no effect until the shape is set to outlined.
    state->SetOutlineWeight(weight);
    state->SetOutlineColor(ScreenColor(0xFF0000FFu));
    state->SetShadowColor(ScreenColor(0x80000000u));
    return state;
}

// Flattens each quad to left, right, top, bottom and blending mode, in drawing order. Comparing
// the whole list checks count, order and geometry at once, and a mismatch prints all the numbers.
std::vector<std::vector<float>> Boxes(const std::vector<Quad>& quads) {
    std::vector<std::vector<float>> boxes;
    for (const Quad& q : quads) boxes.push_back({q.Left(), q.Right(), q.Top(), q.Bottom(), static_cast<float>(q.blend)});
    return boxes;
}

TEST_F(MenuShapes, ShapeFillOutlineAndShadowNeverOverlap) {
    struct Row {
        const char* name;
        bool filled, outlined;
        signed char shadowX, shadowY;
        std::vector<std::vector<float>> boxes;  // left, right, top, bottom, blending mode
    };
    // Held as floats so that a blending mode can sit in the same vector as the coordinates,
    // matching the cast in Boxes.
    const float add = BLENDING_ADD, alpha = BLENDING_ONLY_ALPHA;
    // With weight 3 on a 20 x 10 box, the top and bottom bands take the full width and the side
    // bands only 3..7 between them, leaving 3..17 x 3..7 to the fill. An overlap would add the
    // colour twice under additive blending and show as brighter corners. The shadow of a filled
    // shape is one full box in alpha-only blending; that of a bare outline is four bands in the
    // shape's own mode, drawn first.
    const Row rows[] = {
        {"filled and outlined, weight 3", true, true, 0, 0,
         {{3, 17, 3, 7, add}, {0, 20, 0, 3, add}, {17, 20, 3, 7, add}, {0, 20, 7, 10, add}, {0, 3, 3, 7, add}}},
        {"filled with a shadow", true, false, 2, 1, {{2, 22, 1, 11, alpha}, {0, 20, 0, 10, add}}},
        {"an outline-only shadow is an outline", false, true, 2, 1,
         {{2, 22, 1, 4, add}, {19, 22, 4, 8, add}, {2, 22, 8, 11, add}, {2, 5, 4, 8, add},
          {0, 20, 0, 3, add}, {17, 20, 3, 7, add}, {0, 20, 7, 10, add}, {0, 3, 3, 7, add}}},
        {"neither filled nor outlined", false, false, 2, 1, {}},
    };
    for (const Row& row : rows) {
        auto* shape = Make<RectShape>(ShapeBox(0, 20, 0, 10, 3));
        shape->SetFilled(row.filled);
        shape->SetOutlined(row.outlined);
        shape->SetBlendingMode(BLENDING_ADD);
        // The offset is set on the state the shape already holds. The cast is needed because the
        // shadow setters belong to the derived state type.
        static_cast<RectShapeState*>(shape->GetCurrentState())->SetShadowOffsetX(row.shadowX);
        static_cast<RectShapeState*>(shape->GetCurrentState())->SetShadowOffsetY(row.shadowY);
        shape->Draw();
        const std::vector<Quad> quads = Take();
        // An empty list is a valid expectation: with neither fill nor outline, the shadow offset
        // alone draws nothing.
        EXPECT_EQ(Boxes(quads), row.boxes) << row.name;
        for (const Quad& q : quads) EXPECT_EQ(q.material, nullptr) << row.name;
        EXPECT_EQ(recorder->transforms, 0) << row.name;
        EXPECT_EQ(matrices->GetCount(), 1) << row.name;
    }
}

TEST_F(MenuShapes, ShapeCornersTakeTheirFillColoursModulatedByTheDisplay) {
    RectShapeState* state = ShapeBox(100, 120, 50, 60, 1);
    // Four different colours, so that two corners swapped or one colour spread over the whole quad
    // would be seen.
    const unsigned int fills[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    for (int i = 0; i < 4; ++i) state->SetFillColor(i, ScreenColor(fills[i]));
    auto* shape = Make<RectShape>(state);
    DisplayStack::S()->PushColor();
    // White with alpha 0x80 leaves the colour channels alone and turns an alpha of 0xFF into 0x80,
    // which is exactly what the expected value below puts together.
    DisplayStack::S()->SetColor(ScreenColor(0x80FFFFFFu));
    shape->Draw();
    DisplayStack::S()->PopColor();
    const std::vector<Quad> quads = Take();
    // One quad over the full box: SetOutlined is not called, so the weight of 1 neither adds bands
    // nor shrinks the fill.
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ((std::vector<float>{quads[0].x[0], quads[0].y[0], quads[0].x[2], quads[0].y[2]}),
              (std::vector<float>{100, 50, 120, 60}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(quads[0].color[i], (fills[i] & 0x00FFFFFFu) | 0x80000000u) << i;
}

// ---- windows ----

// A 100 x 60 window: 16 x 16 corners, 8-pixel edges (32 long) stretched, a 32 x 32 fill tiled.
class MenuShapesWindow : public MenuShapes {
protected:
    // Puts the window at (200, 100), away from the origin, so the tests have to subtract that
    // position and a section drawn without it would be noticed.
    Window* MakeWindow(unsigned int colour = 0xFFFFFFFFu) {
        auto* state = new RectState;
        state->SetRect(Rect2D<short>(200, 300, 100, 160));
        state->SetColor(ScreenColor(colour));
        auto* window = Make<Window>(state);
        Material* corner = MakeMaterial("16x16");
        Material* across = MakeMaterial("32x8");
        Material* down = MakeMaterial("8x32");
        Material* fill = MakeMaterial("32x32");
        // Relies on the four corner enumerators being consecutive; a section type inserted between
        // them would receive the corner material too.
        for (int i = WindowSection::TOP_LEFT_CORNER; i <= WindowSection::BOTTOM_RIGHT_CORNER; ++i)
            window->GetWindowSection(static_cast<WindowSection::SectionType>(i))->SetMaterial(corner);
        window->GetWindowSection(WindowSection::TOP_EDGE)->SetMaterial(across);
        window->GetWindowSection(WindowSection::BOTTOM_EDGE)->SetMaterial(across);
        window->GetWindowSection(WindowSection::LEFT_EDGE)->SetMaterial(down);
        window->GetWindowSection(WindowSection::RIGHT_EDGE)->SetMaterial(down);
        window->GetWindowSection(WindowSection::FILL)->SetMaterial(fill);
        // Only the fill is switched to tiling. The stretch mode belongs to the derived section
        // type, hence the cast from the general section.
        static_cast<StretchableWindowSection*>(window->GetWindowSection(WindowSection::FILL))
            ->SetStretchMode(StretchMode::TILE);
        return window;
    }
};

TEST_F(MenuShapesWindow, GuidesCornersEdgesAndAFillCutToTheFrame) {
    Window* window = MakeWindow();
    Window::ItemDrawInfo info;
    window->ComputeGuides(info);
    // Each guide is the thickness of a border band, the larger of the corner's 16 and the edge's
    // 8. They frame the fill at 16..84 x 16..44.
    EXPECT_EQ((std::vector<short>(info.asGuides, info.asGuides + 4)), (std::vector<short>{16, 16, 16, 16}));
    window->Draw();
    const std::vector<Quad> quads = Take();
    struct Row {
        const char* name;
        float left, right, top, bottom, u2, v2;  // in the window; corner 2's texture coordinates
    };
    // The fill area is 68 pixels wide, which 32-pixel tiles cover as 32 + 32 + 4, so the last tile
    // shows 4 / 32 of the texture. It is 28 high, less than one tile, so v2 is 28 / 32. Rows are
    // in drawing order: fill, corners, edges. The edges keep their own 8 pixels and sit against
    // the outer border, as the right edge at 92..100 shows.
    const Row rows[] = {
        {"fill tile 1", 16, 48, 16, 44, 1.0f, 28.0f / 32}, {"fill tile 2", 48, 80, 16, 44, 1.0f, 28.0f / 32},
        {"fill tile 3", 80, 84, 16, 44, 4.0f / 32, 28.0f / 32}, {"top left", 0, 16, 0, 16, 1, 1},
        {"top right", 84, 100, 0, 16, 1, 1},  {"bottom left", 0, 16, 44, 60, 1, 1},
        {"bottom right", 84, 100, 44, 60, 1, 1}, {"top edge", 16, 84, 0, 8, 1, 1},
        {"left edge", 0, 8, 16, 44, 1, 1},    {"right edge", 92, 100, 16, 44, 1, 1},
        {"bottom edge", 16, 84, 52, 60, 1, 1},
    };
    ASSERT_EQ(quads.size(), sizeof rows / sizeof rows[0]);
    for (size_t i = 0; i < quads.size(); ++i) {
        const Row& row = rows[i];
        const Quad& q = quads[i];
        // Taking off the window's position of 200, 100 brings the quad into the window's own
        // coordinates used by the table.
        EXPECT_EQ((std::vector<float>{q.Left() - 200, q.Right() - 200, q.Top() - 100, q.Bottom() - 100}),
                  (std::vector<float>{row.left, row.right, row.top, row.bottom}))
            << row.name;
        EXPECT_NEAR(q.u[2], row.u2, 1e-6) << row.name;
        EXPECT_NEAR(q.v[2], row.v2, 1e-6) << row.name;
        EXPECT_EQ(q.type, Window::Type);
        EXPECT_EQ(q.addressingU, ADDRESSING_CLAMP);
    }
    EXPECT_EQ(matrices->GetCount(), 1);
    EXPECT_EQ(recorder->transforms, 0);
}

TEST_F(MenuShapesWindow, SingleCornerMirrorsTheTopRightWhateverItsOwnFlips) {
    Window* window = MakeWindow();
    WindowSection* topRight = window->GetWindowSection(WindowSection::TOP_RIGHT_CORNER);
    // A flip that must have no effect: with a single corner material, the mirroring follows from
    // the corner's place, not from its own flags.
    topRight->SetFlipVertical(true);
    window->SetSingleCornerMaterial(true);
    window->Draw();
    const std::vector<Quad> quads = Take();
    ASSERT_EQ(quads.size(), 11u);
    // u runs from 1 to 0 while v still runs from 0 to 1, so the corner is mirrored across only.
    // Had the section's own flip been used, v would start at 1.
    const Quad& q = quads[4];  // after the three fill tiles and the top left corner
    EXPECT_EQ((std::vector<float>{q.u[0], q.v[0], q.u[1], q.v[1], q.u[2], q.v[2], q.u[3], q.v[3]}),
              (std::vector<float>{1, 0, 0, 0, 0, 1, 1, 1}));
    // The bottom right is the fourth corner drawn, at 3 + 3, and starts at (1, 1) because it is
    // mirrored both ways.
    const Quad& bottomRight = quads[6];
    EXPECT_EQ((std::vector<float>{bottomRight.u[0], bottomRight.v[0]}), (std::vector<float>{1, 1}));
}

TEST_F(MenuShapesWindow, SingleEdgeTurnsTheTopAndBottomEdgesAndTheGuidesCountTheTurnedSize) {
    Window* window = MakeWindow();
    // Without corner materials the guides depend on the edges alone; the 16-pixel corners would
    // otherwise hide the change from 32 to 8.
    for (int i = WindowSection::TOP_LEFT_CORNER; i <= WindowSection::BOTTOM_RIGHT_CORNER; ++i)
        window->GetWindowSection(static_cast<WindowSection::SectionType>(i))->SetMaterial(nullptr);
    // One 8 x 32 edge material for all four.
    Material* down = window->GetWindowSection(WindowSection::LEFT_EDGE)->GetMaterial();
    window->GetWindowSection(WindowSection::TOP_EDGE)->SetMaterial(down);
    window->GetWindowSection(WindowSection::BOTTOM_EDGE)->SetMaterial(down);
    Window::ItemDrawInfo info;
    window->ComputeGuides(info);
    // Left and right come first, then top and bottom. Unturned, the 8 x 32 material is 8 wide at
    // the sides but 32 high along the top and bottom.
    EXPECT_EQ((std::vector<short>(info.asGuides, info.asGuides + 4)), (std::vector<short>{8, 8, 32, 32}));
    window->SetSingleEdgeMaterial(true);
    // Starts from a fresh structure so that the earlier 32s cannot carry over into the second
    // result.
    info = Window::ItemDrawInfo();
    window->ComputeGuides(info);
    EXPECT_EQ((std::vector<short>(info.asGuides, info.asGuides + 4)), (std::vector<short>{8, 8, 8, 8}));
    window->Draw();
    const std::vector<Quad> quads = Take();
    // The fill covers 8..92 x 8..52, so 84 pixels across take 32 + 32 + 20 and 44 down take 32 +
    // 12, making six tiles. The cleared corners add no quads.
    ASSERT_EQ(quads.size(), 10u) << "three columns of two fill tiles, then the four edges";
    const Quad& top = quads[6];
    EXPECT_EQ((std::vector<float>{top.Left() - 200, top.Right() - 200, top.Top() - 100, top.Bottom() - 100}),
              (std::vector<float>{8, 92, 0, 8}));
    // Turned: corner 0 takes the texture's bottom left.
    EXPECT_EQ((std::vector<float>{top.u[0], top.v[0], top.u[1], top.v[1]}), (std::vector<float>{0, 1, 0, 0}));
}

TEST_F(MenuShapesWindow, OpaqueWhiteModulatesOnceOtherColoursTwice) {
    struct Row {
        unsigned int state, quad;
    };
    // The second colour is the state's multiplied by itself: 0x80 * 0x80 / 0xFF is about 64, or
    // 0x40, in alpha or in any other channel. Channels at 0x00 and 0xFF are unchanged by it, and
    // so is opaque white.
    const Row rows[] = {{0xFFFFFFFFu, 0xFFFFFFFFu}, {0x80FFFFFFu, 0x40FFFFFFu}, {0xFF0080FFu, 0xFF0040FFu}};
    for (const Row& row : rows) {
        MakeWindow(row.state)->Draw();
        for (const Quad& q : Take())
            for (unsigned int c : q.color) EXPECT_EQ(c, row.quad) << std::hex << row.state;
    }
}

TEST_F(MenuShapesWindow, ATileOfNoSizeDrawsNothingInsteadOfLoopingForEver) {
    struct Row {
        const char* name;
        const char* texture;
        Region region;
    };
    // A tile's size is the texture's size times the region's. A step of 0 would never reach the
    // far side of the fill, and a negative one would move away from it, so each direction needs
    // its own check before the loop.
    const Row rows[] = {
        {"a texture that failed", "missing.tga", {0, 0, 1, 1}},
        {"a region of tiling 0 across", "32x32", {0, 0, 0, 1}},
        {"a region of tiling 0 down", "32x32", {0, 0, 1, 0}},
        {"a region turned inside out", "32x32", {0, 0, -1, 1}},
    };
    for (const Row& row : rows) {
        Window* window = MakeWindow();
        // Replaces the fill's material only, keeping the tiled mode set by MakeWindow, since it is
        // tiling that steps by the tile size.
        window->GetWindowSection(WindowSection::FILL)->SetMaterial(MakeMaterial(row.texture, row.region));
        window->Draw();
        // Four corners and four edges make 8: an unusable fill is skipped without stopping the
        // sections drawn after it.
        EXPECT_EQ(Take().size(), 8u) << row.name << ": the corners and edges alone";
    }
}

}  // namespace
}  // namespace menutest
