/*
 * Plays key-framed skeletal animation by turning one sub-motion per node into local transforms.
 * CreateMotionLinks first maps actor nodes to sub-motion indices kept in the motion instance;
 * Update and CalcNodeTransform then read those links, sample the tracks or take the pose values,
 * and apply retargeting before mirroring. Update also weighs each sub-motion's error against the
 * allowance of the actor instance to choose between sampling, blending and the pose values. Those
 * errors come from InitMotionLOD, which needs the maximum time to be up to date and ends by
 * deriving the motion's limits through UpdateMotionLODMaxError.
 */
#include "animation/library/skeletalmotion.h"

#include <cmath>
#include <cstring>

#include "animation/core/kmath.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/kinema.h"
#include "animation/library/localpose.h"
#include "animation/library/motioninstance.h"
#include "animation/library/node.h"

namespace Kinema {

SkeletalSubMotion::SkeletalSubMotion(const char* name)
    : mRotTrack(nullptr), mPosTrack(nullptr), mMotionLODMaxError(FLT_MAX), mID(GenerateID(name)) {}

SkeletalSubMotion::~SkeletalSubMotion() {
    delete mPosTrack;
    delete mRotTrack;
}

const char* SkeletalSubMotion::GetName() const { return NameOfID(mID); }

Vector3KeyTrack* SkeletalSubMotion::CreatePosTrack() {
    if (!mPosTrack) mPosTrack = new Vector3KeyTrack();
    return mPosTrack;
}

QuaternionKeyTrack* SkeletalSubMotion::CreateRotTrack() {
    if (!mRotTrack) mRotTrack = new QuaternionKeyTrack();
    return mRotTrack;
}

SkeletalMotion::SkeletalMotion(const char* name) : Motion(name), mSubMotions(303) {}

SkeletalMotion::~SkeletalMotion() {
    for (unsigned int i = 0; i < mSubMotions.GetLength(); ++i) delete mSubMotions[i];
}

// For a maximum error of 2, importance 1 and scale 0.5, lo is 1 and hi is 2, so an allowance of
// 1.5 gives x = 0.5 and a weight of 0.5. Nothing here clamps x: Update calls this only when the
// allowance lies from lo up to hi.
float SkeletalSubMotion::CalcMotionLODBlendWeight(float allowedError, float importance, float errorScale) const {
    const float lo = mMotionLODMaxError * errorScale * importance;
    const float hi = mMotionLODMaxError * importance;
    if (hi - lo < 0.00001f) return 0.0f;
    const float x = (allowedError - lo) / (hi - lo);
    return (1.0f - std::cos(x * KCore::Math::pi)) * 0.5f;
}

namespace {

typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;

// The node whose animation a node takes: its mirror partner when the instance plays mirrored,
// the actor has a motion-source table and the node may be mirrored.
unsigned int SourceNode(const Actor* actor, const MotionInstance* instance, unsigned int node) {
    const unsigned short* sources = actor->GetNodeMotionSources();
    if (!instance->GetMirrorMotion() || !sources || (actor->GetNode(node)->GetFlags() & Node::FLAG_NOMIRROR)) return node;
    // A table entry of 0xFFFF, or one beyond the actor, means no partner, so the node uses its own
    // animation. Mirrors still holds for it, and it is reflected relative to its own bind pose.
    return sources[node] < 0xFFFF && sources[node] < actor->GetNumNodes() ? sources[node] : node;
}

bool Mirrors(const Actor* actor, const MotionInstance* instance, unsigned int node) {
    return instance->GetMirrorMotion() && actor->GetNodeMotionSources() &&
           !(actor->GetNode(node)->GetFlags() & Node::FLAG_NOMIRROR);
}

// The node's transform reflected in the instance's mirror plane, relative to the bind poses of
// the node and of its partner.
void MirrorStep(const Actor* actor, const MotionInstance* instance, const LocalTransform* bind, unsigned int node,
                LocalTransform* out) {
    LocalTransform partnerInverse, tmp;
    // Taking out the partner's bind pose leaves only the movement away from it, which is reflected
    // before the node's own bind pose is put back. A partner standing in its bind pose therefore
    // puts this node in its own.
    bind[SourceNode(actor, instance, node)].Inverse(&partnerInverse);
    out->Multiply(partnerInverse, &tmp);
    tmp.Mirror(instance->GetMirrorPlaneNormal());
    tmp.Multiply(bind[node], out);
}

// The retargeting offsets: the retarget root's height term, or the difference between the
// actor's bind position and the one the motion was made for.
void RetargetStep(const MotionInstance* instance, const SkeletalSubMotion* sub, const LocalTransform* bind,
                  unsigned int node, LocalTransform* out) {
    if (node == instance->GetRetargetRootIndex()) {
        // The offset is scaled by how high the root stands relative to its bind height: with a
        // bind height of 100, an offset of 10 and a sampled height of 50, 5 is added and the
        // result is 55. A bind height near zero would blow up the division, so then the whole
        // offset is added.
        const float bindY = bind[node].mPosition.y;
        if (std::fabs(bindY) > 0.0001f)
            out->mPosition.y += out->mPosition.y / bindY * instance->GetRetargetRootOffset();
        else
            out->mPosition.y += instance->GetRetargetRootOffset();
    } else {
        // With a bind position of 12 on this actor and 10 in the motion, a sampled 11 becomes 13:
        // the movement is kept while the rest position follows the actor.
        out->mPosition += bind[node].mPosition - sub->GetBindPosePos();
    }
}

}  // namespace

void SkeletalMotion::CreateMotionLinks(Actor* actor, MotionInstance* instance) {
    KCore::Array<unsigned short>& links = instance->GetMotionLinks();
    const unsigned int numNodes = actor->GetNumNodes() < links.GetLength() ? actor->GetNumNodes() : links.GetLength();
    for (unsigned int i = 0; i < links.GetLength(); ++i) links[i] = MotionInstance::kNoLink;
    auto link = [&](unsigned int node) {
        const unsigned int id = actor->GetNode(SourceNode(actor, instance, node))->GetID();
        for (unsigned int s = 0; s < mSubMotions.GetLength() && s < MotionInstance::kNoLink; ++s)
            if (mSubMotions[s] && mSubMotions[s]->GetID() == id) {
                links[node] = static_cast<unsigned short>(s);
                return;
            }
    };
    const unsigned int start = instance->GetStartNodeIndex();
    if (start == PlayBackInfo::kNone) {
        for (unsigned int n = 0; n < numNodes; ++n) link(n);
        return;
    }
    // The start node's sub-tree, depth first with the children in order (a start node beyond
    // the actor links nothing).
    KCore::Array<unsigned int> stack(307);
    if (start < numNodes) stack.Add(start);
    while (!stack.IsEmpty()) {
        const unsigned int node = stack.GetLast();
        stack.RemoveLast();
        link(node);
        const Node* n = actor->GetNode(node);
        // Children go on the stack last to first so that the first comes off next: for children 4
        // and 7, 7 is pushed, then 4, and 4 is linked first.
        for (unsigned int c = n->GetNumChildNodes(); c-- > 0;)
            if (n->GetChildIndex(c) < numNodes) stack.Add(n->GetChildIndex(c));
    }
}

void SkeletalMotion::Update(const LocalPose* inPose, LocalPose* outPose, MotionInstance* instance) {
    ActorInstance* actorInstance = instance->GetActorInstance();
    const Actor* actor = actorInstance->GetActor();
    const unsigned int numNodes = actor->GetNumNodes();
    if (outPose->GetNumTransforms() != numNodes) outPose->SetNumTransforms(numNodes, true);
    unsigned int hits = 0, misses = 0;
    const float actorError = actorInstance->GetMotionLODMaxError();
    // With the flag set, the actor's value is a factor on the motion's limit; otherwise it is an
    // absolute error capped by that limit. A value of 0.5 against a limit of 4 allows 2 in the
    // first case and 0.5 in the second.
    const float allowed = (actorInstance->GetFlags() & ActorInstance::FLAG_MOTIONLOD)
                              ? actorError * mMaxAcceptableError
                              : (actorError < mMaxAcceptableError ? actorError : mMaxAcceptableError);
    const float scale = actorInstance->GetMotionLODErrorScale();
    const float t = instance->GetCurrentTime();
    const unsigned int level = actorInstance->GetMotionLODLevel();
    const LocalTransform* bind = actorInstance->GetTransformData().GetOrgTransforms();
    unsigned short* caches = instance->GetKeyCaches();
    const bool retarget = instance->GetRetargetEnabled();
    const bool mirror = instance->GetMirrorMotion() && actor->GetNodeMotionSources();
    LocalPose& out = *outPose;

    const unsigned int numEnabled = actorInstance->GetNumEnabledNodes();
    const unsigned short* enabled = actorInstance->GetEnabledNodes();
    for (unsigned int i = 0; i < numEnabled; ++i) {
        const unsigned short n = enabled[i];
        const unsigned short link = instance->GetMotionLink(n);
        // Besides unlinked nodes, this catches links left stale by a shortened sub-motion list and
        // slots not yet filled. Such nodes skip the LOD test and retargeting.
        if (link >= mSubMotions.GetLength() || !mSubMotions[link]) {
            out[n] = (*inPose)[n];
            if (mirror && Mirrors(actor, instance, n)) MirrorStep(actor, instance, bind, n, &out[n]);
            continue;
        }
        const Node* node = actor->GetNode(n);
        // Shifting a 32-bit value by 32 or more is undefined, hence the level test. A node
        // inactive at this level is skipped without a write, so its entry in the output pose stays
        // as it was.
        if (level >= 32 || !(node->GetMotionLODLevelBits() & (1u << level))) continue;
        const SkeletalSubMotion* sub = mSubMotions[link];
        const float importance = node->GetImportanceFactor();
        const float error = sub->GetMotionLODMaxError() * importance;
        LocalTransform& result = out[n];
        // With an error of 2 and a scale of 0.5, an allowance of 2.5 takes the pose values, 1.5
        // blends, and 0.8 samples at full quality because 1 exceeds it. The second test matters
        // for scales above 1, where the scaled error can exceed the allowance although the plain
        // one does not.
        if (error <= allowed && !(error * scale > allowed)) {
            // Optimised: the pose values, nothing sampled.
            result.mPosition = sub->GetPosePos();
            result.mRotation = sub->GetPoseRot();
        } else {
            const Vector3KeyTrack* posTrack = sub->GetPosTrack();
            const QuaternionKeyTrack* rotTrack = sub->GetRotTrack();
            const Vec3 pos = posTrack ? posTrack->GetValueAtTime(t) : sub->GetPosePos();
            Quat rot = sub->GetPoseRot();
            if (rotTrack) {
                unsigned char used = 0;
                // The cache slot is chosen by node, not by sub-motion, so two nodes linked to the
                // same track keep separate slots.
                rot = rotTrack->GetValueAtTime(t, caches ? &caches[n] : nullptr, &used);
                used ? ++hits : ++misses;
            }
            if (error * scale > allowed) {
                result.mPosition = pos;
                result.mRotation = rot;
            } else {
                // Blended toward the pose values as the allowed error nears the node's.
                const float w = sub->CalcMotionLODBlendWeight(allowed, importance, scale);
                const LocalTransform pose(sub->GetPosePos(), sub->GetPoseRot());
                LocalPose::BlendTransform(LocalTransform(pos, rot), pose, w, &result);
                // A missing track already fed the pose value into the blend; writing it again
                // keeps it exact instead of a rounded mix.
                if (!posTrack) result.mPosition = pose.mPosition;
                if (!rotTrack) result.mRotation = pose.mRotation;
            }
        }
        if (retarget) RetargetStep(instance, sub, bind, n, &result);
        if (mirror && Mirrors(actor, instance, n)) MirrorStep(actor, instance, bind, n, &result);
    }
    instance->SetKeyCacheStats(hits, misses);
}

void SkeletalMotion::CalcNodeTransform(MotionInstance* instance, LocalTransform* out, Actor* actor, unsigned int node,
                                       float time, bool enableRetargeting) {
    ActorInstance* actorInstance = instance->GetActorInstance();
    const LocalTransform* bind = actorInstance->GetTransformData().GetOrgTransforms();
    const unsigned short link = instance->GetMotionLink(node);
    const SkeletalSubMotion* sub = link < mSubMotions.GetLength() ? mSubMotions[link] : nullptr;
    if (!sub) {
        *out = actorInstance->GetTransformData().GetLocalTransforms()[node];
    } else {
        out->mPosition = sub->GetPosTrack() ? sub->GetPosTrack()->GetValueAtTime(time) : sub->GetPosePos();
        out->mRotation = sub->GetRotTrack() ? sub->GetRotTrack()->GetValueAtTime(time) : sub->GetPoseRot();
        if (enableRetargeting) RetargetStep(instance, sub, bind, node, out);
    }
    if (Mirrors(actor, instance, node)) MirrorStep(actor, instance, bind, node, out);
}

void SkeletalMotion::MakeLoopable(float fadeTime) {
    auto extend = [fadeTime](auto* track) {
        // An empty track has no first key to copy, and at 0xFFFF keys the count plus one would
        // wrap to 0 in an unsigned short.
        const unsigned short n = track ? track->GetNumKeys() : 0;
        if (n == 0 || n == 0xFFFF) return;
        // The first value is copied and the end time read before the track grows, since the new
        // key then becomes the last. Keys at 0, 1 and 2 with a fade of 0.5 gain a fourth at 2.5; a
        // further call would append yet another.
        const auto first = track->GetKey(0).GetValue();
        const float end = track->GetLastTime() + fadeTime;
        if (!track->SetNumKeys(static_cast<unsigned short>(n + 1))) return;
        track->SetKey(n, end, first);
        track->Init();
    };
    for (unsigned int i = 0; i < mSubMotions.GetLength(); ++i) {
        if (!mSubMotions[i]) continue;
        extend(mSubMotions[i]->GetPosTrack());
        extend(mSubMotions[i]->GetRotTrack());
    }
    UpdateMaxTime();
}

void SkeletalMotion::SetRetargetSource(Actor* actor) {
    for (unsigned int i = 0; i < mSubMotions.GetLength(); ++i) {
        SkeletalSubMotion* sub = mSubMotions[i];
        if (!sub) continue;
        for (unsigned int n = 0; n < actor->GetNumNodes(); ++n)
            if (!std::strcmp(actor->GetNode(n)->GetName(), sub->GetName())) {
                sub->SetBindPosePos(actor->GetTransformData().GetOrgTransforms()[n].mPosition);
                break;
            }
    }
}

void SkeletalMotion::InitMotionLOD(Actor* actor, float timeStep) {
    typedef KCore::TMatrix<float> Matrix;
    KCore::Array<Matrix> bindLocal(303), bindWorld(303), local(303), world(303);
    actor->CalcBindPoseLocalMatrices(bindLocal);
    actor->CalcWorldMatrices(bindLocal, bindWorld);
    KCore::Array<unsigned int> subtree(303);
    for (unsigned int i = 0; i < mSubMotions.GetLength(); ++i) {
        SkeletalSubMotion* sub = mSubMotions[i];
        if (!sub) continue;
        const Node* node = actor->FindNodeByID(sub->GetID());
        if (!node) {
            sub->SetMotionLODMaxError(FLT_MAX);
            continue;
        }
        // The node and its descendants.
        subtree.Clear(false);
        subtree.Add(node->GetNodeIndex());
        for (unsigned int k = 0; k < subtree.GetLength(); ++k) {
            const Node* n = actor->GetNode(subtree[k]);
            for (unsigned int c = 0; c < n->GetNumChildNodes(); ++c) subtree.Add(n->GetChildIndex(c));
        }
        float largest = 0.0f;
        const unsigned int index = node->GetNodeIndex();
        for (unsigned int step = 0;; ++step) {
            const float t = static_cast<float>(step) * timeStep;
            // The end itself is not sampled: a maximum time of 1 with steps of 0.25 visits 0,
            // 0.25, 0.5 and 0.75. With a maximum time of 0 nothing is sampled and the largest
            // distance stays 0.
            if (!(t < mMaxTime)) break;
            LocalTransform sampled;
            sampled.mPosition = sub->GetPosTrack() ? sub->GetPosTrack()->GetValueAtTime(t) : sub->GetPosePos();
            sampled.mRotation = sub->GetRotTrack() ? sub->GetRotTrack()->GetValueAtTime(t) : sub->GetPoseRot();
            // Starting again from the bind pose leaves the other nodes at rest, so the distance
            // measured below is due to this sub-motion alone.
            local = bindLocal;
            actor->CalcLocalSpaceMatrix(0, &sampled, &local[index]);
            actor->CalcWorldMatrices(local, world);
            for (unsigned int k = 0; k < subtree.GetLength(); ++k) {
                const float d = (world[subtree[k]].GetTranslation() - bindWorld[subtree[k]].GetTranslation()).Length();
                if (d > largest) largest = d;
            }
            if (!(timeStep > 0.0f)) break;  // a step not above 0 samples time 0 only
        }
        // Rotating a node does not move its own origin, so a leaf with only a rotation track can
        // measure 0 although it does animate. It is marked -1 for UpdateMotionLODMaxError to
        // replace; without a rotation track, the small distance is recorded as 0.
        sub->SetMotionLODMaxError(largest > 0.001f ? largest : sub->GetRotTrack() ? -1.0f : 0.0f);
    }
    UpdateMotionLODMaxError();
}

void SkeletalMotion::CalcMotionLODStats(Actor* actor, float maxError, float errorScale, bool clampToMotion,
                                        MotionLODStats* stats) {
    const float allowed = clampToMotion && mMaxAcceptableError < maxError ? mMaxAcceptableError : maxError;
    for (unsigned int i = 0; i < mSubMotions.GetLength(); ++i) {
        const SkeletalSubMotion* sub = mSubMotions[i];
        const Node* node = sub ? actor->FindNodeByID(sub->GetID()) : nullptr;
        if (!node) continue;
        // The counters are added to, not reset, so the caller must clear them beforehand.
        ++stats->mNumSubMotions;
        const float error = sub->GetMotionLODMaxError() * node->GetImportanceFactor();
        if (sub->GetPosTrack() || sub->GetRotTrack()) {
            ++stats->mNumAnimated;
            if (error <= allowed) ++stats->mNumAnimatedOptimized;
        }
        if (error <= allowed)
            ++stats->mNumOptimized;
        else if (error * errorScale > allowed)
            ++stats->mNumFullQuality;
        else
            ++stats->mNumBlended;
    }
    stats->mAnimatedOptimizedPercentage =
        stats->mNumAnimated ? 100.0f * stats->mNumAnimatedOptimized / stats->mNumAnimated : 0.0f;
    stats->mOptimizedPercentage = stats->mNumSubMotions ? 100.0f * stats->mNumOptimized / stats->mNumSubMotions : 0.0f;
}

void SkeletalMotion::UpdateMaxTime() {
    float maxTime = 0.0f;
    for (unsigned int i = 0; i < mSubMotions.GetLength(); ++i) {
        const SkeletalSubMotion* sub = mSubMotions[i];
        if (!sub) continue;
        if (sub->GetPosTrack() && sub->GetPosTrack()->GetNumKeys() && sub->GetPosTrack()->GetLastTime() > maxTime)
            maxTime = sub->GetPosTrack()->GetLastTime();
        if (sub->GetRotTrack() && sub->GetRotTrack()->GetNumKeys() && sub->GetRotTrack()->GetLastTime() > maxTime)
            maxTime = sub->GetRotTrack()->GetLastTime();
    }
    mMaxTime = maxTime;
}

void SkeletalMotion::UpdateMotionLODMaxError() {
    float largest = 0.0f;
    unsigned int unmeasured = 0, counted = 0;
    for (unsigned int i = 0; i < mSubMotions.GetLength(); ++i) {
        if (!mSubMotions[i]) continue;
        ++counted;
        const float e = mSubMotions[i]->GetMotionLODMaxError();
        if (e < 0.0f) ++unmeasured;
        else if (e < FLT_MAX && e > largest) largest = e;
    }
    const bool allUnmeasured = unmeasured == counted;
    // Errors of 3, 5 and -1 give a largest of 5, and the -1 becomes 5 below. A motion without
    // sub-motions also lands here, because 0 unmeasured equals 0 counted.
    if (allUnmeasured || (unmeasured && largest <= 0.0001f)) largest = 100000.0f;
    mMaxMotionLODError = largest;
    for (unsigned int i = 0; i < mSubMotions.GetLength(); ++i)
        if (mSubMotions[i] && mSubMotions[i]->GetMotionLODMaxError() < 0.0f) mSubMotions[i]->SetMotionLODMaxError(largest);
    mMaxAcceptableError = largest;
}

void SkeletalMotion::AddSubMotion(SkeletalSubMotion* subMotion) {
    if (subMotion) mSubMotions.Add(subMotion);
}

void SkeletalMotion::SetNumSubMotions(unsigned int n) {
    // Links hold indices, so those to removed entries fall outside the list and Update treats them
    // as unlinked. The entries must be deleted before Resize drops their pointers.
    for (unsigned int i = n; i < mSubMotions.GetLength(); ++i) delete mSubMotions[i];
    mSubMotions.Resize(n);
}

}  // namespace Kinema
