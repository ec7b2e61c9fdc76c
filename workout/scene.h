// The scene of a phase and the scene manager that owns it.
//
// A scene is the phase's static set, described by an INI file ".scn" (section "Scene"):
// "NumObjects" and "Object%d" name the set pieces (actor "FOLDER/NAME.xac" with its looping
// motion "FOLDER/NAME.xsm"; empty names are skipped), "ShadowAlpha" and "ShadowPlaneHeight" are
// kept, "LightPosX/Y/Z" place the one light under the first piece that loaded, "SoundObjectList"
// names the placed sounds' INI file (section "SoundObjects" key "NumObjs", sections "SndObj%d"
// with "PosX/Y/Z" in scene units and "Name") and "GlobalAmbientSound" the ambience's event.
// Everything the load makes lives in the block current during it; only the motion controllers
// are deleted by the scene.
//
// The scene manager (all static) owns the phase's graph "CSceneMgr", the scene, the graph
// camera, the automatic camera that frames the phase and a free camera that is never selected.
#pragma once

#include "foundation/dynarray.h"
#include "foundation/maths.h"
#include "render/scene/graphcamera.h"
#include "workout/autocam.h"
#include "workout/campath.h"

class CAnimatedModel;
class CCamera;
class CMotionController;
class Camera;
class Light;
class SceneGraphManager;
class SceneNode;

struct CSceneObject {
    int m_iActorHandle;
    SceneNode* m_poSceneNode;
    CAnimatedModel* m_poModel;
    CMotionController* m_poMotionController;  // null when the motion did not load; the scene's
};

class CScene {
public:
    static constexpr int FOLDER_SIZE = 256;
    static constexpr int SOUND_LINE = 5;
    static constexpr float SOUND_SCALE = 0.01f;  // scene units to the sound system's metres

    CScene() = default;
    // Forgets the object array without freeing it.
    ~CScene() { m_aoObjects.Reset(); }
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    // Loads the description into the graph (objects under its root). A missing description reads
    // as all defaults. Always true.
    bool bLoad(const char* szPath, SceneGraphManager* poSceneGraph);
    // Advances every object whose model has an instance.
    void Update(float fDeltaT);
    // Draws the scene's render group.
    void Render();
    // Sets a shader parameter of every object's model.
    void SetAllObjectsShaderParameter(int iIndex, const MTH_CPoint4& roValue);
    // Index in the camera cache of the first path named szName (any case), or -1.
    int iFindCamera(const char* szName);
    // Deletes the motion controllers and empties the record (the storage goes with its block).
    void Finish();

    int iGetNbObjects() const { return m_aoObjects.iGetNbElem(); }
    const CSceneObject* poGetObject(int i) const { return m_aoObjects.poGetAt(i); }

    MEM_DynamicArray<CSceneObject> m_aoObjects{0, 10};
    Light* m_poLight = nullptr;
    SceneNode* m_poLightNode = nullptr;     // the node the light hangs on; null when unattached
    MTH_CPoint3 m_oLightPosition{0.0f, 0.0f, 0.0f};  // as read (relative to its node's parent)
    int m_iShadowAlpha = 128;
    float m_fShadowPlaneHeight = 100.0f;
    int m_iRenderGroup = -1;
    SceneGraphManager* m_poSceneGraph = nullptr;
    MEM_DynamicArray<CCamSequence>* m_poCameraCache = nullptr;
    long m_lAmbientEvent = -1;  // the ambience's event id as looked up (-1: none)
};

class CSceneMgr {
public:
    static constexpr int NAME_SIZE = 1024;

    // The workout phase passes block 16 and texture group 12, the menu phase 8 and 11.
    static void Init(unsigned int uiMemBlock, unsigned int uiTexGroup);
    // Mode 0: the automatic camera cuts by itself, from slot 11; mode 1: it plays slot 17 and
    // what the coach script gives it. Other modes do nothing.
    static void InitAutoCameraMode(int iMode);
    // Adds "NAME.pak" and loads "NAME.scn" with texture sharing on. Always true (a null name is
    // an assertion and loads nothing).
    static bool bLoad(const char* szName);
    // Shader times, the scene, the automatic camera, then the sound listener at its eye (x 0.01).
    static void Update(float fDeltaT);
    // The automatic camera into the display context and the graph's camera.
    static void SetupCamera();
    // The scene's render group, then (unless in the menu) the whole graph.
    static void Render();
    // The shadow casters onto the ground plane z = 0, into the shadow texture.
    static void RenderOffscreen();
    static void Finish();

    // The free camera's engine camera when m_bFreeCam is set, else the automatic camera's.
    static Camera* poGetCamera();
    static CScene* poGetScene() { return &m_oScene; }

    static unsigned int m_uiMemBlock;
    static unsigned int m_uiTexGroup;
    static SceneGraphManager* m_poSceneGraph;
    static CScene m_oScene;
    static GraphCamera m_oGraphCamera;
    static CAutoAnimCamera* m_poAutoCamera;
    static CCamera* m_poFreeCam;
    static bool m_bFreeCam;  // set nowhere but by tests and tools
    static bool m_bInMenu;
};
