// The smaller chunks of actor files: information (ID 7, versions 1 and 2), node groups (10),
// limits (6), material information (13), node motion sources (14), attachment nodes (15) and
// the mesh level of detail (8).
//
// Information v1: repositioning mask (u32: bit 0 position, 1 rotation, 2 scale), repositioning
//   node (u32; 0xFFFFFFFF none), exporter major and minor (u8 each), 2 padding bytes, then four
//   strings (source application, original file name, exporter date, actor name). v2 inserts the
//   retarget root offset (f32) before the strings. A repositioning node that is not a node of the
//   actor becomes none, with a warning.
// Node groups: u16 group count; per group {u16 node count, u8 disabled on default, pad}, the
//   name, then the node indices (u16).
// Limit, 88 bytes: translation min and max, rotation min and max, scale min and max (3 floats
//   each), nine flag bytes (translation x y z, rotation x y z, scale x y z), 3 padding bytes,
//   node index (u32). A node index that is not a node ends the load.
// Material information: total, standard and effect material counts (u32 each); room is made for
//   the total in the level-0 material list (at most kMaxMaterialReservation).
// Motion sources: u32 count, then one u16 per node in node order (0xFFFF: no source).
// Attachment nodes: u32 count, then u16 node indices, each node marked (flags bit 1).
// Mesh LOD: {u32 level (not used), u32 size}, then a whole actor file of that size, loaded with
//   the same settings (pre-pass type 1 skipped) and merged as the next level of detail. A file
//   that is refused, that itself holds a mesh LOD chunk or whose node count differs from the
//   actor's is not merged: "LOD level loading failed!", and the load goes on.
// Counts and node indices of groups, motion sources and attachments must lie within the actor's
// node count; otherwise the load ends.
#pragma once

#include "animation/import/chunkprocessor.h"

namespace Kinema {

class ChunkProcessorXACInfoBase : public ChunkProcessor {
public:
    KINEMA_CHUNK_PROCESS_DECL;

protected:
    explicit ChunkProcessorXACInfoBase(unsigned int version) : ChunkProcessor(7, version, KIND_ACTOR) {}
};

class ChunkProcessorXACInfo : public ChunkProcessorXACInfoBase {
public:
    ChunkProcessorXACInfo() : ChunkProcessorXACInfoBase(1) {}
};

class ChunkProcessorXACInfo2 : public ChunkProcessorXACInfoBase {
public:
    ChunkProcessorXACInfo2() : ChunkProcessorXACInfoBase(2) {}
};

class ChunkProcessorXACNodeGroups : public ChunkProcessor {
public:
    ChunkProcessorXACNodeGroups() : ChunkProcessor(10, 1, KIND_ACTOR) {}
    KINEMA_CHUNK_PROCESS_DECL;
};

class ChunkProcessorXACLimit : public ChunkProcessor {
public:
    ChunkProcessorXACLimit() : ChunkProcessor(6, 1, KIND_ACTOR) {}
    KINEMA_CHUNK_PROCESS_DECL;
};

class ChunkProcessorXACMaterialInfo : public ChunkProcessor {
public:
    static constexpr unsigned int kMaxMaterialReservation = 1024;
    ChunkProcessorXACMaterialInfo() : ChunkProcessor(13, 1, KIND_ACTOR) {}
    KINEMA_CHUNK_PROCESS_DECL;
};

class ChunkProcessorXACNodeMotionSources : public ChunkProcessor {
public:
    ChunkProcessorXACNodeMotionSources() : ChunkProcessor(14, 1, KIND_ACTOR) {}
    KINEMA_CHUNK_PROCESS_DECL;
};

class ChunkProcessorXACAttachmentNodes : public ChunkProcessor {
public:
    ChunkProcessorXACAttachmentNodes() : ChunkProcessor(15, 1, KIND_ACTOR) {}
    KINEMA_CHUNK_PROCESS_DECL;
};

class ChunkProcessorXACMeshLOD : public ChunkProcessor {
public:
    ChunkProcessorXACMeshLOD() : ChunkProcessor(8, 1, KIND_ACTOR), mLoadingLevel(false), mNestedLevel(false) {}
    KINEMA_CHUNK_PROCESS_DECL;

private:
    bool mLoadingLevel;  // an embedded file is being loaded
    bool mNestedLevel;   // and it holds a mesh LOD chunk of its own
};

}  // namespace Kinema
