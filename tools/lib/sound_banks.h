// Writers of the sound engine's map and bank data (big-endian): event-name tables (".ET7") and
// maps files ("MAPS.SM7", "MAPS.LM7").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/sound_objects.h"

namespace sound_banks {

using sound_objects::Bytes;

// One map's events in an event-name table.
struct EventTableMap {
    std::string name;
    std::vector<std::pair<uint32_t, uint32_t>> events;  // {key, value}
};
// The directory (size, count, the map entries), then each map's list in order.
Bytes EventTable(const std::vector<EventTableMap>& maps);

// One map descriptor of a maps file.
struct MapDesc {
    std::string name;  // at most 35 characters are kept
    bool mapFix = false;
};
// The 12-byte header (version 27 × 65536 + 1, the table right behind it), then the 52-byte
// descriptors.
Bytes MapsFile(const std::vector<MapDesc>& maps, uint32_t version = 27 * 65536 + 1);

}  // namespace sound_banks
