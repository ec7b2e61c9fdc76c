// Areas (timelines of elements), their elements and keyframes; areas, elements and keyframes
// carry actions (action callers). The links through which widgets show areas: arealink.h.
// Published properties: an area's FRAME_RATE, STATIC_BOUNDING_BOX, BOUNDING_BOX (read only),
// BOUNDING_BOX_TYPE, CURRENT_TIME, CURRENT_FRAME_INDEX and PLAYING; a keyframe's FRAME_INDEX and
// INTERPOLATION_TYPE, the others through its state; an element's MASKMODE, the others through
// its widget (and so through the widget's current state).
// An area owns its elements, an element its widget and its keyframes; adding one makes the
// container its parent. Removing one hands it back to the caller undestroyed.
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/geometry.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/objecttypecollection.h"
#include "menu_engine/core/displaymodes.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/arealink.h"
#include "menu_engine/document/documenttypes.h"
#include "menu_engine/document/handler.h"
#include "menu_engine/document/namedobject.h"
#include "menu_engine/states/timingstrategy.h"

namespace sorvo {

class AreaInstance;
class Handler;
class State;
class Widget;

// An area's timeline: the time, the last frame whose keyframe actions ran (-1: none) and whether
// it plays. Widgets that share one template area keep copies of their own.
struct AreaTimeState {
    unsigned int m_uiTime = 0;
    int m_iLastExecutedFrame = -1;
    bool m_bPlaying = true;
};

class Keyframe : public ActionCaller {
    SORVO_OBJECT(Keyframe, ActionCaller)
    SORVO_POOLED(Keyframe)
    SORVO_PROPERTIES(Keyframe)
    SORVO_ACCEPTS
public:
    Keyframe() = default;
    // Holds (and owns) the state.
    explicit Keyframe(State* poState);
    ~Keyframe() override;
    State* GetState() const { return m_poState; }
    int GetFrameIdx() const { return m_usFrameIndex; }
    // Keeps the low 16 bits.
    void SetFrameIdx(int iFrameIndex) { m_usFrameIndex = static_cast<unsigned short>(iFrameIndex); }
    // The curve from the previous keyframe: None for its element's first keyframe.
    Interpolation::TType GetInterpolationType() const;
    void SetInterpolationType(Interpolation::TType eType) { m_eInterpolation = eType; }

    RefPtr<AnonymousType> InternalGetFrameIndex(const AnonymousType& parameter) const;
    void InternalSetFrameIndex(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetInterpolationType(const AnonymousType& parameter) const;
    void InternalSetInterpolationType(const AnonymousType& value, const AnonymousType& parameter);

private:
    State* m_poState = nullptr;
    unsigned short m_usFrameIndex = 0;
    Interpolation::TType m_eInterpolation = Interpolation::NONE;
};

// One widget on its area's timeline, with keyframes sorted by frame index. Each time change picks
// the keyframe that applies (the last one starting at or before the time), has the widget
// interpolate between it and the next one, and, with the area's permission, runs the actions of
// the keyframes the time reached.
class Element : public ActionCaller {
    SORVO_OBJECT(Element, ActionCaller)
    SORVO_POOLED(Element)
    SORVO_PROPERTIES(Element)
    SORVO_ACCEPTS
public:
    // Destroys the widget, the draw handlers and the keyframes, in that order.
    ~Element() override;
    // The current keyframe index, the flags and the mask mode; not the widget or the keyframes.
    void CopyFrom(const EngineObject* poOther) override;
    Widget* GetWidget() const { return m_poWidget; }
    // Takes the widget and becomes its parent; a widget it held before is left to the caller.
    void SetWidget(Widget* poWidget);

    // The time set (elapsed 0) or reached by a tick. An invisible element does nothing; both
    // answer true.
    bool SetTime(unsigned int uiTime, unsigned short usTimePerFrame, bool bExecuteActions, bool bForced);
    bool SetTime(unsigned int uiTime, unsigned int uiElapsed, unsigned short usTimePerFrame, bool bExecuteActions);
    // Whether the widget's state changed; a time equal to the last one does nothing.
    bool CoreSetTime(unsigned int uiTime, unsigned int uiElapsed, unsigned short usTimePerFrame, bool bExecuteActions);
    // Picks the keyframe and interpolates; false when none applies (the widget is not told).
    bool UpdateCurrentFrame(unsigned int uiTime, unsigned short usTimePerFrame, bool& rbChanged);
    // The last keyframe starting at or before the time; -1 when none.
    int SeekKeyframe(unsigned int uiTime, unsigned short usTimePerFrame) const;
    // Runs the actions of the keyframes in the window the time reached; stops when an action moved
    // the timeline.
    void ExecuteActions(unsigned int uiTime, unsigned int uiElapsed, unsigned short usTimePerFrame);
    void Draw();

    // After every keyframe of an equal or lower frame index; the element takes it and becomes its
    // parent.
    void InsertKeyframe(Keyframe* poKeyframe);
    // Clears the parent and hands the keyframe back undestroyed. The current index stays inside
    // the list.
    void RemoveKeyframe(Keyframe* poKeyframe);
    void ReserveNbKeyframe(int n);
    int GetNbKeyframe() const { return static_cast<int>(m_oKeyframes.size()); }
    Keyframe* GetKeyframe(int i) const;
    int GetCurrentKeyframeIndex() const { return m_iCurrentKeyframe; }
    Keyframe* GetCurrentKeyframe() const { return GetKeyframe(m_iCurrentKeyframe); }
    // The first keyframe, in index order, of the Id (or of the hash of the name); null when none.
    Keyframe* FindKeyframe(Id oId) const { return FindNamed(m_oKeyframes, oId); }
    Keyframe* FindKeyframe(const BasicString<char>& name) const;

    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    bool IsVisible() const { return m_bVisible; }
    void SetDuplicatable(bool bDuplicatable) { m_bDuplicatable = bDuplicatable; }
    bool IsDuplicatable() const { return m_bDuplicatable; }
    MaskMode GetMaskMode() const { return m_eMaskMode; }
    void SetMaskMode(MaskMode eMode) { m_eMaskMode = eMode; }
    // Draw handlers are told before and after the widget draws, the newest first.
    void PushDrawHandler(const RefPtr<Handler>& handler) { m_oDrawHandlers.push_back(handler); }

    RefPtr<AnonymousType> InternalGetMaskMode(const AnonymousType& parameter) const;
    void InternalSetMaskMode(const AnonymousType& value, const AnonymousType& parameter);

private:
    void NotifyDrawHandlers(bool bPre);

    Widget* m_poWidget = nullptr;
    PointerVector<Keyframe*> m_oKeyframes;
    PointerVector<RefPtr<Handler>> m_oDrawHandlers;
    unsigned int m_uiLastTime = 0xFFFFFFFFu;
    int m_iCurrentKeyframe = 0;
    MaskMode m_eMaskMode = MASKMODE_NOMASK;
    bool m_bVisible = true;
    bool m_bDuplicatable = true;
};

// A scene of elements sharing one millisecond timeline; frame = time / time per frame. Keyframe
// actions run at most once per frame. Elements are walked by index with the count read at every
// step, so an action that adds or removes elements while the area ticks or draws is safe.
class Area : public ActionCaller {
    SORVO_OBJECT(Area, ActionCaller)
    SORVO_POOLED(Area)
    SORVO_PROPERTIES(Area)
    SORVO_ACCEPTS
public:
    // Rate 10, time 0, playing, visible, the default static box.
    Area();
    // Destroys its own elements in order (not the shared ones a copy lists), then drops the area
    // handlers.
    ~Area() override;
    // Playing flag, time per frame, time, static box, visible flag, origin Id; not the elements.
    void CopyFrom(const EngineObject* poOther) override;

    // Stores the flag and tells every element's widget when it changes.
    virtual void SetPlaying(bool bPlaying, bool bForce);
    // Advances the time while playing and hands it to the elements; true when an element did.
    virtual bool Tick(unsigned int uiElapsed, bool bUnused);
    virtual void Draw() { InternalDraw(nullptr); }
    // The area takes the element.
    virtual void AppendElement(Element* poElement);
    // Before position iIndex (0 to the element count; clamped).
    virtual void InsertElement(Element* poElement, int iIndex);
    // False when the element is not in the area; otherwise hands it back undestroyed.
    virtual bool RemoveElement(Element* poElement);

    // The time in milliseconds; forced (a time imposed from above) is handed to the elements.
    // Virtual so that a test page can record it.
    virtual bool SetTime(unsigned int uiTime, bool bExecuteActions, bool bForced);
    void SetCurrentFrame(int iFrame, bool bExecuteActions);
    int GetCurrentFrame() const;
    unsigned int GetTime() const { return m_oTimeState.m_uiTime; }
    const AreaTimeState& GetTimeState() const { return m_oTimeState; }
    bool IsPlaying() const { return m_oTimeState.m_bPlaying; }
    void SetLastActionExecutedFrame(int iFrame) { m_oTimeState.m_iLastExecutedFrame = iFrame; }
    // Frames per second: time per frame = 1000 / rate; a rate outside 1 to 1000 changes nothing.
    void SetFrameRate(int iRate);
    int GetFrameRate() const;
    // Milliseconds per frame (100 at construction); the parent package learns of a change. 0 is
    // refused (the frame is time / time per frame).
    void SetTimePerFrame(unsigned short usTimePerFrame);
    unsigned short GetTimePerFrame() const { return m_usTimePerFrame; }

    // Draws the area, alone or through the area instance that shows it.
    void InternalDraw(AreaInstance* poInstance);
    // The static box, or for a dynamic size the union of the widgets' boxes, started empty or
    // from (0, 0, 0, 0); (0, 0, 0, 0) without element.
    const Rect2D<short>& GetBoundingBox(Rect2D<short>& roBox, bool bStartEmpty) const;
    const Rect2D<short>& GetStaticBox() const { return m_oStaticBox; }
    void SetStaticBox(const Rect2D<short>& box) { m_oStaticBox = box; }
    // A null static box: the size follows the elements.
    bool IsSizeDynamic() const { return m_oStaticBox == Rect2D<short>(); }
    void SetDynamicSize() { m_oStaticBox = Rect2D<short>(); }
    void SetVisible(bool bVisible, bool bRecursive = false);
    bool IsVisible() const { return m_bVisible; }
    // The Id of the template the area was cloned from (its own Id as read from its package).
    Id GetOriginId() const { return m_oOriginId; }
    void SetOriginId(Id oId) { m_oOriginId = oId; }

    int GetNbElement() const { return static_cast<int>(m_oElements.size()); }
    Element* GetElement(int i) const;
    void ReserveNbElement(int n);
    // The elements listed, counted by class.
    const ObjectTypeCollection& GetElementCensus() const { return m_oElementCensus; }
    int FindElementIndex(const Element* poElement) const;
    // The first element, in element order, of the Id (or of the hash of the name); null when none.
    Element* FindElement(Id oId) const { return FindNamed(m_oElements, oId); }
    Element* FindElement(const BasicString<char>& name, bool bUnused = false) const;
    // The first keyframe that an element of the area, in element order, finds.
    Keyframe* FindKeyframe(Id oId) const;
    Keyframe* FindKeyframe(const BasicString<char>& name) const;
    // Area handlers are told before and after the area draws, the newest first.
    void PushAreaHandler(const RefPtr<Handler>& handler) { m_oAreaHandlers.push_back(handler); }
    void PopAllAreaHandlers() { m_oAreaHandlers.clear(); }
    int GetNbAreaHandler() const { return static_cast<int>(m_oAreaHandlers.size()); }
    // Null past the last.
    Handler* GetAreaHandler(int i) const {
        return i >= 0 && i < GetNbAreaHandler() ? m_oAreaHandlers[static_cast<std::size_t>(i)].GetPtr() : nullptr;
    }

    RefPtr<AnonymousType> InternalGetFrameRate(const AnonymousType& parameter) const;
    void InternalSetFrameRate(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetStaticBoundingBox(const AnonymousType& parameter) const;
    void InternalSetStaticBoundingBox(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetBoundingBox(const AnonymousType& parameter) const;
    RefPtr<AnonymousType> InternalGetBoundingBoxType(const AnonymousType& parameter) const;
    void InternalSetBoundingBoxType(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetCurrentTime(const AnonymousType& parameter) const;
    void InternalSetCurrentTime(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetCurrentFrameIndex(const AnonymousType& parameter) const;
    void InternalSetCurrentFrameIndex(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetPlaying(const AnonymousType& parameter) const;
    void InternalSetPlaying(const AnonymousType& value, const AnonymousType& parameter);

protected:
    // The playing flag alone; the widgets are not told.
    void SetPlayingFlag(bool bPlaying) { m_oTimeState.m_bPlaying = bPlaying; }

private:
    // Grants the keyframe actions of the current frame at most once.
    bool UpdateExecuteActionsState(bool bAllowed);
    // The index to visit after the element at iIndex was called; elements are walked by index
    // with the count read at every step, since an action may add or remove elements.
    int NextElementIndex(int iIndex, const Element* poVisited) const;
    // Keeps the parent of an element listed from the template this area was cloned from.
    bool KeepsTemplateParent(const Element* poElement) const;
    void NotifyAreaHandlers(bool bPre);

    PointerVector<Element*> m_oElements;
    PointerVector<RefPtr<Handler>> m_oAreaHandlers;
    Id m_oOriginId;
    ObjectTypeCollection m_oElementCensus;
    AreaTimeState m_oTimeState;
    unsigned short m_usTimePerFrame = 100;
    bool m_bVisible = true;
    Rect2D<short> m_oStaticBox{0, 100, 0, 100};
};

// A look template with one stretch of its timeline per focus state (focusableState::Index): the
// frame where each state starts, 0, 10, 20, ... at construction.
class Button : public Area {
    SORVO_OBJECT(Button, Area)
    SORVO_POOLED(Button)
    SORVO_PROPERTIES(Button)
    SORVO_ACCEPTS
public:
    static const unsigned int ms_defaultTimings[6];
    Button();
    // The area part, then the frame of every state.
    void CopyFrom(const EngineObject* poOther) override;
    // Starts the elements that show something between the current time and the next state's start
    // (every element with a keyframe at or after it when no state starts later); stopping with
    // force stops every element's widget.
    void SetPlaying(bool bPlaying, bool bForce) override;
    int GetNbStates() const { return static_cast<int>(m_oFrames.size()); }
    // 0 for a state past the last.
    int GetFrameIndex(int iState) const;
    // Nothing for a state past the last.
    void SetFrameIndex(int iState, int iFrame);
    // The state's frame times the time per frame, in milliseconds.
    unsigned int GetTimeOfState(int iState) const;
    // The first state start after the time; the time itself when none.
    unsigned int GetNextTimingStop(unsigned int uiTime) const;
    // Moves to the state's start; with play, a move starts playing from there (the start frame's
    // actions run again).
    void SetState(int iState, bool bExecuteActions, bool bPlay);

    // FOCUSABLE_FRAME_INDEX, keyed by focusableState::Index: a key that names no state (another
    // type, or the count) reads the invalid int and writes nothing.
    RefPtr<AnonymousType> InternalGetFrameIndex(const AnonymousType& parameter) const;
    void InternalSetFrameIndex(const AnonymousType& value, const AnonymousType& parameter);

protected:
    // The state a key names, -1 when none of the first iCount.
    template <class Key>
    static int StateKey(const AnonymousType& parameter, int iCount);

    Vector<unsigned int> m_oFrames;
};

// A button with twelve states (checkableState::Index): the six unchecked, then the six checked.
class CheckBox : public Button {
    SORVO_OBJECT(CheckBox, Button)
    SORVO_POOLED(CheckBox)
    SORVO_PROPERTIES(CheckBox)
    SORVO_ACCEPTS
public:
    static const unsigned int ms_defaultTimings[12];
    CheckBox();
    // CHECKABLE_FRAME_INDEX, keyed by checkableState::Index, as the button's.
    RefPtr<AnonymousType> InternalGetCheckedFrameIndex(const AnonymousType& parameter) const;
    void InternalSetCheckedFrameIndex(const AnonymousType& value, const AnonymousType& parameter);
};

// The cursor's own property object: the offset at which the area is drawn from the pointer (the
// negated hot spot).
class CursorProperties {
public:
    Vector2D<short> m_oPosition{0, 0};
};

// An area that follows a pointer, drawn with its hot spot on it.
class Cursor : public Area {
    SORVO_OBJECT(Cursor, Area)
    SORVO_POOLED(Cursor)
    SORVO_PROPERTIES(Cursor)
    SORVO_ACCEPTS
public:
    // The area part, then the hot spot.
    void CopyFrom(const EngineObject* poOther) override;
    // The area, shifted by the negated hot spot.
    void Draw() override;
    void SetHotSpot(const Vector2D<short>& roHotSpot);
    Vector2D<short> GetHotSpot() const;
    CursorProperties& GetCursorProperties() { return m_oCursorProperties; }
    // HOTSPOT.
    RefPtr<AnonymousType> InternalGetHotSpot(const AnonymousType& parameter) const;
    void InternalSetHotSpot(const AnonymousType& value, const AnonymousType& parameter);

private:
    CursorProperties m_oCursorProperties;
};

}  // namespace sorvo
