/*
 * Implements a string whose copies share one counted record until one of them is changed. A method
 * that changes the text first makes sure the record has a single owner, replacing it when it is
 * shared. Records and small buffers come from free lists indexed by size; Release returns them
 * there and CompactFree empties the lists. The formatter builds its result in a separate string,
 * one conversion at a time, and assigns it at the end.
 */
#include "foundation/cstr.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/error.h"
#include "foundation/memblock.h"

// Fields in order: reference count, buffer, length, capacity (characters, not counting the
// terminator; always 4k - 1).
struct CStr::TRecord {
    unsigned int uiRefs;
    char* pcBuffer;
    unsigned short usLength;
    unsigned short usCapacity;
};

namespace {

const char* const kErrFile = "CStrMgr";
const char* const kSpecChars = "-+0 #*.123456789hlL";

// The empty string, shared by every empty CStr and never released.
char s_acEmpty[4] = "";
// The count stays at 2, so every test for a sole owner fails on this record and writers take a new
// one. Copying and Release skip it by address.
CStr::TRecord s_oEmpty = {2, s_acEmpty, 0, 0};

// Memory of the current block when one is selected, otherwise of the process.
void* RawAlloc(unsigned int uiSize) {
    if (MemBlockGet() != -1) return pAllocation(static_cast<int>(uiSize), kErrFile, 80);
    return ::operator new(uiSize);
}

void RawFree(void* p) {
    // The owner is found from the pointer, since the selected block may have changed since the
    // allocation.
    if (MemGetPointerBlock(p) >= 0)
        vFreeing(p);
    else
        ::operator delete(p);
}

bool Inside(const char* p, const char* pcStart, size_t size) {
    // Compared as integers, because the language gives no dependable order to pointers into
    // unrelated buffers.
    const uintptr_t a = reinterpret_cast<uintptr_t>(p), s = reinterpret_cast<uintptr_t>(pcStart);
    return a >= s && a < s + size;
}

}  // namespace

static_assert(sizeof(CStr::TRecord) % 4 == 0 && sizeof(CStr::TRecord) < 320, "records use a free list");

void* CStr::m_Cache[CStr::kCacheEntries];

// ---- Blocks and records ----------------------------------------------------------------------

void* CStr::pGetBlock(unsigned int uiSize) {
    if (uiSize >= kCachedBelow) return RawAlloc(uiSize);
    // Sizes are multiples of 4, so a 12-byte request uses entry 3 and the largest recycled size,
    // 316, uses the last entry, 79.
    void*& head = m_Cache[uiSize / 4];
    if (head) {
        void* p = head;
        head = *static_cast<void**>(p);
        return p;
    }
    // A block on a free list holds the link to the next one.
    return RawAlloc(std::max<unsigned int>(uiSize, sizeof(void*)));
}

void CStr::ReleaseBlock(void* pBlock, unsigned int uiSize) {
    if (!pBlock) return;
    if (uiSize >= kCachedBelow) {
        RawFree(pBlock);
        return;
    }
    // uiSize must be the size asked for in pGetBlock, or the block joins a list whose users expect
    // another size. The link overwrites the first bytes of the block, so its content is gone.
    void*& head = m_Cache[uiSize / 4];
    *static_cast<void**>(pBlock) = head;
    head = pBlock;
}

void CStr::CompactFree() {
    for (void*& head : m_Cache) {
        while (head) {
            void* p = head;
            head = *static_cast<void**>(p);
            RawFree(p);
        }
    }
}

// Returns a record with one reference for the caller, the shared empty record when no room is
// asked for, or null on failure.
CStr::TRecord* CStr::NewFromString(const char* pcText, size_t length, size_t capacity) {
    const size_t c = std::max(length, capacity);
    if (c > kMaxLength) {
        error_expanded(kErrFile, __LINE__, "CStr fatal %d", 5);
        return nullptr;
    }
    if (c == 0) return &s_oEmpty;
    // Rounds up to 4k bytes with the terminator: 5 characters give 5 | 3 = 7, so 8 bytes; 8
    // characters give 11, so 12 bytes.
    const unsigned int uiBufferSize = static_cast<unsigned int>(c | 3) + 1;
    char* pcBuffer = static_cast<char*>(pGetBlock(uiBufferSize));
    TRecord* poRecord = static_cast<TRecord*>(pGetBlock(sizeof(TRecord)));
    if (!pcBuffer || !poRecord) {
        ReleaseBlock(pcBuffer, uiBufferSize);
        ReleaseBlock(poRecord, sizeof(TRecord));
        return nullptr;
    }
    poRecord->uiRefs = 1;
    poRecord->pcBuffer = pcBuffer;
    poRecord->usLength = static_cast<unsigned short>(length);
    poRecord->usCapacity = static_cast<unsigned short>(c | 3);
    if (length) std::memcpy(pcBuffer, pcText, length);
    pcBuffer[length] = '\0';
    return poRecord;
}

void CStr::Release(TRecord* poRecord) {
    if (!poRecord || poRecord == &s_oEmpty) return;
    if (--poRecord->uiRefs) return;
    // Capacity + 1 is the size first requested, which leads to the same free list.
    ReleaseBlock(poRecord->pcBuffer, poRecord->usCapacity + 1u);
    ReleaseBlock(poRecord, sizeof(TRecord));
}

// Room for a text of the given length in a record of this string alone: the record stays when
// it is not shared and holds the length, otherwise a new one takes the current text.
bool CStr::bMakeRoom(size_t length) {
    if (length > kMaxLength) {
        error_expanded(kErrFile, __LINE__, "CStr fatal %d", 5);
        return false;
    }
    TRecord* poOld = m_poRecord;
    if (poOld->uiRefs == 1 && poOld->usCapacity >= (length | 3)) return true;
    // The capacity never falls below the current length, because RemoveMiddle asks for the shorter
    // final length and still has to move the tail of the old text.
    TRecord* poNew = NewFromString(poOld->pcBuffer, poOld->usLength, std::max<size_t>(length, poOld->usLength));
    if (!poNew) return false;
    Release(poOld);
    m_poRecord = poNew;
    return true;
}

void CStr::AppendBytes(const char* pcText, size_t length) {
    if (!length) return;
    if (Inside(pcText, m_poRecord->pcBuffer, m_poRecord->usCapacity + 1u)) {
        // Part of this string's own text: the buffer may move.
        CStr oCopy;
        // The copy has its own buffer, so the nested call does not come back here; the length test
        // skips the append when the copy could not be made.
        oCopy.SetBytes(pcText, length);
        if (oCopy.GetLength() == length) AppendBytes(oCopy.GetString(), length);
        return;
    }
    const size_t old = m_poRecord->usLength;
    if (!bMakeRoom(old + length)) return;
    // The buffer is read from m_poRecord only now, since bMakeRoom may have replaced the record.
    std::memcpy(m_poRecord->pcBuffer + old, pcText, length);
    m_poRecord->usLength = static_cast<unsigned short>(old + length);
    m_poRecord->pcBuffer[old + length] = '\0';
}

void CStr::SetBytes(const char* pcText, size_t length) {
    if (!length) {
        Release(m_poRecord);
        m_poRecord = &s_oEmpty;
        return;
    }
    TRecord* poRecord = m_poRecord;
    if (poRecord->uiRefs == 1 && poRecord->usCapacity >= length) {
        // The source may lie inside this buffer, as when a string is assigned its own tail, so the
        // ranges can overlap.
        std::memmove(poRecord->pcBuffer, pcText, length);
        poRecord->pcBuffer[length] = '\0';
        poRecord->usLength = static_cast<unsigned short>(length);
        return;
    }
    // The new record is filled before the old one is released, because pcText may point into the
    // old buffer. On failure the old text stays.
    TRecord* poNew = NewFromString(pcText, length, 0);
    if (!poNew) return;
    Release(poRecord);
    m_poRecord = poNew;
}

// ---- Construction and assignment -------------------------------------------------------------

CStr::CStr(const char* szText, unsigned short usCapacity) : m_poRecord(&s_oEmpty) {
    const size_t length = szText ? std::strlen(szText) : 0;
    if (TRecord* poRecord = NewFromString(szText, length, usCapacity)) m_poRecord = poRecord;
}

CStr::CStr(const CStr& oOther) : m_poRecord(oOther.m_poRecord) {
    if (m_poRecord != &s_oEmpty) ++m_poRecord->uiRefs;
}

CStr::~CStr() { Release(m_poRecord); }

CStr& CStr::operator=(const CStr& oOther) {
    TRecord* poRecord = oOther.m_poRecord;
    // Counting the new reference first keeps the record alive when a string is assigned to itself.
    if (poRecord != &s_oEmpty) ++poRecord->uiRefs;
    Release(m_poRecord);
    m_poRecord = poRecord;
    return *this;
}

CStr& CStr::operator=(const char* szText) {
    SetBytes(szText, szText ? std::strlen(szText) : 0);
    return *this;
}

void CStr::Empty() {
    TRecord* poRecord = m_poRecord;
    if (poRecord->uiRefs == 1) {
        poRecord->pcBuffer[0] = '\0';
        poRecord->usLength = 0;
        return;
    }
    // A shared text is left to its other owners. The limit matters for the largest buffer: 65530 |
    // 3 is a capacity of 65531, above kMaxLength, which NewFromString would refuse.
    TRecord* poNew = NewFromString("", 0, std::min<size_t>(poRecord->usCapacity, kMaxLength));
    Release(poRecord);
    m_poRecord = poNew ? poNew : &s_oEmpty;
}

bool CStr::IsEmpty() const { return m_poRecord->usLength == 0; }
const char* CStr::GetString() const { return m_poRecord->pcBuffer; }
unsigned short CStr::GetLength() const { return m_poRecord->usLength; }

// ---- Appending and cutting -------------------------------------------------------------------

CStr& CStr::operator+=(const CStr& oOther) {
    AppendBytes(oOther.m_poRecord->pcBuffer, oOther.m_poRecord->usLength);
    return *this;
}

void CStr::AddString(const char* szText) {
    if (szText) AppendBytes(szText, std::strlen(szText));
}

CStr operator+(const char* szLeft, const CStr& oRight) {
    const size_t total = (szLeft ? std::strlen(szLeft) : 0) + oRight.GetLength();
    // The total is held at 0xFFFF instead of wrapping: 70,000 would become 4,464 in 16 bits, while
    // 65,535 exceeds kMaxLength and raises the error.
    CStr oResult(nullptr, static_cast<unsigned short>(std::min<size_t>(total, 0xFFFF)));
    oResult.AddString(szLeft);
    oResult += oRight;
    return oResult;
}

CStr operator+(const CStr& oLeft, const char* szRight) {
    const size_t total = oLeft.GetLength() + (szRight ? std::strlen(szRight) : 0);
    CStr oResult(nullptr, static_cast<unsigned short>(std::min<size_t>(total, 0xFFFF)));
    oResult += oLeft;
    oResult.AddString(szRight);
    return oResult;
}

void CStr::GetLeft(unsigned short usCount, CStr& oOut) const {
    // The result is built apart because oOut may be this string.
    CStr oResult;
    oResult.AppendBytes(GetString(), std::min(usCount, GetLength()));
    oOut = oResult;
}

void CStr::GetMiddle(unsigned short usStart, unsigned short usCount, CStr& oOut) const {
    CStr oResult;
    const unsigned int uiLength = GetLength();
    if (uiLength && usStart < uiLength)
        oResult.AppendBytes(GetString() + usStart, std::min<unsigned int>(usCount, uiLength - usStart));
    oOut = oResult;
}

void CStr::RemoveLeft(unsigned short usCount) { RemoveMiddle(0, usCount); }

void CStr::RemoveMiddle(unsigned short usStart, unsigned short usCount) {
    const size_t length = GetLength();
    if (usStart >= length || (usStart == 0 && usCount >= length)) {
        Empty();
        return;
    }
    // With 10 characters, start 2 and count 3, end is 5 and kept is 7: the 5 characters from
    // position 5 move to position 2. When the range reaches the end of the text, nothing is moved.
    const size_t end = static_cast<size_t>(usStart) + usCount;
    const size_t kept = end >= length ? usStart : length - usCount;
    if (kept == length || !bMakeRoom(kept)) return;
    char* pcBuffer = m_poRecord->pcBuffer;
    if (end < length) std::memmove(pcBuffer + usStart, pcBuffer + end, length - end);
    pcBuffer[kept] = '\0';
    m_poRecord->usLength = static_cast<unsigned short>(kept);
}

namespace {
// strchr also finds the terminator of the set, so a zero character is excluded first.
bool InSet(char c, const char* szSet) { return c && std::strchr(szSet ? szSet : " ", c); }
}  // namespace

void CStr::LTrim(const char* szSet) {
    const char* pcText = GetString();
    unsigned short n = 0;
    while (n < GetLength() && InSet(pcText[n], szSet)) ++n;
    if (n) RemoveLeft(n);
}

void CStr::Trim(const char* szSet) {
    const char* pcText = GetString();
    size_t kept = GetLength();
    while (kept && InSet(pcText[kept - 1], szSet)) --kept;
    if (kept == GetLength()) return;
    if (!kept) {
        Empty();
        return;
    }
    RemoveMiddle(static_cast<unsigned short>(kept), static_cast<unsigned short>(GetLength() - kept));
}

bool operator==(const CStr& a, const CStr& b) {
    return a.GetLength() == b.GetLength() && !std::memcmp(a.GetString(), b.GetString(), a.GetLength());
}

bool operator==(const CStr& a, const char* b) {
    const size_t length = b ? std::strlen(b) : 0;
    return a.GetLength() == length && !std::memcmp(a.GetString(), b ? b : "", length);
}

// ---- Formatting ------------------------------------------------------------------------------

void CStr::Format(const char* szFormat, ...) {
    // Built apart, then taken over: an argument may be this string's own text.
    CStr oOut;
    va_list args;
    va_start(args, szFormat);
    const char* p = szFormat ? szFormat : "";
    // FmtOneValue moves p past the conversion it reads. When it returns 0 the loop ends, and what
    // is left of the format is appended as it stands, with no further arguments read.
    for (const char* pcPercent; (pcPercent = std::strchr(p, '%'));) {
        oOut.AppendBytes(p, pcPercent - p);
        p = pcPercent + 1;
        if (!oOut.FmtOneValue(p, args)) break;
    }
    va_end(args);
    oOut.AppendBytes(p, std::strlen(p));
    *this = oOut;
}

// Appends the value formatted by the standard runtime, measured first so nothing is cut.
template <class V>
void CStr::AppendFormatted(const char* szSpec, V value) {
    const int n = std::snprintf(nullptr, 0, szSpec, value);
    if (n <= 0) return;
    const size_t old = GetLength();
    if (!bMakeRoom(old + n)) return;
    std::snprintf(m_poRecord->pcBuffer + old, n + 1, szSpec, value);
    m_poRecord->usLength = static_cast<unsigned short>(old + n);
}

// args is a reference so that each call continues with the argument after those already taken.
int CStr::FmtOneValue(const char*& szFormat, va_list& args) {
    // A conversion: '%', then flags, width, precision and length letters.
    char acSpec[32];
    size_t k = 0;
    acSpec[k++] = '%';
    bool bTooLong = false;
    for (; *szFormat && std::strchr(kSpecChars, *szFormat); ++szFormat) {
        // Keeps the '%' and up to 29 more characters; a longer specification is refused below, not
        // used cut short.
        if (k < sizeof acSpec - 2)
            acSpec[k++] = *szFormat;
        else
            bTooLong = true;
    }
    acSpec[k] = '\0';
    // A format ending inside a conversion adds nothing for it: "50%" gives "50".
    if (!*szFormat) return 0;
    const char cConversion = *szFormat++;

    if (cConversion == 'n' || cConversion == 'S') {
        error_expanded(kErrFile, __LINE__, "CStr fatal %d", cConversion == 'n' ? 3 : 4);
        return 0;
    }
    if (!std::strchr("s!cCdiouxXeEfgGp", cConversion)) {
        // Takes no argument and drops the flags: both "%%" and "%5%" give one percent sign.
        AppendBytes(&cConversion, 1);
        return 1;
    }
    // Every conversion takes exactly one argument: a width or precision from an argument has
    // none of its own.
    if (std::strchr(acSpec, '*') || bTooLong) {
        check_expanded(false, kErrFile, __LINE__, "CStr: refused conversion %s%c", acSpec, cConversion);
        return 0;
    }

    // The flags, width and precision alone; the length letters decide the argument's type.
    char acBase[32];
    // "%-08lx" becomes the base "%-08" with iLongs 1. The letter h is dropped, so "%hd" with 70000
    // prints 70000, not a value cut to 16 bits.
    size_t b = 0;
    int iLongs = 0;
    bool bLongDouble = false;
    for (const char* p = acSpec; *p; ++p) {
        if (*p == 'l')
            ++iLongs;
        else if (*p == 'L')
            bLongDouble = true;
        else if (*p != 'h')
            acBase[b++] = *p;
    }
    acBase[b] = '\0';
    char acConversion[sizeof acBase + 3];  // the base, "ll" and the letter
    // Rebuilds the specification with the length letters that match the type read by va_arg, as a
    // mismatch would be undefined.
    auto Conversion = [&](const char* szLength, char cLetter) {
        std::snprintf(acConversion, sizeof acConversion, "%s%s%c", acBase, szLength, cLetter);
        return acConversion;
    };

    switch (cConversion) {
        case 's': {
            const char* szText = va_arg(args, const char*);
            if (!szText) szText = "(null)";
            size_t length;
            // "%.3s" on "abcdef" appends "abc". strnlen reads no further than the precision, so
            // such a text needs no terminator; a dot without a digit takes the whole text.
            const char* pcDot = std::strchr(acBase, '.');
            if (pcDot && pcDot[1] >= '0' && pcDot[1] <= '9')
                length = strnlen(szText, std::strtoul(pcDot + 1, nullptr, 10));
            else
                length = std::strlen(szText);
            AppendBytes(szText, length);
            break;
        }
        case '!': {
            const CStr* poText = va_arg(args, const CStr*);
            if (poText)
                *this += *poText;
            else
                AddString("(null)");
            break;
        }
        case 'c':
        case 'C':
            AppendFormatted(Conversion("", 'c'), va_arg(args, int));
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G':
            if (bLongDouble)
                AppendFormatted(Conversion("L", cConversion), va_arg(args, long double));
            else
                AppendFormatted(Conversion("", cConversion), va_arg(args, double));
            break;
        case 'p':
            AppendFormatted(Conversion("", 'p'), va_arg(args, void*));
            break;
        default:  // d i o u x X
            if (iLongs >= 2 || bLongDouble)
                AppendFormatted(Conversion("ll", cConversion), va_arg(args, long long));
            else if (iLongs == 1)
                AppendFormatted(Conversion("l", cConversion), va_arg(args, long));
            else
                AppendFormatted(Conversion("", cConversion), va_arg(args, int));
            break;
    }
    return 1;
}
