// Demo disc content: the start-up configuration, with the first application state the disc
// starts with (`fctool demo-disc OUT --start intro|menus|workout`).
#include <cstring>

#include "tools/lib/demo_disc.h"

namespace disc_startup {

namespace {

const struct {
    const char* start;
    const char* what;
    const char* state;
} kStarts[] = {
    {"workout", "a workout", "APP_STATE_GAMELOADSCR_INIT"},
    {"menus", "the menus", "APP_STATE_MENULOADSCR_INIT0"},
    {"intro", "the intro", "APP_STATE_INTROINIT"},
};

bool WriteStartup(DemoDisc& disc, std::string& error) {
    for (const auto& s : kStarts) {
        if (disc.Start() != s.start) continue;
        disc.AddText("", "QVZ2.ini",
                     std::string("# Start-up configuration of the demo disc: the game starts with ") + s.what +
                         ".\n[General]\nInitialState = " + s.state + "\n");
        return true;
    }
    error = "no start called " + disc.Start() + " (intro, menus or workout)";
    return false;
}

}  // namespace

DEMO_DISC_WRITER(startup, "start-up configuration", 0, WriteStartup);

}  // namespace disc_startup
