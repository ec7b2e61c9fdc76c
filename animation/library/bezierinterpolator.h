// Bezier interpolator over float keys: segment i runs from key i to key i + 1 with the control
// values of its two keys, which the track's owner supplies.
#pragma once

#include "animation/library/interpolator.h"
#include "animation/library/keytrack.h"

namespace Kinema {

template <typename V, typename S>
class BezierInterpolator : public Interpolator<V, S> {
public:
    BezierInterpolator() : mControlPoints(nullptr), mNumControlPoints(0) {}
    ~BezierInterpolator() override { KCore::Free(mControlPoints); }

    // (1-u)^3 p0 + 3u(1-u)^2 c_i + 3u^2(1-u) c_i+1 + u^3 p1; a key without a control value uses
    // its own value.
    V Interpolate(unsigned int startKey, float t) const override {
        const KeyTrack<V, S>* track = this->mKeyTrack;
        const V p0 = track->GetKey(static_cast<unsigned short>(startKey)).GetValue();
        if (startKey + 1 >= track->GetNumKeys()) return p0;
        const V p1 = track->GetKey(static_cast<unsigned short>(startKey + 1)).GetValue();
        const V c0 = startKey < mNumControlPoints ? mControlPoints[startKey] : p0;
        const V c1 = startKey + 1 < mNumControlPoints ? mControlPoints[startKey + 1] : p1;
        const float s = 1.0f - t;
        return p0 * (s * s * s) + c0 * (3 * t * s * s) + c1 * (3 * t * t * s) + p1 * (t * t * t);
    }
    // Sizes the control values to the key count, keeping those already given.
    void Init() override {
        const unsigned int n = this->mKeyTrack ? this->mKeyTrack->GetNumKeys() : 0;
        Resize(n);
    }
    unsigned int GetType() const override { return INTERPOLATOR_BEZIER; }
    const char* GetTypeString() const override { return "BezierInterpolator"; }

    bool SetControlPoint(unsigned int key, const V& value) {
        if (key >= mNumControlPoints && !Resize(key + 1)) return false;
        mControlPoints[key] = value;
        return true;
    }
    unsigned int GetNumControlPoints() const { return mNumControlPoints; }
    const V& GetControlPoint(unsigned int key) const { return mControlPoints[key]; }

private:
    bool Resize(unsigned int n) {
        if (n == 0) {
            KCore::Free(mControlPoints);
            mControlPoints = nullptr;
            mNumControlPoints = 0;
            return true;
        }
        void* grown = KCore::Realloc(mControlPoints, n * sizeof(V), 305);
        if (!grown) return false;
        mControlPoints = static_cast<V*>(grown);
        for (unsigned int i = mNumControlPoints; i < n; ++i) mControlPoints[i] = V();
        mNumControlPoints = n;
        return true;
    }

    V* mControlPoints;  // one per key, owned
    unsigned int mNumControlPoints;
};

extern template class BezierInterpolator<float, float>;

}  // namespace Kinema
