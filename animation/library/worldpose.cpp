/*
 * Copies an actor instance's world matrices into a working pose and later writes that pose back,
 * whole or by weight. InitFromActorInstance has to run first, since it sizes the pose, and the
 * blend skips nodes beyond that size. At full weight world matrices are copied directly; below it,
 * both poses are taken relative to their parents, split into parts, blended and rebuilt as local
 * matrices, from which the instance is then updated.
 */
#include "animation/library/worldpose.h"

#include "animation/core/matrixdecomposer.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/localtransform.h"
#include "animation/library/node.h"

namespace Kinema {

namespace {

typedef KCore::TMatrix<float> Matrix;
typedef KCore::TQuaternion<float> Quat;
typedef KCore::TVector3<float> Vec3;

// `world` relative to the parent's world matrix in `worlds` (itself for a root node).
Matrix ToLocal(const Matrix& world, const Matrix* worlds, unsigned int parent) {
    if (parent == Node::kNone) return world;
    // Inverts a copy, so the pose itself stays intact. The parent stands on the right: world =
    // local * parent, hence local = world * inverse(parent).
    Matrix inverse = worlds[parent];
    inverse.Inverse();
    return world * inverse;
}

// Normalised linear blend along the shorter arc.
Quat Nlerp(const Quat& a, const Quat& b, float weight) {
    // A quaternion and its negative are the same rotation, so a negative dot product flips the
    // sign of b's weight to avoid the long way round. The sum is normalised because a linear blend
    // of unit quaternions is generally shorter than 1.
    const float wb = a.Dot(b) < 0.0f ? -weight : weight;
    return (a * (1.0f - weight) + b * wb).Normalize();
}

}  // namespace

void WorldPose::InitFromActorInstance(ActorInstance* instance) {
    const unsigned int numNodes = instance->GetActor()->GetNumNodes();
    if (mMatrices.GetLength() != numNodes) {
        mMatrices.Resize(numNodes);
        mScales.Resize(numNodes);
    }
    // A pose that could not grow copies nothing.
    if (mMatrices.GetLength() != numNodes || mScales.GetLength() != numNodes) return;
    const Matrix* world = instance->GetTransformData().GetWorldMatrices();
    // Entries of disabled nodes are left as they were.
    for (unsigned int i = 0; i < instance->GetNumEnabledNodes(); ++i) {
        const unsigned short node = instance->GetEnabledNode(i);
        mMatrices[node] = world[node];
    }
}

void WorldPose::BlendAndUpdateActorMatrices(ActorInstance* instance, float weight, const KCore::Array<bool>* mask) {
    if (weight <= 0.0001f) return;
    const Actor* actor = instance->GetActor();
    TransformData& data = instance->GetTransformData();
    Matrix* world = data.GetWorldMatrices();
    Matrix* local = data.GetLocalMatrices();
    unsigned int* flags = data.GetFlags();
    const unsigned int count = mMatrices.GetLength();
    bool blended = false;
    for (unsigned int i = 0; i < instance->GetNumEnabledNodes(); ++i) {
        const unsigned short n = instance->GetEnabledNode(i);
        // Without a mask no node is blended, and nodes past the end of a short mask count as
        // unmasked.
        if (n >= count || !mask || n >= mask->GetLength() || !(*mask)[n]) continue;
        // The weight is the same for the whole call, so either all masked nodes are copied or all
        // are blended. Copying leaves `blended` false, and UpdateWorldMatrices is not run over the
        // matrices just written.
        if (weight >= 1.0f) {
            world[n] = mMatrices[n];
            flags[n] |= TransformData::FLAG_LOCALCHANGED;  // the controller changed its local matrix
            continue;
        }
        const unsigned int parent = actor->GetNode(n)->GetParentIndex();
        // Each pose is measured against its own parent matrix. This branch assigns no world
        // matrix, so a child still sees its parent's unblended one, whatever the node order; the
        // update waits until after the loop.
        const KCore::MatrixDecomposer a(ToLocal(world[n], world, parent));
        const KCore::MatrixDecomposer b(ToLocal(mMatrices[n], mMatrices.GetPtr(), parent));
        // At weight 0.25, an x of 0 here and 4 in the pose gives 1.
        const Vec3 position = a.GetTranslation() * (1.0f - weight) + b.GetTranslation() * weight;
        const Vec3 scale = a.GetScale() * (1.0f - weight) + b.GetScale() * weight;
        const Quat rotation = Nlerp(a.GetRotation(), b.GetRotation(), weight);
        const Quat scaleRotation = Nlerp(a.GetScaleRotation(), b.GetScaleRotation(), weight);
        data.SetLocalTransform(n, LocalTransform(position, rotation));
        instance->CalcLocalTM(n, scaleRotation, rotation, position, scale, &local[n]);
        blended = true;
    }
    if (blended) instance->UpdateWorldMatrices();
}

}  // namespace Kinema
