/*
 * Builds the chains of sound tools that play a multitrack resource. A source feeds a
 * demultiplexer, which feeds one branch per track, with a fader behind each branch. The plain path
 * adds the faders into one mix and passes it through pitch, volume/pan and effects; the 3D path
 * keeps the tracks apart, with parameters of their own; the looping path wraps a 3D path, puts a
 * transition behind each track and restarts the stream from their callbacks. Construct has to come
 * before Create, because the table sizes and the mix frequency come from the resource it stores.
 */
#include "sound/engine/mixing/sndmtpath.h"

#include <new>

#include "sound/engine/data/sndconflists.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/mixing/sndmanager.h"

namespace {

// The lowest volume ClampDb lets through, in the scaled integers that SndReal uses for decibels.
constexpr SndReal kFloorDb = -96 * SND_C_REAL_ONE;

const _tdstBlockResourceMem* Record(const SND_tdhToolResource& hResource) { return hResource.GetNativePtr(); }

// Reallocates a table and fills only the entries from ulOld up, so those below keep their values:
// growing from 2 to 4 writes entries 2 and 3. The pointer is replaced only on success. A count of
// zero still asks for one element, so the requested size is never zero.
template <typename T>
bool Resize(T*& p, uint32_t ulOld, uint32_t ulNew, const T& stFill) {
    void* pv = ZorvExt::Memory::Realloc(p, (ulNew ? ulNew : 1) * static_cast<uint32_t>(sizeof(T)), alignof(T));
    if (!pv) return false;
    p = static_cast<T*>(pv);
    for (uint32_t i = ulOld; i < ulNew; ++i) p[i] = stFill;
    return true;
}

// ulDataOrHeadKept has two readings. For a sound in memory it is the handle of the data; for a
// streamed one it only tells whether a head is kept, and the handle of that head is ulHeadData.
// The second reference is therefore empty unless the sound is streamed with a head.
void TakeRefs(ObjectInfoHandle (&aoRefs)[2], const _SND_tdstToolSourceFormat& stFormat) {
    aoRefs[0] = ObjectInfoHandle(stFormat.ulStreamed ? stFormat.ulStreamData : stFormat.ulDataOrHeadKept);
    aoRefs[1] = stFormat.ulStreamed && stFormat.ulDataOrHeadKept ? ObjectInfoHandle(stFormat.ulHeadData) : ObjectInfoHandle();
}

// Limits a volume to the range from -96 dB to 0 dB: -100 becomes -96 and +3 becomes 0, both scaled
// by SND_C_REAL_ONE.
SndReal ClampDb(SndReal r) { return r < kFloorDb ? kFloorDb : r > 0 ? 0 : r; }

}  // namespace

// ---- What the paths share ----

OneShotMultiTrackBase::~OneShotMultiTrackBase() {
    m_aoSourceRefs[0] = ObjectInfoHandle();
    m_aoSourceRefs[1] = ObjectInfoHandle();
    // When a derived path is destroyed, its own destructor has already run this removal once, so
    // RemovePath has to stand being called again on an emptied object.
    OneShotMultiTrackBase::RemovePath();
}

// Gives 0 both for a null record and for a resource of another kind, so callers can test the count
// alone and need not look at the kind first.
uint32_t OneShotMultiTrackBase::TrackCount(const _tdstBlockResourceMem* pstResource) {
    return pstResource && pstResource->ulKind == SND_E_RES_MULTITRACK ? pstResource->aulKindWords[SND_C_MTW_NBTRACKS] : 0;
}

// The format and the references are replaced together, so the references held are those of the
// format stored.
void OneShotMultiTrackBase::TakeSourceFormat(const _SND_tdstToolSourceFormat& stFormat) {
    m_stSourceFormat = stFormat;
    TakeRefs(m_aoSourceRefs, stFormat);
}

// The track count is tested before any member changes, so a refused resource leaves the object as
// it was. The mix frequency is the highest among the tracks: 22050 and 44100 give 44100.
// SetResource calls this again for a new resource.
bool OneShotMultiTrackBase::Construct(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) {
    const uint32_t ulTracks = TrackCount(Record(hResource));
    if (ulTracks < SND_C_MTT_MIN_TRACKS || ulTracks > SND_C_MTT_MAX_TRACKS) return false;
    TakeSourceFormat(stFormat);
    m_hResource = hResource;
    m_lChannelId = static_cast<int32_t>(Record(hResource)->aulKindWords[SND_C_MTW_CHANNEL]);
    // Cleared first because the object may have played another resource, whose higher frequency
    // would otherwise survive the search for the maximum.
    m_ulMixFrequency = 0;
    _tdstMultiTrackElement st;
    for (uint32_t i = 0; SND_fn_bGetMultiTrackElement(Record(hResource), i, &st); ++i)
        if (st.ulFrequency > m_ulMixFrequency) m_ulMixFrequency = st.ulFrequency;
    return true;
}

// Turns the record of one track into the input format of its branch; the samples leave the
// branch's decoder side described as 16-bit whatever the track's ulZip is. On failure none of the
// outputs is written, and prStatic may be null when the static volume is not wanted.
bool OneShotMultiTrackBase::ElementInput(uint32_t ulTrack, _SND_tdstToolFormat& stInput, uint32_t& ulZip,
                                         SndReal* prStatic) const {
    _tdstMultiTrackElement st;
    if (!SND_fn_bGetMultiTrackElement(Record(m_hResource), ulTrack, &st)) return false;
    stInput = {SND_C_TOOL_DATA_S16, st.ulChannels, st.ulFrequency};
    ulZip = st.ulZip;
    if (prStatic) *prStatic = st.rStaticVolume;
    return true;
}

// Brings the per-track tables to the track count of the current resource. Going from 4 tracks to 2
// destroys the tools of tracks 2 and 3; going from 2 to 4 gives the added entries null tools,
// indices of -1 and a raised new-track flag. With an unchanged count nothing is touched, so the
// flags stay lowered and running fades are kept.
bool OneShotMultiTrackBase::AllocateBuffers() {
    const uint32_t ulNew = TrackCount(Record(m_hResource));
    const uint32_t ulOld = m_ulNbTracks;
    if (ulNew == ulOld && m_ppBranches) return true;
    // The tools of tracks the new resource does not have.
    for (uint32_t t = ulNew; t < ulOld; ++t) {
        Destroy_BranchPath(&m_ppBranches[t]);
        Destroy_TFader(&m_ppFaders[t]);
    }
    const uint32_t ulKeep = ulOld < ulNew ? ulOld : ulNew;
    const bool bOk = Resize<TFader*>(m_ppFaders, ulKeep, ulNew, nullptr) &&
                     Resize<BranchPath*>(m_ppBranches, ulKeep, ulNew, nullptr) &&
                     Resize<int32_t>(m_plFaderIndex, ulKeep, ulNew, -1) &&
                     Resize<int32_t>(m_plBranchIndex, ulKeep, ulNew, -1) && Resize<uint32_t>(m_pbNewTrack, ulKeep, ulNew, 1);
    // If one table could not be resized, the count falls back to the number of entries that all
    // five tables still hold, resized or not. Loops over m_ulNbTracks, such as the one in
    // RemovePath, therefore stay within bounds after a failure.
    m_ulNbTracks = bOk ? ulNew : ulKeep;
    return bOk;
}

// Creates the tools that are missing and updates those that exist, so it serves both the first
// build and the rebuild after SetResource. A connection index of 0 or more marks a link already
// made, which is skipped; whoever breaks a link must put its index back to -1. On failure the
// parts built so far stay in place for the caller to remove.
bool OneShotMultiTrackBase::BuildTracks() {
    if (!m_pSource && Create_Source(&m_pSource, m_stSourceFormat, m_hResource) != 0) return false;
    if (!m_pDemultiplexer && Create_TMultiTrack(&m_pDemultiplexer, m_ulNbTracks) != 0) return false;
    if (m_lSourceIndex < 0) {
        m_lSourceIndex = m_pDemultiplexer->AddChild(m_pSource);
        if (m_lSourceIndex < 0) return false;
    }
    for (uint32_t t = 0; t < m_ulNbTracks; ++t) {
        _SND_tdstToolFormat stInput;
        uint32_t ulZip = 0;
        if (!ElementInput(t, stInput, ulZip)) return false;
        const _SND_tdstToolFormat stOutput = TrackOutputFormat(t);
        BranchPath*& pBranch = m_ppBranches[t];
        const bool bMade = pBranch ? pBranch->UpdateBranchPath(stInput, stOutput, ulZip, m_hResource)
                                   : Create_BranchPath(&pBranch, stInput, stOutput, ulZip, m_hResource) == 0;
        if (!bMade) return false;
    }
    // This needs the branches made in the loop above, since it is their first tool that the
    // demultiplexer has to match with a track number. The present match is looked up first, so a
    // pair that is still valid is not associated twice.
    for (uint32_t t = 0; t < m_ulNbTracks; ++t)
        if (m_pDemultiplexer->GetAssociatedTrack(m_ppBranches[t]->GetFirstTool()) != static_cast<int32_t>(t) &&
            !m_pDemultiplexer->Associate(m_ppBranches[t]->GetFirstTool(), t))
            return false;
    for (uint32_t t = 0; t < m_ulNbTracks; ++t) {
        if (m_plBranchIndex[t] >= 0) continue;
        m_plBranchIndex[t] = m_ppBranches[t]->AddChild(m_pDemultiplexer);
        // Only index 0 is accepted: the demultiplexer has to be the first child of the branch. The
        // same rule holds for the branch's last tool in the fader below.
        if (m_plBranchIndex[t] != 0) return false;
    }
    for (uint32_t t = 0; t < m_ulNbTracks; ++t) {
        _SND_tdstToolFormat stLast;
        // The fader copies the format that the branch really delivers, which is why the branches
        // are created or updated before this loop.
        m_ppBranches[t]->GetLastTool()->GetOutputFormat(stLast);
        TFader*& pFader = m_ppFaders[t];
        if (pFader ? !pFader->SetOutputFormat(stLast) : Create_TFader(&pFader, stLast) != 0) return false;
        if (m_plFaderIndex[t] >= 0) continue;
        m_plFaderIndex[t] = pFader->AddChild(m_ppBranches[t]->GetLastTool());
        if (m_plFaderIndex[t] != 0) return false;
    }
    return true;
}

// Returns the volume set for this track on the multitrack channel, or 0 when the channel has no
// table or the table is too short for the track number.
SndReal OneShotMultiTrackBase::GetFadeVolumeTrack(uint32_t ulTrack) const {
    const _tdstMTTrackVolume* pst = SND_fn_pstGetMTTrackVolume(m_lChannelId);
    return pst && pst->prVolumes && ulTrack < pst->ulCount ? pst->prVolumes[ulTrack] : 0;
}

// Only tracks flagged as new get starting volumes: the branch starts at the channel's track volume
// and the fader at 0. Tracks kept across a change of resource go on with the fades they have. It
// has to run before ClearNewTracks, which would leave it nothing to do.
void OneShotMultiTrackBase::InitTrackFades() {
    for (uint32_t t = 0; t < m_ulNbTracks; ++t) {
        if (!m_pbNewTrack[t]) continue;
        if (m_ppBranches[t]) m_ppBranches[t]->InitFadeVolume(GetFadeVolumeTrack(t));
        if (m_ppFaders[t]) m_ppFaders[t]->InitFadeVolume(0);
    }
}

void OneShotMultiTrackBase::ClearNewTracks() {
    for (uint32_t t = 0; t < m_ulNbTracks; ++t) m_pbNewTrack[t] = 0;
}

// A track number of -1 converts the parameters for the mix as a whole, as the plain path does; the
// 3D path passes the real track number. Until a manager exists, positions are converted as pan.
void OneShotMultiTrackBase::ConvertParam(const _SoundParam* pstParam, _PrivateSoundParam* pstPrivate, int32_t lTrack) const {
    const SndManager* pManager = SndManager::InstanceIfAny();
    const _tdePositionFormat eFormat = pManager ? pManager->GetPositionFormatForTool() : SND_E_POSITION_PAN;
    SND_fn_vBestConvertionForSndParToPrivSndPar(pstParam, pstPrivate, eFormat, Record(m_hResource), lTrack);
    // A streamed source is held to its normal speed at most: a ratio of 1.5 is reported and
    // becomes 1.0, while 0.8 passes unchanged.
    if (m_stSourceFormat.ulStreamed && pstPrivate->rPitch > SND_C_REAL_ONE) {
        SND_fn_vDisplayErrorEx(29, "Pitch factor cannot be more than 1.0 for stream resource.\nPitch ratio will be clamp to 1.0)");
        pstPrivate->rPitch = SND_C_REAL_ONE;
    }
}

// The track and channel numbers arrive in SndReal but are plain integers, not scaled: track 2 is
// the value 2. The sign and the upper bound are tested before the table is indexed, and a path
// ignores requests meant for another channel.
bool OneShotMultiTrackBase::AcceptsTrack(SndReal lTrack, SndReal lChannel) const {
    return lTrack >= 0 && static_cast<uint32_t>(lTrack) < m_ulNbTracks && m_ppBranches[lTrack] && lChannel == m_lChannelId;
}

// Fades inside the track's branch, whereas IndexedFadeTrack drives the fader behind it. The two
// fades are separate and both act on the track, so ending one does not undo the other. StartFade
// takes the duration first and the target volume last, unlike the parameters here.
void OneShotMultiTrackBase::SetTrackVolume(SndReal rVolume, SndReal rDuration, _SND_tdeFadeType eCurve, SndReal lTrack,
                                           SndReal lChannel) {
    if (AcceptsTrack(lTrack, lChannel)) m_ppBranches[lTrack]->StartFade(rDuration, eCurve, rVolume);
}

void OneShotMultiTrackBase::IndexedFadeTrack(SndReal rVolume, SndReal rDuration, _SND_tdeFadeType eCurve, SndReal lTrack,
                                             SndReal lChannel) {
    if (AcceptsTrack(lTrack, lChannel) && m_ppFaders[lTrack]) m_ppFaders[lTrack]->StartFade(rDuration, eCurve, rVolume);
}

// Appends after the entries already in pstInfo, up to 16, so the caller has to set ulNbTracks
// beforehand. A track without a branch still takes an entry, filled with zeros, which keeps the
// following tracks in step. Only the fades of the branches are saved, not those of the faders.
void OneShotMultiTrackBase::GetFadeInfos(SND_tdstFadeInfo_* pstInfo) {
    for (uint32_t t = 0; t < m_ulNbTracks && pstInfo->ulNbTracks < 16; ++t) {
        SND_tdstFadeInfo_ st = {};
        if (m_ppBranches[t]) m_ppBranches[t]->GetFadeInfos(&st);
        // The order of these seven words is a contract with SetFadeInfos, which reads them back by
        // position; a change here has to be made there too.
        const int32_t alFade[7] = {st.rProgress, st.eCurve, st.rDuration, st.rStartDb, st.rTargetDb, st.bRunning, st.rCurrentDb};
        SND_tdstFadeInfo_::Track& stEntry = pstInfo->astTracks[pstInfo->ulNbTracks++];
        for (uint32_t i = 0; i < 7; ++i) stEntry.alFade[i] = alFade[i];
        stEntry.lChannel = m_lChannelId;
    }
}

// Entry t is applied to branch t, and an entry whose channel differs from this path's is skipped.
// The number of entries used is the smaller of the saved count and the track count, so a state
// saved with 6 tracks restores only 4 on a path that has 4.
void OneShotMultiTrackBase::SetFadeInfos(SND_tdstFadeInfo_* pstInfo) {
    const uint32_t n = pstInfo->ulNbTracks < m_ulNbTracks ? pstInfo->ulNbTracks : m_ulNbTracks;
    for (uint32_t t = 0; t < n && t < 16; ++t) {
        const SND_tdstFadeInfo_::Track& e = pstInfo->astTracks[t];
        if (!m_ppBranches[t] || e.lChannel != m_lChannelId) continue;
        SND_tdstFadeInfo_ st = {};
        st.rProgress = e.alFade[0];
        st.eCurve = static_cast<_SND_tdeFadeType>(e.alFade[1]);
        st.rDuration = e.alFade[2];
        st.rStartDb = e.alFade[3];
        st.rTargetDb = e.alFade[4];
        st.bRunning = e.alFade[5];
        st.rCurrentDb = e.alFade[6];
        m_ppBranches[t]->SetFadeInfos(&st);
    }
}

// While streaming or memory playback stays the same, the current source is prepared in place. When
// it changes, a second source is built and waits in m_pNextSource until SetResource swaps it in,
// so the current one stays usable. A source left from an earlier preparation is destroyed first.
// PreSetResource reports success with a non-zero value, Create_Source with 0, hence the two tests.
bool OneShotMultiTrackBase::PrepareNextSource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) {
    if (m_pSource && (stFormat.ulStreamed != 0) == (m_stSourceFormat.ulStreamed != 0))
        return m_pSource->PreSetResource(stFormat) != 0;
    Destroy_Source(&m_pNextSource);
    return Create_Source(&m_pNextSource, stFormat, hResource) == 0;
}

// The source is the last to pause here and the first to resume in ResumeTracks, so it is active as
// long as the tools it feeds are.
void OneShotMultiTrackBase::PauseTracks() const {
    for (uint32_t t = 0; t < m_ulNbTracks; ++t)
        if (m_ppBranches[t]) m_ppBranches[t]->Pause();
    for (uint32_t t = 0; t < m_ulNbTracks; ++t)
        if (m_ppFaders[t]) m_ppFaders[t]->Pause();
    if (m_pDemultiplexer) m_pDemultiplexer->Pause();
    if (m_pSource) m_pSource->Pause();
}

void OneShotMultiTrackBase::ResumeTracks() const {
    if (m_pSource) m_pSource->Resume();
    if (m_pDemultiplexer) m_pDemultiplexer->Resume();
    for (uint32_t t = 0; t < m_ulNbTracks; ++t)
        if (m_ppBranches[t]) m_ppBranches[t]->Resume();
    for (uint32_t t = 0; t < m_ulNbTracks; ++t)
        if (m_ppFaders[t]) m_ppFaders[t]->Resume();
}

void OneShotMultiTrackBase::RemovePath() {
    Destroy_Source(&m_pSource);
    Destroy_Source(&m_pNextSource);
    Destroy_TMultiTrack(&m_pDemultiplexer);
    for (uint32_t t = 0; t < m_ulNbTracks; ++t) {
        Destroy_BranchPath(&m_ppBranches[t]);
        Destroy_TFader(&m_ppFaders[t]);
    }
    SND_fn_vFreeTables(m_ppBranches, m_ppFaders, m_plFaderIndex, m_plBranchIndex, m_pbNewTrack);
    // Later loops run over this count, so a zero keeps them away from the freed tables and makes a
    // second call harmless.
    m_ulNbTracks = 0;
    m_lSourceIndex = -1;
}

// ---- The plain path ----

OneShotMULTITRACKPath::~OneShotMULTITRACKPath() { OneShotMULTITRACKPath::RemovePath(); }

// The tracks leave their branches at the mix frequency, not at that of the output, so the adder
// gets inputs of one format. With tracks at 22050 and 44100 and an output at 48000, the branches
// deliver 44100 and the pitch shifter delivers the 48000 format.
_SND_tdstToolFormat OneShotMULTITRACKPath::TrackOutputFormat(uint32_t) const {
    return {SND_C_TOOL_DATA_S16, m_stFormat.ulChannels, m_ulMixFrequency};
}

void OneShotMULTITRACKPath::RemovePath() {
    Destroy_TPitchShifter(&m_pPitch);
    Destroy_TAdder(&m_pAdder);
    Destroy_TVolPan(&m_pVolPan);
    Destroy_TEffectChain(&m_pEffects);
    SND_fn_vFreeTables(m_plAdderIndex);
    m_lAdderIndex = m_lPitchIndex = m_lVolPanIndex = -1;
    OneShotMultiTrackBase::RemovePath();
}

// Needs the output format and Construct beforehand. Null parameters or a null effect chain leave
// the defaults of the object in place. On failure the partial path is left for the caller to
// destroy.
bool OneShotMULTITRACKPath::Create(_SoundParam* pstParam, const ZORVFXCHAININFO* pstFx) {
    if (!AllocateBuffers()) return false;
    if (pstParam) ConvertParam(pstParam, &m_stPrivate, -1);
    if (pstFx && !m_oFx.CopyFrom(*pstFx)) return false;
    return CreateMultiTrackPath();
}

bool OneShotMULTITRACKPath::CreateMultiTrackPath() {
    if (!BuildTracks()) return false;
    // Filled from entry 0, so the former indices are forgotten and every fader is added to the
    // adder below. On a rebuild the old links must therefore have been removed already, as
    // SetResource does.
    if (!Resize<int32_t>(m_plAdderIndex, 0, m_ulNbTracks, -1)) return false;
    const _SND_tdstToolFormat stMix = {m_stFormat.ulDataType, m_stFormat.ulChannels, m_ulMixFrequency};
    if (m_pAdder ? !m_pAdder->SetOutputFormat(stMix) : Create_TAdder(&m_pAdder, stMix) != 0) return false;
    for (uint32_t t = 0; t < m_ulNbTracks; ++t) {
        m_plAdderIndex[t] = m_pAdder->AddChild(m_ppFaders[t]);
        if (m_plAdderIndex[t] < 0) return false;
    }
    if (m_pPitch ? !m_pPitch->SetOutputFormat(m_stFormat) : Create_TPitchShifter(&m_pPitch, m_stFormat) != 0) return false;
    // Each of these indices is named after the child but belongs to the next tool along:
    // m_lAdderIndex is the adder's place in the pitch shifter, so it is the pitch shifter that has
    // to be given it in RemoveChild.
    if ((m_lAdderIndex = m_pPitch->AddChild(m_pAdder)) < 0) return false;
    if (m_pVolPan ? !m_pVolPan->SetOutputFormat(m_stFormat) : Create_TVolPan(&m_pVolPan, m_stFormat) != 0) return false;
    if ((m_lPitchIndex = m_pVolPan->AddChild(m_pPitch)) < 0) return false;
    if (m_pEffects ? !m_pEffects->SetOutputFormat(m_stFormat) : Create_TEffectChain(&m_pEffects, m_stFormat) != 0) return false;
    if ((m_lVolPanIndex = m_pEffects->AddChild(m_pVolPan)) < 0) return false;
    // The initial parameters: the mix's volume and pan, the new tracks' fades, the static volumes.
    SetVolPan();
    InitTrackFades();
    _tdstMultiTrackElement st;
    for (uint32_t t = 0; t < m_ulNbTracks; ++t) {
        if (!SND_fn_bGetMultiTrackElement(Record(m_hResource), t, &st)) continue;
        // The branch gets only the static volume of its track, at normal pitch and neutral pan.
        // The sound's own volume and pitch act once on the whole mix, in the tools behind the
        // adder; adding them here as well would apply them twice.
        const _PrivateSoundParam stTrack = {SND_C_REAL_ONE, st.rStaticVolume, SND_E_POSITION_PAN, {{64, 0}}, {}};
        m_ppBranches[t]->SetPrivateSndParam(&stTrack);
    }
    ClearNewTracks();
    m_pEffects->UpdateZorvFXChainInfos(m_oFx);
    return true;
}

// The pan of the sound is used only when the resource counts as one channel; otherwise the neutral
// 64 is passed, so the placement already in the tracks is kept. Without a volume/pan tool there is
// nothing to set.
void OneShotMULTITRACKPath::SetVolPan() {
    if (!m_pVolPan) return;
    const bool bAllMono = SndManager::GetResourceNbChannelMultiTrack(Record(m_hResource)) == 1;
    SndReal rLeft = 0, rRight = 0;
    SND_fn_vPrivateParamToGains(m_stPrivate, m_stFormat.ulChannels, bAllMono ? m_stPrivate.ucPan : 64, m_lLastSurroundAngle,
                                rLeft, rRight);
    m_pVolPan->SetVolPan(rLeft, rRight);
}

void OneShotMULTITRACKPath::SetPublicSndParam(_SoundParam* pstParam, uint32_t) {
    if (!pstParam) return;
    ConvertParam(pstParam, &m_stPrivate, -1);
    if (m_pPitch) m_pPitch->SetPitch(m_stPrivate.rPitch);
    SetVolPan();
}

void OneShotMULTITRACKPath::SetUserEffectParams(const ZORVFXCHAININFO& oInfo, uint32_t) {
    if (m_pEffects) m_pEffects->UpdateZorvFXChainInfos(oInfo);
}

void OneShotMULTITRACKPath::SetOccObstParams(const _SND_tdstOccObstParam*) {
    if (!m_pEffects) return;
    m_pEffects->SaveOccObstPropreties();
    m_pEffects->ApplyOccObstPropreties();
}

void OneShotMULTITRACKPath::Pause() const {
    CTool* apTools[] = {m_pVolPan, m_pEffects, m_pPitch, m_pAdder};
    for (CTool* p : apTools)
        if (p) p->Pause();
    PauseTracks();
}

void OneShotMULTITRACKPath::Resume() const {
    ResumeTracks();
    CTool* apTools[] = {m_pAdder, m_pPitch, m_pVolPan, m_pEffects};
    for (CTool* p : apTools)
        if (p) p->Resume();
}

// The first track stands for the whole mix, and -1 is returned when it has no branch.
float OneShotMULTITRACKPath::GetPos() { return GetBranch(0) ? GetBranch(0)->GetPos() : -1.0f; }

// Averages the gains of the tracks, then multiplies by the gain of the mix: left gains of 1.0 and
// 0.5 average 0.75, and a mix gain of 0.5 gives 0.375. The sums are 64-bit so that adding many
// tracks cannot overflow. One missing branch makes the whole result 0.
void OneShotMULTITRACKPath::GetFinalVolume(SndReal& rLeft, SndReal& rRight, uint32_t) const {
    int64_t llLeft = 0, llRight = 0;
    for (uint32_t t = 0; t < m_ulNbTracks; ++t) {
        if (!m_ppBranches[t]) {
            rLeft = rRight = 0;
            return;
        }
        SndReal l = 0, r = 0;
        m_ppBranches[t]->GetFinalVolume(l, r);
        llLeft += l;
        llRight += r;
    }
    const int64_t n = m_ulNbTracks ? m_ulNbTracks : 1;
    SndReal l = SND_C_REAL_ONE, r = SND_C_REAL_ONE;
    if (m_pVolPan) m_pVolPan->GetEffectiveVolPan(l, r);
    rLeft = SND_fn_rMulRealRealSnd(static_cast<SndReal>(llLeft / n), l);
    rRight = SND_fn_rMulRealRealSnd(static_cast<SndReal>(llRight / n), r);
}

bool OneShotMULTITRACKPath::PreSetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) {
    return PrepareNextSource(stFormat, hResource);
}

// Moves the path to another resource: links are undone, tools reset, the source switched, the
// tables resized and the chain rebuilt. bOk runs through all the steps, so the first failure skips
// the rest. A failure, even a refused track count, ends in RemovePath, so the former sound cannot
// go on after false is returned.
bool OneShotMULTITRACKPath::SetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) {
    bool bOk = TrackCount(Record(hResource)) >= SND_C_MTT_MIN_TRACKS;
    // Every connection taken apart.
    if (bOk && m_pDemultiplexer && m_lSourceIndex >= 0) bOk = m_pDemultiplexer->RemoveChild(m_lSourceIndex) != 0;
    m_lSourceIndex = -1;
    for (uint32_t t = 0; bOk && t < m_ulNbTracks; ++t) {
        if (m_ppBranches[t] && m_plBranchIndex[t] >= 0) bOk = m_ppBranches[t]->RemoveChild(m_plBranchIndex[t]) != 0;
        if (bOk && m_ppFaders[t] && m_plFaderIndex[t] >= 0) bOk = m_ppFaders[t]->RemoveChild(m_plFaderIndex[t]) != 0;
        if (bOk && m_pAdder && m_plAdderIndex && m_plAdderIndex[t] >= 0) bOk = m_pAdder->RemoveChild(m_plAdderIndex[t]) != 0;
        // BuildTracks reconnects only links whose index is negative, so these have to be cleared
        // along with the removal.
        m_plBranchIndex[t] = m_plFaderIndex[t] = -1;
        if (m_plAdderIndex) m_plAdderIndex[t] = -1;
    }
    if (bOk && m_pPitch && m_lAdderIndex >= 0) bOk = m_pPitch->RemoveChild(m_lAdderIndex) != 0;
    if (bOk && m_pVolPan && m_lPitchIndex >= 0) bOk = m_pVolPan->RemoveChild(m_lPitchIndex) != 0;
    if (bOk && m_pEffects && m_lVolPanIndex >= 0) bOk = m_pEffects->RemoveChild(m_lVolPanIndex) != 0;
    m_lAdderIndex = m_lPitchIndex = m_lVolPanIndex = -1;
    if (bOk) {
        CTool* apTools[] = {m_pDemultiplexer, m_pAdder, m_pPitch, m_pVolPan, m_pEffects};
        for (CTool* p : apTools) {
            if (!p) continue;
            p->Reset();
            p->SetResource(hResource);
        }
        // A waiting source exists only when the preparation switched between streamed and
        // in-memory playback. Ownership passes to m_pSource, and the pointer is cleared so that
        // the same source is not destroyed twice.
        if (m_pNextSource) {
            Destroy_Source(&m_pSource);
            m_pSource = m_pNextSource;
            m_pNextSource = nullptr;
        }
        bOk = m_pSource && m_pSource->SetResource(stFormat, hResource) && m_pDemultiplexer &&
              m_pDemultiplexer->UpdateParams(TrackCount(Record(hResource)));
    }
    if (bOk) {
        m_hResource = hResource;
        m_aoSourceRefs[0] = ObjectInfoHandle();
        m_aoSourceRefs[1] = ObjectInfoHandle();
        // From here on m_ulNbTracks is the count of the new resource; the disconnecting loop above
        // had to run with the old one. Added tracks have null branches at this point, which is why
        // the loop below skips them and leaves their creation to BuildTracks.
        bOk = Construct(stFormat, hResource) && AllocateBuffers();
    }
    for (uint32_t t = 0; bOk && t < m_ulNbTracks; ++t) {
        _SND_tdstToolFormat stInput;
        uint32_t ulZip = 0;
        if (m_ppBranches[t])
            bOk = ElementInput(t, stInput, ulZip) && m_ppBranches[t]->SetBranch(stInput, TrackOutputFormat(t), ulZip, hResource);
        if (bOk && m_ppFaders[t]) m_ppFaders[t]->Reset();
    }
    bOk = bOk && CreateMultiTrackPath();
    if (!bOk) RemovePath();
    return bOk;
}

// ---- The 3D one-shot path ----

OneShotMULTITRACK3DPath::~OneShotMULTITRACK3DPath() { OneShotMULTITRACK3DPath::RemovePath(); }

void OneShotMULTITRACK3DPath::RemovePath() {
    // The effect chains were built with placement new in raw memory, so their destructors have to
    // be called by hand before the table is freed.
    if (m_poFx)
        for (uint32_t t = 0; t < m_ulNbTables; ++t) m_poFx[t].~ZORVFXCHAININFO();
    SND_fn_vFreeTables(m_poFx, m_pstPrivate, m_prPublic, m_prStatic, m_pstOutputs);
    m_ulNbTables = 0;
    OneShotMultiTrackBase::RemovePath();
}

// pstOutputs must hold one format per track, as must pstParams and pstFx when they are given.
// Tables allocated before a failure are not freed here; the creating function destroys the path.
bool OneShotMULTITRACK3DPath::Create(const _SND_tdstToolFormat* pstOutputs, _SoundParam* pstParams, const ZORVFXCHAININFO* pstFx) {
    const uint32_t n = TrackCount(Record(m_hResource));
    const _PrivateSoundParam stNeutral = {SND_C_REAL_ONE, 0, SND_E_POSITION_PAN, {{64, 0}}, {}};
    m_pstPrivate = static_cast<_PrivateSoundParam*>(ZorvExt::Memory::Alloc(n * sizeof(_PrivateSoundParam), alignof(_PrivateSoundParam)));
    m_poFx = static_cast<ZORVFXCHAININFO*>(ZorvExt::Memory::Alloc(n * sizeof(ZORVFXCHAININFO), alignof(ZORVFXCHAININFO)));
    m_prPublic = static_cast<SndReal*>(ZorvExt::Memory::Alloc(n * sizeof(SndReal)));
    m_prStatic = static_cast<SndReal*>(ZorvExt::Memory::Alloc(n * sizeof(SndReal)));
    m_pstOutputs = static_cast<_SND_tdstToolFormat*>(ZorvExt::Memory::Alloc(n * sizeof(_SND_tdstToolFormat)));
    if (!m_pstPrivate || !m_poFx || !m_prPublic || !m_prStatic || !m_pstOutputs) return false;
    // Set only once all the tables exist, so that after a failed allocation RemovePath does not
    // run destructors on effect chains that were never constructed.
    m_ulNbTables = n;
    for (uint32_t t = 0; t < n; ++t) {
        new (&m_poFx[t]) ZORVFXCHAININFO();
        m_pstPrivate[t] = stNeutral;
        m_prPublic[t] = m_prStatic[t] = 0;
        m_pstOutputs[t] = pstOutputs[t];
    }
    for (uint32_t t = 0; t < n; ++t)
        if (!IsFormatValid(pstOutputs[t])) return false;
    if (!AllocateBuffers() || !BuildTracks()) return false;
    for (uint32_t t = 0; t < n; ++t) {
        if (pstParams) {
            ConvertParam(&pstParams[t], &m_pstPrivate[t], static_cast<int32_t>(t));
            m_prPublic[t] = m_pstPrivate[t].rVolume;
        }
        if (pstFx && !m_poFx[t].CopyFrom(pstFx[t])) return false;
    }
    InitTrackFades();
    // The static volumes have to be read before SetVolPan runs for each track, because the volume
    // it sends is the sum of the public and the static part.
    SetTrackStaticVolumes();
    for (uint32_t t = 0; t < n; ++t) SetVolPan(t);
    ClearNewTracks();
    return true;
}

// Adds the volume of the sound and that of the track in decibels, then limits the sum: -10 and -6
// give -16, while -90 and -20 give -96. A track number outside the tables gives 0.
SndReal OneShotMULTITRACK3DPath::GetTrackVolume(uint32_t ulTrack) const {
    return ulTrack < m_ulNbTables ? ClampDb(m_prPublic[ulTrack] + m_prStatic[ulTrack]) : 0;
}

void OneShotMULTITRACK3DPath::SetTrackStaticVolumes() {
    for (uint32_t t = 0; t < m_ulNbTracks; ++t) {
        _SND_tdstToolFormat stInput;
        uint32_t ulZip = 0;
        // ElementInput also writes m_prStatic here, which GetTrackVolume reads on the next line,
        // so the two cannot change places.
        if (!m_ppBranches[t] || !ElementInput(t, stInput, ulZip, &m_prStatic[t])) continue;
        const _PrivateSoundParam st = {SND_C_REAL_ONE, GetTrackVolume(t), SND_E_POSITION_PAN, {{64, 0}}, {}};
        m_ppBranches[t]->SetPrivateSndParam(&st);
    }
}

void OneShotMULTITRACK3DPath::SetVolPan(uint32_t ulTrack) {
    if (ulTrack >= m_ulNbTracks || !m_ppBranches[ulTrack]) return;
    m_prPublic[ulTrack] = m_pstPrivate[ulTrack].rVolume;
    // The sum goes into a copy so that m_pstPrivate keeps the public volume alone. Written back,
    // it would gain the static part again at each call: -10 with a static -6 would become -16,
    // then -22.
    _PrivateSoundParam st = m_pstPrivate[ulTrack];
    st.rVolume = GetTrackVolume(ulTrack);
    m_ppBranches[ulTrack]->SetPrivateSndParam(&st);
    m_ppBranches[ulTrack]->SetUserEffectParams(m_poFx[ulTrack]);
    m_ppBranches[ulTrack]->SetOccObstParams(&st.stOccObst);
}

void OneShotMULTITRACK3DPath::SetPublicSndParam(_SoundParam* pstParam, uint32_t ulOutput) {
    if (!pstParam || ulOutput >= m_ulNbTables) return;
    ConvertParam(pstParam, &m_pstPrivate[ulOutput], static_cast<int32_t>(ulOutput));
    SetVolPan(ulOutput);
}

// The chain is only stored here. It reaches the branch at the next SetVolPan for this track, for
// example through SetPublicSndParam or ResetOneTrack.
void OneShotMULTITRACK3DPath::SetUserEffectParams(const ZORVFXCHAININFO& oInfo, uint32_t ulOutput) {
    if (ulOutput < m_ulNbTables) m_poFx[ulOutput].CopyFrom(oInfo);
}

void OneShotMULTITRACK3DPath::Pause() const { PauseTracks(); }
void OneShotMULTITRACK3DPath::Resume() const { ResumeTracks(); }

// Merges the track positions, where -2 marks a finished track and -1 one without a position.
// Finished tracks are left out of the minimum, so -2, 3.5 and 2.0 give 2.0, and -2 is returned
// only when all have finished. One track at -1 makes the result -1, as it is below any real
// position. An empty list also gives -1.
float OneShotMULTITRACK3DPath::CombinePositions(const float* pfPositions, uint32_t ulCount) {
    if (!ulCount) return -1.0f;
    bool bAllDone = true, bAllNone = true;
    float fMin = 1e30f;
    for (uint32_t t = 0; t < ulCount; ++t) {
        const float f = pfPositions[t];
        bAllDone = bAllDone && f == -2.0f;
        bAllNone = bAllNone && f == -1.0f;
        if (f != -2.0f && f < fMin) fMin = f;
    }
    return bAllDone ? -2.0f : bAllNone ? -1.0f : fMin;
}

float OneShotMULTITRACK3DPath::GetPos() {
    // Large enough because Construct refuses resources with more tracks than this; only the first
    // n entries are filled and read.
    float afPositions[SND_C_MTT_MAX_TRACKS];
    uint32_t n = 0;
    for (uint32_t t = 0; t < m_ulNbTracks; ++t)
        if (m_ppBranches[t]) afPositions[n++] = m_ppBranches[t]->GetPos();
    return CombinePositions(afPositions, n);
}

void OneShotMULTITRACK3DPath::GetFinalVolume(SndReal& rLeft, SndReal& rRight, uint32_t ulOutput) const {
    // A missing branch gives full gain here, unlike the plain path, which reports 0.
    if (BranchPath* p = GetBranch(ulOutput)) {
        p->GetFinalVolume(rLeft, rRight);
    } else {
        rLeft = rRight = SND_C_REAL_ONE;
    }
}

bool OneShotMULTITRACK3DPath::PreSetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) {
    return m_pSource && PrepareNextSource(stFormat, hResource);
}

bool OneShotMULTITRACK3DPath::PreSetResource() { return m_pSource && m_pSource->PreSetResource(m_stSourceFormat) != 0; }

// Restarts the same resource for a loop. The demultiplexer drops its file information before the
// source starts again, since that belongs to the pass now ending. Branches are left alone: each is
// renewed by ResetOneTrack when its own track ends.
bool OneShotMULTITRACK3DPath::SetResource() {
    if (!m_pSource || !m_pDemultiplexer) return false;
    m_pDemultiplexer->ResetFileInfo();
    return m_pSource->SetResource(m_stSourceFormat, m_hResource) != 0;
}

// Renews one track for the next pass while the others play on. It unlinks the branch and the
// fader, sets the branch up again from the resource, then links both anew. Any failure, an invalid
// track number included, removes the whole path and not just this track, so the caller must not go
// on using its tools after false.
bool OneShotMULTITRACK3DPath::ResetOneTrack(uint32_t t) {
    bool bOk = t < m_ulNbTracks && m_ppBranches[t] && m_ppFaders[t];
    if (bOk && m_plBranchIndex[t] >= 0) bOk = m_ppBranches[t]->RemoveChild(m_plBranchIndex[t]) != 0;
    if (bOk && m_plFaderIndex[t] >= 0) bOk = m_ppFaders[t]->RemoveChild(m_plFaderIndex[t]) != 0;
    _SND_tdstToolFormat stInput;
    uint32_t ulZip = 0;
    if (bOk) {
        m_plBranchIndex[t] = m_plFaderIndex[t] = -1;
        m_ppFaders[t]->Reset();
        bOk = ElementInput(t, stInput, ulZip) && m_ppBranches[t]->SetBranch(stInput, m_pstOutputs[t], ulZip, m_hResource) &&
              m_ppBranches[t]->UpdateBranchPath(stInput, m_pstOutputs[t], ulZip, m_hResource);
    }
    if (bOk) {
        // The decoder may be new: the track takes it as its caller.
        CTool* pDecoder = m_ppBranches[t]->GetFirstTool();
        if (m_pDemultiplexer->GetAssociatedTrack(pDecoder) != static_cast<int32_t>(t)) {
            m_pDemultiplexer->Associate(pDecoder, t);
        }
        m_plBranchIndex[t] = m_ppBranches[t]->AddChild(m_pDemultiplexer);
        m_plFaderIndex[t] = m_plBranchIndex[t] == 0 ? m_ppFaders[t]->AddChild(m_ppBranches[t]->GetLastTool()) : -1;
        bOk = m_plBranchIndex[t] == 0 && m_plFaderIndex[t] == 0;
    }
    // The branch was set up afresh, so the stored pitch, volume, pan and effects are sent to it
    // again. The starting fade volumes are not, as InitTrackFades is not called here.
    if (bOk) SetVolPan(t);
    if (!bOk) RemovePath();
    return bOk;
}

// ---- The 3D looping path ----

CMultitrack3DLoopingPath::~CMultitrack3DLoopingPath() {
    // The transitions go first: they have tools of the inner path as children, and their callbacks
    // point into m_pstContexts, which is freed last.
    for (uint32_t t = 0; m_ppTransitions && t < m_ulNbTracks; ++t) Destroy_TTransition(&m_ppTransitions[t]);
    Destroy_Path(&m_pInner);
    SND_fn_vFreeTables(m_ppTransitions, m_pstContexts, m_pstOutputs, m_pulTrackPass);
}

bool CMultitrack3DLoopingPath::Create(const _SND_tdstToolFormat* pstOutputs, const SND_tdhToolResource& hResource,
                                      _SoundParam* pstParams, const ZORVFXCHAININFO* pstFx) {
    m_hResource = hResource;
    const uint32_t n = OneShotMultiTrackBase::TrackCount(Record(hResource));
    if (n < SND_C_MTT_MIN_TRACKS || !SndManager::GetResourceToolSourceFormat(Record(hResource), &m_stSource)) return false;
    m_ppTransitions = static_cast<TTransition**>(ZorvExt::Memory::Alloc(n * sizeof(TTransition*), alignof(TTransition*)));
    m_pstContexts = static_cast<Context*>(ZorvExt::Memory::Alloc(n * sizeof(Context), alignof(Context)));
    m_pstOutputs = static_cast<_SND_tdstToolFormat*>(ZorvExt::Memory::Alloc(n * sizeof(_SND_tdstToolFormat)));
    m_pulTrackPass = static_cast<uint32_t*>(ZorvExt::Memory::Alloc(n * sizeof(uint32_t)));
    if (!m_ppTransitions || !m_pstContexts || !m_pstOutputs || !m_pulTrackPass) return false;
    // Stays unset until all the tables are allocated, so the destructor does not walk
    // uninitialised transition pointers after a failure.
    m_ulNbTracks = n;
    for (uint32_t t = 0; t < n; ++t) {
        m_ppTransitions[t] = nullptr;
        // The callbacks receive a single pointer, so each track has a context that names both the
        // track and the path. The transitions keep this address, so the table must not move or be
        // freed while they exist.
        m_pstContexts[t] = {t, this};
        m_pulTrackPass[t] = 0;
        m_pstOutputs[t] = pstOutputs[t];
    }
    for (uint32_t t = 0; t < n; ++t)
        if (!IsFormatValid(pstOutputs[t])) return false;
    if (Create_OneShotMULTITRACK3DPath(&m_pInner, m_stSource, m_pstOutputs, hResource, pstParams, pstFx) != 0) return false;
    for (uint32_t t = 0; t < n; ++t) {
        TTransition*& p = m_ppTransitions[t];
        if (Create_TTransition(&p, m_pstOutputs[t]) != 0) return false;
        p->SetLoopMode(true);
        p->SetImminentEndOfStreamingCallback(ImminentEndOfStreamingCallback, &m_pstContexts[t]);
        p->SetEffectiveTransitionCallback(TransitionCallback, &m_pstContexts[t]);
        m_lChildIndex = p->AddChild(m_pInner->GetLastTool(t));
        if (m_lChildIndex < 0) return false;
    }
    return true;
}

// m_ulRestarts counts the restarts of the shared stream and m_pulTrackPass the ends of each track;
// equal values mean that the track is in the current pass. A slower track still finishing the
// former pass is therefore ignored and cannot trigger a preparation too early.
void CMultitrack3DLoopingPath::ImminentEndOfStreamingCallback(void* pvContext) {
    const Context& st = *static_cast<Context*>(pvContext);
    CMultitrack3DLoopingPath& o = *st.pPath;
    // Told by a track of the stream's current pass: the restart is prepared once.
    if (o.m_pulTrackPass[st.ulTrack] != o.m_ulRestarts || o.m_bRestartPrepared || !o.m_pInner) return;
    if (o.m_pInner->PreSetResource()) o.m_bRestartPrepared = 1;
}

// Lets tracks end at slightly different times on one stream. With two tracks and all counts at 0,
// track 0 ends first: 0 equals 0, the stream restarts, m_ulRestarts becomes 1 and so does the pass
// of track 0. When track 1 ends, its 0 differs from 1, so it does not restart the stream again; it
// only moves its pass to 1 and is renewed.
void CMultitrack3DLoopingPath::TransitionCallback(void* pvContext) {
    const Context& st = *static_cast<Context*>(pvContext);
    CMultitrack3DLoopingPath& o = *st.pPath;
    if (!o.m_pInner) return;
    // The first track to end the current pass restarts the stream.
    if (o.m_pulTrackPass[st.ulTrack] == o.m_ulRestarts && o.m_bRestartPrepared) {
        if (!o.m_pInner->SetResource()) return;
        o.m_bRestartPrepared = 0;
        ++o.m_ulRestarts;
    }
    ++o.m_pulTrackPass[st.ulTrack];
    TTransition* pTransition = o.m_ppTransitions[st.ulTrack];
    pTransition->Reset();
    // On failure the inner path has removed all its tools, so there is nothing left to connect. On
    // success the last tool is fetched again, because renewing the track may have changed it.
    if (!o.m_pInner->ResetOneTrack(st.ulTrack)) return;
    o.m_lChildIndex = pTransition->AddChild(o.m_pInner->GetLastTool(st.ulTrack));
}

void CMultitrack3DLoopingPath::Pause() const {
    for (uint32_t t = 0; t < m_ulNbTracks; ++t)
        if (m_ppTransitions[t]) m_ppTransitions[t]->Pause();
    if (m_pInner) m_pInner->Pause();
}

void CMultitrack3DLoopingPath::Resume() const {
    for (uint32_t t = 0; t < m_ulNbTracks; ++t)
        if (m_ppTransitions[t]) m_ppTransitions[t]->Resume();
    if (m_pInner) m_pInner->Resume();
}

void CMultitrack3DLoopingPath::GetFinalVolume(SndReal& rLeft, SndReal& rRight, uint32_t ulOutput) const {
    if (m_pInner) {
        m_pInner->GetFinalVolume(rLeft, rRight, ulOutput);
    } else {
        rLeft = rRight = SND_C_REAL_ONE;
    }
}

// The outputs of this path are the transitions, not the inner path's tools, since it is the
// transition that carries a track over the loop point.
CTool* CMultitrack3DLoopingPath::GetLastTool(uint32_t ulOutput) const { return GetTransition(ulOutput); }

void CMultitrack3DLoopingPath::SetPublicSndParam(_SoundParam* pstParam, uint32_t ulOutput) {
    if (m_pInner) m_pInner->SetPublicSndParam(pstParam, ulOutput);
}

void CMultitrack3DLoopingPath::SetUserEffectParams(const ZORVFXCHAININFO& oInfo, uint32_t ulOutput) {
    if (m_pInner) m_pInner->SetUserEffectParams(oInfo, ulOutput);
}

void CMultitrack3DLoopingPath::SetOccObstParams(const _SND_tdstOccObstParam* pstParam) {
    if (m_pInner) m_pInner->SetOccObstParams(pstParam);
}

void CMultitrack3DLoopingPath::SetTrackVolume(SndReal a, SndReal b, _SND_tdeFadeType c, SndReal d, SndReal e) {
    if (m_pInner) m_pInner->SetTrackVolume(a, b, c, d, e);
}

void CMultitrack3DLoopingPath::IndexedFadeTrack(SndReal a, SndReal b, _SND_tdeFadeType c, SndReal d, SndReal e) {
    if (m_pInner) m_pInner->IndexedFadeTrack(a, b, c, d, e);
}

// ---- Creation ----

int32_t Create_OneShotMULTITRACKPath(OneShotPath** ppOut, const _SND_tdstToolSourceFormat& stFormat,
                                     const _SND_tdstToolFormat& stOutput, const SND_tdhToolResource& hResource,
                                     _SoundParam* pstParam, const ZORVFXCHAININFO* pstFx) {
    // Returns 0 on success and -1 on failure. Here *ppOut is written only on success, whereas the
    // two functions below set it to null first, so callers have to go by the return value.
    const uint32_t n = OneShotMultiTrackBase::TrackCount(Record(hResource));
    if (n < SND_C_MTT_MIN_TRACKS || n > SND_C_MTT_MAX_TRACKS) return -1;
    OneShotMULTITRACKPath* p = ZorvExt::Memory::New<OneShotMULTITRACKPath>();
    if (!p) return -1;
    // The order matters: Create reads the output format and the resource that the two calls before
    // it store. A path that fails halfway is destroyed here, with whatever it had built.
    if (!p->SetOutputFormat(stOutput) || !p->Construct(stFormat, hResource) ||
        !p->Create(pstParam, pstFx)) {
        Destroy_Path(&p);
        return -1;
    }
    *ppOut = p;
    return 0;
}

int32_t Create_OneShotMULTITRACK3DPath(OneShotMULTITRACK3DPath** ppOut, const _SND_tdstToolSourceFormat& stFormat,
                                       const _SND_tdstToolFormat* pstOutputs, const SND_tdhToolResource& hResource,
                                       _SoundParam* pstParams, const ZORVFXCHAININFO* pstFx) {
    *ppOut = nullptr;
    const uint32_t n = OneShotMultiTrackBase::TrackCount(Record(hResource));
    if (n < SND_C_MTT_MIN_TRACKS || n > SND_C_MTT_MAX_TRACKS || !pstOutputs) return -1;
    OneShotMULTITRACK3DPath* p = ZorvExt::Memory::New<OneShotMULTITRACK3DPath>(n);
    if (!p) return -1;
    if (!p->Construct(stFormat, hResource) || !p->Create(pstOutputs, pstParams, pstFx)) {
        Destroy_Path(&p);
        return -1;
    }
    *ppOut = p;
    return 0;
}

int32_t Create_Multitrack3DLoopingPath(CMultitrack3DLoopingPath** ppOut, const _SND_tdstToolFormat* pstOutputs,
                                       const SND_tdhToolResource& hResource, _SoundParam* pstParams,
                                       const ZORVFXCHAININFO* pstFx) {
    *ppOut = nullptr;
    const uint32_t n = OneShotMultiTrackBase::TrackCount(Record(hResource));
    // Only the lower limit is tested here; a resource with too many tracks is refused when Create
    // builds the inner 3D path, and the new object is then destroyed.
    if (n < SND_C_MTT_MIN_TRACKS || !pstOutputs) return -1;
    CMultitrack3DLoopingPath* p = ZorvExt::Memory::New<CMultitrack3DLoopingPath>(n);
    if (!p) return -1;
    if (!p->Create(pstOutputs, hResource, pstParams, pstFx)) {
        Destroy_Path(&p);
        return -1;
    }
    *ppOut = p;
    return 0;
}
