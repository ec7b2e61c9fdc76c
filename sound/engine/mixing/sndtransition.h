// The transition tool: one child at a time, handed over to the next without a gap. When the child
// delivers its last frame inside a pull, the owner is told (effective transition), attaches the
// next child at once, and the same request is filled on from it, right behind the last frame of
// the old one. Around that the owner hears of four moments: the end of the child is near
// (imminent end), the change has happened (effective), the change is heard one renderer latency
// later (audible), and a fade has run its time (the fade itself is done by the owner's faders).
// The latency is the one measured when the wait starts.
//
// The position counts frames heard: after a start or a fade it stays 0 until one latency has been
// pulled. In loop mode (looping paths) both waits are 0 and there is no position (-1.0). The
// position asked for is what is heard at that moment: the frames counted with the latency of the
// wait, moved by how far the latency of what pulls the tool has changed since.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndvolume.h"
#include "sound/engine/mixing/sndtool.h"

// The console renderer's latency: 0.25 s (16.16).
constexpr SndReal SND_C_CONSOLE_LATENCY = 16384;
// The latency of what is pulled now, in seconds: what is pulled is heard that much later. While a
// hardware stream tool pulls its chain, that tool's (SND_fn_vSetPullLatency, -1.0 ends it); else
// the renderer's (the host's measured one, or the console's); without a renderer the value set
// with SND_fn_vSetRendererLatency, 0.25 at first.
float SND_fn_fGetRendererLatency();
void SND_fn_vSetRendererLatency(float fSeconds);
void SND_fn_vSetPullLatency(float fSeconds);
bool SND_fn_bIsPullLatencySet();
// A measured latency (16.16), or the console's where there is none (-1), in seconds.
inline float SND_fn_fLatencyOrConsole(SndReal rMeasured) {
    return static_cast<float>(rMeasured >= 0 ? rMeasured : SND_C_CONSOLE_LATENCY) / 65536.0f;
}

class TTransition : public CTool {
public:
    typedef void (*tdfnCallback)(void*);

    TTransition();

    // Sample type 1 with the tool's channels and rate; replaces a child already there. 0 or -1.
    int32_t AddChild(CTool* pChild) override;
    int32_t ChangeChild(CTool*, int32_t) override { return 0; }
    // Drops the child (never destroys it): 1, or 0 without a child.
    int32_t RemoveChild(int32_t lId) override;
    int32_t IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const override;
    int32_t SetOutputFormat(const _SND_tdstToolFormat& stFormat) override;
    void SetPos(SndReal) override {}
    // Seconds heard of the current part; -1.0 in loop mode, -2.0 done.
    float GetPos() const override;
    int32_t GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void* pvCaller) override;
    // Drops the child; state, flags and fade stay.
    void Reset() override;

    void SetEffectiveTransitionCallback(tdfnCallback pfn, void* pv) { m_astCallbacks[E_EFFECTIVE] = {pfn, pv}; }
    void SetEndOfFadeCallback(tdfnCallback pfn, void* pv) { m_astCallbacks[E_END_OF_FADE] = {pfn, pv}; }
    void SetImminentEndOfStreamingCallback(tdfnCallback pfn, void* pv) { m_astCallbacks[E_IMMINENT] = {pfn, pv}; }
    void SetAudibleTransitionCallback(tdfnCallback pfn, void* pv) { m_astCallbacks[E_AUDIBLE] = {pfn, pv}; }
    // Times a fade of the duration (seconds, engine real); the curve and target are the owner's.
    void StartFade(SndReal rDuration, _SND_tdeFadeType eCurve, SndReal rTarget);
    void SetLoopMode(bool bLoop) { m_bLoopMode = bLoop; }
    bool IsLoopMode() const { return m_bLoopMode; }
    CTool* GetChild() const { return m_pChild; }
    bool IsTransitionPending() const { return m_bTransitionPending; }

private:
    enum { E_EFFECTIVE, E_END_OF_FADE, E_IMMINENT, E_AUDIBLE, E_NB_CALLBACKS };
    struct Callback {
        tdfnCallback pfn;
        void* pv;
    };
    void Raise(int32_t lWhich) const;
    // The latency in frames at the output rate; 0 in loop mode.
    int32_t LatencyFrames() const;
    // The latency now of what pulls the tool: the software mix's, or else the one of its last pull.
    int32_t HeardLatencyFrames() const;
    // ulAt: the frames of the pull up to the child's status.
    void OnChildStatus(int32_t& lStatus, uint32_t ulAt);
    void CountHeard(uint32_t ulDelivered, uint32_t ulRequested);
    void CountFade(uint32_t ulRequested);

    bool m_bLoopMode = false;
    CTool* m_pChild = nullptr;
    Callback m_astCallbacks[E_NB_CALLBACKS] = {};
    bool m_bFadeRunning = false;
    int32_t m_lFadeLength = 0;
    int32_t m_lFadeElapsed = 0;
    bool m_bChildDone = false;
    bool m_bTransitionPending = false;
    bool m_bImminentDeferred = false;
    int32_t m_lLatencyCountdown = 0;
    bool m_bImminentSignalled = false;
    uint32_t m_ulFrameSize = 0;
    int32_t m_lPosition = 0;
    int32_t m_lStartCountdown = 0;
    bool m_bStartCountdownActive = true;
    bool m_bStartLatencyPending = true;  // the start's wait is measured at the next pull
    int32_t m_lStartPulled = 0;          // frames pulled during the start's wait
    int32_t m_lCountedLatency = 0;       // the latency the position counts with
    int32_t m_lChangeLatency = 0;        // the one of a change not heard yet
    bool m_bPulledByMix = true;          // its last pull came from the software mix
    float m_fPullLatency = 0.0f;         // the latency of its last pull
};

int32_t Create_TTransition(TTransition** ppOut, const _SND_tdstToolFormat& stFormat);
void Destroy_TTransition(TTransition** ppTool);
