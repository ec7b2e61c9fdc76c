// Demo disc content: the command bindings of the debugging commands and of the debug camera.
#include "tools/lib/demo_disc.h"

static bool WriteBindings(DemoDisc& disc, std::string&) {
    disc.AddText("data/pak0.pak", "data/others/debug/debugcmds.bnd",
                 "# Debugging commands on the first remote's buttons.\n"
                 "bind plus  ToggleMenuInGame\n"
                 "bind minus ToggleTutorial\n"
                 "bind 1     FinishLoadingScreen\n"
                 "bind 2     ToggleShowCursor\n");
    // A held button reads 1/255 and a pointer amount up to 1, so the buttons' factor of 255
    // gives them the full step; the pointer turns and tilts by how far it points off centre.
    disc.AddText("data/pak0.pak", "data/others/debug/cam.bnd",
                 "# The free-flying debug camera.\n"
                 "bind a     Hold\n"
                 "bind left  pitchleft  1.0\n"
                 "bind right pitchright 1.0\n"
                 "bind up    yawup      0.5\n"
                 "bind down  yawdown    0.5\n"
                 "bind dup   Forward    255\n"
                 "bind ddown Backward   255\n"
                 "bind dleft Left       255\n"
                 "bind dright Right     255\n"
                 "bind plus  Up         255\n"
                 "bind minus Down       255\n");
    return true;
}

DEMO_DISC_WRITER(bindings, "command bindings", 0, WriteBindings);
