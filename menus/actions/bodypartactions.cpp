/*
 * Runs the menu page on which the player picks a body part on a 3D figure and then a training
 * programme for it. The Functionality action decides whether the choice is a long-term goal or
 * today's focus, and Configure switches the picker on or off. Draw suggests a part on entry,
 * follows picker and buttons on each tick and renders the figure after the page is drawn. The
 * running choice lives in static members of KelvrinActionHelper, from where SaveToProfile copies
 * it into the profile. The actions share no other link, so the mode has to be set before Draw and
 * SaveToProfile run.
 */
#include "menus/actions/bodypartactions.h"

#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/page.h"
#include "menu_engine/widgets/widgetbase.h"
#include "menus/actionregister.h"
#include "menus/actions/commontexts.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/sorvomanager.h"
#include "render/display/displaycontext.h"
#include "vision/morphscan.h"
#include "vision/mvscreen.h"
#include "vision/shapeselectormat.h"
#include "vision/visionhooks.h"
#include "workout/dates.h"
#include "workout/game.h"
#include "workout/profile.h"

namespace SorvoCorvane {

SORVO_DEFINE_TYPE(ActionShapeSelectorFunctionality, sorvo::Action);
SORVO_DEFINE_TYPE(ActionShapeSelectorConfigure, sorvo::Action);
SORVO_DEFINE_TYPE(ActionShapeSelectorDraw, sorvo::Action);
SORVO_DEFINE_TYPE(ActionShapeSelectorRotate, sorvo::Action);
SORVO_DEFINE_TYPE(ActionShapeSelectorHide, sorvo::Action);
SORVO_DEFINE_TYPE(ActionShapeSelectorSaveToProfile, sorvo::Action);
SORVO_DEFINE_TYPE(ActionMeshSSPresentation, sorvo::Action);

namespace {

using H = KelvrinActionHelper;
using Text = sorvo::BasicString<unsigned short>;

constexpr int FIRST_CONTROLLER = 0;
// Differs from BODY_PART_NONE: OnTick handles both as no part, but in separate branches and with
// different resets.
constexpr int NO_PART = -1;
constexpr int SCAN_DISPLAY_BODY_PART = 2;
// Parameter names under which the page hands over its buttons. The index is also the programme
// number, the second index into PROGRAMMES.
constexpr const char* const BUTTON_KEYS[BODY_PART_BUTTONS] = {"Button0", "Button1", "Button2"};

// Per part, its three buttons; a null caption hides the button.
const TBodyPartProgramme PROGRAMMES[CShapeSelectorMat::NUM_PARTS][BODY_PART_BUTTONS] = {
    {{"SSP_BURN", 1, 2}, {"SSP_STRENGTH", 4, 5}, {"SSP_TONE", 5, 6}},      // legs
    {{"SSP_BURN", 1, 2}, {"SSP_STRENGTH", 4, 5}, {"SSP_TONE", 5, 6}},      // glutes
    {{"SSP_BURN", 1, 2}, {"SSP_STRENGTH", 3, 4}, {nullptr, 0, 0}},         // stomach
    {{"SSP_BURN", 1, 2}, {"SSP_STRENGTH", 2, 3}, {nullptr, 0, 0}},         // breasts
    {{"SSP_STRENGTH", 2, 3}, {"SSP_TONE", 5, 6}, {nullptr, 0, 0}},         // shoulders
    {{"SSP_BURN", 1, 2}, {"SSP_STRENGTH", 2, 3}, {nullptr, 0, 0}},         // arms
    {{"SSP_WEIGHT", 0, 2}, {nullptr, 0, 0}, {nullptr, 0, 0}},              // weight
    {{"SSP_STRENGTH", 3, 4}, {"SSP_TONE", 5, 6}, {nullptr, 0, 0}},         // back
};
// Text names in the same part order as PROGRAMMES, so one part number indexes both. Part 6, the
// weight row, is titled by SS_BELT.
constexpr const char* const PART_NAMES[CShapeSelectorMat::NUM_PARTS] = {
    "SS_LEGS", "SS_GLUTES", "SS_STOMACH", "SS_BREAST", "SS_SHOULDER", "SS_ARMS", "SS_BELT", "SS_BACK"};

// Guards the indexing of PROGRAMMES and PART_NAMES; negative markers such as NO_PART fail it.
bool bIsPart(int iPart) { return iPart >= 0 && iPart < CShapeSelectorMat::NUM_PARTS; }

// The named text of "Common"; empty when no table holds it.
Text CommonTextOf(const char* szName) {
    const Text* poText = H::FindText(CommonText(szName));
    return poText ? *poText : Text();
}

// Null while there is no host or no page stack, so callers test the result before using the page.
sorvo::Page* poTopPage() {
    SorvoManager* poHost = SorvoManager::GetSingleton();
    sorvo::PageStack* poStack = poHost ? poHost->poGetPageStack() : nullptr;
    return poStack ? poStack->Peek(false, 0) : nullptr;
}

// The vision side is reached through function pointers that may be unset. Without the hook there
// is no model, and callers skip their model work.
CMorphScan* poBodyModel() { return CVisionHooks::ms_pfnBodyScan ? CVisionHooks::ms_pfnBodyScan() : nullptr; }

void SetCoachInCenter(bool bCentre) {
    if (CVisionHooks::ms_pfnSetCoachInCenter) CVisionHooks::ms_pfnSetCoachInCenter(bCentre);
}

}  // namespace

// Gives null both for numbers out of range and for a button without caption, so callers need one
// test to know whether a button exists. Part 0, button 2 gives the SSP_TONE entry; part 6, button
// 1 gives null.
const TBodyPartProgramme* poGetBodyPartProgramme(int iPart, int iButton) {
    if (!bIsPart(iPart) || iButton < 0 || iButton >= BODY_PART_BUTTONS) return nullptr;
    const TBodyPartProgramme& roProgramme = PROGRAMMES[iPart][iButton];
    return roProgramme.szCaption ? &roProgramme : nullptr;
}

const char* szBodyPartName(int iPart) { return bIsPart(iPart) ? PART_NAMES[iPart] : nullptr; }

void SuggestionFromFocus(int iFocus, int& riPart, int& riProgramme) {
    struct TRow {
        int iFocus, iPart, iProgramme;
    };
    // The result is a pair of indices into PROGRAMMES. WHIM_CORE gives part 2, programme 1, the
    // stomach's SSP_STRENGTH; WHIM_LOWER_BODY gives part 0, programme 1, the same caption for the
    // legs.
    static const TRow aoRows[] = {{WHIM_CARDIO, 3, 0}, {WHIM_UPPER_BODY, 3, 1}, {WHIM_CORE, 2, 1}, {WHIM_LOWER_BODY, 0, 1}};
    // The default for a focus without a row, equal to the WHIM_CARDIO row: part 3, programme 0.
    // Both outputs are therefore set on return.
    riPart = 3, riProgramme = 0;
    for (const TRow& roRow : aoRows)
        if (roRow.iFocus == iFocus) riPart = roRow.iPart, riProgramme = roRow.iProgramme;
}

CShapeSelectorMat* poGetPicker() {
    SorvoManager* poHost = SorvoManager::GetSingleton();
    return poHost ? &poHost->GetShapeSelector() : nullptr;
}

// Sets the mode that the other actions read. With none of the three parameters true,
// m_bIsLongTermGoal keeps its earlier value, while m_bIsKelvrinCalendar is rewritten on each run.
// New_Workout is tested last and so overrides the other two.
bool ActionShapeSelectorFunctionality::Execute(sorvo::ActionIOState*, bool&) {
    const bool bCalendar = H::GetParamBool(*this, "Calendar_Kelvrin");
    if (H::GetParamBool(*this, "New_Profile") || bCalendar) H::m_bIsLongTermGoal = true;
    // At a physical challenge the long-term goal is chosen again; otherwise today's focus.
    if (H::GetParamBool(*this, "New_Workout")) H::m_bIsLongTermGoal = CGame::bIsPhysicalChallenge(-1);
    H::m_bIsKelvrinCalendar = bCalendar;
    return false;
}

bool ActionShapeSelectorConfigure::Execute(sorvo::ActionIOState*, bool&) {
    const bool bEnable = H::GetParamBool(*this, "Enable");
    if (CShapeSelectorMat* poPicker = poGetPicker()) {
        // Switching on also shows the whole body model. Switching off clears the flag and the
        // nearest-part record directly, so no name or distance is left over from the last use.
        // Reset follows in both cases.
        if (bEnable) {
            poPicker->Enable(true);
            if (CMorphScan* poModel = poBodyModel()) poModel->ShowAll();
        } else {
            poPicker->m_bEnabled = false;
            poPicker->m_oNearest.szName[0] = '\0';
            poPicker->m_oNearest.fDistance = 0.0f;
        }
        poPicker->Reset();
    }
    // Done for enabling and disabling alike, even without a picker. ActionShapeSelectorHide is
    // what sets the coach back to the centre.
    SetCoachInCenter(false);
    return false;
}

void ActionShapeSelectorDraw::ClearChecks() {
    for (sorvo::Element* poElement : m_apoButtons)
        if (sorvo::Checkable* poButton = sorvo::cast<sorvo::Checkable>(poElement)) {
            // Checked and selected are separate states and are cleared together, matching the pair
            // that OnEnter sets for a suggestion.
            poButton->SetChecked(false);
            poButton->SetSelected(FIRST_CONTROLLER, false);
        }
}

void ActionShapeSelectorDraw::EnableNext(bool bEnable) {
    if (sorvo::Focusable* poNext = sorvo::cast<sorvo::Focusable>(m_poNext)) poNext->Enable(bEnable);
}

// The part's buttons shown with their captions, the others hidden.
void ActionShapeSelectorDraw::SetButtons(int iPart) {
    // A part number out of range yields no programme for any button, so all three are hidden. For
    // the stomach, buttons 0 and 1 are shown and button 2 is hidden.
    for (int i = 0; i < BODY_PART_BUTTONS; ++i) {
        const TBodyPartProgramme* poProgramme = poGetBodyPartProgramme(iPart, i);
        H::SetElementVisible(m_apoButtons[i], poProgramme != nullptr);
        if (poProgramme && m_apoButtons[i]) H::SetElementText(m_apoButtons[i], CommonTextOf(poProgramme->szCaption));
    }
}

// Prepares the page in its unchosen state, with hidden buttons and Next disabled, and then
// preselects a suggestion if there is one. The suggestion comes from today's calendar entry, or
// from the stored long-term goal when the calendar opened the page.
bool ActionShapeSelectorDraw::OnEnter() {
    for (int i = 0; i < BODY_PART_BUTTONS; ++i) {
        m_apoButtons[i] = H::GetParamElement(*this, BUTTON_KEYS[i]);
        H::SetElementVisible(m_apoButtons[i], false);
    }
    m_poNext = H::GetParamElement(*this, "Next_button");
    sorvo::Page* poTop = poTopPage();
    if (sorvo::Focusable* poNext = sorvo::cast<sorvo::Focusable>(m_poNext)) {
        // The page on top does the disabling when there is one; the element is called directly
        // only without a page.
        if (poTop) poTop->EnableElement(poNext, false);
        else poNext->Enable(false);
    }

    int iPart = NO_PART, iProgramme = 0;
    CProfile& roProfile = *H::GetCurrentProfile();
    if (!H::m_bIsLongTermGoal) {
        const int iToday = iGetJulianDay();
        // A duration of 0 means there is no workout today to take a focus from, so nothing is
        // preselected.
        if (roProfile.m_oCalendar.GetWorkoutDuration(iToday) == 0) return false;
        SuggestionFromFocus(roProfile.m_oCalendar.GetWorkoutWhim(iToday), iPart, iProgramme);
    } else if (H::m_bIsKelvrinCalendar) {
        iPart = roProfile.m_iLongTermGoalPart;
        iProgramme = roProfile.m_iLongTermGoalProgram;
    } else {
        // A long-term goal chosen outside the calendar starts without a suggestion, so the player
        // picks from scratch.
        return false;
    }
    if (CShapeSelectorMat* poPicker = poGetPicker()) poPicker->SuggestPart(iPart);
    // Earlier checks go first, so that the suggested button ends up as the only one checked.
    // OnTick takes the first checked button and would otherwise find an older one.
    ClearChecks();
    if (iProgramme >= 0 && iProgramme < BODY_PART_BUTTONS)
        if (sorvo::Checkable* poButton = sorvo::cast<sorvo::Checkable>(m_apoButtons[iProgramme])) {
            poButton->SetChecked(true);
            poButton->SetSelected(FIRST_CONTROLLER, true);
        }
    // Recorded so that the first OnTick sees no change of part when the picker reports the
    // suggested one. Otherwise it would clear the check just set.
    m_iShownPart = iPart;
    return false;
}

// Polls the picker and the buttons rather than reacting to events. The picker is updated first,
// then its selected part is read, stale checks are dropped, and the checked button is turned into
// a goal or focus. The texts are brought into line at the end.
bool ActionShapeSelectorDraw::OnTick(unsigned int uiElapsed) {
    for (int i = 0; i < BODY_PART_BUTTONS; ++i) m_apoButtons[i] = H::GetParamElement(*this, BUTTON_KEYS[i]);
    m_poNext = H::GetParamElement(*this, "Next_button");
    sorvo::Element* poTitle = H::GetParamElement(*this, "txt_title_SS");
    sorvo::Element* poOver = H::GetParamElement(*this, "txt_over");
    sorvo::Element* poInitial = H::GetParamElement(*this, "Initial_Text_element");
    if (SorvoManager* poHost = SorvoManager::GetSingleton()) poHost->m_iScanDisplay = SCAN_DISPLAY_BODY_PART;

    // Elapsed time arrives in milliseconds and the updates take seconds: 20 becomes 0.02.
    const float fSeconds = static_cast<float>(uiElapsed) / 1000.0f;
    CShapeSelectorMat* poPicker = poGetPicker();
    if (poPicker) poPicker->Update(fSeconds);
    if (CMorphScan* poModel = poBodyModel()) poModel->UpdateShowModel(fSeconds);
    CMVirtualScreen::UpdateForShowModel(fSeconds);

    // Without a picker the page behaves as if no part were selected.
    const int iClicked = poPicker ? poPicker->GetSelectedClickedItem() : BODY_PART_NONE;
    // A new part: the choice of programme starts over.
    if (iClicked != m_iShownPart) ClearChecks();
    // Written on each tick, including the values that stand for no part, so the stored part
    // follows the picker when a selection is dropped.
    if (H::m_bIsLongTermGoal) H::m_iShapeSelectorLongTermGoalPart = iClicked;

    if (bIsPart(iClicked)) {
        m_iShownPart = iClicked;
        H::SetElementVisible(poInitial, false);
        SetButtons(iClicked);
        H::SetElementVisible(poTitle, true);
        if (poTitle) H::SetElementText(poTitle, CommonTextOf(PART_NAMES[iClicked]));
        bool bChosen = false;
        // Stops at the first checked button that has a programme for this part. With the arms
        // selected and button 1 checked, the entry is SSP_STRENGTH: long-term mode stores its
        // iGoal and programme number 1, the other mode stores its iFocus.
        for (int i = 0; i < BODY_PART_BUTTONS && !bChosen; ++i) {
            const TBodyPartProgramme* poProgramme = poGetBodyPartProgramme(iClicked, i);
            const sorvo::Checkable* poButton = sorvo::cast<sorvo::Checkable>(m_apoButtons[i]);
            if (!poProgramme || !poButton || !poButton->IsChecked()) continue;
            bChosen = true;
            if (H::m_bIsLongTermGoal) {
                H::m_eShapeSelectorLongTerm = poProgramme->iGoal;
                H::m_iShapeSelectorLongTermGoalProgram = i;
            } else {
                H::m_eShapeSelectorWhim = poProgramme->iFocus;
            }
        }
        // Next follows the check on each tick while a part is selected, so dropping the check, or
        // changing the part, disables it again.
        EnableNext(bChosen);
    } else if (iClicked == BODY_PART_NONE) {
        m_iShownPart = BODY_PART_NONE;
        for (sorvo::Element* poButton : m_apoButtons) H::SetElementVisible(poButton, false);
        H::SetElementVisible(poTitle, false);
        // Back to the first programme, so a number chosen for an earlier part does not stay
        // behind.
        if (H::m_bIsLongTermGoal) H::m_iShapeSelectorLongTermGoalProgram = 0;
    } else if (iClicked == NO_PART) {
        m_iShownPart = NO_PART;
    }

    // The name of a part follows the pointer over parts other than the chosen one.
    const int iOver = poPicker ? poPicker->GetOverItem() : NO_PART;
    // Hidden when the pointer is over nothing or over the chosen part, whose name the title
    // already shows. The text is replaced only for a real part number.
    if (poOver) {
        if (bIsPart(iOver)) H::SetElementText(poOver, CommonTextOf(PART_NAMES[iOver]));
        poOver->SetVisible(iOver != NO_PART && iOver != iClicked);
    }
    // Applies to both markers for no part. The NO_PART branch above only records the value, so
    // this is where its buttons and title are hidden and the opening text returns.
    if (iClicked == NO_PART || iClicked == BODY_PART_NONE) {
        for (sorvo::Element* poButton : m_apoButtons) H::SetElementVisible(poButton, false);
        H::SetElementVisible(poTitle, false);
        H::SetElementVisible(poInitial, true);
    }
    return false;
}

// Draws the figure into the area of the page's Target element. That area is in menu coordinates
// and the picker's viewport in screen pixels, so the rectangle is scaled first. Without a widget
// or picker nothing is drawn.
bool ActionShapeSelectorDraw::OnPostDraw() {
    sorvo::Element* poTarget = H::GetParamElement(*this, "Target");
    const sorvo::Widget* poWidget = poTarget ? poTarget->GetWidget() : nullptr;
    CShapeSelectorMat* poPicker = poGetPicker();
    if (!poWidget || !poPicker) return false;
    sorvo::BoundingBox oBox;
    poWidget->GetBoundingBox(oBox);
    sorvo::Rect2D<short> oMenu;
    oBox.GetRect(oMenu);
    const sorvo::DisplayStack* poDisplay = sorvo::DisplayStack::S();
    const float fMenuWidth = static_cast<float>(poDisplay ? poDisplay->GetDisplayWidth() : SorvoManager::SCREEN_WIDTH);
    const float fMenuHeight = static_cast<float>(poDisplay ? poDisplay->GetDisplayHeight() : SorvoManager::SCREEN_HEIGHT);
    // Separate factors for each axis, with 1 in place of a division by zero. With a menu 640 wide
    // on a screen 1280 wide, fX is 2 and a left edge of 100 becomes 200. The conversion to int
    // drops fractions.
    const float fX = fMenuWidth > 0.0f ? static_cast<float>(SCR_WIDTH) / fMenuWidth : 1.0f;
    const float fY = fMenuHeight > 0.0f ? static_cast<float>(SCR_HEIGHT) / fMenuHeight : 1.0f;
    E3D_CRect oScreen;
    oScreen.left = static_cast<int>(static_cast<float>(oMenu.left) * fX);
    oScreen.right = static_cast<int>(static_cast<float>(oMenu.right) * fX);
    oScreen.top = static_cast<int>(static_cast<float>(oMenu.top) * fY);
    oScreen.bottom = static_cast<int>(static_cast<float>(oMenu.bottom) * fY);
    // The viewport is set on each draw, before Render, so the figure follows the element if it
    // moves or the display size changes.
    poPicker->SetViewport(oScreen);
    poPicker->Render(true);
    return false;
}

bool ActionShapeSelectorRotate::Execute(sorvo::ActionIOState*, bool&) {
    // Stays 0 if the lookup of "Angle" writes nothing. Negative flips the sign, so one angle
    // serves both directions: 90 becomes -90.
    float fAngle = 0.0f;
    GetUserDataFloat(sorvo::Id::Hash("Angle"), fAngle);
    if (H::GetParamBool(*this, "Negative")) fAngle = -fAngle;
    if (CShapeSelectorMat* poPicker = poGetPicker()) poPicker->StartQuarterTurn(fAngle);
    SorvoManager* poHost = SorvoManager::GetSingleton();
    const sorvo::Page* poTop = poTopPage();
    sorvo::Focusable* poHovered = poTop ? poTop->GetHoverElement(FIRST_CONTROLLER) : nullptr;
    // Arms the repeat for the hovered element only when none is armed, so running this action
    // again leaves a running repeat as it is. poHost needs no test of its own, since a hovered
    // element implies a top page, which poTopPage finds only through the host.
    if (poHovered && !poHost->bIsRepeatArmed())
        poHost->ArmRepeat(poHovered, REPEAT_INTERVAL, REPEAT_INTERVAL, REPEAT_STEP);
    return false;
}

// Hides the model and recentres the coach, but leaves the picker's state alone; disabling that is
// the work of Configure.
bool ActionShapeSelectorHide::Execute(sorvo::ActionIOState*, bool&) {
    if (CMorphScan* poModel = poBodyModel()) poModel->HideAll();
    SetCoachInCenter(true);
    return false;
}

// Copies what the last OnTick left in the helper's statics, so it belongs after the choice on the
// page. Only the fields of the current mode are written: goal, part and programme together, or
// today's focus alone.
bool ActionShapeSelectorSaveToProfile::Execute(sorvo::ActionIOState*, bool&) {
    CProfile& roProfile = *H::GetCurrentProfile();
    if (H::m_bIsLongTermGoal) {
        roProfile.m_iLongTermGoal = H::m_eShapeSelectorLongTerm;
        roProfile.m_iLongTermGoalPart = H::m_iShapeSelectorLongTermGoalPart;
        roProfile.m_iLongTermGoalProgram = H::m_iShapeSelectorLongTermGoalProgram;
    } else {
        roProfile.m_eTodayWhim = static_cast<eWhim>(H::m_eShapeSelectorWhim);
    }
    return false;
}

sorvo::Action* ActionShapeSelectorFunctionality::CreateObject() { return new ActionShapeSelectorFunctionality; }
sorvo::Action* ActionShapeSelectorConfigure::CreateObject() { return new ActionShapeSelectorConfigure; }
sorvo::Action* ActionShapeSelectorDraw::CreateObject() { return new ActionShapeSelectorDraw; }
sorvo::Action* ActionShapeSelectorRotate::CreateObject() { return new ActionShapeSelectorRotate; }
sorvo::Action* ActionShapeSelectorHide::CreateObject() { return new ActionShapeSelectorHide; }
sorvo::Action* ActionShapeSelectorSaveToProfile::CreateObject() { return new ActionShapeSelectorSaveToProfile; }
sorvo::Action* ActionMeshSSPresentation::CreateObject() { return new ActionMeshSSPresentation; }

// Fills seven rows of the action table and has to run before a server is registered, since
// registration passes on the pointers it finds. The names must match the table's spelling exactly.
void InstallBodyPartActions() {
    ActionRegister::SetFactory("ShapeSelectorFunctionality", ActionShapeSelectorFunctionality::CreateObject);
    ActionRegister::SetFactory("ShapeSelectorConfigure", ActionShapeSelectorConfigure::CreateObject);
    ActionRegister::SetFactory("ShapeSelectorDraw", ActionShapeSelectorDraw::CreateObject);
    ActionRegister::SetFactory("ShapeSelectorRotate", ActionShapeSelectorRotate::CreateObject);
    ActionRegister::SetFactory("ShapeSelectorHide", ActionShapeSelectorHide::CreateObject);
    ActionRegister::SetFactory("ShapeSelectorSaveToProfile", ActionShapeSelectorSaveToProfile::CreateObject);
    ActionRegister::SetFactory("MeshSSPresentation", ActionMeshSSPresentation::CreateObject);
}

}  // namespace SorvoCorvane
