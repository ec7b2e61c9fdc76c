/*
 * Implements the library's file interface on one C runtime handle, which stays null while nothing
 * is open. Each operation tests that handle first, so calls on a closed file yield a failure value
 * instead of reaching the runtime. Opening closes the previous file, and reads, writes and seeks
 * then share the runtime's single position.
 */
#include "animation/core/diskfile.h"

#include <cstring>

namespace KCore {

void DiskFile::GetAccessText(EMode mode, bool untranslated, char text[4]) {
    static const char* const kModes[6] = {"r", "w", "r+", "w+", "a", "a+"};
    text[0] = 0;
    // The unsigned cast also rejects negative modes.
    if (static_cast<unsigned int>(mode) > 5) return;
    std::strcpy(text, kModes[mode]);
    // The longest result, such as "w+b", fills the four characters with its terminator.
    std::strcat(text, untranslated ? "b" : "t");
}

bool DiskFile::Open(const char* fileName, EMode mode, bool untranslated) {
    Close();
    char access[4];
    GetAccessText(mode, untranslated, access);
    if (!access[0] || !fileName) return false;
    mFile = std::fopen(fileName, access);
    mMode = mode;
    // The name and mode are kept even when the runtime could not open the file.
    mFileName.Copy(fileName, static_cast<unsigned int>(std::strlen(fileName)));
    return mFile != nullptr;
}

void DiskFile::Close() {
    if (!mFile) return;
    std::fclose(mFile);
    mFile = nullptr;
}

void DiskFile::Flush() {
    if (mFile) std::fflush(mFile);
}

bool DiskFile::IsEOF() const { return !mFile || std::feof(mFile) != 0; }

// The end of the file gives 255, the same as a real 255 byte; IsEOF tells them apart after the
// read.
unsigned char DiskFile::GetNextByte() { return static_cast<unsigned char>(mFile ? std::fgetc(mFile) : EOF); }

unsigned int DiskFile::GetPos() const {
    if (!mFile) return 0;
    const long pos = std::ftell(mFile);
    return pos < 0 ? 0 : static_cast<unsigned int>(pos);
}

unsigned int DiskFile::GetFileSize() const {
    if (!mFile) return 0;
    const long pos = std::ftell(mFile);
    if (pos < 0 || std::fseek(mFile, 0, SEEK_END) != 0) return 0;
    const long size = std::ftell(mFile);
    // Puts the position back, so asking for the size does not disturb reading.
    std::fseek(mFile, pos, SEEK_SET);
    return size < 0 ? 0 : static_cast<unsigned int>(size);
}

bool DiskFile::WriteByte(unsigned char value) { return mFile && std::fputc(value, mFile) != EOF; }

bool DiskFile::Forward(unsigned int numBytes) { return mFile && std::fseek(mFile, numBytes, SEEK_CUR) == 0; }

bool DiskFile::Seek(unsigned int position) { return mFile && std::fseek(mFile, position, SEEK_SET) == 0; }

unsigned int DiskFile::Read(void* data, unsigned int length) {
    if (!mFile || !length) return 0;
    // All or nothing: asking for 10 bytes with 6 left returns 0, though the position may have
    // moved.
    return std::fread(data, length, 1, mFile) == 1 ? length : 0;
}

unsigned int DiskFile::Write(const void* data, unsigned int length) {
    if (!mFile || !length) return 0;
    return std::fwrite(data, length, 1, mFile) == 1 ? length : 0;
}

}  // namespace KCore
