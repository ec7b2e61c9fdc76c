// The tool-voice manager: the mixing side's one owner of playing voices. Each resource played on
// the mixing side becomes a VOICE, played either by a hardware sample voice of the renderer or
// by a path of tools (sndpath.h) whose output hangs under the master adder, or feeds a hardware
// stream tool of the renderer. Voices that compete for hardware voices are handed to the virtual
// player (sndvirtual.h). The manager also owns the top of the graph: the renderer pulls the
// master pitch shifter, which pulls the master adder.
//
// Every operation takes the tool lock for its whole body. A voice handle names one VOICE for its
// life and nothing after (sndhandles.h): one that names no live voice (ended, unknown, of another
// kind) answers as a null one, changes nothing and is reported (category 8). A voice is freed
// only by Stop, a TestIsPlaying that finds it ended and a SetParam that answers false.
//
// The resource services (sndmanagerres.cpp) answer about resource records and fill the mixing
// side's part of multitrack and silence records.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndconflists.h"
#include "sound/engine/data/sndhandles.h"
#include "sound/engine/data/sndoccobst.h"
#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/data/sndresource.h"
#include "sound/engine/mixing/sndeffects.h"
#include "sound/engine/mixing/sndpath.h"
#include "sound/engine/mixing/sndrendererlink.h"
#include "sound/engine/mixing/sndvirtual.h"
#include "sound/engine/mixing/sndwavemarkerlist.h"
#include "sound/engine/runtime/sndparam.h"
#include "sound/engine/runtime/sndsxdlink.h"

class TAdder;
class TPitchShifter;
struct SndData;

// The multitrack words of a loaded record (indexes into aulKindWords; 0 to 2 are the data side's
// references: the sound data, a streamed one's in-memory head and its flag).
enum : uint32_t {
    SND_C_MTW_HWSTREAM = 3,     // non-zero: played through hardware stream tools
    SND_C_MTW_LOOP = 4,
    SND_C_MTW_WORD3 = 5,        // 5 to 7: multitrack words 3 to 5
    SND_C_MTW_TRACKWORD = 8,    // high 16 bits: the track count
    SND_C_MTW_CHANNEL = 9,      // the multitrack channel id
    SND_C_MTW_SOURCE = 10,      // 10 to 18: the tool source format (_SND_tdstToolSourceFormat)
    SND_C_MTW_WORD14 = 19,      // 19 to 21: multitrack words 14 to 16
    SND_C_MTW_MARKERS = 22,     // the wave markers' count,
    SND_C_MTW_MARKER_OFFSET = 23,  // and their offset in the variable data
    SND_C_MTW_TRACKS = 24,      // offset of the track records in the variable data
    SND_C_MTW_NBTRACKS = 25,
};
constexpr uint32_t SND_C_MT_MAX_TRACKS = 16;
constexpr uint32_t SND_C_MT_TRACK_SIZE = 48;

// One track of a multitrack, read from its big-endian record.
struct _tdstMultiTrackElement {
    uint32_t ulFrequency;
    uint32_t ulChannels;
    uint32_t ulZip;
    SndReal rStaticVolume;
    uint32_t ulNbSamples;
    uint32_t ul3DMode;  // 0 loudspeaker bus, 1 user bus, 2 positioned, 3 not placed
    uint32_t ulSpeaker;
    uint32_t ulOwnRollOff;
    float afRollOff[4];

    bool Is3DTrack() const { return ul3DMode != 3; }
};
// The track's record; false when the resource is not a multitrack or has no such track.
bool SND_fn_bGetMultiTrackElement(const _tdstBlockResourceMem* pstRes, uint32_t ulTrack, _tdstMultiTrackElement* pstOut);

struct _tdstToolFormatPCM {
    uint32_t ulChannels;
    uint32_t ulFrequency;
};

// One output of a tool voice.
struct _tdstToolVoiceOutput {
    int32_t bSoftware;
    intptr_t hConnection;  // child id in the master adder, or the hardware stream tool; -1 none
};

struct _tdstToolVoice {
    int32_t eState;  // 0 no path connected, 1 connected, 2 with the virtual player
    int32_t eType;   // 0 one-shot, 1 looping, 2 theme, 3 kind 9
    int32_t bPaused;
    CPath* pPath;
    uint32_t ulNbOutput;
    _tdstToolVoiceOutput* pOutput;
    _tdstSWOccObst* pSWOccObst;
    uint32_t ulNbHWStreamOutput;
};

struct VOICE {
    int32_t hVirtualVoice;  // -1 while not with the virtual player
    int32_t bPlayedByTools;
    _tdstToolVoice stToolVoice;
    SND_tdhToolResource hResource;
    int32_t bWaveMarkerToCheck;
    SndReal lPrevPos;
    VOICE* pNext;
    VOICE* pPrev;
    void* pList;
    uint32_t hHandle;  // the voice's handle
};

constexpr intptr_t SND_C_NO_VOICE = -1;

class SndManager {
public:
    SndManager();
    ~SndManager();
    SndManager(const SndManager&) = delete;
    SndManager& operator=(const SndManager&) = delete;

    // The one instance, made on first use (null when it cannot be allocated); the release ends it.
    static SndManager* Instance();
    static SndManager* InstanceIfAny();
    static void ReleaseInstance();

    int32_t Init(const _SND_tdstToolFormat& stFormat, _SND_tdstInitStruct* pstInit);
    void DesInit();
    bool IsInit() const { return m_bInit != 0; }
    uint32_t GetMaxAudibleVoices();
    bool SetAudioModeTool(int32_t eMode);
    int32_t GetAudioModeTool() const { return m_eAudioMode; }
    _tdePositionFormat GetPositionFormatForTool() const { return m_ePositionFormat; }
    static CAudioRenderer* Renderer() { return m_pRenderer; }

    intptr_t Play(_tduRefRes hRes, _SoundParam* pstParam, int32_t lPriority, int32_t lPlayArg, const ZORVFXCHAININFO& oChain);
    void Stop(void* pvVoice);
    void Pause(void* pvVoice);
    void Resume(void* pvVoice);
    float GetPos(void* pvVoice);
    bool TestIsPlaying(void* pvVoice, const CWaveMarkerParams* pstMarkers = nullptr);
    bool SetParam(void* pvVoice, _SoundParam* pstParam, const ZORVFXCHAININFO& oChain);
    void Synchro();
    void SetDefaultRollOff(_RollOffParam* pstRollOff);
    void SetMicroParam(void* hMicro, _MicroParam* pstParam);
    void DestroyMicro(void* hMicro);
    void SetEffect(int32_t lId);
    void ChangeTrackVolume(SndReal rVolume, SndReal rDuration, _SND_tdeFadeType eFade, int32_t lTrack, int32_t lChannel);
    void IndexedFadeTrack(SndReal rVolume, SndReal rDuration, _SND_tdeFadeType eFade, int32_t lTrack, int32_t lChannel);
    void InitMTTrackVolumeArray(_tdstMTTrackVolume* pstVolumes);
    void DesInitMTTrackVolumeArray(_tdstMTTrackVolume* pstVolumes);

    // ---- Resource services (no initialised manager needed unless said)
    static bool IsResourcePlayedByTools(const _tdstBlockResourceMem* pstRes);
    static void GetResOutputFormat(const _tdstBlockResourceMem* pstRes, _tdstToolFormatPCM* pstFormat);
    // The resource's tool source format; false for a kind without one.
    static bool GetResourceToolSourceFormat(const _tdstBlockResourceMem* pstRes, _SND_tdstToolSourceFormat* pstOut);
    static bool IsResourceLooping(const _tdstBlockResourceMem* pstRes);
    static bool IsResourceLoopingMultiTrack(const _tdstBlockResourceMem* pstRes);
    // On the disc record (big-endian).
    static bool IsResourceStreamedSample(const uint8_t* pucDisk);
    static bool IsResourceStreamedMultiTrack(const uint8_t* pucDisk);
    static float GetLengthSample(const _tdstBlockResourceMem* pstRes);
    static uint32_t GetResourceNbChannel(const _tdstBlockResourceMem* pstRes);
    static uint32_t GetResourceNbChannelMultiTrack(const _tdstBlockResourceMem* pstRes);
    static uint32_t GetNbHWVoice(const _tdstBlockResourceMem* pstRes);
    static uint32_t GetResourceNbVoiceMultiTrack3D(const _tdstBlockResourceMem* pstRes);
    static bool IsMultiTrack3D(const _tdstBlockResourceMem* pstRes);
    // The disc record (124 bytes, big-endian) and the variable data copied behind the memory
    // record; false, reported, when the record does not fit its data.
    static bool LoadBinaryResourceMultiTrack(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem);
    static void ConvertResDiskToMemMultiTrack(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem);
    static bool LoadBinaryResourceSilence(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem);
    static void ConvertResDiskToMemSilence(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem);
    static int32_t ASyncLoadBinaryResourceSample(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem);
    static int32_t TestASyncLoadBinaryResourceSample(void* pvLoad);
    static void UnloadResourceBinary(_tdstBlockResourceMem* pstMem);
    static void UnloadResourceSample(_tdstBlockResourceMem* pstMem, int32_t bFreeData);
    static void UnloadResourceMultiTrack(_tdstBlockResourceMem* pstMem, int32_t bFreeData);
    static void UnloadResourceSilence(_tdstBlockResourceMem*) {}
    static void UnloadSndDataBinary(SndData*) {}
    bool PostInitEngineConf();
    void PostDesInitEngineConf();
    bool InitSoundMemoryAllocator(_tdstSoundMemoryAllocator* pstAllocator);
    static float GetRendererLatency();
    static bool HasRenderer() { return m_pRenderer != nullptr; }

    // ---- Outputs (sndmanagerout.cpp)
    // A 3D multitrack has one output per track, a theme as many as its first part, others one.
    static uint32_t GetNbPathOutput(const _tdstBlockResourceMem* pstRes);
    // Whether the whole resource may be played through hardware stream tools.
    bool IsResHWStreamToolCompatible(const _tdstBlockResourceMem* pstRes, const _SoundParam* pstParam) const;
    // Whether that track of a 3D multitrack may.
    bool IsMultitrackResHWStreamToolCompatible(const _tdstBlockResourceMem* pstRes, const _SoundParam* pstParam,
                                               uint32_t ulTrack) const;
    // One block per output of the voice, each adapted to its output; null without room.
    _SoundParam* AllocateSoundParamForEachPathOutput(const _SoundParam* pstParam, const VOICE* pVoice) const;
    void ConvertPublicToPrivateSoundParam(const _SoundParam* pstPublic, const _tdstBlockResourceMem* pstRes,
                                          uint32_t ulOutput, _SoundParam* pstPrivate) const;
    // The parameters of that output of the resource, adapted in place: a track of a 3D multitrack
    // placed by its mode and given its roll-off.
    void UpdateSoundParam(const _tdstBlockResourceMem* pstRes, uint32_t ulOutput, _SoundParam* pstParam) const;
    // One effect chain per output of the voice: a copy of oChain, but none for an output that
    // feeds a hardware stream tool when the renderer applies user effects in hardware. Null without
    // room; freed (null too) with FreeZorvFXChainInfoArray.
    ZORVFXCHAININFO* CreateZorvFXChainInfoArray(const _tdstToolVoice& stTool, const ZORVFXCHAININFO& oChain) const;
    static void FreeZorvFXChainInfoArray(ZORVFXCHAININFO* pstArray);
    // The user bus: fills the position (three floats) of that bus.
    void SetRetUserBusCallback(void (*pfnCallback)(int32_t lBus, float* pfPosition)) { m_pfnUserBusCallback = pfnCallback; }
    // A theme's first part; null for another kind or a theme without parts.
    static const _tdstBlockResourceMem* GetFirstThemePart(const _tdstBlockResourceMem* pstRes);

    // ---- Transition voices, the callback queue and wave markers (sndmanagertrans.cpp)
    // A theme voice whose path plays the first part and then the next (null: none yet); the
    // callback parameter is the user data of its transition callbacks. -1 when a part is a
    // sample not mixed by the tools (category 32), or the voice cannot be made.
    intptr_t PlayTransition(_tduRefRes hTheme, _tduRefRes hFirst, _tduRefRes hNext, _SoundParam* pstParam,
                            int32_t lPriority, int32_t lPlayArg, void* pvCallback, const ZORVFXCHAININFO& oChain);
    // False, the current part going on, when the next part is a sample not mixed by the tools or
    // does not keep the theme's arrangement of 3D tracks (category 32).
    bool SetNextTransition(void* pvVoice, _tduRefRes hNext);
    bool SetParamTransition(void* pvVoice, _SoundParam* pstParam, const ZORVFXCHAININFO& oChain) {
        return SetParam(pvVoice, pstParam, oChain);
    }
    void StopTransition(void* pvVoice) { Stop(pvVoice); }
    void PauseTransition(void* pvVoice) { Pause(pvVoice); }
    void ResumeTransition(void* pvVoice) { Resume(pvVoice); }
    float GetPosTransition(void* pvVoice) { return GetPos(pvVoice); }
    // What the voice pulls now is heard that much later (seconds): the latency of its first
    // output, the software mix's or its hardware stream tool's.
    float GetLatencyTransition(void* pvVoice);
    void SetImminentCallbackTransition(void (*pfn)(void*));
    void SetEffectiveCallbackTransition(void (*pfn)(void*));
    // The queue of transition callbacks (the tool lock held by the caller).
    static void AddCallBack(void (*pfn)(void*), void* pvUser) { SND_fn_vAddCallBack(pfn, pvUser); }
    static void SendCallback() { SND_fn_vSendCallback(); }
    static void RemoveCallbacks(void* pvUser) { SND_fn_vRemoveCallbacks(pvUser); }
    // Samples and multitracks with markers, and every theme.
    static bool IsWaveMarkerToCheck(const _tdstBlockResourceMem* pstRes);
    // The markers of what the voice makes heard: its sample or multitrack, or a theme's part (the
    // one it left while the change is not heard yet); null when none.
    const _tdstWaveMarkerList* RetrieveWaveMarkerListFromResource(void* pvVoice);
    // The markers passed since the voice's last position up to fPos (seconds; -1.0 none yet, -2.0
    // the end) go to the parameters' subject. False (category 0) when the scan fails.
    bool GetWaveMarkerOccurenceList(void* pvVoice, float fPos, const CWaveMarkerParams& stParams,
                                    const _tdstWaveMarkerList* pstList);
    // A theme voice's markers left in the part it has moved away from; its position back to 0.
    bool GetWaveMarkerOccurenceListTransition(void* pvVoice, const CWaveMarkerParams& stParams);
    SndReal GetPrevPos(void* pvVoice);
    void SetPrevPos(void* pvVoice, SndReal rPos);
    SndReal GetLoopPointPos(void* pvVoice);

    // ---- For tests and tools
    uint32_t GetNbVoices() const { return m_ulNbVoices; }
    VOICE* GetFirstVoice() const { return m_pVoiceHead; }
    // The live voice of a handle, null for any other; nothing reported.
    VOICE* GetVoice(const void* pvVoice) const;
    bool IsVoice(const void* pvVoice) const { return GetVoice(pvVoice) != nullptr; }
    static void* HandleOf(const VOICE* pVoice) { return reinterpret_cast<void*>(static_cast<intptr_t>(pVoice->hHandle)); }
    CVirtualPlayer& GetVirtualPlayer() { return m_oVirtualPlayer; }
    TAdder* GetMasterAdder() const { return m_pMasterAdder; }

private:
    void Construct();
    // The live voice of a handle; a handle that is not none and names none is reported.
    VOICE* FindVoice(void* pvVoice) const;
    VOICE* CreateVoice(const SND_tdhToolResource& hRes, const _SoundParam* pstParam);
    void DeleteVoice(VOICE* pVoice);
    bool CreateToolVoice(_tdstToolVoice& stTool, const SND_tdhToolResource& hRes, _SoundParam* pstParams,
                         const ZORVFXCHAININFO& oChain);
    bool ConnectToolVoice(_tdstToolVoice& stTool, _tdstBlockResourceMem* pstRes, _SoundParam* pstParams, int32_t lPriority,
                          const ZORVFXCHAININFO& oChain);
    bool ConnectChild(_tdstToolVoice& stTool, _tdstBlockResourceMem* pstRes, _SoundParam* pstParams, int32_t lPriority,
                      const ZORVFXCHAININFO& oChain);
    bool DisConnectChild(_tdstToolVoice& stTool);
    static bool IsChildConnected(const _tdstToolVoice& stTool);
    void DestroyToolPath(_tdstToolVoice& stTool);
    static void PauseToolVoice(_tdstToolVoice& stTool);
    static void ResumeToolVoice(_tdstToolVoice& stTool);
    static float GetPosToolVoice(_tdstToolVoice& stTool);
    bool SetParamToolVoice(_tdstToolVoice& stTool, _SoundParam* pstParam, const ZORVFXCHAININFO& oChain, uint32_t ulOutput);
    bool TestIsPlayingToolVoice(_tdstToolVoice& stTool);
    bool AreAllHWStreamsStopped(const _tdstToolVoice& stTool) const;
    static bool IsDirect(const VOICE& stVoice);
    // A voice built from tools that the virtual player holds off the hardware, its path kept.
    static bool IsKeptVirtual(const VOICE& stVoice);
    bool IsHWStreamOutput(const _tdstBlockResourceMem* pstRes, const _SoundParam* pstParam, uint32_t ulOutput) const;
    static bool IsThemeHWStreamToolCompatible(const SndManager& oThis, const _tdstBlockResourceMem* pstTheme,
                                              const _SoundParam* pstParam);
    bool UpdateTrackVolumes(SndReal rVolume, int32_t lTrack, int32_t lChannel);
    bool CreateThemeVoice(VOICE* pVoice, const SND_tdhToolResource& hTheme, const SND_tdhToolResource& hFirst,
                          const SND_tdhToolResource& hNext, _SoundParam* pstParams, void* pvCallback,
                          const ZORVFXCHAININFO* pstChains);
    // Reports the markers up to fPos for the voice, when its key wants them.
    void ReportWaveMarkers(VOICE* pVoice, float fPos, const CWaveMarkerParams& stParams);
    const _tdstWaveMarkerList* MarkerListOf(const VOICE* pVoice) const;
    bool ScanWaveMarkers(VOICE* pVoice, float fPos, const CWaveMarkerParams& stParams, const _tdstWaveMarkerList* pstList);

    static intptr_t VirtSwitchToAudible(void* pvVoice, _tdstBlockResourceMem* pstRes, _SoundParam* pstParams,
                                        int32_t lPriority, int32_t lPlayArg, const ZORVFXCHAININFO& oChain);
    static void VirtSwitchToVirtual(intptr_t hHw, void* pvVoice, bool bEnd);
    static bool VirtSetParam(intptr_t hHw, void* pvVoice, _SoundParam* pstParams, const ZORVFXCHAININFO& oChain);
    static void VirtPause(intptr_t hHw, void* pvVoice);
    static void VirtResume(intptr_t hHw, void* pvVoice);
    static float VirtGetPos(intptr_t hHw, void* pvVoice);
    static bool VirtTestIsPlaying(intptr_t hHw, void* pvVoice);
    static bool VirtIsVirtualisable(void* pvVoice, _tdstBlockResourceMem* pstRes);
    static uint32_t VirtGetHwModuleId(_tdstBlockResourceMem* pstRes, void* pvVoice);

    int32_t m_bInit = 0;
    CVirtualPlayer m_oVirtualPlayer;
    _SND_tdstVirtFunc m_stVirtFunc = {};
    int32_t m_lMasterChildId = -1;
    TAdder* m_pMasterAdder = nullptr;
    TPitchShifter* m_pMasterPitchShifter = nullptr;
    _SND_tdstToolFormat m_stOutputFormat = {0, 0, 0};
    SndHandleTable<VOICE, SND_C_HANDLE_VOICE_SXD> m_oVoiceHandles;
    VOICE* m_pVoiceHead = nullptr;
    VOICE* m_pVoiceTail = nullptr;
    uint32_t m_ulNbVoices = 0;
    int32_t m_eAudioMode = 1;
    _tdePositionFormat m_ePositionFormat = SND_E_POSITION_PAN;
    void (*m_pfnUserBusCallback)(int32_t, float*) = nullptr;

    static CAudioRenderer* m_pRenderer;
};
