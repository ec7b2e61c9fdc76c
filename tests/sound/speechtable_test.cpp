// The speech table "SpeechHeader.txt": entries, name lookups and random variants.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/random.h"
#include "sound/game/sounddata.h"
#include "tests/support/gamedata_disc.h"
#include "tests/support/test_support.h"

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
    std::vector<std::string> Entries() {
        std::vector<std::string> entries;
        for (int i = 0; i < CQVZSoundData::m_iSoundsCount; ++i) entries.push_back(Entry(i));
        return entries;
    }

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

// The lines of a table and the entries they give.
TEST_F(SpeechTable, LinesAndTheirEntries) {
    using Names = std::vector<std::string>;
    const std::string seventy(70, 'L');
    const struct Case {
        const char* what;
        std::string text;
        Names entries;
    } cases[] = {
        {"variants", "P_1\nP_2\nPX_1\nEOF\n", {"P_1", "P_2", "PX_1"}},
        {"comments", "// a\n   //\tb\n//\n//x\n/ /\nEOF\n", {"//x", "/ /"}},
        {"name and number", "name 12\nEOF\n", {"name 12"}},
        {"CRLF lines", "A_1\r\n\r\nB 2\r\nEOF\r\nC\r\n", {"A_1", "B 2"}},
        {"the end mark is a token", "EOFX\n  EOF\nC\n", {"EOFX"}},
        {"the end mark before a blank", "A\nEOF\tmore\nB\n", {"A"}},
        {"no end mark", "A\nB", {"A", "B"}},
        {"no end mark, a comment last", "A\n// c", {"A"}},
        {"a long line", seventy + "\nB\nEOF\n", {seventy.substr(0, 63), "B"}},
        {"63 characters", seventy.substr(0, 63) + "\nEOF\n", {seventy.substr(0, 63)}},
        {"leading blanks kept", "  Lead_1\n\tTab_1\nEOF\n", {"  Lead_1", "\tTab_1"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.text);
        EXPECT_EQ(Entries(), c.entries);
        CPAKFileMgr::Init();  // the next case's file is read afresh
    }
    EXPECT_TRUE(errors.empty());
}

// An entry is found by its whole text in any case; "name 12" is not found as "name".
TEST_F(SpeechTable, EntriesAreFoundByTheirWholeText) {
    Load("S_GOOD_1\nname 12\nS_GOOD_1\nEOF\n");
    const struct {
        const char* name;
        int id;
    } lookups[] = {{"S_GOOD_1", 0}, {"s_good_1", 0}, {"name 12", 1}, {"NAME 12", 1},
                   {"name", -1},    {"name 1", -1},  {"name 12 ", -1}, {"", -1}, {nullptr, -1}};
    for (const auto& l : lookups) EXPECT_EQ(CQVZSoundData::iGetSoundID(l.name), l.id) << (l.name ? l.name : "null");
}

// Exactly one entry too many: the table keeps 2554 and tells once.
TEST_F(SpeechTable, OneEntryTooManyIsIgnoredWithOneNotice) {
    std::string text;
    for (int i = 0; i <= CQVZSoundData::MAX_SOUNDS; ++i) text += "N" + std::to_string(i) + "\n";
    Load(text + "EOF\n");
    EXPECT_EQ(CQVZSoundData::m_iSoundsCount, CQVZSoundData::MAX_SOUNDS);
    EXPECT_EQ(CQVZSoundData::iGetSoundID("N2553"), 2553);
    EXPECT_EQ(CQVZSoundData::iGetSoundID("N2554"), -1);
    EXPECT_EQ(notices, "data/gamedata/SpeechHeader.txt: more than 2554 names: the rest are ignored\n");
}

// A state set beforehand gives a known sequence (the generator stepped by hand: k = trunc(n x r)).
TEST_F(SpeechTable, StateSetBeforehandGivesAKnownSequence) {
    Load("Intro_1\nS_1\nS_2\nS_3\nSX_1\nOther_1\nS_4\nEOF\n");
    const std::vector<std::string> speech = {"S_3", "S_2", "S_2", "S_3", "S_2", "S_3", "S_1", "S_3"};
    const std::vector<std::string> sound = {"SX_1", "S_2", "S_3", "SX_1", "S_3", "SX_1", "S_1", "SX_1"};
    std::vector<std::string> drawn;
    FM_giXn_1 = 999;
    for (size_t i = 0; i < speech.size(); ++i) drawn.push_back(CQVZSoundData::pcGetRndSpeechName("S"));
    EXPECT_EQ(drawn, speech);
    EXPECT_EQ(FM_giXn_1, 1061759719u);
    drawn.clear();
    FM_giXn_1 = 999;
    for (size_t i = 0; i < sound.size(); ++i) drawn.push_back(CQVZSoundData::pcGetRndSoundName("s"));
    EXPECT_EQ(drawn, sound);

    // `fctool sound speech` draws the same from the same state.
    const std::string tool = std::string(FC_FCTOOL) + " sound speech --disc " + disc.Path() + " ";
    CommandResult r = RunCommand(tool + "S --draws 8 --state 999");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "S_3\nS_2\nS_2\nS_3\nS_2\nS_3\nS_1\nS_3\n");
    r = RunCommand(tool + "s --any --state 0x3e7 --draws 8");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "SX_1\nS_2\nS_3\nSX_1\nS_3\nSX_1\nS_1\nSX_1\n");
    r = RunCommand(tool + "Nothing");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(RunCommand(tool + "S --state 1073741824").status, 2);  // the state has 30 bits
}

// Only the first run of matching entries is drawn from, by prefix alone as well.
TEST_F(SpeechTable, OnlyTheFirstRunIsDrawnFrom) {
    Load("P_1\nQ_1\nP_2\nP_3\nEOF\n");
    std::set<std::string> speech, sound;
    for (int i = 0; i < 100; ++i) {
        speech.insert(CQVZSoundData::pcGetRndSpeechName("P"));
        sound.insert(CQVZSoundData::pcGetRndSoundName("P"));
    }
    EXPECT_EQ(speech, (std::set<std::string>{"P_1"}));
    EXPECT_EQ(sound, (std::set<std::string>{"P_1"}));
}

// A prefix as long as a whole entry finds it; a longer one finds nothing and reads no further.
TEST_F(SpeechTable, PrefixesUpToTheLongestEntry) {
    const std::string longest(63, 'W');
    Load(longest + "\n" + longest.substr(0, 61) + "_1\nEOF\n");
    EXPECT_STREQ(CQVZSoundData::pcGetRndSoundName(longest.c_str()), longest.c_str());
    EXPECT_STREQ(CQVZSoundData::pcGetRndSpeechName(longest.substr(0, 61).c_str()), (longest.substr(0, 61) + "_1").c_str());
    EXPECT_EQ(CQVZSoundData::pcGetRndSoundName((longest + "W").c_str()), nullptr);
    EXPECT_EQ(CQVZSoundData::pcGetRndSoundName(std::string(300, 'w').c_str()), nullptr);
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
