// Theme channels and the theme manager.
//
// A channel is one music line: one transition voice of the resource player that plays theme parts
// back to back. At the imminent point of each part (its end is near, on the render thread) the
// channel chooses the next part (the current theme's next part, its outro, or a part of a theme a
// later request queued) and announces it to the voice; at the effective point (the change is
// heard) it moves the positions on and hands the channel to the queued theme. A synchronised
// change (transition type 3) fades the masked tracks of multitrack parts out before the change and
// back in once it is heard.
//
// The manager owns the channels (newest first) and routes each request operation to the channel
// that holds the theme, under the tool lock; every theme request is a CTheme whose address is the
// resource player's handle.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndlist.h"
#include "sound/engine/runtime/sndparam.h"
#include "sound/engine/runtime/sndsxdlink.h"
#include "sound/engine/runtime/sndtheme.h"

struct _MultiLayerParam;
struct ZORVFXCHAININFO;

class CThemeChannel {
public:
    // The channel's states; 2 to 5 also name the kinds of change GetNextPart answers.
    enum _eThemeChannelState {
        E_NEW = 1,
        E_PLAYING = 2,         // the current theme's next part
        E_CHANGE = 3,          // the queued theme's first part (or starting position)
        E_OUTRO = 4,           // the current theme's outro
        E_SYNCHRONISED = 5,    // the queued theme at the next list position
        E_ENDED = 6,
    };
    struct _stPartInfo {
        CThemePart* pPart;
        CTheme* pTheme;
    };

    CThemeChannel(int32_t lId, int32_t bLinkable);
    // Stops the voice; themes whose requests ended (orphans) go with the channel.
    ~CThemeChannel();
    CThemeChannel(const CThemeChannel&) = delete;
    CThemeChannel& operator=(const CThemeChannel&) = delete;

    // The theme becomes current, or waits as the next theme (one queued before replaces it).
    void SetNextTheme(CTheme* pTheme, const _SoundParam* pstParam);
    // The current theme's first part on the voice (a new one, or the one that ends); the voice, or -1.
    intptr_t Play(_SoundParam* pstParam, int32_t lPriority, int32_t lPlayArg, const ZORVFXCHAININFO& oChain);
    // The theme leaves the channel (a play that failed): destroyed.
    void Forget(CTheme* pTheme);
    void TransitToNextPart();
    void EffectiveTransition();
    void SynchroTheme();

    // Stops the voice and every theme; the one given is destroyed.
    void Stop(CTheme* pTheme);
    void Pause();
    void Resume();
    bool SetParam(CTheme* pTheme, _SoundParam* pstParam, const _MultiLayerParam* pstML, const ZORVFXCHAININFO& oChain);
    bool IsThemePlaying(CTheme* pTheme, const CWaveMarkerParams& stMarkers);
    // The heard theme: its part's start plus the voice's position in it (never past the part's
    // length); another theme: its fPos.
    float GetPosTheme(const CTheme* pTheme) const;
    bool GetWaveMarkerOccurenceList(const CWaveMarkerParams& stMarkers) const;

    // The next part and, in reKind, the kind of change (2 to 6).
    CThemePart* GetNextPart(int32_t& reKind);
    void StartFadeOut();
    void StartFadeIn();

    // Whether a theme of the channel is the resource or has it as a part or outro.
    bool UsesResource(uint32_t ulResourceId) const;
    // The voice stopped and every theme ended (their requests end at their next query).
    void StopAll();
    bool IsThemeUsed(const CTheme* pTheme) const;
    bool CanDelete() const;
    // Every theme still held destroyed (engine shutdown).
    void DestroyThemes();

    int32_t GetId() const { return m_lId; }
    int32_t GetState() const { return m_eState; }
    bool IsLinkable() const { return m_bLinkable != 0; }
    bool IsImminent() const { return m_bImminent != 0; }
    void SetImminent() { m_bImminent = 1; }
    intptr_t GetVoice() const { return m_hVoice; }
    CTheme* GetCurrentTheme() const { return m_pCurrentTheme; }
    CTheme* GetPlayingTheme() const { return m_pPlayingTheme; }
    CTheme* GetNextTheme() const { return m_pNextTheme; }
    CThemePart* GetCurrentPart() const { return m_pCurrentPart; }
    CThemePart* GetAnnouncedPart() const { return m_pNextPart; }
    int32_t GetNbFinishedThemes() const { return m_lstFinishedThemes.GetCount(); }
    int32_t GetNbPartInfos() const { return m_lstPartInfo.GetCount(); }
    bool IsFadeOutPending() const { return m_bFadeOutPending != 0; }
    bool AreTracksFadedOut() const { return m_bTracksFadedOut != 0; }

private:
    bool IsFinished(const CTheme* pTheme) const;
    void Finish(CTheme* pTheme);
    void RemoveFirstPartInfo(const CTheme* pTheme);
    bool IsNamedByPartInfo(const CTheme* pTheme) const;
    // Off the finished list and out of every pointer; destroyed, or kept as an orphan while a part
    // entry names it.
    void Drop(CTheme* pTheme);
    void ReapOrphans();
    // Deleted, with the channel's pointers to its parts.
    void Destroy(CTheme* pTheme);
    void End();
    void ApplyOffset(float fOffset);
    // Seconds (engine real) left of the announced part in what the voice pulls; 0 when not known.
    SndReal Remaining() const;
    void FadeMaskedTracks(SndReal rDuration);
    const _tdstBlockResourceMem* MultiTrackPart() const;
    const _tdstBlockResourceMem* FadeTheme() const;
    void PushResourceNotification(const _tdstBlockResourceMem* pstTheme);
    void PushResourceNotification(const _tdstBlockResourceMem* pstTheme, const _tdstBlockResourceMem* pstPart);

    int32_t m_eState = E_NEW;
    intptr_t m_hVoice = -1;
    int32_t m_lId;
    float m_fPosOffset = 0.0f;
    CTheme* m_pCurrentTheme = nullptr;
    CTheme* m_pPlayingTheme = nullptr;
    CTheme* m_pNextTheme = nullptr;
    CTheme* m_pPreviousTheme = nullptr;
    sndCList<CTheme*> m_lstFinishedThemes;
    CThemePart* m_pCurrentPart = nullptr;
    CThemePart* m_pNextPart = nullptr;
    sndCList<_stPartInfo> m_lstPartInfo;  // head: the newest announced
    int32_t m_bFadeOutPending = 0;
    int32_t m_bTracksFadedOut = 0;
    int32_t m_bWaitNextPart = 0;
    int32_t m_bLinkable;
    int32_t m_bImminent = 0;
    CWaveMarkerParams m_stWaveMarkerParams = {-1, nullptr};
    _SoundParam m_stParam{};
};

inline bool operator==(const CThemeChannel::_stPartInfo& a, const CThemeChannel::_stPartInfo& b) {
    return a.pPart == b.pPart && a.pTheme == b.pTheme;
}

class CThemeManager {
public:
    CThemeManager() = default;
    // Frees every channel and the themes they still hold.
    ~CThemeManager();
    CThemeManager(const CThemeManager&) = delete;
    CThemeManager& operator=(const CThemeManager&) = delete;

    // The new theme (its handle), or -1.
    intptr_t PlayTheme(int32_t lChannelId, _tduRefRes hTheme, _SoundParam* pstParam, int32_t lPriority, int32_t lPlayArg,
                       const ZORVFXCHAININFO& oChain);
    void StopTheme(CTheme* pTheme);
    void PauseTheme(CTheme* pTheme);
    void ResumeTheme(CTheme* pTheme);
    float GetPosTheme(const CTheme* pTheme);
    bool IsThemePlaying(CTheme* pTheme, const CWaveMarkerParams& stMarkers);
    bool GetWaveMarkerOccurenceList(CTheme* pTheme, const CWaveMarkerParams& stMarkers);
    bool SetParam(CTheme* pTheme, _SoundParam* pstParam, const _MultiLayerParam* pstML, const ZORVFXCHAININFO& oChain);
    void SynchroTheme();
    // Before an atomic resource is unloaded: every channel that plays it or a part of it stops
    // (reported unless quiet), so that no voice reads it once it is freed.
    void StopChannelsUsing(uint32_t ulResourceId, int32_t bQuiet);

    // The newest channel of the id (none for -1), null when none; bRefused when it cannot take a
    // theme (reported).
    CThemeChannel* FindThemeChannelById(int32_t lId, bool& rbRefused) const;
    CThemeChannel* FindThemeChannelByTheme(const CTheme* pTheme) const;
    void CleanThemeChannelList();
    const sndCList<CThemeChannel*>& GetChannels() const { return m_lstChannels; }

    // The mixing side's transition callbacks; the parameter is the channel.
    static void ImminentTransitionCallBack(void* pvChannel);
    static void EffectiveTransitionCallBack(void* pvChannel);

private:
    bool HasChannel(const CThemeChannel* pChannel) const;
    void Remove(CThemeChannel* pChannel);

    sndCList<CThemeChannel*> m_lstChannels;
};

extern CThemeManager* g_pThemeManager;

// The resource player's theme row (a missing manager answers -1, false or -1.0).
intptr_t SND_fn_lPlayTheme(int32_t lChannel, _tduRefRes hTheme, _SoundParam* pstParam, int32_t lPriority, int32_t lPlayArg,
                           const ZORVFXCHAININFO& oChain);
float SND_fn_fGetPosTheme(void* hTheme);
// The manager made and its callbacks given to the mixing side; destroyed; run once a frame.
void SND_fn_vInitTheme();
void SND_fn_vDesInitTheme();
void SND_fn_vSynchroTheme();
void SND_fn_vStopThemesBeforeUnload(uint32_t ulResourceId, int32_t bQuiet);
