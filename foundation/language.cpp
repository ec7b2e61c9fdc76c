/*
 * Chooses the effective language and rewrites paths for it. szProcessLanguageString takes its
 * folder from szGetLanguage, which goes through uiGetLanguage: first the console hook, then the
 * default that SetDefaultLanguageFromString stores. The state is static and shared, and the folder
 * tables are indexed by language number, so their order is part of the logic.
 */
#include "foundation/language.h"

#include <cstring>

#include "foundation/error.h"

namespace {

const char* const kapszFolders[CLanguageMgr::LANGUAGE_COUNT] = {"es_eu", "en_eu", "fr_eu", "it_eu", "de_eu",
                                                                "ho_eu", "es",    "en",    "fr"};
const char* const kapszUpperFolders[CLanguageMgr::LANGUAGE_COUNT] = {"ES_EU", "EN_EU", "FR_EU", "IT_EU", "DE_EU",
                                                                     "HO_EU", "ES",    "EN",    "FR"};
const char kszMarker[] = "$LANG$";

// Copies at most n characters of the text to out, stopping at the end of the room; returns where
// the copy ended.
char* Append(char* out, const char* end, const char* sz, size_t n) {
    for (; n && *sz && out < end; --n) *out++ = *sz++;
    return out;
}

}  // namespace

bool CLanguageMgr::m_bValidLanguage[LANGUAGE_COUNT] = {true, true, true, true, true, true, true, true, true};
unsigned int CLanguageMgr::m_uiDefaultLanguage = 1;
char CLanguageMgr::m_szString[PATH_SIZE];
int (*CLanguageMgr::m_pfConsoleLanguage)() = nullptr;

unsigned int CLanguageMgr::uiGetLanguage() {
    const int iLanguage = m_pfConsoleLanguage ? m_pfConsoleLanguage() : -1;
    if (iLanguage >= 0 && iLanguage < static_cast<int>(LANGUAGE_COUNT) && m_bValidLanguage[iLanguage])
        return static_cast<unsigned int>(iLanguage);
    // The default is returned without a look at m_bValidLanguage.
    return m_uiDefaultLanguage;
}

const char* CLanguageMgr::szGetLanguageFolder(unsigned int uiLanguage) {
    return uiLanguage < LANGUAGE_COUNT ? kapszFolders[uiLanguage] : "en";
}

const char* CLanguageMgr::szGetLanguage() { return szGetLanguageFolder(uiGetLanguage()); }

char* CLanguageMgr::szProcessLanguageString(const char* szPath) {
    char* out = m_szString;
    // One byte is held back, so the terminator still fits when the copy fills the room.
    const char* end = m_szString + PATH_SIZE - 1;
    if (szPath) {
        const char* pcMarker = std::strstr(szPath, kszMarker);
        if (pcMarker) {
            // With language 1, "a/$LANG$/b" becomes "a/en_eu/b"; a second marker is copied as it
            // stands.
            out = Append(out, end, szPath, static_cast<size_t>(pcMarker - szPath));
            out = Append(out, end, szGetLanguage(), PATH_SIZE);
            szPath = pcMarker + sizeof kszMarker - 1;
        }
        out = Append(out, end, szPath, PATH_SIZE);
    }
    *out = '\0';
    return m_szString;
}

void CLanguageMgr::SetDefaultLanguageFromString(const char* szText) {
    unsigned int uiLanguage = 1;
    if (szText) {
        for (unsigned int i = 0; i < LANGUAGE_COUNT; ++i) {
            // Table order decides, not the position in the text: "fr_eu es_eu" gives 0, and
            // "en_eu" stops at 1 before "en" at 7 is tried. Mixed case such as "En" does not
            // match.
            if (std::strstr(szText, kapszFolders[i]) || std::strstr(szText, kapszUpperFolders[i])) {
                uiLanguage = i;
                break;
            }
        }
    }
    check_expanded(uiLanguage < LANGUAGE_COUNT, ERR_FILE, __LINE__, "Invalid Language ID %d",
                   static_cast<int>(uiLanguage));
    m_uiDefaultLanguage = uiLanguage;
}

// Relies on the "_eu" folders filling entries 0 to 5.
bool CLanguageMgr::IsEMEAVersion() { return uiGetLanguage() <= 5; }
