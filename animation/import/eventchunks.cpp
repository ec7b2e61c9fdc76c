/*
 * Reads a motion's event table front to back: the header, the two string tables, then the event
 * records that refer to those strings by index. Both versions run through the same code and differ
 * in record size and field offsets. The strings are held in local arrays for the length of the
 * call, so each record can be resolved as soon as it is read.
 */
#include "animation/import/eventchunks.h"

#include "animation/core/kstring.h"
#include "animation/core/log.h"
#include "animation/library/kinema.h"
#include "animation/library/motion.h"
#include "animation/library/motionevent.h"

namespace Kinema {

namespace {

bool ReadStrings(ChunkReader& reader, KCore::Array<KCore::String>& out, unsigned int count, const char* what) {
    if (!out.Resize(count)) return reader.Fail("out of memory for %u %s", count, what);
    for (unsigned int i = 0; i < count; ++i) {
        // The pointer leads into the load's string buffer, so the text is made a String before the
        // next read.
        const char* text = reader.ReadString(what);
        if (!text) return false;
        out[i] = KCore::String(text);
    }
    return true;
}

}  // namespace

bool ChunkProcessorMotionEventTableBase::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor*,
                                                 Motion* motion, KCore::Endian::EEndianType endian,
                                                 Importer::ActorSettings*,
                                                 Importer::SkeletalMotionSettings* skeletalSettings,
                                                 Importer::PMorphMotionSettings* morphSettings) {
    ChunkReader reader(file, sharedData, endian);
    const bool v2 = GetVersion() == 2;
    const unsigned int recordSize = v2 ? 16 : 12;
    // Sized for the larger version 2 record; the 12-byte header and version 1 records use the
    // front of it.
    unsigned char bytes[16];
    if (!reader.Read(bytes, 12, "the event table header")) return false;
    const FileRecord header(bytes, endian);
    const unsigned int numEvents = header.U32(0), numTypes = header.U32(4), numParams = header.U32(8);
    // Each string takes its length at least.
    const unsigned long long needed = 4ull * numTypes + 4ull * numParams + 1ull * recordSize * numEvents;
    // Tested before the arrays are sized, so a damaged count cannot ask for a huge allocation.
    // With 2 types, 3 parameters and 5 version 2 events, 8 + 12 + 80 = 100 bytes are needed.
    if (needed > reader.Left())
        return reader.Fail("%u events, %u types and %u parameters need at least %llu bytes, %u are left", numEvents,
                           numTypes, numParams, needed, reader.Left());
    KCore::Array<KCore::String> types(308), params(308);
    if (!ReadStrings(reader, types, numTypes, "event type names") ||
        !ReadStrings(reader, params, numParams, "event parameters"))
        return false;

    const bool autoRegister = (skeletalSettings && skeletalSettings->mAutoRegisterEvents) ||
                              (morphSettings && morphSettings->mAutoRegisterEvents);
    MotionEventManager* manager = gKinema ? gKinema->GetMotionEventManager() : nullptr;
    for (unsigned int i = 0; i < numEvents; ++i) {
        if (!reader.Read(bytes, recordSize, "an event record")) return false;
        const FileRecord record(bytes, endian);
        const float start = record.F32(0), end = v2 ? record.F32(4) : start;
        const unsigned int type = record.U32(v2 ? 8 : 4), param = record.U32(v2 ? 12 : 8);
        // The record has been read in full by now, so leaving the event out keeps the next read
        // aligned.
        if (type >= numTypes || param >= numParams) {
            KCore::LogWarning("ChunkProcessorMotionEventTable::Process: event %u names type %u of %u and parameter %u "
                              "of %u; it is left out",
                              i, type, numTypes, param, numParams);
            continue;
        }
        const char* typeName = types[type].AsChar();
        // Registration has to precede AddEvent for this event to be kept; the HasEventType test
        // spares a name that is already known.
        if (autoRegister && manager && !manager->HasEventType(typeName))
            manager->RegisterEventType(typeName, MotionEventManager::kNone);
        motion->GetEventTable().AddEvent(start, end, typeName, params[param].AsChar());
    }
    return true;
}

}  // namespace Kinema
