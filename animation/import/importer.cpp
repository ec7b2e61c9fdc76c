/*
 * Loads actors and motions from a file made of an 8-byte header and a run of chunks, each looked
 * up by ID and version among the registered processors. BeginLoad runs the pre-passes, creates the
 * shared data list and checks the header; ProcessChunks then fills the new object until the file
 * ends or a chunk is damaged; EndLoad closes the file and frees the list. The list is handed to
 * each processor, and its helper also carries the damage that ended the load. ProcessChunks and
 * Refuse turn the outcome into mLastReport, replacing the report of the load before.
 */
#include "animation/import/importer.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "animation/core/diskfile.h"
#include "animation/core/log.h"
#include "animation/core/memoryfile.h"
#include "animation/import/actorchunks.h"
#include "animation/import/chunkprocessor.h"
#include "animation/import/eventchunks.h"
#include "animation/import/materialchunks.h"
#include "animation/import/meshchunks.h"
#include "animation/import/morphchunks.h"
#include "animation/import/morphmotionchunks.h"
#include "animation/import/motionchunks.h"
#include "animation/import/shareddata.h"
#include "animation/import/skeletonchunks.h"
#include "animation/import/skinchunks.h"
#include "animation/library/actorcheck.h"
#include "animation/library/mesh.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/node.h"
#include "animation/library/pmorphmotion.h"
#include "animation/library/skeletalmotion.h"
#include "animation/library/submesh.h"

namespace Kinema {

namespace {

// Three 32-bit words in the file's byte order: ID, body size and version. The size does not count
// these 12 bytes.
constexpr unsigned int kChunkHeaderSize = 12;

// The values index kMagic and travel through BeginLoad as a plain unsigned int, so their order
// must match the rows of that table.
enum EFileKind { FILE_ACTOR, FILE_SKELETALMOTION, FILE_PMORPHMOTION };

const unsigned char kMagic[3][4] = {{'X', 'A', 'C', ' '}, {'X', 'S', 'M', ' '}, {'X', 'P', 'M', ' '}};

// A new list with the load's helper.
void CreateSharedData(KCore::Array<SharedData*>& list) {
    // If no helper can be made, the list stays empty and Helper returns null, which the chunk loop
    // allows for.
    if (SharedData* helper = new SharedHelperData()) list.Add(helper);
}

void DestroySharedData(KCore::Array<SharedData*>& list) {
    for (unsigned int i = 0; i < list.GetLength(); ++i) {
        // The list owns its entries, so anything a processor adds to it lives until the end of the
        // load and no longer.
        list[i]->Reset();
        delete list[i];
    }
    list.Clear(true);
}

SharedHelperData* Helper(KCore::Array<SharedData*>& list) {
    // The cast relies on TYPE_ID being used by SharedHelperData alone.
    return static_cast<SharedHelperData*>(Importer::FindSharedData(list, SharedHelperData::TYPE_ID));
}

bool Ignores(const KCore::Array<unsigned int>& ids, unsigned int id) { return ids.Contains(id); }

// An ignore list of the settings holds the chunk's ID.
bool IgnoredID(unsigned int id, const Importer::ActorSettings* actor, const Importer::SkeletalMotionSettings* skeletal,
               const Importer::PMorphMotionSettings* morph) {
    return (actor && Ignores(actor->mChunkIDsToIgnore, id)) || (skeletal && Ignores(skeletal->mChunkIDsToIgnore, id)) ||
           (morph && Ignores(morph->mChunkIDsToIgnore, id));
}

// The settings leave the chunk out.
bool SettingsSkip(unsigned int id, const Importer::ActorSettings* actor, const Importer::SkeletalMotionSettings* skeletal,
                  const Importer::PMorphMotionSettings* morph) {
    if (actor) {
        switch (id) {
        // One chunk ID serves both kinds of mesh, so it is skipped when neither is wanted; with
        // just collision meshes switched on it still reaches its processor.
        case 1: return !actor->mLoadMeshes && !actor->mLoadCollisionMeshes;
        case 2: return !actor->mLoadSkinningInfo;
        case 4: return !actor->mLoadStandardMaterialLayers;
        case 6: return !actor->mLoadLimits;
        case 7: return !actor->mLoadActorInfo;
        case 8: return !actor->mLoadGeometryLODs;
        case 9:
        case 12: return !actor->mLoadMorphTargets;
        default: break;
        }
    }
    if (skeletal) {
        if ((id == 50 && !skeletal->mLoadMotionEvents) || (id == 201 && !skeletal->mLoadMotionInfo)) return true;
    }
    if (morph) {
        if ((id == 50 && !morph->mLoadMotionEvents) || (id == 101 && !morph->mLoadMotionInfo)) return true;
    }
    return false;
}

// The file kind a load fills, as a processor's kind bit (0: nothing to fill).
unsigned int LoadKind(const Actor* actor, const Motion* motion) {
    // An actor takes precedence over a motion. The result 0 shares no bit with a processor's file
    // kinds, so such a load skips the chunks that get as far as that test.
    if (actor) return ChunkProcessor::KIND_ACTOR;
    if (motion && motion->GetType() == MOTION_SKELETAL) return ChunkProcessor::KIND_SKELETALMOTION;
    if (motion && motion->GetType() == MOTION_PMORPH) return ChunkProcessor::KIND_PMORPHMOTION;
    return 0;
}

// Ends the load on a damaged chunk: the warning and the shared record.
void EndDamaged(SharedHelperData* helper, unsigned int id, unsigned int version, unsigned int offset, const char* format,
                ...) __attribute__((format(printf, 5, 6)));
void EndDamaged(SharedHelperData* helper, unsigned int id, unsigned int version, unsigned int offset, const char* format,
                ...) {
    char reason[200];
    va_list args;
    va_start(args, format);
    // A longer reason is cut to 199 characters and its terminator.
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    KCore::LogWarning("Importer::ProcessChunk() - Damaged chunk (ID=%u  Version=%u) at offset %u: %s; the load ends "
                      "with what was read",
                      id, version, offset, reason);
    // The record keeps the first damage of the load; a later call would still log its warning but
    // leave the record alone.
    if (!helper || helper->mPartial) return;
    helper->mPartial = true;
    helper->mPartialChunkID = id;
    helper->mPartialChunkVersion = version;
    helper->mPartialOffset = offset;
    std::snprintf(helper->mPartialReason, sizeof helper->mPartialReason, "%s", reason);
}

// Sub-meshes whose material index names no material of their level draw with none.
void DropMissingMaterials(Actor* actor, Mesh* mesh, unsigned int level, unsigned int nodeIndex) {
    if (!mesh) return;
    // A level without a material list counts as having 0 materials, so any index there other than
    // kNoMaterial is dropped.
    const unsigned int count = level < actor->GetNumMaterialLists() ? actor->GetNumMaterials(level) : 0;
    for (unsigned int s = 0; s < mesh->GetNumSubMeshes(); ++s) {
        SubMesh* part = mesh->GetSubMesh(s);
        // With 3 materials in the level, indices 0 to 2 stay and 3 is replaced.
        if (!part || part->GetMaterial() == SubMesh::kNoMaterial || part->GetMaterial() < count) continue;
        KCore::LogWarning("Importer::LoadActor() - Sub-mesh %u of node %u \"%s\" (level %u) uses material %u, the "
                          "level has %u; it has no material",
                          s, nodeIndex, actor->GetNode(nodeIndex)->GetName(), level, part->GetMaterial(), count);
        part->SetMaterial(SubMesh::kNoMaterial);
    }
}

// Reads and checks the 8-byte header of a file kind; the message of a failed check is logged
// and written to `message`.
bool CheckHeader(KCore::File* file, EFileKind kind, KCore::Endian::EEndianType* endian,
                 Actor::EMultiplicationOrder* order, char* message, size_t messageSize) {
    const bool actor = kind == FILE_ACTOR;
    // Bytes 0 to 3 hold the magic, 4 and 5 the major and minor version, 6 the byte order and, in
    // actor files, 7 the multiplication order.
    unsigned char h[8];
    // An empty message doubles as the sign that no check has failed. The checks form one else-if
    // chain, so `h` is examined after all 8 bytes were read, and the first failure supplies the
    // text.
    message[0] = 0;
    if (!file || file->Read(h, 8) != 8) {
        std::snprintf(message, messageSize, actor ? "Failed to read the actor file header!"
                                                  : "Failed to read the motion file header!");
    } else if (std::memcmp(h, kMagic[kind], 4) != 0) {
        std::snprintf(message, messageSize, actor ? "The specified file is not a valid Kinema actor file!"
                                                  : "The specified file is not a valid Kinema motion file!");
    } else if (h[4] != 3 || h[5] != 0) {
        std::snprintf(message, messageSize,
                      actor ? "Actor file version is unsupported! Only v3.0 can be read, while the file contains v%d.%d"
                            : "Motion file version is unsupported! Only v3.0 can be read, while the file contains v%d.%d",
                      h[4], h[5]);
    } else if (h[6] > 1) {
        std::snprintf(message, messageSize, "Unsupported endian type used! (endian type = %d)", h[6]);
    } else if (actor && h[7] > 1) {
        std::snprintf(message, messageSize, "Unsupported multiply order used! (mulOrder = %d)", h[7]);
    }
    if (message[0]) {
        KCore::LogError("%s", message);
        return false;
    }
    *endian = static_cast<KCore::Endian::EEndianType>(h[6]);
    // Byte 7 is range-checked for actors alone; the motion callers pass a null `order`, so it is
    // not used for them. Neither output is written when a check fails.
    if (order) *order = static_cast<Actor::EMultiplicationOrder>(h[7]);
    return true;
}

// The settings record of a motion load as the argument of its kind (null for the other kind).
Importer::SkeletalMotionSettings* SkeletalSettingsOf(Importer::SkeletalMotionSettings* settings) { return settings; }
// Overload resolution lets the LoadMotion template fill both settings arguments of ProcessChunks:
// for a morph motion this one gives null and MorphSettingsOf gives the record itself.
Importer::SkeletalMotionSettings* SkeletalSettingsOf(Importer::PMorphMotionSettings*) { return nullptr; }
Importer::PMorphMotionSettings* MorphSettingsOf(Importer::PMorphMotionSettings* settings) { return settings; }
Importer::PMorphMotionSettings* MorphSettingsOf(Importer::SkeletalMotionSettings*) { return nullptr; }

}  // namespace

// These defaults also serve a load without settings: everything is read, no tangents are generated
// and nothing is ignored.
Importer::ActorSettings::ActorSettings()
    : mLoadMeshes(true),
      mLoadCollisionMeshes(true),
      mLoadStandardMaterialLayers(true),
      mLoadSkinningInfo(true),
      mLoadLimits(true),
      mLoadActorInfo(true),
      mLoadGeometryLODs(true),
      mLoadSkeletalLODs(true),
      mLoadMotionLODs(true),
      mLoadTangents(true),
      mAutoGenerateTangents(false),
      mLoadMorphTargets(true),
      mChunkIDsToIgnore(600),
      mLayerIDsToIgnore(600),
      mLayerConvertFunction(Importer::StandardLayerConvert) {}

Importer::SkeletalMotionSettings::SkeletalMotionSettings()
    : mLoadMotionEvents(true),
      mAutoRegisterEvents(true),
      mLoadMotionInfo(true),
      mLoadMotionLODErrors(true),
      mChunkIDsToIgnore(600) {}

Importer::PMorphMotionSettings::PMorphMotionSettings()
    : mLoadMotionEvents(true), mAutoRegisterEvents(true), mLoadMotionInfo(true), mChunkIDsToIgnore(600) {}

Importer::Importer() : mChunkProcessors(600), mLogging(true) {
    // Room for the 33 standard processors and a few more before the list has to grow.
    mChunkProcessors.Reserve(40);
    RegisterStandardChunks();
}

Importer::~Importer() {
    // The importer owns the processors in its list, so a processor must not be listed twice or
    // shared with another importer, or it would be deleted twice.
    for (unsigned int i = 0; i < mChunkProcessors.GetLength(); ++i) delete mChunkProcessors[i];
    mChunkProcessors.Clear(true);
}

void Importer::RegisterStandardChunks() {
    // Each version of a chunk has a processor of its own, because ProcessChunk looks for an exact
    // match of ID and version and does not fall back to a neighbouring version.
    ChunkProcessor* const processors[] = {
        new ChunkProcessorMotionEventTable(),    new ChunkProcessorMotionEventTable2(),
        new ChunkProcessorXACNode(),             new ChunkProcessorXACNode2(),
        new ChunkProcessorXACNode3(),            new ChunkProcessorXACMesh(),
        new ChunkProcessorXACSkinningInfo(),     new ChunkProcessorXACSkinningInfo2(),
        new ChunkProcessorXACSkinningInfo3(),    new ChunkProcessorXACStdMaterial(),
        new ChunkProcessorXACStdMaterial2(),     new ChunkProcessorXACStdMaterialLayer(),
        new ChunkProcessorXACStdMaterialLayer2(), new ChunkProcessorXACFXMaterial(),
        new ChunkProcessorXACFXMaterial2(),      new ChunkProcessorXACLimit(),
        new ChunkProcessorXACInfo(),             new ChunkProcessorXACInfo2(),
        new ChunkProcessorXACMeshLOD(),          new ChunkProcessorXACProgMorphTarget(),
        new ChunkProcessorXACNodeGroups(),       new ChunkProcessorXACNodes(),
        new ChunkProcessorXACProgMorphTargets(), new ChunkProcessorXACMaterialInfo(),
        new ChunkProcessorXACNodeMotionSources(), new ChunkProcessorXACAttachmentNodes(),
        new ChunkProcessorXSMSubMotion(),        new ChunkProcessorXSMInfo(),
        new ChunkProcessorXSMInfo2(),            new ChunkProcessorXSMSubMotions(),
        new ChunkProcessorXPMSubMotion(),        new ChunkProcessorXPMInfo(),
        new ChunkProcessorXPMSubMotions(),
    };
    for (ChunkProcessor* processor : processors)
        if (processor) RegisterChunkProcessor(processor);
}

SharedData* Importer::FindSharedData(KCore::Array<SharedData*>& sharedData, unsigned int type) {
    // The first entry of the type wins; a second one of the same type would not be found.
    for (unsigned int i = 0; i < sharedData.GetLength(); ++i)
        if (sharedData[i]->GetType() == type) return sharedData[i];
    return nullptr;
}

// Settles combinations of settings that contradict one another. It edits the record in place,
// which is why LoadActor hands it a local copy.
void Importer::ValidateActorSettings(ActorSettings* settings) {
    KCore::Array<unsigned int>& ignored = settings->mLayerIDsToIgnore;
    // Skinning goes with the meshes, even if collision meshes are still loaded.
    if (!settings->mLoadMeshes) settings->mLoadSkinningInfo = false;
    if (!settings->mLoadMeshes && !settings->mLoadCollisionMeshes) settings->mLoadGeometryLODs = false;
    // Tangents can be refused by the flag or by listing layer type 2, and these two lines bring
    // both into step. A false flag with an empty list adds 2; a true flag with 2 listed becomes
    // false. Neither applies when meshes are off.
    if (!settings->mLoadTangents && settings->mLoadMeshes && !ignored.Contains(2)) ignored.Add(2);
    if (settings->mLoadTangents && settings->mLoadMeshes && ignored.Contains(2)) settings->mLoadTangents = false;
    // Types 5, 1 and 0 are not left to the caller to ignore: a list of 1 and 3 comes out as 3
    // alone.
    for (unsigned int type : {5u, 1u, 0u}) {
        const unsigned int at = ignored.Find(type);
        if (at != KCore::Array<unsigned int>::kNotFound) ignored.Remove(at);
    }
}

bool Importer::IsValidActorFile(KCore::File* file, KCore::Endian::EEndianType* endian,
                                Actor::EMultiplicationOrder* order) {
    char message[160];
    // The check reads from the file's current position and does not move back, so a valid file is
    // left 8 bytes further on. A failure has been logged by CheckHeader already, and the local
    // message is dropped.
    return CheckHeader(file, FILE_ACTOR, endian, order, message, sizeof message);
}

bool Importer::IsValidSkeletalMotionFile(KCore::File* file, KCore::Endian::EEndianType* endian) {
    char message[160];
    return CheckHeader(file, FILE_SKELETALMOTION, endian, nullptr, message, sizeof message);
}

bool Importer::IsValidPMorphMotionFile(KCore::File* file, KCore::Endian::EEndianType* endian) {
    char message[160];
    return CheckHeader(file, FILE_PMORPHMOTION, endian, nullptr, message, sizeof message);
}

void Importer::Refuse(const char* reason) {
    // Starting from a fresh report clears the chunk fields that an earlier partial load may have
    // set.
    mLastReport = LoadReport();
    mLastReport.mResult = LoadReport::RESULT_REFUSED;
    std::snprintf(mLastReport.mReason, sizeof mLastReport.mReason, "%s", reason);
}

bool Importer::PrepareFile(KCore::File* file, const FileProcessor::Settings* settings) {
    // The passes work on the file's memory, and this type test is what permits the cast below.
    if (!file || file->GetType() != KCore::MemoryFile::TYPE_ID) {
        KCore::LogError("Given file is not a memory file. Cannot process pre-passes.");
        Refuse("Given file is not a memory file. Cannot process pre-passes.");
        return false;
    }
    KCore::MemoryFile* memoryFile = static_cast<KCore::MemoryFile*>(file);
    FileProcessorPass::PassInfo info;
    // With one file in both roles the passes rewrite it in place, so the caller's file object
    // holds the result that the header check reads.
    info.mInputFile = info.mOutputFile = memoryFile;
    if (!ProcessPasses(mPasses, info, 0, settings)) {
        Refuse("a pre-pass failed");
        return false;
    }
    return true;
}

// Handles one chunk and returns whether to go on. False stands for both the regular end and
// damage; ProcessChunks tells them apart by the helper's mPartial. Skipped chunks return true with
// the file moved past their bodies.
bool Importer::ProcessChunk(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor, Motion* motion,
                            KCore::Endian::EEndianType endian, ActorSettings* actorSettings,
                            SkeletalMotionSettings* skeletalSettings, PMorphMotionSettings* morphSettings) {
    SharedHelperData* helper = Helper(sharedData);
    // Ending exactly after a chunk is the regular end and records nothing.
    if (file->IsEOF()) return false;
    const unsigned int offset = file->GetPos(), fileSize = file->GetFileSize();
    const unsigned int left = fileSize - offset;
    // The body is opened further down through the file's memory pointer, which a file of another
    // type does not offer.
    if (file->GetType() != KCore::MemoryFile::TYPE_ID) {
        EndDamaged(helper, 0, 0, offset, "the file is not in memory");
        return false;
    }
    // Between 1 and 11 stray bytes count as damage, since they are too few for a header.
    if (left < kChunkHeaderSize) {
        EndDamaged(helper, 0, 0, offset, "the %u bytes after the last chunk do not hold a chunk header", left);
        return false;
    }
    unsigned char header[kChunkHeaderSize];
    file->Read(header, kChunkHeaderSize);
    const unsigned int id = KCore::Endian::ReadUInt32(header, endian);
    const unsigned int size = KCore::Endian::ReadUInt32(header + 4, endian);
    const unsigned int version = KCore::Endian::ReadUInt32(header + 8, endian);
    const unsigned int bodyStart = offset + kChunkHeaderSize;
    // Subtracting avoids the wrap that bodyStart + size could suffer. The check on `left` ensures
    // bodyStart is at most fileSize; with 100 and 20 the largest size accepted is 80.
    if (size > fileSize - bodyStart) {
        EndDamaged(helper, id, version, offset, "its size %u runs past the end of the file (%u bytes left)", size,
                   fileSize - bodyStart);
        return false;
    }

    // An ignored ID goes without a word, whatever its version.
    if (IgnoredID(id, actorSettings, skeletalSettings, morphSettings)) {
        file->Forward(size);
        return true;
    }
    ChunkProcessor* processor = nullptr;
    // The search stops at the first match, so an earlier entry wins over a later one with the same
    // ID and version.
    for (unsigned int i = 0; i < mChunkProcessors.GetLength() && !processor; ++i)
        if (mChunkProcessors[i]->GetChunkID() == id && mChunkProcessors[i]->GetVersion() == version)
            processor = mChunkProcessors[i];
    if (!processor) {
        if (mLogging)
            KCore::LogError("Importer::ProcessChunk() - Unknown chunk (ID=%d  Size=%d bytes), skipping...",
                            static_cast<int>(id), static_cast<int>(size));
        file->Forward(size);
        return true;
    }
    // Comes after the lookup, so a switched-off chunk in an unknown version is still logged as
    // unknown.
    if (SettingsSkip(id, actorSettings, skeletalSettings, morphSettings)) {
        file->Forward(size);
        return true;
    }
    // The event table's kinds are 2 | 4 = 6; against an actor load, 6 & 1 is 0 and the chunk is
    // skipped.
    if (!(processor->GetFileKinds() & LoadKind(actor, motion))) {
        KCore::LogWarning("Importer::ProcessChunk() - Chunk (ID=%u  Version=%u) at offset %u does not belong in this "
                          "kind of file, skipping...",
                          id, version, offset);
        file->Forward(size);
        return true;
    }

    KCore::MemoryFile body;
    // A file of its own that covers just this body keeps a processor from reading into the next
    // chunk, and makes ChunkReader::Left count the body's bytes.
    body.Open(static_cast<KCore::MemoryFile*>(file)->GetMemoryStart() + bodyStart, size);
    // ChunkReader::Fail keeps the first reason it is given, so an old one would stand in the way
    // of this chunk's.
    if (helper) helper->ClearFailure();
    const bool processed =
        processor->Process(&body, sharedData, actor, motion, endian, actorSettings, skeletalSettings, morphSettings);
    // Taken before Close, while the position still tells how far the processor read.
    const unsigned int consumed = body.GetPos();
    body.Close();
    if (!processed) {
        EndDamaged(helper, id, version, offset, "%s", helper && helper->HasFailure() ? helper->GetFailure() : "unreadable");
        return false;
    }
    // A processor must use up its body exactly. Reading 36 of 40 bytes ends the load although
    // Process returned true, and what it has put into the actor or motion by then stays there.
    if (consumed != size) {
        EndDamaged(helper, id, version, offset, "%u of the body's %u bytes were read", consumed, size);
        return false;
    }
    // The processor moved the position of `body`, not that of `file`, which still stands right
    // after the chunk header.
    file->Seek(bodyStart + size);
    return true;
}

void Importer::ProcessChunks(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor, Motion* motion,
                             KCore::Endian::EEndianType endian, ActorSettings* actorSettings,
                             SkeletalMotionSettings* skeletalSettings, PMorphMotionSettings* morphSettings) {
    // The loop ends because each true result has moved the file on by at least the 12 header
    // bytes, even for an empty body.
    while (ProcessChunk(file, sharedData, actor, motion, endian, actorSettings, skeletalSettings, morphSettings)) {
    }
    // The report starts fresh and keeps its default result when no damage was recorded.
    mLastReport = LoadReport();
    const SharedHelperData* helper = Helper(sharedData);
    if (!helper || !helper->mPartial) return;
    mLastReport.mResult = LoadReport::RESULT_PARTIAL;
    mLastReport.mChunkID = helper->mPartialChunkID;
    mLastReport.mChunkVersion = helper->mPartialChunkVersion;
    mLastReport.mOffset = helper->mPartialOffset;
    std::snprintf(mLastReport.mReason, sizeof mLastReport.mReason, "chunk %u version %u at offset %u: %s",
                  helper->mPartialChunkID, helper->mPartialChunkVersion, helper->mPartialOffset,
                  helper->mPartialReason);
}

Actor* Importer::LoadActor(unsigned char* memory, unsigned int size, const ActorSettings* settings) {
    KCore::MemoryFile file;
    // A null pointer is paired with size 0, whatever size the caller gave.
    file.Open(memory, memory ? size : 0);
    Actor* actor = LoadActor(&file, settings);
    if (!actor && mLogging)
        KCore::LogError("Failed to load actor from memory location 0x%lx",
                        static_cast<unsigned long>(reinterpret_cast<uintptr_t>(memory)));
    // EndLoad may have closed the file already; this also covers a refusal in PrepareFile, which
    // returns before EndLoad is reached.
    file.Close();
    return actor;
}

bool Importer::BeginLoad(KCore::File* file, const FileProcessor::Settings* passSettings, unsigned int kind,
                         KCore::Array<SharedData*>& sharedData, KCore::Endian::EEndianType* endian,
                         Actor::EMultiplicationOrder* order) {
    // Nothing has been created at this point, so there is nothing to free; the file stays open for
    // the caller to close.
    if (!PrepareFile(file, passSettings)) return false;
    CreateSharedData(sharedData);
    char message[160];
    // The header is checked after the pre-passes because they may rewrite the whole image, header
    // included.
    if (!CheckHeader(file, static_cast<EFileKind>(kind), endian, order, message, sizeof message)) {
        Refuse(message);
        EndLoad(file, sharedData);
        return false;
    }
    return true;
}

void Importer::EndLoad(KCore::File* file, KCore::Array<SharedData*>& sharedData) {
    // This closes the file the caller passed in, so it has to be opened again before another load.
    file->Close();
    DestroySharedData(sharedData);
}

Actor* Importer::LoadActor(KCore::File* file, const ActorSettings* settings) {
    KCore::Array<SharedData*> sharedData(600);
    KCore::Endian::EEndianType endian = KCore::Endian::ENDIAN_LITTLE;
    Actor::EMultiplicationOrder order = Actor::ROTATION_SCALE_TRANSLATION;
    // From here on each way out has to go through EndLoad; a failed BeginLoad has cleaned up after
    // itself.
    if (!BeginLoad(file, settings ? &settings->mFileProcessorSettings : nullptr, FILE_ACTOR, sharedData, &endian, &order))
        return nullptr;
    Actor* actor = new Actor("Unnamed actor");
    if (!actor) {
        Refuse("out of memory");
        EndLoad(file, sharedData);
        return nullptr;
    }
    // Set before the chunks are read, so that it is in place while the processors fill the actor.
    actor->SetMultiplicationOrder(order);
    ActorSettings local = settings ? *settings : ActorSettings();
    ValidateActorSettings(&local);
    // Damage does not fail the load here: the nodes and meshes read so far go through the same
    // steps below and may still be returned, with the report marked partial.
    ProcessChunks(file, sharedData, actor, nullptr, endian, &local, nullptr, nullptr);

    const unsigned int numNodes = actor->GetNumNodes();
    // The poses are sized once the chunks are done, when the number of nodes is final.
    actor->GetLocalPose(0).SetNumTransforms(numNodes, true);
    actor->GetLocalPose(1).SetNumTransforms(numNodes, true);
    for (unsigned int i = 0; i < numNodes; ++i) {
        Node* node = actor->GetNode(i);
        if (!node) continue;
        for (unsigned int level = 0; level < node->GetNumLODs(); ++level) {
            // Material indices are checked after the last chunk because the loop takes chunks in
            // file order, and a mesh may precede the materials it names.
            DropMissingMaterials(actor, node->GetMesh(level).GetPointer(), level, i);
            DropMissingMaterials(actor, node->GetCollisionMesh(level).GetPointer(), level, i);
        }
        if (!node->GetMeshDeformerStack(0).IsNull()) node->GetMeshDeformerStack(0)->ReinitializeDeformers(actor);
        if (!node->GetCollisionMeshDeformerStack(0).IsNull())
            node->GetCollisionMeshDeformerStack(0)->ReinitializeDeformers(actor);
    }
    // An actor whose indices do not fit would be read out of range by every update and draw.
    KCore::String reason;
    if (!CheckActorStructure(*actor, &reason)) {
        KCore::LogWarning("Importer::LoadActor() - The actor fails its structure check: %s", reason.AsChar());
        delete actor;
        actor = nullptr;
        char message[sizeof mLastReport.mReason];
        std::snprintf(message, sizeof message, "it fails the structure check: %s", reason.AsChar());
        // Replaces a partial report that ProcessChunks may have left, so a null actor goes with a
        // refusal.
        Refuse(message);
    }
    EndLoad(file, sharedData);
    return actor;
}

SkeletalMotion* Importer::LoadSkeletalMotion(const char* fileName, const SkeletalMotionSettings* settings) {
    if (mLogging && fileName) KCore::LogInfo("- Trying to load skeletal motion from file '%s'...", fileName);
    KCore::DiskFile disk;
    if (!fileName || !disk.Open(fileName, KCore::DiskFile::READ, true)) {
        if (mLogging) KCore::LogError("  + Failed open the file for skeletal motion!");
        Refuse("  + Failed open the file for skeletal motion!");
        return nullptr;
    }
    const unsigned int size = disk.GetFileSize();
    // An empty file still asks for 1 byte, so a null buffer means that the allocation failed. Such
    // a file then goes on to the header check, which refuses it for having no 8 bytes.
    unsigned char* buffer = static_cast<unsigned char*>(KCore::Allocate(size ? size : 1, 600, 16));
    const bool read = buffer && (size == 0 || disk.Read(buffer, size) == size);
    disk.Close();
    SkeletalMotion* motion = nullptr;
    if (read) {
        KCore::MemoryFile file;
        file.Open(buffer, size);
        motion = LoadSkeletalMotion(&file, settings);
        file.Close();
    } else {
        Refuse("the file cannot be read");
    }
    // The buffer goes away while the motion lives on, so a motion must not keep pointers into the
    // file's memory.
    KCore::Free(buffer);
    if (mLogging) {
        if (!motion)
            KCore::LogError("  + Failed to load skeletal motion from file '%s'", fileName);
        else
            KCore::LogInfo("  + Loading successfully finished");
    }
    return motion;
}

// The caller names the motion type, and the settings type follows from the argument. `kind` is not
// derived from either, so it has to be the EFileKind value that fits the motion type.
template <typename MotionType, typename LoadSettings>
MotionType* Importer::LoadMotion(KCore::File* file, const LoadSettings* settings, unsigned int kind) {
    KCore::Array<SharedData*> sharedData(600);
    KCore::Endian::EEndianType endian = KCore::Endian::ENDIAN_LITTLE;
    // Motion settings are not consulted for the pre-passes: with null here, all registered passes
    // run.
    if (!BeginLoad(file, nullptr, kind, sharedData, &endian, nullptr)) return nullptr;
    MotionType* motion = new MotionType("<Unknown>");
    if (!motion) {
        Refuse("out of memory");
        EndLoad(file, sharedData);
        return nullptr;
    }
    // The processors get a non-const pointer, so they are given a copy and the caller's record
    // stays as it was.
    LoadSettings local = settings ? *settings : LoadSettings();
    ProcessChunks(file, sharedData, nullptr, motion, endian, nullptr, SkeletalSettingsOf(&local), MorphSettingsOf(&local));
    // Waits for the last chunk, so that the maximum time covers what was read, also after a load
    // that ended early.
    motion->UpdateMaxTime();
    EndLoad(file, sharedData);
    return motion;
}

SkeletalMotion* Importer::LoadSkeletalMotion(KCore::File* file, const SkeletalMotionSettings* settings) {
    return LoadMotion<SkeletalMotion>(file, settings, FILE_SKELETALMOTION);
}

PMorphMotion* Importer::LoadPMorphMotion(KCore::File* file, const PMorphMotionSettings* settings) {
    PMorphMotion* motion = LoadMotion<PMorphMotion>(file, settings, FILE_PMORPHMOTION);
    // Also runs for a partly loaded motion; a refused load gives null and skips it.
    if (motion) motion->UpdatePhonemeInfluenceStatus();
    return motion;
}

}  // namespace Kinema
