/*
 * Carries out the steps of the password pages on the one current profile. The password's bytes and
 * m_bHasPassword are separate state: the flag decides which buttons and pages are offered, while
 * ActionPasswordCheck compares the bytes alone. A match there opens ProfileLock, which
 * ActionPasswordChange and ActionPasswordDelete need open. Creating a password takes two runs of
 * ActionPasswordToProfile, first without and then with "Confirm", joined by the value under
 * FIRST_KEY.
 */
#include "menus/actions/passwordactions.h"

#include <cstring>

#include "menu_engine/core/stringutil.h"
#include "menu_engine/core/variant.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/focusable.h"
#include "menus/actionregister.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/actions/profileactions.h"
#include "workout/profile.h"

namespace SorvoCorvane {

SORVO_DEFINE_TYPE(ActionIsPasswordNeeded, sorvo::Action);
SORVO_DEFINE_TYPE(ActionCreateOrSkipPassword, sorvo::Action);
SORVO_DEFINE_TYPE(ActionPasswordToProfile, sorvo::Action);
SORVO_DEFINE_TYPE(ActionPasswordCheck, sorvo::Action);
SORVO_DEFINE_TYPE(ActionPasswordChange, sorvo::Action);
SORVO_DEFINE_TYPE(ActionPasswordDelete, sorvo::Action);
SORVO_DEFINE_TYPE(ActionPasswordOptions, sorvo::Action);
SORVO_DEFINE_TYPE(ActionDeleteKey, sorvo::Action);

namespace {

using H = KelvrinActionHelper;
using Text = sorvo::BasicString<unsigned short>;

constexpr const char* FIRST_KEY = "FirstPassword";

// The profile's password, at most the field's bytes even without a terminator.
Text PasswordOf(const CProfile* poProfile) {
    const size_t uiLength = strnlen(poProfile->m_szPassword, sizeof poProfile->m_szPassword);
    Text oText;
    for (size_t i = 0; i < uiLength; ++i) oText.push_back(sorvo::StringUtil::ToUnicode(poProfile->m_szPassword[i]));
    return oText;
}

// At most PASSWORD_MAX_CHARS characters of the text into the profile's field, terminated.
void StorePassword(CProfile* poProfile, const Text& roText) {
    // The whole field is zeroed first: "1234" written over "abcdefg" would otherwise read back as
    // "1234efg". The zeros left over are also the terminator, so the field has to be longer than
    // PASSWORD_MAX_CHARS.
    std::memset(poProfile->m_szPassword, 0, sizeof poProfile->m_szPassword);
    for (size_t i = 0; i < roText.size() && i < static_cast<size_t>(PASSWORD_MAX_CHARS); ++i)
        poProfile->m_szPassword[i] = sorvo::StringUtil::ToAnsi(roText[i]);
}

bool bFits(const Text& roText) {
    return roText.size() >= static_cast<size_t>(PASSWORD_MIN_CHARS) &&
           roText.size() <= static_cast<size_t>(PASSWORD_MAX_CHARS);
}

// Every character removed, the last first, one write each.
void ClearEntry(sorvo::Element* poField) {
    // Works on a copy, which shrinks on each pass whether or not the element takes the write, so
    // the loop ends in either case. "1234" takes four writes, the last one empty.
    Text oText = H::GetElementText(poField);
    while (!oText.empty()) {
        oText.pop_back();
        H::SetElementText(poField, oText);
    }
}

void Show(const sorvo::UserData& roData, const char* szKey, bool bVisible) {
    // A missing element is passed over, so a page needs to name only the elements it has.
    if (sorvo::Element* poElement = H::GetParamElement(roData, szKey)) poElement->SetVisible(bVisible);
}

void EnableKey(const sorvo::UserData& roData, const char* szKey, bool bEnable) {
    if (sorvo::Focusable* poKey = sorvo::cast<sorvo::Focusable>(H::GetParamElement(roData, szKey)))
        poKey->Enable(bEnable);
}

// Asks the flag, as the bytes cannot tell: after a deletion the field still holds
// DEFAULT_PASSWORD.
bool bHasPassword() { return H::GetCurrentProfile()->m_bHasPassword != 0; }

}  // namespace

bool ActionIsPasswordNeeded::OnEnter() {
    // Neither button shows until Execute has chosen one.
    Show(*this, "PasswordCheck_LoadButton", false);
    Show(*this, "PasswordCheck_DeleteButton", false);
    return false;
}

bool ActionIsPasswordNeeded::Execute(sorvo::ActionIOState*, bool&) {
    // Tested first, so it wins when both flags are set. These first two branches change visibility
    // and push no page.
    if (H::GetParamBool(*this, "Delete_confirm")) {
        Show(*this, "NextButton", !bHasPassword());
        Show(*this, "NextButton_password", bHasPassword());
    } else if (H::GetParamBool(*this, "Check_password_page")) {
        const bool bDelete = H::m_iWelcomeMenuOption == 5;
        Show(*this, "PasswordCheck_LoadButton", !bDelete);
        Show(*this, "PasswordCheck_DeleteButton", bDelete);
    } else {
        H::PushPage(H::FindPage(bHasPassword() ? "LOAD_WITH_PASSWORD" : "WORKOUT_MENU"), H::GetParamBool(*this, "Top_Level"));
    }
    return false;
}

bool ActionCreateOrSkipPassword::Execute(sorvo::ActionIOState*, bool&) {
    CProfile* poProfile = H::GetCurrentProfile();
    // Only the flag changes, not the stored bytes. With both parameters set creating wins; with
    // neither the flag keeps its value.
    if (H::GetParamBool(*this, "Create_Password")) poProfile->m_bHasPassword = 1;
    else if (H::GetParamBool(*this, "Skip_Password")) poProfile->m_bHasPassword = 0;
    return false;
}

bool ActionPasswordToProfile::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Element* poSource = H::GetParamElement(*this, "Source");
    if (!poSource) return false;
    const Text oEntry = H::GetElementText(poSource);
    if (!H::GetParamBool(*this, "Confirm")) {
        // The length is tested on the first entry alone; the confirmation stores that same text,
        // so it needs no test of its own.
        if (!bFits(oEntry)) {
            sorvo::Area* poRefusal = H::GetParamPage(*this, "OnErrorLenght");
            H::PushPage(poRefusal);
            return poRefusal != nullptr;
        }
        sorvo::Variant oFirst;
        oFirst.SetWString(oEntry);
        H::SetUserData(FIRST_KEY, oFirst);
        return false;
    }
    sorvo::Variant oFirst;
    // Reading takes the entry out of the host's data, so a successful confirmation leaves no first
    // entry behind there. Without a stored first entry the profile stays as it was.
    if (!H::GetUserData(FIRST_KEY, oFirst, true) || oFirst.GetType() != sorvo::Variant::TYPE_WSTRING) return false;
    CProfile* poProfile = H::GetCurrentProfile();
    sorvo::Area* poMismatch = H::GetParamPage(*this, "OnMismatch");
    if (!(oEntry == oFirst.GetWString()) && poMismatch) {
        // Put back because the read above removed it; a second try at confirming then still has a
        // first entry to compare with.
        H::SetUserData(FIRST_KEY, oFirst);
        H::PushPage(poMismatch);
        poProfile->m_bHasPassword = 0;
        ClearEntry(poSource);
        return true;
    }
    StorePassword(poProfile, oFirst.GetWString());
    poProfile->m_bHasPassword = 1;
    return false;
}

bool ActionPasswordCheck::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Element* poSource = H::GetParamElement(*this, "Source");
    // A missing field counts as a mismatch. The comparison has to come before ClearEntry, which
    // empties the text it reads.
    const bool bMatch = poSource && H::GetElementText(poSource) == PasswordOf(H::GetCurrentProfile());
    if (poSource) ClearEntry(poSource);
    if (bMatch) {
        ProfileLock::Set(false);
        return false;
    }
    H::PushPage(H::GetParamPage(*this, "OnMismatch"));
    return true;
}

bool ActionPasswordChange::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Element* poSource = H::GetParamElement(*this, "Source");
    // Every refusal comes before the first write to the profile. The old password is not asked for
    // here; a match in ActionPasswordCheck opens the lock.
    if (!poSource || ProfileLock::bIsLocked()) return true;
    const Text oEntry = H::GetElementText(poSource);
    if (!bFits(oEntry)) return true;
    CProfile* poProfile = H::GetCurrentProfile();
    StorePassword(poProfile, oEntry);
    poProfile->m_bHasPassword = 1;
    ClearEntry(poSource);
    return false;
}

bool ActionPasswordDelete::Execute(sorvo::ActionIOState*, bool&) {
    if (ProfileLock::bIsLocked()) return true;
    CProfile* poProfile = H::GetCurrentProfile();
    // The memcpy below copies the characters without a terminator, which these zeros supply; they
    // also remove the tail of a longer password.
    std::memset(poProfile->m_szPassword, 0, sizeof poProfile->m_szPassword);
    std::memcpy(poProfile->m_szPassword, DEFAULT_PASSWORD, std::strlen(DEFAULT_PASSWORD));
    poProfile->m_bHasPassword = 0;
    return false;
}

bool ActionPasswordOptions::OnEnter() {
    Show(*this, "NewPass_Info", false);
    Show(*this, "ChangePass_Info", false);
    return false;
}

bool ActionPasswordOptions::Execute(sorvo::ActionIOState*, bool&) {
    const bool bHas = bHasPassword();
    Show(*this, "Button_Create", !bHas);
    Show(*this, "Button_Change", bHas);
    Show(*this, "Button_Delete", bHas);
    Show(*this, "NewPass_Info", !bHas);
    Show(*this, "ChangePass_Info", bHas);
    return false;
}

bool ActionDeleteKey::OnEnter() {
    EnableKey(*this, "Delete_key", false);
    return false;
}

bool ActionDeleteKey::Execute(sorvo::ActionIOState*, bool&) {
    const sorvo::Element* poSource = H::GetParamElement(*this, "source");
    // Worked out only when the action runs, so it has to run again after a change of the entry for
    // the key to follow. A missing entry field disables the key.
    EnableKey(*this, "Delete_key", poSource && !H::GetElementText(poSource).empty());
    return false;
}

// A new action needs its SORVO_DEFINE_TYPE line above, a line here and its row in
// InstallPasswordActions.
#define SORVO_PASSWORD_ACTION_FACTORY_(Class) \
    sorvo::Action* Class::CreateObject() { return new Class; }
SORVO_PASSWORD_ACTION_FACTORY_(ActionIsPasswordNeeded)
SORVO_PASSWORD_ACTION_FACTORY_(ActionCreateOrSkipPassword)
SORVO_PASSWORD_ACTION_FACTORY_(ActionPasswordToProfile)
SORVO_PASSWORD_ACTION_FACTORY_(ActionPasswordCheck)
SORVO_PASSWORD_ACTION_FACTORY_(ActionPasswordChange)
SORVO_PASSWORD_ACTION_FACTORY_(ActionPasswordDelete)
SORVO_PASSWORD_ACTION_FACTORY_(ActionPasswordOptions)
SORVO_PASSWORD_ACTION_FACTORY_(ActionDeleteKey)
#undef SORVO_PASSWORD_ACTION_FACTORY_

void InstallPasswordActions() {
    ActionRegister::SetFactory("IsPasswordNeeded", ActionIsPasswordNeeded::CreateObject);
    ActionRegister::SetFactory("CreateOrSkipPassword", ActionCreateOrSkipPassword::CreateObject);
    ActionRegister::SetFactory("PasswordToProfile", ActionPasswordToProfile::CreateObject);
    ActionRegister::SetFactory("PasswordCheck", ActionPasswordCheck::CreateObject);
    ActionRegister::SetFactory("PasswordChange", ActionPasswordChange::CreateObject);
    ActionRegister::SetFactory("PasswordDelete", ActionPasswordDelete::CreateObject);
    ActionRegister::SetFactory("PasswordOptions", ActionPasswordOptions::CreateObject);
    ActionRegister::SetFactory("DeleteKey", ActionDeleteKey::CreateObject);
}

}  // namespace SorvoCorvane
