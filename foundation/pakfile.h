// Archive manager: the one way to open a data file by name.
// Stand-in until archives are built: only the loose-file switch exists.
#pragma once

class CPAKFileMgr {
public:
    // Loose files on the disc are consulted only while this is true.
    static bool m_bTryDiskFiles;
};
