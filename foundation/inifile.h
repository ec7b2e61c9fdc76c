// INI files: sections in square brackets holding key = value lines.
#pragma once

class CINIFile {
public:
    CINIFile();
    explicit CINIFile(const char* szPath);
    ~CINIFile();
    CINIFile(const CINIFile&) = delete;
    CINIFile& operator=(const CINIFile&) = delete;

    void Init(const char* szPath);
    bool bIsInitialized() const { return m_bInitialized; }

    const char* szGetString(const char* szSection, const char* szKey, const char* szDefault);
    bool bGetBool(const char* szSection, const char* szKey, bool bDefault);
    int iGetInteger(const char* szSection, const char* szKey, int iDefault);
    float fGetFloat(const char* szSection, const char* szKey, float fDefault);

private:
    void Release();
    const char* Find(const char* szSection, const char* szKey) const;

    char* m_pcText = nullptr;
    bool m_bInitialized = false;
};
