/*
 * Does the engine's fixed-point arithmetic, cheap 3D estimates and random draws. Float results
 * bound for an engine real go through SND_fn_rFloatToRealSnd, so division and time conversion
 * share its saturation and NaN rule. Two pieces of state outlive a call: the tangent table, filled
 * on first use and then only read, and the generator's atomic word.
 */
#include "sound/engine/data/sndreal.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace {

// The arc-tangent table: for i = 0 to 90 degrees, i / 360 rounded to four decimals and the float
// tangent of i degrees (tan 90 degrees being the float tangent of the float nearest pi / 2).
struct TAtanEntry {
    float fAngle;
    float fTangent;
};
constexpr int kAtanEntries = 91;
constexpr float kTan90 = 6.1897700e14f;
constexpr double kPi = 3.14159265358979323846;

const TAtanEntry* AtanTable() {
    static const struct Table {
        TAtanEntry a[kAtanEntries];
        Table() : a() {
            for (int i = 0; i < kAtanEntries; ++i) {
                a[i].fAngle = static_cast<float>(std::round(i * 10000.0 / 360.0) / 10000.0);
                a[i].fTangent = i == 90 ? kTan90 : static_cast<float>(std::tan(i * kPi / 180.0));
            }
        }
    } s_oTable;
    return s_oTable.a;
}

// The runtime library's classic 15-bit generator, with its default seed of 1 until one is given.
std::atomic<uint32_t> s_ulRandomState{1};

float Larger(float a, float b) { return a < b ? b : a; }
float Smaller(float a, float b) { return a < b ? a : b; }
float PseudoDistance(float a, float b) {
    const float fA = std::fabs(a), fB = std::fabs(b);
    return Larger(fA, fB) + 0.5f * Smaller(fA, fB);
}

}  // namespace

SndReal SND_fn_rFloatToRealSnd(float f) {
    if (std::isnan(f)) return std::numeric_limits<int32_t>::min();
    // The range tests come before the cast because converting an out-of-range float to an integer
    // is undefined in C++.
    if (f >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<SndReal>(f);
}

SndReal SND_fn_rMulRealRealSnd(SndReal a, SndReal b) {
    const uint32_t ulA = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
    const uint32_t ulB = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
    const uint32_t ha = ulA >> 16, la = ulA & 0xFFFF, hb = ulB >> 16, lb = ulB & 0xFFFF;
    // For 1.5 x 2.5, raw 0x18000 and 0x28000, the terms are 0x20000 + 0x8000 + 0x4000 + 0x10000 =
    // 0x3C000, which is 3.75. Bits above 32 are lost.
    const uint32_t ulProduct = ((ha * hb) << 16) + ha * lb + ((la * lb) >> 16) + la * hb;
    return static_cast<SndReal>((a < 0) != (b < 0) ? 0u - ulProduct : ulProduct);
}

SndReal SND_fn_rMulRealRealQuickSnd(SndReal a, SndReal b) {
    // The 32-bit product wraps as the console's multiply does.
    return static_cast<SndReal>(static_cast<uint32_t>(static_cast<int64_t>(a >> 8) * (b >> 8)));
}

SndReal SND_fn_rDivRealRealSnd(SndReal a, SndReal b) {
    return SND_fn_rFloatToRealSnd(65536.0f * (static_cast<float>(a) / static_cast<float>(b)));
}

SndReal SND_fn_rAbsRealSnd(SndReal a) {
    return a < 0 ? static_cast<SndReal>(0u - static_cast<uint32_t>(a)) : a;
}

void SND_fn_vSndRealTwinToSndReal(int32_t lTwin, SndReal* prHigh, SndReal* prLow) {
    const uint32_t ulTwin = static_cast<uint32_t>(lTwin);
    // The int16_t cast restores each half's sign before 8.8 is scaled to 16.16: 0xFF80 is -128,
    // giving -32768, or -0.5.
    if (prHigh) *prHigh = static_cast<int16_t>(ulTwin >> 16) * 256;
    if (prLow) *prLow = static_cast<int16_t>(ulTwin & 0xFFFF) * 256;
}

SndReal SND_fn_rConvertFloatTimeToRealTime(float fSeconds) {
    if (fSeconds == -1.0f) return SND_C_REAL_TIME_DEFAULT;
    if (fSeconds == -2.0f) return SND_C_REAL_TIME_NONE;
    return SND_fn_rFloatToRealSnd(fSeconds * 65536.0f);
}

float SND_fn_fConvertRealTimeToFloatTime(SndReal rTime) {
    if (rTime == SND_C_REAL_TIME_DEFAULT) return -1.0f;
    if (rTime == SND_C_REAL_TIME_NONE) return -2.0f;
    return static_cast<float>(rTime) / 65536.0f;
}

float SND_fn_fPseudoNormeVectorSnd(const _SND_tdstVectorFloat* pstVector) {
    // For (3, 4, 0) the estimate is 4 + 1.5 = 5.5, against a true length of 5.
    return PseudoDistance(PseudoDistance(pstVector->x, pstVector->y), pstVector->z);
}

float SND_fn_fScalaireVectorSnd(const _SND_tdstVectorFloat* pstA, const _SND_tdstVectorFloat* pstB) {
    return (pstA->x * pstB->x + pstA->y * pstB->y) + pstA->z * pstB->z;
}

bool SND_SndFloatEqual(float a, float b, float fEpsilon) { return b - fEpsilon <= a && a <= b + fEpsilon; }

float SND_fn_fFastAtan(float x) {
    const TAtanEntry* t = AtanTable();
    const float a = std::fabs(x);
    int iEntry;
    if (a <= t[0].fTangent) {
        iEntry = 0;
    } else if (a >= t[kAtanEntries - 1].fTangent) {
        iEntry = kAtanEntries - 1;
    } else {
        int lo = 0, hi = kAtanEntries - 1, iPrevious = -1;
        iEntry = (lo + hi) >> 1;
        // Halves the range until the midpoint repeats, which leaves the last entry whose tangent
        // is below a. For x = 2 it stops at 63 degrees and the result is 0.175.
        while (iEntry != iPrevious) {
            if (t[iEntry].fTangent < a)
                lo = iEntry;
            else
                hi = iEntry;
            iPrevious = iEntry;
            iEntry = (lo + hi) >> 1;
        }
        // Without this a tiny slope would give angle 0 and lose its sign.
        if (iEntry == 0 && a > 0.0f) iEntry = 1;
    }
    return x < 0.0f ? -t[iEntry].fAngle : t[iEntry].fAngle;
}

int32_t SND_fn_lRandom15Snd() {
    uint32_t ulState = s_ulRandomState.load();
    uint32_t ulNext;
    // A failed exchange reloads ulState, so the step is recomputed and concurrent callers each
    // take their own draw from the sequence.
    do {
        ulNext = ulState * 1103515245u + 12345u;
    } while (!s_ulRandomState.compare_exchange_weak(ulState, ulNext));
    // From state 1 the next state is 1103527590, whose bits 16 to 30 give 16838.
    return static_cast<int32_t>((ulNext >> 16) & 0x7FFF);
}

SndReal SND_fn_rGetRandomSnd(SndReal rMax) {
    // The quick product keeps 8 fraction bits of the ratio, so a given rMax has at most 257
    // results: a draw of 16838 with rMax 3.0 gives 131 x 768 = 100608, about 1.535.
    return SND_fn_rMulRealRealQuickSnd(SND_fn_rDivRealRealSnd(SND_fn_lRandom15Snd(), 32767), rMax);
}

// Leaves the generator's state alone, so calling it does not restart the sequence.
void SND_fn_vInitRandomSnd() {}

void SND_fn_vSeedRandomSnd(uint32_t ulSeed) { s_ulRandomState.store(ulSeed); }
