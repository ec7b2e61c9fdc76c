// KCore::String: the animation library's owning, growable 8-bit string.
//
// Text, length and capacity (the buffer holds capacity + 1 bytes). Buffers come from the
// reallocation hook (memory category 2, alignment 4, memory block 1) and grow to exactly what
// is needed, never geometrically. A default string has no buffer and reads as "".
#pragma once

#include "animation/core/memory.h"

namespace KCore {

class String {
public:
    KCORE_MEMORY_CATEGORY(2)

    String() : mData(nullptr), mLength(0), mMaxLength(0) {}
    String(const char* text);
    String(const String& other);
    String& operator=(const String& other);
    ~String();

    const char* AsChar() const { return mData ? mData : ""; }
    const char* GetData() const { return mData; }
    unsigned int GetLength() const { return mLength; }
    unsigned int GetMaxLength() const { return mMaxLength; }

    // Makes the string `length` characters long with room for at least length + extra.
    void Alloc(unsigned int length, unsigned int extra);
    // Appends count characters (a 0 among them included).
    void Concat(const char* text, unsigned int count);
    // Replaces the text with count characters of text; a null text empties the string and frees
    // its buffer. The source may lie in the string's own buffer.
    void Copy(const char* text, unsigned int count);
    bool IsEqual(const char* text) const;
    bool IsEqualNoCase(const char* text) const;
    void TrimLeft(char c);
    void TrimRight(char c);
    void Trim(char c);
    // printf-style formatting into the string: at least 2048 characters are reserved and the
    // buffer grows to hold the whole result.
    String& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool operator==(const String& o) const;

private:
    // Reallocates the buffer to capacity + 1 bytes; on failure the string is left empty with no
    // buffer.
    bool Reallocate(unsigned int capacity);

    char* mData;
    unsigned int mLength;
    unsigned int mMaxLength;
};

}  // namespace KCore
