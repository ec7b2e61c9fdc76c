/*
 * Moves saved profiles between the save data, the one current profile and the page's widgets. The
 * list action resets the current profile and puts the names on the slots. A slot action keeps its
 * label in the host's user data, and the matching confirm action takes it from there to read or
 * delete. Naming and saving are separate steps: the name goes into the current profile in memory,
 * and a later save writes it. ProfileLock follows the current profile through the reset and the
 * read, and an Execute that returns true stops the event's later actions.
 */
#include "menus/actions/profileactions.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "menu_engine/core/stringutil.h"
#include "menu_engine/core/variant.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/focusable.h"
#include "menus/actionregister.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "workout/profile.h"

namespace SorvoCorvane {

SORVO_DEFINE_TYPE(ActionListProfiles, sorvo::Action);
SORVO_DEFINE_TYPE(ActionDeleteProfiles, sorvo::Action);
SORVO_DEFINE_TYPE(ActionLoadProfiles, sorvo::Action);
SORVO_DEFINE_TYPE(ActionDeleteConfirm, sorvo::Action);
SORVO_DEFINE_TYPE(ActionLoadConfirm, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSaveProfile, sorvo::Action);
SORVO_DEFINE_TYPE(ActionPlayerNameToProfile, sorvo::Action);
SORVO_DEFINE_TYPE(ActionPlayerNameFromProfile, sorvo::Action);

// Starts unlocked. In this file only a reset clears it and only a successful read sets it from the
// profile's password flag.
bool ProfileLock::ms_bLocked = false;

namespace {

using H = KelvrinActionHelper;
using Text = sorvo::BasicString<unsigned short>;

// Two keys keep the choices apart, so a name remembered for loading can never be taken by the
// delete confirmation.
constexpr const char* DELETE_KEY = "DeleteProfileName";
constexpr const char* LOAD_KEY = "LoadProfileName";

// The 8-bit form of a text, cut to the longest name a profile keeps.
std::string NameOf(const Text& roText) {
    std::string oName;
    for (unsigned short us : roText) {
        // The limit is checked before each append, so a text of 70 characters gives its first 63
        // and an empty text gives an empty name.
        if (oName.size() == static_cast<size_t>(PROFILE_NAME_MAX_CHARS)) break;
        oName += sorvo::StringUtil::ToAnsi(us);
    }
    return oName;
}

// The current profile back to the defaults: a guest until it is named or read, unlocked.
void ResetToGuest(CProfile* poProfile) {
    poProfile->SetToDefaults();
    // Set after the defaults, so the guest mark holds whatever value they leave in the field.
    poProfile->m_bVisitor = 1;
    ProfileLock::Set(false);
}

// The whole array is zeroed first, so a short name leaves no tail of a longer one behind. At most
// the array's size less one is copied, which keeps a terminating zero in every case.
void SetName(CProfile* poProfile, const std::string& roName) {
    std::memset(poProfile->m_szName, 0, sizeof poProfile->m_szName);
    std::memcpy(poProfile->m_szName, roName.data(), roName.size() < sizeof poProfile->m_szName
                                                         ? roName.size()
                                                         : sizeof poProfile->m_szName - 1);
}

// The slot's label under the key.
void RememberSlot(const sorvo::UserData& roData, const char* szKey) {
    const sorvo::Element* poSlot = H::GetParamElement(roData, "Slot");
    // Without a slot element the name remembered earlier stays under the key.
    if (!poSlot) return;
    sorvo::Variant oValue;
    oValue.SetString(sorvo::BasicString<char>(NameOf(H::GetElementText(poSlot)).c_str()));
    H::SetUserData(szKey, oValue);
}

// The remembered name, taken out of the host's user data; false for none.
bool TakeName(const char* szKey, std::string& rName) {
    sorvo::Variant oValue;
    // Taking the name out makes the choice good for one confirmation: a second confirm finds
    // nothing and does nothing. On false the caller's string is untouched.
    if (!H::GetUserData(szKey, oValue, true) || oValue.GetType() != sorvo::Variant::TYPE_STRING) return false;
    rName = oValue.GetString().c_str();
    return true;
}

// Asks for the list of names anew at each call and compares them exactly, so names that differ
// only in case are different profiles.
bool bIsSaved(CProfile* poProfile, const std::string& roName) {
    std::vector<std::string> oNames;
    poProfile->iGetListOfProfiles(oNames);
    for (const std::string& roSaved : oNames)
        if (roSaved == roName) return true;
    return false;
}

// Reads the named profile into the current one; on failure the defaults stay, reported.
bool bRead(CProfile* poProfile, const std::string& roName) {
    if (!poProfile->bReadProfile(roName.c_str())) {
        // The reset also replaces whatever the failed read left in the profile and drops the lock.
        ResetToGuest(poProfile);
        ERR_Notice("The profile %s cannot be read: a guest's defaults stay", roName.c_str());
        return false;
    }
    // Both are set after the read: the guest mark is cleared whatever the read put there, and the
    // lock is that of the new profile, not of the one before.
    poProfile->m_bVisitor = 0;
    ProfileLock::Set(poProfile->m_bHasPassword != 0);
    return true;
}

// Does not look at the lock. Callers must have settled that first: the save action tests it, and
// ChooseProfile has cleared it by its reset.
bool bWrite(CProfile* poProfile) {
    if (poProfile->bWriteProfile()) return true;
    ERR_Notice("The profile %s is not saved", poProfile->m_szName);
    return false;
}

}  // namespace

bool ActionListProfiles::Execute(sorvo::ActionIOState*, bool&) {
    CProfile* poProfile = H::GetCurrentProfile();
    // The reset comes first, so opening the list discards changes of the current profile that were
    // not saved.
    ResetToGuest(poProfile);
    sorvo::Focusable* poNew = sorvo::cast<sorvo::Focusable>(H::GetParamElement(*this, "New"));
    sorvo::Focusable* poDelete = sorvo::cast<sorvo::Focusable>(H::GetParamElement(*this, "Delete"));
    std::vector<std::string> oNames;
    poProfile->iGetListOfProfiles(oNames);
    // With six saved names the count is 4: the first four are shown and "New" is disabled. With
    // none, every slot is hidden and "Delete" is disabled.
    const int iCount = static_cast<int>(oNames.size()) < PROFILE_LIST_SLOTS ? static_cast<int>(oNames.size())
                                                                            : PROFILE_LIST_SLOTS;
    for (int i = 0; i < PROFILE_LIST_SLOTS; ++i) {
        sorvo::Element* poSlot = H::GetParamElement(*this, ("Slot" + std::to_string(i)).c_str());
        // A page may lack a slot; the others still show the name of their own index.
        if (!poSlot) continue;
        if (i < iCount) H::SetElementText(poSlot, sorvo::StringUtil::ToUnicode(oNames[static_cast<size_t>(i)].c_str()));
        poSlot->SetVisible(i < iCount);
    }
    if (poNew) poNew->Enable(iCount < PROFILE_LIST_SLOTS);
    if (poDelete) poDelete->Enable(iCount > 0);
    return false;
}

bool ActionDeleteProfiles::Execute(sorvo::ActionIOState*, bool&) {
    RememberSlot(*this, DELETE_KEY);
    return false;
}

bool ActionLoadProfiles::Execute(sorvo::ActionIOState*, bool&) {
    RememberSlot(*this, LOAD_KEY);
    return false;
}

// Without a remembered name the event goes on. The name is gone from the user data even when the
// deletion fails, so another try needs the slot chosen again.
bool ActionDeleteConfirm::Execute(sorvo::ActionIOState*, bool&) {
    std::string oName;
    if (!TakeName(DELETE_KEY, oName)) return false;
    if (H::GetCurrentProfile()->bDeleteProfile(oName.c_str())) return false;
    ERR_Notice("The profile %s is not deleted", oName.c_str());
    return true;
}

bool ActionLoadConfirm::Execute(sorvo::ActionIOState*, bool&) {
    std::string oName;
    if (!TakeName(LOAD_KEY, oName)) return false;
    // Negated because bRead gives true for success, while true from Execute stops the event.
    return !bRead(H::GetCurrentProfile(), oName);
}

bool ActionSaveProfile::Execute(sorvo::ActionIOState*, bool&) {
    // Returns true so that later actions of the event do not run as if the profile had been saved.
    if (ProfileLock::bIsLocked()) return true;
    CProfile* poProfile = H::GetCurrentProfile();
    if (!bWrite(poProfile)) return true;
    scr_printf("Profile %s saved\n", poProfile->m_szName);
    return false;
}

bool ActionPlayerNameToProfile::Execute(sorvo::ActionIOState*, bool&) {
    const sorvo::Element* poSource = H::GetParamElement(*this, "Source");
    if (!poSource || !poSource->GetWidget()) return false;
    const Text oText = H::GetElementText(poSource);
    if (oText.empty()) {
        H::PushPage(H::GetParamPage(*this, "OnZeroLength"));
        return true;
    }
    CProfile* poProfile = H::GetCurrentProfile();
    // Cut before the comparison, so a long text that matches a saved name in its first 63
    // characters counts as a duplicate.
    const std::string oName = NameOf(oText);
    std::vector<std::string> oNames;
    poProfile->iGetListOfProfiles(oNames);
    bool bTaken = false;
    for (const std::string& roSaved : oNames) {
        if (roSaved != oName) continue;
        H::PushPage(H::GetParamPage(*this, "OnDuplicateName"));
        bTaken = true;
    }
    if (bTaken) return true;
    // Reached only when no saved name matched. It changes the profile in memory alone; nothing is
    // written here.
    SetName(poProfile, oName);
    poProfile->m_bVisitor = 0;  // a named profile is saved
    return false;
}

bool ActionPlayerNameFromProfile::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Element* poTarget = H::GetParamElement(*this, "Target");
    if (!poTarget) return false;
    const CProfile* poProfile = H::GetCurrentProfile();
    // The length is bounded by the array, so a name that fills it without a terminating zero is
    // not read past its end.
    const std::string oName(poProfile->m_szName, strnlen(poProfile->m_szName, sizeof poProfile->m_szName));
    H::SetElementText(poTarget, sorvo::StringUtil::ToUnicode(oName.c_str()));
    return false;
}

bool ChooseProfile(const char* szName) {
    CProfile* poProfile = H::GetCurrentProfile();
    // Resetting before the checks means that an empty or too long name leaves an unlocked guest,
    // not the profile that was current before.
    ResetToGuest(poProfile);
    if (!szName || !*szName) return false;
    const size_t uiLength = std::strlen(szName);
    // Unlike the edit box's text, a long name is refused and not cut: 63 characters pass, 64 do
    // not.
    if (uiLength > static_cast<size_t>(PROFILE_NAME_MAX_CHARS)) {
        ERR_Notice("A profile name has at most %d characters; this one has %zu: the guest plays", PROFILE_NAME_MAX_CHARS,
                   uiLength);
        return false;
    }
    if (bIsSaved(poProfile, szName)) {
        if (!bRead(poProfile, szName)) return false;
        scr_printf("Profile %s read from the save data\n", poProfile->m_szName);
        return true;
    }
    // The reset above left the defaults, so only the name and the guest mark have to change before
    // the write. If that write fails, both stay as set here.
    SetName(poProfile, szName);
    poProfile->m_bVisitor = 0;
    if (!bWrite(poProfile)) return false;
    scr_printf("New profile %s saved\n", poProfile->m_szName);
    return true;
}

#define SORVO_PROFILE_ACTION_FACTORY_(Class) \
    sorvo::Action* Class::CreateObject() { return new Class; }
// Each factory makes a new object at every call and keeps no pointer to it.
SORVO_PROFILE_ACTION_FACTORY_(ActionListProfiles)
SORVO_PROFILE_ACTION_FACTORY_(ActionDeleteProfiles)
SORVO_PROFILE_ACTION_FACTORY_(ActionLoadProfiles)
SORVO_PROFILE_ACTION_FACTORY_(ActionDeleteConfirm)
SORVO_PROFILE_ACTION_FACTORY_(ActionLoadConfirm)
SORVO_PROFILE_ACTION_FACTORY_(ActionSaveProfile)
SORVO_PROFILE_ACTION_FACTORY_(ActionPlayerNameToProfile)
SORVO_PROFILE_ACTION_FACTORY_(ActionPlayerNameFromProfile)
#undef SORVO_PROFILE_ACTION_FACTORY_

void InstallProfileActions() {
    // The row names are the class names without "Action". They are plain strings, so the compiler
    // does not notice a row paired with the wrong class.
    ActionRegister::SetFactory("ListProfiles", ActionListProfiles::CreateObject);
    ActionRegister::SetFactory("DeleteProfiles", ActionDeleteProfiles::CreateObject);
    ActionRegister::SetFactory("LoadProfiles", ActionLoadProfiles::CreateObject);
    ActionRegister::SetFactory("DeleteConfirm", ActionDeleteConfirm::CreateObject);
    ActionRegister::SetFactory("LoadConfirm", ActionLoadConfirm::CreateObject);
    ActionRegister::SetFactory("SaveProfile", ActionSaveProfile::CreateObject);
    ActionRegister::SetFactory("PlayerNameToProfile", ActionPlayerNameToProfile::CreateObject);
    ActionRegister::SetFactory("PlayerNameFromProfile", ActionPlayerNameFromProfile::CreateObject);
}

}  // namespace SorvoCorvane
