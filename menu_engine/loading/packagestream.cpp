/*
 * Serves each bounded read from one of two sources: the image taken from the archive, decoded in
 * place, or the serializer when no image can be had. A number goes through Need, which tries once
 * to take the image and then checks the size, and through Value, which picks the source; strings,
 * text and skips make the same choice themselves. Reads that judge a value after consuming it move
 * the fault offset back to the field's start. Once the image is taken the archive stands at its
 * end, so nothing else may read the body from it.
 */
#include "menu_engine/loading/packagestream.h"

#include <cmath>
#include <cstring>

namespace sorvo {

void PackageStream::TakeImage() {
    if (m_bImageTried) return;
    ReadArchive* poArchive = m_poSerializer ? m_poSerializer->GetArchive() : nullptr;
    if (!poArchive) return;
    // Set only once an archive is there, so a stream without one tries again at its next read,
    // while an archive that cannot give its image is asked just once.
    m_bImageTried = true;
    if (!m_poSerializer->GetByteOrder(m_bLittle)) return;
    const unsigned int uiLeft = poArchive->GetBytesLeft();
    const unsigned char* pucRest = uiLeft > 0 && uiLeft != ~0u ? poArchive->Take(uiLeft) : nullptr;
    if (!pucRest) return;
    m_bImage = true;
    m_pucNext = pucRest;
    m_pucEnd = pucRest + uiLeft;
}

inline unsigned int PackageStream::Decode(unsigned int uiBytes) {
    const unsigned char* p = m_pucNext;
    m_pucNext += uiBytes;
    switch (uiBytes) {
        case 1: return p[0];
        case 2: return m_bLittle ? p[0] | p[1] << 8u : p[0] << 8u | p[1];
        default:
            return m_bLittle ? p[0] | p[1] << 8u | p[2] << 16u | static_cast<unsigned int>(p[3]) << 24u
                             : static_cast<unsigned int>(p[0]) << 24u | p[1] << 16u | p[2] << 8u | p[3];
    }
}

inline unsigned int PackageStream::Value(unsigned int uiBytes) {
    if (m_bImage) return Decode(uiBytes);
    switch (uiBytes) {
        case 1: {
            unsigned char ucValue = 0;
            *m_poSerializer >> ucValue;
            return ucValue;
        }
        case 2: {
            unsigned short usValue = 0;
            *m_poSerializer >> usValue;
            return usValue;
        }
        default: {
            unsigned int uiValue = 0;
            *m_poSerializer >> uiValue;
            return uiValue;
        }
    }
}

unsigned int PackageStream::GetBytesLeft() {
    if (m_bImage) return ImageLeft();
    ReadArchive* poArchive = m_poSerializer ? m_poSerializer->GetArchive() : nullptr;
    if (!poArchive) return 0;
    const unsigned int uiLeft = poArchive->GetBytesLeft();
    // The cap at the file size keeps the subtraction in GetOffset from wrapping when an archive
    // reports more than the file holds: 40 left of 100 gives offset 60.
    return uiLeft < m_uiFileSize ? uiLeft : m_uiFileSize;
}

unsigned int PackageStream::GetOffset() { return m_uiFileSize - (m_bImage ? ImageLeft() : GetBytesLeft()); }

bool PackageStream::Fail(const char* szReason) {
    if (!m_szReason) {
        m_szReason = szReason;
        m_uiFaultOffset = GetOffset();
    }
    return false;
}

bool PackageStream::Need(unsigned int uiSize) {
    if (Failed()) return false;
    if (!m_bImageTried) TakeImage();
    if (uiSize <= (m_bImage ? ImageLeft() : GetBytesLeft())) return true;
    return Fail("cut short");
}

unsigned char PackageStream::U8() { return Need(1) ? static_cast<unsigned char>(Value(1)) : 0; }

signed char PackageStream::I8() { return static_cast<signed char>(U8()); }

unsigned short PackageStream::U16() { return Need(2) ? static_cast<unsigned short>(Value(2)) : 0; }

short PackageStream::I16() { return static_cast<short>(U16()); }

unsigned int PackageStream::U32() { return Need(4) ? Value(4) : 0; }

int PackageStream::I32() { return static_cast<int>(U32()); }

float PackageStream::F32() {
    const unsigned int uiStart = GetOffset();
    if (!Need(4)) return 0.0f;
    const unsigned int uiBits = Value(4);
    float fValue;
    std::memcpy(&fValue, &uiBits, sizeof fValue);
    if (std::isfinite(fValue)) return fValue;
    Fail("float not finite");
    // Need has passed, so this is the first fault; Fail noted the offset after the four bytes, and
    // it is set back to where the float starts.
    m_uiFaultOffset = uiStart;
    return 0.0f;
}

int PackageStream::Enum(int iLow, int iHigh, const char* szWhat) {
    const unsigned int uiStart = GetOffset();
    const int iValue = I32();
    if (Failed() || (iValue >= iLow && iValue <= iHigh)) return Failed() ? iLow : iValue;
    Fail(szWhat);
    m_uiFaultOffset = uiStart;
    return iLow;
}

unsigned int PackageStream::Count(unsigned int uiMinRecordSize, const char* szWhat, unsigned int uiMax) {
    const unsigned int uiStart = GetOffset();
    const unsigned int uiCount = U32();
    if (Failed()) return 0;
    // Multiplied in 64 bits so that a huge count cannot wrap to a small need: 0x20000000 records
    // of 8 bytes come to 0x100000000, which would be 0 in 32 bits.
    const unsigned long long ullNeeded = static_cast<unsigned long long>(uiCount) * uiMinRecordSize;
    if (uiCount <= uiMax && ullNeeded <= GetBytesLeft()) return uiCount;
    Fail(szWhat);
    m_uiFaultOffset = uiStart;
    return 0;
}

unsigned int PackageStream::SignedCount(unsigned int uiMinRecordSize, const char* szWhat, unsigned int uiMax) {
    // A negative i32 read as unsigned is at least 0x80000000, so the cap of 0x7FFFFFFF turns it
    // into a fault: -1 reads as 0xFFFFFFFF.
    return Count(uiMinRecordSize, szWhat, uiMax < 0x7FFFFFFFu ? uiMax : 0x7FFFFFFFu);
}

BasicString<char> PackageStream::String() {
    return Chars(Count(1, "string longer than the file"));
}

BasicString<char> PackageStream::Chars(unsigned int uiLength) {
    BasicString<char> oText;
    if (uiLength == 0 || !Need(uiLength)) return oText;
    if (m_bImage) {
        oText.assign(reinterpret_cast<const char*>(m_pucNext), uiLength);
        m_pucNext += uiLength;
        return oText;
    }
    oText.resize(uiLength);
    m_poSerializer->ReadBuffer(&oText[0], uiLength);
    return oText;
}

BasicString<unsigned short> PackageStream::Text() {
    BasicString<unsigned short> oText;
    const unsigned int uiUnits = Count(2, "text longer than the file");
    if (uiUnits == 0) return oText;
    if (m_bImage) {
        // Up to the first unit 0, the units after it read past.
        unsigned int uiLength = 0;
        while (uiLength < uiUnits && (m_pucNext[2 * uiLength] | m_pucNext[2 * uiLength + 1]) != 0) ++uiLength;
        oText.resize(uiLength);
        // Each Decode moves the position by one unit, so only the rest is skipped below: 5 units
        // with a 0 at index 3 decode 3 and skip 4 bytes.
        for (unsigned int i = 0; i < uiLength; ++i) oText[i] = static_cast<unsigned short>(Decode(2));
        m_pucNext += 2 * (uiUnits - uiLength);
        return oText;
    }
    oText.resize(uiUnits);
    m_poSerializer->ReadBuffer(&oText[0], uiUnits);
    const std::size_t end = oText.find(static_cast<unsigned short>(0));
    if (end != BasicString<unsigned short>::npos) oText.resize(end);
    return oText;
}

void PackageStream::Skip(unsigned int uiSize) {
    if (!Need(uiSize)) return;
    if (m_bImage) {
        m_pucNext += uiSize;
        return;
    }
    // Without an image the bytes can only be passed by reading them, in pieces of at most 256: 600
    // bytes take 256, 256 and 88.
    char acBuffer[256];
    while (uiSize > 0) {
        const unsigned int uiChunk = uiSize < sizeof acBuffer ? uiSize : static_cast<unsigned int>(sizeof acBuffer);
        m_poSerializer->ReadBuffer(acBuffer, uiChunk);
        uiSize -= uiChunk;
    }
}

}  // namespace sorvo
