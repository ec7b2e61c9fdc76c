// The class factory: every engine object the engine makes comes from here, so that a platform can
// replace the classes that depend on it (texture, file reader) while the engine's own classes come
// from this base. Each Make returns null when the memory cannot be had; pooled classes take their
// objects from their pool while it is enabled, the others come from the engine heap.
//
// The type-directed operations walk a type record and its bases, nearest first, up to a root
// class and build the first class they know: a game class derived from Page is built as a page,
// one derived from ListBox as a list box. A type with no known class among its bases gives null.
#pragma once
#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/area.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/widget.h"

namespace sorvo {

class Action;
class ActionExecuter;
class ActionExecuterEditbox;
class ActionExecuterEvent;
class ActionExecuterFocusable;
class ActionExecuterInputable;
class ActionExecuterListbox;
class ActionExecuterPage;
class ActionExecuterPageInstance;
class ActionExecuterSlider;
class Area;
class AreaHandler;
class AreaInstance;
class AutonomousAreaInstance;
class Button;
class ButtonInstance;
class CheckBox;
class CheckBoxInstance;
class Checkable;
class Cursor;
class DrawHandler;
class EditBox;
class Element;
class EngineObjectGroup;
class ExternalFont;
class Focusable;
class Font;
class FontFamily;
class GenericObject;
class GenericObjectTable;
class Image;
class ImageState;
class Keyframe;
class ListBox;
class Material;
class Page;
class PageFocusable;
class PageHandler;
class PageInstance;
class PixmapFont;
class Placeholder;
class RadioButtonInstance;
class Radioable;
class RectShape;
class RectShapeState;
class RectState;
class ScaleState;
class Slider;
class State;
class StringResource;
class StringTable;
class Text;
class TextState;
class Texture;
class Widget;
class Window;

class Factory {
public:
    // Stores the factory (calls nothing on it).
    static void CreateSingleton(Factory* poFactory) { ms_singleton = poFactory; }
    static Factory* S() { return ms_singleton; }
    // Destroys the stored factory and clears the pointer.
    static void DeleteSingleton();

    Factory() = default;
    Factory(const Factory&) = delete;
    Factory& operator=(const Factory&) = delete;
    virtual ~Factory() = default;

    // The platform's classes.
    virtual Texture* MakeTexture() = 0;
    virtual FileReader* MakeFileReaderImplementation(FileCategory eCategory) = 0;

    // A state of the state type (State or below): image, text, shape, scale or rectangle state.
    virtual State* MakeState(const State::ObjectTypeInfo* poStateType);
    virtual FontFamily* MakeFontFamily();
    virtual StringTable* MakeStringTable();
    virtual StringResource* MakeStringResource();
    virtual GenericObjectTable* MakeGenericObjectTable();
    virtual GenericObject* MakeGenericObject();
    virtual EngineObjectGroup* MakeEngineObjectGroup();
    // The buffered reader around the platform's reader of the category.
    virtual FileReader* MakeFileReader(FileCategory eCategory);
    virtual FileName* MakeFileName(FileCategory eCategory);
    virtual ReadSerializer* MakeReadSerializer();
    virtual ReadSerializer* MakeInvertByteReadSerializer();
    virtual BinaryLoadVisitor* MakeBinaryLoadVisitor(Package* poPackage, const FileName* poBase);
    virtual Material* MakeMaterial();
    virtual Keyframe* MakeKeyframe(State* poState);
    virtual Package* MakePackage();
    virtual Area* MakeArea();
    virtual Button* MakeButton();
    virtual Cursor* MakeCursor();
    virtual Page* MakePage();
    virtual CheckBox* MakeCheckBox();
    // The element kinds, each given the widget it shows.
    virtual Element* MakeElement(Widget* poWidget);
    virtual Focusable* MakeFocusable(Widget* poWidget);
    virtual PageFocusable* MakePageFocusable(Widget* poWidget);
    virtual Checkable* MakeCheckable(Widget* poWidget);
    virtual Radioable* MakeRadioable(Widget* poWidget);
    virtual ImageState* MakeImageState();
    virtual TextState* MakeTextState();
    virtual RectShapeState* MakeRectShapeState();
    virtual ScaleState* MakeScaleState();
    virtual RectState* MakeRectState();
    virtual ActionExecuter* MakeActionExecuter();
    virtual ActionExecuterEvent* MakeActionExecuterEvent();
    virtual ActionExecuterInputable* MakeActionExecuterInputable();
    virtual ActionExecuterFocusable* MakeActionExecuterFocusable();
    virtual ActionExecuterPage* MakeActionExecuterPage();
    virtual ActionExecuterPageInstance* MakeActionExecuterPageInstance();
    virtual ActionExecuterListbox* MakeActionExecuterListbox();
    virtual ActionExecuterEditbox* MakeActionExecuterEditbox();
    virtual ActionExecuterSlider* MakeActionExecuterSlider();
    virtual AreaHandler* MakeAreaHandler();
    virtual DrawHandler* MakeDrawHandler();
    virtual PageHandler* MakePageHandler();
    virtual Image* MakeImage();
    virtual Text* MakeText();
    virtual RectShape* MakeRectShape();
    virtual Placeholder* MakePlaceholder();
    virtual ButtonInstance* MakeButtonInstance();
    virtual CheckBoxInstance* MakeCheckBoxInstance();
    virtual RadioButtonInstance* MakeRadioButtonInstance();
    virtual AreaInstance* MakeAreaInstance();
    virtual AutonomousAreaInstance* MakeAutonomousAreaInstance();
    virtual PageInstance* MakePageInstance();
    virtual ListBox* MakeListBox();
    virtual EditBox* MakeEditBox();
    virtual Slider* MakeSlider();
    virtual Window* MakeWindow();
    virtual PixmapFont* MakePixmapFont();
    // External fonts are not supported: always null.
    virtual ExternalFont* MakeExternalFont();

    // Type-directed: the widget of the nearest widget class of the type, with its current state.
    Widget* MakeWidget(const Widget::ObjectTypeInfo* poWidgetType);
    // The state a widget type uses, made through the virtual MakeState.
    State* MakeState(const Widget::ObjectTypeInfo* poWidgetType);
    // The element kind a widget type uses, with a new widget of that type.
    Element* MakeElement(const Widget::ObjectTypeInfo* poWidgetType);
    Area* MakeArea(const Area::ObjectTypeInfo* poAreaType);
    ActionExecuter* MakeActionExecuter(const ActionExecuter::ObjectTypeInfo* poExecuterType);
    Font* MakeFont(const Font::ObjectTypeInfo* poFontType);
    // A keyframe holding a new state of the kind the widget type uses.
    Keyframe* MakeKeyframe(const Widget::ObjectTypeInfo* poWidgetType);
    // The action server's action of the hashed name (an inert action for a name nobody
    // registered); null without an action server.
    Action* MakeAction(const Id& oId);

private:
    static Factory* ms_singleton;
};

}  // namespace sorvo
