// The body scanner's capture and silhouette: the images, the states, the silhouette and the pose
// test.
#include "vision/scanner.h"

#include <algorithm>
#include <cstring>

#include "foundation/error.h"
#include "render/texture/manager/tex.h"
#include "render/texture/manager/texmgr.h"
#include "vision/camera.h"
#include "vision/tracker.h"

// Finds a person standing in a set pose in the camera picture by comparing it with a stored
// background, and passes the outline on for measuring. Each new frame is shrunk into the operation
// image; Update then runs the current state on it. In the pose state the silhouette is rebuilt,
// split into groups and matched against the pattern until the pose has been held long enough or
// time runs out. The analyse state does a cleaned-up pass in a single call and ends in the done
// state. The steps share the silhouette's pixels and its bounding box, so their order matters:
// silhouette, noise, groups, then points.
int CScanner::m_eState = CScanner::STATE_WAITING;
float CScanner::m_fStateTimer = 0.0f;
// Time spent in the pose state. Init zeroes it but SetState does not, so entering the pose state
// again carries on from the old sum unless a caller clears it.
float CScanner::m_fPoseTimeoutMax = 0.0f;
// Chooses the source of the groups: true runs the tracker's motion search on new frames, false
// makes the pose state build and match silhouettes.
bool CScanner::m_bUpdateTracker = true;
CTex* CScanner::m_poOperation = nullptr;
CTex* CScanner::m_poBackground = nullptr;
CTex* CScanner::m_poSilhouette = nullptr;
CTex* CScanner::m_poPattern = nullptr;
CTex* CScanner::m_poPlayerCamTexture = nullptr;
// Borrowed from the tracker in Init; Finish only drops the pointers.
unsigned char* CScanner::m_apucDelta[2] = {nullptr, nullptr};
CMovingGroup CScanner::m_aoMovingGroups[MAX_MOTION_GROUPS];
CMovingGroup* CScanner::m_poValidMovingGroup = nullptr;
// The verdict of GetValidMovingGroup on the silhouette. It is separate from m_poValidMovingGroup,
// which comes from the tracker's motion search.
bool CScanner::m_bValidMovingGroup = false;
// The box corners are fractions of the image, 0 to 1. Top left at 1 and bottom right at 0 is the
// inverted box that stands for "nothing found".
MTH_CPoint3 CScanner::m_oSilhoBB_TL(1.0f, 1.0f, 0.0f);
MTH_CPoint3 CScanner::m_oSilhoBB_BR(0.0f, 0.0f, 0.0f);
// Centre and width of the scan zone as fractions of the image width; ZoneColumns turns them into
// pixel columns.
float CScanner::m_fScanAxis = 0.75f;
float CScanner::m_fScanZoneWidth = 0.5f;
float CScanner::m_fLastScanAxis = 0.0f;
float CScanner::m_fBMI = 22.0f;
bool CScanner::m_bIsFemale = true;
MTH_CPoint3 CScanner::m_aoScanPoints[NUM_SCAN_POINTS];

namespace {

constexpr int kW = CScanner::WIDTH;
constexpr int kH = CScanner::HEIGHT;
constexpr int kBlock = 3;
// A group must be wider than 0.23 * 256 = 58.9 columns and taller than 0.5 * 192 = 96 rows, or
// CheckMovingGroup erases it.
constexpr float kMinGroupWidth = 0.23f;
constexpr float kMinGroupHeight = 0.5f;
// Pose limits for MatchPose's two shares: at most 5% of the silhouette may lie outside the
// pattern, and at least 30% of the pattern must be uncovered. The second limit refuses a blob that
// simply fills the pattern.
constexpr float kMaxOut = 0.05f;
constexpr float kMinEmpty = 0.3f;
// A fraction of the image, taken off each side of an accepted box: 1.2 columns of 256 and 0.9 rows
// of 192.
constexpr float kBoxShrink = 0.0046875f;
constexpr int kSilhouetteMerge = 4;

// Working space for GetValidMovingGroup, searched afresh on each call.
CMovingGroup s_aoSilhouetteGroups[CScanner::MAX_SILHOUETTE_GROUPS];

// A texture's 4-byte pixels (format 9) and its size; false when it has none.
bool bPixels(CTex* poTex, unsigned char*& rpuc, int& riWidth, int& riHeight) {
    if (!poTex) return false;
    if (E3D_TextureDesc* poImage = poTex->m_poImage) {
        if (poImage->ePixelFormat() != E3D_PF_RGBA32) return false;
        rpuc = poImage->pucImage();
        // The cap keeps the cast to int positive and the scaling products small: 255 * 32768 is
        // about 8.4 million, well inside an int.
        riWidth = static_cast<int>(std::min(poImage->uiWidth(), 0x8000u));
        riHeight = static_cast<int>(std::min(poImage->uiHeight(), 0x8000u));
    } else {
        if (poTex->uiFormat() != TEX_PF_RGBA32) return false;
        rpuc = poTex->pucLevel(0);
        riWidth = poTex->usWidth();
        riHeight = poTex->usHeight();
    }
    return rpuc && riWidth > 0 && riHeight > 0;
}

// The pixels of one of the scanner's 256 x 192 images in rows, or null.
unsigned char* pucImage(CTex* poTex) {
    unsigned char* puc = nullptr;
    int iWidth = 0, iHeight = 0;
    return bPixels(poTex, puc, iWidth, iHeight) && iWidth >= kW && iHeight >= kH ? CScanner::pucRows(poTex) : nullptr;
}

// The row length is fixed at kW, so this suits only the scanner's own images; the camera picture
// and the pattern are addressed with their own widths.
inline unsigned char* pucAt(unsigned char* puc, int x, int y) { return puc + 4 * (y * kW + x); }

// The pixel column or row of a fraction of n (a fraction that came from a pixel gives it back).
int iPixel(float fFraction, int n) {
    // Written as a negated test so that NaN also gives 0. The small addition makes up for
    // rounding, as when 100 / 192 * 192 comes out just under 100; a fraction of 1 gives the last
    // pixel, n - 1.
    if (!(fFraction > 0.0f)) return 0;
    return std::min(static_cast<int>(fFraction * static_cast<float>(n) + 1e-3f), n - 1);
}

// The scan zone's pixel columns [x0, x1).
void ZoneColumns(int& riX0, int& riX1) {
    const float fHalf = 0.5f * CScanner::m_fScanZoneWidth;
    // With axis 0.75 and width 0.5 the zone is columns 128 to 255 (x1 = 256); with axis 0.25 it is
    // 0 to 127. Clamping x1 from riX0 upwards keeps the range from turning negative, though it may
    // be empty.
    riX0 = std::clamp(static_cast<int>(static_cast<float>(kW) * (CScanner::m_fScanAxis - fHalf)), 0, kW);
    riX1 = std::clamp(static_cast<int>(static_cast<float>(kW) * (CScanner::m_fScanAxis + fHalf)), riX0, kW);
}

// Points 0 and 13 at the middle of the bounding box's top and bottom.
void HeadAndFeet() {
    // Must follow the step that updates the bounding box, since it only reads the box.
    const float fMiddle = 0.5f * (CScanner::m_oSilhoBB_TL.x + CScanner::m_oSilhoBB_BR.x);
    CScanner::m_aoScanPoints[CScanner::SP_HEAD] = MTH_CPoint3(fMiddle, CScanner::m_oSilhoBB_TL.y, 0.0f);
    CScanner::m_aoScanPoints[CScanner::SP_FEET] = MTH_CPoint3(fMiddle, CScanner::m_oSilhoBB_BR.y, 0.0f);
}

// One 3 x 3 block of the silhouette: the columns [x0, xEnd) of rows [y0, y0 + 3).
void SilhouetteBlock(unsigned char* pucSil, unsigned char* pucOp, unsigned char* pucBg, int x0, int xEnd, int y0) {
    // Marks a block when its difference from the background varies strongly from pixel to pixel. A
    // full block that differs evenly has no deviation from its mean and stays empty, so what is
    // found is mostly edges and texture rather than filled areas.
    int aiE[kBlock * kBlock][3];
    int aiSum[3] = {0, 0, 0};
    int iBrightest = 0, n = 0;
    const int x1 = std::min(x0 + kBlock, xEnd), y1 = std::min(y0 + kBlock, kH);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            const unsigned char* op = pucAt(pucOp, x, y);
            const unsigned char* bg = pucAt(pucBg, x, y);
            for (int c = 0; c < 3; ++c) {
                const int d = op[c] - bg[c];
                // Squared with the sign kept, and brighter counts double: 10 levels brighter gives
                // 200, 10 darker gives -100.
                aiE[n][c] = d >= 0 ? 2 * d * d : -d * d;
                aiSum[c] += aiE[n][c];
            }
            iBrightest += std::max({bg[0], bg[1], bg[2]});
            // Cleared before the decision, so the early return below leaves the block empty.
            std::memset(pucAt(pucSil, x, y), 0, 4);
        }
    // A block cut short at the zone's edge is still divided by 9, which lowers both its mean and
    // its brightness.
    const int iBlockPixels = kBlock * kBlock;
    int iSpread = 0;
    for (int c = 0; c < 3; ++c) {
        const int iMean = aiSum[c] / iBlockPixels;
        int iDeviation = 0;
        for (int i = 0; i < n; ++i) iDeviation += std::abs(iMean - aiE[i][c]);
        iSpread += iDeviation / iBlockPixels;
    }
    // Averages the three channels. The factor is slightly above a third so that truncation does
    // not lose a whole step: a spread of 600 gives 200, not 199.
    const int iThreshold = static_cast<int>(0.33334f * static_cast<float>(iSpread));
    const float fBackground = static_cast<float>(iBrightest / iBlockPixels);
    // The brighter the background, the larger the variation required: 200 up to a mean brightness
    // of 30, 400 at 105 and 800 at 255.
    const int iLimit = static_cast<int>(200.0f + 600.0f * std::max(0.0f, fBackground - 30.0f) / 225.0f);
    if (iThreshold < iLimit) return;
    static const unsigned char s_aucSilhouette[4] = {255, 0, 0, 255};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) std::memcpy(pucAt(pucSil, x, y), s_aucSilhouette, 4);
}

// The pattern's pixels, or null when it is missing or not of 4-byte pixels.
unsigned char* pucPattern(CTex* poPattern, int& riWidth, int& riHeight) {
    unsigned char* puc = nullptr;
    return bPixels(poPattern, puc, riWidth, riHeight) ? puc : nullptr;
}

}  // namespace

// Gives the pixels in plain row order for direct reading and writing. A missing texture or another
// pixel format gives null; the size is not tested here but in pucImage.
unsigned char* CScanner::pucRows(CTex* poTex) {
    if (!poTex) return nullptr;
    E3D_TextureDesc* poImage = poTex->m_poImage;
    if (!poImage) return poTex->uiFormat() == TEX_PF_RGBA32 ? poTex->pucLevel(0) : nullptr;
    if (poImage->ePixelFormat() != E3D_PF_RGBA32) return nullptr;
    unsigned char* puc = poImage->pucImage();
    if (poImage->bIsValid()) poTex->UnSwizzle();
    // A descriptor that tiles an aligned copy would take the texture's own pixels again at its
    // next binding: the copy becomes the image it works on in place.
    if (puc && puc != poTex->pucLevel(0)) poImage->Image(puc);
    poImage->Invalidate();
    return puc;
}

void CScanner::Init() {
    // Init takes copies of the tracker's camera texture and delta pointers, so the tracker must
    // have them ready beforehand; a later change there is not followed here.
    CTexMgr::m_bTextureSharing = true;
    CTracker::m_bDeltaTextureEnabled = true;
    m_poOperation = CTexMgr::poCreate("Operation", kW, kH, TEX_PF_RGBA32, 1);
    m_poBackground = CTexMgr::poCreate("Background", kW, kH, TEX_PF_RGBA32, 1);
    m_poSilhouette = CTexMgr::poCreate("(Silhouette)", kW, kH, TEX_PF_RGBA32, 1);
    m_poPattern = CTexMgr::poLoad(PATTERN_NAME);
    int iWidth = 0, iHeight = 0;
    if (!pucPattern(m_poPattern, iWidth, iHeight)) {
        ERR_Notice("Body scan: the pose pattern %s is missing or damaged (not a 32-bit picture): no pose can be "
                   "found, the scan ends with the default measures",
                   PATTERN_NAME);
        // Without a pattern MatchPose leaves both shares at 1, which is over the 5% limit, so no
        // group is accepted and the pose state runs into its timeout.
        m_poPattern = nullptr;
    }
    m_poPlayerCamTexture = CTracker::m_poCamTexture;
    m_apucDelta[0] = CTracker::m_apucDelta[0];
    m_apucDelta[1] = CTracker::m_apucDelta[1];
    m_poValidMovingGroup = nullptr;
    m_bValidMovingGroup = false;
    m_oSilhoBB_TL = MTH_CPoint3(1.0f, 1.0f, 0.0f);
    m_oSilhoBB_BR = MTH_CPoint3(0.0f, 0.0f, 0.0f);
    m_fScanZoneWidth = 0.5f;
    m_fScanAxis = 0.75f;
    m_bUpdateTracker = true;
    m_fBMI = 22.0f;
    m_bIsFemale = true;
    m_fPoseTimeoutMax = 0.0f;
    InitSPs();
    if (unsigned char* puc = pucImage(m_poSilhouette)) std::memset(puc, 0, 4 * PIXELS);
    SetState(STATE_WAITING);
    ClearBackground();
}

void CScanner::Finish() {
    // Only the pointers are dropped; nothing is released here. With the images null, the steps
    // that work on them return without doing anything.
    m_poPlayerCamTexture = nullptr;
    m_poOperation = m_poBackground = m_poSilhouette = m_poPattern = nullptr;
    m_apucDelta[0] = m_apucDelta[1] = nullptr;
    m_poValidMovingGroup = nullptr;
}

void CScanner::SetState(int eState) {
    // Each change of state starts the timer at zero. Entering the pose state also resets the scan
    // points, and entering the waiting state blanks the background, so a background must be
    // captured after that.
    m_fStateTimer = 0.0f;
    m_eState = eState;
    if (eState == STATE_POSE) InitSPs();
    if (eState == STATE_WAITING) ClearBackground();
}

void CScanner::Update(bool bNewFrame, float fDeltaT) {
    if (bNewFrame) {
        if (m_bUpdateTracker) {
            CTracker::UpdateDeltaBuffers(fDeltaT, MOTION_VALUE);
            // Without a delta buffer the count is 0 and the group array is not searched.
            const int iCount = m_apucDelta[0] ? CTracker::iGetMovingGroups(0.175f, m_aoMovingGroups, MAX_MOTION_GROUPS,
                                                                           m_apucDelta[0], nullptr, 0.0f)
                                              : 0;
            m_poValidMovingGroup = CTracker::poGetBiggestMovingGroup(iCount, m_aoMovingGroups, 0.0625f, 0.0833f);
        }
        CopyToOperationImage(m_poPlayerCamTexture, m_poOperation, C2DCamMgr::m_frame_buffer);
    }
    // The state runs on calls without a new frame too, working again on the last operation image,
    // so its timers follow real time and not the camera's rate.
    switch (m_eState) {
        case STATE_POSE:
            if (!m_bUpdateTracker) {
                ComputeSilhouetteCluster(m_poSilhouette, m_poOperation, m_poBackground);
                GetValidMovingGroup(m_poSilhouette);
            }
            HeadAndFeet();
            if (m_bValidMovingGroup) {
                // Only steps with a valid pose add to the timer, and losing the pose does not set
                // it back: the hold is a sum of steps, not one unbroken stretch.
                m_fStateTimer += fDeltaT;
                if (m_fStateTimer > POSE_HOLD) {
                    SetState(STATE_ANALYSE);
                    // Leaves before the timeout is counted, so a pose completed in this step
                    // cannot be overruled by the default points.
                    break;
                }
            }
            m_fPoseTimeoutMax += fDeltaT;
            if (m_fPoseTimeoutMax >= POSE_TIMEOUT) {
                SetDefaultPoints();
                SetState(STATE_DONE);
            }
            break;
        case STATE_ANALYSE:
            // Rebuilds the silhouette from the current picture, then removes specks before
            // grouping so that they cannot widen a group's box. The whole analysis takes one call.
            ComputeSilhouetteCluster(m_poSilhouette, m_poOperation, m_poBackground);
            ClearNoiseTex(m_poSilhouette, 2, 8);
            GetValidMovingGroup(m_poSilhouette);
            HeadAndFeet();
            bAnalyzeSilhouette(m_poSilhouette);
            FillMissingPoints();
            SetState(STATE_DONE);
            break;
        default: m_fStateTimer += fDeltaT; break;
    }
}

void CScanner::ClearBackground() {
    if (unsigned char* puc = pucImage(m_poBackground)) std::memset(puc, 0, 4 * PIXELS);
}

void CScanner::CaptureBackground(CTex* poBackground, CTex* poOperation, CMovingGroup*, bool) {
    unsigned char* pucBg = pucImage(poBackground);
    unsigned char* pucOp = pucImage(poOperation);
    if (!pucBg || !pucOp) return;
    // Only the colour is copied, with alpha set to 255. If either image is unavailable the old
    // background stays.
    for (int i = 0; i < PIXELS; ++i) {
        std::memcpy(pucBg + 4 * i, pucOp + 4 * i, 3);
        pucBg[4 * i + 3] = 255;
    }
}

void CScanner::CopyToOperationImage(CTex* poCamera, CTex* poOperation, unsigned char* pucPixels) {
    unsigned char* pucSrc = nullptr;
    int iWidth = 0, iHeight = 0;
    unsigned char* pucDst = pucImage(poOperation);
    if (!bPixels(poCamera, pucSrc, iWidth, iHeight) || !pucDst) return;
    // The caller's buffer replaces the texture's pixels but is read with the texture's width and
    // height, so it must have the same size and 4-byte pixels.
    if (pucPixels) pucSrc = pucPixels;
    for (int y = 0; y < kH; ++y) {
        // Takes the nearest source pixel without blending. From 480 rows, row 3 reads 3 * 480 /
        // 192 = 7; from 640 columns, column 255 reads 637.
        const unsigned char* pucRow = pucSrc + 4L * iWidth * (y * iHeight / kH);
        for (int x = 0; x < kW; ++x) std::memcpy(pucAt(pucDst, x, y), pucRow + 4 * (x * iWidth / kW), 4);
    }
}

void CScanner::ComputeSilhouetteCluster(CTex* poSilhouette, CTex* poOperation, CTex* poBackground) {
    unsigned char* pucSil = pucImage(poSilhouette);
    unsigned char* pucOp = pucImage(poOperation);
    unsigned char* pucBg = pucImage(poBackground);
    if (!pucSil || !pucOp || !pucBg) return;
    int x0, x1;
    ZoneColumns(x0, x1);
    // Outside the zone nothing is silhouette, whatever an earlier zone left.
    for (int y = 0; y < kH; ++y) {
        std::memset(pucAt(pucSil, 0, y), 0, 4 * x0);
        std::memset(pucAt(pucSil, x1, y), 0, 4 * (kW - x1));
    }
    for (int y = 0; y < kH; y += kBlock)
        for (int x = x0; x < x1; x += kBlock) SilhouetteBlock(pucSil, pucOp, pucBg, x, x1, y);
}

// Removes a pixel when fewer than iMinCount pixels, itself included, are set in the square around
// it. With radius 2 and count 8 a lone 3 x 3 block survives, as each of its pixels sees all 9,
// while a lone 2 x 3 block at the zone's edge goes. It works in place, so pixels already removed
// no longer count for later ones.
void CScanner::ClearNoiseTex(CTex* poTex, int iRadius, int iMinCount) {
    unsigned char* puc = pucImage(poTex);
    if (!puc) return;
    const int r = std::clamp(iRadius, 0, kW);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            unsigned char* p = pucAt(puc, x, y);
            if (!p[3]) continue;  // clearing an empty pixel changes nothing
            int iCount = 0;
            const int i0 = std::max(x - r, 0), i1 = std::min(x + r, kW - 1);
            for (int j = std::max(y - r, 0); j <= std::min(y + r, kH - 1); ++j) {
                const unsigned char* q = pucAt(puc, i0, j) + 3;
                for (int i = i0; i <= i1; ++i, q += 4) iCount += *q != 0;
            }
            if (iCount < iMinCount) std::memset(p, 0, 4);
        }
}

int CScanner::iGetMovingGroups(int iDistance, CMovingGroup* paoGroups, int iMaxGroups, unsigned char* pucPixels) {
    TGroupSearch oSearch;
    oSearch.pucCells = pucPixels ? pucPixels + 3 : nullptr;  // the alpha bytes
    oSearch.iStride = 4;
    oSearch.iWidth = kW;
    oSearch.iHeight = kH;
    // The search bounds are inclusive, unlike the zone's columns.
    oSearch.x0 = 0, oSearch.y0 = 0, oSearch.x1 = kW - 1, oSearch.y1 = kH - 1;
    // One more than the given distance and at least 1: a merge distance of 4 searches with 5.
    oSearch.fDist = static_cast<float>(std::max(iDistance + 1, 1));
    oSearch.pucImage = pucPixels;
    return iSearchMovingGroups(oSearch, paoGroups, iMaxGroups);
}

// Also changes the picture: a group that is too small has its whole rectangle erased, including
// pixels of another group that overlap it. An empty group is refused without erasing.
bool CScanner::CheckMovingGroup(unsigned char* pucPixels, CMovingGroup* poGroup) {
    if (!poGroup || poGroup->m_iCount <= 0) return false;
    const float fWidth = (poGroup->m_oMax.x - poGroup->m_oMin.x) / static_cast<float>(kW);
    const float fHeight = (poGroup->m_oMax.y - poGroup->m_oMin.y) / static_cast<float>(kH);
    if (fWidth > kMinGroupWidth && fHeight > kMinGroupHeight) return true;
    if (pucPixels) {
        const int x0 = std::clamp(static_cast<int>(poGroup->m_oMin.x), 0, kW - 1);
        const int x1 = std::clamp(static_cast<int>(poGroup->m_oMax.x), 0, kW - 1);
        const int y0 = std::clamp(static_cast<int>(poGroup->m_oMin.y), 0, kH - 1);
        const int y1 = std::clamp(static_cast<int>(poGroup->m_oMax.y), 0, kH - 1);
        for (int y = y0; y <= y1; ++y)
            if (x1 >= x0) std::memset(pucAt(pucPixels, x0, y), 0, 4 * (x1 - x0 + 1));
    }
    return false;
}

// Stretches the pattern over the silhouette's bounding box and counts the disagreement. pfOut
// receives the share of silhouette pixels outside the pattern, pfEmpty the share of pattern pixels
// without silhouette. Both stay 1 when there is nothing to compare. The box must be set first.
void CScanner::MatchPose(CTex* poSilhouette, CTex* poPattern, float* pfOut, float* pfEmpty, bool bTrim) {
    if (pfOut) *pfOut = 1.0f;
    if (pfEmpty) *pfEmpty = 1.0f;
    int iPatternWidth = 0, iPatternHeight = 0;
    unsigned char* pucPat = pucPattern(poPattern, iPatternWidth, iPatternHeight);
    unsigned char* pucSil = pucImage(poSilhouette);
    if (!pucPat || !pucSil) return;
    const int x0 = iPixel(m_oSilhoBB_TL.x, kW), x1 = iPixel(m_oSilhoBB_BR.x, kW);
    const int y0 = iPixel(m_oSilhoBB_TL.y, kH), y1 = iPixel(m_oSilhoBB_BR.y, kH);
    // The inverted "nothing found" box ends here, as its left column becomes 255 and its right
    // column 0.
    if (x1 < x0 || y1 < y0) return;
    const float fScaleX = static_cast<float>(iPatternWidth) / static_cast<float>(x1 - x0 + 1);
    const float fScaleY = static_cast<float>(iPatternHeight) / static_cast<float>(y1 - y0 + 1);
    auto bPattern = [&](int x, int y) {
        // A pattern 128 pixels wide over a box of 64 columns has scale 2, so the box's second
        // column reads pattern column 2. The limit guards against rounding past the edge.
        const int px = std::min(static_cast<int>(static_cast<float>(x - x0) * fScaleX), iPatternWidth - 1);
        const int py = std::min(static_cast<int>(static_cast<float>(y - y0) * fScaleY), iPatternHeight - 1);
        return pucPat[4L * (static_cast<long>(py) * iPatternWidth + px) + 3] != 0;
    };
    long lS = 0, lP = 0, lOutside = 0, lEmpty = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            unsigned char* p = pucAt(pucSil, x, y);
            const bool bPat = bPattern(x, y);
            if (p[3]) {
                ++lS;
                if (!bPat) {
                    ++lOutside;
                    // Trimming clears only pixels outside the pattern, so it cannot disturb the
                    // count of empty pattern pixels below.
                    if (bTrim) std::memset(p, 0, 4);
                }
            }
            if (bPat) {
                ++lP;
                if (!p[3]) ++lEmpty;
            }
        }
    if (pfOut && lS) *pfOut = static_cast<float>(lOutside) / static_cast<float>(lS);
    if (pfEmpty && lP) *pfEmpty = static_cast<float>(lEmpty) / static_cast<float>(lP);
    if (!bTrim) return;
    const float fHalf = 0.5f * m_fScanZoneWidth;
    // Trimming may have removed the outermost pixels, so the box is measured again within the scan
    // zone.
    GetSilhouetteBoundingBox(poSilhouette, MTH_CPoint3(m_fScanAxis - fHalf, 0.0f, 0.0f),
                             MTH_CPoint3(m_fScanAxis + fHalf, 1.0f, 0.0f), &m_oSilhoBB_TL, &m_oSilhoBB_BR);
}

void CScanner::GetValidMovingGroup(CTex* poSilhouette) {
    unsigned char* pucSil = pucImage(poSilhouette);
    m_bValidMovingGroup = false;
    if (!pucSil) return;
    const int iCount = iGetMovingGroups(kSilhouetteMerge, s_aoSilhouetteGroups, MAX_SILHOUETTE_GROUPS, pucSil);
    MTH_CPoint3 oTL(0.0f, 0.0f, 0.0f), oBR(0.0f, 0.0f, 0.0f);
    for (int g = 0; g < iCount; ++g) {
        CMovingGroup& ro = s_aoSilhouetteGroups[g];
        if (!CheckMovingGroup(pucSil, &ro)) continue;
        // MatchPose reads the box from these shared members, so each candidate is written there
        // before its test. If none passes, the box keeps the last candidate tested.
        m_oSilhoBB_TL = MTH_CPoint3(ro.m_oMin.x / kW, ro.m_oMin.y / kH, 0.0f);
        m_oSilhoBB_BR = MTH_CPoint3(ro.m_oMax.x / kW, ro.m_oMax.y / kH, 0.0f);
        float fOut = 1.0f, fEmpty = 1.0f;
        MatchPose(poSilhouette, m_poPattern, &fOut, &fEmpty, false);
        // With 80 of 2000 silhouette pixels outside (0.04) and 4000 of 10000 pattern pixels empty
        // (0.4) the pose is accepted. If several groups pass, the last one wins.
        if (fOut <= kMaxOut && fEmpty >= kMinEmpty) {
            m_bValidMovingGroup = true;
            oTL = m_oSilhoBB_TL;
            oBR = m_oSilhoBB_BR;
        }
    }
    if (!m_bValidMovingGroup) return;
    // Shrunk only after the loop, so the matching itself uses the full box.
    m_oSilhoBB_TL = MTH_CPoint3(oTL.x + kBoxShrink, oTL.y + kBoxShrink, 0.0f);
    m_oSilhoBB_BR = MTH_CPoint3(oBR.x - kBoxShrink, oBR.y - kBoxShrink, 0.0f);
}

void CScanner::GetSilhouetteBoundingBox(CTex* poTex, MTH_CPoint3 oTopLeft, MTH_CPoint3 oBottomRight,
                                        MTH_CPoint3* poOutTopLeft, MTH_CPoint3* poOutBottomRight) {
    // Starts inverted, so the first set pixel fixes all four sides; x1 still at -1 means none was
    // found.
    int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
    if (unsigned char* puc = pucImage(poTex)) {
        // The window leaves out its right and bottom ends, but the box returned names the last set
        // column and row themselves, which is why MatchPose adds 1 for its width.
        const int wx0 = std::clamp(static_cast<int>(kW * oTopLeft.x), 0, kW);
        const int wx1 = std::clamp(static_cast<int>(kW * oBottomRight.x), 0, kW);
        const int wy0 = std::clamp(static_cast<int>(kH * oTopLeft.y), 0, kH);
        const int wy1 = std::clamp(static_cast<int>(kH * oBottomRight.y), 0, kH);
        for (int y = wy0; y < wy1; ++y)
            for (int x = wx0; x < wx1; ++x) {
                if (!pucAt(puc, x, y)[3]) continue;
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    }
    // A missing image counts as an empty one: both give the inverted box.
    const bool bAny = x1 >= 0;
    if (poOutTopLeft)
        *poOutTopLeft = bAny ? MTH_CPoint3(static_cast<float>(x0) / kW, static_cast<float>(y0) / kH, 0.0f)
                             : MTH_CPoint3(1.0f, 1.0f, 0.0f);
    if (poOutBottomRight)
        *poOutBottomRight = bAny ? MTH_CPoint3(static_cast<float>(x1) / kW, static_cast<float>(y1) / kH, 0.0f)
                                 : MTH_CPoint3(0.0f, 0.0f, 0.0f);
}
