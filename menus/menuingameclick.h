// The in-workout menu's answers given on its pages as the player gives them: remote 0 points at
// the centre of the shown page's button whose action carries the answer under its key
// ("FeelQuestionID", "InGameMenuOptionsID") as soon as the page asks (so that the pointer shows
// there by the time of the answer), and A is pressed through the remotes (held two retraces) once
// the answer is due, the page is on top and takes input and the pointer has arrived. The
// button's action then hands the answer to the in-workout menu.
#pragma once

namespace sorvo {
class Element;
class Page;
}  // namespace sorvo

class CMenuInGameClick {
public:
    // The page's first element, in element order, with an action whose integer key is the value;
    // null when none.
    static const sorvo::Element* poFindButton(const sorvo::Page* poPage, const char* szKey, int iValue);
    // Points remote 0 at the button of the page of the name (a generic object of the host's
    // packages); false, nothing started, when the page has no such button.
    static bool bStart(const char* szPage, const char* szKey, int iValue);
    // Per frame, with the seconds until the press is due: once due, presses A when the page is on
    // top, takes input and the pointer has arrived; counts the time since the press. The pointer
    // comes to the place again shortly before (a pointer still for long fades), and every second
    // while due and not taken.
    static void Update(float fDeltaTime, float fToDue);
    static void Reset();
    static bool bIsActive() { return ms_bActive; }
    // Seconds since A was pressed; negative before.
    static float fSincePress() { return ms_fSincePress; }

private:
    static bool ms_bActive;
    static float ms_fSincePress;
};
