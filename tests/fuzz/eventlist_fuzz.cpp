// Sound event lists (".bdel"): the records, then lookups of the listed names and ids and of names
// and ids taken from the input, and a 300-character name.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sound/game/sndbinevtlist.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/event_list_writer.h"

FUZZ_DISC_SEEDS("data/sound/*.bdel");

FUZZ_SEEDS(seeds) {
    std::vector<EventListEntry> events = NumberedEvents({"DemoSong", "Stop_DemoSong", "Beep"});
    events[0].dependencies = {0x20000001, 0x20000002};
    std::vector<uint8_t> bytes;
    std::string error;
    if (!BuildEventList(events, bytes, error)) return;
    seeds.Add("events.bdel", bytes);
    bytes.resize(bytes.size() - 6);
    seeds.Add("cut_short.bdel", bytes);
    events[1].name = std::string(36, 'N');
    if (BuildEventList(events, bytes, error, true)) seeds.Add("full_name.bdel", bytes);
}

FUZZ_TARGET(data, size) {
    CSndBinEvtList list;
    list.InitFromMemory(data, static_cast<int>(size), "fuzz.bdel");
    for (int i = 0; i < list.iGetNbRecords(); ++i) {
        const TZorvEventProps* record = list.poGetRecord(i);
        list.iGetAtomicID(record->m_acName);
        list.poGetProps(record->m_uiID);
        for (unsigned int d = 0; d < record->m_uiNbDependencies; ++d) list.poGetProps(record->m_puiDependencies[d]);
    }
    // The input's bytes as names (split at NULs) and as ids, a few hundred of each at most.
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0, n = 0; at < text.size() && n < 256; ++n) {
        const size_t end = std::min(text.find('\0', at), text.size());
        list.iGetAtomicID(text.substr(at, end - at).c_str());
        at = end + 1;
    }
    for (size_t at = 0; at + 4 <= size && at < 1024; at += 4) {
        unsigned int id;
        std::memcpy(&id, data + at, 4);
        list.poGetProps(id);
        list.poGetProps(-static_cast<long>(id));
    }
    list.iGetAtomicID(std::string(300, 'x').c_str());
}
