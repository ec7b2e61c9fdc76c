// The profile pages' actions: the saved profiles listed on four slot buttons, a slot chosen for
// loading or deleting and confirmed on a later page (the chosen name kept in the host's user data
// under "LoadProfileName" or "DeleteProfileName" until the confirmation takes it), a new profile
// named from an edit box, the name shown, and the current profile saved.
//
// A name is at most PROFILE_NAME_MAX_CHARS characters, what a save-data index entry holds; a
// longer text is cut there. A failed read, delete or write is reported and stops the event's
// later actions (the save flows have shown their messages); a failed read leaves the defaults
// current. A profile read with its password flag set stays locked (ProfileLock) until its
// password is checked; the list page drops the lock with the profile.
#pragma once
#include "menu_engine/document/action.h"

namespace SorvoCorvane {

constexpr int PROFILE_NAME_MAX_CHARS = 63;
constexpr int PROFILE_LIST_SLOTS = 4;

// Whether the current profile waits for its password: while it does, nothing saves it, changes
// its password or starts a workout with it.
class ProfileLock {
public:
    ProfileLock() = delete;
    static bool bIsLocked() { return ms_bLocked; }
    static void Set(bool bLocked) { ms_bLocked = bLocked; }

private:
    static bool ms_bLocked;
};

#define SORVO_PROFILE_ACTION_(Class)                                         \
    class Class : public sorvo::Action {                                     \
        SORVO_OBJECT(Class, sorvo::Action)                                   \
    public:                                                                  \
        static sorvo::Action* CreateObject();                                \
        bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override; \
    };

// "New", "Delete", "Slot0" to "Slot3" (elements): the current profile back to the defaults (a
// guest, unlocked); the saved names on the first slots, shown, the other slots hidden; "New"
// enabled below four profiles, "Delete" from one.
SORVO_PROFILE_ACTION_(ActionListProfiles)
// "Slot" (element): its label under "DeleteProfileName" / "LoadProfileName".
SORVO_PROFILE_ACTION_(ActionDeleteProfiles)
SORVO_PROFILE_ACTION_(ActionLoadProfiles)
// The remembered name taken and deleted / read into the current profile; none, nothing.
SORVO_PROFILE_ACTION_(ActionDeleteConfirm)
SORVO_PROFILE_ACTION_(ActionLoadConfirm)
// The current profile written; refused while it is locked.
SORVO_PROFILE_ACTION_(ActionSaveProfile)
// "Source" (edit box), "OnZeroLength", "OnDuplicateName" (pages): the text becomes the current
// profile's name, refused (true) when empty or equal to a saved name.
SORVO_PROFILE_ACTION_(ActionPlayerNameToProfile)
// "Target" (element): the current profile's name.
SORVO_PROFILE_ACTION_(ActionPlayerNameFromProfile)
#undef SORVO_PROFILE_ACTION_

// The profile of that name made current as the pages make it: read when saved (locked when it
// has a password), else the defaults under that name, saved at once. False (reported) for an
// empty or too long name, a saved profile that cannot be read (the defaults stay, a guest) or a
// new one that cannot be saved (it plays unsaved).
bool ChooseProfile(const char* szName);

// Gives the eight rows of the game's action table their factories (at start-up).
void InstallProfileActions();

}  // namespace SorvoCorvane
