// Camera paths: eight key-framed curves loaded from ".cam" files and played by an animated camera.
// Stand-in until camera paths are built: a path keeps its name and kind; importing checks the
// file's header only.
#pragma once

class CCamSequence {
public:
    static constexpr int NAME_SIZE = 128;
    enum { KIND_EMPTY = 0, KIND_ACAM = 1, KIND_ACAF = 2 };

    CCamSequence() { Clear(); }
    // Empty: kind 0, duration 0; the name stays.
    void Clear() {
        m_fDuration = 0.0f;
        m_iKind = KIND_EMPTY;
    }

    float m_fDuration = 0.0f;
    int m_iKind = KIND_EMPTY;
    char m_szName[NAME_SIZE] = "";
};

class CAnimCamera {
public:
    // Loads the path into the sequence: the file must be found and start with "ACAM" or "ACAF"
    // and version 1. false on failure, the sequence then empty.
    static bool bImportSequence(const char* szPath, CCamSequence* poSequence, float fScale);
};
