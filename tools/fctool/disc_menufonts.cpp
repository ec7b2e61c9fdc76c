// Demo disc content: the menu fonts that menu packages name ("Sans16" ... "SansBold32"), each a
// ".mft" file with its TGA pages in "data/menus/fonts".
#include "tools/lib/demo_disc.h"
#include "tools/lib/mft_writer.h"

static bool WriteMenuFonts(DemoDisc& disc, std::string& error) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    if (!mftwriter::BuildDemoMenuFonts("data/menus/fonts", files, error)) return false;
    for (auto& f : files) disc.Add("", f.first, std::move(f.second));
    return true;
}

DEMO_DISC_WRITER(menu_fonts, "menu fonts", 10, WriteMenuFonts);
