/*
 * Runs keyframed timelines. A time set or ticked on an area is stored, turned into a frame that
 * decides whether keyframe actions may run, and handed to each element. The element picks its
 * keyframe, has its widget interpolate towards the next one, runs the permitted actions and passes
 * the time down to the widget. Drawing follows the same walk, with event actions and handlers
 * before and after. Actions can change the lists being walked, so the loops re-read counts and
 * positions, and the time state is written before any element is called.
 */
#include "menu_engine/document/area.h"

#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/loading/visitor.h"
#include "menu_engine/states/state.h"
#include "menu_engine/states/timingstrategymanager.h"
#include "menu_engine/widgets/widget.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Keyframe, ActionCaller);
SORVO_DEFINE_TYPE(Element, ActionCaller);
SORVO_DEFINE_TYPE(Area, ActionCaller);
SORVO_DEFINE_TYPE(Button, Area);
SORVO_DEFINE_TYPE(CheckBox, Button);
SORVO_DEFINE_TYPE(Cursor, Area);

SORVO_DEFINE_CENSUS_POOL(Keyframe);
SORVO_DEFINE_CENSUS_POOL(Element);
SORVO_DEFINE_CENSUS_POOL(Area);
SORVO_DEFINE_CENSUS_POOL(Button);
SORVO_DEFINE_CENSUS_POOL(CheckBox);
SORVO_DEFINE_CENSUS_POOL(Cursor);

SORVO_DEFINE_ACCEPT(Keyframe)
SORVO_DEFINE_ACCEPT(Element)
SORVO_DEFINE_ACCEPT(Area)
SORVO_DEFINE_ACCEPT(Button)
SORVO_DEFINE_ACCEPT(CheckBox)
SORVO_DEFINE_ACCEPT(Cursor)

namespace {

// The unchecked downcast holds because this function is handed only to Keyframe's own property
// set; WidgetOfElement relies on the same rule for Element.
EngineObject* StateOfKeyframe(const EngineObject* poObject) {
    return static_cast<const Keyframe*>(poObject)->GetState();
}

EngineObject* WidgetOfElement(const EngineObject* poObject) {
    return static_cast<const Element*>(poObject)->GetWidget();
}

}  // namespace

const TypedProperty<Keyframe> Keyframe::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::FRAME_INDEX, 0, &Keyframe::InternalGetFrameIndex, &Keyframe::InternalSetFrameIndex},
    {genericproperty::INTERPOLATION_TYPE, 0, &Keyframe::InternalGetInterpolationType,
     &Keyframe::InternalSetInterpolationType},
};
// Statics of one source file are initialised in order of definition, so the table above has to
// stay ahead of the set built from it.
MapPropertySet Keyframe::ms_propertiesSet(Keyframe::ms_propertiesArray, SORVO_COUNT_OF(Keyframe::ms_propertiesArray),
                                          &StateOfKeyframe);

const TypedProperty<Element> Element::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::MASKMODE, 0, &Element::InternalGetMaskMode, &Element::InternalSetMaskMode},
};
MapPropertySet Element::ms_propertiesSet(Element::ms_propertiesArray, SORVO_COUNT_OF(Element::ms_propertiesArray),
                                         &WidgetOfElement);

// STATIC_BOUNDING_BOX and BOUNDING_BOX_TYPE both write the static box, and BOUNDING_BOX is
// computed from it or from the elements, so writing one of the first two can change what all three
// read.
const TypedProperty<Area> Area::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::FRAME_RATE, Property::LOCALIZABLE, &Area::InternalGetFrameRate, &Area::InternalSetFrameRate},
    {genericproperty::STATIC_BOUNDING_BOX, Property::LOCALIZABLE, &Area::InternalGetStaticBoundingBox,
     &Area::InternalSetStaticBoundingBox},
    {genericproperty::BOUNDING_BOX, 0, &Area::InternalGetBoundingBox},
    {genericproperty::BOUNDING_BOX_TYPE, Property::LOCALIZABLE, &Area::InternalGetBoundingBoxType,
     &Area::InternalSetBoundingBoxType},
    {genericproperty::CURRENT_TIME, 0, &Area::InternalGetCurrentTime, &Area::InternalSetCurrentTime},
    {genericproperty::CURRENT_FRAME_INDEX, 0, &Area::InternalGetCurrentFrameIndex, &Area::InternalSetCurrentFrameIndex},
    {genericproperty::PLAYING, 0, &Area::InternalGetPlaying, &Area::InternalSetPlaying},
};
MapPropertySet Area::ms_propertiesSet(Area::ms_propertiesArray, SORVO_COUNT_OF(Area::ms_propertiesArray));

// The stored curve is masked, not erased, for the first keyframe: when another keyframe is later
// inserted in front of this one, the stored value applies again.
Interpolation::TType Keyframe::GetInterpolationType() const {
    const Element* poElement = cast<Element>(GetParent());
    return poElement && poElement->GetKeyframe(0) == this ? Interpolation::NONE : m_eInterpolation;
}

RefPtr<AnonymousType> Keyframe::InternalGetFrameIndex(const AnonymousType&) const { return MakeValue(GetFrameIdx()); }

// The new index is stored first, then the keyframe is taken out and put back so that the list
// stays sorted. With keyframes at 0, 10 and 20, moving the second to 25 gives 0, 20, 25. The
// element is fetched before the removal because RemoveKeyframe clears the parent; InsertKeyframe
// sets it again.
void Keyframe::InternalSetFrameIndex(const AnonymousType& value, const AnonymousType&) {
    SetFrameIdx(value.GetData<int>());
    if (Element* poElement = cast<Element>(GetParent())) {
        poElement->RemoveKeyframe(this);
        poElement->InsertKeyframe(this);
    }
}

RefPtr<AnonymousType> Keyframe::InternalGetInterpolationType(const AnonymousType&) const {
    return MakeValue(GetInterpolationType());
}

void Keyframe::InternalSetInterpolationType(const AnonymousType& value, const AnonymousType&) {
    const Element* poElement = cast<Element>(GetParent());
    // A write to the first keyframe is dropped, so the curve it holds for a later position
    // survives. SetInterpolationType stores without this test.
    if (poElement && poElement->GetKeyframe(0) == this) return;
    m_eInterpolation = value.GetData<Interpolation::TType>();
}

Keyframe::Keyframe(State* poState) : m_poState(poState) {
    if (poState) poState->SetParent(this);
}

Keyframe::~Keyframe() { delete m_poState; }

// Element

Element::~Element() {
    delete m_poWidget;
    m_poWidget = nullptr;
    m_oDrawHandlers.clear();
    for (Keyframe* poKeyframe : m_oKeyframes) delete poKeyframe;
    m_oKeyframes.clear();
}

// The last time is not copied. In a newly made element it is still 0xFFFFFFFF, so the first
// ordinary time it receives picks a keyframe from its own list instead of being dropped as equal.
void Element::CopyFrom(const EngineObject* poOther) {
    ActionCaller::CopyFrom(poOther);
    if (const Element* poElement = cast<Element>(poOther)) {
        m_iCurrentKeyframe = poElement->m_iCurrentKeyframe;
        m_bDuplicatable = poElement->m_bDuplicatable;
        m_bVisible = poElement->m_bVisible;
        m_eMaskMode = poElement->m_eMaskMode;
    }
}

void Element::SetWidget(Widget* poWidget) {
    m_poWidget = poWidget;
    if (poWidget) poWidget->SetParent(this);
}

Keyframe* Element::GetKeyframe(int i) const {
    // The range test lets callers pass -1, the index for "no keyframe applies", and get null.
    return i >= 0 && i < GetNbKeyframe() ? m_oKeyframes[static_cast<std::size_t>(i)] : nullptr;
}

void Element::ReserveNbKeyframe(int n) {
    if (n >= 1) m_oKeyframes.reserve(static_cast<std::size_t>(n));
}

// SeekKeyframe and UpdateCurrentFrame depend on the order kept here. Keyframes of equal index keep
// their order of insertion, so the one added last is the one that applies. Null is ignored.
void Element::InsertKeyframe(Keyframe* poKeyframe) {
    if (!poKeyframe) return;
    auto it = m_oKeyframes.begin();
    while (it != m_oKeyframes.end() && (*it)->GetFrameIdx() <= poKeyframe->GetFrameIdx()) ++it;
    m_oKeyframes.insert(it, poKeyframe);
    poKeyframe->SetParent(this);
}

void Element::RemoveKeyframe(Keyframe* poKeyframe) {
    for (auto it = m_oKeyframes.begin(); it != m_oKeyframes.end(); ++it) {
        if (*it != poKeyframe) continue;
        m_oKeyframes.erase(it);
        // The keyframe is no longer owned here, and a null parent stops its property setters from
        // reaching back into this element.
        poKeyframe->SetParent(nullptr);
        // The index is recomputed at the next time change; until then it must not point past the
        // list (it would read a keyframe that is gone).
        if (m_iCurrentKeyframe >= GetNbKeyframe()) m_iCurrentKeyframe = GetNbKeyframe() - 1;
        return;
    }
}

Keyframe* Element::FindKeyframe(const BasicString<char>& name) const { return FindNamed(m_oKeyframes, Id::Hash(name)); }

// Counts the keyframes that have started and stops at the first later one, which is correct only
// on a sorted list. At 100 ms per frame, keyframes at 0, 5 and 10 start at 0, 500 and 1000, so
// time 620 gives index 1 and time 500 does too. With a first keyframe at 5, time 200 gives -1.
int Element::SeekKeyframe(unsigned int uiTime, unsigned short usTimePerFrame) const {
    int iIndex = -1;
    for (const Keyframe* poKeyframe : m_oKeyframes) {
        const unsigned int uiStart = static_cast<unsigned int>(usTimePerFrame) * poKeyframe->GetFrameIdx();
        if (uiStart > uiTime) break;
        ++iIndex;
    }
    return iIndex;
}

bool Element::UpdateCurrentFrame(unsigned int uiTime, unsigned short usTimePerFrame, bool& rbChanged) {
    const int iPrevious = m_iCurrentKeyframe;
    m_iCurrentKeyframe = SeekKeyframe(uiTime, usTimePerFrame);
    if (m_iCurrentKeyframe == -1) {
        // Leaving the last applicable keyframe counts as a change; staying before the first one
        // does not.
        rbChanged = iPrevious != -1;
        return false;
    }
    const Keyframe* poCurrent = GetKeyframe(m_iCurrentKeyframe);
    State::TInterpolationInstruction oInstruction;
    oInstruction.poStartState = poCurrent->GetState();
    oInstruction.uiPropertyMask = 0;
    // Between two keyframes the ratio is the share of the span already passed. At 100 ms per frame
    // with keyframes at 0 and 10, time 250 gives 250 / 1000 = 0.25.
    if (m_iCurrentKeyframe + 1 < GetNbKeyframe()) {
        const Keyframe* poNext = GetKeyframe(m_iCurrentKeyframe + 1);
        const unsigned int uiStart = static_cast<unsigned int>(usTimePerFrame) * poCurrent->GetFrameIdx();
        const unsigned int uiEnd = static_cast<unsigned int>(usTimePerFrame) * poNext->GetFrameIdx();
        const float fSpan = static_cast<float>(uiEnd - uiStart);
        // Two keyframes on one frame: the later one applies from its start, so the span is never
        // 0 here unless the time per frame is.
        oInstruction.fRatio = fSpan > 0.0f ? static_cast<float>(uiTime - uiStart) / fSpan : 0.0f;
        oInstruction.poEndState = poNext->GetState();
        // The curve belongs to the keyframe it leads to, so it is read from the next one, not the
        // current one.
        oInstruction.eType = poNext->GetInterpolationType();
        // A curve other than NONE is reported as a change at every new time; with NONE the state
        // counts as changed only when the keyframe does.
        rbChanged = iPrevious != m_iCurrentKeyframe || oInstruction.eType != Interpolation::NONE;
    } else {
        // After the last keyframe its state is both start and end, so the widget holds it however
        // far the time runs.
        oInstruction.fRatio = 0.0f;
        oInstruction.poEndState = poCurrent->GetState();
        oInstruction.eType = Interpolation::NONE;
        rbChanged = iPrevious != m_iCurrentKeyframe;
    }
    if (m_poWidget) m_poWidget->Interpolate(&oInstruction);
    return true;
}

// The widget is interpolated before the actions run, so they meet it in the state for this time.
// Without an applicable keyframe no action runs, even with permission.
bool Element::CoreSetTime(unsigned int uiTime, unsigned int uiElapsed, unsigned short usTimePerFrame,
                          bool bExecuteActions) {
    if (uiTime == m_uiLastTime) return false;
    // Recorded before the actions run, so an action that sets the same time again returns at the
    // test above instead of running them recursively.
    m_uiLastTime = uiTime;
    bool bChanged = false;
    if (UpdateCurrentFrame(uiTime, usTimePerFrame, bChanged) && bExecuteActions)
        ExecuteActions(uiTime, uiElapsed, usTimePerFrame);
    return bChanged;
}

// With no elapsed time the window is the frame that contains the time: at 100 ms per frame a
// keyframe at 3 is selected from 300 to 399. With elapsed time the window is the stretch just
// covered, both ends included: a tick of 50 that reaches 320 covers 270 to 320 and selects the
// keyframe starting at 300.
void Element::ExecuteActions(unsigned int uiTime, unsigned int uiElapsed, unsigned short usTimePerFrame) {
    // Remembered so that a change of keyframe made by an action can be noticed after each run.
    const int iEntryIndex = m_iCurrentKeyframe;
    // Index by index with the count read each step: an action may change the keyframes.
    for (int i = 0; i < GetNbKeyframe(); ++i) {
        Keyframe* poKeyframe = GetKeyframe(i);
        const unsigned int uiStart = static_cast<unsigned int>(usTimePerFrame) * poKeyframe->GetFrameIdx();
        bool bSelected;
        if (uiElapsed == 0)
            bSelected = uiStart <= uiTime && uiTime - uiStart < usTimePerFrame;
        else
            bSelected = uiTime - uiElapsed <= uiStart && uiStart <= uiTime;
        if (!bSelected) continue;
        ActionIOState oPayload;
        // The actions receive the keyframe's own start, not the time reached, which may be later.
        oPayload.m_iTime = static_cast<int>(uiStart);
        poKeyframe->ExecuteKeyframeActions(&oPayload);
        // A set time runs one keyframe at most, even when several share the frame. A tick goes on
        // to the next selected keyframe unless the current index has moved.
        if (uiElapsed == 0 || m_iCurrentKeyframe != iEntryIndex) return;
    }
}

// While invisible the element does not record the time either, so it catches up at the first new
// time after it is shown. The widget gets the time even when the element drops it as equal to its
// last one.
bool Element::SetTime(unsigned int uiTime, unsigned short usTimePerFrame, bool bExecuteActions, bool bForced) {
    if (!m_bVisible) return true;
    CoreSetTime(uiTime, 0, usTimePerFrame, bExecuteActions);
    if (m_poWidget) m_poWidget->PropagateTime(uiTime, bExecuteActions, bForced);
    return true;
}

bool Element::SetTime(unsigned int uiTime, unsigned int uiElapsed, unsigned short usTimePerFrame, bool bExecuteActions) {
    if (!m_bVisible) return true;
    CoreSetTime(uiTime, uiElapsed, usTimePerFrame, bExecuteActions);
    if (m_poWidget) m_poWidget->PropagateTime(uiTime, uiElapsed, bExecuteActions);
    return true;
}

namespace {

// Tells the handlers of the kind, the newest first, until one answers true. Each is held while it
// runs, and the walk stays inside the list when a handler shortens it.
template <class THandler, class TObject>
void NotifyNewestFirst(const PointerVector<RefPtr<Handler>>& roHandlers, TObject& roObject,
                       bool (THandler::*pfHook)(TObject&)) {
    for (std::size_t i = roHandlers.size(); i-- > 0;) {
        const RefPtr<Handler> handler = roHandlers[i];
        THandler* poHandler = cast<THandler>(handler.GetPtr());
        if (poHandler && (poHandler->*pfHook)(roObject)) return;
        // The index is pulled back to the new size when a handler shortened the list. If the
        // handler at index 4 leaves two entries, i becomes 2 and the walk goes on at 1; if it
        // empties the list, i becomes 0 and the walk ends.
        if (i > roHandlers.size()) i = roHandlers.size();
    }
}

}  // namespace

void Element::NotifyDrawHandlers(bool bPre) {
    NotifyNewestFirst<DrawHandler, const Element>(m_oDrawHandlers, *this,
                                                  bPre ? &DrawHandler::PreDraw : &DrawHandler::PostDraw);
}

// An element whose time lies before its first keyframe draws nothing and runs no draw actions.
// Visibility is read once at the start, so a pre-draw action that hides the element does not stop
// this draw; the widget pointer is read after those actions, so a replaced widget is the one
// drawn.
void Element::Draw() {
    if (!m_bVisible || m_iCurrentKeyframe == -1) return;
    if (DisplayStack* poDisplay = DisplayStack::S()) poDisplay->SetMaskMode(m_eMaskMode);
    ExecuteEventActions(1, nullptr);
    NotifyDrawHandlers(true);
    if (m_poWidget) m_poWidget->Draw();
    ExecuteEventActions(2, nullptr);
    NotifyDrawHandlers(false);
}

RefPtr<AnonymousType> Element::InternalGetMaskMode(const AnonymousType&) const { return MakeValue(m_eMaskMode); }

void Element::InternalSetMaskMode(const AnonymousType& value, const AnonymousType&) {
    m_eMaskMode = value.GetData<MaskMode>();
}

// Area

Area::Area() { SetCurrentFrame(0, false); }

Area::~Area() {
    // A copy lists its template's shared elements too; those stay with the template.
    for (Element* poElement : m_oElements)
        if (poElement && (!poElement->GetParent() || poElement->GetParent() == this)) delete poElement;
    m_oElements.clear();
    m_oAreaHandlers.clear();
}

void Area::CopyFrom(const EngineObject* poOther) {
    ActionCaller::CopyFrom(poOther);
    const Area* poArea = cast<Area>(poOther);
    if (!poArea) return;
    // Goes through the virtual SetPlaying, so a derived class's handling of its elements applies
    // here too.
    SetPlaying(poArea->IsPlaying(), false);
    // Set before the time, because SetTime derives the current frame from the time per frame.
    SetTimePerFrame(poArea->m_usTimePerFrame);
    SetTime(poArea->GetTime(), false, false);
    m_oStaticBox = poArea->m_oStaticBox;
    SetVisible(poArea->m_bVisible, false);
    // KeepsTemplateParent compares this Id with the parent of each element added, so it must be in
    // place before elements shared with the template are listed.
    m_oOriginId = poArea->m_oOriginId;
}

// An unchanged flag ends the call even with force set, so the widgets are told only on a real
// switch.
void Area::SetPlaying(bool bPlaying, bool bForce) {
    if (bPlaying == m_oTimeState.m_bPlaying) return;
    m_oTimeState.m_bPlaying = bPlaying;
    for (int i = 0; i < GetNbElement();) {
        Element* poElement = GetElement(i);
        if (Widget* poWidget = poElement->GetWidget()) poWidget->PropagatePlaying(bPlaying, bForce);
        i = NextElementIndex(i, poElement);
    }
}

// Says where a walk goes on after a call that may have changed the list. If the element visited at
// 2 was pushed to 3 by an insertion in front, the next index is 4; if it was removed, 2 is visited
// again because its successor has moved there. The visited pointer is only compared, not
// dereferenced, since the element may be destroyed by then.
int Area::NextElementIndex(int iIndex, const Element* poVisited) const {
    if (GetElement(iIndex) == poVisited) return iIndex + 1;
    // An action changed the list: go on after the visited element, or, when it is gone, with the
    // element that took its place.
    const int iFound = FindElementIndex(poVisited);
    return iFound >= 0 ? iFound + 1 : iIndex;
}

// The frame is recorded before any action runs, so a nested time change within the same frame is
// refused. A refused pass in another frame resets the record to -1: after frame 3 ran, a refused
// pass in frame 5 leaves -1, the next permitted pass in frame 5 is granted and records 5, and a
// further one is refused.
bool Area::UpdateExecuteActionsState(bool bAllowed) {
    const int iFrame = GetCurrentFrame();
    if (m_oTimeState.m_iLastExecutedFrame == iFrame) return false;
    m_oTimeState.m_iLastExecutedFrame = bAllowed ? iFrame : -1;
    return bAllowed;
}

bool Area::SetTime(unsigned int uiTime, bool bExecuteActions, bool bForced) {
    // Stored before the permission is worked out, which reads the current frame from it, and
    // before the walk, so that actions asking for the time get the new one.
    m_oTimeState.m_uiTime = uiTime;
    const bool bPermission = UpdateExecuteActionsState(bExecuteActions);
    bool bResult = false;
    for (int i = 0; i < GetNbElement();) {
        Element* poElement = GetElement(i);
        bResult |= poElement->SetTime(uiTime, m_usTimePerFrame, bPermission, bForced);
        i = NextElementIndex(i, poElement);
    }
    return bResult;
}

// A paused area keeps its time but still visits its elements: their own timelines drop the equal
// time, while their widgets still receive the elapsed time.
bool Area::Tick(unsigned int uiElapsed, bool) {
    if (m_oTimeState.m_bPlaying) m_oTimeState.m_uiTime += uiElapsed;
    const bool bPermission = UpdateExecuteActionsState(m_oTimeState.m_bPlaying);
    // A local copy gives all elements of this pass the same time, even when an action of one of
    // them moves the area's timeline.
    const unsigned int uiTime = m_oTimeState.m_uiTime;
    bool bResult = false;
    for (int i = 0; i < GetNbElement();) {
        Element* poElement = GetElement(i);
        bResult |= poElement->SetTime(uiTime, uiElapsed, m_usTimePerFrame, bPermission);
        i = NextElementIndex(i, poElement);
    }
    return bResult;
}

void Area::SetCurrentFrame(int iFrame, bool bExecuteActions) {
    SetTime(static_cast<unsigned int>(iFrame) * m_usTimePerFrame, bExecuteActions, false);
}

// Integer division keeps a frame current for its whole length: 300 to 399 are all frame 3 at 100
// ms. The divisor cannot be 0, because SetTimePerFrame refuses it.
int Area::GetCurrentFrame() const { return static_cast<int>(m_oTimeState.m_uiTime / m_usTimePerFrame); }

// The time in milliseconds is kept, so the current frame changes instead: time 600 is frame 6 at
// 100 ms and frame 12 at 50 ms. The elements are not updated here; they use the new value at their
// next time change.
void Area::SetTimePerFrame(unsigned short usTimePerFrame) {
    if (usTimePerFrame == 0) return;
    m_usTimePerFrame = usTimePerFrame;
    if (Package* poPackage = cast<Package>(GetParent())) poPackage->UpdateMinTimePerFrame();
}

void Area::SetFrameRate(int iRate) {
    // 0 would divide by zero and a rate above 1000 would give 0 ms per frame.
    if (iRate < 1 || iRate > 1000) return;
    // The division drops the remainder, so a rate may not read back as written: 30 gives 33 ms and
    // reads 30, but 400 gives 2 ms and reads 500.
    SetTimePerFrame(static_cast<unsigned short>(1000 / iRate));
}

int Area::GetFrameRate() const { return static_cast<int>(1000u / m_usTimePerFrame); }

void Area::SetVisible(bool bVisible, bool bRecursive) {
    m_bVisible = bVisible;
    if (!bRecursive) return;
    for (int i = 0; i < GetNbElement(); ++i) GetElement(i)->SetVisible(bVisible);
}

void Area::NotifyAreaHandlers(bool bPre) {
    NotifyNewestFirst<AreaHandler, Area>(m_oAreaHandlers, *this, bPre ? &AreaHandler::PreDraw : &AreaHandler::PostDraw);
}

// Draw actions and handlers run for an invisible area too; only the elements are skipped. The flag
// is read after the pre-draw actions, so they can still show or hide the area for this very draw.
void Area::InternalDraw(AreaInstance* poInstance) {
    ExecuteEventActions(1, nullptr);
    NotifyAreaHandlers(true);
    if (m_bVisible) {
        MatrixStack* poMatrix = MatrixStack::S();
        // Kept in a local so that Push and Pop stay paired even if an action changes the static
        // box during the walk. A page drawn directly is not shifted; the same page shown through
        // an instance is.
        const bool bTranslate = poMatrix && !IsSizeDynamic() && (poInstance || !IsKindOf(Page::Type));
        if (bTranslate) {
            poMatrix->Push();
            // Moves the box's top left corner to the origin: with left 20 and top 10, an element
            // at (25, 12) is drawn at (5, 2).
            poMatrix->Translate(-static_cast<float>(m_oStaticBox.left), -static_cast<float>(m_oStaticBox.top), 0.0f);
        }
        for (int i = 0; i < GetNbElement();) {
            Element* poElement = GetElement(i);
            if (poInstance) poInstance->UpdateDisplayStack(poElement);
            poElement->Draw();
            if (poInstance) poInstance->ResetDisplayStack();
            i = NextElementIndex(i, poElement);
        }
        if (bTranslate) poMatrix->Pop();
    }
    ExecuteEventActions(2, nullptr);
    NotifyAreaHandlers(false);
}

const Rect2D<short>& Area::GetBoundingBox(Rect2D<short>& roBox, bool bStartEmpty) const {
    if (!IsSizeDynamic()) {
        roBox = m_oStaticBox;
        return roBox;
    }
    // The rectangle order is left, right, top, bottom. Started empty, a single widget spanning 20
    // to 50 across and 30 to 60 down gives exactly that box; otherwise the origin is always
    // included and the result is 0 to 50 by 0 to 60.
    roBox = bStartEmpty ? Rect2D<short>(32767, 0, 32767, 0) : Rect2D<short>();
    for (int i = 0; i < GetNbElement(); ++i) {
        const Widget* poWidget = GetElement(i)->GetWidget();
        if (!poWidget) continue;
        BoundingBox oCorners;
        poWidget->GetBoundingBox(oCorners);
        Rect2D<short> oRect;
        oCorners.GetRect(oRect);
        if (oRect.left < roBox.left) roBox.left = oRect.left;
        if (oRect.right > roBox.right) roBox.right = oRect.right;
        if (oRect.top < roBox.top) roBox.top = oRect.top;
        if (oRect.bottom > roBox.bottom) roBox.bottom = oRect.bottom;
    }
    // A left or top still at the start value means no widget lowered it, as in an area without
    // widgets, so the placeholder is replaced before it can reach a caller.
    if (roBox.left == 32767 || roBox.top == 32767) {
        roBox.left = 0;
        roBox.top = 0;
    }
    return roBox;
}

// True when the element's parent is another named object carrying this area's origin Id, which
// marks it as shared. Adding or removing such an element must leave its parent alone, because the
// destructor uses the parent to decide what this area deletes.
bool Area::KeepsTemplateParent(const Element* poElement) const {
    const EngineObject* poParent = poElement->GetParent();
    const NamedObject* poNamed = cast<NamedObject>(poParent);
    return poParent && poParent != this && poNamed && poNamed->GetId() == m_oOriginId;
}

void Area::AppendElement(Element* poElement) {
    if (!poElement) return;
    m_oElements.push_back(poElement);
    // The census has to follow the list, so each addition is matched by the RemoveType in
    // RemoveElement.
    m_oElementCensus.AddType(poElement->GetType());
    if (!KeepsTemplateParent(poElement)) poElement->SetParent(this);
}

void Area::InsertElement(Element* poElement, int iIndex) {
    if (!poElement) return;
    // Clamping keeps the iterator below inside the list: with three elements, -5 inserts at the
    // front and 9 appends.
    if (iIndex < 0) iIndex = 0;
    if (iIndex > GetNbElement()) iIndex = GetNbElement();
    m_oElements.insert(m_oElements.begin() + iIndex, poElement);
    m_oElementCensus.AddType(poElement->GetType());
    if (!KeepsTemplateParent(poElement)) poElement->SetParent(this);
}

bool Area::RemoveElement(Element* poElement) {
    const int iIndex = FindElementIndex(poElement);
    if (iIndex < 0) return false;
    m_oElements.erase(m_oElements.begin() + iIndex);
    m_oElementCensus.RemoveType(poElement->GetType());
    if (!KeepsTemplateParent(poElement)) poElement->SetParent(nullptr);
    return true;
}

Element* Area::GetElement(int i) const {
    return i >= 0 && i < GetNbElement() ? m_oElements[static_cast<std::size_t>(i)] : nullptr;
}

void Area::ReserveNbElement(int n) {
    if (n >= 1) m_oElements.reserve(static_cast<std::size_t>(n));
}

int Area::FindElementIndex(const Element* poElement) const {
    for (int i = 0; i < GetNbElement(); ++i)
        if (m_oElements[static_cast<std::size_t>(i)] == poElement) return i;
    return -1;
}

Element* Area::FindElement(const BasicString<char>& name, bool) const { return FindElement(Id::Hash(name)); }

// Element order decides before frame order: an early element's late keyframe wins over a later
// element's first one with the same Id.
Keyframe* Area::FindKeyframe(Id oId) const {
    for (const Element* poElement : m_oElements)
        if (Keyframe* poKeyframe = poElement->FindKeyframe(oId)) return poKeyframe;
    return nullptr;
}

Keyframe* Area::FindKeyframe(const BasicString<char>& name) const { return FindKeyframe(Id::Hash(name)); }

RefPtr<AnonymousType> Area::InternalGetFrameRate(const AnonymousType&) const { return MakeValue(GetFrameRate()); }

void Area::InternalSetFrameRate(const AnonymousType& value, const AnonymousType&) { SetFrameRate(value.GetData<int>()); }

RefPtr<AnonymousType> Area::InternalGetStaticBoundingBox(const AnonymousType&) const { return MakeValue(m_oStaticBox); }

void Area::InternalSetStaticBoundingBox(const AnonymousType& value, const AnonymousType&) {
    m_oStaticBox = value.GetData<Rect2D<short>>();
}

RefPtr<AnonymousType> Area::InternalGetBoundingBox(const AnonymousType&) const {
    Rect2D<short> oBox;
    return MakeValue(GetBoundingBox(oBox, false));
}

RefPtr<AnonymousType> Area::InternalGetBoundingBoxType(const AnonymousType&) const { return MakeValue(IsSizeDynamic()); }

// Switching to a fixed size freezes the box measured now, so the area keeps its extent; one that
// is already static gets its own box back.
void Area::InternalSetBoundingBoxType(const AnonymousType& value, const AnonymousType&) {
    if (value.GetData<bool>()) {
        SetDynamicSize();
        return;
    }
    Rect2D<short> oBox;
    GetBoundingBox(oBox, false);
    // An all-zero box would mean dynamic again, so an area that measures nothing gets the default
    // 100 by 100 box instead.
    m_oStaticBox = oBox == Rect2D<short>() ? Rect2D<short>(0, 100, 0, 100) : oBox;
}

RefPtr<AnonymousType> Area::InternalGetCurrentTime(const AnonymousType&) const {
    return MakeValue(static_cast<int>(GetTime()));
}

// Writing the time through the property lets keyframe actions run, as does writing the frame
// index, whereas CopyFrom sets the time without them.
void Area::InternalSetCurrentTime(const AnonymousType& value, const AnonymousType&) {
    SetTime(static_cast<unsigned int>(value.GetData<int>()), true, false);
}

RefPtr<AnonymousType> Area::InternalGetCurrentFrameIndex(const AnonymousType&) const {
    return MakeValue(GetCurrentFrame());
}

void Area::InternalSetCurrentFrameIndex(const AnonymousType& value, const AnonymousType&) {
    SetCurrentFrame(value.GetData<int>(), true);
}

RefPtr<AnonymousType> Area::InternalGetPlaying(const AnonymousType&) const { return MakeValue(IsPlaying()); }

void Area::InternalSetPlaying(const AnonymousType& value, const AnonymousType&) { SetPlaying(value.GetData<bool>(), false); }

}  // namespace sorvo
