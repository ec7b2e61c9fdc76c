// Demo disc content: the start-up configuration.
#include "tools/lib/demo_disc.h"

static bool WriteStartup(DemoDisc& disc, std::string&) {
    disc.AddText("", "QVZ2.ini",
                 "# Start-up configuration of the demo disc: the game starts with a workout.\n"
                 "[General]\n"
                 "InitialState = APP_STATE_GAMELOADSCR_INIT\n");
    return true;
}

DEMO_DISC_WRITER(startup, "start-up configuration", 0, WriteStartup);
