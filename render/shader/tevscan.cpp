/*
 * Cuts the pieces of a shader text out with plain character loops over a pointer and a length, so
 * the text needs no terminator. Small finders return an index or -1, and the pattern scans below
 * them turn these indices into a half-open span. A scan that fails returns false and leaves the
 * caller's span as it was. No state is kept between calls, so a caller that walks statements or
 * tokens carries its own position.
 */
#include "render/shader/tevscan.h"

#include <cctype>
#include <cstring>

namespace {

// The cast is needed because isalnum is undefined for negative values, which a plain char can hold
// for bytes above 127.
bool bWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The first occurrence of word at or after from (any case), or -1.
int iFindNoCase(const char* s, int n, int from, const char* szWord) {
    const int w = static_cast<int>(std::strlen(szWord));
    for (int i = from; i + w <= n; ++i) {
        int k = 0;
        while (k < w && std::tolower(static_cast<unsigned char>(s[i + k])) ==
                            std::tolower(static_cast<unsigned char>(szWord[k])))
            ++k;
        if (k == w) return i;
    }
    return -1;
}

int iFindChar(const char* s, int n, int from, char c) {
    for (int i = from; i < n; ++i)
        if (s[i] == c) return i;
    return -1;
}

// The first two-character sequence ab at or after from, or -1; the last one starting at or
// after from, or -1.
int iFindPair(const char* s, int n, int from, char a, char b) {
    for (int i = from; i + 1 < n; ++i)
        if (s[i] == a && s[i + 1] == b) return i;
    return -1;
}
int iFindLastPair(const char* s, int n, int from, char a, char b) {
    // Starting at n - 2 keeps s[i + 1] inside the text; with fewer than two characters the loop
    // does not run.
    for (int i = n - 2; i >= from; --i)
        if (s[i] == a && s[i + 1] == b) return i;
    return -1;
}

bool bSet(TEV_Span& m, int iStart, int iEnd) {
    m.iStart = iStart;
    m.iEnd = iEnd;
    return true;
}

}  // namespace

bool bTEVFindLineComment(const char* s, int n, TEV_Span& m) {
    const int i = iFindPair(s, n, 0, '/', '/');
    if (i < 0) return false;
    const int iLineEnd = iFindChar(s, n, i, '\n');
    return bSet(m, i, iLineEnd < 0 ? n : iLineEnd);
}

bool bTEVFindBlockComment(const char* s, int n, TEV_Span& m, bool* pbHoldsAnother) {
    // A later "/*" cannot find a "*/" the first one does not find: the first "/*" decides.
    const int i = iFindPair(s, n, 0, '/', '*');
    if (i < 0) return false;
    const int j = iFindLastPair(s, n, i + 2, '*', '/');
    if (j < 0) return false;
    if (pbHoldsAnother) {
        const int k = iFindPair(s, n, i + 2, '*', '/');
        *pbHoldsAnother = k >= 0 && k < j;
    }
    return bSet(m, i, j + 2);
}

bool bTEVFindScope(const char* s, int n, TEV_Span& m) {
    const int i = iFindNoCase(s, n, 0, "tevblock");
    if (i < 0) return false;
    const int j = iFindChar(s, n, i + 8, '{');
    if (j < 0) return false;
    return bSet(m, i, j + 1);
}

bool bTEVFindBody(const char* s, int n, TEV_Span& m) {
    const int i = iFindChar(s, n, 0, '{');
    if (i < 0) return false;
    for (int j = n - 1; j > i; --j)
        if (s[j] == '}') return bSet(m, i, j + 1);
    return false;
}

bool bTEVFindStatement(const char* s, int n, int from, TEV_Span& m) {
    if (from < 0 || from > n) return false;
    const int j = iFindChar(s, n, from, ';');
    if (j < 0) return false;
    return bSet(m, from, j + 1);
}

bool bTEVFindParameters(const char* s, int n, TEV_Span& m) {
    for (int i = iFindChar(s, n, 0, '('); i >= 0;) {
        const int iLineEnd = iFindChar(s, n, i + 1, '\n');
        const int e = iLineEnd < 0 ? n : iLineEnd;
        for (int j = e - 1; j > i; --j)
            if (s[j] == ')') return bSet(m, i, j + 1);
        // No ")" on this line: no "(" before its end matches either.
        if (iLineEnd < 0) return false;
        // For "F(\nG(1)" the first "(" has no partner on its line, so the search resumes on the
        // next line and matches "(1)".
        i = iFindChar(s, n, iLineEnd + 1, '(');
    }
    return false;
}

bool bTEVFindObject(const char* s, int n, TEV_Span& m) {
    for (int i = 0; i < n; ++i) {
        if (s[i] != '.' && s[i] != ';') continue;
        // Walking back from the separator drops leading blanks: " TEV0.F" gives the span 1 to 6,
        // "TEV0.".
        int iStart = i;
        while (iStart > 0 && bWordChar(s[iStart - 1])) --iStart;
        return bSet(m, iStart, i + 1);
    }
    return false;
}

bool bTEVFindMember(const char* s, int n, TEV_Span& m) {
    const int i = iFindChar(s, n, 0, '.');
    if (i < 0) return false;
    int j = i + 1;
    while (j < n && (bWordChar(s[j]) || s[j] == '-')) ++j;
    return bSet(m, i, j);
}

TEV_Span oTEVFindFunction(const char* s, int n) {
    int j = 0;
    while (j < n && (bWordChar(s[j]) || (s[j] >= '+' && s[j] <= '/') || s[j] == '*')) ++j;
    TEV_Span m;
    bSet(m, 0, j);
    return m;
}

// Resuming at iEnd + 1 steps over the comma: "A,,B" yields "A", an empty token and "B", and then
// position 5 exceeds the length 4 and ends the walk.
bool bTEVFindToken(const char* s, int n, int from, TEV_Span& m) {
    if (from < 0 || from > n) return false;
    const int j = iFindChar(s, n, from, ',');
    return bSet(m, from, j < 0 ? n : j);
}

bool bTEVContains(const char* s, int n, const char* szWord) { return iFindNoCase(s, n, 0, szWord) >= 0; }
