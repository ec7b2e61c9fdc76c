/*
 * Keeps one flag per kind of fault and turns the flags into blinking arrow billboards. Update
 * first takes the side of the current exercise, then empties the renderer, moves the blink on and
 * lets the three zone methods add their arrows at positions worked out from the coach's bones.
 * Render draws what was collected, so it shows the state of the last Update and not a later
 * SetError. Init must come first, since it makes the renderer and loads the texture; without
 * either, the blink still runs but no arrow is added.
 */
#include "workout/vfeedbacks.h"

#include <new>

#include "foundation/error.h"
#include "render/effects/bbrenderer.h"
#include "render/effects/sfxvars.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/os/alloc_scope.h"
#include "workout/coach.h"
#include "workout/exercise.h"
#include "workout/workoutmgr.h"

namespace {

constexpr int kBillboardsPerBatch = 4;
// Pointing down and out to the coach's right, and to its left.
constexpr float kRightLegAngle = 2.35622f;
// The angles are 135 and -45 degrees in radians, half a turn apart, so one arrow texture serves
// both directions.
constexpr float kLeftLegAngle = -0.785375f;

// The bone's position plus the offset, in the effects' view space.
MTH_CPoint3 oArrowAt(const MTH_CPoint3& roBone, float fX, float fY, float fZ) {
    // The offset is added before the view transform, so it runs along the axes the bone positions
    // use and not along those of the screen.
    MTH_CPoint3 oOut;
    oSFXViewMat.MultVec3(MTH_CPoint3(roBone.x + fX, roBone.y + fY, roBone.z + fZ), oOut);
    return oOut;
}

// Kneeling and seated exercises (poses 0 and 1) bring the waist down; without an exercise the
// coach stands.
bool bIsLowPose() {
    const CExercise* poExercise = CWorkoutMgr::poGetCurExercise();
    return poExercise && (poExercise->m_ePose == EXPOSE_KNEELING || poExercise->m_ePose == EXPOSE_SITTING);
}

}  // namespace

CVFeedbacks::~CVFeedbacks() {
    // The renderer was made under the same kind of scope in Init, so its memory goes back to where
    // it came from.
    HostAllocScope oHost;
    delete m_poRenderer;
}

void CVFeedbacks::Init() {
    {
        // The renderer and its buffers live as long as this object, in host memory, not in the
        // phase's block.
        HostAllocScope oHost;
        if (!m_poRenderer) m_poRenderer = new (std::nothrow) CBBRenderer;
        if (m_poRenderer) m_poRenderer->Init(MAX_BILLBOARDS, kBillboardsPerBatch, false);
    }
    m_poArrowTex = CTexMgr::poLoad(TEXTURE, true);
    if (m_poArrowTex) {
        m_poArrowTex->m_eMinFilter = E3D_MINF_LINEAR;
        m_poArrowTex->m_eMagFilter = E3D_MAGF_LINEAR;
    } else {
        ERR_Notice("%s: the arrow texture is missing: the body-zone arrows are not drawn", TEXTURE);
    }
    ClearError();
    m_iSide = -1;
    m_bGrowing = true;
    m_fOpacity = 0.0f;
    m_iBlinks = 0;
}

void CVFeedbacks::SetError(eDefineNegFeedback eKind, bool bOn) {
    for (int i = 0; i < NEGFB_COUNT; ++i) m_abActive[i] = i == eKind && bOn;
    // Opacity and direction are left as they are; the next arrow continues the blink from there
    // with a fresh count.
    if (!bOn) m_iBlinks = 0;
}

void CVFeedbacks::ClearError() {
    for (bool& b : m_abActive) b = false;
    m_iBlinks = 0;
}

void CVFeedbacks::Update(float fDeltaT) {
    const CExercise* poExercise = CWorkoutMgr::poGetCurExercise();
    m_iSide = poExercise ? poExercise->m_iAnimFixSide : -1;
    UpdateNegativeFeedbacks(fDeltaT);
}

void CVFeedbacks::Render() {
    if (!m_poRenderer) return;
    m_poRenderer->SetContext(1);
    m_poRenderer->Flush();
    m_poRenderer->RestoreContext(1);
}

void CVFeedbacks::UpdateNegativeFeedbacks(float fDeltaT) {
    // This comes before the early return, otherwise Render would go on drawing the arrows of an
    // earlier frame after they were switched off.
    if (m_poRenderer) m_poRenderer->Reset();
    bool bAny = false;
    for (bool b : m_abActive) bAny = bAny || b;
    if (!bAny) return;

    if (m_bGrowing) {
        m_fOpacity += BLINK_SPEED * fDeltaT;
        if (m_fOpacity >= 1.0f) {
            m_fOpacity = 1.0f;
            // Starting from opacity 0, the first and second peaks are counted and send it down to
            // 0.1 again; the third finds the count at 2 and holds it at 1. Changing straight from
            // one kind to another keeps the count, so the new arrow does not flash.
            if (m_iBlinks < NUM_BLINKS) {
                m_bGrowing = false;
                ++m_iBlinks;
            }
        }
    } else {
        m_fOpacity -= BLINK_SPEED * fDeltaT;
        if (m_fOpacity <= MIN_OPACITY) {
            m_fOpacity = MIN_OPACITY;
            m_bGrowing = true;
        }
    }

    if (!m_poRenderer || !m_poArrowTex) return;
    float afColour[4] = {1.0f, 1.0f, 1.0f, m_fOpacity};
    m_poRenderer->Begin(m_poArrowTex, E3D_BM_ALPHA);
    UpdateNegFeedUpper(afColour);
    UpdateNegFeedLower(afColour);
    UpdateNegFeedOther(afColour);
    m_poRenderer->End();
}

void CVFeedbacks::UpdateNegFeedUpper(float* pfColour) {
    const bool bRight = m_abActive[NEGFB_BOTH_ARMS] || m_abActive[NEGFB_RIGHT_ARM];
    const bool bLeft = m_abActive[NEGFB_BOTH_ARMS] || m_abActive[NEGFB_LEFT_ARM];
    if (bRight && m_iSide != 1) {
        MTH_CPoint3 oAt = oArrowAt(CCoachMgr::oGetBonePos("Long_Bicep_R02"), -55.0f, 0.0f, 42.0f);
        m_poRenderer->AddBillboardS(ARROW_SIZE, pfColour, oAt);
    }
    if (bLeft && m_iSide != 0) {
        MTH_CPoint3 oAt = oArrowAt(CCoachMgr::oGetBonePos("Long_Bicep_L02"), 55.0f, 0.0f, 42.0f);
        // The negative width mirrors the arrow of the right arm.
        m_poRenderer->AddBillboardXYS(-ARROW_SIZE, ARROW_SIZE, pfColour, oAt);
    }
}

void CVFeedbacks::UpdateNegFeedLower(float* pfColour) {
    const bool bRight = m_abActive[NEGFB_BOTH_LEGS] || m_abActive[NEGFB_RIGHT_LEG];
    const bool bLeft = m_abActive[NEGFB_BOTH_LEGS] || m_abActive[NEGFB_LEFT_LEG];
    if (!bRight && !bLeft) return;
    const MTH_CPoint3 oWaist = CCoachMgr::oGetBonePos("Long_Waist");
    // With the waist at x 0, this point is at 90, and the offset of -180 below puts the other
    // arrow at -90. When the coach stands, both drop by 50 to leg height.
    const MTH_CPoint3 oRightLeg(oWaist.x + 90.0f, oWaist.y, oWaist.z + (bIsLowPose() ? 0.0f : -50.0f));
    if (bRight && m_iSide != 0) {
        MTH_CPoint3 oAt = oArrowAt(oRightLeg, 0.0f, 0.0f, 0.0f);
        m_poRenderer->AddBillboardAS(ARROW_SIZE, kRightLegAngle, pfColour, oAt);
    }
    if (bLeft && m_iSide != 1) {
        MTH_CPoint3 oAt = oArrowAt(oRightLeg, -180.0f, 0.0f, -2.5f);
        m_poRenderer->AddBillboardAS(ARROW_SIZE, kLeftLegAngle, pfColour, oAt);
    }
}

void CVFeedbacks::UpdateNegFeedOther(float* pfColour) {
    if (!m_abActive[NEGFB_OTHER]) return;
    const bool bLow = bIsLowPose();
    const MTH_CPoint3 oWaist = CCoachMgr::oGetBonePos("Long_Waist");
    // For a standing coach the pair sits beside the waist at its own height, without the drop of
    // 50 that the leg arrows get.
    MTH_CPoint3 p(oWaist.x + 90.0f, oWaist.y, oWaist.z);
    if (m_iSide != 0) {
        if (bLow) p.x += 60.0f;
        MTH_CPoint3 oAt = oArrowAt(p, 0.0f, 0.0f, 0.0f);
        m_poRenderer->AddBillboardAS(ARROW_SIZE, kRightLegAngle, pfColour, oAt);
    }
    p = MTH_CPoint3(p.x - 180.0f, p.y, p.z - 2.5f);
    if (m_iSide != 1) {
        if (bLow) p.x -= 60.0f;
        MTH_CPoint3 oAt = oArrowAt(p, 0.0f, 0.0f, 0.0f);
        m_poRenderer->AddBillboardAS(ARROW_SIZE, kLeftLegAngle, pfColour, oAt);
    }
}
