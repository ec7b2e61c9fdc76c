// The demo disc's activity and equipment pages, in the package "NewClient" (each behind the
// generic object of its name; texts in the font family "title" of "Common"), on the new player's
// road after the body weight:
//
//   P_ACTIVITY   "Sedentary_button", "Moderate_Button", "Active_Button": one radio group, none
//                chosen on entering; "Next_Button" (disabled until a level is chosen) goes on to
//   P_EQUIPMENT  "BHeartMonitor", "BStabilityBall", "BHandWeights", "BStep": check boxes, each
//                toggling what the player owns (nothing owned on entering); "Next_Button" saves
//                the profile and opens the body scan of mgb_bodyscan.h.
//
// P_OPTIONS_ACTIVITY and P_OPTIONS_EQUIPMENT are the same pages on the options' road (after
// P_OPTIONS_BODY_WEIGHT of mgb_playerdata.h): they open showing the profile's level and
// equipment ("From_Profile"), and the equipment's "Next_Button" saves the profile and closes the
// page, back to the options.
#pragma once

namespace menuwriter {

class PackageWriter;

// The pages, their looks and their generic objects (BuildPlayerData's string and generic tables
// come first).
void BuildActivity(PackageWriter& writer);

}  // namespace menuwriter
