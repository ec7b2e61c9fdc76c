// The theme path: the parts of a music theme (samples, multitracks or silences) played one after
// the other on one voice without a gap. The current part plays through a one-shot path; each
// output ends in a transition tool. When the current part's end is near, the next part's path is
// built; at the end of the current part's data every output moves over to the next part inside
// the same pull, fade state and surround angle carried over.
//
// Two moments reach the theme logic through the transition callback queue (sndwavemarkerlist.h),
// never from inside the pull: the current part's end is near (imminent), and the change has been
// heard on every output (effective).
#pragma once

#include <cstdint>

#include "sound/engine/mixing/sndpath.h"

class ThemePath : public CPath {
public:
    typedef void (*tdfnCallback)(void*);

    explicit ThemePath(uint32_t ulNbOutputs) : CPath(ulNbOutputs) {}
    ~ThemePath() override;

    // The parts are counted references; hSecond may be null. False with everything built destroyed.
    bool CreatePath(const _SND_tdstToolFormat* pstFormats, const SND_tdhToolResource& hFirst,
                    const SND_tdhToolResource& hSecond, _SoundParam* pstParams, const ZORVFXCHAININFO* pstFx);
    // The part that follows the current one; after the imminent point its path is built at once,
    // and a part given while one is already set is queued. On an ended theme the part starts the
    // chain again: false when its path cannot be built or attached (the theme stays ended).
    bool SetNextTransition(const SND_tdhToolResource& hPart);
    void SetCallbackParameter(void* pv) { m_pvCallbackParameter = pv; }
    void* GetCallbackParameter() const { return m_pvCallbackParameter; }
    static void SetImminentTransitionCallback(tdfnCallback pfn) { s_pfnImminent = pfn; }
    static void SetEffectiveTransitionCallback(tdfnCallback pfn) { s_pfnEffective = pfn; }

    void Pause() const override;
    void Resume() const override;
    void SetPos(SndReal rSeconds) override;
    // The caller's callback is called once, when the fade has run its time and both part paths
    // are gone.
    void StartFade(SndReal rDuration, _SND_tdeFadeType eCurve, SndReal rTarget, tdfnCallback pfnEnd, void* pvEnd) override;
    void InitFadeVolume(SndReal) override {}
    // The largest position of the transition tools; 0.0 when none is above 0.0.
    float GetPos() override;
    // 0 and 0 without a current part path.
    void GetFinalVolume(SndReal& rLeft, SndReal& rRight, uint32_t ulOutput) const override;
    CTool* GetLastTool(uint32_t ulOutput) const override;
    void SetPublicSndParam(_SoundParam* pstParam, uint32_t ulOutput) override;
    void SetUserEffectParams(const ZORVFXCHAININFO& oInfo, uint32_t ulOutput) override;
    void SetOccObstParams(const _SND_tdstOccObstParam*) override {}
    void SetTrackVolume(SndReal a, SndReal b, _SND_tdeFadeType c, SndReal d, SndReal e) override;
    void IndexedFadeTrack(SndReal a, SndReal b, _SND_tdeFadeType c, SndReal d, SndReal e) override;
    void GetFadeInfos(SND_tdstFadeInfo_*) override {}
    void SetFadeInfos(SND_tdstFadeInfo_*) override {}

    // What the tool-voice manager reads.
    const SND_tdhToolResource& GetCurrentPart() const { return m_hCurrent; }
    const SND_tdhToolResource& GetNextPart() const { return m_hNext; }
    const SND_tdhToolResource& GetQueuedPart() const { return m_hQueued; }
    // The part that ended last (null before the first change).
    const SND_tdhToolResource& GetPreviousPart() const { return m_hPrevious; }
    void ClearPreviousPart() { m_hPrevious = SND_tdhToolResource(); }
    // From the change of parts until every output has been heard making it.
    bool IsChangeNotHeard() const { return m_bChangeNotHeard; }
    OneShotPath* GetCurrentPartPath() const { return m_pCurrentPath; }
    OneShotPath* GetNextPartPath() const { return m_pNextPath; }
    bool IsImminentPassed() const { return m_bImminentPassed; }

    static void ImminentTransitionCallback(void* pvRecord);
    static void EffectiveTransitionCallback(void* pvRecord);
    static void EndOfFadeCallback(void* pvRecord);
    static void AudibleTransitionCallback(void* pvPath);

private:
    struct CallbackRecord {
        uint32_t ulOutput;
        ThemePath* pPath;
    };
    // The part's one-shot path for every output, parameters and effects applied; null when it
    // cannot be built.
    OneShotPath* BuildPartPath(const SND_tdhToolResource& hPart) const;
    void RefreshPublicParam(uint32_t ulOutput);
    void Attach(uint32_t ulOutput, OneShotPath* pPath);
    void Detach(uint32_t ulOutput);
    void OnEffective(uint32_t ulOutput);
    void OnEndOfFade();
    uint32_t CountTransited() const;

    void* m_pvCallbackParameter = nullptr;
    TTransition** m_ppTransitions = nullptr;
    CallbackRecord* m_pstRecords = nullptr;
    int32_t* m_plChildIndex = nullptr;
    OneShotPath* m_pCurrentPath = nullptr;
    OneShotPath* m_pNextPath = nullptr;
    SND_tdhToolResource m_hCurrent;
    SND_tdhToolResource m_hNext;
    SND_tdhToolResource m_hQueued;
    SND_tdhToolResource m_hPrevious;
    bool m_bImminentPassed = false;
    tdfnCallback m_pfnEndOfFade = nullptr;
    void* m_pvEndOfFade = nullptr;
    _SoundParam* m_pstParams = nullptr;
    _SND_tdstToolFormat* m_pstFormats = nullptr;
    bool* m_pbTransited = nullptr;
    bool m_bTransitionInProgress = false;
    bool m_bChangeNotHeard = false;
    uint32_t m_ulHeard = 0;
    ZORVFXCHAININFO* m_poFx = nullptr;

    static inline tdfnCallback s_pfnImminent = nullptr;
    static inline tdfnCallback s_pfnEffective = nullptr;
};

// 0 and the path stored, or -1 with nothing left behind: a null first part, no memory, a refused
// format or a part path that cannot be built or attached. One format, parameter record and
// effect description per output (pstParams and pstFx may be null).
int32_t Create_ThemePath(ThemePath** ppOut, const _SND_tdstToolFormat* pstFormats, const SND_tdhToolResource& hFirst,
                         const SND_tdhToolResource& hSecond, _SoundParam* pstParams, const ZORVFXCHAININFO* pstFx,
                         uint32_t ulNbOutputs);
