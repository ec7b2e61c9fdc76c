// In-place helpers on zero-terminated text: blanks and lines, lower case, slashes, paths and
// words. Every copy into a caller's buffer is bounded and terminated.
#pragma once

// Words of a line: the words one after another with their terminators in the pool, and a
// pointer to each.
struct TListOfWords {
    static constexpr unsigned int kPoolSize = 2048;
    static constexpr unsigned int kMaxWords = 128;
    unsigned int uiNbWords;
    char acPool[kPoolSize];
    char* apszWords[kMaxWords];
};

// First character that is not a space or tab.
char* szSkipBlanks(char* s);
// First character that is not a space, tab, line feed or carriage return.
char* szSkipBlanksMultiline(char* s);
// Start of the next line: past the first line end (or at the terminator), then past every
// following line feed and carriage return.
char* szSkipLine(char* s);
// Lower-cases 'A'-'Z' into out (in place when out is null), terminator included; returns the
// written text.
char* StrLwr(char* s, char* out = nullptr);
// Every backslash becomes a slash.
void Convert2FWSlashes(char* s);
// Cuts the text at its last '.' (also inside a folder name); a text whose only '.' is its first
// character, or that has none, is unchanged.
void TakeOutExtension(char* s);
// Cuts the text at its last slash or backslash, leaving the folder; a bare name becomes empty.
void ExtractPath(char* s);
// The part after the last slash or backslash (the whole path when there is none) into out, a
// buffer of max bytes: at most max - 1 characters and the terminator.
void GetFilename(const char* path, char* out, unsigned int max);
// The folder of the path into out, a buffer of max bytes (cut as ExtractPath does).
void GetDirectory(const char* path, char* out, unsigned int max);
// Splits the line into words separated by runs of spaces and tabs, up to its terminator,
// carriage return or line feed. The line must start with its first word. A line whose words do
// not fit the list is refused: false, and no words.
bool ParsePhrase(const char* line, TListOfWords* words);
