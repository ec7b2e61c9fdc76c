// Skinning: the influence table (rows, packing), the deformer's bone table, linear-blend results
// worked out by hand, the checks of Reinitialize on damaged meshes, and the posed coach against
// an independent reference.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "animation/core/kmath.h"
#include "animation/core/log.h"
#include "animation/core/system.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/kinema.h"
#include "animation/library/mesh.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/node.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/softskin.h"
#include "animation/library/softskin_rows.h"
#include "animation/library/transformdata.h"
#include "animation/library/vertexlayer.h"
#include "tests/support/kinema_fixture.h"
#include "tests/support/maths_ref.h"
#include "tools/lib/anim/coach.h"

namespace skinning_test {

namespace {

using Kinema::Actor;
using Kinema::ActorInstance;
using Kinema::Mesh;
using Kinema::SkinningInfoVertexAttributeLayer;
using Kinema::SoftSkinDeformer;
using Kinema::VertexAttributeLayerAbstractData;
using fctest::AddNode;
typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;
typedef KCore::TMatrix<float> Matrix;

// One entry for SkinnedMesh: `org` is the influence row, which vertices reach through their
// original number, so vertices with the same number share it. There is no bone number, since
// Reinitialize works that out.
struct Influence {
    unsigned int org;
    unsigned short node;
    float weight;
};

// A mesh of the given positions and normals (current data) with original numbers `orgs` (none
// when empty), `rows` influence rows filled from `influences`, packed.
Mesh* SkinnedMesh(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                  const std::vector<unsigned int>& orgs, unsigned int rows, const std::vector<Influence>& influences) {
    const unsigned int n = static_cast<unsigned int>(positions.size());
    // The mesh has no triangles, as skinning reads only vertices and influences. Its number of
    // original vertices is the number of influence rows.
    Mesh* mesh = new Mesh(n, 0, rows);
    auto* pos = new VertexAttributeLayerAbstractData(n, Kinema::LAYERTYPE_POSITIONS, 12, true);
    // Vec3 is three floats, so n * 12 bytes cover the array. The input goes into the original data
    // and the reset copies it to the current data, leaving both alike for tests that check neither
    // is changed.
    std::memcpy(pos->GetOriginalData(), positions.data(), n * 12);
    pos->ResetToOriginalData();
    mesh->AddVertexAttributeLayer(pos);
    auto* nrm = new VertexAttributeLayerAbstractData(n, Kinema::LAYERTYPE_NORMALS, 12, true);
    std::memcpy(nrm->GetOriginalData(), normals.data(), n * 12);
    nrm->ResetToOriginalData();
    mesh->AddVertexAttributeLayer(nrm);
    // Leaving the layer out altogether, instead of adding an empty one, is what brings the
    // deformer to its fallback of using the vertex's own number.
    if (!orgs.empty()) {
        auto* org = new VertexAttributeLayerAbstractData(n, Kinema::LAYERTYPE_ORGVTXNUMBERS, 4, false);
        std::memcpy(org->GetData(), orgs.data(), n * 4);
        mesh->AddVertexAttributeLayer(org);
    }
    auto* skin = new SkinningInfoVertexAttributeLayer(rows, true);
    mesh->AddSharedVertexAttributeLayer(skin);
    // The bone number is a placeholder of 0. Entries may come in any row order, since each names
    // its row.
    for (const Influence& i : influences) skin->AddInfluence(i.org, i.node, i.weight, 0);
    skin->OptimizeMemoryUsage();
    return mesh;
}

// A tolerance of 0 demands equal values, which the tests use for vertices that must be copied and
// not computed.
void ExpectNear(const Vec3& a, const Vec3& b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// A quaternion holds the half angle, hence 360 and not 180: for 90 degrees h is pi / 4, and z and
// w are both about 0.7071.
Quat AboutZ(float degrees) {
    const float h = degrees * KCore::Math::pi / 360.0f;
    return Quat(0, 0, std::sin(h), std::cos(h));
}

// Nodes of the small actor: the mesh's node at the origin, a two-bone limb along X and a node no
// influence names.
enum { MESHNODE, UPPER, LOWER, UNUSED, NUM_NODES };

// Fixture that drives one deformer directly, without a stack: a test calls Skin once its mesh is
// built, writes world matrices through World, calls Update and reads OutPos and OutNormal.
class SkinningTest : public fctest::KinemaTest {
protected:
    void SetUp() override {
        // The base goes first, so that what it sets up is in place before the actor is made.
        fctest::KinemaTest::SetUp();
        mActor.reset(new Actor("limb"));
        AddNode(mActor.get(), "mesh", -1, Vec3(0, 0, 0));
        AddNode(mActor.get(), "upper", -1, Vec3(0, 0, 0));
        // The joint of the limb lies at (1, 0, 0), so a turn of the lower bone leaves that point
        // where it is.
        AddNode(mActor.get(), "lower", UPPER, Vec3(1, 0, 0));
        AddNode(mActor.get(), "unused", -1, Vec3(0, 5, 0));
    }
    void TearDown() override {
        // Users go before what they use. Ending an instance can still skin pending vertices into
        // the mesh, so the mesh and the actor have to outlive both the deformer and the instance,
        // and the base is taken down last.
        mDeformer.reset();
        mInstance.reset();
        mMesh.reset();
        mActor.reset();
        fctest::KinemaTest::TearDown();
    }
    // Puts the mesh on the mesh node's level 0 with a reinitialised skinning deformer and makes the
    // instance (bind pose, world matrices at bind).
    void Skin(Mesh* mesh) {
        // The fixture owns the mesh. It is not stored in a node's slot; the deformer holds it, and
        // Update passes the mesh node along separately.
        mMesh.reset(mesh);
        mDeformer.reset(new SoftSkinDeformer(mesh, mActor.get()));
        // Builds the bone table and checks the mesh. Without this call an update would write
        // nothing.
        mDeformer->Reinitialize(mActor.get());
        mInstance.reset(new ActorInstance(mActor.get(), Kinema::TransformData::CLONE_ALL));
    }
    // Gives the matrix itself, so tests can write to it. Such writes last, because Update runs
    // only the deformer and does not rebuild world matrices from the local ones.
    Matrix& World(unsigned int node) { return mInstance->GetTransformData().GetWorldMatrices()[node]; }
    void Update() { mDeformer->Update(mInstance.get(), mActor->GetNode(MESHNODE), 0.0f); }
    Vec3 OutPos(unsigned int v) const { return mMesh->GetOutPositions()[v]; }
    Vec3 OutNormal(unsigned int v) const { return mMesh->GetOutNormals()[v]; }

    std::unique_ptr<Actor> mActor;
    std::unique_ptr<Mesh> mMesh;
    std::unique_ptr<SoftSkinDeformer> mDeformer;
    std::unique_ptr<ActorInstance> mInstance;
};

// ---- The AVX loop --------------------------------------------------------------------------------

// The AVX loop against the four-float one on a table of awkward vertices (one case each, then
// pseudo-random ones), with and without normals: the same bytes in every output.
TEST(SkinRowsTest, TheAvxLoopGivesTheBitsOfTheFourFloatLoop) {
    using Kinema::SkinInfluence;
    // Comparisons below are made on bytes, so NaN results can be matched too, which == could never
    // do.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Bones 0..3 on nodes 10..13, bone 4 (node 14) of huge entries; node 20 is found by the
    // callback, every other node is beyond the actor.
    std::vector<SoftSkinDeformer::BoneInfo> bones(5);
    // Bones 0 to 3 have moderate, all different entries, so mixing up two elements or two bones
    // changes the result. Bone 4 has entries of plus or minus 3e38, close to the largest float, so
    // sums and products with it overflow.
    for (unsigned int b = 0; b < bones.size(); ++b) {
        bones[b].mNodeNr = 10 + b;
        for (int k = 0; k < 16; ++k)
            bones[b].mMatrix.m[k] = b == 4 ? 3.0e38f * (k % 3 == 0 ? -1.0f : 1.0f)
                                           : (static_cast<float>(b) + 1.0f) * 0.37f * (static_cast<float>(k) - 7.5f) +
                                                 0.1f * static_cast<float>(k % 5);
    }
    Matrix other;
    // Runs from 1/3 to 1/18, unlike any bone's matrix, so a result from the callback can be told
    // from one that used the table.
    for (int k = 0; k < 16; ++k) other.m[k] = 1.0f / (static_cast<float>(k) + 3.0f);
    struct Other {
        // Called for an influence whose bone entry does not match its node. A null return means
        // that the influence is left out.
        static const float* Of(void* context, const SkinInfluence& e) {
            return e.mNodeNr == 20 ? static_cast<const Matrix*>(context)->m : nullptr;
        }
    };
    // One vertex and the influences of its row.
    struct Case {
        const char* what;
        Vec3 pos, nrm;
        std::vector<SkinInfluence> influences;  // (weight, bone, node)
    };
    // The position in this list matters: the checks at the end refer to cases 5, 9, 11 and 13 by
    // number, so a new case belongs at the end or those numbers must move. In an influence the
    // bone only counts if its entry names the same node: {0.5, 1, 20} points at bone 1, which is
    // node 11, and is therefore found by node 20 instead.
    const std::vector<Case> cases = {
        {"one bone", {1, 2, 3}, {0, 0, 1}, {{1.0f, 0, 10}}},
        {"four summing to one", {-4.5f, 0.25f, 7}, {0.6f, 0.8f, 0}, {{0.1f, 0, 10}, {0.2f, 1, 11}, {0.3f, 2, 12}, {0.4f, 3, 13}}},
        {"weights summing past one", {0.3f, -0.7f, 1.1f}, {1, 0, 0}, {{0.75f, 0, 10}, {0.5f, 2, 12}, {-0.3f, 3, 13}}},
        {"zero and negative weights", {5, 5, 5}, {0, 1, 0}, {{0.0f, 1, 11}, {-1.0f, 0, 10}}},
        {"nine influences", {1e-3f, 2e3f, -3}, {0.5f, 0.5f, 0.5f},
         {{0.1f, 0, 10}, {0.1f, 1, 11}, {0.1f, 2, 12}, {0.1f, 3, 13}, {0.2f, 0, 10}, {0.05f, 1, 11}, {0.05f, 2, 12},
          {0.15f, 3, 13}, {0.15f, 0, 10}}},
        {"no influence", {9, 8, 7}, {0, 0, -1}, {}},
        {"found by its node", {2, -2, 2}, {1, 1, 0}, {{0.5f, 1, 20}, {0.5f, 0, 10}}},
        {"bone number beyond the table", {2, -2, 2}, {1, 1, 0}, {{0.5f, 40, 20}, {0.25f, 2, 12}}},
        {"first one left out", {3, 1, 4}, {1, 5, 9}, {{0.9f, 0, 21}, {0.6f, 3, 13}}},
        {"every one left out", {3, 1, 4}, {1, 5, 9}, {{0.9f, 0, 21}, {0.1f, 7, 30}}},
        {"huge position", {3.0e38f, -3.0e38f, 1}, {1, 0, 0}, {{1.5f, 0, 10}, {0.5f, 1, 11}}},
        {"huge matrix", {1, 2, 3}, {0, 0, 1}, {{10.0f, 4, 14}, {0.5f, 0, 10}}},
        {"infinite normal", {1, 2, 3}, {inf, 0, 1}, {{0.5f, 2, 12}, {0.5f, 3, 13}}},
        {"NaN position", {nan, 1, 2}, {0, 1, 0}, {{0.5f, 0, 10}, {0.5f, 1, 11}}},
        {"NaN weight", {1, 1, 1}, {0, 1, 0}, {{0.5f, 0, 10}, {nan, 1, 11}}},
        {"subnormal weight", {1, 1, 1}, {0, 1, 0}, {{1e-40f, 0, 10}, {1e-39f, 3, 13}}},
    };
    // The cases are flattened into the arrays a job takes: positions and normals per vertex, one
    // array of influences, and a row per vertex giving start and count.
    std::vector<Vec3> pos, nrm;
    std::vector<SkinInfluence> elements;
    std::vector<KCore::Array2D<SkinInfluence>::TableEntry> rows;
    std::vector<std::string> what;
    const auto add = [&](const std::string& name, const Vec3& p, const Vec3& n, const std::vector<SkinInfluence>& in) {
        // The start is read before the elements are appended. The first three cases, with 1, 4 and
        // 3 influences, give starts 0, 1 and 5; a case without influences gets a count of 0.
        rows.push_back({static_cast<unsigned int>(elements.size()), static_cast<unsigned int>(in.size())});
        elements.insert(elements.end(), in.begin(), in.end());
        pos.push_back(p);
        nrm.push_back(n);
        what.push_back(name);
    };
    for (const Case& c : cases) add(c.what, c.pos, c.nrm, c.influences);
    // A fixed seed gives the same sequence of numbers on every run, so a failing vertex can be
    // found again.
    unsigned int seed = 12345;
    const auto next = [&seed](float lo, float hi) {
        // Unsigned overflow wraps, which this generator depends on. Dropping the low 8 bits leaves
        // 24, which a float holds exactly, and dividing by 2^24 gives a fraction from 0 up to but
        // not including 1.
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int v = 0; v < 64; ++v) {
        std::vector<SkinInfluence> in;
        // Truncating a value between 0 and 4.99 gives 0 to 4, so each random vertex has one to
        // five influences.
        for (int i = 0, count = 1 + static_cast<int>(next(0, 4.99f)); i < count; ++i) {
            // Truncates to bone 0 to 3, leaving out the huge bone 4, and the node is 10 more to
            // match the bone's entry. Weights may be negative and their sum is not 1.
            const unsigned short b = static_cast<unsigned short>(next(0, 3.99f));
            in.push_back({next(-0.5f, 1.5f), b, static_cast<unsigned short>(10 + b)});
        }
        add("random", {next(-100, 100), next(-100, 100), next(-100, 100)}, {next(-1, 1), next(-1, 1), next(-1, 1)}, in);
    }
    // A row running past the element array, and vertices whose original number is beyond the rows
    // or that stand for another vertex's row.
    rows.back().mNumElements += 3;
    const unsigned int numRows = static_cast<unsigned int>(rows.size());
    std::vector<unsigned int> orgs(numRows);
    // At first each vertex stands for its own row. The 16 cases and 64 random vertices give 80
    // rows.
    for (unsigned int v = 0; v < numRows; ++v) orgs[v] = v;
    // With 80 rows, the numbers 80 and 180 have no row, the first of them just past the end, while
    // 1 and 3 reuse the rows of existing cases. That makes 84 vertices for 80 rows.
    for (const unsigned int o : {numRows, numRows + 100, 1u, 3u}) {
        orgs.push_back(o);
        pos.push_back({7, -7, 0.5f});
        nrm.push_back({0, 0, 1});
        what.push_back("original number " + std::to_string(o));
    }
    const unsigned int n = static_cast<unsigned int>(pos.size());

    for (const bool normals : {true, false}) {
        std::vector<Vec3> outPos[2], outNrm[2];
        for (int k = 0; k < 2; ++k) {
            outPos[k].resize(n);
            outNrm[k].resize(n);
            // A recognisable fill marks every byte that a loop does not write, so a vertex skipped
            // by just one of the loops differs in the comparison.
            std::memset(static_cast<void*>(outPos[k].data()), 0xA5, n * sizeof(Vec3));
            std::memset(static_cast<void*>(outNrm[k].data()), 0xA5, n * sizeof(Vec3));
        }
        Kinema::SkinRowsJob job{rows.data(), numRows, elements.data(), static_cast<unsigned int>(elements.size()),
                                orgs.data(), n, pos.data(), normals ? nrm.data() : nullptr, outPos[0].data(),
                                outNrm[0].data(), bones.data(), static_cast<unsigned int>(bones.size()), &Other::Of,
                                &other, 0};
        Kinema::SkinRows(job);
        // Only the output pointers change between the two runs, so both loops see the same input.
        job.outPos = outPos[1].data();
        job.outNrm = outNrm[1].data();
        // A false return means that the loop could not run on this machine. The skip leaves the
        // test here, so the checks further down are not made either.
        if (!Kinema::SkinRowsAvx(job)) GTEST_SKIP() << "no AVX here";
        for (unsigned int v = 0; v < n; ++v) {
            // Compares all 12 bytes, so the sign of zero and the payload of a NaN have to agree as
            // well.
            EXPECT_EQ(std::memcmp(&outPos[0][v], &outPos[1][v], sizeof(Vec3)), 0)
                << what[v] << " (vertex " << v << "): position " << outPos[0][v].x << " " << outPos[0][v].y << " "
                << outPos[0][v].z << " against " << outPos[1][v].x << " " << outPos[1][v].y << " " << outPos[1][v].z;
            EXPECT_EQ(std::memcmp(&outNrm[0][v], &outNrm[1][v], sizeof(Vec3)), 0)
                << what[v] << " (vertex " << v << "): normal, normals " << normals;
        }
        // The cases do what they say in the four-float loop.
        EXPECT_EQ(std::memcmp(&outPos[0][5], &pos[5], sizeof(Vec3)), 0) << "no influence";
        EXPECT_EQ(std::memcmp(&outPos[0][9], &pos[9], sizeof(Vec3)), 0) << "every one left out";
        EXPECT_EQ(std::memcmp(&outPos[0][numRows], &pos[numRows], sizeof(Vec3)), 0) << "beyond the rows";
        EXPECT_TRUE(std::isnan(outPos[0][13].x)) << "NaN position";
        // The overflow has to reach the output as infinity or NaN; it is not clamped.
        EXPECT_FALSE(std::isfinite(outPos[0][11].x)) << "huge matrix";
        const unsigned char untouched[sizeof(Vec3)] = {0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5,
                                                       0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5};
        // Without input normals the loop must not touch the normal output, which therefore still
        // holds the fill.
        if (!normals) {
            EXPECT_EQ(std::memcmp(&outNrm[0][0], untouched, sizeof(Vec3)), 0) << "no normals";
        }
    }
}

// ---- The influence table ---------------------------------------------------------------------------

TEST_F(SkinningTest, ThreeInfluencesOnRowZeroPushRowOneToThree) {
    SkinningInfoVertexAttributeLayer layer(3, true);
    for (int i = 0; i < 3; ++i) layer.AddInfluence(0, static_cast<unsigned short>(i), 0.25f, 0);
    // Rows begin with room for two elements each, so the third influence of row 0 has to shift the
    // later rows by one.
    const auto& rows = layer.GetArray2D().GetIndexTable();
    EXPECT_EQ(rows[0].mStartIndex, 0u);
    EXPECT_EQ(rows[0].mNumElements, 3u);
    EXPECT_EQ(rows[1].mStartIndex, 3u);
    EXPECT_EQ(rows[2].mStartIndex, 5u);  // row 1's own two slots follow
    // Three used slots in row 0 and two reserved in each of the others: 3 + 2 + 2.
    EXPECT_EQ(layer.GetArray2D().GetData().GetLength(), 7u);
    EXPECT_EQ(layer.GetInfluence(0, 2).mNodeNr, 2);
}

TEST_F(SkinningTest, PackingLaysRowsEndToEnd) {
    SkinningInfoVertexAttributeLayer layer(3, true);
    for (int i = 0; i < 3; ++i) layer.AddInfluence(0, 1, 0.1f, 0);
    layer.AddInfluence(2, 7, 0.9f, 0);
    layer.OptimizeMemoryUsage();
    // Packing drops the unused slots: row 0 takes elements 0 to 2, the empty row 1 starts at 3
    // with nothing in it, and row 2 therefore starts at 3 too. The length is 3 + 0 + 1 = 4.
    const auto& rows = layer.GetArray2D().GetIndexTable();
    EXPECT_EQ(rows[0].mStartIndex, 0u);
    EXPECT_EQ(rows[1].mStartIndex, 3u);
    EXPECT_EQ(rows[2].mStartIndex, 3u);
    EXPECT_EQ(layer.GetArray2D().GetData().GetLength(), 4u);
    EXPECT_EQ(layer.GetInfluence(2, 0).mNodeNr, 7);
}

// ---- Bone table and results ------------------------------------------------------------------------

TEST_F(SkinningTest, TheBoneTableListsEachInfluencingNodeOnceInOrderOfFirstAppearance) {
    const Vec3 p(1, 0, 0), n(0, 0, 1);
    // LOWER is named first and so becomes bone 0, although its index is higher than UPPER's. Its
    // repeats add no second entry, and an influence of weight 0 is still given its bone number.
    Skin(SkinnedMesh({p, p}, {n, n}, {0, 1}, 2,
                     {{0, LOWER, 0.5f}, {0, LOWER, 0.5f}, {1, UPPER, 1.0f}, {1, LOWER, 0.0f}}));
    ASSERT_EQ(mDeformer->GetNumBones(), 2u);
    EXPECT_EQ(mDeformer->GetBone(0).mNodeNr, static_cast<unsigned int>(LOWER));
    EXPECT_EQ(mDeformer->GetBone(1).mNodeNr, static_cast<unsigned int>(UPPER));
    // The skinning layer is the only shared layer SkinnedMesh adds, so it is number 0.
    auto* skin = static_cast<SkinningInfoVertexAttributeLayer*>(mMesh->GetSharedVertexAttributeLayer(0));
    EXPECT_EQ(skin->GetInfluence(0, 0).mBoneNr, 0);
    EXPECT_EQ(skin->GetInfluence(0, 1).mBoneNr, 0);
    EXPECT_EQ(skin->GetInfluence(1, 0).mBoneNr, 1);
    EXPECT_EQ(skin->GetInfluence(1, 1).mBoneNr, 0);
}

TEST_F(SkinningTest, HalfOnAStillBoneAndHalfOnAMovedOneMovesHalfWayAndKeepsTheNormal) {
    const Vec3 p(0.3f, -0.2f, 0.7f), n(0, 0.6f, 0.8f);
    Skin(SkinnedMesh({p}, {n}, {0}, 1, {{0, UPPER, 0.5f}, {0, UNUSED, 0.5f}}));
    // Both bones at bind, then the second moved by (2, 0, 0).
    World(UNUSED).SetTranslation(World(UNUSED).GetTranslation() + Vec3(2, 0, 0));
    Update();
    // The still bone returns p and the moved one p + (2, 0, 0); half of each gives p + (1, 0, 0).
    // The normal is unchanged because a translation has no effect on directions.
    ExpectNear(OutPos(0), p + Vec3(1, 0, 0), 1e-6f, "position");
    ExpectNear(OutNormal(0), n, 1e-6f, "normal");
}

TEST_F(SkinningTest, WeightsAreNotNormalised) {
    const Vec3 p(2, 4, -6), n(1, 0, 0);
    // At bind both bones return the input, so weights that sum to 0.5 give half of it, here (1, 2,
    // -3). Dividing by the sum would give the full vertex instead.
    Skin(SkinnedMesh({p}, {n}, {0}, 1, {{0, UPPER, 0.25f}, {0, LOWER, 0.25f}}));
    Update();
    ExpectNear(OutPos(0), p * 0.5f, 1e-6f, "position");
    ExpectNear(OutNormal(0), n * 0.5f, 1e-6f, "normal");
}

TEST_F(SkinningTest, ATwoBoneLimbBentAQuarterTurnMatchesResultsWorkedByHand) {
    // Along the limb: on the upper bone, the joint half and half, half way down the lower bone
    // half and half, the lower bone's end.
    const std::vector<Vec3> positions = {{0.5f, 0, 0}, {1, 0, 0}, {1.5f, 0, 0}, {2, 0, 0}};
    const std::vector<Vec3> normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}};
    Skin(SkinnedMesh(positions, normals, {0, 1, 2, 3}, 4,
                     {{0, UPPER, 1}, {1, UPPER, 0.5f}, {1, LOWER, 0.5f}, {2, UPPER, 0.5f}, {2, LOWER, 0.5f},
                      {3, LOWER, 1}}));
    // The lower bone turned a quarter about Z at its joint (1, 0, 0): X goes to Y.
    World(LOWER).SetRotationTranslationMatrix(AboutZ(90), Vec3(1, 0, 0));
    Update();
    ExpectNear(OutPos(0), Vec3(0.5f, 0, 0), 1e-6f, "upper");
    // The joint is the centre of the turn, so both bones agree on it and any blend of them leaves
    // it in place.
    ExpectNear(OutPos(1), Vec3(1, 0, 0), 1e-6f, "joint");
    // The upper bone leaves (1.5, 0, 0) alone and the lower one takes it to (1, 0.5, 0); their
    // mean is (1.25, 0.25, 0).
    ExpectNear(OutPos(2), Vec3(1.25f, 0.25f, 0), 1e-6f, "half way");
    ExpectNear(OutPos(3), Vec3(1, 1, 0), 1e-6f, "end");
    ExpectNear(OutNormal(0), Vec3(0, 1, 0), 1e-6f, "upper normal");
    // The mean of (0, 1, 0) and its turned copy (-1, 0, 0), whose length is about 0.707 and not 1.
    ExpectNear(OutNormal(2), Vec3(-0.5f, 0.5f, 0), 1e-6f, "half-way normal, not renormalised");
    ExpectNear(OutNormal(3), Vec3(0, 1, 0), 1e-6f, "end normal");
}

TEST_F(SkinningTest, OutputIsInTheMeshNodesSpaceAndTheLayersStayUnchanged) {
    const std::vector<Vec3> positions = {{1.5f, 0, 0}, {2, 0, 0}};
    const std::vector<Vec3> normals = {{0, 0, 1}, {1, 0, 0}};
    Skin(SkinnedMesh(positions, normals, {0, 1}, 2, {{0, UPPER, 0.5f}, {0, LOWER, 0.5f}, {1, LOWER, 1}}));
    World(LOWER).SetRotationTranslationMatrix(AboutZ(90), Vec3(1, 0, 0));
    Update();
    // A copy is needed, as the next update writes to the same output.
    const std::vector<Vec3> alone(mMesh->GetOutPositions(), mMesh->GetOutPositions() + 2);
    // The whole actor placed elsewhere: every world matrix carries the placement, the mesh node's too.
    Matrix placement;
    placement.SetRotationTranslationMatrix(AboutZ(30), Vec3(10, -4, 2));
    // The placement stands on the right and so is applied after the node's own transform. As the
    // mesh node receives it too, it cancels in the output, which is relative to that node.
    for (unsigned int node = 0; node < NUM_NODES; ++node) World(node) = World(node) * placement;
    Update();
    // The tolerance is wider than in the tests near the origin, because the placement is applied
    // and taken out again with rounding on larger coordinates.
    for (unsigned int v = 0; v < 2; ++v) ExpectNear(OutPos(v), alone[v], 1e-5f, "placed vertex " + std::to_string(v));
    // Two vertices of 12 bytes make 24. Skinning has to read its input layers and write elsewhere,
    // or a second update would deform vertices that were already deformed.
    EXPECT_EQ(std::memcmp(mMesh->FindVertexData(Kinema::LAYERTYPE_POSITIONS), positions.data(), 24), 0);
    EXPECT_EQ(std::memcmp(mMesh->FindVertexData(Kinema::LAYERTYPE_NORMALS), normals.data(), 24), 0);
    EXPECT_EQ(std::memcmp(mMesh->FindOriginalVertexData(Kinema::LAYERTYPE_POSITIONS), positions.data(), 24), 0);
}

// Weights changed and influences added after Reinitialize count at the next update, a new node's
// too (its bone number, 0 as loaders write it, names another node's entry).
TEST_F(SkinningTest, LaterChangesToTheInfluencesCountAtTheNextUpdate) {
    const Vec3 p(1, 2, 3), n(0, 0, 1);
    Skin(SkinnedMesh({p, p}, {n, n}, {0, 1}, 2, {{0, UPPER, 1.0f}, {1, UPPER, 1.0f}}));
    World(UPPER).SetTranslation(World(UPPER).GetTranslation() + Vec3(2, 0, 0));
    World(UNUSED).SetTranslation(World(UNUSED).GetTranslation() + Vec3(0, 4, 0));
    Update();
    ExpectNear(OutPos(0), p + Vec3(2, 0, 0), 1e-6f, "as loaded");
    auto* skin = static_cast<SkinningInfoVertexAttributeLayer*>(mMesh->GetSharedVertexAttributeLayer(0));
    // Changed in place, with no Reinitialize afterwards, so an update must read weights from the
    // layer and not from a copy made earlier.
    skin->GetInfluence(0, 0).mWeight = 0.5f;
    skin->GetInfluence(1, 0).mWeight = 0.5f;
    // The bone number 0 is UPPER's entry, so the deformer has to notice that the node differs and
    // look the matrix up by node.
    skin->AddInfluence(1, UNUSED, 0.5f, 0);
    Update();
    ExpectNear(OutPos(0), p * 0.5f + Vec3(1, 0, 0), 1e-6f, "weight halved");
    // Half of p + (2, 0, 0) and half of p + (0, 4, 0) is p + (1, 2, 0). Had the added influence
    // followed its bone number, the result would be p + (2, 0, 0).
    ExpectNear(OutPos(1), p + Vec3(1, 2, 0), 1e-6f, "half on a node added since");
    ExpectNear(OutNormal(1), n, 1e-6f, "normal");
}

// The limb of four vertices along X (on the upper bone, the joint, half way down the lower bone,
// the lower bone's end) and its output, positions then normals.
Mesh* Limb() {
    return SkinnedMesh({{0.5f, 0, 0}, {1, 0, 0}, {1.5f, 0, 0}, {2, 0, 0}}, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}},
                       {0, 1, 2, 3}, 4,
                       {{0, UPPER, 1}, {1, UPPER, 0.5f}, {1, LOWER, 0.5f}, {2, UPPER, 0.5f}, {2, LOWER, 0.5f},
                        {3, LOWER, 1}});
}
// For the limb, elements 0 to 3 are positions and 4 to 7 normals. The result is a copy, so it can
// be kept across later updates.
std::vector<Vec3> Output(const Mesh& mesh) {
    std::vector<Vec3> out(mesh.GetOutPositions(), mesh.GetOutPositions() + mesh.GetNumVertices());
    out.insert(out.end(), mesh.GetOutNormals(), mesh.GetOutNormals() + mesh.GetNumVertices());
    return out;
}
// Sizes are compared first so that memcmp never reads past the shorter vector.
bool Same(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)) == 0;
}

// Deferred, an update takes the bone matrices and leaves the vertices until they are skinned:
// then they are, bit for bit, those an immediate update gives, whatever moved since; a later
// update replaces what was pending; Reinitialize and the end of the instance skin what is.
TEST_F(SkinningTest, DeferredVerticesAreThoseOfTheirUpdateWhenSkinned) {
    Skin(Limb());
    // Sets the pose outright and does not add to the last one, so Bend(45) after Bend(90) means 45
    // degrees.
    const auto Bend = [&](float degrees) { World(LOWER).SetRotationTranslationMatrix(AboutZ(degrees), Vec3(1, 0, 0)); };
    Bend(90);
    Update();
    const std::vector<Vec3> quarter = Output(*mMesh);
    Bend(45);
    Update();
    const std::vector<Vec3> eighth = Output(*mMesh);
    // If the two poses gave the same output, none of the comparisons below could tell them apart.
    ASSERT_FALSE(Same(quarter, eighth));

    Bend(90);
    {
        // Updates are deferred while this object exists. Leaving the scope ends the deferral but
        // does not skin what is pending.
        Kinema::SoftSkinDeferral deferral;
        Update();
    }
    EXPECT_TRUE(mDeformer->IsPending());
    EXPECT_TRUE(Same(Output(*mMesh), eighth)) << "nothing written at the update";
    // Moving the bone between the update and the skinning shows that the matrices were taken at
    // the update: the result must still be the 90 degree pose.
    Bend(45);
    SoftSkinDeformer::SkinPending();
    EXPECT_FALSE(mDeformer->IsPending());
    EXPECT_TRUE(Same(Output(*mMesh), quarter)) << "the matrices of the update";

    {
        Kinema::SoftSkinDeferral deferral;
        // This first update sees the 45 degree pose left from above and the second the 90 degree
        // one; only the second may reach the vertices.
        Update();
        Bend(90);
        Update();
    }
    SoftSkinDeformer::SkinPending();
    EXPECT_TRUE(Same(Output(*mMesh), quarter)) << "the later update";

    Bend(45);
    {
        Kinema::SoftSkinDeferral deferral;
        Update();
    }
    // Reinitialize takes nothing away from a pending update. The output goes from the 90 degree
    // pose of the last step to the 45 degree pose that was pending.
    mDeformer->Reinitialize(mActor.get());
    EXPECT_FALSE(mDeformer->IsPending());
    EXPECT_TRUE(Same(Output(*mMesh), eighth)) << "skinned by Reinitialize";

    Bend(90);
    {
        Kinema::SoftSkinDeferral deferral;
        Update();
    }
    // The deformer outlives the instance here, so the pending work has to be finished before the
    // instance's data goes away.
    mInstance.reset();
    EXPECT_FALSE(mDeformer->IsPending());
    EXPECT_TRUE(Same(Output(*mMesh), quarter)) << "skinned at the end of the instance";
}

// Records the first output position at its update.
class OutputRecorder : public Kinema::MeshDeformer {
public:
    using MeshDeformer::MeshDeformer;
    // Looks at vertex 3, the end of the limb, and so needs a mesh of at least four vertices.
    void Update(ActorInstance*, Kinema::Node*, float) override { mSeen = mMesh->GetOutPositions()[3]; }
    // The stack in this test is never cloned, so there is nothing to return.
    MeshDeformer* Clone(Mesh*, Actor*) override { return nullptr; }
    unsigned int GetType() const override { return 99; }
    unsigned int GetSubType() const override { return 0; }
    // Holds what the deformers before this one had written by the time it ran.
    Vec3 mSeen;
};

// In a stack only the last enabled deformer may leave its vertices pending: one after the
// skinning sees them skinned; a pending skinning that no update replaces (its deformer disabled
// since) is done before the stack changes the mesh.
TEST_F(SkinningTest, InAStackOnlyTheLastDeformerLeavesItsVerticesPending) {
    Skin(Limb());
    World(LOWER).SetRotationTranslationMatrix(AboutZ(90), Vec3(1, 0, 0));
    Update();
    // The expected result, taken from an immediate update before any deferral.
    const std::vector<Vec3> bent = Output(*mMesh);
    // The fixture's own deformer is removed so that only the one in the stack writes to the mesh.
    mDeformer.reset();
    Kinema::MeshDeformerStack stack(mMesh.get());
    auto* skin = new SoftSkinDeformer(mMesh.get(), mActor.get());
    skin->Reinitialize(mActor.get());
    auto* recorder = new OutputRecorder(mMesh.get());
    // The stack takes over both deformers. The raw pointers stay usable for as long as the stack
    // lives, which is to the end of the test.
    stack.AddDeformer(skin);
    stack.AddDeformer(recorder);
    const auto Run = [&] {
        // The output already holds the expected result, so it is cleared; otherwise a run that
        // skinned nothing would pass.
        std::memset(static_cast<void*>(mMesh->GetOutPositions()), 0, 4 * sizeof(Vec3));
        std::memset(static_cast<void*>(mMesh->GetOutNormals()), 0, 4 * sizeof(Vec3));
        Kinema::SoftSkinDeferral deferral;
        stack.Update(mInstance.get(), mActor->GetNode(MESHNODE), 0.0f);
    };
    Run();
    // Although the deferral was active, the skinning was followed by an enabled deformer and so
    // had to be carried out at once.
    EXPECT_FALSE(skin->IsPending());
    ExpectNear(recorder->mSeen, Vec3(1, 1, 0), 1e-6f, "seen by the next deformer");
    EXPECT_TRUE(Same(Output(*mMesh), bent));

    // A disabled deformer does not count as a follower, so the skinning is now the last one and
    // may stay pending.
    recorder->SetEnabled(false);
    Run();
    EXPECT_TRUE(skin->IsPending());
    // No enabled deformer is left, so the stack's next update itself has to finish the pending
    // vertices. It runs outside any deferral.
    skin->SetEnabled(false);
    stack.Update(mInstance.get(), mActor->GetNode(MESHNODE), 0.0f);
    EXPECT_FALSE(skin->IsPending());
    EXPECT_TRUE(Same(Output(*mMesh), bent));
}

// A mesh the deformer cannot skin still gets its output: its input positions and normals.
TEST_F(SkinningTest, WithoutSkinOrPositionsTheInputIsCopiedToTheOutput) {
    const Vec3 p(1, 2, 3), q(-4, 5, 0.5f), n(0, 1, 0), m(1, 0, 0);
    for (const bool withSkin : {false, true}) {
        SCOPED_TRACE(withSkin);
        // Each pass builds its own mesh, which Skin takes over in place of the one before.
        Mesh* mesh = new Mesh(2, 0, 2);
        auto* nrm = new VertexAttributeLayerAbstractData(2, Kinema::LAYERTYPE_NORMALS, 12, false);
        std::memcpy(nrm->GetData(), std::vector<Vec3>{n, m}.data(), 24);
        mesh->AddVertexAttributeLayer(nrm);
        if (withSkin) {
            // Influences but no positions.
            auto* skin = new SkinningInfoVertexAttributeLayer(2, true);
            skin->AddInfluence(0, UPPER, 1.0f, 0);
            skin->AddInfluence(1, UPPER, 1.0f, 0);
            mesh->AddSharedVertexAttributeLayer(skin);
        } else {
            auto* pos = new VertexAttributeLayerAbstractData(2, Kinema::LAYERTYPE_POSITIONS, 12, false);
            std::memcpy(pos->GetData(), std::vector<Vec3>{p, q}.data(), 24);
            mesh->AddVertexAttributeLayer(pos);
        }
        Skin(mesh);
        // The bone is moved so that copied input could not be mistaken for the result of skinning
        // at the bind pose.
        World(UPPER).SetTranslation(World(UPPER).GetTranslation() + Vec3(2, 0, 0));
        // A value that occurs in none of the inputs, so an output that was never written is
        // noticed.
        for (unsigned int v = 0; v < 2; ++v) mMesh->GetOutPositions()[v] = mMesh->GetOutNormals()[v] = Vec3(-9, -9, -9);
        Update();
        // With influences but no position layer there is no input position to compare with, so
        // only the normals are checked in that pass.
        if (!withSkin) {
            ExpectNear(OutPos(0), p, 0.0f, "position 0");
            ExpectNear(OutPos(1), q, 0.0f, "position 1");
        }
        ExpectNear(OutNormal(0), n, 0.0f, "normal 0");
        ExpectNear(OutNormal(1), m, 0.0f, "normal 1");
    }
}

// ---- Damaged meshes ----------------------------------------------------------------------------------

class SkinningCheckTest : public SkinningTest {
protected:
    // The base comes first because the log manager has to exist before a target can be added. The
    // messages of Reinitialize are written during Skin, so the target must be in place before a
    // test calls it.
    void SetUp() override {
        SkinningTest::SetUp();
        KCore::gKCore->GetLogManager()->AddLogTarget(new fctest::RecordingLogTarget(&mLines));
    }
    // One entry for each logged message. It is a member, so it still exists while TearDown takes
    // the fixture apart.
    std::vector<std::string> mLines;
};

TEST_F(SkinningCheckTest, EveryOneOf256InfluencesCounts) {
    const Vec3 p(1, 2, 3), n(0, 0, 1);
    std::vector<Influence> influences;
    // 256 is one more than a byte can hold, so a count kept in 8 bits would wrap to 0. The weight
    // 1/256 is exact in a float and the sum is 1, so any lost influence shortens the result.
    for (int i = 0; i < 256; ++i) influences.push_back({0, UNUSED, 1.0f / 256});
    Skin(SkinnedMesh({p}, {n}, {0}, 1, influences));
    World(UNUSED).SetTranslation(World(UNUSED).GetTranslation() + Vec3(2, 0, 0));
    Update();
    ExpectNear(OutPos(0), p + Vec3(2, 0, 0), 1e-5f, "position");
    ExpectNear(OutNormal(0), n, 1e-5f, "normal");
    EXPECT_TRUE(mLines.empty());
}

TEST_F(SkinningCheckTest, InfluencesOnNodesBeyondTheActorAreLeftOutWithOneWarning) {
    const Vec3 p(1, 2, 3), q(4, 5, 6), n(0, 0, 1);
    // The actor has nodes 0 to 3, so 99 is far outside and 4 only just. The two bad influences are
    // on different vertices and still lead to one message with their total.
    Skin(SkinnedMesh({p, q}, {n, n}, {0, 1}, 2, {{0, UPPER, 0.5f}, {0, 99, 0.5f}, {1, 4, 1.0f}}));
    EXPECT_EQ(mDeformer->GetNumBones(), 1u);
    ASSERT_EQ(mLines.size(), 1u);
    EXPECT_NE(mLines[0].find("2 influences on nodes beyond the actor's 4 nodes left out"), std::string::npos) << mLines[0];
    Update();
    // The remaining weight of 0.5 is not scaled up to make good the lost half.
    ExpectNear(OutPos(0), p * 0.5f, 1e-6f, "the valid half");
    // With every influence gone the vertex is copied unchanged; summing over nothing would have
    // collapsed it to the origin.
    ExpectNear(OutPos(1), q, 0.0f, "no influence left: kept");
    ExpectNear(OutNormal(1), n, 0.0f, "normal kept");
    Update();
    EXPECT_EQ(mLines.size(), 1u);  // checked once, at Reinitialize
}

TEST_F(SkinningCheckTest, OriginalNumbersBeyondTheRowsKeepTheirVertexInPlace) {
    const Vec3 p(1, 2, 3), q(4, 5, 6), n(0, 1, 0);
    // There is one row, so vertex 0 uses it, while the second vertex asks for row 7 and has none.
    Skin(SkinnedMesh({p, q}, {n, n}, {0, 7}, 1, {{0, UNUSED, 1.0f}}));
    ASSERT_EQ(mLines.size(), 1u);
    EXPECT_NE(mLines[0].find("1 vertices with an original number beyond the 1 influence rows"), std::string::npos)
        << mLines[0];
    World(UNUSED).SetTranslation(World(UNUSED).GetTranslation() + Vec3(0, 0, 3));
    Update();
    ExpectNear(OutPos(0), p + Vec3(0, 0, 3), 1e-6f, "skinned");
    ExpectNear(OutPos(1), q, 0.0f, "kept");
    ExpectNear(OutNormal(1), n, 0.0f, "normal kept");
}

TEST_F(SkinningCheckTest, WithoutOriginalNumbersVertexVStandsForOriginalV) {
    const Vec3 p(1, 2, 3), q(4, 5, 6), r(7, 8, 9), n(0, 1, 0);
    // There are three vertices but two rows, so vertices 0 and 1 use the rows of their own number
    // and vertex 2 finds none. Both findings go into a single message.
    Skin(SkinnedMesh({p, q, r}, {n, n, n}, {}, 2, {{0, UPPER, 1.0f}, {1, UNUSED, 1.0f}}));
    ASSERT_EQ(mLines.size(), 1u);
    EXPECT_NE(mLines[0].find("no original vertex numbers"), std::string::npos) << mLines[0];
    EXPECT_NE(mLines[0].find("1 vertices with an original number beyond the 2 influence rows"), std::string::npos)
        << mLines[0];
    World(UNUSED).SetTranslation(World(UNUSED).GetTranslation() + Vec3(1, 0, 0));
    Update();
    ExpectNear(OutPos(0), p, 1e-6f, "row 0");
    ExpectNear(OutPos(1), q + Vec3(1, 0, 0), 1e-6f, "row 1");
    ExpectNear(OutPos(2), r, 0.0f, "no row: kept");
}

TEST_F(SkinningCheckTest, ACloneSkinsAfterItsReinitialize) {
    const Vec3 p(1, 2, 3), n(0, 1, 0);
    Skin(SkinnedMesh({p}, {n}, {0}, 1, {{0, UNUSED, 1.0f}}));
    std::unique_ptr<Kinema::MeshDeformer> clone(mDeformer->Clone(mMesh.get(), mActor.get()));
    // The clone already has its bone table, yet the update below must write nothing until the
    // clone has been reinitialised itself.
    ASSERT_EQ(static_cast<SoftSkinDeformer*>(clone.get())->GetNumBones(), 1u);
    World(UNUSED).SetTranslation(World(UNUSED).GetTranslation() + Vec3(1, 0, 0));
    // A marker that neither skinning nor copying the input would produce.
    mMesh->GetOutPositions()[0] = Vec3(-1, -1, -1);
    clone->Update(mInstance.get(), mActor->GetNode(MESHNODE), 0.0f);
    ExpectNear(OutPos(0), Vec3(-1, -1, -1), 0.0f, "not reinitialised: nothing written");
    clone->Reinitialize(mActor.get());
    clone->Update(mInstance.get(), mActor->GetNode(MESHNODE), 0.0f);
    ExpectNear(OutPos(0), p + Vec3(1, 0, 0), 1e-6f, "reinitialised");
}

// ---- The coach against the reference -----------------------------------------------------------------------

typedef mref::Mat4<double> Affine;  // last row 0 0 0 1
typedef mref::Vec3<double> RefVec;

// Takes position and rotation only. The quaternion is normalised again in double precision, since
// a float one is a unit only to float accuracy.
Affine ToAffine(const Kinema::LocalTransform& t) {
    return mref::Affine(RefVec{{{t.mPosition.x}, {t.mPosition.y}, {t.mPosition.z}}},
                        mref::Normalized(mref::Quat<double>{t.mRotation.x, t.mRotation.y, t.mRotation.z, t.mRotation.w}));
}

// The fourth component is 1, so the translation takes effect, as it must for positions.
RefVec ApplyTo(const Affine& m, const RefVec& p) {
    const mref::Vec4<double> h = mref::Mul(m, mref::Vec4<double>{{{p(0)}, {p(1)}, {p(2)}, {1.0}}});
    return {{{h(0)}, {h(1)}, {h(2)}}};
}

// Uses the upper 3 by 3 part alone, so that normals turn but are not moved.
RefVec LinearTo(const Affine& m, const RefVec& v) {
    mref::Mat3<double> linear;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) linear(r, c) = m(r, c);
    return mref::Mul(linear, v);
}

RefVec Minus(const RefVec& a, const RefVec& b) { return {{{a(0) - b(0)}, {a(1) - b(1)}, {a(2) - b(2)}}}; }

// World transforms (column vectors) of every node from its local transforms, under `root`.
std::vector<Affine> WorldOf(const Actor& actor, const Kinema::LocalTransform* local, const Affine& root) {
    std::vector<Affine> world(actor.GetNumNodes());
    for (unsigned int i = 0; i < actor.GetNumNodes(); ++i) {
        const unsigned int parent = actor.GetNode(i)->GetParentIndex();
        // Reads the parent's entry, so parents have to come before their children in the actor.
        // Nodes without a parent hang under `root`, which carries the placement of the instance.
        world[i] = mref::Mul(parent == Kinema::Node::kNone ? root : world[parent], ToAffine(local[i]));
    }
    return world;
}

// Bends every `step`-th joint after an update (which puts the bind pose back), then rebuilds the
// world matrices from the bent local transforms.
void BendEveryJoint(ActorInstance& instance, unsigned int step) {
    Kinema::TransformData& data = instance.GetTransformData();
    const unsigned int n = instance.GetActor()->GetNumNodes();
    // Begins at 1, so node 0 keeps its pose. A step of 4 bends nodes 1, 5, 9 and so on.
    for (unsigned int i = 1; i < n; i += step) {
        Kinema::LocalTransform t = data.GetLocalTransforms()[i];
        // The angles vary with the index so that neighbouring joints do not all bend alike. The
        // factor is not a unit quaternion, hence the normalisation.
        t.mRotation = (t.mRotation * Quat(0.2f * (i % 3), 0.3f, -0.1f * (i % 4), 1.0f)).Normalize();
        data.SetLocalTransform(i, t);
        // Setting the local transform is not enough: the world matrices are rebuilt from the local
        // matrices, so the matrix has to be brought up to date as well.
        instance.CalcLocalTM(i, Quat(), t.mRotation, t.mPosition, Vec3(1, 1, 1), &data.GetLocalMatrices()[i]);
    }
    instance.UpdateWorldMatrices();
}

TEST_F(SkinningTest, ThePosedCoachMatchesAnIndependentReference) {
    std::unique_ptr<Actor> coachActor(coach::BuildCoach());
    ASSERT_NE(coachActor, nullptr);
    // Declared after the actor it refers to and therefore destroyed before it.
    std::unique_ptr<ActorInstance> instance(new ActorInstance(coachActor.get(), 0));
    Kinema::TransformData& data = instance->GetTransformData();
    // The squares sum to 0.99, so the quaternion needs normalising before it is used as a
    // rotation.
    const Quat placement = Quat(0.1f, -0.3f, 0.5f, 0.8f).Normalize();
    instance->SetLocalRot(placement);
    instance->SetLocalScale(Vec3(1.5f, 1.5f, 1.5f));
    instance->SetLocalPos(Vec3(10, -20, 5));
    // The placement set above takes effect here. The order of the next steps is fixed: bending
    // before this call would be undone by it, and skinning before the bend would use the unbent
    // pose.
    instance->UpdateTransformations(0.0f, true);
    BendEveryJoint(*instance, 4);
    coachActor->UpdateMeshDeformers(instance.get(), 0.0f);

    // The same placement as the instance's, a scale of 1.5 included, rebuilt from its numbers and
    // not read from the engine's matrices.
    const Affine root =
        mref::Affine(RefVec{{{10}, {-20}, {5}}}, mref::Quat<double>{placement.x, placement.y, placement.z, placement.w}, 1.5);
    // The bind pose is taken without the placement, since the placement belongs to the instance
    // and not to the actor.
    const std::vector<Affine> bind = WorldOf(*coachActor, data.GetOrgTransforms(), mref::Identity<double, 4>());
    const std::vector<Affine> posed = WorldOf(*coachActor, data.GetLocalTransforms(), root);

    const Kinema::Node* body = coachActor->FindNodeByID(Kinema::GenerateID(coach::BodyNode(coach::Options()).c_str()));
    ASSERT_NE(body, nullptr);
    Mesh* mesh = const_cast<Kinema::Node*>(body)->GetMesh(0).GetPointer();
    const auto* pos = static_cast<const Vec3*>(mesh->FindVertexData(Kinema::LAYERTYPE_POSITIONS));
    const auto* nrm = static_cast<const Vec3*>(mesh->FindVertexData(Kinema::LAYERTYPE_NORMALS));
    const auto* org = static_cast<const unsigned int*>(mesh->FindVertexData(Kinema::LAYERTYPE_ORGVTXNUMBERS));
    auto* skin = static_cast<SkinningInfoVertexAttributeLayer*>(
        mesh->FindSharedVertexAttributeLayer(Kinema::SHAREDLAYERTYPE_SKINNINGINFO));
    ASSERT_TRUE(pos && nrm && org && skin);
    // The output is expected in the space of the posed mesh node, so the reference has to be
    // brought there too.
    const Affine toMesh = mref::AffineInverse(posed[body->GetNodeIndex()]);
    unsigned int worst = 0;
    double worstError = 0;
    for (unsigned int v = 0; v < mesh->GetNumVertices(); ++v) {
        RefVec p{}, q{};
        const RefVec vp{{{pos[v].x}, {pos[v].y}, {pos[v].z}}}, vn{{{nrm[v].x}, {nrm[v].y}, {nrm[v].z}}};
        for (unsigned int i = 0; i < skin->GetNumInfluences(org[v]); ++i) {
            const Kinema::SkinInfluence& inf = skin->GetInfluence(org[v], i);
            // Read from the right: from the bind pose into the bone's own space, out to where the
            // bone is now, then into the mesh node's space. At the bind pose and under an unposed
            // mesh node the product is the identity.
            const Affine m = mref::Mul(mref::Mul(toMesh, posed[inf.mNodeNr]), mref::AffineInverse(bind[inf.mNodeNr]));
            const RefVec mp = ApplyTo(m, vp), mn = LinearTo(m, vn);
            // A weighted sum with no division by the total weight and no renormalising of the
            // normal, as the tests above require of the deformer.
            for (int k = 0; k < 3; ++k) {
                p(k) += inf.mWeight * mp(k);
                q(k) += inf.mWeight * mn(k);
            }
        }
        const Vec3 op = mesh->GetOutPositions()[v], on = mesh->GetOutNormals()[v];
        // The position error is divided by 1 plus the length of the expected vector, which makes
        // it absolute near the origin and relative far away. Normals are compared absolutely, and
        // the worse of the two counts.
        const double error = std::max(mref::Norm(Minus(RefVec{{{op.x}, {op.y}, {op.z}}}, p)) / (1.0 + mref::Norm(p)),
                                      mref::Norm(Minus(RefVec{{{on.x}, {on.y}, {on.z}}}, q)));
        // Keeping only the largest error gives one failure that names the worst vertex, not one
        // for each vertex.
        if (error > worstError) {
            worstError = error;
            worst = v;
        }
    }
    EXPECT_LT(worstError, 1e-4) << "vertex " << worst;
}

// ---- Skinning in parts --------------------------------------------------------------------------------

// Parallel-fors for SetParallelFor: parts on four threads taking the next one left, and parts in
// reverse order on the calling thread. Both count the parts they ran.
std::atomic<int> sPartsRun{0};

void OnFourThreads(int n, void (*fn)(void* ctx, int i), void* ctx) {
    std::atomic<int> next{0};
    const auto work = [&] {
        // fetch_add hands out each index once, whichever thread asks. A thread stops at the first
        // index that is not below n, so with fewer than four parts some threads do nothing.
        for (int i; (i = next.fetch_add(1)) < n;) {
            fn(ctx, i);
            sPartsRun.fetch_add(1);
        }
    };
    std::vector<std::thread> threads;
    // Starts three threads; the calling thread does the same work and is the fourth.
    for (int t = 1; t < 4; ++t) threads.emplace_back(work);
    work();
    // The function may return only when all parts are finished, because the caller uses the
    // results right away and `next` and `work` are locals here.
    for (std::thread& t : threads) t.join();
}

// Shows without any threads that the parts do not depend on being run in ascending order.
void BackwardsHere(int n, void (*fn)(void* ctx, int i), void* ctx) {
    for (int i = n - 1; i >= 0; --i) {
        fn(ctx, i);
        sPartsRun.fetch_add(1);
    }
}

// The parallel-for is set for the whole class, not for one deformer. Resetting it in a destructor
// also covers an early return from a failed ASSERT, so later tests begin with serial skinning.
struct ParallelForReset {
    ~ParallelForReset() { SoftSkinDeformer::SetParallelFor(nullptr); }
};

// The posed coach's meshes skinned in parts (on four threads, and backwards) give the bits of
// their serial skinning in every output float, influences found by their node (each part's own scratch
// matrix) included.
TEST_F(SkinningTest, TheCoachSkinnedInPartsGivesTheBitsOfTheSerialSkinning) {
    ParallelForReset reset;
    std::unique_ptr<Actor> coachActor(coach::BuildCoach());
    ASSERT_NE(coachActor, nullptr);
    std::unique_ptr<ActorInstance> instance(new ActorInstance(coachActor.get(), 0));
    instance->SetLocalRot(Quat(0.1f, -0.3f, 0.5f, 0.8f).Normalize());
    instance->SetLocalPos(Vec3(10, -20, 5));
    instance->UpdateTransformations(0.0f, true);
    // The world matrices stay as they are left here for every run below, so all runs skin the same
    // pose.
    BendEveryJoint(*instance, 3);
    const unsigned int numNodes = coachActor->GetNumNodes();

    const Kinema::Node* body = coachActor->FindNodeByID(Kinema::GenerateID(coach::BodyNode(coach::Options()).c_str()));
    ASSERT_NE(body, nullptr);
    Mesh* mesh = const_cast<Kinema::Node*>(body)->GetMesh(0).GetPointer();
    const unsigned int numVerts = mesh->GetNumVertices();
    // More than three full parts means at least four, so there is work for each of the four
    // threads.
    ASSERT_GT(numVerts, 3 * SoftSkinDeformer::kPartVertices + 1) << "the coach must split into several parts";
    auto* skin = static_cast<SkinningInfoVertexAttributeLayer*>(
        mesh->FindSharedVertexAttributeLayer(Kinema::SHAREDLAYERTYPE_SKINNINGINFO));
    ASSERT_NE(skin, nullptr);
    // Every fifth influence moves to one of the nodes outside the bone table, in turn: found by its
    // node from now on, its matrix is worked out in the part's scratch matrix.
    const auto* deformer = static_cast<const SoftSkinDeformer*>(
        const_cast<Kinema::Node*>(body)->GetMeshDeformerStack(0)->FindDeformerByType(Kinema::DEFORMER_SOFTSKIN));
    // The deformer must come from the actor's stack, as its bone table decides which nodes count
    // as outside.
    ASSERT_NE(deformer, nullptr);
    std::vector<unsigned short> outside;
    for (unsigned int n = 0; n < numNodes; ++n) {
        bool inTable = false;
        for (unsigned int b = 0; b < deformer->GetNumBones(); ++b) inTable |= deformer->GetBone(b).mNodeNr == n;
        // The body's own node is left out as well as the bones in the table.
        if (!inTable && n != body->GetNodeIndex()) outside.push_back(static_cast<unsigned short>(n));
    }
    ASSERT_GE(outside.size(), 2u);
    KCore::Array2D<Kinema::SkinInfluence>& table = skin->GetArray2D();
    // Only the node changes; the bone number stays and now points at an entry for another node,
    // which forces the lookup by node. With two nodes outside, elements 0, 5 and 10 get the first,
    // the second and the first again.
    for (unsigned int i = 0; i < table.GetData().GetLength(); i += 5)
        table.GetData()[i].mNodeNr = outside[(i / 5) % outside.size()];

    // Every skinned mesh of the coach, and the parts they split into.
    std::vector<Mesh*> meshes;
    int numParts = 0;
    for (unsigned int n = 0; n < numNodes; ++n) {
        Kinema::Node* node = coachActor->GetNode(n);
        if (!node->GetMesh(0).GetPointer() || !node->GetMeshDeformerStack(0).GetPointer() ||
            !node->GetMeshDeformerStack(0)->FindDeformerByType(Kinema::DEFORMER_SOFTSKIN))
            continue;
        meshes.push_back(node->GetMesh(0).GetPointer());
        // Division rounded up: one vertex more than a full part already makes a second part.
        const unsigned int parts = (meshes.back()->GetNumVertices() + SoftSkinDeformer::kPartVertices - 1) /
                                   SoftSkinDeformer::kPartVertices;
        // A mesh that fits into one part is skinned directly and never reaches the parallel-for,
        // so it adds nothing to the expected count.
        if (parts >= 2) numParts += static_cast<int>(parts);
    }
    // Skins all meshes with the given parallel-for, or serially for null, and returns copies of
    // their outputs one after another, so that runs can be compared element by element.
    const auto skinned = [&](SoftSkinDeformer::ParallelFor parallelFor) {
        SoftSkinDeformer::SetParallelFor(parallelFor);
        sPartsRun = 0;
        for (Mesh* m : meshes) {
            // Wipes the result of the run before, which would otherwise hide vertices that a part
            // failed to write.
            std::memset(static_cast<void*>(m->GetOutPositions()), 0xA5, m->GetNumVertices() * sizeof(Vec3));
            std::memset(static_cast<void*>(m->GetOutNormals()), 0xA5, m->GetNumVertices() * sizeof(Vec3));
        }
        coachActor->UpdateMeshDeformers(instance.get(), 0.0f);
        std::vector<Vec3> out;
        for (Mesh* m : meshes) {
            out.insert(out.end(), m->GetOutPositions(), m->GetOutPositions() + m->GetNumVertices());
            out.insert(out.end(), m->GetOutNormals(), m->GetOutNormals() + m->GetNumVertices());
        }
        return out;
    };
    const std::vector<Vec3> serial = skinned(nullptr);
    // Confirms that the reference run really was serial.
    EXPECT_EQ(sPartsRun.load(), 0);
    const struct {
        const char* what;
        SoftSkinDeformer::ParallelFor parallelFor;
    } ways[] = {{"four threads", &OnFourThreads}, {"backwards", &BackwardsHere}};
    for (const auto& way : ways) {
        const std::vector<Vec3> parts = skinned(way.parallelFor);
        // The exact count shows that every part ran once and that the meshes were in fact split,
        // so equal output cannot come from serial skinning.
        EXPECT_EQ(sPartsRun.load(), numParts) << way.what;
        ASSERT_EQ(parts.size(), serial.size());
        unsigned int differ = 0, first = 0;
        // The counter goes up only where the bytes differ, and `first` is set while it is still 0,
        // so the message names the earliest difference.
        for (unsigned int k = 0; k < serial.size(); ++k)
            if (std::memcmp(&parts[k], &serial[k], sizeof(Vec3)) != 0 && differ++ == 0) first = k;
        EXPECT_EQ(differ, 0u) << way.what << ": first at output vector " << first;
    }
}

}  // namespace

}  // namespace skinning_test
