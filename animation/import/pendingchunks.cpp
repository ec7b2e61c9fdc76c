/*
 * Skips whatever bytes the reader says are left, so the stream ends up behind the body and neither
 * actor nor motion is touched.
 */
#include "animation/import/pendingchunks.h"

#include "animation/core/stream.h"

namespace Kinema {

bool ChunkProcessorSkipBody::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor*, Motion*,
                                     KCore::Endian::EEndianType endian, Importer::ActorSettings*,
                                     Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    return reader.Skip(reader.Left(), "the body");
}

}  // namespace Kinema
