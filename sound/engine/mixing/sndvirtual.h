// The virtual player: the voices that compete for hardware voices (samples on hardware voices
// and tool voices whose outputs feed hardware stream tools). The list stays sorted by priority,
// then audibility, then newness; once per engine frame Synchro places the voices in that order
// within the budget of hardware voices, overall and per hardware module. A voice in the budget
// is audible (it holds its hardware voices); the others are virtual (kept with their parameters,
// unheard) or, when they cannot be resumed, stopped. The player never calls the renderer: the
// tool-voice manager does the switching through the nine operations it hands over.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndlist.h"
#include "sound/engine/mixing/sndeffects.h"
#include "sound/engine/runtime/sndparam.h"

struct _tdstBlockResourceMem;
struct _tdstHwModuleInfo;

// A hardware handle of a voice not audible yet.
constexpr intptr_t SND_C_VIRT_NO_HW = -2;
// A voice as quiet as this (engine-real dB) or quieter may be made virtual when it allows it.
constexpr SndReal SND_C_VIRT_QUIET_DB = -0x300000;
// The sequence counter is rebased when it reaches this, by SND_C_VIRT_SEQ_REBASE.
constexpr int32_t SND_C_VIRT_SEQ_LIMIT = 0x10000000;
constexpr int32_t SND_C_VIRT_SEQ_REBASE = 0x8000000;

struct _SND_tdstVirtFunc {
    // Makes the voice audible: a hardware handle, -1 refused.
    intptr_t (*pfnSwitchToAudible)(void* pvVoice, _tdstBlockResourceMem* pstRes, _SoundParam* pstParams, int32_t lPriority,
                                   int32_t lQuiet, const ZORVFXCHAININFO& oChain);
    void (*pfnSwitchToVirtual)(intptr_t hHw, void* pvVoice, bool bEnd);
    bool (*pfnSetParam)(intptr_t hHw, void* pvVoice, _SoundParam* pstParams, const ZORVFXCHAININFO& oChain);
    void (*pfnPause)(intptr_t hHw, void* pvVoice);
    void (*pfnResume)(intptr_t hHw, void* pvVoice);
    float (*pfnGetPos)(intptr_t hHw, void* pvVoice);
    bool (*pfnTestIsPlaying)(intptr_t hHw, void* pvVoice);
    bool (*pfnIsVirtualisable)(void* pvVoice, _tdstBlockResourceMem* pstRes);
    // May be null: every voice then counts against module 0.
    uint32_t (*pfnGetHwModuleId)(_tdstBlockResourceMem* pstRes, void* pvVoice);
};

enum _SND_tdeVirtState : int32_t {
    SND_E_VIRT_AUDIBLE = 1,
    SND_E_VIRT_VIRTUAL = 2,
    SND_E_VIRT_WAITING = 3,  // added, placed at the next Synchro
    SND_E_VIRT_FINISHED = 4,
};

class CVirtualPlayer {
public:
    typedef SndReal (*tdfnAudibility)(const _SoundParam* pstParam);

    CVirtualPlayer() = default;
    ~CVirtualPlayer();
    CVirtualPlayer(const CVirtualPlayer&) = delete;
    CVirtualPlayer& operator=(const CVirtualPlayer&) = delete;

    // One module of ulMaxVoices.
    bool Init(const _SND_tdstVirtFunc* pstFunc, uint32_t ulMaxVoices);
    // Refused unless the first eight operations are given, or when the modules are refused.
    bool Init(const _SND_tdstVirtFunc* pstFunc, uint32_t ulMaxVoices, const _tdstHwModuleInfo* pstInfo, uint32_t ulCount);
    // Ends every voice it still holds and frees the modules.
    void DesInit();
    // Refused while voices are held, for no module or when the table cannot be allocated; the
    // old modules then stay.
    bool SetHwModuleInfo(const _tdstHwModuleInfo* pstInfo, uint32_t ulCount, uint32_t ulMaxVoices);
    // The parameters (ulNbParams blocks) are copied; a handle, -1 refused. The voice waits.
    int32_t Add(_tdstBlockResourceMem* pstRes, void* pvVoice, uint32_t ulNbParams, const _SoundParam* pstParams,
                int32_t lPriority, int32_t lQuiet, const ZORVFXCHAININFO& oChain);
    void Remove(int32_t hVoice);
    void Pause(int32_t hVoice);
    void Resume(int32_t hVoice);
    float GetPos(int32_t hVoice);
    // Deletes a voice found finished.
    bool TestIsPlaying(int32_t hVoice);
    // Deletes a voice found finished or refused by the switch.
    bool SetParam(int32_t hVoice, const _SoundParam* pstParams, const ZORVFXCHAININFO& oChain);
    void Synchro();

    uint32_t GetNbVoices() const { return static_cast<uint32_t>(m_oVoices.GetCount()); }
    uint32_t GetUsedHwVoices() const { return m_ulUsed; }
    uint32_t GetMaxVoices() const { return m_ulMax; }
    uint32_t GetNbModules() const { return m_ulNbModules; }
    uint32_t GetModuleUse(uint32_t ulModule) const { return ulModule < m_ulNbModules ? m_pstModules[ulModule].ulUsed : 0; }
    uint32_t GetModuleMax(uint32_t ulModule) const { return ulModule < m_ulNbModules ? m_pstModules[ulModule].ulMax : 0; }
    // -1 for no such voice.
    int32_t GetState(int32_t hVoice) const;
    // For tests: the next sequence number, and how audible a voice's parameters are.
    void SetNextSequence(int32_t lSequence) { m_lSequence = lSequence; }
    void SetAudibilityFunction(tdfnAudibility pfn);

private:
    struct Module {
        uint32_t ulMax;
        uint32_t ulUsed;
    };
    struct Voice {
        uint32_t ulNbTracks;
        intptr_t hHw;
        _SoundParam* pstParams;
        uint32_t ulNbHw;
        void* pvVoice;
        int32_t lSequence;
        int32_t lPriority;
        _tdstBlockResourceMem* pstRes;
        uint32_t ulModule;
        int32_t eState;
        int32_t lQuiet;
        bool bPaused;
        ZORVFXCHAININFO oChain;
        SndReal rAudibility;
        int32_t hHandle;
    };
    Voice* Find(int32_t hVoice) const;
    void Store(Voice& v, const _SoundParam* pstParams, const ZORVFXCHAININFO& oChain);
    static bool ComesAhead(const Voice& a, const Voice& b);
    void Resort(Voice* pv);
    bool Fits(const Voice& v) const;
    void Claim(const Voice& v);
    void ClearUses();
    void SwitchToAudible(Voice& v);
    void SwitchToVirtual(Voice& v, bool bStop);
    void Delete(Voice* pv);
    uint32_t ModuleOf(_tdstBlockResourceMem* pstRes, void* pvVoice) const;
    // Room for ulNbTracks parameter blocks, grown when needed; null when there is none.
    _SoundParam* ScratchParams(uint32_t ulNbTracks);

    bool m_bInit = false;
    sndCList<Voice*> m_oVoices;
    int32_t m_lSequence = 0;
    uint32_t m_ulMax = 0;
    const _SND_tdstVirtFunc* m_pstFunc = nullptr;
    Module* m_pstModules = nullptr;
    uint32_t m_ulNbModules = 0;
    uint32_t m_ulUsed = 0;
    int32_t m_lNextHandle = 1;
    tdfnAudibility m_pfnAudibility = nullptr;
    // What SetParam hands to the switch.
    _SoundParam* m_pstScratch = nullptr;
    uint32_t m_ulScratchTracks = 0;
    ZORVFXCHAININFO m_oScratchChain;
};
