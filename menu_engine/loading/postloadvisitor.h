// The two passes over a package once it is in the engine root: the first initialises every
// action, the second raises event 0 (post loading) on every action caller, so that every action
// is initialised before any caller's event 0, which reaches each area before its elements and
// each element before its keyframes.
#pragma once
#include "menu_engine/loading/universalvisitor.h"

namespace sorvo {

class PostLoadVisitor : public UniversalVisitor {
public:
    explicit PostLoadVisitor(bool bFirstPass) : m_bFirstPass(bFirstPass) {}
    bool IsFirstPass() const { return m_bFirstPass; }

    void VisitArea(Area* poArea) override { UniversalVisitor::VisitArea(poArea); }
    void VisitActionCaller(ActionCaller* poCaller) override;
    void VisitAction(Action* poAction) override;

private:
    bool m_bFirstPass;
};

}  // namespace sorvo
