// Images: a material drawn as one textured quad over the state's box, with the state's corner
// colours, region, flips and shadow. Textures are clamped at their edges unless told otherwise.
#pragma once
#include "menu_engine/core/displaymodes.h"
#include "menu_engine/widgets/widgetbase.h"

namespace sorvo {

class Material;

class Image : public Widget {
    SORVO_OBJECT(Image, Widget)
    SORVO_POOLED(Image)
    SORVO_ACCEPTS
public:
    Image() = default;
    // The widget's copy, then material, blending mode, alpha first and both addressing modes.
    void CopyFrom(const EngineObject* poOther) override;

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
    signed char m_cBlendingMode = BLENDING_NORMAL;
    unsigned char m_ucAddressingU = ADDRESSING_CLAMP;
    unsigned char m_ucAddressingV = ADDRESSING_CLAMP;
    bool m_bAlphaBlendFirst = false;
    Material* m_poMaterial = nullptr;  // not owned
};

}  // namespace sorvo
