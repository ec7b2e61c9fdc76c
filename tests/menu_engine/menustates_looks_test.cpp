// The look states: image (region, flips from the start state, corner colours, shadow), rectangle
// shape (outline and fill) and text (offsets, height, leading, tracking, shadow): their defaults,
// the narrowing of their property writes, and which fields a blend takes from where.
#include <gtest/gtest.h>

#include "menu_engine/core/propertyset.h"
#include "menu_engine/states/state.h"
#include "tests/support/menu_states.h"

namespace menustates_looks_test {

namespace {

using namespace sorvo;
namespace gp = genericproperty;
namespace flags = interpolationflags;
using LookStates = menutest::StateTest;

// Builds start and end states that differ in chosen fields, blends them into a third state and
// checks where each field came from. The end state's flags pick the fields that move, the mask
// leaves fields as they were, and image flips follow neither. Other tests go through the generic
// property interface, which takes wider types than the states store, or through a plain copy. The
// instruction made here only points to the two states, so both must live until the blend has run.
State::TInterpolationInstruction Between(const State& start, const State& end, float ratio, unsigned int mask = 0) {
    State::TInterpolationInstruction instruction;
    instruction.fRatio = ratio;
    instruction.eType = Interpolation::LINEAR;
    instruction.poStartState = &start;
    instruction.poEndState = &end;
    instruction.uiPropertyMask = mask;
    return instruction;
}

TEST_F(LookStates, FreshStatesHoldTheDefaults) {
    const ImageState image;
    EXPECT_EQ(image.GetOffsetX(), 0.0f);
    EXPECT_EQ(image.GetOffsetY(), 0.0f);
    EXPECT_EQ(image.GetTilingX(), 1.0f);
    EXPECT_EQ(image.GetTilingY(), 1.0f);
    EXPECT_FALSE(image.IsFlippedHorizontally() || image.IsFlippedVertically() || image.IsActualSize());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(image.GetColor(i), ScreenColor(0xFFFFFFFFu)) << i;
    EXPECT_EQ(image.GetShadowColor(), ScreenColor(0xFFFFFFFFu));
    EXPECT_EQ(image.GetShadowOffsetX(), 0);
    EXPECT_EQ(image.GetShadowOffsetY(), 0);
    EXPECT_EQ(image.GetRect(), Rect2D<short>(0, 20, 0, 20));

    const RectShapeState shape;
    EXPECT_EQ(shape.GetOutlineWeight(), 1);
    EXPECT_EQ(shape.GetOutlineColor(), ScreenColor(0xFFFFFFFFu));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(shape.GetFillColor(i), ScreenColor(0xFFFFFFFFu)) << i;
    EXPECT_EQ(shape.GetShadowColor(), ScreenColor(0xFFFFFFFFu));

    // Leading and the shadow offset are changed first, so this part checks the reset and not just
    // the constructor.
    TextState text;
    text.SetLeading(30);
    text.SetShadowOffsetY(3);
    text.SetDefaultValues();
    EXPECT_EQ(text.GetHeight(), 10.0f);
    EXPECT_EQ(text.GetLeading(), 10);
    EXPECT_EQ(text.GetTracking(), 0);
    EXPECT_EQ(text.GetShadowColor(), ScreenColor(0xFFFFFFFFu));
    EXPECT_EQ(text.GetRelativeOffsetY(), 0.0f);
    EXPECT_EQ(text.GetAbsoluteOffsetY(), 0);
    EXPECT_FALSE(text.HasShadow());
    text.SetShadowColor(ScreenColor(0u));
    text.SetShadowOffsetY(-1);
    EXPECT_TRUE(text.HasShadow()) << "the offset alone decides";
}

TEST_F(LookStates, NarrowPropertiesKeepTheirLowBits) {
    ImageState image;
    RectShapeState shape;
    TextState text;
    // Each part is kept in a signed 8-bit field: 200 - 256 = -56 and -300 + 256 = -44. Reading the
    // property back widens these stored values and does not restore what was written.
    image.SetDirectProperty(DetailedProperty(gp::SHADOW_OFFSET), Vector2D<short>(200, -300));
    EXPECT_EQ(image.GetShadowOffsetX(), -56);
    EXPECT_EQ(image.GetShadowOffsetY(), -44);
    EXPECT_EQ(image.GetDirectProperty<Vector2D<short>>(DetailedProperty(gp::SHADOW_OFFSET)), Vector2D<short>(-56, -44));
    shape.SetDirectProperty(DetailedProperty(gp::SHADOW_OFFSET), Vector2D<short>(200, -300));
    EXPECT_EQ(shape.GetShadowOffsetX(), -56);
    // 300 - 256 = 44.
    shape.SetDirectProperty(DetailedProperty(gp::OUTLINE_WEIGHT), 300);
    EXPECT_EQ(shape.GetOutlineWeight(), 44);
    // Text offsets and leading keep 16 bits: 70000 - 65536 = 4464.
    text.SetDirectProperty(DetailedProperty(gp::TEXT_ABSOLUTE_OFFSET_Y), 70000);
    EXPECT_EQ(text.GetAbsoluteOffsetY(), 4464);
    text.SetDirectProperty(DetailedProperty(gp::TEXT_LEADING), 65536 + 12);
    EXPECT_EQ(text.GetLeading(), 12);
    text.SetDirectProperty(DetailedProperty(gp::SHADOW_OFFSET), Vector2D<short>(0, -1));
    EXPECT_TRUE(text.HasShadow());
    text.SetDirectProperty(DetailedProperty(gp::FONT_SIZE), 24.0f);
    EXPECT_EQ(text.GetHeight(), 24.0f);
    image.SetDirectProperty(DetailedProperty(gp::TEXTURE_FLIP_Y), true);
    EXPECT_TRUE(image.IsFlippedVertically());
    EXPECT_FALSE(image.IsFlippedHorizontally());
    // The last of the four region values is the vertical tiling.
    image.SetDirectProperty(DetailedProperty(gp::TEXTURE_REGION), Region(0.25f, 0.5f, 2.0f, 3.0f));
    EXPECT_EQ(image.GetTilingY(), 3.0f);
    // Each corner is a property of its own, so its neighbour keeps the default.
    image.SetDirectProperty(DetailedProperty(gp::COLOR_2), ScreenColor(0x01020304u));
    EXPECT_EQ(image.GetColor(2), ScreenColor(0x01020304u));
    EXPECT_EQ(image.GetColor(1), ScreenColor(0xFFFFFFFFu));
}

TEST_F(LookStates, ImageFlipsAlwaysComeFromTheStartState) {
    ImageState flipped, plain, current;
    flipped.SetFlipHorizontal(true);
    flipped.SetActualSize(true);
    plain.SetInterpolationFlags(0xFFFFFFFFu);
    for (float ratio : {0.0f, 0.5f, 1.0f}) {
        // All end flags and all mask bits are set, the strongest case against taking the start's
        // value, and the flip and actual-size marks still come through.
        auto instruction = Between(flipped, plain, ratio, 0xFFFFFFFFu);
        current.Interpolate(&instruction);
        EXPECT_TRUE(current.IsFlippedHorizontally()) << ratio;
        EXPECT_TRUE(current.IsActualSize()) << ratio;
        // The current state still has its flip set from the blend above, so reading false proves
        // that it was overwritten.
        instruction = Between(plain, flipped, ratio);
        current.Interpolate(&instruction);
        EXPECT_FALSE(current.IsFlippedHorizontally()) << ratio;
    }
}

TEST_F(LookStates, OnlyTheFlaggedCornerAndFieldsBlend) {
    ImageState start, end, current;
    for (int i = 0; i < 4; ++i) {
        start.SetColor(i, ScreenColor(0x00000000u));
        end.SetColor(i, ScreenColor(0xFFFFFFFFu));
    }
    start.SetTilingX(1.0f);
    end.SetTilingX(3.0f);
    // One corner is flagged; the other three and the tiling must come from the start even though
    // the end differs in all of them.
    end.SetInterpolationFlags(flags::COLOR_0);
    auto instruction = Between(start, end, 0.5f);
    current.Interpolate(&instruction);
    // Every channel, alpha included, goes from 0 to 255: 127.5 is cut to 0x7F.
    EXPECT_EQ(current.GetColor(0), ScreenColor(0x7F7F7F7Fu));
    for (int i = 1; i < 4; ++i) EXPECT_EQ(current.GetColor(i), ScreenColor(0u)) << i;
    EXPECT_EQ(current.GetTilingX(), 1.0f);

    RectShapeState from, to, shape;
    from.SetOutlineWeight(1);
    to.SetOutlineWeight(5);
    to.SetInterpolationFlags(flags::OUTLINE_WEIGHT);
    // Both states carry the flag because each serves as the end state once below.
    from.SetInterpolationFlags(flags::OUTLINE_WEIGHT);
    instruction = Between(from, to, 0.5f);
    shape.Interpolate(&instruction);
    // 1 + trunc(4 * 0.5) = 3.
    EXPECT_EQ(shape.GetOutlineWeight(), 3);
    instruction = Between(to, from, 0.5f);
    shape.Interpolate(&instruction);
    EXPECT_EQ(shape.GetOutlineWeight(), 3) << "5 + trunc(-2.0)";
}

TEST_F(LookStates, TextMetricsBlendByTheirOwnBits) {
    TextState start, end, current;
    start.SetLeading(10);
    end.SetLeading(20);
    start.SetHeight(10.0f);
    end.SetHeight(20.0f);
    start.SetTracking(0);
    end.SetTracking(100);
    end.SetShadowOffsetX(4);
    end.SetShadowColor(ScreenColor(0xFF0000FFu));
    end.SetInterpolationFlags(flags::LEADING);
    auto instruction = Between(start, end, 0.5f);
    current.Interpolate(&instruction);
    EXPECT_EQ(current.GetLeading(), 15);

    end.SetInterpolationFlags(flags::FONT_SIZE);
    // A value found in neither state, so the 10 checked below must have been written by the blend.
    current.SetLeading(99);
    instruction = Between(start, end, 0.25f);
    current.Interpolate(&instruction);
    // The height is a float and keeps its fraction: 10 + 10 * 0.25 = 12.5.
    EXPECT_EQ(current.GetHeight(), 12.5f);
    EXPECT_EQ(current.GetLeading(), 10) << "leading, tracking and shadow from the start";
    EXPECT_EQ(current.GetTracking(), 0);
    EXPECT_EQ(current.GetShadowOffsetX(), 0);
    EXPECT_EQ(current.GetShadowColor(), start.GetShadowColor());

    // A frozen field keeps whatever was set on the widget.
    current.SetHeight(40.0f);
    // Font size is still flagged on the end state, so this also shows that the mask beats the
    // flag; otherwise the height would be 12.5 again.
    instruction = Between(start, end, 0.25f, flags::FONT_SIZE);
    current.Interpolate(&instruction);
    EXPECT_EQ(current.GetHeight(), 40.0f);
}

// Every value set here differs from its default, so a field that the copy skipped could not pass
// by chance. The rectangle comes from the base state and shows that the inherited part is copied
// too.
TEST_F(LookStates, CopiesTakeEveryField) {
    TextState source, copy;
    source.SetAbsoluteOffsetY(-9);
    source.SetRelativeOffsetY(0.5f);
    source.SetHeight(33.0f);
    source.SetLeading(40);
    source.SetTracking(-20);
    source.SetShadowOffsetY(2);
    source.SetRect(Rect2D<short>(1, 2, 3, 4));
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.GetAbsoluteOffsetY(), -9);
    EXPECT_EQ(copy.GetRelativeOffsetY(), 0.5f);
    EXPECT_EQ(copy.GetHeight(), 33.0f);
    EXPECT_EQ(copy.GetLeading(), 40);
    EXPECT_EQ(copy.GetTracking(), -20);
    EXPECT_EQ(copy.GetShadowOffsetY(), 2);
    EXPECT_EQ(copy.GetRect(), Rect2D<short>(1, 2, 3, 4));

    ImageState image, imageCopy;
    image.SetFlipVertical(true);
    image.SetOffsetY(0.75f);
    image.SetColor(3, ScreenColor(0x12345678u));
    imageCopy.CopyFrom(&image);
    EXPECT_TRUE(imageCopy.IsFlippedVertically());
    EXPECT_EQ(imageCopy.GetOffsetY(), 0.75f);
    EXPECT_EQ(imageCopy.GetColor(3), ScreenColor(0x12345678u));
}

}  // namespace

}  // namespace menustates_looks_test
