// Input bindings (input.ini): keys, mouse and controller buttons onto remote buttons.
#include "sdk/wpad/wpad_host.h"
#include "tests/fuzz/fuzz_target.h"

// Runs the bindings parser on the input as text, seeded with the built-in defaults and a small
// file covering keyboard, mouse and controller; the parsed result, error and warnings are
// discarded.
FUZZ_SEEDS(seeds) {
    seeds.AddText("defaults.ini", WPADHostDefaultBindingsText());
    seeds.AddText("custom.ini", "[keyboard]\na = Return, Space\nunplug = F5\n[mouse]\nb = right\n"
                                "[controller]\nhome = guide\nz = lefttrigger\n");
}

FUZZ_TARGET(data, size) {
    WPADBindings bindings;
    std::string error;
    std::vector<std::string> warnings;
    WPADHostParseBindings(FuzzText(data, size), "fuzz.ini", bindings, error, warnings);
}
