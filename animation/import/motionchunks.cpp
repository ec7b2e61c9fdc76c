/*
 * Builds the sub-motions of a skeletal motion, with position and rotation keys converted to the
 * library's axes. Both sub-motion processors go through ReadSubMotion and differ in the record's
 * length and in the store callback: one appends, the other fills an entry made beforehand. A
 * record's counts are checked against the bytes left before anything is created, and the
 * sub-motion is stored before its keys, so a failure among the keys leaves it in the motion.
 */
#include "animation/import/motionchunks.h"

#include "animation/library/linearinterpolator.h"
#include "animation/library/skeletalmotion.h"

namespace Kinema {

namespace {

typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;
typedef LinearInterpolator<Vec3, Vec3> PositionInterpolator;
typedef LinearQuaternionInterpolator<KCore::TCompressedQuaternion<float, short>> RotationInterpolator;

// Indexed by chunk version; there is no version 0.
constexpr unsigned int kInfoFixedSize[3] = {0, 8, 16};
constexpr unsigned int kPositionKeySize = 16;
constexpr unsigned int kRotationKeySize = 20;
constexpr unsigned int kMaxKeys = 0xFFFF;

// The sub-motion record's fixed part: 128 bytes in chunk 200, with the maximum error 132 in 202.
struct SubMotionRecord {
    Quat poseRot, bindRot, poseScaleRot, bindScaleRot;
    Vec3 posePos, poseScale, bindPos, bindScale;
    uint32_t numPos, numRot, numScale, numScaleRot;
    // 0 when the record carries no error.
    float maxError;
};

// The longer record only appends the error, so the offsets up to 124 hold for both; the buffer has
// room for the longer one.
bool ReadFixedPart(ChunkReader& reader, bool withError, SubMotionRecord& out) {
    unsigned char bytes[132];
    if (!reader.Read(bytes, withError ? 132 : 128, "a sub-motion record")) return false;
    const FileRecord record(bytes, reader.GetEndian());
    out.poseRot = record.Quat(0);
    out.bindRot = record.Quat(16);
    out.poseScaleRot = record.Quat(32);
    out.bindScaleRot = record.Quat(48);
    out.posePos = record.Vec3(64);
    out.poseScale = record.Vec3(76);
    out.bindPos = record.Vec3(88);
    out.bindScale = record.Vec3(100);
    out.numPos = record.U32(112);
    out.numRot = record.U32(116);
    out.numScale = record.U32(120);
    out.numScaleRot = record.U32(124);
    out.maxError = withError ? record.F32(128) : 0.0f;
    return true;
}

// The track must already hold count keys, at most 65535, so that the index cast loses nothing. The
// time follows the value at byte 12.
bool ReadPositionKeys(ChunkReader& reader, Vector3KeyTrack* track, unsigned int count) {
    unsigned char bytes[kPositionKeySize];
    for (unsigned int i = 0; i < count; ++i) {
        if (!reader.Read(bytes, kPositionKeySize, "a position key")) return false;
        const FileRecord key(bytes, reader.GetEndian());
        Vec3 value = key.Vec3(0);
        ChunkProcessor::ConvertVector3(&value);
        track->SetKey(static_cast<unsigned short>(i), key.F32(12), value);
    }
    return true;
}

// Works as for positions, but the four-component value puts the time at byte 16.
bool ReadRotationKeys(ChunkReader& reader, QuaternionKeyTrack* track, unsigned int count) {
    unsigned char bytes[kRotationKeySize];
    for (unsigned int i = 0; i < count; ++i) {
        if (!reader.Read(bytes, kRotationKeySize, "a rotation key")) return false;
        const FileRecord key(bytes, reader.GetEndian());
        Quat value = key.Quat(0);
        ChunkProcessor::ConvertQuaternion(&value);
        track->SetKey(static_cast<unsigned short>(i), key.F32(16), value);
    }
    return true;
}

// One sub-motion: its record, name and keys. `store` puts the new sub-motion into the motion
// before its keys are read.
template <typename Store>
bool ReadSubMotion(ChunkReader& reader, bool chunk202, const Importer::SkeletalMotionSettings* settings, Store store) {
    SubMotionRecord r;
    if (!ReadFixedPart(reader, chunk202, r)) return false;
    const char* name = reader.ReadString("a sub-motion's node name");
    if (!name) return false;
    // Only these two counts size a track; scale keys are skipped, so the byte check below is their
    // only limit.
    if (r.numPos > kMaxKeys || r.numRot > kMaxKeys)
        return reader.Fail("sub-motion \"%s\": %u position and %u rotation keys, a track holds at most %u", name,
                           r.numPos, r.numRot, kMaxKeys);
    // Summed in 64 bits: 0x10000000 scale keys take 2^32 bytes, which 32 bits would wrap to 0 and
    // let pass.
    const unsigned long long keyBytes = 16ull * r.numPos + 20ull * r.numRot + 16ull * r.numScale + 20ull * r.numScaleRot;
    if (keyBytes > reader.Left())
        return reader.Fail("sub-motion \"%s\": its keys need %llu bytes, %u are left", name, keyBytes, reader.Left());

    ChunkProcessor::ConvertVector3(&r.posePos);
    ChunkProcessor::ConvertVector3(&r.bindPos);
    ChunkProcessor::ConvertScale(&r.poseScale);
    ChunkProcessor::ConvertScale(&r.bindScale);
    Quat* rotations[4] = {&r.poseRot, &r.bindRot, &r.poseScaleRot, &r.bindScaleRot};
    for (Quat* q : rotations) ChunkProcessor::ConvertQuaternion(q);

    SkeletalSubMotion* sub = new SkeletalSubMotion(name);
    if (!sub) return reader.Fail("sub-motion \"%s\": out of memory", name);
    // Rotations of chunk 200 are brought to unit length; those of chunk 202 are stored as
    // converted.
    if (!chunk202)
        for (Quat* q : rotations) q->Normalize();
    sub->SetPosePos(r.posePos);
    sub->SetPoseRot(r.poseRot);
    sub->SetBindPosePos(r.bindPos);
    sub->SetBindPoseRot(r.bindRot);
    // Without settings the error is loaded, as if it had been asked for.
    if (chunk202 && (!settings || settings->mLoadMotionLODErrors)) sub->SetMotionLODMaxError(r.maxError);
    // From here the motion holds the sub-motion, so the failures below return without deleting it.
    store(sub);

    // A track is made only for a count above 0, which is why the setup at the end first asks
    // whether each track exists.
    if (r.numPos) {
        Vector3KeyTrack* track = sub->CreatePosTrack();
        if (!track || !track->SetNumKeys(static_cast<unsigned short>(r.numPos)))
            return reader.Fail("sub-motion \"%s\": out of memory for its keys", name);
        if (!ReadPositionKeys(reader, track, r.numPos)) return false;
    }
    if (r.numRot) {
        QuaternionKeyTrack* track = sub->CreateRotTrack();
        if (!track || !track->SetNumKeys(static_cast<unsigned short>(r.numRot)))
            return reader.Fail("sub-motion \"%s\": out of memory for its keys", name);
        if (!ReadRotationKeys(reader, track, r.numRot)) return false;
    }
    // Moves past the scale keys so that the next record of chunk 202 is read from its first byte.
    if (!reader.Skip(16ull * r.numScale + 20ull * r.numScaleRot, "the scale keys")) return false;

    // Reached only once the whole record is read; Init comes after the last key so that it works
    // on the complete track.
    if (Vector3KeyTrack* track = sub->GetPosTrack()) {
        track->SetInterpolator(new PositionInterpolator());
        track->Init();
    }
    if (QuaternionKeyTrack* track = sub->GetRotTrack()) {
        track->SetInterpolator(new RotationInterpolator());
        track->Init();
    }
    return true;
}

}  // namespace

bool ChunkProcessorXSMInfoBase::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor*,
                                        Motion* motion, KCore::Endian::EEndianType endian, Importer::ActorSettings*,
                                        Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    const unsigned int version = GetVersion();
    unsigned char bytes[16];
    if (!reader.Read(bytes, kInfoFixedSize[version], "the information record")) return false;
    static const char* const kStrings[4] = {"the source application", "the original file name",
                                            "the exporter's date", "the motion name"};
    for (const char* what : kStrings)
        if (!reader.ReadString(what)) return false;
    // Version 2 puts 8 bytes before the version 1 body, so the frame rate is at byte 8 there and
    // at byte 0 in version 1. The motion is changed only after the strings are read, so a chunk
    // cut short leaves it alone.
    const FileRecord record(bytes + (version == 2 ? 8 : 0), endian);
    motion->SetFPS(static_cast<float>(record.U32(0)));
    if (version == 2) motion->SetMaxAcceptableError(FileRecord(bytes, endian).F32(4));
    return true;
}

bool ChunkProcessorXSMSubMotion::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor*,
                                         Motion* motion, KCore::Endian::EEndianType endian, Importer::ActorSettings*,
                                         Importer::SkeletalMotionSettings* skeletalSettings,
                                         Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    SkeletalMotion* skeletal = static_cast<SkeletalMotion*>(motion);
    return ReadSubMotion(reader, false, skeletalSettings, [skeletal](SkeletalSubMotion* sub) { skeletal->AddSubMotion(sub); });
}

bool ChunkProcessorXSMSubMotions::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor*,
                                          Motion* motion, KCore::Endian::EEndianType endian, Importer::ActorSettings*,
                                          Importer::SkeletalMotionSettings* skeletalSettings,
                                          Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    SkeletalMotion* skeletal = static_cast<SkeletalMotion*>(motion);
    uint32_t count = 0;
    if (!reader.ReadU32(count, "the sub-motion count")) return false;
    // Each record takes its fixed part and a name's length at least.
    if (!reader.Fits(count, 136, "sub-motion")) return false;
    // The entries are made at once and then filled by index; the count read back tells whether the
    // list could grow.
    const unsigned int base = skeletal->GetNumSubMotions();
    skeletal->SetNumSubMotions(base + count);
    if (skeletal->GetNumSubMotions() != base + count) {
        skeletal->SetNumSubMotions(base);
        return reader.Fail("out of memory for %u sub-motions", count);
    }
    bool ok = true;
    // The increment runs after a failing record too: if the third fails, read is 3 and entry base
    // + 2 is the one tested below. That entry stays when it was stored with part of its keys and
    // is cut when it is still null. A failure means read is at least 1, so the index cannot fall
    // below base.
    unsigned int read = 0;
    for (; ok && read < count; ++read)
        ok = ReadSubMotion(reader, true, skeletalSettings,
                           [skeletal, base, read](SkeletalSubMotion* sub) { skeletal->SetSubMotion(base + read, sub); });
    // A record that failed before its sub-motion was stored leaves no empty entry behind.
    if (!ok && !skeletal->GetSubMotion(base + read - 1)) --read;
    skeletal->SetNumSubMotions(base + read);
    // Runs after the cut, so that it meets no empty entry, and also when a record failed.
    skeletal->UpdateMotionLODMaxError();
    return ok;
}

}  // namespace Kinema
