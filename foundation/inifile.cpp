// Stand-in reader until the CRC-indexed INI reader is built: opens the file through the archive
// manager and looks keys up by a linear scan.
#include "foundation/inifile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "foundation/pakfile.h"

CINIFile::CINIFile() = default;
CINIFile::CINIFile(const char* szPath) { Init(szPath); }
CINIFile::~CINIFile() { Release(); }

void CINIFile::Release() {
    delete[] m_pcText;
    m_pcText = nullptr;
    m_bInitialized = false;
}

void CINIFile::Init(const char* szPath) {
    Release();
    CMFile* poFile = CPAKFileMgr::poLoad(szPath);
    if (!poFile) return;
    const int iSize = poFile->iSize();
    m_pcText = new char[iSize + 1];
    poFile->pRead(iSize, m_pcText);
    poFile->Close();
    m_pcText[iSize] = '\0';
    m_bInitialized = true;
}

const char* CINIFile::Find(const char* szSection, const char* szKey) const {
    if (!m_bInitialized) return nullptr;
    static char s_value[512];
    char section[256] = "";
    bool inSection = false;
    const char* p = m_pcText;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
        const char* s = p;
        while (*p && *p != '\n') ++p;
        size_t len = static_cast<size_t>(p - s);
        if (len == 0 || s[0] == '#' || s[0] == ';' || (len > 1 && s[0] == '/' && s[1] == '/')) continue;
        if (s[0] == '[') {
            size_t n = 0;
            while (n + 1 < len && s[n + 1] != ']' && n < sizeof section - 1) {
                section[n] = s[n + 1];
                ++n;
            }
            section[n] = '\0';
            inSection = true;
            continue;
        }
        const char* eq = static_cast<const char*>(std::memchr(s, '=', len));
        if (!eq || !inSection || strcasecmp(section, szSection) != 0) continue;
        const char* ke = eq;
        while (ke > s && (ke[-1] == ' ' || ke[-1] == '\t')) --ke;
        if (static_cast<size_t>(ke - s) != std::strlen(szKey) || strncasecmp(s, szKey, ke - s) != 0) continue;
        const char* v = eq + 1;
        while (*v == ' ' || *v == '\t') ++v;
        const char* ve = p;
        while (ve > v && (ve[-1] == ' ' || ve[-1] == '\t' || ve[-1] == '\r')) --ve;
        size_t vn = static_cast<size_t>(ve - v) < sizeof s_value - 1 ? static_cast<size_t>(ve - v) : sizeof s_value - 1;
        std::memcpy(s_value, v, vn);
        s_value[vn] = '\0';
        return s_value;
    }
    return nullptr;
}

const char* CINIFile::szGetString(const char* szSection, const char* szKey, const char* szDefault) {
    const char* v = Find(szSection, szKey);
    return v ? v : szDefault;
}

bool CINIFile::bGetBool(const char* szSection, const char* szKey, bool bDefault) {
    const char* v = Find(szSection, szKey);
    return v ? (v[0] == 'T' || v[0] == 't' || v[0] == '1') : bDefault;
}

int CINIFile::iGetInteger(const char* szSection, const char* szKey, int iDefault) {
    const char* v = Find(szSection, szKey);
    return v ? std::atoi(v) : iDefault;
}

float CINIFile::fGetFloat(const char* szSection, const char* szKey, float fDefault) {
    const char* v = Find(szSection, szKey);
    return v ? static_cast<float>(std::atof(v)) : fDefault;
}
