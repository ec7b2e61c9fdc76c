// Page instances: area instances of a page, each with its own copy of the page (its link always
// asks for duplication, focusable elements included). The default-focus map says which element of
// the nested page takes the selection when it enters from a controller and direction; a package
// names those elements by Id (tags), resolved in the instance's own copy of the page.
#pragma once
#include "menu_engine/widgets/areainstance.h"
#include "menu_engine/widgets/inputmapper.h"

namespace sorvo {

class Page;

class PageInstance : public AreaInstance {
    SORVO_OBJECT(PageInstance, AreaInstance)
    SORVO_POOLED(PageInstance)
    SORVO_PROPERTIES(PageInstance)
    SORVO_ACCEPTS
public:
    // The link uses a duplicated area and forces the duplication of focusable elements.
    PageInstance();
    // The area instance's copy; then the other's default focus as tags: its tags when it has
    // some, else its resolved entries by element Id (a null entry as Id 0).
    void CopyFrom(const EngineObject* poOther) override;

    // The link's area as a page; null when that page shows the page holding the instance, itself
    // or through other links (a circle made in code).
    Page* GetContainedPage() const;
    void SetDefaultFocus(ControllerDirectionKey key, Focusable* poElement, bool bClearSpecific) {
        m_oDefaultFocus.SetObject(key, poElement, bClearSpecific);
    }
    Focusable* GetDefaultFocus(ControllerDirectionKey key) const { return m_oDefaultFocus.GetObject(key); }
    Focusable* GetDefaultFocus(InputType controller, Direction::Type eDirection) const {
        return GetDefaultFocus(ControllerDirectionKey(controller, eDirection));
    }
    void InsertDefaultFocus(InputType controller, Direction::Type eDirection, Focusable* poElement) {
        m_oDefaultFocus.AddObject(ControllerDirectionKey(controller, eDirection), poElement);
    }
    void AddDefaultFocusTag(InputType controller, Direction::Type eDirection, Id oElement) {
        m_oDefaultFocus.AddTag(ControllerDirectionKey(controller, eDirection), oElement);
    }
    void RemoveDefaultFocusTags() { m_oDefaultFocus.RemoveTags(); }
    const InputTagMapper<Focusable>& GetDefaultFocusMap() const { return m_oDefaultFocus; }
    // Each tag becomes an entry of the contained page's focusable of its Id (an explicit null for
    // Id 0 or an Id that names no focusable); the tags go. False when a valid Id found nothing;
    // true without a contained page (nothing changes then).
    bool ResolveDefaultFocus();
    // The element is the page-focusable that holds the instance: whether the contained page has
    // an element selectable for the controller (never a page that holds the element itself).
    bool IsSelectable(InputType controller, const Focusable* poElement) const override;

    // Published: DEFAULT_FOCUS_ELEMENT, keyed by controller and direction; written with
    // clearSpecific.
    RefPtr<AnonymousType> InternalGetDefaultFocusElement(const AnonymousType& parameter) const;
    void InternalSetDefaultFocusElement(const AnonymousType& value, const AnonymousType& parameter);

private:
    InputTagMapper<Focusable> m_oDefaultFocus;
};

}  // namespace sorvo
