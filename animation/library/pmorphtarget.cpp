#include "animation/library/pmorphtarget.h"

#include <cstring>

#include "animation/library/kinema.h"

namespace Kinema {

PMorphTarget::PMorphTarget(const char* name)
    : mNameID(GenerateID(name)), mRangeMin(0.0f), mRangeMax(1.0f), mPhonemeSets(PHONEMESET_NONE) {}

const char* PMorphTarget::GetName() const { return NameOfID(mNameID); }

KCore::String PMorphTarget::GetPhonemeSetString(unsigned int phonemeSets) {
    static const char* const kNames[12] = {"NEUTRAL_POSE", "M_B_P_X", "AA_AO_OW", "IH_AE_AH_EY_AY_H",
                                           "AW",           "N_NG_CH_J_DH_D_G_T_K_Z_ZH_TH_S_SH",
                                           "IY_EH_Y",      "UW_UH_OY", "F_V",      "L_EL",
                                           "W",            "R_ER"};
    KCore::String text("");
    for (unsigned int bit = 0; bit < 12; ++bit) {
        if (!(phonemeSets & (1u << bit))) continue;
        text.Concat(",", 1);
        text.Concat(kNames[bit], static_cast<unsigned int>(std::strlen(kNames[bit])));
    }
    text.Trim(',');
    return text;
}

PMorphTargetStandard::DeformData::DeformData(unsigned int nodeIndex, unsigned int numVerts)
    : mDeltas(nullptr), mNumVerts(0), mNodeIndex(nodeIndex), mMinValue(-10.0f), mMaxValue(10.0f) {
    if (numVerts) {
        mDeltas = static_cast<VertexDelta*>(KCore::Allocate(static_cast<size_t>(numVerts) * sizeof(VertexDelta), 205));
        if (mDeltas) mNumVerts = numVerts;
    }
}

PMorphTargetStandard::DeformData::~DeformData() { KCore::Free(mDeltas); }

PMorphTargetStandard::PMorphTargetStandard(const char* name)
    : PMorphTarget(name), mTransforms(205), mDeformDatas(205) {}

PMorphTargetStandard::~PMorphTargetStandard() {
    for (unsigned int i = 0; i < mDeformDatas.GetLength(); ++i) delete mDeformDatas[i];
}

void PMorphTargetStandard::ApplyTransformation(ActorInstance*, unsigned int, KCore::TVector3<float>&,
                                               KCore::TQuaternion<float>&, KCore::TVector3<float>&, float) {}

bool PMorphTargetStandard::InitFromPose(bool, bool, Actor*, Actor*, bool) { return false; }

void PMorphTargetStandard::Apply(ActorInstance*, float) {}

void PMorphTargetStandard::AddDeformData(DeformData* data) {
    if (data) mDeformDatas.Add(data);
}

bool PMorphTargetStandard::Influences(unsigned int nodeIndex) const {
    for (unsigned int i = 0; i < mDeformDatas.GetLength(); ++i)
        if (mDeformDatas[i]->mNodeIndex == nodeIndex) return true;
    for (unsigned int i = 0; i < mTransforms.GetLength(); ++i)
        if (mTransforms[i].mNodeIndex == nodeIndex) return true;
    return false;
}

PMorphTarget* PMorphTargetStandard::Clone() {
    PMorphTargetStandard* clone = new PMorphTargetStandard(GetName());
    if (!clone) return nullptr;
    clone->mRangeMin = mRangeMin;
    clone->mRangeMax = mRangeMax;
    clone->mPhonemeSets = mPhonemeSets;
    clone->mTransforms = mTransforms;
    for (unsigned int i = 0; i < mDeformDatas.GetLength(); ++i) {
        const DeformData* source = mDeformDatas[i];
        DeformData* copy = new DeformData(source->mNodeIndex, source->mNumVerts);
        if (!copy) continue;
        copy->mMinValue = source->mMinValue;
        copy->mMaxValue = source->mMaxValue;
        if (copy->mDeltas && source->mDeltas)
            std::memcpy(copy->mDeltas, source->mDeltas, source->mNumVerts * sizeof(VertexDelta));
        clone->AddDeformData(copy);
    }
    return clone;
}

}  // namespace Kinema
