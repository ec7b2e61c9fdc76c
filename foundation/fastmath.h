// Table-driven sine, cosine and square root, for code that trades accuracy for speed.
#pragma once

// Entry k = sin(k * 2pi / 8192) for k = 0..16384: two full periods, 8192 entries each.
extern float f4PISINTABLE[16385];
// 23-bit square-root mantissas, held as integer values: entries 0..32767 for inputs with an
// even biased exponent (square roots of 2 to 4), 32768..65535 for an odd one (of 1 to 2).
extern float gfSqrtTab[65536];

// The table entry nearest to the angle (resolution 2pi/8192). Arguments of ordinary size;
// for huge ones the index is kept within the table.
float fSin(float fRadians);
float fCos(float fRadians);
// About 16 accurate bits; for positive normal floats and +0 (which gives 0).
float fSqrt(float fX);
