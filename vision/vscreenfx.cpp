// Stand-in until the reward effects are built.
#include "vision/vscreenfx.h"

float CVirtualScreenFX::m_fCurrentStreakLevel = 0.0f;
float CVirtualScreenFX::m_fLastStreakLevel = 0.0f;
bool CVirtualScreenFX::m_bError = false;

void CVirtualScreenFX::SetCurrentStreakLevel(float fLevel) {
    m_fLastStreakLevel = m_fCurrentStreakLevel;
    m_fCurrentStreakLevel = fLevel;
}
