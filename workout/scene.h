// The scene of a phase.
// Stand-in until scenes are built: only the cache of camera paths that the coach script fills,
// and the automatic camera that plays them.
#pragma once

#include "foundation/dynarray.h"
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

    MEM_DynamicArray<CCamSequence>* m_poCameraCache = nullptr;
};

class CSceneMgr {
public:
    static CScene* poGetScene() { return &m_oScene; }
    static CScene m_oScene;
    static CAnimCamera* m_poAutoCamera;
};
