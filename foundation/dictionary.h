// Dictionaries: numbered texts in files of the language folder.
#pragma once

#include "foundation/batchfile.h"
#include "foundation/dynarray.h"

// A sentence file, read through the archive manager by the batch rules: every meaningful line is
// one sentence. Its first word is a label that is not interpreted; the other words, separated in
// the file by any runs of spaces and tabs, form the sentence joined by single spaces. Sentences
// are numbered 0, 1, 2, ... in the order of their lines.
class DIC_NewDictionary : public CBatchFile {
public:
    // Forgets the previous sentences (their memory goes with its block) and reads the file.
    // false when the file cannot be opened: the dictionary is then empty.
    bool bExec(const char* szPath) override;
    void ParseCommandLine(char* szLine) override;

    // Sentence uiIndex, or the fallback when there is no such sentence.
    const char* szGetSentence(unsigned int uiIndex, const char* szFallback);
    unsigned int uiGetNbSentences() const { return static_cast<unsigned int>(m_oSentences.iGetNbElem()); }

private:
    MEM_DynamicArray<char*> m_oSentences;
};

// The save-data messages: the file path + ".txt" read whole from the disc. Each line is a
// decimal index, one space and the text; entries are numbered by line order from 0 (the written
// index is skipped, not used). Lines end with a line feed, optionally after a carriage return;
// a last line without a line feed counts. A missing file, no memory or a line without its index
// and space is an error.
class DIC_Dictionary {
public:
    DIC_Dictionary() = default;
    DIC_Dictionary(const DIC_Dictionary&) = delete;
    DIC_Dictionary& operator=(const DIC_Dictionary&) = delete;

    // The second and third arguments are not used. → true, or false after reporting an error.
    bool bLoad(const char* szPath, int, int);
    // The same over a file's bytes in memory (copied), named szName in the errors.
    bool bLoadFromMemory(const char* szName, const void* pvData, unsigned int uiSize);
    // Entry iIndex; null when there is no such entry; "PS2" when nothing has been loaded.
    const char* GetWord(int iIndex) const;
    unsigned int uiGetNbEntries() const { return m_uiNbEntries; }

private:
    // Splits the terminated text, which the dictionary then owns, into its entries.
    bool bParse(const char* szName, char* pcText);

    unsigned int m_uiNbEntries = 0;
    char* m_pcText = nullptr;
    char** m_ppcEntries = nullptr;
};
