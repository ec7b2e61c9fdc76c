#include "menu_engine/widgets/image.h"

#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Image, Widget);
SORVO_DEFINE_CENSUS_POOL(Image);
SORVO_DEFINE_ACCEPT(Image)

void Image::CopyFrom(const EngineObject* poOther) {
    Widget::CopyFrom(poOther);
    const Image* poImage = cast<Image>(poOther);
    if (!poImage || poImage == this) return;
    m_poMaterial = poImage->m_poMaterial;
    m_cBlendingMode = poImage->m_cBlendingMode;
    m_bAlphaBlendFirst = poImage->m_bAlphaBlendFirst;
    m_ucAddressingU = poImage->m_ucAddressingU;
    m_ucAddressingV = poImage->m_ucAddressingV;
}

}  // namespace sorvo
