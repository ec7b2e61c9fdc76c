#include "menu_engine/loading/packagestream.h"

#include <cmath>

namespace sorvo {

unsigned int PackageStream::GetBytesLeft() {
    ReadArchive* poArchive = m_poSerializer ? m_poSerializer->GetArchive() : nullptr;
    if (!poArchive) return 0;
    const unsigned int uiLeft = poArchive->GetBytesLeft();
    return uiLeft < m_uiFileSize ? uiLeft : m_uiFileSize;
}

unsigned int PackageStream::GetOffset() { return m_uiFileSize - GetBytesLeft(); }

bool PackageStream::Fail(const char* szReason) {
    if (!m_szReason) {
        m_szReason = szReason;
        m_uiFaultOffset = GetOffset();
    }
    return false;
}

bool PackageStream::Need(unsigned int uiSize) {
    if (Failed()) return false;
    if (uiSize <= GetBytesLeft()) return true;
    return Fail("cut short");
}

unsigned char PackageStream::U8() {
    unsigned char ucValue = 0;
    if (Need(1)) *m_poSerializer >> ucValue;
    return ucValue;
}

signed char PackageStream::I8() { return static_cast<signed char>(U8()); }

unsigned short PackageStream::U16() {
    unsigned short usValue = 0;
    if (Need(2)) *m_poSerializer >> usValue;
    return usValue;
}

short PackageStream::I16() { return static_cast<short>(U16()); }

unsigned int PackageStream::U32() {
    unsigned int uiValue = 0;
    if (Need(4)) *m_poSerializer >> uiValue;
    return uiValue;
}

int PackageStream::I32() { return static_cast<int>(U32()); }

float PackageStream::F32() {
    const unsigned int uiStart = GetOffset();
    float fValue = 0.0f;
    if (!Need(4)) return 0.0f;
    *m_poSerializer >> fValue;
    if (std::isfinite(fValue)) return fValue;
    Fail("float not finite");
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
    const unsigned long long ullNeeded = static_cast<unsigned long long>(uiCount) * uiMinRecordSize;
    if (uiCount <= uiMax && ullNeeded <= GetBytesLeft()) return uiCount;
    Fail(szWhat);
    m_uiFaultOffset = uiStart;
    return 0;
}

unsigned int PackageStream::SignedCount(unsigned int uiMinRecordSize, const char* szWhat, unsigned int uiMax) {
    return Count(uiMinRecordSize, szWhat, uiMax < 0x7FFFFFFFu ? uiMax : 0x7FFFFFFFu);
}

BasicString<char> PackageStream::String() {
    return Chars(Count(1, "string longer than the file"));
}

BasicString<char> PackageStream::Chars(unsigned int uiLength) {
    BasicString<char> oText;
    if (uiLength == 0 || !Need(uiLength)) return oText;
    oText.resize(uiLength);
    m_poSerializer->ReadBuffer(&oText[0], uiLength);
    return oText;
}

BasicString<unsigned short> PackageStream::Text() {
    BasicString<unsigned short> oText;
    const unsigned int uiUnits = Count(2, "text longer than the file");
    if (uiUnits == 0) return oText;
    oText.resize(uiUnits);
    m_poSerializer->ReadBuffer(&oText[0], uiUnits);
    const std::size_t end = oText.find(static_cast<unsigned short>(0));
    if (end != BasicString<unsigned short>::npos) oText.resize(end);
    return oText;
}

void PackageStream::Skip(unsigned int uiSize) {
    if (!Need(uiSize)) return;
    char acBuffer[256];
    while (uiSize > 0) {
        const unsigned int uiChunk = uiSize < sizeof acBuffer ? uiSize : static_cast<unsigned int>(sizeof acBuffer);
        m_poSerializer->ReadBuffer(acBuffer, uiChunk);
        uiSize -= uiChunk;
    }
}

}  // namespace sorvo
