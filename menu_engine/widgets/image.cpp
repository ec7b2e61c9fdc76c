/*
 * Publishes an image's material, blending, addressing and alpha-order settings as named properties
 * and copies them between images. Property values arrive wrapped in AnonymousType, are unwrapped
 * to the type the matching getter wraps, and end up in the members that drawing reads. Mode values
 * are range-checked here, while the setters in the class store what they are given, so code that
 * calls those directly has to pass valid modes. A refused value leaves the previous mode in place
 * and reports nothing.
 */
#include "menu_engine/widgets/image.h"

#include "menu_engine/core/specifictype.h"
#include "menu_engine/document/material.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Image, Widget);
SORVO_DEFINE_CENSUS_POOL(Image);
SORVO_DEFINE_ACCEPT(Image)

const TypedProperty<Image> Image::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::MATERIAL_OBJECT, 0, &Image::InternalGetMaterial, &Image::InternalSetMaterial},
    {genericproperty::BLENDING_MODE, Property::LOCALIZABLE, &Image::InternalGetBlendingMode,
     &Image::InternalSetBlendingMode},
    {genericproperty::ADDRESSING_MODE_U, Property::LOCALIZABLE, &Image::InternalGetAddressingModeU,
     &Image::InternalSetAddressingModeU},
    {genericproperty::ADDRESSING_MODE_V, Property::LOCALIZABLE, &Image::InternalGetAddressingModeV,
     &Image::InternalSetAddressingModeV},
    {genericproperty::ALPHA_BLEND_FIRST, Property::LOCALIZABLE, &Image::InternalGetAlphaBlendFirst,
     &Image::InternalSetAlphaBlendFirst},
};
MapPropertySet Image::ms_propertiesSet(Image::ms_propertiesArray, SORVO_COUNT_OF(Image::ms_propertiesArray));

namespace {

// Both bounds are needed because a property value can hold a number outside the enumeration.
// ADDRESSING_COUNT is the excluded upper end.
bool IsAddressingMode(AddressingMode eMode) { return eMode >= ADDRESSING_WRAP && eMode < ADDRESSING_COUNT; }

}  // namespace

// The base copy runs first, even when the source turns out not to be an Image; the fields below
// are then left alone. The material pointer is shared, not cloned, so it has to outlive both
// images.
void Image::CopyFrom(const EngineObject* poOther) {
    Widget::CopyFrom(poOther);
    const Image* poImage = cast<Image>(poOther);
    if (!poImage || poImage == this) return;
    m_poMaterial = poImage->m_poMaterial;
    m_cBlendingMode = poImage->m_cBlendingMode;
    m_bAlphaBlendFirst = poImage->m_bAlphaBlendFirst;
    m_ucAddressingU = poImage->m_ucAddressingU;
    m_ucAddressingV = poImage->m_ucAddressingV;
}

RefPtr<AnonymousType> Image::InternalGetMaterial(const AnonymousType&) const {
    // Wrapped as an EngineObject pointer because the setter unwraps that type, not a Material
    // pointer.
    return MakeValue(static_cast<EngineObject*>(m_poMaterial));
}

void Image::InternalSetMaterial(const AnonymousType& value, const AnonymousType&) {
    // An object that doesn't cast to Material clears the image's own material, after which Draw
    // shows something only if the display stack supplies one.
    m_poMaterial = cast<Material>(value.GetData<EngineObject*>());
}

RefPtr<AnonymousType> Image::InternalGetBlendingMode(const AnonymousType&) const { return MakeValue(GetBlendingMode()); }

void Image::InternalSetBlendingMode(const AnonymousType& value, const AnonymousType&) {
    const BlendingMode eMode = value.GetData<BlendingMode>();
    if (eMode >= BLENDING_NORMAL && eMode < BLENDING_COUNT) SetBlendingMode(eMode);
}

RefPtr<AnonymousType> Image::InternalGetAddressingModeU(const AnonymousType&) const {
    return MakeValue(GetAddressingModeU());
}

void Image::InternalSetAddressingModeU(const AnonymousType& value, const AnonymousType&) {
    const AddressingMode eMode = value.GetData<AddressingMode>();
    // SetAddressingMode writes both axes, so the current V mode is passed back to keep it; the V
    // setter does the same with U.
    if (IsAddressingMode(eMode)) SetAddressingMode(eMode, GetAddressingModeV());
}

RefPtr<AnonymousType> Image::InternalGetAddressingModeV(const AnonymousType&) const {
    return MakeValue(GetAddressingModeV());
}

void Image::InternalSetAddressingModeV(const AnonymousType& value, const AnonymousType&) {
    const AddressingMode eMode = value.GetData<AddressingMode>();
    if (IsAddressingMode(eMode)) SetAddressingMode(GetAddressingModeU(), eMode);
}

RefPtr<AnonymousType> Image::InternalGetAlphaBlendFirst(const AnonymousType&) const {
    return MakeValue(m_bAlphaBlendFirst);
}

void Image::InternalSetAlphaBlendFirst(const AnonymousType& value, const AnonymousType&) {
    m_bAlphaBlendFirst = value.GetData<bool>();
}

}  // namespace sorvo
