// The voice mixer's start and stop, its callbacks and the voice calls.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "sdk/ax/ax.h"
#include "sdk/ax/ax_internal.h"

using namespace ax_internal;

namespace ax_internal {

// The mixer is built on the first call, so code that reaches it during static initialisation still
// finds it ready.
Mixer& GetMixer() {
    static Mixer s_mixer;
    return s_mixer;
}

}  // namespace ax_internal

namespace {

// Ratios are 16.16 fixed point with 0x10000 as 1.0, so 0x80 is 128 / 65536.
constexpr u32 kRatioMin = 0x80;     // 1/512
constexpr u32 kRatioMax = 0x40000;  // 4.0

// A mixer that starts or quits keeps no fading tail of voices stopped before.
void ClearTail(Mixer& m) {
    std::memset(m.tail, 0, sizeof m.tail);
    std::memset(m.rmtTail, 0, sizeof m.rmtTail);
    m.tailPending = false;
}

// Wipes the block and its host record, then sets the defaults that are not zero. The index is
// written back because Held and the calls that look up the host record depend on it. AXFreeVoice
// relies on the wiped priority to mark the voice free.
void ResetVoice(AXVPB& v, u32 index) {
    v = AXVPB{};
    v.index = index;
    v.pb.ve.currentVolume = 0x7FFF;
    v.pb.src.ratioHi = 1;
    v.pb.lpf.a0 = 0x7FFF;
    GetMixer().host[index] = VoiceHost{};
}

// The test behind the calls that change a voice. The index is checked against voiceCount before it
// is used, and the address comparison rejects a copy of a block that carries a valid index. It
// tells that the slot is in use, not by whom.
bool Held(const AXVPB* v) {
    const Mixer& m = GetMixer();
    return v && m.init && v->index < m.voiceCount && &m.voices[v->index] == v && v->priority != AX_PRIORITY_FREE;
}

constexpr u32 kCallLogSize = 64;
// Only the pointers are kept, so a name passed to AXHostNoteCall must outlive the log; string
// literals do.
const char* s_callLog[kCallLogSize];
u32 s_calls = 0;

// Does nothing when the mixer already runs, so a second AXInit leaves the playing voices alone.
// The voice count is taken over only here, while all AX_MAX_VOICES blocks are reset whatever the
// count. The compressor and step mode keep their values.
void Start() {
    IrqScope irq;
    Mixer& m = GetMixer();
    if (m.init) return;
    m.voiceCount = m.nextVoiceCount;
    for (u32 i = 0; i < AX_MAX_VOICES; ++i) ResetVoice(m.voices[i], i);
    ClearTail(m);
    m.mode = AX_MODE_STEREO;
    m.frames = 0;
    m.acquisitions = 0;
    m.frameCallback = nullptr;
    m.auxA = nullptr;
    m.auxAContext = nullptr;
    ResetRemotes();
    m.init = true;
}

}  // namespace

void AXHostNoteCall(const char* call) {
    IrqScope irq;
    // A full log keeps its first 64 calls and drops the later ones.
    if (s_calls < kCallLogSize) s_callLog[s_calls++] = call;
}

// The result points at the live array, of which only the first count entries are valid.
const char* const* AXHostCallLog(u32* count) {
    IrqScope irq;
    if (count) *count = s_calls;
    return s_callLog;
}

void AXHostClearCallLog() {
    IrqScope irq;
    s_calls = 0;
}

void AXInitEx(u32 mode) {
    AXHostNoteCall("AXInitEx");
    {
        // The mode is recorded even when the mixer runs already and Start returns at once. The
        // inner block closes this scope before Start opens its own.
        IrqScope irq;
        GetMixer().initMode = static_cast<s32>(mode);
    }
    Start();
}

void AXInit() {
    AXHostNoteCall("AXInit");
    Start();
}

// The voices are wiped without their callbacks being called, and from here on Held refuses every
// pointer to them. The mode and the frame count stay readable until the next Start.
void AXQuit() {
    IrqScope irq;
    Mixer& m = GetMixer();
    if (!m.init) return;
    for (u32 i = 0; i < AX_MAX_VOICES; ++i) ResetVoice(m.voices[i], i);
    ClearTail(m);
    m.frameCallback = nullptr;
    m.auxA = nullptr;
    m.auxAContext = nullptr;
    m.init = false;
}

BOOL AXIsInit() {
    IrqScope irq;
    return GetMixer().init ? TRUE : FALSE;
}

// Returns the callback it replaces, null if there was none, so the caller can put it back. Start
// clears it, so registration has to follow AXInit.
AXUserCallback AXRegisterCallback(AXUserCallback callback) {
    IrqScope irq;
    AXUserCallback old = GetMixer().frameCallback;
    GetMixer().frameCallback = callback;
    return old;
}

void AXRegisterAuxACallback(AXAuxCallback callback, void* context) {
    // One scope covers both writes, so the callback and its context change together.
    IrqScope irq;
    GetMixer().auxA = callback;
    GetMixer().auxAContext = context;
}

void AXGetAuxACallback(AXAuxCallback* callback, void** context) {
    IrqScope irq;
    if (callback) *callback = GetMixer().auxA;
    if (context) *context = GetMixer().auxAContext;
}

void AXSetMode(u32 mode) {
    IrqScope irq;
    // A mode past the last one is ignored and the old mode stays.
    if (mode <= AX_MODE_DPL2) GetMixer().mode = mode;
}

u32 AXGetMode() {
    IrqScope irq;
    return GetMixer().mode;
}

void AXSetCompressor(u32 on) {
    AXHostNoteCall("AXSetCompressor");
    IrqScope irq;
    GetMixer().compressor = static_cast<s32>(on);
}

void AXSetStepMode(u32 mode) {
    AXHostNoteCall("AXSetStepMode");
    IrqScope irq;
    GetMixer().stepMode = static_cast<s32>(mode);
}

s32 AXHostInitMode() {
    IrqScope irq;
    return GetMixer().initMode;
}

s32 AXHostCompressor() {
    IrqScope irq;
    return GetMixer().compressor;
}

s32 AXHostStepMode() {
    IrqScope irq;
    return GetMixer().stepMode;
}

// Takes the first free voice, or else takes one away from a lower priority. With voices at 5, 3
// and 3 and a request at 4, it picks the voice at 3 with the smaller acquired number; a request at
// 3 gets null, since equals are not displaced.
AXVPB* AXAcquireVoice(u32 priority, AXVoiceCallback callback, u32 userContext) {
    IrqScope irq;
    Mixer& m = GetMixer();
    if (!m.init || priority == AX_PRIORITY_FREE || priority > AX_PRIORITY_NODROP) return nullptr;
    AXVPB* pick = nullptr;
    for (u32 i = 0; i < m.voiceCount && !pick; ++i)
        if (m.voices[i].priority == AX_PRIORITY_FREE) pick = &m.voices[i];
    if (!pick) {
        // The lowest priority below the one asked for; among equals the voice held longest.
        for (u32 i = 0; i < m.voiceCount; ++i) {
            AXVPB& v = m.voices[i];
            if (v.priority >= priority) continue;
            if (!pick || v.priority < pick->priority ||
                (v.priority == pick->priority && m.host[i].acquired < m.host[pick->index].acquired))
                pick = &v;
        }
        if (!pick) return nullptr;
        // The order matters: the sound is ended and the old owner called while the block still
        // holds the old settings and userContext. The reset follows, so anything the callback
        // writes into the voice is lost.
        EndVoiceSmoothly(*pick, false);
        if (pick->callback) pick->callback(pick);
    }
    const u32 index = pick->index;
    ResetVoice(*pick, index);
    pick->priority = priority;
    pick->callback = callback;
    pick->userContext = userContext;
    // Set after ResetVoice, which wipes the host record. The number grows with each acquisition,
    // so the smaller one is the older voice.
    m.host[index].acquired = ++m.acquisitions;
    return pick;
}

// The voice's callback is not called here; it runs only when AXAcquireVoice takes the voice away.
void AXFreeVoice(AXVPB* voice) {
    IrqScope irq;
    if (!Held(voice)) return;
    EndVoiceSmoothly(*voice, false);
    ResetVoice(*voice, voice->index);
}

void AXSetVoicePriority(AXVPB* voice, u32 priority) {
    IrqScope irq;
    // AX_PRIORITY_FREE is refused because it would release the slot without ending its sound;
    // AXFreeVoice does both.
    if (Held(voice) && priority != AX_PRIORITY_FREE && priority <= AX_PRIORITY_NODROP) voice->priority = priority;
}

void AXSetVoiceState(AXVPB* voice, u16 state) {
    IrqScope irq;
    if (!Held(voice)) return;
    // Only the change from stopped to running counts as a touch. A stop is handled before the new
    // state is stored, while the block still shows the old one. Any state other than run is stored
    // as stop.
    if (state == AX_PB_STATE_RUN && voice->pb.state != AX_PB_STATE_RUN) Touch(voice);
    if (state != AX_PB_STATE_RUN) EndVoiceSmoothly(*voice, true);
    voice->pb.state = state == AX_PB_STATE_RUN ? AX_PB_STATE_RUN : AX_PB_STATE_STOP;
}

void AXSetVoiceAddr(AXVPB* voice, const AXPBADDR* addr) {
    IrqScope irq;
    if (!Held(voice) || !addr) return;
    voice->pb.addr = *addr;
    // A new sound: the resampler starts on its first sample, at full level.
    GetMixer().host[voice->index].srcPosition = 0x10000;
    ForgetRing(GetMixer().host[voice->index]);
    Touch(voice);
}

void AXSetVoiceLoop(AXVPB* voice, u16 loop) {
    IrqScope irq;
    if (!Held(voice)) return;
    voice->pb.addr.loopFlag = loop ? 1 : 0;
    Touch(voice);
}

void AXSetVoiceLoopAddr(AXVPB* voice, u32 address) {
    IrqScope irq;
    if (!Held(voice)) return;
    Split(address, voice->pb.addr.loopAddressHi, voice->pb.addr.loopAddressLo);
    Touch(voice);
}

void AXSetVoiceEndAddr(AXVPB* voice, u32 address) {
    IrqScope irq;
    if (!Held(voice)) return;
    Split(address, voice->pb.addr.endAddressHi, voice->pb.addr.endAddressLo);
    Touch(voice);
}

void AXSetVoiceCurrentAddr(AXVPB* voice, u32 address) {
    IrqScope irq;
    if (!Held(voice)) return;
    Split(address, voice->pb.addr.currentAddressHi, voice->pb.addr.currentAddressLo);
    // The distance kept by AXHostSetRingFilled was measured from the old current address and means
    // nothing once that moves.
    ForgetRing(GetMixer().host[voice->index]);
    Touch(voice);
}

// Asks only for a pointer that is not null, so a freed voice can be read too.
u32 AXGetVoiceCurrentAddr(const AXVPB* voice) {
    IrqScope irq;
    if (!voice) return 0;
    return Join(voice->pb.addr.currentAddressHi, voice->pb.addr.currentAddressLo);
}

void AXSetVoiceAdpcm(AXVPB* voice, const AXPBADPCM* adpcm) {
    IrqScope irq;
    if (Held(voice) && adpcm) voice->pb.adpcm = *adpcm;
}

void AXSetVoiceAdpcmLoop(AXVPB* voice, const AXPBADPCMLOOP* loop) {
    IrqScope irq;
    if (Held(voice) && loop) voice->pb.adpcmLoop = *loop;
}

void AXSetVoiceVe(AXVPB* voice, const AXPBVE* ve) {
    IrqScope irq;
    if (Held(voice) && ve) voice->pb.ve = *ve;
}

void AXSetVoiceSrcType(AXVPB* voice, u32 type) {
    IrqScope irq;
    if (!Held(voice)) return;
    // Every type but none is played as linear.
    voice->pb.srcSelect = type == AX_SRC_TYPE_NONE ? AX_SRC_TYPE_NONE : AX_SRC_TYPE_LINEAR;
}

namespace {
// Keeps the stored ratio within 1/512 to 4.0: 0 becomes 0x80 and 0x80000 (8.0) becomes 0x40000.
void SetRatio(AXVPB* voice, u32 ratio) {
    if (ratio < kRatioMin) ratio = kRatioMin;
    if (ratio > kRatioMax) ratio = kRatioMax;
    Split(ratio, voice->pb.src.ratioHi, voice->pb.src.ratioLo);
}
}  // namespace

void AXSetVoiceSrc(AXVPB* voice, const AXPBSRC* src) {
    IrqScope irq;
    if (!Held(voice) || !src) return;
    voice->pb.src = *src;
    // The copy above brought in the caller's ratio unchecked, so it is written again within the
    // limits.
    SetRatio(voice, Join(src->ratioHi, src->ratioLo));
    // The fraction is added to one whole sample: 0x8000 gives 0x18000, or 1.5.
    GetMixer().host[voice->index].srcPosition = 0x10000u + src->currentAddressFrac;
}

void AXSetVoiceSrcRatio(AXVPB* voice, f32 ratio) {
    IrqScope irq;
    if (!Held(voice)) return;
    // The first clamp keeps the product small enough for the conversion to u32, and SetRatio
    // narrows it further. 1.5 gives 0x18000, a negative ratio ends at 0x80, and NaN or infinity
    // plays at 1.0.
    const double r = std::isfinite(ratio) ? std::clamp(static_cast<double>(ratio), 0.0, 8.0) : 1.0;
    SetRatio(voice, static_cast<u32>(std::lround(r * 65536.0)));
}

void AXSetVoiceMix(AXVPB* voice, const AXPBMIX* mix) {
    IrqScope irq;
    if (Held(voice) && mix) voice->pb.mix = *mix;
}

void AXSetVoiceRmtMix(AXVPB* voice, const AXPBRMTMIX* mix) {
    IrqScope irq;
    if (Held(voice) && mix) voice->pb.rmtMix = *mix;
}

void AXSetVoiceRmtOn(AXVPB* voice, u16 on) {
    IrqScope irq;
    if (Held(voice)) voice->pb.rmtOn = on ? 1 : 0;
}

void AXSetVoiceLpf(AXVPB* voice, const AXPBLPF* lpf) {
    IrqScope irq;
    if (Held(voice) && lpf) voice->pb.lpf = *lpf;
}

void AXSetVoiceLpfCoefs(AXVPB* voice, u16 a0, u16 b0) {
    IrqScope irq;
    if (!Held(voice)) return;
    voice->pb.lpf.a0 = a0;
    voice->pb.lpf.b0 = b0;
}

// Coefficients of a one-pole low-pass, b = exp(-2 pi f / rate) and a = 1 - b, scaled by 32768. At
// 32000 Hz, 1000 Hz gives b0 = 26926 and a0 = 5842. Frequencies above half the rate count as half
// the rate.
void AXGetLpfCoefs(u16 frequency, u16* a0, u16* b0) {
    const double pi = 3.14159265358979323846;
    const double b = std::exp(-2.0 * pi * std::min<double>(frequency, AX_SAMPLE_RATE / 2) / AX_SAMPLE_RATE);
    const u16 bq = static_cast<u16>(std::lround(b * 32768.0));
    if (b0) *b0 = bq;
    if (a0) *a0 = static_cast<u16>(std::min(32768 - bq, 0x7FFF));
}

// Takes effect at the next Start, not on a running mixer.
void AXHostSetVoiceCount(u32 count) {
    IrqScope irq;
    GetMixer().nextVoiceCount = std::clamp<u32>(count, 1, AX_MAX_VOICES);
}

void AXHostSetClearPlayed(AXVPB* voice, BOOL clear) {
    IrqScope irq;
    // The flag lives in the host record, so it has to be set again after each acquire.
    if (Held(voice)) GetMixer().host[voice->index].clearPlayed = clear != FALSE;
}

// Stores how far the filled data reaches ahead of the play position, counted round the loop. For a
// loop from 100 to 199 with the position at 180, address 130 gives -50, then 50. The end plus one
// is accepted and equals the loop start.
void AXHostSetRingFilled(AXVPB* voice, u32 address) {
    IrqScope irq;
    if (!Held(voice)) return;
    const AXPBADDR& a = voice->pb.addr;
    const s64 loop = Join(a.loopAddressHi, a.loopAddressLo), end = Join(a.endAddressHi, a.endAddressLo);
    if (!a.loopFlag || end < loop || address < loop || address > end + 1) return;
    const s64 length = end - loop + 1;
    const s64 cur = Join(a.currentAddressHi, a.currentAddressLo);
    // The remainder of a negative number is negative in C++, hence the added length and the second
    // remainder.
    GetMixer().host[voice->index].ahead = ((static_cast<s64>(address) - cur) % length + length) % length;
}

u64 AXHostFrameCount() {
    IrqScope irq;
    return GetMixer().frames;
}

namespace {
u16 Be16(const u8* p) { return static_cast<u16>((p[0] << 8) | p[1]); }
}  // namespace

// Reads 40 big-endian bytes: 8 pairs of coefficients, then gain, scale and two history samples.
// Pair 1, second value, comes from byte 6. Neither pointer may be null.
void AXHostReadAdpcm(const u8* bytes, AXPBADPCM* adpcm) {
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 2; ++j) adpcm->a[i][j] = Be16(bytes + 4 * i + 2 * j);
    adpcm->gain = Be16(bytes + 32);
    adpcm->pred_scale = Be16(bytes + 34);
    adpcm->yn1 = Be16(bytes + 36);
    adpcm->yn2 = Be16(bytes + 38);
}

void AXHostReadAdpcmLoop(const u8* bytes, AXPBADPCMLOOP* loop) {
    loop->loop_pred_scale = Be16(bytes);
    loop->loop_yn1 = Be16(bytes + 2);
    loop->loop_yn2 = Be16(bytes + 4);
}
