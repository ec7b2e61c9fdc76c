// Kinema::LookAtController: turns one node, and with it its subtree, so that its Z axis points at
// a goal point, its Y axis staying close to its parent's. The turn can be held within swing and
// twist limits around a constraint frame, and follows the goal smoothly: each update the node's
// rotation moves towards the aim by a share of speed x time x 6 (clamped to 1).
//
// A goal at the node itself, along the parent's Y axis or not finite leaves the node as it is.
#pragma once

#include "animation/core/matrix.h"
#include "animation/core/quaternion.h"
#include "animation/core/vector.h"
#include "animation/library/worldspacecontroller.h"

namespace Kinema {

class LookAtController : public WorldSpaceController {
public:
    enum { TYPE_ID = 0x00010001 };
    enum EConstraintType : unsigned int { CONSTRAINT_NONE = 0, CONSTRAINT_ELLIPSE = 1, CONSTRAINT_RECTANGLE = 2 };

    // Starts from the node's current world rotation; takes the node's rotation limits when it has a
    // limit attribute; the node's subtree is masked in.
    LookAtController(ActorInstance* instance, unsigned int node);

    unsigned int GetType() const override { return TYPE_ID; }
    const char* GetTypeString() const override { return "LookAtController"; }
    WorldSpaceController* Clone(ActorInstance* instance) override;
    void Update(WorldPose* pose, float timeDelta) override;

    void SetGoal(const KCore::TVector3<float>& goal) { mGoal = goal; }
    void SetInterpolationSpeed(float speed) { mInterpolationSpeed = speed; }
    void SetPostRotation(const KCore::TMatrix<float>& rotation) { mPostRotation = rotation; }
    void SetConstraintType(EConstraintType type) { mConstraintType = type; }
    // Per axis in radians: the swing's half ranges about X and Y, the twist range about Z, and the
    // frame turned to the centre of the X and Y ranges.
    void SetEulerConstraints(const KCore::TVector3<float>& minimum, const KCore::TVector3<float>& maximum);

    const KCore::TMatrix<float>& GetPostRotation() const { return mPostRotation; }
    const KCore::TMatrix<float>& GetConstraintFrame() const { return mConstraintFrame; }
    const KCore::TQuaternion<float>& GetCurrentRotation() const { return mCurrentRotation; }
    const KCore::TVector3<float>& GetGoal() const { return mGoal; }
    const KCore::TVector2<float>& GetSwingLimits() const { return mSwingLimits; }
    const KCore::TVector2<float>& GetTwistLimits() const { return mTwistLimits; }
    float GetInterpolationSpeed() const { return mInterpolationSpeed; }
    unsigned int GetNode() const { return mNode; }
    EConstraintType GetConstraintType() const { return mConstraintType; }

private:
    KCore::TMatrix<float> mPostRotation;
    KCore::TMatrix<float> mConstraintFrame;
    KCore::TQuaternion<float> mCurrentRotation;
    KCore::TVector3<float> mGoal;
    KCore::TVector2<float> mSwingLimits;
    KCore::TVector2<float> mTwistLimits;
    float mInterpolationSpeed;
    unsigned int mNode;
    EConstraintType mConstraintType;
};

}  // namespace Kinema
