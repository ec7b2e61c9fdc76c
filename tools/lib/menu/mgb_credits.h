// The demo disc's "Credits" package: activities done outside the game and the special challenges.
//
// "P_OUTDOOR" chooses the activity in "CreditType_Listbox" (four kinds, texts of the package's
// string table "Credits") and its length in "CreditLength_Listbox" (1 to 8 quarter hours), each
// stepped by "<" and ">"; "BSave" credits it ("WorkoutCredit" with "Save", then "SaveProfile") and
// goes back to "WORKOUT_MENU", like "Back" without saving. "P_SPECIAL_CHALLENGE" offers five
// challenges, each button storing its "Special_Challenge" (1 to 5) before "GameState" 0 starts the
// workout; "Back" returns to "WORKOUT_MENU". Both pages are generic objects of the package.
#pragma once

namespace menuwriter {

class PackageWriter;

void BuildCredits(PackageWriter& writer);

}  // namespace menuwriter
