// The chunks of skeletal motion files: information (ID 201, versions 1 and 2), one sub-motion
// (ID 200) and all sub-motions with their motion LOD errors (ID 202).
//
// Information v1: fps (u32), exporter major and minor (u8 each), 2 padding bytes, then four
// strings (source application, original file name, exporter date, motion name; not kept).
// Information v2: a word not used, the maximum acceptable error (f32), then the v1 body.
// Sub-motion record (the body of chunk 200; chunk 202 holds a count and that many records):
//   0   pose rotation         64  pose position       112 position key count P (u32)
//   16  bind-pose rotation    76  pose scale          116 rotation key count Q
//   32  pose scale rotation   88  bind-pose position  120 scale key count S
//   48  bind-pose scale rot.  100 bind-pose scale     124 scale-rotation key count T
//   128 chunk 202 only: the sub-motion's maximum error (f32)
//   then the node name, P position keys {x y z time}, Q rotation keys {x y z w time}, and S
//   scale keys (16 bytes) and T scale-rotation keys (20 bytes), which are passed over.
// Rotations are kept as 16-bit compressed quaternions; every track starts at time 0 (its keys
// moved down by the first key's time) with a linear interpolator. A track holds at most 65,535
// keys: a larger count ends the load. Chunk 202 adds its sub-motions after those already read.
#pragma once

#include "animation/import/chunkprocessor.h"

namespace Kinema {

class ChunkProcessorXSMInfoBase : public ChunkProcessor {
public:
    KINEMA_CHUNK_PROCESS_DECL;

protected:
    explicit ChunkProcessorXSMInfoBase(unsigned int version) : ChunkProcessor(201, version, KIND_SKELETALMOTION) {}
};

class ChunkProcessorXSMInfo : public ChunkProcessorXSMInfoBase {
public:
    ChunkProcessorXSMInfo() : ChunkProcessorXSMInfoBase(1) {}
};

class ChunkProcessorXSMInfo2 : public ChunkProcessorXSMInfoBase {
public:
    ChunkProcessorXSMInfo2() : ChunkProcessorXSMInfoBase(2) {}
};

class ChunkProcessorXSMSubMotion : public ChunkProcessor {
public:
    ChunkProcessorXSMSubMotion() : ChunkProcessor(200, 1, KIND_SKELETALMOTION) {}
    KINEMA_CHUNK_PROCESS_DECL;
};

class ChunkProcessorXSMSubMotions : public ChunkProcessor {
public:
    ChunkProcessorXSMSubMotions() : ChunkProcessor(202, 1, KIND_SKELETALMOTION) {}
    KINEMA_CHUNK_PROCESS_DECL;
};

}  // namespace Kinema
