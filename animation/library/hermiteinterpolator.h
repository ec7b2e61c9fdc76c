// Hermite and TCB spline interpolators over float keys.
//
// Both blend with the cubic Hermite basis and one tangent per key (not scaled by the key
// spacing); the first and last tangents are 0. The Hermite tangent of an inner key is the mean
// of its two neighbouring differences; the TCB one weighs them by the key's tension, continuity
// and bias when the owner has given them.
#pragma once

#include "animation/library/interpolator.h"
#include "animation/library/keytrack.h"

namespace Kinema {

template <typename V, typename S>
class HermiteInterpolator : public Interpolator<V, S> {
public:
    HermiteInterpolator() : mTangents(nullptr), mNumTangents(0) {}
    ~HermiteInterpolator() override { KCore::Free(mTangents); }

    V Interpolate(unsigned int startKey, float t) const override;
    void Init() override;
    unsigned int GetType() const override { return INTERPOLATOR_HERMITE; }
    const char* GetTypeString() const override { return "HermiteInterpolator"; }

    // The tangent of a key (0 before Init or past the keys Init saw).
    V GetTangent(unsigned int key) const { return key < mNumTangents ? mTangents[key] : V(); }

protected:
    // Sizes the tangent array to the key count; false when it cannot be had.
    bool AllocTangents(unsigned int n);
    // The key values' differences around inner key k, weighed a (incoming) and b (outgoing).
    V Tangent(unsigned int k, float a, float b) const;

    V* mTangents;               // one per key, owned
    unsigned int mNumTangents;  // keys the tangents were made for
};

template <typename V, typename S>
class TCBSplineInterpolator : public HermiteInterpolator<V, S> {
public:
    TCBSplineInterpolator() : mParameters(nullptr), mNumParameters(0) {}
    ~TCBSplineInterpolator() override { KCore::Free(mParameters); }

    void Init() override;
    unsigned int GetType() const override { return INTERPOLATOR_TCB; }
    const char* GetTypeString() const override { return "TCBSplineInterpolator"; }

    // Gives a key its tension, continuity and bias (keys without any take 0, 0, 0).
    bool SetParameters(unsigned int key, float tension, float continuity, float bias);
    bool HasParameters() const { return mParameters != nullptr; }

private:
    float* mParameters;           // three per key, owned; null when absent
    unsigned int mNumParameters;  // keys with room in mParameters
};

template <typename V, typename S>
bool HermiteInterpolator<V, S>::AllocTangents(unsigned int n) {
    if (n == 0) {
        KCore::Free(mTangents);
        mTangents = nullptr;
        mNumTangents = 0;
        return true;
    }
    void* grown = KCore::Realloc(mTangents, n * sizeof(V), 305);
    if (!grown) return false;
    mTangents = static_cast<V*>(grown);
    mNumTangents = n;
    return true;
}

template <typename V, typename S>
V HermiteInterpolator<V, S>::Tangent(unsigned int k, float a, float b) const {
    const KeyTrack<V, S>* track = this->mKeyTrack;
    const V p0 = track->GetKey(static_cast<unsigned short>(k - 1)).GetValue();
    const V p1 = track->GetKey(static_cast<unsigned short>(k)).GetValue();
    const V p2 = track->GetKey(static_cast<unsigned short>(k + 1)).GetValue();
    return (p1 - p0) * a + (p2 - p1) * b;
}

template <typename V, typename S>
void HermiteInterpolator<V, S>::Init() {
    const unsigned int n = this->mKeyTrack ? this->mKeyTrack->GetNumKeys() : 0;
    if (!AllocTangents(n) || n == 0) return;
    mTangents[0] = mTangents[n - 1] = V();
    for (unsigned int k = 1; k + 1 < n; ++k) mTangents[k] = Tangent(k, 0.5f, 0.5f);
}

template <typename V, typename S>
V HermiteInterpolator<V, S>::Interpolate(unsigned int startKey, float t) const {
    const KeyTrack<V, S>* track = this->mKeyTrack;
    const V p0 = track->GetKey(static_cast<unsigned short>(startKey)).GetValue();
    if (startKey + 1 >= track->GetNumKeys()) return p0;
    const V p1 = track->GetKey(static_cast<unsigned short>(startKey + 1)).GetValue();
    const float t2 = t * t, t3 = t2 * t;
    return p0 * (2 * t3 - 3 * t2 + 1) + p1 * (-2 * t3 + 3 * t2) + GetTangent(startKey) * (t3 - 2 * t2 + t) +
           GetTangent(startKey + 1) * (t3 - t2);
}

template <typename V, typename S>
bool TCBSplineInterpolator<V, S>::SetParameters(unsigned int key, float tension, float continuity, float bias) {
    if (key >= mNumParameters) {
        void* grown = KCore::Realloc(mParameters, (key + 1) * 3 * sizeof(float), 305);
        if (!grown) return false;
        mParameters = static_cast<float*>(grown);
        for (unsigned int i = mNumParameters * 3; i < (key + 1) * 3; ++i) mParameters[i] = 0.0f;
        mNumParameters = key + 1;
    }
    mParameters[3 * key] = tension;
    mParameters[3 * key + 1] = continuity;
    mParameters[3 * key + 2] = bias;
    return true;
}

template <typename V, typename S>
void TCBSplineInterpolator<V, S>::Init() {
    const unsigned int n = this->mKeyTrack ? this->mKeyTrack->GetNumKeys() : 0;
    this->AllocTangents(0);
    if (n == 0 || !this->AllocTangents(n)) return;
    this->mTangents[0] = this->mTangents[n - 1] = V();
    for (unsigned int k = 1; k + 1 < n; ++k) {
        float a = 0.5f, b = 0.5f;
        if (mParameters && k < mNumParameters) {
            const float t = mParameters[3 * k], c = mParameters[3 * k + 1], bias = mParameters[3 * k + 2];
            a = 0.5f * (1 - t) * (1 + bias) * (1 + c);
            b = 0.5f * (1 - t) * (1 - bias) * (1 - c);
        }
        this->mTangents[k] = this->Tangent(k, a, b);
    }
}

extern template class HermiteInterpolator<float, float>;
extern template class TCBSplineInterpolator<float, float>;

}  // namespace Kinema
