// Images: a material drawn as one textured quad over the state's box, with the state's corner
// colours, region, flips and shadow. Textures are clamped at their edges unless told otherwise.
#pragma once
#include "menu_engine/core/displaymodes.h"
#include "menu_engine/core/screencolor.h"
#include "menu_engine/widgets/widgetbase.h"

namespace sorvo {

class ImageState;
class Material;

class Image : public Widget {
    SORVO_OBJECT(Image, Widget)
    SORVO_POOLED(Image)
    SORVO_PROPERTIES(Image)
    SORVO_ACCEPTS
public:
    Image() = default;
    // The widget's copy, then material, blending mode, alpha first and both addressing modes.
    void CopyFrom(const EngineObject* poOther) override;

    // The display stack's material override, else the own material (nothing without either): the
    // shadow when its offset is not (0, 0), its offset turned with the rotation, in Only Alpha; then
    // the image with its corner colours. Colours are modulated by the display stack's.
    void Draw() override;
    // One quad of the box (or of the material's pixel size at actual size) with the material's
    // region mapped through the state's offset, tiling and flips; nothing without a texture or
    // when every colour is transparent.
    void RenderMaterial(const ImageState& roState, Material* poMaterial, BlendingMode eMode, bool bAlphaFirst,
                        const Rect2D<short>& roBox, const ScreenColor* poColors);
    // The material's pixel size at (0, 0); a zero rectangle without a material.
    Rect2D<short>* GetAreaBoundingBox(Rect2D<short>* poRect) const override;
    // At actual size the material's pixel size, else the state box's size.
    void GetUntransformedBoundingBox(Rect2D<short>& roRect) const override;
    // States at actual size are interpolated as if their box were the material's pixel size.
    void Interpolate(State::TInterpolationInstruction* poInstruction) override;

    Material* GetMaterial() const { return m_poMaterial; }
    void SetMaterial(Material* poMaterial) { m_poMaterial = poMaterial; }
    BlendingMode GetBlendingMode() const { return static_cast<BlendingMode>(m_cBlendingMode); }
    void SetBlendingMode(BlendingMode eMode) { m_cBlendingMode = static_cast<signed char>(eMode); }
    bool IsAlphaBlendFirst() const { return m_bAlphaBlendFirst; }
    void SetAlphaBlendFirst(bool bOn) { m_bAlphaBlendFirst = bOn; }
    AddressingMode GetAddressingModeU() const { return static_cast<AddressingMode>(m_ucAddressingU); }
    AddressingMode GetAddressingModeV() const { return static_cast<AddressingMode>(m_ucAddressingV); }
    void SetAddressingMode(AddressingMode eU, AddressingMode eV) {
        m_ucAddressingU = static_cast<unsigned char>(eU);
        m_ucAddressingV = static_cast<unsigned char>(eV);
    }

private:
    // MATERIAL_OBJECT (the value taken as a material), BLENDING_MODE, ADDRESSING_MODE_U and _V
    // (a value outside the mode's range is refused), ALPHA_BLEND_FIRST.
    RefPtr<AnonymousType> InternalGetMaterial(const AnonymousType& parameter) const;
    void InternalSetMaterial(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetBlendingMode(const AnonymousType& parameter) const;
    void InternalSetBlendingMode(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetAddressingModeU(const AnonymousType& parameter) const;
    void InternalSetAddressingModeU(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetAddressingModeV(const AnonymousType& parameter) const;
    void InternalSetAddressingModeV(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetAlphaBlendFirst(const AnonymousType& parameter) const;
    void InternalSetAlphaBlendFirst(const AnonymousType& value, const AnonymousType& parameter);

    signed char m_cBlendingMode = BLENDING_NORMAL;
    unsigned char m_ucAddressingU = ADDRESSING_CLAMP;
    unsigned char m_ucAddressingV = ADDRESSING_CLAMP;
    bool m_bAlphaBlendFirst = false;
    Material* m_poMaterial = nullptr;  // not owned
};

}  // namespace sorvo
