/*
 * Menu actions that write the player's choices straight into the current profile, the one state
 * they share. The credit action stores kind and length first and only then saves, so the saved
 * activity follows the choices of the same run.
 */
#include "progress/creditactions.h"

#include "menu_engine/widgets/listbox.h"
#include "menus/actionregister.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "workout/profile.h"

namespace SorvoCorvane {

SORVO_DEFINE_TYPE(ActionWorkoutCredit, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSpecialChallenge, sorvo::Action);

namespace {
using H = KelvrinActionHelper;
constexpr int FIRST_CREDIT_KIND = 8, CREDIT_KINDS = 4;

// The kind a type list item stores, or -1 for an item outside 0 to 3.
int iCreditKindOfItem(int iItem) { return iItem >= 0 && iItem < CREDIT_KINDS ? FIRST_CREDIT_KIND + iItem : -1; }
}  // namespace

bool ActionWorkoutCredit::Execute(sorvo::ActionIOState*, bool&) {
    CProfile* poProfile = H::GetCurrentProfile();
    // A missing list box leaves the profile's earlier value, so a run with only "Save" uses what
    // former runs stored.
    if (const sorvo::ListBox* poType = H::GetParamListBox(*this, "CreditType_Listbox")) {
        const int iKind = iCreditKindOfItem(poType->GetCurrentItem());
        // Item 2 gives 8 + 2 = 10; item 4 gives -1, which must not reach the profile.
        if (iKind >= 0) poProfile->m_iCreditType = iKind;
    }
    // Unlike the type, item -1 is stored too: it becomes 0, replaces an earlier length and holds
    // back the save below.
    if (const sorvo::ListBox* poLength = H::GetParamListBox(*this, "CreditLength_Listbox"))
        poProfile->m_iCreditLength = poLength->GetCurrentItem() + 1;
    // An activity of no length is no workout: it is neither recorded nor counted.
    if (H::GetParamBool(*this, "Save", false) && poProfile->m_iCreditLength > 0) poProfile->AddOutsideWorkoutToProfile();
    return false;
}

bool ActionSpecialChallenge::Execute(sorvo::ActionIOState*, bool&) {
    // Without the parameter an earlier challenge is cleared, not kept.
    H::GetCurrentProfile()->m_iSpecialChallenge = H::GetParamInteger(*this, "Special_Challenge", 0);
    return false;
}

sorvo::Action* ActionWorkoutCredit::CreateObject() { return new ActionWorkoutCredit; }
sorvo::Action* ActionSpecialChallenge::CreateObject() { return new ActionSpecialChallenge; }

// Only function pointers are handed over; no action object is created here.
void InstallCreditActions() {
    ActionRegister::SetFactory("WorkoutCredit", ActionWorkoutCredit::CreateObject);
    ActionRegister::SetFactory("SpecialChallenge", ActionSpecialChallenge::CreateObject);
}

}  // namespace SorvoCorvane
