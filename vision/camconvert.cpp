#include "vision/camconvert.h"

namespace {

inline unsigned char Clamp(int v) { return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// One pixel of luma Y with the pair's chroma terms, as R, G, B, A.
inline void Pixel(int iY, int iRV, int iGUV, int iBU, unsigned char* puc) {
    const int c = 288 * (iY - 16) + 128;
    puc[0] = Clamp((c + iRV) >> 8);
    puc[1] = Clamp((c - iGUV) >> 8);
    puc[2] = Clamp((c + iBU) >> 8);
    puc[3] = 255;
}

}  // namespace

bool bCamFrameComplete(const CAMFrame* poFrame, int iWidth, int iHeight) {
    if (!poFrame || !poFrame->data || iWidth < 2 || iWidth % 2 != 0 || iHeight < 1) return false;
    const unsigned long long ullBytes = static_cast<unsigned long long>(iWidth) * static_cast<unsigned long long>(iHeight) * 2;
    return poFrame->size == ullBytes && poFrame->filled == poFrame->size;
}

void Convert_YUV422_RGBA8_Flip_Slow(const unsigned char* pucSrc, int iWidth, int iHeight, unsigned char* pucDst) {
    for (int y = 0; y < iHeight; ++y) {
        const unsigned char* s = pucSrc + static_cast<long>(y) * iWidth * 2;
        unsigned char* row = pucDst + static_cast<long>(y) * iWidth * 4;
        // Pair k lands at columns width - 1 - 2k and width - 2 - 2k.
        for (int k = 0; k < iWidth / 2; ++k, s += 4) {
            const int u = s[1] - 128, v = s[3] - 128;
            const int iRV = 384 * v, iGUV = 96 * u + 192 * v, iBU = 512 * u;
            unsigned char* d = row + (iWidth - 2 - 2 * k) * 4;
            Pixel(s[0], iRV, iGUV, iBU, d + 4);
            Pixel(s[2], iRV, iGUV, iBU, d);
        }
    }
}
