// ".dmct" textures: the header checked against the file, levels and palette found in it.
#include <string>
#include <vector>

#include "foundation/mfile.h"
#include "render/texture/manager/tex.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/texture_writer.h"

FUZZ_DISC_SEEDS("data/others/*/*.dmct");

FUZZ_SEEDS(seeds) {
    Picture p;
    MakePattern("checker", 16, 8, p);
    for (unsigned format : {1u, 3u, 6u, 9u, 16u, 18u}) {
        DmctOptions o;
        o.format = format;
        // Format 16 is built with a single level, the other formats with three.
        o.levels = format == 16 ? 1 : 3;
        std::vector<uint8_t> bytes;
        std::string error;
        if (BuildDmct(p, o, bytes, error)) seeds.Add("code" + std::to_string(format) + ".dmct", bytes);
    }
}

FUZZ_TARGET(data, size) {
    // The input is const, so the texture gets a writable copy to convert.
    std::vector<unsigned char> bytes(data, data + size);
    TEX_DmctLayout layout{};
    const char* reason = nullptr;
    // Must come before the load below, while the header is still as the input gave it; offsets are
    // asked only of an accepted layout.
    if (bReadDmctLayout(bytes.data(), bytes.size(), layout, reason))
        for (unsigned int i = 0; i < layout.usLevels; ++i) ulDmctLevelOffset(layout, i);
    // The texture converts the header in place.
    CMFile file;
    file.iOpen(bytes.data(), static_cast<int>(bytes.size()));
    CTex texture;
    // Asks one level more than reported: a count of 3 gives indices 0 to 3.
    if (texture.Load(&file))
        for (unsigned int i = 0; i <= texture.uiLevels(); ++i) texture.pucLevel(i);
    file.Close();
}
