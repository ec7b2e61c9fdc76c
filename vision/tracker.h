// The motion tracker: compares the player seen by the camera with the coach's motion and reports
// a fault, the body part to blame, the player's performance and whether the player is in view.
// Stand-in until camera vision is built: the results follow a tracker script (see
// vision/tracker_script.h) over the time since Init, and the script's presses hold the remote
// button bound to the command (goCmdBinder) from the next video retrace, so the game sees them
// through the remotes in the next frame. Without a script the player performs steadily.
//
// The image operations (vision/tracker_images.cpp) are built: each camera frame and each coach
// picture reduced to an 80 x 60 operation image (a texture of 4-byte pixels R, G, B, A), the
// change between consecutive operation images kept as a delta buffer (80 x 60 bytes, row-major:
// a cell is set to the motion value V when it changes and counts down by one on every later
// frame without change, stopping at 0), and the moving groups of a delta buffer found.
#pragma once

class CAnimatedModel;
class CExercise;
class CMovingGroup;
class CTex;
class SceneGraphManager;
struct TTrackerScript;

class CTracker {
public:
    // How long ClearError holds state 1 before the script's state comes back, in seconds.
    static constexpr float CLEAR_STATE_TIME = 1.0f;

    // The set-up with the camera texture, the coach's model and the scene graph, which are kept
    // (none is used by the stand-in); then as Init().
    static void Init(CTex* poCamTexture, CAnimatedModel* poCoachModel, SceneGraphManager* poGraph);
    // The script clock starts again and the results take their first values.
    static void Init();
    // Forgets the exercise and the set-up's pointers.
    static void Finish();
    // Once a frame, bNewFrame when a camera frame arrived: advances the script clock by the frame
    // time, applies the results that fell due and presses the commands due in this frame (those
    // of the last frame are released).
    static void Update(bool bNewFrame, float fDeltaT);
    // The exercise about to start.
    static void SetNewExercise(CExercise* poExercise);
    // Clears the fault and the fixed and ready flags and enters state 1 (for CLEAR_STATE_TIME);
    // the script's next fault comes with its next key that sets one.
    static void ClearError(float fImmunity);

    // The script played from the next Init; null plays none. The script stays the caller's.
    static void HostSetScript(const TTrackerScript* poScript);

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

    // The pose of an exercise (POSE_SITTING when done sitting), given by the workout, which knows
    // exercises; null counts every exercise as not done sitting.
    static int (*m_pfiExercisePose)(const CExercise* poExercise);

    static int m_eError;                   // 0 none, 1 not moving ... 6 out of the screen
    static int m_eBadPerformanceBodyPart;  // body part of a fault of kind 4
    static bool m_bPlayerHasFixedError;
    static bool m_bReadyToFixError;
    static int m_eState;
    static float m_fExercisePerformance;  // 0 to 1
    static float m_fPlayerAreaRatio;      // above 0 while the player is in view
    static CExercise* m_poExercise;       // the exercise given last, null after Init
    static CTex* m_poCamTexture;          // as given to Init, null after Finish
    static CAnimatedModel* m_poCoachModel;
    static SceneGraphManager* m_poGraph;
    static float m_fScriptTime;           // seconds since Init
    static float m_fCameraDeltaT;         // seconds since the last camera frame
};
