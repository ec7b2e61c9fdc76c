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

Bytes MapsFile(const std::vector<MapDesc>& maps, uint32_t version) {
    Bytes bytes;
    AppendWord(bytes, version);
    AppendWord(bytes, 12);
    AppendWord(bytes, static_cast<uint32_t>(maps.size()));
    for (const MapDesc& map : maps) {
        Bytes desc(52, 0);
        sound_objects::PutWord(desc, 0, map.mapFix ? 1 : 0);
        for (size_t i = 0; i < map.name.size() && 16 + i < 51; ++i) desc[16 + i] = static_cast<uint8_t>(map.name[i]);
        bytes.insert(bytes.end(), desc.begin(), desc.end());
    }
    return bytes;
}

}  // namespace sound_banks
