// Persistent data: what lives for the whole run.
// Stand-in until the persistent data are built.
#pragma once

class CPersistant {
public:
    static void Init(int iDisplayContextBlock, const char* szLanguage);
};
