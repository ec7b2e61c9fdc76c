// The multitrack paths. A multitrack's stream is read by one source and split by the
// demultiplexer (sndmultitrack.h); each track is decoded and converted by its own branch and
// faded by its own fader.
//
// - OneShotMULTITRACKPath: the tracks' faders mixed by an adder at the highest track rate, then a
//   final pitch shifter, volume-pan tool and effect chain: one output.
// - OneShotMULTITRACK3DPath: one output per track (its fader), each placed on its own; a track
//   plays at its public volume plus its static volume, within -96 to 0 dB.
// - CMultitrack3DLoopingPath: a 3D path whose outputs each go through a transition tool in loop
//   mode. The stream restarts once a pass, when the first track ends; each track's chain is
//   rebuilt when that track ends, and goes on with its header data and the new pass.
//
// A track has three volume stages: its static volume (the branch's parameters), the track
// volume of the multitrack channel (the branch's own fader, SetTrackVolume) and the indexed fade
// (the track's fader, IndexedFadeTrack).
#pragma once

#include <cstdint>

#include "sound/engine/mixing/sndadder.h"
#include "sound/engine/mixing/sndmultitrack.h"
#include "sound/engine/mixing/sndpath.h"

// What the paths share: the source, the demultiplexer, and per track a branch and a fader.
class OneShotMultiTrackBase : public OneShotPath {
public:
    explicit OneShotMultiTrackBase(uint32_t ulNbOutputs) : OneShotPath(ulNbOutputs) {}
    ~OneShotMultiTrackBase() override;

    void SetPos(SndReal) override {}
    void StartFade(SndReal, _SND_tdeFadeType, SndReal, void (*)(void*), void*) override {}
    void InitFadeVolume(SndReal) override {}
    // Ignored unless 0 <= track < tracks, the track has a branch and the channel is the path's.
    void SetTrackVolume(SndReal rVolume, SndReal rDuration, _SND_tdeFadeType eCurve, SndReal lTrack, SndReal lChannel) override;
    void IndexedFadeTrack(SndReal rVolume, SndReal rDuration, _SND_tdeFadeType eCurve, SndReal lTrack,
                          SndReal lChannel) override;
    // One entry per track: its branch's fade and the path's channel.
    void GetFadeInfos(SND_tdstFadeInfo_* pstInfo) override;
    // Entries of the path's channel only.
    void SetFadeInfos(SND_tdstFadeInfo_* pstInfo) override;

    // A multitrack's track count; 0 for another kind.
    static uint32_t TrackCount(const _tdstBlockResourceMem* pstResource);
    uint32_t GetNbTracks() const { return m_ulNbTracks; }
    uint32_t GetMixFrequency() const { return m_ulMixFrequency; }
    int32_t GetChannelId() const { return m_lChannelId; }
    CSource* GetSource() const { return m_pSource; }
    TMultiTrack* GetDemultiplexer() const { return m_pDemultiplexer; }
    BranchPath* GetBranch(uint32_t ulTrack) const { return ulTrack < m_ulNbTracks ? m_ppBranches[ulTrack] : nullptr; }
    TFader* GetFader(uint32_t ulTrack) const { return ulTrack < m_ulNbTracks ? m_ppFaders[ulTrack] : nullptr; }
    // The channel's stored volume of the track, else 0 dB.
    SndReal GetFadeVolumeTrack(uint32_t ulTrack) const;

    // The resource (2 to 16 tracks), its source format, channel and mix frequency.
    bool Construct(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource);

protected:
    void TakeSourceFormat(const _SND_tdstToolSourceFormat& stFormat);
    // The output format of the track's branch.
    virtual _SND_tdstToolFormat TrackOutputFormat(uint32_t ulTrack) const = 0;
    // Sizes the per-track tables to the resource; the tools of tracks beyond it are destroyed.
    bool AllocateBuffers();
    // Source, demultiplexer, branches, associations and faders, reusing what exists.
    bool BuildTracks();
    // New tracks: the branch's fader at the channel's volume, the track's fader at 0 dB.
    void InitTrackFades();
    void ClearNewTracks();
    // The track's public parameters as private ones (track -1: the whole mix), the pitch of a
    // streamed resource limited to 1.0 (reported).
    void ConvertParam(const _SoundParam* pstParam, _PrivateSoundParam* pstPrivate, int32_t lTrack) const;
    bool ElementInput(uint32_t ulTrack, _SND_tdstToolFormat& stInput, uint32_t& ulZip, SndReal* prStatic = nullptr) const;
    bool AcceptsTrack(SndReal lTrack, SndReal lChannel) const;
    bool PrepareNextSource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource);
    void PauseTracks() const;
    void ResumeTracks() const;
    // Every tool and table released: a second call does nothing.
    virtual void RemovePath();

    ObjectInfoHandle m_aoSourceRefs[2];
    CSource* m_pSource = nullptr;
    CSource* m_pNextSource = nullptr;
    TMultiTrack* m_pDemultiplexer = nullptr;
    int32_t m_lSourceIndex = -1;
    TFader** m_ppFaders = nullptr;
    BranchPath** m_ppBranches = nullptr;
    int32_t* m_plFaderIndex = nullptr;   // fader <- branch
    int32_t* m_plBranchIndex = nullptr;  // branch <- demultiplexer
    uint32_t m_ulNbTracks = 0;
    uint32_t m_ulMixFrequency = 0;
    uint32_t* m_pbNewTrack = nullptr;
    int32_t m_lChannelId = 0;
};

class OneShotMULTITRACKPath : public OneShotMultiTrackBase {
public:
    OneShotMULTITRACKPath() : OneShotMultiTrackBase(1) {}
    ~OneShotMULTITRACKPath() override;

    void Pause() const override;
    void Resume() const override;
    // Track 0's branch; -1.0 without it.
    float GetPos() override;
    float GetPulledPos() override { return GetBranch(0) ? GetBranch(0)->GetPulledPos() : -1.0f; }
    // The branches' mean gains times the final volume-pan tool's.
    void GetFinalVolume(SndReal& rLeft, SndReal& rRight, uint32_t) const override;
    CTool* GetLastTool(uint32_t) const override { return m_pEffects; }
    void SetPublicSndParam(_SoundParam* pstParam, uint32_t) override;
    void SetUserEffectParams(const ZORVFXCHAININFO& oInfo, uint32_t) override;
    void SetOccObstParams(const _SND_tdstOccObstParam* pstParam) override;
    bool PreSetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) override;
    // Another multitrack on the same tools; false with the whole graph released.
    bool SetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) override;

    // After Construct: the tables, the first parameters and effects, the graph.
    bool Create(_SoundParam* pstParam, const ZORVFXCHAININFO* pstFx);
    TAdder* GetAdder() const { return m_pAdder; }
    TPitchShifter* GetPitchShifter() const { return m_pPitch; }
    TVolPan* GetVolPan() const { return m_pVolPan; }
    const _PrivateSoundParam& GetPrivateParam() const { return m_stPrivate; }

protected:
    _SND_tdstToolFormat TrackOutputFormat(uint32_t) const override;
    void RemovePath() override;

private:
    bool CreateMultiTrackPath();
    void SetVolPan();

    TPitchShifter* m_pPitch = nullptr;
    TAdder* m_pAdder = nullptr;
    TVolPan* m_pVolPan = nullptr;
    TEffectChain* m_pEffects = nullptr;
    int32_t m_lAdderIndex = -1;    // pitch shifter <- adder
    int32_t m_lPitchIndex = -1;    // volume-pan <- pitch shifter
    int32_t m_lVolPanIndex = -1;   // effect chain <- volume-pan
    int32_t* m_plAdderIndex = nullptr;  // adder <- fader, per track
    _PrivateSoundParam m_stPrivate = {SND_C_REAL_ONE, 0, SND_E_POSITION_PAN, {{64, 0}}, {}};
    ZORVFXCHAININFO m_oFx;
};

class OneShotMULTITRACK3DPath : public OneShotMultiTrackBase {
public:
    explicit OneShotMULTITRACK3DPath(uint32_t ulTracks) : OneShotMultiTrackBase(ulTracks) {}
    ~OneShotMULTITRACK3DPath() override;

    void Pause() const override;
    void Resume() const override;
    // The tracks' positions combined (CombinePositions).
    float GetPos() override;
    // Over the tracks' positions: the smallest, where -1.0 counts as one; -2.0 when all are -2.0,
    // -1.0 when all are -1.0 (or there are none).
    static float CombinePositions(const float* pfPositions, uint32_t ulCount);
    void GetFinalVolume(SndReal& rLeft, SndReal& rRight, uint32_t ulOutput) const override;
    CTool* GetLastTool(uint32_t ulOutput) const override { return GetFader(ulOutput); }
    void SetPublicSndParam(_SoundParam* pstParam, uint32_t ulOutput) override;
    // Applied by the track's next SetVolPan.
    void SetUserEffectParams(const ZORVFXCHAININFO& oInfo, uint32_t ulOutput) override;
    void SetOccObstParams(const _SND_tdstOccObstParam*) override {}
    bool PreSetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) override;
    // Refused: a 3D path plays one resource.
    bool SetResource(const _SND_tdstToolSourceFormat&, const SND_tdhToolResource&) override { return false; }

    // After Construct: one output format, parameter block and effect description per track (no
    // descriptions: none).
    bool Create(const _SND_tdstToolFormat* pstOutputs, _SoundParam* pstParams, const ZORVFXCHAININFO* pstFx);
    // The looping path's restart: the source prepares the same stream again,
    bool PreSetResource();
    // and the demultiplexer and source start it over.
    bool SetResource();
    // The track's chain rebuilt for the next pass; false with the whole graph released.
    bool ResetOneTrack(uint32_t ulTrack);
    // The volume the track's branch plays at: public + static, within -96 .. 0 dB.
    SndReal GetTrackVolume(uint32_t ulTrack) const;

protected:
    _SND_tdstToolFormat TrackOutputFormat(uint32_t ulTrack) const override { return m_pstOutputs[ulTrack]; }
    void RemovePath() override;

private:
    void SetVolPan(uint32_t ulTrack);
    void SetTrackStaticVolumes();

    _PrivateSoundParam* m_pstPrivate = nullptr;
    ZORVFXCHAININFO* m_poFx = nullptr;
    SndReal* m_prPublic = nullptr;
    SndReal* m_prStatic = nullptr;
    _SND_tdstToolFormat* m_pstOutputs = nullptr;
    uint32_t m_ulNbTables = 0;
};

class CMultitrack3DLoopingPath : public CPath {
public:
    explicit CMultitrack3DLoopingPath(uint32_t ulTracks) : CPath(ulTracks) {}
    ~CMultitrack3DLoopingPath() override;

    void Pause() const override;
    void Resume() const override;
    void SetPos(SndReal) override {}
    void StartFade(SndReal, _SND_tdeFadeType, SndReal, void (*)(void*), void*) override {}
    void InitFadeVolume(SndReal) override {}
    float GetPos() override { return m_pInner ? m_pInner->GetPos() : -1.0f; }
    void GetFinalVolume(SndReal& rLeft, SndReal& rRight, uint32_t ulOutput) const override;
    CTool* GetLastTool(uint32_t ulOutput) const override;
    void SetPublicSndParam(_SoundParam* pstParam, uint32_t ulOutput) override;
    void SetUserEffectParams(const ZORVFXCHAININFO& oInfo, uint32_t ulOutput) override;
    void SetOccObstParams(const _SND_tdstOccObstParam* pstParam) override;
    void SetTrackVolume(SndReal a, SndReal b, _SND_tdeFadeType c, SndReal d, SndReal e) override;
    void IndexedFadeTrack(SndReal a, SndReal b, _SND_tdeFadeType c, SndReal d, SndReal e) override;
    void GetFadeInfos(SND_tdstFadeInfo_*) override {}
    void SetFadeInfos(SND_tdstFadeInfo_*) override {}

    bool Create(const _SND_tdstToolFormat* pstOutputs, const SND_tdhToolResource& hResource, _SoundParam* pstParams,
                const ZORVFXCHAININFO* pstFx);
    OneShotMULTITRACK3DPath* GetInner() const { return m_pInner; }
    TTransition* GetTransition(uint32_t ulTrack) const { return ulTrack < m_ulNbTracks ? m_ppTransitions[ulTrack] : nullptr; }
    uint32_t GetRestarts() const { return m_ulRestarts; }

    static void ImminentEndOfStreamingCallback(void* pvContext);
    static void TransitionCallback(void* pvContext);

private:
    struct Context {
        uint32_t ulTrack;
        CMultitrack3DLoopingPath* pPath;
    };

    _SND_tdstToolSourceFormat m_stSource = {};
    OneShotMULTITRACK3DPath* m_pInner = nullptr;
    TTransition** m_ppTransitions = nullptr;
    int32_t m_lChildIndex = -1;
    Context* m_pstContexts = nullptr;
    uint32_t m_ulNbTracks = 0;
    _SND_tdstToolFormat* m_pstOutputs = nullptr;
    uint32_t* m_pulTrackPass = nullptr;  // the passes each track has ended
    uint32_t m_bRestartPrepared = 0;
    uint32_t m_ulRestarts = 0;
};

int32_t Create_OneShotMULTITRACKPath(OneShotPath** ppOut, const _SND_tdstToolSourceFormat& stFormat,
                                     const _SND_tdstToolFormat& stOutput, const SND_tdhToolResource& hResource,
                                     _SoundParam* pstParam, const ZORVFXCHAININFO* pstFx);
// outputs and params: one per track; fx: one for every track.
int32_t Create_OneShotMULTITRACK3DPath(OneShotMULTITRACK3DPath** ppOut, const _SND_tdstToolSourceFormat& stFormat,
                                       const _SND_tdstToolFormat* pstOutputs, const SND_tdhToolResource& hResource,
                                       _SoundParam* pstParams, const ZORVFXCHAININFO* pstFx);
int32_t Create_Multitrack3DLoopingPath(CMultitrack3DLoopingPath** ppOut, const _SND_tdstToolFormat* pstOutputs,
                                       const SND_tdhToolResource& hResource, _SoundParam* pstParams,
                                       const ZORVFXCHAININFO* pstFx);
