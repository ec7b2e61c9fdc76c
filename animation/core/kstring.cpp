/*
 * Keeps owned text in a single buffer. Reallocate is the one place that obtains a buffer; Alloc,
 * Concat and Copy build on it, and the constructors and Format go through those. While a buffer
 * exists, a 0 follows the last character and mLength does not exceed mMaxLength. A failed
 * allocation leaves mData null and both counts 0, so code that writes after allocating has to test
 * for that first.
 */
#include "animation/core/kstring.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace KCore {

namespace {
constexpr unsigned short kCategory = 2;
constexpr unsigned short kAlignment = 4;
constexpr unsigned short kMemBlock = 1;
}  // namespace

String::String(const char* text) : mData(nullptr), mLength(0), mMaxLength(0) {
    const unsigned int n = text ? static_cast<unsigned int>(std::strlen(text)) : 0;
    Alloc(n, 0);
    if (mData && n) std::memcpy(mData, text, n);
}

String::String(const String& other) : mData(nullptr), mLength(0), mMaxLength(0) {
    if (other.mData) Copy(other.mData, other.mLength);
}

String& String::operator=(const String& other) {
    if (this != &other) Copy(other.mData, other.mLength);
    return *this;
}

String::~String() {
    if (mData) FreeFunction(mData);
}

bool String::Reallocate(unsigned int capacity) {
    void* grown = ReallocFunction(mData, static_cast<unsigned long>(capacity) + 1, kCategory, kAlignment, kMemBlock,
                                  nullptr, static_cast<unsigned int>(-1));
    if (!grown) {
        if (mData) FreeFunction(mData);
        mData = nullptr;
        mLength = mMaxLength = 0;
        return false;
    }
    mData = static_cast<char*>(grown);
    mMaxLength = capacity;
    return true;
}

// Sets the length without filling the text: characters past the old length are undefined until the
// caller writes them.
void String::Alloc(unsigned int length, unsigned int extra) {
    if (!mData || length + extra > mMaxLength) {
        if (!Reallocate(length + extra)) return;
    }
    mLength = length;
    mData[length] = 0;
}

void String::Concat(const char* text, unsigned int count) {
    const unsigned int newLength = mLength + count;
    if (!mData || newLength > mMaxLength) {
        // The source may lie in this buffer, which may move.
        const bool inside = mData && text >= mData && text < mData + mMaxLength + 1;
        const unsigned int offset = inside ? static_cast<unsigned int>(text - mData) : 0;
        const unsigned int oldLength = mLength;
        if (!Reallocate(newLength)) return;
        mLength = oldLength;
        if (inside) text = mData + offset;
    }
    // memmove, because text may point into this string and overlap the destination.
    if (count) std::memmove(mData + mLength, text, count);
    mLength = newLength;
    mData[mLength] = 0;
}

void String::Copy(const char* text, unsigned int count) {
    if (!text) {
        if (mData) FreeFunction(mData);
        mData = nullptr;
        mLength = mMaxLength = 0;
        return;
    }
    // Detaching the old buffer makes Reallocate obtain a fresh one, so a source inside the old
    // buffer stays readable until the copy is done. If the allocation fails, the old text is lost
    // all the same.
    char* old = mData;
    mData = nullptr;
    mLength = mMaxLength = 0;
    if (Reallocate(count)) {
        if (count) std::memcpy(mData, text, count);  // from the old buffer, still alive
        mLength = count;
        mData[count] = 0;
    }
    if (old) FreeFunction(old);
}

bool String::IsEqual(const char* text) const {
    // The length test keeps a string with a 0 inside from matching just the part before it.
    if (!mData || mLength != std::strlen(text)) return false;
    return std::strcmp(mData, text) == 0;
}

bool String::IsEqualNoCase(const char* text) const {
    if (!mData || mLength != std::strlen(text)) return false;
    return strcasecmp(mData, text) == 0;
}

bool String::operator==(const String& o) const {
    return mLength == o.mLength && std::memcmp(AsChar(), o.AsChar(), mLength) == 0;
}

void String::TrimLeft(char c) {
    if (!mData) return;
    unsigned int i = 0;
    while (i < mLength && mData[i] == c) ++i;
    if (i == 0) return;
    if (i == mLength) {
        mLength = 0;
        mData[0] = 0;
        return;
    }
    // The + 1 moves the terminating 0 as well: trimming 'x' from "xxab" has i = 2 and moves three
    // bytes.
    std::memmove(mData, mData + i, mLength - i + 1);
    mLength -= i;
}

void String::TrimRight(char c) {
    if (!mData) return;
    unsigned int end = mLength;
    while (end > 0 && mData[end - 1] == c) --end;
    if (end == mLength) return;
    mLength = end;
    mData[end] = 0;
}

void String::Trim(char c) {
    TrimLeft(c);
    TrimRight(c);
}

String& String::Format(const char* format, ...) {
    // The old text is overwritten from here on, so no argument may point into this string's own
    // buffer.
    Alloc(2048, 0);
    if (!mData) return *this;
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args; the copy serves the second pass, needed when the result is
    // longer than the capacity.
    va_copy(again, args);
    const int written = std::vsnprintf(mData, static_cast<size_t>(mMaxLength) + 1, format, args);
    va_end(args);
    if (written < 0) {
        Alloc(0, 0);
    } else if (static_cast<unsigned int>(written) > mMaxLength) {
        Alloc(static_cast<unsigned int>(written), 0);
        if (mData) std::vsnprintf(mData, static_cast<size_t>(mMaxLength) + 1, format, again);
    } else {
        // The capacity suffices here, so this only sets the length and the terminator.
        Alloc(static_cast<unsigned int>(written), 0);
    }
    va_end(again);
    return *this;
}

}  // namespace KCore
