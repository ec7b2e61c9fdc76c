// fctool scene load: a scene loaded as the workout phase loads it (the game-data archive and the
// event list first, then the scene manager's set-up and load), and what it made: each object,
// the light, the placed sounds and the ambience.
#include "tools/fctool/scene_load.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "animation/actormgr.h"
#include "animation/knmmgr.h"
#include "animation/motioncontroller.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "render/scene/light.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"
#include "sdk/os/alloc_scope.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "tools/lib/tool_disc.h"
#include "tools/lib/tool_display.h"
#include "workout/scene.h"

namespace {

// The workout phase's blocks and texture group.
constexpr int kSceneBlock = 16;
constexpr int kAnimationBlock = 25;
constexpr int kSoundBlock = 19;
constexpr int kTextureGroup = 12;
// Added only when it exists; without it the run goes on.
constexpr const char* kEventArchive = "data/pak0.pak";
constexpr const char* kEventList = "data/sound/velmora.bdel";

// A block that is already there is kept as it is, whatever its size; iSize counts only for a block
// made here.
bool MakeBlock(int iBlock, int iSize) {
    if (gpoMB[iBlock]) return true;
    MEMSys_ForceSuperBlock(1);
    return MemBlockInit(iBlock, iSize, nullptr, MEM_POLICY_LIST_FF, nullptr);
}

// The name and the id in hexadecimal, "wind 0x1f" for an event 0x1f named "wind", or the id alone
// when the event has no name. The separating space is part of szId, so a nameless event gets no
// leading blank. -1 stands for no event.
std::string EventName(long lEvent) {
    const char* szName = CSndSys::szGetEventName(lEvent);
    char szId[32];
    std::snprintf(szId, sizeof szId, "%s0x%lx", szName ? " " : "", static_cast<unsigned long>(lEvent));
    if (lEvent == -1) return "none";
    return std::string(szName ? szName : "") + szId;
}

// The object whose actor node the light's node hangs two levels below; -1 for none.
int LightOwner(const CScene& scene) {
    // A light without a node, or whose node has no parent, belongs to no object; this also guards
    // the two steps up the graph below.
    if (!scene.m_poLightNode || !scene.m_poLightNode->poGetParent()) return -1;
    const Node* owner = scene.m_poLightNode->poGetParent()->poGetParent();
    for (int i = 0; i < scene.iGetNbObjects(); ++i)
        if (scene.poGetObject(i)->m_poSceneNode == owner) return i;
    return -1;
}

// Reads the live managers as well as the scene, so it must run after the load and before any
// Finish.
void Print(const CScene& scene) {
    std::printf("objects %d\n", scene.iGetNbObjects());
    for (int i = 0; i < scene.iGetNbObjects(); ++i) {
        const CSceneObject* o = scene.poGetObject(i);
        const CActorMgr::ActorSlot* slot = CActorMgr::poGetSlot(o->m_iActorHandle);
        // An actor without a slot is still listed, with "?" for its path, so that the numbering
        // matches the scene's object indices.
        std::printf("object %d actor %s handle %d motion %s\n", i, slot ? slot->m_szPath : "?", o->m_iActorHandle,
                    o->m_poMotionController ? "loaded" : "none");
    }
    const MTH_CPoint3& p = scene.m_oLightPosition;
    const int owner = LightOwner(scene);
    if (owner >= 0) {
        // The world position is read from the light itself, so the graph is brought up to date
        // first; otherwise it could lack the transforms of the nodes above it. The first three
        // numbers are the position the scene holds.
        if (CSceneMgr::m_poSceneGraph) CSceneMgr::m_poSceneGraph->I_UpdateSceneGraph();
        const MTH_CPoint3 world = scene.m_poLight->oGetPosition();
        std::printf("light %g %g %g under object %d (world %g %g %g)\n", static_cast<double>(p.x),
                    static_cast<double>(p.y), static_cast<double>(p.z), owner, static_cast<double>(world.x),
                    static_cast<double>(world.y), static_cast<double>(world.z));
    } else {
        std::printf("light %g %g %g unattached\n", static_cast<double>(p.x), static_cast<double>(p.y),
                    static_cast<double>(p.z));
    }
    std::printf("sounds %d\n", CSndSys::iGetNbWorldObjects());
    for (int i = 0; i < CSndSys::iGetNbWorldObjects(); ++i) {
        const CSndSys::TWorldObject* w = CSndSys::poGetWorldObject(i);
        std::printf("sound %d event %s at %g %g %g\n", i, EventName(w->lEventID).c_str(),
                    static_cast<double>(w->oPosition.x), static_cast<double>(w->oPosition.y),
                    static_cast<double>(w->oPosition.z));
    }
    std::printf("ambience %s\n", EventName(scene.m_lAmbientEvent).c_str());
}

}  // namespace

// Returns 2 for a wrong command line (no name, a second name, an unknown option or --disc without
// a folder), 1 when the disc or the memory blocks fail, otherwise 0.
int RunSceneLoad(int argc, char** argv) {
    const char* szDisc = nullptr;
    const char* szName = nullptr;
    for (int i = 1; i < argc; ++i) {
        // A --disc at the very end fails this test and, starting with '-', is not taken as a name
        // either, so it ends in the return of 2.
        if (!std::strcmp(argv[i], "--disc") && i + 1 < argc) szDisc = argv[++i];
        else if (!szName && argv[i][0] != '-') szName = argv[i];
        else return 2;
    }
    if (!szName) return 2;
    ToolGameDisc disc;
    std::string error;
    if (!disc.Open(szDisc, error)) {
        std::fprintf(stderr, "fctool scene load: %s\n", error.c_str());
        return 1;
    }
    ToolDisplay display;
    // 6 MB for the scene, 1 MB for the animations and 256 KB for the sound; the first failure
    // stops the rest.
    if (!MakeBlock(kSceneBlock, 0x600000) || !MakeBlock(kAnimationBlock, 0x100000) ||
        !MakeBlock(kSoundBlock, 0x40000)) {
        std::fprintf(stderr, "fctool scene load: the scene's memory blocks cannot be made\n");
        return 1;
    }
    // The order matters from here: the scene's block is made current, the archive is added before
    // the sound system asks for its event list, and the motion and actor managers are set up
    // before the scene manager that loads through them.
    MemBlockSet(kSceneBlock);
    if (CPAKFileMgr::bExists(kEventArchive)) CPAKFileMgr::AddPAKFile(kEventArchive);
    CSndSys::Init(kSoundBlock, kEventList);
    CQVZSndMgr::Init();
    CKNMMgr::Init(kSceneBlock, kAnimationBlock);
    CActorMgr::Init();
    CSceneMgr::Init(kSceneBlock, kTextureGroup);
    CSceneMgr::bLoad(szName);
    Print(CSceneMgr::m_oScene);
    // Taken down in the reverse order of their set-up, the scene first.
    CSceneMgr::Finish();
    CKNMMgr::Finish();
    CSndSys::Finish();
    // Errors gathered on the way go to the error stream after the listing; the status stays 0.
    const std::string& errors = ToolGameDisc::Errors();
    if (!errors.empty()) std::fprintf(stderr, "%s", errors.c_str());
    return 0;
}
