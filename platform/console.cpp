/*
 * Polls disc errors, then the reset button; bLoop always returns true.
 */
#include "platform/console.h"

void CTRCChecker::SetupForState(int) {}

bool CTRCChecker::bLoop(float) {
    RVL_DvdError::InfoAboutDvdError();
    RVL_Reset::CheckAboutResetButton(1);
    return true;
}
