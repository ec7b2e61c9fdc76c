// Tracker scripts: the text of a --tracker-script file into its timeline.
#include "tests/fuzz/fuzz_target.h"
#include "vision/tracker_script.h"

FUZZ_SEEDS(seeds) {
    seeds.AddText("script.txt",
                  "# a workout played\nat 0 tracker performance=0.9 state=1 area=0.5\n"
                  "at 12.5 tracker error=bodypart part=leftarm fixed=0\nat 20 press ToggleMenuInGame\n"
                  "answer feel 2 after 1.5\nanswer option 3\n");
}

FUZZ_TARGET(data, size) {
    TTrackerScript script;
    std::string error;
    bParseTrackerScript(FuzzText(data, size), "fuzz.txt", script, error);
}
