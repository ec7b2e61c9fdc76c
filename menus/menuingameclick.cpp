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
    WPADHostPoint(0, s_fX, s_fY);
    return true;
}

void CMenuInGameClick::Update(float fDeltaTime, bool bDue) {
    if (!ms_bActive) return;
    if (ms_fSincePress >= 0.0f) {
        ms_fSincePress += fDeltaTime > 0.0f ? fDeltaTime : 0.0f;
        return;
    }
    if (!bDue || SorvoCorvane::SorvoManager::iTopPageState(s_szPage) <= 0 || !bCursorArrived()) return;
    WPADHostPress(0, WPAD_BUTTON_A, 2);
    ms_fSincePress = 0.0f;
}

void CMenuInGameClick::Reset() {
    ms_bActive = false;
    ms_fSincePress = -1.0f;
}
