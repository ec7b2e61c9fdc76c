// The game's language: the language folder that replaces "$LANG$" in language-dependent paths.
//
// Languages are the message languages of the console, 0 to 8, each with its folder: 0 "es_eu",
// 1 "en_eu", 2 "fr_eu", 3 "it_eu", 4 "de_eu", 5 "ho_eu", 6 "es", 7 "en", 8 "fr". The effective
// language is the console's when it is valid, else the default.
#pragma once

class CLanguageMgr {
public:
    static constexpr unsigned int LANGUAGE_COUNT = 9;
    static constexpr unsigned int PATH_SIZE = 1024;

    static unsigned int uiGetLanguage();
    // The folder of the effective language.
    static const char* szGetLanguage();
    // The folder of a language index; "en" for an index out of range.
    static const char* szGetLanguageFolder(unsigned int uiLanguage);
    // The path with its first "$LANG$" replaced by the effective folder, in a shared buffer that
    // the next call overwrites; a path without it comes back as a copy. A result longer than
    // PATH_SIZE - 1 characters is cut there.
    static char* szProcessLanguageString(const char* szPath);
    // The default language from the first folder name found anywhere in the text, the "_eu"
    // names first (they contain the short ones), each in lower or upper case; 1 when none is
    // found or the text is null.
    static void SetDefaultLanguageFromString(const char* szText);
    // The console's message language (0 to 8); the console layer installs it. Without it the
    // default language is in effect.
    static int (*m_pfConsoleLanguage)();
    // true for the European languages 0 to 5.
    static bool IsEMEAVersion();

    static bool m_bValidLanguage[LANGUAGE_COUNT];
    static unsigned int m_uiDefaultLanguage;
    static char m_szString[PATH_SIZE];
};
