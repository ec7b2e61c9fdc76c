// Maps files ("MAPS.SM7"): each input's header is checked against its size; an accepted table
// must lie within the input, and every descriptor's name is read.
#include <cstdlib>
#include <cstring>

#include "sound/engine/data/sndmaps.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/sound_banks.h"

namespace sb = sound_banks;

FUZZ_SEEDS(seeds) {
    seeds.Add("maps.sm7", sb::MapsFile({{"Fix", true}, {"Gym"}, {"Park"}}));
    seeds.Add("empty.sm7", sb::MapsFile({}));
}

FUZZ_TARGET(data, size) {
    uint32_t offset = 0, count = 0;
    const char* error = nullptr;
    if (!SND_fn_bCheckMapsFile(data, static_cast<uint32_t>(size), static_cast<uint32_t>(size), offset, count, error))
        return;
    if (offset > size || uint64_t{count} * SND_C_MAP_DESC_SIZE > size - offset) std::abort();
    for (uint32_t i = 0; i < count; ++i) {
        _tdstMapDesc desc;
        std::memcpy(desc.aucBytes, data + offset + i * SND_C_MAP_DESC_SIZE, SND_C_MAP_DESC_SIZE);
        desc.aucBytes[SND_C_MAP_DESC_SIZE - 1] = 0;
        if (std::strlen(desc.szName()) > SND_C_MAP_DESC_SIZE - 17) std::abort();
    }
}
