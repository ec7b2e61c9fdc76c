/*
 * Keeps the drawing state that nested widgets inherit and restore: a push copies the current entry
 * one level up, changes then touch that copy, and a pop returns to the level below. The four
 * stacks share the same guards, which count refused pushes and swallow as many pops. Mask levels
 * also move two running depths and a step, so pushes and pops must balance to bring the step back.
 */
#include "menu_engine/core/displaystack.h"

#include "foundation/error.h"

namespace sorvo {

namespace {

// Indexed by the Stack enumeration, so the order must follow LABELS, MATERIALS, COLORS, MASKS.
const char* const kStackNames[] = {"labels", "materials", "colours", "masks"};

bool UsesMask(MaskMode eMode) { return eMode == MASKMODE_USEMASK || eMode == MASKMODE_USEMASK_INVERTED; }

// Treats 255 as one and rounds down: 255 with 80 gives 80, and 128 with 128 gives 16384 / 255 =
// 64.
unsigned char Modulate(unsigned char uc1, unsigned char uc2) {
    return static_cast<unsigned char>(static_cast<unsigned int>(uc1) * uc2 / 255u);
}

}  // namespace

DisplayStack::DisplayStack() { DisplayStack::Initialize(); }

void DisplayStack::Initialize() {
    m_apoLabels[m_ucLabelLevel] = nullptr;
    m_apoLabelDrawInfos[m_ucLabelLevel] = nullptr;
    m_apoMaterials[m_ucMaterialLevel] = nullptr;
    m_aoColors[m_ucColorLevel] = ScreenColor(0xFFFFFFFFu);
    ClearMasks();
    ClearLastBlendingMode();
    ClearLastAddressingMode();
}

void DisplayStack::SetDisplaySize(short sWidth, short sHeight) {
    m_sDisplayWidth = sWidth;
    m_sDisplayHeight = sHeight;
}

void DisplayStack::SetDisplayOffset(short sX, short sY) {
    m_sDisplayOffsetX = sX;
    m_sDisplayOffsetY = sY;
}

bool DisplayStack::MayPush(Stack eStack, unsigned char ucLevel) {
    // Levels run from 0 to 9, so a push at level 9 is refused and counted. Twelve pushes from
    // level 0 reach level 9 and leave an overflow of 3.
    if (ucLevel + 1 < LEVELS) return true;
    ++m_auiOverflow[eStack];
    ReportOnce(eStack, true);
    return false;
}

bool DisplayStack::MayPop(Stack eStack, unsigned char ucLevel) {
    // Refused pushes are paid back first: after those twelve pushes, three pops change nothing and
    // the fourth goes from level 9 to 8.
    if (m_auiOverflow[eStack] > 0) {
        --m_auiOverflow[eStack];
        return false;
    }
    if (ucLevel > 0) return true;
    ReportOnce(eStack, false);
    return false;
}

void DisplayStack::ReportOnce(Stack eStack, bool bPush) {
    bool& rbReported = bPush ? m_abPushReported[eStack] : m_abPopReported[eStack];
    if (rbReported) return;
    rbReported = true;
    if (bPush) {
        ERR_Notice(
            "Menu engine: the display stack's %s nest deeper than %d levels; the deeper ones share the top level",
            kStackNames[eStack], LEVELS);
    } else {
        ERR_Notice("Menu engine: a pop of the display stack's %s at the first level is ignored", kStackNames[eStack]);
    }
}

void DisplayStack::SetLabel(const BasicString<unsigned short>* poText, TextDrawInfo* poDrawInfo) {
    if (!poText) return;
    m_apoLabels[m_ucLabelLevel] = poText;
    m_apoLabelDrawInfos[m_ucLabelLevel] = poDrawInfo;
}

const BasicString<unsigned short>* DisplayStack::GetLabel(TextDrawInfo*& rpoDrawInfo) const {
    rpoDrawInfo = m_apoLabelDrawInfos[m_ucLabelLevel];
    return m_apoLabels[m_ucLabelLevel];
}

void DisplayStack::PushLabel() {
    if (!MayPush(LABELS, m_ucLabelLevel)) return;
    m_apoLabels[m_ucLabelLevel + 1] = m_apoLabels[m_ucLabelLevel];
    m_apoLabelDrawInfos[m_ucLabelLevel + 1] = nullptr;
    ++m_ucLabelLevel;
}

void DisplayStack::PopLabel() {
    if (MayPop(LABELS, m_ucLabelLevel)) --m_ucLabelLevel;
}

void DisplayStack::SetMaterial(Material* poMaterial) {
    if (poMaterial) m_apoMaterials[m_ucMaterialLevel] = poMaterial;
}

void DisplayStack::PushMaterial() {
    if (!MayPush(MATERIALS, m_ucMaterialLevel)) return;
    m_apoMaterials[m_ucMaterialLevel + 1] = m_apoMaterials[m_ucMaterialLevel];
    ++m_ucMaterialLevel;
}

void DisplayStack::PopMaterial() {
    if (MayPop(MATERIALS, m_ucMaterialLevel)) --m_ucMaterialLevel;
}

void DisplayStack::ModulateColor(const ScreenColor& color) {
    ScreenColor& rCurrent = m_aoColors[m_ucColorLevel];
    rCurrent.SetAlpha(Modulate(rCurrent.GetAlpha(), color.GetAlpha()));
    rCurrent.SetBlue(Modulate(rCurrent.GetBlue(), color.GetBlue()));
    rCurrent.SetGreen(Modulate(rCurrent.GetGreen(), color.GetGreen()));
    rCurrent.SetRed(Modulate(rCurrent.GetRed(), color.GetRed()));
}

void DisplayStack::PushColor() {
    if (!MayPush(COLORS, m_ucColorLevel)) return;
    m_aoColors[m_ucColorLevel + 1] = m_aoColors[m_ucColorLevel];
    ++m_ucColorLevel;
}

void DisplayStack::PopColor() {
    if (MayPop(COLORS, m_ucColorLevel)) --m_ucColorLevel;
}

void DisplayStack::SetMaskMode(MaskMode eMode) {
    MaskMode& reCurrent = m_aeMaskModes[m_ucMaskLevel];
    if (eMode == reCurrent) return;
    if (UsesMask(eMode) && reCurrent == MASKMODE_NOMASK) return;
    m_aePreviousMaskModes[m_ucMaskLevel] = reCurrent;
    reCurrent = eMode;
    if (eMode == MASKMODE_SETMASK) {
        // The old mask z becomes the depth of masked content and the mask moves one step nearer:
        // starting from 1.0 with step 0.01, use z is 1.0 and mask z 0.99.
        m_fUseZ = m_fMaskZ;
        m_fMaskZ -= m_fZStep;
    }
    m_bMaskDirty = true;
}

void DisplayStack::PushMaskMode() {
    if (!MayPush(MASKS, m_ucMaskLevel)) return;
    m_fZStep *= 0.01f;
    const MaskMode eMode = m_aeMaskModes[m_ucMaskLevel];
    if (UsesMask(eMode)) {
        // Nested drawing starts at the depth of the masked content. With use z 1.0 and mask z
        // 0.99, 0.99 is saved and mask z becomes 1.0; a nested mask then lies at 0.9999, still
        // behind the outer one.
        m_afSavedZ[m_ucMaskLevel] = m_fMaskZ;
        m_fMaskZ = m_fUseZ;
    } else if (eMode == MASKMODE_NOMASK) {
        m_afSavedZ[m_ucMaskLevel] = m_fMaskZ;
    }
    m_aeMaskModes[m_ucMaskLevel + 1] = eMode;
    ++m_ucMaskLevel;
    m_aePreviousMaskModes[m_ucMaskLevel] = MASKMODE_NOMASK;
    m_bMaskDirty = true;
}

void DisplayStack::PopMaskMode() {
    if (!MayPop(MASKS, m_ucMaskLevel)) return;
    // The level drops first because the mode and the saved z were stored under the outer level's
    // index.
    --m_ucMaskLevel;
    m_fZStep /= 0.01f;
    const MaskMode eMode = m_aeMaskModes[m_ucMaskLevel];
    if (UsesMask(eMode)) {
        // The depth the nested level reached becomes the use z, and the saved mask z returns: in
        // the same example use z is 0.9999 and mask z 0.99.
        m_fUseZ = m_fMaskZ;
        m_fMaskZ = m_afSavedZ[m_ucMaskLevel];
    } else if (eMode == MASKMODE_NOMASK) {
        m_fUseZ = m_fMaskZ;
    }
    m_bMaskDirty = true;
}

void DisplayStack::ClearMasks() {
    m_fMaskZ = 1.0f;
    m_fUseZ = 1.0f;
    m_fZStep = 0.01f;
    m_aeMaskModes[m_ucMaskLevel] = MASKMODE_NOMASK;
    m_aePreviousMaskModes[m_ucMaskLevel] = MASKMODE_NOMASK;
    m_bMaskDirty = true;
}

float DisplayStack::GetZ() const { return UsesMask(GetMaskMode()) ? m_fUseZ : m_fMaskZ; }

void DisplayStack::ClearLastBlendingMode() {
    // -1 equals no enumerator, so a comparison with a real mode shows a difference.
    m_eLastBlendingMode = static_cast<BlendingMode>(-1);
    m_bLastBlendingFlag = false;
}

void DisplayStack::ClearLastAddressingMode() {
    m_eLastAddressingU = static_cast<AddressingMode>(-1);
    m_eLastAddressingV = static_cast<AddressingMode>(-1);
}

void DisplayStack::SetLastBlendingMode(BlendingMode eMode, bool bFlag) {
    m_eLastBlendingMode = eMode;
    m_bLastBlendingFlag = bFlag;
}

void DisplayStack::SetLastAddressingMode(AddressingMode eU, AddressingMode eV) {
    m_eLastAddressingU = eU;
    m_eLastAddressingV = eV;
}

}  // namespace sorvo
