/*
 * Turns the chunks of a morph motion file into sub-motions with compressed weight tracks.
 * ReadMorphSubMotion does the record work for both sub-motion chunks and returns a filled
 * sub-motion for the caller to put into the motion, or null after deleting what it had built.
 * SyncMotionTrackEnds has to run after sub-motions are added, because a new, longer track moves
 * the end that the others must reach.
 */
#include "animation/import/morphmotionchunks.h"

#include "animation/library/idgenerator.h"
#include "animation/library/kinema.h"
#include "animation/library/linearinterpolator.h"
#include "animation/library/pmorphmotion.h"

namespace Kinema {

namespace {

typedef KCore::TCompressedFloat<float, unsigned short> CompressedWeight;
typedef LinearInterpolator<float, CompressedWeight> WeightInterpolator;

constexpr unsigned int kSubMotionRecordSize = 20;
constexpr unsigned int kKeySize = 8;
constexpr unsigned int kMaxMorphKeys = 0xFFFF;

// A weight of [0, 1] as its 16-bit fraction, truncated; weights outside are clamped into it.
unsigned short EncodeWeight(float weight) {
    // Written as a negated test so that NaN also gives 0 and does not reach the cast.
    if (!(weight > 0.0f)) return 0;
    if (weight >= 1.0f) return 0xFFFF;
    // Truncation keeps 0.5 as 32767, from 32767.5.
    return static_cast<unsigned short>(65535.0f * weight);
}

// One record, its name and keys; null with the reason recorded when it does not fit.
PMorphSubMotion* ReadMorphSubMotion(ChunkReader& reader) {
    unsigned char bytes[kSubMotionRecordSize];
    if (!reader.Read(bytes, kSubMotionRecordSize, "a morph sub-motion record")) return nullptr;
    const char* name = reader.ReadString("a morph sub-motion's target name");
    if (!name) return nullptr;
    const FileRecord record(bytes, reader.GetEndian());
    const float minimum = record.F32(4), maximum = record.F32(8);
    const unsigned int numKeys = record.U32(16);
    // Checked before the casts to unsigned short, where 65536 keys would turn into 0.
    if (numKeys > kMaxMorphKeys) {
        reader.Fail("morph sub-motion \"%s\": %u keys, a track holds at most %u", name, numKeys, kMaxMorphKeys);
        return nullptr;
    }
    if (!reader.Fits(numKeys, kKeySize, "weight key")) return nullptr;

    PMorphSubMotion* sub = new PMorphSubMotion();
    CompressedFloatKeyTrack* track = sub ? &sub->GetKeyTrack() : nullptr;
    if (!track || !track->SetNumKeys(static_cast<unsigned short>(numKeys))) {
        delete sub;
        reader.Fail("morph sub-motion \"%s\": out of memory for its keys", name);
        return nullptr;
    }
    sub->SetID(gKinema ? gKinema->GetIDGenerator()->GenerateIDForString(name) : 0);
    track->SetInterpolator(new WeightInterpolator());
    sub->SetPoseWeight(record.F32(0));
    sub->SetPhonemeSets(record.U32(12));
    unsigned char key[kKeySize];
    for (unsigned int i = 0; i < numKeys; ++i) {
        if (!reader.Read(key, kKeySize, "a weight key")) {
            delete sub;
            return nullptr;
        }
        // With a range of 0 to 2, a key of 49151 means a weight of about 1.5 and is kept as 65535;
        // with a range of -1 to 1, a key of 0 means -1 and is kept as 0.
        const float value = KCore::Endian::ReadUInt16(key + 4, reader.GetEndian());
        const float weight = minimum + (maximum - minimum) * (value / 65535.0f);
        track->SetStorageKey(static_cast<unsigned short>(i), FileRecord(key, reader.GetEndian()).F32(0),
                             CompressedWeight(EncodeWeight(weight)));
    }
    track->Init();
    return sub;
}

}  // namespace

// The first pass finds the latest last key, the second gives a shorter track one more key of
// weight 0 at that time. With tracks ending at 1.0 and 2.5, the first gets a 0 at 2.5 and so fades
// out linearly from its last weight. Tracks without keys stay empty. Both passes use each entry
// directly, so no entry may be null.
void Importer::SyncMotionTrackEnds(PMorphMotion* motion) {
    float end = 0.0f;
    for (unsigned int i = 0; i < motion->GetNumSubMotions(); ++i) {
        const CompressedFloatKeyTrack& track = motion->GetSubMotion(i)->GetKeyTrack();
        if (track.GetNumKeys() && track.GetLastTime() > end) end = track.GetLastTime();
    }
    for (unsigned int i = 0; i < motion->GetNumSubMotions(); ++i) {
        CompressedFloatKeyTrack& track = motion->GetSubMotion(i)->GetKeyTrack();
        // Taken before the track grows, so n is the index of the added key. The full-track test
        // keeps n + 1 within 16 bits.
        const unsigned short n = track.GetNumKeys();
        // A full track keeps its last key where it is.
        if (!n || !(track.GetLastTime() < end) || n == kMaxMorphKeys || !track.SetNumKeys(n + 1)) continue;
        track.SetStorageKey(n, end, CompressedWeight(0));
    }
}

// The strings are read only to get past them, and the frame rate is set last, so a chunk cut short
// leaves the motion's rate alone.
bool ChunkProcessorXPMInfo::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor*, Motion* motion,
                                    KCore::Endian::EEndianType endian, Importer::ActorSettings*,
                                    Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    unsigned char bytes[8];
    if (!reader.Read(bytes, 8, "the information record")) return false;
    static const char* const kStrings[4] = {"the source application", "the original file name",
                                            "the exporter's date", "the motion name"};
    for (const char* what : kStrings)
        if (!reader.ReadString(what)) return false;
    motion->SetFPS(static_cast<float>(FileRecord(bytes, endian).U32(0)));
    return true;
}

bool ChunkProcessorXPMSubMotion::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor*,
                                         Motion* motion, KCore::Endian::EEndianType endian, Importer::ActorSettings*,
                                         Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    PMorphMotion* morph = static_cast<PMorphMotion*>(motion);
    PMorphSubMotion* sub = ReadMorphSubMotion(reader);
    if (!sub) return false;
    morph->AddSubMotion(sub);
    // Syncing after each chunk can extend a track more than once: one ending at 1.0 gets a 0 at
    // 2.5 when a track of that length arrives, then another at 3.0 after a longer one.
    Importer::SyncMotionTrackEnds(morph);
    return true;
}

bool ChunkProcessorXPMSubMotions::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor*,
                                          Motion* motion, KCore::Endian::EEndianType endian, Importer::ActorSettings*,
                                          Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    PMorphMotion* morph = static_cast<PMorphMotion*>(motion);
    uint32_t count = 0;
    if (!reader.ReadU32(count, "the sub-motion count")) return false;
    // Each record takes its fixed part and a name's length at least.
    if (!reader.Fits(count, kSubMotionRecordSize + 4, "morph sub-motion")) return false;
    // The list grows in one step and is filled from base on; the count read back tells whether it
    // grew.
    const unsigned int base = morph->GetNumSubMotions();
    morph->SetNumSubMotions(base + count);
    if (morph->GetNumSubMotions() != base + count) {
        morph->SetNumSubMotions(base);
        return reader.Fail("out of memory for %u morph sub-motions", count);
    }
    // Counts the stored records. With base 2 and five records of which the third fails, it stays
    // 2, the list is cut to 4 entries and still synced, and the result is false.
    unsigned int read = 0;
    for (; read < count; ++read) {
        PMorphSubMotion* sub = ReadMorphSubMotion(reader);
        if (!sub) break;
        morph->SetSubMotion(base + read, sub);
    }
    // A damaged record leaves no empty entry behind.
    morph->SetNumSubMotions(base + read);
    Importer::SyncMotionTrackEnds(morph);
    return read == count;
}

}  // namespace Kinema
