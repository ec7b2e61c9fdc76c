// Local poses and their blends: the plain blend by layer weight, the sign fix of opposite
// quaternions, mixing layers, additive layers, per-node byte weights, the nodes the blends may
// touch, resizing, and the local-transform helpers against an independent reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/localpose.h"
#include "animation/library/motioninstance.h"
#include "animation/library/transformdata.h"
#include "tests/support/kinema_fixture.h"
#include "tests/support/maths_ref.h"

namespace {

using Kinema::Actor;
using Kinema::ActorInstance;
using Kinema::LocalPose;
using Kinema::LocalTransform;
using Kinema::MotionInstance;
using fctest::ExpectNear;
typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;

// root, spine, two arm nodes, the other arm, a leg; the leg is not enabled.
enum { ROOT, SPINE, ARM, HAND, ARM_L, LEG, NUM_NODES };

// Four normal draws, normalised, give directions spread evenly over the unit quaternions, so pairs
// in opposite hemispheres can turn up too. C++ leaves the evaluation order of the arguments open,
// so the values may differ between compilers; tests therefore compare with poses made in the same
// run, not with stored numbers.
Quat RandomUnit(std::mt19937& rng) {
    std::normal_distribution<float> n(0.0f, 1.0f);
    return Quat(n(rng), n(rng), n(rng), n(rng)).Normalize();
}

Vec3 RandomVec(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-5.0f, 5.0f);
    return Vec3(u(rng), u(rng), u(rng));
}

// The same seed reproduces the same pose within one build. Tests count on this: filling with seed
// 1 gives a fresh copy of mBase to blend into.
void Fill(LocalPose& pose, unsigned int seed) {
    std::mt19937 rng(seed);
    pose.SetNumTransforms(NUM_NODES, true);
    for (unsigned int i = 0; i < NUM_NODES; ++i) pose[i] = LocalTransform(RandomVec(rng), RandomUnit(rng));
}

// Compares bytes, which is stricter than a tolerance: it tells a value that was copied or left
// alone from one that was recomputed and came out nearly equal.
bool Same(const LocalTransform& a, const LocalTransform& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The plain blend written out independently: linear positions, normalised linear rotations with
// b negated when the two are in opposite hemispheres.
LocalTransform Expected(const LocalTransform& a, const LocalTransform& b, float w) {
    // Weights outside the open interval from 0 to 1 return an input unchanged, with no rounding
    // from the normalisation. Tests can then demand exact equality at the ends.
    if (w >= 1) return b;
    if (w <= 0) return a;
    // With a negative dot product and w = 0.25 the sum becomes 0.75 p - 0.25 r. The result stays
    // in the hemisphere of a and takes the shorter way round.
    const float s = a.mRotation.Dot(b.mRotation) < 0 ? -1.0f : 1.0f;
    const Quat& p = a.mRotation;
    const Quat& r = b.mRotation;
    const float u = s * w;
    const mref::Quat<float> q = mref::Normalized(mref::Quat<float>{
        (1 - w) * p.x + u * r.x, (1 - w) * p.y + u * r.y, (1 - w) * p.z + u * r.z, (1 - w) * p.w + u * r.w});
    return LocalTransform(a.mPosition * (1 - w) + b.mPosition * w, Quat(q.x, q.y, q.z, q.w));
}

typedef mref::Quat<float> RefQuat;
typedef mref::Vec3<float> RefVec;
typedef mref::Mat3<float> RefMat;

// These conversions copy components one for one, so the reference maths sees the same numbers as
// the library.
RefQuat ToRef(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
RefVec ToRef(const Vec3& v) { return {{{v.x}, {v.y}, {v.z}}}; }
Quat FromRef(const RefQuat& q) { return Quat(q.x, q.y, q.z, q.w); }
Vec3 FromRef(const RefVec& v) { return Vec3(v(0), v(1), v(2)); }

// Frobenius-norm closeness: |a - b| <= tol * min(|a|, |b|).
template <int R, int C>
bool IsApprox(const mref::Mat<float, R, C>& a, const mref::Mat<float, R, C>& b, float tol) {
    // Works on squared sums to avoid square roots, which is why tol is squared as well. With both
    // norms at 10 and tol = 1e-4, a difference of norm 1e-3 is still accepted: 1e-6 against 1e-8 *
    // 100. The bound shrinks with the smaller norm, so against an all-zero matrix just an exact
    // match passes.
    float d = 0, na = 0, nb = 0;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            d += (a(r, c) - b(r, c)) * (a(r, c) - b(r, c));
            na += a(r, c) * a(r, c);
            nb += b(r, c) * b(r, c);
        }
    return d <= tol * tol * std::min(na, nb);
}

// Fixture with a six-node actor whose leg is disabled, a motion instance that carries blend
// settings, and two fixed poses: mBase to blend from and mLayer to blend in.
class PoseTest : public fctest::KinemaTest {
protected:
    void SetUp() override {
        fctest::KinemaTest::SetUp();
        std::srand(3);
        mActor.reset(new Actor("poser"));
        std::mt19937 rng(99);
        const char* names[NUM_NODES] = {"root", "spine", "arm", "hand", "arm_l", "leg"};
        // Every parent comes before its children, so the index is already present in the actor
        // when a node is added.
        const int parents[NUM_NODES] = {-1, ROOT, SPINE, ARM, SPINE, ROOT};
        for (unsigned int i = 0; i < NUM_NODES; ++i)
            fctest::AddNode(mActor.get(), names[i], parents[i], RandomVec(rng), RandomUnit(rng));
        mInstance.reset(new ActorInstance(mActor.get(), Kinema::TransformData::CLONE_ALL));
        // Takes the leg out of the instance's enabled nodes, making it the witness for writes to
        // places a blend must leave alone.
        mInstance->DisableNode(LEG);
        // No motion is attached: the tests supply the layer pose themselves and use this object
        // for its mix mode, blend mode, node links and node weights.
        mMotion.reset(new MotionInstance(nullptr, mInstance.get(), 0xFFFFFFFFu));
        // Several tests refill a pose with seed 1 and compare the result with mBase, so this seed
        // must stay in step with theirs.
        Fill(mBase, 1);
        Fill(mLayer, 2);
    }
    // Members would otherwise be destroyed after the base TearDown has run. The poses give back
    // their storage and the objects are released, dependents first, while the library is still up.
    void TearDown() override {
        mBase.SetNumTransforms(0, true);
        mLayer.SetNumTransforms(0, true);
        mMotion.reset();
        mInstance.reset();
        mActor.reset();
        fctest::KinemaTest::TearDown();
    }
    // The instance's original local transform of a node, which additive layers measure their
    // difference from.
    const LocalTransform& Bind(unsigned int node) const {
        return mInstance->GetTransformData().GetOrgTransforms()[node];
    }
    // Gives the listed nodes a motion link, marking them as driven by the layer. Links add up over
    // a test, and nodes not listed keep the state the motion instance gave them.
    void Link(std::initializer_list<unsigned int> nodes) {
        for (unsigned int node : nodes) mMotion->GetMotionLinks()[node] = 0;
    }

    std::unique_ptr<Actor> mActor;
    std::unique_ptr<ActorInstance> mInstance;
    std::unique_ptr<MotionInstance> mMotion;
    LocalPose mBase, mLayer;
};

// ---- Non-mixed layers --------------------------------------------------------------------------

TEST_F(PoseTest, ALayerWeightOfOneCopiesZeroKeepsAndBetweenBlends) {
    // The values beyond 0 and 1 check that the weight is clamped: 1.5 must act as 1 and -0.5 as 0.
    // No node is linked, so this also shows that a non-mixing layer reaches enabled nodes without
    // links.
    for (float w : {1.0f, 1.5f, 0.0f, -0.5f, 0.25f, 0.75f}) {
        LocalPose pose;
        // Blend writes into the pose itself, so each weight needs an untouched source.
        Fill(pose, 1);
        pose.Blend(&mLayer, w, mMotion.get());
        for (unsigned int i = 0; i < NUM_NODES; ++i) {
            if (i == LEG) {
                EXPECT_TRUE(Same(pose[i], mBase[i])) << "weight " << w;
            } else if (w >= 1 || w <= 0) {
                // At the ends the result must be a bit-exact copy; in between it is computed, so a
                // small tolerance applies.
                EXPECT_TRUE(Same(pose[i], w >= 1 ? mLayer[i] : mBase[i])) << "weight " << w << " node " << i;
            } else {
                ExpectNear(pose[i], Expected(mBase[i], mLayer[i], w), 1e-6f,
                           "weight " + std::to_string(w) + " node " + std::to_string(i));
            }
        }
    }
}

TEST_F(PoseTest, OppositeSignQuaternionsOfOneRotationBlendToThatRotation) {
    // q and -q describe the same rotation, the worst case for a linear blend: at weight 0.5 a
    // plain sum gives 0.5 q - 0.5 q = 0, which cannot be normalised. With the sign fix it is 0.5 q
    // + 0.5 q = q.
    const Quat q = Quat(0.3f, -0.2f, 0.6f, 0.7f).Normalize();
    for (unsigned int i = 0; i < NUM_NODES; ++i) {
        mBase[i].mRotation = q;
        mLayer[i].mRotation = -q;
    }
    mBase.Blend(&mLayer, 0.5f, mMotion.get());
    for (unsigned int i = 0; i < NUM_NODES; ++i) {
        // Compared component by component with q, not up to sign, so the result must also keep the
        // hemisphere of the base pose.
        EXPECT_NEAR(mBase[i].mRotation.x, q.x, 1e-6f) << i;
        EXPECT_NEAR(mBase[i].mRotation.y, q.y, 1e-6f) << i;
        EXPECT_NEAR(mBase[i].mRotation.z, q.z, 1e-6f) << i;
        EXPECT_NEAR(mBase[i].mRotation.w, q.w, 1e-6f) << i;
    }
}

TEST_F(PoseTest, PerNodeByteWeightsScaleTheLayerWeight) {
    Link({ROOT, SPINE, ARM, HAND, LEG});  // the other arm has no link: it takes the layer weight
    // One byte per node, in node order. The other arm has 0 here but no link, so if its byte were
    // consulted it would stay at the base pose instead of taking the layer weight. The leg is
    // linked with a full byte and must still be left alone.
    const unsigned char bytes[NUM_NODES] = {255, 0, 128, 51, 0, 255};
    KCore::Array<unsigned char>& table = mMotion->GetNodeWeights();
    for (unsigned char b : bytes) table.Add(b);
    for (float w : {1.0f, 0.5f}) {
        LocalPose pose;
        Fill(pose, 1);
        pose.Blend(&mLayer, w, mMotion.get());
        for (unsigned int i = 0; i < NUM_NODES; ++i) {
            if (i == LEG) continue;
            // The byte is scaled to the range 0 to 1 and multiplied by the layer weight: 51 gives
            // 0.2, so at layer weight 0.5 the hand blends by 0.1. Byte 255 at weight 1 is a full
            // copy, and byte 0 keeps the base.
            const float f = i == ARM_L ? 1.0f : bytes[i] / 255.0f;
            ExpectNear(pose[i], Expected(mBase[i], mLayer[i], f * w), 1e-6f,
                       "weight " + std::to_string(w) + " node " + std::to_string(i));
        }
        EXPECT_TRUE(Same(pose[LEG], mBase[LEG]));
    }
}

// ---- Mixing layers --------------------------------------------------------------------------------

TEST_F(PoseTest, AMixingLayerDrivingOnlyTheArmLeavesEveryOtherNodeUntouched) {
    // In mixing mode the links decide which nodes are driven, in contrast to the non-mixing tests
    // above, where enabled nodes without a link are blended as well.
    mMotion->SetMixMode(true);
    Link({ARM, HAND});
    for (float w : {0.3f, 1.0f, 2.0f}) {
        // Mode 0 is the plain blend and mode 1 the additive one; both must respect the links.
        for (unsigned int mode : {0u, 1u}) {
            mMotion->SetBlendMode(mode);
            LocalPose pose;
            Fill(pose, 1);
            pose.Blend(&mLayer, w, mMotion.get());
            for (unsigned int i : {ROOT, SPINE, ARM_L, LEG}) EXPECT_TRUE(Same(pose[i], mBase[i])) << w << " " << i;
            for (unsigned int i : {ARM, HAND}) {
                // For the additive mode the expectation comes from the library's own per-node
                // helper. This test therefore checks which nodes are driven and with what weight,
                // while the additive maths is checked independently further down.
                LocalTransform expected;
                if (mode == 0)
                    expected = Expected(mBase[i], mLayer[i], w);
                else
                    LocalPose::BlendTransformAdditive(&mInstance->GetTransformData(), mActor->GetNode(i), mBase[i],
                                                      mLayer[i], w, &expected);
                ExpectNear(pose[i], expected, 1e-6f, "mode " + std::to_string(mode) + " node " + std::to_string(i));
                // Guards against a blend that leaves the arm alone too, which the checks on the
                // other nodes would not notice.
                EXPECT_FALSE(Same(pose[i], mBase[i]));
            }
        }
    }
}

// ---- Additive layers ----------------------------------------------------------------------------

TEST_F(PoseTest, AnAdditiveLayerHoldingTheBindPoseChangesNothingAtAnyWeight) {
    mMotion->SetBlendMode(MotionInstance::BLEND_ADDITIVE);
    // The layer equals the bind pose, so its difference is zero and any multiple of it is too,
    // even at weight 3. Base * inverse(bind) * bind gives back the base rotation.
    for (unsigned int i = 0; i < NUM_NODES; ++i) mLayer[i] = Bind(i);
    Link({ROOT, SPINE, ARM, HAND, ARM_L, LEG});
    for (bool mix : {false, true}) {
        mMotion->SetMixMode(mix);
        for (float w : {0.0f, 0.25f, 0.5f, 1.0f, 3.0f}) {
            LocalPose pose;
            Fill(pose, 1);
            pose.Blend(&mLayer, w, mMotion.get());
            // A tolerance is needed although nothing should change, because the rotation still
            // goes through products that round.
            for (unsigned int i = 0; i < NUM_NODES; ++i)
                ExpectNear(pose[i], mBase[i], 2e-6f, "weight " + std::to_string(w) + " node " + std::to_string(i));
        }
    }
}

TEST_F(PoseTest, AnAdditiveLayerAddsItsDifferenceFromTheBindPose) {
    // The layer turns each node by d past its bind rotation and moves it by m: at weight 1 the
    // result is source * d and source + m (rotations composed with the reference Hamilton product).
    std::mt19937 rng(5);
    mMotion->SetBlendMode(MotionInstance::BLEND_ADDITIVE);
    std::vector<Quat> turn(NUM_NODES);
    std::vector<Vec3> move(NUM_NODES);
    for (unsigned int i = 0; i < NUM_NODES; ++i) {
        turn[i] = RandomUnit(rng);
        move[i] = RandomVec(rng);
        // Bind rotation times turn means that inverse(bind) * layer gives back exactly the turn,
        // up to rounding. The position difference is likewise the move.
        mLayer[i] = LocalTransform(Bind(i).mPosition + move[i], Bind(i).mRotation * turn[i]);
    }
    for (float w : {1.0f, 0.4f}) {
        LocalPose pose;
        Fill(pose, 1);
        pose.Blend(&mLayer, w, mMotion.get());
        for (unsigned int i = 0; i < NUM_NODES; ++i) {
            if (i == LEG) {
                EXPECT_TRUE(Same(pose[i], mBase[i]));
                continue;
            }
            const RefQuat org = ToRef(Bind(i).mRotation);
            RefQuat target = ToRef(mLayer[i].mRotation);
            // A partial weight is applied before the difference is taken: the bind rotation is
            // blended towards the layer's by w, and the step from bind to that result is added. At
            // weight 1 the target is the layer's rotation itself.
            if (w < 1) {
                const LocalTransform partial =
                    Expected(LocalTransform(Vec3(), Bind(i).mRotation), LocalTransform(Vec3(), mLayer[i].mRotation), w);
                target = ToRef(partial.mRotation);
            }
            // The difference is multiplied on the right of the base rotation. Quaternion products
            // do not commute, so changing the order would describe a different pose.
            const RefQuat rotation =
                mref::Normalized(mref::Mul(ToRef(mBase[i].mRotation), mref::Mul(mref::Inverse(org), target)));
            const Vec3& base = mBase[i].mPosition;
            // Positions need no blend: the move is scaled and added, so at w = 0.4 a move of 5
            // shifts the node by 2.
            const LocalTransform expected(
                Vec3(base.x + w * move[i].x, base.y + w * move[i].y, base.z + w * move[i].z), FromRef(rotation));
            ExpectNear(pose[i], expected, 2e-5f, "weight " + std::to_string(w) + " node " + std::to_string(i));
        }
    }
}

// ---- What the blends touch, and sizes ---------------------------------------------------------------

TEST_F(PoseTest, NodesMissingFromTheEnabledListAreNeverWritten) {
    // The leg is linked on purpose, so a missing link cannot be what protects it; being disabled
    // must be enough.
    Link({ROOT, SPINE, ARM, HAND, ARM_L, LEG});
    // The rows cover the separate ways through the blends: full copy, partial, zero weight,
    // per-node weights, additive, and mixing in both modes. A new path needs a row here, since
    // each one has to respect the enabled nodes by itself.
    struct Case {
        bool mix;
        unsigned int mode;
        bool table;
        float weight;
    } cases[] = {
        {false, 0, false, 1.0f}, {false, 0, false, 0.5f}, {false, 0, false, 0.0f}, {false, 0, true, 0.5f},
        {false, 1, false, 0.5f}, {true, 0, false, 0.5f},  {true, 1, false, 1.0f},
    };
    LocalPose out;
    // Seed 7 makes the output differ from both inputs, so a write to the leg from either pose
    // would show.
    Fill(out, 7);
    const LocalTransform sentinel = out[LEG];
    for (const Case& c : cases) {
        mMotion->SetMixMode(c.mix);
        mMotion->SetBlendMode(c.mode);
        // Settings persist on the motion instance, so the weight table of one row must be emptied
        // before the next.
        mMotion->GetNodeWeights().Clear();
        if (c.table)
            for (unsigned int i = 0; i < NUM_NODES; ++i) mMotion->GetNodeWeights().Add(200);
        if (c.mix)
            mBase.BlendMixed(&mLayer, c.weight, mMotion.get(), &out);
        else
            mBase.BlendNonMixed(&mLayer, c.weight, mMotion.get(), &out);
        EXPECT_TRUE(Same(out[LEG], sentinel)) << c.mix << " " << c.mode << " " << c.table << " " << c.weight;
    }
    // Weight 0 into another pose copies the enabled nodes of this one.
    mMotion->SetMixMode(false);
    mMotion->SetBlendMode(0);
    mMotion->GetNodeWeights().Clear();
    mBase.BlendNonMixed(&mLayer, 0.0f, mMotion.get(), &out);
    EXPECT_TRUE(Same(out[ARM], mBase[ARM]));

    LocalPose copy;
    mBase.CopyTo(&copy, mInstance.get());
    ASSERT_EQ(copy.GetNumTransforms(), static_cast<unsigned int>(NUM_NODES));
    EXPECT_TRUE(Same(copy[HAND], mBase[HAND]));
    // The copy started empty and grew to six entries, but just enabled nodes were copied, so the
    // leg holds the identity rotation of a new entry.
    EXPECT_TRUE(copy[LEG].mRotation == Quat());  // not copied: a new entry
}

TEST_F(PoseTest, NewEntriesTakeTheIdentityRotationAndAFullWeightLayerSizesItsOutput) {
    LocalPose pose;
    pose.SetNumTransforms(2, false);
    // A rotation that differs from identity, so the check after growing can tell kept entries from
    // newly made ones.
    pose[0] = pose[1] = LocalTransform(Vec3(1, 2, 3), Quat(0, 1, 0, 0));
    pose.SetNumTransforms(5, false);
    ASSERT_EQ(pose.GetNumTransforms(), 5u);
    // Only the rotation of a new entry is checked; do not rely on this test for its other fields.
    for (unsigned int i = 2; i < 5; ++i) EXPECT_TRUE(pose[i].mRotation == Quat()) << i;
    EXPECT_TRUE(pose[1].mRotation == Quat(0, 1, 0, 0));
    // The second argument decides whether spare storage is given up: with false the count drops to
    // 3 while room for 5 remains, with true the capacity follows the count down, and zero with
    // true releases it entirely.
    pose.SetNumTransforms(3, false);
    EXPECT_EQ(pose.GetNumTransforms(), 3u);
    EXPECT_EQ(pose.GetMaxTransforms(), 5u);
    pose.SetNumTransforms(3, true);
    EXPECT_EQ(pose.GetMaxTransforms(), 3u);
    pose.SetNumTransforms(0, true);
    EXPECT_EQ(pose.GetMaxTransforms(), 0u);

    // An empty output grows to the layer's size: enabled nodes copied, the leg left at identity.
    LocalPose out;
    mBase.BlendNonMixed(&mLayer, 1.0f, mMotion.get(), &out);
    ASSERT_EQ(out.GetNumTransforms(), static_cast<unsigned int>(NUM_NODES));
    EXPECT_TRUE(Same(out[SPINE], mLayer[SPINE]));
    EXPECT_TRUE(out[LEG].mRotation == Quat());
}

// ---- Local-transform helpers against the reference ----------------------------------------------------------

TEST(LocalTransformMaths, MirrorReflectsRotationAndPositionInThePlane) {
    std::mt19937 rng(17);
    for (int k = 0; k < 100; ++k) {
        const LocalTransform t(RandomVec(rng), RandomUnit(rng));
        Vec3 n = RandomVec(rng);
        // The normal must have length 1, because I - 2 n n^T is a reflection for unit vectors
        // alone.
        n = n * (1.0f / n.Length());
        LocalTransform m = t;
        m.Mirror(n);
        RefMat h;  // the reflection I - 2 n n^T
        const RefVec rn = ToRef(n);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) h(r, c) = (r == c ? 1.0f : 0.0f) - 2.0f * rn(r) * rn(c);
        // A rotation R seen in the mirror is H R H: reflect, rotate, reflect back. Two reflections
        // cancel in handedness, so the result is a proper rotation that a quaternion can hold.
        const RefMat expected = mref::Mul(mref::Mul(h, mref::RotationMatrix(ToRef(t.mRotation))), h);
        const RefMat got = mref::RotationMatrix(ToRef(m.mRotation));
        // Rotations are compared as matrices, where q and -q are equal, so this check says nothing
        // about the sign of the quaternion.
        EXPECT_TRUE(IsApprox(got, expected, 1e-4f)) << k;
        // The position takes a single reflection: with n = (1, 0, 0), the point (2, 3, 4) goes to
        // (-2, 3, 4).
        EXPECT_TRUE(IsApprox(ToRef(m.mPosition), mref::Mul(h, ToRef(t.mPosition)), 1e-4f)) << k;
        // Pins the sign that the matrix comparison leaves open. Negation is exact in floating
        // point, so no tolerance is needed.
        EXPECT_EQ(m.mRotation.w, -t.mRotation.w);
    }
}

TEST(LocalTransformMaths, MultiplyAndInverseFollowTheHamiltonProduct) {
    std::mt19937 rng(23);
    for (int k = 0; k < 100; ++k) {
        const LocalTransform a(RandomVec(rng), RandomUnit(rng)), b(RandomVec(rng), RandomUnit(rng));
        LocalTransform product;
        a.Multiply(b, &product);
        const RefQuat rotation = mref::Mul(ToRef(a.mRotation), ToRef(b.mRotation));
        // The position of a is turned by the rotation of b and then moved by b, so a is applied
        // first and swapping the operands gives another transform.
        const Vec3 position = FromRef(mref::Rotate(ToRef(b.mRotation), ToRef(a.mPosition))) + b.mPosition;
        ExpectNear(product, LocalTransform(position, FromRef(rotation)), 1e-5f, "multiply " + std::to_string(k));

        LocalTransform inverse;
        a.Inverse(&inverse);
        const RefQuat inv = mref::Inverse(ToRef(a.mRotation));
        // The inverse must cancel the position after turning it: multiplying gives rotate(inv, p)
        // + rotate(inv, -p) = 0. Negating the position without turning it would be right just for
        // an identity rotation.
        const Vec3 back = FromRef(mref::Rotate(inv, ToRef(a.mPosition * -1.0f)));
        ExpectNear(inverse, LocalTransform(back, FromRef(inv)), 1e-5f, "inverse " + std::to_string(k));
        // A transform times its inverse is the identity; the output may be the input.
        a.Multiply(inverse, &inverse);
        // The product above was written over its own right-hand operand, so this also fails if
        // Multiply overwrites a field of its output before it has finished reading the argument.
        ExpectNear(inverse, LocalTransform(Vec3(), Quat()), 1e-5f, "a x inverse(a) " + std::to_string(k));
    }
}

}  // namespace
