// Stand-in until pages and focusable elements are built.
#include "menu_engine/document/page.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Focusable, Element);
SORVO_DEFINE_TYPE(Page, Area);

Focusable* Focusable::GetNeighbor(ControllerDirectionKey key) const {
    const auto it = m_oNeighbors.find(key.GetKey());
    return it == m_oNeighbors.end() ? nullptr : it->second;
}

bool Focusable::ResolveNeighbors() {
    const Area* poArea = cast<Area>(GetParent());
    for (const auto& tag : m_oNeighborTags) {
        Element* poElement = poArea && tag.second.IsValid() ? poArea->FindElement(tag.second) : nullptr;
        m_oNeighbors[tag.first] = cast<Focusable>(poElement);
    }
    Map<unsigned int, Id>().swap(m_oNeighborTags);
    return true;
}

int Page::GetNbFocusable() const {
    int iCount = 0;
    for (int i = 0; i < GetNbElement(); ++i) iCount += cast<Focusable>(GetElement(i)) != nullptr;
    return iCount;
}

Focusable* Page::GetFocusable(int iIndex) const {
    for (int i = 0; i < GetNbElement(); ++i)
        if (Focusable* poFocusable = cast<Focusable>(GetElement(i)))
            if (iIndex-- == 0) return poFocusable;
    return nullptr;
}

}  // namespace sorvo
