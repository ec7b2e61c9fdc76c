/*
 * Registers the handler classes with the type system and routes each kind to its own visitor
 * method. Accept is virtual, so a visitor holding only a base reference still reaches the method
 * of the object's actual kind.
 */
#include "menu_engine/document/handler.h"

#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Handler, EngineObject);
SORVO_DEFINE_TYPE(AreaHandler, Handler);
SORVO_DEFINE_TYPE(PageHandler, AreaHandler);
SORVO_DEFINE_TYPE(DrawHandler, Handler);
SORVO_DEFINE_TYPE(EventHandler, Handler);
SORVO_DEFINE_TYPE(TextScrollerDrawHandler, DrawHandler);
SORVO_DEFINE_TYPE(TextScrollerEventHandler, EventHandler);
SORVO_DEFINE_TYPE(TextScrollerPageHandler, PageHandler);

void AreaHandler::Accept(Visitor& roVisitor) { roVisitor.VisitAreaHandler(this); }
void AreaHandler::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitAreaHandler(this); }
// Without this override a page handler would inherit AreaHandler's Accept and be visited as a
// plain area handler.
void PageHandler::Accept(Visitor& roVisitor) { roVisitor.VisitPageHandler(this); }
void PageHandler::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitPageHandler(this); }
void DrawHandler::Accept(Visitor& roVisitor) { roVisitor.VisitDrawHandler(this); }
void DrawHandler::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitDrawHandler(this); }
void EventHandler::Accept(Visitor& roVisitor) { roVisitor.VisitEventHandler(this); }
void EventHandler::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitEventHandler(this); }

}  // namespace sorvo
