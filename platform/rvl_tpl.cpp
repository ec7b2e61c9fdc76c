/*
 * Loads a texture palette file from disc into the current heap and binds it. Each step of Init can
 * fail, and then the object stays as it was and the blocks taken so far go back to the heap; on
 * success both stay allocated.
 */
#include "platform/rvl_tpl.h"

#include <cstdio>

#include "platform/rvl_dvderror.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"

RVL_Tpl::RVL_Tpl() : m_poPalette(nullptr), m_bLoaded(0) {}

void RVL_Tpl::UnpackTexPalette(TPLPalette* poPalette) {
    if (poPalette && poPalette->versionNumber == TPL_VERSION) TPLBind(poPalette);
}

void RVL_Tpl::Init(const char* szPath) {
    char szName[256];
    // A path cut to fit could name another file: too long is not found.
    const int iLength = std::snprintf(szName, sizeof szName, "%s", szPath ? szPath : "");
    if (iLength < 0 || iLength >= static_cast<int>(sizeof szName)) return;
    for (char* p = szName; *p; ++p)
        if (*p == '\\') *p = '/';

    const s32 iEntry = DVDConvertPathToEntrynum(szName);
    if (iEntry < 0) return;
    DVDFileInfo oInfo;
    if (!DVDFastOpen(iEntry, &oInfo)) return;
    const u32 uiLength = oInfo.length;
    // Disc reads take multiples of 32 bytes: 100 becomes 128. Near the top of the range the sum
    // wraps to a smaller number, which the next test refuses.
    const u32 uiRounded = (uiLength + 31u) & ~31u;
    u8* pucImage = uiLength >= 12 && uiRounded >= uiLength ? static_cast<u8*>(OSAllocFromHeap(__OSCurrHeap, uiRounded))
                                                          : nullptr;
    bool bRead = pucImage && DVDReadAsyncPrio(&oInfo, pucImage, static_cast<s32>(uiRounded), 0, nullptr, 2);
    if (bRead) {
        // The read runs on its own, so oInfo and the buffer must outlive this wait.
        RVL_DvdError::WaitForDrive(true);
        // Checked against the true length, since the rounding adds only padding.
        bRead = oInfo.cb.transferredSize >= static_cast<s32>(uiLength);
    }
    DVDClose(&oInfo);

    TPLPalette* poPalette = bRead ? static_cast<TPLPalette*>(OSAllocFromHeap(__OSCurrHeap, sizeof(TPLPalette))) : nullptr;
    if (poPalette) {
        TPLHostInitPalette(poPalette, pucImage, uiLength);
        UnpackTexPalette(poPalette);
        if (poPalette->descriptorArray) {
            m_poPalette = poPalette;
            m_bLoaded = 1;
            return;
        }
        OSFreeToHeap(__OSCurrHeap, poPalette);
    }
    if (pucImage) OSFreeToHeap(__OSCurrHeap, pucImage);
}
