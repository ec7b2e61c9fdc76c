// Demo disc content: the home-button menu's files in "data/Wii/HomeButton2". The save messages
// read the start of its configuration after each screen.
#include "tools/lib/demo_disc.h"

static bool WriteHomeButtonFiles(DemoDisc& disc, std::string&) {
    disc.AddText("", "data/Wii/HomeButton2/config.txt",
                 "# Home-button menu configuration of the demo disc.\r\n"
                 "[HomeButton]\r\n"
                 "Version = 1\r\n");
    return true;
}

DEMO_DISC_WRITER(home_button, "home-button menu files", 0, WriteHomeButtonFiles);
