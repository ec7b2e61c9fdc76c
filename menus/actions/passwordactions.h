// The password pages' actions: whether a chosen profile needs its password, creating one in two
// entries (the first kept in the host's user data under "FirstPassword" until the confirmation
// takes it), checking, changing and deleting it, the options page's buttons and the keypad's
// delete key.
//
// The password is four to seven characters, compared exactly; it stays in the saved profile as
// the save format holds it and protects the profile within the game only. No action writes it
// or a typed entry to any text; an entry field is emptied one character a write after a check,
// a change or a mismatch. The field of a saved profile is read at most PROFILE_PASSWORD_SIZE
// bytes, terminated or not. While the current profile is locked (ProfileLock) its password can
// be neither changed nor deleted.
#pragma once
#include "menu_engine/document/action.h"

namespace SorvoCorvane {

constexpr int PASSWORD_MIN_CHARS = 4;
constexpr int PASSWORD_MAX_CHARS = 7;
// A new or reset profile's password, checked like any other while the flag is clear.
constexpr const char* DEFAULT_PASSWORD = "3520";

#define SORVO_PASSWORD_ACTION_(Class, Hook)                                  \
    class Class : public sorvo::Action {                                     \
        SORVO_OBJECT(Class, sorvo::Action)                                   \
    public:                                                                  \
        static sorvo::Action* CreateObject();                                \
        bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override; \
        Hook                                                                 \
    };
#define SORVO_ON_ENTER_ bool OnEnter() override;

// "Delete_confirm", "Check_password_page" (bools); "NextButton", "NextButton_password",
// "PasswordCheck_LoadButton", "PasswordCheck_DeleteButton" (elements). On entering both check
// buttons hidden. The delete confirmation offers the next button by the password flag, the check
// page its delete button for welcome option 5, else its load button; neither flag pushes
// "LOAD_WITH_PASSWORD" for a profile with a password, else "WORKOUT_MENU" (on top level, hiding
// the pages below, with "Top_Level" set).
SORVO_PASSWORD_ACTION_(ActionIsPasswordNeeded, SORVO_ON_ENTER_)
// "Create_Password", "Skip_Password" (bools): the flag set, or cleared.
SORVO_PASSWORD_ACTION_(ActionCreateOrSkipPassword, )
// "Source" (entry), "Confirm" (bool), "OnErrorLenght", "OnMismatch" (pages). A first entry
// outside four to seven characters is refused with "OnErrorLenght" (true; false without the
// page); the confirmation stores the first entry when equal (or without "OnMismatch"), else
// keeps the first entry, clears the flag and the field and shows "OnMismatch" (true).
SORVO_PASSWORD_ACTION_(ActionPasswordToProfile, )
// "Source", "OnMismatch": the entry against the password, the field emptied; a mismatch or no
// field shows "OnMismatch" (true); a match unlocks the profile.
SORVO_PASSWORD_ACTION_(ActionPasswordCheck, )
// "Source": the entry becomes the password, the flag set, the field emptied; refused (true,
// nothing changed) without a field, outside four to seven characters or while locked.
SORVO_PASSWORD_ACTION_(ActionPasswordChange, )
// The default password, the flag cleared; refused (true) while locked.
SORVO_PASSWORD_ACTION_(ActionPasswordDelete, )
// "Button_Create", "Button_Change", "Button_Delete", "NewPass_Info", "ChangePass_Info": on
// entering both infos hidden; then the change and delete buttons and the change info for a
// profile with a password, else the create button and the new info.
SORVO_PASSWORD_ACTION_(ActionPasswordOptions, SORVO_ON_ENTER_)
// "Delete_key" (button), "source" (entry): disabled on entering; enabled while the entry holds
// a character.
SORVO_PASSWORD_ACTION_(ActionDeleteKey, SORVO_ON_ENTER_)
#undef SORVO_ON_ENTER_
#undef SORVO_PASSWORD_ACTION_

// Gives the eight rows of the game's action table their factories (at start-up).
void InstallPasswordActions();

}  // namespace SorvoCorvane
