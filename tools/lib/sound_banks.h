// Writers of the sound engine's map and bank data (big-endian): event-name tables (".ET7").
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

}  // namespace sound_banks
