// Demo disc content: the raster fonts the game names (the default debug font and the two game
// fonts), each as ".dmct" and ".tga" with its widths file, in the archive opened at start-up.
#include "tools/lib/demo_disc.h"
#include "tools/lib/font_writer.h"

static bool WriteFonts(DemoDisc& disc, std::string& error) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    if (!BuildGameFontFiles(files, error)) return false;
    for (auto& f : files) disc.Add("data/pak0.pak", f.first, std::move(f.second));
    return true;
}

DEMO_DISC_WRITER(fonts, "raster fonts", 10, WriteFonts);
