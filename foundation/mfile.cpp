/*
 * Reads fields from a memory image through a position that Seek and the read calls move. A typed
 * read goes through Take for the bounds check, Convert for the byte order and Advance for the
 * position and the mark, in that order. The flags carry the conversion state from one opening to
 * the next, and Close is where a conversion made during an opening becomes permanent.
 */
#include "foundation/mfile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr bool kHostBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// A field that does not fit: its bytes that are there, least significant first.
unsigned int PartialLittleEndian(const unsigned char* p, int iAvail) {
    unsigned int v = 0;
    // Three bytes 01 02 03 of a 4-byte field give 0x00030201; with no bytes the result is 0.
    for (int i = 0; i < iAvail; ++i) v |= static_cast<unsigned int>(p[i]) << (8 * i);
    return v;
}

}  // namespace

int CMFile::iOpen(void* pvData, int iSize) {
    // Closing first lets FLAG_CONVERTED_NOW turn into FLAG_CONVERTED before the flags are rebuilt
    // below, where only FLAG_CONVERTED is kept. Since the mark stays too, a different image needs
    // Invalidate first, or its fields would be taken as converted.
    Close();
    m_pucData = static_cast<unsigned char*>(pvData);
    m_iSize = pvData && iSize > 0 ? iSize : 0;
    m_iPos = 0;
    m_uiFlags = (m_uiFlags & FLAG_CONVERTED) | FLAG_OPEN;
    return 1;
}

void CMFile::Reopen() {
    Close();
    m_iPos = 0;
    m_uiFlags = (m_uiFlags & FLAG_CONVERTED) | FLAG_OPEN;
}

void CMFile::Close() {
    if (!bIsOpen()) return;
    if (m_uiFlags & FLAG_CONVERTED_NOW) m_uiFlags = (m_uiFlags & ~FLAG_CONVERTED_NOW) | FLAG_CONVERTED;
    m_uiFlags &= ~FLAG_OPEN;
}

void CMFile::Invalidate() {
    m_pucData = nullptr;
    m_iSize = m_iPos = m_iMark = 0;
    m_uiFlags = 0;
}

void CMFile::Seek(int iOrigin, int iOffset) {
    if (!bIsOpen()) return;
    // Wider than int, so that position plus offset cannot overflow before the clamp.
    long long llPos;
    switch (iOrigin) {
        case 0: llPos = iOffset; break;
        case 1: llPos = static_cast<long long>(m_iPos) + iOffset; break;
        case 2: llPos = static_cast<long long>(m_iSize) - iOffset; break;
        default: return;
    }
    m_iPos = static_cast<int>(std::clamp<long long>(llPos, 0, m_iSize));
    m_iMark = std::max(m_iMark, m_iPos);
}

void CMFile::Advance(int iBytes) {
    m_iPos += iBytes;
    m_iMark = std::max(m_iMark, m_iPos);
}

// Does not move the position: on failure it sets the flag and reports the bytes left, and the
// caller advances by that number. A negative size fails as well.
unsigned char* CMFile::Take(int iBytes, int* piAvail) {
    const int iAvail = m_iSize - m_iPos;
    unsigned char* p = m_pucData + m_iPos;
    if (iBytes >= 0 && iBytes <= iAvail) {
        if (piAvail) *piAvail = iBytes;
        return p;
    }
    if (piAvail) *piAvail = iAvail;
    m_uiFlags |= FLAG_FAILED;
    return nullptr;
}

void CMFile::Convert(unsigned char* p, int iWidth, int iCount, int iStart) {
    // A field at 4 is converted when first read, and the mark moves to 8. Reading it again after a
    // seek back finds 4 below 8 and leaves it alone.
    if ((m_uiFlags & FLAG_CONVERTED) || iStart < m_iMark) return;
    if (kHostBigEndian)
        for (int i = 0; i < iCount; ++i) std::reverse(p + i * iWidth, p + (i + 1) * iWidth);
    m_uiFlags |= FLAG_CONVERTED_NOW;
}

unsigned char CMFile::cRead() {
    if (!bIsOpen()) return 0;
    int iAvail = 0;
    unsigned char* p = Take(1, &iAvail);
    if (!p) return 0;
    Advance(1);
    return *p;
}

template <typename T>
T CMFile::ReadField() {
    T v{};
    if (!bIsOpen()) return v;
    int iAvail = 0;
    const int iStart = m_iPos;
    unsigned char* p = Take(static_cast<int>(sizeof(T)), &iAvail);
    if (!p) {
        // The partial value is built in a local, so the image bytes stay as they are.
        const unsigned int u = PartialLittleEndian(m_pucData + iStart, iAvail);
        if (sizeof(T) == 2) {
            const unsigned short us = static_cast<unsigned short>(u);
            std::memcpy(&v, &us, sizeof(T));
        } else {
            std::memcpy(&v, &u, sizeof(T));
        }
        Advance(iAvail);
        return v;
    }
    // Must come before Advance, which would raise the mark past iStart and make Convert skip the
    // field.
    Convert(p, static_cast<int>(sizeof(T)), 1, iStart);
    std::memcpy(&v, p, sizeof(T));
    Advance(static_cast<int>(sizeof(T)));
    return v;
}

short CMFile::sRead() { return ReadField<short>(); }
int CMFile::iRead() { return ReadField<int>(); }
float CMFile::fRead() { return ReadField<float>(); }

int* CMFile::piRead(int iCount, int* piOut) {
    if (!bIsOpen()) return nullptr;
    const int iStart = m_iPos;
    int iAvail = 0;
    // The product is checked in 64 bits before it is narrowed. A count of 0x40000000 would wrap to
    // 0 in 32 bits; here it is passed on as -1, which makes Take fail.
    const long long llBytes = static_cast<long long>(iCount) * 4;
    unsigned char* p = llBytes >= 0 && llBytes <= m_iSize ? Take(static_cast<int>(llBytes), &iAvail)
                                                          : Take(-1, &iAvail);
    if (!p) {
        if (piOut && iCount > 0) {
            // With 10 bytes left and 4 fields asked for, two whole fields are converted and
            // copied, the last 2 bytes form the third, and the fourth stays 0.
            const int iWhole = iAvail / 4;
            Convert(m_pucData + iStart, 4, iWhole, iStart);
            std::memset(piOut, 0, static_cast<size_t>(iCount) * 4);
            std::memcpy(piOut, m_pucData + iStart, static_cast<size_t>(iWhole) * 4);
            unsigned int u = PartialLittleEndian(m_pucData + iStart + iWhole * 4, iAvail - iWhole * 4);
            if (iWhole < iCount) std::memcpy(piOut + iWhole, &u, 4);
        }
        Advance(iAvail);
        return nullptr;
    }
    Convert(p, 4, iCount, iStart);
    if (piOut) std::memcpy(piOut, p, static_cast<size_t>(llBytes));
    Advance(static_cast<int>(llBytes));
    return reinterpret_cast<int*>(p);
}

// Copies raw bytes without converting them, yet still moves the mark, so typed reads of the same
// bytes later leave them unconverted.
void* CMFile::pRead(int iCount, void* pvOut) {
    if (!bIsOpen()) return nullptr;
    int iAvail = 0;
    const int iStart = m_iPos;
    unsigned char* p = Take(iCount, &iAvail);
    if (!p) {
        if (pvOut && iCount > 0) {
            std::memset(pvOut, 0, static_cast<size_t>(iCount));
            std::memcpy(pvOut, m_pucData + iStart, static_cast<size_t>(iAvail));
        }
        Advance(iAvail);
        return nullptr;
    }
    if (pvOut) std::memcpy(pvOut, p, static_cast<size_t>(iCount));
    Advance(iCount);
    return p;
}

char* CMFile::pcRead(int iCount, char* pcOut) { return static_cast<char*>(pRead(iCount, pcOut)); }
