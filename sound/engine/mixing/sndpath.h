// Paths: what a software voice owns. A path builds, owns and drives the chain of tools that turns
// one resource into samples, and answers for each of its outputs the tool that ends it (the voice
// connects that tool into the mix).
//
// - OneShotSAMPLEPath: a source, then a branch (sndbranch.h); re-armable with another sample, with
//   a second source prepared ahead when the next one lies in another storage.
// - OneShotSILENCEPath: a silence tool that only counts its time.
// - LoopingPath: a sample's attack part once, then its loop part for ever, handed over without a
//   gap by a transition tool in loop mode. In memory the loop part is a sound-data object lent
//   over the sample's own bytes from the loop point; streamed, it is the stream from the offset
//   plus the loop point. IMA and Vorbis samples are therefore written as two units that decode on
//   their own (attack, loop).
#pragma once

#include <cstdint>

#include "sound/engine/data/sndresource.h"
#include "sound/engine/mixing/sndbranch.h"
#include "sound/engine/mixing/sndsource.h"
#include "sound/engine/mixing/sndtransition.h"
#include "sound/engine/runtime/sndparam.h"

// What the paths read of a sample record (sndresource.h); false for another kind.
struct SND_tdstSampleInfo {
    uint32_t ulRate;
    uint32_t ulChannels;
    uint32_t ulZip;
    uint32_t ulLoop;
    uint32_t ulLoopBytes;
    uint32_t ulLoopFrames;
    _SND_tdstToolSourceFormat stSource;
};
bool SND_fn_bGetSampleInfo(const _tdstBlockResourceMem* pstResource, SND_tdstSampleInfo* pstInfo);
// A silence's duration in seconds; 0 for another kind.
float SND_fn_fGetSilenceDuration(const _tdstBlockResourceMem* pstResource);
// Whether the resource is a sample read from a stream.
bool SND_fn_bIsStreamedSample(const _tdstBlockResourceMem* pstResource);

class CPath {
public:
    explicit CPath(uint32_t ulNbOutputs) : m_ulNbOutputs(ulNbOutputs) {}
    virtual ~CPath();
    CPath(const CPath&) = delete;
    CPath& operator=(const CPath&) = delete;

    // Sample type 1, 1 or 2 channels.
    virtual bool IsFormatValid(const _SND_tdstToolFormat& stFormat) const;
    // 1 stored, or 0 with the old one kept.
    virtual int32_t SetOutputFormat(const _SND_tdstToolFormat& stFormat);
    virtual void Pause() const = 0;
    virtual void Resume() const = 0;
    virtual void SetPos(SndReal rSeconds) = 0;
    virtual void StartFade(SndReal rDuration, _SND_tdeFadeType eCurve, SndReal rTarget, void (*pfnEnd)(void*),
                           void* pvEnd) = 0;
    virtual void InitFadeVolume(SndReal rDb) = 0;
    // Seconds heard after the software mix's latency; -1.0 none, -2.0 finished.
    virtual float GetPos() = 0;
    // Seconds heard when what is pulled now is heard fLatency seconds later (a hardware stream
    // tool's ring instead of the software mix).
    virtual float GetPosHeardAfter(float fLatency);
    // Left and right gains (16.16 linear) on the output.
    virtual void GetFinalVolume(SndReal& rLeft, SndReal& rRight, uint32_t ulOutput) const = 0;
    virtual CTool* GetLastTool(uint32_t ulOutput) const = 0;
    // As soon as the last tool of one output is done; outputs without one are skipped.
    virtual bool IsDone() const;
    virtual void SetPublicSndParam(_SoundParam* pstParam, uint32_t ulOutput) = 0;
    virtual void SetUserEffectParams(const ZORVFXCHAININFO& oInfo, uint32_t ulOutput) = 0;
    virtual void SetOccObstParams(const _SND_tdstOccObstParam* pstParam) = 0;
    virtual void SetTrackVolume(SndReal, SndReal, _SND_tdeFadeType, SndReal, SndReal) {}
    virtual void IndexedFadeTrack(SndReal, SndReal, _SND_tdeFadeType, SndReal, SndReal) {}
    virtual void GetFadeInfos(SND_tdstFadeInfo_* pstInfo) = 0;
    virtual void SetFadeInfos(SND_tdstFadeInfo_* pstInfo) = 0;

    uint32_t GetNbOutputs() const { return m_ulNbOutputs; }
    const SND_tdhToolResource& GetResource() const { return m_hResource; }
    void SetPathResource(const SND_tdhToolResource& hResource) { m_hResource = hResource; }
    const _SND_tdstToolFormat& GetOutputFormat() const { return m_stFormat; }

protected:
    SND_tdhToolResource m_hResource;
    _SND_tdstToolFormat m_stFormat = {0, 0, 0};
    uint32_t m_ulNbOutputs;
};

class OneShotPath : public CPath {
public:
    explicit OneShotPath(uint32_t ulNbOutputs) : CPath(ulNbOutputs) {}
    // Prepares the source of the next resource ahead of time (a stream starts reading).
    virtual bool PreSetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) = 0;
    // Switches to the next resource, rebuilding what differs.
    virtual bool SetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) = 0;
    // Seconds pulled from the resource's start; -1.0 none, -2.0 finished.
    virtual float GetPulledPos();
    float GetPosHeardAfter(float fLatency) override;
    // The running surround angle, carried over when a theme moves to its next part.
    virtual int32_t GetLastSurroundAngle() const { return m_lLastSurroundAngle; }
    virtual void SetLastSurroundAngle(int32_t lAngle) { m_lLastSurroundAngle = lAngle; }

protected:
    _SND_tdstToolSourceFormat m_stSourceFormat = {};
    int32_t m_lLastSurroundAngle = 0;
};

class OneShotSAMPLEPath : public OneShotPath {
public:
    OneShotSAMPLEPath() : OneShotPath(1) {}
    ~OneShotSAMPLEPath() override;

    void Pause() const override;
    void Resume() const override;
    void SetPos(SndReal rSeconds) override;
    void StartFade(SndReal rDuration, _SND_tdeFadeType eCurve, SndReal rTarget, void (*)(void*), void*) override;
    void InitFadeVolume(SndReal rDb) override;
    float GetPos() override;
    float GetPulledPos() override { return m_pBranch ? m_pBranch->GetPulledPos() : -1.0f; }
    void GetFinalVolume(SndReal& rLeft, SndReal& rRight, uint32_t) const override;
    CTool* GetLastTool(uint32_t) const override;
    // Converts to private parameters; a streamed sample's pitch is limited to 1.0 (reported).
    void SetPublicSndParam(_SoundParam* pstParam, uint32_t) override;
    void SetUserEffectParams(const ZORVFXCHAININFO& oInfo, uint32_t) override;
    void SetOccObstParams(const _SND_tdstOccObstParam* pstParam) override;
    void GetFadeInfos(SND_tdstFadeInfo_* pstInfo) override;
    void SetFadeInfos(SND_tdstFadeInfo_* pstInfo) override;
    int32_t GetLastSurroundAngle() const override { return m_pBranch ? m_pBranch->GetLastSurroundAngle() : m_lLastSurroundAngle; }
    void SetLastSurroundAngle(int32_t lAngle) override {
        m_lLastSurroundAngle = lAngle;
        if (m_pBranch) m_pBranch->SetLastSurroundAngle(lAngle);
    }
    // Same storage: the current source prepares; another: a second source is made.
    bool PreSetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) override;
    // False with the chain destroyed on any failure.
    bool SetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) override;

    // Copies the format and counts one reference on each sound-data object it names.
    void TakeSourceFormat(const _SND_tdstToolSourceFormat& stFormat);
    bool CreatePathAudible();
    void DestroyPath();
    BranchPath* GetBranch() const { return m_pBranch; }
    CSource* GetSource() const { return m_pSource; }
    CSource* GetNextSource() const { return m_pNextSource; }

private:
    bool BranchInputFormat(_SND_tdstToolFormat& stInput, uint32_t& ulZip) const;

    ObjectInfoHandle m_aoSourceRefs[2];
    int32_t m_lChildIndex = -1;
    CSource* m_pSource = nullptr;
    CSource* m_pNextSource = nullptr;
    BranchPath* m_pBranch = nullptr;
};

class OneShotSILENCEPath : public OneShotPath {
public:
    OneShotSILENCEPath() : OneShotPath(1) {}
    ~OneShotSILENCEPath() override;

    void Pause() const override;
    void Resume() const override;
    void SetPos(SndReal rSeconds) override;
    void StartFade(SndReal rDuration, _SND_tdeFadeType eCurve, SndReal rTarget, void (*)(void*), void*) override;
    void InitFadeVolume(SndReal rDb) override;
    float GetPos() override;
    void GetFinalVolume(SndReal& rLeft, SndReal& rRight, uint32_t) const override;
    CTool* GetLastTool(uint32_t) const override { return m_pSilence; }
    void SetPublicSndParam(_SoundParam*, uint32_t) override {}
    void SetUserEffectParams(const ZORVFXCHAININFO&, uint32_t) override {}
    void SetOccObstParams(const _SND_tdstOccObstParam*) override {}
    void GetFadeInfos(SND_tdstFadeInfo_*) override {}
    void SetFadeInfos(SND_tdstFadeInfo_*) override {}
    bool PreSetResource(const _SND_tdstToolSourceFormat&, const SND_tdhToolResource&) override { return true; }
    bool SetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) override;

    bool CreatePath(const SND_tdhToolResource& hResource);

private:
    TVirtualSample* m_pSilence = nullptr;
};

class LoopingPath : public CPath {
public:
    LoopingPath() : CPath(1) {}
    ~LoopingPath() override;

    void Pause() const override;
    void Resume() const override;
    // In the loop: less the attack's duration.
    void SetPos(SndReal rSeconds) override;
    void StartFade(SndReal, _SND_tdeFadeType, SndReal, void (*)(void*), void*) override {}
    void InitFadeVolume(SndReal) override {}
    // In the loop: plus the attack's duration. Just after the loop has gone round in what is
    // pulled, the end of the pass before is still heard.
    float GetPos() override;
    float GetPosHeardAfter(float fLatency) override;
    void GetFinalVolume(SndReal& rLeft, SndReal& rRight, uint32_t ulOutput) const override;
    CTool* GetLastTool(uint32_t) const override { return m_pTransition; }
    bool IsDone() const override;
    void SetPublicSndParam(_SoundParam* pstParam, uint32_t) override;
    void SetUserEffectParams(const ZORVFXCHAININFO& oInfo, uint32_t) override;
    void SetOccObstParams(const _SND_tdstOccObstParam* pstParam) override;
    void SetTrackVolume(SndReal a, SndReal b, _SND_tdeFadeType c, SndReal d, SndReal e) override;
    void IndexedFadeTrack(SndReal a, SndReal b, _SND_tdeFadeType c, SndReal d, SndReal e) override;
    void GetFadeInfos(SND_tdstFadeInfo_*) override {}
    void SetFadeInfos(SND_tdstFadeInfo_*) override {}

    // Splits the resource into its two parts: SND_C_OK, or SND_C_E_FAIL (reported when the loop
    // point lies outside the data).
    SndResult Construct(const SND_tdhToolResource& hResource);
    bool CreatePath(_SoundParam* pstParams, const ZORVFXCHAININFO* pstFx);
    bool IsInLoop() const { return m_bInLoop; }
    float GetAttackDuration() const { return m_fAttackDuration; }
    OneShotPath* GetOneShotPath() const { return m_pOneShot; }
    TTransition* GetTransition() const { return m_pTransition; }
    const _SND_tdstToolSourceFormat& GetLoopSourceFormat() const { return m_stLoopFormat; }
    const _SND_tdstToolSourceFormat& GetAttackSourceFormat() const { return m_stAttackFormat; }

    static void ImminentEndOfStreamingCallback(void* pvPath);
    static void TransitionCallback(void* pvPath);
    static void EndOfFadeCallback(void*) {}

private:
    bool IsSample() const;

    _SND_tdstToolSourceFormat m_stAttackFormat = {};
    _SND_tdstToolSourceFormat m_stLoopFormat = {};
    ObjectInfoHandle m_aoLoopRefs[2];
    OneShotPath* m_pOneShot = nullptr;
    TTransition* m_pTransition = nullptr;
    int32_t m_lChildIndex = -1;
    bool m_bInLoop = false;
    uint32_t m_ulLoopPasses = 0;  // passes of the loop part begun
    float m_fAttackDuration = 0.0f;
    float m_fLoopDuration = 0.0f;  // 0: not known
    bool m_bLoopPrepared = false;
    _SoundParam m_stParams = {};
    ObjectInfoHandle m_oSampleData;
};

// By the resource's kind: a sample, silence or multitrack path (sndmtpath.h: a 3D one when a
// track is placed in space); -1 for another kind. The formats, parameters and effect descriptions: one per output.
int32_t Create_OneShotPath(OneShotPath** ppOut, const _SND_tdstToolSourceFormat& stSource,
                           const _SND_tdstToolFormat* pstFormats, const SND_tdhToolResource& hResource,
                           _SoundParam* pstParams, const ZORVFXCHAININFO* pstFx);
int32_t Create_OneShotSAMPLEPath(OneShotPath** ppOut, const _SND_tdstToolSourceFormat& stSource,
                                 const _SND_tdstToolFormat& stFormat, const SND_tdhToolResource& hResource,
                                 _SoundParam* pstParams, const ZORVFXCHAININFO* pstFx);
int32_t Create_OneShotSILENCEPath(OneShotPath** ppOut, const _SND_tdstToolFormat& stFormat,
                                  const SND_tdhToolResource& hResource, _SoundParam* pstParams,
                                  const ZORVFXCHAININFO* pstFx);
int32_t Create_LoopingPath(LoopingPath** ppOut, const _SND_tdstToolFormat& stFormat, const SND_tdhToolResource& hResource,
                           _SoundParam* pstParams, const ZORVFXCHAININFO* pstFx);
// Destroys and frees any path; clears the pointer.
void Destroy_Path(CPath** ppPath);
template <typename T>
void Destroy_Path(T** ppPath) {
    CPath* p = *ppPath;
    Destroy_Path(&p);
    *ppPath = nullptr;
}
