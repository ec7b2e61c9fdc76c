// One frame of the voice mixer: reading, resampling, envelope, low-pass and sends of each voice,
// the auxiliary-A effect and the surround fold.
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sdk/ax/ax.h"
#include "sdk/ax/ax_internal.h"
#include "sdk/os/os.h"

using namespace ax_internal;

namespace {

constexpr u32 N = AX_IN_SAMPLES_PER_FRAME;

// Bus order: as the volumes lie in the mix record.
enum { BUS_L, BUS_R, BUS_AL, BUS_AR, BUS_BL, BUS_BR, BUS_CL, BUS_CR, BUS_S, BUS_AS, BUS_BS, BUS_CS, BUS_COUNT };
static_assert(BUS_COUNT == kMixBuses, "the mixer's tail has a row per bus");

// Raised-cosine gains over one frame (0x8000 = unity): falling for a voice that stops, rising for
// one that runs again.
struct FadeGains {
    s32 out[N], in[N];
    FadeGains() {
        const double pi = 3.14159265358979323846;
        for (u32 k = 0; k < N; ++k) {
            out[k] = static_cast<s32>(std::lround(16384.0 * (1.0 + std::cos(pi * (k + 1) / (N + 1)))));
            in[k] = 0x8000 - out[k];
        }
    }
};
const FadeGains& Fades() {
    static const FadeGains s_fades;
    return s_fades;
}

inline s32 Clamp16(s64 v) { return static_cast<s32>(std::clamp<s64>(v, -32768, 32767)); }

inline s32 Scaled(s32 x, s32 g) { return static_cast<s32>((static_cast<s64>(x) * g + 0x4000) >> 15); }

#if defined(__SSE2__)
// Scaled for eight samples, in two halves of four. A sample within 16 bits times a gain of 0 to
// 0xFFFF, rounded, fits in 32 bits: taken as x (g - 0x10000) + (x << 16) where g has its top bit
// set, the 16-bit multiplies give the exact product.
inline void Scaled8(const s32* x, const s32* g, __m128i& lo, __m128i& hi) {
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + 4));
    const __m128i g0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g));
    const __m128i g1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + 4));
    const __m128i xs = _mm_packs_epi32(x0, x1);
    const __m128i gs =
        _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(g0, 16), 16), _mm_srai_epi32(_mm_slli_epi32(g1, 16), 16));
    const __m128i pl = _mm_mullo_epi16(xs, gs), ph = _mm_mulhi_epi16(xs, gs);
    const __m128i top = _mm_set1_epi32(0x7FFF), round = _mm_set1_epi32(0x4000);
    const __m128i c0 = _mm_and_si128(_mm_cmpgt_epi32(g0, top), _mm_slli_epi32(x0, 16));
    const __m128i c1 = _mm_and_si128(_mm_cmpgt_epi32(g1, top), _mm_slli_epi32(x1, 16));
    lo = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_unpacklo_epi16(pl, ph), c0), round), 15);
    hi = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_unpackhi_epi16(pl, ph), c1), round), 15);
}
#endif

// The voice's reading position and decoder for one frame; written back at its end.
struct Reader {
    const u8* bank;
    u32 bankPhysical;
    u32 cur, end, loop;
    bool looping, adpcm, clear;
    s32 ps, yn1, yn2;
    const AXPBADPCM* coefs;
    const AXPBADPCMLOOP* loopRecord;
    bool ended = false;

    const u8* Byte(u64 physical) const { return bank + (physical - bankPhysical); }

    void Jump() {
        cur = loop;
        if (adpcm) {
            ps = loopRecord->loop_pred_scale;
            yn1 = static_cast<s16>(loopRecord->loop_yn1);
            yn2 = static_cast<s16>(loopRecord->loop_yn2);
        }
    }

    // The next input sample; false (and `ended`) past the end of a voice that does not loop.
    bool Next(s32& out) {
        if (ended) return false;
        if (adpcm) {
            if ((cur & 15) == 0) {  // a frame's header
                if (cur + 2 > end) return ended = true, false;
                ps = *Byte(cur >> 1);
                cur += 2;
            }
            const u8 byte = *Byte(cur >> 1);
            s32 nibble = (cur & 1) ? (byte & 15) : (byte >> 4);
            if (nibble >= 8) nibble -= 16;
            const u32 index = (ps >> 4) & 7;
            const s64 c1 = static_cast<s16>(coefs->a[index][0]);
            const s64 c2 = static_cast<s16>(coefs->a[index][1]);
            const s64 delta = static_cast<s64>(nibble) * (s64{1} << (ps & 15)) * 2048;
            out = Clamp16((delta + 1024 + c1 * yn1 + c2 * yn2) >> 11);
            yn2 = yn1;
            yn1 = out;
        } else {
            u8* p = const_cast<u8*>(Byte(static_cast<u64>(cur) * 2));
            s16 v;
            std::memcpy(&v, p, 2);
            if (clear) std::memset(p, 0, 2);
            out = v;
        }
        if (cur == end) {
            if (!looping) {
                ++cur;
                ended = true;
                return true;
            }
            Jump();
        } else {
            ++cur;
        }
        return true;
    }

    // Up to n next input samples into out, as n calls of Next would give them; the count given.
    // The samples short of the voice's end (for ADPCM, of the frame's end too) come in one run.
    u32 Read(s32* out, u32 n) {
        u32 k = 0;
        while (k < n) {
            if (adpcm && !ended && (cur & 15) != 0 && cur < end) {
                const u32 index = (ps >> 4) & 7;
                const s64 c1 = static_cast<s16>(coefs->a[index][0]);
                const s64 c2 = static_cast<s16>(coefs->a[index][1]);
                const s64 scale = (s64{1} << (ps & 15)) * 2048;
                const u32 m = std::min({n - k, 16 - (cur & 15), end - cur});
                const u8* bytes = Byte(cur >> 1);
                s32 y1 = yn1, y2 = yn2;
                for (u32 c = cur; c < cur + m; ++c) {
                    const u8 byte = bytes[(c >> 1) - (cur >> 1)];
                    const s32 nibble = static_cast<s8>((c & 1 ? byte << 4 : byte) & 0xF0) >> 4;
                    const s32 x = Clamp16((nibble * scale + 1024 + c1 * y1 + c2 * y2) >> 11);
                    y2 = y1;
                    y1 = x;
                    out[k++] = x;
                }
                cur += m;
                yn1 = y1;
                yn2 = y2;
                continue;
            }
            if (!adpcm && !ended && cur < end) {
                const u32 m = std::min(n - k, end - cur);
                u8* p = const_cast<u8*>(Byte(static_cast<u64>(cur) * 2));
                for (u32 i = 0; i < m; ++i) {
                    s16 v;
                    std::memcpy(&v, p + 2 * i, 2);
                    out[k + i] = v;
                }
                if (clear) std::memset(p, 0, 2 * m);
                k += m;
                cur += m;
                continue;
            }
            if (!Next(out[k])) break;
            ++k;
        }
        return k;
    }
};

// The voice's samples of this frame after resampling; the count before it stopped.
u32 ReadVoice(AXVPB& v, VoiceHost& h, s32* in) {
    AXPB& pb = v.pb;
    Reader r{h.bank,
             h.bankPhysical,
             Join(pb.addr.currentAddressHi, pb.addr.currentAddressLo),
             Join(pb.addr.endAddressHi, pb.addr.endAddressLo),
             Join(pb.addr.loopAddressHi, pb.addr.loopAddressLo),
             pb.addr.loopFlag != 0,
             pb.addr.format == AX_PB_FORMAT_ADPCM,
             h.clearPlayed && pb.addr.loopFlag != 0 && pb.addr.format == AX_PB_FORMAT_PCM16,
             pb.adpcm.pred_scale,
             static_cast<s16>(pb.adpcm.yn1),
             static_cast<s16>(pb.adpcm.yn2),
             &pb.adpcm,
             &pb.adpcmLoop};
    s32 newest = static_cast<s16>(pb.src.last_samples[0]);
    s32 older = static_cast<s16>(pb.src.last_samples[1]);
    u32 n = 0;
    if (pb.srcSelect == AX_SRC_TYPE_NONE) {
        n = r.Read(in, N);
        if (n > 0) {
            older = n > 1 ? in[n - 2] : newest;
            newest = in[n - 1];
        }
    } else {
        // Linear: between the two newest input samples, one input sample behind the position.
        const u32 ratio = Join(pb.src.ratioHi, pb.src.ratioLo);
        u32 pos = h.srcPosition;
        // The input samples the frame takes, read at once when they are not too many.
        // (The position moves on by the ratio a sample, within 32 bits when the ratio leaves it room.)
        constexpr u32 kAhead = 8 * N;
        const u64 need = ratio <= 0xFFFF0000u ? (pos + u64{N - 1} * ratio) >> 16 : u64{kAhead} + 1;
        s32 ahead[kAhead];
        const bool buffered = need <= kAhead;
        const u32 got = buffered ? r.Read(ahead, static_cast<u32>(need)) : 0;
        u32 at = 0;
        auto next = [&](s32& x) {
            if (!buffered) return r.Next(x);
            if (at == got) return false;
            x = ahead[at++];
            return true;
        };
        for (; n < N; ++n) {
            bool stop = false;
            while (pos >= 0x10000) {
                s32 x;
                if (!next(x)) {
                    stop = true;
                    break;
                }
                older = newest;
                newest = x;
                pos -= 0x10000;
            }
            if (stop) break;
            in[n] = older + static_cast<s32>((static_cast<s64>(newest - older) * pos) >> 16);
            pos += ratio;
        }
        h.srcPosition = pos;
        pb.src.currentAddressFrac = static_cast<u16>(pos);
    }
    pb.src.last_samples[0] = static_cast<u16>(newest);
    pb.src.last_samples[1] = static_cast<u16>(older);
    Split(r.cur, pb.addr.currentAddressHi, pb.addr.currentAddressLo);
    pb.adpcm.pred_scale = static_cast<u16>(r.ps);
    pb.adpcm.yn1 = static_cast<u16>(r.yn1);
    pb.adpcm.yn2 = static_cast<u16>(r.yn2);
    if (n < N) std::fill(in + n, in + N, 0);
    // Without resampling the voice stops with its last sample; resampled, once nothing is left
    // to interpolate towards.
    if (n < N || (r.ended && pb.srcSelect == AX_SRC_TYPE_NONE)) pb.state = AX_PB_STATE_STOP;
    return n;
}

// A volume with its delta: the gain of each sample, the volume moved on.
inline void Ramp(u16& v, s16 delta, s32* gains) {
    s32 g = v;
    for (u32 k = 0; k < N; ++k) {
        gains[k] = g;
        g = std::clamp(g + delta, 0, 0xFFFF);
    }
    v = static_cast<u16>(g);
}

// A volume's gains for the frame: the same for every sample without a delta.
inline void Gains(u16& v, s16 delta, s32* gains) {
    if (delta == 0) std::fill(gains, gains + N, static_cast<s32>(v));
    else Ramp(v, delta, gains);
}

void Send(s32* bus, const s32* x, u16& v, s16 delta) {
    if (v == 0 && delta == 0) return;
    s32 gains[N];
    Gains(v, delta, gains);
    SendSamples(bus, x, gains);
}

// The voice's addresses lie in one bank of the game's memory and run forwards.
bool CheckAddresses(AXVPB& v, VoiceHost& h) {
    const AXPBADDR& a = v.pb.addr;
    const u64 cur = Join(a.currentAddressHi, a.currentAddressLo);
    const u64 end = Join(a.endAddressHi, a.endAddressLo);
    const u64 loop = Join(a.loopAddressHi, a.loopAddressLo);
    const bool adpcm = a.format == AX_PB_FORMAT_ADPCM;
    if (!adpcm && a.format != AX_PB_FORMAT_PCM16) return false;
    if (cur > end || (a.loopFlag && loop > end)) return false;
    // ADPCM positions never fall on a header's second nibble.
    if (adpcm && ((cur & 15) == 1 || (a.loopFlag && (loop & 15) == 1) || (end & 15) < 2)) return false;
    const u64 first = a.loopFlag ? std::min(cur, loop) : cur;
    const u64 lo = adpcm ? first / 2 : first * 2;
    const u64 hi = adpcm ? end / 2 : end * 2 + 1;
    if (hi > 0xFFFFFFFFull) return false;
    const u8* p = static_cast<const u8*>(OSPhysicalToCached(static_cast<u32>(lo)));
    const u8* q = static_cast<const u8*>(OSPhysicalToCached(static_cast<u32>(hi)));
    // Both ends in the same bank: the host addresses lie as far apart as the physical ones.
    if (!p || !q || reinterpret_cast<uintptr_t>(q) - reinterpret_cast<uintptr_t>(p) != hi - lo) return false;
    h.bank = p;
    h.bankPhysical = static_cast<u32>(lo);
    return true;
}

}  // namespace

void ax_internal::ScaleSamples(s32* x, const s32* gains, u32 n) {
    u32 k = 0;
#if defined(__SSE2__)
    for (; k + 8 <= n; k += 8) {
        __m128i lo, hi;
        Scaled8(x + k, gains + k, lo, hi);
        const __m128i c = _mm_packs_epi32(lo, hi);  // clamped to 16 bits
        _mm_storeu_si128(reinterpret_cast<__m128i*>(x + k), _mm_srai_epi32(_mm_unpacklo_epi16(c, c), 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(x + k + 4), _mm_srai_epi32(_mm_unpackhi_epi16(c, c), 16));
    }
#endif
    for (; k < n; ++k) x[k] = Clamp16(Scaled(x[k], gains[k]));
}

void ax_internal::SendSamples(s32* bus, const s32* x, const s32* gains) {
    u32 k = 0;
#if defined(__SSE2__)
    for (; k + 8 <= N; k += 8) {
        __m128i lo, hi;
        Scaled8(x + k, gains + k, lo, hi);
        __m128i* b = reinterpret_cast<__m128i*>(bus + k);
        _mm_storeu_si128(b, _mm_add_epi32(_mm_loadu_si128(b), lo));
        _mm_storeu_si128(b + 1, _mm_add_epi32(_mm_loadu_si128(b + 1), hi));
    }
#endif
    for (; k < N; ++k) bus[k] += Scaled(x[k], gains[k]);
}

void ax_internal::MixVoice(AXVPB& v, VoiceHost& h, s32 (*bus)[N], s32 (*rmt)[N], const s32* fade) {
    AXPB& pb = v.pb;
    if (!h.checked) {
        h.checked = true;
        if (!CheckAddresses(v, h)) {
            const AXPBADDR& a = pb.addr;
            OSReport("ax: voice %u stopped: its addresses leave the game's memory (current 0x%08X, loop 0x%08X, end "
                     "0x%08X)\n",
                     v.index, Join(a.currentAddressHi, a.currentAddressLo), Join(a.loopAddressHi, a.loopAddressLo),
                     Join(a.endAddressHi, a.endAddressLo));
            pb.state = AX_PB_STATE_STOP;
            return;
        }
    }
    // A ring that runs dry within the next frame fades out over this one; it stays silent until
    // its writer is ahead again, then comes back over a frame.
    const s32* dry = nullptr;
    bool silent = false;
    if (h.ahead >= 0) {
        if (h.ahead < static_cast<s64>(2 * N)) {
            silent = h.starved;
            if (!h.starved) dry = Fades().out;
            h.starved = true;
        } else if (h.starved) {
            h.starved = false;
            h.fadeIn = true;
        }
    }
    const u32 from = Join(pb.addr.currentAddressHi, pb.addr.currentAddressLo);
    s32 x[N];
    const u32 n = ReadVoice(v, h, x);
    if (h.ahead >= 0) {
        const s64 loop = Join(pb.addr.loopAddressHi, pb.addr.loopAddressLo);
        const s64 length = static_cast<s64>(Join(pb.addr.endAddressHi, pb.addr.endAddressLo)) - loop + 1;
        const s64 to = Join(pb.addr.currentAddressHi, pb.addr.currentAddressLo);
        const s64 read = length > 0 ? ((to - from) % length + length) % length : 0;
        h.ahead = std::max<s64>(0, h.ahead - read);
    }
    if (silent) std::fill(x, x + N, 0);
    if (dry) ScaleSamples(x, dry, n);
    // Envelope, clamped to the 16-bit path.
    s32 gains[N];
    Gains(pb.ve.currentVolume, pb.ve.currentDelta, gains);
    ScaleSamples(x, gains, n);
    if (h.fadeIn) {
        ScaleSamples(x, Fades().in, n);
        h.fadeIn = false;
    }
    if (fade) ScaleSamples(x, fade, n);
    if (pb.lpf.on) {
        s32 y = static_cast<s16>(pb.lpf.yn1);
        if (pb.lpf.a0 + pb.lpf.b0 <= 0x8000) {
            // Coefficients of at most one in sum keep every output within 16 bits and every sum
            // within 32: no clamp.
            const s32 a0 = pb.lpf.a0, b0 = pb.lpf.b0;
            for (u32 k = 0; k < N; ++k) x[k] = y = (a0 * x[k] + b0 * y) >> 15;
        } else {
            const s64 a0 = pb.lpf.a0, b0 = pb.lpf.b0;
            for (u32 k = 0; k < N; ++k) x[k] = y = Clamp16((a0 * x[k] + b0 * y) >> 15);
        }
        pb.lpf.yn1 = static_cast<u16>(y);
    }
    auto* mix = reinterpret_cast<u16*>(&pb.mix);  // volume, delta pairs
    for (int b = 0; b < BUS_COUNT; ++b) {
        s16 delta;
        std::memcpy(&delta, &mix[2 * b + 1], 2);
        Send(bus[b], x, mix[2 * b], delta);
    }
    if (pb.rmtOn) {
        auto* rmix = reinterpret_cast<u16*>(&pb.rmtMix);  // per remote: main, aux
        for (int r = 0; r < AX_MAX_REMOTES; ++r) {
            s16 delta;
            std::memcpy(&delta, &rmix[4 * r + 1], 2);
            Send(rmt[r], x, rmix[4 * r], delta);
        }
    }
}

void ax_internal::EndVoiceSmoothly(AXVPB& v, bool resumable) {
    Mixer& m = GetMixer();
    VoiceHost& h = m.host[v.index];
    // A voice not yet heard (its addresses unchecked) has nothing to fade.
    if (!m.init || v.pb.state != AX_PB_STATE_RUN || !h.checked) return;
    AXVPB copy = v;
    VoiceHost hostCopy = h;
    hostCopy.clearPlayed = false;  // what it reads ahead stays for a resume
    MixVoice(copy, hostCopy, m.tail, m.rmtTail, Fades().out);
    m.tailPending = true;
    h.fadeIn = resumable;
}

bool AXHostMixFrame(s16* out) {
    IrqScope irq;
    Mixer& m = GetMixer();
    if (!m.init) {
        std::memset(out, 0, sizeof(s16) * 2 * N);
        return false;
    }
    s32 bus[BUS_COUNT][N] = {};
    s32 rmt[AX_MAX_REMOTES][N] = {};
    if (m.tailPending) {
        std::memcpy(bus, m.tail, sizeof bus);
        std::memcpy(rmt, m.rmtTail, sizeof rmt);
        std::memset(m.tail, 0, sizeof m.tail);
        std::memset(m.rmtTail, 0, sizeof m.rmtTail);
        m.tailPending = false;
    }
    for (u32 i = 0; i < m.voiceCount; ++i) {
        AXVPB& v = m.voices[i];
        if (v.priority != AX_PRIORITY_FREE && v.pb.state == AX_PB_STATE_RUN) MixVoice(v, m.host[i], bus, rmt);
    }
    const bool surround = m.mode != AX_MODE_STEREO;
    // -3 dB: a mono surround bus folded into both sides.
    auto half = [](s32 v) { return static_cast<s32>((static_cast<s64>(v) * 23170 + 0x4000) >> 15); };
    if (m.auxA) {
        for (u32 k = 0; k < N; ++k) {
            if (surround) {
                bus[BUS_AL][k] += bus[BUS_AS][k];
                bus[BUS_AR][k] += bus[BUS_BS][k];
            } else {
                bus[BUS_AL][k] += half(bus[BUS_AS][k]);
                bus[BUS_AR][k] += half(bus[BUS_AS][k]);
            }
            bus[BUS_AS][k] = 0;
        }
        s32* aux[3] = {bus[BUS_AL], bus[BUS_AR], bus[BUS_AS]};
        m.auxA(aux, m.auxAContext);
        for (u32 k = 0; k < N; ++k) {
            bus[BUS_L][k] += bus[BUS_AL][k];
            bus[BUS_R][k] += bus[BUS_AR][k];
            bus[BUS_S][k] += bus[BUS_AS][k];
        }
    }
    for (u32 k = 0; k < N; ++k) {
        s32 l = bus[BUS_L][k], r = bus[BUS_R][k];
        if (surround) {
            l += bus[BUS_S][k];
            r += bus[BUS_CL][k];
        } else {
            l += half(bus[BUS_S][k]);
            r += half(bus[BUS_S][k]);
        }
        out[2 * k] = static_cast<s16>(Clamp16(l));
        out[2 * k + 1] = static_cast<s16>(Clamp16(r));
    }
    PushRemoteFrame(rmt);
    ++m.frames;
    if (m.frameCallback) m.frameCallback();
    return true;
}
