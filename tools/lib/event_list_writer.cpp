/*
 * Serializes event entries into one flat byte buffer, and builds entries whose ids follow from
 * their position in a name list.
 */
#include "tools/lib/event_list_writer.h"

namespace {
constexpr size_t kNameSize = 36;

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    // Shifting out the low byte first keeps the output little-endian on any host.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

bool BuildEventList(const std::vector<EventListEntry>& events, std::vector<uint8_t>& out, std::string& error,
                    bool fullNames) {
    // On failure out keeps the count and any records already written, so its contents count only
    // when the result is true.
    out.clear();
    PutU32(out, static_cast<uint32_t>(events.size()));
    const size_t maxName = fullNames ? kNameSize : kNameSize - 1;
    for (const EventListEntry& e : events) {
        if (e.name.empty() || e.name.size() > maxName) {
            error = "event name '" + e.name + "' must have 1 to " + std::to_string(maxName) + " characters";
            return false;
        }
        // The zero fill pads short names to the fixed field; the length check above keeps the copy
        // within it.
        std::vector<uint8_t> name(kNameSize, 0);
        std::copy(e.name.begin(), e.name.end(), name.begin());
        out.insert(out.end(), name.begin(), name.end());
        PutU32(out, e.id);
        PutU32(out, static_cast<uint32_t>(e.dependencies.size()));
        PutU32(out, 0);
        for (uint32_t d : e.dependencies) PutU32(out, d);
    }
    return true;
}

std::vector<EventListEntry> NumberedEvents(const std::vector<std::string>& names) {
    std::vector<EventListEntry> events;
    for (size_t i = 0; i < names.size(); ++i) events.push_back({names[i], NumberedEventId(i), {}});
    return events;
}

// Index 0 gives 0x10000001 and index 15 gives 0x10000010.
uint32_t NumberedEventId(size_t index) { return 0x10000001u + static_cast<uint32_t>(index); }
