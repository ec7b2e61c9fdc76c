/*
 * Makes the engine's objects, either by a plain maker for one class or by a type record that picks
 * the class. The makers that take a record walk from it towards its bases and use the nearest type
 * they have an entry for, then go through the plain makers to build the object. They build on each
 * other: an element is made with its widget, a widget with its current state, and a keyframe with
 * a state chosen by widget type. Results are raw pointers handed to the caller, and null means
 * that nothing was made.
 */
#include "menu_engine/core/factory.h"

#include "menu_engine/core/objecttypeiterator.h"
#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/genericobject.h"
#include "menu_engine/document/handler.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/stringtable.h"

namespace sorvo {

// Null until a factory is stored here, and null again after DeleteSingleton.
Factory* Factory::ms_singleton = nullptr;

// Deleting a null pointer does nothing, so a call without a factory is harmless. The pointer is
// cleared afterwards, so a second call cannot delete the same object twice.
void Factory::DeleteSingleton() {
    delete ms_singleton;
    ms_singleton = nullptr;
}

namespace {

// The first record from the type towards its bases, nearest first and no higher than the root,
// for which the action makes something; null when none does.
template <class Result, class Action>
Result* WalkToNearest(const BaseObject::ObjectTypeInfo* poRoot, const BaseObject::ObjectTypeInfo* poType,
                      Action action) {
    // Starts at the type itself, so an entry for the exact type wins over one for a base. A type
    // without its own entry falls back step by step: a class derived from Text that is not listed
    // is unknown on the first step and handled as Text once the walk gets there.
    for (ObjectTypeIterator it(poRoot, poType, ObjectTypeIterator::TOWARDS_BASE); !it.IsEndOfList(); ++it) {
        // Reset for each step. The flag keeps "no entry for this type" apart from "entry found,
        // but the result is null"; without it a maker that returns null would send the walk on to
        // a base and give an object of the wrong class.
        bool bKnown = false;
        Result* poMade = action(*it, bKnown);
        // A known type ends the walk even when poMade is null.
        if (bKnown) return poMade;
    }
    return nullptr;
}

// Puts the widget into a freshly made element. When the element is null the widget is left
// untouched, so the caller still has it and must dispose of it.
template <class E>
E* WithWidget(E* poElement, Widget* poWidget) {
    if (poElement) poElement->SetWidget(poWidget);
    return poElement;
}

}  // namespace

FontFamily* Factory::MakeFontFamily() { return new FontFamily; }
StringTable* Factory::MakeStringTable() { return new StringTable; }
StringResource* Factory::MakeStringResource() { return new StringResource; }
GenericObjectTable* Factory::MakeGenericObjectTable() { return new GenericObjectTable; }
GenericObject* Factory::MakeGenericObject() { return new GenericObject; }
EngineObjectGroup* Factory::MakeEngineObjectGroup() { return new EngineObjectGroup; }
FileReader* Factory::MakeFileReader(FileCategory eCategory) {
    FileReader* poImplementation = MakeFileReaderImplementation(eCategory);
    // The buffered reader wraps the implementation that the factory's subclass chose for the
    // category. If no wrapper comes back, nothing else holds the implementation, so it is deleted
    // here.
    FileReader* poReader = new FileReaderBuffered(poImplementation);
    if (!poReader) delete poImplementation;
    return poReader;
}
// The category plays no part in the choice of class here; every category gets the same kind of
// name.
FileName* Factory::MakeFileName(FileCategory) { return new FileNameStd; }
ReadSerializer* Factory::MakeReadSerializer() { return new BinaryReadSerializer; }
ReadSerializer* Factory::MakeInvertByteReadSerializer() { return new BinaryInvertReadSerializer; }
// The general package reader; FactoryCorvane overrides this to return the reader that works on its
// own texture pool.
BinaryLoadVisitor* Factory::MakeBinaryLoadVisitor(Package* poPackage, const FileName* poBase) {
    return new BinaryLoadVisitor(poPackage, poBase);
}
Material* Factory::MakeMaterial() { return new Material; }
Keyframe* Factory::MakeKeyframe(State* poState) { return new Keyframe(poState); }
Package* Factory::MakePackage() { return new Package; }
Area* Factory::MakeArea() { return new Area; }
Button* Factory::MakeButton() { return new Button; }
Cursor* Factory::MakeCursor() { return new Cursor; }
Page* Factory::MakePage() { return new Page; }
CheckBox* Factory::MakeCheckBox() { return new CheckBox; }
// The five makers from here to MakeRadioable differ just in the element class; WithWidget does the
// joining and passes a null element through.
Element* Factory::MakeElement(Widget* poWidget) { return WithWidget(new Element, poWidget); }
Focusable* Factory::MakeFocusable(Widget* poWidget) { return WithWidget(new Focusable, poWidget); }
PageFocusable* Factory::MakePageFocusable(Widget* poWidget) { return WithWidget(new PageFocusable, poWidget); }
Checkable* Factory::MakeCheckable(Widget* poWidget) { return WithWidget(new Checkable, poWidget); }
Radioable* Factory::MakeRadioable(Widget* poWidget) { return WithWidget(new Radioable, poWidget); }
ImageState* Factory::MakeImageState() { return new ImageState; }
TextState* Factory::MakeTextState() { return new TextState; }
RectShapeState* Factory::MakeRectShapeState() { return new RectShapeState; }
ScaleState* Factory::MakeScaleState() { return new ScaleState; }
RectState* Factory::MakeRectState() { return new RectState; }
ActionExecuter* Factory::MakeActionExecuter() { return new ActionExecuter; }
ActionExecuterEvent* Factory::MakeActionExecuterEvent() { return new ActionExecuterEvent; }
ActionExecuterInputable* Factory::MakeActionExecuterInputable() { return new ActionExecuterInputable; }
ActionExecuterFocusable* Factory::MakeActionExecuterFocusable() { return new ActionExecuterFocusable; }
ActionExecuterPage* Factory::MakeActionExecuterPage() { return new ActionExecuterPage; }
ActionExecuterPageInstance* Factory::MakeActionExecuterPageInstance() { return new ActionExecuterPageInstance; }
ActionExecuterListbox* Factory::MakeActionExecuterListbox() { return new ActionExecuterListbox; }
ActionExecuterEditbox* Factory::MakeActionExecuterEditbox() { return new ActionExecuterEditbox; }
ActionExecuterSlider* Factory::MakeActionExecuterSlider() { return new ActionExecuterSlider; }
AreaHandler* Factory::MakeAreaHandler() { return new AreaHandler(true); }
DrawHandler* Factory::MakeDrawHandler() { return new DrawHandler(true); }
PageHandler* Factory::MakePageHandler() { return new PageHandler(true); }
Image* Factory::MakeImage() { return new Image; }
Text* Factory::MakeText() { return new Text; }
RectShape* Factory::MakeRectShape() { return new RectShape; }
Placeholder* Factory::MakePlaceholder() { return new Placeholder; }
ButtonInstance* Factory::MakeButtonInstance() { return new ButtonInstance; }
CheckBoxInstance* Factory::MakeCheckBoxInstance() { return new CheckBoxInstance; }
RadioButtonInstance* Factory::MakeRadioButtonInstance() { return new RadioButtonInstance; }
AreaInstance* Factory::MakeAreaInstance() { return new AreaInstance; }
AutonomousAreaInstance* Factory::MakeAutonomousAreaInstance() { return new AutonomousAreaInstance; }
PageInstance* Factory::MakePageInstance() { return new PageInstance; }
ListBox* Factory::MakeListBox() { return new ListBox(false, true, false); }
EditBox* Factory::MakeEditBox() { return new EditBox; }
Slider* Factory::MakeSlider() { return new Slider; }
Window* Factory::MakeWindow() { return new Window; }
PixmapFont* Factory::MakePixmapFont() { return new PixmapFont; }
// Makes no external font. In MakeFont this still counts as a known type, so the walk stops and the
// answer is null, not a font made for one of its bases.
ExternalFont* Factory::MakeExternalFont() { return nullptr; }

// Takes a state's record; the overload further down takes a widget's record and ends up here.
// State itself has no entry, so asking for it gives null.
State* Factory::MakeState(const State::ObjectTypeInfo* poStateType) {
    return WalkToNearest<State>(State::Type, poStateType, [this](const BaseObject::ObjectTypeInfo* t, bool& known) -> State* {
        // Set before the tests and cleared after them, so each return in between counts as known
        // and a new entry needs one line. The tests compare for the exact record, so their order
        // does not matter; the walk alone decides which type is nearest. The other walks below
        // work the same way.
        known = true;
        if (t == ImageState::Type) return MakeImageState();
        if (t == TextState::Type) return MakeTextState();
        if (t == RectShapeState::Type) return MakeRectShapeState();
        if (t == ScaleState::Type) return MakeScaleState();
        if (t == RectState::Type) return MakeRectState();
        known = false;
        return nullptr;
    });
}

// The same fourteen widget types have entries here, in the widget overload of MakeState and in the
// type overload of MakeElement. A new widget type needs a line in all three: one left out of a
// list is treated there as its nearest listed base, which can pair it with that base's state or
// element.
Widget* Factory::MakeWidget(const Widget::ObjectTypeInfo* poWidgetType) {
    Widget* poWidget =
        WalkToNearest<Widget>(Widget::Type, poWidgetType, [this](const BaseObject::ObjectTypeInfo* t, bool& known) -> Widget* {
            known = true;
            if (t == Image::Type) return MakeImage();
            if (t == Text::Type) return MakeText();
            if (t == RectShape::Type) return MakeRectShape();
            if (t == Placeholder::Type) return MakePlaceholder();
            if (t == ButtonInstance::Type) return MakeButtonInstance();
            if (t == CheckBoxInstance::Type) return MakeCheckBoxInstance();
            if (t == RadioButtonInstance::Type) return MakeRadioButtonInstance();
            if (t == AreaInstance::Type) return MakeAreaInstance();
            if (t == AutonomousAreaInstance::Type) return MakeAutonomousAreaInstance();
            if (t == PageInstance::Type) return MakePageInstance();
            if (t == ListBox::Type) return MakeListBox();
            if (t == EditBox::Type) return MakeEditBox();
            if (t == Slider::Type) return MakeSlider();
            if (t == Window::Type) return MakeWindow();
            known = false;
            return nullptr;
        });
    // The state is chosen from the type that was asked for, by a walk of its own. It stops at the
    // same type as the widget's walk because both lists name the same types.
    if (poWidget) poWidget->SetCurrentState(MakeState(poWidgetType));
    return poWidget;
}

// Works in two steps: the walk turns the widget type into a state type, and the state overload
// then makes the object. A Slider, for example, gives ScaleState::Type, which gives a ScaleState.
State* Factory::MakeState(const Widget::ObjectTypeInfo* poWidgetType) {
    // The walk's result here is a record and not a new object, so there is nothing to free if the
    // type is unknown.
    const State::ObjectTypeInfo* poStateType = WalkToNearest<const State::ObjectTypeInfo>(
        Widget::Type, poWidgetType, [](const BaseObject::ObjectTypeInfo* t, bool& known) -> const State::ObjectTypeInfo* {
            known = true;
            if (t == Image::Type) return ImageState::Type;
            if (t == Text::Type) return TextState::Type;
            if (t == RectShape::Type) return RectShapeState::Type;
            // Widgets that show an area and the interactive ones share ScaleState; they have no
            // state class of their own in this table.
            if (t == AreaInstance::Type || t == AutonomousAreaInstance::Type || t == ButtonInstance::Type ||
                t == PageInstance::Type || t == CheckBoxInstance::Type || t == EditBox::Type || t == ListBox::Type ||
                t == RadioButtonInstance::Type || t == Slider::Type)
                return ScaleState::Type;
            if (t == Placeholder::Type || t == Window::Type) return RectState::Type;
            known = false;
            return nullptr;
        });
    // Tests for null first, so a widget type without an entry never reaches the second walk.
    return poStateType ? MakeState(poStateType) : nullptr;
}

Element* Factory::MakeElement(const Widget::ObjectTypeInfo* poWidgetType) {
    enum Kind { ELEMENT, FOCUSABLE, PAGE_FOCUSABLE, CHECKABLE, RADIOABLE };
    // WalkToNearest returns a pointer, so each kind needs an address; static storage keeps it
    // valid after the walk and lets the lambda use the array without a capture. The array must
    // stay in the order of the enum, since it is indexed by it: CHECKABLE is 3 and aeKinds[3]
    // holds CHECKABLE.
    static const Kind aeKinds[] = {ELEMENT, FOCUSABLE, PAGE_FOCUSABLE, CHECKABLE, RADIOABLE};
    const Kind* peKind = WalkToNearest<const Kind>(
        Widget::Type, poWidgetType, [](const BaseObject::ObjectTypeInfo* t, bool& known) -> const Kind* {
            known = true;
            if (t == Image::Type || t == Text::Type || t == AreaInstance::Type || t == AutonomousAreaInstance::Type ||
                t == RectShape::Type || t == Placeholder::Type || t == Window::Type)
                return &aeKinds[ELEMENT];
            if (t == ButtonInstance::Type || t == ListBox::Type || t == EditBox::Type || t == Slider::Type)
                return &aeKinds[FOCUSABLE];
            if (t == PageInstance::Type) return &aeKinds[PAGE_FOCUSABLE];
            if (t == CheckBoxInstance::Type) return &aeKinds[CHECKABLE];
            if (t == RadioButtonInstance::Type) return &aeKinds[RADIOABLE];
            known = false;
            return nullptr;
        });
    // Comes before MakeWidget, so an unknown type leaves nothing behind to clean up.
    if (!peKind) return nullptr;
    // Uses the type that was asked for, not the one the walk stopped at; the widget brings its
    // current state with it.
    Widget* poWidget = MakeWidget(poWidgetType);
    Element* poElement = nullptr;
    // The calls go to the makers that take a widget, not back to this overload.
    switch (*peKind) {
        case ELEMENT: poElement = MakeElement(poWidget); break;
        case FOCUSABLE: poElement = MakeFocusable(poWidget); break;
        case PAGE_FOCUSABLE: poElement = MakePageFocusable(poWidget); break;
        case CHECKABLE: poElement = MakeCheckable(poWidget); break;
        case RADIOABLE: poElement = MakeRadioable(poWidget); break;
    }
    // Without an element nobody holds the widget, so it is deleted here. Once an element exists,
    // the widget was passed to it and must not be touched.
    if (!poElement) delete poWidget;
    return poElement;
}

// Area has an entry itself, so an unlisted type derived from it ends as a plain Area if no nearer
// base is listed.
Area* Factory::MakeArea(const Area::ObjectTypeInfo* poAreaType) {
    return WalkToNearest<Area>(Area::Type, poAreaType, [this](const BaseObject::ObjectTypeInfo* t, bool& known) -> Area* {
        known = true;
        if (t == Area::Type) return MakeArea();
        if (t == Button::Type) return MakeButton();
        if (t == Cursor::Type) return MakeCursor();
        if (t == Page::Type) return MakePage();
        if (t == CheckBox::Type) return MakeCheckBox();
        known = false;
        return nullptr;
    });
}

// ActionExecuter, the root of this walk, is listed too, so an unlisted executer type falls back to
// its nearest listed base and at the latest to the plain executer.
ActionExecuter* Factory::MakeActionExecuter(const ActionExecuter::ObjectTypeInfo* poExecuterType) {
    return WalkToNearest<ActionExecuter>(
        ActionExecuter::Type, poExecuterType, [this](const BaseObject::ObjectTypeInfo* t, bool& known) -> ActionExecuter* {
            known = true;
            if (t == ActionExecuter::Type) return MakeActionExecuter();
            if (t == ActionExecuterEvent::Type) return MakeActionExecuterEvent();
            if (t == ActionExecuterInputable::Type) return MakeActionExecuterInputable();
            if (t == ActionExecuterFocusable::Type) return MakeActionExecuterFocusable();
            if (t == ActionExecuterPage::Type) return MakeActionExecuterPage();
            if (t == ActionExecuterPageInstance::Type) return MakeActionExecuterPageInstance();
            if (t == ActionExecuterListbox::Type) return MakeActionExecuterListbox();
            if (t == ActionExecuterEditbox::Type) return MakeActionExecuterEditbox();
            if (t == ActionExecuterSlider::Type) return MakeActionExecuterSlider();
            known = false;
            return nullptr;
        });
}

// Font itself has no entry, so there is no general fallback: a type that meets neither PixmapFont
// nor ExternalFont on its way up gives null.
Font* Factory::MakeFont(const Font::ObjectTypeInfo* poFontType) {
    return WalkToNearest<Font>(Font::Type, poFontType, [this](const BaseObject::ObjectTypeInfo* t, bool& known) -> Font* {
        known = true;
        if (t == PixmapFont::Type) return MakePixmapFont();
        if (t == ExternalFont::Type) return MakeExternalFont();
        known = false;
        return nullptr;
    });
}

// The state is made first because the keyframe takes it in its constructor. A widget type without
// an entry gives a null state, and the keyframe is then made with that. If no keyframe comes back,
// the state is deleted here, as nothing else refers to it.
Keyframe* Factory::MakeKeyframe(const Widget::ObjectTypeInfo* poWidgetType) {
    State* poState = MakeState(poWidgetType);
    Keyframe* poKeyframe = MakeKeyframe(poState);
    if (!poKeyframe) delete poState;
    return poKeyframe;
}

// Actions are chosen by class id through the action server, not by a walk over type records, so a
// new action class needs no line here. The server is looked up on each call, and while there is
// none the answer is null.
Action* Factory::MakeAction(const Id& oId) {
    const ActionServer* poServer = ActionServer::S();
    return poServer ? poServer->MakeAction(oId) : nullptr;
}

}  // namespace sorvo
