// The walks behind area duplication: the duplicate-area walk over a package, the recursive walk
// over one template and its copy, the cloning of elements, actions and user data, the neighbour
// rebuild of a copy, and the census of what copies allocate.
#pragma once
#include "menu_engine/core/memory.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

class DuplicateAreaProcessCallback;
class Variant;

class DuplicateRecursiveVisitor : public Visitor {
public:
    explicit DuplicateRecursiveVisitor(DuplicateAreaProcessCallback* poCallback) : m_poCallback(poCallback) {}
    // Tells the callback of the template, its elements, the nested templates and the finish.
    // A template already on the walk's path (a template that shows itself) is not walked again:
    // the walk is marked failed instead.
    virtual void StartVisit(Package* poPackage, Area* poTemplate, const PointerVector<AreaLink*>* poLinks);
    virtual void SetForceFocusableDuplication(bool bForce) { m_bForce = bForce; }
    virtual bool GetForceFocusableDuplication() const { return m_bForce; }
    bool HasFailed() const { return m_pbFailed ? *m_pbFailed : m_bFailed; }

    void VisitArea(Area* poArea) override;
    void VisitPage(Page* poPage) override;
    void VisitButton(Button* poArea) override;
    void VisitCheckBox(CheckBox* poArea) override;
    void VisitCursor(Cursor* poArea) override;
    void VisitElement(Element* poElement) override;
    void VisitFocusable(Focusable* poElement) override;
    void VisitPageFocusable(PageFocusable* poElement) override;
    void VisitCheckable(Checkable* poElement) override;
    void VisitRadioable(Radioable* poElement) override;
    void VisitAreaInstance(AreaInstance* poInstance) override;
    void VisitAutonomousAreaInstance(AutonomousAreaInstance* poInstance) override;
    void VisitButtonInstance(ButtonInstance* poInstance) override;
    void VisitCheckBoxInstance(CheckBoxInstance* poInstance) override;
    void VisitRadioButtonInstance(RadioButtonInstance* poInstance) override;
    void VisitPageInstance(PageInstance* poInstance) override;
    void VisitEditBox(EditBox* poEditBox) override;
    void VisitAreaLink(AreaLink* poLink) override;

private:
    void Nested(DuplicateRecursiveVisitor& roNested);

    LookupMap<Area*, PointerVector<AreaLink*>> m_oLinksPerArea;
    DuplicateAreaProcessCallback* m_poCallback;
    bool m_bVisitingCopy = false;
    bool m_bForce = false;
    // The templates being walked, outermost first, shared with the nested walks.
    PointerVector<Area*> m_oOwnPath;
    PointerVector<Area*>* m_poPath = &m_oOwnPath;
    bool m_bFailed = false;
    bool* m_pbFailed = nullptr;
};

// Walks the areas of a package and starts a duplication walk for each link of an area instance,
// edit box or list box that needs its own copy.
class DuplicateAreaVisitor : public Visitor {
public:
    explicit DuplicateAreaVisitor(DuplicateRecursiveVisitor* poRecursive) : m_poRecursive(poRecursive) {}
    void VisitPackage(Package* poPackage) override;
    void VisitArea(Area* poArea) override;
    void VisitPage(Page* poArea) override;
    void VisitButton(Button* poArea) override;
    void VisitCheckBox(CheckBox* poArea) override;
    void VisitCursor(Cursor* poArea) override;
    void VisitElement(Element* poElement) override;
    void VisitFocusable(Focusable* poElement) override;
    void VisitPageFocusable(PageFocusable* poElement) override;
    void VisitCheckable(Checkable* poElement) override;
    void VisitRadioable(Radioable* poElement) override;
    void VisitAreaInstance(AreaInstance* poInstance) override;
    void VisitAutonomousAreaInstance(AutonomousAreaInstance* poInstance) override;
    void VisitButtonInstance(ButtonInstance* poInstance) override;
    void VisitCheckBoxInstance(CheckBoxInstance* poInstance) override;
    void VisitRadioButtonInstance(RadioButtonInstance* poInstance) override;
    void VisitPageInstance(PageInstance* poInstance) override;
    void VisitEditBox(EditBox* poEditBox) override;
    void VisitListBox(ListBox* poListBox) override;
    // Slider links are counted too: the reader queues every link that asks for a copy.
    void VisitSlider(Slider* poSlider) override;
    void VisitAreaLink(AreaLink* poLink) override;

private:
    DuplicateRecursiveVisitor* m_poRecursive;
};

// Makes clones for a copy area from its template: elements with their widget, links, executer,
// keyframes, states and user data; and the template's own actions and user data.
class CloningVisitor : public ConstVisitor {
public:
    CloningVisitor(Area* poClone, const Area* poTemplate);
    Element* CloneElement(const Element* poSource);
    void CloneAreaActions();
    void CloneAreaUserData();
    void InitializeClones();

private:
    void CopyElement(Element* poTarget, const Element* poSource);
    void CopyWidget(Widget* poTarget, const Widget* poSource);
    void CopyLink(AreaLink* poTarget, const AreaLink* poSource);
    void CopyKeyframe(Keyframe* poTarget, const Keyframe* poSource);
    ActionExecuter* CopyExecuter(const ActionExecuter* poSource, NamedObject* poParent);
    void CopyUserData(UserData* poTarget, const UserData* poSource);

    Area* m_poClone;
    const Area* m_poTemplate;
    Element* m_poCurrentElement = nullptr;
};

// Gives each focusable of a copy the neighbours of the template's focusable of the same Id,
// resolved among the copy's elements.
class ElementCloningLinkVisitor : public Visitor {
public:
    ElementCloningLinkVisitor(Area* poCopy, Area* poTemplate) : m_poCopy(poCopy), m_poTemplate(poTemplate) {}
    void StartLinkSolving();
    void VisitElement(Element*) override {}
    void VisitFocusable(Focusable* poElement) override;
    void VisitPageFocusable(PageFocusable* poElement) override;
    void VisitCheckable(Checkable* poElement) override;
    void VisitRadioable(Radioable* poElement) override;

private:
    Area* m_poCopy;
    Area* m_poTemplate;
};

}  // namespace sorvo
