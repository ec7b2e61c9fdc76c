// Hardware voices: one or two of the voice mixer's voices (sdk/ax/ax.h) playing a sample held in
// sample memory, a ring of 16-bit samples that a writer fills (the output's stream voices, the
// hardware stream tools), with the engine's parameters turned into the mixer's volumes, pitch
// ratio, low-pass filter and remote-speaker sends. A two-channel resource plays on a pair of
// mixer voices that start, stop and pause together.
//
// Every operation that touches a mixer voice runs with interrupts disabled (the mixer's lock),
// because the voice-loss callbacks call InvalidateVoice on the same objects from the mixer. The
// voice takes no engine lock; its callers hold the engine or tool lock.
#pragma once

#include <cstdint>

#include "sdk/ax/ax.h"
#include "sound/engine/data/sndconflists.h"
#include "sound/engine/data/sndoccobst.h"
#include "sound/engine/data/sndresource.h"
#include "sound/engine/data/sndtimer.h"
#include "sound/engine/runtime/snd3d.h"
#include "sound/engine/runtime/sndparam.h"

// Routing of a stream voice: 0 both sides, 1 left, 2 right.
enum _tdeChannel : int32_t { SND_E_CHANNEL_BOTH = 0, SND_E_CHANNEL_LEFT = 1, SND_E_CHANNEL_RIGHT = 2 };

// The remotes a sound goes to (bit i: remote i), asked of the sound's object type: true when the
// type has a remote-speaker callback (which then filled the bits). Installed by whoever knows the
// object types; without it no sound goes to a remote.
typedef bool (*SND_tdfnRemoteSpeakerCallback)(const _SoundParam* pstParam, uint32_t* pulRemotes);
void SND_fn_vSetRemoteSpeakerCallback(SND_tdfnRemoteSpeakerCallback pfnCallback);

// Audio frames (3 ms) within which a voice just started is not asked whether it still plays.
constexpr uint32_t SND_C_VOICE_START_FRAMES = 2;
// Seconds of an occlusion transition.
constexpr float SND_C_OCCLUSION_TRANSITION = 0.25f;
constexpr float SND_C_LPF_NEUTRAL_HZ = 16000.0f;

class NVoice {
public:
    NVoice();
    ~NVoice() = default;
    NVoice(const NVoice&) = delete;
    NVoice& operator=(const NVoice&) = delete;

    // Takes the mixer voice(s) (priority 30; two for a two-channel resource) and sets them up
    // paused; false when the mixer has none free.
    // ulChannels 0: the resource's (one without a resource).
    bool Create(AXVoiceCallback pfnCallback, _tdstBlockResourceMem* pstRes, uint32_t ulChannels = 0);
    bool StartVoice();
    // Creates, applies the parameters (occlusion added to the volume, in place) and starts.
    bool Play(_tdstBlockResourceMem* pstRes, _SoundParam* pstParam, _tdePositionFormat eFormat);
    // rate: 0 for the sample's own pitch ratio, else the tool stream's rate (Hz). Whether the
    // voice still plays.
    bool SetParam(_SoundParam* pstParam, _tdePositionFormat eFormat, uint32_t ulRate);
    // Routing of a stream voice.
    void SetParam(_tdeChannel eChannel);
    void SetPriority(uint32_t ulPriority);
    // A ring [start, end] of physical byte addresses in sample memory (end 0: none).
    void SetAddress(uint32_t ulStart, uint32_t ulEnd, void* pvRing);
    uint32_t GetStartAddress() const { return m_ulStart; }
    uint32_t GetEndAddress() const { return m_ulEnd; }
    void* GetRing() const { return m_pvRing; }
    // The first mixer voice's position in bytes of 16-bit samples; 0 without a voice.
    uint32_t GetCurrentAddress() const;
    void SetSrcType(uint32_t ulType);
    bool SetResource(_tdstBlockResourceMem* pstRes);
    _tdstBlockResourceMem* GetResource() const { return m_pstRes; }

    bool IsPlaying();
    bool TestAndModifyPlayingState();
    void StopVoice();
    void Pause();
    void Resume();
    // Seconds played; -1.0 without a mixer voice, -2.0 before the sample's start.
    float GetPos();
    // The mixer took `pvLost` away: true when it was one of this voice's.
    bool InvalidateVoice(void* pvLost);
    // Frees the ring and forgets everything (the mixer has been stopped before).
    void Destroy();

    bool IsInUsedByManager() const { return m_bUsed; }
    bool IsHWVoiceValid() const { return m_bHWValid; }
    bool IsPaused() const { return m_bPaused; }
    bool IsPair() const { return m_bPair; }
    bool IsRemote() const { return m_bRemote; }
    AXVPB* GetAXVoice(int i) const { return i ? m_pstSecond : m_pstFirst; }
    const _tdstOcclusionPreset& GetOcclusion() const { return m_stOccCurrent; }
    bool IsLowPassOn() const { return m_bLpfOn; }

    // The remotes the sound goes to; sets the remote flag.
    uint32_t GetRemoteSpeakerFlags(const _tdstBlockResourceMem* pstRes, const _SoundParam* pstParam);
    void SaveOccObstPropreties(const _SND_tdstOccObstParam* pstOcc);
    void ApplyOccObstPropreties(int32_t lForce);
    // Occlusion level of the current preset added to the volume, clamped to [-96, 0] dB.
    void AddOcclusionToVolume(_SoundParam* pstParam) const;
    // Whether a resource sends to auxiliary bus A (the reverb): a sample by its aux-send flag, a
    // multitrack by its first word, a theme as its first part.
    static bool IsAuxASend(const _tdstBlockResourceMem* pstRes);
    // The mixes for the private parameters: main, remote and the pitch ratio (16.16).
    void SetVolPanPitch(const _tdstBlockResourceMem* pstRes, const _PrivateSoundParam& stPriv, AXPBMIX& stMix,
                        AXPBRMTMIX& stRmt, uint32_t& ulRatio, uint32_t ulRemotes, uint32_t ulRate);

private:
    void SetAXVoiceParams();
    void SetSampleVoice(AXVPB* pstVoice, uint32_t ulChannel);
    void ApplyMix(const AXPBMIX& stMix, const AXPBRMTMIX& stRmt);
    void Release();
    // The first voice's current nibble or sample address is outside what it plays.
    bool IsOutside() const;

    bool m_bUsed;
    bool m_bHWValid;
    bool m_bPaused;
    AXVPB* m_pstFirst;
    AXVPB* m_pstSecond;
    _tdstBlockResourceMem* m_pstRes;
    uint32_t m_ulStartFrame;
    uint32_t m_ulStart;
    uint32_t m_ulEnd;
    void* m_pvRing;
    bool m_bRemote;
    bool m_bPair;
    AXVoiceCallback m_pfnCallback;
    // Occlusion and obstruction.
    bool m_bOccInit;
    bool m_bOccChanged;
    _tdstOcclusionPreset m_stOccCurrent;
    SND_tdhTimer m_hOccTimer;
    uint32_t m_ulOccMaterials;
    float m_fOccTotal;
    _tdstOcclusionPreset m_stOccFrom;
    _tdstOcclusionPreset m_stOccTarget;
    float m_fObstruction;
    bool m_bLpfOn;
    bool m_bObstructionChanged;
};

// Interrupts disabled for the scope's length (the mixer's lock).
class SND_CIrqScope {
public:
    SND_CIrqScope();
    ~SND_CIrqScope();
    SND_CIrqScope(const SND_CIrqScope&) = delete;
    SND_CIrqScope& operator=(const SND_CIrqScope&) = delete;

private:
    int m_iLevel;
};
