// KCore::DiskFile: a file over the C runtime's buffered files. Every runtime failure shows in
// the results (false, 0 or no handle).
#pragma once

#include <cstdio>

#include "animation/core/kstring.h"
#include "animation/core/memory.h"
#include "animation/core/stream.h"

namespace KCore {

class DiskFile : public File {
public:
    KCORE_MEMORY_CATEGORY(0)
    enum { TYPE_ID = 1 };

    // r, w, r+, w+, a, a+.
    enum EMode {
        READ = 0,
        WRITE = 1,
        READWRITE = 2,
        READWRITECREATE = 3,
        APPEND = 4,
        READWRITEAPPEND = 5,
    };

    DiskFile() : mFile(nullptr), mMode(READ) {}
    ~DiskFile() override { Close(); }

    // Closes a file still open, then opens fileName; untranslated appends b to the access text,
    // else t. False for a mode outside 0 to 5 or when the runtime gives no handle.
    bool Open(const char* fileName, EMode mode, bool untranslated);
    // The runtime's access text of a mode ("w+t" for mode 3 translated); empty for an unknown mode.
    static void GetAccessText(EMode mode, bool untranslated, char text[4]);

    unsigned int GetType() const override { return TYPE_ID; }
    // One item of length bytes: length when transferred whole, else 0.
    unsigned int Read(void* data, unsigned int length) override;
    unsigned int Write(const void* data, unsigned int length) override;

    void Close() override;
    void Flush() override;
    bool IsEOF() const override;
    unsigned char GetNextByte() override;
    unsigned int GetPos() const override;
    unsigned int GetFileSize() const override;
    bool WriteByte(unsigned char value) override;
    bool Forward(unsigned int numBytes) override;
    bool Seek(unsigned int position) override;
    bool IsOpen() const override { return mFile != nullptr; }

    const String& GetFileName() const { return mFileName; }
    EMode GetMode() const { return mMode; }

private:
    String mFileName;
    FILE* mFile;
    EMode mMode;
};

}  // namespace KCore
