/*
 * Scans and edits zero-terminated text without allocating memory. The small tests for blanks, line
 * ends and separators are shared by the scanning functions; none of them matches the terminator,
 * so skipping loops stop there. The path helpers treat slash and backslash alike.
 */
#include "foundation/stringutils.h"

#include <cstring>

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The last slash or backslash of the text, or null.
const char* LastSeparator(const char* s) {
    const char* last = nullptr;
    for (; *s; ++s)
        if (IsSeparator(*s)) last = s;
    return last;
}

void CopyBounded(const char* from, char* out, unsigned int max) {
    if (!out || max == 0) return;
    // strncpy leaves text that is too long without a terminator, so the last byte is written
    // separately.
    std::strncpy(out, from, max - 1);
    out[max - 1] = '\0';
}
}  // namespace

char* szSkipBlanks(char* s) {
    while (IsBlank(*s)) ++s;
    return s;
}

char* szSkipBlanksMultiline(char* s) {
    while (IsBlank(*s) || IsLineEnd(*s)) ++s;
    return s;
}

char* szSkipLine(char* s) {
    while (*s && !IsLineEnd(*s)) ++s;
    while (IsLineEnd(*s)) ++s;
    return s;
}

char* StrLwr(char* s, char* out) {
    char* to = out ? out : s;
    size_t i = 0;
    for (; s[i]; ++i) to[i] = (s[i] >= 'A' && s[i] <= 'Z') ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
    to[i] = '\0';
    return to;
}

void Convert2FWSlashes(char* s) {
    for (; *s; ++s)
        if (*s == '\\') *s = '/';
}

void TakeOutExtension(char* s) {
    char* dot = std::strrchr(s, '.');
    // "a.tar.gz" becomes "a.tar", while ".ini" stays as it is.
    if (dot && dot != s) *dot = '\0';
}

void ExtractPath(char* s) {
    const char* last = LastSeparator(s);
    // Both "name" and "/name" become empty: a missing separator and one at index 0 cut at the same
    // place.
    s[last ? last - s : 0] = '\0';
}

void GetFilename(const char* path, char* out, unsigned int max) {
    const char* last = LastSeparator(path);
    CopyBounded(last ? last + 1 : path, out, max);
}

void GetDirectory(const char* path, char* out, unsigned int max) {
    if (!out || max == 0) return;
    CopyBounded(path, out, max);
    ExtractPath(out);
}

bool ParsePhrase(const char* line, TListOfWords* words) {
    // Cleared first, so a refused line reports no words even when some were already copied.
    words->uiNbWords = 0;
    unsigned int used = 0, count = 0;
    const char* p = line;
    while (*p && !IsLineEnd(*p)) {
        const char* start = p;
        while (*p && !IsLineEnd(*p) && !IsBlank(*p)) ++p;
        const unsigned int length = static_cast<unsigned int>(p - start);
        // The terminator counts too: an empty pool takes a word of 2047 characters, but not one of
        // 2048.
        if (count == TListOfWords::kMaxWords || length + 1 > TListOfWords::kPoolSize - used) return false;
        char* word = words->acPool + used;
        std::memcpy(word, start, length);
        word[length] = '\0';
        words->apszWords[count++] = word;
        used += length + 1;
        while (IsBlank(*p)) ++p;
    }
    words->uiNbWords = count;
    return true;
}
