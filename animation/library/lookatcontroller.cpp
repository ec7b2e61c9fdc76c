/*
 * Turns a node toward a goal in the world pose. Each update builds an aim from the node's
 * position, the goal and the parent's up axis, limits it in the space of the constraint frame if a
 * constraint is set, and adds the post rotation. The node's remembered rotation then moves part of
 * the way to that aim and is written back with the node's scale and position. That rotation lasts
 * from one update to the next, so the motion is smooth and does not depend on the rotation found
 * in the pose.
 */
#include "animation/library/lookatcontroller.h"

#include <cmath>

#include "animation/core/swingandtwist.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/node.h"
#include "animation/library/nodeattribute.h"
#include "animation/library/worldpose.h"

namespace Kinema {

namespace {

typedef KCore::TMatrix<float> Matrix;
typedef KCore::TQuaternion<float> Quat;
typedef KCore::TVector3<float> Vec3;

// Below this squared length a direction counts as none.
constexpr float kDegenerate = 1e-12f;

// The matrix stores each axis as a row of four floats, so row 2, the Z axis, lies at elements 8 to
// 10.
Vec3 Row(const Matrix& m, int r) { return Vec3(m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]); }
void SetRow(Matrix& m, int r, const Vec3& v) {
    m.m[4 * r] = v.x;
    m.m[4 * r + 1] = v.y;
    m.m[4 * r + 2] = v.z;
}
Vec3 Normalized(const Vec3& v) {
    const float length2 = v.SquareLength();
    // A zero vector is returned unchanged, which avoids a division by zero.
    return length2 > 0.0f ? v * (1.0f / std::sqrt(length2)) : v;
}
// The rotation part of a matrix: its three axis rows normalised, no translation.
Matrix RotationOf(const Matrix& m) {
    Matrix r;
    for (int i = 0; i < 3; ++i) SetRow(r, i, Normalized(Row(m, i)));
    return r;
}
bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

LookAtController::LookAtController(ActorInstance* instance, unsigned int node)
    : WorldSpaceController(instance), mInterpolationSpeed(1.0f), mNode(node), mConstraintType(CONSTRAINT_NONE) {
    const Actor* actor = instance->GetActor();
    if (node < instance->GetTransformData().GetNumTransforms()) {
        // Scale is stripped first because a quaternion can hold only a rotation. A node index out
        // of range leaves the default rotation.
        mCurrentRotation.ConvertFromMatrix(RotationOf(instance->GetTransformData().GetWorldMatrices()[node]));
        mCurrentRotation.Normalize();
    }
    const NodeLimitAttribute* limits = nullptr;
    if (node < actor->GetNumNodes()) {
        const Node* n = actor->GetNode(node);
        // The search ends at the first limit attribute; later ones are ignored.
        for (unsigned int i = 0; i < n->GetNumAttributes() && !limits; ++i)
            if (n->GetAttribute(i)->GetType() == NodeLimitAttribute::TYPE_ID)
                limits = static_cast<const NodeLimitAttribute*>(n->GetAttribute(i));
    }
    if (limits) {
        SetEulerConstraints(limits->mRotationMin, limits->mRotationMax);
    } else {
        // Without a limit attribute, a constraint type set later works with these values: half
        // ranges of 1 radian for the swing and no twist at all.
        mConstraintFrame.Identity();
        mSwingLimits = KCore::TVector2<float>(1.0f, 1.0f);
        mTwistLimits = KCore::TVector2<float>(0.0f, 0.0f);
    }
    RecursiveSetNodeMask(node, true);
}

void LookAtController::SetEulerConstraints(const Vec3& minimum, const Vec3& maximum) {
    // The swing limits are symmetric about a centre, so an uneven range is split into a centre and
    // a half range: X from -0.2 to 0.6 gives centre 0.2 and half range 0.4. The centres go into
    // the constraint frame, while twist keeps its minimum and maximum as given.
    const float centreX = 0.5f * (minimum.x + maximum.x), centreY = 0.5f * (minimum.y + maximum.y);
    mSwingLimits = KCore::TVector2<float>(maximum.x - centreX, maximum.y - centreY);
    mTwistLimits = KCore::TVector2<float>(minimum.z, maximum.z);
    Matrix x, y;
    x.SetRotationMatrixX(centreX);
    y.SetRotationMatrixY(centreY);
    mConstraintFrame = x * y;
}

WorldSpaceController* LookAtController::Clone(ActorInstance* instance) {
    // The constructor sets rotation and limits from the new instance, and the copies below then
    // replace them, so the clone carries on from this controller's state. A new setting has to be
    // added to this list.
    LookAtController* clone = new LookAtController(instance, mNode);
    if (!clone) return nullptr;
    clone->mPostRotation = mPostRotation;
    clone->mConstraintFrame = mConstraintFrame;
    clone->mCurrentRotation = mCurrentRotation;
    clone->mGoal = mGoal;
    clone->mSwingLimits = mSwingLimits;
    clone->mTwistLimits = mTwistLimits;
    clone->mInterpolationSpeed = mInterpolationSpeed;
    clone->mConstraintType = mConstraintType;
    clone->CopyBaseClassWeightSettings(this);
    return clone;
}

void LookAtController::Update(WorldPose* pose, float timeDelta) {
    if (mNode >= pose->GetNumMatrices()) return;
    Matrix* matrices = pose->GetMatrices();
    const Actor* actor = mActorInstance->GetActor();
    const unsigned int parent = actor->GetNode(mNode)->GetParentIndex();
    const bool hasParent = parent != Node::kNone && parent < pose->GetNumMatrices();

    // The aim: Z at the goal, Y close to the reference's Y. Without a direction, or with one along
    // the reference's Y, the node keeps its rotation.
    const Vec3 position = matrices[mNode].GetTranslation();
    const Vec3 toGoal = mGoal - position;
    // The negated comparison also rejects a NaN, which a plain less-than test would let through.
    if (!IsFinite(toGoal) || !(toGoal.SquareLength() > kDegenerate)) return;
    const Vec3 d = Normalized(toGoal);
    // A node without a parent takes its own current rotation as the reference for up.
    const Matrix reference = RotationOf(matrices[hasParent ? parent : mNode]);
    const Vec3 up = Normalized(Row(reference, 1));
    const Vec3 side = up.Cross(d);
    // Both vectors have unit length, so this is the squared sine of the angle between them. It
    // nears zero when the goal lies straight up or down, where no side axis can be found.
    if (!(side.SquareLength() > kDegenerate)) return;
    const Vec3 r = Normalized(side);
    // Crossing again makes the three axes perpendicular. With up (0, 1, 0) and d (0, 0, 1), r is
    // (1, 0, 0) and u is (0, 1, 0), which is no turn.
    const Vec3 u = Normalized(d.Cross(r));
    Matrix look;
    SetRow(look, 0, r);
    SetRow(look, 1, u);
    SetRow(look, 2, d);

    if (mConstraintType != CONSTRAINT_NONE) {
        // Inverse changes a matrix in place, so copies are inverted and the originals stay for the
        // way back.
        Matrix inverseReference = reference, inverseFrame = mConstraintFrame;
        inverseReference.Inverse();
        inverseFrame.Inverse();
        // The aim is taken into the parent's space and then into the constraint frame, because the
        // limits are centred there. After limiting, the same two steps are undone in reverse
        // order.
        if (hasParent) look = look * inverseReference;
        look = look * inverseFrame;
        KCore::SwingAndTwist limited(look);
        if (mConstraintType == CONSTRAINT_ELLIPSE)
            limited.ConstrainSwingWithEllipse(mSwingLimits);
        else if (mConstraintType == CONSTRAINT_RECTANGLE)
            limited.ConstrainSwingWithRectangle(mSwingLimits);
        // Twist is limited for either swing shape.
        limited.ConstrainTwist(mTwistLimits);
        look = limited.ToMatrix() * mConstraintFrame;
        if (hasParent) look = look * reference;
    }
    // Applied after the limits, so the post rotation is not held within them.
    look = mPostRotation * look;

    // At speed 1 and a step of 1/60 s the share is 0.1; from 1/6 s on it is 1 and the node reaches
    // the aim at once. The clamp keeps a long step from overshooting.
    float f = mInterpolationSpeed * timeDelta * 6.0f;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    Quat aim;
    aim.ConvertFromMatrix(look);
    mCurrentRotation = mCurrentRotation.Slerp(aim, f).Normalize();

    Matrix world = mCurrentRotation.ToMatrix();
    // The remembered rotation has no scale, so the node's scale is taken from the pose and
    // multiplied in again.
    const Vec3 scale = pose->GetScales()[mNode];
    for (int r = 0; r < 3; ++r) {
        world.m[4 * r] *= scale.x;
        world.m[4 * r + 1] *= scale.y;
        world.m[4 * r + 2] *= scale.z;
    }
    // This is the position read at the start, so the node turns on the spot.
    world.SetTranslation(position);
    mActorInstance->RecursiveUpdateWorldTM(mNode, &world, matrices);
}

}  // namespace Kinema
