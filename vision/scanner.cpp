#include "vision/scanner.h"

int CScanner::m_eState = 1;
float CScanner::m_fStateTimer = 0.0f;
int CScanner::m_iNewFrames = 0;

void CScanner::Init() {
    m_eState = 1;
    m_fStateTimer = 0.0f;
    m_iNewFrames = 0;
}

void CScanner::Update(bool bNewFrame, float fDeltaT) {
    if (bNewFrame) ++m_iNewFrames;
    m_fStateTimer += fDeltaT;
}
