// The body model's set-up in a menu phase on the actor layer: models, parts and arm controllers
// found on props written to the test disc, a part table that holds no entry of an earlier phase,
// and models or materials that are missing reported while every later operation does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/mesh.h"
#include "animation/library/softskin.h"
#include "animation/library/node.h"
#include "render/geometry/geomentity.h"
#include "render/geometry/simple.h"
#include "render/scene/scenenode.h"
#include "tools/lib/anim/coach.h"
#include "tests/vision/vscreen_support.h"
#include "vision/bodymodel.h"
#include "vision/bonerotation.h"
#include "vision/scanner.h"
#include "vision/visionhooks.h"

namespace {

typedef cMeshShapeSelector M;

class BodyModelInitTest : public vscreentest::VScreenTest {
protected:
    void SetUp() override {
        vscreentest::VScreenTest::SetUp();
        CVisionHooks::ms_pfnProfileBody = nullptr;
        CVisionHooks::ms_oDefaultBody = TProfileBody();
    }
    // A body of the part rectangles (the "weight" part on the second mesh) and the two arm bones;
    // `skip` leaves one part out.
    void WriteBody(const char* szPath, const std::string& skip = "") {
        std::vector<props::PropNode> nodes = {{"root", -1, 0, 0, 0, 0, 0, ""}};
        const char* order[M::NUM_PARTS] = {"legs", "weight", "glutes", "stomach", "breasts", "shoulders", "arms", "back"};
        for (const char* part : order)
            if (skip != part) nodes.push_back({std::string("mesh_") + part, 0, 0, 0, 1, 1, 1, part});
        nodes.push_back({"armL04", 0, -2, 0, 5, 0, 0, ""});
        nodes.push_back({"armL07", 0, 2, 0, 5, 0, 0, ""});
        std::unique_ptr<Kinema::Actor> actor(props::BuildProp("body", nodes));
        ASSERT_NE(actor, nullptr);
        Write(szPath, animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, true).bytes);
    }
    // A new menu phase: the actor table emptied.
    void NewPhase() {
        CActorMgr::Finish();
        CActorMgr::Init();
        CAnimMgr::Finish();
        notices.clear();
    }
    static SceneNode* ActorNode(const M& m, int i) { return CActorMgr::poGetActorSceneNode(m.m_aiActor[i]); }

    M model;
};

TEST_F(BodyModelInitTest, FindsThePartsAndPosesTheArmsOfBothModels) {
    WriteBody(M::MODEL_PATHS[0]);
    WriteBody(M::MODEL_PATHS[1], "back");
    model.Init();
    for (int m = 0; m < M::NUM_MODELS; ++m) {
        ASSERT_TRUE(model.bIsModelValid(m)) << m;
        for (int p = 0; p < M::NUM_PARTS; ++p) {
            if (m == 1 && p == 7) continue;
            ASSERT_NE(model.m_apoParts[m][p], nullptr) << m << " " << M::PART_NAMES[p];
            EXPECT_STREQ(model.m_apoParts[m][p]->m_poGeometry->m_szName, M::PART_NAMES[p]);
        }
        Kinema::ActorInstance* instance = CActorMgr::poGetActorModel(model.m_aiActor[m])->poGetActorInstance();
        ASSERT_EQ(instance->GetNumLocalSpaceControllers(), 2u);
        for (int a = 0; a < M::NUM_ARMS; ++a) {
            ASSERT_NE(model.m_apoArms[m][a], nullptr);
            EXPECT_TRUE(model.m_apoArms[m][a]->bIsValid());
            EXPECT_TRUE(model.m_apoArms[m][a]->IsActive());
            EXPECT_EQ(instance->GetLocalSpaceController(a), model.m_apoArms[m][a]);
        }
        for (int k = 0; k < M::NUM_MORPHS; ++k) EXPECT_EQ(model.m_aaiMorphIndex[k][m], k);
        EXPECT_FALSE(model.m_apoHolder[m]->bIsVisible());
    }
    EXPECT_EQ(model.m_apoParts[1][7], nullptr);
    EXPECT_EQ(model.m_aiMorphMin[M::MORPH_TALL], 358);
    EXPECT_EQ(model.m_aiMorphMax[M::MORPH_PIERNAS], 86);
    EXPECT_NE(model.m_poRenderTarget, nullptr);
    EXPECT_EQ(model.m_afArmRatios[1], M::DEFAULT_ARM_RATIO);
    EXPECT_NEAR(ActorNode(model, 0)->oGetOrientation().z, std::sin(-0.0872222f / 2), 1e-6f);
    EXPECT_NEAR(model.m_oBaseOrientation.z, std::sin(-0.0872222f / 2), 1e-6f);

    // A short woman's scan scales her node and turns her arms; the man is untouched.
    for (auto& p : CScanner::m_aoScanPoints) p = MTH_CPoint3(0.5f, 0.5f, 0.0f);
    CScanner::m_aoScanPoints[0].y = 0.0f;
    CScanner::m_aoScanPoints[13].y = 305.5f / 480.0f;
    CScanner::m_aoScanPoints[1].x = 0.3f;  // the left hand out to the side
    model.SetMorphs();
    EXPECT_NEAR(ActorNode(model, 0)->oGetScale().x, 300.0f / 358.0f, 1e-5f);
    EXPECT_EQ(ActorNode(model, 1)->oGetScale().x, 1.0f);
    EXPECT_NEAR(model.m_apoArms[0][0]->m_oRotation.y, std::sin((std::asin(0.97f) - 0.7854f) / 2), 1e-5f);
    const CManualMorphs& morphs = CActorMgr::poGetActorModel(model.m_aiActor[0])->roGetManualMorphs();
    EXPECT_EQ(morphs.roGetEntry(M::MORPH_STANDARD).fDelta, model.m_afWeights[M::MORPH_STANDARD]);
    EXPECT_FLOAT_EQ(model.m_afWeights[M::MORPH_STANDARD], 3.0f / 20.0f);  // widths of nothing, c 0.162: 13 of 10-30
    EXPECT_EQ(model.m_afArmRatios[1], M::DEFAULT_ARM_RATIO);              // hand on the shoulder
    model.Reset();
    EXPECT_EQ(ActorNode(model, 0)->oGetScale().x, 1.0f);
    model.Finish();
    EXPECT_EQ(model.m_apoHolder[0], nullptr);
    EXPECT_EQ(model.m_poRenderTarget, nullptr);
}

TEST_F(BodyModelInitTest, ASecondPhaseHoldsNoPartOfTheFirst) {
    WriteBody(M::MODEL_PATHS[0]);
    WriteBody(M::MODEL_PATHS[1]);
    model.Init();
    ASSERT_NE(model.m_apoParts[0][1], nullptr);
    NewPhase();
    WriteBody(M::MODEL_PATHS[0], "glutes");
    model.Init();
    ASSERT_TRUE(model.bIsModelValid(0));
    EXPECT_EQ(model.m_apoParts[0][1], nullptr);
    EXPECT_NE(model.m_apoParts[0][0], nullptr);
}

TEST_F(BodyModelInitTest, MissingModelsAndMaterialsAreReportedAndLeftInert) {
    model.Init();
    for (const char* line :
         {"cMeshShapeSelector: Couldn't find MeshShapeSelector material", "cMeshShapeSelector: Couldn't find weight_transparent material",
          "cMeshShapeSelector: Couldn't find legs_over material", "cMeshShapeSelector: Couldn't find back_over material",
          "cMeshShapeSelector: Couldn't load the body model data/menus/models/MorphScan/MeshShapeSelector.xac",
          "cMeshShapeSelector: Couldn't load the body model data/menus/models/MorphScan/MeshShapeSelectorMan.xac"})
        EXPECT_NE(notices.find(line), std::string::npos) << line << "\n" << notices;
    for (int m = 0; m < M::NUM_MODELS; ++m) {
        EXPECT_FALSE(model.bIsModelValid(m));
        EXPECT_EQ(model.m_aiActor[m], -1);
        for (int p = 0; p < M::NUM_PARTS; ++p) EXPECT_EQ(model.m_apoParts[m][p], nullptr);
    }
    EXPECT_EQ(model.m_poWeightTransparent, nullptr);
    // Every later operation runs without a model; the weights still reach the profile.
    model.SetDefaultMorph();
    EXPECT_EQ(CVisionHooks::ms_oDefaultBody.afMorphs[M::MORPH_STANDARD], 1.0f);
    model.SetMorphs();
    model.Reset();
    model.Finish();
    EXPECT_EQ(model.m_fScale, 1.0f);
}

// The demo disc's body models come from the coach builder: every part (the "weight" one in the
// second geometry entity), both arm bones and the eleven morphs, each of which moves the body.
TEST_F(BodyModelInitTest, TheBuildersBodyModelHasEveryPartBoneAndMorph) {
    for (int m = 0; m < M::NUM_MODELS; ++m) {
        coach::Options options;
        options.model = coach::kModels[m];
        options.levels = 1;
        options.resolution = coach::kMinResolution;
        options.bodyModel = true;
        std::unique_ptr<Kinema::Actor> actor(coach::BuildCoachLevel(options, 0));
        ASSERT_NE(actor, nullptr);
        Write(M::MODEL_PATHS[m], animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, true).bytes);
    }
    model.Init();
    for (int m = 0; m < M::NUM_MODELS; ++m) {
        ASSERT_TRUE(model.bIsModelValid(m)) << m;
        for (int p = 0; p < M::NUM_PARTS; ++p) ASSERT_NE(model.m_apoParts[m][p], nullptr) << m << " " << M::PART_NAMES[p];
        GeomEntity* entity = CActorMgr::poGetActorModel(model.m_aiActor[m])->poGetEntity(1);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->poGetGeomSimpleInstance(0), model.m_apoParts[m][M::PART_WEIGHT]);
        for (int a = 0; a < M::NUM_ARMS; ++a) EXPECT_TRUE(model.m_apoArms[m][a]->bIsValid()) << m << " " << a;
        for (int k = 0; k < M::NUM_MORPHS; ++k) EXPECT_EQ(model.m_aaiMorphIndex[k][m], k);
    }
    // Each morph at full weight alone moves some vertex of the woman's body or head by a unit.
    Kinema::ActorInstance* instance = CActorMgr::poGetActorModel(model.m_aiActor[0])->poGetActorInstance();
    auto positions = [&]() {
        // A new manual weight shows in the mesh one update later.
        for (int i = 0; i < 2; ++i) CActorMgr::Update(0.0f);
        Kinema::SoftSkinDeformer::SkinPending();  // nothing is drawn here to complete the skins
        std::vector<float> out;
        Kinema::Actor* actor = instance->GetActor();
        for (unsigned int n = 0; n < actor->GetNumNodes(); ++n) {
            const std::string name = actor->GetNode(n)->GetName();
            if (name != "mesh_nerya_body" && name != "mesh_nerya_head") continue;
            Kinema::Mesh* mesh = actor->GetNode(n)->GetMesh(0).GetPointer();
            const KCore::TVector3<float>* p = mesh->GetOutPositions();
            for (unsigned int v = 0; v < mesh->GetNumVertices(); ++v) out.insert(out.end(), {p[v].x, p[v].y, p[v].z});
        }
        return out;
    };
    CAnimMgr::SetActor(model.m_aiActor[0]);
    const std::vector<float> rest = positions();
    for (int k = 0; k < M::NUM_MORPHS; ++k) {
        CAnimMgr::bSetManualMorph(k, 1.0f, 0.0f);
        const std::vector<float> moved = positions();
        CAnimMgr::bSetManualMorph(k, 0.0f, 0.0f);
        ASSERT_EQ(moved.size(), rest.size());
        float most = 0.0f;
        for (size_t i = 0; i < rest.size(); ++i) most = std::max(most, std::fabs(moved[i] - rest[i]));
        EXPECT_GT(most, 1.0f) << M::MORPH_NAMES[k];
    }
    // The arms hang from the arm bones: turning one moves its arm once the controller has faded in.
    model.m_apoArms[0][0]->m_oRotation = MTH_Quaternion(0.0f, std::sin(0.25f), 0.0f, std::cos(0.25f));
    for (int i = 0; i < 30; ++i) CActorMgr::Update(1.0f / 60.0f);
    const std::vector<float> raised = positions();
    float most = 0.0f;
    for (size_t i = 0; i < rest.size(); ++i) most = std::max(most, std::fabs(raised[i] - rest[i]));
    EXPECT_GT(most, 10.0f);
}

}  // namespace
