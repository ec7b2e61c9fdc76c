// cMeshShapeSelector: the player's three-dimensional body model shown by the menus after the
// body scan. A woman and a man model are loaded once per menu phase; the one of the profile's
// gender is current. Its shape comes from eleven manual morphs whose weights are computed from
// the scanner's points (SetMorphs) or set to a default shape (SetDefaultMorph) and stored in the
// profile; two arm bones are posed by bone rotation controllers.
//
// A model whose actor does not load is reported once and left inert: every later operation on it
// does nothing, while the weights are still computed and stored.
#pragma once

#include "foundation/maths.h"
#include "render/camera/debugcam.h"

class BoneRotationController;
class GEOM_Mat;
class GEOM_MatTexUnitManual;
class GeomSimpleInstance;
class SceneNode;

class cMeshShapeSelector {
public:
    static constexpr int NUM_MODELS = 2;
    static constexpr int NUM_PARTS = 8;
    static constexpr int NUM_MORPHS = 11;
    static constexpr int NUM_ARMS = 2;
    static constexpr int PART_WEIGHT = 6;
    static constexpr int TARGET_WIDTH = 640;
    static constexpr int TARGET_HEIGHT = 480;
    static constexpr float DEFAULT_ARM_RATIO = 0.82467f;
    static constexpr float ARM_RATIO_MIN = 0.4f;
    static constexpr float ARM_RATIO_MAX = 0.97f;
    static constexpr float SCALE_MIN = 0.75f;
    static constexpr float SCALE_MAX = 1.1f;

    enum EMorph {
        MORPH_STANDARD = 0,
        MORPH_TALL,
        MORPH_CABEZA,
        MORPH_CUELLO,
        MORPH_TORSO,
        MORPH_BRAZOS,
        MORPH_SLIM,
        MORPH_CINTURA,
        MORPH_CADERAS,
        MORPH_PIERNAS,
        MORPH_WEIGHTM_LOW,
    };

    static const char* const MORPH_NAMES[NUM_MORPHS];
    static const char* const PART_NAMES[NUM_PARTS];
    static const char* const MODEL_PATHS[NUM_MODELS];
    static const char* const ARM_BONES[NUM_ARMS];
    static constexpr const char* MATERIAL_FOLDER = "data/Menus/Models/MorphScan";
    static constexpr const char* PLATFORM_ANIM = "data/menus/models/MorphScan/PlatformMSS.xsm";
    static constexpr const char* END_PLATFORM_ANIM = "data/menus/models/MorphScan/EndPlatformMSS.xsm";
    static constexpr const char* SPOTLIGHT_PATH = "data/menus/models/ShapeSelector/SS_SpotLight.xac";
    static constexpr const char* SPOTLIGHT_FOLDER = "data/menus/models/ShapeSelector";
    static constexpr const char* RENDER_TARGET_NAME = "(3DModel)";

    cMeshShapeSelector();

    // Loads and sets up both models, their materials, part table, arm controllers and morphs, the
    // render target and the spotlight. Once per menu phase.
    void Init();
    // The morph range table, through the woman model's morph indices.
    void SetWomanModel();
    // Back to the unscanned state before a new scan.
    void Reset();
    // Forgets the holder nodes and the render target (not destroyed), then Reset.
    void Finish();
    // Weights, scale and arm angles from the scanner's points, written to the profile.
    void SetMorphs();
    // The default shape, written to the profile.
    void SetDefaultMorph();

    // One step of the scan sequence: the finished scan's morphs once, the spotlight's fade, and
    // while the screen sends the model to the body-part pages its travel, turn and flashes. True
    // in the step where it has arrived and turned once.
    bool Update(float fDeltaT);
    // The body-part pages: model and spotlight kept at their places relative to the scene camera,
    // the arms relaxed toward their rest.
    void FixModel(float fDeltaT);
    // Every step of the appear phase: the platform animation once, then the "weight" part back.
    void StartFrameAnimation();
    void Render() { Render2D(); }
    // The model's outline in the render target, turned into the appear rectangle once per scan.
    void Render2D();
    // Places, scales and shows the model once its appear rectangle is ready: beside the screen,
    // or where Update moved it.
    void Render3D();
    // The current model into the render target, from a camera that turns with it.
    void RenderOffscreen();
    // Hides the model and the spotlight for the next ShowAll.
    void HideAll();
    // The body-part pages: the profile's shape on the platform with the spotlight, the screen at
    // its last frame. Repeats its work until the platform shows.
    void ShowAll();

    // The outline of the first bytes that are not 0 in a 640 x 480 picture of four bytes a pixel:
    // rows top and bottom (one past), in row top columns left and right (one past); 0 is "none".
    static void FindOutline(const unsigned char* pucImage, int* piTop, int* piBottom, int* piLeft, int* piRight);
    // The place the model travels to and its approach-rate height, for the tall weight.
    float fTravelHeight() const { return 104.62f - 23.0f * (1.0f - m_fTallWeight); }
    float fRateHeight() const { return 94.62f - 23.0f * (1.0f - m_fTallWeight); }
    static constexpr float TRAVEL_X = 121.55f;
    static constexpr float TRAVEL_Y = 55.72f;

    // True when the model's actor loaded.
    bool bIsModelValid(int iModel) const;
    // The weight a measured pixel value gives morph k: clamped to its range, then its share.
    float fMorphWeight(int iMorph, unsigned int uiValue) const;

    int m_aiActor[NUM_MODELS];
    SceneNode* m_apoHolder[NUM_MODELS];
    MTH_Quaternion m_oBaseOrientation;
    GEOM_MatTexUnitManual* m_poRenderTarget;
    bool m_bPictureTiled;  // the render target holds a drawn picture, in the hardware's tile layout
    int m_iPlatformAnim;
    int m_iEndPlatformAnim;
    bool m_bPlatformShown;
    GEOM_Mat* m_poWeightTransparent;
    GEOM_Mat* m_poBaseMaterial;
    char m_aszPartNames[NUM_PARTS][20];
    GEOM_Mat* m_apoOverMaterials[NUM_PARTS];
    GeomSimpleInstance* m_apoParts[NUM_MODELS][NUM_PARTS];
    int m_aiFlashCounters[NUM_PARTS];
    int m_iCurrentModel;
    CCamera m_oCamera;  // the off-screen camera
    bool m_bPlatformStarted;
    int m_iSpotlightActor;
    SceneNode* m_poSpotlightNode;
    float m_fSpotlightFade;
    int m_aaiMorphIndex[NUM_MORPHS][NUM_MODELS];
    bool m_bMorphsSet;
    int m_iBodyCentreX;
    bool m_bAppearRectReady;
    float m_fTurnAngle;
    float m_afModelPos[3];
    float m_afApproachRates[3];
    int m_aiMorphMin[NUM_MORPHS];
    int m_aiMorphMax[NUM_MORPHS];
    BoneRotationController* m_apoArms[NUM_MODELS][NUM_ARMS];
    bool m_bDefaultShape;
    float m_afAppearRect[4];
    float m_fTallWeight;
    float m_afArmRatios[NUM_ARMS];

    // What was last applied (tools and tests): each morph's weight, the uniform scale and the
    // scale correction of the last scan.
    float m_afWeights[NUM_MORPHS];
    float m_fScale;
    float m_fScaleCorrection;

private:
    // Applies the weight to morph k of the current model at once and stores it in the profile.
    void ApplyWeight(int iMorph, float fWeight);
    // The current model's actor node scale (nothing on an inert model).
    void SetCurrentScale(float fScale);
    // Arm a's ratio and its controller's rotation about Y.
    void SetArm(int iArm, float fRatio);
    // The current model's "weight" part gets the transparent material.
    void SetWeightTransparent();
    void ClearState();
    // Part p of the current model in the material (nothing without one).
    void SetPartMaterial(int iPart, GEOM_Mat* poMaterial);
    void SetSpotlightFade(float fFade);
    // The scene camera's eye less its reference place (zero without a camera).
    MTH_CPoint3 oCameraOffset() const;
    void SetTurn(float fDegrees);
    SceneNode* poActorNode(int iModel) const;
};
