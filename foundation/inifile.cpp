/*
 * Turns INI text into a lookup table from section and key to value. Both ways of loading first
 * drop the old contents, then copy the bytes, and the parser cuts that copy in place into
 * terminated names and values. Entries hold offsets into the copy and sit in hash buckets chosen
 * by the CRC of the lower-cased names. The getters go through Find and answer their default when
 * the key is absent or nothing is loaded. Strings handed out point into the copy, so they last
 * only until the next load or destruction.
 */
#include "foundation/inifile.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/batchfile.h"
#include "foundation/crc.h"
#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "foundation/stringutils.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Continues the CRC with the lower-cased text, a buffer at a time.
unsigned int uiContinueLowerCRC(unsigned int uiCRC, const char* sz) {
    // Text of 600 characters is hashed as 256, 256 and 88; a null text leaves the CRC as it was.
    char acBuffer[256];
    while (sz && *sz) {
        unsigned int n = 0;
        for (; sz[n] && n < sizeof acBuffer; ++n) acBuffer[n] = Lower(sz[n]);
        uiCRC = uiContinueCRC(uiCRC, acBuffer, n);
        sz += n;
    }
    return uiCRC;
}

bool bSameName(const char* a, const char* b) {
    // A shorter b stops the loop too, since its terminator differs from a's character. The last
    // comparison then tells a full match from a prefix: "ab" against "abc" compares the terminator
    // with 'c'.
    for (; *a && Lower(*a) == Lower(*b); ++a, ++b) {
    }
    return Lower(*a) == Lower(*b);
}

}  // namespace

CINIFile::CINIFile() = default;
CINIFile::CINIFile(const char* szPath) { Init(szPath); }
CINIFile::~CINIFile() { Release(); }

// No separator goes between the names, so section "AB" with key "C" hashes like "A" with "BC".
// Lookups must therefore compare the names as well.
unsigned int CINIFile::uiKeyCRC(const char* szSection, const char* szKey) {
    return uiContinueLowerCRC(uiContinueLowerCRC(0, szSection), szKey);
}

// Also cleans up after a parse that failed halfway, so each pointer is tested and then cleared,
// which makes a second call harmless.
void CINIFile::Release() {
    if (m_poRepeats) vFreeing(m_poRepeats);
    if (m_poTable) vFreeing(m_poTable);
    if (m_pcText) vFreeing(m_pcText);
    m_poRepeats = nullptr;
    m_uiNbRepeats = m_uiRepeatCapacity = 0;
    m_poTable = nullptr;
    m_pcText = nullptr;
    m_uiNbLayers = 0;
    m_uiNbEntries = 0;
    m_uiFirstBadLine = 0;
    // The counts must go with the table: Find trusts them and would otherwise index a null table.
    for (unsigned int& uiCount : m_auiBucketCount) uiCount = 0;
    m_bInitialized = false;
}

void CINIFile::Init(const char* szPath) {
    Release();
    CMFile* poFile = CPAKFileMgr::poLoad(szPath);
    if (!poFile) return;
    poFile->Seek(0, 0);
    const unsigned int uiSize = static_cast<unsigned int>(poFile->iSize());
    if (!bParseCopy(poFile->pGetPointer(), uiSize))
        ERR_Notice("INI file %s refused: its %u bytes and their keys do not fit in memory block %s", szPath, uiSize,
                   MemBlockName(MemBlockGet()));
    else if (m_uiFirstBadLine)
        ERR_Notice("%s, line %u: neither a section, a key nor a comment (a damaged file?): passed over", szPath,
                   m_uiFirstBadLine);
    // Closed only now because bParseCopy reads the file's bytes twice, for the copy and for the
    // line count.
    poFile->Close();
}

// A failure leaves the object empty. pvData must not point into the text already held, which
// Release frees first.
void CINIFile::InitFromMemory(const void* pvData, unsigned int uiSize) {
    Release();
    bParseCopy(pvData, uiSize);
}

bool CINIFile::bParseCopy(const void* pvData, unsigned int uiSize) {
    // Leaves room for the terminator within the int that the allocator takes.
    if (uiSize > static_cast<unsigned int>(INT_MAX) - 1) return false;
    m_pcText = static_cast<char*>(pTryAllocation(static_cast<int>(uiSize) + 1));
    if (!m_pcText) return false;
    if (uiSize) std::memcpy(m_pcText, pvData, uiSize);
    m_pcText[uiSize] = '\0';
    if (!bParse()) {
        Release();
        return false;
    }
    // The parser ends names and values in place, line ends included: the lines are counted in
    // the caller's bytes.
    if (m_uiFirstBadLine) {
        const unsigned int uiOffset = m_uiFirstBadLine - 1;
        const char* pcBytes = static_cast<const char*>(pvData);
        m_uiFirstBadLine = 1;
        for (unsigned int i = 0; i < uiOffset; ++i) m_uiFirstBadLine += pcBytes[i] == '\n';
    }
    // Set last, so the public Find answers nothing during the parse; an empty file still counts as
    // loaded.
    m_bInitialized = true;
    return true;
}

bool CINIFile::bParse() {
    const char* szSection = nullptr;
    char* p = m_pcText;
    while (*p) {
        char* s = szSkipBlanksMultiline(p);
        if (!*s) break;
        char* pcLineEnd = s;
        while (*pcLineEnd && !IsLineEnd(*pcLineEnd)) ++pcLineEnd;
        // The next line is found before anything is cut, because the terminators written below may
        // replace this line's end.
        p = szSkipLine(s);
        if (CBatchFile::bIsComment(s)) continue;
        if (*s == '[') {
            // The name ends at ']', or at the end of the line when the bracket is not closed.
            char* pcEnd = s + 1;
            while (pcEnd < pcLineEnd && *pcEnd != ']') ++pcEnd;
            *pcEnd = '\0';
            szSection = s + 1;
            continue;
        }
        // The first '=' divides the line, so "a=b=c" gives key "a" and value "b=c".
        char* pcEqual = s;
        while (pcEqual < pcLineEnd && *pcEqual != '=') ++pcEqual;
        if (pcEqual == pcLineEnd) {
            // Its offset, plus one, until bParseCopy counts the lines before it in the bytes.
            if (!m_uiFirstBadLine) m_uiFirstBadLine = static_cast<unsigned int>(s - m_pcText) + 1;
            continue;
        }
        // Blanks around both parts are dropped: "Speed = 12 " gives "Speed" and "12". Blanks
        // inside a value stay.
        char* pcKeyEnd = pcEqual;
        while (pcKeyEnd > s && IsBlank(pcKeyEnd[-1])) --pcKeyEnd;
        char* pcValue = pcEqual + 1;
        while (pcValue < pcLineEnd && IsBlank(*pcValue)) ++pcValue;
        char* pcValueEnd = pcLineEnd;
        while (pcValueEnd > pcValue && IsBlank(pcValueEnd[-1])) --pcValueEnd;
        *pcKeyEnd = '\0';
        *pcValueEnd = '\0';
        // Keys ahead of the first section header are dropped without counting as bad lines.
        if (!szSection) continue;
        if (!bStore(szSection, s, pcValue)) return false;
    }
    return true;
}

// Layers lie one after another, so growing at the end leaves each stored entry at its index. After
// false the counts no longer match the table, and the caller must end in Release, as bParseCopy
// does.
bool CINIFile::bGrow() {
    // Two layers at a time; the layers past a bucket's count are never read.
    if (m_uiNbLayers > static_cast<unsigned int>(INT_MAX) / LAYER_BYTES - 2) return false;
    const int iBytes = static_cast<int>((m_uiNbLayers + 2) * LAYER_BYTES);
    void* pvTable = m_poTable ? pTryRealloc(m_poTable, iBytes) : pTryAllocation(iBytes);
    if (!pvTable) {
        m_poTable = nullptr;  // a failed growth freed it
        return false;
    }
    m_poTable = static_cast<TEntry*>(pvTable);
    m_uiNbLayers += 2;
    return true;
}

bool CINIFile::bStore(const char* szSection, const char* szKey, const char* szValue) {
    const TEntry oNew = {static_cast<unsigned int>(szSection - m_pcText), static_cast<unsigned int>(szKey - m_pcText),
                         static_cast<unsigned int>(szValue - m_pcText), uiKeyCRC(szSection, szKey)};
    // The first value wins; a repeat is kept only for VisitEntries. This overload is used because
    // the public one refuses until loading is done.
    if (Find(oNew.uiCRC, szSection, szKey)) return bKeepRepeat(oNew);
    const unsigned int uiBucket = oNew.uiCRC & BUCKET_MASK;
    unsigned int& uiCount = m_auiBucketCount[uiBucket];
    // The first key makes layers 0 and 1; a third key in one bucket makes layers 2 and 3.
    if (uiCount >= m_uiNbLayers && !bGrow()) return false;
    m_poTable[uiCount * BUCKET_COUNT + uiBucket] = oNew;
    ++uiCount;
    ++m_uiNbEntries;
    return true;
}

bool CINIFile::bKeepRepeat(const TEntry& roEntry) {
    if (m_uiNbRepeats == m_uiRepeatCapacity) {
        // Keeps the doubled size in bytes within an int. The capacity runs 32, 64, 128 and so on.
        if (m_uiRepeatCapacity > static_cast<unsigned int>(INT_MAX) / (2 * sizeof(TEntry))) return false;
        const unsigned int uiCapacity = m_uiRepeatCapacity ? 2 * m_uiRepeatCapacity : 32;
        void* pvRepeats = m_poRepeats ? pTryRealloc(m_poRepeats, static_cast<int>(uiCapacity * sizeof(TEntry)))
                                      : pTryAllocation(static_cast<int>(uiCapacity * sizeof(TEntry)));
        // Stored even when null, so that Release does not free a list that the failed growth
        // already freed.
        m_poRepeats = static_cast<TEntry*>(pvRepeats);
        if (!m_poRepeats) return false;
        m_uiRepeatCapacity = uiCapacity;
    }
    m_poRepeats[m_uiNbRepeats++] = roEntry;
    return true;
}

// The first entry stored under the names. The names are compared as well as the CRC, so that
// two keys whose CRCs coincide never answer for each other.
const char* CINIFile::Find(const char* szSection, const char* szKey) const {
    if (!m_bInitialized || !szSection || !szKey) return nullptr;
    return Find(uiKeyCRC(szSection, szKey), szSection, szKey);
}

const char* CINIFile::Find(unsigned int uiCRC, const char* szSection, const char* szKey) const {
    const unsigned int uiBucket = uiCRC & BUCKET_MASK;
    // Layers are scanned in storing order, and the CRC test spares most name comparisons.
    for (unsigned int uiLayer = 0; uiLayer < m_auiBucketCount[uiBucket]; ++uiLayer) {
        const TEntry& oEntry = m_poTable[uiLayer * BUCKET_COUNT + uiBucket];
        if (oEntry.uiCRC == uiCRC && bSameName(Text(oEntry.uiSection), szSection) &&
            bSameName(Text(oEntry.uiKey), szKey))
            return Text(oEntry.uiValue);
    }
    return nullptr;
}

// Entries come in bucket order, not file order, then the repeats in file order. A visitor that
// overwrites by name thus ends with the last repeat, whereas Find gives the first.
void CINIFile::VisitEntries(TVisitor pfVisitor, void* pvContext) const {
    if (!m_bInitialized) return;
    for (unsigned int uiBucket = 0; uiBucket < BUCKET_COUNT; ++uiBucket)
        for (unsigned int uiLayer = 0; uiLayer < m_auiBucketCount[uiBucket]; ++uiLayer) {
            const TEntry& oEntry = m_poTable[uiLayer * BUCKET_COUNT + uiBucket];
            pfVisitor(pvContext, Text(oEntry.uiSection), Text(oEntry.uiKey), Text(oEntry.uiValue));
        }
    for (unsigned int i = 0; i < m_uiNbRepeats; ++i)
        pfVisitor(pvContext, Text(m_poRepeats[i].uiSection), Text(m_poRepeats[i].uiKey), Text(m_poRepeats[i].uiValue));
}

// A key written with nothing after '=' gives an empty string, not the default.
const char* CINIFile::szGetString(const char* szSection, const char* szKey, const char* szDefault) {
    const char* szValue = Find(szSection, szKey);
    return szValue ? szValue : szDefault;
}

// Only the first character counts: "true", "T" and "10" are true, while "yes" and an empty value
// are false.
bool CINIFile::bGetBool(const char* szSection, const char* szKey, bool bDefault) {
    const char* szValue = Find(szSection, szKey);
    if (!szValue) return bDefault;
    return szValue[0] == 'T' || szValue[0] == 't' || szValue[0] == '1';
}

int CINIFile::iGetInteger(const char* szSection, const char* szKey, int iDefault) {
    const char* szValue = Find(szSection, szKey);
    if (!szValue) return iDefault;
    char* pcEnd = nullptr;
    // Testing the first character keeps the second read inside an empty value.
    if (szValue[0] && szValue[1] == 'x') {
        // Hexadecimal values are bit patterns: 0xFFFFFFFF reads as -1.
        const unsigned long ulValue = std::strtoul(szValue, &pcEnd, 16);
        if (pcEnd == szValue) return iDefault;
        return static_cast<int>(static_cast<unsigned int>(ulValue > UINT_MAX ? UINT_MAX : ulValue));
    }
    // Text without leading digits gives 0, not the default, and "12abc" gives 12. The limits
    // matter where long is wider than int.
    const long lValue = std::strtol(szValue, &pcEnd, 10);
    if (lValue > INT_MAX) return INT_MAX;
    if (lValue < INT_MIN) return INT_MIN;
    return static_cast<int>(lValue);
}

// The default serves only for an absent key; a value that is not a number reads as 0.
float CINIFile::fGetFloat(const char* szSection, const char* szKey, float fDefault) {
    const char* szValue = Find(szSection, szKey);
    return szValue ? static_cast<float>(std::strtod(szValue, nullptr)) : fDefault;
}
