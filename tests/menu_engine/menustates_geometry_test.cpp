// The geometry states: defaults, the interpolation rule (the end state's flags choose the fields,
// the property mask freezes them, None gives the start), turning, scaling and moving points both
// ways with their rounding and saturation, and the position and size properties.
#include <gtest/gtest.h>

#include <limits>

#include "menu_engine/core/propertyset.h"
#include "menu_engine/document/area.h"
#include "menu_engine/states/state.h"
#include "tests/support/menu_states.h"

namespace {

using namespace sorvo;
namespace gp = genericproperty;
namespace flags = interpolationflags;
using GeometryStates = menutest::StateTest;

// An element whose bounding box is given.
class BoxElement : public Element {
    SORVO_OBJECT(BoxElement, Element)
    SORVO_PROPERTIES(BoxElement)
public:
    // The lookup of a scale state's size reads the box through this getter. The argument is
    // unused, since the value depends on the element alone.
    RefPtr<AnonymousType> GetBox(const AnonymousType&) const { return MakeValue(box); }
    // The order is left, right, top, bottom, so this box is 200 wide and 50 high. It is public so
    // that a test can swap it for an empty one.
    Rect2D<short> box{0, 200, 0, 50};
};
SORVO_DEFINE_TYPE(BoxElement, Element);
// The bounding box entry names a getter and no setter; tests change the box through the field
// instead.
const TypedProperty<BoxElement> BoxElement::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::BOUNDING_BOX, 0, &BoxElement::GetBox},
};
MapPropertySet BoxElement::ms_propertiesSet(BoxElement::ms_propertiesArray, SORVO_COUNT_OF(BoxElement::ms_propertiesArray));

// The instruction keeps the addresses of both states, so they must outlive it, and a change made
// to a state after this call is still seen by the blend. By default the curve is linear and
// nothing is frozen.
State::TInterpolationInstruction Between(const State& start, const State& end, float ratio,
                                         Interpolation::TType type = Interpolation::LINEAR, unsigned int mask = 0) {
    State::TInterpolationInstruction instruction;
    instruction.fRatio = ratio;
    instruction.eType = type;
    instruction.poStartState = &start;
    instruction.poEndState = &end;
    instruction.uiPropertyMask = mask;
    return instruction;
}

// Fields are moved off their defaults before the reset, so a field that the reset forgot would
// show its old value.
TEST_F(GeometryStates, FreshAndResetStatesHoldTheDefaults) {
    ScaleState state;
    RectState owner;
    state.SetParent(&owner);
    state.SetColor(ScreenColor(0x11223344u));
    state.SetInterpolationFlags(0xFF);
    state.SetRotation(45.0f);
    state.SetOrigin(Vector2D<short>(3, 4));
    state.SetPosition(Vector2D<short>(5, 6));
    state.SetScaleX(2.0f);
    state.SetDefaultValues();
    EXPECT_EQ(state.GetParent(), &owner) << "the parent stays";
    EXPECT_EQ(state.GetColor(), ScreenColor(0xFFFFFFFFu));
    EXPECT_EQ(state.GetInterpolationFlags(), 0u);
    EXPECT_EQ(state.GetRotation(), 0.0f);
    EXPECT_EQ(state.GetOrigin(), Vector2D<short>(0, 0));
    EXPECT_EQ(state.GetPosition(), Vector2D<short>(0, 0));
    EXPECT_EQ(state.GetScaleX(), 1.0f);
    EXPECT_EQ(state.GetScaleY(), 1.0f);
    EXPECT_EQ(RectState().GetRect(), Rect2D<short>(0, 20, 0, 20));
    EXPECT_FALSE(state.HasInternalInterpolation());
}

// The current state starts with values that neither end state holds (-7 and 9), which tells a
// field that was written from one that was left alone.
TEST_F(GeometryStates, TheEndFlagsChooseTheFieldsAndTheMaskFreezesThem) {
    ScaleState start, end, current;
    start.SetPosition(Vector2D<short>(0, 0));
    end.SetPosition(Vector2D<short>(10, 100));
    start.SetScaleX(1.0f);
    end.SetScaleX(3.0f);
    start.SetColor(ScreenColor(0xFF000000u));
    end.SetColor(ScreenColor(0xFF0000FFu));
    current.SetPosition(Vector2D<short>(-7, -7));
    current.SetScaleX(9.0f);

    // Flags 0: every unmasked field from the start, whatever the curve.
    end.SetInterpolationFlags(0);
    auto instruction = Between(start, end, 0.5f, Interpolation::SQUARE);
    current.Interpolate(&instruction);
    EXPECT_EQ(current.GetPosition(), Vector2D<short>(0, 0));
    EXPECT_EQ(current.GetScaleX(), 1.0f);

    // The flags go on the end state because the blend takes them from there; the start state's
    // flags stay 0 throughout.
    end.SetInterpolationFlags(flags::POSITION_X | flags::POSITION_Y | flags::SCALE_X | flags::COLOR);
    current.SetPosition(Vector2D<short>(-7, -7));
    // Position y and scale x are both flagged and masked, and the mask wins. Position x is only
    // flagged: 0 + 10 * 0.5 = 5. Scale x keeps the 1.0 that the first blend wrote, not the 9.0 set
    // at the top. The blue channel gives 255 * 0.5 = 127.5, cut to 0x7F.
    instruction = Between(start, end, 0.5f, Interpolation::LINEAR, flags::POSITION_Y | flags::SCALE_X);
    current.Interpolate(&instruction);
    EXPECT_EQ(current.GetPosition(), Vector2D<short>(5, -7)) << "y is frozen";
    EXPECT_EQ(current.GetScaleX(), 1.0f) << "frozen: the value written before";
    EXPECT_EQ(current.GetColor(), ScreenColor(0xFF00007Fu));

    // None: the start values for every animated field.
    instruction = Between(start, end, 0.9f, Interpolation::NONE);
    current.Interpolate(&instruction);
    EXPECT_EQ(current.GetPosition(), Vector2D<short>(0, 0));
    EXPECT_EQ(current.GetScaleX(), 1.0f);
    EXPECT_EQ(current.GetColor(), start.GetColor());
}

// The top edge is left out of the flags on purpose, so it stays 0 although the end state has 20.
TEST_F(GeometryStates, RectanglesBlendEdgeByEdgeAndRotationsAsPlainDegrees) {
    RectState start, end, current;
    start.SetRect(Rect2D<short>(0, 10, 0, 10));
    end.SetRect(Rect2D<short>(10, 0, 20, 30));
    start.SetRotation(350.0f);
    end.SetRotation(10.0f);
    end.SetInterpolationFlags(flags::RECT_LEFT | flags::RECT_RIGHT | flags::RECT_BOTTOM | flags::ROTATION);
    // Short fields cut the step, not the sum: the right edge is 10 + trunc(-5.5) = 5, where
    // cutting 4.5 would give 4. The bottom is 10 + 11 = 21. The rotation is 350 + (10 - 350) *
    // 0.55 = 163.
    const auto instruction = Between(start, end, 0.55f);
    current.Interpolate(&instruction);
    EXPECT_EQ(current.GetRect(), Rect2D<short>(5, 5, 0, 21)) << "top from the start; 10 -> 0 at 0.55 gives 5";
    EXPECT_FLOAT_EQ(current.GetRotation(), 163.0f) << "back through 180, not across 0";
}

TEST_F(GeometryStates, PointsTurnScaleAndMoveBothWays) {
    // The way back has its own column because it starts from the stored whole-number result, so
    // what was lost on the way out cannot return.
    struct Row {
        float rotation;
        Vector2D<short> origin, position;
        float scaleX, scaleY;
        Vector2D<short> point, transformed, back;
    };
    // Scaling comes before the move. In the third row x is 3 * 2 + 100 = 106 and y is trunc(3 *
    // 0.5) + 50 = 51; going back, (106 - 100) / 2 = 3 but (51 - 50) / 0.5 = 2. The fourth row
    // turns about (10, 10): the point is 2 to the right of it and lands 2 to the left, at 8.
    const Row rows[] = {
        {90.0f, {0, 0}, {0, 0}, 1.0f, 1.0f, {10, 0}, {0, 10}, {10, 0}},
        {0.0f, {5, 5}, {0, 0}, 1.0f, 1.0f, {-3, 7}, {-3, 7}, {-3, 7}},
        {0.0f, {0, 0}, {100, 50}, 2.0f, 0.5f, {3, 3}, {106, 51}, {3, 2}},  // y: trunc(1.5) is not undone
        {180.0f, {10, 10}, {0, 0}, 1.0f, 1.0f, {12, 10}, {8, 10}, {12, 10}},
        {45.0f, {0, 0}, {0, 0}, 1.0f, 1.0f, {1, 0}, {1, 1}, {1, 0}},  // 0.707 rounds half away from zero
        {-90.0f, {0, 0}, {0, 0}, 1.0f, 1.0f, {0, 3}, {3, 0}, {0, 3}},
        {0.0f, {0, 0}, {0, 0}, 0.0f, 2.0f, {9, 9}, {0, 18}, {0, 9}},  // a zero scale inverts to 0
        {0.0f, {0, 0}, {0, 0}, 1e-30f, 1.0f, {9, 9}, {0, 9}, {0, 9}},
        {0.0f, {0, 0}, {0, 0}, 1e30f, -1e30f, {9, 9}, {32767, -32768}, {0, 0}},  // saturated
        {0.0f, {0, 0}, {0, 0}, std::numeric_limits<float>::quiet_NaN(), 1.0f, {9, 9}, {0, 9}, {0, 9}},
        {0.0f, {0, 0}, {0, 0}, 1e-6f, 1.0f, {0, 0}, {0, 0}, {0, 0}},
    };
    for (const Row& row : rows) {
        ScaleState state;
        state.SetRotation(row.rotation);
        state.SetOrigin(row.origin);
        state.SetPosition(row.position);
        state.SetScaleX(row.scaleX);
        state.SetScaleY(row.scaleY);
        Vector2D<short> p = row.point;
        state.Transform(&p);
        EXPECT_EQ(p, row.transformed) << "rotation " << row.rotation << " scale " << row.scaleX << " point " << row.point.x;
        // Works on the point that Transform has just overwritten, not on the row's own point.
        state.InverseTransform(&p);
        EXPECT_EQ(p, row.back) << "rotation " << row.rotation << " scale " << row.scaleX << " point " << row.point.x;
    }
    // A tiny scale just above the epsilon would divide into overflow: saturated.
    ScaleState tiny;
    tiny.SetScaleX(2e-7f);
    Vector2D<short> p(1000, 0);
    // 1000 / 2e-7 is about 5e9, far beyond a short.
    tiny.InverseTransform(&p);
    EXPECT_EQ(p.x, 32767);

    RectState rect;
    // Left 100 and top 50 are the offset that is added after turning: (10, 0) turns to (0, 10) and
    // moves to (100, 60). The inverse must subtract the corner first and turn back second.
    rect.SetRect(Rect2D<short>(100, 140, 50, 90));
    rect.SetRotation(90.0f);
    Vector2D<short> q(10, 0);
    rect.Transform(&q);
    EXPECT_EQ(q, Vector2D<short>(100, 60)) << "turned, then moved to the top-left corner";
    rect.InverseTransform(&q);
    EXPECT_EQ(q, Vector2D<short>(10, 0));
}

TEST_F(GeometryStates, RoundingIsHalfAwayFromZeroAndSaturates) {
    // Values beyond a short, infinity and NaN need their own handling, because converting a float
    // whose value does not fit the integer type is undefined in C++. 32766.6 reaches the upper
    // limit by rounding alone. Scaling a point does not follow this rule: there 1.5 is cut to 1.
    const struct {
        float value;
        short rounded;
    } rows[] = {{0.5f, 1},          {-0.5f, -1},         {1.49f, 1},        {-1.5f, -2},          {0.0f, 0},
                {40000.0f, 32767},  {-40000.0f, -32768}, {32766.6f, 32767}, {std::numeric_limits<float>::quiet_NaN(), 0},
                {std::numeric_limits<float>::infinity(), 32767}};
    for (const auto& row : rows) EXPECT_EQ(RoundToShort(row.value), row.rounded) << row.value;
}

TEST_F(GeometryStates, PositionAndSizePropertiesOfARectangleKeepTheOtherPair) {
    RectState rect;
    // Moving shifts both edges of each axis, so the default 20 by 20 survives: left 5, right 5 +
    // 20 = 25, top 7, bottom 7 + 20 = 27.
    EXPECT_EQ(rect.SetDirectProperty(DetailedProperty(gp::POSITION), Vector2D<short>(5, 7)), 1u);
    EXPECT_EQ(rect.GetRect(), Rect2D<short>(5, 25, 7, 27));
    // Sizing moves the right and bottom edges only: 5 + 30 = 35 and 7 + 40 = 47.
    EXPECT_EQ(rect.SetDirectProperty(DetailedProperty(gp::SIZE), Vector2D<short>(30, 40)), 1u);
    EXPECT_EQ(rect.GetRect(), Rect2D<short>(5, 35, 7, 47));
    EXPECT_EQ(rect.GetDirectProperty<Vector2D<short>>(DetailedProperty(gp::SIZE)), Vector2D<short>(30, 40));
    EXPECT_EQ(rect.GetDirectProperty<Vector2D<short>>(DetailedProperty(gp::POSITION)), Vector2D<short>(5, 7));
    EXPECT_EQ(rect.GetDirectProperty<float>(DetailedProperty(gp::ROTATION)), 0.0f) << "the base's properties answer";
}

// A scale state's size is its scale times its element's bounding box, found up the parents.
TEST_F(GeometryStates, AScaleStatesSizeFollowsItsElementsBox) {
    ASSERT_TRUE(objecttypemanager::Register(BoxElement::Type));
    BoxElement element;
    Keyframe* keyframe = new Keyframe(new ScaleState);
    // This link is what the size lookup climbs: from the state to its keyframe and on to the
    // element that has the box.
    keyframe->SetParent(&element);
    // The cast holds because the keyframe was built with a ScaleState just above.
    auto* state = static_cast<ScaleState*>(keyframe->GetState());
    state->SetScaleX(0.5f);
    state->SetScaleY(3.0f);
    // 0.5 * 200 = 100 and 3 * 50 = 150.
    EXPECT_EQ(state->GetDirectProperty<Vector2D<short>>(DetailedProperty(gp::SIZE)), Vector2D<short>(100, 150));
    // Writing a size solves for the scale instead of storing the size: 50 / 200 = 0.25 and 100 /
    // 50 = 2.
    state->SetDirectProperty(DetailedProperty(gp::SIZE), Vector2D<short>(50, 100));
    EXPECT_EQ(state->GetScaleX(), 0.25f);
    EXPECT_EQ(state->GetScaleY(), 2.0f);
    // 1000 * 50 = 50000 does not fit a short, so the read stops at 32767 while the scale itself
    // stays 1000.
    state->SetScaleY(1000.0f);
    EXPECT_EQ(state->GetDirectProperty<Vector2D<short>>(DetailedProperty(gp::SIZE)).y, 32767) << "saturated";
    // The width is now 0 and the height 10. Each axis is solved alone, so x avoids the division by
    // zero and y still gets 20 / 10 = 2.
    element.box = Rect2D<short>(0, 0, 0, 10);
    state->SetDirectProperty(DetailedProperty(gp::SIZE), Vector2D<short>(50, 20));
    EXPECT_EQ(state->GetScaleX(), 0.0f) << "an empty box gives a zero scale";
    EXPECT_EQ(state->GetScaleY(), 2.0f);
    // The keyframe goes before the element it points to, which lives on the stack, and the state
    // pointer is not used after this.
    delete keyframe;

    // With no parent there is no box: a write leaves the scale as it was and a read gives a zero
    // size.
    ScaleState alone;
    alone.SetDirectProperty(DetailedProperty(gp::SIZE), Vector2D<short>(50, 20));
    EXPECT_EQ(alone.GetScaleX(), 1.0f) << "without an element nothing changes";
    EXPECT_EQ(alone.GetDirectProperty<Vector2D<short>>(DetailedProperty(gp::SIZE)), Vector2D<short>(0, 0));
}

// A mismatched write is not ignored: it overwrites the old value, as the colour shows by losing
// 0x10203040. The invalid value is -32768 in each part of a short vector and all bits set for a
// colour.
TEST_F(GeometryStates, AWriteOfAnotherTypeStoresTheInvalidValue) {
    ScaleState state;
    state.SetColor(ScreenColor(0x10203040u));
    state.SetDirectProperty(DetailedProperty(gp::POSITION), 3.5f);
    state.SetDirectProperty(DetailedProperty(gp::ORIGIN), 7);
    state.SetDirectProperty(DetailedProperty(gp::UNIFORM_COLOR), 1.0f);
    EXPECT_EQ(state.GetPosition(), Vector2D<short>(-32768, -32768));
    EXPECT_EQ(state.GetOrigin(), Vector2D<short>(-32768, -32768));
    EXPECT_EQ(state.GetColor(), ScreenColor(0xFFFFFFFFu));
    // A write of the matching type sets both axes at once.
    state.SetDirectProperty(DetailedProperty(gp::SCALE), Vector2D<float>(2.0f, 0.5f));
    EXPECT_EQ(state.GetScaleX(), 2.0f);
    EXPECT_EQ(state.GetScaleY(), 0.5f);
}

TEST_F(GeometryStates, CopyFromTakesEveryLevelButTheParent) {
    RectState owner;
    ScaleState source, copy;
    source.SetInterpolationFlags(0x1E);
    source.SetColor(ScreenColor(0x80808080u));
    source.SetRotation(12.0f);
    source.SetOrigin(Vector2D<short>(1, 2));
    source.SetPosition(Vector2D<short>(3, 4));
    source.SetScaleY(0.25f);
    // The source gets a parent before the copy, so the null parent checked below shows that the
    // link was left out and not merely unset on both sides.
    source.SetParent(&owner);
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.GetParent(), nullptr);
    EXPECT_EQ(copy.GetInterpolationFlags(), 0x1Eu);
    EXPECT_EQ(copy.GetColor(), source.GetColor());
    EXPECT_EQ(copy.GetRotation(), 12.0f);
    EXPECT_EQ(copy.GetOrigin(), source.GetOrigin());
    EXPECT_EQ(copy.GetPosition(), source.GetPosition());
    EXPECT_EQ(copy.GetScaleY(), 0.25f);
}

}  // namespace
