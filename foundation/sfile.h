// A loose file of the disc, read through a disc stream (the archive manager and the INI reader).
#pragma once

#include "foundation/stream.h"

class CSFile : public STRM_NgcDVD {
public:
    CSFile() = default;
    ~CSFile() override { Close(); }

    // Closes a previous file, then opens. → 1 on success, 0 otherwise.
    int iOpen(const char* szName, const char* szMode) override;
    void Close() override;
    int iSize() { return static_cast<int>(ulGetSize()); }
    // → the stream's iReadBin result; 0 when not open.
    int Read(int iSize, void* pvBuffer);

private:
    int m_iOpen = 0;
};
