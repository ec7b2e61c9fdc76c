// The actor table: loads into slots with reuse by path, failed and refused loads, the playback
// settings a load gives, fades through shader parameter 3, the phase's end and the checked
// accessors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "render/geometry/geomentity.h"
#include "tests/animation/actors_support.h"
#include "tests/animation/xacmesh_support.h"
#include "tools/lib/anim/animfile_writer.h"

namespace {

using actorstest::ActorsTest;

constexpr const char* kCoachPath = "data/actors/coach/coach.xac";

class TableTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        // The coach's skeleton as an actor file, loose on the disc (without its geometry: the whole
        // file would not fit the load block).
        Kinema::Actor* actor = Coach();
        ASSERT_NE(actor, nullptr);
        Write(kCoachPath, animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, false).bytes);
        delete actor;
    }
    // A loaded actor given the coach built in memory, so that it has geometry.
    int LoadWithGeometry() {
        const int h = CActorMgr::iLoadActor(kCoachPath, nullptr, false);
        if (h < 0) return h;
        EXPECT_TRUE(CActorMgr::poGetActorModel(h)->bSetUpActor(Coach(), kCoachPath, Root()));
        return h;
    }
    static float Alpha(int h) {
        GeomEntity* e = CActorMgr::poGetActorModel(h)->poGetEntity(0);
        return e->poGetGeomSimpleInstance(0)->oGetShaderParameter(SHADER_PARAM_CUSTOM2).w;
    }
};

TEST_F(TableTest, LoadsReuseByPathInAnyCase) {
    const int a = CActorMgr::iLoadActor(kCoachPath, nullptr, false);
    ASSERT_EQ(a, 0) << notices;
    EXPECT_NE(trace.find("CAnimatedModel: direct Disk File found, saving "), std::string::npos);
    // Hung under the root of the phase's graph, named after the file.
    SceneNode* node = CActorMgr::poGetActorSceneNode(a);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->poGetParent(), Root());
    EXPECT_STREQ(node->szGetName(), "coach.xac");
    EXPECT_NE(CActorMgr::poGetActorModel(a)->poGetActorInstance(), nullptr);
    EXPECT_TRUE(CActorMgr::bIsEnabled(a));

    EXPECT_EQ(CActorMgr::iLoadActor("DATA/Actors/COACH/coach.XAC", nullptr, true), a);
    EXPECT_EQ(CActorMgr::m_iActorsLoaded, 1);
    EXPECT_EQ(CActorMgr::iLoadActor(kCoachPath, nullptr, false), 1);
    EXPECT_EQ(CActorMgr::iLoadActor(kCoachPath, nullptr, true), a);
}

TEST_F(TableTest, FailedAndRefusedLoadsKeepTheSlotFree) {
    EXPECT_EQ(CActorMgr::iLoadActor("data/actors/missing.xac", nullptr, false), -1);
    EXPECT_NE(notices.find("data/actors/missing.xac: the actor cannot be loaded"), std::string::npos);
    Write("data/actors/broken.xac", {'X', 'A', 'C', ' ', 9, 9, 0, 0});
    EXPECT_EQ(CActorMgr::iLoadActor("data/actors/broken.xac", nullptr, false), -1);
    const std::string longPath = "data/" + std::string(251, 'a');  // 256 characters
    EXPECT_EQ(CActorMgr::iLoadActor(longPath.c_str(), nullptr, false), -1);
    EXPECT_NE(notices.find("the actor's path is too long (256 characters)"), std::string::npos);
    EXPECT_EQ(CActorMgr::m_iActorsLoaded, 0);
    EXPECT_EQ(CActorMgr::iLoadActor(kCoachPath, nullptr, false), 0);

    CActorMgr::m_iActorsLoaded = CActorMgr::MAX_ACTORS;  // a full table
    EXPECT_EQ(CActorMgr::iLoadActor(kCoachPath, nullptr, false), -1);
    EXPECT_NE(notices.find("the actor table is full (128 actors)"), std::string::npos);
    CActorMgr::m_iActorsLoaded = 1;
}

// A damaged file: what was read before the damage is used while it has nodes; an actor cut
// before its first node is refused like a missing one.
TEST_F(TableTest, ADamagedActorFileIsToldAndUsedOnlyWithNodes) {
    Kinema::Actor* actor = Coach();
    ASSERT_NE(actor, nullptr);
    const std::vector<uint8_t> file = animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, false).bytes;
    delete actor;
    ASSERT_GT(file.size(), 4000u);
    Write("data/actors/cut_early.xac", std::vector<uint8_t>(file.begin(), file.begin() + 40));
    EXPECT_EQ(CActorMgr::iLoadActor("data/actors/cut_early.xac", nullptr, false), -1);
    EXPECT_NE(notices.find("data/actors/cut_early.xac: the actor file is damaged (chunk "), std::string::npos) << notices;
    EXPECT_NE(notices.find("data/actors/cut_early.xac: the actor cannot be loaded"), std::string::npos);
    EXPECT_EQ(CActorMgr::m_iActorsLoaded, 0);

    Write("data/actors/cut_late.xac", std::vector<uint8_t>(file.begin(), file.end() - 100));
    const int h = CActorMgr::iLoadActor("data/actors/cut_late.xac", nullptr, false);
    ASSERT_EQ(h, 0);
    EXPECT_GT(CActorMgr::poGetActorModel(h)->poGetActorInstance()->GetActor()->GetNumNodes(), 0u);
    EXPECT_NE(notices.find("data/actors/cut_late.xac: the actor file is damaged (chunk "), std::string::npos);
    EXPECT_NE(notices.find("): what could be read is used"), std::string::npos);
}

// An actor failing the structure check: one line with the file and the reason, the slot kept
// free, the table going on.
TEST_F(TableTest, AnActorFailingTheStructureCheckIsRefusedInOneLine) {
    animfile::Writer w = xacmesh::Actor(1);
    animfile::MeshRecord mesh = xacmesh::Mesh(0, {3});
    mesh.layers.push_back({5, 0, false, {}, {0, 1, 3}, {}});
    w.MeshChunk(mesh, 1, 1);
    Write("data/actors/unsound.xac", w.GetFile().bytes);
    notices.clear();
    EXPECT_EQ(CActorMgr::iLoadActor("data/actors/unsound.xac", nullptr, false), -1);
    EXPECT_EQ(notices,
              "data/actors/unsound.xac: the actor cannot be loaded: it fails the structure check: node 0 \"n0\" level 0 "
              "mesh: vertex 2 comes from original vertex 3, beyond the 3\n\n");  // the sink adds a line feed
    EXPECT_EQ(CActorMgr::m_iActorsLoaded, 0);
    EXPECT_EQ(CActorMgr::iLoadActor(kCoachPath, nullptr, false), 0);
}

TEST_F(TableTest, ALoadGivesThePlaybackSettingsButKeepsTheMirrorFlag) {
    const int h = CActorMgr::iLoadActor(kCoachPath, nullptr, false);
    PBInfo info;
    info.iNumLoops = -1;
    info.fBlendInTime = 0.3f;
    info.iPlayMode = 2;
    info.fPlaySpeed = 2.0f;
    info.iBlendMode = 1;
    info.fWeight = 0.5f;
    info.bMix = true;
    info.bMirror = true;
    CActorMgr::SetPBInfo(h, info);
    EXPECT_EQ(CActorMgr::poGetPBInfo(h)->iPlayMode, 2);

    CActorMgr::Finish();
    const PBInfo* reset = CActorMgr::poGetPBInfo(h);
    EXPECT_EQ(reset->iNumLoops, 1);
    EXPECT_EQ(reset->fPlaySpeed, 1.0f);
    EXPECT_FALSE(reset->bMix);
    EXPECT_TRUE(reset->bMirror);
    EXPECT_FALSE(CActorMgr::bIsEnabled(h));
    // The phase's model stays, without its instance; the next phase reuses the handle.
    ASSERT_NE(CActorMgr::poGetActorModel(h), nullptr);
    EXPECT_EQ(CActorMgr::poGetActorModel(h)->poGetActorInstance(), nullptr);
    CActorMgr::Init();
    EXPECT_EQ(CActorMgr::iLoadActor(kCoachPath, nullptr, false), h);
    EXPECT_TRUE(CActorMgr::poGetPBInfo(h)->bMirror);
    EXPECT_EQ(CActorMgr::poGetPBInfo(h)->fWeight, 1.0f);
    EXPECT_EQ(CActorMgr::poGetPBInfo(h)->iBlendMode, 0);
}

TEST_F(TableTest, FadeInSetsTheAlphaUntilItEnds) {
    const int h = LoadWithGeometry();
    ASSERT_EQ(h, 0);
    CActorMgr::poGetActorSceneNode(h)->Hide();
    CActorMgr::FadeInActor(h, 2.0f);
    EXPECT_TRUE(CActorMgr::poGetActorSceneNode(h)->bIsVisible());
    CActorMgr::Update(0.5f);
    EXPECT_FLOAT_EQ(Alpha(h), 0.25f);
    CActorMgr::Update(0.5f);
    CActorMgr::Update(1.0f);
    EXPECT_FLOAT_EQ(Alpha(h), 1.0f);
    EXPECT_EQ(CActorMgr::poGetSlot(h)->m_iFadeState, CActorMgr::FADE_NONE);
    // Afterwards the parameter is not touched.
    CActorMgr::poGetActorModel(h)->SetShaderParameter(SHADER_PARAM_CUSTOM2, MTH_CPoint4(1, 1, 1, 0.7f));
    CActorMgr::Update(0.5f);
    EXPECT_FLOAT_EQ(Alpha(h), 0.7f);
}

TEST_F(TableTest, FadeOutHidesWhenItEnds) {
    const int h = LoadWithGeometry();
    CActorMgr::FadeOutActor(h, 1.0f);
    CActorMgr::Update(0.25f);
    EXPECT_FLOAT_EQ(Alpha(h), 0.75f);
    EXPECT_TRUE(CActorMgr::poGetActorSceneNode(h)->bIsVisible());
    CActorMgr::Update(0.75f);
    EXPECT_FLOAT_EQ(Alpha(h), 0.0f);
    EXPECT_FALSE(CActorMgr::poGetActorSceneNode(h)->bIsVisible());
    // No duration: the fade ends at the next update, without dividing by zero.
    CActorMgr::FadeInActor(h, 0.0f);
    CActorMgr::Update(0.0f);
    EXPECT_FLOAT_EQ(Alpha(h), 1.0f);
    CActorMgr::FadeOutActor(h, 0.0f);
    CActorMgr::Update(0.1f);
    EXPECT_FLOAT_EQ(Alpha(h), 0.0f);
    EXPECT_FALSE(CActorMgr::poGetActorSceneNode(h)->bIsVisible());
}

TEST_F(TableTest, BadHandlesAreRefused) {
    const int h = CActorMgr::iLoadActor(kCoachPath, nullptr, false);
    for (int bad : {-1, h + 1, CActorMgr::MAX_ACTORS, 1000}) {
        EXPECT_EQ(CActorMgr::poGetActorModel(bad), nullptr);
        EXPECT_EQ(CActorMgr::poGetActorSceneNode(bad), nullptr);
        EXPECT_EQ(CActorMgr::poGetPBInfo(bad), nullptr);
        CActorMgr::SetPBInfo(bad, PBInfo());
        CActorMgr::Enable(bad, false);
        CActorMgr::FadeInActor(bad, 1.0f);
        CActorMgr::FadeOutActor(bad, 1.0f);
    }
    EXPECT_NE(trace.find("poGetActorModel: Invalid handler -1"), std::string::npos);
    EXPECT_NE(trace.find("SetPBInfo: Invalid handler 1000"), std::string::npos);
    EXPECT_NE(trace.find("Enable: Invalid handler 128"), std::string::npos);
    CActorMgr::Enable(h, false);
    EXPECT_FALSE(CActorMgr::bIsEnabled(h));
    EXPECT_EQ(CActorMgr::poGetSlot(h)->m_iFadeState, CActorMgr::FADE_NONE);
}

}  // namespace
