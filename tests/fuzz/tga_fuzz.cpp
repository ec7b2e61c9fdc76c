// TGA pictures: the header, the colour map and the pixels decoded in place.
#include <string>
#include <vector>

#include "foundation/mfile.h"
#include "render/texture/image.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/texture_writer.h"

FUZZ_DISC_SEEDS("data/others/*/*.tga");

FUZZ_SEEDS(seeds) {
    Picture p;
    MakePattern("disc", 8, 6, p);
    const struct {
        int type, depth, origin;
    } kinds[] = {{1, 8, 2}, {2, 16, 0}, {2, 24, 1}, {2, 32, 3}, {3, 8, 2}};
    for (const auto& k : kinds) {
        TgaOptions o;
        o.type = k.type;
        o.depth = k.depth;
        o.origin = k.origin;
        o.idLength = 3;
        std::vector<uint8_t> bytes;
        std::string error;
        if (BuildTga(p, o, bytes, error))
            seeds.Add("type" + std::to_string(k.type) + "_" + std::to_string(k.depth) + ".tga", bytes);
    }
}

FUZZ_TARGET(data, size) {
    // Decoding converts the file in place: a copy of its own, read twice as the game may.
    std::vector<unsigned char> bytes(data, data + size);
    CMFile file;
    file.iOpen(bytes.data(), static_cast<int>(bytes.size()));
    for (int i = 0; i < 2; ++i) {
        IMG_Targa image;
        file.Seek(0, 0);
        if (!image.bLoad(&file)) break;
    }
    file.Close();
}
