// Helpers around the engine's strings: printf-style formatting into one shared buffer, the two
// widths converted into each other (bytes are ISO 8859-1 code points; a unit from 256 up narrows
// to byte 127), file-name extensions and slashes, and line counts of UTF-16 text.
#pragma once
#include <cstdarg>
#include <cstddef>

#include "menu_engine/core/basicstring.h"

namespace sorvo {

// The runtime's vsnprintf.
int Vsnprintf(char* pcBuffer, unsigned long ulSize, const char* szFormat, va_list args);

class StringUtil {
public:
    static constexpr std::size_t FORMAT_BUFFER_SIZE = 8192;

    // Formats into the shared buffer, cut at 8,191 bytes and always terminated, and returns the
    // buffer: valid until the next call, so callers copy it at once. Main thread only; allocates
    // nothing.
    static const char* FormatString(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));

    static unsigned short ToUnicode(char c) { return static_cast<unsigned char>(c); }
    static unsigned short ToUnicode(unsigned short us) { return us; }
    static char ToAnsi(unsigned short us) { return static_cast<char>(us < 256 ? us : 127); }

    // Unit for unit; a null text gives an empty string.
    static BasicString<unsigned short> ToUnicode(const char* sz);
    static BasicString<unsigned short> ToUnicode(const BasicString<char>& s);
    static BasicString<unsigned short> ToUnicode(const unsigned short* pus);
    static BasicString<char> ToAnsi(const unsigned short* pus);
    static BasicString<char> ToAnsi(const BasicString<unsigned short>& s);

    // Just after the last '.' of the name (a dot in a folder counts), or "" without one.
    static const char* FindExtension(const BasicString<char>& name);
    // The name up to its last '.'; the whole name when it has none or when the last slash comes
    // after it.
    static void StripExtension(const BasicString<char>& name, BasicString<char>& out);
    // The position of the last '/' or '\', or npos.
    static std::size_t FindLastSlash(const BasicString<char>& name);

    // Units of code 32 or more in the 0-based line of a zero-terminated text whose lines end at
    // units below 32; 0 for a negative line, a line that does not exist or a null text.
    static int GetNbCharInLine(const unsigned short* pusText, int iLine);
    // Units before the first 0 (0 for null).
    static std::size_t StringLength(const unsigned short* pus);

private:
    static char ms_acFormatBuffer[FORMAT_BUFFER_SIZE];
};

}  // namespace sorvo
