// Demo disc content: the home-button menu's folder (labels, prohibited icon, placeholders).
#include "tools/lib/demo_disc.h"
#include "tools/lib/home_files.h"

namespace disc_home {

namespace {

bool WriteHomeFiles(DemoDisc& disc, std::string& error) {
    std::vector<HomeFile> files;
    if (!HomeFiles(files, error)) return false;
    for (HomeFile& f : files) disc.Add("", std::string(HOME_FOLDER) + "/" + f.name, std::move(f.bytes));
    return true;
}

}  // namespace

DEMO_DISC_WRITER(home_menu, "home-button menu files", 0, WriteHomeFiles);

}  // namespace disc_home
