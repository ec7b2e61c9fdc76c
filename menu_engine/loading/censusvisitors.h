// The census of what area copies allocate: InstanceCountVisitor counts objects by census index
// (each object under its own kind only), CloningCountVisitor hands it every object that cloning
// an area's own data or an element creates, and AreaCloningCountProcess drives both over the
// templates a duplication walk meets.
#pragma once
#include "menu_engine/document/duplicateareamanager.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

// Pairs each counted class with its slot in m_auiCounts; whoever expands the list supplies X.
// Slots have to be distinct and below kuiSize, since two classes on one number would merge their
// counts. The gaps 14, 19 and 32 to 48 have no visit and stay 0. Index 64 is absent because
// CountActionIndexVector fills it.
#define SORVO_CENSUS_KINDS_(X)                                                                       \
    X(Area, 0) X(Page, 1) X(Button, 2) X(CheckBox, 3) X(Cursor, 4) X(Element, 5) X(Focusable, 6)     \
    X(Checkable, 7) X(Radioable, 8) X(RotationState, 9) X(PosState, 10) X(ScaleState, 11)            \
    X(RectState, 12) X(TextState, 13) X(ImageState, 15) X(RectShapeState, 16) X(Image, 17)           \
    X(Text, 18) X(RectShape, 20) X(EditBox, 21) X(ListBox, 22) X(Slider, 23) X(Placeholder, 24)      \
    X(Window, 25) X(AreaInstance, 26) X(AutonomousAreaInstance, 27) X(ButtonInstance, 28)            \
    X(CheckBoxInstance, 29) X(RadioButtonInstance, 30) X(Keyframe, 31) X(StringResource, 49)         \
    X(PageInstance, 50) X(PageFocusable, 51) X(VariantContainer, 52) X(FullLink, 53)                 \
    X(UserDataItem, 54) X(ActionExecuter, 55) X(ActionExecuterEvent, 56)                             \
    X(ActionExecuterInputable, 57) X(ActionExecuterFocusable, 58) X(ActionExecuterPage, 59)          \
    X(ActionExecuterEditbox, 60) X(ActionExecuterListbox, 61) X(ActionExecuterPageInstance, 62)      \
    X(ActionExecuterSlider, 63)

// The list expands into one override per class: X(Text, 18) becomes a VisitText that adds one to
// slot 18. No override calls another, so a Page raises index 1 and leaves index 0 alone.
class InstanceCountVisitor : public ConstVisitor {
public:
    // One above the highest index in use, 64. The visits index the array directly, so a new kind
    // numbered 65 or higher needs a larger size.
    static constexpr unsigned int kuiSize = 65;
    InstanceCountVisitor();
// This helper is undefined right after its single use, while the kind list stays defined for code
// that includes this header.
#define SORVO_CENSUS_VISIT_(Class, Index) \
    void Visit##Class(const Class*) override { ++m_auiCounts[Index]; }
    SORVO_CENSUS_KINDS_(SORVO_CENSUS_VISIT_)
#undef SORVO_CENSUS_VISIT_
    // Index 64: the event lists of executers.
    void CountActionIndexVector(unsigned int n) { m_auiCounts[64] += n; }
    // An index past the end gives 0, the same answer as for a kind that was not met.
    unsigned int GetCount(unsigned int uiIndex) const { return uiIndex < kuiSize ? m_auiCounts[uiIndex] : 0; }

private:
    unsigned int m_auiCounts[kuiSize];
};

// Descends through an object's parts and adds to the census as it goes; it changes none of the
// objects itself. It is built for a single area or element and can be thrown away afterwards, as
// all results live in the census.
class CloningCountVisitor : public Visitor {
public:
    // The census is used without a null test, so it has to exist and outlive the visitor.
    explicit CloningCountVisitor(InstanceCountVisitor* poCensus) : m_poCensus(poCensus) {}
    void VisitArea(Area* p) override;
    void VisitPage(Page* p) override;
    void VisitButton(Button* p) override;
    void VisitCheckBox(CheckBox* p) override;
    void VisitCursor(Cursor* p) override;
    void VisitElement(Element* p) override;
    void VisitFocusable(Focusable* p) override;
    void VisitPageFocusable(PageFocusable* p) override;
    void VisitCheckable(Checkable* p) override;
    void VisitRadioable(Radioable* p) override;
    void VisitText(Text* p) override;
    void VisitImage(Image* p) override;
    void VisitRectShape(RectShape* p) override;
    void VisitListBox(ListBox* p) override;
    void VisitEditBox(EditBox* p) override;
    void VisitPlaceholder(Placeholder* p) override;
    void VisitWindow(Window* p) override;
    void VisitSlider(Slider* p) override;
    void VisitAreaInstance(AreaInstance* p) override;
    void VisitAutonomousAreaInstance(AutonomousAreaInstance* p) override;
    void VisitButtonInstance(ButtonInstance* p) override;
    void VisitCheckBoxInstance(CheckBoxInstance* p) override;
    void VisitRadioButtonInstance(RadioButtonInstance* p) override;
    void VisitPageInstance(PageInstance* p) override;
    void VisitKeyframe(Keyframe* p) override;
    void VisitAction(Action* p) override;
    void VisitActionExecuter(ActionExecuter* p) override;
    void VisitActionExecuterEvent(ActionExecuterEvent* p) override;
    void VisitActionExecuterInputable(ActionExecuterInputable* p) override;
    void VisitActionExecuterFocusable(ActionExecuterFocusable* p) override;
    void VisitActionExecuterPage(ActionExecuterPage* p) override;
    void VisitActionExecuterEditbox(ActionExecuterEditbox* p) override;
    void VisitActionExecuterListbox(ActionExecuterListbox* p) override;
    void VisitActionExecuterPageInstance(ActionExecuterPageInstance* p) override;
    void VisitActionExecuterSlider(ActionExecuterSlider* p) override;

private:
    // Accepts null. The three helpers below use their pointer at once and need a real object.
    void CountUserData(const UserData* poObject);
    void CountCaller(const ActionCaller* poCaller);
    void CountWidget(Widget* poWidget);
    void CountExecuterActions(ActionExecuter* poExecuter);

    // Not owned; shared with the process that created this visitor.
    InstanceCountVisitor* m_poCensus;
};

// Counts instead of copying: the walker visits the template where a copy would be.
class AreaCloningCountProcess : public DuplicateAreaProcessCallback {
public:
    // Create the census first, run the walk with this process, then read the totals through
    // GetCount. Nothing resets a census, so using one for several walks adds their counts
    // together.
    explicit AreaCloningCountProcess(InstanceCountVisitor* poCensus) : m_poCensus(poCensus) {}
    // Counts the template and what it carries itself. The package and the links play no part in
    // the result.
    Area* OnStartAreaToDuplicate(Package* poPackage, Area* poTemplate,
                                 const PointerVector<AreaLink*>* poLinks) override;
    // Nothing is left to close, because each callback finishes its counting before it returns.
    void OnFinishAreaToDuplicate() override {}
    // Elements that are not duplicated add nothing to the census.
    void OnVisitNonDuplicatableElement(Element*) override {}
    void OnVisitDuplicatableElement(Element* poElement) override;

private:
    // Not owned, and passed on to each CloningCountVisitor.
    InstanceCountVisitor* m_poCensus;
};

}  // namespace sorvo
