// The display context: the immediate-mode drawing interface through which the whole game draws.
// The base class keeps the render-state bookkeeping every back end shares (a stack of render-state
// records, the matrix mode, the texture and palette pools with their texture groups, a mutex
// counter, the screen description); drawing itself is the back end's (DC_NgcGX). Every renderer
// calls ResetContext at the start of its pass and then switches what it needs through gDC.
// Setters skip values equal to the recorded ones unless the force flag is set.
#pragma once
#include "foundation/maths.h"
#include "render/texture/texturedesc.h"

// The numbers have gaps (4 to 9, 11 to 15 and 25 are unnamed), but m_aucSettings in the
// render-state record has room for each value up to the highest, so a setting's number can serve
// directly as its index.
enum E3D_ESetting {
    E3D_S_TEXTURE = 0,
    E3D_S_CULL_FACE = 1,
    E3D_S_BLEND = 2,
    E3D_S_LIGHTING = 3,
    E3D_S_FOG = 10,
    E3D_S_DEPTH_TEST = 16,
    E3D_S_DEPTH_TEXTURE = 17,  // on around the depth-texture pass; no other effect
    E3D_S_DEPTH_WRITE = 18,
    E3D_S_COLOR_WRITE = 19,
    E3D_S_RED_WRITE = 20,
    E3D_S_GREEN_WRITE = 21,
    E3D_S_BLUE_WRITE = 22,
    E3D_S_ALPHA_WRITE = 23,
    E3D_S_ALPHA_TEST = 24,
    E3D_S_COLOR_ARRAY = 26,
    E3D_S_TEXCOORD_ARRAY = 27,
    E3D_S_NORMAL_ARRAY = 28,
};
// One more than the highest setting, 28 + 1 = 29, and not the number of names, which is 17. A
// setting numbered 29 or above needs this raised first, or its index falls outside m_aucSettings.
constexpr int E3D_SETTING_COUNT = 29;

enum E3D_EMatrixMode { E3D_MM_MODELVIEW = 0, E3D_MM_PROJECTION = 1, E3D_MM_TEXTURE = 2 };

enum E3D_EBlendMode {
    E3D_BM_NONE = 0,
    E3D_BM_COPY = 1,
    E3D_BM_COPYDATM = 2,
    E3D_BM_MULT = 3,
    E3D_BM_MULTDATM = 4,
    E3D_BM_MULT2X = 5,
    E3D_BM_MULT2XDATM = 6,
    E3D_BM_SUBSTR = 7,
    E3D_BM_SUBSTRDATM = 8,
    E3D_BM_ADD = 9,
    E3D_BM_ADDDATM = 10,
    E3D_BM_ALPHA = 11,
    E3D_BM_ALPHAADD = 12,
    E3D_BM_INVALPHA = 13,
    E3D_BM_DALPHA = 14,
    E3D_BM_DALPHAADD = 15,
    E3D_BM_DINVALPHA = 16,
    E3D_BM_ALPHASUBST = 17,
    E3D_BM_ADDALPHA = 18,
    E3D_BM_CALPHA = 19,
};
constexpr int E3D_BLEND_MODE_COUNT = 20;

// Unlike the blend modes, these values are not consecutive: 3, 5 and 8 are unnamed, so a table
// indexed by factor needs 11 slots for the 8 names.
enum E3D_EBlendFactor {
    E3D_BF_ZERO = 0,
    E3D_BF_ONE = 1,
    E3D_BF_DST_COLOR = 2,
    E3D_BF_SRC_COLOR = 4,
    E3D_BF_SRC_ALPHA = 6,
    E3D_BF_INV_SRC_ALPHA = 7,
    E3D_BF_DST_ALPHA = 9,
    E3D_BF_INV_DST_ALPHA = 10,
};

enum E3D_EBlendEquation { E3D_BE_ADD = 0, E3D_BE_SUBTRACT = 2 };

enum E3D_ECullFaceMode { E3D_CF_FRONT = 0, E3D_CF_BACK = 1, E3D_CF_FRONT_AND_BACK = 2, E3D_CF_NONE = 3 };

// The numbers combine three bits, 1 for less, 2 for equal and 4 for greater: LEQUAL is 1 + 2 = 3,
// NOTEQUAL is 1 + 4 = 5, and ALWAYS is all three, 7. E3D_EDepthFunc follows the same pattern.
enum E3D_EAlphaFunc {
    E3D_AF_NEVER = 0,
    E3D_AF_LESS = 1,
    E3D_AF_EQUAL = 2,
    E3D_AF_LEQUAL = 3,
    E3D_AF_GREATER = 4,
    E3D_AF_NOTEQUAL = 5,
    E3D_AF_GEQUAL = 6,
    E3D_AF_ALWAYS = 7,
};

enum E3D_EDepthFunc {
    E3D_DF_NEVER = 0,
    E3D_DF_LESS = 1,
    E3D_DF_EQUAL = 2,
    E3D_DF_LEQUAL = 3,
    E3D_DF_GREATER = 4,
    E3D_DF_NOTEQUAL = 5,
    E3D_DF_GEQUAL = 6,
    E3D_DF_ALWAYS = 7,
};

enum E3D_EFogMode { E3D_FM_LINEAR = 0, E3D_FM_EXP = 1, E3D_FM_EXP2 = 2 };

enum E3D_EFaceType {
    E3D_FT_TRIANGLE_STRIP = 0,
    E3D_FT_TRIANGLE_FAN = 1,
    E3D_FT_TRIANGLES = 2,
    E3D_FT_QUADS = 3,
    E3D_FT_LINES = 4,
};

// Passed through; no value changes behaviour.
enum E3D_ETextureEnvMode { E3D_TEM_MODULATE = 0, E3D_TEM_REPLACE = 1, E3D_TEM_DECAL = 2 };
enum E3D_EBinding { E3D_BIND_OFF = 0, E3D_BIND_OVERALL = 1, E3D_BIND_PER_VERTEX = 2 };
enum E3D_TransferRectSource { E3D_TRS_COLOR = 0, E3D_TRS_DEPTH = 1 };

// Four floats, nominally 0..1. Packed: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
class E3D_Color {
public:
    // A default colour is transparent black, since the member initialisers set alpha to 0 as well;
    // SetBlack gives opaque black, with alpha 1.
    E3D_Color() = default;
    E3D_Color(float fR, float fG, float fB, float fA) : r(fR), g(fG), b(fB), a(fA) {}
    explicit E3D_Color(unsigned int uiPacked) { RGBA(uiPacked); }

    // By the packing above, 0xFF007FFF holds red 255, green 127, blue 0 and alpha 255. A green of
    // 0.5 packs to that 127, because 127.5 is truncated, so the half is not kept exactly.
    void RGBA(unsigned int uiPacked);
    // Each channel times 255, clamped to 0..255 and truncated.
    unsigned int uiRGBA() const;
    void SetWhite() { r = g = b = a = 1.0f; }
    void SetBlack() {
        r = g = b = 0.0f;
        a = 1.0f;
    }

    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

// A colour channel as a byte: times 255, clamped to 0..255, truncated. (An over-bright or
// negative channel saturates rather than wrapping round.)
unsigned char E3D_ucChannel(float f);

// The screen's size and shape.
class E3D_CScreen {
public:
    virtual ~E3D_CScreen() = default;
    virtual void Init(void* pvArg) = 0;
    virtual float fRealAspectRatio() = 0;
    virtual float fAspectRatio() = 0;
    virtual float fPixelWidth() = 0;
    virtual int eMode() = 0;

    int m_iWidth = 0;
    int m_iHeight = 0;
};

// One render-state record.
struct E3D_RenderState {
    // Apart from the colours, which start at zero, the plain members here have no initial value. A
    // record has to be filled before setters compare against it, because a chance match would make
    // them skip a needed change.
    unsigned char m_aucSettings[E3D_SETTING_COUNT];
    E3D_EMatrixMode m_eMatrixMode;
    E3D_EBlendEquation m_eBlendEquation;
    E3D_EBlendMode m_eBlendMode;
    E3D_EBlendFactor m_eSrcFactor;
    E3D_EBlendFactor m_eDstFactor;
    E3D_Color m_oConstantColor;
    E3D_Color m_oFogColor;
    float m_afFogDensity[3];
    E3D_EFogMode m_eFogMode;
    E3D_Color m_oClearColor;
    E3D_ECullFaceMode m_eCullFaceMode;
    E3D_EAlphaFunc m_eAlphaFunc;
    float m_fAlphaRef;
    E3D_CRect m_oScissor;
    E3D_CRect m_oViewport;
    E3D_ETextureEnvMode m_eTexEnvMode;
    float m_fDepthBiasLevel;
    float m_fDepthBiasUnits;
    E3D_EDepthFunc m_eDepthFunc;
};

// An entry of the texture or palette pool.
struct E3D_TexturePoolEntry {
    unsigned char m_bFree;
    int m_iGroup;
    E3D_TextureDesc* m_poDesc;
};

// A back end must supply the pure virtual calls, while those with empty bodies are features it may
// leave out. A class that overrides one overload of a name, such as Vertex or LoadMatrix, hides
// the others from callers using its own type unless it brings them in with a using-declaration.
class E3D_CDisplayContext {
public:
    // The current index starts at 0 and must stay within 0 to 31, so beside the first record there
    // is room for 31 nested PushContext calls.
    static constexpr int kStackSize = 32;

    E3D_CDisplayContext();
    // Copying is ruled out because a member-by-member copy would share the pool pointers and leave
    // its m_poCurrent pointing at the original object's record.
    E3D_CDisplayContext(const E3D_CDisplayContext&) = delete;
    E3D_CDisplayContext& operator=(const E3D_CDisplayContext&) = delete;

    // ---- Set-up and state records ----
    virtual void Init(void* pvArg) {}
    virtual ~E3D_CDisplayContext();
    virtual void InitTexturePool(unsigned int uiCount, E3D_TextureDesc* poFirst, int iStride);
    virtual void InitClutPool(unsigned int uiCount, E3D_TextureDesc* poFirst, int iStride);
    virtual void InitContext();
    virtual void ResetContext();
    virtual void PushContext();
    virtual void PopContext();

    // ---- Current-mode matrices ----
    virtual void LoadMatrix(const MTH_CMat4x4& m) = 0;
    virtual void Flush() = 0;
    virtual void PushMatrix() = 0;
    virtual void PopMatrix() = 0;
    virtual void GetMatrix(MTH_CMat4x4& m) = 0;
    virtual void LoadIdentity() = 0;
    virtual void MultMatrix(const MTH_CMat4x4& m) = 0;
    virtual void Rotate(float fAngle, float fX, float fY, float fZ) = 0;
    virtual void Scale(float fX, float fY, float fZ) = 0;
    virtual void Translate(float fX, float fY, float fZ) = 0;

    // ---- Frame and projection ----
    virtual void SwapBuffers() = 0;
    virtual void ClearBuffer(int iBuffers) = 0;
    virtual void Frustum(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar) = 0;
    // Told apart from the other form by its four arguments. The aspect ratio comes last, after
    // near and far; since all four are floats, a changed order compiles without complaint.
    virtual void Frustum(float fFov, float fNear, float fFar, float fAspect) = 0;
    virtual void Ortho(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar) = 0;

    // ---- Settings and state ----
    virtual void Enable(E3D_ESetting eSetting);
    virtual void Disable(E3D_ESetting eSetting);
    virtual bool bIsEnabled(E3D_ESetting eSetting);
    virtual void BlendFactors(E3D_EBlendFactor eSrc, E3D_EBlendFactor eDst);
    virtual void GetBlendFactors(E3D_EBlendFactor& eSrc, E3D_EBlendFactor& eDst);
    virtual void BlendEquation(E3D_EBlendEquation eEquation);
    virtual void BlendMode(E3D_EBlendMode eMode);
    virtual E3D_EBlendMode eBlendMode();
    virtual void ConstantColor(const E3D_Color& c);
    // The matrix calls without a mode argument act on the mode chosen here, so code that changes
    // it for a moment should put it back for what follows; eMatrixMode gives the value to restore.
    virtual void MatrixMode(E3D_EMatrixMode eMode);
    virtual E3D_EMatrixMode eMatrixMode();
    virtual void TexEnvf(E3D_ETextureEnvMode eMode);
    virtual void FogColor(const E3D_Color& c);
    virtual const E3D_Color& roFogColor();
    virtual void FogDensity(float fA, float fB, float fC);
    virtual void GetFogDensity(float& fA, float& fB, float& fC);
    virtual void FogMode(E3D_EFogMode eMode);
    virtual E3D_EFogMode eFogMode();
    virtual void ClearColor(const E3D_Color& c);
    virtual const E3D_Color& roClearColor();
    virtual void CullFaceMode(E3D_ECullFaceMode eMode);
    virtual E3D_ECullFaceMode eCullFaceMode();
    virtual void AlphaFunc(E3D_EAlphaFunc eFunc);
    virtual E3D_EAlphaFunc eAlphaFunc();
    virtual void AlphaRef(float fRef);
    virtual float fAlphaRef();
    virtual void Scissor(int iX, int iY, int iWidth, int iHeight);
    virtual void Scissor(const E3D_CRect& r);
    virtual const E3D_CRect& roScissor();
    virtual void Viewport(int iX, int iY, int iWidth, int iHeight);
    virtual void Viewport(const E3D_CRect& r);
    virtual const E3D_CRect& roViewport();
    virtual void DepthBiasLevel(float f);
    virtual float fDepthBiasLevel();
    virtual void DepthBiasUnits(float f);
    virtual float fDepthBiasUnits();
    virtual void DepthFunc(E3D_EDepthFunc eFunc);
    virtual E3D_EDepthFunc eDepthFunc();

    // ---- Primitives ----
    virtual void BeginTriangle() = 0;
    virtual void EndTriangle() = 0;
    virtual void BeginLine() = 0;
    virtual void BeginPoint() = 0;
    virtual void BeginLineFan() = 0;
    virtual void BeginLineStrip() = 0;
    virtual void EndLine() = 0;
    virtual void EndPoint() = 0;
    virtual void EndLineFan() = 0;
    virtual void EndLineStrip() = 0;
    virtual void BeginPrimitive(unsigned char ucKind) = 0;
    virtual void EndPrimitive(unsigned char ucKind) = 0;
    virtual void BeginSprites() = 0;
    virtual void EndSprites() = 0;
    virtual void BeginQuad() = 0;
    virtual void EndQuad() = 0;
    virtual void BeginStrip() = 0;
    virtual void EndStrip() = 0;
    virtual void BeginFan() = 0;
    virtual void EndFan() = 0;

    // ---- Vertex data ----
    virtual void Vertex(float fX, float fY, float fZ) = 0;
    // Passes through the virtual three-float form, as Vertex2f does, so a back end that implements
    // that one form serves all three.
    virtual void Vertex(const MTH_CPoint3& p) { Vertex(p.x, p.y, p.z); }
    // Depth is 1, not 0: Vertex2f(10, 20) becomes Vertex(10, 20, 1).
    virtual void Vertex2f(float fX, float fY) { Vertex(fX, fY, 1.0f); }
    virtual void Color(const E3D_Color& c) = 0;
    virtual void TexCoord(float fU, float fV) = 0;
    virtual void Normal(const MTH_CPoint3& n) = 0;
    virtual void VertexArray(float* pfData, int iCount, int iStride) = 0;
    virtual void ColorArray(unsigned char* pucData, int iCount, int iStride) = 0;
    // The pointer type alone selects between byte and float colours, so a bare nullptr is
    // ambiguous here and needs a cast.
    virtual void ColorArray(float* pfData, int iCount, int iStride) = 0;
    virtual void NormalArray(float* pfData, int iCount, int iStride) = 0;
    virtual void TexCoordArray(float* pfData, int iCount, int iStride, int iUnit) = 0;
    // Indices are 16-bit, so one set reaches at most vertices 0 to 65535; larger geometry has to
    // be split.
    virtual void DrawIndexedVertexSet(unsigned short* pusIndices, int iCount, int iUnused, E3D_EFaceType eType,
                                      E3D_EBinding eColorBinding, E3D_EBinding eNormalBinding) = 0;
    virtual void DrawArrays(E3D_EFaceType eType, int iFirst, int iCount) = 0;

    // ---- Texture and palette pools ----
    // The first free entry (lowest index), uploaded; null when the pool is full.
    virtual E3D_TextureDesc* poCreateTexture(int iWidth, int iHeight, E3D_EPixelFormat eFormat, unsigned char* pucData,
                                             E3D_EWrapMode eWrapT, E3D_EWrapMode eWrapS, E3D_EMagFilter eMag,
                                             E3D_EMinFilter eMin, int iLods);
    virtual E3D_TextureDesc* poCreateCLUT(int iCount, E3D_EPixelFormat eFormat, unsigned char* pucData);
    virtual void CurrentTexture(E3D_TextureDesc* poDesc, int iUnit);
    virtual void CurrentPalette(E3D_TextureDesc* poDesc, int iUnit);
    virtual void DestroyTexture(E3D_TextureDesc* poDesc);
    virtual void DestroyClut(E3D_TextureDesc* poDesc);
    virtual void DestroyAllTextures();
    virtual void DestroyAllCluts();
    // Every used entry of both pools whose group is iGroup.
    virtual void DestroyTextureGroup(int iGroup);
    // Changes only the current number. Entries already in the pools keep the group stored in their
    // own m_iGroup, which is what DestroyTextureGroup goes by.
    virtual void TextureGroup(int iGroup) { m_iTextureGroup = iGroup; }
    virtual int iTextureGroup() { return m_iTextureGroup; }
    virtual int iGetMaxTextures() { return static_cast<int>(m_uiNbTextures); }
    virtual E3D_TextureDesc* poGetTextureDesc(int i);

    // ---- Lights ----
    virtual void EnableLight(int iLight) = 0;
    virtual void DisableLight(int iLight) = 0;
    virtual void LightPosition(int iLight, const MTH_CPoint3& p) = 0;
    virtual void LightDirection(int iLight, const MTH_CPoint3& d) = 0;
    virtual void LightType(int iLight, int iType) = 0;
    virtual void LightColor(int iLight, const E3D_Color& c) = 0;
    // Empty where the other light calls are pure, so a back end may leave it out, and the range is
    // then ignored.
    virtual void LightRange(int iLight, float fRange) {}
    virtual void LightSelectionFunc(void (*pfSelect)(MTH_CPoint3&)) = 0;
    virtual void SelectLights(MTH_CPoint3& p) = 0;

    // ---- Display lists (compiled geometry uses GCNDL instead) ----
    virtual int iCreateDisplayList() { return -1; }
    // With these defaults nothing is captured: drawing between the two calls goes ahead as usual,
    // and a later CallDisplayList draws nothing, whatever handle it is given.
    virtual void BeginDisplayList(int) {}
    virtual void EndDisplayList() {}
    virtual void CallDisplayList(int) {}

    // ---- Matrices of a given mode ----
    virtual void LoadMatrix(E3D_EMatrixMode eMode, const MTH_CMat4x4& m);
    virtual void PushMatrix(E3D_EMatrixMode eMode);
    virtual void PopMatrix(E3D_EMatrixMode eMode);
    virtual void MultMatrix(E3D_EMatrixMode eMode, const MTH_CMat4x4& m);
    virtual void LoadIdentity(E3D_EMatrixMode eMode);
    virtual void GetMatrix(E3D_EMatrixMode eMode, MTH_CMat4x4& m);

    // ---- Mutex counter ----
    virtual void EnterMutex() { ++m_iMutex; }
    // A plain count that neither locks nor waits. Two EnterMutex calls need two ExitMutex calls
    // before bInMutex is false again; an extra ExitMutex takes the count to -1, and the next
    // EnterMutex then gives 0, which still reads as outside.
    virtual void ExitMutex() { --m_iMutex; }
    virtual bool bInMutex() { return m_iMutex > 0; }

    // ---- Colours ----
    virtual void GlobalAmbientColor(const E3D_Color& c) {}
    virtual void GlobalDiffuseColor(const E3D_Color& c) {}

    // ---- Shader hooks (shaders go through materials) ----
    virtual void SetVertexShader(unsigned long) {}
    virtual void SetPixelShader(unsigned long) {}
    virtual unsigned long dwGetVertexShader() { return 0; }
    virtual unsigned long dwGetPixelShader() { return 0; }
    virtual void DeleteVertexShader(unsigned long) {}
    virtual void DeletePixelShader(unsigned long) {}
    virtual unsigned long CreatePixelShader(char*) { return 0; }
    virtual unsigned long CreateVertexShader(char*, unsigned long*, unsigned long) { return 0; }
    virtual void SetVertexShaderContextVariables() {}

    // ---- Copy and sizes ----
    virtual void TransferRect(int iSrcLeft, int iSrcTop, int iSrcRight, int iSrcBottom, int iDstLeft, int iDstTop,
                              int iDstRight, int iDstBottom, E3D_TextureDesc* poTarget, bool bClear,
                              E3D_TransferRectSource eSource) {}
    virtual void SetPointSize(float) {}
    virtual void SetLineWidth(float) {}

    E3D_CScreen* poScreen() { return m_poScreen; }
    // Hands out the live record for writing. A change made through it bypasses the setters, and a
    // later setter call with the same value is then skipped unless m_bForce is set. The reference
    // also stays with this record when m_poCurrent moves on.
    E3D_RenderState& roState() { return *m_poCurrent; }
    int iStateIndex() const { return m_iCurrent; }

    // While set, setters apply their value even when it equals the recorded one.
    unsigned char m_bForce = 0;

protected:
    void ApplyRecord(const E3D_RenderState& roRecord);
    void FreeEntry(E3D_TexturePoolEntry& roEntry);

    // This pointer and m_iCurrent describe the same position in two ways, roState using the one
    // and iStateIndex the other, so they have to move together. It has no initialiser here and
    // must be set before roState is called.
    E3D_RenderState* m_poCurrent;
    E3D_RenderState m_aoStack[kStackSize];
    int m_iCurrent = 0;
    E3D_CScreen* m_poScreen = nullptr;
    int m_iTextureGroup = 0;
    unsigned int m_uiNbTextures = 0;
    unsigned int m_uiNbCluts = 0;
    E3D_TexturePoolEntry* m_poTexturePool = nullptr;
    E3D_TexturePoolEntry* m_poClutPool = nullptr;
    int m_iMutex = 0;
};

// The debug-drawing record: the context it draws into and its two queues' counts.
class E3D_Debug {
public:
    // Keeps the pointer without taking ownership of the context. Both counts return to 0, so
    // calling it again forgets whatever was still queued.
    void Init(E3D_CDisplayContext* poContext) {
        m_poContext = poContext;
        m_iNbLines = 0;
        m_iNbPoints = 0;
    }

    E3D_CDisplayContext* m_poContext = nullptr;
    int m_iNbLines = 0;
    int m_iNbPoints = 0;
};
extern E3D_Debug gDebug;

class DC_NgcGX;
// The one display context (the same object as gPDDC), made at start-up.
extern E3D_CDisplayContext* gDC;
// The same object under its concrete type. DC_NgcGX is only declared here, so calling its members,
// or converting this pointer to the base class, needs the header that defines it.
extern DC_NgcGX* gPDDC;

// The screen size in pixels: 640 x 480 until the display context's initialisation reads the
// render mode.
extern int SCR_WIDTH;
// Read both sizes at the point of use: a copy taken before the initialisation keeps 640 x 480 even
// if the render mode differs.
extern int SCR_HEIGHT;
