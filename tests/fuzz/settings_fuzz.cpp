// The host's console-settings file (--settings): language, television and sound settings.
#include "sdk/sc/sc.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_SEEDS(seeds) {
    seeds.AddText("settings.ini", "# console settings\nlanguage = french\naspect = 16:9\nprogressive = on\n"
                                  "eurgb60 = 0\ncomponent_cable = yes\ntv_format = pal\nsound = surround\n");
    seeds.AddText("numbers.ini", "language=3\n; comment\n  tv_format = eurgb60  \n");
}

FUZZ_TARGET(data, size) {
    // `SCHostGetSettings` gives access to the live settings, so this has to be a copy, taken
    // before the load changes them.
    const SCHostSettings saved = SCHostGetSettings();
    std::string error;
    SCHostLoadSettingsFile(FuzzHostFile("settings.ini", data, size), error);
    // Put back whether or not the load succeeded, so one input's settings don't reach the next.
    SCHostGetSettings() = saved;
}
