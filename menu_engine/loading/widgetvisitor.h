// A walk of a package down to the widgets of its elements: the package's user data, its generic
// objects, then each area, its actions and its elements, each element's actions and widget.
// Keyframes are not visited. The kinds of areas and elements forward to the operation of the
// kind above them through the visitor's own slot (radioable to checkable to focusable to
// element; check box to button to area), so a derived walker that overrides one of them also
// receives the kinds below it.
#pragma once
#include "menu_engine/loading/visitor.h"

namespace sorvo {

class WidgetVisitor : public Visitor {
public:
    WidgetVisitor() = default;

    void VisitPackage(Package* poPackage) override;
    void VisitGenericObjectTable(GenericObjectTable* poTable) override;
    void VisitArea(Area* poArea) override;
    void VisitPage(Page* poPage) override;
    void VisitButton(Button* poButton) override;
    void VisitCheckBox(CheckBox* poCheckBox) override;
    void VisitCursor(Cursor* poCursor) override;
    void VisitElement(Element* poElement) override;
    void VisitFocusable(Focusable* poFocusable) override;
    void VisitPageFocusable(PageFocusable* poFocusable) override;
    void VisitCheckable(Checkable* poCheckable) override;
    void VisitRadioable(Radioable* poRadioable) override;
};

}  // namespace sorvo
