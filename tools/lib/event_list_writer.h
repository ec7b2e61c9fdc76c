// Writer of sound event lists (".bdel", the file the sound front end reads its event names from).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct EventListEntry {
    std::string name;  // 1 to 35 characters
    uint32_t id;       // an event: 0x1xxxxxxx
    std::vector<uint32_t> dependencies;
};

// The file bytes: a count, then per event its 36-byte name, id, dependency count, a reserved word
// and the dependency ids, all little-endian. False with a message for a name that does not fit.
// fullNames lets names of 36 characters fill their field without a NUL (a damaged list, for the
// readers' tests).
bool BuildEventList(const std::vector<EventListEntry>& events, std::vector<uint8_t>& out, std::string& error,
                    bool fullNames = false);
// Events named after the names, with ids 0x10000001, 0x10000002, ... in order.
std::vector<EventListEntry> NumberedEvents(const std::vector<std::string>& names);
// The id NumberedEvents gives the name at that index.
uint32_t NumberedEventId(size_t index);
