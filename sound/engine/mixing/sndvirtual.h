// The virtual player: the voices that compete for hardware voices (samples on hardware voices
// and tool voices whose outputs feed hardware stream tools). A voice is audible while it holds
// its hardware voices and virtual otherwise; the tool-voice manager does the switching through
// the nine operations it hands over.
//
// This body keeps every voice audible as long as the budget of hardware voices allows: a voice
// is made audible when it is added, or at a later Synchro once room is free; one that cannot be
// made audible and does not loop has ended. A paused voice is never made audible.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndlist.h"
#include "sound/engine/mixing/sndeffects.h"
#include "sound/engine/runtime/sndparam.h"

struct _tdstBlockResourceMem;
struct _tdstHwModuleInfo;

// A hardware handle of a voice not audible yet.
constexpr intptr_t SND_C_VIRT_NO_HW = -2;

struct _SND_tdstVirtFunc {
    // Makes the voice audible: a hardware handle, -1 refused.
    intptr_t (*pfnSwitchToAudible)(void* pvVoice, _tdstBlockResourceMem* pstRes, _SoundParam* pstParams, int32_t lPriority,
                                   int32_t lPlayArg, const ZORVFXCHAININFO& oChain);
    void (*pfnSwitchToVirtual)(intptr_t hHw, void* pvVoice, bool bEnd);
    bool (*pfnSetParam)(intptr_t hHw, void* pvVoice, _SoundParam* pstParams, const ZORVFXCHAININFO& oChain);
    void (*pfnPause)(intptr_t hHw, void* pvVoice);
    void (*pfnResume)(intptr_t hHw, void* pvVoice);
    float (*pfnGetPos)(intptr_t hHw, void* pvVoice);
    bool (*pfnTestIsPlaying)(intptr_t hHw, void* pvVoice);
    bool (*pfnIsVirtualisable)(void* pvVoice, _tdstBlockResourceMem* pstRes);
    uint32_t (*pfnGetHwModuleId)(_tdstBlockResourceMem* pstRes, void* pvVoice);
};

class CVirtualPlayer {
public:
    CVirtualPlayer() = default;
    ~CVirtualPlayer();
    CVirtualPlayer(const CVirtualPlayer&) = delete;
    CVirtualPlayer& operator=(const CVirtualPlayer&) = delete;

    bool Init(const _SND_tdstVirtFunc* pstFunc, uint32_t ulMaxVoices);
    // Ends every voice it still holds.
    void DesInit();
    // Refused while voices are held.
    bool SetHwModuleInfo(const _tdstHwModuleInfo* pstInfo, uint32_t ulCount, uint32_t ulMaxVoices);
    // The parameters (ulNbParams blocks) are copied; a handle, -1 refused.
    int32_t Add(_tdstBlockResourceMem* pstRes, void* pvVoice, uint32_t ulNbParams, const _SoundParam* pstParams,
                int32_t lPriority, int32_t lPlayArg, const ZORVFXCHAININFO& oChain);
    void Remove(int32_t hVoice);
    void Pause(int32_t hVoice);
    void Resume(int32_t hVoice);
    float GetPos(int32_t hVoice);
    bool TestIsPlaying(int32_t hVoice);
    bool SetParam(int32_t hVoice, const _SoundParam* pstParams, const ZORVFXCHAININFO& oChain);
    void Synchro();

    uint32_t GetNbVoices() const { return static_cast<uint32_t>(m_oVoices.GetCount()); }
    uint32_t GetUsedHwVoices() const { return m_ulUsed; }
    uint32_t GetMaxVoices() const { return m_ulMax; }

private:
    struct Voice {
        int32_t hHandle;
        void* pvVoice;
        _tdstBlockResourceMem* pstRes;
        _SoundParam* pstParams;
        uint32_t ulNbParams;
        int32_t lPriority;
        int32_t lPlayArg;
        ZORVFXCHAININFO oChain;
        intptr_t hHw;
        uint32_t ulNbHw;
        bool bPaused;
        bool bEnded;
    };
    Voice* Find(int32_t hVoice) const;
    bool MakeAudible(Voice& v);
    void Free(Voice* pv);

    const _SND_tdstVirtFunc* m_pstFunc = nullptr;
    sndCList<Voice*> m_oVoices;
    uint32_t m_ulMax = 0;
    uint32_t m_ulUsed = 0;
    int32_t m_lNextHandle = 1;
    bool m_bInit = false;
};
