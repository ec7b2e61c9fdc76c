// The body-scan pages' actions: the coach presents the menus' virtual screen, asks the player to
// step into position, then scans the player on the screen and moves on to the body-part page.
//
// The two sequences advance at most one step a tick; a step that issues coach-script statements
// after others waits until the script is idle (its last update found nothing left to run). The
// element keys have no default: a missing element is left alone.
#pragma once
#include "menu_engine/document/action.h"

namespace SorvoCorvane {

// The common base of the presentation actions: the step of the page's sequence.
class ActionMenuGenericPresentation : public sorvo::Action {
    SORVO_OBJECT(ActionMenuGenericPresentation, sorvo::Action)
public:
    int m_iStep = 0;

    // The coach script ran out of statements in its last update.
    static bool bScriptIdle();
    // The page's title and footer subtitles (through the menu phase; nothing without it).
    static void SetSubtitles(int iTitle, int iFooter);

    // Set by the menu phase: a one-shot coach motion, and whether the coach is ready (not standing
    // in the centre). Unset: no motion, and the coach counts as not ready.
    static void (*ms_pfnLaunchSpecialAnim)(const char* szFile);
    static bool (*ms_pfnIsCoachReady)();
};

// "VScreenPresentation": on entering the screen reset, the camera reopened with its capture off
// (for the presentation to turn on), step 0, no subtitles;
// each tick the presentation's next step (camera to B, the speeches, the screen's presentation
// and zoom) up to step 5, where it stays. Leaving sets step 5, and presents and zooms the screen
// when the presentation had not yet: the scan needs the capture the presentation turns on, and
// the position page waits for the coach the zoom sets aside.
class ActionVScreenPresentation : public ActionMenuGenericPresentation {
    SORVO_OBJECT(ActionVScreenPresentation, ActionMenuGenericPresentation)
public:
    static constexpr int PRESENTED = 2;  // the first step after the screen's presentation
    static constexpr int ZOOM_DONE = 3;  // the first step after the zoom
    static constexpr int LAST_STEP = 5;
    static constexpr const char* PRESENTING_ANIM = "data/actors/anims/Menus/PresentingVirtualDisplay.xsm";
    static sorvo::Action* CreateObject();
    bool OnEnter() override;
    bool OnTick(unsigned int uiElapsed) override;
    bool OnExit() override;
};

// "MorphScanPresentation", "Skip_button" (element): on entering the button hidden and no
// subtitles; each run the button shown, with the adjust title, while the coach is ready, hidden
// otherwise.
class ActionMorphScanPresentation : public sorvo::Action {
    SORVO_OBJECT(ActionMorphScanPresentation, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool OnEnter() override;
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
};

// "MorphScan": on entering step 0 and the body-scan title; for a physical challenge of a profile
// that has taken one before, the screen prepared here (reset, the player's picture shown, zoomed,
// camera to B, capturing toggled). Each tick asks the host to draw the body model, then the
// scan's next step: the speeches, the scan, the model's appearance with the coach's comment, and
// at step 5 "SSPRESENTATION" (no physical challenge taken yet) or
// "P_SHAPE_SELECTED_PHCH_PROFILE" in place of the page, the player's picture hidden and the
// camera closed; step 6 does nothing.
class ActionMorphScan : public ActionMenuGenericPresentation {
    SORVO_OBJECT(ActionMorphScan, ActionMenuGenericPresentation)
public:
    static constexpr int LAST_STEP = 6;
    static constexpr const char* FIRST_PAGE = "SSPRESENTATION";
    static constexpr const char* CHALLENGE_PAGE = "P_SHAPE_SELECTED_PHCH_PROFILE";
    static sorvo::Action* CreateObject();
    bool OnEnter() override;
    bool OnTick(unsigned int uiElapsed) override;
    // The page that follows the scan for the current profile.
    static const char* szNextPage();
};

// "MorphScanSetBackButton", "Back_button" (element): visible exactly while the scan is not done.
class ActionMorphScanSetBackButton : public sorvo::Action {
    SORVO_OBJECT(ActionMorphScanSetBackButton, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
};

// The factories of these actions in the action registry's rows.
void InstallBodyScanActions();

}  // namespace SorvoCorvane
