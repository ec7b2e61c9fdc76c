// Event-name tables (".ET7"): each input is searched for the maps the seeds name and for one that
// no table names; a found list must lie within the input.
#include <cstdlib>

#include "sound/engine/data/sndeventnames.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/sound_banks.h"

namespace sb = sound_banks;

FUZZ_SEEDS(seeds) {
    seeds.Add("two.et7", sb::EventTable({{"Gym", {{1, 1001}, {2, 1002}}}, {"Park", {{3, 1003}}}}));
    seeds.Add("empty.et7", sb::EventTable({{"Empty", {}}}));
    seeds.Add("none.et7", sb::EventTable({}));
}

FUZZ_TARGET(data, size) {
    // The directory as the reader takes it: its size from its first word, when the file holds it.
    const uint32_t directory = size >= 4 ? uint32_t{data[0]} << 24 | data[1] << 16 | data[2] << 8 | data[3] : 0;
    if (directory > size) return;
    for (const char* map : {"Gym", "park", "Empty", "Pool"}) {
        uint32_t offset = 0, count = 0;
        if (SND_fn_eFindEventTableMap(data, directory, static_cast<uint32_t>(size), map, offset,
                                      count) == SND_E_ETABLE_FOUND &&
            (offset > size || uint64_t{count} * 8 > size - offset))
            std::abort();
    }
}
