// The AVX2 part of the camera frames' conversion (vision/camconvert_avx2.cpp).
#pragma once

// Whether the AVX2 kernel was built (x86-64 with GCC or clang).
bool bCamConvertAvx2Built();
// Converts the row's first pairs, eight at a time, from pucSrc into the pixels ending at pucEnd
// (the row fills from its end); the count of pairs done, a multiple of eight at most iPairs.
int iCamConvertRowAvx2(const unsigned char* pucSrc, int iPairs, unsigned char* pucEnd);
