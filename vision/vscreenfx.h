// The virtual screen's streak rewards: decorations around the screen set up from a file of named
// control points. Vines (swirl models) grow in and wither above streak level 1; ring emitters
// flash at random, more of them the higher the level; at level 2 and above timed stages from a
// configuration file light doves, butterflies, leaves, stars, circles, snowflakes, flowers and
// dolphins; each step up of the whole level fires a glow burst. All members are static; Init
// builds the decorations once per workout phase, Update steps them every frame.
#pragma once

#include "foundation/dynarray.h"
#include "foundation/maths.h"

class SceneGraphManager;
class SceneNode;

class CVirtualScreenFX {
public:
    static constexpr const char* HELPERS_PATH = "data/gamedata/feedbacks/swirls/vs_helpers.ini";
    static constexpr const char* STAGES_PATH = "data/gamedata/feedbacks/swirls/vs_lv3_config.ini";
    static constexpr const char* SPLINE_MODEL_PATH = "data/gamedata/feedbacks/swirls/vs_spline_glow.xac";
    static constexpr const char* SPLINE_ANIM_PATH = "data/gamedata/feedbacks/swirls/vs_spline_glow.xsm";
    static constexpr const char* VINE_MODEL_PATH = "data/gamedata/feedbacks/swirls/swirls_%02d.xac";
    static constexpr const char* ROOT_NAME = "VScreen Root";
    static constexpr int NUM_VINE_MODELS = 17;
    static constexpr int NUM_KINDS = 11;
    static constexpr int KIND_RINGS = 4;
    static constexpr int BURST_TYPE = 33;
    static constexpr float BURST_TIME = 1.2f;
    static constexpr float POINT_RAISE = 15.0f;
    static constexpr float VINE_SCALE = 1.55f;
    static constexpr int RINGS_PER_LEVEL_DIVISOR = 7;
    static constexpr int MAX_STAGES = 100;  // a larger count is taken as this

    // One emitter: kind (0 to 10), particle-system handle, lit, world position, and time (a
    // ring's time left, or the time since the burst started).
    struct TParticleElement {
        int iKind;
        int iHandle;
        bool bActive;
        MTH_CPoint3 oPos;
        float fTime;
    };
    // One vine: its actor, growth (0 to 1), node under "VScreen Root", lit, growing or
    // withering, speed (1.5 to 2.49).
    struct TVineFXElement {
        int iActor;
        float fGrowth;
        SceneNode* poNode;
        bool bSelected;
        bool bGrowing;
        float fSpeed;
    };
    // One third-level stage: seconds it lasts and the emitters of each kind it lights.
    struct TStageElement {
        float fTime;
        int aiCounts[NUM_KINDS];
    };

    // The decorations around the anchor (the screen model's node; null: at the origin).
    static void Init(SceneGraphManager* poSceneGraph, SceneNode* poAnchor);
    // The burst, the vines, the rings, the third-level stages.
    static void Update(float fDeltaT);
    // The previous current level becomes the last level; the argument (0 to 3) the current one.
    static void SetCurrentStreakLevel(float fLevel);
    static void SetError(bool bError) { m_bError = bError; }
    // Clears the levels and the error flag and forgets the decorations (their models, nodes and
    // particle systems stay with the phase).
    static void Finish();
    // A draw of the shared generator from 0 to n - 1 (0 for n below 1).
    static int iRand(int n);

    static void CorrectVineOrientations();
    static void SetupVines();
    static void UpdateVineElements(float fDeltaT);
    static void ReadLevel3Configuration();
    static void UpdateLV1Stage(float fDeltaT);
    static void UpdateLV3Stage(float fDeltaT);

    static float m_fCurrentStreakLevel;
    static float m_fLastStreakLevel;
    static bool m_bError;  // stored; the effects do not consult it
    static SceneGraphManager* m_poSceneGraph;
    static SceneNode* m_poEffectCenterNode;
    static MTH_CPoint3 m_oCenterPoint;
    static int m_iAnimatedHelperActor;
    static int m_iAnimatedHelperAnim;
    static MEM_DynamicArray<TVineFXElement> m_apoVineElements;
    static MEM_DynamicArray<TParticleElement> m_apoLV1ParticleElements;
    static MEM_DynamicArray<TParticleElement> m_apoLV3ParticleElements;
    static MEM_DynamicArray<TStageElement> m_apoLV3StageElements;
    static int m_aiNumEmitters[NUM_KINDS];
    static TParticleElement m_oStreakChangeGlow;
    static int m_iTotalNbVines;
    static int m_iMaxReqVines;
    static int m_iMaxParticlesAtonce;  // rings lit per streak level, computed by Init
    static float m_fLV3Time;
    static int m_iCurLV3Stage;
    static int m_iPrevLV3Stage;

private:
    static void ReadControlPoints(class CINIFile& roFile);
    static void AddVine(const char* szName, const MTH_CPoint3& roRelative);
    static void AddEmitter(int iKind, const MTH_CPoint3& roRelative);
    static void ChooseAndLightVine();
    static void SwitchOff(TParticleElement& roElement);
    static void SwitchOn(TParticleElement& roElement);
};
