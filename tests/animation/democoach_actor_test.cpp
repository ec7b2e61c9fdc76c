// The demo disc's coach: both models with the bones the game names, parents first; the outfit
// level's vertex and weight bounds; the three facial targets and mouth shapes covering every
// phoneme set; symmetric motion-source pairs; refused sizes; the textures.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "animation/library/actor.h"
#include "animation/library/material.h"
#include "animation/library/mesh.h"
#include "animation/library/node.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/vertexlayer.h"
#include "tests/support/kinema_fixture.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_textures.h"
#include "tools/lib/anim/props.h"

namespace {

using Kinema::Actor;

// Builds the coach models, their textures and the exercise equipment, and checks the results
// through the animation library. Outfit makes a single-level model that the calling test owns, and
// Find turns a node's name into the index that GetNode takes. The fixture adds no fields, so each
// test builds what it needs. Tests of geometry shared by the models loop over coach::kModels,
// while the facial and symmetry tests take one model each. The last tests call the option, texture
// and equipment functions directly, with accepted input and with values just outside what is
// allowed.
class DemoCoachTest : public fctest::KinemaTest {
public:
    // A model as the disc's outfits hold it.
    std::unique_ptr<Actor> Outfit(const char* model) {
        coach::Options options;
        options.model = model;
        // One level is asked for, so 0 is the only level index that fits the call below.
        options.levels = 1;
        options.resolution = coach::kOutfitResolution;
        return std::unique_ptr<Actor>(coach::BuildCoachLevel(options, 0));
    }
    // A linear search that gives the first node of that name, or -1 when there is none. The
    // comparison is by exact case, which is why the mesh names are built in lower case.
    static int Find(const Actor& actor, const std::string& name) {
        for (unsigned int i = 0; i < actor.GetNumNodes(); ++i)
            if (name == actor.GetNode(i)->GetName()) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(DemoCoachTest, BothModelsHaveEveryNamedBoneParentsFirst) {
    for (const char* model : coach::kModels) {
        std::unique_ptr<Actor> actor = Outfit(model);
        ASSERT_NE(actor, nullptr) << model;
        const std::string lower = std::string(model) == "Ivrel" ? "ivrel" : "nerya";
        for (const std::string& name :
             {std::string("Long_Hips"), std::string("Long_Waist"), std::string("Long_Head"), std::string("Facial Root"),
              std::string("New_right_eye"), std::string("New_left_eye"), std::string("Long_Palm_R"),
              std::string("Long_Palm_L"), std::string("Long_Bicep_R02"), std::string("Long_Bicep_L02"),
              std::string("armL04"), std::string("armL07"), "mesh_" + lower + "_body", "mesh_" + lower + "_head",
              "mesh_" + lower + "_hair"})
            EXPECT_GE(Find(*actor, name), 0) << model << " " << name;
        // A parent must have a smaller index than its child, so one forward pass over the nodes
        // meets each parent before its children. Roots have kNone instead of a parent index and
        // are left out of the comparison.
        for (unsigned int i = 0; i < actor->GetNumNodes(); ++i) {
            const Kinema::Node* node = actor->GetNode(i);
            if (node->GetParentIndex() != Kinema::Node::kNone) {
                EXPECT_LT(node->GetParentIndex(), i) << node->GetName();
            }
        }
    }
}

TEST_F(DemoCoachTest, TheOutfitLevelHasFiveToFifteenThousandVerticesAndAtMostFourWeights) {
    for (const char* model : coach::kModels) {
        std::unique_ptr<Actor> actor = Outfit(model);
        ASSERT_NE(actor, nullptr);
        unsigned int vertices = 0;
        for (unsigned int i = 0; i < actor->GetNumNodes(); ++i) {
            Kinema::Mesh* mesh = actor->GetNode(i)->GetMesh(0).GetPointer();
            // Plain bones have no mesh. A mesh without a skinning layer still counts towards the
            // vertex total, because its vertices are added before the layer is looked up.
            if (!mesh) continue;
            vertices += mesh->GetNumVertices();
            auto* skin = static_cast<Kinema::SkinningInfoVertexAttributeLayer*>(
                mesh->FindSharedVertexAttributeLayer(Kinema::SHAREDLAYERTYPE_SKINNINGINFO));
            if (!skin) continue;
            // Influences are stored per original vertex, so this loop runs to GetNumOrgVertices,
            // while the total above adds up GetNumVertices.
            for (unsigned int o = 0; o < mesh->GetNumOrgVertices(); ++o) {
                ASSERT_GE(skin->GetNumInfluences(o), 1u);
                ASSERT_LE(skin->GetNumInfluences(o), 4u) << model << " " << actor->GetNode(i)->GetName() << " " << o;
                float sum = 0;
                for (unsigned int k = 0; k < skin->GetNumInfluences(o); ++k) sum += skin->GetInfluence(o, k).mWeight;
                // The weights of a vertex add up to one within 0.0001; a smaller or larger sum
                // would scale the vertex as it is blended.
                ASSERT_NEAR(sum, 1.0f, 1e-4f);
            }
        }
        EXPECT_GE(vertices, 5000u) << model;
        EXPECT_LE(vertices, 15000u) << model;
    }
}

TEST_F(DemoCoachTest, FacialTargetsAndMouthShapesCoverAllTwelvePhonemeSets) {
    std::unique_ptr<Actor> actor = Outfit("Ivrel");
    ASSERT_NE(actor, nullptr);
    Kinema::PMorphSetup* setup = actor->GetMorphSetup(0).GetPointer();
    ASSERT_NE(setup, nullptr);
    // The manual morphs the coach registers, in their order.
    const char* facial[] = {coach::kMorphBlink, coach::kMorphSmile, coach::kMorphWink};
    // The first three targets must be the manual ones, in this order and without phoneme sets. The
    // empty set is also what makes the loop further down pass over them.
    for (unsigned int t = 0; t < 3; ++t) {
        const auto* target = static_cast<const Kinema::PMorphTargetStandard*>(setup->GetMorphTarget(t));
        EXPECT_STREQ(target->GetName(), facial[t]);
        EXPECT_EQ(target->GetPhonemeSets(), 0u);
        EXPECT_EQ(target->GetNumDeformDatas(), 1u) << facial[t];
    }
    // Collects the phoneme sets as bits, one bit a set. Shapes with 0x4 and 0x48, for example,
    // share no bit and together give 0x4c.
    unsigned int sets = 0;
    for (unsigned int t = 0; t < setup->GetNumMorphTargets(); ++t) {
        const auto* target = static_cast<const Kinema::PMorphTargetStandard*>(setup->GetMorphTarget(t));
        if (!target->GetPhonemeSets()) continue;
        // The overlap is tested before the shape's own bits are added; the other way round, each
        // shape would clash with itself.
        EXPECT_EQ(sets & target->GetPhonemeSets(), 0u) << "two shapes share a set: " << target->GetName();
        sets |= target->GetPhonemeSets();
        EXPECT_EQ(target->GetNumDeformDatas(), 1u) << target->GetName();  // every mouth shape moves the face
    }
    // 0xfff is the twelve lowest bits. Equality fails on a missing set and also on a bit above the
    // twelfth.
    EXPECT_EQ(sets, 0xfffu);
}

TEST_F(DemoCoachTest, MotionSourcePairsAreSymmetric) {
    std::unique_ptr<Actor> actor = Outfit("Nerya");
    ASSERT_NE(actor, nullptr);
    const unsigned short* sources = actor->GetNodeMotionSources();
    ASSERT_NE(sources, nullptr);
    unsigned int pairs = 0;
    for (unsigned int i = 0; i < actor->GetNumNodes(); ++i) {
        // sources[i] is the index of the node on the other side, and a node without a counterpart
        // names itself. Following the table twice must lead back to i.
        const unsigned int j = sources[i];
        ASSERT_LT(j, actor->GetNumNodes());
        EXPECT_EQ(sources[j], i) << actor->GetNode(i)->GetName();
        if (j == i) continue;
        // Both members of a pair come through here, so a pair adds two to the count.
        ++pairs;
        std::string mirrored = actor->GetNode(i)->GetName();
        const std::string other = actor->GetNode(j)->GetName();
        // Picks the character after the last underscore, which is the 'L' in "Long_Bicep_L02".
        // Without an underscore, rfind gives npos and adding one wraps to 0, so this is the first
        // character; the prefix test below then leaves it alone.
        char& side = mirrored[mirrored.rfind('_') + 1];  // "Long_Ring1_R", "Long_Bicep_L02"
        if (mirrored.compare(0, 5, "Long_") == 0) side = side == 'R' ? 'L' : side == 'L' ? 'R' : side;
        // The else matters: "New_right_eye" becomes "New_left_eye", and a second independent test
        // would turn it straight back.
        if (mirrored.find("right") != std::string::npos) mirrored.replace(mirrored.find("right"), 5, "left");
        else if (mirrored.find("left") != std::string::npos) mirrored.replace(mirrored.find("left"), 4, "right");
        // These two helpers differ in their number and not in a side letter, so they are swapped
        // by name. Here too the else keeps the second swap from undoing the first.
        if (mirrored == "armL04") mirrored = "armL07";
        else if (mirrored == "armL07") mirrored = "armL04";
        EXPECT_EQ(mirrored, other);
        // A pair mirrors across the body: its bind positions are opposite in x.
        const auto& bind = actor->GetTransformData().GetOrgTransforms();
        // The positions are compared only when both nodes hang from the same parent, so that both
        // x values are measured from the same place. Other pairs are checked by name alone.
        if (actor->GetNode(i)->GetParentIndex() == actor->GetNode(j)->GetParentIndex()) {
            EXPECT_NEAR(bind[i].mPosition.x, -bind[j].mPosition.x, 1e-3f) << actor->GetNode(i)->GetName();
        }
    }
    // The groups add up to 26 pairs, and counting both members makes 52.
    EXPECT_EQ(pairs, 2u * (5 + 15 + 4 + 1 + 1));  // arm and hand, fingers, leg, eyes, arm helpers
}

TEST_F(DemoCoachTest, IvrelIsAnotherBuildOnTheSameSkeleton) {
    std::unique_ptr<Actor> nerya = Outfit("Nerya"), ivrel = Outfit("Ivrel");
    ASSERT_NE(nerya, nullptr);
    ASSERT_NE(ivrel, nullptr);
    ASSERT_EQ(nerya->GetNumNodes(), ivrel->GetNumNodes());
    for (unsigned int i = 0; i < nerya->GetNumNodes(); ++i) {
        const auto& a = nerya->GetTransformData().GetOrgTransforms()[i];
        const auto& b = ivrel->GetTransformData().GetOrgTransforms()[i];
        // Bind positions must be equal exactly, index by index, so the node order has to agree as
        // well as the places.
        EXPECT_EQ(a.mPosition, b.mPosition) << i;
    }
    Kinema::Mesh* neryaHair = nerya->GetNode(Find(*nerya, "mesh_nerya_hair"))->GetMesh(0).GetPointer();
    Kinema::Mesh* ivrelHair = ivrel->GetNode(Find(*ivrel, "mesh_ivrel_hair"))->GetMesh(0).GetPointer();
    EXPECT_GT(ivrelHair->GetNumVertices(), neryaHair->GetNumVertices());  // the tail
    Kinema::Mesh* neryaBody = nerya->GetNode(Find(*nerya, "mesh_nerya_body"))->GetMesh(0).GetPointer();
    Kinema::Mesh* ivrelBody = ivrel->GetNode(Find(*ivrel, "mesh_ivrel_body"))->GetMesh(0).GetPointer();
    // This has to stop the test on a difference, because the loop below reads both position arrays
    // with one index.
    ASSERT_EQ(neryaBody->GetNumVertices(), ivrelBody->GetNumVertices());
    // The torso (the first part) is shaped differently; the arms are the same.
    const auto* a = static_cast<const KCore::TVector3<float>*>(neryaBody->FindVertexData(Kinema::LAYERTYPE_POSITIONS));
    const auto* b = static_cast<const KCore::TVector3<float>*>(ivrelBody->FindVertexData(Kinema::LAYERTYPE_POSITIONS));
    unsigned int wider = 0, narrower = 0;
    for (unsigned int v = 0; v < neryaBody->GetNumVertices(); ++v) {
        // Absolute values make both sides of the body count alike: going from -10 to -10.5 is
        // wider by 0.5. Differences up to 0.2 count as equal. Since both counters must end above
        // zero, a build that is only scaled up or only scaled down does not pass.
        if (std::fabs(b[v].x) > std::fabs(a[v].x) + 0.2f) ++wider;
        if (std::fabs(b[v].x) < std::fabs(a[v].x) - 0.2f) ++narrower;
    }
    EXPECT_GT(wider, 0u);
    EXPECT_GT(narrower, 0u);
}

TEST_F(DemoCoachTest, SizesOutsideTheBoundsAreRefusedWithAMessage) {
    // Each case breaks one limit and keeps the other value valid, so the message can only come
    // from the limit under test. 24 and 101 lie one step outside the range.
    struct Case {
        unsigned int resolution, levels;
        const char* message;
    } cases[] = {{24, 1, "resolution 24 is outside 25 to 100"},
                 {101, 1, "resolution 101 is outside 25 to 100"},
                 {70, 0, "1 or 2 levels"},
                 {70, 3, "1 or 2 levels"}};
    for (const Case& c : cases) {
        coach::Options options;
        options.resolution = c.resolution;
        options.levels = c.levels;
        EXPECT_NE(coach::CheckOptions(options).find(c.message), std::string::npos) << coach::CheckOptions(options);
        // Both builders must refuse what CheckOptions refuses, and they do so by returning null.
        EXPECT_EQ(coach::BuildCoach(options), nullptr);
        EXPECT_EQ(coach::BuildCoachLevel(options, 0), nullptr);
    }
    // The lowest resolution is itself allowed, and an empty string is how CheckOptions reports
    // that nothing is wrong.
    coach::Options fine;
    fine.resolution = coach::kMinResolution;
    EXPECT_EQ(coach::CheckOptions(fine), "");
    coach::TexturePixels pixels;
    std::string error;
    // 4 is a power of two but too small, 512 is one but too large, and 48 is within the range but
    // not a power of two.
    for (unsigned int size : {4u, 48u, 512u}) {
        EXPECT_FALSE(coach::CoachTexture(fine, coach::MATERIAL_SKIN, coach::OUTFIT_GREY, size, pixels, error)) << size;
        EXPECT_NE(error.find("power of two from 8 to 256"), std::string::npos) << error;
    }
}

TEST_F(DemoCoachTest, TexturesTakeTheOutfitColourAndTheAlphaNamesHaveGaps) {
    coach::Options options;
    options.model = "Ivrel";
    EXPECT_EQ(coach::CoachTextureName(options, coach::MATERIAL_LASHES), "ivrel_lash_alpha_01.tga");
    EXPECT_EQ(coach::CoachTextureName(options, coach::MATERIAL_HAIR), "ivrel_hair_alpha_01.tga");
    std::string error;
    for (int c = 0; c < coach::NUM_OUTFIT_COLOURS; ++c) {
        coach::TexturePixels outfit;
        ASSERT_TRUE(coach::CoachTexture(options, coach::MATERIAL_OUTFIT, static_cast<coach::EOutfitColour>(c), 32, outfit,
                                        error));
        ASSERT_EQ(outfit.rgba.size(), 32u * 32u * 4u);
        // A pixel inside a cell, away from seams and stripes, is the outfit's colour.
        const uint8_t* p = &outfit.rgba[(3u * 32u + 1u) * 4u];
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], coach::kOutfitColours[c][k], 12) << coach::kOutfitColourNames[c];
    }
    coach::TexturePixels lashes;
    ASSERT_TRUE(coach::CoachTexture(options, coach::MATERIAL_LASHES, coach::OUTFIT_GREY, 32, lashes, error));
    std::set<uint8_t> alphas;
    // Alpha is the fourth byte of a pixel, hence the start at 3 and the step of 4.
    for (size_t i = 3; i < lashes.rgba.size(); i += 4) alphas.insert(lashes.rgba[i]);
    // Fully clear and fully opaque pixels must both occur; an image with one constant alpha would
    // fail.
    EXPECT_TRUE(alphas.count(0) && alphas.count(255));
}

TEST_F(DemoCoachTest, TheEquipmentHasItsNodesMaterialAndMesh) {
    for (int e = 0; e < props::NUM_EQUIPMENT; ++e) {
        std::unique_ptr<Actor> actor(props::BuildEquipment(static_cast<props::EEquipment>(e)));
        ASSERT_NE(actor, nullptr);
        const std::string name = props::kEquipmentNames[e];
        // The order is fixed: the node with the equipment's name comes first and its mesh node
        // second, which lets the mesh be fetched from node 1 below.
        EXPECT_EQ(Find(*actor, name), 0);
        ASSERT_EQ(Find(*actor, "mesh_" + name), 1);
        ASSERT_EQ(actor->GetNumMaterials(0), 1u);
        EXPECT_STREQ(actor->GetMaterial(0, 0)->GetName(), name.c_str());
        Kinema::Mesh* mesh = actor->GetNode(1)->GetMesh(0).GetPointer();
        ASSERT_NE(mesh, nullptr);
        KCore::TAABB<float> box;
        mesh->CalcAABB(&box, KCore::TMatrix<float>(), 1);
        // The weight is exempt from the floor check. The lowest point of the other pieces must be
        // within 0.01 of z = 0.
        if (name != "weight") {
            EXPECT_NEAR(box.GetMin().z, 0.0f, 0.01f) << name;  // standing on the floor
        }
    }
    // NUM_EQUIPMENT is one past the last valid value and must give null.
    EXPECT_EQ(props::BuildEquipment(props::NUM_EQUIPMENT), nullptr);
}

}  // namespace
