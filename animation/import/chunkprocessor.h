// Kinema::ChunkProcessor: the reader of one chunk ID and version, and what every processor
// reads its chunk body with.
//
// A processor's Process gets a file holding exactly the chunk's body. ChunkReader reads it:
// fixed records decoded field by field from the file's byte order (FileRecord), strings, counts
// checked against the bytes left before anything is allocated for them, and a reason recorded
// for the chunk loop when something does not fit. Positions, scales and rotations then pass
// through the library's axis conversion (ConvertVector3, ConvertScale, ConvertQuaternion).
#pragma once

#include <cstdint>

#include "animation/core/array.h"
#include "animation/core/endian.h"
#include "animation/core/matrix.h"
#include "animation/core/memory.h"
#include "animation/core/quaternion.h"
#include "animation/core/vector.h"
#include "animation/import/importer.h"

namespace KCore {
class File;
}

namespace Kinema {

class Actor;
class Motion;
class SharedData;
class SharedHelperData;

class ChunkProcessor {
public:
    KCORE_MEMORY_CATEGORY(600)

    // The file kinds a chunk belongs in; a chunk met in another kind of file is skipped.
    enum EFileKind : unsigned int { KIND_ACTOR = 1, KIND_SKELETALMOTION = 2, KIND_PMORPHMOTION = 4 };

    ChunkProcessor(unsigned int chunkID, unsigned int version, unsigned int fileKinds)
        : mChunkID(chunkID), mVersion(version), mFileKinds(fileKinds), mLogging(false) {}
    virtual ~ChunkProcessor() {}

    // Reads the chunk body from `file` and fills the actor or motion of the load (the one of the
    // processor's file kind is always given); false stops the load, with the reason recorded in
    // the shared data.
    virtual bool Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor, Motion* motion,
                         KCore::Endian::EEndianType endian, Importer::ActorSettings* actorSettings,
                         Importer::SkeletalMotionSettings* skeletalSettings,
                         Importer::PMorphMotionSettings* morphSettings) = 0;

    unsigned int GetChunkID() const { return mChunkID; }
    unsigned int GetVersion() const { return mVersion; }
    unsigned int GetFileKinds() const { return mFileKinds; }
    bool GetLogging() const { return mLogging; }

    // The library's current axis conversion of decoded positions, scales and rotations (their
    // byte order is fixed when they are decoded); rotations come out normalised with w of at
    // least 0, a zero or non-finite rotation as the identity.
    static void ConvertVector3(KCore::TVector3<float>* vectors, unsigned int count = 1);
    static void ConvertScale(KCore::TVector3<float>* scales, unsigned int count = 1);
    static void ConvertQuaternion(KCore::TQuaternion<float>* quaternions, unsigned int count = 1);

private:
    unsigned int mChunkID;
    unsigned int mVersion;
    unsigned int mFileKinds;
    bool mLogging;
};

// The Process declaration of a processor class.
#define KINEMA_CHUNK_PROCESS_DECL                                                                           \
    bool Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor, Motion* motion,    \
                 KCore::Endian::EEndianType endian, Importer::ActorSettings* actorSettings,                 \
                 Importer::SkeletalMotionSettings* skeletalSettings,                                        \
                 Importer::PMorphMotionSettings* morphSettings) override

// A fixed record read from a file, its fields decoded at their offsets in the file's order.
class FileRecord {
public:
    FileRecord(const unsigned char* bytes, KCore::Endian::EEndianType endian) : mBytes(bytes), mEndian(endian) {}
    unsigned char U8(unsigned int offset) const { return mBytes[offset]; }
    uint32_t U32(unsigned int offset) const { return KCore::Endian::ReadUInt32(mBytes + offset, mEndian); }
    float F32(unsigned int offset) const { return KCore::Endian::ReadFloat(mBytes + offset, mEndian); }
    KCore::TVector3<float> Vec3(unsigned int offset) const {
        return {F32(offset), F32(offset + 4), F32(offset + 8)};
    }
    KCore::TQuaternion<float> Quat(unsigned int offset) const {
        return {F32(offset), F32(offset + 4), F32(offset + 8), F32(offset + 12)};
    }
    // 16 floats, elements 0 to 15 in file order.
    KCore::TMatrix<float> Matrix(unsigned int offset) const;

private:
    const unsigned char* mBytes;
    KCore::Endian::EEndianType mEndian;
};

// Reads one chunk body.
class ChunkReader {
public:
    ChunkReader(KCore::File* file, KCore::Array<SharedData*>& sharedData, KCore::Endian::EEndianType endian);

    KCore::Endian::EEndianType GetEndian() const { return mEndian; }
    KCore::Array<SharedData*>& GetSharedData() { return mSharedData; }
    // Bytes of the body not read yet.
    unsigned int Left() const;

    // Exactly n bytes, or false with "the chunk ends inside <what>".
    bool Read(unsigned char* out, unsigned int n, const char* what);
    bool ReadU32(uint32_t& value, const char* what);
    bool ReadF32(float& value, const char* what);
    // A string into the load's string buffer, or null with the reason recorded.
    const char* ReadString(const char* what);
    // Passes n bytes, or false when fewer are left.
    bool Skip(unsigned long long n, const char* what);
    // `count` items of at least `bytesEach` bytes fit the bytes left (computed in 64 bits); false
    // with "<what> count C needs at least N bytes, L are left" otherwise.
    bool Fits(unsigned long long count, unsigned long long bytesEach, const char* what);
    // Records the reason (printf form) and returns false.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The load's helper (its string buffer and records), or null.
    SharedHelperData* GetHelper() const { return mHelper; }

private:
    KCore::File* mFile;
    KCore::Array<SharedData*>& mSharedData;
    KCore::Endian::EEndianType mEndian;
    SharedHelperData* mHelper;
};

}  // namespace Kinema
