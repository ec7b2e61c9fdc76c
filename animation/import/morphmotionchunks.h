// The chunks of morph motion files: information (ID 101), one morph sub-motion (ID 100) and all
// sub-motions (ID 102).
//
// Information: frames per second (u32), exporter major and minor (u8 each), 2 padding bytes, then
//   four strings (source application, original file name, exporter date, motion name; not kept).
// Morph sub-motion record (the body of chunk 100; chunk 102 holds a count and that many records):
//   0  pose weight (f32)    4  minimum weight (f32): what key value 0 stands for
//   8  maximum weight (f32): what key value 65535 stands for
//   12 phoneme sets (u32)   16 key count K (u32)
//   then the name of the morph target it drives, and K keys {f32 time, u16 value, 2 padding}.
// A key's weight, minimum + (maximum - minimum) * value / 65535, is kept as a 16-bit fraction of
// [0, 1] (clamped into it); a track starts at time 0 and holds at most 65,535 keys (a larger
// count ends the load). The sub-motion knows its target by the name's ID in the library's ID
// generator. After chunk 100, and once after chunk 102, Importer::SyncMotionTrackEnds ends every
// track at the same time. Chunk 102 adds its sub-motions after those already read.
#pragma once

#include "animation/import/chunkprocessor.h"

namespace Kinema {

class ChunkProcessorXPMInfo : public ChunkProcessor {
public:
    ChunkProcessorXPMInfo() : ChunkProcessor(101, 1, KIND_PMORPHMOTION) {}
    KINEMA_CHUNK_PROCESS_DECL;
};

class ChunkProcessorXPMSubMotion : public ChunkProcessor {
public:
    ChunkProcessorXPMSubMotion() : ChunkProcessor(100, 1, KIND_PMORPHMOTION) {}
    KINEMA_CHUNK_PROCESS_DECL;
};

class ChunkProcessorXPMSubMotions : public ChunkProcessor {
public:
    ChunkProcessorXPMSubMotions() : ChunkProcessor(102, 1, KIND_PMORPHMOTION) {}
    KINEMA_CHUNK_PROCESS_DECL;
};

}  // namespace Kinema
