// The scene of a phase.
// Stand-in until scenes are built: only the cache of camera paths that the coach script fills,
// the automatic camera that plays them and frames the phase, the last shader parameter given
// to every object, and an empty scene graph whose root takes the actors.
#pragma once

#include "foundation/dynarray.h"
#include "foundation/maths.h"
#include "workout/autocam.h"
#include "workout/campath.h"

class SceneGraphManager;

class CScene {
public:
    // Stand-in: creates a new, empty camera cache (growth step 10) in the current block; the
    // description file is not read yet.
    bool bLoad(const char* szName);
    // Empties the cached paths and forgets the cache (its storage goes with its block).
    void Finish();
    // Index in the camera cache of the first path named szName (any case), or -1.
    int iFindCamera(const char* szName);
    // Sets a shader parameter of every object of the scene.
    void SetAllObjectsShaderParameter(int iIndex, const MTH_CPoint4& roValue);

    MEM_DynamicArray<CCamSequence>* m_poCameraCache = nullptr;
    int m_iLastShaderParameter = -1;  // index of the last parameter set, -1 for none
    MTH_CPoint4 m_oLastShaderValue{0.0f, 0.0f, 0.0f, 0.0f};
};

class CSceneMgr {
public:
    // Stand-in for the set-up in the phase's memory block: a fresh automatic camera placed at
    // (4, 1, 1.65) looking at (4, 9, 1).
    static void Init(int iMemBlock, int iTexGroup);
    // Mode 0: the automatic camera cuts by itself, from slot 11; mode 1: it plays slot 17 and
    // what the coach script gives it. Its paths load into the scene manager's block.
    static void InitAutoCameraMode(int iMode);
    // Loads the scene (see CScene::bLoad).
    static bool bLoad(const char* szName) { return m_oScene.bLoad(szName); }
    // Finishes the scene and releases the automatic camera's paths.
    static void Finish();
    // Moves the automatic camera.
    static void Update(float fDeltaT) { m_poAutoCamera->Update(fDeltaT); }
    // The automatic camera's view and projection into the display context.
    static void SetupCamera() { m_poAutoCamera->SetAsCurrent(); }
    static void Render() {}

    static CScene* poGetScene() { return &m_oScene; }
    // The phase's scene graph (made by Init in the phase's block; nothing draws it yet).
    static SceneGraphManager* m_poSceneGraph;
    static unsigned int m_uiMemBlock;
    static CScene m_oScene;
    static CAutoAnimCamera* m_poAutoCamera;
    static bool m_bFreeCam;  // the free-flying debug camera is on
};
