// The emitters of morph motion chunks and motion event tables.
#include "tools/lib/anim/animfile_writer.h"

namespace animfile {

void Writer::MorphInfoChunk(const MotionInfoRecord& info) {
    BeginChunk(101, 1);
    InfoFields(info);
    EndChunk();
}

// Chunks 100 and 102 both write their records through this method, so a change to the field order
// changes both layouts. The key count goes out ahead of the name, and the keys themselves follow
// the name.
void Writer::MorphSubMotionFields(const MorphSubMotionRecord& sub) {
    F32(sub.poseWeight);
    // Weights outside [0, 1] are clamped on load.
    Mark(FIELD_WEIGHTRANGE, 0, false);
    F32(sub.minWeight);
    F32(sub.maxWeight);
    U32(sub.phonemeSets);
    U32(static_cast<uint32_t>(sub.keys.size()), FIELD_KEYCOUNT);
    String(sub.name);
    for (const WeightKey& key : sub.keys) {
        F32(key.time);
        U16(key.value);
        // Two zero bytes bring the key to 8 bytes: 4 for the time, 2 for the value and 2 of
        // padding.
        U8(0);
        U8(0);
    }
}

void Writer::MorphSubMotionChunk(const MorphSubMotionRecord& sub) {
    BeginChunk(100, 1);
    MorphSubMotionFields(sub);
    EndChunk();
}

void Writer::MorphSubMotionsChunk(const std::vector<MorphSubMotionRecord>& subs) {
    BeginChunk(102, 1);
    U32(static_cast<uint32_t>(subs.size()), FIELD_COUNT);
    for (const MorphSubMotionRecord& sub : subs) MorphSubMotionFields(sub);
    EndChunk();
}

// The three counts come first, then type names, parameter names and events. Events refer to the
// names by index, so both indices are written with the size of their table as the limit. The end
// time is written from version 2 on.
void Writer::EventTableChunk(unsigned int version, const EventTableRecord& table) {
    BeginChunk(50, version);
    U32(static_cast<uint32_t>(table.events.size()), FIELD_COUNT);
    U32(static_cast<uint32_t>(table.types.size()), FIELD_COUNT);
    U32(static_cast<uint32_t>(table.params.size()), FIELD_COUNT);
    for (const std::string& type : table.types) String(type);
    for (const std::string& param : table.params) String(param);
    const uint32_t numTypes = static_cast<uint32_t>(table.types.size());
    const uint32_t numParams = static_cast<uint32_t>(table.params.size());
    for (const EventRecord& event : table.events) {
        F32(event.start);
        if (version >= 2) F32(event.end);
        // An event naming no type or parameter is left out.
        U32(event.type, FIELD_INDEX, numTypes, false);
        U32(event.param, FIELD_INDEX, numParams, false);
    }
    EndChunk();
}

}  // namespace animfile
