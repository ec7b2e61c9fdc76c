// Texture units: one texture tied to one texture slot for a pass, with the sampling the pass wants
// (filters and wrap modes, written into the shared texture at every bind). Unit i of a pass is
// bound to slot i. Two kinds beside the plain unit:
// - GEOM_MatTexUnitManual, a render target: drawing between bStartBaking and bEndBaking lands in
//   the frame buffer's top-left rectangle of the texture's size, which is then copied into the
//   texture. Order: bInit once; per update bStartBaking, Clear if wanted, the drawing,
//   bEndBaking; bind afterwards (or bind a material naming the same texture).
// - GEOM_MatTexUnitAnimated, a flip-book of frame textures played over a cycle, forward or
//   forward then back. Its time advances at every bind, not once a frame.
#pragma once
#include "foundation/dynarray.h"
#include "render/display/displaycontext.h"
#include "render/material/matalloc.h"

class CTex;

class GEOM_MatTexUnit : public GEOM_MatBlockObject {
public:
    static constexpr int NAME_SIZE = 64;

    GEOM_MatTexUnit() = default;
    virtual ~GEOM_MatTexUnit() = default;
    GEOM_MatTexUnit(const GEOM_MatTexUnit&) = delete;
    GEOM_MatTexUnit& operator=(const GEOM_MatTexUnit&) = delete;

    // Writes the unit's filters and wraps into the texture and binds it to the slot. Without a
    // texture nothing is bound: the slot keeps what it had. A unit naming a texture made at run
    // time ("(...)") that did not exist when it was loaded takes it once it does.
    virtual void Bind(int iSlot);
    // Names are cut to 63 characters.
    void SetName(const char* szName);
    const char* szGetName() const { return m_szName; }

    char m_szName[NAME_SIZE] = "";
    CTex* m_poTexture = nullptr;
    int m_iMagFilter = 1;  // E3D_EMagFilter
    int m_iMinFilter = 1;  // E3D_EMinFilter
    int m_iWrapU = 2;      // E3D_EWrapMode, the texture's S wrap
    int m_iWrapV = 2;      // E3D_EWrapMode, the texture's T wrap
    int m_iUVSet = 0;      // stored only: the shader chooses the coordinates

protected:
    void ApplySettings(CTex* poTex) const;
};

class GEOM_MatTexUnitManual : public GEOM_MatTexUnit {
public:
    // Creates the target texture through the texture manager (registered under the name, so a
    // material naming it binds the same texture). Formats: 9 (RGBA32) or 1 (GRAY8). False when
    // no texture could be made, or (with a warning, nothing changed) when the unit already has
    // one.
    bool bInit(const char* szName, int iWidth, int iHeight, unsigned int uiFormat, unsigned int uiLevels);
    // Viewport and scissor to the texture's size at the frame buffer's top-left (the viewport
    // before is kept), and the device's copy reuse on until bEndBaking turns it off: a picture
    // drawn as before is copied again rather than drawn. False with a warning while locked, or
    // when the unit has no texture.
    bool bStartBaking(E3D_TransferRectSource eSource, bool bUnused);
    // Copies the rectangle into the texture; with bClear the copied area is cleared and a GRAY8
    // target's area painted black. Viewport and scissor come back. False with a warning when
    // not baking.
    bool bEndBaking(bool bClear, E3D_TransferRectSource eSource, bool bUnused);
    // Fills the target rectangle with the colour (between bStartBaking and bEndBaking).
    void Clear(const E3D_Color& oColor);
    // Nothing while baking; a unit without texture warns and binds nothing.
    void Bind(int iSlot) override;

    bool bIsValid() const { return m_bValid; }
    bool bIsLocked() const { return m_bLocked; }

    E3D_CRect m_oSavedViewport{0, 0, 0, 0};
    bool m_bLocked = false;
    bool m_bValid = false;
    unsigned char* m_pucImage = nullptr;
    bool m_bNeedsInvalidate = true;
};

class GEOM_MatTexUnitAnimated : public GEOM_MatTexUnit {
public:
    // Advances the time by gfDeltaT and binds the frame it falls in (nothing for a null frame, a
    // unit without frames or a cycle of 0 or less).
    void Bind(int iSlot) override;
    // The frame Bind would pick at the current time; -1 when there is none to pick.
    int iCurrentFrame() const;

    MEM_DynamicArray<CTex*> m_aoFrames{0, 10};
    float m_fTime = 0.0f;
    float m_fCycleTime = 0.0f;
    bool m_bPingPong = false;
};
