// The console renderer: every quad of the engine through the game's display context (gDC) in a
// 2D orthographic view of the display (x to the right, y down, in display pixels; every quad at
// depth 1.0). Masks are the depth buffer and the alpha test, blending modes map to the display
// context's blend factors, and with the second-pass flag set (the alpha texture of the 3D menu
// panels) a quad of a normal or custom blending draws its alpha in a second, additive pass.
// Pixel centres lie on whole coordinates, as the display context's rasteriser takes them.
//
// TextureCorvane is the engine texture on the console: a handle to a texture of the texture
// manager (which keeps the texture when the engine object goes).
#pragma once
#include "menu_engine/core/render.h"
#include "menu_engine/core/texture.h"

class CTex;

namespace sorvo {

class Material;

// The quad being built and the display-context calls.
class Renderer {
public:
    static constexpr int kiCorners = 4;

    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    virtual ~Renderer();
    // Resets the display context, forgets the current material, pushes the model-view and
    // projection matrices and sets the orthographic view of the display stack's size.
    void Initialize();
    // Pops the two matrices.
    void Finalize();
    // Binds the material's texture (untextured for null, or for a texture without an image),
    // filtered linearly and addressed by the current modes; nothing when it is the current material.
    void SetMaterial(Material* poMaterial);
    void SetMaskMode(MaskMode eMode);
    void SetBlendingMode(BlendingMode eMode, bool bFlag, bool bFlag2 = false);
    // How coordinates outside 0..1 address the texture from now on (Border clamps: the graphics
    // processor has no border colour); the next quad's texture is bound with them, the current
    // one again.
    void SetAddressingMode(AddressingMode eU, AddressingMode eV);
    void SetCurrentMatrix(const void* pvMatrix);
    void ResetCurrentMatrix();
    // The four corners' buffer, made once in the selected memory block; false without memory.
    bool MakeBuffer();
    bool HasBuffer() const { return m_iCorners == kiCorners; }
    void SetVertex(int i, float fX, float fY, float fZ);
    void SetColor(int i, const ScreenColor& color);
    void SetUV(int i, float fU, float fV);
    // The quad at depth 1.0, corners 0 to 3.
    void RenderQuad();

private:
    struct TCorner {
        float afPosition[3];
        float afUV[2];
    };

    // Binds the material's texture with the filters and addressing modes set before the binding.
    void BindTexture(Material* poMaterial);

    Material* m_poCurrentMaterial = nullptr;
    bool m_bMaterialKnown = false;
    bool m_bModesChanged = false;
    AddressingMode m_eAddressingU = ADDRESSING_CLAMP;
    AddressingMode m_eAddressingV = ADDRESSING_CLAMP;
    TCorner* m_poCorners = nullptr;
    ScreenColor m_aoColors[kiCorners];
    int m_iCorners = 0;
};

class RenderCorvane : public Render {
public:
    RenderCorvane();
    void ApplyMaskMode(MaskMode eMode) override;
    void ApplyBlendingMode(BlendingMode eMode, bool bFlag) override;
    void ApplyAddressingMode(AddressingMode eU, AddressingMode eV) override;
    void SetTransformMatrix() override;
    void ResetTransformMatrix() override;
    void BeginRendering(bool bClear) override;
    void EndRendering() override;
    void BeginPageRendering() override;
    void EndPageRendering() override;
    void BeginQuad(Material* poMaterial) override;
    void EndQuad() override;
    void SetType(const Widget::ObjectTypeInfo* poType) override;
    void SetVertex(int iIndex, float fX, float fY, float fZ) override;
    void SetColor(int iIndex, const ScreenColor& color) override;
    void SetUV(int iIndex, float fU, float fV) override;

    static void SetSecondPassAlphaEnable(bool bEnable) { s_secondPassAlpha = bEnable; }
    static bool IsSecondPassAlphaEnabled() { return s_secondPassAlpha; }

private:
    static bool s_secondPassAlpha;

    Renderer m_oRenderer;
    const Widget::ObjectTypeInfo* m_poLastType;
};

class TextureCorvane : public Texture {
    SORVO_OBJECT(TextureCorvane, Texture)
    SORVO_POOLED(TextureCorvane)
public:
    // The texture of the name's identifier from the texture manager, loaded into the engine's
    // memory block; the flags are not used. IsValid tells whether it loaded.
    void Load(const FileName* poName, unsigned int uiFlags) override;
    short GetWidth() const override;
    short GetHeight() const override;
    bool IsValid() const override { return m_poHandle != nullptr; }
    CTex* GetHandle() const { return m_poHandle; }

private:
    CTex* m_poHandle = nullptr;
};

}  // namespace sorvo
