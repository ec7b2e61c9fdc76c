// Kinema::KeyTrack: a time-sorted list of key frames of one value type with the interpolator
// that blends neighbouring keys.
//
// V is what sampling returns, S what a key stores (rotation and morph-weight keys are stored
// compressed). A track never wraps: past its last key it yields the last key. Keys are kept in
// the order given; nothing re-sorts them, and the key search still ends inside the track when
// they are out of order.
#pragma once

#include <cmath>

#include "animation/core/compressed.h"
#include "animation/core/quaternion.h"
#include "animation/core/smallarray.h"
#include "animation/core/vector.h"
#include "animation/library/interpolator.h"

namespace Kinema {

// How a key's stored form reads back and is written.
template <typename V, typename S>
struct KeyStorage {
    static V Read(const S& s) { return s; }
    static S Write(const V& v) { return v; }
};

template <>
struct KeyStorage<KCore::TQuaternion<float>, KCore::TCompressedQuaternion<float, short>> {
    static KCore::TQuaternion<float> Read(const KCore::TCompressedQuaternion<float, short>& s) {
        return s.ToQuaternion();
    }
    static KCore::TCompressedQuaternion<float, short> Write(const KCore::TQuaternion<float>& v) {
        return KCore::TCompressedQuaternion<float, short>(v);
    }
};

template <>
struct KeyStorage<float, KCore::TCompressedFloat<float, unsigned short>> {
    static float Read(const KCore::TCompressedFloat<float, unsigned short>& s) { return s.ToFloat(); }
    static KCore::TCompressedFloat<float, unsigned short> Write(float v) {
        KCore::TCompressedFloat<float, unsigned short> s;
        s.FromFloat(v, 0.0f, 1.0f);
        return s;
    }
};

// The stored value followed by the key's time in seconds.
template <typename V, typename S>
struct KeyFrame {
    S mValue;
    float mTime;

    KeyFrame() : mValue(), mTime(0.0f) {}
    V GetValue() const { return KeyStorage<V, S>::Read(mValue); }
    void SetValue(const V& value) { mValue = KeyStorage<V, S>::Write(value); }
    float GetTime() const { return mTime; }
    void SetTime(float time) { mTime = time; }
    const S& GetStorageValue() const { return mValue; }
    void SetStorageValue(const S& value) { mValue = value; }
};

template <typename V, typename S>
class KeyTrack {
public:
    KCORE_MEMORY_CATEGORY(306)
    static constexpr unsigned short kNoKey = 0xFFFF;

    KeyTrack() : mInterpolator(nullptr) {}
    ~KeyTrack() { delete mInterpolator; }

    // Lowers the count keeping the storage, or grows the storage to exactly n keys, new keys at
    // time 0 with the default value (the identity for rotations). False when it cannot grow.
    bool SetNumKeys(unsigned short n) {
        if (n <= mKeys.GetLength()) {
            mKeys.Truncate(n);
            return true;
        }
        return mKeys.Resize(n);
    }
    // No keys left and their storage freed.
    void RemoveAllKeys() { mKeys.Clear(); }
    unsigned short GetNumKeys() const { return mKeys.GetLength(); }
    void SetKey(unsigned short index, float time, const V& value) {
        mKeys[index].mTime = time;
        mKeys[index].SetValue(value);
    }
    void SetStorageKey(unsigned short index, float time, const S& value) {
        mKeys[index].mTime = time;
        mKeys[index].mValue = value;
    }
    KeyFrame<V, S>& GetKey(unsigned short index) { return mKeys[index]; }
    const KeyFrame<V, S>& GetKey(unsigned short index) const { return mKeys[index]; }
    float GetFirstTime() const { return mKeys.GetLength() ? mKeys[0].mTime : 0.0f; }
    float GetLastTime() const { return mKeys.GetLength() ? mKeys[mKeys.GetLength() - 1].mTime : 0.0f; }

    // Deletes the interpolator held so far and takes this one (null allowed).
    void SetInterpolator(Interpolator<V, S>* interpolator) {
        if (interpolator == mInterpolator) return;
        delete mInterpolator;
        mInterpolator = interpolator;
        if (mInterpolator) mInterpolator->SetKeyTrack(this);
    }
    Interpolator<V, S>* GetInterpolator() const { return mInterpolator; }

    // Moves a first key lying after 0 to 0 (shifting every key), then initialises the
    // interpolator.
    void Init() {
        const unsigned short n = mKeys.GetLength();
        if (n && mKeys[0].mTime > 0.0f) {
            const float first = mKeys[0].mTime;
            for (unsigned short i = 0; i < n; ++i) mKeys[i].mTime -= first;
        }
        if (mInterpolator) mInterpolator->Init();
    }

    // The value at a time. cachedKey (may be null) carries the key index the caller remembers for
    // this track (kNoKey = none); it is replaced only when a search was needed. usedCachedKey
    // (may be null) tells whether the remembered key or its successor served. A NaN time counts
    // as 0.
    V GetValueAtTime(float time, unsigned short* cachedKey = nullptr, unsigned char* usedCachedKey = nullptr) const;

private:
    KeyTrack(const KeyTrack&) = delete;
    KeyTrack& operator=(const KeyTrack&) = delete;

    KCore::SmallArray<KeyFrame<V, S>, 16> mKeys;
    Interpolator<V, S>* mInterpolator;  // owned
};

template <typename V, typename S>
class KeyFrameFinder {
public:
    // The index i with key[i].time <= time < key[i + 1].time by interpolation search, or kNoKey
    // (no keys, a time before the first key, at or after the last one, or not a number).
    static unsigned short FindKey(float time, const KeyTrack<V, S>* track);
};

template <typename V, typename S>
unsigned short KeyFrameFinder<V, S>::FindKey(float time, const KeyTrack<V, S>* track) {
    const unsigned short kNone = KeyTrack<V, S>::kNoKey;
    const unsigned int n = track->GetNumKeys();
    if (n == 0 || std::isnan(time)) return kNone;
    if (time < track->GetKey(0).mTime || time >= track->GetKey(static_cast<unsigned short>(n - 1)).mTime) return kNone;
    auto t = [track](unsigned int i) { return track->GetKey(static_cast<unsigned short>(i)).mTime; };

    unsigned int lo = 0, hi = n - 1;
    float tLo = t(lo), tHi = t(hi);
    // Sorted keys keep key[lo] <= time < key[hi] and end within n rounds; keys out of order are
    // held inside [lo, hi] and, after n rounds, scanned.
    for (unsigned int round = 0; round < n && lo < hi; ++round) {
        float frac = (time - tLo) / (tHi - tLo);
        if (!(frac >= 0.0f)) frac = 0.0f;
        if (frac > 1.0f) frac = 1.0f;
        unsigned int mid = lo + static_cast<unsigned int>(static_cast<float>(hi - lo) * frac);
        if (mid > hi) mid = hi;
        if (t(mid) <= time) {
            if (mid == hi) return static_cast<unsigned short>(mid);
            lo = mid + 1;
            tLo = t(lo);
            if (tLo > time) return static_cast<unsigned short>(mid);
        } else {
            if (mid == lo) return static_cast<unsigned short>(lo);
            hi = mid - 1;
            tHi = t(hi);
            if (tHi <= time) return static_cast<unsigned short>(hi);
        }
    }
    for (unsigned int i = 0; i + 1 < n; ++i)
        if (t(i) <= time && time < t(i + 1)) return static_cast<unsigned short>(i);
    return kNone;
}

template <typename V, typename S>
V KeyTrack<V, S>::GetValueAtTime(float time, unsigned short* cachedKey, unsigned char* usedCachedKey) const {
    if (std::isnan(time)) time = 0.0f;
    const unsigned int n = mKeys.GetLength();
    unsigned int i = cachedKey ? *cachedKey : kNoKey;
    bool hit = false;
    if (i != kNoKey && i + 1 < n && mKeys[i].mTime <= time && time <= mKeys[i + 1].mTime) {
        hit = true;
    } else if (i != kNoKey && i + 2 < n && mKeys[i + 1].mTime <= time && time <= mKeys[i + 2].mTime) {
        ++i;
        hit = true;
    } else {
        i = KeyFrameFinder<V, S>::FindKey(time, this);
        if (cachedKey) *cachedKey = static_cast<unsigned short>(i);
    }
    if (usedCachedKey) *usedCachedKey = hit ? 1 : 0;

    if (i == kNoKey) return n ? mKeys[n - 1].GetValue() : V();
    if (i + 1 >= n || !mInterpolator) return mKeys[i].GetValue();
    const float t0 = mKeys[i].mTime;
    const float u = (time - t0) / (mKeys[i + 1].mTime - t0);
    return mInterpolator->Interpolate(i, u);
}

typedef KeyTrack<float, float> FloatKeyTrack;
typedef KeyTrack<KCore::TVector3<float>, KCore::TVector3<float>> Vector3KeyTrack;
typedef KeyTrack<KCore::TQuaternion<float>, KCore::TCompressedQuaternion<float, short>> QuaternionKeyTrack;
typedef KeyTrack<float, KCore::TCompressedFloat<float, unsigned short>> CompressedFloatKeyTrack;

extern template class KeyTrack<float, float>;
extern template class KeyTrack<KCore::TVector3<float>, KCore::TVector3<float>>;
extern template class KeyTrack<KCore::TQuaternion<float>, KCore::TCompressedQuaternion<float, short>>;
extern template class KeyTrack<float, KCore::TCompressedFloat<float, unsigned short>>;

}  // namespace Kinema
