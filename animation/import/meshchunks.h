// The mesh chunk of actor files (ID 1, version 1): the triangle mesh of one node at level of
// detail 0, its render mesh or its collision mesh.
//
// Header, 28 bytes: node index, original vertices, vertices, indices (three a triangle),
//   sub-meshes, vertex attribute layers (u32 each), the collision flag (u8, non-zero: the node's
//   collision mesh) and 3 padding bytes.
// Then each layer: type, attribute size (u32), keep-originals and is-scale-factor (u8), 2 padding
//   bytes, then size x vertices bytes, vertex after vertex. Then each sub-mesh: indices, vertices,
//   material index, bones (u32), the indices (u32, relative to the sub-mesh's first vertex) and
//   the bones' node indices (u32).
//
// A mesh the settings leave out is passed over whole. A layer type the settings ignore is passed
// over; every other layer is read in one piece into the layer's originals and converted by the
// settings' layer conversion (a refused layer keeps its bytes, with a warning). The mesh replaces
// the node's mesh of its kind only once it is read whole, so a load that ends inside it leaves the
// node as it was.
//
// What the chunk must hold together, or the load ends: the node is one of the actor's; the vertex
// count fits a position layer in the bytes left; indices a multiple of 3; layer types 0 to 7
// declare the attribute size of their layout (12, 12, 16, 8, 4, 4, 16, 16 bytes) and every layer's
// bytes (vertices x size, in 64 bits) fit the chunk; a position and a normal layer; sub-mesh
// vertices adding up to at most the vertex count, indices adding up to exactly the index count,
// every absolute index below the vertex count and every bone a node of the actor. The material
// index is checked when the load ends (the materials may follow; Importer::LoadActor).
#pragma once

#include "animation/import/chunkprocessor.h"

namespace Kinema {

class ChunkProcessorXACMesh : public ChunkProcessor {
public:
    ChunkProcessorXACMesh() : ChunkProcessor(1, 1, KIND_ACTOR) {}
    KINEMA_CHUNK_PROCESS_DECL;
};

// The attribute size the standard conversion assumes for a layer type, 0 for types beyond 7.
unsigned int StandardLayerAttributeSize(unsigned int type);

}  // namespace Kinema
