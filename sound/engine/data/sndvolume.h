// Volume conversions and fade curves of the sound engine.
//
// Volumes are decibels in engine reals (0 = full level, negative = attenuation, -96.0 the silence
// floor). Linear gains come in three scales: 8.24 fixed point (1.0 = 2^24) inside the
// decibel-to-linear table, 16.16 fractions (1.0 = 65536) and 16.16 percentages (100.0 = 6553600,
// the input of the linear-to-decibel conversion).
//
// Both conversions are 128-segment piecewise-linear tables searched by a seven-step bisection, one
// engine-real multiplication per call, no logarithm or power:
// - decibels to linear: segment k starts at s_k = -k x 0.734375 dB (-k x 48128) and holds the
//   chord of 2^24 x 10^(dB/20) to s_(k+1) as (slope, intercept): value = slope x dB + intercept.
//   Segments 126 and 127 are (0, 0): levels at or below -92.53125 dB give 0; levels above 0 dB
//   extrapolate the first segment (+6 dB gives about 1.66).
// - linear to decibels: segment k starts at t_k = 100 x 10^(-k x 0.734375 / 20) (16.16 percent)
//   and holds the chord of 20 x log10(v / 100) (16.16 dB) to t_(k+1); segment 127 serves every
//   value below t_127. Results stop at -96.0.
//
// A fade curve is 128 attenuations (engine-real dB) indexed by the fade position, a 16.16
// fraction from 0 (start) to 65536 (end): entry = position >> 9, clamped to 0..127.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndtypes.h"

// The engine's fade curves.
enum _SND_tdeFadeType : int32_t {
    SND_E_FADE_LINEAR = 0,       // "Linear": the gain rises linearly
    SND_E_FADE_LOG = 1,          // "Log": linear in decibels, -95.25 to 0 dB
    SND_E_FADE_EXP9 = 2,         // "Exp-9": gain t^1.5
    SND_E_FADE_EXP12 = 3,        // "Exp-12": gain t^2
    SND_E_FADE_EXP18 = 4,        // "Exp-18": gain u^3, at least -96 dB
    SND_E_FADE_EXP3 = 5,         // "Exp-3": gain t^0.5
    SND_E_FADE_EXP4 = 6,         // "Exp-4": gain t^0.665
    SND_E_FADE_EXP5 = 7,         // "Exp-5": gain t^0.831
    SND_E_FADE_S_CURVE1 = 8,     // "S-Curve1": a sigmoid gain
    SND_E_FADE_S_CURVE2 = 9,     // "S-Curve2": a steeper sigmoid gain
    SND_E_FADE_INV_S_CURVE1 = 10,  // "Inv-S-Curve1": gain 0.5 + 4 (t - 0.5)^3
    SND_E_FADE_INV_S_CURVE2 = 11,  // "Inv-S-Curve2": gain 0.5 + 16 (t - 0.5)^5
};
constexpr int32_t SND_C_NB_FADE_TYPES = 12;
// The curves' names, by number.
extern const char* const g_a_szFadeTypeNames[SND_C_NB_FADE_TYPES];

constexpr SndReal SND_C_VOLUME_MIN_DB = -96 * SND_C_REAL_ONE;  // the silence floor
constexpr SndReal SND_C_LINEAR_PERCENT_FULL = 100 * SND_C_REAL_ONE;  // 100.0 %, 6553600
constexpr int32_t SND_C_NB_VOLUME_SEGMENTS = 128;
constexpr int32_t SND_C_NB_FADE_STEPS = 128;

// The 16.16 linear fraction of a level: the table value >> 8 (0 dB gives 65536).
SndReal SND_fn_rConvertdB2LinearFractionnal(SndReal rDb);
// The linear volume of a level with 1.0 = 2^(lBits - 1): the table value >> (25 - lBits),
// arithmetic (17 bits gives the 16.16 fraction, 25 the table's 8.24 value). lBits is meant to be
// 1 to 25; the shift is kept within 0 to 31.
int32_t SND_fn_lConvertDb2LinearVolume(SndReal rDb, int32_t lBits);
// The level of a 16.16 percentage, -96.0 at least (0 and below give -96.0).
SndReal SND_fn_rConvertLinearVolume2dB(int32_t lPercent);

// The curve's attenuation at a fade position; -96.0 for a curve outside 0..11.
SndReal fn_rGetVolFadeAttenuation(int32_t lPosition, _SND_tdeFadeType eCurve);
// The level at a fade position on the way from one level to another: the curve's gain moves
// linearly between the two levels' gains (rising: from rFromDb at 0 towards rToDb; falling: the
// curve read backwards), so the fade starts at rFromDb and ends at rToDb. Equal levels give rToDb.
SndReal fn_rGetVolFadeAttenuationFromTo(int32_t lPosition, _SND_tdeFadeType eCurve, SndReal rFromDb, SndReal rToDb);

// The tables as they are (tools, tests).
struct SND_tdstVolumeSegment {
    int32_t lSlope;
    int32_t lIntercept;
};
const SND_tdstVolumeSegment* SND_fn_pstGetDb2LinearSegments();  // 128 segments
const int32_t* SND_fn_plGetLinear2DbStartPoints();              // 128 values t_k
const SND_tdstVolumeSegment* SND_fn_pstGetLinear2DbSegments();  // 128 segments
// The curve's 128 attenuations; null for a curve outside 0..11.
const SndReal* SND_fn_prGetFadeCurve(_SND_tdeFadeType eCurve);
