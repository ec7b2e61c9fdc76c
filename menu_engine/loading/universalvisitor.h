// A walk of everything a package (or an area, or the engine root) owns, keeping the path that
// led to the current object: each child is visited through InternalVisitObject, which pushes a
// node (the child and the property through which it was reached: NONE, or the link property of
// a widget's area link, or STRING_RESOURCE for a text reference), lets the child accept the
// walker and pops the node. The kinds forward to the operation of the kind above them through
// the visitor's own slot. An area link is visited as a link: the walk never enters the area it
// shows, so a package is walked once even when its areas show each other.
// A widget's links are walked only when they show an area; a text's and an area instance's text
// references are walked always (null object, STRING_RESOURCE), as are the package's font
// substitutions' fonts and user-data items holding a text reference.
#pragma once
#include "menu_engine/core/propertyset.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

class EngineObject;

class UniversalVisitor : public Visitor {
public:
    struct VisitNode {
        EngineObject* m_poObject;  // null for a text reference
        DetailedProperty m_oProperty;
    };

    UniversalVisitor() = default;

    void VisitEngineRoot(EngineRoot* poRoot) override;
    void VisitUserData(UserData* poUserData) override;
    void VisitPackage(Package* poPackage) override;
    void VisitText(Text* poText) override;
    void VisitListBox(ListBox* poListBox) override;
    void VisitEditBox(EditBox* poEditBox) override;
    void VisitSlider(Slider* poSlider) override;
    void VisitAreaInstance(AreaInstance* poInstance) override;
    void VisitAutonomousAreaInstance(AutonomousAreaInstance* poInstance) override;
    void VisitButtonInstance(ButtonInstance* poInstance) override;
    void VisitCheckBoxInstance(CheckBoxInstance* poInstance) override;
    void VisitRadioButtonInstance(RadioButtonInstance* poInstance) override;
    void VisitPageInstance(PageInstance* poInstance) override;
    void VisitArea(Area* poArea) override;
    void VisitPage(Page* poPage) override;
    void VisitButton(Button* poButton) override;
    void VisitCheckBox(CheckBox* poCheckBox) override;
    void VisitCursor(Cursor* poCursor) override;
    void VisitElement(Element* poElement) override;
    void VisitKeyframe(Keyframe* poKeyframe) override;
    void VisitRotationState(RotationState* poState) override;
    void VisitPosState(PosState* poState) override;
    void VisitScaleState(ScaleState* poState) override;
    void VisitRectState(RectState* poState) override;
    void VisitTextBaseState(TextBaseState* poState) override;
    void VisitTextState(TextState* poState) override;
    void VisitImageState(ImageState* poState) override;
    void VisitRectShapeState(RectShapeState* poState) override;
    void VisitFocusable(Focusable* poFocusable) override;
    void VisitPageFocusable(PageFocusable* poFocusable) override;
    void VisitCheckable(Checkable* poCheckable) override;
    void VisitRadioable(Radioable* poRadioable) override;
    void VisitFont(Font* poFont) override;
    void VisitPixmapFont(PixmapFont* poFont) override;
    void VisitFontFamily(FontFamily* poFamily) override;
    void VisitStringTable(StringTable* poTable) override;
    void VisitAction(Action* poAction) override;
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
    void VisitUserDataItem(UserDataItem* poItem) override;
    void VisitGenericObjectTable(GenericObjectTable* poTable) override;
    void VisitGenericObject(GenericObject* poObject) override;

    // Pushes (object, property), lets the object accept the walker, pops.
    virtual void InternalVisitObject(EngineObject* poObject, const DetailedProperty& roProperty);
    // Pushes (null, STRING_RESOURCE), visits the reference, pops.
    virtual void InternalVisitStringResource(StringResourceExternalId oReference);

    const Vector<VisitNode>& GetVisitStack() const { return m_oStack; }

private:
    void VisitChild(EngineObject* poObject);
    // The widget's link of the index through the property, when it shows an area.
    void VisitLink(Widget* poWidget, int iLink, genericproperty::Type eProperty);

    Vector<VisitNode> m_oStack;
    // The two properties most children are reached through, made once per walk.
    const DetailedProperty m_oNone{genericproperty::NONE};
    const DetailedProperty m_oStringResource{genericproperty::STRING_RESOURCE};
};

}  // namespace sorvo
