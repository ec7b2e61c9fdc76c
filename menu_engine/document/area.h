// Areas (timelines of elements), their elements and keyframes, and the links through which
// widgets show template areas.
// Stand-in until areas and elements are built: the lists that the engine's lookups walk, filled
// by the caller (who owns the objects); adding an object makes the container its parent.
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/document/namedobject.h"

namespace sorvo {

class Widget;

class Keyframe : public NamedObject {
    SORVO_OBJECT(Keyframe, NamedObject)
};

class Element : public NamedObject {
    SORVO_OBJECT(Element, NamedObject)
public:
    Widget* GetWidget() const { return m_poWidget; }
    void SetWidget(Widget* poWidget) { m_poWidget = poWidget; }
    void AddKeyframe(Keyframe* poKeyframe);
    // The first keyframe, in index order, whose Id is the hash of the name; null when none.
    Keyframe* FindKeyframe(const BasicString<char>& name) const;

private:
    Widget* m_poWidget = nullptr;
    PointerVector<Keyframe*> m_oKeyframes;
};

class Area : public NamedObject {
    SORVO_OBJECT(Area, NamedObject)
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

private:
    PointerVector<Element*> m_oElements;
    Id m_oOriginId;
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
