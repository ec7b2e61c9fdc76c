// Engine reals (16.16 fixed point) and the small maths of the per-frame 3D and volume work: a
// fast length estimate, the dot product, a table arc tangent to the whole degree, float
// comparison and the engine's random value. They avoid square roots and trigonometric calls.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndtypes.h"

// A float truncated toward zero to 32 bits as the console's conversion does: NaN gives
// 0x80000000, values out of range saturate.
SndReal SND_fn_rFloatToRealSnd(float f);

// The product at full precision from the 16-bit halves of |a| and |b| (unsigned 32-bit
// arithmetic, truncated), with the sign of a x b.
SndReal SND_fn_rMulRealRealSnd(SndReal a, SndReal b);
// (a >> 8) x (b >> 8), arithmetic shifts, 32-bit product: the low 8 bits of each are lost.
SndReal SND_fn_rMulRealRealQuickSnd(SndReal a, SndReal b);
// a / b with both taken as plain integers, in single precision, times 65536, truncated: 0 / 0
// gives 0x80000000, other results out of range saturate.
SndReal SND_fn_rDivRealRealSnd(SndReal a, SndReal b);
// Two's-complement absolute value (0x80000000 stays itself).
SndReal SND_fn_rAbsRealSnd(SndReal a);
// A twin word holds two signed 8.8 numbers, upper and lower half; each becomes an engine real.
// A null output is skipped.
void SND_fn_vSndRealTwinToSndReal(int32_t lTwin, SndReal* prHigh, SndReal* prLow);
// Seconds to an engine real and back; -1.0 and -2.0 map to 0xFFFF0000 and 0xFFFE0000 and back.
SndReal SND_fn_rConvertFloatTimeToRealTime(float fSeconds);
float SND_fn_fConvertRealTimeToFloatTime(SndReal rTime);

// Length estimate p(p(x, y), z), p(a, b) = the larger of |a|, |b| plus half the smaller.
float SND_fn_fPseudoNormeVectorSnd(const _SND_tdstVectorFloat* pstVector);
// (ax bx + ay by) + az bz.
float SND_fn_fScalaireVectorSnd(const _SND_tdstVectorFloat* pstA, const _SND_tdstVectorFloat* pstB);
// b - eps <= a <= b + eps.
bool SND_SndFloatEqual(float a, float b, float fEpsilon);
// The arc tangent of x as a fraction of a full turn, to the whole degree below (1 degree for any
// positive value up to tan 1 degree), with the sign of x; a quarter turn from tan 90 degrees up.
float SND_fn_fFastAtan(float x);

// An engine real from 0 to rMax: a draw of 0 .. 32767 over 32767, times rMax (quick product).
// The draws come from the engine's own 15-bit generator; the program seeds it at start-up (with
// 1 until then), so runs from the same seed draw the same values.
SndReal SND_fn_rGetRandomSnd(SndReal rMax);
void SND_fn_vInitRandomSnd();
void SND_fn_vSeedRandomSnd(uint32_t ulSeed);
// The generator's next draw, 0 .. 32767.
int32_t SND_fn_lRandom15Snd();
