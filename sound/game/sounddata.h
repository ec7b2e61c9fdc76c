// The speech and sound-name table "data/gamedata/SpeechHeader.txt": the names of the coach's
// speech events, the variants of one line written one after another as prefix_suffix.
//
// 8-bit text, lines ending in LF (a CR before it allowed). A line whose first blank-separated
// token is "EOF" ends the table, one whose first token is "//" is a comment, an empty line is
// skipped; any other line is an entry, its whole text from its first character (leading blanks
// kept) to the line end, cut to 63 characters. The text's end ends a table without "EOF"; entries
// beyond MAX_SOUNDS are ignored with one notice.
#pragma once

class CQVZSoundData {
public:
    static constexpr int MAX_SOUNDS = 2554;
    static constexpr int NAME_SIZE = 64;

    // One entry: its name.
    char m_szName[NAME_SIZE];

    // Reads the table. A missing file is reported ("Can't load SpeechHeader.txt file.\n") and
    // leaves the table empty.
    static void Load();

    // Index of the first entry whose name equals the text without regard to case, or -1.
    static int iGetSoundID(const char* szName);
    // The name of an entry; null for an index that is not that of an entry.
    static const char* szGetSoundName(int iID);
    // A random entry of the first run of entries named prefix + "_" + anything (any case); null
    // when none.
    static char* pcGetRndSpeechName(const char* szPrefix);
    // The same among the entries whose names start with the prefix.
    static char* pcGetRndSoundName(const char* szPrefix);

    static CQVZSoundData m_aoSounds[MAX_SOUNDS];
    static int m_iSoundsCount;
};
