/*
 * Converts levels between decibels and linear gain and reads fade curves, all from one set of
 * tables built at the first lookup and kept for the life of the process. A conversion bisects to a
 * segment, then evaluates slope times input plus intercept. A fade between two levels chains these
 * steps: the curve's attenuation and both levels become linear gains, are blended there, and the
 * blend goes back to decibels.
 */
#include "sound/engine/data/sndvolume.h"

#include <cmath>

#include "sound/engine/data/sndreal.h"

const char* const g_a_szFadeTypeNames[SND_C_NB_FADE_TYPES] = {
    "Linear", "Log", "Exp-9", "Exp-12", "Exp-18", "Exp-3", "Exp-4", "Exp-5",
    "S-Curve1", "S-Curve2", "Inv-S-Curve1", "Inv-S-Curve2",
};

namespace {

constexpr double kSegmentDb = 0.734375;   // the width of a segment in decibels
// Exact, with no rounding: 0.734375 x 65536 = 48128. The bisection compares against this integer
// while the chords use the decibel value, so the two must change together.
constexpr SndReal kSegmentReal = 48128;  // the same as an engine real
constexpr double kFullPercent = 6553600.0;

// Rows kept exactly as the engine has them; the others are the chords computed below.
struct TPinnedSegment {
    int iSegment;
    SND_tdstVolumeSegment stSegment;
};
constexpr TPinnedSegment kDb2LinPinned[] = {
    {0, {1852147, 16777216}}, {1, {1701990, 16666944}}, {2, {1564004, 16464278}},
    {124, {51, 5181}},        {125, {47, 4806}},        {126, {0, 0}}, {127, {0, 0}},
};
constexpr TPinnedSegment kLin2DbPinned[] = {
    {0, {5936, -593641}}, {1, {6460, -641768}}, {126, {252204373, -6659912}}, {127, {274481152, -6708180}},
};
struct TPinnedStart {
    int iSegment;
    int32_t lStart;
};
// These replace computed start points before the chords are made, so the chords on both sides of a
// pinned start meet at it.
constexpr TPinnedStart kLin2DbStartPinned[] = {{0, 6553600}, {1, 6022283}, {126, 154}, {127, 142}};

// The S-curves' rows in dB: the entries between are a monotone cubic through them.
struct TCurveRow {
    int iEntry;
    double dDb;
};
constexpr int kNbSCurveRows = 19;
constexpr TCurveRow kSCurve1[kNbSCurveRows] = {
    {0, -96},       {1, -57.492},   {4, -44.485},  {8, -37.152},  {16, -28.546}, {24, -22.587}, {32, -17.869},
    {40, -13.981},  {48, -10.750},  {56, -8.081},  {64, -5.909},  {72, -4.181},  {80, -2.843},  {88, -1.842},
    {96, -1.123},   {104, -0.630},  {112, -0.310}, {120, -0.113}, {127, -0.011},
};
constexpr TCurveRow kSCurve2[kNbSCurveRows] = {
    {0, -96},       {1, -65.624},   {4, -52.063},  {8, -44.040},  {16, -34.041}, {24, -26.743}, {32, -20.808},
    {40, -15.878},  {48, -11.803},  {56, -8.495},  {64, -5.880},  {72, -3.886},  {80, -2.430},  {88, -1.422},
    {96, -0.769},   {104, -0.376},  {112, -0.158}, {120, -0.049}, {127, -0.004},
};

struct TVolumeTables {
    SND_tdstVolumeSegment aDb2Lin[SND_C_NB_VOLUME_SEGMENTS];
    int32_t aLin2DbStart[SND_C_NB_VOLUME_SEGMENTS];
    SND_tdstVolumeSegment aLin2Db[SND_C_NB_VOLUME_SEGMENTS];
    SndReal aaCurves[SND_C_NB_FADE_TYPES][SND_C_NB_FADE_STEPS];
};

int32_t Round(double d) { return static_cast<int32_t>(std::lround(d)); }
// The 8.24 gain at the start of segment k; k = 0 gives 16777216, which is 1.0.
double LinearAt(int k) { return 16777216.0 * std::pow(10.0, -k * kSegmentDb / 20.0); }
double DbRealAt(int32_t lPercent) { return 65536.0 * 20.0 * std::log10(lPercent / kFullPercent); }

// Chord of 2^24 x 10^(dB/20) from s_k to s_(k+1), intercept at dB 0.
SND_tdstVolumeSegment Db2LinChord(int k) {
    const double dSlope = (LinearAt(k) - LinearAt(k + 1)) / kSegmentDb;
    // The intercept carries the chord back from -k x 0.734375 dB to 0 dB, so at the segment's
    // start slope x dB + intercept gives LinearAt(k) again, up to rounding.
    return {Round(dSlope), Round(LinearAt(k) + dSlope * k * kSegmentDb)};
}

// Chord of the 16.16 dB of a percentage from t_k to t_(k+1); the slope is an engine real per unit.
SND_tdstVolumeSegment Lin2DbChord(int32_t lStart, int32_t lEnd) {
    const double dSlope = (DbRealAt(lStart) - DbRealAt(lEnd)) / (lStart - lEnd);
    // The slope is scaled by 65536 because the engine-real multiplication in the lookup divides by
    // it again.
    return {Round(dSlope * 65536.0), Round(DbRealAt(lStart) - dSlope * lStart)};
}

// A monotone cubic through the rows (Fritsch and Carlson), from entry 1 on; entry 0 is the floor.
void FillSCurve(const TCurveRow (&aRows)[kNbSCurveRows], SndReal* prCurve) {
    constexpr int kFirst = 1, kLast = kNbSCurveRows - 1;
    double adSlope[kNbSCurveRows] = {};
    double adTangent[kNbSCurveRows] = {};
    // Starts at row 1, so the drop from the -96 dB floor at entry 0 stays a step and does not bend
    // the cubic.
    for (int i = kFirst; i < kLast; ++i)
        adSlope[i] = (aRows[i + 1].dDb - aRows[i].dDb) / (aRows[i + 1].iEntry - aRows[i].iEntry);
    // The end rows have a neighbour on one side, so they take that one slope as their tangent.
    adTangent[kFirst] = adSlope[kFirst];
    adTangent[kLast] = adSlope[kLast - 1];
    // Weighted harmonic means of the neighbouring slopes keep every piece monotone.
    for (int i = kFirst + 1; i < kLast; ++i) {
        const double a = adSlope[i - 1], b = adSlope[i];
        const double h0 = aRows[i].iEntry - aRows[i - 1].iEntry, h1 = aRows[i + 1].iEntry - aRows[i].iEntry;
        const double w0 = 2.0 * h1 + h0, w1 = h1 + 2.0 * h0;
        // A change of sign or a flat piece gives a zero tangent, which prevents overshoot and also
        // avoids dividing by a zero slope.
        adTangent[i] = a * b <= 0.0 ? 0.0 : (w0 + w1) / (w0 / a + w1 / b);
    }
    prCurve[0] = Round(aRows[0].dDb * 65536.0);
    for (int i = kFirst; i < kLast; ++i) {
        const double h = aRows[i + 1].iEntry - aRows[i].iEntry;
        // Both ends are included: the shared entry is written twice with the same value (s = 1 of
        // one piece, s = 0 of the next), and the last piece thereby fills entry 127.
        for (int k = aRows[i].iEntry; k <= aRows[i + 1].iEntry; ++k) {
            const double s = (k - aRows[i].iEntry) / h, s2 = s * s, s3 = s2 * s;
            const double dDb = (2 * s3 - 3 * s2 + 1) * aRows[i].dDb + (s3 - 2 * s2 + s) * h * adTangent[i] +
                               (-2 * s3 + 3 * s2) * aRows[i + 1].dDb + (s3 - s2) * h * adTangent[i + 1];
            prCurve[k] = Round(dDb * 65536.0);
        }
    }
}

// 20 log10 of a gain, x 65536, rounded; -96.0 for a gain of 0 or less and at least -96.0.
SndReal GainToDbReal(double dGain) {
    if (dGain <= 0.0) return SND_C_VOLUME_MIN_DB;
    const int32_t r = Round(20.0 * std::log10(dGain) * 65536.0);
    // Needed for steep curves: u^3 at entry 0 is (1/128)^3, about -126.4 dB, and is stored as
    // -96.0.
    return r < SND_C_VOLUME_MIN_DB ? SND_C_VOLUME_MIN_DB : r;
}

void FillCurves(TVolumeTables& o) {
    for (int k = 0; k < SND_C_NB_FADE_STEPS; ++k) {
        // t runs from 0 to 127/128 and u from 1/128 to 1. Curves on u therefore end at exactly 0
        // dB, while those on t start at the floor and end slightly short of full level: Exp-12
        // stops near -0.14 dB.
        const double t = k / 128.0, u = (k + 1) / 128.0;
        const auto set = [&](_SND_tdeFadeType e, SndReal rValue) { o.aaCurves[e][k] = rValue; };
        set(SND_E_FADE_LINEAR, GainToDbReal(u));
        set(SND_E_FADE_LOG, Round((-95.25 + 0.75 * k) * 65536.0));
        set(SND_E_FADE_EXP9, GainToDbReal(std::pow(t, 1.5)));
        set(SND_E_FADE_EXP12, GainToDbReal(t * t));
        set(SND_E_FADE_EXP18, GainToDbReal(u * u * u));
        set(SND_E_FADE_EXP3, GainToDbReal(std::pow(t, 0.5)));
        set(SND_E_FADE_EXP4, GainToDbReal(std::pow(t, 0.665)));
        set(SND_E_FADE_EXP5, GainToDbReal(std::pow(t, 0.831)));
        set(SND_E_FADE_INV_S_CURVE1, GainToDbReal(0.5 + 4.0 * std::pow(t - 0.5, 3)));
        set(SND_E_FADE_INV_S_CURVE2, GainToDbReal(0.5 + 16.0 * std::pow(t - 0.5, 5)));
    }
    FillSCurve(kSCurve1, o.aaCurves[SND_E_FADE_S_CURVE1]);
    FillSCurve(kSCurve2, o.aaCurves[SND_E_FADE_S_CURVE2]);
}

// The order matters: start points are computed and pinned before the chords that read them, and
// pinned segments go in last so that no chord overwrites them.
TVolumeTables BuildTables() {
    TVolumeTables o{};
    for (int k = 0; k < SND_C_NB_VOLUME_SEGMENTS; ++k) {
        o.aDb2Lin[k] = Db2LinChord(k);
        o.aLin2DbStart[k] = Round(kFullPercent * std::pow(10.0, -k * kSegmentDb / 20.0));
    }
    for (const TPinnedStart& p : kLin2DbStartPinned) o.aLin2DbStart[p.iSegment] = p.lStart;
    // Segment 127 has no following start point to draw a chord to; its row comes from the pinned
    // table.
    for (int k = 0; k + 1 < SND_C_NB_VOLUME_SEGMENTS; ++k)
        o.aLin2Db[k] = Lin2DbChord(o.aLin2DbStart[k], o.aLin2DbStart[k + 1]);
    for (const TPinnedSegment& p : kDb2LinPinned) o.aDb2Lin[p.iSegment] = p.stSegment;
    for (const TPinnedSegment& p : kLin2DbPinned) o.aLin2Db[p.iSegment] = p.stSegment;
    FillCurves(o);
    return o;
}

// A local static is built once, by the first caller, even when several threads arrive together;
// the tables are constant afterwards.
const TVolumeTables& Tables() {
    static const TVolumeTables s_oTables = BuildTables();
    return s_oTables;
}

// The table value (8.24) of a level.
int32_t Db2LinearValue(SndReal rDb) {
    // The last segment from 0 to 126 that starts at or above the level (0 above 0 dB).
    int lo = 0;
    // Steps 64 to 1 settle one bit of the index each. For -6 dB (-393216), 64, 32 and 16 are
    // refused, 8 is taken since -385024 >= -393216, and 12, 10 and 9 are refused, leaving segment
    // 8. The limit of 126 is enough because 126 and 127 are both zero rows.
    for (int step = 64; step; step >>= 1) {
        const int next = lo + step;
        lo = next <= SND_C_NB_VOLUME_SEGMENTS - 2 && -next * kSegmentReal >= rDb ? next : lo;
    }
    const SND_tdstVolumeSegment& s = Tables().aDb2Lin[lo];
    return SND_fn_rMulRealRealSnd(s.lSlope, rDb) + s.lIntercept;
}

// The curve's entry at a position (any 64-bit position: the entry is clamped).
SndReal CurveAt(int64_t llPosition, _SND_tdeFadeType eCurve) {
    if (eCurve < 0 || eCurve >= SND_C_NB_FADE_TYPES) return SND_C_VOLUME_MIN_DB;
    // 65536 >> 9 is 128, one past the last entry, so the end of a fade relies on the clamp below.
    // Position 32768 reads entry 64.
    int64_t llEntry = llPosition >> 9;
    if (llEntry < 0) llEntry = 0;
    if (llEntry >= SND_C_NB_FADE_STEPS) llEntry = SND_C_NB_FADE_STEPS - 1;
    return Tables().aaCurves[eCurve][llEntry];
}

}  // namespace

SndReal SND_fn_rConvertdB2LinearFractionnal(SndReal rDb) { return Db2LinearValue(rDb) >> 8; }

int32_t SND_fn_lConvertDb2LinearVolume(SndReal rDb, int32_t lBits) {
    int32_t lShift = 25 - lBits;
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined in C++, hence the
    // limits.
    if (lShift < 0) lShift = 0;
    if (lShift > 31) lShift = 31;
    return Db2LinearValue(rDb) >> lShift;
}

SndReal SND_fn_rConvertLinearVolume2dB(int32_t lPercent) {
    if (lPercent <= 0) return SND_C_VOLUME_MIN_DB;
    const TVolumeTables& o = Tables();
    // The last segment that starts above the value (0 at or above 100 %).
    int lo = 0;
    // Start points fall as the index rises. 50 % (3276800) lies between t_8, about 50.8 %, and
    // t_9, about 46.7 %, so segment 8 is chosen. Unlike the other direction, 127 can be reached
    // here and serves the smallest values.
    for (int step = 64; step; step >>= 1) {
        const int next = lo + step;
        lo = next <= SND_C_NB_VOLUME_SEGMENTS - 1 && o.aLin2DbStart[next] > lPercent ? next : lo;
    }
    const SND_tdstVolumeSegment& s = o.aLin2Db[lo];
    // The chord only approximates the logarithm: 100 % gives 593600 - 593641 = -41, about -0.0006
    // dB, not exactly 0.
    const SndReal rDb = SND_fn_rMulRealRealSnd(s.lSlope, lPercent) + s.lIntercept;
    return rDb < SND_C_VOLUME_MIN_DB ? SND_C_VOLUME_MIN_DB : rDb;
}

SndReal fn_rGetVolFadeAttenuation(int32_t lPosition, _SND_tdeFadeType eCurve) { return CurveAt(lPosition, eCurve); }

SndReal fn_rGetVolFadeAttenuationFromTo(int32_t lPosition, _SND_tdeFadeType eCurve, SndReal rFromDb, SndReal rToDb) {
    // Returns the level itself, without the rounding of a trip through both tables.
    if (rFromDb == rToDb) return rToDb;
    const bool bRising = rFromDb < rToDb;
    // A falling fade reads the curve from its far end: position 16384 becomes 49152, entry 96. The
    // 64-bit subtraction cannot overflow, whatever the position.
    const SndReal rCurve = CurveAt(bRising ? lPosition : SND_C_REAL_ONE - static_cast<int64_t>(lPosition), eCurve);
    const SndReal g = SND_fn_lConvertDb2LinearVolume(rCurve, 17);
    const SndReal f = SND_fn_lConvertDb2LinearVolume(rFromDb, 17);
    const SndReal e = SND_fn_lConvertDb2LinearVolume(rToDb, 17);
    // Both branches are the quieter gain plus g times the gap. Halfway through a linear fade from
    // silence to 0 dB, entry 64 gives g = 65/128, so the result is about -5.9 dB.
    SndReal v = bRising ? f + SND_fn_rMulRealRealSnd(g, e - f) : e + SND_fn_rMulRealRealSnd(g, f - e);
    if (v < 0) v = 0;
    // Levels above 0 dB have gains above 1.0, so the blend is capped at full level; this also
    // keeps v x 100 within 32 bits.
    if (v > SND_C_REAL_ONE) v = SND_C_REAL_ONE;
    return SND_fn_rConvertLinearVolume2dB(v * 100);
}

const SND_tdstVolumeSegment* SND_fn_pstGetDb2LinearSegments() { return Tables().aDb2Lin; }
const int32_t* SND_fn_plGetLinear2DbStartPoints() { return Tables().aLin2DbStart; }
const SND_tdstVolumeSegment* SND_fn_pstGetLinear2DbSegments() { return Tables().aLin2Db; }

// The pointer leads into the shared tables: it stays valid until the process ends and is not the
// caller's to free.
const SndReal* SND_fn_prGetFadeCurve(_SND_tdeFadeType eCurve) {
    if (eCurve < 0 || eCurve >= SND_C_NB_FADE_TYPES) return nullptr;
    return Tables().aaCurves[eCurve];
}
