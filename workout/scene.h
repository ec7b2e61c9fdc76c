// The scene of a phase.
// Stand-in until scenes are built: only the cache of camera paths that the coach script fills,
// the automatic camera that plays them, and the last shader parameter given to every object.
#pragma once

#include "foundation/dynarray.h"
#include "foundation/maths.h"
#include "workout/campath.h"

class CScene {
public:
    // Stand-in: creates a new, empty camera cache (growth step 10) in the current block; the
    // description file is not read yet.
    bool bLoad(const char* szName);
    // Forgets the camera cache (it goes with its block).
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
    // Stand-in for the set-up in the phase's memory block and texture group.
    static void Init(int, int) { m_bFreeCam = false; }
    static void InitAutoCameraMode(int) {}
    // Loads the scene (see CScene::bLoad).
    static bool bLoad(const char* szName) { return m_oScene.bLoad(szName); }
    static void Finish() { m_oScene.Finish(); }
    static void Update(float) {}
    static void SetupCamera() {}
    static void Render() {}

    static CScene* poGetScene() { return &m_oScene; }
    static CScene m_oScene;
    static CAnimCamera* m_poAutoCamera;
    static bool m_bFreeCam;  // the free-flying debug camera is on
};
