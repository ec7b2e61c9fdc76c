#include "workout/campath.h"

#include <cstdio>
#include <cstring>

#include "foundation/error.h"
#include "foundation/pakfile.h"

namespace {

// Reads the eight curves for their key times; false when the file ends before they do. The
// duration is the greatest last-key time once each curve is moved to start at 0.
bool bReadDuration(CMFile* poFile, bool bHandles, float& fDuration) {
    fDuration = 0.0f;
    for (int iCurve = 0; iCurve < CCamSequence::NUM_CURVES; ++iCurve) {
        const int iKeys = static_cast<unsigned short>(poFile->sRead());
        float fFirst = 0.0f, fLast = 0.0f;
        for (int i = 0; i < iKeys && !poFile->bFailed(); ++i) {
            const float fTime = poFile->fRead();
            poFile->fRead();
            if (i == 0) fFirst = fTime;
            fLast = fTime;
            // Bézier handles of the key: in-handle unless first, out-handle unless last.
            if (bHandles) poFile->Seek(1, 8 * ((i > 0) + (i < iKeys - 1)));
        }
        poFile->sRead();
        if (poFile->bFailed()) return false;
        if (iKeys > 0 && fFirst > 0.0f) fLast -= fFirst;
        if (iKeys > 0 && fLast > fDuration) fDuration = fLast;
    }
    return true;
}

}  // namespace

bool CAnimCamera::bImportSequence(const char* szPath, CCamSequence* poSequence, float) {
    if (!poSequence || !szPath) return false;
    poSequence->Clear();
    CMFile* poFile = CPAKFileMgr::poLoad(szPath);
    if (!poFile) {
        warning_expanded(ERR_FILE, __LINE__, "Can't open '%s'\n", szPath);
        return false;
    }
    std::snprintf(poSequence->m_szName, sizeof poSequence->m_szName, "%s", szPath);
    char acMagic[4] = {0, 0, 0, 0};
    poFile->Seek(0, 0);
    poFile->pcRead(4, acMagic);
    const int iVersion = poFile->cRead();
    poFile->cRead();
    int iKind = CCamSequence::KIND_EMPTY;
    if (!poFile->bFailed() && !std::memcmp(acMagic, "ACAM", 4)) iKind = CCamSequence::KIND_ACAM;
    if (!poFile->bFailed() && !std::memcmp(acMagic, "ACAF", 4)) iKind = CCamSequence::KIND_ACAF;
    float fDuration = 0.0f;
    const bool bCurves = iKind != CCamSequence::KIND_EMPTY && iVersion == 1 &&
                         bReadDuration(poFile, iKind == CCamSequence::KIND_ACAM, fDuration);
    poFile->Close();
    if (iKind == CCamSequence::KIND_EMPTY || (iVersion == 1 && !bCurves)) {
        error_expanded(ERR_FILE, __LINE__, "Invalid CAM file '%s'\n", szPath);
        return false;
    }
    if (iVersion != 1) {
        error_expanded(ERR_FILE, __LINE__, "Unsupported version in '%s', version %d is required", szPath, 1);
        return false;
    }
    poSequence->m_iKind = iKind;
    poSequence->m_fDuration = fDuration;
    return true;
}

void CAnimCamera::Init() {
    m_poSequence = nullptr;
    m_fTime = 0.0f;
    m_bPaused = m_bStopWhenEasedOut = m_bLoop = false;
    m_fEaseInTime = m_fEaseOutTime = 2.5f;
    m_fEaseInElapsed = m_fEaseOutElapsed = -1.0f;
}

void CAnimCamera::Update(float fDeltaT) {
    if (m_fEaseInElapsed >= 0.0f) {
        if (m_fEaseInElapsed < m_fEaseInTime) {
            const float fScale = m_fEaseInElapsed / m_fEaseInTime;
            m_fEaseInElapsed += fDeltaT;
            fDeltaT *= fScale;
        } else {
            m_fEaseInElapsed = -1.0f;
        }
    }
    if (m_fEaseOutElapsed >= 0.0f) {
        if (m_fEaseOutElapsed < m_fEaseOutTime) {
            const float fScale = 1.0f - m_fEaseOutElapsed / m_fEaseOutTime;
            m_fEaseOutElapsed += fDeltaT;
            fDeltaT *= fScale;
        } else {
            if (m_bStopWhenEasedOut)
                m_poSequence = nullptr;
            else
                m_bPaused = true;
            m_fEaseOutElapsed = -1.0f;
        }
    }
    if (m_poSequence && !m_bPaused) {
        m_fTime += fDeltaT;
        if (m_fTime > m_poSequence->m_fDuration) m_fTime = m_bLoop ? 0.0f : m_poSequence->m_fDuration;
    }
}

void CAnimCamera::PlaySequence(CCamSequence* poSequence, bool bLoop) {
    m_poSequence = poSequence;
    m_bLoop = bLoop;
    m_fEaseOutElapsed = -1.0f;
    m_fEaseInElapsed = 0.0f;
    if (poSequence) m_fTime = 0.0f;
}

void CAnimCamera::StopSequence() {
    m_fEaseInElapsed = -1.0f;
    m_fEaseOutElapsed = 0.0f;
    m_bStopWhenEasedOut = true;
}

void CAnimCamera::PauseSequence(bool bPause) {
    if (bPause) {
        m_fEaseInElapsed = -1.0f;
        m_fEaseOutElapsed = 0.0f;
        m_bStopWhenEasedOut = false;
    } else {
        m_fEaseOutElapsed = -1.0f;
        m_fEaseInElapsed = 0.0f;
        m_bPaused = false;
    }
}
