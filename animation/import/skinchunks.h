// The skinning chunks of actor files (ID 2, versions 1 to 3): for every original vertex of one
// node's level-0 mesh (or collision mesh) the nodes that move it and their weights, kept in a
// shared skinning layer of the mesh, and a skinning deformer appended to the mesh's deformer
// stack (made when the node has none).
//
// v1: node index (u32), for-collision-mesh flag (u8), 3 padding bytes; then per original vertex
//     a u8 influence count and that many influence records.
// v2: node index, total influences T (u32), the flag (u8), 3 padding bytes; T influence records;
//     per original vertex {u32 first influence, u32 influence count}.
// v3: node index, local bones (u32: the nodes influencing the mesh), T, the flag, 3 padding
//     bytes; then the two tables of v2.
// Influence record, 8 bytes: weight (f32), node index (u16), 2 padding bytes.
//
// The skinning deformer reserves bone room for half the actor's nodes (v1, v2) or the local
// bones (v3). A chunk for a mesh the node does not have (not in the file, or left out by the
// settings) is passed over with a warning. What ends the load: a node that is not the actor's,
// an influence naming a node beyond the actor, counts that cannot fit the bytes left, a vertex
// whose first influence and count reach past T (in 64 bits), more local bones than nodes. The
// layer joins the mesh only once it is read whole.
#pragma once

#include "animation/import/chunkprocessor.h"

namespace Kinema {

class ChunkProcessorXACSkinningInfoBase : public ChunkProcessor {
public:
    KINEMA_CHUNK_PROCESS_DECL;

protected:
    explicit ChunkProcessorXACSkinningInfoBase(unsigned int version) : ChunkProcessor(2, version, KIND_ACTOR) {}
};

class ChunkProcessorXACSkinningInfo : public ChunkProcessorXACSkinningInfoBase {
public:
    ChunkProcessorXACSkinningInfo() : ChunkProcessorXACSkinningInfoBase(1) {}
};

class ChunkProcessorXACSkinningInfo2 : public ChunkProcessorXACSkinningInfoBase {
public:
    ChunkProcessorXACSkinningInfo2() : ChunkProcessorXACSkinningInfoBase(2) {}
};

class ChunkProcessorXACSkinningInfo3 : public ChunkProcessorXACSkinningInfoBase {
public:
    ChunkProcessorXACSkinningInfo3() : ChunkProcessorXACSkinningInfoBase(3) {}
};

}  // namespace Kinema
