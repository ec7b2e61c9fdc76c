// Kinema::PMorphTarget: a named deformation an actor blends toward by a weight, and the standard
// kind, which stores per mesh compressed vertex offsets (deform datas) and per node a target
// rotation with position and scale offsets (transformations).
#pragma once

#include "animation/core/array.h"
#include "animation/core/compressed.h"
#include "animation/core/kstring.h"
#include "animation/core/memory.h"
#include "animation/core/quaternion.h"
#include "animation/core/vector.h"

namespace Kinema {

class Actor;
class ActorInstance;
class Mesh;

class PMorphTarget {
public:
    KCORE_MEMORY_CATEGORY(205)

    enum EPhonemeSet : unsigned int {
        PHONEMESET_NONE = 0,
        PHONEMESET_NEUTRAL_POSE = 0x1,
        PHONEMESET_M_B_P_X = 0x2,
        PHONEMESET_AA_AO_OW = 0x4,
        PHONEMESET_IH_AE_AH_EY_AY_H = 0x8,
        PHONEMESET_AW = 0x10,
        PHONEMESET_N_NG_CH_J_DH_D_G_T_K_Z_ZH_TH_S_SH = 0x20,
        PHONEMESET_IY_EH_Y = 0x40,
        PHONEMESET_UW_UH_OY = 0x80,
        PHONEMESET_F_V = 0x100,
        PHONEMESET_L_EL = 0x200,
        PHONEMESET_W = 0x400,
        PHONEMESET_R_ER = 0x800,
    };

    // Registers the name, whose number is also the target's ID; range [0, 1], no phoneme sets.
    explicit PMorphTarget(const char* name);
    virtual ~PMorphTarget() {}
    virtual void ApplyTransformation(ActorInstance* actorInstance, unsigned int nodeIndex,
                                     KCore::TVector3<float>& position, KCore::TQuaternion<float>& rotation,
                                     KCore::TVector3<float>& scale, float weight) = 0;
    virtual unsigned int GetType() const = 0;
    virtual bool InitFromPose(bool captureTransforms, bool captureMeshDeforms, Actor* neutralPose, Actor* targetPose,
                              bool delPoseFromMem) = 0;
    virtual bool Influences(unsigned int nodeIndex) const = 0;
    virtual void Apply(ActorInstance* actorInstance, float weight) = 0;
    virtual PMorphTarget* Clone() = 0;

    const char* GetName() const;
    unsigned int GetID() const { return mNameID; }
    float GetRangeMin() const { return mRangeMin; }
    float GetRangeMax() const { return mRangeMax; }
    void SetRangeMin(float value) { mRangeMin = value; }
    void SetRangeMax(float value) { mRangeMax = value; }
    unsigned int GetPhonemeSets() const { return mPhonemeSets; }
    void SetPhonemeSets(unsigned int sets) { mPhonemeSets = sets; }

    // The weight held in the range.
    float ClampWeight(float weight) const;
    // (weight - minimum) / (maximum - minimum), 0 for a range without width.
    float CalcNormalizedWeight(float weight) const;
    // Copies name, range and phoneme sets into the other target.
    void CopyBaseClassMemberValues(PMorphTarget* other) const;

    // The names of the set bits joined by commas ("" for none).
    static KCore::String GetPhonemeSetString(unsigned int phonemeSets);

protected:
    unsigned int mNameID;
    float mRangeMin;
    float mRangeMax;
    unsigned int mPhonemeSets;

private:
    PMorphTarget(const PMorphTarget&) = delete;
    PMorphTarget& operator=(const PMorphTarget&) = delete;
};

class PMorphTargetStandard : public PMorphTarget {
public:
    // One moved vertex: its compressed position offset (16 bits over the deform data's range),
    // normal and tangent offsets (8 bits over [-1, 1]) and its vertex number.
    struct VertexDelta {
        KCore::TCompressedVector3<float, unsigned short> mPosition;
        KCore::TCompressedVector3<float, unsigned char> mNormal;
        KCore::TCompressedVector3<float, unsigned char> mTangent;
        unsigned int mVertexNr;
    };

    // One mesh's part of the target: the node whose level-0 mesh moves, its moved vertices and
    // the range of their position offsets.
    class DeformData {
    public:
        KCORE_MEMORY_CATEGORY(205)

        // numVerts records (filled by the caller), range [-10, 10].
        DeformData(unsigned int nodeIndex, unsigned int numVerts);
        ~DeformData();

        VertexDelta* mDeltas;  // owned
        unsigned int mNumVerts;
        unsigned int mNodeIndex;
        float mMinValue;
        float mMaxValue;

    private:
        DeformData(const DeformData&) = delete;
        DeformData& operator=(const DeformData&) = delete;
    };

    // One node's part of the target.
    struct Transformation {
        KCore::TQuaternion<float> mRotation;
        KCore::TQuaternion<float> mScaleRotation;
        KCore::TVector3<float> mPosition;
        KCore::TVector3<float> mScale;
        unsigned int mNodeIndex;

        Transformation() : mNodeIndex(0) {}
    };

    explicit PMorphTargetStandard(const char* name);
    ~PMorphTargetStandard() override;

    // The first transformation of the node moves the given position, scale and rotation by the
    // weight (offsets by the clamped weight, the rotation toward the target by the normalised
    // one); without one nothing changes.
    void ApplyTransformation(ActorInstance* actorInstance, unsigned int nodeIndex, KCore::TVector3<float>& position,
                             KCore::TQuaternion<float>& rotation, KCore::TVector3<float>& scale, float weight) override;
    // Deform datas from the meshes and transformations from the bind poses in which the pose actor
    // differs from the neutral one (nodes matched by ID); the neutral actor's nodes get morph
    // deformers with a pass for each deform data. Mismatched meshes are told in the log.
    bool InitFromPose(bool captureTransforms, bool captureMeshDeforms, Actor* neutralPose, Actor* targetPose,
                      bool delPoseFromMem) override;
    // Every transformation moves its node's current local transform in the actor instance.
    void Apply(ActorInstance* actorInstance, float weight) override;

    unsigned int GetType() const override { return 1; }
    // True when a deform data or a transformation belongs to the node.
    bool Influences(unsigned int nodeIndex) const override;
    // Same name, range and phoneme sets, copies of every transformation and deform data.
    PMorphTarget* Clone() override;

    void ReserveDeformDatas(unsigned int n) { mDeformDatas.Reserve(n); }
    void ReserveTransformations(unsigned int n) { mTransforms.Reserve(n); }
    // Appends a deform data; the target owns it.
    void AddDeformData(DeformData* data);
    unsigned int GetNumDeformDatas() const { return mDeformDatas.GetLength(); }
    DeformData* GetDeformData(unsigned int i) const { return mDeformDatas[i]; }
    // Appends a copy of a transformation.
    void AddTransformation(const Transformation& transformation) { mTransforms.Add(transformation); }
    unsigned int GetNumTransformations() const { return mTransforms.GetLength(); }
    const Transformation& GetTransformation(unsigned int i) const { return mTransforms[i]; }

private:
    // Turns `rotation` toward the transformation's rotation by the normalised weight, relative to
    // the node's bind-pose rotation.
    void BlendRotation(ActorInstance* actorInstance, const Transformation& transformation, float normalized,
                       KCore::TQuaternion<float>& rotation) const;
    // The mesh part of InitFromPose for one pair of nodes.
    void CaptureMeshDeformation(Actor* neutralPose, unsigned int neutralNode, Actor* targetPose, unsigned int poseNode);

    KCore::Array<Transformation> mTransforms;
    KCore::Array<DeformData*> mDeformDatas;
};

}  // namespace Kinema
