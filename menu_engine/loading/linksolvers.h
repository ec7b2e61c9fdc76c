// The passes that finish a package once its records are read: the link solver turns the area-link
// tags of every widget into package and area pointers, checks the owners of font families' fonts
// and lets each focusable's widget set up its state; the invalid-link solver clears links to an
// area of a kind the widget cannot show; the post-duplication solver resolves full links (copies
// included), pages' default elements and sets up focusable states again. None of them stops a
// load: each counts what it cannot resolve.
// Area links are reached through each widget's GetAreaLink, in the widget's own link order
// (an instance's link; a list box's item, header, footer; an edit box's field, cursor; a slider's
// header, footer, knob, track).
#pragma once
#include "menu_engine/core/memory.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/core/stringresourceid.h"
#include "menu_engine/loading/widgetvisitor.h"

namespace sorvo {

class WindowSection;

class LinkSolverVisitor : public WidgetVisitor {
public:
    explicit LinkSolverVisitor(Package* poPackage) : m_poPackage(poPackage) {}
    unsigned int GetUnresolvedLinksCount() const { return m_uiUnresolved; }
    void AddUnresolvedLink() { ++m_uiUnresolved; }
    // Resolves the link's tags against the package (a miss counts one; the link keeps what was
    // found, and is marked unresolved).
    void ResolveAreaLink(AreaLink* poLink);
    // Counts a string reference the string server does not know (the reference is kept where it
    // is stored).
    void AddUnresolvedStringResource(const StringResourceExternalId& roReference);
    // A section whose material no loaded package owns loses it (one unresolved link).
    void ResolveWindowSectionMaterial(WindowSection* poSection);

    // The base walk, then each font family's font owner check.
    void VisitPackage(Package* poPackage) override;
    // The widget, then each of its area links, resolved and its tags released.
    void VisitElement(Element* poElement) override;
    // The element, then the widget's InitState.
    void VisitFocusable(Focusable* poFocusable) override;
    // A family whose font no loaded package owns loses it (one unresolved link).
    void VisitFontFamily(FontFamily* poFamily) override;
    // Material checks: an image's, each window section's in section order, an instance's own.
    void VisitImage(Image* poImage) override;
    void VisitWindow(Window* poWindow) override;
    // The font family's owner check, then the string reference: found, the text shows it; not
    // found, one unresolved link and the text keeps the reference.
    void VisitText(Text* poText) override;
    // The instance's material check, then its instance-wide label reference (found: resolved; not
    // found: one unresolved link). Every instance kind ends here.
    void VisitAreaInstance(AreaInstance* poInstance) override;
    void VisitAutonomousAreaInstance(AutonomousAreaInstance* poInstance) override;
    void VisitButtonInstance(ButtonInstance* poInstance) override;
    void VisitCheckBoxInstance(CheckBoxInstance* poInstance) override;
    void VisitRadioButtonInstance(RadioButtonInstance* poInstance) override;
    void VisitPageInstance(PageInstance* poInstance) override;

private:
    // True when the material is null or a loaded package (or the one being read) owns it;
    // otherwise one unresolved link.
    bool CheckMaterial(const Material* poMaterial);

    unsigned int m_uiUnresolved = 0;
    Package* m_poPackage;
};

class InvalidLinkSolverVisitor : public WidgetVisitor {
public:
    InvalidLinkSolverVisitor() = default;
    unsigned int GetInvalidLinksCount() const { return m_uiInvalid; }
    void AddInvalidLink() { ++m_uiInvalid; }
    void ExcludeAll() { m_oAllowed.clear(); }
    // The kind and every kind derived from it.
    void AllowType(const BaseObject::ObjectTypeInfo* poType) { m_oAllowed.push_back(poType); }
    bool IsAllowed(const BaseObject::ObjectTypeInfo* poType) const;
    // A link to an area of a kind not allowed is cleared and counted; a link without an area stays.
    void ResolveInvalidLink(AreaLink* poLink);

    // The widget's links alone, each checked against the kinds the widget allows for it.
    void VisitElement(Element* poElement) override;

private:
    unsigned int m_uiInvalid = 0;
    PointerVector<const BaseObject::ObjectTypeInfo*> m_oAllowed;
};

class PostDuplicationLinkSolverVisitor : public WidgetVisitor {
public:
    explicit PostDuplicationLinkSolverVisitor(Package* poPackage) : m_poPackage(poPackage) {}
    unsigned int GetUnresolvedLinksCount() const { return m_uiUnresolved; }
    void AddUnresolvedLink() { ++m_uiUnresolved; }
    // A link that does not resolve counts one.
    void ResolveFullLink(FullLink* poLink);

    // Area, element and keyframe full links of the items.
    void VisitUserData(UserData* poUserData) override;
    void VisitGenericObject(GenericObject* poObject) override;
    // The base walk, then the default elements.
    void VisitPage(Page* poPage) override;
    // The action caller, the widget, then each keyframe's action caller.
    void VisitElement(Element* poElement) override;
    void VisitKeyframe(Keyframe* poKeyframe) override;
    // The element, then the widget's InitState again.
    void VisitFocusable(Focusable* poFocusable) override;
    // The contained page learns its parent element, then the focusable visit.
    void VisitPageFocusable(PageFocusable* poFocusable) override;
    // The default-focus tags resolved in the contained page; a tag naming nothing counts one.
    void VisitPageInstance(PageInstance* poInstance) override;
    void VisitAction(Action* poAction) override;
    // User data, then the executer and its actions.
    void VisitActionCaller(ActionCaller* poCaller) override;
    void VisitActionExecuter(ActionExecuter* poExecuter) override;
    void VisitActionExecuterEvent(ActionExecuterEvent* poExecuter) override;
    void VisitActionExecuterInputable(ActionExecuterInputable* poExecuter) override;
    void VisitActionExecuterFocusable(ActionExecuterFocusable* poExecuter) override;
    void VisitActionExecuterPage(ActionExecuterPage* poExecuter) override;
    void VisitActionExecuterEditbox(ActionExecuterEditbox* poExecuter) override;
    void VisitActionExecuterListbox(ActionExecuterListbox* poExecuter) override;
    void VisitActionExecuterPageInstance(ActionExecuterPageInstance* poExecuter) override;
    void VisitActionExecuterSlider(ActionExecuterSlider* poExecuter) override;

private:
    unsigned int m_uiUnresolved = 0;
    Package* m_poPackage;
};

}  // namespace sorvo
