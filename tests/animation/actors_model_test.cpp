// Animated models: the geometry built from an actor (a child scene node per library node, an
// entity per meshed node with a level per actor level, parts over the mesh's arrays in place),
// the generated materials and their shader and blending rules, and the operations that change
// how the geometry is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/material.h"
#include "animation/library/mesh.h"
#include "animation/library/node.h"
#include "animation/library/submesh.h"
#include "animation/library/transformdata.h"
#include "animation/library/vertexlayer.h"
#include "animation/nodequery.h"
#include "render/geometry/geomentity.h"
#include "render/geometry/simple.h"
#include "render/material/mat.h"
#include "render/material/mattechnique.h"
#include "render/material/mattexunit.h"
#include "render/shader/shader.h"
#include "tests/animation/actors_support.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/set_piece.h"

namespace {

using actorstest::ActorsTest;

// The last part names the model's scene node, and the directory is where its textures and material
// files are looked for.
constexpr const char* kPath = "data/actors/coach/coach.xac";

// Adds one model to the shared actor fixture. Tests that need the coach call SetUpCoach first; the
// others build their own actor or use the empty model.
class ModelTest : public ActorsTest {
protected:
    // The coach in memory set up in the model.
    void SetUpCoach() {
        Kinema::Actor* actor = Coach();
        ASSERT_NE(actor, nullptr);
        ASSERT_TRUE(model.bSetUpActor(actor, kPath, Root()));
    }
    // The first pass of the first technique, where the tests read shader, blending and texture
    // units.
    static GEOM_MatPass* Pass(GEOM_Mat* m) { return m->poGetTechnique(0)->poGetPass(0); }

    CAnimatedModel model;
};

TEST_F(ModelTest, EveryNodeGetsAChildNodeAndEveryMeshedNodeAnEntity) {
    SetUpCoach();
    Kinema::Actor* actor = model.poGetActorInstance()->GetActor();
    SceneNode* node = model.poGetSceneNode();
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->szGetName(), "coach.xac");
    EXPECT_EQ(node->poGetParent(), Root());
    // One child for each library node, meshed or not, in the same order. A child's index is
    // therefore also its node's index, which the name check below and the forearm lookup in a
    // later test use.
    ASSERT_EQ(node->iGetNbChildNode(), static_cast<int>(actor->GetNumNodes()));
    EXPECT_EQ(actor->GetRepositioningNodeIndex(), 0xFFFFFFFFu);

    const coach::Options options;
    ASSERT_EQ(model.iGetNbEntities(), 3);
    // Fixes the entity numbers the other tests use: 0 is the body, 1 the head and 2 the hair.
    const std::string meshNodes[3] = {coach::BodyNode(options), coach::HeadNode(options), coach::HairNode(options)};
    for (int e = 0; e < 3; ++e) {
        // Entities and their scene nodes share one index, which counts meshed nodes only and so
        // differs from the child index under the model's node.
        GeomEntity* entity = model.poGetEntity(e);
        SceneNode* child = model.poGetNodeSceneNode(e);
        // In node order: the hair node comes after the head's.
        EXPECT_STREQ(entity->szGetName(), meshNodes[e].c_str());
        EXPECT_STREQ(child->szGetName(), meshNodes[e].c_str());
        EXPECT_EQ(child->iGetNbAttachedObjects(), 1);
        EXPECT_EQ(entity->uiGetNbLODs(), 2u);
    }
    // A node without a mesh: its child node, named after it, and nothing attached.
    for (int c = 0; c < node->iGetNbChildNode(); ++c) {
        SceneNode* child = static_cast<SceneNode*>(node->poGetChildNode(c));
        EXPECT_STREQ(child->szGetName(), actor->GetNode(static_cast<unsigned>(c))->GetName());
        // This is the node without a mesh, not the meshed node that HeadNode names.
        if (std::string(child->szGetName()) == coach::kHead) { EXPECT_EQ(child->iGetNbAttachedObjects(), 0); }
    }
    // Indices outside the range, above or below, give null instead of reading past the list.
    EXPECT_EQ(model.poGetEntity(3), nullptr);
    EXPECT_EQ(model.poGetNodeSceneNode(-1), nullptr);
}

TEST_F(ModelTest, PartsDrawTheMeshArraysInPlaceWithAbsolute16BitIndices) {
    SetUpCoach();
    Kinema::Actor* actor = model.poGetActorInstance()->GetActor();
    const coach::Options options;
    Kinema::Mesh* body = nullptr;
    // The body is looked up by name among the actor's nodes, so the expected arrays come from the
    // library side and not from the entity under test.
    for (unsigned n = 0; n < actor->GetNumNodes(); ++n)
        if (coach::BodyNode(options) == actor->GetNode(n)->GetName()) body = actor->GetNode(n)->GetMesh(0).GetPointer();
    ASSERT_NE(body, nullptr);
    GeomEntity* entity = model.poGetEntity(0);
    // One part for each sub-mesh, in the same order, so the index s below addresses both sides.
    ASSERT_EQ(entity->iGetNbLODInstances(0), static_cast<int>(body->GetNumSubMeshes()));
    for (unsigned s = 0; s < body->GetNumSubMeshes(); ++s) {
        const GEOM_Simple* part = entity->poGetLODInstance(0, static_cast<int>(s))->m_poGeometry;
        const Kinema::SubMesh* sub = body->GetSubMesh(s);
        EXPECT_EQ(part->m_iFlags, 0x20132);
        // The count covers the whole mesh and not just the sub-mesh, because the part's indices
        // count from the first vertex of the mesh.
        EXPECT_EQ(part->m_iNbVertices, static_cast<int>(body->GetNumVertices()));
        // Pointers are compared, not contents: the part reads the library's output array itself,
        // so positions written there need no copy to reach the drawing. A part is therefore valid
        // only as long as its mesh.
        EXPECT_EQ(part->m_pfPoints, reinterpret_cast<float*>(body->GetOutPositions()));
        EXPECT_EQ(part->m_pfNormals, reinterpret_cast<float*>(body->GetOutNormals()));
        EXPECT_EQ(part->m_pfUVs, body->FindVertexData(Kinema::LAYERTYPE_UVCOORDS, 0));
        EXPECT_EQ(part->m_pfUVs2, body->FindVertexData(Kinema::LAYERTYPE_UVCOORDS, 1));
        EXPECT_EQ(part->m_pfTangents, body->FindVertexData(Kinema::LAYERTYPE_TANGENTS, 0));
        EXPECT_TRUE(part->m_bHasTangents);
        ASSERT_EQ(part->m_iNbIndices, static_cast<int>(sub->GetNumIndices()));
        // Samples one index in 97. With a start index of 300, entry 97 of the part must equal
        // entry 397 of the mesh, with no base vertex subtracted.
        for (unsigned j = 0; j < sub->GetNumIndices(); j += 97)
            ASSERT_EQ(part->m_pusIndices[j], body->GetIndices()[sub->GetStartIndex() + j]) << j;
        // Named after the sub-mesh's material.
        const char* material = actor->GetMaterial(0, sub->GetMaterial())->GetName();
        EXPECT_STREQ(part->m_szName, material);
        // The indices are the one array the part does not share: they are narrowed to 16 bits in
        // memory of their own, taken from the main block.
        EXPECT_EQ(MemGetPointerBlock(part->m_pusIndices), actorstest::kMain);
    }
    // The hair mesh has one coordinate set: no second list.
    EXPECT_EQ(model.poGetEntity(2)->poGetLODInstance(0, 0)->m_poGeometry->m_pfUVs2, nullptr);
}

TEST_F(ModelTest, GeneratedMaterialsUseTheShaderAndBlendingTheirLayersAsk) {
    SetUpCoach();
    // The body's skin: one layer, a second coordinate set: "stdmap", opaque, the fixed colours.
    GEOM_Mat* skin = model.poGetEntity(0)->poGetLODInstance(0, 1)->m_poMaterial;
    ASSERT_NE(skin, nullptr);
    GEOM_MatPass* pass = Pass(skin);
    EXPECT_STREQ(pass->m_szShaderName, "stdmap");
    EXPECT_EQ(pass->m_eBlendMode, E3D_BM_COPY);
    EXPECT_TRUE(pass->m_bOpaque);
    // The colours are bytes divided by 255, so 60 becomes about 0.235 and 52 about 0.204.
    EXPECT_FLOAT_EQ(pass->m_oAmbient.r, 60.0f / 255.0f);
    EXPECT_FLOAT_EQ(pass->m_oSpecular.g, 52.0f / 255.0f);
    EXPECT_FLOAT_EQ(pass->m_fShininess, 70.0f);
    EXPECT_TRUE(pass->m_bLighting);
    EXPECT_EQ(pass->m_iCullMode, 0);
    EXPECT_FALSE(skin->poGetTechnique(0)->m_bCastsShadows);
    // The missing texture: the blank 8 x 8 one of the same path, and its message.
    ASSERT_EQ(pass->iGetNbTexUnits(), 1);
    // A missing texture still yields a texture unit, so the pass keeps its layout and can be
    // drawn.
    CTex* texture = pass->poGetTexUnit(0)->m_poTexture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->usWidth(), 8);
    EXPECT_EQ(texture->usHeight(), 8);
    EXPECT_EQ(texture->pucLevel(0)[0], 0xFF);
    EXPECT_NE(trace.find("\t\t Can't find texture data/actors/coach/nerya_skin.tga. Texture unit will be blank.\n"),
              std::string::npos);
    // The material file is looked for first; this message marks the step after which the material
    // is generated.
    EXPECT_NE(trace.find("[data/actors/coach/nerya_skin.mat] is missing."), std::string::npos);
    EXPECT_NE(notices.find("data/actors/coach/nerya_skin.tga: the texture is missing"), std::string::npos);
    // The hair's texture name asks for alpha blending.
    GEOM_MatPass* hair = Pass(model.poGetEntity(2)->poGetLODInstance(0, 0)->m_poMaterial);
    // Blending comes with an alpha test, and the pass stops counting as opaque.
    EXPECT_EQ(hair->m_eBlendMode, E3D_BM_ALPHA);
    EXPECT_FALSE(hair->m_bOpaque);
    EXPECT_EQ(hair->m_iAlphaFunc, E3D_AF_GREATER);
}

// One row of the rule table: a material's name, its layers and whether its mesh has a second
// coordinate set, then the shader, blending and depth writing expected from them.
struct MaterialCase {
    const char* name;
    std::vector<const char*> textures;
    bool secondUVs;
    const char* shader;  // "" for the pass's default
    int blend;
    bool depthWrite;
};

TEST_F(ModelTest, ShaderAndBlendingRules) {
    // The light map needs two layers, a second coordinate set and no alpha name: "lit" has them
    // all, "two_layers_one_set" lacks the coordinates, and "lit_alpha" falls back to "stdmap"
    // because of its second layer. A water name decides the shader by itself. Depth writing goes
    // off just for water with alpha; alpha alone keeps it on.
    const MaterialCase cases[] = {
        {"plain", {"a.tga"}, false, "stdmap", E3D_BM_COPY, true},
        {"lit", {"a.tga", "b.tga"}, true, "lightmap", E3D_BM_COPY, true},
        {"two_layers_one_set", {"a.tga", "b.tga"}, false, "stdmap", E3D_BM_COPY, true},
        {"lit_alpha", {"a.tga", "leaf_ALPHA_b.tga"}, true, "stdmap", E3D_BM_ALPHA, true},
        {"lashes", {"EyeLash.tga"}, false, "stdmap", E3D_BM_ALPHA, true},
        {"door", {"x_wood_inlay.tga"}, false, "stdmap", E3D_BM_ALPHA, true},
        {"RIPPLE_layered_lambert", {"w.tga"}, false, "water", E3D_BM_COPY, true},
        {"pool_RIPPLE_layered_lambert2", {"w_alpha_.tga"}, false, "water", E3D_BM_ALPHA, false},
        {"Lambert170Sea", {"w.tga"}, true, "water", E3D_BM_COPY, true},
        {"walls_layered_lambert", {"w.tga"}, false, "water", E3D_BM_COPY, true},
        {"pool_water_layered", {"w.tga"}, false, "water", E3D_BM_COPY, true},
    };
    for (const MaterialCase& c : cases) {
        Kinema::StandardMaterial material(c.name);
        for (const char* t : c.textures) material.AddLayer(Kinema::StandardMaterialLayer(2, t, 1.0f));
        // The material is generated, since no file of that name was written; the textures are
        // missing too, but the rules go by names and need no pixels.
        GEOM_Mat* generated = model.LoadMaterialKNMtoCorvane(&material, "data/props", c.secondUVs);
        ASSERT_NE(generated, nullptr) << c.name;
        EXPECT_STREQ(generated->szGetName(), c.name);
        GEOM_MatPass* pass = Pass(generated);
        EXPECT_STREQ(pass->m_szShaderName, c.shader) << c.name;
        EXPECT_EQ(pass->m_eBlendMode, c.blend) << c.name;
        EXPECT_EQ(pass->m_bDepthWrite, c.depthWrite) << c.name;
        // Each layer keeps its unit even when the shader is "stdmap": "two_layers_one_set" still
        // has two.
        EXPECT_EQ(pass->iGetNbTexUnits(), static_cast<int>(c.textures.size())) << c.name;
    }
}

TEST_F(ModelTest, AMaterialFileWinsAndMaterialsWithoutLayersAreNotDrawn) {
    Write("data/props/tiled.mat", std::vector<uint8_t>(
        std::begin("[tiled]\nNumTechniques = 1\n[Technique0]\nNumPasses = 1\n[Tech0_Pass0]\nNumTexUnits = 0\n"),
        std::end("[tiled]\nNumTechniques = 1\n[Technique0]\nNumPasses = 1\n[Tech0_Pass0]\nNumTexUnits = 0\n") - 1));
    Kinema::StandardMaterial tiled("tiled");
    // The file declares no texture units while this layer would produce one, so a count of zero
    // shows which source was used.
    tiled.AddLayer(Kinema::StandardMaterialLayer(2, "ignored.tga", 1.0f));
    GEOM_Mat* fromFile = model.LoadMaterialKNMtoCorvane(&tiled, "data/props", false);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(Pass(fromFile)->iGetNbTexUnits(), 0);
    EXPECT_EQ(trace.find("Generating material"), std::string::npos);

    Kinema::StandardMaterial bare("bare");
    // Without a layer the result is null, and the caller has to accept a part without a material.
    EXPECT_EQ(model.LoadMaterialKNMtoCorvane(&bare, "data/props", false), nullptr);
    EXPECT_NE(trace.find("Loaded file has no material information and it won't be rendered.\n"), std::string::npos);
    // An effect material has no texture layers.
    Kinema::FXMaterial effect("effect");
    EXPECT_EQ(model.LoadMaterialKNMtoCorvane(&effect, "data/props", false), nullptr);
}

TEST_F(ModelTest, SetMaterialChoosesEntitiesAndLevels) {
    SetUpCoach();
    GEOM_Mat* marker = GEOM_MatMgr::poCreateMaterial("marker", "data/props", false);
    ASSERT_NE(marker, nullptr);
    // True when all parts of the entity at that level carry the marker. The final count check
    // keeps a level without parts from passing.
    auto Has = [&](int e, unsigned lod) {
        GeomEntity* entity = model.poGetEntity(e);
        for (int i = 0; i < entity->iGetNbLODInstances(lod); ++i)
            if (entity->poGetLODInstance(lod, i)->m_poMaterial != marker) return false;
        return entity->iGetNbLODInstances(lod) > 0;
    };
    // The arguments are material, level, entity. Level -1 means the current level, here 0, so
    // level 1 of the hair stays as it was.
    model.SetMaterial(marker, -1, 2);
    EXPECT_FALSE(Has(0, 0));
    EXPECT_FALSE(Has(1, 0));
    EXPECT_TRUE(Has(2, 0));
    EXPECT_FALSE(Has(2, 1));

    // Entity -1 means all entities, here at level 1 only.
    model.SetMaterial(marker, 1, -1);
    for (int e = 0; e < 3; ++e) EXPECT_TRUE(Has(e, 1)) << e;
    EXPECT_FALSE(Has(0, 0));
    // Giving a material to level 1 does not switch to it: the model and the actor instance stay at
    // level 0, and the entity still hands out its level 0 parts.
    EXPECT_EQ(model.uiGetLODLevel(), 0u);
    EXPECT_EQ(model.poGetActorInstance()->GetLODLevel(), 0u);
    EXPECT_EQ(model.poGetEntity(0)->poGetGeomSimpleInstance(0), model.poGetEntity(0)->poGetLODInstance(0, 0));

    // A level past the actor's: the current level.
    model.SetMaterial(marker, 5, 0);
    EXPECT_TRUE(Has(0, 0));
    // A bad entity index: a message, nothing changed.
    model.SetMaterial(static_cast<GEOM_Mat*>(nullptr), -1, 3);
    EXPECT_TRUE(Has(0, 0));
    EXPECT_NE(notices.find("CAnimatedModel::SetMaterial: no entity 3 (the model has 3)"), std::string::npos);
    // A material file that does not load: the warning, nothing changed.
    model.SetMaterial("nothing", "data/props", -1, -1);
    EXPECT_NE(trace.find("SetMaterial: Could not load nothing\\data/props\n"), std::string::npos);
    EXPECT_TRUE(Has(2, 1));
}

TEST_F(ModelTest, ShaderParametersRenderGroupsAndReset) {
    SetUpCoach();
    // Only the fourth component differs from 1, so reading it back also shows that the components
    // keep their order.
    model.SetShaderParameter(SHADER_PARAM_CUSTOM2, MTH_CPoint4(1.0f, 1.0f, 1.0f, 0.5f));
    model.SetRenderGroup(7);
    for (int e = 0; e < 3; ++e) {
        GeomEntity* entity = model.poGetEntity(e);
        // The custom group is a flag plus a number, and both have to reach each entity.
        EXPECT_TRUE(entity->bHasCustomRenderGroup());
        EXPECT_EQ(entity->iGetCustomRenderGroup(), 7);
        EXPECT_FLOAT_EQ(entity->poGetGeomSimpleInstance(0)->oGetShaderParameter(SHADER_PARAM_CUSTOM2).w, 0.5f);
    }
    // Drops the actor instance, the entities and the node list together, so the lookups answer
    // null or zero as on an unused model.
    model.Reset();
    EXPECT_EQ(model.poGetActorInstance(), nullptr);
    EXPECT_EQ(model.iGetNbEntities(), 0);
    EXPECT_EQ(model.poGetNodeSceneNode(0), nullptr);
}

// The scene node of a library node carries the node's world matrix as the renderer reads it: the
// same axes and translation (a transposed matrix loses the translation and turns the other way).
TEST_F(ModelTest, SceneNodesSitAtTheNodesWorldMatrices) {
    SetUpCoach();
    Kinema::ActorInstance* instance = model.poGetActorInstance();
    Kinema::Actor* actor = instance->GetActor();
    const coach::Options options;
    // Compares the 16 elements of the named node's world matrix with those of its scene node, in
    // the same storage order.
    auto Expect = [&](const std::string& name, SceneNode* child, const char* when) {
        const int n = iFindNode(actor, name.c_str());
        ASSERT_GE(n, 0) << name;
        // Derived matrices are brought up to date here, so this has to run before they are read.
        graph.I_UpdateSceneGraph();
        const KCore::TMatrix<float>& world = instance->GetTransformData().GetWorldMatrices()[n];
        const MTH_CMat4x4& derived = child->oGetDerivedMatrix();
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(derived.m[i], world.m[i], 1e-3f) << name << " " << when << " " << i;
    };
    // Every node at the set-up: the right forearm hangs turned in the A-pose, away from the origin.
    const int forearm = iFindNode(actor, coach::kForearmR);
    ASSERT_GE(forearm, 0);
    // A clearly non-zero element off the diagonal makes the comparison count: for an unrotated
    // node, a transposed rotation would look the same.
    EXPECT_GT(std::fabs(instance->GetTransformData().GetWorldMatrices()[forearm].m[2]), 0.1f);
    Expect(coach::kForearmR, static_cast<SceneNode*>(model.poGetSceneNode()->poGetChildNode(forearm)), "set up");
    // Meshed nodes at every update: the hair follows the head when the actor turns and moves.
    instance->SetLocalRot(KCore::TQuaternion<float>(0.0f, 0.0f, 0.3826834f, 0.9238795f));
    instance->SetLocalPos(KCore::TVector3<float>(30.0f, -20.0f, 5.0f));
    // The new position and rotation reach the world matrices and scene nodes through this update;
    // setting them on the instance is not enough.
    model.Update(1.0f / 60.0f);
    Expect(coach::HairNode(options), model.poGetNodeSceneNode(2), "updated");
    const MTH_CMat4x4& hair = model.poGetNodeSceneNode(2)->oGetDerivedMatrix();
    // Elements 12 to 14 hold the translation. The move adds only 5 to the height, so a value above
    // 150 has to come from the head's own place.
    EXPECT_GT(hair.m[14], 150.0f);  // up at the head, not at the feet
}

// A mesh on the root node is drawn at the root's bind place, loaded from a file as in memory.
TEST_F(ModelTest, AMeshOnTheRootIsDrawnAtTheRootsPlace) {
    setpiece::Mesh mesh;
    // One triangle with corners (0,0,0), (10,0,0) and (0,0,10). It lies in the plane y = 0, which
    // fits normals along -y.
    mesh.points = {0, 0, 0, 10, 0, 0, 0, 0, 10};
    mesh.normals = {0, -1, 0, 0, -1, 0, 0, -1, 0};
    mesh.uvs = {0, 0, 1, 0, 0, 1};
    mesh.indices = {0, 1, 2};
    // Three different non-zero values, so a lost or swapped axis shows in the checks.
    const float at[3] = {-150, 40, 25};
    Kinema::Actor* actor = setpiece::BuildSetPiece("piece", "piece", mesh, at);
    ASSERT_NE(actor, nullptr);
    // The piece is built with its mesh on node 1. The root takes that mesh before node 1 gives it
    // up; the other way round there would be nothing left to copy.
    actor->GetNode(0)->GetMesh(0) = actor->GetNode(1)->GetMesh(0);
    actor->GetNode(1)->GetMesh(0) = KCore::Pointer<Kinema::Mesh>();
    // The file is written from the same actor, so the memory path and the file path must give the
    // same place.
    Write("data/actors/piece.xac", animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE).bytes);
    ASSERT_TRUE(model.bSetUpActor(actor, "piece.xac", Root()));
    const int h = CActorMgr::iLoadActor("data/actors/piece.xac", nullptr, false);
    ASSERT_GE(h, 0) << notices;
    CActorMgr::Update(1.0f / 60.0f);
    // The same checks run on the model set up directly and on the one the manager loaded from the
    // file.
    for (CAnimatedModel* m : {&model, CActorMgr::poGetActorModel(h)}) {
        ASSERT_NE(m->poGetEntity(0), nullptr);
        graph.I_UpdateSceneGraph();
        const MTH_CMat4x4& place = m->poGetNodeSceneNode(0)->oGetDerivedMatrix();
        EXPECT_NEAR(place.m[12], at[0], 1e-4f);
        EXPECT_NEAR(place.m[13], at[1], 1e-4f);
        EXPECT_NEAR(place.m[14], at[2], 1e-4f);
    }
}

TEST_F(ModelTest, MeshesBeyond16BitIndicesAreRefused) {
    Kinema::Actor* actor = Coach();
    ASSERT_NE(actor, nullptr);
    Kinema::Node* hips = actor->GetNode(0);
    ASSERT_STREQ(hips->GetName(), coach::kHips);
    // 65536 vertices are one more than the 65535 a part accepts. The root had no mesh before, so
    // this also adds an entity.
    hips->GetMesh(0) = KCore::Pointer<Kinema::Mesh>(new Kinema::Mesh(65536, 1, 65536));
    ASSERT_TRUE(model.bSetUpActor(actor, kPath, Root()));
    // Three meshed nodes plus the root give four. The root is node 0 and entities follow node
    // order, so the new one takes index 0 and the others move up by one.
    ASSERT_EQ(model.iGetNbEntities(), 4);
    GeomEntity* entity = model.poGetEntity(0);
    EXPECT_STREQ(entity->szGetName(), coach::kHips);
    // The refused mesh keeps its entity, with no parts at this level, so the numbering still
    // matches the meshed nodes.
    EXPECT_EQ(entity->iGetNbLODInstances(0), 0);
    EXPECT_NE(notices.find("the mesh of node Long_Hips has 65536 vertices at level 0, more than 65535: not drawn"),
              std::string::npos)
        << notices;
}

TEST_F(ModelTest, NoActorOrNoParentLeavesTheModelEmpty) {
    // A null actor is turned down before anything is created, so the same model can go on to the
    // failing load below.
    EXPECT_FALSE(model.bSetUpActor(nullptr, kPath, Root()));
    EXPECT_EQ(model.poGetActorInstance(), nullptr);
    // The missing file is tried on the disk first and then in the other sources; after both fail,
    // the result is false and the model stays empty.
    EXPECT_FALSE(model.bLoadActorFromDVD("data/actors/none.xac", Root()));
    EXPECT_NE(trace.find("CAnimatedModel: direct Disk File not found, loading from disknodes or pakfiles...\n"),
              std::string::npos);
    EXPECT_NE(notices.find("data/actors/none.xac: the actor cannot be loaded"), std::string::npos);
    EXPECT_EQ(model.iGetNbEntities(), 0);
}

// Needs no fixture, as the two functions look only at the text they are given.
TEST(Patterns, AlphaAndWaterNamesIgnoreCaseAnywhere) {
    EXPECT_TRUE(bTextureHasAlpha("data/x/Tree_ALPHA_01.tga"));
    EXPECT_TRUE(bTextureHasAlpha("oak_Wood_Inlay"));
    EXPECT_TRUE(bTextureHasAlpha("EYELASHES"));
    // The bare word is not enough: in the matching name above it stands between underscores.
    EXPECT_FALSE(bTextureHasAlpha("alpha.tga"));
    EXPECT_FALSE(bTextureHasAlpha(nullptr));
    EXPECT_TRUE(bIsWaterMaterial("RIPPLE_layered_lambert"));
    EXPECT_TRUE(bIsWaterMaterial("xxripple_LAYERED_lamberT"));
    EXPECT_TRUE(bIsWaterMaterial("lambert170S"));
    // The ripple pattern needs "lambert" after "layered"; the name stops before it and matches no
    // other water pattern.
    EXPECT_FALSE(bIsWaterMaterial("ripple_layered"));
}

}  // namespace
