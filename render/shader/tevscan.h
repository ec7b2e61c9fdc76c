// The text scans of the shader language's parser: each finds the leftmost match of one of the
// parser's few patterns, exactly as a backtracking regular-expression engine would, without
// being one. Matching is case-insensitive; "." crosses line ends only where a scan says so.
// A match is the span [start, end) of the text (s, n); scans that start at a position take it
// as "from" (0 .. n).
#pragma once

struct TEV_Span {
    int iStart = 0;
    int iEnd = 0;
};

// "//.*$" (multi-line): the first "//" to the end of its line, the line feed excluded.
bool bTEVFindLineComment(const char* s, int n, TEV_Span& m);
// "[/][*].*[*][/]" (single-line, greedy): from the first "/*" to the last "*/" that starts after
// it. pbHoldsAnother (when given) tells whether another "*/" lies inside the match.
bool bTEVFindBlockComment(const char* s, int n, TEV_Span& m, bool* pbHoldsAnother);
// "tevblock[^{]*[{]": the first "tevblock" to the first "{" after it.
bool bTEVFindScope(const char* s, int n, TEV_Span& m);
// "{.*}" (single-line, greedy): the first "{" to the last "}" after it.
bool bTEVFindBody(const char* s, int n, TEV_Span& m);
// "[^;]*;" from a position: from there to the first ";" at or after it, the ";" included.
bool bTEVFindStatement(const char* s, int n, int from, TEV_Span& m);
// "[(].*[)]": the first "(" followed by a ")" on its own line, to the last ")" of that line.
bool bTEVFindParameters(const char* s, int n, TEV_Span& m);
// "[a-z0-9_]*[.;": the run of letters, digits and underscores directly before the first "." or
// ";", that character included.
bool bTEVFindObject(const char* s, int n, TEV_Span& m);
// "[.][a-z0-9_-]*": the first "." and the run of letters, digits, "_" and "-" after it.
bool bTEVFindMember(const char* s, int n, TEV_Span& m);
// "[a-z0-9_+-/*]*s*(" with its unclosed group read as empty: the leading run of letters, digits
// and "_", "+", ",", "-", ".", "/", "*" (possibly empty: the scan always matches, at 0).
TEV_Span oTEVFindFunction(const char* s, int n);
// "[^,]*" from a position: from there to the next "," or the end (possibly empty). No match
// from a position past the end.
bool bTEVFindToken(const char* s, int n, int from, TEV_Span& m);
// "WORD.*" searched anywhere: whether the word occurs in the text, in any case.
bool bTEVContains(const char* s, int n, const char* szWord);
