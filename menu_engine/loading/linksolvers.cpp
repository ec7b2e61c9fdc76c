/*
 * Turns the references of a loaded package into pointers, in passes before and after area
 * duplication, and counts those that fail. LinkSolverVisitor resolves area links from their tags
 * and clears fonts and materials that have no owner; InvalidLinkSolverVisitor then drops links to
 * an area of the wrong kind. After duplication, PostDuplicationLinkSolverVisitor resolves the full
 * links held in user data and generic objects, along with default elements and focus.
 * BaseLoadVisitor runs the passes and adds their counts to its own totals, so ResolveLinks has to
 * come before PerformDuplication.
 */
#include "menu_engine/loading/linksolvers.h"

#include "menu_engine/core/stringserver.h"
#include "menu_engine/core/userdata.h"
#include "menu_engine/core/util.h"
#include "menu_engine/core/variant.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/duplicateareamanager.h"
#include "menu_engine/document/fontfamily.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/genericobject.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/material.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/windowsection.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/widgets/widget.h"

namespace sorvo {

// ---- BaseLoadVisitor's passes ----

void BaseLoadVisitor::ResolveLinks(Package* poPackage) {
    LinkSolverVisitor oSolver(poPackage);
    poPackage->Accept(oSolver);
    m_uiUnresolved += oSolver.GetUnresolvedLinksCount();
    // The kind check needs the areas found by the first solver, since it ignores links that have
    // none.
    InvalidLinkSolverVisitor oInvalid;
    poPackage->Accept(oInvalid);
    m_uiInvalid += oInvalid.GetInvalidLinksCount();
}

void BaseLoadVisitor::PerformDuplication(Package* poPackage) {
    if (DuplicateAreaManager::S() && !DuplicateAreaManager::S()->PerformAreaDuplication(poPackage, false))
        Refuse("a template shows itself", 0);
    // Full links are resolved only now because cloning may have redirected them by Id to a copy.
    // This pass runs even when there is no DuplicateAreaManager.
    PostDuplicationLinkSolverVisitor oSolver(poPackage);
    poPackage->Accept(oSolver);
    m_uiUnresolved += oSolver.GetUnresolvedLinksCount();
}

// ---- LinkSolverVisitor ----

void LinkSolverVisitor::ResolveAreaLink(AreaLink* poLink) {
    const AreaLinkTags* poTags = poLink ? poLink->GetLinkTags() : nullptr;
    // A link without tags keeps the area it has and is not counted.
    if (!poTags) return;
    Package* poPackage = nullptr;
    Area* poArea = nullptr;
    const bool bResolved = poTags->Resolve(poPackage, poArea, m_poPackage);
    if (!bResolved) AddUnresolvedLink();
    // The result is stored on failure too, and the unresolved mark tells the two cases apart.
    poLink->SetArea(poPackage, poArea);
    poLink->SetUnresolved(!bResolved);
}

void LinkSolverVisitor::VisitPackage(Package* poPackage) {
    WidgetVisitor::VisitPackage(poPackage);
    for (int i = 0; i < poPackage->GetNbFontFamilies(); ++i)
        if (FontFamily* poFamily = poPackage->GetFontFamily(i)) VisitFontFamily(poFamily);
}

void LinkSolverVisitor::VisitElement(Element* poElement) {
    WidgetVisitor::VisitElement(poElement);
    Widget* poWidget = poElement->GetWidget();
    if (!poWidget) return;
    for (int i = 0; i < poWidget->GetAreaLinkNb(); ++i) ResolveAreaLink(poWidget->GetAreaLink(i));
    // Tags are released in a second loop, after each link of the widget has gone through
    // ResolveAreaLink, which reads them.
    for (int i = 0; i < poWidget->GetAreaLinkNb(); ++i)
        if (AreaLink* poLink = poWidget->GetAreaLink(i)) poLink->ReleaseLinkTags();
}

void LinkSolverVisitor::VisitFocusable(Focusable* poFocusable) {
    WidgetVisitor::VisitFocusable(poFocusable);
    // The state is set up after the base visit. PostDuplicationLinkSolverVisitor does the same
    // again once duplication is over.
    if (Widget* poWidget = poFocusable->GetWidget()) poWidget->InitState(poFocusable);
}

void LinkSolverVisitor::VisitFontFamily(FontFamily* poFamily) {
    const Font* poFont = poFamily->GetFont();
    // A font for which no owner is found from this package is cleared and counted. A family with
    // no font at all is not an error.
    if (poFont && !Util::FindFontOwner(m_poPackage, poFont)) {
        poFamily->SetFont(nullptr);
        AddUnresolvedLink();
    }
}

void LinkSolverVisitor::AddUnresolvedStringResource(const StringResourceExternalId& roReference) {
    (void)roReference;
    AddUnresolvedLink();
}

// True means the caller may keep the pointer, and that includes null, where there is nothing to
// look up. On false the failure is already counted, and the caller has to clear its pointer, as
// the callers below do.
bool LinkSolverVisitor::CheckMaterial(const Material* poMaterial) {
    if (!poMaterial || Util::FindMaterialOwner(m_poPackage, poMaterial)) return true;
    AddUnresolvedLink();
    return false;
}

void LinkSolverVisitor::ResolveWindowSectionMaterial(WindowSection* poSection) {
    if (poSection && !CheckMaterial(poSection->GetMaterial())) poSection->SetMaterial(nullptr);
}

void LinkSolverVisitor::VisitImage(Image* poImage) {
    if (!CheckMaterial(poImage->GetMaterial())) poImage->SetMaterial(nullptr);
}

void LinkSolverVisitor::VisitWindow(Window* poWindow) {
    // Relies on the section types being consecutive from FILL to BOTTOM_EDGE, both included. A
    // section type added outside that range would not be checked.
    for (int i = WindowSection::FILL; i <= WindowSection::BOTTOM_EDGE; ++i)
        ResolveWindowSectionMaterial(poWindow->GetWindowSection(static_cast<WindowSection::SectionType>(i)));
}

void LinkSolverVisitor::VisitText(Text* poText) {
    const FontFamily* poFamily = poText->GetFontFamily();
    // The family is settled before the string, so the fitting below works with the font family the
    // text ends up with.
    if (poFamily && !Util::FindFontFamilyOwner(m_poPackage, poFamily)) {
        poText->SetFontFamily(nullptr);
        AddUnresolvedLink();
    }
    const StringResourceExternalId oReference = poText->GetStringResourceExternalId();
    if (!oReference.IsValid()) {
        // Its own string, read before the text knew its element and switches: fitted now.
        poText->UpdateBoundingBox(nullptr, true);
        return;
    }
    const StringServer* poServer = StringServer::S();
    // The reference is set again only once the server is known to have the string. With no server
    // at all it counts as unresolved.
    if (poServer && poServer->FindStringResource(oReference))
        poText->SetStringResource(oReference);
    else
        AddUnresolvedStringResource(oReference);
}

// Works like VisitText for the label, except that an instance with no label reference needs
// nothing more. The instance kinds below all end up here, so their materials and labels get the
// same checks.
void LinkSolverVisitor::VisitAreaInstance(AreaInstance* poInstance) {
    if (!CheckMaterial(poInstance->GetMaterial())) poInstance->SetMaterial(nullptr);
    const StringResourceExternalId oLabel = poInstance->GetStringResourceLabel();
    if (!oLabel.IsValid()) return;
    const StringServer* poServer = StringServer::S();
    if (poServer && poServer->FindStringResource(oLabel))
        poInstance->SetStringResourceLabel(oLabel);
    else
        AddUnresolvedStringResource(oLabel);
}

void LinkSolverVisitor::VisitAutonomousAreaInstance(AutonomousAreaInstance* poInstance) { VisitAreaInstance(poInstance); }
void LinkSolverVisitor::VisitButtonInstance(ButtonInstance* poInstance) { VisitAutonomousAreaInstance(poInstance); }
void LinkSolverVisitor::VisitCheckBoxInstance(CheckBoxInstance* poInstance) { VisitButtonInstance(poInstance); }
void LinkSolverVisitor::VisitRadioButtonInstance(RadioButtonInstance* poInstance) { VisitCheckBoxInstance(poInstance); }
void LinkSolverVisitor::VisitPageInstance(PageInstance* poInstance) { VisitAreaInstance(poInstance); }

// ---- InvalidLinkSolverVisitor ----

bool InvalidLinkSolverVisitor::IsAllowed(const BaseObject::ObjectTypeInfo* poType) const {
    // Matches by kind, so a type derived from an allowed one passes. A null type or an empty list
    // gives false.
    for (const BaseObject::ObjectTypeInfo* poAllowed : m_oAllowed)
        if (poType && poType->IsKindOf(poAllowed)) return true;
    return false;
}

void InvalidLinkSolverVisitor::ResolveInvalidLink(AreaLink* poLink) {
    // A link with no area is left alone, so one that could not be resolved is not counted a second
    // time as invalid.
    if (!poLink || !poLink->GetArea() || IsAllowed(poLink->GetArea()->GetType())) return;
    AddInvalidLink();
    poLink->SetArea(nullptr, nullptr);
}

void InvalidLinkSolverVisitor::VisitElement(Element* poElement) {
    Widget* poWidget = poElement->GetWidget();
    if (!poWidget || poWidget->GetAreaLinkNb() == 0) return;
    // The allowed kinds are kept in a member, so marks from the previous widget must go before
    // this one adds its own.
    ExcludeAll();
    // The kinds each link may show; marks add up over one widget's links.
    const BaseObject::ObjectTypeInfo* const apoInstance[] = {Area::Type};
    const BaseObject::ObjectTypeInfo* const apoButton[] = {Button::Type};
    const BaseObject::ObjectTypeInfo* const apoCheckBox[] = {CheckBox::Type};
    const BaseObject::ObjectTypeInfo* const apoPage[] = {Page::Type};
    const BaseObject::ObjectTypeInfo* const apoItem[] = {Button::Type, CheckBox::Type, Area::Type};
    const BaseObject::ObjectTypeInfo* const apoCursor[] = {Cursor::Type};
    const BaseObject::ObjectTypeInfo* const apoField[] = {Button::Type, CheckBox::Type};
    const BaseObject::ObjectTypeInfo* const apoEditCursor[] = {Area::Type, Cursor::Type};
    const BaseObject::ObjectTypeInfo* const apoSlider[] = {Area::Type, Button::Type, CheckBox::Type, Cursor::Type};
    struct Marks {
        const BaseObject::ObjectTypeInfo* const* ppoTypes;
        int iCount;
    };
    // Taking the array by reference keeps its size, so sizeof gives the number of entries: 3 for
    // apoItem. The result points into the local arrays above and must not outlive this call.
    auto marks = [](const auto& types) { return Marks{types, static_cast<int>(sizeof types / sizeof types[0])}; };
    for (int i = 0; i < poWidget->GetAreaLinkNb(); ++i) {
        Marks oMarks{nullptr, 0};
        // The order of tests matters, with derived widgets before their bases. A check box
        // instance is also a button instance, so testing ButtonInstance first would give it the
        // button marks. Radio button instances are caught by this first test, and plain area
        // instances are tried after page instances.
        if (cast<CheckBoxInstance>(poWidget))
            oMarks = marks(apoCheckBox);
        else if (cast<ButtonInstance>(poWidget))
            oMarks = marks(apoButton);
        else if (cast<PageInstance>(poWidget))
            oMarks = marks(apoPage);
        else if (cast<AreaInstance>(poWidget))
            oMarks = marks(apoInstance);
        else if (cast<ListBox>(poWidget))
            oMarks = i == 0 ? marks(apoItem) : marks(apoCursor);
        else if (cast<EditBox>(poWidget))
            oMarks = i == 0 ? marks(apoField) : marks(apoEditCursor);
        else if (cast<Slider>(poWidget))
            oMarks = marks(apoSlider);
        else
            oMarks = marks(apoInstance);
        // In an edit box, link 0 may show Button or CheckBox; link 1 adds Area and Cursor to
        // those, so it is checked against all four.
        for (int k = 0; k < oMarks.iCount; ++k) AllowType(oMarks.ppoTypes[k]);
        ResolveInvalidLink(poWidget->GetAreaLink(i));
    }
}

// ---- PostDuplicationLinkSolverVisitor ----

void PostDuplicationLinkSolverVisitor::ResolveFullLink(FullLink* poLink) {
    // A null link is no failure; only a link that is present and cannot be resolved is counted.
    if (poLink && !poLink->Resolve(m_poPackage)) AddUnresolvedLink();
}

void PostDuplicationLinkSolverVisitor::VisitUserData(UserData* poUserData) {
    for (unsigned int i = 0; i < poUserData->GetDataNb(); ++i) {
        const UserDataItem* poItem = poUserData->GetUserDataItem(i);
        if (!poItem) continue;
        const Variant& roValue = poItem->GetValue();
        // The links are resolved in place, inside the stored values. Other kinds of value hold no
        // link and are passed over.
        switch (roValue.GetType()) {
            case Variant::TYPE_AREA_LINK: ResolveFullLink(roValue.GetAreaFullLink()); break;
            case Variant::TYPE_ELEMENT_LINK: ResolveFullLink(roValue.GetElementFullLink()); break;
            case Variant::TYPE_KEYFRAME_LINK: ResolveFullLink(roValue.GetKeyframeFullLink()); break;
            default: break;
        }
    }
}

void PostDuplicationLinkSolverVisitor::VisitGenericObject(GenericObject* poObject) { ResolveFullLink(&poObject->GetLink()); }

void PostDuplicationLinkSolverVisitor::VisitPage(Page* poPage) {
    WidgetVisitor::VisitPage(poPage);
    // Runs after the base visit of the page.
    poPage->ResolveDefaultElements();
}

void PostDuplicationLinkSolverVisitor::VisitElement(Element* poElement) {
    WidgetVisitor::VisitElement(poElement);
    // Keyframes are entered here so that their own user data and actions are resolved as well as
    // the element's.
    for (int i = 0; i < poElement->GetNbKeyframe(); ++i)
        if (Keyframe* poKeyframe = poElement->GetKeyframe(i)) poKeyframe->Accept(*this);
}

void PostDuplicationLinkSolverVisitor::VisitKeyframe(Keyframe* poKeyframe) { VisitActionCaller(poKeyframe); }

void PostDuplicationLinkSolverVisitor::VisitFocusable(Focusable* poFocusable) {
    WidgetVisitor::VisitFocusable(poFocusable);
    if (Widget* poWidget = poFocusable->GetWidget()) poWidget->InitState(poFocusable);
}

void PostDuplicationLinkSolverVisitor::VisitPageFocusable(PageFocusable* poFocusable) {
    const PageInstance* poInstance = cast<PageInstance>(poFocusable->GetWidget());
    // The contained page learns which element shows it before the base visit goes on. A widget
    // that is not a page instance, or one with no page, is left alone.
    if (Page* poContained = poInstance ? poInstance->GetContainedPage() : nullptr) poContained->SetParentElement(poFocusable);
    WidgetVisitor::VisitPageFocusable(poFocusable);
}

void PostDuplicationLinkSolverVisitor::VisitPageInstance(PageInstance* poInstance) {
    // A default focus that cannot be found goes into the same count as a broken link.
    if (!poInstance->ResolveDefaultFocus()) AddUnresolvedLink();
}

void PostDuplicationLinkSolverVisitor::VisitAction(Action* poAction) { VisitUserData(poAction); }

// Covers both places where a caller can hold links: its own user data, and that of its actions,
// reached through the executer and VisitAction.
void PostDuplicationLinkSolverVisitor::VisitActionCaller(ActionCaller* poCaller) {
    VisitUserData(poCaller);
    if (ActionExecuter* poExecuter = poCaller->GetActionExecuter()) poExecuter->Accept(*this);
}

void PostDuplicationLinkSolverVisitor::VisitActionExecuter(ActionExecuter* poExecuter) {
    for (unsigned int i = 0; i < poExecuter->GetNbActions(); ++i)
        if (Action* poAction = poExecuter->GetAction(i)) poAction->Accept(*this);
}

// Executer kinds have separate visit methods, and this sends the listed ones through the same loop
// over actions. A new kind needs its own line below, or its actions will not reach
// VisitActionExecuter from here.
#define SORVO_EXECUTER_VISIT_(Kind) \
    void PostDuplicationLinkSolverVisitor::Visit##Kind(Kind* poExecuter) { VisitActionExecuter(poExecuter); }
SORVO_EXECUTER_VISIT_(ActionExecuterEvent)
SORVO_EXECUTER_VISIT_(ActionExecuterInputable)
SORVO_EXECUTER_VISIT_(ActionExecuterFocusable)
SORVO_EXECUTER_VISIT_(ActionExecuterPage)
SORVO_EXECUTER_VISIT_(ActionExecuterEditbox)
SORVO_EXECUTER_VISIT_(ActionExecuterListbox)
SORVO_EXECUTER_VISIT_(ActionExecuterPageInstance)
SORVO_EXECUTER_VISIT_(ActionExecuterSlider)
#undef SORVO_EXECUTER_VISIT_

}  // namespace sorvo
