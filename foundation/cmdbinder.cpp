// Stand-in until command bindings are built.
#include "foundation/cmdbinder.h"

#include <strings.h>

#include <cstdio>

IPT_CommandBinder goCmdBinder;

bool IPT_CommandBinder::bJustPressed(const char* szCommand) const {
    if (!szCommand) return false;
    for (int i = 0; i < m_iPressed; ++i)
        if (strcasecmp(m_aszPressed[i], szCommand) == 0) return true;
    return false;
}

void IPT_CommandBinder::HostPress(const char* szCommand) {
    if (!szCommand || m_iPressed >= MAX_PRESSED) return;
    std::snprintf(m_aszPressed[m_iPressed++], NAME_SIZE, "%s", szCommand);
}
