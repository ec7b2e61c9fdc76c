#include "vision/camconvert.h"

namespace {

// Every term of c + 384 v, c - 96 u - 192 v and c + 512 u is a multiple of 32, so each channel
// is the clamped k >> 3 of k = 9 Y - 140 + 12 v, 9 Y - 140 - 3 u - 6 v or 9 Y - 140 + 16 u: a
// table of k gives it.
class ChannelTable {
public:
    static constexpr int kLow = -140 - 16 * 128, kHigh = 9 * 255 - 140 + 16 * 127;

    ChannelTable() {
        for (int k = kLow; k <= kHigh; ++k) {
            const int v = k >> 3;
            m_auc[k - kLow] = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
    }

    // The channel's value at k (kLow..kHigh).
    const unsigned char* pucAt() const { return m_auc - kLow; }

private:
    unsigned char m_auc[kHigh - kLow + 1];
};

}  // namespace

bool bCamFrameComplete(const CAMFrame* poFrame, int iWidth, int iHeight) {
    if (!poFrame || !poFrame->data || iWidth < 2 || iWidth % 2 != 0 || iHeight < 1) return false;
    const unsigned long long ullBytes = static_cast<unsigned long long>(iWidth) * static_cast<unsigned long long>(iHeight) * 2;
    return poFrame->size == ullBytes && poFrame->filled == poFrame->size;
}

void Convert_YUV422_RGBA8_Flip_Slow(const unsigned char* pucSrc, int iWidth, int iHeight, unsigned char* pucDst) {
    static const ChannelTable s_oTable;
    const unsigned char* c = s_oTable.pucAt();
    for (int y = 0; y < iHeight; ++y) {
        const unsigned char* s = pucSrc + static_cast<long>(y) * iWidth * 2;
        // Pair k lands at columns width - 1 - 2k and width - 2 - 2k: the row fills from its end.
        unsigned char* d = pucDst + static_cast<long>(y + 1) * iWidth * 4;
        for (int k = 0; k < iWidth / 2; ++k, s += 4) {
            const int u = s[1] - 128, v = s[3] - 128;
            const int iR = 12 * v - 140, iG = -3 * u - 6 * v - 140, iB = 16 * u - 140;
            const int iY0 = 9 * s[0], iY1 = 9 * s[2];
            d -= 8;
            d[0] = c[iY1 + iR], d[1] = c[iY1 + iG], d[2] = c[iY1 + iB], d[3] = 255;
            d[4] = c[iY0 + iR], d[5] = c[iY0 + iG], d[6] = c[iY0 + iB], d[7] = 255;
        }
    }
}
