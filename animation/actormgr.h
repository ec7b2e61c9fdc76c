// The table of the game's actors: every character and prop of a phase is loaded into one of 128
// slots and addressed by its slot number, the actor handle. A slot holds the actor's model, the
// playback settings the animation manager uses when it plays on that actor, and a fade that
// fades the whole actor in or out through shader parameter 3. Handles are never freed one by
// one: Init of the next phase empties the table.
//
// Every handle is checked: a bad one does nothing and gets null (the checked accessors also
// report "%s: Invalid handler %d").
#pragma once

#include "animation/animatedmodel.h"
#include "animation/pbinfo.h"

class SceneGraphManager;
class SceneNode;

class CActorMgr {
public:
    static constexpr int MAX_ACTORS = 128;
    static constexpr int PATH_SIZE = 256;

    enum EFadeState { FADE_NONE = 0, FADE_IN = 1, FADE_OUT = 2 };

    struct ActorSlot {
        CAnimatedModel m_oModel;
        PBInfo m_oPBInfo;
        char m_szPath[PATH_SIZE] = "";
        bool m_bEnabled = false;
        int m_iFadeState = FADE_NONE;
        float m_fFadeTime = 0.0f;
        float m_fFadeDuration = 0.0f;
    };

    // Empties the table.
    static void Init();
    // Every loaded slot: playback settings back to the load values (the mirror flag aside), not
    // enabled, its model reset (no instance any more). Handles stay counted until the next Init.
    static void Finish();
    // Loads the actor file under the parent node (null: the root of m_poSceneGraph). With bReuse
    // the first slot loaded from the same path (any case) is given back. -1 when the file cannot
    // be loaded, the table is full or the path has PATH_SIZE characters or more.
    static int iLoadActor(const char* szPath, SceneNode* poParentNode, bool bReuse);
    // Every loaded actor's model, then its fade.
    static void Update(float fDeltaT);
    // Starts a fade over fTime seconds from its beginning; a fade in shows the actor's node at
    // once, a fade out hides it when it ends. A time of 0 or less ends the fade at the next
    // update.
    static void FadeInActor(int iHandle, float fTime);
    static void FadeOutActor(int iHandle, float fTime);
    static CAnimatedModel* poGetActorModel(int iHandle);
    static SceneNode* poGetActorSceneNode(int iHandle);
    static PBInfo* poGetPBInfo(int iHandle);
    static void SetPBInfo(int iHandle, const PBInfo& roInfo);
    static void Enable(int iHandle, bool bEnable);
    static bool bIsEnabled(int iHandle);
    // The slot of a handle (tests and tools); null for a bad handle.
    static ActorSlot* poGetSlot(int iHandle);

    static ActorSlot m_aoActors[MAX_ACTORS];
    static int m_iActorsLoaded;
    // The phase's scene graph, whose root takes actors loaded without a parent node; set by the
    // phase's scene manager.
    static SceneGraphManager* m_poSceneGraph;
};
