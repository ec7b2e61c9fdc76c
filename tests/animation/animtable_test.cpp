// The animation table "skelAnims.txt": records, name lookups and lengths.
#include <gtest/gtest.h>

#include <string>

#include "animation/animdb.h"
#include "tests/support/gamedata_disc.h"

namespace {

class AnimTable : public GameDataDisc {
protected:
    void Load(const std::string& text) {
        WriteGameData("skelAnims.txt", text);
        Mount();
        CAnimDB::Load();
    }
};

TEST_F(AnimTable, RecordsInFileOrderWithCommentsBlankLinesAndLeadingBlanks) {
    Load("// coach animations\n"
         "\n"
         "   \t\n"
         "Version 3\n"
         "ANIM Squats_Rep Squats_Rep.anm 1.875\n"
         "   anim Walk walk.anm 2.5 trailing words are ignored\n"
         "  / a comment after blanks\n"
         "Anim squats_rep Other.xsm 4\n"
         "\tANIM\tTab\tTab.anm\t0.25\r\n");
    ASSERT_EQ(CAnimDB::m_iNumAnimData, 4);
    EXPECT_STREQ(CAnimDB::m_poAnimationData[0].m_szName, "Squats_Rep");
    EXPECT_STREQ(CAnimDB::m_poAnimationData[0].m_szFilename, "Squats_Rep");
    EXPECT_FLOAT_EQ(CAnimDB::m_poAnimationData[0].m_fDuration, 1.875f);
    EXPECT_STREQ(CAnimDB::m_poAnimationData[1].m_szName, "Walk");
    EXPECT_FLOAT_EQ(CAnimDB::m_poAnimationData[1].m_fDuration, 2.5f);
    EXPECT_STREQ(CAnimDB::m_poAnimationData[3].m_szFilename, "Tab");
    EXPECT_FLOAT_EQ(CAnimDB::fGetAnimDuration(3), 0.25f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(AnimTable, LookupIgnoresCaseAndGivesTheFirstOfTwoNames) {
    Load("ANIM Squats_Rep abcd.anm 1\n"
         "ANIM SQUATS_REP efgh.anm 2\n"
         "ANIM Lunges_Rep Lunges.anm 3\n");
    EXPECT_EQ(CAnimDB::iGetAnimID("squats_rep"), 0);
    EXPECT_EQ(CAnimDB::iGetAnimID("SQUATS_REP"), 0);
    EXPECT_EQ(CAnimDB::iGetAnimID("lUNGES_rEP"), 2);
    EXPECT_EQ(CAnimDB::iGetAnimID("Lunges"), -1);
    EXPECT_EQ(CAnimDB::iGetAnimID(""), -1);
    EXPECT_EQ(CAnimDB::iGetAnimID(nullptr), -1);
    // An eight-character file word keeps its first four characters.
    EXPECT_STREQ(CAnimDB::poGetAnimData(0)->m_szFilename, "abcd");
}

TEST_F(AnimTable, IdsOutsideTheTableHaveNoEntryAndNoLength) {
    Load("ANIM A a.anm 1.5\n");
    EXPECT_EQ(CAnimDB::poGetAnimData(-1), nullptr);
    EXPECT_EQ(CAnimDB::poGetAnimData(1), nullptr);
    EXPECT_EQ(CAnimDB::fGetAnimDuration(-1), 0.0f);
    EXPECT_EQ(CAnimDB::fGetAnimDuration(7), 0.0f);
    EXPECT_FLOAT_EQ(CAnimDB::fGetAnimDuration(0), 1.5f);
}

// Damaged lines are skipped with a debug line and never read past the text or an entry.
TEST_F(AnimTable, DamagedLinesAreSkippedAndLongWordsCut) {
    const std::string longName(100, 'n');
    const std::string longFile(90, 'f');
    Load("ANIM Short abc 1\n"           // a file word too short for its extension
         "ANIM Incomplete file.anm\n"   // no duration
         "ANIM " + longName + " " + longFile + ".anm 2\n"
         "ANIM Last last.anm 3");       // no line feed at the end
    ASSERT_EQ(CAnimDB::m_iNumAnimData, 2);
    // Words count up to 79 characters; the entry keeps 63 of them.
    EXPECT_EQ(std::string(CAnimDB::m_poAnimationData[0].m_szName), std::string(63, 'n'));
    EXPECT_EQ(std::string(CAnimDB::m_poAnimationData[0].m_szFilename), std::string(63, 'f'));
    EXPECT_STREQ(CAnimDB::m_poAnimationData[1].m_szName, "Last");
    EXPECT_FLOAT_EQ(CAnimDB::m_poAnimationData[1].m_fDuration, 3.0f);
    EXPECT_NE(trace.find("line 1 is not"), std::string::npos) << trace;
    EXPECT_NE(trace.find("line 2 is not"), std::string::npos) << trace;
}

// A missing table is a warning, not a stop: the workout goes on without the coach's idles.
TEST_F(AnimTable, MissingFileIsReportedAndLeavesTheTableEmpty) {
    Load("ANIM A a.anm 1\n");
    ASSERT_EQ(CAnimDB::m_iNumAnimData, 1);
    CAnimDB::Finish();
    MountEmpty();
    EXPECT_FALSE(CAnimDB::Load());
    EXPECT_TRUE(errors.empty());
    EXPECT_NE(trace.find("Can't load exercices file."), std::string::npos) << trace;
    EXPECT_EQ(CAnimDB::m_iNumAnimData, 0);
    EXPECT_EQ(CAnimDB::iGetAnimID("A"), -1);
    // The warning names the exercise file; the line before it names the table.
    EXPECT_EQ(notices, "data/gamedata/skelAnims.txt: the animation table is missing\n");
}

TEST_F(AnimTable, ATableWithoutRecordsIsTold) {
    for (const char* text : {"", "// only a comment\n", "ANIM short\n\x01\x02 garbage\n"}) {
        CAnimDB::Finish();
        CPAKFileMgr::Init();
        notices.clear();
        Load(text);
        EXPECT_EQ(CAnimDB::m_iNumAnimData, 0);
        EXPECT_EQ(notices, "data/gamedata/skelAnims.txt: the animation table holds no animation\n") << text;
        EXPECT_TRUE(errors.empty());
    }
}

// A length the game cannot compute beats from leaves its record out, with the line named.
// Before, a length of 1e10 s reached a float-to-int conversion.
TEST_F(AnimTable, ALengthOutsideZeroToAnHourRefusesTheRecord) {
    Load("ANIM Long long.anm 1e10\n"
         "ANIM Never never.anm nan\n"
         "ANIM Back back.anm -1\n"
         "ANIM Endless endless.anm inf\n"
         "ANIM Blink blink.anm 0.0005\n"
         "ANIM Hour hour.anm 3600\n"
         "ANIM Still still.anm 0\n"
         "ANIM Frame frame.anm 0.001\n");
    ASSERT_EQ(CAnimDB::m_iNumAnimData, 3);
    EXPECT_EQ(CAnimDB::iGetAnimID("Long"), -1);
    EXPECT_FLOAT_EQ(CAnimDB::fGetAnimDuration(CAnimDB::iGetAnimID("Hour")), 3600.0f);
    EXPECT_EQ(CAnimDB::fGetAnimDuration(CAnimDB::iGetAnimID("Still")), 0.0f);
    EXPECT_GE(CAnimDB::iGetAnimID("Frame"), 0);
    const char* kRefused[] = {"1: animation Long refused: its length 1e10", "2: animation Never refused: its length nan",
                              "3: animation Back refused: its length -1", "4: animation Endless refused: its length inf",
                              "5: animation Blink refused: its length 0.0005"};
    for (const char* szRefused : kRefused)
        EXPECT_NE(notices.find(std::string("data/gamedata/skelAnims.txt:") + szRefused +
                               " is not 0 or 0.001 to 3600 seconds\n"),
                  std::string::npos)
            << notices;
    EXPECT_TRUE(errors.empty());
}

TEST(NextLine, StopsAfterTheFirstLineFeedAfterTheCharacter) {
    char text[] = "ab\ncd\n\nef";
    EXPECT_EQ(NextLine(text), text + 3);
    EXPECT_EQ(NextLine(text + 2), text + 6);  // the search starts after the given character
    EXPECT_EQ(NextLine(text + 7), text + 9);  // no further line feed: the terminator
    EXPECT_EQ(NextLine(text + 9), text + 9);
}

}  // namespace
