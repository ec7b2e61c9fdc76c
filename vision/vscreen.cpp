// Stand-in until the virtual screen is built.
#include "vision/vscreen.h"

bool CGVirtualScreen::m_bShown = false;
int CGVirtualScreen::m_iBurnInSweeps = 0;
int CGVirtualScreen::m_iMsgState = 0;

void CGVirtualScreen::Init() {
    m_bShown = false;
    m_iBurnInSweeps = 0;
    m_iMsgState = 0;
}
