// Areas (timelines of elements), their elements and keyframes, and the links through which
// widgets show template areas. Areas, elements and keyframes carry actions (action callers).
// Published properties: an area's FRAME_RATE, STATIC_BOUNDING_BOX, BOUNDING_BOX (read only),
// BOUNDING_BOX_TYPE, CURRENT_TIME, CURRENT_FRAME_INDEX and PLAYING; a keyframe's FRAME_INDEX and
// INTERPOLATION_TYPE, the others through its state; an element's MASKMODE, the others through
// its widget (and so through the widget's current state).
// Stand-in until areas and elements are built: the lists that the engine's lookups walk, filled
// by the caller (who owns the objects); adding an object makes the container its parent. An area
// keeps a time, a playing and a visible flag, a time per frame and a static box; its elements do
// not follow the time yet. The operations the page stack calls are virtual here, so that a test
// area can record them.
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/geometry.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/displaymodes.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/documenttypes.h"
#include "menu_engine/document/namedobject.h"

namespace sorvo {

class State;
class Widget;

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
    int GetFrameIndex() const { return m_iFrameIndex; }
    void SetFrameIndex(int iFrameIndex) { m_iFrameIndex = iFrameIndex; }
    // The curve from the previous keyframe: None for its element's first keyframe.
    Interpolation::TType GetInterpolationType() const;
    void SetInterpolationType(Interpolation::TType eType) { m_eInterpolation = eType; }

    RefPtr<AnonymousType> InternalGetFrameIndex(const AnonymousType& parameter) const;
    void InternalSetFrameIndex(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetInterpolationType(const AnonymousType& parameter) const;
    void InternalSetInterpolationType(const AnonymousType& value, const AnonymousType& parameter);

private:
    State* m_poState = nullptr;
    int m_iFrameIndex = 0;
    Interpolation::TType m_eInterpolation = Interpolation::NONE;
};

class Element : public ActionCaller {
    SORVO_OBJECT(Element, ActionCaller)
    SORVO_POOLED(Element)
    SORVO_PROPERTIES(Element)
    SORVO_ACCEPTS
public:
    // The mask mode; not the widget or the keyframes.
    void CopyFrom(const EngineObject* poOther) override;
    Widget* GetWidget() const { return m_poWidget; }
    void SetWidget(Widget* poWidget) { m_poWidget = poWidget; }
    void AddKeyframe(Keyframe* poKeyframe);
    int GetNbKeyframes() const { return static_cast<int>(m_oKeyframes.size()); }
    Keyframe* GetKeyframe(int i) const;
    // The first keyframe, in index order, of the Id (or of the hash of the name); null when none.
    Keyframe* FindKeyframe(Id oId) const { return FindNamed(m_oKeyframes, oId); }
    Keyframe* FindKeyframe(const BasicString<char>& name) const;
    MaskMode GetMaskMode() const { return m_eMaskMode; }
    void SetMaskMode(MaskMode eMode) { m_eMaskMode = eMode; }

    RefPtr<AnonymousType> InternalGetMaskMode(const AnonymousType& parameter) const;
    void InternalSetMaskMode(const AnonymousType& value, const AnonymousType& parameter);

private:
    Widget* m_poWidget = nullptr;
    PointerVector<Keyframe*> m_oKeyframes;
    MaskMode m_eMaskMode = MASKMODE_NOMASK;
};

class Area : public ActionCaller {
    SORVO_OBJECT(Area, ActionCaller)
    SORVO_POOLED(Area)
    SORVO_PROPERTIES(Area)
    SORVO_ACCEPTS
public:
    void AddElement(Element* poElement);
    int GetNbElement() const { return static_cast<int>(m_oElements.size()); }
    Element* GetElement(int i) const;
    // The first element, in element order, of the Id (or of the hash of the name); null when none.
    Element* FindElement(Id oId) const { return FindNamed(m_oElements, oId); }
    Element* FindElement(const BasicString<char>& name, bool bUnused = false) const;
    // The first keyframe that an element of the area, in element order, finds by the name.
    Keyframe* FindKeyframe(const BasicString<char>& name) const;
    // The Id of the template the area was cloned from (its own Id as read from its package).
    Id GetOriginId() const { return m_oOriginId; }
    void SetOriginId(Id oId) { m_oOriginId = oId; }

    // The time in milliseconds; the flags are handed on to the elements. Stand-in: false.
    virtual bool SetTime(unsigned int uiTime, bool bExecuteActions, bool bForced);
    unsigned int GetTime() const { return m_uiTime; }
    virtual void SetPlaying(bool bPlaying, bool bForce);
    bool IsPlaying() const { return m_bPlaying; }
    // Advances the time while playing; true when the area has elements.
    virtual bool Tick(unsigned int uiElapsed, bool bUnused);
    virtual void Draw() {}
    // Milliseconds per frame (100 at construction); the parent package learns of a change.
    void SetTimePerFrame(unsigned short usTimePerFrame);
    unsigned short GetTimePerFrame() const { return m_usTimePerFrame; }
    // Frames per second (10 at construction) and the time per frame 1000 / rate; a rate outside
    // 1 to 1000 changes nothing.
    void SetFrameRate(int iRate);
    int GetFrameRate() const { return m_iFrameRate; }
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    bool IsVisible() const { return m_bVisible; }
    // The static box, (0, 100, 0, 100) at construction (left, right, top, bottom).
    void SetStaticBox(const Rect2D<short>& box) { m_oStaticBox = box; }
    // The area's box; the flag has no effect on a static box.
    void GetBoundingBox(Rect2D<short>& roBox, bool bStartEmpty) const;
    // True when the box follows the elements (dynamic); false at construction.
    void SetBoundingBoxType(bool bDynamic) { m_bDynamicBox = bDynamic; }
    bool GetBoundingBoxType() const { return m_bDynamicBox; }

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

private:
    PointerVector<Element*> m_oElements;
    Id m_oOriginId;
    unsigned int m_uiTime = 0;
    unsigned short m_usTimePerFrame = 100;
    int m_iFrameRate = 10;
    bool m_bDynamicBox = false;
    bool m_bPlaying = true;
    bool m_bVisible = true;
    Rect2D<short> m_oStaticBox{0, 100, 0, 100};
};

class Button : public Area {
    SORVO_OBJECT(Button, Area)
    SORVO_POOLED(Button)
    SORVO_ACCEPTS
};

class CheckBox : public Button {
    SORVO_OBJECT(CheckBox, Button)
    SORVO_POOLED(CheckBox)
    SORVO_ACCEPTS
};

// The cursor's own property object: one position.
class CursorProperties {
public:
    Vector2D<short> m_oPosition{0, 0};
};

// An area that follows a pointer.
class Cursor : public Area {
    SORVO_OBJECT(Cursor, Area)
    SORVO_POOLED(Cursor)
    SORVO_ACCEPTS
public:
    CursorProperties& GetCursorProperties() { return m_oCursorProperties; }

private:
    CursorProperties m_oCursorProperties;
};

// A widget's link to the template area it shows; the widget is its parent.
class AreaLink : public EngineObject {
    SORVO_OBJECT(AreaLink, EngineObject)
    SORVO_ACCEPTS
public:
    // The area; not the parent.
    void CopyFrom(const EngineObject* poOther) override;
    EngineObject* GetParent() const override { return m_poParent; }
    void SetParent(EngineObject* poParent) override { m_poParent = poParent; }
    // The area, null while unresolved.
    Area* GetArea() const { return m_poArea; }
    void SetArea(Area* poArea) { m_poArea = poArea; }

private:
    Area* m_poArea = nullptr;
    EngineObject* m_poParent = nullptr;  // not owned
};

}  // namespace sorvo
