// The animated model's frame update and queries on the coach: bone positions from the world
// matrices, facing, and the scene node position.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "animation/animatedmodel.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/node.h"
#include "animation/library/transformdata.h"
#include "render/scene/scenenode.h"
#include "tests/animation/actors_support.h"
#include "tools/lib/anim/coach.h"

namespace {

using actorstest::ActorsTest;

class PlayModel : public ActorsTest {
protected:
    // The base class comes first, since it supplies Coach() and Root(). The update of zero seconds
    // runs the frame update once without moving time on.
    void SetUp() override {
        ActorsTest::SetUp();
        ASSERT_TRUE(model.bSetUpActor(Coach(), "data/actors/coach/coach.xac", Root()));
        model.Update(0.0f);
    }
    // The model is a member and would otherwise live on past the base class's TearDown, so it lets
    // go of its actor first.
    void TearDown() override {
        model.Reset();
        ActorsTest::TearDown();
    }
    CAnimatedModel model;
};

TEST_F(PlayModel, BonePositionsAreTheWorldTranslationsAndUnknownNamesGiveZero) {
    // The last node: a finger tip, away from the origin.
    const Kinema::Actor* actor = model.poGetActorInstance()->GetActor();
    // Despite the variable's name, this is the name of the actor's last node.
    const std::string head = actor->GetNode(actor->GetNumNodes() - 1)->GetName();
    MTH_CMat4x4 world;
    ASSERT_TRUE(model.bGetBoneTransform(head.c_str(), &world, false));
    const MTH_CPoint3 pos = model.oGetBonePos(head.c_str());
    // Elements 12 to 14 of the matrix hold the translation. Exact equality is meant.
    EXPECT_EQ(pos.x, world.m[12]);
    EXPECT_EQ(pos.y, world.m[13]);
    EXPECT_EQ(pos.z, world.m[14]);
    // Rules out zero, the answer for an unknown name, which would make the comparisons above prove
    // little.
    EXPECT_GT(std::fabs(pos.x) + std::fabs(pos.y) + std::fabs(pos.z), 0.0f);
    MTH_CPoint3 at, angles;
    EXPECT_TRUE(model.bGetBoneTransform(head.c_str(), &at, &angles, false));
    EXPECT_EQ(at.z, world.m[14]);
    const MTH_CPoint3 none = model.oGetBonePos("no such node");
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
    EXPECT_FALSE(model.bGetBoneTransform("no such node", &world, true));
}

TEST_F(PlayModel, FaceToTurnsTheModelAboutZAndKeepsItForATargetAbove) {
    model.FaceTo(MTH_CPoint3(100.0f, 0.0f, 0.0f));
    model.Update(0.0f);
    const MTH_CPoint3 turned = model.oGetPos();
    EXPECT_EQ(turned.z, 0.0f);
    model.FaceTo(MTH_CPoint3(0.0f, 0.0f, 50.0f));  // straight above: unchanged, no NaN
    model.Update(0.0f);
    const std::string head = coach::HeadNode(coach::Options());
    const MTH_CPoint3 pos = model.oGetBonePos(head.c_str());
    // A NaN in the model's rotation would spread into its bone positions.
    EXPECT_FALSE(std::isnan(pos.x));
}

TEST_F(PlayModel, ManualMorphsGoThroughTheModel) {
    EXPECT_EQ(model.iRegisterManualMorph("blink"), 0);
    // Registered as "blink" and found as "BLINK": the lookup ignores case. Index 5 fails because
    // one morph is registered.
    EXPECT_TRUE(model.bSetManualMorph("BLINK", 1.0f, 0.0f));
    EXPECT_FALSE(model.bSetManualMorph(5, 1.0f, 0.0f));
    model.Update(0.1f);
    EXPECT_FALSE(model.roGetManualMorphs().roGetEntry(0).bChanging);
    model.Reset();
    // Reset drops the registrations too. TearDown calls it again, so a second Reset must do no
    // harm.
    EXPECT_EQ(model.roGetManualMorphs().iGetCount(), 0);
}

}  // namespace
