// Inside the host camera library: the synthetic camera's noise and encoding kernels for AVX2
// (cam_synth_avx2.cpp, compiled for it and chosen at run time) and the instruction set in use.
#pragma once
#include <cstddef>
#include <vector>

#include "sdk/os/types.h"

// The instruction set the synthetic camera uses: 1 SSE2 (or plain C++), 2 AVX2.
int CamSimdLevel();

// The synthetic camera's last step: its light noise for picture `index` added to a three-channel
// picture (width x height, rows packed) and the result encoded into `frame` as
// CAMHostEncodePicture does, with the instruction set in use; `scratch` is its working memory.
void CamNoiseAndEncode(const u8* rgb, int width, int height, long index, u8* frame, std::vector<u8>& scratch);

// True when the AVX2 kernels are built in (the processor may still lack AVX2).
bool CamAvx2Built();

// Eight noise streams (the synthetic camera's xorshift, a value from 0 to 4 a step) run `steps`
// steps each: stream s from state[s], its values at noise[offset[s]] on. state[] becomes each
// stream's last state.
void CamNoiseStreamsAvx2(u32 state[8], const size_t offset[8], size_t steps, u8* noise);

// Encodes a row as CAMHostEncodePicture does a three-channel picture, each channel c of pixel x
// taken as c + noise[x] - 2 clamped to 0..255, as far as whole blocks of sixteen pairs reach:
// returns the pixels done (a multiple of 32), whose pairs are the frame row's first.
int CamEncodeNoisyRowAvx2(const u8* rgb, const u8* noise, int width, u8* out);

// A three-channel picture with noise (0 to 4 a pixel, added as above) encoded as
// CAMHostEncodePicture does it, through the AVX2 rows.
void CamEncodeNoisyPicture(const u8* rgb, const u8* noise, int width, int height, u8* frame);

// A segment from (au, av), (dx, dy) long, len2 = dx dx + dy dy. The figure's row kernels: a byte
// of `in` for each eight columns lo..hi (bit x - lo of the row), as Canvas tests each pixel centre
// px = x + 0.5 on the row py. Arrays hold (hi - lo) / 8 + 1 bytes.
struct CamSegment {
    float au, av, dx, dy, len2;
};

// Within r (r2 = r r) of the segment: t = ((px - au) dx + (py - av) dy) / len2 (0 when len2 is not
// above 0) clamped to 0..1, the point at t no further than r. When striped, `odd` has the bits of
// int(t len / period) & 1.
void CamCapsuleRowAvx2(const CamSegment& s, float py, float r2, float len, float period, bool striped, int lo, int hi,
                       u8* in, u8* odd);
// A slab: on the same side of all four edges (cross products dx (py - av) - dy (px - au) at least
// 0, or all below), or within r of an edge i at a column reachLo[i]..reachHi[i].
void CamSlabRowAvx2(const CamSegment (&edges)[4], float py, float r2, const int (&reachLo)[4], const int (&reachHi)[4],
                    int lo, int hi, u8* in);
// An ellipse: ((px - cu) / rx)^2 + ey^2 not above 1.
void CamEllipseRowAvx2(float cu, float rx, float ey, int lo, int hi, u8* in);
