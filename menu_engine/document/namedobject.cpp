#include "menu_engine/document/namedobject.h"

#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(NamedObject, EngineObject);

void NamedObject::Accept(Visitor& roVisitor) { roVisitor.VisitNamedObject(*this); }

void NamedObject::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitNamedObject(*this); }

void NamedObject::CopyFrom(const EngineObject* poOther) {
    EngineObject::CopyFrom(poOther);
    if (const NamedObject* poNamed = cast<NamedObject>(poOther)) m_oId = poNamed->m_oId;
}

}  // namespace sorvo
