/*
 * Registers the two section types with their published properties, derives the corner and edge
 * bits from a section's type, and copies a section's appearance. Each property entry pairs a
 * getter, which wraps the current value with MakeValue, with a setter, which reads the value
 * through GetData and stores it. The drawing flags share one byte with the bits derived from the
 * type, so writes mask that byte instead of assigning it. CopyFrom runs from base to derived, and
 * each level casts the source before taking its own fields.
 */
#include "menu_engine/document/windowsection.h"

#include "menu_engine/document/material.h"

namespace sorvo {

SORVO_DEFINE_TYPE(WindowSection, NamedObject);
SORVO_DEFINE_TYPE(StretchableWindowSection, WindowSection);

const TypedProperty<WindowSection> WindowSection::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::MATERIAL_OBJECT, 0, &WindowSection::InternalGetMaterialObject,
     &WindowSection::InternalSetMaterialObject},
    {genericproperty::BLENDING_MODE, 0, &WindowSection::InternalGetBlendingMode, &WindowSection::InternalSetBlendingMode},
    {genericproperty::ALPHA_BLEND_FIRST, 0, &WindowSection::InternalGetFlag<ALPHA_FIRST_BIT>,
     &WindowSection::InternalSetFlag<ALPHA_FIRST_BIT>},
    {genericproperty::TEXTURE_FLIP_X, 0, &WindowSection::InternalGetFlag<FLIP_H_BIT>,
     &WindowSection::InternalSetFlag<FLIP_H_BIT>},
    {genericproperty::TEXTURE_FLIP_Y, 0, &WindowSection::InternalGetFlag<FLIP_V_BIT>,
     &WindowSection::InternalSetFlag<FLIP_V_BIT>},
    {genericproperty::TEXTURE_ROTATE_90DEG, 0, &WindowSection::InternalGetFlag<ROTATED_BIT>,
     &WindowSection::InternalSetFlag<ROTATED_BIT>},
};
MapPropertySet WindowSection::ms_propertiesSet(WindowSection::ms_propertiesArray,
                                               SORVO_COUNT_OF(WindowSection::ms_propertiesArray));

const TypedProperty<StretchableWindowSection> StretchableWindowSection::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::STRETCH_MODE, 0, &StretchableWindowSection::InternalGetStretchMode,
     &StretchableWindowSection::InternalSetStretchMode},
};
MapPropertySet StretchableWindowSection::ms_propertiesSet(StretchableWindowSection::ms_propertiesArray,
                                                          SORVO_COUNT_OF(StretchableWindowSection::ms_propertiesArray));

void WindowSection::SetSectionType(SectionType eType) {
    m_eSectionType = eType;
    const unsigned int uiType = static_cast<unsigned int>(eType);
    // The subtraction is unsigned, so one comparison tests both ends of a range. For FILL, 0 - 1
    // wraps to the largest value and fails. TOP_EDGE (5) gives 4 here, which fails, and 0 in the
    // edge test, which passes. Both bits are written on each call, so a change of type clears the
    // old one.
    SetFlag(CORNER_BIT, uiType - 1u <= 3u);
    SetFlag(EDGE_BIT, uiType - 5u <= 3u);
}

void WindowSection::CopyFrom(const EngineObject* poOther) {
    NamedObject::CopyFrom(poOther);
    const WindowSection* poSection = cast<WindowSection>(poOther);
    // A source that is not a section gives no more than the base copy above.
    if (!poSection || poSection == this) return;
    m_poMaterial = poSection->m_poMaterial;
    m_cBlendingMode = poSection->m_cBlendingMode;
    // Takes the upper four bits from the source and keeps the lower four: own flags 0x48 with
    // source flags 0x94 give 0x98, so a corner stays a corner.
    m_ucFlags = static_cast<unsigned char>((m_ucFlags & ~DRAWING_BITS) | (poSection->m_ucFlags & DRAWING_BITS));
}

void StretchableWindowSection::CopyFrom(const EngineObject* poOther) {
    WindowSection::CopyFrom(poOther);
    // A plain section as source leaves the stretch mode as it was.
    if (const StretchableWindowSection* poSection = cast<StretchableWindowSection>(poOther))
        m_eStretchMode = poSection->m_eStretchMode;
}

RefPtr<AnonymousType> WindowSection::InternalGetMaterialObject(const AnonymousType&) const {
    // Wrapped as EngineObject*, the type the setter asks for, so a value read here can be written
    // back.
    return MakeValue(static_cast<EngineObject*>(m_poMaterial));
}

// The object written is stored as it is: the window's drawing takes it as a material.
void WindowSection::InternalSetMaterialObject(const AnonymousType& value, const AnonymousType&) {
    m_poMaterial = static_cast<Material*>(value.GetData<EngineObject*>());
}

RefPtr<AnonymousType> WindowSection::InternalGetBlendingMode(const AnonymousType&) const {
    return MakeValue(GetBlendingMode());
}

void WindowSection::InternalSetBlendingMode(const AnonymousType& value, const AnonymousType&) {
    SetBlendingMode(value.GetData<BlendingMode>());
}

// BIT is fixed by the property table, so one body serves the four drawing flags.
template <unsigned char BIT>
RefPtr<AnonymousType> WindowSection::InternalGetFlag(const AnonymousType&) const {
    return MakeValue(Flag(BIT));
}

template <unsigned char BIT>
void WindowSection::InternalSetFlag(const AnonymousType& value, const AnonymousType&) {
    SetFlag(BIT, value.GetData<bool>());
}

RefPtr<AnonymousType> StretchableWindowSection::InternalGetStretchMode(const AnonymousType&) const {
    return MakeValue(m_eStretchMode);
}

void StretchableWindowSection::InternalSetStretchMode(const AnonymousType& value, const AnonymousType&) {
    m_eStretchMode = value.GetData<StretchMode::Type>();
}

}  // namespace sorvo
