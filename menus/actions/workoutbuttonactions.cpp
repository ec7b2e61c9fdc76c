/*
 * Drives three menu pages whose choices are made with buttons, writing the answers to the current
 * profile or switching elements on the page. Elements are reached through the action's own
 * parameters: a key is resolved by the helper, and one that yields no element is passed over. On
 * entry an action puts its page into a starting condition, and each later run reads the situation
 * back and applies it. The actions hold no data of their own, so whatever persists between runs
 * lives in the profile and the elements.
 */
#include "menus/actions/workoutbuttonactions.h"

#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/page.h"
#include "menus/actionregister.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/sorvomanager.h"
#include "workout/game.h"
#include "workout/profile.h"

namespace SorvoCorvane {

SORVO_DEFINE_TYPE(ActionSetActivityLevelButton, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSetEquipmentButton, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSetWorkoutButton, sorvo::Action);

namespace {

using H = KelvrinActionHelper;

const sorvo::InputType FIRST_BUTTON_INPUT(0);

// The level buttons in level order.
const char* const LEVEL_BUTTONS[] = {"Sedentary_button", "Moderate_Button", "Active_Button"};
// The activities other than the workout or the challenge, closed while a challenge is due.
const char* const OTHER_ACTIVITIES[] = {"BOutdoorActivities", "BSpecialChallenge", "BExtraWorkout"};

// Null without a host, a stack or a page, so a caller must test it. It is asked again at each use
// and not kept, since the top of the stack can change between two runs.
sorvo::Page* poTopPage() {
    const SorvoManager* poHost = SorvoManager::GetSingleton();
    const sorvo::PageStack* poStack = poHost ? poHost->poGetPageStack() : nullptr;
    return poStack ? poStack->Peek(false, 0) : nullptr;
}

sorvo::Focusable* poParamFocusable(const sorvo::UserData& roData, const char* szKey) {
    return sorvo::cast<sorvo::Focusable>(H::GetParamElement(roData, szKey));
}

// Through the top page, which moves selection and hover off a disabled element; the element alone
// without one.
void Enable(const sorvo::UserData& roData, const char* szKey, bool bEnable) {
    sorvo::Focusable* poElement = poParamFocusable(roData, szKey);
    if (!poElement) return;
    if (sorvo::Page* poPage = poTopPage()) poPage->EnableElement(poElement, bEnable);
    else poElement->Enable(bEnable);
}

void Show(const sorvo::UserData& roData, const char* szKey, bool bVisible) {
    if (sorvo::Element* poElement = H::GetParamElement(roData, szKey)) poElement->SetVisible(bVisible);
}

// The pointer to member names a flag without naming a profile, so one constant table serves
// whichever profile is current when a hook applies it.
struct TEquipment {
    const char* szKey;
    unsigned char TPlayerProfile::*pucFlag;
};
// Both hooks walk this table, so a further row needs no other change in them. Row order matters in
// Execute, which stops at the first key set.
const TEquipment EQUIPMENT[] = {{"HeartMonitor_button", &TPlayerProfile::m_bHeartMonitor},
                                {"StabilityBall_Button", &TPlayerProfile::m_bStabilityBall},
                                {"HandWeights_Button", &TPlayerProfile::m_bHandWeights},
                                {"Step_Button", &TPlayerProfile::m_bStep}};

}  // namespace

bool ActionSetActivityLevelButton::OnEnter() {
    Enable(*this, "Next_Button", false);
    for (const char* szKey : LEVEL_BUTTONS) {
        sorvo::Focusable* poButton = poParamFocusable(*this, szKey);
        // Checked and selected are separate marks: the first needs a Checkable, the second just a
        // Focusable, hence the two tests.
        if (sorvo::Checkable* poCheck = sorvo::cast<sorvo::Checkable>(poButton)) poCheck->SetChecked(false);
        if (poButton) poButton->SetSelected(FIRST_BUTTON_INPUT, false);
    }
    // A player changing a saved answer sees it: its button checked (Execute then enables Next).
    const int iLevel = H::GetCurrentProfile()->m_iActivityLevel;
    // The level indexes LEVEL_BUTTONS, so its range is tested first: a stored 1 checks
    // "Moderate_Button", while -1 or 3 leaves all three unchecked instead of reading outside the
    // array.
    if (H::GetParamBool(*this, "From_Profile") && iLevel >= 0 && iLevel < 3)
        if (sorvo::Checkable* poCheck = sorvo::cast<sorvo::Checkable>(poParamFocusable(*this, LEVEL_BUTTONS[iLevel])))
            poCheck->SetChecked(true);
    return false;
}

bool ActionSetActivityLevelButton::Execute(sorvo::ActionIOState*, bool&) {
    // There is no break after a hit: with buttons 0 and 2 both checked the profile gets 0, then 2.
    // The index is the stored value, so reordering LEVEL_BUTTONS would change what a saved level
    // means.
    for (int iLevel = 0; iLevel < 3; ++iLevel) {
        const sorvo::Checkable* poCheck = sorvo::cast<sorvo::Checkable>(poParamFocusable(*this, LEVEL_BUTTONS[iLevel]));
        if (!poCheck || !poCheck->IsChecked()) continue;
        H::GetCurrentProfile()->m_iActivityLevel = iLevel;
        Enable(*this, "Next_Button", true);
    }
    return false;
}

bool ActionSetEquipmentButton::OnEnter() {
    CProfile& roProfile = *H::GetCurrentProfile();
    // Execute flips a flag without looking at any box, so the value left here decides what the
    // next press means: from 0 the first press stores 1, the second 0.
    if (!H::GetParamBool(*this, "From_Profile")) {
        for (const TEquipment& roEquipment : EQUIPMENT) roProfile.*roEquipment.pucFlag = 0;
        return false;
    }
    // A player changing saved answers sees them: the flags kept, each box given under its flag's
    // key checked by it.
    for (const TEquipment& roEquipment : EQUIPMENT)
        if (sorvo::Checkable* poBox = sorvo::cast<sorvo::Checkable>(poParamFocusable(*this, roEquipment.szKey)))
            poBox->SetChecked(roProfile.*roEquipment.pucFlag != 0);
    return false;
}

bool ActionSetEquipmentButton::Execute(sorvo::ActionIOState*, bool&) {
    CProfile& roProfile = *H::GetCurrentProfile();
    for (const TEquipment& roEquipment : EQUIPMENT) {
        if (!H::GetParamBool(*this, roEquipment.szKey)) continue;
        unsigned char& rucFlag = roProfile.*roEquipment.pucFlag;
        // Any nonzero flag goes to 0, not just 1, which matches the != 0 test that checks the box
        // on entry.
        rucFlag = rucFlag ? 0 : 1;
        break;
    }
    return false;
}

bool ActionSetWorkoutButton::OnEnter() {
    // Neither main button shows until Execute has decided between them.
    Show(*this, "BWorkout", false);
    Show(*this, "BPhysical", false);
    Show(*this, "BExtraWorkout", false);
    Show(*this, "BOutdoorActivities", true);
    Show(*this, "BSpecialChallenge", true);
    return false;
}

bool ActionSetWorkoutButton::Execute(sorvo::ActionIOState*, bool&) {
    // Asked once, so that the visible main button and the state of the others agree. With a
    // challenge due, "BExtraWorkout" is disabled in the loop and shown afterwards, so it appears
    // but stays disabled.
    const bool bChallengeDue = CGame::bIsPhysicalChallenge(-1);
    Show(*this, "BWorkout", !bChallengeDue);
    Show(*this, "BPhysical", bChallengeDue);
    for (const char* szKey : OTHER_ACTIVITIES) Enable(*this, szKey, !bChallengeDue);
    Show(*this, "BExtraWorkout", true);
    return false;
}

sorvo::Action* ActionSetActivityLevelButton::CreateObject() { return new ActionSetActivityLevelButton; }
sorvo::Action* ActionSetEquipmentButton::CreateObject() { return new ActionSetEquipmentButton; }
sorvo::Action* ActionSetWorkoutButton::CreateObject() { return new ActionSetWorkoutButton; }

void InstallWorkoutButtonActions() {
    ActionRegister::SetFactory("SetActivityLevelButton", ActionSetActivityLevelButton::CreateObject);
    ActionRegister::SetFactory("SetEquipmentButton", ActionSetEquipmentButton::CreateObject);
    ActionRegister::SetFactory("SetWorkoutButton", ActionSetWorkoutButton::CreateObject);
}

}  // namespace SorvoCorvane
