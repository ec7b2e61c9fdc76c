// The demo disc's activity and equipment pages, in the package "NewClient" (each behind the
// generic object of its name; texts in the font family "title" of "Common"), on the new player's
// road after the body weight:
//
//   P_ACTIVITY   "Sedentary_button", "Moderate_Button", "Active_Button": one radio group, none
//                chosen on entering; "Next_Button" (disabled until a level is chosen) goes on to
//   P_EQUIPMENT  "BHeartMonitor", "BStabilityBall", "BHandWeights", "BStep": check boxes, each
//                toggling what the player owns (nothing owned on entering); "Next_Button" saves
//                the profile and opens the body scan of mgb_bodyscan.h.
#pragma once

namespace menuwriter {

class PackageWriter;

// The pages, their looks and their generic objects (BuildPlayerData's string and generic tables
// come first).
void BuildActivity(PackageWriter& writer);

}  // namespace menuwriter
