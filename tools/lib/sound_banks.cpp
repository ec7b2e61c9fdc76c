#include "tools/lib/sound_banks.h"

namespace sound_banks {

namespace {

void PutHalf(Bytes& bytes, uint32_t value) {
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}
void AppendWord(Bytes& bytes, uint32_t value) { sound_objects::PutWord(bytes, bytes.size(), value); }

}  // namespace

Bytes EventTable(const std::vector<EventTableMap>& maps) {
    uint32_t directory = 8;
    for (const EventTableMap& map : maps) directory += 2 + static_cast<uint32_t>(map.name.size()) + 8;
    Bytes bytes;
    AppendWord(bytes, directory);
    AppendWord(bytes, static_cast<uint32_t>(maps.size()));
    uint32_t list = directory;
    for (const EventTableMap& map : maps) {
        PutHalf(bytes, static_cast<uint32_t>(map.name.size()));
        bytes.insert(bytes.end(), map.name.begin(), map.name.end());
        AppendWord(bytes, list);
        AppendWord(bytes, static_cast<uint32_t>(map.events.size()));
        list += static_cast<uint32_t>(map.events.size()) * 8;
    }
    for (const EventTableMap& map : maps)
        for (const auto& event : map.events) {
            AppendWord(bytes, event.first);
            AppendWord(bytes, event.second);
        }
    return bytes;
}

}  // namespace sound_banks
