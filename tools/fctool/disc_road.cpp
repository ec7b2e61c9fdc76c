// Demo disc content: the player's road, two scripts loose on the disc that the game itself never
// reads. "road.input" (fitcoach --input-script) skips the intro's screens with A and then clicks
// through the menus as a new player: the name "ANN", no password, the player data and body
// weight as they are, a moderate activity, a step, the body scan and the body-part page, the
// physical challenge the workout menu offers first; after the challenge's result pages, the
// workout, its length and today's focus. "road.tracker" (fitcoach --tracker-script) plays a
// player who does well in both workouts, answers the feel questions and ends the second workout
// from its options page five minutes in, past a quarter of its fifteen planned minutes.
#include <string>

#include "tools/lib/demo_disc.h"

namespace disc_road {

namespace {

// The intro's strap screen takes A from 1.5 s on; each movie after it from its start.
const unsigned kIntroPresses[] = {120, 260, 400};

struct Click {
    const char* page;
    const char* element;
    float after;  // seconds the page waits with the pointer on the element
};

// A page line per click, in order. The scanned body's page and today's focus need a pick on the
// model (the middle of its frame), then a programme, then "Next_button".
const Click kClicks[] = {
    {"STARTPAGE", "BNewPlayer", 1.0f},
    {"P_NAME", "KeyA", 1.0f},
    {"P_NAME", "KeyN", 0.5f},
    {"P_NAME", "KeyN", 0.5f},
    {"P_NAME", "OK", 0.5f},
    {"P_PASSWORD_CHOICE", "BSkipPassword", 1.0f},
    {"P_PLAYER_DATA", "OK", 1.0f},
    {"P_BODY_WEIGHT", "OK", 1.0f},
    {"P_ACTIVITY", "Moderate_Button", 1.0f},
    {"P_ACTIVITY", "Next_Button", 0.5f},
    {"P_EQUIPMENT", "BStep", 1.0f},
    {"P_EQUIPMENT", "Next_Button", 0.5f},
    {"P_VSCREEN_PRESENTATION", "Next", 1.0f},
    {"P_SCAN_POSITION", "Skip_button", 1.0f},
    {"SSPRESENTATION", "Target", 1.0f},
    {"SSPRESENTATION", "Button0", 0.5f},
    {"SSPRESENTATION", "Next_button", 0.5f},
    {"WORKOUT_MENU", "BPhysical", 1.0f},
    // Back in the menus after the challenge: its result counted, then the workout, fifteen
    // minutes, today's focus.
    {"NEWCLIENT_PHCH_RESULTS", "BContinue", 2.0f},
    {"WORKOUT_MENU", "BWorkout", 1.0f},
    {"P_WORKOUT_LENGTH", "OK", 1.0f},
    {"P_TODAY_FOCUS", "Target", 1.0f},
    {"P_TODAY_FOCUS", "Button0", 0.5f},
    {"P_TODAY_FOCUS", "Next_button", 0.5f},
};

std::string RoadInput() {
    std::string text =
        "# The new player's road (fitcoach --input-script), written by fctool demo-disc.\n"
        "# The intro's screens, each skipped with A:\n";
    for (unsigned retrace : kIntroPresses) text += "at " + std::to_string(retrace) + " remote 0 press a\n";
    text += "# The menus, a click a line: each waits for its page.\n";
    for (const Click& c : kClicks) {
        char after[16];
        std::snprintf(after, sizeof after, "%g", c.after);
        text += std::string("on page ") + c.page + " click " + c.element + " after " + after + "\n";
    }
    return text;
}

// Seconds of workout (the tracker's time, which runs while the player is watched) at which the
// player opens the options page: past the physical challenge's 250, so that only the second
// workout sees it, and five minutes into that one, past a quarter of its fifteen.
constexpr int kOptionsPress = 300;

std::string RoadTracker() {
    return "# The player of the road's workouts (fitcoach --tracker-script), written by fctool demo-disc.\n"
           "# Well in view and close to the coach throughout.\n"
           "at 0 tracker performance=0.95 state=0 area=1\n"
           "# The second workout's feel questions, at its start (and at its end, were it to run that far).\n"
           "answer feel 2 after 1.5\n"
           "answer feel 2 after 1.5\n"
           "# Five minutes into the second workout, its options page: end the workout.\n"
           "at " +
           std::to_string(kOptionsPress) +
           " press ToggleMenuInGame\n"
           "answer option 5 after 1.5\n";
}

bool WriteRoad(DemoDisc& disc, std::string&) {
    disc.AddText("", "road.input", RoadInput());
    disc.AddText("", "road.tracker", RoadTracker());
    return true;
}

}  // namespace

DEMO_DISC_WRITER(road, "the player's road: input and tracker scripts", 99, WriteRoad);

}  // namespace disc_road
