// Demo disc content: what the menu hosts load, in the front end's archive
// "$LANG$/data/menus/menus.pak" and the workout's "$LANG$/data/menus/ingame.pak": the background
// the pages are baked over ("data/menus/textures/bkg_menu", a blue gradient with a lighter band
// where the page sits) and, in the front end's archive, the packages of its base path
// "data/menus/common/": "Common.mgb" with the start page and the empty "Profile.mgb",
// "NewClient.mgb" and "Credits.mgb". Their texts use the fonts of "data/menus/fonts".
#include <string>
#include <vector>

#include "tools/lib/demo_disc.h"
#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/texture_writer.h"

namespace {

const char kFrontEndArchive[] = "$LANG$/data/menus/menus.pak";
const char kWorkoutArchive[] = "$LANG$/data/menus/ingame.pak";
const char kPackageFolder[] = "data/menus/common/";

constexpr int kBackgroundWidth = 128, kBackgroundHeight = 128;

// Dark blue at the top to a lighter blue at the bottom; the middle three quarters of the width
// (the 4:3 page on the 16:9 screen) a little lighter.
Picture Background() {
    Picture picture;
    picture.Resize(kBackgroundWidth, kBackgroundHeight);
    for (int y = 0; y < kBackgroundHeight; ++y)
        for (int x = 0; x < kBackgroundWidth; ++x) {
            const bool page = x >= kBackgroundWidth / 8 && x < kBackgroundWidth * 7 / 8;
            uint8_t* p = picture.At(x, y);
            p[0] = static_cast<uint8_t>(16 + y / 4 + (page ? 16 : 0));
            p[1] = static_cast<uint8_t>(40 + y / 2 + (page ? 16 : 0));
            p[2] = static_cast<uint8_t>(96 + y * 2 / 3 + (page ? 16 : 0));
            p[3] = 255;
        }
    return picture;
}

bool AddPackage(DemoDisc& disc, menuwriter::PackageWriter& writer, const std::string& name, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!writer.Write(bytes, error)) {
        error = name + ".mgb: " + error;
        return false;
    }
    disc.Add(kFrontEndArchive, kPackageFolder + name + ".mgb", std::move(bytes));
    return true;
}

bool WriteMenuHost(DemoDisc& disc, std::string& error) {
    std::vector<uint8_t> background;
    if (!BuildDmct(Background(), DmctOptions(), background, error)) return false;
    disc.Add(kFrontEndArchive, "data/menus/textures/bkg_menu.dmct", background);
    disc.Add(kWorkoutArchive, "data/menus/textures/bkg_menu.dmct", std::move(background));

    menuwriter::PackageWriter common("Common");
    menuwriter::BuildCommon(common);
    if (!AddPackage(disc, common, "Common", error)) return false;
    for (const char* name : menuwriter::kEmptyFrontEndPackages) {
        menuwriter::PackageWriter empty(name);
        if (!AddPackage(disc, empty, name, error)) return false;
    }
    return true;
}

}  // namespace

DEMO_DISC_WRITER(menu_host, "menu host pages", 12, WriteMenuHost);
