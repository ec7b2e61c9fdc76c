// Input scripts (--input-script): the text into remote and console events.
#include "sdk/wpad/wpad_host.h"
#include "tests/fuzz/fuzz_target.h"

// Runs the script parser on the input as text and discards its events and error, so a rejected
// script counts as a pass.
FUZZ_SEEDS(seeds) {
    seeds.AddText("script.txt",
                  "# a player\nat 0 remote 0 connect stick\nat 10 remote 0 press a for 3\n"
                  "at 12 remote 1 pointer -0.5 0.25\nat 13 remote 1 pointer off\nat 20 remote 0 nosamples 4\n"
                  "at 30 remote 0 error -3\nat 40 console reset for 2\nat 50 console power\n");
    // Covers lines triggered by a page, with the delay given, zero and left out, mixed with a
    // timed line.
    seeds.AddText("pages.txt",
                  "on page STARTPAGE click BStart\non page FQ_INIT_WO click BFeel2 after 0.5 # the feel\n"
                  "at 5 remote 0 pointer 0 0\non page RESULTS_PERFORMANCE click BContinue after 0\n");
}

FUZZ_TARGET(data, size) {
    std::vector<WPADScriptEvent> events;
    std::string error;
    WPADHostParseScript(FuzzText(data, size), "fuzz.txt", events, error);
}
