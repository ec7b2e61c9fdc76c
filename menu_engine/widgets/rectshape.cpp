/*
 * Holds a rectangle's look, a blending mode and a set of flag bits, and publishes them through a
 * property table. The outline and filled properties share one getter and setter template, told
 * apart by the bit in the table.
 */
#include "menu_engine/widgets/rectshape.h"

#include "menu_engine/core/specifictype.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(RectShape, Widget);
SORVO_DEFINE_CENSUS_POOL(RectShape);
SORVO_DEFINE_ACCEPT(RectShape)

const TypedProperty<RectShape> RectShape::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::BLENDING_MODE, Property::LOCALIZABLE, &RectShape::InternalGetBlendingMode,
     &RectShape::InternalSetBlendingMode},
    {genericproperty::OUTLINE_FLAG, Property::LOCALIZABLE, &RectShape::InternalGetFlag<OUTLINED_BIT>,
     &RectShape::InternalSetFlag<OUTLINED_BIT>},
    {genericproperty::FILLED_FLAG, Property::LOCALIZABLE, &RectShape::InternalGetFlag<FILLED_BIT>,
     &RectShape::InternalSetFlag<FILLED_BIT>},
};
MapPropertySet RectShape::ms_propertiesSet(RectShape::ms_propertiesArray,
                                           SORVO_COUNT_OF(RectShape::ms_propertiesArray));

void RectShape::CopyFrom(const EngineObject* poOther) {
    Widget::CopyFrom(poOther);
    const RectShape* poShape = cast<RectShape>(poOther);
    // Another kind of object has no such fields, so just the base class copy applies.
    if (!poShape || poShape == this) return;
    m_ucFlags = poShape->m_ucFlags;
    m_cBlendingMode = poShape->m_cBlendingMode;
}

RefPtr<AnonymousType> RectShape::InternalGetBlendingMode(const AnonymousType&) const {
    return MakeValue(GetBlendingMode());
}

void RectShape::InternalSetBlendingMode(const AnonymousType& value, const AnonymousType&) {
    const BlendingMode eMode = value.GetData<BlendingMode>();
    // A mode outside the range is dropped and the current one stays; BLENDING_COUNT itself is
    // already too high.
    if (eMode >= BLENDING_NORMAL && eMode < BLENDING_COUNT) SetBlendingMode(eMode);
}

// Both flag templates are defined in this file, where the table instantiates them. The comparison
// with 0 turns the masked bit into a plain bool.
template <unsigned char BIT>
RefPtr<AnonymousType> RectShape::InternalGetFlag(const AnonymousType&) const {
    return MakeValue((m_ucFlags & BIT) != 0);
}

template <unsigned char BIT>
void RectShape::InternalSetFlag(const AnonymousType& value, const AnonymousType&) {
    SetFlag(BIT, value.GetData<bool>());
}

}  // namespace sorvo
