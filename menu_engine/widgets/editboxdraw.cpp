// Edit boxes drawn: the field area under the box's transform and colour, its text element showing
// the window of the shown text as the display stack's label, and the cursor area after the insert
// point while the box is selected.
#include <cmath>

#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/font.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/editbox.h"
#include "menu_engine/widgets/text.h"
#include "menu_engine/widgets/textdrawinfo.h"
#include "menu_engine/widgets/widgetdraw.h"

namespace sorvo {

namespace {

// Exact equality would let rounding noise left by interpolation force a scale step, so anything
// within kfEpsilon of 1 counts as no scaling.
bool IsUnitScale(float f) { return f >= 1.0f - widgetdraw::kfEpsilon && f <= 1.0f + widgetdraw::kfEpsilon; }

// A mask and a colour level, the colour modulated.
void PushLook(DisplayStack& roDisplay, const ScreenColor& roColor) {
    // Both pushes come before the modulation, so the colour changed is the pushed level and
    // PopColor undoes it. A PushLook needs a PopLook before the caller returns, or later widgets
    // inherit this mask and colour.
    roDisplay.PushMaskMode();
    roDisplay.PushColor();
    roDisplay.ModulateColor(roColor);
}

void PopLook(DisplayStack& roDisplay) {
    roDisplay.PopColor();
    roDisplay.PopMaskMode();
}

}  // namespace

// Copies width, font, scale, alignment and tracking from the text element into m_oExtract, calling
// a setter only where a value differs. Without a text element or a RectState the window keeps its
// previous settings. Font and scale are set as a pair, since a change in either alters the
// measured widths.
void EditBox::UpdateTextViewProperties() {
    const Text* poField = FindTextField();
    const RectState* poState = poField ? cast<RectState>(poField->GetCurrentState()) : nullptr;
    if (!poState) return;
    const int iWidth = poState->GetRect().GetWidth();
    if (iWidth != m_oExtract.GetMaximumWidth()) m_oExtract.SetMaximumWidth(iWidth);
    const Font* poFont = poField->GetFont();
    const float fScale = poField->GetFontScale(nullptr);
    if (poFont && (poFont != m_oExtract.GetFont() || fScale != m_oExtract.GetFontScale())) {
        m_oExtract.SetFont(poFont);
        m_oExtract.SetFontScale(fScale);
    }
    if (poField->GetAlignmentX() != m_oExtract.GetTextAlignmentX()) m_oExtract.SetTextAlignmentX(poField->GetAlignmentX());
    const float fTracking = poField->GetTrackingRatio(nullptr);
    if (fTracking != m_oExtract.GetTrackingRatio()) m_oExtract.SetTrackingRatio(fTracking);
}

// All early returns stand before the first push, so a skipped draw leaves the matrix, mask, colour
// and label stacks balanced. Keep new exits above that point or pop on the way out.
void EditBox::Draw() {
    Area* poField = m_oFieldLink.GetArea();
    const ScaleState* poState = cast<ScaleState>(GetCurrentState());
    DisplayStack* poDisplay = DisplayStack::S();
    if (!poField || !poState || !poDisplay) return;
    if (poState->GetColor().GetAlpha() == 0 && !poDisplay->IsTransparentObjectRenderingEnable()) return;
    // Has to run before ExtractDisplayableText below, which measures with the width, font and
    // scale stored here.
    UpdateTextViewProperties();
    poField->SetTime(m_oFieldTimeState.m_uiTime, false, false);

    MatrixStack* poMatrix = MatrixStack::S();
    if (poMatrix) {
        poMatrix->Push();
        poMatrix->Translate(poState->GetPosition().x, poState->GetPosition().y, 0.0f);
        if (widgetdraw::IsTurned(poState->GetRotation()))
            poMatrix->Rotate(poState->GetOriginX(), poState->GetOriginY(), 0.0f, poState->GetRotation());
        if (!IsUnitScale(poState->GetScaleX()) || !IsUnitScale(poState->GetScaleY()))
            poMatrix->Scale(poState->GetScaleX(), poState->GetScaleY(), 1.0f);
    }
    const Text* poText = FindTextField();
    BasicString<unsigned short> oVisible;
    m_oExtract.ExtractDisplayableText(oVisible);
    PushLook(*poDisplay, poState->GetColor());
    TextDrawInfo oDrawInfo;
    poDisplay->PushLabel();
    // The label stack receives the addresses of two locals, so PopLabel has to run before this
    // method returns. The level is pushed even without a text element, which hides any outer label
    // from the field.
    if (poText) poDisplay->SetLabel(&oVisible, &oDrawInfo);
    poField->Draw();
    poDisplay->PopLabel();
    PopLook(*poDisplay);
    // Drawn before the matrix is popped, so the cursor shares the box's position, rotation and
    // scale. The field's look is already popped, which is why DrawCursor pushes its own.
    if (m_bCursorShown) DrawCursor(poText, oVisible);
    if (poMatrix) poMatrix->Pop();
}

// Measures from the field's left edge. With an alignment offset of 5, three characters of 30 font
// units in total, scale 0.5 and tracking 2, x is 5 + 15 + 4 = 24; a font size of 20 gives y = 10.
// Without a font the offset is (0, 0).
Vector2D<short> EditBox::CursorOffset(const Text* poField, const BasicString<unsigned short>& roVisible) const {
    const Font* poFont = poField ? poField->GetFont() : nullptr;
    if (!poFont) return Vector2D<short>(0, 0);
    const float fScale = poField->GetFontScale(nullptr);
    const unsigned short usCount = m_oExtract.GetVisibleInsertPoint();
    // The count is capped at the visible length, so the prefix can't run past the extracted run.
    const BasicString<unsigned short> oBefore(roVisible, 0, usCount < roVisible.size() ? usCount : roVisible.size());
    int iX = poField->GetAlignmentOffset(roVisible, nullptr) +
             static_cast<int>(static_cast<float>(poFont->GetStringLength(oBefore)) * fScale);
    if (usCount > 0) iX += static_cast<int>(static_cast<float>(usCount - 1) * poField->GetTrackingRatio(nullptr));
    return Vector2D<short>(static_cast<short>(iX), static_cast<short>(static_cast<float>(poFont->GetSize()) * fScale));
}

// Nests two transforms inside the box's: the field's rectangle, then the cursor offset. They are
// popped in reverse order, each under the same condition as its push.
void EditBox::DrawCursor(const Text* poField, const BasicString<unsigned short>& roVisible) {
    Area* poCursor = m_oCursorLink.GetArea();
    DisplayStack* poDisplay = DisplayStack::S();
    const ScaleState* poState = cast<ScaleState>(GetCurrentState());
    if (!poCursor || !poDisplay || !poState) return;
    MatrixStack* poMatrix = MatrixStack::S();
    const RectState* poFieldState = poField ? cast<RectState>(poField->GetCurrentState()) : nullptr;
    if (poMatrix && poFieldState) widgetdraw::PushRectTransform(*poFieldState, poFieldState->GetRect());
    const Vector2D<short> oOffset = CursorOffset(poField, roVisible);
    if (poMatrix) {
        poMatrix->Push();
        poMatrix->Translate(oOffset.x, oOffset.y, 0.0f);
    }
    PushLook(*poDisplay, poState->GetColor());
    poCursor->Draw();
    PopLook(*poDisplay);
    if (poMatrix) poMatrix->Pop();
    if (poMatrix && poFieldState) widgetdraw::PopTransform();
}

}  // namespace sorvo
