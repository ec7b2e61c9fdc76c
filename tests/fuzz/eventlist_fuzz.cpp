// Sound event lists (".bdel"): event names, ids and their dependencies, then name lookups.
#include <string>
#include <vector>

#include "sound/game/sndsys.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/event_list_writer.h"

FUZZ_DISC_SEEDS("data/sound/*.bdel");

FUZZ_SEEDS(seeds) {
    std::vector<EventListEntry> events = NumberedEvents({"DemoSong", "Stop_DemoSong", "Beep"});
    events[0].dependencies = {0x20000001, 0x20000002};
    std::vector<uint8_t> bytes;
    std::string error;
    if (BuildEventList(events, bytes, error)) seeds.Add("events.bdel", bytes);
}

FUZZ_TARGET(data, size) {
    FuzzDiscFile("data/sound/fuzz.bdel", data, size);
    CSndSys::Init(1, "data/sound/fuzz.bdel");
    CSndSys::GetEventID("Stop_DemoSong");
    CSndSys::GetEventID("");
    CSndSys::Finish();
}
