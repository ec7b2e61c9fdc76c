/*
 * Builds an array of fixed-size records from a text table and looks them up by name or index. One
 * walker does both passes over the text: Load first counts the acceptable lines, then allocates
 * exactly that many records and walks again to fill them. The array pointer and its count are
 * static and shared by the lookups, so an id holds only until the next Load or Finish. On an empty
 * table the lookups give -1, null or 0.
 */
#include "animation/animdb.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "foundation/error.h"
#include "foundation/pakfile.h"

CAnimDB* CAnimDB::m_poAnimationData = nullptr;
int CAnimDB::m_iNumAnimData = 0;

namespace {

const char kTablePath[] = "data/gamedata/skelAnims.txt";

constexpr int kWordSize = 80;  // words count up to their first 79 characters
constexpr int kExtensionLength = 4;

// The cast keeps bytes above 127 from turning negative where char is signed and so passing as
// blanks. A carriage return (13) is blank, so lines ending in CR LF split like those ending in LF.
bool bIsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The words of one line.
struct TLineWords {
    char aszWords[4][kWordSize];
    int iCount;
};

// Splits the line [pcLine, pcEnd) into its first four words.
void SplitLine(const char* pcLine, const char* pcEnd, TLineWords& roWords) {
    roWords.iCount = 0;
    const char* p = pcLine;
    while (roWords.iCount < 4) {
        while (p < pcEnd && bIsBlank(*p)) ++p;
        if (p >= pcEnd) break;
        char* pcOut = roWords.aszWords[roWords.iCount++];
        int n = 0;
        // Runs to the end of the word even when the buffer is full; stopping at 79 characters
        // would turn the rest into the next word.
        for (; p < pcEnd && !bIsBlank(*p); ++p)
            if (n < kWordSize - 1) pcOut[n++] = *p;
        pcOut[n] = '\0';
    }
}

void CopyCut(char* szDst, const char* szSrc, size_t uiLength) {
    if (uiLength > CAnimDB::NAME_SIZE - 1) uiLength = CAnimDB::NAME_SIZE - 1;
    std::memcpy(szDst, szSrc, uiLength);
    szDst[uiLength] = '\0';
}

// Walks the table's lines; stores the records into poOut when given. Returns the number of
// records.
int ParseTable(const char* pcText, const char* pcEnd, CAnimDB* poOut) {
    int iRecords = 0;
    int iLine = 0;
    for (const char* p = pcText; p < pcEnd;) {
        const char* pcLineEnd = static_cast<const char*>(std::memchr(p, '\n', pcEnd - p));
        if (!pcLineEnd) pcLineEnd = pcEnd;
        ++iLine;
        TLineWords oWords;
        SplitLine(p, pcLineEnd, oWords);
        p = pcLineEnd + 1;
        if (oWords.iCount == 0 || oWords.aszWords[0][0] == '/') continue;
        if (strcasecmp(oWords.aszWords[0], "ANIM") != 0) continue;
        const size_t uiFileLength = oWords.iCount >= 3 ? std::strlen(oWords.aszWords[2]) : 0;
        if (oWords.iCount < 4 || uiFileLength < kExtensionLength) {
            if (poOut) scr_printf("CAnimDB: line %d is not \"ANIM name file duration\"\n", iLine);
            continue;
        }
        const double dDuration = std::atof(oWords.aszWords[3]);
        // Written as a negated acceptance so that a NaN, for which these comparisons are all
        // false, is refused too.
        if (!(dDuration == 0.0 || (dDuration >= CAnimDB::MIN_DURATION && dDuration <= CAnimDB::MAX_DURATION))) {
            if (poOut)
                ERR_Notice("%s:%d: animation %s refused: its length %.40s is not 0 or 0.001 to 3600 seconds",
                           kTablePath, iLine, oWords.aszWords[1], oWords.aszWords[3]);
            continue;
        }
        if (poOut) {
            CAnimDB& roEntry = poOut[iRecords];
            CopyCut(roEntry.m_szName, oWords.aszWords[1], std::strlen(oWords.aszWords[1]));
            // For "wave.xsm" the length is 8 - 4 = 4, so "wave" is stored.
            CopyCut(roEntry.m_szFilename, oWords.aszWords[2], uiFileLength - kExtensionLength);
            roEntry.m_fDuration = static_cast<float>(dDuration);
        }
        // Both passes must accept the same lines: the first sizes the array that the second
        // indexes with this counter, so no test above may depend on poOut.
        ++iRecords;
    }
    return iRecords;
}

}  // namespace

bool CAnimDB::Load() {
    m_poAnimationData = nullptr;
    m_iNumAnimData = 0;
    CMFile* poFile = CPAKFileMgr::poLoad(kTablePath);
    if (!poFile) {
        ERR_Notice("%s: the animation table is missing", kTablePath);
        warning_expanded(ERR_FILE, __LINE__, "Can't load exercices file.\n");
        return false;
    }
    const char* pcText = static_cast<const char*>(poFile->pGetPointer());
    const char* pcEnd = pcText + poFile->iSize();
    const int iCount = ParseTable(pcText, pcEnd, nullptr);
    if (iCount > 0) {
        m_poAnimationData = new CAnimDB[iCount];
        ParseTable(pcText, pcEnd, m_poAnimationData);
        m_iNumAnimData = iCount;
    } else {
        ERR_Notice("%s: the animation table holds no animation", kTablePath);
    }
    // The records hold copies of their words, so the text is no longer needed once the second pass
    // is done.
    poFile->Close();
    return true;
}

void CAnimDB::Finish() {
    delete[] m_poAnimationData;
    m_poAnimationData = nullptr;
    m_iNumAnimData = 0;
}

int CAnimDB::iGetAnimID(const char* szName) {
    if (!szName) return -1;
    for (int i = 0; i < m_iNumAnimData; ++i)
        if (strcasecmp(m_poAnimationData[i].m_szName, szName) == 0) return i;
    return -1;
}

const CAnimDB* CAnimDB::poGetAnimData(int iID) {
    // The range test lets a caller pass on the -1 of iGetAnimID unchecked.
    return iID >= 0 && iID < m_iNumAnimData ? &m_poAnimationData[iID] : nullptr;
}

float CAnimDB::fGetAnimDuration(int iID) {
    const CAnimDB* poEntry = poGetAnimData(iID);
    return poEntry ? poEntry->m_fDuration : 0.0f;
}

char* NextLine(char* p) {
    if (!p || !*p) return p;
    ++p;
    while (*p && *p != '\n') ++p;
    return *p ? p + 1 : p;
}
