#include "menus/menuingameclick.h"

#include <cmath>
#include <cstdio>

#include "menu_engine/core/basicstring.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/page.h"
#include "menus/sorvomanager.h"
#include "render/cursor.h"
#include "sdk/wpad/wpad.h"
#include "sdk/wpad/wpad_host.h"

bool CMenuInGameClick::ms_bActive = false;
float CMenuInGameClick::ms_fSincePress = -1.0f;

namespace {

constexpr float kArrived = 2.0f;  // cursor pixels from the place
constexpr float kWake = 0.6f;     // seconds a faded pointer takes to show again, and more
constexpr float kRepoint = 1.0f;  // seconds between comings while the page does not take it

float s_fSincePoint = 0.0f;
bool s_bWoken = false;

char s_szPage[64] = "";
float s_fX = 0.0f, s_fY = 0.0f;  // the button's centre as a pointer position

bool bCarries(const sorvo::ActionExecuter* poExecuter, const char* szKey, int iValue) {
    if (!poExecuter) return false;
    const sorvo::BasicString<char> oKey(szKey);
    for (unsigned int i = 0; i < poExecuter->GetNbActions(); ++i) {
        const sorvo::Action* poAction = poExecuter->GetAction(i);
        int iCarried = 0;
        if (poAction && poAction->GetUserDataInteger(oKey, iCarried) && iCarried == iValue) return true;
    }
    return false;
}

// The cursor shows where the pointer points (the cursor is at 320 (1 + x), 240 (1 + y)).
bool bCursorArrived() {
    return std::fabs(CCursor::fGetX() - 320.0f * (1.0f + s_fX)) <= kArrived &&
           std::fabs(CCursor::fGetY() - 240.0f * (1.0f + s_fY)) <= kArrived;
}

}  // namespace

const sorvo::Element* CMenuInGameClick::poFindButton(const sorvo::Page* poPage, const char* szKey, int iValue) {
    if (!poPage || !szKey) return nullptr;
    for (int i = 0; i < poPage->GetNbElement(); ++i) {
        const sorvo::Element* poElement = poPage->GetElement(i);
        if (poElement && bCarries(poElement->GetActionExecuter(), szKey, iValue)) return poElement;
    }
    return nullptr;
}

bool CMenuInGameClick::bStart(const char* szPage, const char* szKey, int iValue) {
    Reset();
    const sorvo::Page* poPage = SorvoCorvane::SorvoManager::poFindPage(szPage);
    const sorvo::Element* poButton = poFindButton(poPage, szKey, iValue);
    if (!SorvoCorvane::SorvoManager::bElementToPointer(poPage, poButton, s_fX, s_fY)) return false;
    std::snprintf(s_szPage, sizeof s_szPage, "%s", szPage);
    ms_bActive = true;
    s_fSincePoint = 0.0f;
    s_bWoken = false;
    WPADHostPoint(0, s_fX, s_fY);
    return true;
}

void CMenuInGameClick::Update(float fDeltaTime, float fToDue) {
    if (!ms_bActive) return;
    const float dt = fDeltaTime > 0.0f ? fDeltaTime : 0.0f;
    if (ms_fSincePress >= 0.0f) {
        ms_fSincePress += dt;
        return;
    }
    s_fSincePoint += dt;
    // A pointer still for long fades: it comes again to the place shortly before the press, and
    // again while the page does not take it.
    const bool bWake = fToDue <= kWake && !s_bWoken && s_fSincePoint >= kWake;
    if (bWake || (fToDue <= 0.0f && s_fSincePoint >= kRepoint)) {
        s_bWoken = true;
        s_fSincePoint = 0.0f;
        WPADHostPoint(0, s_fX, s_fY);
    }
    if (fToDue > 0.0f || SorvoCorvane::SorvoManager::iTopPageState(s_szPage) <= 0 || !bCursorArrived()) return;
    WPADHostPress(0, WPAD_BUTTON_A, 2);
    ms_fSincePress = 0.0f;
}

void CMenuInGameClick::Reset() {
    ms_bActive = false;
    ms_fSincePress = -1.0f;
}
