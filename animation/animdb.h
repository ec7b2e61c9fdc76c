// The animation table "data/gamedata/skelAnims.txt": for every animation of the coach its name,
// its file and its length. An animation id is an index into the table. The coach's idles and
// transitions of each exercise pose are resolved against it by the workout (workout/pose_anims.h).
#pragma once

class CAnimDB {
public:
    static constexpr int NAME_SIZE = 64;
    // Lengths the game can use, in seconds: 0 (no beats), or from a thousandth of a second to an
    // hour. A record with another length is refused.
    static constexpr double MIN_DURATION = 0.001;
    static constexpr double MAX_DURATION = 3600.0;

    // One entry of the table.
    char m_szName[NAME_SIZE];
    char m_szFilename[NAME_SIZE];  // the file word without its extension
    float m_fDuration;             // seconds

    // Reads the table; false when the file is missing (a warning; the table is left empty and the
    // game goes on without the coach's idles and transitions). A
    // record whose length the game cannot use is left out, and a table without records told
    // (ERR_Notice), each in one line naming the file.
    static bool Load();
    // Frees the table. Load forgets a table left by an earlier phase (it went with its memory
    // block); call this first when the table is to go while its block lives on.
    static void Finish();

    // Id of the first entry whose name equals the text without regard to case, or -1.
    static int iGetAnimID(const char* szName);
    // The entry of an id; null when the id is not that of an entry.
    static const CAnimDB* poGetAnimData(int iID);
    // Length of an animation in seconds; 0 for an id that is not that of an entry.
    static float fGetAnimDuration(int iID);

    static CAnimDB* m_poAnimationData;
    static int m_iNumAnimData;
};

// The position just after the first line feed that follows p (the search starts at the
// character after p); the terminator of the text when there is none.
char* NextLine(char* p);
