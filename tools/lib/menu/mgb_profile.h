// The demo disc's profile packages, drawn with the looks, font and keys of "Common" (loaded
// before them).
//
// Every page lies on an opaque backdrop; pages pushed by the pages' own buttons are top
// level, so that the pages below take no pointer.
//
// "Profile": the list pages "P_PROFILE_LIST" (loading) and "P_PROFILE_LIST_DELETE" (deleting),
// each with the names "Slot0" to "Slot3" on the buttons "Slot0Button" to "Slot3Button" (enabled
// while a name is there) and "Back"; "P_LOAD_CONFIRM" ("OK" reads the profile, then its
// password check "LOAD_WITH_PASSWORD" or "WORKOUT_MENU"; "Back") and "P_DELETE_CONFIRM" ("OK",
// or "OKPassword" through the check page, for a profile with a password; "Back"); the keypad
// pages "LOAD_WITH_PASSWORD" ("BLoad" or "BDelete" by the start page's choice),
// "P_PASSWORD_NEW", "P_PASSWORD_CONFIRM" (a match saved, then the player data of "NewClient"),
// their copies for the options "P_OPTIONS_PASSWORD_NEW", "P_OPTIONS_PASSWORD_CONFIRM" (a match
// saved, then back to the options) and "P_PASSWORD_CHANGE"; the notices
// "P_PASSWORD_SHORT" and "P_PASSWORD_MISMATCH"; "P_PASSWORD_OPTIONS" (create, change or delete
// the password); "WORKOUT_MENU" (the player's name; "BWorkout" to the workout's length, or
// "BPhysical" starting the physical challenge while one is due; "BExtraWorkout" to the length,
// enabled while no challenge is due; "BProgress" leaving it for the progress and calendar pages
// of mgb_calendar.h, written here too; "BOptions" to the options of "NewClient"; "BBack" to the
// start page of "Common"; each button sets the main-menu option first, 1 for the workout and the challenge).
//
// "NewClient": "P_NAME" (the keyboard, sixty-three characters at most; "OK" names the profile),
// the notices "P_NAME_EMPTY" and "P_NAME_TAKEN", "P_PASSWORD_CHOICE" ("BCreatePassword" to the
// keypad, "BSkipPassword" on to "P_PLAYER_DATA"); the player-data, weight, workout-length and
// option pages of mgb_playerdata.h and the activity and equipment pages of mgb_activity.h (the
// equipment's "Next_Button" saves the profile and opens the body scan of mgb_bodyscan.h, which
// leads on to the body-part page of mgb_bodypart.h and "WORKOUT_MENU"); the new player's calendar
// pages of mgb_calendar.h.
//
// Every keypad field is an edit box showing "*" for each character, emptied on entering its page;
// its "Delete" key is enabled only while the field holds a character. Notices close with "OK".
#pragma once

namespace menuwriter {

class PackageWriter;

void BuildProfile(PackageWriter& writer);
void BuildNewClient(PackageWriter& writer);

}  // namespace menuwriter
