// The body-part pages: the player turns their body model inside the page's "Target" frame, points
// at a part (its name follows the pointer), clicks it and checks one of up to three programmes on
// "Button0" to "Button2". The choice becomes the profile's long-term goal (a new profile, the
// calendar's planning, a physical challenge) or the focus of today's workout.
//
// The actions drive the body-part picker the menu host owns and the menu phase's body model
// (through the vision hooks); without a host or a model they change only the page. The mode and
// the choices live in KelvrinActionHelper. Keys the page leaves out read as false or none, and a
// text missing from the string tables leaves its caption or name empty. Every hook and Execute
// returns false, so the event's later actions run.
#pragma once
#include "menu_engine/document/action.h"

class CShapeSelectorMat;

namespace sorvo {
class Element;
}

namespace SorvoCorvane {

constexpr int BODY_PART_BUTTONS = 3;
constexpr int BODY_PART_NONE = 8;  // the picker's selection when no part is chosen

// A programme a part offers on one of its buttons: the caption's name in the table "Common", the
// long-term goal value and the focus of today's workout.
struct TBodyPartProgramme {
    const char* szCaption;
    int iGoal;
    int iFocus;
};

// The programme on the part's button (0 to 2); null when the part hides that button, or for a
// part outside 0 to 7 or a button outside 0 to 2.
const TBodyPartProgramme* poGetBodyPartProgramme(int iPart, int iButton);
// The name in the table "Common" that names the part (0 to 7) on the page; null otherwise.
const char* szBodyPartName(int iPart);
// The part and programme a workout focus suggests: 2 breasts/0, 3 breasts/1, 4 stomach/1, 5 legs/1,
// anything else (tone's 6 too) breasts/0.
void SuggestionFromFocus(int iFocus, int& riPart, int& riProgramme);
// The host's picker; null without a host.
CShapeSelectorMat* poGetPicker();

// "New_Profile", "Calendar_Kelvrin", "New_Workout": the page's mode before it opens.
class ActionShapeSelectorFunctionality : public sorvo::Action {
    SORVO_OBJECT(ActionShapeSelectorFunctionality, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
};

// "Enable": picking on (rotation back to 0, the whole model shown) or off; no part selected.
class ActionShapeSelectorConfigure : public sorvo::Action {
    SORVO_OBJECT(ActionShapeSelectorConfigure, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
};

// The page itself: "Button0" to "Button2", "Next_button", "txt_title_SS", "txt_over",
// "Initial_Text_element", "Target" and "Calendar_Page".
class ActionShapeSelectorDraw : public sorvo::Action {
    SORVO_OBJECT(ActionShapeSelectorDraw, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    void Initialize() override { m_iShownPart = BODY_PART_NONE; }
    // Buttons hidden, "Next_button" disabled, then the suggestion: today's calendar entry's focus
    // for today's focus, the saved long-term part and programme for the calendar's planning.
    bool OnEnter() override;
    bool OnPreDraw() override { return false; }
    // The picker draws the model in "Target", its box scaled from the menu display to the screen.
    bool OnPostDraw() override;
    // The picker and the model step; the chosen part's programmes, the choice, the hover text.
    bool OnTick(unsigned int uiElapsed) override;

    int m_iShownPart = BODY_PART_NONE;  // the part whose programmes the page shows

private:
    void SetButtons(int iPart);
    void ClearChecks();
    void EnableNext(bool bEnable);
    sorvo::Element* m_apoButtons[BODY_PART_BUTTONS] = {};
    sorvo::Element* m_poNext = nullptr;
};

// "Angle", "Negative": a quarter turn by the sign alone; held, it repeats about once a second.
class ActionShapeSelectorRotate : public sorvo::Action {
    SORVO_OBJECT(ActionShapeSelectorRotate, sorvo::Action)
public:
    static constexpr unsigned int REPEAT_INTERVAL = 1000;
    static constexpr unsigned int REPEAT_STEP = 1;
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
};

// Hides the body model and stands the coach in the centre again.
class ActionShapeSelectorHide : public sorvo::Action {
    SORVO_OBJECT(ActionShapeSelectorHide, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
};

// The choice into the profile (not saved): the long-term goal, part and programme, or today's focus.
class ActionShapeSelectorSaveToProfile : public sorvo::Action {
    SORVO_OBJECT(ActionShapeSelectorSaveToProfile, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
};

// Named by the body-part pages' presentation; it does nothing, and its tick keeps Execute from
// running on ticks.
class ActionMeshSSPresentation : public sorvo::Action {
    SORVO_OBJECT(ActionMeshSSPresentation, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool OnTick(unsigned int) override { return true; }
};

// Gives the seven rows of the game's action table their factories (at start-up).
void InstallBodyPartActions();

}  // namespace SorvoCorvane
