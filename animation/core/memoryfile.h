// KCore::MemoryFile: a file over a block of memory.
//
// Opened over a caller's block it reads and writes that block in place and never grows it;
// opened without one it owns a block that grows on writes (by the needed end plus the
// pre-allocation size) and is freed by Close. Reads stop at the file size; a write that would
// pass the end of a caller's block writes nothing.
#pragma once

#include "animation/core/memory.h"
#include "animation/core/stream.h"

namespace KCore {

class MemoryFile : public File {
public:
    KCORE_MEMORY_CATEGORY(4)
    enum { TYPE_ID = 2 };

    MemoryFile()
        : mMemoryStart(nullptr), mCurrentPos(nullptr), mLength(0), mUsedLength(0), mPreAllocSize(1024), mAllocated(false) {}
    ~MemoryFile() override { Close(); }

    // Over memory (used in place), or an owned block of length bytes when memory is null.
    bool Open(unsigned char* memory = nullptr, unsigned int length = 0);

    unsigned int GetType() const override { return TYPE_ID; }
    // Copies at most the bytes left before the file size; returns how many it copied.
    unsigned int Read(void* data, unsigned int length) override;
    // Returns length, or 0 when nothing was written (past a caller's block, or no memory).
    unsigned int Write(const void* data, unsigned int length) override;

    void Close() override;
    void Flush() override {}
    bool IsEOF() const override { return GetPos() >= mUsedLength; }
    // The byte at the position, moving on; 0 at the end of the file (without moving).
    unsigned char GetNextByte() override;
    unsigned int GetPos() const override { return static_cast<unsigned int>(mCurrentPos - mMemoryStart); }
    unsigned int GetFileSize() const override { return mUsedLength; }
    bool WriteByte(unsigned char value) override { return Write(&value, 1) == 1; }
    bool Forward(unsigned int numBytes) override;
    bool Seek(unsigned int position) override;
    bool IsOpen() const override { return mMemoryStart != nullptr; }

    unsigned char* GetMemoryStart() const { return mMemoryStart; }
    unsigned int GetBufferLength() const { return mLength; }
    bool IsOwned() const { return mAllocated; }
    void SetPreAllocSize(unsigned int size) { mPreAllocSize = size; }

private:
    unsigned char* mMemoryStart;
    unsigned char* mCurrentPos;
    unsigned int mLength;      // usable bytes of the block
    unsigned int mUsedLength;  // the file's content
    unsigned int mPreAllocSize;
    bool mAllocated;
};

}  // namespace KCore
