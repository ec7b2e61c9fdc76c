// Area instances drawn, measured and driven: the template under the instance's transform, colour
// and overrides, its box, and time passed on through the link's timing strategy.
#include <algorithm>

#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/states/state.h"
#include "menu_engine/states/timingstrategy.h"
#include "menu_engine/widgets/areainstance.h"
#include "menu_engine/widgets/text.h"
#include "menu_engine/widgets/widgetdraw.h"

namespace sorvo {

namespace {

constexpr unsigned int kuiOpaqueWhite = 0xFFFFFFFFu;

bool IsUnitScale(float f) { return f >= 1.0f - widgetdraw::kfEpsilon && f <= 1.0f + widgetdraw::kfEpsilon; }

bool IsEventTriggered(const TimingStrategy* poStrategy) {
    return poStrategy && poStrategy->GetType() == EventTriggeredTimingStrategy::Type;
}

// The templates entered through instances on the current call path, innermost last.
constexpr int kiMaxNesting = 64;
// One path shared by drawing, measuring and time propagation of the instances here. It is plain
// static data without locking, so those calls must stay on one thread.
const Area* s_apoEntered[kiMaxNesting];
int s_iEntered = 0;

// Enters the template for the scope. Instances made in code may show one another in a circle
// (the loader refuses circles within a package): a template already on the path is not entered
// again, nor one past 64 levels, and the instance then does nothing.
class TemplateScope {
public:
    explicit TemplateScope(const Area* poArea) {
        // A null area counts as not entered, which is why callers can test IsEntered alone.
        if (!poArea || s_iEntered >= kiMaxNesting) return;
        for (int i = 0; i < s_iEntered; ++i)
            if (s_apoEntered[i] == poArea) return;
        s_apoEntered[s_iEntered++] = poArea;
        m_bEntered = true;
    }
    ~TemplateScope() {
        // Scopes are locals and end in reverse order, so the last entry is this scope's own.
        // Copying is deleted because a copy would take off a second entry.
        if (m_bEntered) --s_iEntered;
    }
    TemplateScope(const TemplateScope&) = delete;
    TemplateScope& operator=(const TemplateScope&) = delete;
    bool IsEntered() const { return m_bEntered; }

private:
    bool m_bEntered = false;
};

}  // namespace

void AreaInstance::Draw() {
    Area* poArea = m_oLink.GetArea();
    const ScaleState* poState = cast<ScaleState>(GetCurrentState());
    DisplayStack* poDisplay = DisplayStack::S();
    if (!poArea || !poState || !poDisplay) return;
    if (poState->GetColor().GetAlpha() == 0 && !poDisplay->IsTransparentObjectRenderingEnable()) return;
    const TemplateScope oScope(poArea);
    if (!oScope.IsEntered()) return;

    const float fX = poState->GetPosition().x, fY = poState->GetPosition().y;
    const float fRotation = poState->GetRotation();
    const bool bTranslate = fX > widgetdraw::kfEpsilon || fX < -widgetdraw::kfEpsilon || fY > widgetdraw::kfEpsilon ||
                            fY < -widgetdraw::kfEpsilon;
    const bool bRotate = widgetdraw::IsTurned(fRotation);
    const bool bScale = !IsUnitScale(poState->GetScaleX()) || !IsUnitScale(poState->GetScaleY());
    MatrixStack* poMatrix = MatrixStack::S();
    const bool bPushMatrix = poMatrix && (bTranslate || bRotate || bScale);
    if (bPushMatrix) {
        poMatrix->Push();
        if (bTranslate) poMatrix->Translate(fX, fY, 0.0f);
        if (bRotate) poMatrix->Rotate(poState->GetOriginX(), poState->GetOriginY(), 0.0f, fRotation);
        if (bScale) poMatrix->Scale(poState->GetScaleX(), poState->GetScaleY(), 1.0f);
    }
    poDisplay->PushMaskMode();
    const bool bPushColor = poState->GetColor().GetValue() != kuiOpaqueWhite;
    if (bPushColor) {
        poDisplay->PushColor();
        poDisplay->ModulateColor(poState->GetColor());
    }
    poArea->InternalDraw(this);
    // Levels come off in the reverse order of pushing, each under the same flag that guarded its
    // push.
    if (bPushColor) poDisplay->PopColor();
    poDisplay->PopMaskMode();
    if (bPushMatrix) poMatrix->Pop();
}

// Levels pushed here stay until ResetDisplayStack, so each call needs its partner. A null element
// pushes nothing, and resetting after it would pop levels that belong to another caller.
void AreaInstance::UpdateDisplayStack(const Element* poElement) const {
    DisplayStack* poDisplay = DisplayStack::S();
    if (!poDisplay || !poElement) return;
    poDisplay->PushLabel();
    poDisplay->PushMaterial();
    TextDrawInfo* poDrawInfo = nullptr;
    const BasicString<unsigned short>* poText = GetLabelStr(poElement->GetId(), poDrawInfo);
    // The element's own text wins even when it is an empty string, as only a null pointer falls
    // through. Next come the instance-wide resource and then the instance-wide label if not empty;
    // both share one draw info. With none of them, null is set.
    if (!poText) {
        if (m_poLabelResource) poText = &m_poLabelResource->GetString();
        else if (!m_oLabel.empty()) poText = &m_oLabel;
        if (poText) poDrawInfo = const_cast<TextDrawInfo*>(&m_oLabelDrawInfo);
    }
    poDisplay->SetLabel(poText, poDrawInfo);
    Material* poMaterial = GetMaterial(poElement->GetId());
    poDisplay->SetMaterial(poMaterial ? poMaterial : m_poMaterial);
}

void AreaInstance::ResetDisplayStack() const {
    DisplayStack* poDisplay = DisplayStack::S();
    if (!poDisplay) return;
    poDisplay->PopLabel();
    poDisplay->PopMaterial();
}

Rect2D<short>* AreaInstance::GetAreaBoundingBox(Rect2D<short>* poRect) const {
    const Area* poArea = m_oLink.GetArea();
    if (!poArea) return poRect;
    if (!poArea->IsSizeDynamic()) {
        const Rect2D<short>& roBox = poArea->GetStaticBox();
        *poRect = Rect2D<short>(0, roBox.GetWidth(), 0, roBox.GetHeight());
        return poRect;
    }
    const TemplateScope oScope(poArea);
    if (!oScope.IsEntered()) return poRect;
    Rect2D<short> oOut;
    for (int i = 0; i < poArea->GetNbElement(); ++i) {
        const Element* poElement = poArea->GetElement(i);
        const Widget* poWidget = poElement ? poElement->GetWidget() : nullptr;
        if (!poWidget || !poElement->IsVisible()) continue;
        // Overrides must be on the stack while the element is measured, because a text may be
        // showing one. Skipped elements leave the loop before this push, so each push meets the
        // reset below.
        UpdateDisplayStack(poElement);
        Rect2D<short> oBox;
        const TextBase* poText = cast<TextBase>(poWidget);
        if (poText && poText->IsAutoSized()) {
            // A text that fits its box to its text counts by the text it shows here.
            poText->ComputeBoundingBox(oBox, nullptr);
        } else {
            BoundingBox oCorners;
            poWidget->GetBoundingBox(oCorners);
            oCorners.GetRect(oBox);
        }
        oOut = Rect2D<short>(std::min(oOut.left, oBox.left), std::max(oOut.right, oBox.right),
                             std::min(oOut.top, oBox.top), std::max(oOut.bottom, oBox.bottom));
        ResetDisplayStack();
    }
    // The box includes the origin, so only a negative edge is moved: -10 to 50 becomes 0 to 60,
    // while 20 to 50 gives 0 to 50. The far edge is adjusted first, since it needs the near edge's
    // old value.
    if (oOut.left < 0) oOut.right = static_cast<short>(oOut.right - oOut.left), oOut.left = 0;
    if (oOut.top < 0) oOut.bottom = static_cast<short>(oOut.bottom - oOut.top), oOut.top = 0;
    *poRect = oOut;
    return poRect;
}

void AreaInstance::PropagatePlaying(bool bPlaying, bool) {
    Area* poArea = m_oLink.GetArea();
    const TimingStrategy* poStrategy = m_oLink.GetTimingStrategy();
    const TemplateScope oScope(poArea);
    if (oScope.IsEntered() && poStrategy) poStrategy->PropagatePlaying(poArea, bPlaying);
}

bool AreaInstance::PropagateTime(unsigned int uiTime, bool bExecuteActions, bool bForced) {
    Area* poArea = m_oLink.GetArea();
    const TimingStrategy* poStrategy = m_oLink.GetTimingStrategy();
    const TemplateScope oScope(poArea);
    if (!oScope.IsEntered() || !poStrategy) return false;
    return poStrategy->PropagateTime(poArea, GetOffsetedTime(uiTime), bExecuteActions, bForced);
}

bool AreaInstance::PropagateTime(unsigned int uiTime, unsigned int uiElapsed, bool bExecuteActions) {
    Area* poArea = m_oLink.GetArea();
    const TimingStrategy* poStrategy = m_oLink.GetTimingStrategy();
    const TemplateScope oScope(poArea);
    if (!oScope.IsEntered() || !poStrategy) return false;
    // The offset moves the time but not the elapsed part, so it shifts the template without
    // changing its speed.
    return poStrategy->PropagateTime(poArea, GetOffsetedTime(uiTime), uiElapsed, bExecuteActions);
}

// The template is shared, and another instance may have left it at a different time, so it is set
// before drawing or taking the box. An event-triggered template is left at the time it has.
void AutonomousAreaInstance::PositionTemplate() const {
    Area* poArea = GetLink().GetArea();
    const TemplateScope oScope(poArea);
    if (oScope.IsEntered() && !IsEventTriggered(GetLink().GetTimingStrategy()))
        poArea->SetTime(GetOffsetedTime(m_oTimeState.m_uiTime), false, false);
}

void AutonomousAreaInstance::Draw() {
    // PositionTemplate must have left its scope before the base enters the same template, or the
    // base call would be refused and draw nothing.
    PositionTemplate();
    AreaInstance::Draw();
}

void AutonomousAreaInstance::GetUntransformedBoundingBox(Rect2D<short>& roRect) const {
    PositionTemplate();
    AreaInstance::GetUntransformedBoundingBox(roRect);
}

void AutonomousAreaInstance::GetBoundingBox(BoundingBox& roBox) const {
    PositionTemplate();
    AreaInstance::GetBoundingBox(roBox);
}

void AutonomousAreaInstance::PropagatePlaying(bool bPlaying, bool bForce) {
    Area* poArea = GetLink().GetArea();
    const TimingStrategy* poStrategy = GetLink().GetTimingStrategy();
    const TemplateScope oScope(poArea);
    // An event-triggered template follows the parent's playing state only when forced. The
    // instance's own playing flag is not changed here.
    if (oScope.IsEntered() && poStrategy && (bForce || !IsEventTriggered(poStrategy)))
        poStrategy->PropagatePlaying(poArea, bPlaying);
}

bool AutonomousAreaInstance::PropagateTime(unsigned int uiTime, unsigned int uiElapsed, bool bExecuteActions) {
    Area* poArea = GetLink().GetArea();
    const TimingStrategy* poStrategy = GetLink().GetTimingStrategy();
    const TemplateScope oScope(poArea);
    if (!oScope.IsEntered() || !poStrategy) return true;
    const int iOffset = GetTimeOffset();
    // Worked in 64 bits, since the own time plus a negative offset can be below 0. With offset
    // -250, own time 100 and 100 elapsed, this is -150; the sum -50 is still before the start, so
    // only the own time moves, to 200.
    const long long llBefore = static_cast<long long>(m_oTimeState.m_uiTime) + iOffset;
    if (llBefore < 0) {
        // Before the offset is reached only the own clock runs; the template starts with what is
        // left of the elapsed time.
        if (!m_oTimeState.m_bPlaying) return true;
        const long long llAfter = llBefore + uiElapsed;
        if (llAfter <= 0) {
            m_oTimeState.m_uiTime += uiElapsed;
            return true;
        }
        // Continuing the example, own time 200 and 100 elapsed go from -50 to 50: the template
        // starts at 0 and gets the remaining 50, not the full 100.
        uiElapsed = static_cast<unsigned int>(llAfter);
    }
    // The strategy works on a copy whose time includes the offset, while the member keeps the own
    // time without it.
    AreaTimeState oState = m_oTimeState;
    oState.m_uiTime = GetOffsetedTime(m_oTimeState.m_uiTime);
    poStrategy->PropagateTime(oState, poArea, GetOffsetedTime(uiTime), uiElapsed, bExecuteActions);
    // The whole state is taken back first, for its playing flag and the rest, then the time is
    // converted: template time 50 minus offset -250 is own time 300. A template sent back before a
    // positive offset gives 0.
    m_oTimeState = oState;
    const long long llOwn = static_cast<long long>(oState.m_uiTime) - iOffset;
    m_oTimeState.m_uiTime = llOwn < 0 ? 0u : static_cast<unsigned int>(std::min<long long>(llOwn, 0xFFFFFFFFll));
    return true;
}

}  // namespace sorvo
