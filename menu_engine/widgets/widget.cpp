// Stand-in until the widgets are built.
#include "menu_engine/widgets/widget.h"

#include "menu_engine/states/state.h"

namespace sorvo {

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
SORVO_DEFINE_TYPE(ButtonInstance, AreaInstance);
SORVO_DEFINE_TYPE(CheckBoxInstance, ButtonInstance);
SORVO_DEFINE_TYPE(RadioButtonInstance, CheckBoxInstance);
SORVO_DEFINE_TYPE(AutonomousAreaInstance, AreaInstance);
SORVO_DEFINE_TYPE(PageInstance, AreaInstance);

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

Widget::~Widget() { delete m_poCurrentState; }

void Widget::SetCurrentState(State* poState) {
    if (poState == m_poCurrentState) return;
    delete m_poCurrentState;
    m_poCurrentState = poState;
    if (poState) poState->SetParent(this);
}

IScrollable* CastToScrollable(Widget* poWidget) {
    if (ListBox* poList = cast<ListBox>(poWidget)) return poList;
    if (TextBase* poText = cast<TextBase>(poWidget)) return poText;
    return nullptr;
}

}  // namespace sorvo
