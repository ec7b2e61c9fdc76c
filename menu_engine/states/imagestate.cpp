// The image and rectangle-shape states.
#include "menu_engine/loading/visitor.h"
#include "menu_engine/states/state.h"

namespace sorvo {

namespace gp = genericproperty;
namespace flags = interpolationflags;

namespace {

// Index c here is also the corner index of m_aoFillColors and m_aoColors, so the order must stay
// COLOR_0 to COLOR_3; a swap would tie one corner's colour to another corner's animation bit.
const unsigned int kauiCornerFlags[4] = {flags::COLOR_0, flags::COLOR_1, flags::COLOR_2, flags::COLOR_3};

}  // namespace

// Widens both offsets to short with their sign kept, -3 staying -3, so that one vector value
// carries the pair for either state's SHADOW_OFFSET property.
RefPtr<AnonymousType> MakeShadowOffsetValue(signed char cX, signed char cY) {
    return MakeValue(Vector2D<short>(cX, cY));
}

// Keeps the low byte of each component, so only offsets from -128 to 127 come back unchanged: -3
// is 0xFFFD as a short, masks to 0xFD and reads as -3 again, while 200 masks to 0xC8 and reads as
// -56. The value must hold a vector of short, the type MakeShadowOffsetValue stores.
void ReadShadowOffsetValue(const AnonymousType& value, signed char& rcX, signed char& rcY) {
    const Vector2D<short> offset = value.GetData<Vector2D<short>>();
    rcX = static_cast<signed char>(offset.x & 0xFF);
    rcY = static_cast<signed char>(offset.y & 0xFF);
}

SORVO_DEFINE_TYPE(RectShapeState, RectState);
SORVO_DEFINE_TYPE(ImageState, RectState);
SORVO_DEFINE_CENSUS_POOL(RectShapeState);
SORVO_DEFINE_CENSUS_POOL(ImageState);
// Defines both Accept overloads, for Visitor and ConstVisitor, so a walker given either state
// reaches VisitRectShapeState or VisitImageState and not the RectState operation.
SORVO_DEFINE_ACCEPT(RectShapeState)
SORVO_DEFINE_ACCEPT(ImageState)

// ---- RectShapeState ----

const ScreenColor RectShapeState::ms_defaultOutlineColor(0xFFFFFFFFu);
const ScreenColor RectShapeState::ms_defaultFillColor(0xFFFFFFFFu);
const ScreenColor RectShapeState::ms_defaultShadowColor(0xFFFFFFFFu);

// Each row after NONE ties a property to the getter and setter that box and unbox its value. The
// corner rows take one template instance per corner, since a row holds only member pointers and no
// corner index.
const TypedProperty<RectShapeState> RectShapeState::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::COLOR_0, kuiStateProperty, &RectShapeState::InternalGetFillColor<0>, &RectShapeState::InternalSetFillColor<0>},
    {gp::COLOR_1, kuiStateProperty, &RectShapeState::InternalGetFillColor<1>, &RectShapeState::InternalSetFillColor<1>},
    {gp::COLOR_2, kuiStateProperty, &RectShapeState::InternalGetFillColor<2>, &RectShapeState::InternalSetFillColor<2>},
    {gp::COLOR_3, kuiStateProperty, &RectShapeState::InternalGetFillColor<3>, &RectShapeState::InternalSetFillColor<3>},
    {gp::SHADOW_COLOR, kuiStateProperty, &RectShapeState::InternalGetShadowColor, &RectShapeState::InternalSetShadowColor},
    {gp::SHADOW_OFFSET, kuiStateProperty, &RectShapeState::InternalGetShadowOffset,
     &RectShapeState::InternalSetShadowOffset},
    {gp::OUTLINE_WEIGHT, kuiStateProperty, &RectShapeState::InternalGetOutlineWeight,
     &RectShapeState::InternalSetOutlineWeight},
    {gp::OUTLINE_COLOR, kuiStateProperty, &RectShapeState::InternalGetOutlineColor,
     &RectShapeState::InternalSetOutlineColor},
};
// Stays below the array: statics of one source file are initialised in order of definition, so the
// rows are ready when this constructor gets them. The count comes from the array itself, so a new
// row needs no change here.
MapPropertySet RectShapeState::ms_propertiesSet(RectShapeState::ms_propertiesArray,
                                                SORVO_COUNT_OF(RectShapeState::ms_propertiesArray));

// Sets only the values this class adds; the rectangle's own defaults come from
// RectState::SetDefaultValues. The shape is left with an outline of weight 1, one colour for all
// four corners and no shadow offset.
void RectShapeState::InitializeValues() {
    m_oProperties.m_ucOutlineWeight = 1;
    m_oProperties.m_oOutlineColor = ms_defaultOutlineColor;
    for (ScreenColor& roColor : m_oProperties.m_aoFillColors) roColor = ms_defaultFillColor;
    m_oProperties.m_oShadowColor = ms_defaultShadowColor;
    m_oProperties.m_cShadowOffsetX = 0;
    m_oProperties.m_cShadowOffsetY = 0;
}

void RectShapeState::SetDefaultValues() {
    RectState::SetDefaultValues();
    InitializeValues();
}

// The RectState part is copied first, then the shape's values in one struct assignment. When the
// cast gives null, m_oProperties keeps what it held.
void RectShapeState::CopyFrom(const EngineObject* poOther) {
    RectState::CopyFrom(poOther);
    if (const RectShapeState* poState = cast<RectShapeState>(poOther)) m_oProperties = poState->m_oProperties;
}

// RectState handles its part first, then the values added here are computed from the start state a
// and the end state b into this state. Both must be RectShapeState objects, as the static casts do
// not check it.
void RectShapeState::Interpolate(const TInterpolationInstruction* poInstruction) {
    RectState::Interpolate(poInstruction);
    // Without an instruction or one of its two states there is nothing to blend from, so the
    // shape's values stay as they were.
    if (!poInstruction || !poInstruction->poStartState || !poInstruction->poEndState) return;
    const RectShapeStateProperties& a = static_cast<const RectShapeState*>(poInstruction->poStartState)->m_oProperties;
    const RectShapeStateProperties& b = static_cast<const RectShapeState*>(poInstruction->poEndState)->m_oProperties;
    RectShapeStateProperties& r = m_oProperties;
    const TInterpolationInstruction& i = *poInstruction;
    // Each value goes to Blend with its own flag; even the X and Y of the shadow offset have
    // separate flags, matching the components of SHADOW_OFFSET in the property map.
    Blend(r.m_ucOutlineWeight, flags::OUTLINE_WEIGHT, a.m_ucOutlineWeight, b.m_ucOutlineWeight, i);
    Blend(r.m_oOutlineColor, flags::OUTLINE_COLOR, a.m_oOutlineColor, b.m_oOutlineColor, i);
    for (int c = 0; c < 4; ++c) Blend(r.m_aoFillColors[c], kauiCornerFlags[c], a.m_aoFillColors[c], b.m_aoFillColors[c], i);
    Blend(r.m_oShadowColor, flags::SHADOW_COLOR, a.m_oShadowColor, b.m_oShadowColor, i);
    Blend(r.m_cShadowOffsetX, flags::SHADOW_OFFSET_X, a.m_cShadowOffsetX, b.m_cShadowOffsetX, i);
    Blend(r.m_cShadowOffsetY, flags::SHADOW_OFFSET_Y, a.m_cShadowOffsetY, b.m_cShadowOffsetY, i);
}

// The corner is a template argument, so four functions of the same signature serve the four corner
// rows of the property table. The unnamed parameter is not used.
template <int I>
RefPtr<AnonymousType> RectShapeState::InternalGetFillColor(const AnonymousType&) const {
    return MakeValue(GetFillColor(I));
}
template <int I>
void RectShapeState::InternalSetFillColor(const AnonymousType& value, const AnonymousType&) {
    SetFillColor(I, value.GetData<ScreenColor>());
}
RefPtr<AnonymousType> RectShapeState::InternalGetOutlineWeight(const AnonymousType&) const {
    return MakeValue(static_cast<int>(GetOutlineWeight()));
}
void RectShapeState::InternalSetOutlineWeight(const AnonymousType& value, const AnonymousType&) {
    // Only the low byte is kept: 0 to 255 are stored as given, while 256 becomes 0 and 300 becomes
    // 44.
    SetOutlineWeight(static_cast<unsigned char>(value.GetData<int>() & 0xFF));
}
RefPtr<AnonymousType> RectShapeState::InternalGetOutlineColor(const AnonymousType&) const {
    return MakeValue(GetOutlineColor());
}
void RectShapeState::InternalSetOutlineColor(const AnonymousType& value, const AnonymousType&) {
    SetOutlineColor(value.GetData<ScreenColor>());
}
RefPtr<AnonymousType> RectShapeState::InternalGetShadowColor(const AnonymousType&) const {
    return MakeValue(GetShadowColor());
}
void RectShapeState::InternalSetShadowColor(const AnonymousType& value, const AnonymousType&) {
    SetShadowColor(value.GetData<ScreenColor>());
}
RefPtr<AnonymousType> RectShapeState::InternalGetShadowOffset(const AnonymousType&) const {
    return MakeShadowOffsetValue(GetShadowOffsetX(), GetShadowOffsetY());
}
// Writes both components straight into m_oProperties through references, so X and Y are replaced
// together.
void RectShapeState::InternalSetShadowOffset(const AnonymousType& value, const AnonymousType&) {
    ReadShadowOffsetValue(value, m_oProperties.m_cShadowOffsetX, m_oProperties.m_cShadowOffsetY);
}

// ---- ImageState ----

const Region ImageState::ms_defaultRegion(0.0f, 0.0f, 1.0f, 1.0f);
const ScreenColor ImageState::ms_defaultColor(0xFFFFFFFFu);
const ScreenColor ImageState::ms_defaultShadowColor(0xFFFFFFFFu);

// Flip X, flip Y and actual size are bits of one byte, m_ucFlags, reached through the same getter
// and setter templates with the bit as argument.
const TypedProperty<ImageState> ImageState::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::TEXTURE_FLIP_X, kuiStateProperty, &ImageState::InternalGetFlag<ImageState::FLIP_HORIZONTAL>,
     &ImageState::InternalSetFlag<ImageState::FLIP_HORIZONTAL>},
    {gp::TEXTURE_FLIP_Y, kuiStateProperty, &ImageState::InternalGetFlag<ImageState::FLIP_VERTICAL>,
     &ImageState::InternalSetFlag<ImageState::FLIP_VERTICAL>},
    {gp::TEXTURE_REGION, kuiStateProperty, &ImageState::InternalGetRegion, &ImageState::InternalSetRegion},
    {gp::TEXTURE_ACTUAL_SIZE, kuiStateProperty, &ImageState::InternalGetFlag<ImageState::ACTUAL_SIZE>,
     &ImageState::InternalSetFlag<ImageState::ACTUAL_SIZE>},
    {gp::COLOR_0, kuiStateProperty, &ImageState::InternalGetCornerColor<0>, &ImageState::InternalSetCornerColor<0>},
    {gp::COLOR_1, kuiStateProperty, &ImageState::InternalGetCornerColor<1>, &ImageState::InternalSetCornerColor<1>},
    {gp::COLOR_2, kuiStateProperty, &ImageState::InternalGetCornerColor<2>, &ImageState::InternalSetCornerColor<2>},
    {gp::COLOR_3, kuiStateProperty, &ImageState::InternalGetCornerColor<3>, &ImageState::InternalSetCornerColor<3>},
    {gp::SHADOW_COLOR, kuiStateProperty, &ImageState::InternalGetShadowColor, &ImageState::InternalSetShadowColor},
    {gp::SHADOW_OFFSET, kuiStateProperty, &ImageState::InternalGetShadowOffset, &ImageState::InternalSetShadowOffset},
};
MapPropertySet ImageState::ms_propertiesSet(ImageState::ms_propertiesArray,
                                            SORVO_COUNT_OF(ImageState::ms_propertiesArray));

void ImageState::InitializeValues() {
    m_oProperties.m_oRegion = ms_defaultRegion;
    m_oProperties.m_ucFlags = 0;
    for (ScreenColor& roColor : m_oProperties.m_aoColors) roColor = ms_defaultColor;
    m_oProperties.m_oShadowColor = ms_defaultShadowColor;
    m_oProperties.m_cShadowOffsetX = 0;
    m_oProperties.m_cShadowOffsetY = 0;
}

void ImageState::SetDefaultValues() {
    RectState::SetDefaultValues();
    InitializeValues();
}

void ImageState::CopyFrom(const EngineObject* poOther) {
    RectState::CopyFrom(poOther);
    if (const ImageState* poState = cast<ImageState>(poOther)) m_oProperties = poState->m_oProperties;
}

// Follows the same steps as the shape state: the base part first, then this class's values, which
// stay untouched when the instruction or a state is missing. Both states must be ImageState
// objects.
void ImageState::Interpolate(const TInterpolationInstruction* poInstruction) {
    RectState::Interpolate(poInstruction);
    if (!poInstruction || !poInstruction->poStartState || !poInstruction->poEndState) return;
    const ImageStateProperties& a = static_cast<const ImageState*>(poInstruction->poStartState)->m_oProperties;
    const ImageStateProperties& b = static_cast<const ImageState*>(poInstruction->poEndState)->m_oProperties;
    ImageStateProperties& r = m_oProperties;
    const TInterpolationInstruction& i = *poInstruction;
    // The region is blended as four separate floats, since GetFlagFromProperty gives each side of
    // TEXTURE_REGION its own bit: right and bottom drive the tilings, left and top the offsets.
    Blend(r.m_oRegion.fTilingX, flags::TILING_X, a.m_oRegion.fTilingX, b.m_oRegion.fTilingX, i);
    Blend(r.m_oRegion.fTilingY, flags::TILING_Y, a.m_oRegion.fTilingY, b.m_oRegion.fTilingY, i);
    Blend(r.m_oRegion.fOffsetX, flags::OFFSET_X, a.m_oRegion.fOffsetX, b.m_oRegion.fOffsetX, i);
    Blend(r.m_oRegion.fOffsetY, flags::OFFSET_Y, a.m_oRegion.fOffsetY, b.m_oRegion.fOffsetY, i);
    // The flips and the actual size are the start state's, whatever the flags and the mask.
    r.m_ucFlags = a.m_ucFlags;
    for (int c = 0; c < 4; ++c) Blend(r.m_aoColors[c], kauiCornerFlags[c], a.m_aoColors[c], b.m_aoColors[c], i);
    Blend(r.m_oShadowColor, flags::SHADOW_COLOR, a.m_oShadowColor, b.m_oShadowColor, i);
    Blend(r.m_cShadowOffsetX, flags::SHADOW_OFFSET_X, a.m_cShadowOffsetX, b.m_cShadowOffsetX, i);
    Blend(r.m_cShadowOffsetY, flags::SHADOW_OFFSET_Y, a.m_cShadowOffsetY, b.m_cShadowOffsetY, i);
}

template <int I>
RefPtr<AnonymousType> ImageState::InternalGetCornerColor(const AnonymousType&) const {
    return MakeValue(GetColor(I));
}
template <int I>
void ImageState::InternalSetCornerColor(const AnonymousType& value, const AnonymousType&) {
    SetColor(I, value.GetData<ScreenColor>());
}
template <unsigned char F>
RefPtr<AnonymousType> ImageState::InternalGetFlag(const AnonymousType&) const {
    // The comparison makes this a bool, the type InternalSetFlag unboxes; the bare mask would be
    // boxed as an int.
    return MakeValue((m_oProperties.m_ucFlags & F) != 0);
}
template <unsigned char F>
void ImageState::InternalSetFlag(const AnonymousType& value, const AnonymousType&) {
    SetFlag(F, value.GetData<bool>());
}
RefPtr<AnonymousType> ImageState::InternalGetRegion(const AnonymousType&) const { return MakeValue(m_oProperties.m_oRegion); }
// Replaces the whole region, so a caller that wants to change one side must first read the others.
void ImageState::InternalSetRegion(const AnonymousType& value, const AnonymousType&) {
    m_oProperties.m_oRegion = value.GetData<Region>();
}
RefPtr<AnonymousType> ImageState::InternalGetShadowColor(const AnonymousType&) const { return MakeValue(GetShadowColor()); }
void ImageState::InternalSetShadowColor(const AnonymousType& value, const AnonymousType&) {
    SetShadowColor(value.GetData<ScreenColor>());
}
RefPtr<AnonymousType> ImageState::InternalGetShadowOffset(const AnonymousType&) const {
    return MakeShadowOffsetValue(GetShadowOffsetX(), GetShadowOffsetY());
}
// Offsets beyond a signed byte wrap here just as they do for the shape, since both go through
// ReadShadowOffsetValue.
void ImageState::InternalSetShadowOffset(const AnonymousType& value, const AnonymousType&) {
    ReadShadowOffsetValue(value, m_oProperties.m_cShadowOffsetX, m_oProperties.m_cShadowOffsetY);
}

}  // namespace sorvo
