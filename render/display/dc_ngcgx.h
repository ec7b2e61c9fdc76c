// The display context on the graphics library: render state translated into GX state, the
// matrix stacks, the texture and palette pools, the light mask, frame-buffer copies into
// textures, and the immediate mode (vertices collected in growable buffers and sent as one
// primitive when it is closed).
#pragma once
#include "render/display/displaycontext.h"
#include "render/texture/ngcgx_texturedesc.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"

class NGCGX_CScreen : public E3D_CScreen {
public:
    // Copies the render mode's frame-buffer width and embedded-frame-buffer height.
    void Init(void* pvArg) override;
    float fRealAspectRatio() override;
    float fAspectRatio() override;  // 16/9 when the console is set to a wide picture, else 4/3
    float fPixelWidth() override;   // 0.5625 for 16:9, else 1.0
    int eMode() override;           // 3 for 16:9, else 1
};

class DC_NgcGX : public E3D_CDisplayContext {
public:
    static constexpr int kTextures = 1024;
    static constexpr int kCluts = 512;
    // Immediate-mode buffers: initial capacities and growth step (entries).
    static constexpr int kInitialPositions = 10240;
    static constexpr int kInitialColors = 10240;
    static constexpr int kInitialTexCoords = 10240;
    static constexpr int kGrowth = 1024;
    // The most vertices one GXBegin can carry.
    static constexpr int kMaxBeginVertices = 65535;

    DC_NgcGX();
    ~DC_NgcGX() override;

    using E3D_CDisplayContext::GetMatrix;
    using E3D_CDisplayContext::LoadIdentity;
    using E3D_CDisplayContext::LoadMatrix;
    using E3D_CDisplayContext::MultMatrix;
    using E3D_CDisplayContext::PopMatrix;
    using E3D_CDisplayContext::PushMatrix;
    using E3D_CDisplayContext::Vertex;

    // pvArg: the memory block (an int) in which the context allocates.
    void Init(void* pvArg) override;
    void ResetContext() override;
    void PushContext() override {}
    void PopContext() override {}

    // ---- Matrices (model-view, projection and texture stacks of 32 entries) ----
    void LoadMatrix(const MTH_CMat4x4& m) override;
    void Flush() override;
    void PushMatrix() override;
    void PopMatrix() override;
    void GetMatrix(MTH_CMat4x4& m) override;
    void LoadIdentity() override;
    void MultMatrix(const MTH_CMat4x4& m) override;
    void Rotate(float fAngle, float fX, float fY, float fZ) override;
    void Scale(float fX, float fY, float fZ) override;
    void Translate(float fX, float fY, float fZ) override;

    // ---- Frame and projection ----
    void SwapBuffers() override;
    void ClearBuffer(int) override {}
    void Frustum(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar) override;
    void Frustum(float fFov, float fNear, float fFar, float fAspect) override;
    void Ortho(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar) override;

    // ---- Settings and state ----
    void Enable(E3D_ESetting eSetting) override;
    void Disable(E3D_ESetting eSetting) override;
    void BlendFactors(E3D_EBlendFactor eSrc, E3D_EBlendFactor eDst) override;
    void FogColor(const E3D_Color& c) override;
    void FogDensity(float fA, float fB, float fC) override;
    void FogMode(E3D_EFogMode eMode) override;
    void ClearColor(const E3D_Color& c) override;
    void CullFaceMode(E3D_ECullFaceMode eMode) override;
    void AlphaFunc(E3D_EAlphaFunc eFunc) override;
    void AlphaRef(float fRef) override;
    void Scissor(int iX, int iY, int iWidth, int iHeight) override;
    void Viewport(int iX, int iY, int iWidth, int iHeight) override;
    void DepthFunc(E3D_EDepthFunc eFunc) override;
    using E3D_CDisplayContext::Scissor;
    using E3D_CDisplayContext::Viewport;

    // ---- Primitives (dc_ngcgx_prim.cpp) ----
    void BeginTriangle() override { Begin(E3D_FT_TRIANGLES); }
    void EndTriangle() override { End(GX_TRIANGLES); }
    void BeginLine() override { Begin(E3D_FT_LINES); }
    void BeginPoint() override {}
    void BeginLineFan() override {}
    void BeginLineStrip() override {}
    void EndLine() override { End(GX_LINES); }
    void EndPoint() override {}
    void EndLineFan() override {}
    void EndLineStrip() override {}
    void BeginPrimitive(unsigned char ucKind) override;
    void EndPrimitive(unsigned char ucKind) override;
    void BeginSprites() override {}
    void EndSprites() override {}
    void BeginQuad() override { Begin(E3D_FT_QUADS); }
    void EndQuad() override { End(GX_QUADS); }
    void BeginStrip() override { Begin(E3D_FT_TRIANGLE_STRIP); }
    void EndStrip() override { End(GX_TRIANGLESTRIP); }
    void BeginFan() override { Begin(E3D_FT_TRIANGLE_FAN); }
    void EndFan() override { End(GX_TRIANGLEFAN); }

    void Vertex(float fX, float fY, float fZ) override;
    void Vertex2f(float fX, float fY) override;  // z = -1
    void Color(const E3D_Color& c) override;
    void TexCoord(float fU, float fV) override;
    void Normal(const MTH_CPoint3& n) override;
    void VertexArray(float* pfData, int iCount, int iStride) override;
    void ColorArray(unsigned char* pucData, int iCount, int iStride) override;
    // Converts the colours to bytes in the colour buffer (four a colour; alpha 255 for
    // three-component colours) and declares the buffer as the colour array.
    void ColorArray(float* pfData, int iCount, int iStride) override;
    void NormalArray(float* pfData, int iCount, int iStride) override;
    void TexCoordArray(float* pfData, int iCount, int iStride, int iUnit) override;
    void DrawIndexedVertexSet(unsigned short* pusIndices, int iCount, int iUnused, E3D_EFaceType eType,
                              E3D_EBinding, E3D_EBinding) override;
    void DrawArrays(E3D_EFaceType eType, int iFirst, int iCount) override;

    // ---- Lights (the scene graph programs the light objects itself) ----
    void EnableLight(int iLight) override;
    void DisableLight(int iLight) override;
    void LightPosition(int, const MTH_CPoint3&) override {}
    void LightDirection(int, const MTH_CPoint3&) override {}
    void LightType(int, int) override {}
    void LightColor(int, const E3D_Color&) override {}
    void LightSelectionFunc(void (*)(MTH_CPoint3&)) override {}
    void SelectLights(MTH_CPoint3&) override {}
    virtual void UpdateLight(char) {}

    void GlobalAmbientColor(const E3D_Color& c) override;
    void GlobalDiffuseColor(const E3D_Color& c) override;

    // Copies a frame-buffer rectangle into the target's image in the tile layout, from the start
    // of the image, clipped to the target's size and the frame buffer. Targets in formats other
    // than E3D_PF_RGBA32 and E3D_PF_GRAY8 are refused.
    void TransferRect(int iSrcLeft, int iSrcTop, int iSrcRight, int iSrcBottom, int iDstLeft, int iDstTop,
                      int iDstRight, int iDstBottom, E3D_TextureDesc* poTarget, bool bClear,
                      E3D_TransferRectSource eSource) override;

    // ---- Inspection ----
    int iPrimitiveKind() const { return m_iPrimitiveKind; }
    int iPositionCount() const { return m_oPositions.count; }
    int iPositionCapacity() const { return m_oPositions.capacity; }
    const float* pfPositions() const { return m_oPositions.data; }
    int iColorCount() const { return m_oColors.count; }
    int iColorCapacity() const { return m_oColors.capacity; }
    int iTexCoordCount() const { return m_oTexCoords.count; }
    int iNormalCount() const { return m_oNormals.count; }
    bool bCurrentColorSet() const { return m_bColorSet != 0; }
    unsigned int uiLightMask() const { return m_uiLightMask; }
    int iMemBlock() const { return m_iMemBlock; }

    // Fog shared by the whole program (the camera writes near and far).
    static GXColor ms_ngcFogColor;
    static GXFogType ms_ngcFogType;
    static float ms_fFogStart;
    static float ms_fFogEnd;
    static float ms_fFogNear;
    static float ms_fFogFar;
    static int ms_iXOffset;
    static int ms_iYOffset;

private:
    // A float buffer or a byte buffer of the immediate mode.
    template <typename T>
    struct Buffer {
        T* data = nullptr;
        int count = 0;
        int capacity = 0;
    };

    void Begin(E3D_EFaceType eKind);
    void End(GXPrimitive ePrimitive);
    void DrawIndexed(const unsigned short* pusIndices, int iFirst, int iCount, E3D_EFaceType eType);
    template <typename T>
    void Append(Buffer<T>& roBuffer, const T* ptValues, int iCount);
    void ApplyFog();
    void ApplyZMode();
    void ApplyAlphaCompare();
    void ApplyLightMask();
    void LoadModelView(bool bNormal);
    void CoverText(float fX, float fY, float fZ);
    void LoadProjection();
    void LoadTextureMatrix();
    void FreeBuffers();

    int m_iPrimitiveKind = -1;
    Buffer<float> m_oPositions;
    Buffer<float> m_oNormals;
    Buffer<unsigned char> m_oColors;
    Buffer<float> m_oTexCoords;

    Mtx m_aModelView[kStackSize];
    int m_iModelView = 0;
    Mtx44 m_aProjection[kStackSize];
    GXProjectionType m_aeProjectionType[kStackSize];  // kept with each entry, restored by a pop
    int m_iProjection = 0;
    unsigned char m_aucColor[4] = {0, 0, 0, 0};
    unsigned char m_bColorSet = 0;
    int m_iVtxFormat = 0;
    int m_bLightingUsed = 0;
    unsigned int m_uiLightMask = 0;
    unsigned char m_bChannelLit = 0;  // colour channel 0 is lit on the hardware
    int m_bBlendOn = 0;
    GXCompare m_eAlphaCompare = GX_ALWAYS;
    unsigned char m_ucAlphaRef = 0;
    unsigned char m_bAlphaTestOn = 0;
    unsigned char m_bDepthWrite = 0;
    unsigned char m_bDepthTest = 0;
    GXCompare m_eDepthCompare = GX_NEVER;
    MtxStack m_oTexMtxStack{};
    int m_iMemBlock = -1;

    NGCGX_TextureDesc* m_poTextures = nullptr;
    NGCGX_ClutDesc* m_poCluts = nullptr;
};
