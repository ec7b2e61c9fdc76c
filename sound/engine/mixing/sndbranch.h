// The branch path: the processing half of a sample's voice. In pull order the source's bytes go
// through a decoder, a pitch shifter, a volume-pan tool, a fader and an effect chain, the branch's
// last tool. The branch builds the chain for a resource, keeps its tools when its path is re-armed
// with another resource (rebuilding the decoder when the compression changes and the pitch
// shifter when the channels do), turns a voice's private parameters into a pitch and two gains,
// and passes positions, pauses and fades to the right tool.
//
// Formats: the decoder gets the input format (the resource's channels and rate); the pitch
// shifter the output's type and rate with the input's channels; the others the output format.
#pragma once

#include <cstdint>

#include "sound/engine/mixing/snddecoder.h"
#include "sound/engine/mixing/sndeffects.h"
#include "sound/engine/mixing/sndfader.h"
#include "sound/engine/mixing/sndpitch.h"
#include "sound/engine/mixing/sndvolpan.h"
#include "sound/engine/runtime/snd3d.h"

class BranchPath {
public:
    BranchPath();
    ~BranchPath();
    BranchPath(const BranchPath&) = delete;
    BranchPath& operator=(const BranchPath&) = delete;

    // Stores both formats (false for one refused) and the compression, then CreateBranch.
    bool UpdateBranchPath(const _SND_tdstToolFormat& stInput, const _SND_tdstToolFormat& stOutput, uint32_t ulZip,
                          const SND_tdhToolResource& hResource);
    // Before a re-arm, the source already detached: unlinks and resets the tools, destroys the
    // decoder for another compression and the pitch shifter for other input channels. False
    // (every tool destroyed) when a link will not come undone or a format is refused.
    bool SetBranch(const _SND_tdstToolFormat& stInput, const _SND_tdstToolFormat& stOutput, uint32_t ulZip,
                   const SND_tdhToolResource& hResource);
    // Makes what is missing, gives what exists its format, links them all.
    bool CreateBranch(const SND_tdhToolResource& hResource, const _SND_tdstToolFormat& stOutput);
    bool CreateBranch_Failure();
    void DestroyPath();
    void ResetTools(const SND_tdhToolResource& hResource);

    static bool IsFormatValid(const _SND_tdstToolFormat& stFormat);
    bool SetInputFormat(const _SND_tdstToolFormat& stFormat);
    bool SetOutputFormat(const _SND_tdstToolFormat& stFormat);

    // The source under the decoder: the decoder's answer, -1 without one.
    int32_t AddChild(CTool* pSource);
    int32_t RemoveChild(int32_t lIndex);
    CTool* GetFirstTool() const { return m_pDecoder; }
    // The effect chain, else the fader, the volume-pan tool or the decoder.
    CTool* GetLastTool() const;

    void SetPrivateSndParam(const _PrivateSoundParam* pstParam);
    void SetUserEffectParams(const ZORVFXCHAININFO& oInfo);
    void SetOccObstParams(const _SND_tdstOccObstParam* pstParam);
    // The decoder's position less the renderer latency now, at least 0.0; -1.0 and -2.0 pass.
    float GetPos() const;
    // Seconds pulled from the decoder: -1.0 none, -2.0 finished.
    float GetPulledPos() const { return m_pDecoder ? m_pDecoder->GetPos() : -1.0f; }
    void SetPos(SndReal rSeconds);
    // The volume-pan tool's effective gains; 1.0 and 1.0 without it.
    void GetFinalVolume(SndReal& rLeft, SndReal& rRight) const;
    void StartFade(SndReal rDuration, _SND_tdeFadeType eCurve, SndReal rTarget);
    void InitFadeVolume(SndReal rDb);
    // Cleared (no fade) without a fader.
    void GetFadeInfos(SND_tdstFadeInfo_* pstInfo) const;
    void SetFadeInfos(const SND_tdstFadeInfo_* pstInfo);
    void Pause() const;
    void Resume() const;

    int32_t GetLastSurroundAngle() const { return m_lLastSurroundAngle; }
    void SetLastSurroundAngle(int32_t lAngle) { m_lLastSurroundAngle = lAngle; }
    TDecoder* GetDecoder() const { return m_pDecoder; }
    TPitchShifter* GetPitchShifter() const { return m_pPitch; }
    TVolPan* GetVolPan() const { return m_pVolPan; }
    TFader* GetFader() const { return m_pFader; }
    TEffectChain* GetEffectChain() const { return m_pEffects; }

private:
    // Each tool that exists, in pull order.
    template <typename Fn>
    void ForEachTool(Fn fn) const;

    _SND_tdstToolFormat m_stInput = {0, 0, 0};
    _SND_tdstToolFormat m_stOutput = {0, 0, 0};
    uint32_t m_ulZip = 0;
    TDecoder* m_pDecoder = nullptr;
    TPitchShifter* m_pPitch = nullptr;
    TVolPan* m_pVolPan = nullptr;
    TFader* m_pFader = nullptr;
    TEffectChain* m_pEffects = nullptr;
    int32_t m_lFaderIndex = -1;   // under the effect chain
    int32_t m_lVolPanIndex = -1;  // under the fader
    int32_t m_lDecoderIndex = -1; // under the pitch shifter
    int32_t m_lPitchIndex = -1;   // under the volume-pan tool
    int32_t m_lLastSurroundAngle = 0;
};

// A volume-pan tool's gains (16.16 linear) for private parameters on an output of that many
// channels: mono the volume; pan by the pan law at ucPan; surround by the matrix-surround coefficients of
// the angle, moved on from the last one; another position format 0.
void SND_fn_vPrivateParamToGains(const _PrivateSoundParam& stParam, uint32_t ulChannels, uint8_t ucPan,
                                 int32_t& lLastSurroundAngle, SndReal& rLeft, SndReal& rRight);

// Constructs a branch when *ppBranch is null, then UpdateBranchPath: 0, or -1 with the branch
// destroyed.
int32_t Create_BranchPath(BranchPath** ppBranch, const _SND_tdstToolFormat& stInput, const _SND_tdstToolFormat& stOutput,
                          uint32_t ulZip, const SND_tdhToolResource& hResource);
void Destroy_BranchPath(BranchPath** ppBranch);
