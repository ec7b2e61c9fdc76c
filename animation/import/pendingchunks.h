// Stand-ins until their chunks are read: the processors of the actor's meshes, skinning,
// materials, limits, information, levels of detail, morph targets, node groups, material
// information, motion sources and attachments, of motion event tables and of morph motions.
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

constexpr unsigned int kMotionKinds = ChunkProcessor::KIND_SKELETALMOTION | ChunkProcessor::KIND_PMORPHMOTION;

KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorMotionEventTable, 50, 1, kMotionKinds);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorMotionEventTable2, 50, 2, kMotionKinds);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACMesh, 1, 1, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACSkinningInfo, 2, 1, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACSkinningInfo2, 2, 2, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACSkinningInfo3, 2, 3, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACStdMaterial, 3, 1, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACStdMaterial2, 3, 2, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACStdMaterialLayer, 4, 1, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACStdMaterialLayer2, 4, 2, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACFXMaterial, 5, 1, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACFXMaterial2, 5, 2, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACLimit, 6, 1, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACInfo, 7, 1, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACInfo2, 7, 2, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACMeshLOD, 8, 1, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACProgMorphTarget, 9, 1, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACNodeGroups, 10, 1, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACProgMorphTargets, 12, 1, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACMaterialInfo, 13, 1, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACNodeMotionSources, 14, 1, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXACAttachmentNodes, 15, 1, ChunkProcessor::KIND_ACTOR);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXPMSubMotion, 100, 1, ChunkProcessor::KIND_PMORPHMOTION);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXPMInfo, 101, 1, ChunkProcessor::KIND_PMORPHMOTION);
KINEMA_PENDING_CHUNK_PROCESSOR(ChunkProcessorXPMSubMotions, 102, 1, ChunkProcessor::KIND_PMORPHMOTION);

}  // namespace Kinema
