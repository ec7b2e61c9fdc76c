/*
 * Keeps a cursor and two lengths over one block: mUsedLength bounds reads, mLength bounds seeks
 * and the writes that fit without growth. Open records in mAllocated whether the block is owned,
 * which decides whether Write may grow it and Close frees it.
 */
#include "animation/core/memoryfile.h"

#include <cstring>

namespace KCore {

bool MemoryFile::Open(unsigned char* memory, unsigned int length) {
    // Must come before mAllocated is overwritten, because Close reads the old flag to decide
    // whether to free the previous block.
    Close();
    mPreAllocSize = 1024;
    mAllocated = memory == nullptr;
    if (mAllocated && length) memory = static_cast<unsigned char*>(Allocate(length, 4, 4));
    mMemoryStart = mCurrentPos = memory;
    mLength = mUsedLength = memory ? length : 0;
    return true;
}

void MemoryFile::Close() {
    if (mAllocated && mMemoryStart) Free(mMemoryStart);
    mMemoryStart = mCurrentPos = nullptr;
    mLength = mUsedLength = 0;
}

unsigned int MemoryFile::Read(void* data, unsigned int length) {
    const unsigned int pos = GetPos();
    // Seek and Forward may leave the cursor past mUsedLength, where the plain subtraction would
    // wrap.
    const unsigned int left = pos < mUsedLength ? mUsedLength - pos : 0;
    if (length > left) length = left;
    if (length) std::memcpy(data, mCurrentPos, length);
    mCurrentPos += length;
    return length;
}

unsigned int MemoryFile::Write(const void* data, unsigned int length) {
    const unsigned long long pos = GetPos();
    const unsigned long long end = pos + length;
    if (end > mLength) {
        if (!mAllocated) return 0;
        // With mLength 100, position 90 and 20 bytes to write, end is 110 and the block grows to
        // 100 + 110 + 1024 = 1234 bytes.
        const unsigned long long grown = mLength + end + mPreAllocSize;
        if (grown > 0xFFFFFFFFull) return 0;
        void* block = Realloc(mMemoryStart, static_cast<size_t>(grown), 4, 4);
        if (!block) return 0;
        mMemoryStart = static_cast<unsigned char*>(block);
        // Realloc may have moved the block, so the cursor is rebuilt from its offset.
        mCurrentPos = mMemoryStart + pos;
        mLength = static_cast<unsigned int>(grown);
    }
    if (length) std::memcpy(mCurrentPos, data, length);
    mCurrentPos += length;
    mUsedLength = GetPos();
    return length;
}

unsigned char MemoryFile::GetNextByte() {
    if (IsEOF()) return 0;
    return *mCurrentPos++;
}

bool MemoryFile::Forward(unsigned int numBytes) {
    if (static_cast<unsigned long long>(GetPos()) + numBytes > mLength) return false;
    mCurrentPos += numBytes;
    return true;
}

bool MemoryFile::Seek(unsigned int position) {
    if (position > mLength) return false;
    mCurrentPos = mMemoryStart + position;
    return true;
}

}  // namespace KCore
