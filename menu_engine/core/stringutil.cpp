/*
 * Converts, measures and splits text one unit at a time, so a converted string has as many units
 * as its source. FormatString passes its arguments through Vsnprintf into the one static buffer;
 * the conversions build strings of their own.
 */
#include "menu_engine/core/stringutil.h"

#include <cstdio>

namespace sorvo {

char StringUtil::ms_acFormatBuffer[StringUtil::FORMAT_BUFFER_SIZE];

int Vsnprintf(char* pcBuffer, unsigned long ulSize, const char* szFormat, va_list args) {
    return std::vsnprintf(pcBuffer, ulSize, szFormat, args);
}

const char* StringUtil::FormatString(const char* szFormat, ...) {
    va_list args;
    va_start(args, szFormat);
    // A null format counts as empty, and the returned length is dropped, so the caller is not told
    // when text was cut.
    Vsnprintf(ms_acFormatBuffer, FORMAT_BUFFER_SIZE, szFormat ? szFormat : "", args);
    va_end(args);
    ms_acFormatBuffer[FORMAT_BUFFER_SIZE - 1] = 0;
    return ms_acFormatBuffer;
}

BasicString<unsigned short> StringUtil::ToUnicode(const char* sz) {
    BasicString<unsigned short> out;
    if (!sz) return out;
    out.resize(std::char_traits<char>::length(sz));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = ToUnicode(sz[i]);
    return out;
}

BasicString<unsigned short> StringUtil::ToUnicode(const BasicString<char>& s) {
    BasicString<unsigned short> out(s.size(), 0);
    for (std::size_t i = 0; i < s.size(); ++i) out[i] = ToUnicode(s[i]);
    return out;
}

BasicString<unsigned short> StringUtil::ToUnicode(const unsigned short* pus) {
    return pus ? BasicString<unsigned short>(pus) : BasicString<unsigned short>();
}

// StringLength gives 0 for null, so the loop never reads it. Code 233 stays byte 233, while 8364
// becomes 127.
BasicString<char> StringUtil::ToAnsi(const unsigned short* pus) {
    BasicString<char> out(StringLength(pus), 0);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = ToAnsi(pus[i]);
    return out;
}

BasicString<char> StringUtil::ToAnsi(const BasicString<unsigned short>& s) {
    BasicString<char> out(s.size(), 0);
    for (std::size_t i = 0; i < s.size(); ++i) out[i] = ToAnsi(s[i]);
    return out;
}

// The result points into name's storage, so it is valid only while name lives unchanged.
// "menu.tar.gz" gives "gz".
const char* StringUtil::FindExtension(const BasicString<char>& name) {
    const std::size_t dot = name.rfind('.');
    return dot == BasicString<char>::npos ? "" : name.c_str() + dot + 1;
}

void StringUtil::StripExtension(const BasicString<char>& name, BasicString<char>& out) {
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = FindLastSlash(name);
    // A dot before the last slash belongs to a folder: "dir.v2/readme" has its dot at 3 and its
    // slash at 6, so it is kept whole.
    if (dot == BasicString<char>::npos || (slash != BasicString<char>::npos && slash > dot))
        out = name;
    else
        out = name.substr(0, dot);
}

std::size_t StringUtil::FindLastSlash(const BasicString<char>& name) { return name.find_last_of("/\\"); }

int StringUtil::GetNbCharInLine(const unsigned short* pusText, int iLine) {
    if (!pusText || iLine < 0) return 0;
    int iCurrent = 0;
    int iCount = 0;
    for (const unsigned short* pus = pusText; *pus; ++pus) {
        // Each unit below 32 ends a line by itself, so "a\r\nb" has three lines, of 1, 0 and 1
        // units.
        if (*pus < 32) {
            if (iCurrent == iLine) return iCount;
            ++iCurrent;
        } else if (iCurrent == iLine) {
            ++iCount;
        }
    }
    return iCurrent == iLine ? iCount : 0;
}

std::size_t StringUtil::StringLength(const unsigned short* pus) {
    return pus ? UnitTraits::length(pus) : 0;
}

}  // namespace sorvo
