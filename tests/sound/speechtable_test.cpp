// The speech table "SpeechHeader.txt": entries, name lookups and random variants.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/random.h"
#include "sound/game/sounddata.h"
#include "tests/support/gamedata_disc.h"

namespace {

class SpeechTable : public GameDataDisc {
protected:
    void SetUp() override {
        GameDataDisc::SetUp();
        m_savedRandom = FM_giXn_1;
    }
    void TearDown() override {
        FM_giXn_1 = m_savedRandom;
        GameDataDisc::TearDown();
    }
    void Load(const std::string& text) {
        WriteGameData("SpeechHeader.txt", text);
        Mount();
        CQVZSoundData::Load();
    }
    std::string Entry(int i) { return CQVZSoundData::m_aoSounds[i].m_szName; }

    unsigned int m_savedRandom = 0;
};

// A table without a name loads empty and says so in one line.
TEST_F(SpeechTable, ATableWithoutNamesIsTold) {
    Load("// nothing but comments\nEOF\nAfterTheEnd\n");
    EXPECT_EQ(CQVZSoundData::m_iSoundsCount, 0);
    EXPECT_EQ(notices, "data/gamedata/SpeechHeader.txt: the speech table holds no name\n");
    EXPECT_TRUE(errors.empty());
}

TEST_F(SpeechTable, LinesCommentsAndTheEndMark) {
    Load("// speech of the coach\n"
         "S_GOOD_1\n"
         "\n"
         "  Indented_1\r\n"
         "//x\n"
         "Name 12\n"
         "   \n"
         "//\tcomment with a tab\n"
         "Last\n"
         "EOF\n"
         "AfterTheEnd\n");
    ASSERT_EQ(CQVZSoundData::m_iSoundsCount, 5);
    EXPECT_EQ(Entry(0), "S_GOOD_1");
    EXPECT_EQ(Entry(1), "  Indented_1");  // leading blanks kept, the carriage return not
    EXPECT_EQ(Entry(2), "//x");           // "//" must stand alone to make a comment
    EXPECT_EQ(Entry(3), "Name 12");
    EXPECT_EQ(Entry(4), "Last");
    // A line is found only by its whole text.
    EXPECT_EQ(CQVZSoundData::iGetSoundID("name 12"), 3);
    EXPECT_EQ(CQVZSoundData::iGetSoundID("Name"), -1);
    EXPECT_EQ(CQVZSoundData::iGetSoundID("s_good_1"), 0);
    EXPECT_EQ(CQVZSoundData::iGetSoundID("AfterTheEnd"), -1);
    EXPECT_EQ(CQVZSoundData::szGetSoundName(4), std::string("Last"));
    EXPECT_EQ(CQVZSoundData::szGetSoundName(5), nullptr);
    EXPECT_EQ(CQVZSoundData::szGetSoundName(-1), nullptr);
    EXPECT_TRUE(errors.empty());
}

// Variants of P are P_1 and P_2: PX_1 lacks the underscore and ends the run; names that merely
// start with P are all candidates of the sound-name choice.
TEST_F(SpeechTable, RandomVariantsComeFromTheFirstRun) {
    Load("Intro_1\nP_1\nP_2\nPX_1\nP_3\nEOF\n");
    std::set<std::string> speech, sound;
    for (int i = 0; i < 400; ++i) {
        speech.insert(CQVZSoundData::pcGetRndSpeechName("p"));
        sound.insert(CQVZSoundData::pcGetRndSoundName("P"));
    }
    EXPECT_EQ(speech, (std::set<std::string>{"P_1", "P_2"}));
    EXPECT_EQ(sound, (std::set<std::string>{"P_1", "P_2", "PX_1", "P_3"}));
    EXPECT_EQ(CQVZSoundData::pcGetRndSpeechName("Nothing"), nullptr);
    EXPECT_EQ(CQVZSoundData::pcGetRndSoundName("Nothing"), nullptr);
    // A full name is one of its own candidates.
    EXPECT_STREQ(CQVZSoundData::pcGetRndSoundName("Intro_1"), "Intro_1");
}

// The choice is entry first + floor(n x u), u the shared generator's next unit value.
TEST_F(SpeechTable, ChoiceFollowsTheSharedGenerator) {
    Load("Z_1\nA_1\nA_2\nA_3\nA_4\nEOF\n");
    FM_giXn_1 = 536870910u;  // steps to 2^29: u = 0.5, the run's first + floor(4 x 0.5)
    EXPECT_STREQ(CQVZSoundData::pcGetRndSpeechName("A"), "A_3");
    FM_giXn_1 = 530406087u;  // u rounds to 1.0: the last of the run, never past it
    EXPECT_STREQ(CQVZSoundData::pcGetRndSpeechName("A"), "A_4");
    // No draw is made when nothing matches.
    FM_giXn_1 = 77u;
    EXPECT_EQ(CQVZSoundData::pcGetRndSpeechName("B"), nullptr);
    EXPECT_EQ(FM_giXn_1, 77u);
}

TEST_F(SpeechTable, LongLinesAreCutAndTheTableNeverOverflows) {
    std::string text = std::string(70, 'x') + "\n";
    for (int i = 0; i < CQVZSoundData::MAX_SOUNDS + 5; ++i) text += "N" + std::to_string(i) + "\n";
    Load(text);  // no EOF line: the text's end ends the table
    ASSERT_EQ(CQVZSoundData::m_iSoundsCount, CQVZSoundData::MAX_SOUNDS);
    EXPECT_EQ(Entry(0), std::string(63, 'x'));
    EXPECT_EQ(Entry(CQVZSoundData::MAX_SOUNDS - 1), "N" + std::to_string(CQVZSoundData::MAX_SOUNDS - 2));
    EXPECT_NE(trace.find("more than 2554 names"), std::string::npos);
}

TEST_F(SpeechTable, MissingFileIsReportedAndLeavesTheTableEmpty) {
    Load("A_1\nEOF\n");
    ASSERT_EQ(CQVZSoundData::m_iSoundsCount, 1);
    MountEmpty();
    CQVZSoundData::Load();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Can't load SpeechHeader.txt file.\n", 0), 0u) << errors[0];
    EXPECT_EQ(CQVZSoundData::m_iSoundsCount, 0);
    EXPECT_EQ(CQVZSoundData::pcGetRndSoundName("A"), nullptr);
}

}  // namespace
