/*
 * Keeps, for each controller and direction, the element of a nested page that takes the focus, and
 * answers whether that page can be selected. Entries may start as Ids, for instance after
 * CopyFrom, and ResolveDefaultFocus later turns them into elements of this instance's page. Both
 * the resolving and the selection test reach the page through GetContainedPage, which gives null
 * for a circle, so neither works on a page that shows its own holder.
 */
#include "menu_engine/widgets/pageinstance.h"

#include <algorithm>

#include "menu_engine/core/specifictype.h"
#include "menu_engine/document/page.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(PageInstance, AreaInstance);
SORVO_DEFINE_CENSUS_POOL(PageInstance);
SORVO_DEFINE_ACCEPT(PageInstance)

const TypedProperty<PageInstance> PageInstance::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::DEFAULT_FOCUS_ELEMENT, 0, &PageInstance::InternalGetDefaultFocusElement,
     &PageInstance::InternalSetDefaultFocusElement},
};
MapPropertySet PageInstance::ms_propertiesSet(PageInstance::ms_propertiesArray,
                                              SORVO_COUNT_OF(PageInstance::ms_propertiesArray));

namespace {

// The key a keyed property names; (controller 8, none) without one.
ControllerDirectionKey DirectionKey(const AnonymousType& parameter) {
    const SpecificType<ControllerDirectionKey>* poKey = cast<SpecificType<ControllerDirectionKey>>(&parameter);
    return poKey ? poKey->GetValue() : ControllerDirectionKey(InputType(InputType::NONE), Direction::NONE);
}

}  // namespace

PageInstance::PageInstance() {
    GetLink().SetUsingDuplicatedArea(true);
    GetLink().SetForceFocusableDuplication(true);
}

void PageInstance::CopyFrom(const EngineObject* poOther) {
    AreaInstance::CopyFrom(poOther);
    const PageInstance* poInstance = cast<PageInstance>(poOther);
    if (!poInstance || poInstance == this) return;
    // Ids are copied rather than element pointers, because the other's elements belong to its own
    // copy of the page. ResolveDefaultFocus has to run afterwards to find their counterparts here.
    if (poInstance->m_oDefaultFocus.GetTagsCount() > 0) {
        m_oDefaultFocus.CopyTagsFrom(poInstance->m_oDefaultFocus);
        return;
    }
    for (const auto& roEntry : poInstance->m_oDefaultFocus.GetObjects())
        m_oDefaultFocus.AddTag(ControllerDirectionKey::FromKey(roEntry.first),
                               roEntry.second ? roEntry.second->GetId() : Id());
}

namespace {

// Whether the area shows the target, itself or through the areas its widgets' links show.
bool Shows(const Area* poArea, const Area* poTarget) {
    // Areas can show one another, so each is expanded once: if A shows B and B shows A, the second
    // A is skipped and the walk ends. Without this list a circle that misses the target would loop
    // forever.
    Vector<const Area*> oSeen;
    Vector<const Area*> oToVisit(1, poArea);
    while (!oToVisit.empty()) {
        const Area* poNext = oToVisit.back();
        oToVisit.pop_back();
        if (poNext == poTarget) return true;
        if (std::find(oSeen.begin(), oSeen.end(), poNext) != oSeen.end()) continue;
        oSeen.push_back(poNext);
        for (int i = 0; i < poNext->GetNbElement(); ++i) {
            const Widget* poWidget = poNext->GetElement(i)->GetWidget();
            for (int j = 0; poWidget && j < poWidget->GetAreaLinkNb(); ++j)
                if (const AreaLink* poLink = poWidget->GetAreaLink(j))
                    if (const Area* poShown = poLink->GetArea()) oToVisit.push_back(poShown);
        }
    }
    return false;
}

}  // namespace

Page* PageInstance::GetContainedPage() const {
    Page* poPage = cast<Page>(GetLink().GetArea());
    // A page that shows the page holding this instance, itself or through other instances made
    // in code, holds nothing of its own to ask.
    const Element* poElement = GetElement();
    // An instance without an element has no holder to compare with, so the circle test is skipped
    // and the page is returned.
    const Area* poOwn = poElement ? cast<Area>(poElement->GetParent()) : nullptr;
    return poPage && poOwn && Shows(poPage, poOwn) ? nullptr : poPage;
}

bool PageInstance::IsSelectable(InputType controller, const Focusable* poElement) const {
    const Page* poPage = GetContainedPage();
    return poPage && (!poElement || poElement->GetParent() != poPage) && poPage->FindFirstCompatibleElement(controller);
}

RefPtr<AnonymousType> PageInstance::InternalGetDefaultFocusElement(const AnonymousType& parameter) const {
    // The cast gives the value the type that the setter reads back with GetData.
    return MakeValue(static_cast<EngineObject*>(GetDefaultFocus(DirectionKey(parameter))));
}

void PageInstance::InternalSetDefaultFocusElement(const AnonymousType& value, const AnonymousType& parameter) {
    SetDefaultFocus(DirectionKey(parameter), cast<Focusable>(value.GetData<EngineObject*>()), true);
}

bool PageInstance::ResolveDefaultFocus() {
    Page* poPage = GetContainedPage();
    if (!poPage) return true;
    bool bResolved = true;
    for (const auto& roTag : m_oDefaultFocus.GetTags()) {
        Focusable* poElement = nullptr;
        // Id 0 is a deliberate "no element" and no failure. With Ids 7, 0 and 9, where 9 is not in
        // the page, the entries become the element, null and null, and the result is false because
        // of 9.
        if (roTag.second.IsValid()) {
            poElement = cast<Focusable>(poPage->FindElement(roTag.second));
            bResolved = bResolved && poElement != nullptr;
        }
        m_oDefaultFocus.AddObject(ControllerDirectionKey::FromKey(roTag.first), poElement);
    }
    // Has to wait until the loop over the tags is done. A second call finds no tags and returns
    // true, so a missing element is reported once.
    m_oDefaultFocus.RemoveTags();
    return bResolved;
}

}  // namespace sorvo
