// Morph targets (weights, phoneme names, the rotation blend, compressed offsets, setups,
// InitFromPose), the morph deformer (offsets, restoring, near-zero weights, damaged records), the
// morph layer pass (blending by layers, manual weights, phoneme averages) and loopable morph
// motions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/core/compare.h"
#include "animation/core/compressed.h"
#include "animation/core/kmath.h"
#include "animation/core/log.h"
#include "animation/core/system.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/kinema.h"
#include "animation/library/linearinterpolator.h"
#include "animation/library/mesh.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionsystem.h"
#include "animation/library/node.h"
#include "animation/library/playbackinfo.h"
#include "animation/library/pmorphdeformer.h"
#include "animation/library/pmorphmotion.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "animation/library/skeletalmotion.h"
#include "animation/library/transformdata.h"
#include "animation/library/vertexlayer.h"
#include "tests/support/kinema_fixture.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_morphs.h"

namespace morph_test {

namespace {

using Kinema::Actor;
using Kinema::ActorInstance;
using Kinema::Mesh;
using Kinema::PMorphMeshDeformer;
using Kinema::PMorphMotion;
using Kinema::PMorphSetup;
using Kinema::PMorphSetupInstance;
using Kinema::PMorphSubMotion;
using Kinema::PMorphTarget;
using Kinema::PMorphTargetStandard;
using Kinema::PlayBackInfo;
using Kinema::VertexAttributeLayerAbstractData;
// The vector and quaternion types of the morph code, with float components as in the mesh layers,
// whose data is cast to Vec3 below.
typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;

// A unit quaternion (x, y, z, w) takes the half angle, hence 360 and not 180: 40 degrees gives h =
// 20 degrees in radians, so about (0.342, 0, 0, 0.940).
Quat AboutX(float degrees) {
    const float h = degrees * KCore::Math::pi / 360.0f;
    return Quat(std::sin(h), 0, 0, std::cos(h));
}

void ExpectNear(const Vec3& a, const Vec3& b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// q and -q are the same rotation, so the sign of the dot product is dropped. For unit quaternions
// it is the cosine of half the angle between them, which makes the tolerance coarser than it
// looks: 1e-6 still lets about 0.16 degrees through, 1e-5 about 0.5.
void ExpectSameRotation(const Quat& a, const Quat& b, float tol, const std::string& what) {
    EXPECT_NEAR(std::fabs(a.Dot(b)), 1.0f, tol) << what;
}

// ---- Targets -----------------------------------------------------------------------------------------

class MorphTargetTest : public fctest::KinemaTest {};

TEST_F(MorphTargetTest, WeightsAreClampedIntoTheRangeAndNormalisedOverIt) {
    PMorphTargetStandard target("w");
    // A new target has the range [0, 1], so both ends clamp here without any setter.
    EXPECT_FLOAT_EQ(target.ClampWeight(1.5f), 1.0f);
    EXPECT_FLOAT_EQ(target.ClampWeight(-0.5f), 0.0f);
    target.SetRangeMin(-1.0f);
    // (0 - -1) / (1 - -1) = 0.5: the maximum is still 1.
    EXPECT_FLOAT_EQ(target.CalcNormalizedWeight(0.0f), 0.5f);
    // A range of no width would divide by zero; the normalised weight is defined as 0 there.
    target.SetRangeMin(2.0f);
    target.SetRangeMax(2.0f);
    EXPECT_FLOAT_EQ(target.CalcNormalizedWeight(2.0f), 0.0f);
}

TEST_F(MorphTargetTest, PhonemeSetsAreNamedInBitOrder) {
    struct Case {
        // Each set bit names one group, lowest bit first: 0x801 is bits 0 and 11, 0x5 is bits 0
        // and 2. Names are joined by commas without a trailing one, and no bits give an empty
        // string, not null, which EXPECT_STREQ tells apart.
        unsigned int sets;
        const char* text;
    } const cases[] = {{0x801, "NEUTRAL_POSE,R_ER"}, {0x5, "NEUTRAL_POSE,AA_AO_OW"}, {0x0, ""}, {0x20, "N_NG_CH_J_DH_D_G_T_K_Z_ZH_TH_S_SH"}};
    // The string may be a temporary; it lives until the end of the comparison, so AsChar() must
    // not be kept in a variable beforehand.
    for (const Case& c : cases) EXPECT_STREQ(PMorphTarget::GetPhonemeSetString(c.sets).AsChar(), c.text) << c.sets;
}

TEST_F(MorphTargetTest, SetupsFindTargetsByNameIgnoringCaseAndInstancesKeepTheirWeights) {
    PMorphSetup setup;
    setup.AddMorphTarget(new PMorphTargetStandard("BLINK"));
    setup.AddMorphTarget(new PMorphTargetStandard("SMILE"));
    // The search returns the very target that was added, so pointers are compared and not names.
    EXPECT_EQ(setup.FindMorphTargetByNameNoCase("Blink"), setup.GetMorphTarget(0));
    EXPECT_EQ(setup.FindMorphTargetByNameNoCase("wink"), nullptr);
    PMorphSetupInstance instance;
    // The first Init makes an entry for each of the two targets; only then may entries 0 and 1 be
    // written.
    instance.Init(&setup);
    instance.GetMorphTarget(0).mWeight = 0.25f;
    instance.GetMorphTarget(1).mWeight = 0.75f;
    instance.GetMorphTarget(1).mIsManual = true;
    setup.AddMorphTarget(new PMorphTargetStandard("JAW"));
    // A second Init on the grown setup adds the third entry with weight 0 and must leave the
    // weights and manual marks of the first two alone.
    instance.Init(&setup);
    ASSERT_EQ(instance.GetNumMorphTargets(), 3u);
    EXPECT_FLOAT_EQ(instance.GetMorphTarget(0).mWeight, 0.25f);
    EXPECT_FLOAT_EQ(instance.GetMorphTarget(1).mWeight, 0.75f);
    EXPECT_TRUE(instance.GetMorphTarget(1).mIsManual);
    EXPECT_FLOAT_EQ(instance.GetMorphTarget(2).mWeight, 0.0f);
    // The entry is tied to its target by this ID, which is also how Entry() in the fixture below
    // finds it.
    EXPECT_EQ(instance.GetMorphTarget(2).mID, setup.GetMorphTarget(2)->GetID());
}

TEST_F(MorphTargetTest, CompressedOffsetsKeepTheCutFactorAndClampNarrowRanges) {
    KCore::TCompressedVector3<float, unsigned short> v;
    // The factor 65535 / 20 = 3276.75 is cut to 3276, so 0 is stored as 10 x 3276 = 32760.
    // Decoding uses the uncut step: 32760 x 20 / 65535 - 10 = -0.0023, so zero does not come back
    // exactly.
    v.FromVector3(Vec3(0, 0, 0), -10.0f, 10.0f);
    EXPECT_EQ(v.x, 32760);
    EXPECT_EQ(v.y, 32760);
    EXPECT_EQ(v.z, 32760);
    EXPECT_NEAR(v.ToVector3(-10.0f, 10.0f).x, -0.0023f, 0.0001f);
    // A range narrower than 1: the factor 131070 no longer wraps in 16 bits.
    v.FromVector3(Vec3(2.0f, 2.3f, 2.5f), 2.0f, 2.5f);
    ExpectNear(v.ToVector3(2.0f, 2.5f), Vec3(2.0f, 2.3f, 2.5f), 0.0001f, "narrow range");
    // Beyond the range: held at its ends.
    v.FromVector3(Vec3(-20.0f, 30.0f, std::nanf("")), -10.0f, 10.0f);
    // -20 lies below the range and becomes 0, 30 lies above and becomes 65535 instead of wrapping.
    // NaN has no place in the range and is stored as 0, the lower end.
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 65535);
    EXPECT_EQ(v.z, 0);
    KCore::TCompressedVector3<float, unsigned char> n;
    // In 8 bits the factor 255 / 2 = 127.5 is cut to 127, so the upper end 1 is stored as 2 x 127
    // = 254 and the code 255 is not reached from within the range.
    n.FromVector3(Vec3(-1.0f, 0.0f, 1.0f), -1.0f, 1.0f);
    EXPECT_EQ(n.x, 0);
    EXPECT_EQ(n.y, 127);
    EXPECT_EQ(n.z, 254);
}

TEST_F(MorphTargetTest, QuaternionClosenessHoldsWJustBeyondOne) {
    const Quat identity;
    // Rounding can leave w slightly above 1. An arc cosine of such a value would be NaN, and
    // comparisons with NaN are false, so equal rotations would count as different.
    EXPECT_TRUE(KCore::Compare<Quat>::IsClose(Quat(0, 0, 0, 1.0000001f), identity, 0.0001f));
    EXPECT_FALSE(KCore::Compare<Quat>::IsClose(AboutX(10), identity, 0.0001f));
    // For vectors the tolerance is held against the squared distance: 0.005 squared is 0.000025,
    // below 0.0001, while 0.02 squared is 0.0004, above it. A tolerance of 0.0001 thus means a
    // distance of 0.01.
    EXPECT_TRUE(KCore::Compare<Vec3>::IsClose(Vec3(1, 2, 3), Vec3(1, 2, 3.005f), 0.0001f));
    EXPECT_FALSE(KCore::Compare<Vec3>::IsClose(Vec3(1, 2, 3), Vec3(1, 2, 3.02f), 0.0001f));
}

// ---- The small face ----------------------------------------------------------------------------------

enum { ROOT, JAW, FACE, NUM_NODES };
constexpr unsigned int kVerts = 4;

// root -> jaw (bind turned 20 degrees about X), face (the mesh of four vertices); targets "open"
// (moves vertex 1 by (0, 0, -1) over [-1, 1], turns the jaw to 40 degrees and
// lowers it by 0.5), "phon" (phoneme sets 0x6) and "hand" (set by hand).
class MorphFaceTest : public fctest::KinemaTest {
protected:
    void SetUp() override {
        fctest::KinemaTest::SetUp();
        // Logged lines land in mLines, which lets tests count warnings exactly and also prove that
        // none came.
        KCore::gKCore->GetLogManager()->AddLogTarget(new fctest::RecordingLogTarget(&mLines, 2 | 4 | 8));
        mActor.reset(new Actor("face"));
        // The nodes are added in the order of the enum, because ROOT, JAW and FACE serve as node
        // indices from here on. A parent of -1 makes a root.
        fctest::AddNode(mActor.get(), "root", -1, Vec3(0, 0, 0));
        fctest::AddNode(mActor.get(), "jaw", ROOT, Vec3(0, 1, 2), AboutX(20));
        fctest::AddNode(mActor.get(), "face", ROOT, Vec3(0, 0, 0));
        Kinema::Node* face = mActor->GetNode(FACE);
        // The level of detail has to exist before mesh 0 can be set on it.
        face->AddLOD();
        // The third argument is the number of original vertices; here each vertex is its own
        // original.
        mMesh = new Mesh(kVerts, 0, kVerts);
        // The node's pointer takes the mesh over. mMesh is only a view of it for the tests, so it
        // is good no longer than mActor.
        face->GetMesh(0) = KCore::Pointer<Mesh>(mMesh);
        for (unsigned int type : {Kinema::LAYERTYPE_POSITIONS, Kinema::LAYERTYPE_NORMALS}) {
            // 12 bytes are the three floats of a Vec3; the last argument asks for a second copy of
            // the data, the originals, which the deformer restores from.
            auto* layer = new VertexAttributeLayerAbstractData(kVerts, type, 12, true);
            for (unsigned int v = 0; v < kVerts; ++v)
                static_cast<Vec3*>(layer->GetOriginalData())[v] =
                    type == Kinema::LAYERTYPE_POSITIONS ? Vec3(float(v), 0, 1) : Vec3(0, 0, 1);
            // Only the originals were filled above; the reset brings them into the current data
            // that Position() and Normal() read.
            layer->ResetToOriginalData();
            mMesh->AddVertexAttributeLayer(layer);
        }
        auto* stack = new Kinema::MeshDeformerStack(mMesh);
        face->SetMeshDeformerStack(KCore::Pointer<Kinema::MeshDeformerStack>(stack), 0);
        mDeformer = new PMorphMeshDeformer(mMesh);
        stack->AddDeformer(mDeformer);

        // AddTarget() reaches through GetMorphSetup(0), so the setup must be in place before the
        // first target.
        mActor->SetMorphSetup(0, KCore::Pointer<PMorphSetup>(new PMorphSetup()));
        mOpen = AddTarget("open", 0);
        // The record's range is narrowed to [-1, 1] here. 32767 decodes to 32767 x 2 / 65535 - 1 =
        // -0.000015, close to zero but not zero, which is why moved positions are compared with a
        // tolerance of 1e-4.
        auto* data = new PMorphTargetStandard::DeformData(FACE, 1);
        data->mMinValue = -1.0f;
        data->mMaxValue = 1.0f;
        data->mDeltas[0] = Delta(1, 32767, 32767, 0);  // (0, 0, -1)
        mOpen->AddDeformData(data);
        // The 0 is the index of the deform data within the target, so the data has to be added to
        // the target first.
        mDeformer->AddDeformPass(PMorphMeshDeformer::DeformPass(mOpen, 0));
        // The rotation is the pose to reach (20 degrees turns to 40, not to 60), while the
        // position is an offset added to the node's own: (0, 1, 2) becomes (0, 1, 1.5) at full
        // weight.
        PMorphTargetStandard::Transformation jaw;
        jaw.mRotation = AboutX(40);
        jaw.mPosition = Vec3(0, 0, -0.5f);
        jaw.mNodeIndex = JAW;
        mOpen->AddTransformation(jaw);
        mPhon = AddTarget("phon", 0x6);
        mHand = AddTarget("hand", 0);
        // Created last, so that its morph entries cover all three targets. A test that adds a
        // target later must call Init on the setup instance again to get an entry for it.
        mInstance.reset(new ActorInstance(mActor.get(), Kinema::TransformData::CLONE_ALL));
    }
    // Users go before what they use: the instance may still be playing motions and refers to the
    // actor, so it goes first, and all of them go before the base class tears down.
    void TearDown() override {
        mInstance.reset();
        mMotions.clear();
        mActor.reset();
        fctest::KinemaTest::TearDown();
    }

    // Adds the target to the actor's setup only; the instance does not get an entry for it by this
    // call.
    PMorphTargetStandard* AddTarget(const char* name, unsigned int sets) {
        auto* target = new PMorphTargetStandard(name);
        target->SetPhonemeSets(sets);
        mActor->GetMorphSetup(0)->AddMorphTarget(target);
        return target;
    }
    // Builds a record from codes already compressed. The casts cut fractions, so 32767.5 is stored
    // as 32767, and a value must lie within 0 to 65535. The default normal code 128 is next to no
    // change: 128 x 2 / 255 - 1 = 0.004.
    static PMorphTargetStandard::VertexDelta Delta(unsigned int vertex, float x, float y, float z,
                                                   unsigned char nx = 128, unsigned char ny = 128, unsigned char nz = 128) {
        PMorphTargetStandard::VertexDelta d;
        d.mPosition.x = static_cast<unsigned short>(x);
        d.mPosition.y = static_cast<unsigned short>(y);
        d.mPosition.z = static_cast<unsigned short>(z);
        d.mNormal.x = nx;
        d.mNormal.y = ny;
        d.mNormal.z = nz;
        d.mVertexNr = vertex;
        return d;
    }
    // Looks the entry up anew on each call, so it stays right after Init or after mInstance is
    // replaced. The target must have an entry: the index of a failed search is not checked.
    PMorphSetupInstance::MorphTarget& Entry(const PMorphTarget* target) {
        PMorphSetupInstance& weights = mInstance->GetMorphSetupInstance();
        return weights.GetMorphTarget(weights.FindMorphTargetIndexByID(target->GetID()));
    }
    float Weight(const PMorphTarget* target) { return Entry(target).mWeight; }
    // Reads the current, deformed data and not the originals.
    Vec3 Position(unsigned int v) const {
        return static_cast<const Vec3*>(mMesh->FindVertexData(Kinema::LAYERTYPE_POSITIONS))[v];
    }
    Vec3 Normal(unsigned int v) const { return static_cast<const Vec3*>(mMesh->FindVertexData(Kinema::LAYERTYPE_NORMALS))[v]; }
    // Runs the deformers alone, without the layer pass, so weights written into the entries by
    // hand are what the deformer sees.
    void Deform() { mActor->UpdateMeshDeformers(mInstance.get(), 0.0f); }

    // A morph motion whose sub-motions hold constant weights (keys at 0 and 2 s).
    struct Sub {
        const char* target;
        float weight;
        // 0 makes a plain curve that drives the target of the same name; any bit makes it a
        // phoneme curve, which reaches targets through shared sets.
        unsigned int sets;
    };
    // Sub-motions and targets meet only by the ID generated from the name, so a name without a
    // target, such as "p2" below, is allowed.
    PMorphMotion* Motion(const char* name, const std::vector<Sub>& subs) {
        auto* motion = new PMorphMotion(name);
        for (const Sub& s : subs) {
            auto* sub = new PMorphSubMotion();
            sub->SetID(Kinema::GenerateID(s.target));
            sub->SetPhonemeSets(s.sets);
            sub->GetKeyTrack().SetNumKeys(2);
            // Both keys hold the same value, so the result does not depend on the time at which
            // the track is read.
            sub->GetKeyTrack().SetKey(0, 0.0f, s.weight);
            sub->GetKeyTrack().SetKey(1, 2.0f, s.weight);
            sub->GetKeyTrack().SetInterpolator(
                new Kinema::LinearInterpolator<float, KCore::TCompressedFloat<float, unsigned short>>());
            sub->GetKeyTrack().Init();
            motion->AddSubMotion(sub);
        }
        // Both values are gathered from the sub-motions, so they are updated once all of these are
        // added. The longest track ends at 2 s, which becomes the maximum time.
        motion->UpdatePhonemeInfluenceStatus();
        motion->UpdateMaxTime();
        // Keeps the motion alive as long as an instance may play it; callers get a plain pointer
        // and must not delete it.
        mMotions.emplace_back(motion);
        return motion;
    }
    // A motion with a jaw track and no morph curve at all, to see what such a layer does to the
    // morph weights below it.
    Kinema::SkeletalMotion* Skeletal() {
        auto* motion = new Kinema::SkeletalMotion("skeletal");
        motion->AddSubMotion(new Kinema::SkeletalSubMotion("jaw"));
        motion->UpdateMaxTime();
        mMotions.emplace_back(motion);
        return motion;
    }
    // Higher priority puts the motion on an upper layer. Without blend-in time the layer has its
    // full target weight at once, so an update by zero seconds is enough. A failing ASSERT only
    // leaves this helper; the calling test goes on.
    void Play(Kinema::Motion* motion, unsigned int priority, float weight, bool mix = false) {
        PlayBackInfo info;
        info.mPriorityLevel = priority;
        info.mBlendInTime = 0.0f;
        info.mTargetWeight = weight;
        info.mMix = mix;
        ASSERT_NE(mInstance->GetMotionSystem()->PlayMotion(motion, &info), nullptr);
    }
    // Zero seconds pass: the layers are blended, but no motion advances.
    void Update() { mInstance->UpdateTransformations(0.0f, true); }

    std::vector<std::string> mLines;
    // Members are destroyed from the last to the first, so the instance goes before the motions
    // and these before the actor, the same order as in TearDown().
    std::unique_ptr<Actor> mActor;
    Mesh* mMesh = nullptr;
    PMorphMeshDeformer* mDeformer = nullptr;
    PMorphTargetStandard *mOpen = nullptr, *mPhon = nullptr, *mHand = nullptr;
    std::vector<std::unique_ptr<Kinema::Motion>> mMotions;
    std::unique_ptr<ActorInstance> mInstance;
};

// ---- Node transformations ----------------------------------------------------------------------------

TEST_F(MorphFaceTest, ApplyMovesTheNodeByTheClampedWeightAndTurnsItByTheNormalisedOne) {
    Kinema::TransformData& data = mInstance->GetTransformData();
    mOpen->Apply(mInstance.get(), 1.5f);  // acts as 1
    ExpectNear(data.GetLocalTransforms()[JAW].mPosition, Vec3(0, 1, 1.5f), 1e-6f, "full weight");
    ExpectSameRotation(data.GetLocalTransforms()[JAW].mRotation, AboutX(40), 1e-6f, "full weight");

    // The first Apply left the jaw moved and turned; without going back to the bind pose its
    // offset would count in the next check.
    data.SetLocalTransform(JAW, data.GetOrgTransforms()[JAW]);
    // With the range [-1, 1], weight 0 is normalised to 0.5, which turns the jaw half way from 20
    // to 40 degrees. The position takes the clamped weight itself, 0, and so does not move.
    mOpen->SetRangeMin(-1.0f);  // weight 0 is now half way
    mOpen->Apply(mInstance.get(), 0.0f);
    ExpectNear(data.GetLocalTransforms()[JAW].mPosition, Vec3(0, 1, 2), 1e-6f, "no offset at 0");
    ExpectSameRotation(data.GetLocalTransforms()[JAW].mRotation, AboutX(30), 1e-5f, "half way");

    Vec3 position(0, 0, 0), scale(1, 1, 1);
    Quat rotation = AboutX(10);
    // Here the change is laid over the values passed in and not over the node: weight 1 is
    // normalised to 1, the full turn from bind to pose is 40 - 20 = 20 degrees, and 10 + 20 = 30.
    mOpen->ApplyTransformation(mInstance.get(), JAW, position, rotation, scale, 1.0f);
    ExpectNear(position, Vec3(0, 0, -0.5f), 1e-6f, "ApplyTransformation position");
    ExpectSameRotation(rotation, AboutX(30), 1e-5f, "ApplyTransformation rotation");
    Vec3 untouched(7, 7, 7);
    // The target holds nothing for ROOT, so the vector must come back bit for bit, hence the
    // tolerance of 0.
    mOpen->ApplyTransformation(mInstance.get(), ROOT, untouched, rotation, scale, 1.0f);
    ExpectNear(untouched, Vec3(7, 7, 7), 0.0f, "a node without transformation");
}

TEST_F(MorphFaceTest, ANegatedBindRotationLeavesTheNodeUnchanged) {
    PMorphTargetStandard* same = AddTarget("same", 0);
    PMorphTargetStandard::Transformation t;
    // The same rotation as the bind pose with all signs flipped. A blend that ignored the sign
    // would go wrong between the two: at 0.5 the sum q / 2 + (-q) / 2 is zero and no rotation at
    // all.
    t.mRotation = -AboutX(20);
    t.mNodeIndex = JAW;
    same->AddTransformation(t);
    Kinema::TransformData& data = mInstance->GetTransformData();
    for (float w : {0.3f, 0.5f, 1.0f}) {
        data.SetLocalTransform(JAW, data.GetOrgTransforms()[JAW]);
        same->Apply(mInstance.get(), w);
        ExpectSameRotation(data.GetLocalTransforms()[JAW].mRotation, AboutX(20), 1e-6f, "weight " + std::to_string(w));
    }
}

// ---- The deformer ------------------------------------------------------------------------------------

TEST_F(MorphFaceTest, TheDeformerAddsWeightedOffsetsOverTheRestoredOriginals) {
    // Half of (0, 0, -1) lowers z from 1 to 0.5.
    Entry(mOpen).mWeight = 0.5f;
    Deform();
    Deform();  // restored first: not added twice
    ExpectNear(Position(1), Vec3(1, 0, 0.5f), 1e-4f, "half the offset");
    ExpectNear(Position(0), Vec3(0, 0, 1), 0.0f, "unmoved vertex");
    // Such a weight counts as zero: the pass is skipped, and the position equals the original
    // exactly instead of being off by 0.00005.
    Entry(mOpen).mWeight = 0.00005f;
    Deform();
    ExpectNear(Position(1), Vec3(1, 0, 1), 0.0f, "near zero: the originals");
    EXPECT_TRUE(mDeformer->GetDeformPass(0).mLastNearZero);
    // Unclamped, z would land at 1 - 7 = -6. The pass must also take back its near-zero mark from
    // the deform before.
    Entry(mOpen).mWeight = 7.0f;  // clamped to 1
    Deform();
    ExpectNear(Position(1), Vec3(1, 0, 0), 1e-4f, "clamped");
    EXPECT_FALSE(mDeformer->GetDeformPass(0).mLastNearZero);
}

TEST_F(MorphFaceTest, AFullRecordOverMinusTenToTenMovesByTen) {
    PMorphTargetStandard* full = AddTarget("full", 0);
    auto* data = new PMorphTargetStandard::DeformData(FACE, 1);
    // No range is set, so the data keeps its default of [-10, 10]: 65535 is +10 and 0 is -10,
    // which takes vertex 2 from (2, 0, 1) to (12, -10, 11). Normal bytes span [-1, 1], so (0, 0,
    // 1) plus (1, -1, 1) gives (1, -1, 2).
    data->mDeltas[0] = Delta(2, 65535, 0, 65535, 255, 0, 255);
    full->AddDeformData(data);
    mDeformer->AddDeformPass(PMorphMeshDeformer::DeformPass(full, 0));
    // Gives the new target its entry; without it the lookup in the next line would find none.
    mInstance->GetMorphSetupInstance().Init(mActor->GetMorphSetup(0).GetPointer());
    Entry(full).mWeight = 1.0f;
    Deform();
    ExpectNear(Position(2), Vec3(12, -10, 11), 1e-4f, "position");
    ExpectNear(Normal(2), Vec3(1, -1, 2), 1e-5f, "normal, not renormalised");
}

TEST_F(MorphFaceTest, ATargetWithoutAnInstanceEntryWeighsNothing) {
    Entry(mOpen).mWeight = 1.0f;
    Deform();
    PMorphTargetStandard* late = AddTarget("late", 0);  // the instance's entries are not renewed
    auto* data = new PMorphTargetStandard::DeformData(FACE, 1);
    // At any real weight this record would move vertex 3 by 10 on each axis, so the exact check
    // below shows that the pass did nothing.
    data->mDeltas[0] = Delta(3, 65535, 65535, 65535);
    late->AddDeformData(data);
    mDeformer->AddDeformPass(PMorphMeshDeformer::DeformPass(late, 0));
    Deform();
    ExpectNear(Position(3), Vec3(3, 0, 1), 0.0f, "no entry");
    ExpectNear(Position(1), Vec3(1, 0, 0), 1e-4f, "the other pass still applies");
}

TEST_F(MorphFaceTest, RecordsPastTheMeshAreLeftOutWithOneWarning) {
    PMorphTargetStandard* bad = AddTarget("bad", 0);
    auto* data = new PMorphTargetStandard::DeformData(FACE, 2);
    // Vertex 99 does not exist in a mesh of four. It stands first, so the valid record after it
    // also shows that the pass goes on past a bad one.
    data->mDeltas[0] = Delta(99, 65535, 65535, 65535);
    data->mDeltas[1] = Delta(0, 65535, 32767.5f, 32767.5f);
    bad->AddDeformData(data);
    mDeformer->AddDeformPass(PMorphMeshDeformer::DeformPass(bad, 0));
    mInstance->GetMorphSetupInstance().Init(mActor->GetMorphSetup(0).GetPointer());
    Entry(bad).mWeight = 1.0f;
    Deform();
    // The second run would log the warning again if it were not remembered; exactly one line is
    // expected.
    Deform();
    ExpectNear(Position(0), Vec3(10, 0, 1), 1e-3f, "the record inside");
    ASSERT_EQ(mLines.size(), 1u);
    EXPECT_NE(mLines[0].find("1 deform records of morph target 'bad' lie beyond the mesh's 4 vertices"), std::string::npos)
        << mLines[0];
}

// ---- The layer pass ----------------------------------------------------------------------------------

TEST_F(MorphFaceTest, LayersBlendMorphWeightsFromTheBottomUp) {
    struct Case {
        const char* name;
        float lower, upper;  // the lower layer's curve (< 0: a skeletal layer) and the upper layer's (< 0: none)
        // An upper curve blends by its weight: 0.5 x 0.7 + 0.5 x 0.2 = 0.45. A skeletal layer has
        // no curves and still fades what lies below, even when mixing: 0.8 x (1 - 0.25) = 0.6, and
        // nothing is left at full weight.
        float upperWeight;
        bool upperMixes;
        float expected;
    } const cases[] = {
        {"alone", 0.7f, -1, 0, false, 0.7f},
        {"0.7 at half weight over 0.2", 0.2f, 0.7f, 0.5f, true, 0.45f},
        {"a skeletal layer at full weight over it", 0.7f, -2, 1.0f, true, 0.0f},
        {"a skeletal layer at weight 0.25 over it", 0.8f, -2, 0.25f, true, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mInstance->GetMotionSystem()->StopAllMotions();
        // A fresh instance for each case, so that no layer or weight of the case before can leak
        // into the next.
        mInstance.reset(new ActorInstance(mActor.get(), Kinema::TransformData::CLONE_ALL));
        Play(Motion("lower", {{"open", c.lower, 0}}), 0, 1.0f);
        // In the upper column -2 selects the skeletal layer and -1 leaves the lower motion alone.
        // The values come straight from the table, so comparing floats exactly works.
        if (c.upper == -2)
            Play(Skeletal(), 1, c.upperWeight, c.upperMixes);
        else if (c.upper >= 0)
            Play(Motion("upper", {{"open", c.upper, 0}}), 1, c.upperWeight, c.upperMixes);
        Update();
        EXPECT_NEAR(Weight(mOpen), c.expected, 1e-4f);
    }
}

TEST_F(MorphFaceTest, AManualWeightStaysAndAMotionWithoutTheTargetKeepsItOnlyWhenMixing) {
    // The lower motion drives "hand" to 1 at full weight, so a kept 0.3 can only come from the
    // manual mark.
    Entry(mHand).mIsManual = true;
    Entry(mHand).mWeight = 0.3f;
    Play(Motion("lower", {{"open", 0.6f, 0}, {"hand", 1.0f, 0}}), 0, 1.0f);
    // "other" has no curve for "open". When mixing, the gap is filled with the value from below;
    // when not, it counts as 0.
    Play(Motion("other", {{"phon", 0.0f, 0}}), 1, 0.5f, true);
    Update();
    EXPECT_FLOAT_EQ(Weight(mHand), 0.3f);
    EXPECT_NEAR(Weight(mOpen), 0.6f, 1e-4f);  // mixing: 0.5 x 0.6 + 0.5 x 0.6
    mInstance->GetMotionSystem()->StopAllMotions();
    // The new instance also drops the manual mark and all weights of the first half.
    mInstance.reset(new ActorInstance(mActor.get(), Kinema::TransformData::CLONE_ALL));
    Play(Motion("lower", {{"open", 0.6f, 0}}), 0, 1.0f);
    Play(Motion("other", {{"phon", 0.0f, 0}}), 1, 0.5f, false);
    Update();
    EXPECT_NEAR(Weight(mOpen), 0.3f, 1e-4f);  // not mixing: 0.5 x 0 + 0.5 x 0.6
}

TEST_F(MorphFaceTest, APhonemeTargetTakesTheAverageOfTheCurvesSharingItsSets) {
    // "phon" has the sets 0x6, that is 0x2 and 0x4, so "p2" and "p4" share one with it and "p8"
    // does not: (0.2 + 0.6) / 2 = 0.4. With "p8" counted in, it would be 0.6.
    Play(Motion("speech", {{"p2", 0.2f, 0x2}, {"p4", 0.6f, 0x4}, {"p8", 1.0f, 0x8}}), 0, 1.0f);
    Update();
    EXPECT_NEAR(Weight(mPhon), 0.4f, 1e-4f);
}

TEST_F(MorphFaceTest, TheCoachsBlinkDrivesOnlyItsTarget) {
    // The builder returns a plain pointer that the caller owns, and null for a name it does not
    // know, as "yawn" shows below.
    std::unique_ptr<PMorphMotion> blink(coach::BuildMorphMotion("blink"));
    ASSERT_NE(blink, nullptr);
    EXPECT_FLOAT_EQ(blink->GetMaxTime(), 2.0f);
    ASSERT_EQ(blink->GetNumSubMotions(), 1u);
    const Kinema::CompressedFloatKeyTrack& track = blink->GetSubMotion(0)->GetKeyTrack();
    // Half way up at 0.05 s, closed at 0.1 s and open again by 1 s, although the motion lasts 2 s.
    EXPECT_NEAR(track.GetValueAtTime(0.05f), 0.5f, 1e-4f);
    EXPECT_NEAR(track.GetValueAtTime(0.1f), 1.0f, 1e-4f);
    EXPECT_NEAR(track.GetValueAtTime(1.0f), 0.0f, 1e-4f);
    std::unique_ptr<PMorphMotion> speak(coach::BuildMorphMotion("speak"));
    ASSERT_NE(speak, nullptr);
    EXPECT_TRUE(speak->HasPhonemeInfluence());
    EXPECT_EQ(coach::BuildMorphMotion("yawn"), nullptr);
}

// ---- Morph motions -----------------------------------------------------------------------------------

TEST_F(MorphFaceTest, MakeLoopableClosesTheCurveAndStartsItAtZero) {
    PMorphMotion* motion = Motion("loop", {{"open", 0.0f, 0}});
    Kinema::CompressedFloatKeyTrack& track = motion->GetSubMotion(0)->GetKeyTrack();
    // The keys are moved off zero on purpose: 0.2 and 1.2 must both shift back by 0.2, to 0 and 1.
    track.SetKey(0, 0.2f, 0.25f);
    track.SetKey(1, 1.2f, 0.75f);
    motion->AddSubMotion(new PMorphSubMotion());  // no keys: left alone
    // Adds a key 0.5 s after the last one, at 1 + 0.5 = 1.5, holding the value of the first key,
    // so the end of the loop runs into its start.
    motion->MakeLoopable(0.5f);
    ASSERT_EQ(track.GetNumKeys(), 3);
    EXPECT_FLOAT_EQ(track.GetKey(0).GetTime(), 0.0f);
    EXPECT_FLOAT_EQ(track.GetKey(1).GetTime(), 1.0f);
    EXPECT_FLOAT_EQ(track.GetKey(2).GetTime(), 1.5f);
    // Compares the stored codes and not the decoded floats: the closing key is an exact copy.
    EXPECT_EQ(track.GetKey(2).GetStorageValue().value, track.GetKey(0).GetStorageValue().value);
    EXPECT_EQ(motion->GetSubMotion(1)->GetKeyTrack().GetNumKeys(), 0);
    // The curve now ends at 1.5 s, but Motion() had already set the maximum time to 2.
    EXPECT_FLOAT_EQ(motion->GetMaxTime(), 2.0f);  // never lowered
    EXPECT_EQ(motion->FindSubMotionByID(Kinema::GenerateID("open")), 0u);
    EXPECT_EQ(motion->FindSubMotionByID(Kinema::GenerateID("nothing")), 0xFFFFFFFFu);
}

// ---- InitFromPose ------------------------------------------------------------------------------------

TEST_F(MorphFaceTest, InitFromPoseCapturesTheMovedVerticesAndTheTurnedNodes) {
    // Two actors built alike: one stays neutral, the other is changed and becomes the pose. The
    // same IDs therefore find matching nodes in both.
    std::unique_ptr<Actor> neutral(coach::BuildCoach());
    Actor* pose = coach::BuildCoach();
    ASSERT_TRUE(neutral && pose);
    const unsigned int headId = Kinema::GenerateID(coach::HeadNode(coach::Options()).c_str());
    Kinema::Node* poseHead = pose->FindNodeByID(headId);
    Kinema::Node* neutralHead = neutral->FindNodeByID(headId);
    Mesh* mesh = poseHead->GetMesh(0).GetPointer();
    // Raise the front of the face by 0.4 (every vertex of an original alike) and turn the jaw.
    auto* positions = static_cast<Vec3*>(mesh->FindOriginalVertexData(Kinema::LAYERTYPE_POSITIONS));
    float front = 0.0f;
    // The front of the face is where y is smallest. The limit lies 2 above that: a smallest y of
    // -9 would take every vertex below -7.
    for (unsigned int v = 0; v < mesh->GetNumVertices(); ++v) front = std::min(front, positions[v].y);
    front += 2.0f;
    unsigned int moved = 0;
    for (unsigned int v = 0; v < mesh->GetNumVertices(); ++v)
        if (positions[v].y < front) {
            // Only z changes, so the test on y gives the same answer for the neutral mesh, which
            // the loop further down relies on.
            positions[v].z += 0.4f;
            ++moved;
        }
    // Without a moved vertex the later checks would have nothing to look at.
    ASSERT_GT(moved, 0u);
    const unsigned int jaw = pose->FindNodeByID(Kinema::GenerateID(coach::kJaw))->GetNodeIndex();
    // The bind transform is changed, not the local one, since the target is taken from the
    // difference between the two bind poses.
    pose->GetTransformData().GetOrgTransforms()[jaw].mRotation = AboutX(15);
    // The neutral head may already have passes, so the new one is expected right after these and
    // not at index 0.
    const unsigned int passesBefore = static_cast<PMorphMeshDeformer*>(
        neutralHead->GetMeshDeformerStack(0)->FindDeformerByType(Kinema::DEFORMER_PMORPH))->GetNumDeformPasses();

    PMorphTargetStandard target("raised");
    // Besides filling the target, this adds a deform pass to the neutral head. The test neither
    // deletes pose nor reads it afterwards; the jaw's index and the count of moved vertices were
    // taken before.
    EXPECT_TRUE(target.InitFromPose(true, true, neutral.get(), pose, true));
    ASSERT_EQ(target.GetNumDeformDatas(), 1u);
    const PMorphTargetStandard::DeformData* data = target.GetDeformData(0);
    EXPECT_EQ(data->mNodeIndex, neutralHead->GetNodeIndex());
    EXPECT_EQ(data->mNumVerts, moved);
    EXPECT_FLOAT_EQ(data->mMinValue, 0.0f);  // [0, 0.4] widened to [0, 1]
    EXPECT_FLOAT_EQ(data->mMaxValue, 1.0f);
    const Vec3* neutralPos =
        static_cast<const Vec3*>(neutralHead->GetMesh(0)->FindOriginalVertexData(Kinema::LAYERTYPE_POSITIONS));
    for (unsigned int k = 0; k < data->mNumVerts; ++k) {
        // Guards the index into neutralPos in the next line, so it must stop the test and not just
        // report.
        ASSERT_LT(data->mDeltas[k].mVertexNr, neutralHead->GetMesh(0)->GetNumVertices());
        EXPECT_LT(neutralPos[data->mDeltas[k].mVertexNr].y, front);
        // Over [0, 1] one code is a step of 1 / 65535 = 0.000015, well within the tolerance.
        ExpectNear(data->mDeltas[k].mPosition.ToVector3(0.0f, 1.0f), Vec3(0, 0, 0.4f), 1e-4f, "offset");
    }
    // Only the jaw was turned; nodes equal in both actors must not be recorded.
    ASSERT_EQ(target.GetNumTransformations(), 1u);
    EXPECT_EQ(target.GetTransformation(0).mNodeIndex, jaw);
    ExpectSameRotation(target.GetTransformation(0).mRotation, AboutX(15), 1e-6f, "pose rotation");
    ExpectNear(target.GetTransformation(0).mPosition, Vec3(0, 0, 0), 0.0f, "no position offset");
    const auto* deformer = static_cast<PMorphMeshDeformer*>(
        neutralHead->GetMeshDeformerStack(0)->FindDeformerByType(Kinema::DEFORMER_PMORPH));
    ASSERT_EQ(deformer->GetNumDeformPasses(), passesBefore + 1);
    EXPECT_EQ(deformer->GetDeformPass(passesBefore).mMorphTarget, &target);
    EXPECT_TRUE(mLines.empty());
}

TEST_F(MorphFaceTest, InitFromPoseTellsMismatchedMeshes) {
    // Builds a one-node actor whose "face" matches the fixture's by name, though its index is 0
    // and not FACE. Its vertices sit at y = 5 instead of 0, so every vertex compared counts as
    // moved.
    auto faceCopy = [&](unsigned int verts, unsigned int orgs) {
        Actor* copy = new Actor("copy");
        fctest::AddNode(copy, "face", -1, Vec3(0, 0, 0));
        copy->GetNode(0)->AddLOD();
        Mesh* mesh = new Mesh(verts, 0, orgs);
        auto* layer = new VertexAttributeLayerAbstractData(verts, Kinema::LAYERTYPE_POSITIONS, 12, false);
        for (unsigned int v = 0; v < verts; ++v) static_cast<Vec3*>(layer->GetData())[v] = Vec3(float(v), 5, 1);
        mesh->AddVertexAttributeLayer(layer);
        copy->GetNode(0)->GetMesh(0) = KCore::Pointer<Mesh>(mesh);
        return copy;
    };
    PMorphTargetStandard first("first");
    // Only the number of originals differs, 5 against 4. Records are matched through the
    // originals, so this mesh is skipped altogether.
    first.InitFromPose(false, true, mActor.get(), faceCopy(kVerts, kVerts + 1), true);
    EXPECT_EQ(first.GetNumDeformDatas(), 0u);
    PMorphTargetStandard second("second");
    // The originals agree and only the vertex count differs, 6 against 4. That brings a warning,
    // but the mesh is still used, with records for the four vertices of the base mesh only.
    second.InitFromPose(false, true, mActor.get(), faceCopy(kVerts + 2, kVerts), true);
    ASSERT_EQ(mLines.size(), 2u);
    EXPECT_EQ(mLines[0],
              "Kinema::PMorphTargetStandard::InitFromPose() - Number of original vertices from base mesh (4 org verts) "
              "differs from morph target num org vertices (5 verts)");
    EXPECT_EQ(mLines[1],
              "Kinema::PMorphTargetStandard::InitFromPose() - Number of vertices of base mesh (4 verts) is different "
              "from the number of morph target vertices (6 verts). This can lead to some visual shading errors.");
    ASSERT_EQ(second.GetNumDeformDatas(), 1u);  // processed: every vertex moved by (0, 5, 0)
    EXPECT_EQ(second.GetDeformData(0)->mNumVerts, kVerts);
}

}  // namespace

}  // namespace morph_test
