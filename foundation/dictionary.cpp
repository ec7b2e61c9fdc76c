/*
 * Loads text tables whose entries are looked up by position. DIC_NewDictionary keeps a separately
 * allocated sentence for each line passed to ParseCommandLine, without its label. DIC_Dictionary
 * keeps the whole text in one block and splits it in place: bLoad and bLoadFromMemory obtain a
 * terminated copy, bParse turns it into lines and entry pointers, and GetWord indexes those
 * pointers.
 */
#include "foundation/dictionary.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/stream.h"
#include "sdk/dvd/dvd.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\0' || c == '\r' || c == '\n'; }

// Writes the words after the label, separated by single spaces, to out (when given); returns the
// number of characters.
size_t JoinWords(const char* szLine, char* out) {
    // The label and the extra blanks are left out: "KEY  two   words" gives "two words" and
    // returns 9. No terminator is written.
    const char* p = szLine;
    while (!IsLineEnd(*p) && !IsBlank(*p)) ++p;
    size_t n = 0;
    for (;;) {
        while (IsBlank(*p)) ++p;
        if (IsLineEnd(*p)) break;
        if (n) {
            if (out) out[n] = ' ';
            ++n;
        }
        for (; !IsLineEnd(*p) && !IsBlank(*p); ++p, ++n)
            if (out) out[n] = *p;
    }
    return n;
}
}  // namespace

// ---- DIC_NewDictionary -------------------------------------------------------------------------

bool DIC_NewDictionary::bExec(const char* szPath) {
    m_oSentences.DeleteAll();
    return CBatchFile::bExec(szPath);
}

void DIC_NewDictionary::ParseCommandLine(char* szLine) {
    // The first call only counts, so that the block fits exactly; the second writes the same
    // characters.
    const size_t n = JoinWords(szLine, nullptr);
    char* szSentence = static_cast<char*>(pAllocation(static_cast<int>(n + 1), ERR_FILE, __LINE__));
    if (!szSentence) return;
    JoinWords(szLine, szSentence);
    szSentence[n] = '\0';
    m_oSentences.iAdd(szSentence);
}

const char* DIC_NewDictionary::szGetSentence(unsigned int uiIndex, const char* szFallback) {
    if (uiIndex >= uiGetNbSentences()) return szFallback;
    char* const* pszSentence = m_oSentences.poGetAt(static_cast<int>(uiIndex));
    return pszSentence && *pszSentence ? *pszSentence : szFallback;
}

// ---- DIC_Dictionary ----------------------------------------------------------------------------

bool DIC_Dictionary::bLoad(const char* szPath, int, int) {
    m_uiNbEntries = 0;
    m_pcText = nullptr;
    m_ppcEntries = nullptr;

    char szName[1024];
    const int iNameLength = std::snprintf(szName, sizeof szName, "%s.txt", szPath ? szPath : "");
    unsigned int uiLength = 0;
    char* pcText = nullptr;
    // A name cut by snprintf counts as not found instead of opening another file.
    const s32 iEntry = iNameLength < static_cast<int>(sizeof szName) ? DVDConvertPathToEntrynum(szName) : -1;
    DVDFileInfo oInfo;
    if (iEntry >= 0 && DVDFastOpen(iEntry, &oInfo)) {
        uiLength = oInfo.length;
        DVDClose(&oInfo);
        if (uiLength < 0x7FFFFFFF) pcText = static_cast<char*>(pTryAllocation(static_cast<int>(uiLength + 1)));
    }

    STRM_NgcDVD oStream;
    if (iEntry < 0 || !oStream.iOpen(szName, "rb")) {
        if (pcText) vFreeing(pcText);
        error_expanded(ERR_FILE, __LINE__, "Dictionary %s not found\n", szName);
        return false;
    }
    if (!pcText) {
        oStream.Close();
        error_expanded(ERR_FILE, __LINE__, "loading dictionary: memory space was not allocated\n");
        return false;
    }
    // Zeroing the whole block supplies the terminator bParse needs, even when fewer bytes are
    // read.
    std::memset(pcText, 0, uiLength + 1);
    if (uiLength) oStream.iReadBin(pcText, uiLength);
    oStream.Close();
    return bParse(szName, pcText);
}

bool DIC_Dictionary::bLoadFromMemory(const char* szName, const void* pvData, unsigned int uiSize) {
    m_uiNbEntries = 0;
    m_pcText = nullptr;
    m_ppcEntries = nullptr;
    char* pcText = uiSize < 0x7FFFFFFF ? static_cast<char*>(pTryAllocation(static_cast<int>(uiSize + 1))) : nullptr;
    if (!pcText) {
        error_expanded(ERR_FILE, __LINE__, "loading dictionary: memory space was not allocated\n");
        return false;
    }
    // The text is copied because bParse writes terminators into it and keeps it.
    if (uiSize) std::memcpy(pcText, pvData, uiSize);
    pcText[uiSize] = '\0';
    return bParse(szName, pcText);
}

// Takes over pcText: freed on failure, kept in m_pcText on success. The fields, cleared by the
// callers, are set only after every line has passed, so a failed parse leaves the dictionary
// empty. An empty text succeeds with no entries.
bool DIC_Dictionary::bParse(const char* szName, char* pcText) {
    // One entry per line feed, and one for a last line without it.
    unsigned int uiCount = 0;
    const char* pcLast = pcText;
    for (const char* p = pcText; *p; ++p)
        if (*p == '\n') {
            ++uiCount;
            pcLast = p + 1;
        }
    // The line "0 yes", a line feed and then "1 no" without one give uiCount 2.
    if (*pcLast) ++uiCount;

    char** ppcEntries = nullptr;
    if (uiCount) {
        if (uiCount <= INT_MAX / sizeof(char*))
            ppcEntries = static_cast<char**>(pTryAllocation(static_cast<int>(uiCount * sizeof(char*))));
        if (!ppcEntries) {
            vFreeing(pcText);
            error_expanded(ERR_FILE, __LINE__, "loading dictionary: memory space was not allocated\n");
            return false;
        }
    }
    // Each line is terminated at its line feed, and at its carriage return when it has one.
    char* pcLine = pcText;
    for (unsigned int i = 0; i < uiCount; ++i) {
        char* pcEnd = pcLine;
        while (*pcEnd && *pcEnd != '\n') ++pcEnd;
        // Taken before the carriage return step moves pcEnd back and before the terminator is
        // written.
        char* pcNext = *pcEnd ? pcEnd + 1 : pcEnd;
        if (pcEnd > pcLine && pcEnd[-1] == '\r') --pcEnd;
        *pcEnd = '\0';
        ppcEntries[i] = pcLine;
        pcLine = pcNext;
    }
    // The index and one space go before each text.
    for (unsigned int i = 0; i < uiCount; ++i) {
        // The digits are skipped without being read as a number: the position in the file decides
        // the index. One space is removed, so further spaces stay in the text. A line of digits
        // alone, such as "12", keeps them, and an empty line is an empty entry.
        char* p = ppcEntries[i];
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == ' ') {
            ppcEntries[i] = p + 1;
        } else if (*p) {
            vFreeing(ppcEntries);
            vFreeing(pcText);
            error_expanded(ERR_FILE, __LINE__,
                           "file '%s' is a bad dictionary file type. There is no index or space between the index "
                           "and the word\n",
                           szName);
            return false;
        }
    }
    m_uiNbEntries = uiCount;
    m_pcText = pcText;
    m_ppcEntries = ppcEntries;
    return true;
}

const char* DIC_Dictionary::GetWord(int iIndex) const {
    // Without a loaded text any index gives this fixed word; once a text is loaded, an index out
    // of range gives null, which callers must allow for.
    if (!m_pcText) return "PS2";
    if (iIndex < 0 || static_cast<unsigned int>(iIndex) >= m_uiNbEntries) return nullptr;
    return m_ppcEntries[iIndex];
}
