// Demo disc content: the save messages, one word file per message language, loose on the disc.
#include "tools/lib/demo_disc.h"
#include "tools/lib/save_messages.h"

static bool WriteSaveMessages(DemoDisc& disc, std::string&) {
    for (int language = 0; language <= 8; ++language)
        disc.AddText("", SaveMessageFilePath(language), SaveMessageFileText(language));
    return true;
}

DEMO_DISC_WRITER(save_messages, "save messages", 0, WriteSaveMessages);
