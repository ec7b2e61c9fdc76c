// Pages (areas shown whole on the page stack) and focusable elements (elements that take the
// selection, with a neighbour per controller and direction).
// Stand-in until pages and focusable elements are built: a page's focusables are its elements
// that are focusable, in element order; a focusable keeps its neighbour tags (element Ids as read
// from its package) until ResolveNeighbors turns them into elements of its area.
#pragma once
#include "menu_engine/document/area.h"
#include "menu_engine/widgets/controllerdirectionkey.h"

namespace sorvo {

class Focusable : public Element {
    SORVO_OBJECT(Focusable, Element)
public:
    void SetNeighborTag(ControllerDirectionKey key, Id oElementId) { m_oNeighborTags[key.GetKey()] = oElementId; }
    // The neighbour under the key; null when none.
    Focusable* GetNeighbor(ControllerDirectionKey key) const;
    // For each tag: the element of the Id in the focusable's area (found only for a valid Id),
    // as a focusable (null when it is none), becomes the neighbour. The tags go. True.
    bool ResolveNeighbors();

private:
    Map<unsigned int, Id> m_oNeighborTags;
    Map<unsigned int, Focusable*> m_oNeighbors;
};

class Page : public Area {
    SORVO_OBJECT(Page, Area)
public:
    int GetNbFocusable() const;
    Focusable* GetFocusable(int i) const;
};

}  // namespace sorvo
