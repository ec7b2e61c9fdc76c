// The motion tracker: compares the player seen by the camera with the coach rendered into a small
// picture from where the camera stands, and reports the player's performance and energy, its
// state, and movement faults with the body part to blame.
//
// Two delta buffers are kept (index 0 the player, 1 the coach); each frame their moving groups are
// found and compared (vision/tracker_scoring.cpp). The exercise's fields come through
// m_pfExerciseFields, which the workout sets, so that this layer names nothing of the workout.
//
// Without a script each fault raised and cleared is traced ("Tracker: fault F part P at T s",
// "Tracker: fault cleared at T s", T the exercise time). A tracker script (vision/tracker_script.h) makes runs repeatable: the scoring still runs, and
// the script's results replace its results for the game over the time since Init; the script's
// presses hold the remote button bound to the command (goCmdBinder) from the next video retrace,
// so the game sees them through the remotes in the next frame.
//
// The image operations (vision/tracker_images.cpp): each camera frame and each coach picture
// reduced to an 80 x 60 operation image (a texture of 4-byte pixels R, G, B, A), the change
// between consecutive operation images kept as a delta buffer (80 x 60 bytes, row-major: a cell
// is set to the motion value V when it changes and counts down by one on every later frame
// without change, stopping at 0), and the moving groups of a delta buffer found.
#pragma once

#include "foundation/maths.h"
#include "render/material/mattexunit.h"
#include "vision/movinggroup.h"

class CAnimatedModel;
class CCamera;
class CExercise;
class CTex;
class SceneGraphManager;
struct TTrackerScript;

// What the tracker reads of an exercise, filled by the workout (CTracker::m_pfExerciseFields).
// Times are seconds, beats count at the tracker's 128 beats per minute.
struct TTrackerExercise {
    static constexpr int NAME_SIZE = 64;
    char szName[NAME_SIZE] = "";
    int iFocus = 0;
    int iPose = 0;
    int iTempo = 0;  // beats per repetition
    int iStartBeats = 0;
    int iEndBeats = 0;
    float fDuration = 0.0f;
    float fAnimFixStart = 0.0f;
    float fAnimFixEnd = 0.0f;
    int iTrackingMethod = 0;
    int iBadMisses = 200;
    bool bFixedBox = false;
    int iZoneTop = 0;
    int iZoneBottom = 0;
    bool bCoachHead = true;
    float afCamPos[3] = {0.0f, -450.0f, 100.0f};
    float fZoneSeparation = 0.5f;
    int iZoneOrientation = 1;
};

// The coach's joints as the coach picture shows them: fractions of the picture, x from the left,
// y from the top. A player copying the coach as in a mirror stands the same way in the mirrored
// camera picture, so the joints are named after that player's sides: the coach's right hand is
// the player's left (LEFT_HAND).
struct TTrackerPose {
    enum {
        HEAD, NECK,
        LEFT_SHOULDER, LEFT_ELBOW, LEFT_HAND, RIGHT_SHOULDER, RIGHT_ELBOW, RIGHT_HAND,
        LEFT_HIP, LEFT_KNEE, LEFT_FOOT, RIGHT_HIP, RIGHT_KNEE, RIGHT_FOOT,
        JOINT_COUNT
    };
    float x[JOINT_COUNT];
    float y[JOINT_COUNT];
    // The coach's height standing straight, as a fraction of the picture's height: the same
    // whether a knee is up or the coach crouches.
    float fHeight = 0.0f;
};

class CTracker {
public:
    // How long ClearError holds state 1 in a scripted run before the script's state comes back,
    // in seconds.
    static constexpr float CLEAR_STATE_TIME = 1.0f;
    static constexpr float BPM = 128.0f;
    static constexpr int MAX_ERRORS = 7;
    // The misses that mark an outline mismatch.
    static constexpr float OUTLINE_MISMATCH = 999999.0f;

    // The set-up with the camera texture and the coach's model (the scene graph is kept, not
    // used); the operation images and the coach picture are made in the texture manager and the
    // coach camera placed at (10, -400, 100) looking at the origin (field of view 30, 4:3); then
    // as Init().
    static void Init(CTex* poCamTexture, CAnimatedModel* poCoachModel, SceneGraphManager* poGraph);
    // Both delta buffers cleared, performance, energy, frame rate and timers zeroed, no failing
    // zone, no exercise; the state is kept. The script clock starts again.
    static void Init();
    // Forgets the exercise and the set-up's pointers.
    static void Finish();
    // The coach picture, once a frame before the main scene (the render-to-texture pass): the coach
    // model seen by the coach camera, which stands at the exercise's camera offset turned with
    // the coach's scene node and looks along y (z up), drawn on COACH_BACKGROUND into "Coach
    // Camera" without the meshes other than the body when the exercise hides the coach's head.
    // A model without a body mesh (BODY_MESHES) is drawn whole and reported once. Nothing without
    // an exercise or a coach model: the texture keeps its picture. The picture is drawn even in
    // frames whose own picture nobody sees, unless m_pfbPictureRead says the next Update reads
    // none; then the coach's joints go to m_pfCoachPose.
    static void RenderOffscreen();
    // Once a frame, bNewFrame when a camera frame arrived. Nothing at all without an exercise or
    // for a step fDeltaT <= 0. Then the script clock advances, its results fall due and the
    // commands due in this frame are pressed.
    static void Update(bool bNewFrame, float fDeltaT);
    // The exercise about to start: its period and immunity, play areas emptied, the camera's
    // automatic adjustment on for 2 s.
    static void SetNewExercise(CExercise* poExercise);
    // Clears the fault, the accumulated fault times and the fixed, ready and different-speeds
    // flags and enters state 1 for fImmunity seconds (a negative fImmunity gives 1.0 s while less
    // than that remains, and ends the immunity at once otherwise). Unless the player has just
    // fixed a fault, the player's delta buffer, the misses and its valid group are cleared.
    static void ClearError(float fImmunity);
    // Raises a fault: a body-part fault (4) becomes 3 when the zones are not meaningful
    // (orientation 0, separation at 0 or 1); orientation 3 swaps the blamed part. Clears the
    // fixed and ready flags.
    static void SetError(int eError);

    // The steps of Update.
    static void UpdateDeltaBuffers(float fDeltaT, int iMotionValue);
    static void UpdatePerformanceContourMethod(float fDeltaT);
    static void UpdateEnergyContourMethod(float fDeltaT, bool bContourMethod);
    static void UpdateErrorContourMethod(float fDeltaT);

    // The script played from the next Init; null plays none. The script stays the caller's.
    static void HostSetScript(const TTrackerScript* poScript);

    // Fills the exercise's fields; set by the workout. Null leaves the defaults.
    static void (*m_pfExerciseFields)(const CExercise* poExercise, TTrackerExercise& roFields);

    // ---- Image operations ----------------------------------------------------------------------
    // Sizes of the operation images and delta buffers, and the groups a buffer keeps.
    static constexpr int OPERATION_WIDTH = 80;
    static constexpr int OPERATION_HEIGHT = 60;
    static constexpr int OPERATION_CELLS = OPERATION_WIDTH * OPERATION_HEIGHT;
    static constexpr int MAX_MOVING_GROUPS = 100;
    // The colour delta's thresholds, and those of its lowest rows while an exercise not done
    // sitting is set (the floor and the legs there change more with the light).
    static constexpr int COLOUR_SPREAD_LIMIT = 25;
    static constexpr int COLOUR_SUM_LIMIT = 80;
    static constexpr int LOW_ROWS_FIRST = 46;
    static constexpr int LOW_ROWS_SPREAD_LIMIT = 45;
    static constexpr int LOW_ROWS_SUM_LIMIT = 150;
    static constexpr int POSE_SITTING = 1;
    // The edge delta's score from which a cell changed.
    static constexpr int EDGE_SCORE_LIMIT = 33;
    // The merge distance (in cells) of a cell strictly inside the central ninth of the buffer.
    static constexpr int CENTRE_MERGE_CELLS = 16;

    // Every operation takes its pictures from the textures' images (format 9, at least 80 x 60
    // for an operation image) and does nothing when one is missing or does not fit; delta
    // buffers are OPERATION_CELLS bytes.

    // Nearest sample: with W x H the source's size, destination pixel (x, y) is source pixel
    // (x * (W / 80), y * (H / 60)) (integer steps), from pucPixels (W x H pixels) when given,
    // else from the source texture.
    static void CopyToOperationImage(CTex* poSrc, CTex* poDst, bool, bool, unsigned char* pucPixels);
    // 4 x 4 box: destination pixel (x, y) holds for R, G and B the sum of source pixels
    // 4x..4x+3, 4y..4y+3 shifted right by 4, and A 255; rows are the source texture's width long
    // (at least 320 x 240), from pucPixels when given, else from the source texture.
    static void CopyToOperationImage2(CTex* poSrc, CTex* poDst, bool, bool, unsigned char* pucPixels);
    // All 80 x 60 pixels.
    static void CopyToPreviousOperation(CTex* poSrc, CTex* poDst);
    // Colour change: with the absolute channel differences of the two images, a cell is
    // unchanged while their spread (max - min) is at most COLOUR_SPREAD_LIMIT and their sum at
    // most COLOUR_SUM_LIMIT (the LOW_ROWS_ limits from row LOW_ROWS_FIRST while an exercise not
    // done sitting is set). A changed cell becomes ucValue, an unchanged one counts down.
    static void ComputeDeltaBuffer(unsigned char ucValue, int, CTex* poCurrent, CTex* poPrevious,
                                   unsigned char* pucDelta, bool);
    // Edge change of cells x 0..78, y 0..58 (the last column and row are never touched): per
    // channel, with P the current and Q the previous image, |(P[x,y+1] - P[x+1,y]) -
    // (Q[x,y+1] - Q[x+1,y])| + |(P[x+1,y+1] - P[x,y]) - (Q[x+1,y+1] - Q[x,y])|; a cell whose
    // largest channel score reaches EDGE_SCORE_LIMIT becomes ucValue, another counts down.
    static void ComputeDeltaBufferSobel(unsigned char ucValue, int, CTex* poCurrent, CTex* poPrevious,
                                        unsigned char* pucDelta, bool);
    // Row by row, a non-zero cell with fewer than iMinCount non-zero cells (itself included) in
    // the square of radius iRadius around it (clipped to the buffer) is cleared, in place: a cell
    // cleared earlier no longer counts for later ones.
    static void ClearNoise(unsigned char* pucDelta, int iRadius, int iMinCount);
    // Debug picture: a non-zero cell v becomes (255, 0, 0, int(255 t)) with t = (v - low) /
    // (high - low) clamped to [0, 1] (high taken as low + 1 when not above low), a zero cell
    // (0, 0, 0, 0).
    static void ComputeDeltaImage(unsigned char ucLow, unsigned char ucHigh, unsigned char* pucDelta, CTex* poOut);
    // The moving groups of the buffer (at most iMaxGroups in paoGroups), their count returned.
    // Cells are visited row by row over the whole buffer or, with poArea, over its box widened by
    // fMargin on every side and clamped to the picture. A non-zero cell joins the first group
    // whose box widened by d = int(80 * fMergeDistance) cells (CENTRE_MERGE_CELLS for a cell
    // strictly inside the central ninth) holds it strictly; every further group that holds it
    // grows to it and is merged into the first (box union, its count not added) and removed, the
    // later groups moving down. A cell no group holds founds a group while there is room. The
    // corners end as fractions of the picture.
    static int iGetMovingGroups(float fMergeDistance, CMovingGroup* paoGroups, int iMaxGroups, unsigned char* pucDelta,
                                CMovingGroup* poArea, float fMargin);
    // Among the groups at least fMinWidth wide or fMinHeight high, the one of the largest area
    // (80 x 60 x width x height), which must be above 0; the earlier on equal areas; null for
    // none.
    static CMovingGroup* poGetBiggestMovingGroup(int iCount, CMovingGroup* paoGroups, float fMinWidth,
                                                 float fMinHeight);

    // The coach picture's name, size and background, and the names of the coach's body mesh.
    static constexpr const char* COACH_TEXTURE = "Coach Camera";
    static const E3D_Color COACH_BACKGROUND;
    static const char* const BODY_MESHES[2];
    // The coach camera as Init places it.
    static constexpr float COACH_CAMERA_FOV = 30.0f;

    // The tracker's coach camera (made at the first use).
    static CCamera& roCoachCamera();
    // Hears the coach's joints after each coach picture (null: none); the host's synthetic player
    // copies them.
    static void (*m_pfCoachPose)(const TTrackerPose& roPose);
    // Asked by RenderOffscreen: false when the next Update certainly reads no coach picture (no
    // camera frame comes); null draws the picture every time. Set by the game's loop, whose
    // camera update follows the render-to-texture pass (C2DCamMgr::bFrameDue).
    static bool (*m_pfbPictureRead)();
    // Makes the host camera's synthetic player (the follow routine) copy the coach from now on.
    static void HostFollowCoach();

    // The pose of an exercise (POSE_SITTING when done sitting), given by the workout, which knows
    // exercises; null counts every exercise as not done sitting.
    static int (*m_pfiExercisePose)(const CExercise* poExercise);

    static int m_eError;                   // 0 none, 1 not moving, 3 mismatch, 4 body part
    static int m_eBadPerformanceBodyPart;  // body part of a fault of kind 4
    static bool m_bPlayerHasFixedError;
    static bool m_bReadyToFixError;
    static int m_eState;                   // 0 no exercise yet, 1 immune, 2 watching, 3 fault
    static float m_fExercisePerformance;   // 0 to 1
    static float m_fExerciseEnergy;        // 0 to 1
    static float m_fEnergySpeed;           // per second
    static float m_fPlayerAreaRatio;       // share of the player's group that moved, at most 0.25
    static float m_fMinPlayerAreaRatio;
    static float m_fMaxPlayerAreaRatio;
    static CExercise* m_poExercise;        // the exercise given last, null after Init
    static TTrackerExercise m_oExercise;   // its fields
    static CTex* m_poCamTexture;           // as given to Init, null after Finish
    static CAnimatedModel* m_poCoachModel;
    static SceneGraphManager* m_poGraph;
    static float m_fScriptTime;            // seconds since Init
    static float m_fCameraDeltaT;          // seconds since the last camera frame
    static float m_fCameraFPS;
    static MTH_CAverager m_oCameraFPSAverager;

    // Images: the coach picture, the operation images (current and previous per buffer, used in
    // turn), the delta buffers and their debug pictures.
    static CTex* m_poCoachCamTexture;
    static GEOM_MatTexUnitManual m_oCoachCamUnit;  // the coach picture's render target
    static bool m_bCoachPictureBaked;              // drawn since the last read
    static CTex* m_apoOperation1[2];
    static CTex* m_apoOperation2[2];
    static CTex* m_apoOperation[2];
    static CTex* m_apoPrevOperation[2];
    static CTex* m_apoDeltaRender[2];
    static bool m_bDeltaTextureEnabled;
    static unsigned char m_apucDelta[2][OPERATION_CELLS];
    static unsigned int m_uiDeltaWidth;
    static unsigned int m_uiDeltaHeight;
    static int m_iFirstOperationCopy;  // coming coach frames also copied as the previous picture
    static int m_iMotionValue;         // V of the last update: int(frame rate) in 1..255

    // Moving groups per buffer.
    static CMovingGroup m_aaoMovingGroups[2][MAX_MOVING_GROUPS];
    static int m_aiNumMovingGroups[2];
    static CMovingGroup m_aoPlayAreaMovingGroup[2];
    static CMovingGroup* m_apoValidMovingGroup[2];
    static CMovingGroup* m_apoEnergyMovingGroup[2];
    static MTH_CPoint2 m_aoMovingGroupCenter[2];
    static float m_afMovingGroupSpeed[2];
    static MTH_CAverager m_aoMovingGroupSpeedAverager[2];
    static bool m_bDifferentMGSpeeds;

    // Comparison and faults.
    static float m_fMisses;
    static MTH_CAverager m_oHitsAverager;
    static MTH_CAverager m_oEnergySpeedAverager;
    static float m_afMissesPerZone[2];
    static float m_afFailPointsPerZone[2];
    static float m_afGoodPointsPerZone[2];
    static int m_iFailingZone;  // -1 none
    static float m_fAccumErrorTime[MAX_ERRORS];
    static float m_fImmuneTime;
    static float m_fExerciseTime;
    static float m_fExercisePeriodTime;
    static float m_fInvalidMovingGroupTimer;
    static float m_fBPM;

private:
    // The scoring's halves of Update, ClearError and SetNewExercise (a script replaces only their
    // results).
    static void UpdateScoring(bool bNewFrame, float fDeltaT);
    static void ClearScoring(float fImmunity);
    static void StartExercise(CExercise* poExercise);
};
