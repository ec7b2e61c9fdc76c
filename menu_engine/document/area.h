// Areas (timelines of elements), their elements and keyframes, and the links through which
// widgets show template areas.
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
#include "menu_engine/document/namedobject.h"

namespace sorvo {

class State;
class Widget;

class Keyframe : public NamedObject {
    SORVO_OBJECT(Keyframe, NamedObject)
    SORVO_POOLED(Keyframe)
public:
    Keyframe() = default;
    // Holds (and owns) the state.
    explicit Keyframe(State* poState);
    ~Keyframe() override;
    State* GetState() const { return m_poState; }

private:
    State* m_poState = nullptr;
};

class Element : public NamedObject {
    SORVO_OBJECT(Element, NamedObject)
    SORVO_POOLED(Element)
public:
    Widget* GetWidget() const { return m_poWidget; }
    void SetWidget(Widget* poWidget) { m_poWidget = poWidget; }
    void AddKeyframe(Keyframe* poKeyframe);
    // The first keyframe, in index order, of the Id (or of the hash of the name); null when none.
    Keyframe* FindKeyframe(Id oId) const { return FindNamed(m_oKeyframes, oId); }
    Keyframe* FindKeyframe(const BasicString<char>& name) const;

private:
    Widget* m_poWidget = nullptr;
    PointerVector<Keyframe*> m_oKeyframes;
};

class Area : public NamedObject {
    SORVO_OBJECT(Area, NamedObject)
    SORVO_POOLED(Area)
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
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    bool IsVisible() const { return m_bVisible; }
    // The static box, (0, 100, 0, 100) at construction (left, right, top, bottom).
    void SetStaticBox(const Rect2D<short>& box) { m_oStaticBox = box; }
    // The area's box; the flag has no effect on a static box.
    void GetBoundingBox(Rect2D<short>& roBox, bool bStartEmpty) const;

private:
    PointerVector<Element*> m_oElements;
    Id m_oOriginId;
    unsigned int m_uiTime = 0;
    unsigned short m_usTimePerFrame = 100;
    bool m_bPlaying = true;
    bool m_bVisible = true;
    Rect2D<short> m_oStaticBox{0, 100, 0, 100};
};

class Button : public Area {
    SORVO_OBJECT(Button, Area)
    SORVO_POOLED(Button)
};

class CheckBox : public Button {
    SORVO_OBJECT(CheckBox, Button)
    SORVO_POOLED(CheckBox)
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
public:
    CursorProperties& GetCursorProperties() { return m_oCursorProperties; }

private:
    CursorProperties m_oCursorProperties;
};

// A widget's link to the template area it shows.
class AreaLink : public EngineObject {
    SORVO_OBJECT(AreaLink, EngineObject)
public:
    void Accept(Visitor&) override {}
    void Accept(ConstVisitor&) const override {}
    // The area, null while unresolved.
    Area* GetArea() const { return m_poArea; }
    void SetArea(Area* poArea) { m_poArea = poArea; }

private:
    Area* m_poArea = nullptr;
};

}  // namespace sorvo
