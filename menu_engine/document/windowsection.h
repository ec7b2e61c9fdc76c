// Window sections: the nine pieces a window draws around its rectangle (four corners, four edges
// and the fill). A section says which material paints it (not owned, not counted), how it is
// blended, whether the material is drawn alpha first, flipped or turned 90 degrees clockwise;
// a stretchable section (the fill and the edges) also says whether the material is stretched
// over the piece or repeated. The window holds its sections by value and gives them their types.
// Section types: 0 fill, 1 to 4 the corners (top left, top right, bottom left, bottom right),
// 5 to 8 the edges (top, left, right, bottom), 9 none (never set).
// Published (flags 0): MATERIAL_OBJECT, BLENDING_MODE, ALPHA_BLEND_FIRST, TEXTURE_FLIP_X,
// TEXTURE_FLIP_Y, TEXTURE_ROTATE_90DEG; a stretchable section adds STRETCH_MODE.
#pragma once
#include "menu_engine/core/displaymodes.h"
#include "menu_engine/document/documenttypes.h"
#include "menu_engine/document/namedobject.h"

namespace sorvo {

class Material;

class WindowSection : public NamedObject {
    SORVO_OBJECT(WindowSection, NamedObject)
    SORVO_PROPERTIES(WindowSection)
public:
    enum SectionType : int {
        FILL = 0,
        TOP_LEFT_CORNER = 1,
        TOP_RIGHT_CORNER = 2,
        BOTTOM_LEFT_CORNER = 3,
        BOTTOM_RIGHT_CORNER = 4,
        TOP_EDGE = 5,
        LEFT_EDGE = 6,
        RIGHT_EDGE = 7,
        BOTTOM_EDGE = 8,
        NONE = 9,
    };

    WindowSection() = default;
    // Visitors never reach a section by itself: the window's visits read its sections.
    void Accept(Visitor& roVisitor) override { (void)roVisitor; }
    void Accept(ConstVisitor& roVisitor) const override { (void)roVisitor; }
    // The name, then material, blending mode, the four drawing flags and (between stretchable
    // sections) the stretch mode; the section type and what it derives stay.
    void CopyFrom(const EngineObject* poOther) override;

    Material* GetMaterial() const { return m_poMaterial; }
    void SetMaterial(Material* poMaterial) { m_poMaterial = poMaterial; }
    // Kept to 8 bits.
    BlendingMode GetBlendingMode() const { return static_cast<BlendingMode>(m_cBlendingMode); }
    void SetBlendingMode(BlendingMode eMode) { m_cBlendingMode = static_cast<signed char>(eMode); }
    bool IsAlphaBlendFirst() const { return Flag(ALPHA_FIRST_BIT); }
    void SetAlphaBlendFirst(bool bOn) { SetFlag(ALPHA_FIRST_BIT, bOn); }
    bool IsFlippedHorizontally() const { return Flag(FLIP_H_BIT); }
    void SetFlipHorizontal(bool bOn) { SetFlag(FLIP_H_BIT, bOn); }
    bool IsFlippedVertically() const { return Flag(FLIP_V_BIT); }
    void SetFlipVertical(bool bOn) { SetFlag(FLIP_V_BIT, bOn); }
    bool IsRotated() const { return Flag(ROTATED_BIT); }
    void SetRotated(bool bOn) { SetFlag(ROTATED_BIT, bOn); }
    // Types 1 to 4.
    bool IsCorner() const { return Flag(CORNER_BIT); }
    // Types 5 to 8.
    bool IsEdge() const { return Flag(EDGE_BIT); }
    SectionType GetSectionType() const { return m_eSectionType; }
    // Stores the type and derives the corner and edge bits; the other bits stay.
    void SetSectionType(SectionType eType);
    // The flag byte, highest bit first: alpha first, flip horizontal, flip vertical, rotated,
    // corner, edge, two unused.
    unsigned char GetFlagBits() const { return m_ucFlags; }

    RefPtr<AnonymousType> InternalGetMaterialObject(const AnonymousType& parameter) const;
    void InternalSetMaterialObject(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetBlendingMode(const AnonymousType& parameter) const;
    void InternalSetBlendingMode(const AnonymousType& value, const AnonymousType& parameter);
    // ALPHA_BLEND_FIRST, TEXTURE_FLIP_X, TEXTURE_FLIP_Y and TEXTURE_ROTATE_90DEG: one bit each.
    template <unsigned char BIT>
    RefPtr<AnonymousType> InternalGetFlag(const AnonymousType& parameter) const;
    template <unsigned char BIT>
    void InternalSetFlag(const AnonymousType& value, const AnonymousType& parameter);

private:
    enum : unsigned char {
        ALPHA_FIRST_BIT = 0x80,
        FLIP_H_BIT = 0x40,
        FLIP_V_BIT = 0x20,
        ROTATED_BIT = 0x10,
        CORNER_BIT = 0x08,
        EDGE_BIT = 0x04,
        DRAWING_BITS = ALPHA_FIRST_BIT | FLIP_H_BIT | FLIP_V_BIT | ROTATED_BIT,
    };
    bool Flag(unsigned char ucBit) const { return (m_ucFlags & ucBit) != 0; }
    void SetFlag(unsigned char ucBit, bool bOn) {
        m_ucFlags = static_cast<unsigned char>(bOn ? (m_ucFlags | ucBit) : (m_ucFlags & ~ucBit));
    }

    Material* m_poMaterial = nullptr;  // not owned
    signed char m_cBlendingMode = BLENDING_NORMAL;
    unsigned char m_ucFlags = 0;
    SectionType m_eSectionType = NONE;
};

class StretchableWindowSection : public WindowSection {
    SORVO_OBJECT(StretchableWindowSection, WindowSection)
    SORVO_PROPERTIES(StretchableWindowSection)
public:
    void CopyFrom(const EngineObject* poOther) override;
    StretchMode::Type GetStretchMode() const { return m_eStretchMode; }
    void SetStretchMode(StretchMode::Type eMode) { m_eStretchMode = eMode; }

    RefPtr<AnonymousType> InternalGetStretchMode(const AnonymousType& parameter) const;
    void InternalSetStretchMode(const AnonymousType& value, const AnonymousType& parameter);

private:
    StretchMode::Type m_eStretchMode = StretchMode::STRETCH;
};

}  // namespace sorvo
