// The body scanner: measures the player's outline during the body scan of the menus.
//
// The player first stands aside, so that the scanned half of the room can be captured empty as
// the background, then stands in a fixed pose in that half; the scanner separates the player from
// the background (the silhouette), checks the outline against a pose envelope (the pattern) and,
// once the pose has been held for POSE_HOLD seconds, analyses it once into scan points
// (vision/scanner_analysis.cpp). The frame pump calls Update every frame of the menu phase; the
// body-scan pages set the states, capture the background, move the scan axis and read the results.
//
// Images are 256 x 192 pixels of 4 bytes R, G, B, A in the texture manager (format 9): the
// camera picture resampled ("Operation"), the empty room ("Background") and the silhouette
// ("(Silhouette)": a pixel belongs to it when its alpha is not zero; the scanner writes
// (255, 0, 0, 255) and (0, 0, 0, 0)). The pattern is the pose envelope PATTERN_NAME: a pattern
// pixel counts when its alpha is not zero. A pattern that does not load is reported once; no pose
// is then valid, so the scan ends by the timeout with the default points.
//
// The silhouette is built in blocks of 3 x 3 pixels over the scan zone: the pixel columns
// 256 x (axis - width / 2) to 256 x (axis + width / 2), every row; pixels outside the zone are
// never silhouette.
//
// Scan points are fractions of the picture (x, y; z 0). States: 1 waiting (the background is
// captured here), 2 looking for the player in pose, 3 pose held: analyse, 4 done.
#pragma once

#include "foundation/maths.h"
#include "vision/movinggroup.h"

class CTex;

class CScanner {
public:
    static constexpr int WIDTH = 256;
    static constexpr int HEIGHT = 192;
    static constexpr int PIXELS = WIDTH * HEIGHT;
    static constexpr const char* PATTERN_NAME = "data\\menus\\models\\morphscan\\pattern2.tga";
    static constexpr int MAX_MOTION_GROUPS = 16;
    static constexpr int MAX_SILHOUETTE_GROUPS = 32;
    static constexpr int NUM_SCAN_POINTS = 16;
    static constexpr float POSE_HOLD = 1.5f;      // seconds of valid pose before the analysis
    static constexpr float POSE_TIMEOUT = 15.0f;  // seconds of looking before the default points
    static constexpr int MOTION_VALUE = 10;

    enum EState { STATE_WAITING = 1, STATE_POSE = 2, STATE_ANALYSE = 3, STATE_DONE = 4 };

    // Scan point slots.
    enum EScanPoint {
        SP_HEAD = 0,
        SP_HAND_L = 1,
        SP_HAND_R = 2,
        SP_ARMPIT_L = 3,
        SP_ARMPIT_R = 4,
        SP_WAIST_L = 5,
        SP_WAIST_R = 6,
        SP_HIPS_L = 7,
        SP_HIPS_R = 8,
        SP_THIGH_L = 9,
        SP_THIGH_R = 10,
        SP_KNEE_L = 11,
        SP_KNEE_R = 12,
        SP_FEET = 13,
    };

    // ---- Capture and silhouette (vision/scanner.cpp) -------------------------------------------
    // The three images made in the current block, the pattern loaded, the background cleared;
    // state 1, zone width 0.5, axis 0.75, watching motion through the tracker, BMI 22, female.
    // Texture sharing and the tracker's delta pictures are switched on. Takes the camera texture
    // and the delta buffers from the tracker, whose Init comes first.
    static void Init();
    // Forgets the images and the tracker's buffers.
    static void Finish();
    // Once a frame, bNewFrame when a camera frame arrived (C2DCamMgr::m_frame_buffer).
    static void Update(bool bNewFrame, float fDeltaT);
    // The state changes to eState, its clock at 0; entering 2 resets the scan points, entering 1
    // clears the background.
    static void SetState(int eState);

    static void ClearBackground();
    // The pixels of one of the scanner's images in rows (format 9), for reading or writing; null
    // for another format. The graphics layer tiles an image in place when it binds it (the
    // silhouette is drawn by the screen's scan materials): one drawn since is put back into
    // rows, and the image handed out is tiled again at its next binding.
    static unsigned char* pucRows(CTex* poTex);
    // R, G, B of every operation pixel into the background, alpha 255 (the last two arguments
    // are not used).
    static void CaptureBackground(CTex* poBackground, CTex* poOperation, CMovingGroup*, bool);
    // Nearest sample of the camera picture (W x H; from pucPixels when given) to 256 x 192:
    // destination (x, y) takes source (int(x W / 256), int(y H / 192)).
    static void CopyToOperationImage(CTex* poCamera, CTex* poOperation, unsigned char* pucPixels);
    // The silhouette of the scan zone in 3 x 3 blocks: per pixel and channel, with d the
    // operation minus the background, e = 2 d^2 when d >= 0, else -d^2; a block passes when the
    // third of its channels' mean deviations of e reaches int(200 + 600 max(0, b - 30) / 225),
    // b the mean of the background's brightest channels (sums divided by 9 for clipped blocks
    // too).
    static void ComputeSilhouetteCluster(CTex* poSilhouette, CTex* poOperation, CTex* poBackground);
    // Row by row in place, a pixel with fewer than iMinCount non-zero-alpha pixels in the square
    // of radius iRadius around it (clipped to the picture) is cleared to (0, 0, 0, 0): pixels
    // cleared earlier in the pass no longer count.
    static void ClearNoiseTex(CTex* poTex, int iRadius, int iMinCount);
    // The groups of the picture's non-zero-alpha pixels (256 x 192, 4 bytes a pixel), merge
    // distance iDistance + 1 pixels everywhere (at least 1), at most iMaxGroups; corners in pixels.
    static int iGetMovingGroups(int iDistance, CMovingGroup* paoGroups, int iMaxGroups, unsigned char* pucPixels);
    // A group more than 0.23 of the picture wide and more than half of it tall passes; any other
    // (or one without cells) fails, and one with cells is erased from the picture.
    static bool CheckMovingGroup(unsigned char* pucPixels, CMovingGroup* poGroup);
    // The bounding box mapped onto the whole pattern: out is the share of silhouette pixels where
    // the pattern is empty (1 without any), empty the share of pattern pixels where the
    // silhouette is empty (1 without any). bTrim first removes the silhouette outside the
    // pattern and recomputes the bounding box over the scan zone. No pattern: both 1.
    static void MatchPose(CTex* poSilhouette, CTex* poPattern, float* pfOut, float* pfEmpty, bool bTrim);
    // The last group that passes the group check and the pose test (out <= 0.05, empty >= 0.3)
    // among up to 32 of merge distance 5: m_bValidMovingGroup, and the bounding box its box
    // shrunk by 0.0046875 on each side; without, the box keeps the last tested group's corners.
    static void GetValidMovingGroup(CTex* poSilhouette);
    // The box of the non-zero-alpha pixels in the window (fractions) as fractions; with none,
    // top-left (1, 1) and bottom-right (0, 0).
    static void GetSilhouetteBoundingBox(CTex* poTex, MTH_CPoint3 oTopLeft, MTH_CPoint3 oBottomRight,
                                         MTH_CPoint3* poOutTopLeft, MTH_CPoint3* poOutBottomRight);

    // ---- Analysis and scan points (vision/scanner_analysis.cpp) --------------------------------
    // Head (0, 1), left points (1, 0), right points and feet (0, 0).
    static void InitSPs();
    static void ResetTimers() { m_fPoseTimeoutMax = 0.0f; }
    // 0.75 <-> 0.25: the scan moves between the two halves of the picture.
    static void ChangeScanAxis();
    // Seconds the current state has lasted beyond half a second.
    static float fIsFinished();
    // Fills the scan points from the silhouette; true when both sides passed their checks.
    static bool bAnalyzeSilhouette(CTex* poSilhouette);
    // One side's outline walk (iSide -1 left, +1 right); true when the armpit was found.
    static bool bArmpitTriangle(MTH_CPoint3* poKnee, MTH_CPoint3* poArmpit, MTH_CPoint3* poHand, CTex* poSilhouette,
                                int iSide, MTH_CPoint3* poThigh, MTH_CPoint3* poHips, MTH_CPoint3* poWaist);
    // Fills the dent of the profile starting at iStart below iLevel (iDirection the side of
    // "inside"); its depth, or 0; *piNext where to go on.
    static int iHealBite(int* piProfile, int iCount, int iDirection, int iStart, int iLevel, int* piNext);
    // Points that the analysis left out (x <= 0) taken from their neighbours.
    static void FillMissingPoints();
    // The points of a scan that timed out.
    static void SetDefaultPoints();
    static void BMIRectification(float fBMI);
    static void BMIRectificationDefault(float fBMI);
    // Each pair (hips, waist, armpit) set about its middle to the bound its width (over
    // L = 0.75 x the head-to-feet height) crosses; -1 is no bound. Nothing when L is 0.
    static void RectifyScanPoints(float fHipsMin, float fHipsMax, float fWaistMin, float fWaistMax, float fArmpitMin,
                                  float fArmpitMax);

    static int m_eState;
    static float m_fStateTimer;
    static float m_fPoseTimeoutMax;
    static bool m_bUpdateTracker;
    static CTex* m_poOperation;
    static CTex* m_poBackground;
    static CTex* m_poSilhouette;
    static CTex* m_poPattern;
    static CTex* m_poPlayerCamTexture;
    static unsigned char* m_apucDelta[2];
    static CMovingGroup m_aoMovingGroups[MAX_MOTION_GROUPS];
    static CMovingGroup* m_poValidMovingGroup;
    static bool m_bValidMovingGroup;
    static MTH_CPoint3 m_oSilhoBB_TL;
    static MTH_CPoint3 m_oSilhoBB_BR;
    static float m_fScanAxis;
    static float m_fScanZoneWidth;
    static float m_fLastScanAxis;
    static float m_fBMI;
    static bool m_bIsFemale;
    static MTH_CPoint3 m_aoScanPoints[NUM_SCAN_POINTS];
};
