// The home-button menu's message table ("home.csv"): the labels of every message language.
#include <cstring>
#include <vector>

#include "sdk/hbm/hbm.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_DISC_SEEDS("data/system/HomeButton2/home.csv");

FUZZ_SEEDS(seeds) {
    seeds.AddText("rows.csv", "# comment\r\n0,Title,Close,Menu,Reset\n 1 ,  T ,C\n12,x,y\n2,,,,,extra,fields\n3");
}

FUZZ_TARGET(data, size) {
    // Exactly the file's bytes, no terminator: the table is read within its size.
    std::vector<char> table(data, data + size);
    for (int language = -1; language <= 9; ++language) {
        HBMDataInfo info{};
        info.messageTable = table.empty() ? nullptr : table.data();
        info.messageTableSize = static_cast<u32>(table.size());
        info.messageLanguage = language;
        HBMCreate(&info);
        for (int which = -1; which < HBM_BUTTONS; ++which) std::strlen(HBMHostLabel(which));
        HBMDelete();
    }
}
