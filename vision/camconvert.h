// Camera frames into pictures: packed YUV 4:2:2 (Y0 U Y1 V for each pair of pixels) into RGBA,
// mirrored left to right.
//
// For a pixel of luma Y and its pair's U and V, with u = U - 128, v = V - 128 and
// c = 288 (Y - 16) + 128 in integers:
//   R = (c + 384 v) >> 8,  G = (c - 96 u - 192 v) >> 8,  B = (c + 512 u) >> 8
// (arithmetic shifts), each clamped to 0..255; A = 255. Source column x of a row lands in column
// width - 1 - x of the same row; rows are not flipped.
#pragma once

#include "sdk/cam/cam.h"

// Whether a frame holds a whole width x height picture: a buffer of exactly width x height x 2
// bytes, all of it filled, and an even width of at least 2 and a height of at least 1.
bool bCamFrameComplete(const CAMFrame* poFrame, int iWidth, int iHeight);

// Converts width x height pixels (width even) from pucSrc (width x height x 2 bytes) into pucDst
// (width x height x 4 bytes).
void Convert_YUV422_RGBA8_Flip_Slow(const unsigned char* pucSrc, int iWidth, int iHeight, unsigned char* pucDst);
