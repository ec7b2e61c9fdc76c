// The animation library's data model as the file importer fills it: transform data, name
// identifiers, the library's start-up, and a small actor, a skeletal and a morph motion built
// through the importer's calls, read back and destroyed.
#include <gtest/gtest.h>

#include <cstring>

#include "animation/core/system.h"
#include "animation/library/actor.h"
#include "animation/library/idgenerator.h"
#include "animation/library/kinema.h"
#include "animation/library/linearinterpolator.h"
#include "animation/library/material.h"
#include "animation/library/mesh.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/motionevent.h"
#include "animation/library/node.h"
#include "animation/library/nodeattribute.h"
#include "animation/library/nodegroup.h"
#include "animation/library/pmorphdeformer.h"
#include "animation/library/pmorphmotion.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "animation/library/skeletalmotion.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/softskin.h"
#include "animation/library/submesh.h"
#include "animation/library/transformdata.h"
#include "animation/library/vertexlayer.h"
#include "animation/import/importer.h"
#include "tests/support/kcore_hooks.h"

namespace {

using fctest::KCoreCounter;
using KCore::TQuaternion;
using KCore::TVector3;
typedef TVector3<float> Vec3;
typedef TQuaternion<float> Quat;

// Both libraries started on counting hooks.
class AnimDataTest : public ::testing::Test {
protected:
    // Both libraries are shut down first because a test run earlier may have left them started,
    // and a second Init keeps the manager that is already there. Kinema goes down before KCore and
    // comes up after it, since it is built on KCore's memory hooks. The counter is reset between
    // the two, so its figures cover just this test.
    void SetUp() override {
        Kinema::Initializer::Shutdown();
        KCore::Initializer::Shutdown();
        KCoreCounter::Get().Reset();
        ASSERT_TRUE(KCore::Initializer::Init(fctest::CountingAllocate, fctest::CountingRealloc, fctest::CountingFree));
        ASSERT_TRUE(Kinema::Initializer::Init());
    }
    // The test body has returned by now, so its locals are gone and what is still live after both
    // shutdowns was leaked by the test or the libraries. This makes every test of the fixture a
    // leak check, even one that counts nothing itself.
    void TearDown() override {
        Kinema::Initializer::Shutdown();
        KCore::Initializer::Shutdown();
        EXPECT_TRUE(KCoreCounter::Get().live.empty()) << KCoreCounter::Get().live.size() << " allocations left";
    }
    // Live allocations. The identifier generator keeps every name it has seen, so tests that
    // count build their objects once beforehand to register the names.
    long LiveNow() const { return static_cast<long>(KCoreCounter::Get().live.size()); }
};

// ---- Transform data --------------------------------------------------------------------------------

TEST_F(AnimDataTest, TransformDataGrowsByTenAndOnlyWhenFull) {
    // Four entries fill a capacity of four exactly. Adding a fifth reallocates to the new count
    // plus ten, so 5 entries with room for 15.
    Kinema::TransformData data;
    data.SetNumTransforms(4);
    EXPECT_EQ(data.GetMaxTransforms(), 4u);
    data.AddTransform();
    EXPECT_EQ(data.GetNumTransforms(), 5u);
    EXPECT_EQ(data.GetMaxTransforms(), 15u);
    // The three matrix arrays must start on 32-byte boundaries, and this is checked after a
    // growth, so the reallocated blocks keep the alignment too.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data.GetWorldMatrices()) % 32, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data.GetLocalMatrices()) % 32, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data.GetInvBindMatrices()) % 32, 0u);
    // Counted while data is the one transform object alive. Six live blocks after a growth also
    // show that the arrays it replaced were given back.
    EXPECT_EQ(KCoreCounter::Get().LiveInCategory(500), 6);

    // Going from 10 down to 3 changes the count alone: the capacity stays 10 and the allocation
    // counter does not move. The counter is read after the first sizing so that those allocations
    // are left out.
    Kinema::TransformData ten;
    ten.SetNumTransforms(10);
    const long allocations = KCoreCounter::Get().allocations;
    ten.SetNumTransforms(3);
    EXPECT_EQ(ten.GetNumTransforms(), 3u);
    EXPECT_EQ(ten.GetMaxTransforms(), 10u);
    EXPECT_EQ(KCoreCounter::Get().allocations, allocations);
    ten.SetNumTransforms(10);  // capacity 10 is at most 10: reallocated
    EXPECT_GT(KCoreCounter::Get().allocations, allocations);
    EXPECT_EQ(ten.GetMaxTransforms(), 10u);
    // Release empties the object and sets the ownership bits back to 31, the five low bits
    // together, so a later use starts out as an owner of its arrays again.
    ten.Release();
    EXPECT_EQ(ten.GetNumTransforms(), 0u);
    EXPECT_EQ(ten.GetOwnership(), 31u);
}

// With the capacity going to the new count plus ten, 25 single additions from empty reallocate at
// the 1st, 12th and 23rd entry (room for 11, 22 and 33). Entries written early therefore go
// through two moves before they are read back.
TEST_F(AnimDataTest, TransformDataKeepsItsEntriesWhenItGrows) {
    Kinema::TransformData data;
    for (unsigned int i = 0; i < 25; ++i) {
        // The array pointers are fetched again after each addition, because a growth can move the
        // arrays and leave an older pointer on freed memory.
        data.AddTransform();
        data.GetOrgTransforms()[i] = Kinema::LocalTransform(Vec3(float(i), 0, 0), Quat());
        data.GetWorldMatrices()[i].SetTranslation(Vec3(0, float(i), 0));
    }
    for (unsigned int i = 0; i < 25; ++i) {
        EXPECT_EQ(data.GetOrgTransforms()[i].mPosition.x, float(i));
        EXPECT_EQ(data.GetWorldMatrices()[i].GetTranslation().y, float(i));
    }
}

// An actor of n nodes at (i, 0, 0) with identity rotations.
Kinema::Actor* PlainActor(unsigned int n) {
    // The transform entry is added before its node, so that index i names the same joint in both
    // lists. Just the original transforms are written; the local ones are left as AddTransform
    // makes them, which the tests of InitFromActor rely on. The nodes get no parents and no root
    // is registered. The caller deletes the actor.
    Kinema::Actor* actor = new Kinema::Actor("plain");
    for (unsigned int i = 0; i < n; ++i) {
        actor->GetTransformData().AddTransform();
        actor->GetTransformData().GetOrgTransforms()[i] = Kinema::LocalTransform(Vec3(float(i), 0, 0), Quat());
        Kinema::Node* node = new Kinema::Node(("n" + std::to_string(i)).c_str(), actor);
        node->SetNodeIndex(i);
        actor->AddNode(node);
    }
    return actor;
}

// InitFromActor has two modes: with no clone flags the object points into the actor's arrays and
// allocates one block, with CLONE_ALL it has arrays of its own. The actor has to outlive the
// sharing object, which is why both objects live in inner blocks that close before the delete.
TEST_F(AnimDataTest, TransformDataOfAnInstanceSharesOrOwnsTheActorsArrays) {
    Kinema::Actor* actor = PlainActor(3);
    Kinema::TransformData& bind = actor->GetTransformData();
    // A value that is plainly not the identity goes into the actor's bind data, so that the check
    // further down can tell whether InitFromActor overwrote it.
    bind.GetLocalMatrices()[1].SetTranslation(Vec3(5, 5, 5));
    {
        Kinema::TransformData shared;
        const long before = LiveNow();
        shared.InitFromActor(actor, 0);
        EXPECT_EQ(LiveNow(), before + 1);  // only its flags
        EXPECT_EQ(shared.GetLocalMatrices(), bind.GetLocalMatrices());
        EXPECT_EQ(bind.GetLocalMatrices()[1].GetTranslation().x, 0.0f);  // identity written into the actor's
        // Flags of 7 mean the three low bits are set: a fresh entry starts marked, which is why
        // the tests of the setters clear the flags before they look at them.
        EXPECT_EQ(shared.GetFlags()[2], 7u);
        // Releasing a sharing object frees its flags and leaves the actor's arrays alone. The
        // actor is used again by the next block, so a wrong free here would show up there too.
        shared.Release();
        EXPECT_EQ(LiveNow(), before);
    }
    {
        Kinema::TransformData owned;
        owned.InitFromActor(actor, Kinema::TransformData::CLONE_ALL);
        EXPECT_NE(owned.GetLocalTransforms(), bind.GetLocalTransforms());
        // PlainActor wrote x = 2 for entry 2 in the original transforms alone, so finding it among
        // the local transforms shows that they are filled from the original pose.
        EXPECT_EQ(owned.GetLocalTransforms()[2].mPosition.x, 2.0f);
        EXPECT_EQ(owned.GetOrgTransforms()[1].mPosition.x, 1.0f);
        EXPECT_EQ(owned.GetNumTransforms(), 3u);
    }
    delete actor;
}

// An object owning its local arrays ignores a change below the thresholds and keeps both the old
// value and a clear flag; one that shares them takes any change. Each row gives the ownership
// bits, the offset from the starting position, the new rotation and whether bit 0 of the entry's
// flags must come on.
TEST_F(AnimDataTest, SetLocalTransformChangesOnlyWhatMovedWhenOwning) {
    Kinema::Actor* actor = PlainActor(2);
    struct Case {
        unsigned int flags;
        Vec3 move;
        Quat rotation;
        bool changed;
    } cases[] = {
        {31, Vec3(0.0005f, 0, 0), Quat(), false},          // squared distance 2.5e-7
        {0, Vec3(0.0005f, 0, 0), Quat(), true},            // sharing: always
        {31, Vec3(0.002f, 0, 0), Quat(), true},            // 4e-6
        {31, Vec3(), Quat(0.00002f, 0, 0, 1), true},       // a component by more than 1e-5
        {31, Vec3(), Quat(0.000005f, 0, 0, 1), false},
        {2 | 16, Vec3(0.0005f, 0, 0), Quat(), false},      // owning both local arrays is what counts
        {2, Vec3(0.0005f, 0, 0), Quat(), true},
    };
    for (const Case& c : cases) {
        Kinema::TransformData data;
        data.InitFromActor(actor, c.flags);
        // InitFromActor leaves the flags set, so they are cleared here; otherwise bit 0 would read
        // as changed in the rows where nothing should happen.
        data.GetFlags()[1] = 0;
        // A copy rather than a reference: the set below may write the same entry, and the old
        // position is still needed for the expected value and for putting the entry back.
        const Vec3 start = data.GetLocalTransforms()[1].mPosition;
        data.SetLocalTransform(1, Kinema::LocalTransform(start + c.move, c.rotation));
        EXPECT_EQ((data.GetFlags()[1] & 1) != 0, c.changed) << c.flags << " " << c.move.x << " " << c.rotation.x;
        // The exact comparison holds because the expected value is computed with the same float
        // addition as the argument. A refused change must leave the position at its start as well
        // as the flag clear.
        EXPECT_EQ(data.GetLocalTransforms()[1].mPosition.x, c.changed ? start.x + c.move.x : start.x);
        data.GetLocalTransforms()[1].mPosition = start;  // the actor's own, when shared
        data.GetLocalTransforms()[1].mRotation = Quat();
    }
    // SetLocalPos uses 1e-5 on the squared distance.
    Kinema::TransformData data;
    data.InitFromActor(actor, 31);
    // Entry 0 sits at the origin, so the position passed is also the distance moved. The first
    // move is refused and must not be stored: if it were, the second would be 0.001 from there,
    // 1e-6 squared, and would be refused as well.
    data.GetFlags()[0] = 0;
    data.SetLocalPos(0, Vec3(0.003f, 0, 0));  // 9e-6
    EXPECT_EQ(data.GetFlags()[0] & 1, 0u);
    data.SetLocalPos(0, Vec3(0.004f, 0, 0));  // 1.6e-5
    EXPECT_EQ(data.GetFlags()[0] & 1, 1u);
    // data is destroyed after the actor, at the end of the test. That works because it was set up
    // with all five ownership bits and so holds arrays of its own; a sharing object would be left
    // pointing at freed memory.
    delete actor;
}

// ---- Identifiers and start-up --------------------------------------------------------------------

TEST_F(AnimDataTest, NameIdentifiers) {
    // Identifier 0 is kept for the empty string, so real names start at 1. The same text gives the
    // same number again and the match is case-sensitive. The free functions GenerateID and
    // NameOfID go through this same generator, and an unknown number comes back as an empty string
    // rather than a null pointer.
    Kinema::IDGenerator* ids = Kinema::gKinema->GetIDGenerator();
    EXPECT_EQ(ids->GenerateIDForString(""), 0u);
    const unsigned int head = ids->GenerateIDForString("Long_Head");
    EXPECT_GE(head, 1u);
    EXPECT_EQ(ids->GenerateIDForString("Long_Head"), head);
    EXPECT_NE(ids->GenerateIDForString("long_head"), head);
    EXPECT_STREQ(ids->GetName(head).AsChar(), "Long_Head");
    EXPECT_EQ(Kinema::GenerateID("Long_Head"), head);
    EXPECT_STREQ(Kinema::NameOfID(head), "Long_Head");
    EXPECT_STREQ(Kinema::NameOfID(999999), "");
    EXPECT_EQ(KCoreCounter::Get().allocationsByCategory[601] >= 2, true);  // the generator and its table
}

// A plain TEST, since it drives start-up and shutdown itself and needs them at chosen moments. It
// covers a normal start, a repeated one, the shutdown, and a start that runs out of memory, then
// checks that nothing is left allocated.
TEST(AnimDataStartUp, InitCreatesTheServicesAndShutdownFreesThem) {
    Kinema::Initializer::Shutdown();
    KCore::Initializer::Shutdown();
    KCoreCounter::Get().Reset();
    ASSERT_TRUE(KCore::Initializer::Init(fctest::CountingAllocate, fctest::CountingRealloc, fctest::CountingFree));
    // The importer lives in a layer above the library, which reaches it through these hooks.
    static Kinema::Importer* s_made = nullptr;
    // The hooks have to be in place before Init, which is when the importer is made. The pointer
    // is kept in a static because a lambda without captures can reach it, and it lets the test
    // check that the manager holds this very object.
    Kinema::SetImporterHooks([]() { return s_made = new Kinema::Importer(); },
                             [](Kinema::Importer* importer) { delete importer; });
    ASSERT_TRUE(Kinema::Initializer::Init());
    Kinema::KinemaManager* manager = Kinema::gKinema;
    // A repeated Init reports success and leaves the existing manager in place, so pointers taken
    // from the first one stay good.
    EXPECT_TRUE(Kinema::Initializer::Init());
    EXPECT_EQ(Kinema::gKinema, manager);
    ASSERT_NE(manager->GetImporter(), nullptr);
    EXPECT_EQ(manager->GetImporter(), s_made);
    EXPECT_NE(manager->GetIDGenerator(), nullptr);
    EXPECT_NE(manager->GetLODGenerator(), nullptr);
    EXPECT_NE(manager->GetMotionEventManager(), nullptr);
    EXPECT_NE(manager->GetSoftSkinManager(), nullptr);
    EXPECT_STREQ(manager->GetVersionString(), "Kinema v3.7");
    EXPECT_STREQ(manager->GetCompilationDate(), "Aug 12 2009");
    EXPECT_EQ(manager->GetMajorVersion(), 3u);
    // The minor version counts in thousandths: 700 goes with the 7 of \"3.7\".
    EXPECT_EQ(manager->GetMinorVersion(), 700u);
    ASSERT_NE(manager->GetActorManager(), nullptr);
    for (unsigned short category : {606, 600, 603, 604, 601, 602, 308, 203})
        EXPECT_GE(KCoreCounter::Get().LiveInCategory(category), 1) << category;
    Kinema::Initializer::Shutdown();
    EXPECT_EQ(Kinema::gKinema, nullptr);
    // The hooks are global and outlast this test, so they are cleared; the start below and those
    // of later tests then make no importer through them.
    Kinema::SetImporterHooks(nullptr, nullptr);
    // A manager that cannot be allocated leaves nothing behind.
    KCoreCounter::Get().failFrom = KCoreCounter::Get().allocations + 3;
    EXPECT_FALSE(Kinema::Initializer::Init());
    EXPECT_EQ(Kinema::gKinema, nullptr);
    // The counter is shared between tests, so the failure setting is put back once the failed
    // start has been checked.
    KCoreCounter::Get().failFrom = -1;
    KCore::Initializer::Shutdown();
    EXPECT_TRUE(KCoreCounter::Get().live.empty());
}

// ---- A small actor built through the importer's calls ----------------------------------------------

// Three nodes (root "hips", "arm" under it, "hand" under the arm), a skinned quad on "arm" with
// a morph target, a node group, a limit, motion sources and two materials.
Kinema::Actor* BuildSmallActor() {
    using namespace Kinema;
    using Kinema::Node;  // not the scene graph's
    // The steps follow the order in which a file is read: skeleton, materials, mesh, skinning,
    // morph target, groups, and a last pass once the nodes are complete. What is made with new
    // here is handed to the actor or to one of its parts and not deleted here; the tests that
    // compare live counts rely on deleting the actor giving it all back.
    Actor* actor = new Actor("Unnamed actor");
    actor->SetName("coach");
    actor->SetMultiplicationOrder(Actor::SCALE_ROTATION_TRANSLATION);
    const char* names[3] = {"hips", "arm", "hand"};
    const unsigned int parents[3] = {Node::kNone, 0, 1};
    // Parents come before their children in the arrays, so when node i is added its parent can
    // already be fetched and told about the child. The rotation has unit length (0.36 + 0.64 = 1).
    // Original and local transforms are both written, unlike in PlainActor.
    for (unsigned int i = 0; i < 3; ++i) {
        actor->GetTransformData().AddTransform();
        const LocalTransform t(Vec3(0, 0, float(i + 1)), Quat(0, 0, 0.6f, 0.8f));
        actor->GetTransformData().GetOrgTransforms()[i] = t;
        actor->GetTransformData().GetLocalTransforms()[i] = t;
        Node* node = new Node(names[i], actor);
        node->SetNodeIndex(i);
        node->SetParentIndex(parents[i]);
        node->SetImportanceFactor(0.5f + i);
        actor->AddNode(node);
        if (parents[i] != Node::kNone) actor->GetNode(parents[i])->AddChild(i);
    }
    actor->ReserveRootNodes(1);
    actor->AddRootNode(0);
    // The last node differs from its defaults in its bounds flag and its skeletal LOD bits, so the
    // read-back can tell that these settings belong to one node and did not spread to the others.
    actor->GetNode(2)->SetIncludeInBoundsCalc(false);
    actor->GetNode(2)->SetSkeletalLODLevelBits(1);
    NodeLimitAttribute* limit = new NodeLimitAttribute();
    limit->mRotationMax = Vec3(1, 2, 3);
    actor->GetNode(2)->AddAttribute(limit);

    // Materials.
    StandardMaterial* skin = new StandardMaterial("skin");
    StandardMaterialLayer layer(2, "skin_diffuse.tga", 0.75f);
    layer.mUTiling = 2.0f;
    layer.mExtra = 9;
    skin->AddLayer(layer);
    skin->mDiffuse = KCore::TRGBAColor<float>(0.9f, 0.7f, 0.6f, 1.0f);
    skin->mShine = 20.0f;
    // The order of the two additions fixes the material indices: skin becomes 0 and glow 1. The
    // submesh refers to its material by that number.
    actor->AddMaterial(0, KCore::Pointer<Material>(skin));
    FXMaterial* glow = new FXMaterial("glow");
    glow->SetEffectFile("glow.fx");
    glow->AddFloatParameter("strength", 2.5f);
    glow->AddStringParameter("map", "glow.tga");
    glow->AddBoolParameter("additive", true);
    actor->AddMaterial(0, KCore::Pointer<Material>(glow));

    // The mesh: four vertices, two triangles, four original vertices.
    Mesh* mesh = new Mesh(4, 2, 4);
    const float positions[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const float normals[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const unsigned int originals[4] = {0, 1, 2, 3};
    const void* sources[3] = {positions, normals, originals};
    const unsigned int types[3] = {LAYERTYPE_POSITIONS, LAYERTYPE_NORMALS, LAYERTYPE_ORGVTXNUMBERS};
    const unsigned int sizes[3] = {12, 12, 4};
    // The source is copied into the layer's original data, ResetToOriginalData brings it into the
    // current data, and UpdateBufferedLayer passes it on to the mesh's output arrays. The last
    // constructor argument is true for positions and normals, which keep a separate original copy,
    // and false for the vertex numbers. The copied size must match the sources: 4 x 12 = 48 bytes
    // for the first two, 4 x 4 = 16 for the third.
    for (int l = 0; l < 3; ++l) {
        VertexAttributeLayerAbstractData* data = new VertexAttributeLayerAbstractData(4, types[l], sizes[l], l < 2);
        mesh->AddVertexAttributeLayer(data);
        std::memcpy(data->GetOriginalData(), sources[l], data->CalcTotalDataSizeInBytes(false));
        data->ResetToOriginalData();
        mesh->UpdateBufferedLayer(data);
    }
    const unsigned int indices[6] = {0, 1, 2, 0, 2, 3};
    // Four vertices and six indices from the start of the mesh, material 1 and two bone slots. The
    // slots hold node numbers: slot 0 is the arm (node 1), slot 1 the hand (node 2).
    SubMesh* part = new SubMesh(mesh, 0, 0, 4, 6, 1, 2);
    for (int k = 0; k < 6; ++k) mesh->GetIndices()[k] = indices[k];
    part->SetBone(0, 1);
    part->SetBone(1, 2);
    mesh->AddSubMesh(part);
    // GetMesh hands out a reference to the node's slot, so assigning to it attaches the mesh. From
    // here the counted pointer owns it.
    actor->GetNode(1)->GetMesh(0) = KCore::Pointer<Mesh>(mesh);

    // Skinning: vertices 0 and 3 on the arm, 1 and 2 shared with the hand.
    SkinningInfoVertexAttributeLayer* influences = new SkinningInfoVertexAttributeLayer(4, true);
    // The arguments of AddInfluence are vertex, node, weight and a last value left at 0. The
    // weights of a vertex add up to 1: vertex 1 has 0.5 on the arm, 0.25 on the hand and 0.25 on
    // the hips, and vertex 2 lies wholly on the hand. That makes six influences, which
    // OptimizeMemoryUsage then packs without spare room.
    mesh->AddSharedVertexAttributeLayer(influences);
    influences->AddInfluence(0, 1, 1.0f, 0);
    influences->AddInfluence(1, 1, 0.5f, 0);
    influences->AddInfluence(1, 2, 0.25f, 0);
    influences->AddInfluence(1, 0, 0.25f, 0);
    influences->AddInfluence(2, 2, 1.0f, 0);
    influences->AddInfluence(3, 1, 1.0f, 0);
    influences->OptimizeMemoryUsage();
    Node* arm = actor->GetNode(1);
    if (arm->GetMeshDeformerStack(0).IsNull()) arm->SetMeshDeformerStack(KCore::Pointer<MeshDeformerStack>(new MeshDeformerStack(mesh)), 0);
    SoftSkinDeformer* skinning = gKinema->GetSoftSkinManager()->CreateDeformer(mesh, actor);
    arm->GetMeshDeformerStack(0)->AddDeformer(skinning);
    // Three nodes halved gives room for one bone. This is a reservation, not a limit: the deformer
    // ends up with three bones after it is reinitialised.
    skinning->ReserveBones(actor->GetNumNodes() / 2);

    // A morph target moving two vertices and turning the hand.
    if (actor->GetMorphSetup(0).IsNull()) actor->SetMorphSetup(0, KCore::Pointer<PMorphSetup>(new PMorphSetup()));
    PMorphTargetStandard* blink = new PMorphTargetStandard("mesh_morph_blink");
    blink->SetRangeMin(-1.0f);
    blink->SetRangeMax(2.0f);
    blink->SetPhonemeSets(PMorphTarget::PHONEMESET_M_B_P_X | PMorphTarget::PHONEMESET_R_ER);
    actor->GetMorphSetup(0)->AddMorphTarget(blink);
    blink->ReserveDeformDatas(1);
    // Deltas for two vertices of node 1. Positions are stored as 16-bit fractions of the range
    // from -0.5 to 0.5: 0 stands for -0.5, 65535 for 0.5, and 32767 for just under 0. The entries
    // name the vertices they move, so entry 0 belongs to vertex 1 and entry 1 to vertex 2.
    PMorphTargetStandard::DeformData* deform = new PMorphTargetStandard::DeformData(1, 2);
    deform->mMinValue = -0.5f;
    deform->mMaxValue = 0.5f;
    for (unsigned int k = 0; k < 2; ++k) {
        deform->mDeltas[k].mPosition.x = static_cast<unsigned short>(65535 * k);
        deform->mDeltas[k].mPosition.y = 32767;
        deform->mDeltas[k].mPosition.z = 0;
        deform->mDeltas[k].mNormal.x = deform->mDeltas[k].mNormal.y = deform->mDeltas[k].mNormal.z = 128;
        deform->mDeltas[k].mTangent.x = deform->mDeltas[k].mTangent.y = deform->mDeltas[k].mTangent.z = 127;
        deform->mDeltas[k].mVertexNr = k + 1;
    }
    blink->AddDeformData(deform);
    MeshDeformerStack* stack = arm->GetMeshDeformerStack(0).GetPointer();
    // One morph deformer serves the whole stack, so it is looked up before one is made. It is
    // inserted at position 0 although skinning was added earlier, which puts the morph ahead of
    // the skinning in the stack.
    PMorphMeshDeformer* morph = static_cast<PMorphMeshDeformer*>(stack->FindDeformerByType(DEFORMER_PMORPH, 0));
    if (!morph) {
        morph = new PMorphMeshDeformer(mesh);
        stack->InsertDeformer(0, morph);
    }
    // The pass points at the deform data just added, the last in the list, here number 0.
    // AddDeformData has to come first: with an empty list the subtraction would wrap round to
    // 0xFFFFFFFF, the number a pass has when nothing is set.
    morph->AddDeformPass(PMorphMeshDeformer::DeformPass(blink, blink->GetNumDeformDatas() - 1));
    blink->ReserveTransformations(1);
    // A half turn about z and a small shift for the hand. The scale rotation is left alone on
    // purpose of the read-back, which expects the identity there.
    PMorphTargetStandard::Transformation turn;
    turn.mRotation = Quat(0, 0, 1, 0);
    turn.mPosition = Vec3(0.1f, 0, 0);
    turn.mNodeIndex = 2;
    blink->AddTransformation(turn);

    // Node group and motion sources.
    NodeGroup* group = new NodeGroup("arm_group", 2, false);
    group->SetNode(0, 1);
    group->SetNode(1, 2);
    actor->AddNodeGroup(group);
    // The table has one entry per node. Arm and hand name each other as their source and entry 0
    // is left as allocated, so the read-back covers both written and untouched entries.
    unsigned short* sources16 = actor->AllocateNodeMotionSources();
    sources16[1] = 2;
    sources16[2] = 1;

    // After the last record.
    actor->GetLocalPose(0).SetNumTransforms(actor->GetNumNodes(), true);
    actor->GetLocalPose(1).SetNumTransforms(actor->GetNumNodes(), true);
    for (unsigned int i = 0; i < actor->GetNumNodes(); ++i) {
        Node* node = actor->GetNode(i);
        if (!node->GetMeshDeformerStack(0).IsNull()) node->GetMeshDeformerStack(0)->ReinitializeDeformers(actor);
        if (!node->GetCollisionMeshDeformerStack(0).IsNull())
            node->GetCollisionMeshDeformerStack(0)->ReinitializeDeformers(actor);
    }
    return actor;
}

// Fixes the values that objects have before an importer writes to them. A file that leaves a field
// out ends up with these, so changing a default here changes how such files load.
TEST_F(AnimDataTest, ANewActorAndNodeHaveTheirDefaults) {
    Kinema::Actor actor("Unnamed actor");
    EXPECT_STREQ(actor.GetName(), "Unnamed actor");
    EXPECT_EQ(actor.GetNumNodes(), 0u);
    EXPECT_EQ(actor.GetNumLODLevels(), 1u);
    EXPECT_EQ(actor.GetNumMaterials(0), 0u);
    EXPECT_TRUE(actor.GetMorphSetup(0).IsNull());
    EXPECT_EQ(actor.GetRepositioningNodeIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(actor.GetRepositioningNode(), nullptr);
    EXPECT_EQ(actor.GetRepositioningMask(), 1u);
    EXPECT_EQ(actor.GetRetargetRootOffset(), 0.0f);
    EXPECT_EQ(actor.GetMultiplicationOrder(), Kinema::Actor::ROTATION_SCALE_TRANSLATION);
    EXPECT_EQ(actor.GetNodeMotionSources(), nullptr);
    EXPECT_FALSE(actor.HasMeshes());

    Kinema::Node* node = new Kinema::Node("Long_Head", &actor);
    EXPECT_STREQ(node->GetName(), "Long_Head");
    EXPECT_EQ(node->GetNodeIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(node->GetParentIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(node->GetMotionLODLevelBits(), 0xFFFFFFFFu);
    EXPECT_EQ(node->GetSkeletalLODLevelBits(), 0xFFFFFFFFu);
    EXPECT_EQ(node->GetImportanceFactor(), 1.0f);
    EXPECT_EQ(node->GetFlags(), 1);
    EXPECT_EQ(node->GetNumLODs(), 1u);
    EXPECT_TRUE(node->GetMesh(0).IsNull());
    EXPECT_TRUE(node->GetMeshDeformerStack(0).IsNull());
    // The comparison is exact, so the shortened literal matters: it is slightly smaller in size
    // than the largest float, 3.40282347e+38, which the skeletal motion test expects for its error
    // limit.
    EXPECT_EQ(node->GetOBB().mExtents.x, -3.40282e+38f);
    EXPECT_EQ(node->GetOBB().mCenter, Vec3(0, 0, 0));
    EXPECT_EQ(node->GetOBB().mTransformation(3, 3), 1.0f);
    EXPECT_EQ(node->GetParentNode(), nullptr);
    EXPECT_FALSE(node->HasMesh());
    // The other way of filling an actor: SetNumNodes makes the empty slot and SetNode puts the
    // node in it, where AddNode does both. The actor then owns the node and frees it at the end of
    // the test.
    actor.SetNumNodes(1);
    actor.SetNode(0, node);
    EXPECT_EQ(actor.FindNodeByID(node->GetID()), node);
    // 0 is the identifier of the empty name, so the lookup finds no node for it.
    EXPECT_EQ(actor.FindNodeByID(0), nullptr);

    const Kinema::StandardMaterial standard("plain");
    EXPECT_EQ(standard.mAmbient, KCore::TRGBAColor<float>(0.2f, 0.2f, 0.2f, 1));
    EXPECT_EQ(standard.mDiffuse, KCore::TRGBAColor<float>(1, 0, 0, 1));
    EXPECT_EQ(standard.mSpecular, KCore::TRGBAColor<float>(1, 1, 1, 1));
    EXPECT_EQ(standard.mEmissive, KCore::TRGBAColor<float>(1, 0, 0, 1));
    EXPECT_EQ(standard.mShine, 1.0f);
    EXPECT_EQ(standard.mShineStrength, 1.0f);
    EXPECT_EQ(standard.mOpacity, 1.0f);
    EXPECT_EQ(standard.mIOR, 1.5f);
    EXPECT_TRUE(standard.mDoubleSided);
    EXPECT_FALSE(standard.mWireFrame);
    const Kinema::FXMaterial effect("fx");
    // An effect file or technique that has not been set reads as 0xFFFFFFFF, not as 0, which is
    // the identifier of the empty string.
    EXPECT_EQ(effect.GetEffectFileID(), 0xFFFFFFFFu);
    EXPECT_EQ(effect.GetShaderTechniqueID(), 0xFFFFFFFFu);
    const Kinema::StandardMaterialLayer layer(3, "a.tga", 0.5f);
    EXPECT_EQ(layer.mUTiling, 1.0f);
    EXPECT_EQ(layer.mVTiling, 1.0f);
    EXPECT_EQ(layer.mUOffset, 0.0f);
    EXPECT_EQ(layer.mRotationRadians, 0.0f);
    EXPECT_EQ(layer.mExtra, 0);
    const Kinema::PMorphTargetStandard target("t");
    EXPECT_EQ(target.GetRangeMin(), 0.0f);
    EXPECT_EQ(target.GetRangeMax(), 1.0f);
    EXPECT_EQ(target.GetPhonemeSets(), 0u);
    const Kinema::PMorphTargetStandard::DeformData deform(4, 3);
    EXPECT_EQ(deform.mMinValue, -10.0f);
    EXPECT_EQ(deform.mMaxValue, 10.0f);
    EXPECT_EQ(deform.mNumVerts, 3u);
    // Deltas are stored per moved vertex, so a member added or widened in this struct makes every
    // morph target larger and breaks this line.
    EXPECT_EQ(sizeof(Kinema::PMorphTargetStandard::VertexDelta), 16u);
    const Kinema::PMorphMeshDeformer::DeformPass pass;
    EXPECT_EQ(pass.mMorphTarget, nullptr);
    EXPECT_EQ(pass.mDeformDataNr, 0xFFFFFFFFu);
    EXPECT_FALSE(pass.mLastNearZero);
    // The names come out from the lowest bit up, joined by commas without spaces: 0x801 is 0x001
    // plus 0x800, and 0x5 is 0x1 plus 0x4. No bits give an empty string.
    EXPECT_STREQ(Kinema::PMorphTarget::GetPhonemeSetString(0x801).AsChar(), "NEUTRAL_POSE,R_ER");
    EXPECT_STREQ(Kinema::PMorphTarget::GetPhonemeSetString(0x5).AsChar(), "NEUTRAL_POSE,AA_AO_OW");
    EXPECT_STREQ(Kinema::PMorphTarget::GetPhonemeSetString(0).AsChar(), "");
}

// Reads back what BuildSmallActor put in, part by part, then deletes the actor and expects the
// live count of before. The actor built and deleted first registers names such as \"hips\" and
// \"glow.fx\", which stay allocated in the generator and would otherwise look like leaks.
TEST_F(AnimDataTest, ASmallActorReadsBackFieldByField) {
    delete BuildSmallActor();
    const long before = LiveNow();
    Kinema::Actor* actor = BuildSmallActor();
    for (unsigned short category : {401, 400, 403, 404, 202, 204, 203, 201, 205, 6, 500, 501})
        EXPECT_GE(KCoreCounter::Get().LiveInCategory(category), 1) << category;

    // Skeleton.
    EXPECT_STREQ(actor->GetName(), "coach");
    EXPECT_EQ(actor->GetMultiplicationOrder(), Kinema::Actor::SCALE_ROTATION_TRANSLATION);
    ASSERT_EQ(actor->GetNumNodes(), 3u);
    ASSERT_EQ(actor->GetNumRootNodes(), 1u);
    EXPECT_EQ(actor->GetRootNode(0), 0u);
    const char* names[3] = {"hips", "arm", "hand"};
    for (unsigned int i = 0; i < 3; ++i) {
        const Kinema::Node* node = actor->GetNode(i);
        EXPECT_STREQ(node->GetName(), names[i]);
        EXPECT_EQ(node->GetNodeIndex(), i);
        EXPECT_EQ(node->GetImportanceFactor(), 0.5f + i);
        EXPECT_EQ(actor->GetTransformData().GetOrgTransforms()[i].mPosition.z, float(i + 1));
        EXPECT_EQ(actor->GetTransformData().GetOrgTransforms()[i].mRotation, Quat(0, 0, 0.6f, 0.8f));
        // The original transforms are turned, yet the local pose reads as the identity: sizing a
        // pose does not copy the bind pose into it.
        EXPECT_EQ(actor->GetLocalPose(0)[i].mRotation, Quat());
    }
    EXPECT_EQ(actor->GetTransformData().GetNumTransforms(), 3u);
    EXPECT_EQ(actor->GetNode(2)->GetParentNode(), actor->GetNode(1));
    EXPECT_EQ(actor->GetNode(0)->GetNumChildNodes(), 1u);
    EXPECT_EQ(actor->GetNode(1)->GetChildIndex(0), 2u);
    // A new node has flags of 1. Taking the hand out of the bounds calculation cleared that bit,
    // which leaves 0.
    EXPECT_EQ(actor->GetNode(2)->GetFlags(), 0);
    EXPECT_EQ(actor->GetNode(2)->GetSkeletalLODLevelBits(), 1u);
    ASSERT_EQ(actor->GetNode(2)->GetNumAttributes(), 1u);
    const Kinema::NodeAttribute* attribute = actor->GetNode(2)->GetAttribute(0);
    EXPECT_EQ(attribute->GetType(), 0x07000002u);
    EXPECT_STREQ(attribute->GetTypeString(), "NodeLimitAttribute");
    EXPECT_EQ(static_cast<const Kinema::NodeLimitAttribute*>(attribute)->mRotationMax, Vec3(1, 2, 3));
    EXPECT_EQ(actor->GetLocalPose(1).GetNumTransforms(), 3u);
    EXPECT_EQ(actor->GetLocalPose(2).GetNumTransforms(), 0u);
    ASSERT_EQ(actor->GetNumNodeGroups(), 1);
    EXPECT_STREQ(actor->GetNodeGroup(0)->GetName(), "arm_group");
    EXPECT_FALSE(actor->GetNodeGroup(0)->IsEnabledOnDefault());
    EXPECT_EQ(actor->GetNodeGroup(0)->GetNode(1), 2);
    const unsigned short* sources = actor->AllocateNodeMotionSources();  // the same table
    EXPECT_EQ(sources[0], 0);
    EXPECT_EQ(sources[1], 2);
    EXPECT_EQ(sources[2], 1);

    // Materials.
    ASSERT_EQ(actor->GetNumMaterials(0), 2u);
    const auto* skin = static_cast<Kinema::StandardMaterial*>(actor->GetMaterial(0, 0).GetPointer());
    EXPECT_EQ(skin->GetType(), 1u);
    EXPECT_STREQ(skin->GetTypeString(), "StandardMaterial");
    EXPECT_STREQ(skin->GetName(), "skin");
    ASSERT_EQ(skin->GetNumLayers(), 1u);
    EXPECT_STREQ(skin->GetLayer(0).GetFileName(), "skin_diffuse.tga");
    EXPECT_EQ(skin->GetLayer(0).mMapType, 2u);
    EXPECT_EQ(skin->GetLayer(0).mAmount, 0.75f);
    EXPECT_EQ(skin->GetLayer(0).mUTiling, 2.0f);
    EXPECT_EQ(skin->GetLayer(0).mExtra, 9);
    EXPECT_EQ(skin->mDiffuse, KCore::TRGBAColor<float>(0.9f, 0.7f, 0.6f, 1.0f));
    EXPECT_EQ(skin->mShine, 20.0f);
    const auto* glow = static_cast<Kinema::FXMaterial*>(actor->GetMaterial(0, 1).GetPointer());
    EXPECT_EQ(glow->GetType(), 2u);
    EXPECT_STREQ(Kinema::NameOfID(glow->GetEffectFileID()), "glow.fx");
    ASSERT_EQ(glow->mFloatParams.GetLength(), 1u);
    EXPECT_EQ(glow->mFloatParams[0].mValue, 2.5f);
    EXPECT_STREQ(Kinema::NameOfID(glow->mFloatParams[0].mNameID), "strength");
    EXPECT_STREQ(glow->mStringParams[0].mValue.AsChar(), "glow.tga");
    EXPECT_TRUE(glow->mBoolParams[0].mValue);
    // One reference, the actor's own. The Pointer temporary used to add the material is gone and
    // reading the material through GetMaterial does not leave a count behind.
    EXPECT_EQ(actor->GetMaterial(0, 0).GetRefCount(), 1);

    // Mesh.
    Kinema::Node* arm = actor->GetNode(1);
    EXPECT_TRUE(arm->HasMesh());
    EXPECT_TRUE(actor->HasMeshes());
    Kinema::Mesh* mesh = arm->GetMesh(0).GetPointer();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetNumVertices(), 4u);
    EXPECT_EQ(mesh->GetNumOrgVertices(), 4u);
    EXPECT_EQ(mesh->GetNumIndices(), 6u);
    EXPECT_EQ(mesh->GetIndices()[5], 3u);
    EXPECT_EQ(mesh->GetOutArraySize(), 64u);
    EXPECT_EQ(mesh->GetOutPositions()[2], Vec3(1, 1, 0));
    EXPECT_EQ(mesh->GetOutNormals()[3], Vec3(0, 0, 1));
    ASSERT_EQ(mesh->GetNumVertexAttributeLayers(), 3u);
    EXPECT_EQ(mesh->GetVertexAttributeLayer(0)->GetType(), 0u);
    EXPECT_STREQ(mesh->GetVertexAttributeLayer(0)->GetTypeString(), "VertexAttributeLayerAbstractData");
    EXPECT_STREQ(Kinema::GetVertexLayerTypeName(mesh->GetVertexAttributeLayer(2)->GetType()), "Original Vertex Numbers");
    const float* original = static_cast<const float*>(mesh->FindOriginalVertexData(Kinema::LAYERTYPE_POSITIONS));
    const float* current = static_cast<const float*>(mesh->FindVertexData(Kinema::LAYERTYPE_POSITIONS));
    // Positions keep an original copy apart from the current data, so deforming a mesh does not
    // destroy its rest shape. Index 3 is the x of vertex 1, at three floats per vertex. The vertex
    // numbers were made without such a copy, so both lookups give the same address.
    EXPECT_NE(original, current);
    EXPECT_EQ(original[3], 1.0f);
    EXPECT_EQ(current[3], 1.0f);
    EXPECT_EQ(mesh->FindOriginalVertexData(Kinema::LAYERTYPE_ORGVTXNUMBERS), mesh->FindVertexData(Kinema::LAYERTYPE_ORGVTXNUMBERS));
    EXPECT_EQ(mesh->FindOriginalVertexData(Kinema::LAYERTYPE_TANGENTS), nullptr);
    // The second argument picks among layers of the same type, counted from 0. There is one
    // normals layer, so asking for number 1 finds none.
    EXPECT_EQ(mesh->FindVertexData(Kinema::LAYERTYPE_NORMALS, 1), nullptr);
    ASSERT_EQ(mesh->GetNumSubMeshes(), 1u);
    const Kinema::SubMesh* part = mesh->GetSubMesh(0);
    EXPECT_EQ(part->GetMesh(), mesh);
    EXPECT_EQ(part->GetNumIndices(), 6u);
    EXPECT_EQ(part->GetMaterial(), 1u);
    ASSERT_EQ(part->GetNumBones(), 2u);
    EXPECT_EQ(part->GetBone(1), 2u);

    // Skin influences, packed.
    auto* influences = static_cast<Kinema::SkinningInfoVertexAttributeLayer*>(
        mesh->FindSharedVertexAttributeLayer(Kinema::SHAREDLAYERTYPE_SKINNINGINFO));
    ASSERT_NE(influences, nullptr);
    EXPECT_STREQ(influences->GetTypeString(), "SkinningInfoVertexAttribute");
    EXPECT_EQ(influences->GetNumAttributes(), 4u);
    const unsigned int counts[4] = {1, 3, 1, 1};
    for (unsigned int v = 0; v < 4; ++v) EXPECT_EQ(influences->GetNumInfluences(v), counts[v]) << v;
    EXPECT_EQ(influences->GetInfluence(1, 1).mNodeNr, 2);
    EXPECT_EQ(influences->GetInfluence(1, 1).mWeight, 0.25f);
    // The packed influences lie one vertex after another: vertex 0 takes one and vertex 1 three,
    // so those of vertex 2 start at index 4. The total is 1 + 3 + 1 + 1 = 6, and a capacity of
    // exactly 6 shows that the spare room was dropped.
    EXPECT_EQ(influences->GetArray2D().GetIndexTable()[2].mStartIndex, 4u);
    EXPECT_EQ(influences->GetArray2D().GetData().GetMaxLength(), 6u);

    // Deformers: the morph deformer first, skinning last.
    Kinema::MeshDeformerStack* stack = arm->GetMeshDeformerStack(0).GetPointer();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetMesh(), mesh);
    ASSERT_EQ(stack->GetNumDeformers(), 2u);
    EXPECT_EQ(stack->GetDeformer(0)->GetType(), 2u);
    EXPECT_EQ(stack->GetDeformer(1)->GetType(), 1u);
    EXPECT_EQ(stack->GetDeformer(1)->GetSubType(), 1u);
    // The second argument is again a position among deformers of that type; there is one skinning
    // deformer, so number 1 does not exist.
    EXPECT_EQ(stack->FindDeformerByType(1, 1), nullptr);
    EXPECT_TRUE(stack->GetDeformer(1)->IsEnabled());
    // Reinitialised once the actor was complete: the nodes of the influences by first appearance.
    const auto* skinning = static_cast<Kinema::SoftSkinDeformer*>(stack->GetDeformer(1));
    // Vertex 0 brings in node 1, then vertex 1 brings in nodes 2 and 0, and the other vertices add
    // nothing new, hence 1, 2, 0. This list is separate from the submesh's bones, which hold just
    // nodes 1 and 2.
    ASSERT_EQ(skinning->GetNumBones(), 3u);
    EXPECT_EQ(skinning->GetBone(0).mNodeNr, 1u);
    EXPECT_EQ(skinning->GetBone(1).mNodeNr, 2u);
    EXPECT_EQ(skinning->GetBone(2).mNodeNr, 0u);
    const auto* morph = static_cast<Kinema::PMorphMeshDeformer*>(stack->GetDeformer(0));
    ASSERT_EQ(morph->GetNumDeformPasses(), 1u);
    EXPECT_EQ(morph->GetDeformPass(0).mDeformDataNr, 0u);

    // Morph target.
    ASSERT_FALSE(actor->GetMorphSetup(0).IsNull());
    Kinema::PMorphSetup* setup = actor->GetMorphSetup(0).GetPointer();
    ASSERT_EQ(setup->GetNumMorphTargets(), 1u);
    auto* blink = static_cast<Kinema::PMorphTargetStandard*>(setup->GetMorphTarget(0));
    EXPECT_EQ(morph->GetDeformPass(0).mMorphTarget, blink);
    EXPECT_EQ(setup->FindMorphTargetByNameNoCase("MESH_MORPH_BLINK"), blink);
    EXPECT_EQ(setup->FindMorphTargetByID(Kinema::GenerateID("mesh_morph_blink")), blink);
    EXPECT_EQ(blink->GetType(), 1u);
    EXPECT_EQ(blink->GetRangeMin(), -1.0f);
    EXPECT_EQ(blink->GetRangeMax(), 2.0f);
    EXPECT_STREQ(Kinema::PMorphTarget::GetPhonemeSetString(blink->GetPhonemeSets()).AsChar(), "M_B_P_X,R_ER");
    ASSERT_EQ(blink->GetNumDeformDatas(), 1u);
    const Kinema::PMorphTargetStandard::DeformData* deform = blink->GetDeformData(0);
    EXPECT_EQ(deform->mNodeIndex, 1u);
    EXPECT_EQ(deform->mNumVerts, 2u);
    EXPECT_EQ(deform->mDeltas[1].mPosition.x, 65535);
    EXPECT_EQ(deform->mDeltas[1].mVertexNr, 2u);
    // The top 16-bit value maps to the top of the range: -0.5 + 65535 / 65535 x 1.0 = 0.5.
    EXPECT_FLOAT_EQ(deform->mDeltas[1].mPosition.ToVector3(deform->mMinValue, deform->mMaxValue).x, 0.5f);
    ASSERT_EQ(blink->GetNumTransformations(), 1u);
    EXPECT_EQ(blink->GetTransformation(0).mNodeIndex, 2u);
    EXPECT_EQ(blink->GetTransformation(0).mScaleRotation, Quat());
    // A target influences a node either by deforming its mesh or by transforming it: node 1 has
    // the deform data, node 2 the transformation, and node 0 neither.
    EXPECT_TRUE(blink->Influences(1));
    EXPECT_TRUE(blink->Influences(2));
    EXPECT_FALSE(blink->Influences(0));

    delete actor;
    EXPECT_EQ(LiveNow(), before);
}

// Materials and morph setups are reference counted, so a pointer taken from the actor keeps them
// alive after it is deleted, with the holder's count of 1 left. Both pointers are released before
// the last check, since what they hold would still count as live.
TEST_F(AnimDataTest, SharedObjectsOutliveAnActorThatHoldsNoLastReference) {
    delete BuildSmallActor();
    const long before = LiveNow();
    Kinema::Actor* actor = BuildSmallActor();
    KCore::Pointer<Kinema::Material> kept = actor->GetMaterial(0, 1);
    KCore::Pointer<Kinema::PMorphSetup> setup = actor->GetMorphSetup(0);
    delete actor;
    EXPECT_STREQ(kept->GetName(), "glow");
    EXPECT_EQ(kept.GetRefCount(), 1);
    EXPECT_EQ(setup->GetNumMorphTargets(), 1u);
    kept.Release();
    setup.Release();
    EXPECT_EQ(LiveNow(), before);
}

// ---- Motions built through the importer's calls ------------------------------------------------------

void CheckSkeletalMotion(long before, long (*liveNow)());

TEST_F(AnimDataTest, ASkeletalMotionReadsBack) {
    Kinema::gKinema->GetMotionEventManager()->RegisterEventType("SOUND", 1);
    auto live = []() { return static_cast<long>(KCoreCounter::Get().live.size()); };
    // The first pass runs with -1, which skips the leak comparison, and registers the names the
    // motion uses. The second gets the live count taken just before it and must come back to it.
    // The counting function is passed in because a free function cannot reach the fixture's
    // LiveNow.
    CheckSkeletalMotion(-1, live);
    CheckSkeletalMotion(live(), live);
}

// Builds a motion with one animated and one keyless part, reads it back and deletes it. The
// tracks, interpolators and sub-motions are handed over and freed with the motion, which the live
// count at the end confirms when before is not negative.
void CheckSkeletalMotion(long before, long (*liveNow)()) {
    Kinema::SkeletalMotion* motion = new Kinema::SkeletalMotion("<Unknown>");
    EXPECT_EQ(motion->GetFPS(), 30.0f);
    EXPECT_EQ(motion->GetMaxAcceptableError(), 3.40282347e+38f);
    motion->SetFPS(25.0f);
    motion->SetMaxAcceptableError(0.5f);

    Kinema::SkeletalSubMotion* arm = new Kinema::SkeletalSubMotion("arm");
    arm->SetPosePos(Vec3(0, 0, 2));
    arm->SetPoseRot(Quat(0, 0, 0.6f, 0.8f));
    arm->SetBindPosePos(Vec3(0, 0, 2));
    arm->SetBindPoseRot(Quat(0.7071f, 0, 0, 0.7071f));
    arm->SetMotionLODMaxError(-1.0f);
    Kinema::Vector3KeyTrack* pos = arm->CreatePosTrack();
    // Asking for a track a second time returns the one already there, so its keys are not lost.
    EXPECT_EQ(arm->CreatePosTrack(), pos);
    pos->SetNumKeys(3);
    // The keys are set at 0.5, 1.5 and 2.5 seconds. Init moves them so that the first lies at 0,
    // giving 0, 1 and 2; it therefore has to come after the keys, and before UpdateMaxTime reads
    // the track's length.
    for (unsigned short k = 0; k < 3; ++k) pos->SetKey(k, 0.5f + k, Vec3(float(k), 0, 0));
    pos->SetInterpolator(new Kinema::LinearInterpolator<Vec3, Vec3>());
    pos->Init();
    Kinema::QuaternionKeyTrack* rot = arm->CreateRotTrack();
    rot->SetNumKeys(2);
    rot->SetKey(0, 0.0f, Quat(0, 0, 0, 1));
    rot->SetKey(1, 3.0f, Quat(0, 0.7071f, 0, 0.7071f));
    rot->SetInterpolator(new Kinema::LinearQuaternionInterpolator<KCore::TCompressedQuaternion<float, short>>());
    rot->Init();
    motion->AddSubMotion(arm);
    Kinema::SkeletalSubMotion* still = new Kinema::SkeletalSubMotion("hips");
    still->SetMotionLODMaxError(-1.0f);
    motion->AddSubMotion(still);
    motion->GetEventTable().AddEvent(1.25f, "SOUND", "step");
    // Both updates work on the sub-motions added so far, so they come last. A sub-motion added
    // later would not be in the stored maximum time or error until they are called again.
    motion->UpdateMotionLODMaxError();
    motion->UpdateMaxTime();

    EXPECT_EQ(motion->GetType(), 1u);
    EXPECT_STREQ(motion->GetTypeString(), "SkeletalMotion");
    EXPECT_STREQ(motion->GetName(), "<Unknown>");
    EXPECT_TRUE(motion->GetDoesOverwriteInNonMixMode());
    EXPECT_TRUE(motion->GetSupportsCalcNodeTransform());
    EXPECT_EQ(motion->GetFPS(), 25.0f);
    EXPECT_EQ(motion->GetMaxTime(), 3.0f);  // positions end at 2.0 after Init, rotations at 3.0
    // The error of -1 given to both sub-motions has become 100000, and the motion's own acceptable
    // error has been replaced with the same value, so the 0.5 set earlier does not survive
    // UpdateMotionLODMaxError.
    EXPECT_EQ(motion->GetMaxMotionLODError(), 100000.0f);
    EXPECT_EQ(motion->GetMaxAcceptableError(), 100000.0f);
    ASSERT_EQ(motion->GetNumSubMotions(), 2u);
    EXPECT_STREQ(motion->GetSubMotion(0)->GetName(), "arm");
    EXPECT_EQ(motion->GetSubMotion(0)->GetMotionLODMaxError(), 100000.0f);
    EXPECT_EQ(motion->GetSubMotion(0)->GetPosTrack()->GetKey(0).mTime, 0.0f);
    // Halfway between the keys at 0 and 1 second, whose x values are 0 and 1.
    EXPECT_EQ(motion->GetSubMotion(0)->GetPosTrack()->GetValueAtTime(0.5f), Vec3(0.5f, 0, 0));
    // Halfway through a quarter turn about y, so 45 degrees: y is the sine of 22.5 degrees,
    // 0.3827, and w its cosine, 0.9239. The tolerance allows for the keys being stored in 16 bits.
    const Quat half = motion->GetSubMotion(0)->GetRotTrack()->GetValueAtTime(1.5f);
    EXPECT_NEAR(half.y, 0.3827f, 1e-3f);
    EXPECT_NEAR(half.w, 0.9239f, 1e-3f);
    EXPECT_EQ(arm->GetPoseRot(), Quat(0, 0, 0.6f, 0.8f));
    // The bind rotation is held in 16-bit steps of 1 / 32767. 0.7071 x 32767 is about 23169.5, and
    // the expected 23169 shows that the fraction is cut off, not rounded.
    EXPECT_FLOAT_EQ(arm->GetBindPoseRot().x, static_cast<float>(23169 * 0.000030518509448));
    EXPECT_EQ(still->GetPosTrack(), nullptr);
    EXPECT_EQ(still->GetRotTrack(), nullptr);
    EXPECT_EQ(still->GetPoseRot(), Quat());
    EXPECT_EQ(still->GetBindPosePos(), Vec3());
    ASSERT_EQ(motion->GetEventTable().GetNumEvents(), 1u);
    EXPECT_EQ(motion->GetEventTable().GetEvent(0).mStartTime, 1.25f);
    EXPECT_GE(KCoreCounter::Get().LiveInCategory(303), 3);
    EXPECT_EQ(KCoreCounter::Get().LiveInCategory(306), 2);
    EXPECT_EQ(KCoreCounter::Get().LiveInCategory(305), 2);
    EXPECT_EQ(KCoreCounter::Get().LiveInCategory(16), 2);
    EXPECT_GE(KCoreCounter::Get().LiveInCategory(308), 2);

    // Entries sized but not yet set are null, and a shorter list deletes what it drops.
    motion->SetNumSubMotions(4);
    EXPECT_EQ(motion->GetSubMotion(3), nullptr);
    motion->UpdateMaxTime();
    motion->SetNumSubMotions(1);
    EXPECT_EQ(motion->GetNumSubMotions(), 1u);
    delete motion;
    if (before >= 0) { EXPECT_EQ(liveNow(), before); }
}

void CheckMorphMotion(long before, long (*liveNow)());

TEST_F(AnimDataTest, AMorphMotionReadsBack) {
    auto live = []() { return static_cast<long>(KCoreCounter::Get().live.size()); };
    // Two passes for the same reason as in the skeletal test: the first registers the target
    // names, the second is measured.
    CheckMorphMotion(-1, live);
    CheckMorphMotion(live(), live);
}

// Two sub-motions: one with three keys and no phoneme sets, one with a phoneme set and no keys.
// Between them they cover the empty track as well as the phoneme flag of the motion, which one
// marked part is enough to set.
void CheckMorphMotion(long before, long (*liveNow)()) {
    Kinema::PMorphMotion* motion = new Kinema::PMorphMotion("<Unknown>");
    motion->SetFPS(60.0f);
    const char* targets[2] = {"mesh_morph_blink", "mesh_morph_smile"};
    for (int s = 0; s < 2; ++s) {
        Kinema::PMorphSubMotion* sub = new Kinema::PMorphSubMotion();
        sub->SetID(Kinema::GenerateID(targets[s]));
        sub->SetPoseWeight(0.3f * (s + 1));
        sub->SetPhonemeSets(s == 1 ? 0x4u : 0u);
        Kinema::CompressedFloatKeyTrack& track = sub->GetKeyTrack();
        if (s == 0) {
            // The first key is already at 0, so Init leaves the times as given and the motion ends
            // at 0.4. The values are held as 16-bit numbers over the range 0 to 1, so the 1.0 of
            // the middle key is stored as 65535.
            track.SetNumKeys(3);
            track.SetKey(0, 0.0f, 0.0f);
            track.SetKey(1, 0.1f, 1.0f);
            track.SetKey(2, 0.4f, 0.0f);
            track.SetInterpolator(new Kinema::LinearInterpolator<float, KCore::TCompressedFloat<float, unsigned short>>());
            track.Init();
        }
        motion->AddSubMotion(sub);
    }
    motion->UpdatePhonemeInfluenceStatus();
    motion->UpdateMaxTime();
    EXPECT_EQ(motion->GetType(), 2u);
    EXPECT_STREQ(motion->GetTypeString(), "PMorphMotion");
    EXPECT_FALSE(motion->GetDoesOverwriteInNonMixMode());
    EXPECT_FALSE(motion->GetSupportsCalcNodeTransform());
    EXPECT_TRUE(motion->HasPhonemeInfluence());
    EXPECT_EQ(motion->GetMaxTime(), 0.4f);
    EXPECT_EQ(motion->GetFPS(), 60.0f);
    EXPECT_EQ(motion->FindSubMotionByID(Kinema::GenerateID("mesh_morph_smile")), 1u);
    // A target that is not in the motion gives 0xFFFFFFFF, not 0, which is the valid index of the
    // first part.
    EXPECT_EQ(motion->FindSubMotionByID(Kinema::GenerateID("nobody")), 0xFFFFFFFFu);
    const Kinema::PMorphSubMotion* blink = motion->GetSubMotion(0);
    EXPECT_EQ(blink->GetPoseWeight(), 0.3f);
    EXPECT_EQ(blink->GetKeyTrack().GetKey(1).GetStorageValue().value, 65535);
    // 0.25 lies midway between the keys at 0.1 and 0.4, whose values are 1 and 0, which gives 0.5.
    EXPECT_FLOAT_EQ(blink->GetKeyTrack().GetValueAtTime(0.25f), 0.5f);
    EXPECT_EQ(motion->GetSubMotion(1)->GetKeyTrack().GetNumKeys(), 0);
    // The phoneme status is stored in the motion and not worked out on reading, so it has to be
    // updated again after a sub-motion's sets change. With the one marked part cleared it turns
    // false.
    motion->GetSubMotion(1)->SetPhonemeSets(0);
    motion->UpdatePhonemeInfluenceStatus();
    EXPECT_FALSE(motion->HasPhonemeInfluence());
    EXPECT_GE(KCoreCounter::Get().LiveInCategory(302), 3);
    delete motion;
    if (before >= 0) { EXPECT_EQ(liveNow(), before); }
}

// A handler told when motions go.
class CountingHandler : public Kinema::MotionEventHandler {
public:
    // Called while the object is being deleted, so this counts the call and leaves the pointer
    // alone.
    void OnDeleteMotion(Kinema::Motion*) override { ++mDeleted; }
    void OnDeleteActor(Kinema::Actor*) override { ++mDeletedActors; }
    int mDeleted = 0;
    int mDeletedActors = 0;
};

// Deletions are reported through the handler installed in the event manager, for both kinds of
// motion and for actors. The small actor has no motions of its own, so the motion count stays at 2
// after it goes.
TEST_F(AnimDataTest, DeletingAMotionOrAnActorTellsTheInstalledHandler) {
    CountingHandler handler;
    Kinema::gKinema->GetMotionEventManager()->SetMotionEventHandler(&handler, true);
    delete new Kinema::SkeletalMotion("a");
    delete new Kinema::PMorphMotion("b");
    delete BuildSmallActor();
    EXPECT_EQ(handler.mDeleted, 2);
    EXPECT_EQ(handler.mDeletedActors, 1);
    EXPECT_EQ(Kinema::gKinema->GetMotionEventManager()->GetMotionEventHandler(), &handler);
}

}  // namespace
