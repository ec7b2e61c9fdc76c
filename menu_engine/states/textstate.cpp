// The text states.
#include "menu_engine/core/textutil.h"
#include "menu_engine/loading/visitor.h"
#include "menu_engine/states/state.h"

namespace sorvo {

namespace gp = genericproperty;
namespace flags = interpolationflags;

namespace {

// An int property stored in 16 bits: its low 16 bits.
short Low16(const AnonymousType& value) { return static_cast<short>(value.GetData<int>() & 0xFFFF); }

}  // namespace

SORVO_DEFINE_TYPE(TextBaseState, RectState);
SORVO_DEFINE_TYPE(TextState, TextBaseState);
SORVO_DEFINE_CENSUS_POOL(TextBaseState);
SORVO_DEFINE_CENSUS_POOL(TextState);
SORVO_DEFINE_ACCEPT(TextState)

// ---- TextBaseState ----

const TypedProperty<TextBaseState> TextBaseState::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::TEXT_RELATIVE_OFFSET_Y, kuiStateProperty, &TextBaseState::InternalGetRelativeOffsetY,
     &TextBaseState::InternalSetRelativeOffsetY},
    {gp::TEXT_ABSOLUTE_OFFSET_Y, kuiStateProperty, &TextBaseState::InternalGetAbsoluteOffsetY,
     &TextBaseState::InternalSetAbsoluteOffsetY},
};
// The set is built from the array above it and its element count, so a new row is picked up
// without further edits here. Both are statics of this file and are initialised in the order they
// are defined, so the array has to stay above the set.
MapPropertySet TextBaseState::ms_propertiesSet(TextBaseState::ms_propertiesArray,
                                               SORVO_COUNT_OF(TextBaseState::ms_propertiesArray));

// Resets just the two offsets held at this level. The inherited values are left to the base class,
// which is why SetDefaultValues calls RectState first.
void TextBaseState::InitializeValues() {
    m_oProperties.m_fRelativeOffsetY = ms_defaultRelativeOffsetY;
    m_oProperties.m_sAbsoluteOffsetY = ms_defaultAbsoluteOffsetY;
}

void TextBaseState::SetDefaultValues() {
    RectState::SetDefaultValues();
    InitializeValues();
}

// The base part is copied first. This level's offsets follow only if the cast succeeds; when the
// source is not a TextBaseState the cast gives null and the offsets here keep their previous
// values.
void TextBaseState::CopyFrom(const EngineObject* poOther) {
    RectState::CopyFrom(poOther);
    if (const TextBaseState* poState = cast<TextBaseState>(poOther)) m_oProperties = poState->m_oProperties;
}

// Writes the blend of the start and end states into this object, one property at a time, each
// under its own flag. A missing instruction or end point leaves the two offsets as they were,
// although the base class has already been given its turn.
void TextBaseState::Interpolate(const TInterpolationInstruction* poInstruction) {
    RectState::Interpolate(poInstruction);
    if (!poInstruction || !poInstruction->poStartState || !poInstruction->poEndState) return;
    // The static casts check nothing at run time, so the caller must supply start and end states
    // that really are TextBaseStates.
    const TextBaseStateProperties& a = static_cast<const TextBaseState*>(poInstruction->poStartState)->m_oProperties;
    const TextBaseStateProperties& b = static_cast<const TextBaseState*>(poInstruction->poEndState)->m_oProperties;
    Blend(m_oProperties.m_fRelativeOffsetY, flags::RELATIVE_OFFSET_Y, a.m_fRelativeOffsetY, b.m_fRelativeOffsetY,
          *poInstruction);
    Blend(m_oProperties.m_sAbsoluteOffsetY, flags::ABSOLUTE_OFFSET_Y, a.m_sAbsoluteOffsetY, b.m_sAbsoluteOffsetY,
          *poInstruction);
}

RefPtr<AnonymousType> TextBaseState::InternalGetRelativeOffsetY(const AnonymousType&) const {
    return MakeValue(GetRelativeOffsetY());
}
void TextBaseState::InternalSetRelativeOffsetY(const AnonymousType& value, const AnonymousType&) {
    SetRelativeOffsetY(value.GetData<float>());
}
// The offset is widened to int because the property travels as an int, the same type the setter
// reads back. The sign survives, so -5 is handed out as -5.
RefPtr<AnonymousType> TextBaseState::InternalGetAbsoluteOffsetY(const AnonymousType&) const {
    return MakeValue(static_cast<int>(GetAbsoluteOffsetY()));
}
// Low16 keeps the low 16 bits and does not clamp. An int of -5 becomes 0xFFFB and reads back as
// -5, but 40000 comes out as -25536 and 70000 as 4464, so only values from -32768 to 32767 survive
// the trip.
void TextBaseState::InternalSetAbsoluteOffsetY(const AnonymousType& value, const AnonymousType&) {
    SetAbsoluteOffsetY(Low16(value));
}

// ---- TextState ----

const TypedProperty<TextState> TextState::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::SHADOW_COLOR, kuiStateProperty, &TextState::InternalGetShadowColor, &TextState::InternalSetShadowColor},
    {gp::SHADOW_OFFSET, kuiStateProperty, &TextState::InternalGetShadowOffset, &TextState::InternalSetShadowOffset},
    {gp::FONT_SIZE, kuiStateProperty, &TextState::InternalGetHeight, &TextState::InternalSetHeight},
    {gp::TEXT_LEADING, kuiStateProperty, &TextState::InternalGetLeading, &TextState::InternalSetLeading},
    {gp::TEXT_TRACKING, kuiStateProperty, &TextState::InternalGetTracking, &TextState::InternalSetTracking},
};
// Five properties cover six fields, because the shadow offset is a single property that spans the
// X and Y members.
MapPropertySet TextState::ms_propertiesSet(TextState::ms_propertiesArray, SORVO_COUNT_OF(TextState::ms_propertiesArray));

// The starting values come from TextStyle's defaults, so a change to those also changes what a
// fresh or reset state shows.
void TextState::InitializeValues() {
    m_oProperties.m_sLeading = TextStyle::ms_defaultLeading;
    m_oProperties.m_sTracking = TextStyle::ms_defaultTracking;
    // The style's default height, taken through a 16-bit unsigned integer.
    m_oProperties.m_fHeight = static_cast<float>(static_cast<unsigned short>(TextStyle::ms_defaultHeight));
    m_oProperties.m_oShadowColor = TextStyle::ms_defaultShadowColor;
    m_oProperties.m_cShadowOffsetX = TextStyle::ms_defaultShadowOffsetX;
    m_oProperties.m_cShadowOffsetY = TextStyle::ms_defaultShadowOffsetY;
}

void TextState::SetDefaultValues() {
    TextBaseState::SetDefaultValues();
    InitializeValues();
}

// Each level copies its own m_oProperties, a separate struct from the base's member of the same
// name. Given a TextBaseState that is not a TextState, the vertical offsets are copied while
// height, colour, shadow offset, leading and tracking stay unchanged.
void TextState::CopyFrom(const EngineObject* poOther) {
    TextBaseState::CopyFrom(poOther);
    if (const TextState* poState = cast<TextState>(poOther)) m_oProperties = poState->m_oProperties;
}

// The base call blends the vertical offsets; this level adds its own six fields. A field added to
// TextStateProperties needs its own Blend line here, or it keeps its old value during a
// transition.
void TextState::Interpolate(const TInterpolationInstruction* poInstruction) {
    TextBaseState::Interpolate(poInstruction);
    if (!poInstruction || !poInstruction->poStartState || !poInstruction->poEndState) return;
    // Both end points must be TextStates, since these casts are unchecked as well.
    const TextStateProperties& a = static_cast<const TextState*>(poInstruction->poStartState)->m_oProperties;
    const TextStateProperties& b = static_cast<const TextState*>(poInstruction->poEndState)->m_oProperties;
    TextStateProperties& r = m_oProperties;
    const TInterpolationInstruction& i = *poInstruction;
    Blend(r.m_fHeight, flags::FONT_SIZE, a.m_fHeight, b.m_fHeight, i);
    Blend(r.m_oShadowColor, flags::SHADOW_COLOR, a.m_oShadowColor, b.m_oShadowColor, i);
    // X and Y have separate flags, so the two halves of the shadow offset are blended
    // independently even though they are read and set as one property.
    Blend(r.m_cShadowOffsetX, flags::SHADOW_OFFSET_X, a.m_cShadowOffsetX, b.m_cShadowOffsetX, i);
    Blend(r.m_cShadowOffsetY, flags::SHADOW_OFFSET_Y, a.m_cShadowOffsetY, b.m_cShadowOffsetY, i);
    Blend(r.m_sLeading, flags::LEADING, a.m_sLeading, b.m_sLeading, i);
    Blend(r.m_sTracking, flags::TRACKING, a.m_sTracking, b.m_sTracking, i);
}

RefPtr<AnonymousType> TextState::InternalGetLeading(const AnonymousType&) const {
    return MakeValue(static_cast<int>(GetLeading()));
}
// Leading and tracking are cut to 16 bits in the same way as the absolute offset, so an int
// outside the short range wraps instead of being limited.
void TextState::InternalSetLeading(const AnonymousType& value, const AnonymousType&) { SetLeading(Low16(value)); }
RefPtr<AnonymousType> TextState::InternalGetTracking(const AnonymousType&) const {
    return MakeValue(static_cast<int>(GetTracking()));
}
void TextState::InternalSetTracking(const AnonymousType& value, const AnonymousType&) { SetTracking(Low16(value)); }
RefPtr<AnonymousType> TextState::InternalGetHeight(const AnonymousType&) const { return MakeValue(GetHeight()); }
void TextState::InternalSetHeight(const AnonymousType& value, const AnonymousType&) { SetHeight(value.GetData<float>()); }
RefPtr<AnonymousType> TextState::InternalGetShadowColor(const AnonymousType&) const { return MakeValue(GetShadowColor()); }
void TextState::InternalSetShadowColor(const AnonymousType& value, const AnonymousType&) {
    SetShadowColor(value.GetData<ScreenColor>());
}
// Packs both offsets into one value, which InternalSetShadowOffset takes apart again; the two
// helpers must agree on the layout.
RefPtr<AnonymousType> TextState::InternalGetShadowOffset(const AnonymousType&) const {
    return MakeShadowOffsetValue(GetShadowOffsetX(), GetShadowOffsetY());
}
// The helper fills the two members by reference, so unlike the other setters here this one does
// not pass through a Set method. Logic added to such a method would not run for this property.
void TextState::InternalSetShadowOffset(const AnonymousType& value, const AnonymousType&) {
    ReadShadowOffsetValue(value, m_oProperties.m_cShadowOffsetX, m_oProperties.m_cShadowOffsetY);
}

}  // namespace sorvo
