/*
 * Runs a fixed pool of fading squares and turns the active ones into billboard batches every
 * frame. The manager's Update first ages the records, then fills one batcher per type; Render only
 * flushes what was collected, so it has to follow Update within a frame. Init supplies the
 * batchers and the texture they share, and while a batcher is null both methods pass over it.
 * iStart claims an inactive record, and the record's own Update frees it again by clearing the
 * active flag when its time is up.
 */
#include "workout/ripples.h"

#include <cstdio>
#include <new>

#include "foundation/error.h"
#include "foundation/fastmath.h"
#include "render/display/displaycontext.h"
#include "render/effects/bbrenderer.h"
#include "render/effects/sfxvars.h"
#include "render/texture/manager/texmgr.h"

CFORipple CFORippleMgr::m_oRipplePool[CFORippleMgr::POOL_SIZE];
SceneGraphManager* CFORippleMgr::m_poScnGraphMgr = nullptr;
CBBRenderer* CFORippleMgr::m_poBBR[CFORippleMgr::NUM_TYPES] = {};
CTex* CFORippleMgr::m_oRippleTexs = nullptr;

namespace {

constexpr float kHalfPi = 1.5707963f;
constexpr float kOpacityBase = 2.5f;
constexpr int kSavedContexts = 4;
constexpr int kViewContext = 1;

}  // namespace

void CFORipple::Update(float fDeltaT) {
    m_fTime += fDeltaT;
    if (m_fTime >= m_fDuration) {
        m_fTime = m_fDuration;
        m_fOpacity = 0.0f;
        m_fProgress = 1.0f;
        m_bActive = false;
    } else {
        m_fProgress = m_fTime / m_fDuration;
        // With a bias of 0 the opacity starts at 2.5 * 0.5 = 1.25 and is about 1.25 * (1 - 0.707)
        // = 0.37 halfway through, so it falls fastest at the start.
        m_fOpacity = (kOpacityBase + m_fAlphaBias) * 0.5f * (1.0f - fSin(kHalfPi * m_fProgress));
    }
    m_fSize = fSin(kHalfPi * m_fProgress) * m_fMaxSize;
}

void CFORippleMgr::Init(SceneGraphManager* poGraph) {
    m_poScnGraphMgr = poGraph;
    for (CBBRenderer*& poBBR : m_poBBR) {
        // A batcher left from an earlier Init is kept and only initialised again. A failed
        // allocation leaves null in the slot.
        if (!poBBR) poBBR = new (std::nothrow) CBBRenderer;
        if (poBBR) poBBR->Init(MAX_BILLBOARDS, kSavedContexts, false);
    }
    char szName[64];
    std::snprintf(szName, sizeof szName, TEXTURE, 0);
    m_oRippleTexs = CTexMgr::poLoad(szName);
    if (m_oRippleTexs) {
        m_oRippleTexs->m_eMinFilter = E3D_MINF_LINEAR;
        m_oRippleTexs->m_eMagFilter = E3D_MAGF_LINEAR;
    } else {
        ERR_Notice("%s: the ripple texture is missing: ripples are not drawn", szName);
    }
}

void CFORippleMgr::Finish() {
    for (int i = NUM_TYPES - 1; i >= 0; --i) {
        delete m_poBBR[i];
        m_poBBR[i] = nullptr;
    }
    m_oRippleTexs = nullptr;
    m_poScnGraphMgr = nullptr;
    for (CFORipple& roRipple : m_oRipplePool) roRipple = CFORipple();
}

void CFORippleMgr::Update(float fDeltaT) {
    for (CFORipple& roRipple : m_oRipplePool)
        if (roRipple.m_bActive) roRipple.Update(fDeltaT);

    for (int i = 0; i < NUM_TYPES; ++i) {
        CBBRenderer* poBBR = m_poBBR[i];
        if (!poBBR) continue;
        // Reset comes before the early exit below, so it also runs for a type with no ripple to
        // show.
        poBBR->Reset();
        const int iType = i + 1;
        bool bAny = false;
        for (const CFORipple& roRipple : m_oRipplePool)
            bAny = bAny || (roRipple.m_bActive && roRipple.m_iType == iType && static_cast<int>(roRipple.m_fProgress) == 0);
        if (!bAny || !m_oRippleTexs) continue;
        poBBR->Begin(m_oRippleTexs, E3D_BM_ALPHA);
        for (CFORipple& roRipple : m_oRipplePool) {
            if (!roRipple.m_bActive || roRipple.m_iType != iType) continue;
            float afColour[4] = {roRipple.m_fRed, roRipple.m_fGreen, roRipple.m_fBlue, roRipple.m_fOpacity};
            MTH_CPoint3 oPos = roRipple.m_oPos;
            // Type 1 positions go through the view matrix here, so Render flushes them without
            // one. Type 2 positions stay in world space, and Render multiplies the view matrix in
            // instead.
            if (iType == 1) oSFXViewMat.MultVec3(roRipple.m_oPos, oPos);
            poBBR->AddBillboardS(SIDE_PER_SIZE * roRipple.m_fSize, afColour, oPos);
        }
        poBBR->End();
    }
}

void CFORippleMgr::Render() {
    if (m_poBBR[0]) {
        m_poBBR[0]->SetContext(kViewContext);
        m_poBBR[0]->Flush();
        m_poBBR[0]->RestoreContext(kViewContext);
    }
    if (m_poBBR[1]) {
        m_poBBR[1]->SetContext(kViewContext);
        if (gDC) gDC->MultMatrix(E3D_MM_MODELVIEW, oSFXViewMat);
        m_poBBR[1]->Flush();
        m_poBBR[1]->RestoreContext(kViewContext);
    }
}

int CFORippleMgr::iStart(int iType, float fDuration, float fAlphaBias, float fRed, float fGreen, float fBlue,
                         float fMaxSize, const MTH_CPoint3& roPos) {
    // Update divides by the duration. Written as a negated comparison, the test turns away NaN as
    // well as zero and negative values.
    if (iType < 1 || iType > NUM_TYPES || !(fDuration > 0.0f)) return -1;
    for (int i = 0; i < POOL_SIZE; ++i) {
        CFORipple& r = m_oRipplePool[i];
        if (r.m_bActive) continue;
        // Clears the time, progress and size of the record's previous use, so the new ripple
        // starts from zero.
        r = CFORipple();
        r.m_bActive = true;
        r.m_iType = iType;
        r.m_fDuration = fDuration;
        r.m_fAlphaBias = fAlphaBias;
        r.m_fRed = fRed;
        r.m_fGreen = fGreen;
        r.m_fBlue = fBlue;
        r.m_fMaxSize = fMaxSize;
        r.m_oPos = roPos;
        return i;
    }
    return -1;
}
