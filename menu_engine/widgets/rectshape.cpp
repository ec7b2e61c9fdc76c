#include "menu_engine/widgets/rectshape.h"

#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(RectShape, Widget);
SORVO_DEFINE_CENSUS_POOL(RectShape);
SORVO_DEFINE_ACCEPT(RectShape)

void RectShape::CopyFrom(const EngineObject* poOther) {
    Widget::CopyFrom(poOther);
    const RectShape* poShape = cast<RectShape>(poOther);
    if (!poShape || poShape == this) return;
    m_ucFlags = poShape->m_ucFlags;
    m_cBlendingMode = poShape->m_cBlendingMode;
}

}  // namespace sorvo
