// The demo disc's physical-challenge pages.
//
// "Profile" gains "P_EVOLUTION" (opened by the progress page's "BEvolution"; "Back" returns to the
// progress page) and "PROFILE_PHCH_RESULTS", the page the menus open after a challenge of a player
// who has taken one before: both show the evolution columns, five positions of a grade circle
// ("Element_level_N" with the grade "Element_txt_N" over it), a chart point ("Element_point_N")
// and the date ("Element_txt_DayN", "Element_txt_MonthN", "Element_txt_YearN"), filled on entry.
// The results page's "BContinue" counts the challenge ("AddPhysicalChallenge"), saves the profile
// and leads on to "PROFILE_PHCH_LATEST", the latest result with its grade, its date and the coach's
// comment, whose "BContinue" leads on to "WORKOUT_MENU". "NewClient" gains "NEWCLIENT_PHCH_RESULTS",
// opened after a new player's first challenge: the result, its date and the coach's comment on
// entry; its "BContinue" counts the challenge, saves the profile and leads on to "WORKOUT_MENU".
// Each lead replaces the page shown.
#pragma once

namespace menuwriter {

class PackageWriter;
struct Area;

// The evolution and challenge pages of "Profile", their generic objects, and "BEvolution" on the
// progress page.
void AddEvolutionPages(PackageWriter& writer, Area& progress);
// The new player's challenge page of "NewClient" and its generic object.
void AddNewClientChallengePage(PackageWriter& writer);

}  // namespace menuwriter
