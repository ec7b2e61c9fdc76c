// Stand-in until the heads-up display is built.
#include "workout/hud3d.h"

bool CHud3D::m_bHidden = true;
bool CHud3D::m_bCoolDownMode = false;
float CHud3D::m_fRemainingTime = 900.0f;

void CHud3D::Init() {
    m_bHidden = true;
    m_bCoolDownMode = false;
    m_fRemainingTime = 900.0f;
}

void CHud3D::AdvanceWorkout(float fDeltaTime) {
    m_fRemainingTime -= fDeltaTime;
    if (m_fRemainingTime < 0.0f) m_fRemainingTime = 0.0f;
}
