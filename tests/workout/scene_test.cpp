// The scene of a phase and the scene manager: the description's objects (skipped keys, shared
// slots, missing actors and motions, a malformed count), the light under the first object that
// loaded, placed sounds and the ambience, the camera cache, Finish, and the manager's listener,
// shadow texture and render passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/motioninstance.h"
#include "animation/library/skeletalmotion.h"
#include "animation/motioncontroller.h"
#include "menus/rendertotex.h"
#include "render/scene/light.h"
#include "render/texture/manager/tex.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "tests/animation/actors_support.h"
#include "tests/support/sound_project.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/event_list_writer.h"
#include "tools/lib/tev_writer.h"
#include "workout/scene.h"

namespace {

// Loads small scene descriptions from a test disc and checks what they leave in the actor manager,
// the scene graph, the sound system and the camera cache. The first fixture works on a CScene of
// its own: Load writes a description and reads it back through bLoad, and FinishScene must come
// before the next load. The second builds on it and runs the static scene manager, which has its
// own graph and scene. What Finish leaves allocated is freed by the tests, and global state they
// change is put back. The last test covers the order of the render-to-texture functions and needs
// no disc.
constexpr const char* kFolder = "data/scenes/t";
constexpr const char* kDescription = "data/scenes/t/t.scn";
// The position in this list is the number passed to Event(): 0 is the ambience, 1 the birds, 2 the
// fountain. Reordering the names changes what the sound tests expect.
const std::vector<std::string> kEvents = {"amb_room", "snd_birds", "snd_fountain"};

// Outside the game thread what the scene makes is plain heap memory, not the block's: the
// light and the camera cache are freed here.
void FinishScene(CScene& scene) {
    // Both pointers are read before Finish, which sets the members to null. On a scene that is
    // already finished they are null and the deletes do nothing, so a test may call this itself
    // and TearDown may call it again.
    Light* light = scene.m_poLight;
    MEM_DynamicArray<CCamSequence>* cache = scene.m_poCameraCache;
    scene.Finish();
    delete light;
    delete cache;
}

class SceneTest : public actorstest::ActorsTest {
protected:
    // Puts the actors, the motion and the event list on the disc before the sound system starts,
    // since CSndSys::Init is given the list's path. Both actor files hold the same bytes, so
    // "piece" and "other" differ only in name and in whether a motion lies beside them.
    void SetUp() override {
        ActorsTest::SetUp();
        // "piece" has a motion, "other" none; "missing" is not on the disc.
        Kinema::Actor* actor = Coach();
        ASSERT_NE(actor, nullptr);
        const std::vector<uint8_t> file = animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, false).bytes;
        // The actor only serves as the source of the file's bytes; the scene loads its own from
        // the disc.
        delete actor;
        Write(std::string(kFolder) + "/piece.xac", file);
        Write(std::string(kFolder) + "/other.xac", file);
        Kinema::SkeletalMotion* motion = coach::BuildStillMotion("sway", 2.0f);
        ASSERT_NE(motion, nullptr);
        // The motion shares the actor's file stem. The description names just "piece", and the
        // object finds both files from that.
        Write(std::string(kFolder) + "/piece.xsm",
              animfile::WriteSkeletalMotionFile(*motion, KCore::Endian::ENDIAN_LITTLE, "sway").bytes);
        delete motion;
        WriteSoundEvents(disc, "data/sound/test.bdel", kEvents);
        Index();
        CSndSys::Init(actorstest::kAux, "data/sound/test.bdel");
        CQVZSndMgr::Init();
    }
    // Reverse order of SetUp: the scene goes first, while the sound system and the actor manager
    // it uses are still running.
    void TearDown() override {
        FinishScene(scene);
        CSndSys::Finish();
        ActorsTest::TearDown();
    }
    void Text(const std::string& name, const std::string& text) {
        Write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // Each call overwrites the same file, so the next description replaces the last one. The scene
    // itself is not cleared here; call FinishScene between two loads.
    bool Load(const std::string& description) {
        Text(kDescription, "[Scene]\n" + description);
        return scene.bLoad(kDescription, &graph);
    }
    static long Event(size_t i) { return static_cast<long>(NumberedEventId(i)); }

    CScene scene;
};

// ---- Objects ---------------------------------------------------------------------------------------------

TEST_F(SceneTest, ObjectKeysGiveTheObjectsThatLoad) {
    // Each row gives the description's keys and the actors expected from them. Skipped keys leave
    // no gap: in the first row Object2 becomes object 1 of the scene.
    const struct {
        const char* what;
        const char* description;
        std::vector<const char*> actors;  // slot path of each object, in order
        bool sameSlot;                    // the objects share one slot
    } cases[] = {
        {"an empty key is skipped", "NumObjects = 3\nObject0 = piece\nObject1 =\nObject2 = other\n",
         {"data/scenes/t/piece.xac", "data/scenes/t/other.xac"}, false},
        {"one name twice", "NumObjects = 2\nObject0 = piece\nObject1 = piece\n",
         {"data/scenes/t/piece.xac", "data/scenes/t/piece.xac"}, true},
        {"a missing actor is skipped", "NumObjects = 2\nObject0 = missing\nObject1 = other\n",
         {"data/scenes/t/other.xac"}, false},
        {"keys past the count are not read", "NumObjects = 1\nObject0 = piece\nObject1 = other\n",
         {"data/scenes/t/piece.xac"}, false},
        {"a negative count reads nothing", "NumObjects = -1\nObject0 = piece\n", {}, false},
    };
    for (const auto& c : cases) {
        // Restarts the actor manager so that slots filled by one row cannot satisfy the next.
        CActorMgr::Finish();
        CActorMgr::Init();
        EXPECT_TRUE(Load(c.description)) << c.what;
        // An assertion, because the loop below indexes c.actors by the scene's own count.
        ASSERT_EQ(scene.iGetNbObjects(), static_cast<int>(c.actors.size())) << c.what << notices;
        for (int i = 0; i < scene.iGetNbObjects(); ++i) {
            const CSceneObject* o = scene.poGetObject(i);
            EXPECT_STREQ(CActorMgr::poGetSlot(o->m_iActorHandle)->m_szPath, c.actors[i]) << c.what;
            // The object's model and node must be the ones the actor manager holds for the same
            // handle.
            EXPECT_EQ(o->m_poModel, CActorMgr::poGetActorModel(o->m_iActorHandle)) << c.what;
            EXPECT_EQ(o->m_poSceneNode, CActorMgr::poGetActorSceneNode(o->m_iActorHandle)) << c.what;
            EXPECT_EQ(o->m_poSceneNode->poGetParent(), Root()) << c.what;
        }
        // Naming an actor twice gives two objects but one slot, so both carry the same handle and
        // anything done to that slot affects both.
        if (c.sameSlot) { EXPECT_EQ(scene.poGetObject(0)->m_iActorHandle, scene.poGetObject(1)->m_iActorHandle); }
        FinishScene(scene);
    }
    // Skipping a missing actor is not silent: the full path goes to the trace, while bLoad still
    // returns true.
    EXPECT_NE(trace.find("CScene: Can't load requested data/scenes/t/missing.xac actor"), std::string::npos);
}

TEST_F(SceneTest, AnObjectLoopsItsMotionForEverAndOneWithoutAMotionStaysStill) {
    Load("NumObjects = 2\nObject0 = piece\nObject1 = other\n");
    ASSERT_EQ(scene.iGetNbObjects(), 2);
    const CMotionController* moving = scene.poGetObject(0)->m_poMotionController;
    ASSERT_NE(moving, nullptr);
    ASSERT_NE(moving->poGetMotionInstance(), nullptr);
    // The endless loop has to be set on the motion instance, otherwise the two-second motion would
    // end during the updates below.
    EXPECT_EQ(moving->poGetMotionInstance()->GetMaxLoops(), Kinema::PlayBackInfo::kForever);
    EXPECT_EQ(scene.poGetObject(1)->m_poMotionController, nullptr);
    // Past the motion's two seconds it still plays.
    for (int i = 0; i < 5; ++i) scene.Update(1.0f);
    EXPECT_NE(moving->poGetMotionInstance(), nullptr);
    EXPECT_FALSE(moving->poGetMotionInstance()->HasEnded());
}

// ---- The light -------------------------------------------------------------------------------------------

TEST_F(SceneTest, TheLightHangsTwoNodesBelowTheFirstObjectThatLoaded) {
    // Object0 does not load, so "other" becomes object 0 of the scene and the light must hang
    // under it, not under the key numbered 0.
    Load("NumObjects = 3\nObject0 = missing\nObject1 = other\nObject2 = piece\n"
         "LightPosX = 10\nLightPosY = -20\nLightPosZ = 30\n");
    ASSERT_EQ(scene.iGetNbObjects(), 2);
    ASSERT_NE(scene.m_poLight, nullptr);
    SceneNode* node = scene.m_poLightNode;
    ASSERT_NE(node, nullptr);
    // The chain is object node, one node between, light node. Code that moves the light must keep
    // both levels.
    EXPECT_EQ(node->poGetParent()->poGetParent(), scene.poGetObject(0)->m_poSceneNode);
    ASSERT_EQ(node->iGetNbAttachedObjects(), 1);
    EXPECT_EQ(node->poGetAttachedObject(0u), scene.m_poLight);
    // World positions are worked out by the graph update; without it the light would not yet have
    // its place from the description.
    graph.I_UpdateSceneGraph();
    const MTH_CPoint3 at = scene.m_poLight->oGetPosition();
    EXPECT_FLOAT_EQ(at.x, 10.0f);
    EXPECT_FLOAT_EQ(at.y, -20.0f);
    EXPECT_FLOAT_EQ(at.z, 30.0f);
}

TEST_F(SceneTest, AMissingDescriptionIsAnEmptySceneWithAnUnattachedLight) {
    // A missing file still counts as loaded: bLoad returns true, and the light and the camera
    // cache are made with default values.
    EXPECT_TRUE(scene.bLoad("data/scenes/none/none.scn", &graph));
    EXPECT_EQ(scene.iGetNbObjects(), 0);
    ASSERT_NE(scene.m_poLight, nullptr);
    // With no object to hang from, the light gets no node, so code that uses m_poLightNode must
    // allow for null.
    EXPECT_EQ(scene.m_poLightNode, nullptr);
    EXPECT_FLOAT_EQ(scene.m_oLightPosition.x, 5150.0f);
    EXPECT_FLOAT_EQ(scene.m_oLightPosition.y, -5210.0f);
    EXPECT_FLOAT_EQ(scene.m_oLightPosition.z, 5250.0f);
    EXPECT_EQ(scene.m_iShadowAlpha, 128);
    EXPECT_FLOAT_EQ(scene.m_fShadowPlaneHeight, 100.0f);
    EXPECT_EQ(CSndSys::iGetNbWorldObjects(), 0);
    ASSERT_NE(scene.m_poCameraCache, nullptr);
    EXPECT_EQ(scene.m_poCameraCache->iGetNbElem(), 0);
}

// ---- Sounds ----------------------------------------------------------------------------------------------

TEST_F(SceneTest, PlacedSoundsReachTheSoundSystemInMetresOnLineFive) {
    // The list is named in the description without a folder and is found in the scene's own
    // folder. The second object leaves out PosY and PosZ.
    Text(std::string(kFolder) + "/sounds.ini",
         "[SoundObjects]\nNumObjs = 2\n[SndObj0]\nPosX = 100\nPosY = 200\nPosZ = 300\nName = snd_birds\n"
         "[SndObj1]\nPosX = -50\nName = snd_fountain\n");
    Load("SoundObjectList = sounds.ini\nGlobalAmbientSound = amb_room\n");
    ASSERT_EQ(CSndSys::iGetNbWorldObjects(), 2);
    const CSndSys::TWorldObject* birds = CSndSys::poGetWorldObject(0);
    // Scene units are centimetres, so the file's 100 becomes 1.0 here and the -50 below becomes
    // -0.5.
    EXPECT_FLOAT_EQ(birds->oPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(birds->oPosition.y, 2.0f);
    EXPECT_FLOAT_EQ(birds->oPosition.z, 3.0f);
    EXPECT_EQ(birds->lEventID, Event(1));
    EXPECT_FLOAT_EQ(CSndSys::poGetWorldObject(1)->oPosition.x, -0.5f);
    EXPECT_EQ(CSndSys::iGetLoadCount(Event(1)), 1);
    // Line 5: the placed sounds at their world objects, then the ambience at the listener through
    // the sound manager, last.
    EXPECT_EQ(CSndSys::m_aoLastPlayed[CScene::SOUND_LINE].lEventID, Event(0));
    // A world object of -1 marks a sound that is not placed. The record keeps one event for the
    // line, so finding the ambience there shows that it started after the placed sounds.
    EXPECT_EQ(CSndSys::m_aoLastPlayed[CScene::SOUND_LINE].lWorldObject, -1);
    EXPECT_EQ(CQVZSndMgr::m_S32LineEvent[CScene::SOUND_LINE], Event(0));
}

TEST_F(SceneTest, AMissingOrEmptySoundListPlacesNoSound) {
    Text(std::string(kFolder) + "/negative.ini", "[SoundObjects]\nNumObjs = -2\n[SndObj0]\nName = snd_birds\n");
    // The first name is never written to the disc. The second file has an entry but a count of -2,
    // and the count decides.
    for (const char* list : {"absent.ini", "negative.ini"}) {
        Load(std::string("SoundObjectList = ") + list + "\n");
        EXPECT_EQ(CSndSys::iGetNbWorldObjects(), 0) << list;
        FinishScene(scene);
    }
}

// ---- Camera cache and Finish -----------------------------------------------------------------------------

TEST_F(SceneTest, FindCameraTakesTheFirstNameInAnyCase) {
    // An empty description is enough here, since the camera cache is made even when there is
    // nothing to load.
    Load("");
    EXPECT_EQ(scene.iFindCamera("wide"), -1);
    for (const char* name : {"Wide", "WIDE", "close"}) {
        // The local path dies at the end of each pass, yet the lookups below still find the names,
        // so the cache has to hold its own copy.
        CCamSequence path;
        std::snprintf(path.m_szName, sizeof path.m_szName, "%s", name);
        scene.m_poCameraCache->iAdd(path);
    }
    // "Wide" and "WIDE" both match when case is ignored; index 0 shows that the search stops at
    // the first. "close" follows both and so has index 2.
    EXPECT_EQ(scene.iFindCamera("wIdE"), 0);
    EXPECT_EQ(scene.iFindCamera("CLOSE"), 2);
    EXPECT_EQ(scene.iFindCamera("far"), -1);
    // A null name is answered like an unknown one instead of being compared.
    EXPECT_EQ(scene.iFindCamera(nullptr), -1);
}

TEST_F(SceneTest, ASecondLoadAfterFinishStartsEmptyWithANewCache) {
    Load("NumObjects = 2\nObject0 = piece\nObject1 = other\n");
    CCamSequence path;
    std::snprintf(path.m_szName, sizeof path.m_szName, "a");
    scene.m_poCameraCache->iAdd(path);
    FinishScene(scene);
    EXPECT_EQ(scene.iGetNbObjects(), 0);
    // Finish gives back the array's storage as well as setting its count to zero.
    EXPECT_EQ(scene.m_aoObjects.poData(), nullptr);
    EXPECT_EQ(scene.m_poCameraCache, nullptr);
    EXPECT_EQ(scene.m_poLight, nullptr);

    // One object this time, and a different one at index 0, so anything kept from the first load
    // would show in the count, the path or the camera lookup.
    Load("NumObjects = 1\nObject0 = other\n");
    ASSERT_EQ(scene.iGetNbObjects(), 1);
    EXPECT_STREQ(CActorMgr::poGetSlot(scene.poGetObject(0)->m_iActorHandle)->m_szPath, "data/scenes/t/other.xac");
    ASSERT_NE(scene.m_poCameraCache, nullptr);
    EXPECT_EQ(scene.m_poCameraCache->iGetNbElem(), 0);
    EXPECT_EQ(scene.iFindCamera("a"), -1);
}

// ---- The scene manager -----------------------------------------------------------------------------------

class SceneMgrTest : public SceneTest {
protected:
    // The shadow caster's shader text has to be on the disc before CSceneMgr::Init. The 12 is the
    // texture group, which the load test reads back.
    void SetUp() override {
        SceneTest::SetUp();
        for (const TevShaderText& shader : DemoShaders())
            if (shader.name == "shadowcaster")
                Write(std::string(TEV_SHADER_DIR) + "/shadowcaster.tev",
                      std::vector<uint8_t>(shader.text.begin(), shader.text.end()));
        CSceneMgr::Init(actorstest::kMain, 12);
    }
    static void LoadScene(const char* name) { CSceneMgr::bLoad(name); }
    // The light and the cache belong to the manager's scene here, so they are picked up before
    // Finish clears them and deleted afterwards. The nodes under the root are deleted while the
    // graph still exists. Init had pointed the actor manager at the manager's graph, so it is set
    // back to the fixture's graph before the base TearDown runs.
    void TearDown() override {
        Light* light = CSceneMgr::m_oScene.m_poLight;
        MEM_DynamicArray<CCamSequence>* cache = CSceneMgr::m_oScene.m_poCameraCache;
        DeleteChildren(CSceneMgr::m_poSceneGraph->GetRootSceneNode());
        CSceneMgr::Finish();
        delete light;
        delete cache;
        CActorMgr::m_poSceneGraph = &graph;
        SceneTest::TearDown();
    }
};

TEST_F(SceneMgrTest, InitMakesTheGraphCamerasAndAHalfWidthShadowTexture) {
    ASSERT_NE(CSceneMgr::m_poSceneGraph, nullptr);
    EXPECT_STREQ(CSceneMgr::m_poSceneGraph->szGetName(), "CSceneMgr");
    // Actors loaded from now on are placed in the manager's graph, not in the fixture's.
    EXPECT_EQ(CActorMgr::m_poSceneGraph, CSceneMgr::m_poSceneGraph);
    ASSERT_EQ(gDC->poScreen()->m_iWidth, 640);
    ASSERT_EQ(gDC->poScreen()->m_iHeight, 480);
    CTex* shadow = CSceneMgr::m_poSceneGraph->roShadowUnit().m_poTexture;
    ASSERT_NE(shadow, nullptr);
    // Only the width is halved: 640 gives 320, while the height keeps the screen's 480.
    EXPECT_EQ(shadow->usWidth(), 320);
    EXPECT_EQ(shadow->usHeight(), 480);
    // The free camera exists but the scene is seen through the automatic camera.
    ASSERT_NE(CSceneMgr::m_poFreeCam, nullptr);
    EXPECT_FALSE(CSceneMgr::m_bFreeCam);
    EXPECT_EQ(CSceneMgr::poGetCamera(), &CSceneMgr::m_poAutoCamera->roGetCamera());
    EXPECT_FLOAT_EQ(CSceneMgr::m_poAutoCamera->m_oEye.z, 1.65f);
    EXPECT_FLOAT_EQ(CSceneMgr::m_poAutoCamera->m_oTarget.y, 9.0f);
    EXPECT_EQ(CRenderToTexMgr::m_pfSceneOffscreen != nullptr, true);
}

TEST_F(SceneMgrTest, TheListenerFollowsTheAutomaticCameraInMetres) {
    LoadScene("data/scenes/none/none");  // no archive, no description: an empty scene
    CSceneMgr::m_poAutoCamera->m_oEye = MTH_CPoint3(250.0f, -300.0f, 160.0f);
    CSceneMgr::m_poAutoCamera->m_oTarget = MTH_CPoint3(250.0f, 0.0f, 160.0f);
    // Called after the eye and the target are written, so that Update passes the new view on to
    // the listener.
    CSceneMgr::SetupCamera();
    CSceneMgr::Update(0.0f);
    // The eye's 250, -300 and 160 divided by 100. Update gets a time step of 0, so nothing else
    // moves the camera.
    EXPECT_FLOAT_EQ(CSndSys::m_oMicroPos.x, 2.5f);
    EXPECT_FLOAT_EQ(CSndSys::m_oMicroPos.y, -3.0f);
    EXPECT_FLOAT_EQ(CSndSys::m_oMicroPos.z, 1.6f);
    // Looking along +y: the direction is +y, the side +x.
    EXPECT_NEAR(CSndSys::m_oMicroDir.y, 1.0f, 1e-5f);
    EXPECT_NEAR(CSndSys::m_oMicroSide.x, 1.0f, 1e-5f);
}

TEST_F(SceneMgrTest, LoadAddsTheArchiveAndReadsTheDescriptionWithTextureSharing) {
    Text("data/scenes/t/t.scn", "[Scene]\nNumObjects = 1\nObject0 = piece\n");
    // Switched off first, so that finding it on afterwards shows the load did it.
    CTexMgr::m_bTextureSharing = false;
    // The name has no extension; the load adds the description's .scn itself.
    LoadScene("data/scenes/t/t");
    EXPECT_TRUE(CTexMgr::m_bTextureSharing);
    EXPECT_EQ(CSceneMgr::m_oScene.iGetNbObjects(), 1);
    EXPECT_EQ(CSceneMgr::m_oScene.m_poSceneGraph, CSceneMgr::m_poSceneGraph);
    EXPECT_EQ(CSceneMgr::m_oScene.poGetObject(0)->m_poSceneNode->poGetParent(),
              CSceneMgr::m_poSceneGraph->GetRootSceneNode());
    // The current memory block and the archive manager's block must both be the one given to Init
    // once the load is over.
    EXPECT_EQ(MemBlockGet(), actorstest::kMain);
    EXPECT_EQ(CPAKFileMgr::m_iMemBlock, actorstest::kMain);
    EXPECT_EQ(gDC->iTextureGroup(), 12);
    // A null name is an assertion and loads nothing.
    EXPECT_TRUE(CSceneMgr::bLoad(nullptr));
    EXPECT_NE(trace.find("Do you really wanna load a scene? With a NULL string?"), std::string::npos);
    // The scene loaded before stays as it was: the null check comes before anything is released.
    EXPECT_EQ(CSceneMgr::m_oScene.iGetNbObjects(), 1);
}

// A movable object that counts the visibility passes that reach it.
struct VisitCounter : MovableObject {
    BV_AxisAligned oGetAABB() override { return m_oWorldAABB; }
    // Only counts the call and queues nothing for drawing, so the number of visits equals the
    // number of passes.
    void UpdateRenderGroup() override { ++visits; }
    int visits = 0;
};

// Render draws the scene's own group, then the whole graph unless in the menu.
TEST_F(SceneMgrTest, RenderDrawsTheGraphUnlessInTheMenu) {
    LoadScene("data/scenes/none/none");
    VisitCounter counter;
    CSceneMgr::m_poSceneGraph->GetRootSceneNode()->AttachObject(&counter);
    for (bool menu : {false, true}) {
        // Counted afresh for each mode; otherwise the two visits outside the menu would add to the
        // one inside it.
        counter.visits = 0;
        CSceneMgr::m_bInMenu = menu;
        CSceneMgr::SetupCamera();
        CSceneMgr::Render();
        // The scene's group asks every visible object once; the whole graph once more.
        EXPECT_EQ(counter.visits, menu ? 1 : 2) << "menu " << menu;
    }
    // The flag is static and would otherwise carry over into later tests.
    CSceneMgr::m_bInMenu = false;
}

TEST(RenderToTex, TheSceneFirstThenAtMostFiveFunctionsInOrder) {
    // The registered functions are plain pointers made from lambdas without captures, so the log
    // they write to has to be static. It is cleared because it keeps its content if the test is
    // repeated in one run.
    static std::string s_calls;
    s_calls.clear();
    CRenderToTexMgr::Init();
    // The scene function is global state, so the old one is kept and put back at the end.
    CRenderToTexMgr::TRenderFunc saved = CRenderToTexMgr::m_pfSceneOffscreen;
    CRenderToTexMgr::SetSceneOffscreenFunc([] { s_calls += "S"; });
    CRenderToTexMgr::TRenderFunc funcs[] = {[] { s_calls += "1"; }, [] { s_calls += "2"; }, [] { s_calls += "3"; },
                                           [] { s_calls += "4"; }, [] { s_calls += "5"; }, [] { s_calls += "6"; }};
    // Six functions are offered for five places. The sixth is dropped without disturbing the first
    // five, and so "6" is missing from the result.
    for (auto f : funcs) CRenderToTexMgr::AddRenderToTexFunc(f);
    CRenderToTexMgr::Render();
    EXPECT_EQ(s_calls, "S12345");
    CRenderToTexMgr::Finish();
    s_calls.clear();
    CRenderToTexMgr::Render();
    // Finish empties the list of added functions but leaves the scene function set, so code that
    // no longer wants the scene drawn must replace that function itself.
    EXPECT_EQ(s_calls, "S");
    CRenderToTexMgr::SetSceneOffscreenFunc(saved);
}

}  // namespace
