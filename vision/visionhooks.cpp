/*
 * Hands out and changes the player's body record, through the game's hook when one is set and
 * otherwise on a record kept in memory.
 */
#include "vision/visionhooks.h"

void (*CVisionHooks::ms_pfnProfileBody)(TProfileBody*, bool) = nullptr;
CMorphScan* (*CVisionHooks::ms_pfnBodyScan)() = nullptr;
void (*CVisionHooks::ms_pfnSetSubtitle)(int, int) = nullptr;
Camera* (*CVisionHooks::ms_pfnSceneCamera)() = nullptr;
void (*CVisionHooks::ms_pfnSetCoachInCenter)(bool) = nullptr;
CShapeSelectorMat* (*CVisionHooks::ms_pfnPicker)() = nullptr;
TProfileBody CVisionHooks::ms_oDefaultBody;

void CVisionHooks::GetProfileBody(TProfileBody* poBody) {
    if (ms_pfnProfileBody) ms_pfnProfileBody(poBody, false);
    else *poBody = ms_oDefaultBody;
}

void CVisionHooks::SetProfileMorph(int iIndex, float fWeight) {
    if (iIndex < 0 || iIndex >= TProfileBody::NUM_MORPHS) return;
    TProfileBody oBody;
    // A write stores all eleven weights, so the current record is read first; otherwise the other
    // ten would be stored as zero.
    GetProfileBody(&oBody);
    oBody.afMorphs[iIndex] = fWeight;
    if (ms_pfnProfileBody) ms_pfnProfileBody(&oBody, true);
    else ms_oDefaultBody = oBody;
}
