/*
 * Walks a loaded menu tree depth first, from the engine root or a package down through areas,
 * elements, keyframes and states to user data and actions, and by itself changes nothing in the
 * objects. Children go through one helper, which keeps a stack of the objects being visited, each
 * with the property it was reached by. The visit of a derived kind calls the visit of its base
 * kind directly on the same object, so the object's node is not pushed twice. These calls are
 * virtual, so a subclass that overrides a base kind's visit is reached for the kinds derived from
 * it too.
 */
#include "menu_engine/loading/universalvisitor.h"

#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/core/stringresourceid.h"
#include "menu_engine/core/userdata.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/genericobject.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/widget.h"

namespace sorvo {

// The node is pushed before Accept and popped after it, so during a visit the top node is the
// object itself and those below are what led to it. A walk started by calling Accept on a package
// directly has no node for the package: an area is then at depth 1, its element at 2, a keyframe
// at 3 and the state at 4. Null is skipped before the push, which lets callers pass optional
// children untested.
void UniversalVisitor::InternalVisitObject(EngineObject* poObject, const DetailedProperty& roProperty) {
    if (!poObject) return;
    m_oStack.push_back(VisitNode{poObject, roProperty});
    poObject->Accept(*this);
    m_oStack.pop_back();
}

// A string reference is not an engine object, so its node holds a null object and is known by its
// property alone; code reading the stack must allow for that. The visit gets the address of this
// call's own copy: writing through it does not change the owner's reference, and the pointer must
// not be kept.
void UniversalVisitor::InternalVisitStringResource(StringResourceExternalId oReference) {
    m_oStack.push_back(VisitNode{nullptr, m_oStringResource});
    VisitStringResourceExternalId(&oReference);
    m_oStack.pop_back();
}

void UniversalVisitor::VisitChild(EngineObject* poObject) {
    InternalVisitObject(poObject, m_oNone);
}

void UniversalVisitor::VisitEngineRoot(EngineRoot* poRoot) {
    for (int i = 0; i < poRoot->GetNbPackages(); ++i) VisitChild(poRoot->GetPackage(i));
}

void UniversalVisitor::VisitUserData(UserData* poUserData) {
    for (unsigned int i = 0; i < poUserData->GetDataNb(); ++i) VisitChild(poUserData->GetUserDataItem(i));
}

// A null link, or one without an area, gets no visit and no node. The property tells the visitor
// which role the link has, since the index alone does not: 1 is the header in a list box but the
// footer in a slider.
void UniversalVisitor::VisitLink(Widget* poWidget, int iLink, genericproperty::Type eProperty) {
    AreaLink* poLink = poWidget->GetAreaLink(iLink);
    // The temporary property lives until the call returns, by which time its node has been popped.
    if (poLink && poLink->GetArea()) InternalVisitObject(poLink, DetailedProperty(eProperty));
}

// The package's own user data is visited under the package's node, before its contents.
void UniversalVisitor::VisitPackage(Package* poPackage) {
    VisitUserData(poPackage);
    for (int i = 0; i < poPackage->GetNbMaterial(); ++i) VisitChild(poPackage->GetMaterial(i));
    // Substitute fonts come before the package's own fonts. Nothing is remembered between the two
    // loops, so a font held by both is visited twice.
    for (int i = 0; i < poPackage->GetNbFontSubst(); ++i)
        if (const Package::FontSubstsPair* poSubst = poPackage->GetFontSubst(i)) VisitChild(poSubst->m_oFont.GetPtr());
    for (int i = 0; i < poPackage->GetNbFont(); ++i) VisitChild(poPackage->GetFont(i).GetPtr());
    for (int i = 0; i < poPackage->GetNbFontFamilies(); ++i) VisitChild(poPackage->GetFontFamily(i));
    for (int i = 0; i < poPackage->GetNbArea(); ++i) VisitChild(poPackage->GetArea(i));
    // A null table is skipped by VisitChild.
    VisitChild(poPackage->GetStringTable());
    VisitChild(poPackage->GetGenericObjectTable());
}

// Only values that refer to something else lead further; numbers, flags and the like end the walk
// here.
void UniversalVisitor::VisitUserDataItem(UserDataItem* poItem) {
    const Variant& value = poItem->GetValue();
    switch (value.GetType()) {
        case Variant::TYPE_AREA_LINK: VisitChild(value.GetAreaFullLink()); break;
        case Variant::TYPE_ELEMENT_LINK: VisitChild(value.GetElementFullLink()); break;
        case Variant::TYPE_KEYFRAME_LINK: VisitChild(value.GetKeyframeFullLink()); break;
        case Variant::TYPE_STRING_RESOURCE: InternalVisitStringResource(value.GetStringResourceExternalId()); break;
        default: break;
    }
}

// The reference is visited without testing whether it names a resource, so a visitor must be ready
// for one that does not.
void UniversalVisitor::VisitText(Text* poText) {
    VisitTextBase(poText);
    InternalVisitStringResource(poText->GetStringResourceExternalId());
}

void UniversalVisitor::VisitListBox(ListBox* poListBox) {
    VisitLink(poListBox, 0, genericproperty::ITEMS_OBJECT);
    VisitLink(poListBox, 1, genericproperty::HEADER_OBJECT);
    VisitLink(poListBox, 2, genericproperty::FOOTER_OBJECT);
}

void UniversalVisitor::VisitEditBox(EditBox* poEditBox) {
    VisitLink(poEditBox, 0, genericproperty::ENTRYFIELD_OBJECT);
    VisitLink(poEditBox, 1, genericproperty::CURSOR_OBJECT);
}

void UniversalVisitor::VisitSlider(Slider* poSlider) {
    VisitLink(poSlider, 0, genericproperty::HEADER_OBJECT);
    VisitLink(poSlider, 1, genericproperty::FOOTER_OBJECT);
    VisitLink(poSlider, 2, genericproperty::KNOB_OBJECT);
    VisitLink(poSlider, 3, genericproperty::TRACK_OBJECT);
}

// The instance kinds below all end here, so the link and the label are visited once whatever the
// kind: a radio button instance passes through the check box, button and autonomous visits first.
void UniversalVisitor::VisitAreaInstance(AreaInstance* poInstance) {
    VisitLink(poInstance, 0, genericproperty::INSTANCE_OBJECT);
    InternalVisitStringResource(poInstance->GetStringResourceLabel());
}

void UniversalVisitor::VisitAutonomousAreaInstance(AutonomousAreaInstance* poInstance) { VisitAreaInstance(poInstance); }
void UniversalVisitor::VisitPageInstance(PageInstance* poInstance) { VisitAreaInstance(poInstance); }
void UniversalVisitor::VisitButtonInstance(ButtonInstance* poInstance) { VisitAutonomousAreaInstance(poInstance); }
void UniversalVisitor::VisitCheckBoxInstance(CheckBoxInstance* poInstance) { VisitButtonInstance(poInstance); }
void UniversalVisitor::VisitRadioButtonInstance(RadioButtonInstance* poInstance) { VisitCheckBoxInstance(poInstance); }

// The area's user data and actions come before its elements, which follow in index order.
void UniversalVisitor::VisitArea(Area* poArea) {
    VisitActionCaller(poArea);
    for (int i = 0; i < poArea->GetNbElement(); ++i) VisitChild(poArea->GetElement(i));
}

// What these four kinds add to an area is not walked; only the area's part is.
void UniversalVisitor::VisitPage(Page* poPage) { VisitArea(poPage); }
void UniversalVisitor::VisitButton(Button* poButton) { VisitArea(poButton); }
void UniversalVisitor::VisitCheckBox(CheckBox* poCheckBox) { VisitArea(poCheckBox); }
void UniversalVisitor::VisitCursor(Cursor* poCursor) { VisitArea(poCursor); }

// Keyframes are visited before the widget, so a visitor sees an element's states before the
// content they apply to.
void UniversalVisitor::VisitElement(Element* poElement) {
    VisitActionCaller(poElement);
    for (int i = 0; i < poElement->GetNbKeyframe(); ++i) VisitChild(poElement->GetKeyframe(i));
    VisitChild(poElement->GetWidget());
}

// Neighbours are not followed from here; elements are reached through their area.
void UniversalVisitor::VisitFocusable(Focusable* poFocusable) { VisitElement(poFocusable); }
void UniversalVisitor::VisitPageFocusable(PageFocusable* poFocusable) { VisitFocusable(poFocusable); }
void UniversalVisitor::VisitCheckable(Checkable* poCheckable) { VisitFocusable(poCheckable); }
void UniversalVisitor::VisitRadioable(Radioable* poRadioable) { VisitCheckable(poRadioable); }

// Unlike areas and elements, a keyframe has its state visited before its user data and actions.
void UniversalVisitor::VisitKeyframe(Keyframe* poKeyframe) {
    VisitChild(poKeyframe->GetState());
    VisitActionCaller(poKeyframe);
}

// Each state kind passes up its chain to VisitState: a text state goes through text base,
// rectangle and rotation, a scale state through position and rotation.
void UniversalVisitor::VisitRotationState(RotationState* poState) { VisitState(poState); }
void UniversalVisitor::VisitPosState(PosState* poState) { VisitRotationState(poState); }
void UniversalVisitor::VisitRectState(RectState* poState) { VisitRotationState(poState); }
void UniversalVisitor::VisitScaleState(ScaleState* poState) { VisitPosState(poState); }
void UniversalVisitor::VisitImageState(ImageState* poState) { VisitRectState(poState); }
void UniversalVisitor::VisitRectShapeState(RectShapeState* poState) { VisitRectState(poState); }
void UniversalVisitor::VisitTextBaseState(TextBaseState* poState) { VisitRectState(poState); }
void UniversalVisitor::VisitTextState(TextState* poState) { VisitTextBaseState(poState); }

void UniversalVisitor::VisitFont(Font* poFont) { VisitNamedObject(poFont); }
void UniversalVisitor::VisitPixmapFont(PixmapFont* poFont) { VisitFont(poFont); }
void UniversalVisitor::VisitFontFamily(FontFamily* poFamily) { VisitNamedObject(poFamily); }

void UniversalVisitor::VisitStringTable(StringTable* poTable) {
    for (int i = 0; i < poTable->GetNbStringResource(); ++i) VisitChild(poTable->GetStringResource(i));
}

void UniversalVisitor::VisitAction(Action* poAction) { VisitUserData(poAction); }

// Shared by areas, elements and keyframes, each passing itself as the caller.
void UniversalVisitor::VisitActionCaller(ActionCaller* poCaller) {
    VisitUserData(poCaller);
    // The executer is accepted without a node, so its actions appear on the stack directly above
    // their caller.
    if (ActionExecuter* poExecuter = poCaller->GetActionExecuter()) poExecuter->Accept(*this);
}

// Walks the action list itself, not the lists of each event, so an action used by two events is
// still visited once for its place in the list.
void UniversalVisitor::VisitActionExecuter(ActionExecuter* poExecuter) {
    for (unsigned int i = 0; i < poExecuter->GetNbActions(); ++i) VisitChild(poExecuter->GetAction(i));
}

// The executer kinds below add no children of their own and all come down to the plain action
// list.
void UniversalVisitor::VisitActionExecuterEvent(ActionExecuterEvent* poExecuter) { VisitActionExecuter(poExecuter); }
void UniversalVisitor::VisitActionExecuterInputable(ActionExecuterInputable* poExecuter) {
    VisitActionExecuterEvent(poExecuter);
}
void UniversalVisitor::VisitActionExecuterFocusable(ActionExecuterFocusable* poExecuter) {
    VisitActionExecuterInputable(poExecuter);
}
void UniversalVisitor::VisitActionExecuterPage(ActionExecuterPage* poExecuter) {
    VisitActionExecuterInputable(poExecuter);
}
void UniversalVisitor::VisitActionExecuterEditbox(ActionExecuterEditbox* poExecuter) {
    VisitActionExecuterFocusable(poExecuter);
}
void UniversalVisitor::VisitActionExecuterListbox(ActionExecuterListbox* poExecuter) {
    VisitActionExecuterFocusable(poExecuter);
}
void UniversalVisitor::VisitActionExecuterPageInstance(ActionExecuterPageInstance* poExecuter) {
    VisitActionExecuterFocusable(poExecuter);
}
void UniversalVisitor::VisitActionExecuterSlider(ActionExecuterSlider* poExecuter) {
    VisitActionExecuterFocusable(poExecuter);
}

void UniversalVisitor::VisitGenericObjectTable(GenericObjectTable* poTable) {
    for (unsigned int i = 0; i < poTable->GetNbGenericObjects(); ++i) VisitChild(poTable->GetGenericObject(i));
}

// The link is part of the object, so its address is not null and it is visited even when it names
// nothing.
void UniversalVisitor::VisitGenericObject(GenericObject* poObject) { VisitChild(&poObject->GetLink()); }

}  // namespace sorvo
