/*
 * Parses a text table into a fixed static array of names and answers lookups over it by scanning
 * from the start. Load() has to run first: until then the count is zero, and the lookups give -1
 * or null. Entries keep the order of the file, and an entry's position is its ID. The two random
 * pickers share one helper that leans on that order: it draws from the first unbroken run of
 * matching names, so a match standing apart further down is not drawn.
 */
#include "sound/game/sounddata.h"

#include <strings.h>

#include <cstring>

#include "foundation/error.h"
#include "foundation/pakfile.h"
#include "foundation/random.h"

CQVZSoundData CQVZSoundData::m_aoSounds[CQVZSoundData::MAX_SOUNDS];
int CQVZSoundData::m_iSoundsCount = 0;

namespace {

const char kTablePath[] = "data/gamedata/SpeechHeader.txt";

bool bIsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool bIsLineEnd(char c) { return c == '\n' || c == '\r'; }

// Past the next line feed, then past any further line ends.
const char* SkipLine(const char* p, const char* pcEnd) {
    while (p < pcEnd && *p != '\n') ++p;
    while (p < pcEnd && bIsLineEnd(*p)) ++p;
    return p;
}

// Whether the line's first token (from p to the next blank or line end) is the text.
bool bFirstTokenIs(const char* p, const char* pcEnd, const char* szToken) {
    const size_t uiLength = std::strlen(szToken);
    // The length is tested before the compare, so memcmp stays within pcEnd.
    if (static_cast<size_t>(pcEnd - p) < uiLength || std::memcmp(p, szToken, uiLength) != 0) return false;
    p += uiLength;
    // The token has to end here: "EOF" followed by a blank matches, "EOF2" does not.
    return p >= pcEnd || bIsSpace(*p) || bIsLineEnd(*p) || *p == '\0';
}

char cLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Entries of the first run whose names start with the prefix, ignoring case (followed by '_' when
// asked); one of them drawn with the shared generator, or null.
char* pcRandomOfRun(const char* szPrefix, bool bUnderscore) {
    if (!szPrefix) return nullptr;
    // No entry is as long as NAME_SIZE: a prefix that long starts none.
    const size_t uiLength = strnlen(szPrefix, CQVZSoundData::NAME_SIZE);
    if (uiLength >= static_cast<size_t>(CQVZSoundData::NAME_SIZE)) return nullptr;
    char acPrefix[CQVZSoundData::NAME_SIZE];
    for (size_t i = 0; i < uiLength; ++i) acPrefix[i] = cLowerAscii(szPrefix[i]);
    auto bMatches = [&](int i) {
        const char* szName = CQVZSoundData::m_aoSounds[i].m_szName;
        // A shorter name differs at its terminator.
        for (size_t c = 0; c < uiLength; ++c)
            if (cLowerAscii(szName[c]) != acPrefix[c]) return false;
        // uiLength is at most 63 here, so this index stays inside the name; a name equal to the
        // prefix has its terminator there and fails the underscore test.
        return !bUnderscore || szName[uiLength] == '_';
    };
    int iFirst = 0;
    while (iFirst < CQVZSoundData::m_iSoundsCount && !bMatches(iFirst)) ++iFirst;
    if (iFirst >= CQVZSoundData::m_iSoundsCount) return nullptr;
    int iCount = 1;
    while (iFirst + iCount < CQVZSoundData::m_iSoundsCount && bMatches(iFirst + iCount)) ++iCount;
    // With iFirst 4 and iCount 3, the entry comes from indices 4 to 6. The pointer leads into the
    // table itself, so a later Load() can overwrite the text behind it.
    return CQVZSoundData::m_aoSounds[iFirst + FM_iRandomBelow(iCount)].m_szName;
}

}  // namespace

void CQVZSoundData::Load() {
    // Reset before the file is opened, so a failed reload leaves no entries from the previous one
    // reachable.
    m_iSoundsCount = 0;
    CMFile* poFile = CPAKFileMgr::poLoad(kTablePath);
    if (!poFile) {
        ERR_Notice("%s: the speech table is missing", kTablePath);
        error_expanded(ERR_FILE, __LINE__, "Can't load SpeechHeader.txt file.\n");
        return;
    }
    const char* p = static_cast<const char*>(poFile->pGetPointer());
    const char* pcEnd = p + poFile->iSize();
    bool bFull = false;
    while (p < pcEnd) {
        const char* pcToken = p;
        while (pcToken < pcEnd && bIsSpace(*pcToken)) ++pcToken;
        if (pcToken >= pcEnd) break;
        if (bIsLineEnd(*pcToken)) {  // an empty line
            p = SkipLine(p, pcEnd);
            continue;
        }
        if (bFirstTokenIs(pcToken, pcEnd, "EOF")) break;
        // The marker must stand alone: "// text" is skipped, while "//text" is stored as an entry.
        if (!bFirstTokenIs(pcToken, pcEnd, "//")) {
            if (m_iSoundsCount < MAX_SOUNDS) {
                char* szName = m_aoSounds[m_iSoundsCount++].m_szName;
                int n = 0;
                // Runs on to the line end even when the name is full; the characters past the 63rd
                // are read and dropped.
                for (const char* q = p; q < pcEnd && !bIsLineEnd(*q) && *q != '\0'; ++q)
                    if (n < NAME_SIZE - 1) szName[n++] = *q;
                szName[n] = '\0';
            } else if (!bFull) {
                bFull = true;
                ERR_Notice("%s: more than %d names: the rest are ignored", kTablePath, MAX_SOUNDS);
            }
        }
        p = SkipLine(p, pcEnd);
    }
    poFile->Close();
    if (!m_iSoundsCount) ERR_Notice("%s: the speech table holds no name", kTablePath);
}

int CQVZSoundData::iGetSoundID(const char* szName) {
    if (!szName) return -1;
    // With duplicate names the lowest index wins.
    for (int i = 0; i < m_iSoundsCount; ++i)
        if (strcasecmp(m_aoSounds[i].m_szName, szName) == 0) return i;
    return -1;
}

const char* CQVZSoundData::szGetSoundName(int iID) {
    return iID >= 0 && iID < m_iSoundsCount ? m_aoSounds[iID].m_szName : nullptr;
}

char* CQVZSoundData::pcGetRndSpeechName(const char* szPrefix) { return pcRandomOfRun(szPrefix, true); }

char* CQVZSoundData::pcGetRndSoundName(const char* szPrefix) { return pcRandomOfRun(szPrefix, false); }
