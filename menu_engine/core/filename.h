// Files as the engine sees them, implemented by the platform's back end: names (identifiers, and
// the kind of file their extension tells) and readers that open a name and copy its bytes.
#pragma once
#include "menu_engine/core/basicstring.h"

namespace sorvo {

// The kind of file an identifier names, from its extension (without regard to case).
enum FileType : int {
    FILETYPE_NONE = 0,  // none of the kinds below
    FILETYPE_MGM = 1,   // text package
    FILETYPE_MGB = 2,   // binary package
    FILETYPE_DDS = 3,
    FILETYPE_TGA = 4,
    FILETYPE_MFT = 6,  // font
};

class FileName {
public:
    virtual ~FileName() = default;
    virtual void SetIdentifier(const char* szIdentifier) = 0;
    // A name relative to another file name.
    virtual void SetIdentifier(const FileName* poBase, const char* szName) = 0;
    virtual const BasicString<char>& GetIdentifier() const = 0;
    virtual FileType GetFileType() const = 0;
    virtual bool IsEqual(const char* szIdentifier) const = 0;
};

class FileReader {
public:
    virtual ~FileReader() = default;
    // True when the file could be opened.
    virtual bool Open(const FileName* poName) = 0;
    virtual void Close() = 0;
    // Copies the next uiSize bytes.
    virtual void Read(void* pvBuffer, unsigned int uiSize) = 0;
    // Bytes; 0 when nothing is open.
    virtual unsigned int GetFileSize() = 0;
    // Bytes read since the file was opened.
    virtual unsigned int GetPosition() const { return 0; }
    // True once a read asked for more than the file still held (until the next Open or Close).
    virtual bool IsShort() const { return false; }
    // The next uiSize bytes where the reader holds them in memory, read past; null, and nothing
    // read, when it holds no image or fewer bytes remain (Read then serves them).
    virtual const unsigned char* Take(unsigned int uiSize) {
        (void)uiSize;
        return nullptr;
    }
};

}  // namespace sorvo
