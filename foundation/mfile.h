// A file image already in memory. The game's data files are little-endian: each multi-byte
// field is converted to host order in place the first time it is read, and the furthest
// position ever reached (the high-water mark) keeps a second pass over the same shared bytes
// from converting them back.
//
// Reads are bounds-checked: a read that runs past the end of the image returns what is there
// (the missing bytes read as 0), leaves the position at the end and marks the failure, which
// stays until the next opening.
#pragma once

class CMFile {
public:
    enum {
        FLAG_OPEN = 1u << 0,
        FLAG_CONVERTED_NOW = 1u << 1,  // a field was converted during this opening
        FLAG_CONVERTED = 1u << 2,      // the image was converted during an earlier opening
        FLAG_FAILED = 1u << 3,         // a read ran past the end during this opening
    };

    CMFile() = default;
    ~CMFile() { Close(); }
    CMFile(const CMFile&) = delete;
    CMFile& operator=(const CMFile&) = delete;

    // Opens over size bytes at data (not owned); the mark and the earlier conversion stay. → 1.
    int iOpen(void* pvData, int iSize);
    void Reopen();
    void Close();
    // Forgets the image and its conversion state.
    void Invalidate();

    // origin 0: to offset; 1: by offset; 2: to size - offset. Clamped to 0 .. size.
    void Seek(int iOrigin, int iOffset);

    int iSize() const { return bIsOpen() ? m_iSize : 0; }
    int iGetPos() const { return bIsOpen() ? m_iPos : 0; }
    void* pGetPointer() const { return bIsOpen() ? m_pucData + m_iPos : nullptr; }

    unsigned char cRead();
    short sRead();
    int iRead();
    float fRead();
    // Pointers to count fields in the image (copied to out when given); null when the fields do
    // not fit, in which case out receives what is there, zero-filled.
    int* piRead(int iCount, int* piOut);
    char* pcRead(int iCount, char* pcOut);
    void* pRead(int iCount, void* pvOut);

    // Marks the image modified: closing this opening then marks it converted, so that later
    // openings convert nothing (for readers that change the bytes in place themselves).
    void MarkModified() {
        if (bIsOpen()) m_uiFlags |= FLAG_CONVERTED_NOW;
    }
    // Whether an earlier opening converted (or modified) the image.
    bool bIsConverted() const { return (m_uiFlags & FLAG_CONVERTED) != 0; }

    bool bIsOpen() const { return (m_uiFlags & FLAG_OPEN) != 0; }
    bool bFailed() const { return (m_uiFlags & FLAG_FAILED) != 0; }
    int iGetMark() const { return m_iMark; }
    unsigned int uiGetFlags() const { return m_uiFlags; }

private:
    // Takes iBytes at the position: returns where they start, or null when they do not all fit
    // (then the position goes to the end and the failure is marked; *piAvail tells what is there).
    unsigned char* Take(int iBytes, int* piAvail);
    // Converts iCount little-endian fields of iWidth bytes at p to host order, when due.
    void Convert(unsigned char* p, int iWidth, int iCount, int iStart);
    void Advance(int iBytes);
    // The next little-endian field of sizeof(T) bytes, converted when due.
    template <typename T>
    T ReadField();

    unsigned char* m_pucData = nullptr;
    int m_iSize = 0;
    int m_iPos = 0;
    int m_iMark = 0;
    unsigned int m_uiFlags = 0;
};
