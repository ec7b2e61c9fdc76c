// Stand-in until the widgets are built.
#include "menu_engine/widgets/widget.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Widget, EngineObject);
SORVO_DEFINE_TYPE(AreaInstance, Widget);
SORVO_DEFINE_TYPE(ListBox, Widget);
SORVO_DEFINE_TYPE(TextBase, Widget);

IScrollable* CastToScrollable(Widget* poWidget) {
    if (ListBox* poList = cast<ListBox>(poWidget)) return poList;
    if (TextBase* poText = cast<TextBase>(poWidget)) return poText;
    return nullptr;
}

}  // namespace sorvo
