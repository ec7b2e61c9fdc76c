/*
 * Adds an open flag to the disc stream, so that closing twice is harmless and Read returns 0
 * without an open file.
 */
#include "foundation/sfile.h"

int CSFile::iOpen(const char* szName, const char* szMode) {
    Close();
    m_iOpen = STRM_NgcDVD::iOpen(szName, szMode) ? 1 : 0;
    return m_iOpen;
}

void CSFile::Close() {
    if (!m_iOpen) return;
    STRM_NgcDVD::Close();
    m_iOpen = 0;
}

int CSFile::Read(int iSize, void* pvBuffer) {
    if (!m_iOpen || iSize < 0) return 0;
    return STRM_NgcDVD::iReadBin(pvBuffer, static_cast<unsigned long>(iSize));
}
