// Kinema::Interpolator: turns two neighbouring keys of a key track and a fraction into a value.
#pragma once

#include "animation/core/memory.h"

namespace Kinema {

template <typename V, typename S>
class KeyTrack;

enum EInterpolatorType : unsigned int {
    INTERPOLATOR_LINEAR = 1,
    INTERPOLATOR_BEZIER = 2,
    INTERPOLATOR_HERMITE = 3,
    INTERPOLATOR_TCB = 4,
};

template <typename V, typename S>
class Interpolator {
public:
    KCORE_MEMORY_CATEGORY(305)

    Interpolator() : mKeyTrack(nullptr) {}
    virtual ~Interpolator() {}
    // The value between key startKey and the next one at fraction t (0 to 1).
    virtual V Interpolate(unsigned int startKey, float t) const = 0;
    // Prepares per-key data once the keys are final.
    virtual void Init() {}
    virtual unsigned int GetType() const = 0;
    virtual const char* GetTypeString() const = 0;

    void SetKeyTrack(KeyTrack<V, S>* track) { mKeyTrack = track; }
    KeyTrack<V, S>* GetKeyTrack() const { return mKeyTrack; }

protected:
    KeyTrack<V, S>* mKeyTrack;  // not owned

private:
    Interpolator(const Interpolator&) = delete;
    Interpolator& operator=(const Interpolator&) = delete;
};

}  // namespace Kinema
