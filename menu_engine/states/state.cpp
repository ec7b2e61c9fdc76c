/*
 * Sets defaults for, copies, blends and applies the colour, rotation, position, scale and
 * rectangle of element states, and hands them to the property system as boxed values. Each class
 * keeps its fields in its own m_oProperties, which hides its base's, so its defaults, copy and
 * blend call the base first and then treat that struct alone. A blend reads the start and end
 * states through getters and ends in the shared Interpolator. Points pass through the class chain
 * in one order going out and in the opposite order coming back. Float results saturate into 16
 * bits, while sums of 16-bit coordinates wrap.
 */
#include "menu_engine/states/state.h"

#include <cmath>
#include <limits>

#include "menu_engine/document/area.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

namespace gp = genericproperty;
namespace flags = interpolationflags;

namespace {

// Pi / 180 in single precision.
constexpr float kfDegreesToRadians = 0.017453292f;

// Keeps the low 16 bits of a sum: 32767 + 1 gives -32768. Because the wrap is modulo 65536,
// subtracting the same offset later restores the coordinate exactly, which saturation would not
// do.
short Wrap(int i) { return static_cast<short>(static_cast<unsigned short>(i)); }

}  // namespace

// Truncates towards zero: 12.9 gives 12 and -12.9 gives -12. The range tests must come before the
// cast, as converting a float outside the range of short is undefined behaviour.
short SaturateToShort(float f) {
    // NaN fails both comparisons below, so it has to be caught here before it reaches the cast.
    if (std::isnan(f)) return 0;
    if (f >= 32767.0f) return 32767;
    if (f <= -32768.0f) return -32768;
    return static_cast<short>(f);
}

// Moves f half a unit away from zero and lets the truncation finish: 2.5 becomes 3.0 and gives 3,
// -2.5 becomes -3.0 and gives -3. Zero takes the second branch, where -0.5 truncates back to 0.
short RoundToShort(float f) { return SaturateToShort(f > 0.0f ? f + 0.5f : f - 0.5f); }

SORVO_DEFINE_TYPE(State, EngineObject);
SORVO_DEFINE_TYPE(RotationState, State);
SORVO_DEFINE_TYPE(PosState, RotationState);
SORVO_DEFINE_TYPE(ScaleState, PosState);
SORVO_DEFINE_TYPE(RectState, RotationState);

SORVO_DEFINE_CENSUS_POOL(RotationState);
SORVO_DEFINE_CENSUS_POOL(PosState);
SORVO_DEFINE_CENSUS_POOL(ScaleState);
SORVO_DEFINE_CENSUS_POOL(RectState);

SORVO_DEFINE_ACCEPT(State)
SORVO_DEFINE_ACCEPT(RotationState)
SORVO_DEFINE_ACCEPT(PosState)
SORVO_DEFINE_ACCEPT(ScaleState)
SORVO_DEFINE_ACCEPT(RectState)

// ---- State ----

const ScreenColor State::ms_defaultColor(0xFFFFFFFFu);

const TypedProperty<State> State::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::UNIFORM_COLOR, kuiStateProperty, &State::InternalGetColor, &State::InternalSetColor},
};
// Defined after the array on purpose: objects in one source file are initialised in the order of
// their definitions, and this constructor is given the array. The same order holds for the other
// classes below.
MapPropertySet State::ms_propertiesSet(State::ms_propertiesArray, SORVO_COUNT_OF(State::ms_propertiesArray));

// Not virtual and private to each class, so a constructor resets just its own level, the base
// constructors having done theirs. Clearing the flags means that a fresh state used as an end
// state animates nothing: unmasked fields take the start value until SetInterpolationFlags is
// called.
void State::InitializeValues() {
    m_uiInterpolationFlags = 0;
    m_oProperties.m_oColor = ms_defaultColor;
}

// Copies as many levels as the two objects share. Each override repeats the cast for its own class
// and leaves its fields alone when it fails, so a PosState copying a plain ScaleState takes
// everything up to the position and drops the scale.
void State::CopyFrom(const EngineObject* poOther) {
    EngineObject::CopyFrom(poOther);
    const State* poState = cast<State>(poOther);
    if (!poState) return;
    m_uiInterpolationFlags = poState->m_uiInterpolationFlags;
    m_oProperties.m_oColor = poState->m_oProperties.m_oColor;
}

void State::Interpolate(const TInterpolationInstruction* poInstruction) {
    // Without an instruction or either state nothing is written. The overrides repeat this test
    // because returning from here does not stop the derived method that made the call.
    if (!poInstruction || !poInstruction->poStartState || !poInstruction->poEndState) return;
    Blend(m_oProperties.m_oColor, flags::COLOR, poInstruction->poStartState->GetColor(),
          poInstruction->poEndState->GetColor(), *poInstruction);
}

// Gives a when the end state's flags lack the bit or no Interpolator exists, so a missing
// singleton freezes animation at the start value instead of failing. With the bit set, a Linear
// blend of the shorts 10 and 20 at ratio 0.5 gives 15.
template <class T>
T State::InterpolateValue(unsigned int uiFlag, unsigned int uiFlags, T a, T b,
                          const TInterpolationInstruction& roInstruction) {
    const Interpolator* poInterpolator = Interpolator::S();
    if ((uiFlags & uiFlag) == 0 || !poInterpolator) return a;
    return poInterpolator->GetInterpolatedValue(a, b, roInstruction);
}
// The template's body is visible in this source file alone, while Blend in the header calls it
// from other sources. These instantiations supply the four types; blending a field of another type
// needs a line here, or linking fails.
template signed char State::InterpolateValue(unsigned int, unsigned int, signed char, signed char,
                                             const TInterpolationInstruction&);
template unsigned char State::InterpolateValue(unsigned int, unsigned int, unsigned char, unsigned char,
                                               const TInterpolationInstruction&);
template short State::InterpolateValue(unsigned int, unsigned int, short, short, const TInterpolationInstruction&);
template float State::InterpolateValue(unsigned int, unsigned int, float, float, const TInterpolationInstruction&);

// Blends the four channels one by one under a single bit, so a colour is animated or held as a
// whole. The first test just saves the four calls, since InterpolateValue would return each
// channel of a unchanged anyway.
ScreenColor State::InterpolateColor(unsigned int uiFlag, unsigned int uiFlags, const ScreenColor& a,
                                    const ScreenColor& b, const TInterpolationInstruction& roInstruction) {
    if ((uiFlags & uiFlag) == 0) return a;
    ScreenColor result = a;
    result.SetAlpha(InterpolateValue(uiFlag, uiFlags, a.GetAlpha(), b.GetAlpha(), roInstruction));
    result.SetBlue(InterpolateValue(uiFlag, uiFlags, a.GetBlue(), b.GetBlue(), roInstruction));
    result.SetGreen(InterpolateValue(uiFlag, uiFlags, a.GetGreen(), b.GetGreen(), roInstruction));
    result.SetRed(InterpolateValue(uiFlag, uiFlags, a.GetRed(), b.GetRed(), roInstruction));
    return result;
}

// The property accessors box and unbox one fixed type per property, here ScreenColor, and ignore
// the parameter argument. A getter and its setter must keep agreeing on that type.
RefPtr<AnonymousType> State::InternalGetColor(const AnonymousType&) const { return MakeValue(GetColor()); }
void State::InternalSetColor(const AnonymousType& value, const AnonymousType&) { SetColor(value.GetData<ScreenColor>()); }

// ---- RotationState ----

const Vector2D<short> RotationState::ms_defaultOrigin(0, 0);

const TypedProperty<RotationState> RotationState::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::ROTATION, kuiStateProperty, &RotationState::InternalGetRotation, &RotationState::InternalSetRotation},
    {gp::ORIGIN, kuiStateProperty, &RotationState::InternalGetOrigin, &RotationState::InternalSetOrigin},
};
MapPropertySet RotationState::ms_propertiesSet(RotationState::ms_propertiesArray,
                                               SORVO_COUNT_OF(RotationState::ms_propertiesArray));

void RotationState::InitializeValues() {
    m_oProperties.m_fRotation = 0.0f;
    m_oProperties.m_oOrigin = ms_defaultOrigin;
}

// Runs from the base down to this class, so colour and interpolation flags are reset as well as
// rotation and origin.
void RotationState::SetDefaultValues() {
    State::SetDefaultValues();
    InitializeValues();
}

void RotationState::CopyFrom(const EngineObject* poOther) {
    State::CopyFrom(poOther);
    if (const RotationState* poState = cast<RotationState>(poOther)) m_oProperties = poState->m_oProperties;
}

void RotationState::Interpolate(const TInterpolationInstruction* poInstruction) {
    State::Interpolate(poInstruction);
    if (!poInstruction || !poInstruction->poStartState || !poInstruction->poEndState) return;
    // The casts are unchecked: both states must be of this class or one derived from it, otherwise
    // the getters read memory that is not theirs. The overrides further down rely on the same rule
    // for their own class.
    const auto* poStart = static_cast<const RotationState*>(poInstruction->poStartState);
    const auto* poEnd = static_cast<const RotationState*>(poInstruction->poEndState);
    Blend(m_oProperties.m_fRotation, flags::ROTATION, poStart->GetRotation(), poEnd->GetRotation(), *poInstruction);
    // The two axes have separate bits, so an override can freeze one while the other goes on
    // moving.
    Blend(m_oProperties.m_oOrigin.x, flags::ORIGIN_X, poStart->GetOriginX(), poEnd->GetOriginX(), *poInstruction);
    Blend(m_oProperties.m_oOrigin.y, flags::ORIGIN_Y, poStart->GetOriginY(), poEnd->GetOriginY(), *poInstruction);
}

// Takes the point relative to the origin, turns it and adds the origin back. With origin (10, 10),
// the point (20, 10) turned by 90 degrees has the offset (10, 0), which becomes (0, 10) and gives
// (10, 20). Rounding to whole units loses detail: about (0, 0), the point (2, 0) turned by 45
// degrees gives (1, 1), and turning that back gives (1, 0).
void RotationState::Rotate(Vector2D<short>* poPoint, float fDegrees) const {
    // Skipping 0 also keeps the point exact where its distance from the origin exceeds 16 bits: x
    // 30000 with origin -30000 is 60000 away, which would saturate to 32767 below and shift the
    // point.
    if (!poPoint || fDegrees == 0.0f) return;
    const float fAngle = fDegrees * kfDegreesToRadians;
    const float fCos = std::cos(fAngle), fSin = std::sin(fAngle);
    const Vector2D<short>& roOrigin = m_oProperties.m_oOrigin;
    // The offsets are formed in float because the difference of two shorts may not fit in one.
    // Both are read before the point is written, as each result needs both old coordinates.
    const float fX = static_cast<float>(poPoint->x) - static_cast<float>(roOrigin.x);
    const float fY = static_cast<float>(poPoint->y) - static_cast<float>(roOrigin.y);
    const short sX = RoundToShort(fX * fCos - fY * fSin);
    const short sY = RoundToShort(fX * fSin + fY * fCos);
    poPoint->x = Wrap(sX + roOrigin.x);
    poPoint->y = Wrap(sY + roOrigin.y);
}

RefPtr<AnonymousType> RotationState::InternalGetRotation(const AnonymousType&) const { return MakeValue(GetRotation()); }
void RotationState::InternalSetRotation(const AnonymousType& value, const AnonymousType&) {
    SetRotation(value.GetData<float>());
}
RefPtr<AnonymousType> RotationState::InternalGetOrigin(const AnonymousType&) const { return MakeValue(GetOrigin()); }
void RotationState::InternalSetOrigin(const AnonymousType& value, const AnonymousType&) {
    SetOrigin(value.GetData<Vector2D<short>>());
}

// ---- PosState ----

const Vector2D<short> PosState::ms_defaultPosition(0, 0);

const TypedProperty<PosState> PosState::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::POSITION, kuiStateProperty, &PosState::InternalGetPosition, &PosState::InternalSetPosition},
};
MapPropertySet PosState::ms_propertiesSet(PosState::ms_propertiesArray, SORVO_COUNT_OF(PosState::ms_propertiesArray));

void PosState::InitializeValues() { m_oProperties.m_oPosition = ms_defaultPosition; }

void PosState::SetDefaultValues() {
    RotationState::SetDefaultValues();
    InitializeValues();
}

void PosState::CopyFrom(const EngineObject* poOther) {
    RotationState::CopyFrom(poOther);
    if (const PosState* poState = cast<PosState>(poOther)) m_oProperties = poState->m_oProperties;
}

// The start and end positions are read through the overload that returns a reference; x and y then
// blend under their own bits.
void PosState::Interpolate(const TInterpolationInstruction* poInstruction) {
    RotationState::Interpolate(poInstruction);
    if (!poInstruction || !poInstruction->poStartState || !poInstruction->poEndState) return;
    const Vector2D<short>& roStart = static_cast<const PosState*>(poInstruction->poStartState)->GetPosition();
    const Vector2D<short>& roEnd = static_cast<const PosState*>(poInstruction->poEndState)->GetPosition();
    Blend(m_oProperties.m_oPosition.x, flags::POSITION_X, roStart.x, roEnd.x, *poInstruction);
    Blend(m_oProperties.m_oPosition.y, flags::POSITION_Y, roStart.y, roEnd.y, *poInstruction);
}

void PosState::GetPosition(Vector2D<short>* poPosition) const {
    if (poPosition) *poPosition = m_oProperties.m_oPosition;
}

void PosState::SetPosition(const Vector2D<short>* poPosition) {
    if (poPosition) m_oProperties.m_oPosition = *poPosition;
}

// The qualified call matters: a plain Transform would dispatch back to the most derived class and
// recurse. Turning comes first, so the origin is in the widget's own coordinates and not in the
// parent's.
void PosState::Transform(Vector2D<short>* poPoint) const {
    if (!poPoint) return;
    RotationState::Transform(poPoint);
    poPoint->x = Wrap(poPoint->x + m_oProperties.m_oPosition.x);
    poPoint->y = Wrap(poPoint->y + m_oProperties.m_oPosition.y);
}

// Undoes Transform's steps in the opposite order. The subtraction is exact even after a wrap; what
// may differ from the first point is the rounding of the two turns.
void PosState::InverseTransform(Vector2D<short>* poPoint) const {
    if (!poPoint) return;
    poPoint->x = Wrap(poPoint->x - m_oProperties.m_oPosition.x);
    poPoint->y = Wrap(poPoint->y - m_oProperties.m_oPosition.y);
    RotationState::InverseTransform(poPoint);
}

RefPtr<AnonymousType> PosState::InternalGetPosition(const AnonymousType&) const { return MakeValue(GetPosition()); }
void PosState::InternalSetPosition(const AnonymousType& value, const AnonymousType&) {
    SetPosition(value.GetData<Vector2D<short>>());
}

// ---- ScaleState ----

const TypedProperty<ScaleState> ScaleState::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::SIZE, kuiStateProperty, &ScaleState::InternalGetSize, &ScaleState::InternalSetSize},
    {gp::SCALE, kuiStateProperty, &ScaleState::InternalGetScale, &ScaleState::InternalSetScale},
};
MapPropertySet ScaleState::ms_propertiesSet(ScaleState::ms_propertiesArray,
                                            SORVO_COUNT_OF(ScaleState::ms_propertiesArray));

// The neutral scale is 1, not 0: a zero scale would send each point to (0, 0) before the turn.
void ScaleState::InitializeValues() {
    m_oProperties.m_fScaleX = 1.0f;
    m_oProperties.m_fScaleY = 1.0f;
}

void ScaleState::SetDefaultValues() {
    PosState::SetDefaultValues();
    InitializeValues();
}

void ScaleState::CopyFrom(const EngineObject* poOther) {
    PosState::CopyFrom(poOther);
    if (const ScaleState* poState = cast<ScaleState>(poOther)) m_oProperties = poState->m_oProperties;
}

void ScaleState::Interpolate(const TInterpolationInstruction* poInstruction) {
    PosState::Interpolate(poInstruction);
    if (!poInstruction || !poInstruction->poStartState || !poInstruction->poEndState) return;
    const auto* poStart = static_cast<const ScaleState*>(poInstruction->poStartState);
    const auto* poEnd = static_cast<const ScaleState*>(poInstruction->poEndState);
    Blend(m_oProperties.m_fScaleX, flags::SCALE_X, poStart->GetScaleX(), poEnd->GetScaleX(), *poInstruction);
    Blend(m_oProperties.m_fScaleY, flags::SCALE_Y, poStart->GetScaleY(), poEnd->GetScaleY(), *poInstruction);
}

// Scales first, so the rotation origin and the position are in scaled units and are not scaled
// themselves. The product is truncated and not rounded: 5 at scale 0.5 gives 2, and
// InverseTransform then returns 4.
void ScaleState::Transform(Vector2D<short>* poPoint) const {
    if (!poPoint) return;
    poPoint->x = SaturateToShort(static_cast<float>(poPoint->x) * m_oProperties.m_fScaleX);
    poPoint->y = SaturateToShort(static_cast<float>(poPoint->y) * m_oProperties.m_fScaleY);
    PosState::Transform(poPoint);
}

void ScaleState::InverseTransform(Vector2D<short>* poPoint) const {
    if (!poPoint) return;
    // The move and the turn are undone before the division, because they were applied to scaled
    // coordinates.
    PosState::InverseTransform(poPoint);
    const float fEpsilon = std::numeric_limits<float>::epsilon();
    auto Unscale = [fEpsilon](short s, float fScale) -> short {
        // An axis scaled to about 0 has lost its coordinate, so 0 is returned instead of dividing.
        // Small scales above the epsilon can still overflow, and then saturate: 100 / 0.001 is
        // 100000 and gives 32767.
        if (-fEpsilon < fScale && fScale < fEpsilon) return 0;
        return SaturateToShort(static_cast<float>(s) / fScale);
    };
    poPoint->x = Unscale(poPoint->x, m_oProperties.m_fScaleX);
    poPoint->y = Unscale(poPoint->y, m_oProperties.m_fScaleY);
}

// Searches the parents for the owning element and reads its box as whole numbers. On false the
// outputs are left untouched, so callers must initialise them.
bool ScaleState::GetElementSize(float& rfWidth, float& rfHeight) const {
    const EngineObject* poElement = RecursivelyFindParent(Element::Type);
    if (!poElement) return false;
    rfWidth = static_cast<float>(poElement->GetDirectProperty<int>(DetailedProperty(gp::BOUNDING_BOX, gp::COMPONENT_WIDTH)));
    rfHeight = static_cast<float>(poElement->GetDirectProperty<int>(DetailedProperty(gp::BOUNDING_BOX, gp::COMPONENT_HEIGHT)));
    return true;
}

RefPtr<AnonymousType> ScaleState::InternalGetScale(const AnonymousType&) const {
    return MakeValue(Vector2D<float>(GetScaleX(), GetScaleY()));
}
void ScaleState::InternalSetScale(const AnonymousType& value, const AnonymousType&) {
    const Vector2D<float> scale = value.GetData<Vector2D<float>>();
    SetScaleX(scale.x);
    SetScaleY(scale.y);
}

// The scale times the owning element's box; (0, 0) without an element.
RefPtr<AnonymousType> ScaleState::InternalGetSize(const AnonymousType&) const {
    float fWidth = 0.0f, fHeight = 0.0f;
    // The result is ignored because the zeros set above already give the answer for a state
    // without an element. With one, scale 0.5 on a width of 101 gives 50.5, truncated to 50.
    GetElementSize(fWidth, fHeight);
    return MakeValue(Vector2D<short>(SaturateToShort(GetScaleX() * fWidth), SaturateToShort(GetScaleY() * fHeight)));
}

// The scale that gives the size on the owning element's box; nothing without an element.
void ScaleState::InternalSetSize(const AnonymousType& value, const AnonymousType&) {
    float fWidth = 0.0f, fHeight = 0.0f;
    if (!GetElementSize(fWidth, fHeight)) return;
    const Vector2D<short> size = value.GetData<Vector2D<short>>();
    const float fEpsilon = std::numeric_limits<float>::epsilon();
    auto Ratio = [fEpsilon](short s, float fBox) {
        // A box of about zero gives scale 0 on that axis, which keeps infinity and NaN out of the
        // state.
        return -fEpsilon < fBox && fBox < fEpsilon ? 0.0f : static_cast<float>(s) / fBox;
    };
    SetScaleX(Ratio(size.x, fWidth));
    SetScaleY(Ratio(size.y, fHeight));
}

// ---- RectState ----

const Rect2D<short> RectState::ms_defaultRect(0, 20, 0, 20);

const TypedProperty<RectState> RectState::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::POSITION, kuiStateProperty, &RectState::InternalGetPosition, &RectState::InternalSetPosition},
    {gp::SIZE, kuiStateProperty, &RectState::InternalGetSize, &RectState::InternalSetSize},
};
MapPropertySet RectState::ms_propertiesSet(RectState::ms_propertiesArray, SORVO_COUNT_OF(RectState::ms_propertiesArray));

void RectState::InitializeValues() { m_oProperties.m_oRect = ms_defaultRect; }

void RectState::SetDefaultValues() {
    RotationState::SetDefaultValues();
    InitializeValues();
}

// RectState and PosState are siblings under RotationState, so copying from one to the other
// carries flags, colour, rotation and origin but not the place.
void RectState::CopyFrom(const EngineObject* poOther) {
    RotationState::CopyFrom(poOther);
    if (const RectState* poState = cast<RectState>(poOther)) m_oProperties = poState->m_oProperties;
}

void RectState::Interpolate(const TInterpolationInstruction* poInstruction) {
    RotationState::Interpolate(poInstruction);
    if (!poInstruction || !poInstruction->poStartState || !poInstruction->poEndState) return;
    const Rect2D<short>& roStart = static_cast<const RectState*>(poInstruction->poStartState)->GetRect();
    const Rect2D<short>& roEnd = static_cast<const RectState*>(poInstruction->poEndState)->GetRect();
    Rect2D<short>& roRect = m_oProperties.m_oRect;
    // The four edges blend on their own and the size merely results from them. With left going
    // from 0 to 10 and right from 20 to 40, Linear at ratio 0.5 gives 5 and 30, a width of 25; if
    // the end state flags left alone, right stays 20 and the width shrinks to 15. A pure move
    // therefore needs both edges of an axis flagged.
    Blend(roRect.left, flags::RECT_LEFT, roStart.left, roEnd.left, *poInstruction);
    Blend(roRect.right, flags::RECT_RIGHT, roStart.right, roEnd.right, *poInstruction);
    Blend(roRect.top, flags::RECT_TOP, roStart.top, roEnd.top, *poInstruction);
    Blend(roRect.bottom, flags::RECT_BOTTOM, roStart.bottom, roEnd.bottom, *poInstruction);
}

void RectState::GetPosition(Vector2D<short>* poPosition) const {
    if (poPosition) *poPosition = Vector2D<short>(m_oProperties.m_oRect.left, m_oProperties.m_oRect.top);
}

void RectState::SetPosition(const Vector2D<short>* poPosition) {
    if (!poPosition) return;
    Rect2D<short>& roRect = m_oProperties.m_oRect;
    // The size must be taken before the rectangle is replaced.
    const short sWidth = roRect.GetWidth(), sHeight = roRect.GetHeight();
    // The constructor takes left, right, top, bottom. The default 20 by 20 rectangle moved to
    // (100, 50) becomes 100, 120, 50, 70.
    roRect = Rect2D<short>(poPosition->x, Wrap(poPosition->x + sWidth), poPosition->y, Wrap(poPosition->y + sHeight));
}

// Only the top-left corner takes part; the right and bottom edges neither scale nor clip the
// point.
void RectState::Transform(Vector2D<short>* poPoint) const {
    if (!poPoint) return;
    RotationState::Transform(poPoint);
    poPoint->x = Wrap(poPoint->x + m_oProperties.m_oRect.left);
    poPoint->y = Wrap(poPoint->y + m_oProperties.m_oRect.top);
}

// Takes the corner off first and then turns back, the reverse of Transform, so that the turn is
// again about the origin in the widget's own coordinates.
void RectState::InverseTransform(Vector2D<short>* poPoint) const {
    if (!poPoint) return;
    poPoint->x = Wrap(poPoint->x - m_oProperties.m_oRect.left);
    poPoint->y = Wrap(poPoint->y - m_oProperties.m_oRect.top);
    RotationState::InverseTransform(poPoint);
}

// A rectangle has no stored position vector, so this property and its setter go through the
// pointer overloads, which derive it from the edges.
RefPtr<AnonymousType> RectState::InternalGetPosition(const AnonymousType&) const {
    Vector2D<short> position;
    GetPosition(&position);
    return MakeValue(position);
}
void RectState::InternalSetPosition(const AnonymousType& value, const AnonymousType&) {
    const Vector2D<short> position = value.GetData<Vector2D<short>>();
    SetPosition(&position);
}
RefPtr<AnonymousType> RectState::InternalGetSize(const AnonymousType&) const {
    return MakeValue(Vector2D<short>(GetRect().GetWidth(), GetRect().GetHeight()));
}
// Keeps left and top and moves the other two edges, where SetPosition keeps the size instead. Size
// (50, 30) on the default rectangle sets right to 50 and bottom to 30.
void RectState::InternalSetSize(const AnonymousType& value, const AnonymousType&) {
    const Vector2D<short> size = value.GetData<Vector2D<short>>();
    Rect2D<short>& roRect = m_oProperties.m_oRect;
    roRect.right = Wrap(roRect.left + size.x);
    roRect.bottom = Wrap(roRect.top + size.y);
}

}  // namespace sorvo
