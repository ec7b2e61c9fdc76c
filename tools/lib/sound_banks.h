// Writers of the sound engine's map and bank data (big-endian): event-name tables (".ET7"), maps
// files ("MAPS.SM7", "MAPS.LM7") and bank files (".SB7").
#pragma once
#include <array>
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

// A bank file's contents. The events are written sorted by editor id (the engine's search needs
// it); each event's and resource's variable data is appended to the extra data block behind
// `extra`, and the table offsets they hold are moved to count from the block's start. Events and
// resources name others by their index in the bank.
struct Bank {
    uint32_t version = 27 * 65536 + 1;
    std::vector<sound_objects::Event> events;
    std::vector<sound_objects::Resource> resources;
    Bytes extra;
    struct SubBlock {
        uint32_t id;  // its block type: 1 main memory; 0, 2, 3 sample memory
        Bytes data;
    };
    std::vector<SubBlock> subBlocks;
    std::array<uint32_t, 2> allocParams{};
};
// The 28-byte header, the events, the resource records, the extra data, the sub-block table and
// the sub-blocks' contents.
Bytes BankFile(const Bank& bank);
// Byte offsets of the header's words.
enum BankField : size_t { kBankVersion = 0, kBankEvents = 4, kBankResources = 8, kBankSubBlocks = 12, kBankExtra = 16 };
// Where a bank file's sub-block table starts.
size_t BankTableOffset(const Bank& bank);

}  // namespace sound_banks
