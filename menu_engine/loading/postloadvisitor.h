// The two passes over a package after it is read: the first initialises every action, the second
// raises the post-loading event on every action caller.
// Stand-in until the post-load passes are built: the package is visited and nothing is done.
#pragma once
#include "menu_engine/loading/visitor.h"

namespace sorvo {

class PostLoadVisitor : public Visitor {
public:
    explicit PostLoadVisitor(bool bFirstPass) : m_bFirstPass(bFirstPass) {}
    bool IsFirstPass() const { return m_bFirstPass; }

private:
    bool m_bFirstPass;
};

}  // namespace sorvo
