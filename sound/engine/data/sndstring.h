// The sound engine's string helpers and its string class.
//
// The bounded copies never write past their bound: a text that does not fit is cut and reported
// (code 8 of the error display). sndCString keeps its text in the engine heap; an empty string
// holds no buffer and reads as "".
#pragma once

#include <cstdarg>
#include <cstdint>

#include "sound/engine/data/sndtypes.h"

// Compares byte by byte with 'A'-'Z' read as 'a'-'z' (no other folding), up to the first
// difference or the end of b. → the difference of the two signed bytes there.
int32_t SND_fn_lStriCmp(const char* a, const char* b);
// Copies src into the uSize bytes of dst; a source that does not fit whole is reported, cut and
// ended at dst[uSize - 1]. Nothing for a size of 0.
void SND_fn_vStrncpy(char* dst, const char* src, uint32_t ulSize);
// Appends src to the text in the uSize bytes of dst, only when dst has room for more than its
// terminator; a source that does not fit whole is reported and cut.
void SND_fn_vStrncat(char* dst, const char* src, uint32_t ulSize);
// An optional '-', then decimal digits up to the first other character (wrapping like the
// console's 32-bit arithmetic); 0 for a text without digits.
int32_t SND_fn_lStringToLong(const char* szText);

class sndCString {
public:
    // Format keeps this many characters at most.
    static constexpr uint32_t FORMAT_SIZE = 513;

    sndCString() = default;
    sndCString(const char* szText);  // NOLINT: the engine converts texts implicitly
    sndCString(const sndCString& oOther);
    ~sndCString() { FreeString(); }

    // Construction and assignment never fail visibly: without memory the string is left empty.
    sndCString& operator=(const char* szText);  // null empties it
    sndCString& operator=(const sndCString& oOther);

    void FreeString();
    // The first n characters of s (n <= strlen(s), else nothing changes); n = 0 empties it. The
    // buffer grows to n + 1 bytes when it is smaller, and is kept otherwise.
    void CopyString(const char* s, uint32_t n);
    // Appends the first n characters of s (n <= strlen(s), else nothing changes). Without memory
    // the string stays as it was and code 10 is reported.
    void Append(const char* s, uint32_t n);
    sndCString& operator+=(char c);

    // strcmp order of the texts.
    bool operator<(const sndCString& oOther) const;
    operator const char*() const { return m_pcBuffer ? m_pcBuffer : ""; }
    uint32_t GetLength() const;
    uint32_t GetCapacity() const { return m_ulCapacity; }

    // The text becomes the formatted one, cut at 512 characters, in a buffer of FORMAT_SIZE bytes.
    // → 0; SND_C_E_INVALIDARG for a null format and SND_C_E_OUTOFMEMORY (reported, code 10)
    // without memory, the string then left as it was. The arguments may be this string's text.
    SndResult Format(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
    SndResult FormatV(const char* szFormat, va_list ap);

private:
    // Makes the buffer hold at least ulSize bytes, keeping the text. False without memory (the
    // buffer then kept).
    bool bReserve(uint32_t ulSize);

    char* m_pcBuffer = nullptr;
    uint32_t m_ulCapacity = 0;
};
