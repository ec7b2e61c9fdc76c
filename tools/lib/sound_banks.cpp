/*
 * Serialises bank, map and event-name data into byte vectors. A bank is first copied into a
 * laid-out form, where the events are in order and the variable data of all records sits in one
 * extra block with the offsets shifted to match. The table offset and the file writer both start
 * from that same layout, so they agree, and the caller's bank stays unchanged.
 */
#include "tools/lib/sound_banks.h"

#include <algorithm>

namespace sound_banks {

namespace {

void PutHalf(Bytes& bytes, uint32_t value) {
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}
void AppendWord(Bytes& bytes, uint32_t value) { sound_objects::PutWord(bytes, bytes.size(), value); }

// Moves an offset word to count from the extra block's start.
void Rebase(uint32_t& word, size_t base) {
    if (word != sound_objects::kNone) word += static_cast<uint32_t>(base);
}

struct Laid {
    std::vector<sound_objects::Event> events;
    std::vector<sound_objects::Resource> resources;
    Bytes extra;
};

// The events sorted, and every table's offset moved into the one extra block.
Laid Lay(const Bank& bank) {
    Laid laid{bank.events, bank.resources, bank.extra};
    // Events with equal first words keep the caller's order.
    std::stable_sort(laid.events.begin(), laid.events.end(),
                     [](const sound_objects::Event& a, const sound_objects::Event& b) { return a.words[0] < b.words[0]; });
    for (sound_objects::Event& event : laid.events) {
        // The base is read before this event's data is appended: with 40 bytes already in the
        // block, an offset of 8 becomes 48. Words 5 and 2 are moved only when words 6 and 3 beside
        // them are not zero.
        const size_t base = laid.extra.size();
        if (event.words[1] == 11 && event.words[6]) Rebase(event.words[5], base);
        if (event.words[1] == 12 && event.words[3]) Rebase(event.words[2], base);
        laid.extra.insert(laid.extra.end(), event.extra.begin(), event.extra.end());
    }
    for (sound_objects::Resource& resource : laid.resources) {
        // The shift has to come before the insert, which changes the block's size.
        sound_objects::RebaseResource(resource, laid.extra.size());
        laid.extra.insert(laid.extra.end(), resource.extra.begin(), resource.extra.end());
    }
    return laid;
}

}  // namespace

size_t BankTableOffset(const Bank& bank) {
    const Laid laid = Lay(bank);
    // 28 is the seven header words. Two events, one resource and 20 extra bytes give 28 + 200 +
    // 124 + 20 = 372.
    return 28 + 100 * laid.events.size() + 124 * laid.resources.size() + laid.extra.size();
}

Bytes BankFile(const Bank& bank) {
    const Laid laid = Lay(bank);
    Bytes bytes;
    for (uint32_t word : {bank.version, static_cast<uint32_t>(laid.events.size()), static_cast<uint32_t>(laid.resources.size()),
                          static_cast<uint32_t>(bank.subBlocks.size()), static_cast<uint32_t>(laid.extra.size()),
                          bank.allocParams[0], bank.allocParams[1]})
        AppendWord(bytes, word);
    for (const sound_objects::Event& event : laid.events)
        for (uint32_t word : event.words) AppendWord(bytes, word);
    for (const sound_objects::Resource& resource : laid.resources)
        for (uint32_t word : resource.words) AppendWord(bytes, word);
    bytes.insert(bytes.end(), laid.extra.begin(), laid.extra.end());
    // The ids and sizes of all sub-blocks come first, 8 bytes each; the contents follow in the
    // same order, so a block's start is found by adding up the sizes before it.
    for (const Bank::SubBlock& block : bank.subBlocks) {
        AppendWord(bytes, block.id);
        AppendWord(bytes, static_cast<uint32_t>(block.data.size()));
    }
    for (const Bank::SubBlock& block : bank.subBlocks) bytes.insert(bytes.end(), block.data.begin(), block.data.end());
    return bytes;
}

Bytes EventTable(const std::vector<EventTableMap>& maps) {
    // The directory's size is needed first, since the lists start right behind it. Maps "AB" with
    // 3 events and "C" with 1 give 8 + 12 + 11 = 31, so their lists start at 31 and 31 + 24 = 55.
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
        // Copying stops at byte 50, so byte 51 stays zero and ends even a cut name.
        for (size_t i = 0; i < map.name.size() && 16 + i < 51; ++i) desc[16 + i] = static_cast<uint8_t>(map.name[i]);
        bytes.insert(bytes.end(), desc.begin(), desc.end());
    }
    return bytes;
}

}  // namespace sound_banks
