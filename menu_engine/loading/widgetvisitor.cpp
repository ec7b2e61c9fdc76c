/*
 * Walks a package from its user data and generic objects through its areas to the widgets of their
 * elements. Children are entered through Accept, which picks the operation of their own class,
 * while the base part of the same object is visited by a direct call. Null children are skipped.
 */
#include "menu_engine/loading/widgetvisitor.h"

#include "menu_engine/document/genericobject.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/widgets/widget.h"

namespace sorvo {

void WidgetVisitor::VisitPackage(Package* poPackage) {
    // A direct call, since Accept on the package would lead straight back to VisitPackage and
    // never end.
    VisitUserData(poPackage);
    if (GenericObjectTable* poTable = poPackage->GetGenericObjectTable()) poTable->Accept(*this);
    for (int i = 0; i < poPackage->GetNbArea(); ++i)
        if (Area* poArea = poPackage->GetArea(i)) poArea->Accept(*this);
}

void WidgetVisitor::VisitGenericObjectTable(GenericObjectTable* poTable) {
    for (unsigned int i = 0; i < poTable->GetNbGenericObjects(); ++i)
        if (GenericObject* poObject = poTable->GetGenericObject(i)) poObject->Accept(*this);
}

void WidgetVisitor::VisitArea(Area* poArea) {
    VisitActionCaller(poArea);
    for (int i = 0; i < poArea->GetNbElement(); ++i)
        if (Element* poElement = poArea->GetElement(i)) poElement->Accept(*this);
}

void WidgetVisitor::VisitPage(Page* poPage) { VisitArea(poPage); }
void WidgetVisitor::VisitButton(Button* poButton) { VisitArea(poButton); }
void WidgetVisitor::VisitCheckBox(CheckBox* poCheckBox) { VisitButton(poCheckBox); }
void WidgetVisitor::VisitCursor(Cursor* poCursor) { VisitArea(poCursor); }

void WidgetVisitor::VisitElement(Element* poElement) {
    // Runs before the widget, so a derived walker sees an element's actions ahead of its widget.
    VisitActionCaller(poElement);
    if (Widget* poWidget = poElement->GetWidget()) poWidget->Accept(*this);
}

void WidgetVisitor::VisitFocusable(Focusable* poFocusable) { VisitElement(poFocusable); }
void WidgetVisitor::VisitPageFocusable(PageFocusable* poFocusable) { VisitFocusable(poFocusable); }
void WidgetVisitor::VisitCheckable(Checkable* poCheckable) { VisitFocusable(poCheckable); }
void WidgetVisitor::VisitRadioable(Radioable* poRadioable) { VisitCheckable(poRadioable); }

}  // namespace sorvo
