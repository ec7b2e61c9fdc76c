// Stand-in until pages and focusable elements are built.
#include "menu_engine/document/page.h"

#include "menu_engine/document/package.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Focusable, Element);
SORVO_DEFINE_TYPE(Page, Area);
SORVO_DEFINE_TYPE(PageFocusable, Focusable);
SORVO_DEFINE_TYPE(Checkable, Focusable);
SORVO_DEFINE_TYPE(Radioable, Checkable);

SORVO_DEFINE_CENSUS_POOL(Focusable);
SORVO_DEFINE_CENSUS_POOL(Page);
SORVO_DEFINE_CENSUS_POOL(PageFocusable);
SORVO_DEFINE_CENSUS_POOL(Checkable);
SORVO_DEFINE_CENSUS_POOL(Radioable);

SORVO_DEFINE_ACCEPT(Focusable)
SORVO_DEFINE_ACCEPT(Page)
SORVO_DEFINE_ACCEPT(PageFocusable)
SORVO_DEFINE_ACCEPT(Checkable)
SORVO_DEFINE_ACCEPT(Radioable)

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

Page::Page() { SetStaticBox(Rect2D<short>()); }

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

bool Page::ResolveDefaultElements() {
    bool bAll = true;
    for (const DefaultElementTag& roTag : m_oDefaultElementTags) {
        Focusable* poFocusable = roTag.m_oElementId.IsValid() ? cast<Focusable>(FindElement(roTag.m_oElementId)) : nullptr;
        if (poFocusable)
            m_oDefaultElements[static_cast<unsigned int>(roTag.m_oController)] = poFocusable;
        else
            bAll = false;
    }
    Vector<DefaultElementTag>().swap(m_oDefaultElementTags);
    return bAll;
}

Focusable* Page::GetDefaultElement(InputType controller) const {
    auto it = m_oDefaultElements.find(static_cast<unsigned int>(controller));
    if (it == m_oDefaultElements.end()) it = m_oDefaultElements.find(InputType::ANY);
    return it == m_oDefaultElements.end() ? nullptr : it->second;
}

void Page::Overlapped(Page&) { m_bOverlapped = true; }

void Page::UnOverlapped(Page&) { m_bOverlapped = false; }

bool Page::Tick(unsigned int uiMs, bool bNotify) {
    const bool bChanged = Area::Tick(uiMs, true);
    if (bNotify) NotifyTick(uiMs);
    return bChanged;
}

bool Page::TickMouseCursor(unsigned int) { return false; }

bool Page::MouseDown(const MouseInput&, MessageData&) { return false; }
bool Page::MouseUp(const MouseInput&, MessageData&) { return false; }
bool Page::MouseMove(const MouseInput&, MessageData&, bool) { return false; }
bool Page::MouseEnter(const MouseInput&, MessageData&) { return false; }
bool Page::MouseLeave(const MouseInput&, MessageData&) { return false; }

void Page::ApplyDisplayOffsetToMouse(MouseInput& roInput) const {
    const DisplayConfiguration* poDisplay = cast<DisplayConfiguration>(GetParent());
    if (!poDisplay) return;
    const Vector2D<short>& position = roInput.GetPosition();
    roInput.SetPosition(Vector2D<short>(static_cast<short>(position.x - poDisplay->GetDisplayOffsetX()),
                                        static_cast<short>(position.y - poDisplay->GetDisplayOffsetY())));
}

}  // namespace sorvo
