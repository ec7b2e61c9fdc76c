// Actors and nodes: merging a level of detail, clones and their flags, motion sources, removing
// morph setups, running the deformer stacks of an instance, and the bind-pose matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/core/kmath.h"
#include "animation/library/actor.h"
#include "animation/library/actorcheck.h"
#include "animation/library/actorinstance.h"
#include "animation/library/material.h"
#include "animation/library/mesh.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/node.h"
#include "animation/library/nodeattribute.h"
#include "animation/library/nodegroup.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "animation/library/vertexlayer.h"
#include "tests/support/kinema_fixture.h"

namespace {

using Kinema::Actor;
using Kinema::Mesh;
using Kinema::MeshDeformerStack;
using Kinema::Node;
using fctest::AddNode;
using fctest::RecordingDeformer;
typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;
typedef KCore::TMatrix<float> Matrix;

// Shared fixture. The recording deformers keep a pointer to its log, so the log has to outlive
// them; it does, because every actor in these tests is a local of a test body and is destroyed
// before the fixture's members.
class SkeletonTest : public fctest::KinemaTest {
protected:
    // Receives lines such as "arm:2 update" and "hand:2 deleted" in the order they happen, so one
    // comparison checks both which deformers ran and in what order. A deformer made by cloning
    // carries an extra ' in its label, as in "arm:2'".
    std::vector<std::string> mLog;
};

// A mesh of one triangle with positions, on a node's level 0, with a stack of recording
// deformers of the given types (labelled "<node>:<type>").
Mesh* AddMesh(Actor* actor, unsigned int node, const std::vector<unsigned int>& deformerTypes,
              std::vector<std::string>* log) {
    Mesh* mesh = new Mesh(3, 1, 3);
    auto* positions = new Kinema::VertexAttributeLayerAbstractData(3, Kinema::LAYERTYPE_POSITIONS, 12, true);
    // The positions are zeroed only to give the layer defined contents; these tests compare
    // identity, ownership and counts, not vertex values.
    std::memset(positions->GetData(), 0, positions->CalcTotalDataSizeInBytes(true));
    mesh->AddVertexAttributeLayer(positions);
    for (unsigned int k = 0; k < 3; ++k) mesh->GetIndices()[k] = k;
    Node* n = actor->GetNode(node);
    // GetMesh(0) gives access to the slot itself, so this assignment stores the first counted
    // reference. The raw pointer returned at the end does not count and stays valid only while
    // some slot still refers to the mesh.
    n->GetMesh(0) = KCore::Pointer<Mesh>(mesh);
    if (!deformerTypes.empty()) {
        // A node without deformer types gets no stack at all, so its slot stays null. With types,
        // the stack has to be in its slot first, because the loop reaches it through the node.
        n->SetMeshDeformerStack(KCore::Pointer<MeshDeformerStack>(new MeshDeformerStack(mesh)), 0);
        // Deformers run in the order of this list. The label carries the numeric type: for the
        // arm, morph then skin gives "arm:2" followed by "arm:1".
        for (unsigned int type : deformerTypes)
            n->GetMeshDeformerStack(0)->AddDeformer(
                new RecordingDeformer(mesh, type, std::string(n->GetName()) + ":" + std::to_string(type), log));
    }
    return mesh;
}

// "root" -> "arm" -> "hand" (each a quarter turn about Z, one unit along X from its parent), a
// collision mesh on "root", a morph + skin stack on "arm", a morph-only stack on "hand" (when
// there is a hand), two materials, a morph setup, a node group, motion sources and a limit
// attribute on "arm". `extra` names a further node under the root.
Actor* BuildActor(const char* name, std::vector<std::string>* log, bool withHand = true, const char* extra = nullptr) {
    // The caller owns the returned actor. Node indices follow the AddNode calls: root 0, arm 1,
    // hand 2.
    Actor* actor = new Actor(name);
    // Components are x, y, z, w with the half angle: sin 45 = cos 45 = sqrtHalf, which makes a 90
    // degree turn about Z.
    const Quat quarter(0, 0, KCore::Math::sqrtHalf, KCore::Math::sqrtHalf);
    AddNode(actor, "root", -1, Vec3(1, 0, 0), quarter);
    AddNode(actor, "arm", 0, Vec3(1, 0, 0), quarter);
    // Morph comes before skin, so in every test deformer 0 of the arm is the morph and deformer 1
    // the skinning.
    AddMesh(actor, 1, {Kinema::DEFORMER_PMORPH, Kinema::DEFORMER_SOFTSKIN}, log);
    if (withHand) {
        // The hand differs from the other two joints: it sits two units along the arm's Y axis and
        // adds no turn of its own.
        AddNode(actor, "hand", 1, Vec3(0, 2, 0));
        AddMesh(actor, 2, {Kinema::DEFORMER_PMORPH}, log);
    }
    // The further node takes the next free index: 3 when there is a hand, but 2 when there is
    // none, the index the hand has in a full actor.
    if (extra) AddNode(actor, extra, 0, Vec3(0, 0, 1));
    Mesh* collision = new Mesh(3, 1, 3);
    for (unsigned int k = 0; k < 3; ++k) collision->GetIndices()[k] = k;
    actor->GetNode(0)->GetCollisionMesh(0) = KCore::Pointer<Mesh>(collision);
    actor->GetNode(0)->SetCollisionMeshDeformerStack(KCore::Pointer<MeshDeformerStack>(new MeshDeformerStack(collision)), 0);
    // This deformer's type is 1, not the morph type, so removing morph deformers must leave it in
    // place.
    actor->GetNode(0)->GetCollisionMeshDeformerStack(0)->AddDeformer(new RecordingDeformer(collision, 1, "root:collision", log));
    // The order matters to the tests, which look up "cloth" as material 1.
    actor->AddMaterial(0, KCore::Pointer<Kinema::Material>(new Kinema::StandardMaterial("skin")));
    actor->AddMaterial(0, KCore::Pointer<Kinema::Material>(new Kinema::StandardMaterial("cloth")));
    // The setup must be stored before the next line, which reaches it through the actor to add the
    // target.
    actor->SetMorphSetup(0, KCore::Pointer<Kinema::PMorphSetup>(new Kinema::PMorphSetup()));
    actor->GetMorphSetup(0)->AddMorphTarget(new Kinema::PMorphTargetStandard("mesh_morph_blink"));
    // The group has a single slot, filled with node 1, so disabling the group disables just the
    // arm. A test that needs all nodes enabled turns on the group's default before it makes an
    // instance.
    auto* group = new Kinema::NodeGroup("arms", 1, false);
    group->SetNode(0, 1);
    actor->AddNodeGroup(group);
    // The call is what matters here, since it creates the table. Entries start out naming their
    // own node, so writing 0 into entry 0 changes nothing.
    actor->AllocateNodeMotionSources()[0] = 0;
    actor->GetNode(1)->AddAttribute(new Kinema::NodeLimitAttribute());
    // Both poses are sized here, after the last AddNode, because the count comes from the nodes
    // present at this moment.
    actor->GetLocalPose(0).SetNumTransforms(actor->GetNumNodes(), true);
    actor->GetLocalPose(1).SetNumTransforms(actor->GetNumNodes(), true);
    return actor;
}

// Compares bits, not values: rounding differences count, and 0 differs from -0. The tests use it
// where two matrices must come from the very same arithmetic, and tolerances everywhere else.
bool operator==(const Matrix& a, const Matrix& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }
// Relies on a default-constructed matrix being the identity.
bool IsIdentity(const Matrix& m) { return m == Matrix(); }

// ---- Levels of detail --------------------------------------------------------------------------

TEST_F(SkeletonTest, ALODActorLackingANodeLeavesThatNodesLevelEmpty) {
    std::unique_ptr<Actor> actor(BuildActor("coach", &mLog));
    // This actor has "tail" at index 2, where the first one has "hand", so the two skeletons agree
    // only on root and arm.
    Actor* lod = BuildActor("coach lod", &mLog, false, "tail");
    // The addresses are taken before the merge because the LOD actor cannot be asked afterwards.
    // The stack's address is used for comparison only and is never followed.
    Mesh* lodArmMesh = lod->GetNode(1)->GetMesh(0).GetPointer();
    Mesh* lodCollision = lod->GetNode(0)->GetCollisionMesh(0).GetPointer();
    Kinema::Material* lodMaterial = lod->GetMaterial(0, 1).GetPointer();
    Kinema::PMorphSetup* lodSetup = lod->GetMorphSetup(0).GetPointer();
    MeshDeformerStack* lodStack = lod->GetNode(1)->GetMeshDeformerStack(0).GetPointer();
    actor->AddLODModel(lod, true);  // the LOD actor is gone from here on

    EXPECT_EQ(actor->GetNumLODLevels(), 2u);
    EXPECT_EQ(actor->GetNumNodes(), 3u);  // "tail" is not taken over
    // Each node gains a slot for the new level, even the hand, which has no counterpart to fill
    // it.
    for (unsigned int i = 0; i < 3; ++i) EXPECT_EQ(actor->GetNode(i)->GetNumLODs(), 2u);
    Node* hand = actor->GetNode(2);
    EXPECT_TRUE(hand->GetMesh(1).IsNull());
    EXPECT_TRUE(hand->GetCollisionMesh(1).IsNull());
    EXPECT_TRUE(hand->GetMeshDeformerStack(1).IsNull());
    // Level 0 of the unmatched node keeps its mesh; only the added level is empty.
    EXPECT_FALSE(hand->GetMesh(0).IsNull());

    // The level's meshes, materials and setup are the LOD actor's own objects, alive through the
    // new references; its stacks are new objects bound to those meshes.
    Node* arm = actor->GetNode(1);
    EXPECT_EQ(arm->GetMesh(1).GetPointer(), lodArmMesh);
    // A count of 1 shows that the mesh was handed over: the LOD actor's reference is gone, and the
    // raw pointer held by this test does not count.
    EXPECT_EQ(arm->GetMesh(1).GetRefCount(), 1);
    MeshDeformerStack* stack = arm->GetMeshDeformerStack(1).GetPointer();
    ASSERT_NE(stack, nullptr);
    EXPECT_NE(stack, lodStack);
    EXPECT_EQ(stack->GetMesh(), lodArmMesh);
    // Both deformers came across in order. The ' in the label below shows that they are clones,
    // and their mesh must be the one now held at level 1.
    ASSERT_EQ(stack->GetNumDeformers(), 2u);
    EXPECT_EQ(stack->GetDeformer(1)->GetMesh(), lodArmMesh);
    EXPECT_EQ(static_cast<RecordingDeformer*>(stack->GetDeformer(0))->GetLabel(), "arm:2'");
    EXPECT_EQ(actor->GetNode(0)->GetCollisionMesh(1).GetPointer(), lodCollision);
    EXPECT_EQ(actor->GetNode(0)->GetCollisionMeshDeformerStack(1)->GetMesh(), lodCollision);
    ASSERT_EQ(actor->GetNumMaterials(1), 2u);
    EXPECT_EQ(actor->GetMaterial(1, 1).GetPointer(), lodMaterial);
    EXPECT_STREQ(actor->GetMaterial(1, 1)->GetName(), "cloth");
    EXPECT_EQ(actor->GetMorphSetup(1).GetPointer(), lodSetup);
    EXPECT_EQ(actor->GetMorphSetup(1)->GetNumMorphTargets(), 1u);
    KCore::String reason;
    // On failure the check writes its reason, which is then printed with the failed expectation.
    EXPECT_TRUE(Kinema::CheckActorStructure(*actor, &reason)) << reason.AsChar();
}

TEST_F(SkeletonTest, AllocatingMotionSourcesTwiceKeepsTheTable) {
    std::unique_ptr<Actor> actor(BuildActor("coach", &mLog));
    Actor fresh("fresh");
    AddNode(&fresh, "a", -1, Vec3());
    AddNode(&fresh, "b", 0, Vec3());
    // The first call on an actor without a table creates one in which each node is its own source:
    // 0, 1.
    unsigned short* table = fresh.AllocateNodeMotionSources();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 1);
    // The entries are swapped so that a second call that filled the table again would show up as
    // 0, 1 instead of 1, 0.
    table[0] = 1;
    table[1] = 0;
    EXPECT_EQ(fresh.AllocateNodeMotionSources(), table);
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[1], 0);
}

// ---- Clones ------------------------------------------------------------------------------------------

TEST_F(SkeletonTest, CloneZeroSharesMeshesAndMaterialsAndDependsOnItsSource) {
    std::unique_ptr<Actor> actor(BuildActor("coach", &mLog));
    // These values are set before cloning so that the clone's copies can be told apart from
    // settings that were never carried over.
    actor->SetRepositioningNodeIndex(1);
    actor->SetRetargetRootOffset(2.5f);
    actor->SetRepositioningMask(6);
    // BuildActor already made the table, so this call returns it and the arm now takes its motion
    // from node 2.
    actor->AllocateNodeMotionSources()[1] = 2;
    // The source is declared before its clone, so the clone is destroyed first. With no flags set
    // the clone shares the source's meshes and materials and records the source as a dependency.
    std::unique_ptr<Actor> clone(actor->Clone(0));
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "coach");
    ASSERT_EQ(clone->GetNumNodes(), 3u);
    ASSERT_EQ(clone->GetNumDependencies(), 1u);
    EXPECT_EQ(clone->GetDependency(0).mActor, actor.get());
    EXPECT_EQ(clone->GetDependency(0).mWord, 1u);
    for (unsigned int i = 0; i < 3; ++i) {
        Node* a = actor->GetNode(i);
        Node* b = clone->GetNode(i);
        EXPECT_NE(a, b);
        EXPECT_EQ(b->GetID(), a->GetID());
        EXPECT_EQ(b->GetActor(), clone.get());
        EXPECT_EQ(b->GetParentIndex(), a->GetParentIndex());
        EXPECT_EQ(b->GetNumChildNodes(), a->GetNumChildNodes());
        EXPECT_EQ(b->GetMesh(0).GetPointer(), a->GetMesh(0).GetPointer());
        EXPECT_EQ(b->GetCollisionMesh(0).GetPointer(), a->GetCollisionMesh(0).GetPointer());
        // Without a mesh flag no stack is made for the clone, although the mesh itself is shared.
        // The attributes below are likewise absent instead of shared.
        EXPECT_TRUE(b->GetMeshDeformerStack(0).IsNull()) << i;
        EXPECT_TRUE(b->GetCollisionMeshDeformerStack(0).IsNull()) << i;
        EXPECT_EQ(b->GetNumAttributes(), 0u);
    }
    // One reference belongs to each actor.
    EXPECT_EQ(actor->GetNode(1)->GetMesh(0).GetRefCount(), 2);
    EXPECT_EQ(clone->GetMaterial(0, 0).GetPointer(), actor->GetMaterial(0, 0).GetPointer());
    // Unlike meshes and materials, the morph setup, the node groups and the motion source table
    // are copied even with no flag set, so editing them in the clone leaves the source as it was.
    EXPECT_NE(clone->GetMorphSetup(0).GetPointer(), actor->GetMorphSetup(0).GetPointer());
    EXPECT_EQ(clone->GetMorphSetup(0)->GetNumMorphTargets(), 1u);
    ASSERT_EQ(clone->GetNumNodeGroups(), 1);
    EXPECT_NE(clone->GetNodeGroup(0), actor->GetNodeGroup(0));
    EXPECT_STREQ(clone->GetNodeGroup(0)->GetName(), "arms");
    EXPECT_EQ(clone->GetNodeMotionSources()[1], 2);
    EXPECT_NE(clone->GetNodeMotionSources(), actor->GetNodeMotionSources());
    EXPECT_EQ(clone->GetRepositioningNodeIndex(), 1u);
    EXPECT_EQ(clone->GetRetargetRootOffset(), 2.5f);
    EXPECT_EQ(clone->GetRepositioningMask(), 6u);
    EXPECT_EQ(clone->GetNumRootNodes(), 1u);
    EXPECT_EQ(clone->GetLocalPose(1).GetNumTransforms(), 3u);
    // The clone's world and inverse bind matrices start as identities, while the original
    // transforms carry the source's bind pose.
    const Kinema::TransformData& td = clone->GetTransformData();
    EXPECT_EQ(td.GetNumTransforms(), 3u);
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_TRUE(IsIdentity(td.GetWorldMatrices()[i]));
        EXPECT_TRUE(IsIdentity(td.GetInvBindMatrices()[i]));
        EXPECT_EQ(td.GetOrgTransforms()[i].mPosition, actor->GetTransformData().GetOrgTransforms()[i].mPosition);
    }
    // A clone of the clone depends on it and, through it, on the first actor.
    std::unique_ptr<Actor> second(clone->Clone(0));
    // The direct source comes first, followed by the dependencies inherited from it.
    ASSERT_EQ(second->GetNumDependencies(), 2u);
    EXPECT_EQ(second->GetDependency(0).mActor, clone.get());
    EXPECT_EQ(second->GetDependency(1).mActor, actor.get());
}

TEST_F(SkeletonTest, EachCloneFlagCopiesItsPart) {
    // One row holds the flags and what should then be the clone's own. In these rows the
    // dependency disappears exactly when CLONE_MESHES is set, even where materials or collision
    // meshes are still shared; 31 sets the five lowest bits.
    struct Case {
        unsigned int flags;
        bool materials, attributes, meshes, collision, dependency;
    } cases[] = {
        {Actor::CLONE_MATERIALS, true, false, false, false, true},
        {Actor::CLONE_NODEATTRIBUTES, false, true, false, false, true},
        {Actor::CLONE_MESHES, false, false, true, false, false},
        {Actor::CLONE_COLLISIONMESHES, false, false, false, true, true},
        {Actor::CLONE_MESHES | Actor::CLONE_NODEATTRIBUTES, false, true, true, false, false},
        {31, true, true, true, true, false},
    };
    std::unique_ptr<Actor> actor(BuildActor("coach", &mLog));
    for (const Case& c : cases) {
        std::unique_ptr<Actor> clone(actor->Clone(c.flags));
        ASSERT_NE(clone, nullptr);
        const std::string at = "flags " + std::to_string(c.flags);
        // Comparing "the pointers differ" with the expected value checks both directions: copied
        // when the flag is set, shared when it is not.
        EXPECT_EQ(clone->GetMaterial(0, 1).GetPointer() != actor->GetMaterial(0, 1).GetPointer(), c.materials) << at;
        EXPECT_STREQ(clone->GetMaterial(0, 1)->GetName(), "cloth") << at;
        EXPECT_EQ(clone->GetNode(1)->GetNumAttributes(), c.attributes ? 1u : 0u) << at;
        if (c.attributes) { EXPECT_NE(clone->GetNode(1)->GetAttribute(0), actor->GetNode(1)->GetAttribute(0)) << at; }
        Node* arm = clone->GetNode(1);
        EXPECT_EQ(arm->GetMesh(0).GetPointer() != actor->GetNode(1)->GetMesh(0).GetPointer(), c.meshes) << at;
        // A stack exists exactly when the mesh was cloned, and the block below makes sure that it
        // and its deformers refer to the clone's mesh, not the source's.
        EXPECT_EQ(arm->GetMeshDeformerStack(0).IsNull(), !c.meshes) << at;
        if (c.meshes) {
            EXPECT_EQ(arm->GetMesh(0)->GetNumIndices(), 3u) << at;
            EXPECT_EQ(arm->GetMeshDeformerStack(0)->GetMesh(), arm->GetMesh(0).GetPointer()) << at;
            EXPECT_EQ(arm->GetMeshDeformerStack(0)->GetDeformer(1)->GetMesh(), arm->GetMesh(0).GetPointer()) << at;
        }
        Node* root = clone->GetNode(0);
        EXPECT_EQ(root->GetCollisionMesh(0).GetPointer() != actor->GetNode(0)->GetCollisionMesh(0).GetPointer(),
                  c.collision)
            << at;
        EXPECT_EQ(root->GetCollisionMeshDeformerStack(0).IsNull(), !c.collision) << at;
        if (c.collision) {
            EXPECT_EQ(root->GetCollisionMeshDeformerStack(0)->GetMesh(), root->GetCollisionMesh(0).GetPointer()) << at;
        }
        EXPECT_EQ(clone->GetNumDependencies(), c.dependency ? 1u : 0u) << at;
        KCore::String reason;
        EXPECT_TRUE(Kinema::CheckActorStructure(*clone, &reason)) << at << ": " << reason.AsChar();
    }
}

TEST_F(SkeletonTest, NodeStacksAreClonedWithTheirOwnFlagsOntoSharedMeshes) {
    std::unique_ptr<Actor> actor(BuildActor("coach", &mLog));
    Node* arm = actor->GetNode(1);
    // A node's clone has flags of its own that, unlike the actor's, copy the stack without the
    // mesh. The new stack is bound to the shared mesh. The clone is not added to the actor, so the
    // unique_ptr owns it.
    std::unique_ptr<Node> clone(arm->Clone(actor.get(), Node::CLONE_MESHDEFORMERS));
    EXPECT_EQ(clone->GetMesh(0).GetPointer(), arm->GetMesh(0).GetPointer());
    ASSERT_FALSE(clone->GetMeshDeformerStack(0).IsNull());
    EXPECT_NE(clone->GetMeshDeformerStack(0).GetPointer(), arm->GetMeshDeformerStack(0).GetPointer());
    EXPECT_EQ(clone->GetMeshDeformerStack(0)->GetMesh(), arm->GetMesh(0).GetPointer());
    std::unique_ptr<Node> rootClone(actor->GetNode(0)->Clone(actor.get(), Node::CLONE_COLLISIONMESHDEFORMERS));
    EXPECT_FALSE(rootClone->GetCollisionMeshDeformerStack(0).IsNull());
    EXPECT_EQ(rootClone->GetCollisionMesh(0).GetPointer(), actor->GetNode(0)->GetCollisionMesh(0).GetPointer());
}

// ---- Morph setups and deformer updates ---------------------------------------------------------------

TEST_F(SkeletonTest, RemovingMorphSetupsDropsMorphOnlyStacksAndKeepsSkinning) {
    std::unique_ptr<Actor> actor(BuildActor("coach", &mLog));
    // This extra reference keeps the setup alive, so that the count of 1 below can show that the
    // actor let go of its own.
    KCore::Pointer<Kinema::PMorphSetup> kept = actor->GetMorphSetup(0);
    actor->RemoveAllMorphSetups(false);
    EXPECT_TRUE(actor->GetMorphSetup(0).IsNull());
    // The slot for level 0 remains, holding null. With false, the deformer stacks are left alone
    // too.
    EXPECT_EQ(actor->GetNumMorphSetupEntries(), 1u);
    EXPECT_EQ(kept.GetRefCount(), 1);
    EXPECT_EQ(actor->GetNode(2)->GetMeshDeformerStack(0)->GetNumDeformers(), 1u);

    // The setups are gone already, yet true still strips the morph deformers. The arm goes from
    // two deformers to one; the hand's stack would be left empty and is dropped.
    actor->RemoveAllMorphSetups(true);
    EXPECT_TRUE(actor->GetNode(2)->GetMeshDeformerStack(0).IsNull());  // held only a morph deformer
    MeshDeformerStack* arm = actor->GetNode(1)->GetMeshDeformerStack(0).GetPointer();
    ASSERT_NE(arm, nullptr);
    ASSERT_EQ(arm->GetNumDeformers(), 1u);
    EXPECT_EQ(arm->GetDeformer(0)->GetType(), Kinema::DEFORMER_SOFTSKIN);
    EXPECT_EQ(actor->GetNode(0)->GetCollisionMeshDeformerStack(0)->GetNumDeformers(), 1u);
    // Nodes are handled in index order, and no skinning or collision deformer appears among the
    // deleted.
    EXPECT_EQ(mLog, (std::vector<std::string>{"arm:2 deleted", "hand:2 deleted"}));
}

TEST_F(SkeletonTest, UpdateMeshDeformersRunsTheEnabledNodesAtTheInstancesLevel) {
    std::unique_ptr<Actor> actor(BuildActor("coach", &mLog));
    actor->AddLODModel(BuildActor("lod", &mLog), true);
    // This has to come before the instance is made, since the instance takes its enabled nodes
    // from the groups' defaults.
    actor->GetNodeGroup(0)->SetEnabledOnDefault(true);
    std::unique_ptr<Kinema::ActorInstance> instance(new Kinema::ActorInstance(actor.get(), 0));
    ASSERT_EQ(instance->GetNumEnabledNodes(), 3u);
    mLog.clear();  // construction runs the deformers once
    instance->UpdateMeshDeformers(0.02f);
    // Nodes run in index order, and within the arm the stack's own order holds, morph before skin.
    // The root's collision stack takes part as well.
    EXPECT_EQ(mLog, (std::vector<std::string>{"root:collision update", "arm:2 update", "arm:1 update", "hand:2 update"}));

    mLog.clear();
    actor->GetNodeGroup(0)->DisableNodes(instance.get());  // the arm
    instance->DisableNode(1);                               // absent now: nothing happens
    // From here on the stacks of level 1 run. They were cloned when the level was added, hence the
    // ' in the labels below, and the disabled arm is missing.
    instance->SetLODLevel(1);
    instance->UpdateMeshDeformers(0.02f);
    EXPECT_EQ(mLog, (std::vector<std::string>{"root:collision' update", "hand:2' update"}));
}

// ---- Bind-pose matrices ----------------------------------------------------------------------------

TEST_F(SkeletonTest, BindPoseWorldMatricesComposeChildThenParent) {
    // root at (1, 0, 0) turned a quarter about Z; arm one unit along the root's X axis (the
    // world's Y), at (1, 1, 0), turned a half in all; hand two units along the arm's Y axis (the
    // world's -Y), at (1, -1, 0), its X axis the world's -X.
    std::unique_ptr<Actor> actor(BuildActor("coach", &mLog));
    KCore::Array<Matrix> local, world;
    // The local matrices come first because the world matrices are composed from them.
    actor->CalcBindPoseLocalMatrices(local);
    actor->CalcWorldMatrices(local, world);
    ASSERT_EQ(world.GetLength(), 3u);
    const Vec3 expected[3] = {Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(1, -1, 0)};
    for (unsigned int i = 0; i < 3; ++i) {
        const Vec3 t = world[i].GetTranslation();
        EXPECT_NEAR(t.x, expected[i].x, 1e-5) << i;
        EXPECT_NEAR(t.y, expected[i].y, 1e-5) << i;
        EXPECT_NEAR(t.z, expected[i].z, 1e-5) << i;
    }
    const Vec3 x = world[2].Mul3x3(Vec3(1, 0, 0));  // two quarter turns
    EXPECT_NEAR(x.x, -1, 1e-5);
    EXPECT_NEAR(x.y, 0, 1e-5);
    Matrix single;
    // The single-node path must give the same bits as the array path above, so the comparison has
    // no tolerance.
    actor->CalcLocalSpaceMatrix(1, actor->GetTransformData().GetOrgTransforms(), &single);
    EXPECT_TRUE(single == local[1]);
}

TEST_F(SkeletonTest, AChildBeforeItsParentReadsAWorldMatrixNotYetMadeAndIsRefused) {
    std::unique_ptr<Actor> actor(BuildActor("coach", &mLog));
    actor->GetNode(1)->SetParentIndex(2);  // the arm under the hand, which comes later
    KCore::Array<Matrix> local, world;
    actor->CalcBindPoseLocalMatrices(local);
    actor->CalcWorldMatrices(local, world);
    // World matrices are made in index order. Node 1 reads slot 2 before node 2 has been reached,
    // so its world matrix is its local one times the identity.
    EXPECT_TRUE(world[1] == local[1]);  // the hand's slot still held the identity
    KCore::String reason;
    EXPECT_FALSE(Kinema::CheckActorStructure(*actor, &reason));
    // The whole message is compared, so a change to its wording has to be made here too.
    EXPECT_STREQ(reason.AsChar(), "node 1 \"arm\": its parent 2 does not come before it");
}

}  // namespace
