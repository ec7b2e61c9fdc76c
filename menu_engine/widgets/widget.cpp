// Stand-in until the widgets are built.
#include "menu_engine/widgets/widget.h"

#include "menu_engine/loading/visitor.h"
#include "menu_engine/states/state.h"

namespace sorvo {

// Sets up the type data of the widget classes and holds the little behaviour they share. The macro
// lists tie each class to its parent, its pool and its visitor entry, and cast relies on these
// parent links to recognise derived kinds. A widget owns its current state, and the property set
// reaches that state through a callback.
SORVO_DEFINE_TYPE(Widget, EngineObject);
SORVO_DEFINE_TYPE(AreaInstance, Widget);
SORVO_DEFINE_TYPE(ListBox, Widget);
SORVO_DEFINE_TYPE(TextBase, Widget);
SORVO_DEFINE_TYPE(Image, Widget);
SORVO_DEFINE_TYPE(Text, TextBase);
SORVO_DEFINE_TYPE(RectShape, Widget);
SORVO_DEFINE_TYPE(Placeholder, Widget);
SORVO_DEFINE_TYPE(Window, Widget);
SORVO_DEFINE_TYPE(EditBox, TextBase);
SORVO_DEFINE_TYPE(Slider, Widget);
SORVO_DEFINE_TYPE(ButtonInstance, AutonomousAreaInstance);
SORVO_DEFINE_TYPE(CheckBoxInstance, ButtonInstance);
SORVO_DEFINE_TYPE(RadioButtonInstance, CheckBoxInstance);
SORVO_DEFINE_TYPE(AutonomousAreaInstance, AreaInstance);
SORVO_DEFINE_TYPE(PageInstance, AreaInstance);

// Widget itself has no entry here, though it appears in the type and accept lists.
SORVO_DEFINE_CENSUS_POOL(AreaInstance);
SORVO_DEFINE_CENSUS_POOL(ListBox);
SORVO_DEFINE_CENSUS_POOL(TextBase);
SORVO_DEFINE_CENSUS_POOL(Image);
SORVO_DEFINE_CENSUS_POOL(Text);
SORVO_DEFINE_CENSUS_POOL(RectShape);
SORVO_DEFINE_CENSUS_POOL(Placeholder);
SORVO_DEFINE_CENSUS_POOL(Window);
SORVO_DEFINE_CENSUS_POOL(EditBox);
SORVO_DEFINE_CENSUS_POOL(Slider);
SORVO_DEFINE_CENSUS_POOL(ButtonInstance);
SORVO_DEFINE_CENSUS_POOL(CheckBoxInstance);
SORVO_DEFINE_CENSUS_POOL(RadioButtonInstance);
SORVO_DEFINE_CENSUS_POOL(AutonomousAreaInstance);
SORVO_DEFINE_CENSUS_POOL(PageInstance);

SORVO_DEFINE_ACCEPT(Widget)
SORVO_DEFINE_ACCEPT(AreaInstance)
SORVO_DEFINE_ACCEPT(ListBox)
SORVO_DEFINE_ACCEPT(TextBase)
SORVO_DEFINE_ACCEPT(Image)
SORVO_DEFINE_ACCEPT(Text)
SORVO_DEFINE_ACCEPT(RectShape)
SORVO_DEFINE_ACCEPT(Placeholder)
SORVO_DEFINE_ACCEPT(Window)
SORVO_DEFINE_ACCEPT(EditBox)
SORVO_DEFINE_ACCEPT(Slider)
SORVO_DEFINE_ACCEPT(ButtonInstance)
SORVO_DEFINE_ACCEPT(CheckBoxInstance)
SORVO_DEFINE_ACCEPT(RadioButtonInstance)
SORVO_DEFINE_ACCEPT(AutonomousAreaInstance)
SORVO_DEFINE_ACCEPT(PageInstance)

namespace {

EngineObject* CurrentStateOfWidget(const EngineObject* poObject) {
    // The cast is unchecked, so the property set must be used with widgets only.
    return static_cast<const Widget*>(poObject)->GetCurrentState();
}

}  // namespace

// Holds just the NONE entry, as standard C++ allows no array of length zero.
const TypedProperty<Widget> Widget::ms_propertiesArray[] = {{genericproperty::NONE}};
MapPropertySet Widget::ms_propertiesSet(Widget::ms_propertiesArray, SORVO_COUNT_OF(Widget::ms_propertiesArray),
                                        &CurrentStateOfWidget);

// The widget owns its state; deleting null does nothing.
Widget::~Widget() { delete m_poCurrentState; }

void Widget::SetCurrentState(State* poState) {
    // Setting the same state again must stop here, or the widget would delete the state and keep
    // pointing at it.
    if (poState == m_poCurrentState) return;
    delete m_poCurrentState;
    m_poCurrentState = poState;
    // Null clears the state, so there may be no parent to set.
    if (poState) poState->SetParent(this);
}

IScrollable* CastToScrollable(Widget* poWidget) {
    // Going through the concrete class lets the compiler convert the pointer to IScrollable
    // correctly. Text and EditBox are covered by TextBase; other kinds give null.
    if (ListBox* poList = cast<ListBox>(poWidget)) return poList;
    if (TextBase* poText = cast<TextBase>(poWidget)) return poText;
    return nullptr;
}

}  // namespace sorvo
