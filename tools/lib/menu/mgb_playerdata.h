// The demo disc's player-data, weight-goal, workout-length and option pages, in the package
// "NewClient" (each page behind the generic object of its name; texts in the font family "title"
// of "Common"). Every list is a one-item spinner between the arrow buttons "<LIST>Prev" and
// "<LIST>Next", filled and read from the profile as its page is entered.
//
//   P_PLAYER_DATA    "MetricalSystem" ("Metric", "Imperial"; its arrows fill the height list
//                    anew in the units chosen, the height kept), "Gender" ("Female", "Male"),
//                    "Height" (140 to 210 cm), "BirthdayYear" (90 years back to this year),
//                    "BirthdayMonth", "BirthdayDay"; "OK" writes them and goes on to
//   P_BODY_WEIGHT    "Weight_list" (40 to 150 kg); "OK" writes the body weight and goes on to the
//                    activity and equipment pages of mgb_activity.h, whose last one saves the
//                    profile and opens the body scan (mgb_bodyscan.h) and the body-part page
//                    (mgb_bodypart.h), after which the road goes to the workout menu of "Profile",
//                    and for a player whose long-term goal is the weight goal on to
//                    P_WEIGHT_GOAL_1ST_TIME (WeightLinks).
//   P_WEIGHT_GOAL_1ST_TIME, P_WEIGHT_GOAL_PROFILE, P_WEIGHT_GOAL_CALENDAR
//                    the goal list "Weight_list" up to the body weight, the goal's text
//                    "Kilos_txt" and "Info_Button" (shown on the calendar's copy for the weight
//                    goal only); "OK" writes and saves the goal and closes the page.
//   P_WORKOUT_LENGTH "Length_Listbox": 15, 30, 45, 60 minutes; "OK" writes today's length and
//                    opens today's focus (top-level) in place of itself and the workout menu
//                    (opened by the workout menu's "BWorkout").
//   P_OPTIONS        (the workout menu's "BOptions") "BSound" to P_SOUND_OPTIONS ("MusicTarget",
//                    "VoiceTarget", "EffectsTarget" of eleven steps; "BSave" saves them with the
//                    profile), "BPlayerData" to P_OPTIONS_PLAYER_DATA, "BPassword" to the password
//                    options of "Profile", "Back".
//   P_OPTIONS_PLAYER_DATA, P_OPTIONS_BODY_WEIGHT
//                    the player data (its gender seeding no default weight: "From_Profile")
//                    and body weight again, leading on to the activity and
//                    equipment pages of the options (mgb_activity.h), which show the saved answers
//                    and end back on P_OPTIONS with the profile saved.
// Each page that leads on replaces itself with the next, top-level: a page shows alone.
#pragma once
#include <string>

namespace menuwriter {

class PackageWriter;

// The string table the pages' list texts come from (the package's own).
constexpr const char* kPlayerDataTable = "NewClient";

void BuildPlayerData(PackageWriter& writer);

}  // namespace menuwriter
