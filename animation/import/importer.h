// Kinema::Importer: turns the three chunked animation file kinds into library objects: actors
// (".xac"), skeletal motions (".xsm") and morph motions (".xpm").
//
// A file is an 8-byte header followed by chunks up to its end:
//   header  0..3  magic "XAC ", "XSM " or "XPM "
//           4, 5  version 3.0
//           6     endian type: 0 little-endian, 1 big-endian (every 16- and 32-bit field)
//           7     actor files: matrix multiplication order, 0 or 1 (not read in motion files)
//   chunk   0     ID (u32)
//           4     size of the body in bytes (u32, the 12-byte chunk header not counted)
//           8     version (u32)
//           12    body, `size` bytes, as the chunk's processor reads it
// A string inside a body is a u32 length followed by that many characters, no terminator.
//
// Each chunk goes to the first registered processor of its ID and version. Every processor
// reads its chunk's body only: it is handed a file holding exactly that body, and each count is
// checked against the bytes left before it is used. A chunk that runs past the end of the file,
// a short read, a count or index that does not fit, or a body read to less than its size ends
// the load: what was built so far is finished and handed out, the load is reported "partial"
// (GetLastLoadReport) and a warning names the chunk and its offset. A header that is not
// accepted refuses the file (no object). Unknown chunks, chunks the settings exclude and chunks
// of another file kind are skipped by their size.
//
// Messages go through the core library's log (KCore::LogError, LogWarning, LogInfo).
#pragma once

#include "animation/core/array.h"
#include "animation/core/endian.h"
#include "animation/core/memory.h"
#include "animation/import/fileprocessor.h"
#include "animation/library/actor.h"

namespace KCore {
class File;
class MemoryFile;
}  // namespace KCore

namespace Kinema {

class ChunkProcessor;
class Motion;
class PMorphMotion;
class SharedData;
class SkeletalMotion;
class VertexAttributeLayer;

class Importer : public FileProcessor {
public:
    KCORE_MEMORY_CATEGORY(600)

    // What an actor load reads.
    struct ActorSettings {
        ActorSettings();
        bool mLoadMeshes;                  // mesh chunks of non-collision meshes
        bool mLoadCollisionMeshes;         // mesh chunks of collision meshes
        bool mLoadStandardMaterialLayers;  // chunk 4, and layers inside standard materials v2
        bool mLoadSkinningInfo;            // chunk 2
        bool mLoadLimits;                  // chunk 6
        bool mLoadActorInfo;               // chunk 7
        bool mLoadGeometryLODs;            // chunk 8
        bool mLoadSkeletalLODs;            // the nodes chunk stores skeletal LOD bits
        bool mLoadMotionLODs;              // node chunks store motion LOD bits
        bool mLoadTangents;                // tangent layers (type 2)
        bool mAutoGenerateTangents;        // a mesh without tangents gets them computed (off)
        bool mLoadMorphTargets;            // chunks 9 and 12
        KCore::Array<unsigned int> mChunkIDsToIgnore;  // skipped whatever their version
        KCore::Array<unsigned int> mLayerIDsToIgnore;  // vertex attribute layer types not loaded
        bool (*mLayerConvertFunction)(VertexAttributeLayer* layer, KCore::Endian::EEndianType endian);
        FileProcessor::Settings mFileProcessorSettings;
    };

    struct SkeletalMotionSettings {
        SkeletalMotionSettings();
        bool mLoadMotionEvents;     // chunk 50
        bool mAutoRegisterEvents;   // event types not registered yet are registered
        bool mLoadMotionInfo;       // chunk 201
        bool mLoadMotionLODErrors;  // sub-motion errors of chunk 202 are kept
        KCore::Array<unsigned int> mChunkIDsToIgnore;
    };

    struct PMorphMotionSettings {
        PMorphMotionSettings();
        bool mLoadMotionEvents;    // chunk 50
        bool mAutoRegisterEvents;  // event types not registered yet are registered
        bool mLoadMotionInfo;      // chunk 101
        KCore::Array<unsigned int> mChunkIDsToIgnore;
    };

    // How the last load ended.
    struct LoadReport {
        enum EResult { RESULT_COMPLETE, RESULT_PARTIAL, RESULT_REFUSED };
        EResult mResult = RESULT_COMPLETE;
        // Partial: the chunk that ended the load and the offset of its header in the file.
        unsigned int mChunkID = 0;
        unsigned int mChunkVersion = 0;
        unsigned int mOffset = 0;
        // Partial: what was wrong; refused: the header check's message.
        char mReason[256] = {0};
    };

    // The processors of every chunk, registered in table order; logging on.
    Importer();
    // Deletes every processor.
    ~Importer() override;

    // Appends a processor (the importer owns it); dispatch takes the first match.
    void RegisterChunkProcessor(ChunkProcessor* processor) { mChunkProcessors.Add(processor); }
    unsigned int GetNumChunkProcessors() const { return mChunkProcessors.GetLength(); }
    ChunkProcessor* GetChunkProcessor(unsigned int i) const { return mChunkProcessors[i]; }
    bool GetLogging() const { return mLogging; }
    void SetLogging(bool logging) { mLogging = logging; }

    // An actor from an image in memory (used in place, never freed); null only when the header is
    // refused. Settings null: the defaults; the caller's record is never changed.
    Actor* LoadActor(unsigned char* memory, unsigned int size, const ActorSettings* settings = nullptr);
    // An actor from a memory file (null for any other file, a refused header or a failing
    // pre-pass). The file is closed, never freed.
    Actor* LoadActor(KCore::File* file, const ActorSettings* settings = nullptr);
    // A whole disc file read into memory and loaded; null when it cannot be read.
    SkeletalMotion* LoadSkeletalMotion(const char* fileName, const SkeletalMotionSettings* settings = nullptr);
    SkeletalMotion* LoadSkeletalMotion(KCore::File* file, const SkeletalMotionSettings* settings = nullptr);
    PMorphMotion* LoadPMorphMotion(KCore::File* file, const PMorphMotionSettings* settings = nullptr);

    // The header checks: true with the outputs written when the file's first 8 bytes are a
    // header of that kind; otherwise an error is logged.
    bool IsValidActorFile(KCore::File* file, KCore::Endian::EEndianType* endian, Actor::EMultiplicationOrder* order);
    bool IsValidSkeletalMotionFile(KCore::File* file, KCore::Endian::EEndianType* endian);
    bool IsValidPMorphMotionFile(KCore::File* file, KCore::Endian::EEndianType* endian);

    // One step of the chunk loop over a memory file; false ends the loop (at the end of the file,
    // or on a damaged chunk, which the shared data then records).
    bool ProcessChunk(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor, Motion* motion,
                      KCore::Endian::EEndianType endian, ActorSettings* actorSettings,
                      SkeletalMotionSettings* skeletalSettings, PMorphMotionSettings* morphSettings);

    // The first shared object of a type, or null.
    static SharedData* FindSharedData(KCore::Array<SharedData*>& sharedData, unsigned int type);
    // Makes a settings record consistent: no skinning without meshes, no geometry LODs without
    // any mesh, tangents ignored as a layer type exactly when not loaded, and layer types 5
    // (original vertex numbers), 1 (normals) and 0 (positions) never ignored.
    static void ValidateActorSettings(ActorSettings* settings);
    // Ends every non-empty weight track of the motion at the latest last key time over all of
    // them, adding a key of weight 0 there to each that ends earlier (a full track is left alone).
    static void SyncMotionTrackEnds(PMorphMotion* motion);
    // The default layer conversion: the original data of a raw layer of type 0 to 7 put into the
    // host's byte order (every 32-bit word) and, for positions, normals, tangents and type 7, the
    // x, y, z of each attribute through the library's axis conversion; a tangent's w (its
    // handedness) is negated when the conversion mirrors. Any other type is left as it is, with an
    // error: false.
    static bool StandardLayerConvert(VertexAttributeLayer* layer, KCore::Endian::EEndianType endian);
    // "Positions", "Normals", "Tangents", "UV Coordinates", "32-bit Colors", "Original Vertex
    // Numbers", "128-bit Colors" for types 0 to 6, "<Unknown>" for any other.
    static const char* XACVertexAttributeLayerTypeToString(unsigned int type);

    const LoadReport& GetLastLoadReport() const { return mLastReport; }

private:
    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;

    void RegisterStandardChunks();
    // Runs the pre-passes over a memory file; false (with the message) for any other file.
    bool PrepareFile(KCore::File* file, const FileProcessor::Settings* settings);
    // Pre-passes, the load's shared data and the header check of a file kind; false, with the
    // load refused, the file closed and nothing left, when the file cannot be loaded.
    bool BeginLoad(KCore::File* file, const FileProcessor::Settings* passSettings, unsigned int kind,
                   KCore::Array<SharedData*>& sharedData, KCore::Endian::EEndianType* endian,
                   Actor::EMultiplicationOrder* order);
    // Closes the file and destroys the shared data.
    void EndLoad(KCore::File* file, KCore::Array<SharedData*>& sharedData);
    template <typename MotionType, typename LoadSettings>
    MotionType* LoadMotion(KCore::File* file, const LoadSettings* settings, unsigned int kind);
    // Loops over the chunks and records how the load ended.
    void ProcessChunks(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor, Motion* motion,
                       KCore::Endian::EEndianType endian, ActorSettings* actorSettings,
                       SkeletalMotionSettings* skeletalSettings, PMorphMotionSettings* morphSettings);
    void Refuse(const char* reason);

    KCore::Array<ChunkProcessor*> mChunkProcessors;
    bool mLogging;
    LoadReport mLastReport;
};

}  // namespace Kinema
