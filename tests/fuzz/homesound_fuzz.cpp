// The home-button menu's sound archive ("HomeButtonSe.arc"): the effects' archive read, checked
// and copied into the menu's sound memory.
#include <string>
#include <vector>

#include "sdk/hbm/hbm.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/home_files.h"

FUZZ_DISC_SEEDS("data/system/HomeButton2/HomeButtonSe.arc");

FUZZ_SEEDS(seeds) {
    std::vector<uint8_t> archive;
    std::string error;
    if (HomeSoundArchive(archive, error)) {
        seeds.Add("effects.arc", archive);
        archive.resize(archive.size() / 2);
        seeds.Add("cut.arc", archive);
    }
}

FUZZ_TARGET(data, size) {
    // Exactly the file's bytes: the archive is read within its size.
    std::vector<u8> bytes(data, data + size);
    HBMSoundArchive archive;
    char error[128];
    if (HBMHostReadSoundArchive(bytes.empty() ? nullptr : bytes.data(), static_cast<u32>(bytes.size()), archive, error,
                                sizeof error)) {
        for (int id = 0; id < HBM_SOUND_COUNT; ++id)
            if (archive.headerOffset[id] + 64ull + archive.dataBytes[id] > bytes.size()) __builtin_trap();
    }
    HBMDataInfo info{};
    info.soundArchiveSize = static_cast<u32>(bytes.size());
    HBMCreate(&info);
    static std::vector<u8> memory(100096);
    if (!bytes.empty()) HBMCreateSound(bytes.data(), memory.data(), static_cast<u32>(memory.size()));
    HBMDeleteSound();
    HBMDelete();
}
