// The engine's own render state while a page is drawn: stacks of labels, materials, colours and
// mask levels that widgets push and pop, the display size and offset of the page being drawn, and
// the blending and addressing modes last sent to the renderer, so that a renderer can skip
// redundant state changes.
//
// Every stack has 10 levels. A push on the top level stays there and a pop on the first level is
// ignored, both reported once per stack; a pop that answers a push refused at the top is absorbed,
// so that balanced pushes and pops deeper than 10 levels give the outer levels back unchanged.
//
// Masks are drawn at depths: the mask of a level lies one z step nearer than what it masks (z
// falls towards the viewer from 1.0), and each pushed level divides the z step by 100 so that
// nested masks fit between the outer ones.
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/displaymodes.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/screencolor.h"
#include "menu_engine/core/singleton.h"

namespace sorvo {

class Material;
class TextDrawInfo;

class DisplayStack : public Singleton<DisplayStack> {
    SORVO_HEAP_ALLOCATED
public:
    static constexpr int LEVELS = 10;

    DisplayStack();
    ~DisplayStack() override = default;
    // The current level: no label, no material, opaque white; masks and last modes cleared.
    void Initialize() override;

    void SetDisplaySize(short sWidth, short sHeight);
    short GetDisplayWidth() const { return m_sDisplayWidth; }
    short GetDisplayHeight() const { return m_sDisplayHeight; }
    void SetDisplayOffset(short sX, short sY);
    short GetDisplayOffsetX() const { return m_sDisplayOffsetX; }
    short GetDisplayOffsetY() const { return m_sDisplayOffsetY; }

    // Labels: a text (not owned) and its layout per level. A null text replaces nothing.
    void SetLabel(const BasicString<unsigned short>* poText, TextDrawInfo* poDrawInfo);
    const BasicString<unsigned short>* GetLabel() const { return m_apoLabels[m_ucLabelLevel]; }
    const BasicString<unsigned short>* GetLabel(TextDrawInfo*& rpoDrawInfo) const;
    // The new level shows the same text, without a layout of its own.
    void PushLabel();
    void PopLabel();

    // Materials (not owned). A null material replaces nothing.
    void SetMaterial(Material* poMaterial);
    Material* GetMaterial() const { return m_apoMaterials[m_ucMaterialLevel]; }
    void PushMaterial();
    void PopMaterial();

    // Colours: the modulation colour of what is drawn.
    void SetColor(const ScreenColor& color) { m_aoColors[m_ucColorLevel] = color; }
    const ScreenColor& GetColor() const { return m_aoColors[m_ucColorLevel]; }
    // Each component of the current colour times that of the colour, divided by 255.
    void ModulateColor(const ScreenColor& color);
    void PushColor();
    void PopColor();

    // Masks.
    MaskMode GetMaskMode() const { return m_aeMaskModes[m_ucMaskLevel]; }
    MaskMode GetPreviousMaskMode() const { return m_aePreviousMaskModes[m_ucMaskLevel]; }
    // Nothing for the current mode, nor for a mode that uses a mask while there is none.
    void SetMaskMode(MaskMode eMode);
    void PushMaskMode();
    void PopMaskMode();
    // Depths back to 1.0 and the z step to 0.01; the current level unmasked. The level stays.
    void ClearMasks();
    bool IsMaskModeDirty() const { return m_bMaskDirty; }
    void SetMaskModeDirty(bool bDirty) { m_bMaskDirty = bDirty; }
    // The depth of what is drawn now: the mask z unmasked or while setting a mask, else the use z.
    float GetZ() const;
    float GetMaskZ() const { return m_fMaskZ; }
    float GetUseZ() const { return m_fUseZ; }
    float GetZStep() const { return m_fZStep; }

    // The modes the renderer applied last; -1 after the clears.
    void ClearLastBlendingMode();
    void ClearLastAddressingMode();
    BlendingMode GetLastBlendingMode() const { return m_eLastBlendingMode; }
    bool GetLastBlendingFlag() const { return m_bLastBlendingFlag; }
    void SetLastBlendingMode(BlendingMode eMode, bool bFlag);
    AddressingMode GetLastAddressingModeU() const { return m_eLastAddressingU; }
    AddressingMode GetLastAddressingModeV() const { return m_eLastAddressingV; }
    void SetLastAddressingMode(AddressingMode eU, AddressingMode eV);

    // When false, objects whose colour is fully transparent draw nothing.
    bool IsTransparentObjectRenderingEnable() const { return m_bTransparentObjectRendering; }

    unsigned char GetLabelLevel() const { return m_ucLabelLevel; }
    unsigned char GetMaterialLevel() const { return m_ucMaterialLevel; }
    unsigned char GetColorLevel() const { return m_ucColorLevel; }
    unsigned char GetMaskLevel() const { return m_ucMaskLevel; }

private:
    enum Stack : int { LABELS = 0, MATERIALS = 1, COLORS = 2, MASKS = 3, STACK_COUNT = 4 };
    // True when the push may take the next level; else the push is counted as refused.
    bool MayPush(Stack eStack, unsigned char ucLevel);
    // True when the pop may leave the level; else it absorbs a refused push or is ignored.
    bool MayPop(Stack eStack, unsigned char ucLevel);
    void ReportOnce(Stack eStack, bool bPush);

    unsigned char m_ucLabelLevel = 0;
    const BasicString<unsigned short>* m_apoLabels[LEVELS] = {};
    TextDrawInfo* m_apoLabelDrawInfos[LEVELS] = {};
    unsigned char m_ucMaterialLevel = 0;
    Material* m_apoMaterials[LEVELS] = {};
    short m_sDisplayWidth = 640;
    short m_sDisplayHeight = 480;
    short m_sDisplayOffsetX = 0;
    short m_sDisplayOffsetY = 0;
    unsigned char m_ucColorLevel = 0;
    ScreenColor m_aoColors[LEVELS];
    unsigned char m_ucMaskLevel = 0;
    MaskMode m_aeMaskModes[LEVELS] = {};
    MaskMode m_aePreviousMaskModes[LEVELS] = {};
    float m_fMaskZ = 1.0f;
    float m_fUseZ = 1.0f;
    float m_fZStep = 0.01f;
    float m_afSavedZ[LEVELS] = {};
    bool m_bMaskDirty = true;
    BlendingMode m_eLastBlendingMode = static_cast<BlendingMode>(-1);
    bool m_bLastBlendingFlag = false;
    AddressingMode m_eLastAddressingU = static_cast<AddressingMode>(-1);
    AddressingMode m_eLastAddressingV = static_cast<AddressingMode>(-1);
    bool m_bTransparentObjectRendering = false;

    // Per stack: the pushes refused at its top not yet answered by a pop; whether a refused push
    // and an ignored pop were reported.
    unsigned int m_auiOverflow[STACK_COUNT] = {};
    bool m_abPushReported[STACK_COUNT] = {};
    bool m_abPopReported[STACK_COUNT] = {};
};

}  // namespace sorvo
