/*
 * Runs camera pictures through the CTracker functions and keeps the working images, delta buffer
 * and group list between calls. bInit has to succeed before the first Step. Each Step updates the
 * delta buffer and the groups, which poBiggest and pucDebugPicture then read, so both work from
 * the latest Step's results.
 */
#include "tools/lib/tracker_pass.h"

#include "render/texture/manager/texmgr.h"

namespace {

constexpr int kNoiseRadius = 2;
constexpr int kNoiseMinCount = 5;

CTex* poImage(int iWidth, int iHeight) {
    CTex* poTex = CTexMgr::poCreate(nullptr, static_cast<unsigned short>(iWidth), static_cast<unsigned short>(iHeight),
                                    TEX_PF_RGBA32, 1);
    // A texture whose first level has no memory counts as a failure too, so bInit reports it.
    return poTex && poTex->pucLevel(0) ? poTex : nullptr;
}

}  // namespace

bool TrackerPlayerPass::bInit() {
    m_poCamera = poImage(CAMERA_WIDTH, CAMERA_HEIGHT);
    for (CTex*& ro : m_apoOperation) ro = poImage(CTracker::OPERATION_WIDTH, CTracker::OPERATION_HEIGHT);
    m_poDebug = poImage(CTracker::OPERATION_WIDTH, CTracker::OPERATION_HEIGHT);
    return m_poCamera && m_apoOperation[0] && m_apoOperation[1] && m_poDebug;
}

int TrackerPlayerPass::Step(unsigned char* pucPicture, unsigned char ucMotionValue, float fMergeDistance) {
    CTex* poCurrent = m_apoOperation[m_iCurrent];
    CTex* poPrevious = m_apoOperation[1 - m_iCurrent];
    CTracker::CopyToOperationImage2(m_poCamera, poCurrent, true, true, pucPicture);
    CTracker::ComputeDeltaBufferSobel(ucMotionValue, 25, poCurrent, poPrevious, m_aucDelta, true);
    CTracker::ClearNoise(m_aucDelta, kNoiseRadius, kNoiseMinCount);
    m_iGroups = CTracker::iGetMovingGroups(fMergeDistance, m_aoGroups, CTracker::MAX_MOVING_GROUPS, m_aucDelta,
                                           nullptr, 0.0f);
    // The image just filled becomes the previous one: after a call with m_iCurrent 0, the next
    // call writes image 1 and compares it with image 0.
    m_iCurrent = 1 - m_iCurrent;
    return m_iGroups;
}

CMovingGroup* TrackerPlayerPass::poBiggest() {
    return CTracker::poGetBiggestMovingGroup(m_iGroups, m_aoGroups, BIGGEST_MIN_SIZE, BIGGEST_MIN_SIZE);
}

const unsigned char* TrackerPlayerPass::pucDebugPicture(unsigned char ucLow, unsigned char ucHigh) {
    if (!m_poDebug) return nullptr;
    CTracker::ComputeDeltaImage(ucLow, ucHigh, m_aucDelta, m_poDebug);
    return m_poDebug->m_poImage ? m_poDebug->m_poImage->pucImage() : m_poDebug->pucLevel(0);
}
