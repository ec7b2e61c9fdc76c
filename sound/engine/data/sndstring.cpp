/*
 * Provides bounded copies, a case-folding compare and a decimal parser for plain C strings, then a
 * string class that owns one heap buffer. Assignment from text goes through CopyString, which like
 * Append sizes the buffer with bReserve before writing; FormatV builds a new buffer and swaps it
 * in. A null m_pcBuffer with capacity 0 is the empty state. A held buffer must stay
 * null-terminated, because the length is not stored but measured with strlen.
 */
#include "sound/engine/data/sndstring.h"

#include <cstdio>
#include <cstring>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"

namespace {

constexpr uint32_t kCodeWarning = 8;
constexpr uint32_t kCodeNoMemory = 10;
const char kCutText[] = "Could not copy entirely source into destination string.";

// The byte is read as signed, so 0xE9 counts as -23 and sorts before the ASCII letters.
int FoldedByte(const char* p) {
    const signed char c = static_cast<signed char>(*p);
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

uint32_t Length(const char* s) { return static_cast<uint32_t>(std::strlen(s)); }

}  // namespace

int32_t SND_fn_lStriCmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ca = FoldedByte(a), cb = FoldedByte(b);
        // A shorter a stops here too, since its terminator differs from b's byte: "ab" against
        // "ABC" gives 0 - 99 = -99.
        if (ca != cb || cb == 0) return ca - cb;
    }
}

void SND_fn_vStrncpy(char* dst, const char* src, uint32_t ulSize) {
    if (ulSize == 0 || !dst || !src) return;
    // The terminator counts: with ulSize 4, "abc" fits whole, while "abcd" needs 5 and is cut to
    // "abc".
    if (Length(src) + 1 > ulSize) {
        SND_fn_vDisplayError(kCodeWarning, kCutText);
        std::strncpy(dst, src, ulSize);
        dst[ulSize - 1] = '\0';
    } else {
        std::strcpy(dst, src);
    }
}

void SND_fn_vStrncat(char* dst, const char* src, uint32_t ulSize) {
    if (!dst || !src) return;
    const uint32_t ulHeld = Length(dst);
    if (ulSize <= ulHeld + 1) return;
    if (ulHeld + Length(src) + 1 > ulSize) SND_fn_vDisplayError(kCodeWarning, kCutText);
    // strncat adds its own terminator beyond the count, hence the - 1: with ulSize 8 and "hello"
    // held, two more characters fit.
    std::strncat(dst, src, ulSize - ulHeld - 1);
}

int32_t SND_fn_lStringToLong(const char* szText) {
    if (!szText) return 0;
    const bool bNegative = *szText == '-';
    if (bNegative) ++szText;
    uint32_t ulValue = 0;
    for (; *szText >= '0' && *szText <= '9'; ++szText) ulValue = ulValue * 10u + static_cast<uint32_t>(*szText - '0');
    // Negating while unsigned keeps overflow defined: "-12" becomes 0xFFFFFFF4, read back as -12.
    return static_cast<int32_t>(bNegative ? 0u - ulValue : ulValue);
}

// ---- sndCString ---------------------------------------------------------------------------------

sndCString::sndCString(const char* szText) { *this = szText; }

// The member initialisers have already set an empty state, which the assignment relies on when it
// looks at the old buffer.
sndCString::sndCString(const sndCString& oOther) { *this = oOther; }

sndCString& sndCString::operator=(const char* szText) {
    if (!szText)
        FreeString();
    else
        CopyString(szText, Length(szText));
    return *this;
}

sndCString& sndCString::operator=(const sndCString& oOther) {
    if (this != &oOther) *this = oOther.m_pcBuffer;
    return *this;
}

void sndCString::FreeString() {
    ZorvExt::Memory::Free(m_pcBuffer);
    m_pcBuffer = nullptr;
    m_ulCapacity = 0;
}

bool sndCString::bReserve(uint32_t ulSize) {
    if (m_pcBuffer && m_ulCapacity >= ulSize) return true;
    void* pv = ZorvExt::Memory::Realloc(m_pcBuffer, ulSize);
    if (!pv) return false;
    // A fresh buffer holds no text yet; the terminator makes it read as empty until the caller
    // fills it.
    if (!m_pcBuffer) static_cast<char*>(pv)[0] = '\0';
    m_pcBuffer = static_cast<char*>(pv);
    m_ulCapacity = ulSize;
    return true;
}

void sndCString::CopyString(const char* s, uint32_t n) {
    if (n == 0) {
        FreeString();
        return;
    }
    if (!s || n > Length(s)) return;
    // s may lie in this string's own buffer, which then needs no growing.
    if (!bReserve(n + 1)) {
        FreeString();
        return;
    }
    // memmove, as the source may overlap the destination when a string is assigned a tail of
    // itself.
    std::memmove(m_pcBuffer, s, n);
    m_pcBuffer[n] = '\0';
}

void sndCString::Append(const char* s, uint32_t n) {
    if (!s || n > Length(s) || n == 0) return;
    const uint32_t ulHeld = GetLength();
    // s may lie in this string's own buffer: it is measured from the buffer's start.
    const bool bOwn = m_pcBuffer && s >= m_pcBuffer && s < m_pcBuffer + m_ulCapacity;
    // bReserve may move the buffer and leave s dangling, so an own source is kept as an offset and
    // found again afterwards.
    const uint32_t ulOffset = bOwn ? static_cast<uint32_t>(s - m_pcBuffer) : 0;
    if (!bReserve(ulHeld + n + 1)) {
        SND_fn_vDisplayError(kCodeNoMemory, "sndCString::Append");
        return;
    }
    std::memmove(m_pcBuffer + ulHeld, bOwn ? m_pcBuffer + ulOffset : s, n);
    m_pcBuffer[ulHeld + n] = '\0';
}

sndCString& sndCString::operator+=(char c) {
    // Append measures its source with strlen, so the character needs a terminator behind it.
    const char ac[2] = {c, '\0'};
    if (c) Append(ac, 1);
    return *this;
}

bool sndCString::operator<(const sndCString& oOther) const {
    return std::strcmp(*this, static_cast<const char*>(oOther)) < 0;
}

uint32_t sndCString::GetLength() const { return m_pcBuffer ? Length(m_pcBuffer) : 0; }

SndResult sndCString::Format(const char* szFormat, ...) {
    va_list ap;
    va_start(ap, szFormat);
    const SndResult lResult = FormatV(szFormat, ap);
    va_end(ap);
    return lResult;
}

SndResult sndCString::FormatV(const char* szFormat, va_list ap) {
    if (!szFormat) return SND_C_E_INVALIDARG;
    // A new buffer, so that the arguments may read the old text.
    char* pcText = static_cast<char*>(ZorvExt::Memory::Alloc(FORMAT_SIZE));
    if (!pcText) {
        SND_fn_vDisplayError(kCodeNoMemory, "sndCString::FormatV");
        return SND_C_E_OUTOFMEMORY;
    }
    if (std::vsnprintf(pcText, FORMAT_SIZE, szFormat, ap) < 0) pcText[0] = '\0';
    pcText[FORMAT_SIZE - 1] = '\0';
    // Freed only now that the formatting is done, since an argument may point into the old text.
    ZorvExt::Memory::Free(m_pcBuffer);
    m_pcBuffer = pcText;
    m_ulCapacity = FORMAT_SIZE;
    return SND_C_OK;
}
