// The look-template areas: buttons and check boxes (a timeline stretch per state) and cursors.
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/document/area.h"
#include "menu_engine/widgets/widget.h"

namespace sorvo {

// Indexed by focusableState::Index; an entry is the frame where that look's stretch starts, so
// DISABLED (2) starts at frame 20.
const unsigned int Button::ms_defaultTimings[6] = {0, 10, 20, 30, 40, 50};
const unsigned int CheckBox::ms_defaultTimings[12] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110};

const TypedProperty<Button> Button::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::FOCUSABLE_FRAME_INDEX, 0, &Button::InternalGetFrameIndex, &Button::InternalSetFrameIndex},
};
MapPropertySet Button::ms_propertiesSet(Button::ms_propertiesArray, SORVO_COUNT_OF(Button::ms_propertiesArray));

const TypedProperty<CheckBox> CheckBox::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::CHECKABLE_FRAME_INDEX, 0, &CheckBox::InternalGetCheckedFrameIndex,
     &CheckBox::InternalSetCheckedFrameIndex},
};
MapPropertySet CheckBox::ms_propertiesSet(CheckBox::ms_propertiesArray, SORVO_COUNT_OF(CheckBox::ms_propertiesArray));

// The hot spot is flagged LOCALIZABLE, unlike the frame-index rows above, which pass 0.
const TypedProperty<Cursor> Cursor::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::HOTSPOT, Property::LOCALIZABLE, &Cursor::InternalGetHotSpot, &Cursor::InternalSetHotSpot},
};
MapPropertySet Cursor::ms_propertiesSet(Cursor::ms_propertiesArray, SORVO_COUNT_OF(Cursor::ms_propertiesArray));

Button::Button() { m_oFrames.assign(ms_defaultTimings, ms_defaultTimings + 6); }

// The Button constructor has already stored states 0 to 5, so appending entries 6 to 11 keeps each
// frame at the index of its checkable state.
CheckBox::CheckBox() {
    for (unsigned int i = 6; i < 12; ++i) m_oFrames.push_back(ms_defaultTimings[i]);
}

// The frame list is replaced as a whole, and only when the source casts to Button; otherwise the
// present frames stay.
void Button::CopyFrom(const EngineObject* poOther) {
    Area::CopyFrom(poOther);
    if (const Button* poButton = cast<Button>(poOther)) m_oFrames = poButton->m_oFrames;
}

// An out-of-range state gives 0, which a caller cannot tell from a state that really starts at
// frame 0.
int Button::GetFrameIndex(int iState) const {
    return iState >= 0 && iState < GetNbStates() ? static_cast<int>(m_oFrames[iState]) : 0;
}

void Button::SetFrameIndex(int iState, int iFrame) {
    if (iState >= 0 && iState < GetNbStates()) m_oFrames[iState] = static_cast<unsigned int>(iFrame);
}

unsigned int Button::GetTimeOfState(int iState) const {
    return static_cast<unsigned int>(GetFrameIndex(iState)) * GetTimePerFrame();
}

// Finds the earliest state start strictly after uiTime, scanning every entry because the frames
// need not be in ascending order. When none is later it returns uiTime itself, which SetPlaying
// reads as "no upper limit". With the default Button frames and 10 time units per frame, 200 gives
// 300 and 500 gives 500.
unsigned int Button::GetNextTimingStop(unsigned int uiTime) const {
    bool bFound = false;
    unsigned int uiStop = uiTime;
    for (unsigned int uiFrame : m_oFrames) {
        const unsigned int uiStart = uiFrame * GetTimePerFrame();
        if (uiStart > uiTime && (!bFound || uiStart < uiStop)) {
            uiStop = uiStart;
            bFound = true;
        }
    }
    return uiStop;
}

// Moves the button to the start of the state's stretch. The time must be set before SetPlaying,
// which reads GetTime to choose the stretch whose widgets start. That first SetTime passes false
// for actions; the closing one runs in every case and carries the caller's bExecuteActions.
void Button::SetState(int iState, bool bExecuteActions, bool bPlay) {
    const unsigned int uiTarget = GetTimeOfState(iState);
    if (uiTarget != GetTime() && bPlay) {
        SetTime(uiTarget, false, false);
        SetLastActionExecutedFrame(-1);
        SetPlaying(true, true);
    }
    SetTime(uiTarget, bExecuteActions, true);
}

// An unforced stop is left to Area, while a forced stop clears the flag and reaches every
// element's widget. A start ignores bForce and wakes only widgets that have a keyframe or time
// offset in the current stretch.
void Button::SetPlaying(bool bPlaying, bool bForce) {
    if (!bPlaying && !bForce) {
        Area::SetPlaying(false, false);
        return;
    }
    if (!bPlaying) {
        SetPlayingFlag(false);
        for (int i = 0; i < GetNbElement(); ++i)
            if (Widget* poWidget = GetElement(i)->GetWidget()) poWidget->PropagatePlaying(false, true);
        return;
    }
    // A button that is already playing returns here, so a repeated start does not reach the
    // widgets again.
    if (IsPlaying()) return;
    SetPlayingFlag(true);
    const unsigned int uiTime = GetTime();
    const unsigned int uiStop = GetNextTimingStop(uiTime);
    for (int i = 0; i < GetNbElement(); ++i) {
        Element* poElement = GetElement(i);
        // An instance without keyframes plays when its time offset falls in the stretch; the
        // pass ends with it.
        const AreaInstance* poInstance = cast<AreaInstance>(poElement->GetWidget());
        if (poElement->GetNbKeyframe() == 0 && poInstance) {
            // The signed 64-bit type makes the comparisons below signed, so a negative offset
            // counts as before uiTime instead of wrapping to a huge value.
            const long long llOffset = poInstance->GetTimeOffset();
            if (uiTime <= llOffset && (uiTime == uiStop || llOffset < uiStop)) {
                poElement->GetWidget()->PropagatePlaying(true, true);
                return;
            }
            continue;
        }
        for (int k = 0; k < poElement->GetNbKeyframe(); ++k) {
            const unsigned int uiKey = static_cast<unsigned int>(poElement->GetKeyframe(k)->GetFrameIdx()) * GetTimePerFrame();
            // The stretch includes its start and excludes its stop: from 200 to 300, a key at 200
            // matches and one at 300 belongs to the next state. When uiTime equals uiStop, any key
            // from uiTime on matches.
            if (uiTime <= uiKey && (uiTime == uiStop || uiKey < uiStop)) {
                if (Widget* poWidget = poElement->GetWidget()) poWidget->PropagatePlaying(true, true);
                // One key in the stretch is enough; going on could start the same widget again.
                break;
            }
        }
    }
}

// Turns a property parameter into a state index, or -1 when it lies outside 0 to iCount - 1. The
// count matters: 6 is refused for focusable states but is CHKENABLED for checkable ones.
template <class Key>
int Button::StateKey(const AnonymousType& parameter, int iCount) {
    const int iState = static_cast<int>(parameter.GetData<Key>());
    return iState >= 0 && iState < iCount ? iState : -1;
}

// A bad key yields the invalid int value, not the 0 that GetFrameIndex would return, so callers
// can tell it from frame 0.
RefPtr<AnonymousType> Button::InternalGetFrameIndex(const AnonymousType& parameter) const {
    const int iState = StateKey<focusableState::Index>(parameter, focusableState::COUNT);
    return MakeValue(iState < 0 ? Trait<int>::InvalidValue : GetFrameIndex(iState));
}

void Button::InternalSetFrameIndex(const AnonymousType& value, const AnonymousType& parameter) {
    const int iState = StateKey<focusableState::Index>(parameter, focusableState::COUNT);
    if (iState >= 0) SetFrameIndex(iState, value.GetData<int>());
}

RefPtr<AnonymousType> CheckBox::InternalGetCheckedFrameIndex(const AnonymousType& parameter) const {
    const int iState = StateKey<checkableState::Index>(parameter, checkableState::COUNT);
    return MakeValue(iState < 0 ? Trait<int>::InvalidValue : GetFrameIndex(iState));
}

// A key outside the twelve checkable states leaves the frames unchanged.
void CheckBox::InternalSetCheckedFrameIndex(const AnonymousType& value, const AnonymousType& parameter) {
    const int iState = StateKey<checkableState::Index>(parameter, checkableState::COUNT);
    if (iState >= 0) SetFrameIndex(iState, value.GetData<int>());
}

RefPtr<AnonymousType> Cursor::InternalGetHotSpot(const AnonymousType&) const { return MakeValue(GetHotSpot()); }

void Cursor::InternalSetHotSpot(const AnonymousType& value, const AnonymousType&) {
    SetHotSpot(value.GetData<Vector2D<short>>());
}

void Cursor::CopyFrom(const EngineObject* poOther) {
    Area::CopyFrom(poOther);
    if (const Cursor* poCursor = cast<Cursor>(poOther)) m_oCursorProperties = poCursor->m_oCursorProperties;
}

// Stored negated, as the offset Draw translates by: hot spot (5, 3) becomes (-5, -3), which puts
// that point of the area at the cursor's origin. GetHotSpot negates it back.
void Cursor::SetHotSpot(const Vector2D<short>& roHotSpot) {
    m_oCursorProperties.m_oPosition = Vector2D<short>(static_cast<short>(-roHotSpot.x), static_cast<short>(-roHotSpot.y));
}

Vector2D<short> Cursor::GetHotSpot() const {
    const Vector2D<short>& roOffset = m_oCursorProperties.m_oPosition;
    return Vector2D<short>(static_cast<short>(-roOffset.x), static_cast<short>(-roOffset.y));
}

// The translation is enclosed by Push and Pop so that it does not leak into later drawing. Without
// a matrix stack the area is still drawn, just not shifted.
void Cursor::Draw() {
    MatrixStack* poMatrix = MatrixStack::S();
    if (poMatrix) {
        poMatrix->Push();
        poMatrix->Translate(m_oCursorProperties.m_oPosition.x, m_oCursorProperties.m_oPosition.y, 0.0f);
    }
    Area::Draw();
    if (poMatrix) poMatrix->Pop();
}

}  // namespace sorvo
