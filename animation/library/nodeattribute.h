// Kinema::NodeAttribute: data a node carries beside its transform (the node owns its attributes).
#pragma once

#include "animation/core/memory.h"
#include "animation/core/vector.h"

namespace Kinema {

class NodeAttribute {
public:
    KCORE_MEMORY_CATEGORY(403)

    virtual ~NodeAttribute() {}
    virtual unsigned int GetType() const = 0;
    virtual const char* GetTypeString() const = 0;
    virtual NodeAttribute* Clone() = 0;
};

// Translation, rotation and scale limits of a node, as read from the actor file. Flag bits 0 to
// 8 say which limits are set: translation x y z, rotation x y z, scale x y z.
class NodeLimitAttribute : public NodeAttribute {
public:
    enum { TYPE_ID = 0x07000002 };

    // Maxima (0, 0, 0) but a scale maximum of (1, 1, 1); no limit set.
    NodeLimitAttribute()
        : mTranslationMin(0, 0, 0), mTranslationMax(0, 0, 0), mRotationMin(0, 0, 0), mRotationMax(0, 0, 0),
          mScaleMin(0, 0, 0), mScaleMax(1, 1, 1), mFlags(0) {}

    unsigned int GetType() const override { return TYPE_ID; }
    const char* GetTypeString() const override { return "NodeLimitAttribute"; }
    NodeAttribute* Clone() override { return new NodeLimitAttribute(*this); }

    KCore::TVector3<float> mTranslationMin, mTranslationMax;
    KCore::TVector3<float> mRotationMin, mRotationMax;
    KCore::TVector3<float> mScaleMin, mScaleMax;
    unsigned short mFlags;
};

}  // namespace Kinema
