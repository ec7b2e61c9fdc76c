// Stand-ins until their chunks are read: the processors of the actor's skinning and morph
// targets.
// Each is registered under its ID and version and passes over its chunk's body.
#pragma once

#include "animation/import/chunkprocessor.h"

namespace Kinema {

// Passes over the whole body.
class ChunkProcessorSkipBody : public ChunkProcessor {
public:
    ChunkProcessorSkipBody(unsigned int chunkID, unsigned int version, unsigned int fileKinds)
        : ChunkProcessor(chunkID, version, fileKinds) {}
    KINEMA_CHUNK_PROCESS_DECL;
};

#define KINEMA_PENDING_CHUNK_PROCESSOR(name, id, version, kinds)      \
    class name : public ChunkProcessorSkipBody {                       \
    public:                                                            \
        name() : ChunkProcessorSkipBody(id, version, kinds) {}         \
    }

KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACSkinningInfo, 2, 1, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACSkinningInfo2, 2, 2, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACSkinningInfo3, 2, 3, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACProgMorphTarget, 9, 1, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACProgMorphTargets, 12, 1, ChunkProcessor::KIND_ACTOR);

}  // namespace Kinema
