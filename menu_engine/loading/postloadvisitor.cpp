/*
 * A single flag selects the pass, and both visits do their own work before they hand the object on
 * to the base walk.
 */
#include "menu_engine/loading/postloadvisitor.h"

#include "menu_engine/document/action.h"

namespace sorvo {

void PostLoadVisitor::VisitActionCaller(ActionCaller* poCaller) {
    if (!m_bFirstPass) poCaller->ExecuteEventActions(0, nullptr);
    UniversalVisitor::VisitActionCaller(poCaller);
}

void PostLoadVisitor::VisitAction(Action* poAction) {
    if (m_bFirstPass) poAction->Initialize();
    UniversalVisitor::VisitAction(poAction);
}

}  // namespace sorvo
