/*
 * Plays the engine's rendered sound through two mixer voices, left and right, each looping over
 * its own ring in sample memory. Once per video retrace a thread, or a caller of
 * fn_v_updateStreamBuffer, takes the API lock, rebuilds the pair if the mixer took a voice away,
 * and copies rendered pieces behind the left voice's play position. Beside that stream it hands
 * out hardware voices for samples by serial-numbered handles, gives rings to the stream tool
 * voices, drives the reverb on auxiliary bus A, and encodes the remotes' speaker samples from a
 * periodic alarm. SND_fn_eInitSample comes first; SND_fn_vDesInitSample undoes it with the thread
 * stopped before the mixer, and the mixer before the rings are freed.
 */
#include "sound/engine/output/sndoutput.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "sdk/ai/ai.h"
#include "sdk/ax/ax.h"
#include "sdk/axfx/axfx.h"
#include "sdk/os/os_alarm.h"
#include "sdk/os/os_alloc.h"
#include "sdk/os/os_thread.h"
#include "sdk/sc/sc.h"
#include "sdk/vi/vi.h"
#include "sdk/wenc/wenc.h"
#include "sdk/wpad/wpad.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/sndconflists.h"
#include "sound/engine/data/sndhandles.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndthread.h"
#include "sound/engine/output/sndoutputhooks.h"
#include "sound/engine/output/sndrenderer.h"
#include "sound/engine/output/sndsample.h"
#include "sound/engine/output/sndsamplemem.h"

namespace {

// One above the priority 30 that Create asks for, so the output's pair ranks above the sample
// voices when the mixer runs short.
constexpr uint32_t kStreamPriority = 31;
constexpr uint32_t kThreadStack = 20480;
constexpr int32_t kThreadPriority = 8;
// The spare 32 bytes leave room to round the block's start up: a block at 0x10 is used from 0x20,
// 16 bytes in, and the ring still fits.
constexpr uint32_t kHWToolAlloc = SND_C_HW_TOOL_RING + 32;
constexpr int kLockTries = 8;

bool s_bInit = false;
bool s_bThreads = true;
bool s_bStereo = true;
std::atomic<uint32_t> s_ulFrameNum{0};
NVoice s_aoStream[2];
void* s_apvStreamRing[2] = {nullptr, nullptr};
uint32_t s_ulWritePos = 0;  // physical byte address in the left ring
// Set from the mixer's voice-loss callback, which only marks the side; the next refill does the
// rebuilding under the API lock.
std::atomic<bool> s_abLost[2];
std::atomic<bool> s_bPairLost{false};
std::atomic<bool> s_bAudioCallBack{true};
int16_t s_aswBlock[2 * SND_C_OUTPUT_BLOCK];
std::atomic<uint64_t> s_ullRefillBlocks{0};
// Lets SND_fn_rGetOutputLatency answer while the very first block is being rendered, when
// s_ullRefillBlocks is still 0.
bool s_bRefilling = false;  // under the API lock

OSThread s_stThread;
alignas(32) uint8_t s_aucThreadStack[kThreadStack];
std::atomic<bool> s_bThreadStop{false};
// Shutdown tests this and not s_bThreads, which may have been changed since the thread and the
// alarm were created.
bool s_bThreadRunning = false;

OSAlarm s_stSpeakerAlarm;
WENCInfo s_astEncoder[AX_MAX_REMOTES];
// True until a remote's first encoded block: that one starts the encoder's state, and later ones
// continue from the state kept in s_astEncoder.
bool s_abFirstEncode[AX_MAX_REMOTES];
int16_t s_aswSpeaker[SND_C_SPEAKER_SAMPLES];
const int16_t s_aswSilence[SND_C_SPEAKER_SAMPLES] = {};

AXFX_REVERBHI s_stReverb;
bool s_bReverbInUse = false;

NVoice s_aoVoices[SND_C_NB_HW_VOICES];
NVoice s_aoHWToolVoices[SND_C_NB_HW_VOICES];
SndSlotSerials<SND_C_NB_HW_VOICES, SND_C_HANDLE_HW_VOICE> s_oVoiceSerials;

void* AXCallback_Malloc(u32 ulSize) { return ZorvExt::Memory::Alloc(ulSize, 32, "AXFX"); }
void AXCallback_Free(void* pv) { ZorvExt::Memory::Free(pv); }

// Relaxed order is enough: the count orders no other data.
void callbackAudioFrame() { s_ulFrameNum.fetch_add(1, std::memory_order_relaxed); }

void cbStreamDestroy(void* pvLost) {
    for (int i = 0; i < 2; ++i)
        if (s_aoStream[i].InvalidateVoice(pvLost)) s_abLost[i].store(true);
}

// The pair of stream voices over the rings, started; the loss flags cleared.
void SND_vAllocateVoicesStreamBuffer() {
    s_bAudioCallBack.store(false);
    for (int i = 0; i < 2; ++i) {
        NVoice& v = s_aoStream[i];
        const uint32_t ulStart = OSCachedToPhysical(s_apvStreamRing[i]);
        // The end address is inclusive, hence the -1.
        v.SetAddress(ulStart, ulStart + SND_C_STREAM_RING - 1, s_apvStreamRing[i]);
        if (v.Create(cbStreamDestroy, nullptr)) {
            v.SetParam(i == 0 ? SND_E_CHANNEL_LEFT : SND_E_CHANNEL_RIGHT);
            v.SetPriority(kStreamPriority);
        }
    }
    s_abLost[0].store(false);
    s_abLost[1].store(false);
    // A loop of its own, after both voices are set up, keeps the two starts close together.
    for (NVoice& v : s_aoStream) v.StartVoice();
}

// A damaged pair is released; a released pair is built again.
void fn_vFreeStreamAfterDestroyCallBack() {
    // Losing one side releases both, because the two rings share one write position and have to
    // play in step.
    if (s_abLost[0].load() || s_abLost[1].load()) {
        for (NVoice& v : s_aoStream) v.StopVoice();
        s_abLost[0].store(false);
        s_abLost[1].store(false);
        s_bPairLost.store(true);
    }
    if (s_bPairLost.load()) {
        SND_vAllocateVoicesStreamBuffer();
        s_bPairLost.store(false);
    }
}

// The bytes the left voice has played since the last refill; none while it plays outside its ring
// (no hardware voice: lost, or the audio library has quit).
uint32_t ulFreeBytes() {
    const uint32_t ulStart = OSCachedToPhysical(s_apvStreamRing[0]);
    const uint32_t ulPlay = s_aoStream[0].GetCurrentAddress();
    if (ulPlay < ulStart || ulPlay >= ulStart + SND_C_STREAM_RING) return 0;
    // Play minus write, wrapped. With a ring of 1000 bytes, write at 900 and play at 100, -800 +
    // 1000 gives 200 bytes played. Equal positions give 0, so the ring counts as full; that is the
    // state right after init, when it holds only zeros.
    const int64_t l = static_cast<int64_t>(ulPlay) - s_ulWritePos;
    return static_cast<uint32_t>(l < 0 ? l + SND_C_STREAM_RING : l);
}

// The refill under the API lock, which the caller holds.
void vRefill() {
    s_bAudioCallBack.store(false);
    s_bRefilling = true;
    // Comes before the measuring, since without a hardware voice ulFreeBytes returns 0 and nothing
    // would be written.
    fn_vFreeStreamAfterDestroyCallBack();
    const uint32_t ulLeftStart = OSCachedToPhysical(s_apvStreamRing[0]);
    // Asking for more than two pieces before writing one leaves over a piece between the write and
    // play positions, so the writer never catches up with the voice and a full ring is not
    // mistaken for an unplayed one. The play position is read again after each piece, as rendering
    // takes time.
    for (uint32_t ulFree = ulFreeBytes(); ulFree > 2 * SND_C_STREAM_PIECE; ulFree = ulFreeBytes()) {
        // Rendered with interrupts enabled; only the copies below disable them, one side at a
        // time. The block holds all left samples first, then all right ones, not interleaved.
        GetDataRenderer(s_aswBlock, SND_C_OUTPUT_BLOCK);
        // Measured in the left ring but used for both: the right ring is written at the same
        // offset.
        const uint32_t ulOffset = s_ulWritePos - ulLeftStart;
        for (int i = 0; i < 2; ++i) {
            uint8_t* puc = static_cast<uint8_t*>(s_apvStreamRing[i]) + ulOffset;
            SND_CIrqScope irq;  // the mixer reads (and clears) the ring
            std::memcpy(puc, s_aswBlock + i * SND_C_OUTPUT_BLOCK, SND_C_STREAM_PIECE);
        }
        s_ulWritePos += SND_C_STREAM_PIECE;
        // The wrap is tested only after a whole piece, so the ring's size must be a multiple of
        // the piece's or the copy would run past the end.
        if (s_ulWritePos >= ulLeftStart + SND_C_STREAM_RING) s_ulWritePos = ulLeftStart;
        s_ullRefillBlocks.fetch_add(1, std::memory_order_relaxed);
    }
    s_bRefilling = false;
    s_bAudioCallBack.store(true);
}

void* fn_v_updateStreamBufferThread(void*) {
    while (!s_bThreadStop.load()) {
        // Never wait on the API lock: shutdown may hold it while it joins this thread.
        bool bLocked = false;
        // After eight failed tries, about 8 ms of sleeping, this refill is given up and the next
        // one is tried after the following retrace.
        for (int i = 0; i < kLockTries && !bLocked && !s_bThreadStop.load(); ++i) {
            bLocked = SND_fn_bTryEnterCriticalSectionThreadSnd();
            if (!bLocked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (bLocked) {
            // Tested again because a stop may have been asked for while the lock was being tried.
            if (!s_bThreadStop.load()) vRefill();
            SND_fn_vQuitCriticalSectionThreadSnd();
        }
        // Leaves before the retrace wait, so a stop already seen does not cost another frame.
        if (s_bThreadStop.load()) break;
        VIWaitForRetrace();
    }
    return nullptr;
}

void vSpeakerAlarm(OSAlarm*, OSContext*) { UpdateSpeaker(); }

// Turns a 16.16 value into a float within the range: 0x8000 becomes 0.5, and a value outside is
// moved to the nearer bound.
float fClamp(SndReal r, float fLo, float fHi) { return std::clamp(static_cast<float>(r) / 65536.0f, fLo, fHi); }

// The voice of the handle of a sample voice's latest play; any other number is reported.
NVoice* pstVoice(int32_t lVoice) {
    const int32_t lSlot = s_oVoiceSerials.SlotOf(lVoice);
    if (lSlot < 0) SND_fn_vReportDeadHandle("sample voice", lVoice);
    return lSlot < 0 ? nullptr : &s_aoVoices[lSlot];
}

// Ends at the first voice that owned the lost one, since a mixer voice belongs to one NVoice at a
// time.
void vOfferLost(NVoice* pao, void* pvLost) {
    for (uint32_t i = 0; i < SND_C_NB_HW_VOICES; ++i)
        if (pao[i].InvalidateVoice(pvLost)) return;
}

}  // namespace

void SND_fn_cbVoiceDestroyed(void* pvLost) { vOfferLost(s_aoVoices, pvLost); }
void SND_fn_cbHWToolVoiceDestroyed(void* pvLost) { vOfferLost(s_aoHWToolVoices, pvLost); }

int32_t SND_fn_eInitSample(_SND_tdstInitStruct*) {
    if (s_bInit) return 1;
    s_ullRefillBlocks.store(0);
    s_bStereo = SCGetSoundMode() != SC_SOUND_MODE_MONO;
    AIInit(nullptr);
    AXInit();
    // The hooks must be in place before AXFXReverbHiInit, which allocates the effect's buffers
    // through them.
    AXFXSetHooks(AXCallback_Malloc, AXCallback_Free);
    AXRegisterCallback(callbackAudioFrame);
    for (int i = 0; i < 2; ++i) {
        s_apvStreamRing[i] = SND_fn_pvAllocSampleMemory(SND_C_STREAM_RING);
        // Zeroed so that the voices play silence until the first refill reaches them.
        if (s_apvStreamRing[i]) std::memset(s_apvStreamRing[i], 0, SND_C_STREAM_RING);
    }
    s_bInit = true;
    if (!s_apvStreamRing[0] || !s_apvStreamRing[1]) {
        SND_fn_vDisplayErrorEx(32, "no sample memory for the output's rings");
    } else {
        SND_vAllocateVoicesStreamBuffer();
        // Writing starts where the voice starts playing, so nothing is free until the voice has
        // moved on.
        s_ulWritePos = s_aoStream[0].GetStartAddress();
    }
    // Clears a stop left by an earlier shutdown, which would end the new thread at once.
    s_bThreadStop.store(false);
    if (s_bThreads) {
        // The stack argument is the address past the array's end, because the stack grows
        // downwards.
        OSCreateThread(&s_stThread, fn_v_updateStreamBufferThread, nullptr, s_aucThreadStack + kThreadStack, kThreadStack,
                       kThreadPriority, 0);
        OSResumeThread(&s_stThread);
        // Its first refill belongs to this frame: with a fixed step the game waits for it.
        VIHostAwaitThread(&s_stThread);
        s_bThreadRunning = true;
        OSCreateAlarm(&s_stSpeakerAlarm);
        // Nanoseconds to timer ticks, multiplied in 64 bits before the division: 10,000,000 ns at
        // a 60 MHz clock gives 600,000 ticks, where dividing first would give 0.
        OSSetPeriodicAlarm(&s_stSpeakerAlarm, OSGetTime(), static_cast<OSTime>(SND_C_SPEAKER_PERIOD_NS) * OS_TIMER_CLOCK / 1000000000, vSpeakerAlarm);
    }
    for (int r = 0; r < AX_MAX_REMOTES; ++r) s_abFirstEncode[r] = true;
    return 1;
}

void SND_fn_vDesInitSample() {
    if (!s_bInit) return;
    if (s_bThreadRunning) {
        s_bThreadStop.store(true);
        // The thread may be waiting for a retrace; waking it lets it see the stop flag, and the
        // join below does not hang on a frame that may not come.
        VIHostWakeThread(&s_stThread);
        OSJoinThread(&s_stThread, nullptr);
        VIHostForgetThread(&s_stThread);
        s_bThreadRunning = false;
        OSCancelAlarm(&s_stSpeakerAlarm);
    }
    if (s_bReverbInUse) {
        // The callback is removed before the effect is shut down, so the mixer cannot call into a
        // reverb whose buffers are gone.
        AXRegisterAuxACallback(nullptr, nullptr);
        AXFXReverbHiShutdown(&s_stReverb);
        s_bReverbInUse = false;
    }
    // The mixer stops before any Destroy, which frees rings that it would otherwise still be
    // reading.
    AXQuit();
    AIReset();
    for (NVoice& v : s_aoHWToolVoices) v.Destroy();
    for (NVoice& v : s_aoVoices) v.Destroy();
    for (NVoice& v : s_aoStream) v.Destroy();
    // Destroy has already freed these rings through the stream voices, so the pointers are only
    // forgotten here.
    s_apvStreamRing[0] = s_apvStreamRing[1] = nullptr;
    s_bPairLost.store(false);
    s_bInit = false;
}

bool SND_fn_bIsSampleInit() { return s_bInit; }

void fn_v_updateStreamBuffer() {
    if (!s_bInit || !s_apvStreamRing[0]) return;
    SND_CApiLockScope api;
    vRefill();
}

uint32_t SND_fn_ulGetStreamWriteOffset() { return s_apvStreamRing[0] ? s_ulWritePos - OSCachedToPhysical(s_apvStreamRing[0]) : 0; }
// The mask keeps the index in range: even numbers give the left voice, odd ones the right.
NVoice* SND_GetStreamVoice(int iSide) { return &s_aoStream[iSide & 1]; }

SndReal SND_fn_rGetRingLatency(uint32_t ulQueuedFrames, uint32_t ulRate) {
    if (!ulRate) return -1;
    // Seconds in 16.16, the queued frames plus the audio interface's own delay: 4800 frames at
    // 48000 Hz add 6553, about 0.1 s. The sum is capped at the largest positive 32-bit value so
    // that it cannot turn into the negative answer for an unknown latency.
    const uint64_t ull = (static_cast<uint64_t>(ulQueuedFrames) << 16) / ulRate +
                         (static_cast<uint64_t>(AIHostOutputDelay()) << 16) / AX_SAMPLE_RATE;
    return static_cast<SndReal>(std::min<uint64_t>(ull, 0x7FFFFFFF));
}

SndReal SND_fn_rGetOutputLatency() {
    // Measured once the refills run (the first block's delay included).
    if (!s_bInit || !s_apvStreamRing[0] || (!s_bRefilling && !s_ullRefillBlocks.load())) return -1;
    const uint32_t ulStart = OSCachedToPhysical(s_apvStreamRing[0]);
    const uint32_t ulPlay = s_aoStream[0].GetCurrentAddress();
    if (ulPlay < ulStart || ulPlay >= ulStart + SND_C_STREAM_RING) return -1;
    // Write minus play, the reverse of ulFreeBytes: with a ring of 1000 bytes, write at 100 and
    // play at 900, 200 bytes are still queued.
    int64_t l = static_cast<int64_t>(s_ulWritePos) - ulPlay;
    if (l < 0) l += SND_C_STREAM_RING;
    // Each ring carries one 16-bit sample per frame, so two bytes make a frame.
    return SND_fn_rGetRingLatency(static_cast<uint32_t>(l / 2), AX_SAMPLE_RATE);
}
uint64_t SND_fn_ullGetRefillBlocks() { return s_ullRefillBlocks.load(); }
bool SND_fn_bIsRenderThreadRunning() { return s_bThreadRunning; }
// Read only by SND_fn_eInitSample, so it has to be set before init. With false neither the thread
// nor the speaker alarm exists, and the host must call fn_v_updateStreamBuffer and UpdateSpeaker
// itself.
void SND_fn_vHostSetOutputThreads(bool bThreads) { s_bThreads = bThreads; }

namespace {

// Filled by position, so the entries must keep the order of the fields in SND_tdstSpeakerPorts.
const SND_tdstSpeakerPorts s_stPlatformPorts = {
    [] { return WPADGetStatus() == WPAD_STATE_READY; },
    [](int32_t r) { return WPADProbe(r, nullptr) == WPAD_ERR_NONE; },
    [](int32_t r, int16_t* psw, int32_t n) { return static_cast<int32_t>(AXRmtGetSamples(r, psw, n)); },
    [](int32_t r) { return WPADIsSpeakerEnabled(r) != FALSE; },
    [](int32_t r, const uint8_t* puc, int32_t n) { WPADSendStreamData(r, puc, static_cast<u16>(n)); },
    [](int32_t n) { return static_cast<int32_t>(AXRmtAdvancePtr(n)); },
};
SND_tdstSpeakerPorts s_stPorts = s_stPlatformPorts;

}  // namespace

// The table is copied, so the caller's need not outlive the call; null brings back the platform's
// own functions.
void SND_fn_vHostSetSpeakerPorts(const SND_tdstSpeakerPorts* pstPorts) { s_stPorts = pstPorts ? *pstPorts : s_stPlatformPorts; }

void UpdateSpeaker() {
    if (!s_stPorts.pfnReady()) return;
    bool bTook = false;
    for (int32_t r = 0; r < AX_MAX_REMOTES; ++r) {
        if (!s_stPorts.pfnConnected(r)) continue;
        // A remote with less than a full block is passed over, as the encoder is given whole
        // blocks only.
        if (s_stPorts.pfnGetSamples(r, s_aswSpeaker, SND_C_SPEAKER_SAMPLES) != static_cast<int32_t>(SND_C_SPEAKER_SAMPLES))
            continue;
        // Set before the silence test: a silent or unsent block has still been consumed, and the
        // read pointer must move past it.
        bTook = true;
        if (!std::memcmp(s_aswSpeaker, s_aswSilence, sizeof s_aswSpeaker) || !s_stPorts.pfnSpeakerOn(r)) continue;
        // The encoder packs each sample into 4 bits, two to a byte: 40 samples would make 20
        // bytes.
        u8 aucData[SND_C_SPEAKER_SAMPLES / 2];
        WENCGetEncodeData(&s_astEncoder[r], s_abFirstEncode[r] ? WENC_FLAG_FIRST : WENC_FLAG_CONT, s_aswSpeaker,
                          SND_C_SPEAKER_SAMPLES, aucData);
        s_abFirstEncode[r] = false;
        s_stPorts.pfnSend(r, aucData, sizeof aucData);
    }
    // The read pointer is shared by the remotes, so it moves once, after the loop; moving it
    // inside would make the next remote skip a block.
    if (bTook) s_stPorts.pfnAdvance(SND_C_SPEAKER_SAMPLES);
}

void SND_fn_vSetEffectSample(int32_t lId) {
    // Handled before the enabled test, so a running reverb can be stopped even after reverb has
    // been disabled.
    if (lId == 0 && s_bReverbInUse) {
        AXRegisterAuxACallback(nullptr, nullptr);
        AXFXReverbHiShutdown(&s_stReverb);
        s_bReverbInUse = false;
        return;
    }
    if (!SND_fn_bIsReverbEnabled()) return;
    const _tdstReverbPreset* p = SND_fn_pstGetReverbPresetFromId(lId);
    if (!p) {
        SND_fn_vDisplayErrorEx(8, "Invalid reverb effect Id.");
        return;
    }
    s_stReverb.coloration = fClamp(p->rColoration, 0.0f, 1.0f);
    s_stReverb.mix = fClamp(p->rMix, 0.0f, 1.0f);
    s_stReverb.time = fClamp(p->rTime, 0.01f, 10.0f);
    s_stReverb.damping = fClamp(p->rDamping, 0.0f, 1.0f);
    s_stReverb.preDelay = fClamp(p->rPreDelay, 0.0f, 0.1f);
    s_stReverb.crosstalk = fClamp(p->rCrosstalk, 0.0f, 100.0f);
    // A running reverb takes the new settings in place. Otherwise it is initialised first, and the
    // callback is registered only if that succeeds.
    if (s_bReverbInUse) {
        AXFXReverbHiSettings(&s_stReverb);
    } else if (AXFXReverbHiInit(&s_stReverb)) {
        AXRegisterAuxACallback(AXFXReverbHiCallback, &s_stReverb);
        s_bReverbInUse = true;
    }
}

bool SND_fn_bIsReverbRunning() { return s_bReverbInUse; }
float SND_fn_fGetReverbTime() { return s_stReverb.time; }

void InitHWStreamToolBuffer() {
    const uint32_t ulCount = std::min(SND_fn_ulGetMaxNbHWStreams(), SND_C_NB_HW_VOICES);
    for (uint32_t i = 0; i < ulCount; ++i) {
        // A voice that already has its ring keeps it, so calling this again only fills in the
        // missing ones.
        if (s_aoHWToolVoices[i].GetRing()) continue;
        void* pv = SND_fn_pvAllocSampleMemory(kHWToolAlloc);
        if (!pv) break;
        auto* puc = reinterpret_cast<uint8_t*>(OSRoundUp32B(pv));
        std::memset(puc, 0, SND_C_HW_TOOL_RING);
        const uint32_t ulStart = OSCachedToPhysical(puc);
        // The voice plays from the rounded address but keeps the allocator's own pointer, which is
        // the one that has to be freed.
        s_aoHWToolVoices[i].SetAddress(ulStart, ulStart + SND_C_HW_TOOL_RING - 1, pv);
    }
}

int32_t SND_fn_lPlaySample(_tdstBlockResourceMem* pstRes, _SoundParam* pstParam, _tdePositionFormat eFormat, int32_t) {
    if (!pstRes || !pstParam) return -1;
    for (uint32_t i = 0; i < SND_C_NB_HW_VOICES; ++i) {
        if (s_aoVoices[i].IsInUsedByManager()) continue;
        // Only the first unused voice is tried. A new serial is drawn only when Play succeeds, and
        // it makes handles from the slot's earlier plays dead.
        return s_aoVoices[i].Play(pstRes, pstParam, eFormat) ? static_cast<int32_t>(s_oVoiceSerials.NewUse(i)) : -1;
    }
    return -1;
}

bool SND_fn_bSetParamSample(int32_t lVoice, _SoundParam* pstParam, _tdePositionFormat eFormat) {
    NVoice* v = pstVoice(lVoice);
    return v && pstParam && v->SetParam(pstParam, eFormat, 0);
}

bool SND_fn_bTestIsPlayingSample(int32_t lVoice) {
    NVoice* v = pstVoice(lVoice);
    return v && v->IsPlaying();
}

void SND_fn_vStopSample(int32_t lVoice) {
    if (NVoice* v = pstVoice(lVoice)) v->StopVoice();
}

void SND_fn_vPauseSample(int32_t lVoice) {
    if (NVoice* v = pstVoice(lVoice)) v->Pause();
}

void SND_fn_vResumeSample(int32_t lVoice) {
    if (NVoice* v = pstVoice(lVoice)) v->Resume();
}

float SND_fn_fGetPosSample(int32_t lVoice) {
    NVoice* v = pstVoice(lVoice);
    return v ? v->GetPos() : -1.0f;
}

int32_t SND_fn_lGetNbVoiceWishedSample() { return SND_C_NB_HW_VOICES; }
void SND_fn_vSynchroSample() {}
bool SND_IsOutputStereo() { return s_bStereo; }
uint32_t SND_GetAudioFrameCount() { return s_ulFrameNum.load(std::memory_order_relaxed); }
// The same lookup as pstVoice, except that a dead handle gives null without being reported.
NVoice* SND_GetSampleVoice(int32_t lVoice) {
    const int32_t lSlot = s_oVoiceSerials.SlotOf(lVoice);
    return lSlot < 0 ? nullptr : &s_aoVoices[lSlot];
}
NVoice* SND_GetHWToolVoice(uint32_t ulIndex) { return ulIndex < SND_C_NB_HW_VOICES ? &s_aoHWToolVoices[ulIndex] : nullptr; }

// Voices without a ring are passed over, as InitHWStreamToolBuffer may have stopped short of them.
// Nothing is reserved: until the voice is taken into use, another call returns the same one.
NVoice* SND_GetNextAvailableHWToolVoice() {
    for (NVoice& v : s_aoHWToolVoices)
        if (!v.IsInUsedByManager() && v.GetRing()) return &v;
    return nullptr;
}

bool SND_fn_bLoadResScriptSample() { return true; }

bool SND_fn_bLoadResBinarySample(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint32_t ulExtraSize) {
    return SND_fn_bConvertResDiskToMemSample(pucDisk, pstMem, ulExtraSize);
}

void SND_fn_vUnLoadResSample(_tdstBlockResourceMem* pstMem) {
    if (!pstMem) return;
    SND_tdstSampleView o{pstMem};
    // Voices still reading the copy stop first.
    for (NVoice& v : s_aoVoices)
        if (v.IsInUsedByManager() && v.GetResource() == pstMem) v.StopVoice();
    if (const uint32_t ulCopy = o.Word(SND_C_SMPW_COPY)) SND_fn_vFreeSampleMemory(OSPhysicalToCached(ulCopy));
    // Zero means no copy, so a later SND_fn_ulGetSampleDataPhysical makes a new one instead of
    // returning the freed address.
    o.Word(SND_C_SMPW_COPY) = 0;
    o.Word(SND_C_SMPW_HEADER0) = 0;
}

// Copies the sample's data into sample memory on the first request and returns the same physical
// address afterwards. A failure returns 0 and stores nothing, so the next call tries again.
uint32_t SND_fn_ulGetSampleDataPhysical(_tdstBlockResourceMem* pstRes) {
    SND_tdstSampleView o{pstRes};
    if (const uint32_t ulCopy = o.Word(SND_C_SMPW_COPY)) return ulCopy;
    char sz[128];
    const uint32_t ulNeed = o.Word(SND_C_SMPW_DATA_BYTES);
    uint32_t ulHave = 0;
    const uint8_t* puc = SND_fn_pucGetSndDataBytes(o.Word(SND_C_RESW_SNDDATA), &ulHave);
    if (!puc || ulHave < ulNeed || ulNeed == 0 || !o.Header(0)) {
        std::snprintf(sz, sizeof sz, "0x%08x: its sound data are missing or shorter than its channels", pstRes->ulId);
        SND_fn_vDisplayErrorEx(20, sz);
        return 0;
    }
    void* pv = SND_fn_pvAllocSampleMemory(ulNeed);
    if (!pv) {
        SND_fn_vDisplayErrorEx(10, "no sample memory for a sample's data");
        return 0;
    }
    std::memcpy(pv, puc, ulNeed);
    // Kept as a physical address for the mixer; SND_fn_vUnLoadResSample turns it back into a
    // cached one to free it.
    o.Word(SND_C_SMPW_COPY) = OSCachedToPhysical(pv);
    return o.Word(SND_C_SMPW_COPY);
}
