// The skeleton chunks of actor files: one node per node chunk (ID 0, versions 1 to 3) or every
// node in one nodes chunk (ID 11, version 1).
//
// Node chunk body, versions 1 / 2 / 3 (record of 76 / 80 / 144 bytes, then the name):
//   0   rotation, quaternion x y z w          44  scale x y z (converted, not kept)
//   16  scale rotation (converted, not kept)  56  reserved (12 bytes)
//   32  position x y z                        68  motion LOD bits (u32)
//   72  parent index (u32; 0xFFFFFFFF: a root)
//   76  v2, v3: flags (bit 0: the node takes part in bounds calculation), 3 padding bytes
//   80  v3: oriented box packed into a 4 x 4 matrix (16 floats)
// Nodes chunk body: node count, root count (u32 each), then per node a 156-byte record and the
// name:
//   0..67 as above   68 skeletal LOD bits   72 motion LOD bits   76 parent index
//   80 child count   84 flags, 3 padding bytes   88 box (16 floats)   152 importance (float)
// A packed box: the centre is row 3 (elements 12, 13, 14), the extents column 3 (elements 3, 7,
// 11); those six elements are then zeroed and the matrix, element 15 as read, is the box's
// transformation. Boxes get no axis conversion.
//
// A parent must be a node read before its child; node chunks may not follow a nodes chunk, nor a
// nodes chunk any node: either ends the load. A nodes chunk that ends early leaves the nodes read
// before the failure.
#pragma once

#include "animation/import/chunkprocessor.h"

namespace Kinema {

// Versions 1 to 3 differ only by their record.
class ChunkProcessorXACNodeBase : public ChunkProcessor {
public:
    KINEMA_CHUNK_PROCESS_DECL;

protected:
    explicit ChunkProcessorXACNodeBase(unsigned int version) : ChunkProcessor(0, version, KIND_ACTOR) {}
};

class ChunkProcessorXACNode : public ChunkProcessorXACNodeBase {
public:
    ChunkProcessorXACNode() : ChunkProcessorXACNodeBase(1) {}
};

class ChunkProcessorXACNode2 : public ChunkProcessorXACNodeBase {
public:
    ChunkProcessorXACNode2() : ChunkProcessorXACNodeBase(2) {}
};

class ChunkProcessorXACNode3 : public ChunkProcessorXACNodeBase {
public:
    ChunkProcessorXACNode3() : ChunkProcessorXACNodeBase(3) {}
};

class ChunkProcessorXACNodes : public ChunkProcessor {
public:
    ChunkProcessorXACNodes() : ChunkProcessor(11, 1, KIND_ACTOR) {}
    KINEMA_CHUNK_PROCESS_DECL;
};

}  // namespace Kinema
