/*
 * Plays sounds as voices and mixes the software ones. Play makes a VOICE and sends it one of three
 * ways: a path whose outputs are all software goes straight into the master adder; a path with
 * hardware stream outputs, and a voice the renderer plays itself, go through the virtual player,
 * which comes back through the Virt callbacks to connect or disconnect them. The mix runs from
 * master adder to master pitch shifter to renderer. Init must succeed before voices can play, and
 * a voice's handle dies when Stop, TestIsPlaying or SetParam deletes it. Locked methods call one
 * another, so the tool lock must be re-entrant.
 */
#include "sound/engine/mixing/sndmanager.h"

#include <algorithm>
#include <new>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndthread.h"
#include "sound/engine/mixing/sndadder.h"
#include "sound/engine/mixing/sndmtpath.h"
#include "sound/engine/mixing/sndpitch.h"
#include "sound/engine/mixing/sndthemepath.h"
#include "sound/engine/mixing/sndtransition.h"

// Static, because the virtual player's callbacks are given no manager and reach the renderer
// through it.
CAudioRenderer* SndManager::m_pRenderer = nullptr;

namespace {

// The callbacks that need a manager take this one, so they act only for the manager made by
// Instance().
SndManager* s_pInstance = nullptr;

// 1.0 in 16.16 fixed point: 65536 / 65536.
constexpr SndReal kUnity = 0x10000;

}  // namespace

// ---- The instance

SndManager::SndManager() { Construct(); }

// DesInit returns at once when Init never succeeded or DesInit has already run, so deleting the
// manager in either state tears nothing down twice.
SndManager::~SndManager() { DesInit(); }

// Creates the manager on first use, but without a renderer: Init still has to be called. If the
// allocation fails the pointer stays null, and the next call tries again.
SndManager* SndManager::Instance() {
    if (!s_pInstance) s_pInstance = ZorvExt::Memory::New<SndManager>();
    return s_pInstance;
}

SndManager* SndManager::InstanceIfAny() { return s_pInstance; }

// The destructor runs DesInit while s_pInstance is still set, so a callback made during the
// teardown still finds the manager; the pointer is cleared only afterwards.
void SndManager::ReleaseInstance() {
    ZorvExt::Memory::Delete(s_pInstance);
    s_pInstance = nullptr;
}

// Run by the constructor and again by Init, so that an Init after a DesInit starts from the same
// state as the first one.
void SndManager::Construct() {
    m_pRenderer = nullptr;
    m_pMasterAdder = nullptr;
    m_pMasterPitchShifter = nullptr;
    SetAudioModeTool(1);
    // The entries are matched by position, so their order must follow the table's type.
    m_stVirtFunc = {VirtSwitchToAudible, VirtSwitchToVirtual, VirtSetParam,       VirtPause,        VirtResume,
                    VirtGetPos,          VirtTestIsPlaying,   VirtIsVirtualisable, VirtGetHwModuleId};
}

// Returns 0, or -1 when already initialised or when a step fails. A failure undoes the steps
// before it and leaves m_bInit clear, so Init can be tried again.
int32_t SndManager::Init(const _SND_tdstToolFormat& stFormat, _SND_tdstInitStruct* pstInit) {
    SND_CToolLockScope oLock;
    if (m_bInit) return -1;
    Construct();
    m_pVoiceHead = m_pVoiceTail = nullptr;
    m_ulNbVoices = 0;
    m_oVoiceHandles.Reset();
    const SND_tdstRendererLink& r = SND_Renderer();
    if (!r.pfnCreate || r.pfnCreate(&m_pRenderer, stFormat, pstInit) < 0) {
        m_pRenderer = nullptr;
        return -1;
    }
    // The renderer has to exist by now: GetMaxAudibleVoices asks it for the count and would answer
    // 0 without one.
    if (!m_oVirtualPlayer.Init(&m_stVirtFunc, GetMaxAudibleVoices())) {
        r.pfnDestroy(&m_pRenderer);
        return -1;
    }
    // The master tools and the software outputs use the format the renderer reports, which need
    // not be the stFormat asked for.
    r.pfnGetOutputFormat(m_pRenderer, m_stOutputFormat);
    // The master adder lets no voice stop or pause mid-wave with a click.
    bool bOk = Create_TPitchShifter(&m_pMasterPitchShifter, m_stOutputFormat) == 0 &&
               Create_TAdder(&m_pMasterAdder, m_stOutputFormat) == 0 && m_pMasterAdder->SetSmoothEnds();
    if (bOk) {
        // Builds the pull chain from the renderer's end: the renderer pulls the pitch shifter,
        // which pulls the adder, which pulls the software voices.
        m_lMasterChildId = r.pfnAddChild(m_pRenderer, m_pMasterPitchShifter);
        bOk = m_lMasterChildId != -1;
        if (bOk && m_pMasterPitchShifter->AddChild(m_pMasterAdder) == -1) {
            // The pitch shifter is about to be destroyed below, so the renderer must let go of it
            // first.
            r.pfnRemoveChild(m_pRenderer, m_lMasterChildId);
            bOk = false;
        }
    }
    // Undoes in reverse order. If the pitch shifter could not be created, the && above skipped the
    // adder, whose pointer is then still the null from Construct.
    if (!bOk) {
        m_oVirtualPlayer.DesInit();
        Destroy_TAdder(&m_pMasterAdder);
        Destroy_TPitchShifter(&m_pMasterPitchShifter);
        r.pfnDestroy(&m_pRenderer);
        return -1;
    }
    // Replaces the mode 1 set by Construct with the one the renderer works in.
    SetAudioModeTool(r.pfnGetAudioModeForTool(m_pRenderer));
    m_bInit = 1;
    return 0;
}

void SndManager::DesInit() {
    SND_CToolLockScope oLock;
    if (!m_bInit) return;
    // The virtual player goes first, while the renderer and the master adder that its callbacks
    // use still exist.
    m_oVirtualPlayer.DesInit();
    const SND_tdstRendererLink& r = SND_Renderer();
    // Detached before it is destroyed, so the renderer never holds a tool that is gone.
    r.pfnRemoveChild(m_pRenderer, m_lMasterChildId);
    Destroy_TAdder(&m_pMasterAdder);
    Destroy_TPitchShifter(&m_pMasterPitchShifter);
    r.pfnDestroy(&m_pRenderer);
    m_bInit = 0;
}

// Returns 0 while there is no renderer. A renderer's own 0 is reported with the message and still
// returned as 0, with no default put in its place.
uint32_t SndManager::GetMaxAudibleVoices() {
    SND_CToolLockScope oLock;
    if (!m_pRenderer) return 0;
    const uint32_t ul = SND_Renderer().pfnGetMaxAudibleVoices(m_pRenderer);
    if (!ul) SND_fn_vDisplayError(8, "Number of voices is set to \"0\" in your .ini file!");
    return ul;
}

// Only mode 3 selects angles; anything else is stored as mode 1 with pan. The result tells whether
// the mode was known: 2 stores 1 and returns false.
bool SndManager::SetAudioModeTool(int32_t eMode) {
    SND_CToolLockScope oLock;
    const bool bKnown = eMode == 1 || eMode == 3;
    m_eAudioMode = eMode == 3 ? 3 : 1;
    m_ePositionFormat = eMode == 3 ? SND_E_POSITION_ANGLE : SND_E_POSITION_PAN;
    return bKnown;
}

// ---- Voices

VOICE* SndManager::GetVoice(const void* pvVoice) const { return m_oVoiceHandles.Get(reinterpret_cast<intptr_t>(pvVoice)); }

VOICE* SndManager::FindVoice(void* pvVoice) const { return m_oVoiceHandles.Find(reinterpret_cast<intptr_t>(pvVoice), "voice"); }

// Makes the voice's record, handle and per-output arrays and links it into the list, but builds no
// path and connects nothing. The caller must have checked that the resource's native pointer is
// not null. The voice is linked last, so a failure has only its memory and handle to give back.
VOICE* SndManager::CreateVoice(const SND_tdhToolResource& hRes, const _SoundParam* pstParam) {
    _tdstBlockResourceMem* pstRes = hRes.GetNativePtr();
    VOICE* pVoice = ZorvExt::Memory::New<VOICE>();
    if (!pVoice) return nullptr;
    pVoice->hHandle = m_oVoiceHandles.Add(pVoice);
    // A handle of 0 means the table could not take the voice.
    if (!pVoice->hHandle) {
        ZorvExt::Memory::Delete(pVoice);
        return nullptr;
    }
    pVoice->bPlayedByTools = IsResourcePlayedByTools(pstRes) ? 1 : 0;
    pVoice->hResource = hRes;
    // -1 means that the virtual player has no entry for the voice; Play's cleanup tests for it.
    pVoice->hVirtualVoice = -1;
    pVoice->stToolVoice = {};
    pVoice->pNext = pVoice->pPrev = nullptr;
    pVoice->pList = nullptr;
    _tdstToolVoice& st = pVoice->stToolVoice;
    if (pVoice->bPlayedByTools) {
        st.ulNbOutput = GetNbPathOutput(pstRes);
        st.pOutput = static_cast<_tdstToolVoiceOutput*>(
            ZorvExt::Memory::Alloc(st.ulNbOutput * sizeof(_tdstToolVoiceOutput), alignof(_tdstToolVoiceOutput)));
        st.pSWOccObst = static_cast<_tdstSWOccObst*>(ZorvExt::Memory::Alloc(st.ulNbOutput * sizeof(_tdstSWOccObst)));
        if (!st.pOutput || !st.pSWOccObst) {
            ZorvExt::Memory::Free(st.pOutput);
            ZorvExt::Memory::Free(st.pSWOccObst);
            m_oVoiceHandles.Remove(pVoice->hHandle);
            ZorvExt::Memory::Delete(pVoice);
            return nullptr;
        }
    }
    pVoice->bWaveMarkerToCheck = IsWaveMarkerToCheck(pstRes) ? 1 : 0;
    pVoice->lPrevPos = 0;
    if (pVoice->bPlayedByTools) {
        // The type decides which path CreateToolVoice builds: 0 gives a one-shot path, 1 a looping
        // one.
        switch (pstRes->ulKind) {
            case SND_E_RES_THEME: st.eType = 2; break;
            case 9: st.eType = 3; break;
            default: st.eType = IsResourceLooping(pstRes) ? 1 : 0; break;
        }
        st.eState = 0;
        st.bPaused = 0;
        st.ulNbHWStreamOutput = 0;
        for (uint32_t i = 0; i < st.ulNbOutput; ++i) {
            // A software output will feed the master adder, any other a hardware stream tool of
            // its own. The count of the latter steers the voice from here on: with four outputs of
            // which one is a hardware stream it is 1, and the whole voice goes through the virtual
            // player.
            st.pOutput[i].bSoftware = IsHWStreamOutput(pstRes, pstParam, i) ? 0 : 1;
            st.pOutput[i].hConnection = -1;
            if (!st.pOutput[i].bSoftware) ++st.ulNbHWStreamOutput;
        }
        st.pPath = nullptr;
        ZorvExt::Memory::MemSet(st.pSWOccObst, 0, st.ulNbOutput * static_cast<uint32_t>(sizeof(_tdstSWOccObst)));
    }
    pVoice->pPrev = m_pVoiceTail;
    (m_pVoiceTail ? m_pVoiceTail->pNext : m_pVoiceHead) = pVoice;
    m_pVoiceTail = pVoice;
    pVoice->pList = this;
    ++m_ulNbVoices;
    return pVoice;
}

// Leaves the virtual player alone: a voice with an entry there must be taken out first, since that
// entry was added with this pointer.
void SndManager::DeleteVoice(VOICE* pVoice) {
    // pList also serves as the mark that the voice is linked, so the count drops only for a voice
    // that was counted.
    if (pVoice->pList) {
        (pVoice->pPrev ? pVoice->pPrev->pNext : m_pVoiceHead) = pVoice->pNext;
        (pVoice->pNext ? pVoice->pNext->pPrev : m_pVoiceTail) = pVoice->pPrev;
        pVoice->pList = nullptr;
        --m_ulNbVoices;
    }
    if (pVoice->bPlayedByTools) {
        // Must come before the arrays are freed, because disconnecting the path reads the
        // connections in pOutput.
        DestroyToolPath(pVoice->stToolVoice);
        ZorvExt::Memory::Free(pVoice->stToolVoice.pOutput);
        ZorvExt::Memory::Free(pVoice->stToolVoice.pSWOccObst);
    }
    m_oVoiceHandles.Remove(pVoice->hHandle);
    ZorvExt::Memory::Delete(pVoice);
}

// Builds the voice's path without connecting it. pstParams holds one entry per output and is
// changed in place, so the caller sees the changes afterwards.
bool SndManager::CreateToolVoice(_tdstToolVoice& st, const SND_tdhToolResource& hRes, _SoundParam* pstParams,
                                 const ZORVFXCHAININFO& oChain) {
    _tdstBlockResourceMem* pstRes = hRes.GetNativePtr();
    const uint32_t n = st.ulNbOutput;
    auto* pstFormats = static_cast<_SND_tdstToolFormat*>(ZorvExt::Memory::Alloc(n * sizeof(_SND_tdstToolFormat)));
    auto* pstPathParams = static_cast<_SoundParam*>(ZorvExt::Memory::Alloc(n * sizeof(_SoundParam), alignof(_SoundParam)));
    // Either allocation may fail; bOk then skips each later step, and the frees at the end still
    // run.
    bool bOk = pstFormats && pstPathParams;
    const SND_tdstRendererLink& r = SND_Renderer();
    for (uint32_t i = 0; bOk && i < n; ++i) {
        _SoundParam& p = pstParams[i];
        if (st.pOutput[i].bSoftware) {
            // Software outputs are produced in the mix's own format, the one the master adder was
            // created with.
            pstFormats[i] = m_stOutputFormat;
            SND_fn_vApplySoftwareOccObst(&st.pSWOccObst[i], &p);
        } else {
            _tdstMultiTrackElement stTrack;
            // In a 3D multitrack each hardware output takes the channels and frequency of its own
            // track; when the track cannot be read, or for any other resource, those of the whole
            // resource are used.
            _tdstToolFormatPCM stPcm = {0, 0};
            if (IsMultiTrack3D(pstRes) && SND_fn_bGetMultiTrackElement(pstRes, i, &stTrack))
                stPcm = {stTrack.ulChannels, stTrack.ulFrequency};
            else
                GetResOutputFormat(pstRes, &stPcm);
            pstFormats[i] = {SND_C_TOOL_DATA_S16, stPcm.ulChannels, stPcm.ulFrequency};
            p.rPitch = kUnity;
            p.rVolume = 0;
            p.ucPan = 64;
            if (m_pRenderer && r.pfnIsHWOccObstSupported(m_pRenderer)) {
                p.stOccObst.ulNbEntries = 0;
                p.stOccObst.fObstruction = 0.0f;
            }
        }
    }
    if (bOk) {
        ZorvExt::Memory::MemCopy(pstPathParams, pstParams, n * static_cast<uint32_t>(sizeof(_SoundParam)));
        // The flag goes only on the path's copy. The caller's entries, from which Play fills the
        // hardware streams' parameters, stay without it.
        for (uint32_t i = 0; i < n; ++i)
            if (!st.pOutput[i].bSoftware) pstPathParams[i].ulFlags |= SND_C_PARAM_FLAG_NO_POSITION;
    }
    // A chain for each output (a path of one output reads the first).
    ZORVFXCHAININFO* poChains = bOk && oChain.oEffects.Size() ? CreateZorvFXChainInfoArray(st, oChain) : nullptr;
    // A null array is a failure only when the chain has effects; without effects the path simply
    // gets no chain.
    bOk = bOk && (poChains || !oChain.oEffects.Size());
    const ZORVFXCHAININFO* pstFx = poChains;
    if (bOk) {
        _SND_tdstToolSourceFormat stSource = {};
        GetResourceToolSourceFormat(pstRes, &stSource);
        if (st.eType == 0) {
            OneShotPath* pPath = nullptr;
            bOk = Create_OneShotPath(&pPath, stSource, pstFormats, hRes, pstPathParams, pstFx) == 0;
            st.pPath = bOk ? pPath : nullptr;
        } else if (st.eType == 1) {
            if (IsMultiTrack3D(pstRes)) {
                CMultitrack3DLoopingPath* pPath = nullptr;
                bOk = Create_Multitrack3DLoopingPath(&pPath, pstFormats, hRes, pstPathParams, pstFx) == 0;
                st.pPath = bOk ? pPath : nullptr;
            } else {
                LoopingPath* pPath = nullptr;
                // A plain looping path has a single format, that of output 0, whereas the one-shot
                // and 3D multitrack paths take the array with a format for each output.
                bOk = Create_LoopingPath(&pPath, pstFormats[0], hRes, pstPathParams, pstFx) == 0;
                st.pPath = bOk ? pPath : nullptr;
            }
        } else {
            bOk = false;
        }
    }
    // These arrays last only for this call, on success as on failure, so a path must not keep
    // pointers into them.
    FreeZorvFXChainInfoArray(poChains);
    ZorvExt::Memory::Free(pstFormats);
    ZorvExt::Memory::Free(pstPathParams);
    return bOk;
}

// Joins each output's last tool to what will pull it. pstParams holds entries for the hardware
// stream outputs only, packed in output order: with outputs software, hardware, hardware, entry 0
// belongs to output 1 and entry 1 to output 2. On failure the outputs already joined stay joined,
// and the caller has to disconnect them.
bool SndManager::ConnectChild(_tdstToolVoice& st, _tdstBlockResourceMem* pstRes, _SoundParam* pstParams, int32_t lPriority,
                              const ZORVFXCHAININFO& oChain) {
    // Only a voice without hardware streams may come without parameters, as direct voices do from
    // Play.
    if (st.ulNbHWStreamOutput && !pstParams) return false;
    const SND_tdstRendererLink& r = SND_Renderer();
    uint32_t ulBlock = 0;
    for (uint32_t i = 0; i < st.ulNbOutput; ++i) {
        CTool* pLast = st.pPath->GetLastTool(i);
        if (!pLast) return false;
        _tdstToolVoiceOutput& o = st.pOutput[i];
        if (o.bSoftware) {
            // hConnection holds the adder's child id here but a tool pointer for a hardware
            // stream; bSoftware tells which, so it must not change while connected.
            o.hConnection = m_pMasterAdder->AddChild(pLast);
            if (o.hConnection == -1) return false;
        } else {
            _SoundParam* p = &pstParams[ulBlock++];
            void* pvTool = r.pfnGetNewHWStreamTool(m_pRenderer, pLast, pstRes, lPriority, static_cast<int32_t>(i), *p, oChain);
            if (!pvTool) return false;
            // Stored before the parameters are set, so that if setting them fails DisConnectChild
            // still finds the tool and removes it.
            o.hConnection = reinterpret_cast<intptr_t>(pvTool);
            if (!r.pfnSetParamHWStreamTool(m_pRenderer, pvTool, p, oChain)) return false;
        }
    }
    return true;
}

// Goes on after a failure, so no output stays connected; bOk stands last in each && so that the
// removal always runs. With the connections back at -1, a second call does nothing.
bool SndManager::DisConnectChild(_tdstToolVoice& st) {
    bool bOk = true;
    const SND_tdstRendererLink& r = SND_Renderer();
    for (uint32_t i = 0; i < st.ulNbOutput; ++i) {
        _tdstToolVoiceOutput& o = st.pOutput[i];
        if (o.hConnection != -1) {
            if (o.bSoftware)
                bOk = m_pMasterAdder->RemoveChild(static_cast<int32_t>(o.hConnection)) != 0 && bOk;
            else
                bOk = r.pfnRemoveHWStreamTool(m_pRenderer, reinterpret_cast<void*>(o.hConnection)) && bOk;
        }
        o.hConnection = -1;
    }
    return bOk;
}

// Output 0 can speak for all of them, because ConnectToolVoice either connects every output or
// destroys the path and disconnects them all.
bool SndManager::IsChildConnected(const _tdstToolVoice& st) { return st.ulNbOutput && st.pOutput[0].hConnection != -1; }

// State 1 means connected, 2 that the path is kept but unconnected, 0 that there is none.
bool SndManager::ConnectToolVoice(_tdstToolVoice& st, _tdstBlockResourceMem* pstRes, _SoundParam* pstParams,
                                  int32_t lPriority, const ZORVFXCHAININFO& oChain) {
    if (!st.pPath) return false;
    if (ConnectChild(st, pstRes, pstParams, lPriority, oChain)) {
        st.eState = 1;
        return true;
    }
    // This also removes the outputs that were joined before the failure. With its path gone the
    // voice cannot be connected again.
    DestroyToolPath(st);
    return false;
}

// May be called again on a voice whose path is already gone, as happens when a voice that has
// ended is then deleted.
void SndManager::DestroyToolPath(_tdstToolVoice& st) {
    if (!st.pPath) return;
    // No transition callback may reach a path that is gone.
    if (st.eType == 2) RemoveCallbacks(static_cast<ThemePath*>(st.pPath)->GetCallbackParameter());
    // The adder and the stream tools pull from the path's last tools, so they must be cut off
    // before the path is destroyed.
    DisConnectChild(st);
    Destroy_Path(&st.pPath);
    st.eState = 0;
}

// A direct voice has no entry in the virtual player, so the public calls must use its path
// themselves. A voice with even one hardware stream output is not direct.
bool SndManager::IsDirect(const VOICE& v) { return v.bPlayedByTools && v.stToolVoice.ulNbHWStreamOutput == 0; }

bool SndManager::IsKeptVirtual(const VOICE& v) {
    const _tdstToolVoice& st = v.stToolVoice;
    return v.bPlayedByTools && st.ulNbHWStreamOutput && st.pPath && st.eState == 2;
}

// Returns the voice's handle, or SND_C_NO_VOICE after undoing all it had made. pstParam is the
// public parameter set, which is spread into one set per output for a voice played by tools.
intptr_t SndManager::Play(_tduRefRes hRes, _SoundParam* pstParam, int32_t lPriority, int32_t lPlayArg,
                          const ZORVFXCHAININFO& oChain) {
    SND_CToolLockScope oLock;
    if (!m_bInit || !pstParam) return SND_C_NO_VOICE;
    VOICE* pVoice = nullptr;
    {
        const SND_tdhToolResource hTyped(hRes);
        if (!hTyped.GetNativePtr()) return SND_C_NO_VOICE;
        pVoice = CreateVoice(hTyped, pstParam);
    }
    if (!pVoice) return SND_C_NO_VOICE;
    _tdstBlockResourceMem* pstRes = pVoice->hResource.GetNativePtr();
    // The caller's effect chain only for a resource with a channel word.
    const uint32_t ulChannelWord =
        pstRes->ulKind == SND_E_RES_MULTITRACK ? pstRes->aulKindWords[SND_C_MTW_CHANNEL] : pstRes->aulKindWords[6];
    // Stays empty when the channel word is 0. A copy that fails makes the whole Play fail.
    ZORVFXCHAININFO oVoiceChain;
    bool bOk = !ulChannelWord || oVoiceChain.CopyFrom(oChain);
    _SoundParam* pstOutputs = nullptr;
    _SoundParam* pstHw = nullptr;
    _tdstToolVoice& st = pVoice->stToolVoice;
    if (bOk && pVoice->bPlayedByTools) {
        pstOutputs = AllocateSoundParamForEachPathOutput(pstParam, pVoice);
        bOk = pstOutputs != nullptr;
        bOk = bOk && CreateToolVoice(st, pVoice->hResource, pstOutputs, oVoiceChain);
        if (bOk && st.ulNbHWStreamOutput) {
            pstHw = static_cast<_SoundParam*>(
                ZorvExt::Memory::Alloc(st.ulNbHWStreamOutput * sizeof(_SoundParam), alignof(_SoundParam)));
            bOk = pstHw != nullptr;
            // Packs the hardware outputs' entries together, in the order in which ConnectChild and
            // VirtSetParam count them off.
            for (uint32_t i = 0, k = 0; bOk && i < st.ulNbOutput; ++i)
                if (!st.pOutput[i].bSoftware) pstHw[k++] = pstOutputs[i];
            // Set before Add: should Add switch the voice to audible at once, ConnectToolVoice
            // sets the state to 1, and writing 2 afterwards would overwrite that.
            st.eState = 2;
            if (bOk) {
                pVoice->hVirtualVoice =
                    m_oVirtualPlayer.Add(pstRes, pVoice, st.ulNbHWStreamOutput, pstHw, lPriority, lPlayArg, oVoiceChain);
                bOk = pVoice->hVirtualVoice != -1;
            }
        } else if (bOk) {
            // Direct voices are connected here and now; being unknown to the virtual player, they
            // are never switched to virtual.
            bOk = ConnectToolVoice(st, pstRes, nullptr, lPriority, oVoiceChain);
        }
    } else if (bOk) {
        // The renderer plays this voice itself, so it counts as one output and takes the caller's
        // parameters unconverted.
        pVoice->hVirtualVoice = m_oVirtualPlayer.Add(pstRes, pVoice, 1, pstParam, lPriority, lPlayArg, oVoiceChain);
        bOk = pVoice->hVirtualVoice != -1;
    }
    ZorvExt::Memory::Free(pstOutputs);
    ZorvExt::Memory::Free(pstHw);
    if (!bOk) {
        if (pVoice->hVirtualVoice != -1) m_oVirtualPlayer.Remove(pVoice->hVirtualVoice);
        DeleteVoice(pVoice);
        return SND_C_NO_VOICE;
    }
    return pVoice->hHandle;
}

void SndManager::Stop(void* pvVoice) {
    SND_CToolLockScope oLock;
    if (!m_bInit) return;
    VOICE* pVoice = FindVoice(pvVoice);
    if (!pVoice) return;
    // The virtual player must drop its entry while the VOICE still exists, since its callbacks are
    // handed that pointer.
    if (!IsDirect(*pVoice)) m_oVirtualPlayer.Remove(pVoice->hVirtualVoice);
    DeleteVoice(pVoice);
}

// Without a path the call is ignored and bPaused keeps its value.
void SndManager::PauseToolVoice(_tdstToolVoice& st) {
    if (!st.pPath) return;
    st.pPath->Pause();
    st.bPaused = 1;
}

void SndManager::ResumeToolVoice(_tdstToolVoice& st) {
    if (!st.pPath) return;
    st.pPath->Resume();
    st.bPaused = 0;
}

// Direct voices are paused on their path; the others are left to the virtual player, whose table
// has VirtPause for the audible ones.
void SndManager::Pause(void* pvVoice) {
    SND_CToolLockScope oLock;
    VOICE* pVoice = m_bInit ? FindVoice(pvVoice) : nullptr;
    if (!pVoice) return;
    if (IsDirect(*pVoice))
        PauseToolVoice(pVoice->stToolVoice);
    else
        m_oVirtualPlayer.Pause(pVoice->hVirtualVoice);
}

void SndManager::Resume(void* pvVoice) {
    SND_CToolLockScope oLock;
    VOICE* pVoice = m_bInit ? FindVoice(pvVoice) : nullptr;
    if (!pVoice) return;
    if (IsDirect(*pVoice))
        ResumeToolVoice(pVoice->stToolVoice);
    else
        m_oVirtualPlayer.Resume(pVoice->hVirtualVoice);
}

float SndManager::GetPosToolVoice(_tdstToolVoice& st) { return st.pPath ? st.pPath->GetPos() : -1.0f; }

// Negative results are codes: -65536 when the manager is not initialised, -1 when the voice or its
// path is not there, and -2 from a path that has pulled the end of its sample.
float SndManager::GetPos(void* pvVoice) {
    SND_CToolLockScope oLock;
    if (!m_bInit) return -65536.0f;
    VOICE* pVoice = FindVoice(pvVoice);
    if (!pVoice) return -1.0f;
    return IsDirect(*pVoice) ? GetPosToolVoice(pVoice->stToolVoice) : m_oVirtualPlayer.GetPos(pVoice->hVirtualVoice);
}

// Every output feeds a hardware stream tool that has stopped (it stops pulling at its source's
// end of data): nothing will pull the path again.
bool SndManager::AreAllHWStreamsStopped(const _tdstToolVoice& st) const {
    // One software output is enough to answer false, since the master adder goes on pulling the
    // path through it.
    if (!st.ulNbOutput || st.ulNbHWStreamOutput != st.ulNbOutput) return false;
    const SND_tdstRendererLink& r = SND_Renderer();
    for (uint32_t i = 0; i < st.ulNbOutput; ++i) {
        const _tdstToolVoiceOutput& o = st.pOutput[i];
        if (o.hConnection == -1) return false;
        const int32_t lStatus = r.pfnGetHWStreamToolStatus(reinterpret_cast<void*>(o.hConnection));
        // Statuses 4 and 5 are the two that count as stopped, here and in TestIsPlayingToolVoice.
        if (lStatus != 4 && lStatus != 5) return false;
    }
    return true;
}

// Has a side effect: once the voice has ended its path is destroyed, so after false a caller must
// not touch st.pPath.
bool SndManager::TestIsPlayingToolVoice(_tdstToolVoice& st) {
    // A theme's transition tools end one latency after their last part, counted in what is
    // pulled from them: a theme heard only through stopped hardware streams has ended.
    bool bPlaying = st.eState != 0 && st.pPath && !st.pPath->IsDone() && !(st.eType == 2 && AreAllHWStreamsStopped(st));
    // A path can be done while a stream tool still plays what it has pulled. Such a voice counts
    // as playing until each connected stream has status 4 or 5; one stream with another status is
    // enough to keep it.
    if (!bPlaying && st.eState != 0 && st.pPath && st.eType != 3) {
        const SND_tdstRendererLink& r = SND_Renderer();
        for (uint32_t i = 0; !bPlaying && i < st.ulNbOutput; ++i) {
            const _tdstToolVoiceOutput& o = st.pOutput[i];
            if (o.bSoftware || o.hConnection == -1) continue;
            const int32_t lStatus = r.pfnGetHWStreamToolStatus(reinterpret_cast<void*>(o.hConnection));
            bPlaying = lStatus != 4 && lStatus != 5;
        }
    }
    if (!bPlaying) DestroyToolPath(st);
    return bPlaying;
}

bool SndManager::TestIsPlaying(void* pvVoice, const CWaveMarkerParams* pstMarkers) {
    SND_CToolLockScope oLock;
    if (!m_bInit) return false;
    VOICE* pVoice = FindVoice(pvVoice);
    if (!pVoice) return false;
    // Without markers from the caller, the pair -1 and null is used in their place.
    const CWaveMarkerParams stMarkers = pstMarkers ? *pstMarkers : CWaveMarkerParams{-1, nullptr};
    const bool bPlaying = IsDirect(*pVoice) ? TestIsPlayingToolVoice(pVoice->stToolVoice)
                                            : m_oVirtualPlayer.TestIsPlaying(pVoice->hVirtualVoice);
    // The markers passed so far; at the end, those up to the end of the resource.
    ReportWaveMarkers(pVoice, bPlaying ? GetPos(pvVoice) : -2.0f, stMarkers);
    // A voice found to have ended is deleted here, so its handle is no longer valid after false.
    // This has to follow the marker report, which still needs the voice.
    if (!bPlaying) {
        if (!IsDirect(*pVoice)) m_oVirtualPlayer.Remove(pVoice->hVirtualVoice);
        DeleteVoice(pVoice);
    }
    return bPlaying;
}

// Sets one output's parameters. It first tests whether the voice still plays, which may destroy
// the path; false also comes back when a hardware output is not connected or its tool refuses the
// parameters.
bool SndManager::SetParamToolVoice(_tdstToolVoice& st, _SoundParam* pstParam, const ZORVFXCHAININFO& oChain,
                                   uint32_t ulOutput) {
    if (!TestIsPlayingToolVoice(st)) return false;
    const SND_tdstRendererLink& r = SND_Renderer();
    const _tdstToolVoiceOutput& o = st.pOutput[ulOutput];
    if (o.bSoftware) {
        st.pPath->SetPublicSndParam(pstParam, ulOutput);
        st.pPath->SetUserEffectParams(oChain, 0);
        SND_fn_vApplySoftwareOccObst(&st.pSWOccObst[ulOutput], pstParam);
        return true;
    }
    // What the renderer's hardware cannot do is done in software: effects go into the path, and
    // occlusion is worked into pstParam before the stream tool receives it.
    if (!r.pfnIsHWUserEffectsSupported(m_pRenderer)) st.pPath->SetUserEffectParams(oChain, 0);
    if (!r.pfnIsHWOccObstSupported(m_pRenderer)) SND_fn_vApplySoftwareOccObst(&st.pSWOccObst[ulOutput], pstParam);
    return o.hConnection != -1 && r.pfnSetParamHWStreamTool(m_pRenderer, reinterpret_cast<void*>(o.hConnection), pstParam, oChain);
}

// Answers false once the voice takes no more parameters, and has then deleted it, so the caller
// must drop the handle.
bool SndManager::SetParam(void* pvVoice, _SoundParam* pstParam, const ZORVFXCHAININFO& oChain) {
    SND_CToolLockScope oLock;
    if (!m_bInit || !pstParam) return false;
    VOICE* pVoice = FindVoice(pvVoice);
    if (!pVoice) return false;
    _tdstBlockResourceMem* pstRes = pVoice->hResource.GetNativePtr();
    const uint32_t ulChannelWord = pstRes && pstRes->ulKind == SND_E_RES_MULTITRACK ? pstRes->aulKindWords[SND_C_MTW_CHANNEL]
                                   : pstRes                                         ? pstRes->aulKindWords[6]
                                                                                    : 0;
    // Stands in for the caller's chain when the channel word is 0, the same rule as in Play.
    ZORVFXCHAININFO oEmpty;
    const ZORVFXCHAININFO& oVoiceChain = ulChannelWord ? oChain : oEmpty;
    bool bResult = false;
    if (pVoice->bPlayedByTools) {
        _tdstToolVoice& st = pVoice->stToolVoice;
        _SoundParam* pstHw = nullptr;
        if (st.ulNbHWStreamOutput) {
            pstHw = static_cast<_SoundParam*>(
                ZorvExt::Memory::Alloc(st.ulNbHWStreamOutput * sizeof(_SoundParam), alignof(_SoundParam)));
            // Without room the voice keeps its previous parameters and still plays: answering
            // false would have its owner drop a voice that plays on.
            if (!pstHw) {
                SND_fn_vDisplayError(0, "");
                return true;
            }
        }
        // Each output gets its own set made from the public one. Software outputs are set at once,
        // while hardware ones are packed into pstHw for a single call to the virtual player.
        for (uint32_t i = 0, k = 0; i < st.ulNbOutput; ++i) {
            _SoundParam stOut;
            ConvertPublicToPrivateSoundParam(pstParam, pstRes, i, &stOut);
            if (st.pOutput[i].bSoftware)
                bResult = SetParamToolVoice(st, &stOut, oVoiceChain, i) || bResult;
            else
                pstHw[k++] = stOut;
        }
        // The call stands before || so that it is made even when a software output has already
        // succeeded. One output that accepts is enough to keep the voice.
        if (st.ulNbHWStreamOutput) bResult = m_oVirtualPlayer.SetParam(pVoice->hVirtualVoice, pstHw, oVoiceChain) || bResult;
        ZorvExt::Memory::Free(pstHw);
    } else {
        bResult = m_oVirtualPlayer.SetParam(pVoice->hVirtualVoice, pstParam, oVoiceChain);
    }
    const CWaveMarkerParams stMarkers = {reinterpret_cast<intptr_t>(pstParam->pObjectType), pstParam->pObject};
    // The position is read only while the voice plays; -2 stands for the end. This has to happen
    // before the voice is deleted below.
    ReportWaveMarkers(pVoice, bResult ? GetPos(pvVoice) : -2.0f, stMarkers);
    if (!bResult) {
        if (!IsDirect(*pVoice)) m_oVirtualPlayer.Remove(pVoice->hVirtualVoice);
        DeleteVoice(pVoice);
    }
    return bResult;
}

void SndManager::Synchro() {
    SND_CToolLockScope oLock;
    if (!m_bInit) return;
    // The virtual player goes first, so that any switch it makes is in place when the renderer
    // synchronises.
    m_oVirtualPlayer.Synchro();
    SND_Renderer().pfnSynchro(m_pRenderer);
}

void SndManager::SetDefaultRollOff(_RollOffParam* pstRollOff) {
    SND_CToolLockScope oLock;
    if (m_bInit) SND_Renderer().pfnSetDefaultRollOff(m_pRenderer, pstRollOff);
}

// The first argument is ignored: the parameters go to the renderer as a whole, not to a voice.
void SndManager::SetMicroParam(void*, _MicroParam* pstParam) {
    SND_CToolLockScope oLock;
    if (m_bInit) SND_Renderer().pfnSetMicroParam(m_pRenderer, pstParam);
}

void SndManager::DestroyMicro(void*) {
    SND_CToolLockScope oLock;
    if (m_bInit) SND_Renderer().pfnDestroyMicro(m_pRenderer);
}

void SndManager::SetEffect(int32_t lId) {
    SND_CToolLockScope oLock;
    if (m_bInit) SND_Renderer().pfnSetEffect(m_pRenderer, lId);
}

// ---- Multitrack track volumes

void SndManager::InitMTTrackVolumeArray(_tdstMTTrackVolume* pst) {
    SND_CToolLockScope oLock;
    if (!m_bInit || !pst) return;
    // Nothing is freed here, so this is for a fresh array or one already emptied by
    // DesInitMTTrackVolumeArray; on a filled one the volumes would be lost.
    pst->prVolumes = nullptr;
    pst->ulCount = 0;
}

void SndManager::DesInitMTTrackVolumeArray(_tdstMTTrackVolume* pst) {
    SND_CToolLockScope oLock;
    // Does nothing once the manager is shut down, so the arrays have to be released before
    // DesInit.
    if (!m_bInit || !pst) return;
    ZorvExt::Memory::Free(pst->prVolumes);
    pst->prVolumes = nullptr;
    pst->ulCount = 0;
}

// A track past the multitrack's 16 is ignored; when the array cannot grow it stays as it was.
bool SndManager::UpdateTrackVolumes(SndReal rVolume, int32_t lTrack, int32_t lChannel) {
    _tdstMTTrackVolume* pst = SND_fn_pstGetMTTrackVolume(lChannel);
    if (!pst || lTrack < 0 || lTrack >= static_cast<int32_t>(SND_C_MT_MAX_TRACKS)) return false;
    const uint32_t ulTrack = static_cast<uint32_t>(lTrack);
    // Grows just far enough for the track and sets the gap to 0. With two entries and track 5, the
    // array becomes six long, entries 2 to 4 get 0 and entry 5 gets the volume.
    if (ulTrack >= pst->ulCount) {
        void* pv = ZorvExt::Memory::Realloc(pst->prVolumes, (ulTrack + 1) * static_cast<uint32_t>(sizeof(SndReal)));
        // The count and the pointer change only after a successful Realloc, so the old volumes
        // remain usable.
        if (!pv) {
            SND_fn_vDisplayError(10, "Cannot grow the track volumes.");
            return false;
        }
        pst->prVolumes = static_cast<SndReal*>(pv);
        for (uint32_t i = pst->ulCount; i < ulTrack; ++i) pst->prVolumes[i] = 0;
        pst->ulCount = ulTrack + 1;
    }
    pst->prVolumes[ulTrack] = rVolume;
    return true;
}

void SndManager::ChangeTrackVolume(SndReal rVolume, SndReal rDuration, _SND_tdeFadeType eFade, int32_t lTrack,
                                   int32_t lChannel) {
    SND_CToolLockScope oLock;
    if (!m_bInit) return;
    // Records the volume for the channel even when no voice is playing. Its result is not used:
    // the paths below are told of the change even if it could not be stored.
    UpdateTrackVolumes(rVolume, lTrack, lChannel);
    for (VOICE* p = m_pVoiceHead; p; p = p->pNext)
        if (p->bPlayedByTools && p->stToolVoice.pPath)
            p->stToolVoice.pPath->SetTrackVolume(rVolume, rDuration, eFade, lTrack, lChannel);
}

// Unlike ChangeTrackVolume, this only tells the existing paths; the channel's stored volumes stay
// as they were.
void SndManager::IndexedFadeTrack(SndReal rVolume, SndReal rDuration, _SND_tdeFadeType eFade, int32_t lTrack,
                                  int32_t lChannel) {
    SND_CToolLockScope oLock;
    if (!m_bInit) return;
    for (VOICE* p = m_pVoiceHead; p; p = p->pNext)
        if (p->bPlayedByTools && p->stToolVoice.pPath)
            p->stToolVoice.pPath->IndexedFadeTrack(rVolume, rDuration, eFade, lTrack, lChannel);
}

// ---- The virtual player's operations

namespace {
// A null voice counts as a hardware voice, so the code after this test may use pvVoice without
// checking it.
bool bIsHardwareVoice(void* pvVoice) { return !pvVoice || !static_cast<VOICE*>(pvVoice)->bPlayedByTools; }
}  // namespace

// Returns -1 on failure. A hardware voice gives the renderer's own id; for a tool voice the value
// is just the VOICE pointer, and the later callbacks go by pvVoice instead. A failed connection
// has also destroyed the voice's path.
intptr_t SndManager::VirtSwitchToAudible(void* pvVoice, _tdstBlockResourceMem* pstRes, _SoundParam* pstParams,
                                         int32_t lPriority, int32_t, const ZORVFXCHAININFO& oChain) {
    SND_CToolLockScope oLock;
    SndManager* pThis = s_pInstance;
    if (!pThis) return -1;
    if (bIsHardwareVoice(pvVoice)) {
        const int32_t lHw = SND_Renderer().pfnPlay(m_pRenderer, pstRes, pstParams);
        return lHw < 0 ? -1 : lHw;
    }
    VOICE* pVoice = static_cast<VOICE*>(pvVoice);
    return pThis->ConnectToolVoice(pVoice->stToolVoice, pstRes, pstParams, lPriority, oChain) ? reinterpret_cast<intptr_t>(pvVoice)
                                                                                             : -1;
}

// bEnd decides what is left of a tool voice: true destroys the path for good, false keeps it
// unconnected in state 2, ready for VirtSwitchToAudible to join it again.
void SndManager::VirtSwitchToVirtual(intptr_t hHw, void* pvVoice, bool bEnd) {
    SND_CToolLockScope oLock;
    SndManager* pThis = s_pInstance;
    if (!pThis) return;
    if (bIsHardwareVoice(pvVoice)) {
        if (hHw != SND_C_VIRT_NO_HW) SND_Renderer().pfnStop(m_pRenderer, static_cast<int32_t>(hHw));
        return;
    }
    _tdstToolVoice& st = static_cast<VOICE*>(pvVoice)->stToolVoice;
    if (bEnd) {
        pThis->DestroyToolPath(st);
        return;
    }
    st.eState = 2;
    if (IsChildConnected(st)) pThis->DisConnectChild(st);
}

bool SndManager::VirtSetParam(intptr_t hHw, void* pvVoice, _SoundParam* pstParams, const ZORVFXCHAININFO& oChain) {
    SND_CToolLockScope oLock;
    SndManager* pThis = s_pInstance;
    if (!pThis) return false;
    if (bIsHardwareVoice(pvVoice)) return SND_Renderer().pfnSetParam(m_pRenderer, static_cast<int32_t>(hHw), pstParams);
    _tdstToolVoice& st = static_cast<VOICE*>(pvVoice)->stToolVoice;
    bool bResult = false;
    // k moves on only at hardware stream outputs, matching the packed order Play and SetParam use.
    // Software outputs are skipped, as SetParam has already set them.
    for (uint32_t i = 0, k = 0; i < st.ulNbOutput; ++i)
        if (!st.pOutput[i].bSoftware) bResult = pThis->SetParamToolVoice(st, &pstParams[k++], oChain, i) || bResult;
    return bResult;
}

void SndManager::VirtPause(intptr_t hHw, void* pvVoice) {
    SND_CToolLockScope oLock;
    if (bIsHardwareVoice(pvVoice))
        SND_Renderer().pfnPause(m_pRenderer, static_cast<int32_t>(hHw));
    else
        PauseToolVoice(static_cast<VOICE*>(pvVoice)->stToolVoice);
}

void SndManager::VirtResume(intptr_t hHw, void* pvVoice) {
    SND_CToolLockScope oLock;
    if (bIsHardwareVoice(pvVoice))
        SND_Renderer().pfnResume(m_pRenderer, static_cast<int32_t>(hHw));
    else
        ResumeToolVoice(static_cast<VOICE*>(pvVoice)->stToolVoice);
}

// The delay of what pulls the voice: its first output's stream tool if that is connected,
// otherwise the renderer's, which also serves for an unknown voice.
float SndManager::GetLatencyTransition(void* pvVoice) {
    SND_CToolLockScope oLock;
    VOICE* pVoice = m_bInit ? FindVoice(pvVoice) : nullptr;
    if (pVoice && pVoice->bPlayedByTools && pVoice->stToolVoice.ulNbOutput) {
        const _tdstToolVoiceOutput& o = pVoice->stToolVoice.pOutput[0];
        if (!o.bSoftware && o.hConnection != -1)
            return SND_fn_fLatencyOrConsole(SND_Renderer().pfnGetHWStreamToolLatency(reinterpret_cast<void*>(o.hConnection)));
    }
    return SND_fn_fGetRendererLatency();
}

float SndManager::VirtGetPos(intptr_t hHw, void* pvVoice) {
    SND_CToolLockScope oLock;
    if (bIsHardwareVoice(pvVoice)) return SND_Renderer().pfnGetPos(m_pRenderer, static_cast<int32_t>(hHw));
    const VOICE* pVoice = static_cast<VOICE*>(pvVoice);
    _tdstToolVoice& st = static_cast<VOICE*>(pvVoice)->stToolVoice;
    float fPos = GetPosToolVoice(st);
    // A path counts its heard position with the software mix's latency; one heard through a
    // hardware stream tool is heard after that tool's ring instead, also once the path has pulled
    // the end of a sample, which the ring still plays. (A theme's transition tools count with the
    // latency of what pulls them.)
    const _tdstToolVoiceOutput* pOut = st.ulNbOutput ? &st.pOutput[0] : nullptr;
    if ((fPos >= 0.0f || fPos == -2.0f) && st.eType != 2 && pOut && !pOut->bSoftware && pOut->hConnection != -1) {
        const SndReal rTool = SND_Renderer().pfnGetHWStreamToolLatency(reinterpret_cast<void*>(pOut->hConnection));
        // The latency is 16.16 fixed point: 0x8000 gives 0.5. A negative one is no latency, and
        // the tests on rTool then leave the position alone.
        const float fTool = static_cast<float>(rTool) / 65536.0f;
        // Only a path that has pulled its end (-2) needs the length; -1 keeps the last branch
        // below from running in the other cases. With a length of 3.0 and a latency of 0.5 the
        // result is 2.5, and a length of 0.2 is held at 0.
        const float fLength = fPos == -2.0f && rTool >= 0 ? GetLengthSample(pVoice->hResource.GetNativePtr()) : -1.0f;
        if (fPos >= 0.0f && rTool >= 0)
            fPos = st.pPath->GetPosHeardAfter(fTool);
        else if (fLength > 0.0f)
            fPos = std::max(0.0f, fLength - fTool);
    }
    return fPos;
}

// For a tool voice this can destroy the path, as TestIsPlayingToolVoice does when the voice has
// ended.
bool SndManager::VirtTestIsPlaying(intptr_t hHw, void* pvVoice) {
    SND_CToolLockScope oLock;
    if (bIsHardwareVoice(pvVoice)) return SND_Renderer().pfnTestIsPlaying(m_pRenderer, static_cast<int32_t>(hHw));
    SndManager* pThis = s_pInstance;
    return pThis && pThis->TestIsPlayingToolVoice(static_cast<VOICE*>(pvVoice)->stToolVoice);
}

// Only looping resources may go virtual. A tool voice must also be of type 0 to 2, so type 3 is
// refused even when its resource loops.
bool SndManager::VirtIsVirtualisable(void* pvVoice, _tdstBlockResourceMem* pstRes) {
    SND_CToolLockScope oLock;
    if (bIsHardwareVoice(pvVoice)) return IsResourceLooping(pstRes);
    const int32_t eType = static_cast<VOICE*>(pvVoice)->stToolVoice.eType;
    return eType <= 2 && IsResourceLooping(pstRes);
}

// Tool voices share the one module id of the renderer's stream tools, or 1 without a renderer. For
// a hardware voice the id depends on the resource, and is 0 when there is no resource or the
// renderer has no such function.
uint32_t SndManager::VirtGetHwModuleId(_tdstBlockResourceMem* pstRes, void* pvVoice) {
    SND_CToolLockScope oLock;
    const SND_tdstRendererLink& r = SND_Renderer();
    if (!bIsHardwareVoice(pvVoice)) return m_pRenderer ? r.pfnGetHwModuleIdHWStreamTool(m_pRenderer) : 1;
    return r.pfnGetHwModuleId && pstRes ? r.pfnGetHwModuleId(pstRes) : 0;
}
