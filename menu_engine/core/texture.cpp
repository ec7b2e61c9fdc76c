#include "menu_engine/core/texture.h"

#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Texture, EngineObject);

void Texture::Accept(Visitor& roVisitor) { roVisitor.VisitTexture(*this); }

void Texture::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitTexture(*this); }

}  // namespace sorvo
