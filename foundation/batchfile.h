// Line-oriented text files: each meaningful line of a file goes to ParseCommandLine.
//
// Blank lines and the blanks before a line are skipped; a line whose first character is '#' or
// ';', or whose first two are "//", is a comment. The file is read through the archive manager.
#pragma once

class CBatchFile {
public:
    CBatchFile() = default;
    virtual ~CBatchFile() = default;

    // false when the file cannot be opened or is refused; otherwise hands every meaningful line
    // to ParseCommandLine and returns true.
    virtual bool bExec(const char* szPath);
    // The same over a text in memory, terminated, which the lines point into.
    void ExecText(char* pcText);
    // line points at the first character of the line inside a copy of the file; the line is not
    // terminated there: it ends at the first carriage return, line feed or terminator. The copy
    // is freed when bExec returns, so an implementation copies what it keeps.
    virtual void ParseCommandLine(char* szLine);

    // true for a comment line: one starting with '#', ';' or "//".
    static bool bIsComment(const char* szLine);
    // The file's bytes and a terminator in a new allocation of the current memory block, or null
    // when the file cannot be opened or the block cannot hold it (a notice says so). Free it with
    // vFreeing.
    static char* pcLoadText(const char* szPath);
};
