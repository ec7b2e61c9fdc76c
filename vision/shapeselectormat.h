// CShapeSelectorMat: the body-part picker of the body-part pages. Every tick it casts a ray from
// the scene camera through the remote's pointer onto the body model, shows the part under the
// pointer in its "over" material and the part chosen with A in its "selected" material, plays
// the rollover and click sounds, and turns the model by quarter turns. A page can suggest a part.
//
// The part picked is the nearest one along the ray (the nearest-hit record keeps its name and
// distance), so that an arm in front of the stomach is picked, not the stomach behind it.
// Without a model picking and turning do nothing; a material that did not load is never given
// to a part, which keeps the one it has.
#pragma once

#include "foundation/maths.h"
#include "render/camera/camera.h"
#include "render/display/geom_frame.h"

class CAnimatedModel;
class GEOM_Mat;
class GeomEntity;
class GeomSimpleInstance;
class SceneGraphManager;
class SceneNode;

class CShapeSelectorMat {
public:
    static constexpr int NUM_PARTS = 8;
    static constexpr int NO_PART = 8;
    static constexpr int NAME_SIZE = 10;
    static constexpr float FOV = 45.0f;
    static constexpr float ASPECT = 1.3333333f;
    static constexpr float NEAR_PLANE = 1.0f;
    static constexpr float FAR_PLANE = 10000000.0f;
    static constexpr int TURN_STEP = 15;     // degrees a tick at full speed
    static constexpr int TURN_SLOWDOWN = 30;  // degrees before the target where the turn slows
    static constexpr float DEG_TO_RAD = 0.0174444f;
    static constexpr float EPSILON = 1.1920929e-7f;  // 2^-23
    static constexpr int SOUND_LINE = 3;
    static constexpr const char* CLICK_SOUND = "BS_click";
    static constexpr const char* ROLLOVER_SOUND = "BS_rollover";
    static constexpr const char* MATERIAL_FOLDER = "data/Menus/Models/MorphScan";
    static constexpr const char* BASE_MATERIAL = "MeshShapeSelector";

    // The closest intersection of the pick ray: the part's geometry name ("" for none) and the
    // distance along the ray.
    struct THit {
        char szName[NAME_SIZE];
        float fDistance;
    };

    CShapeSelectorMat();
    ~CShapeSelectorMat() = default;

    // The scene graph, the body model's current model, the camera and the materials.
    void Init(SceneGraphManager* poSceneGraph);
    void Finish();
    // Nothing selected or under the pointer; every named part gets the base material.
    void Reset();
    // The part's index (exact name), or -1.
    int iGetPart(const char* szName) const;
    // For 0 to 7 with a model: the part is suggested, selected and under the pointer; its
    // materials change.
    void SuggestPart(int iPart);
    // Takes the body model's current model and its actor node.
    void CheckModel();
    // One tick while enabled: the pick, then the quarter turn in progress.
    void Update(float fDeltaT);
    void UpdateSelection(float fDeltaT);
    // The ray against the triangles of one entity; a hit nearer than the record replaces it.
    void CheckPrimitiveIntersection(GeomEntity* poEntity, const MTH_CPoint3& roOrigin, const MTH_CPoint3& roDir,
                                    THit* poHit);
    // The world ray through a point of the screen (0 to 1 each way) into m_oRayOrigin and m_oRayDir.
    void GetCameraToViewportRay(const MTH_CPoint2& roPoint, Camera& roCamera);
    // Each part's material from the over and selected names, with the sounds.
    void ChangeMaterials();
    // The screen rectangle the page frames the model with, and the camera's perspective for it.
    void SetViewport(const E3D_CRect& roRect);
    // While enabled, loads the picker's camera into the display context for its viewport.
    void Render(bool bUnused);
    int GetOverItem() const { return iGetPart(m_szOverName); }
    int GetSelectedClickedItem() const { return m_iSelected; }

    // The rotate action's quarter turn (only when ready): the sign of fAngle gives the direction;
    // a target past 360 or below 0 shifts both angles by 360.
    void StartQuarterTurn(float fAngle);
    // What the enabling page action sets: enabled or not, ready, not rotating, angle 0.
    void Enable(bool bEnable);

    // Plays a sound event by name on a line; the sound glue unless a tool or test records them.
    static void (*ms_pfnPlaySound)(const char* szName, int iLine);
    static void PlaySoundEvent(const char* szName, int iLine);

    MTH_CPoint3 m_oRayOrigin;
    MTH_CPoint3 m_oRayDir;
    bool m_bEnabled;
    GEOM_Mat* m_poBaseMaterial;
    char m_aszPartNames[NUM_PARTS][16];
    GEOM_Mat* m_apoSelectedMaterials[NUM_PARTS];
    GEOM_Mat* m_apoOverMaterials[NUM_PARTS];
    CAnimatedModel* m_poModel;
    SceneNode* m_poNode;
    SceneGraphManager* m_poSceneGraph;
    E3D_CRect m_oViewport;
    Camera m_oCamera;
    GEOM_Frame m_oCameraFrame;  // the view the camera writes
    int m_iSelected;
    int m_iSuggested;
    char m_szSelectedName[NAME_SIZE];
    char m_szOverName[NAME_SIZE];
    GeomSimpleInstance* m_poHighlighted;
    char m_szLastClicked[NAME_SIZE];
    char m_szLastRolledOver[NAME_SIZE];
    bool m_bReady;
    bool m_bRotating;
    bool m_bPositive;
    int m_iAngle;
    int m_iTargetAngle;
    THit m_oNearest;

private:
    void SetUpCamera();
    // Gives the instance the material unless it is missing (texture sharing on around it).
    static void SetMaterial(GeomSimpleInstance* poInstance, GEOM_Mat* poMaterial);
};
