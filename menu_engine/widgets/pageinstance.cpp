#include "menu_engine/widgets/pageinstance.h"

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
    if (poInstance->m_oDefaultFocus.GetTagsCount() > 0) {
        m_oDefaultFocus.CopyTagsFrom(poInstance->m_oDefaultFocus);
        return;
    }
    for (const auto& roEntry : poInstance->m_oDefaultFocus.GetObjects())
        m_oDefaultFocus.AddTag(ControllerDirectionKey::FromKey(roEntry.first),
                               roEntry.second ? roEntry.second->GetId() : Id());
}

Page* PageInstance::GetContainedPage() const { return cast<Page>(GetLink().GetArea()); }

bool PageInstance::IsSelectable(InputType controller, const Focusable* poElement) const {
    const Page* poPage = GetContainedPage();
    return poPage && (!poElement || poElement->GetParent() != poPage) && poPage->FindFirstCompatibleElement(controller);
}

RefPtr<AnonymousType> PageInstance::InternalGetDefaultFocusElement(const AnonymousType& parameter) const {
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
        if (roTag.second.IsValid()) {
            poElement = cast<Focusable>(poPage->FindElement(roTag.second));
            bResolved = bResolved && poElement != nullptr;
        }
        m_oDefaultFocus.AddObject(ControllerDirectionKey::FromKey(roTag.first), poElement);
    }
    m_oDefaultFocus.RemoveTags();
    return bResolved;
}

}  // namespace sorvo
