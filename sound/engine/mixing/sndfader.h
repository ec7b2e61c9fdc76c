// The fader: timed volume fades along the engine's fade curves. The volume is worked out once a
// pull, from the progress reached at the start of the pull, and handed to the tool below it
// (the volume-pan tool) with SetVolFade; it holds for the whole block. A running fade's state
// moves from one fader to another with GetFadeInfos and SetFadeInfos.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndvolume.h"
#include "sound/engine/mixing/sndtool.h"

// A fade as handed from one fader to another.
struct SND_tdstFadeInfo_ {
    SndReal rProgress;  // 0 .. 1.0; 0 when no fade runs
    _SND_tdeFadeType eCurve;
    SndReal rDuration;  // seconds
    SndReal rStartDb;
    SndReal rTargetDb;
    int32_t bRunning;
    SndReal rCurrentDb;
    // The multitrack paths' list, one entry per track in track order: the seven words above of
    // the track's fade, then the path's multitrack channel.
    struct Track {
        int32_t alFade[7];
        int32_t lChannel;
    };
    uint32_t ulNbTracks;
    Track astTracks[16];
};

class TFader : public CSingleChildTool {
public:
    TFader() = default;

    // Every format.
    int32_t IsInputFormatValid(const _SND_tdstToolFormat&) const override { return 1; }
    // The volume offset (dB) added to the fade's volume.
    void SetVolFade(SndReal rDb) override { m_rOffsetDb = rDb; }
    void SetPos(SndReal) override {}
    int32_t GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void* pvCaller) override;

    // The target at once; any fade stops.
    void InitFadeVolume(SndReal rDb);
    // A fade to rTargetDb over rDuration seconds; from where a running fade has got to. A duration
    // of 0 sets the target at once.
    void StartFade(SndReal rDuration, _SND_tdeFadeType eCurve, SndReal rTargetDb);
    void GetFadeInfos(SND_tdstFadeInfo_* pstInfo) const;
    void SetFadeInfos(const SND_tdstFadeInfo_* pstInfo);
    bool IsFading() const { return m_bRunning; }

private:
    SndReal Progress() const;

    SndReal m_rOffsetDb = 0;
    int32_t m_lFramesLeft = 0;
    SndReal m_rTargetDb = 0;
    bool m_bRunning = false;
    SndReal m_rDuration = 0;
    _SND_tdeFadeType m_eCurve = SND_E_FADE_LINEAR;
    SndReal m_rStartDb = 0;
    SndReal m_rCurrentDb = 0;
};

int32_t Create_TFader(TFader** ppOut, const _SND_tdstToolFormat& stFormat);
void Destroy_TFader(TFader** ppFader);
