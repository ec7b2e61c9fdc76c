// Command bindings: binding files and the queries by command name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/cmdbinder.h"
#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/peripheral.h"
#include "sdk/os/alloc_scope.h"
#include "tests/support/game_disc.h"

namespace {

// The sink lambda in SetUp captures nothing, so the texts it gathers need a place at namespace
// scope. SetUp empties the list, which keeps counts from one test out of the next.
std::vector<std::string> s_warnings;

// Load runs a text through a real file and the binder's own parser, while Hold writes straight
// into the global input record. No controller or remote takes part, so a test decides exactly
// which bytes a query sees.
class InputBindings : public ::testing::Test {
protected:
    void SetUp() override {
        TestUseGameMemory();
        MEMSys_ForceSuperBlock(0);
        MemBlockInit(1, 0x100000, nullptr, MEM_POLICY_LIFO, nullptr);  // the file's copy goes there
        MemBlockSet(TEST_WORK_BLOCK);
        // The record is global and outlives the fixture, so a button held by an earlier test would
        // otherwise still read as down.
        std::memset(&gaInput[0], 0, sizeof gaInput[0]);
        s_warnings.clear();
        ERR_SetDebugSink([](const char* szText) {
            HostAllocScope host;
            // The 9 is the length of "WARNING: " with its colon and space. Other debug texts are
            // dropped, so the tests can count warnings exactly.
            if (std::strncmp(szText, "WARNING: ", 9) == 0) s_warnings.push_back(szText);
        });
    }
    void TearDown() override { ERR_SetDebugSink(nullptr); }

    // The name given here is the one the parser repeats in its warnings, which
    // CommentsAreSilentAndBadLinesWarn looks for.
    void Load(IPT_CommandBinder& binder, const std::string& text) {
        disc.Write("test.bnd", text);
        binder.Init(const_cast<char*>("test.bnd"), 0);
    }
    // Sets the down byte to the value and the pressed byte to 1, or clears both for 0. Other
    // inputs stay as they were, so Hold(8) after Hold(7) leaves both buttons down.
    static void Hold(int iInput, unsigned char ucValue = 1) {
        gaInput[0].m_aucDown[iInput] = ucValue;
        gaInput[0].m_aucPressed[iInput] = ucValue ? 1 : 0;
    }

    TestDisc disc;
};

TEST_F(InputBindings, CapitalsMakeTheSameBindingAndQueriesIgnoreCase) {
    IPT_CommandBinder binder;
    Load(binder, "BIND A FireAll\nbind b fireall2\n");
    Hold(7);  // cross / a
    for (const char* name : {"FireAll", "fireall", "FIREALL", "fIrEaLl"}) {
        EXPECT_TRUE(binder.bCommand(name)) << name;
        EXPECT_TRUE(binder.bJustPressed(name)) << name;
    }
    // Button b, byte 8, is not held yet, so a lookup that matched "FireAll" as a mere prefix would
    // wrongly answer true here.
    EXPECT_FALSE(binder.bCommand("FireAll2"));
    Hold(8);
    EXPECT_TRUE(binder.bCommand("FIREALL2"));
    // Bindings keep the order of the file, and the name keeps the spelling of the file even though
    // queries ignore case.
    EXPECT_EQ(binder.m_aoBindings.poGetAt(0)->m_iInput, 7);
    EXPECT_STREQ(binder.m_aoBindings.poGetAt(0)->m_szName, "FireAll");
}

// A line without a factor gets 1.0, while a name with no binding at all answers 0.0. The two
// "twice" lines differ only in case, so they count as one name, and the first factor, 3, wins over
// 7.
TEST_F(InputBindings, FactorsUnknownButtonsAndTheFirstBindingOfAName) {
    IPT_CommandBinder binder;
    Load(binder,
         "bind up Climb 2.5\n"
         "bind down Dive\n"
         "bind nosuchbutton Ghost 4.0\n"
         "bind a Twice 3\n"
         "bind b twice 7 extra words are ignored\n");
    const struct {
        const char* szName;
        float fFact;
    } factors[] = {{"Climb", 2.5f}, {"Dive", 1.0f}, {"Ghost", 4.0f}, {"Twice", 3.0f}, {"Unbound", 0.0f}};
    for (const auto& f : factors) EXPECT_FLOAT_EQ(binder.fFact(f.szName), f.fFact) << f.szName;

    // The unknown button never fires, whatever the record holds.
    std::memset(&gaInput[0], 1, sizeof gaInput[0]);
    // Every byte of the record is 1 at this point, so a query that used the index -1 to read
    // inside the record would come back true.
    EXPECT_FALSE(binder.bCommand("Ghost"));
    EXPECT_FALSE(binder.bJustPressed("Ghost"));
    EXPECT_EQ(binder.fCommand("Ghost"), 0.0f);
    EXPECT_EQ(binder.m_aoBindings.poGetAt(2)->m_iInput, -1);

    // Only the first "twice" answers: button a, not b.
    std::memset(&gaInput[0], 0, sizeof gaInput[0]);
    Hold(8);
    EXPECT_FALSE(binder.bCommand("twice"));
    Hold(7);
    EXPECT_TRUE(binder.bCommand("twice"));
    // The unknown button and the repeated name are stored too. Only the lookup prefers the first
    // match, so five lines give five elements.
    EXPECT_EQ(binder.m_aoBindings.iGetNbElem(), 5);
}

TEST_F(InputBindings, AmountsAndButtonsReadAsFractionsOf255) {
    IPT_CommandBinder binder;
    Load(binder, "bind left TurnLeft\nbind a Jump 9\n");
    Hold(IPT_INPUT_LEFT_AMOUNT, 255);
    Hold(7);
    EXPECT_FLOAT_EQ(binder.fCommand("TurnLeft"), 1.0f);
    // A held button stores 1, not 255, so as an amount it reads 1/255. The 9 in the file is left
    // for fFact to report.
    EXPECT_FLOAT_EQ(binder.fCommand("Jump"), 1.0f / 255.0f);  // the factor is not applied
    Hold(IPT_INPUT_LEFT_AMOUNT, 51);
    // 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(binder.fCommand("TurnLeft"), 0.2f);
    Hold(IPT_INPUT_LEFT_AMOUNT, 0);
    EXPECT_FALSE(binder.bCommand("TurnLeft"));
    EXPECT_EQ(binder.fCommand("TurnLeft"), 0.0f);
}

TEST_F(InputBindings, CommentsAreSilentAndBadLinesWarn) {
    IPT_CommandBinder binder;
    Load(binder,
         "# comment\n"
         "; comment\n"
         "// comment\n"
         "\n"
         "   \t  bind a Indented\n"
         "press a Wrong\n"
         "bind a\n"
         "bind\n"
         "bind b Good\r\n");
    // Of the nine lines, the three comments and the blank one are skipped, three warn and two
    // bind. The last line ends in \r\n, and the name must come out without the \r.
    EXPECT_EQ(binder.m_aoBindings.iGetNbElem(), 2);
    EXPECT_STREQ(binder.m_aoBindings.poGetAt(0)->m_szName, "Indented");
    EXPECT_STREQ(binder.m_aoBindings.poGetAt(1)->m_szName, "Good");
    // An assertion that ends the test, because the lines below index into the list.
    ASSERT_EQ(s_warnings.size(), 3u);
    EXPECT_NE(s_warnings[0].find("Invalid keyword (press) reading command binding file test.bnd"), std::string::npos)
        << s_warnings[0];
    EXPECT_NE(s_warnings[1].find("Invalid keyword (bind) reading command binding file test.bnd"), std::string::npos)
        << s_warnings[1];
}

TEST_F(InputBindings, LongNamesAreCutInTheirFieldAndStillFound) {
    IPT_CommandBinder binder;
    const std::string name40 = "ThisCommandNameIsFortyCharactersLong0123";
    ASSERT_EQ(name40.size(), 40u);
    Load(binder, "bind a " + name40 + " 2\n");
    const TCommandProps* po = binder.poFind(name40.c_str());
    ASSERT_NE(po, nullptr);
    // The stored name keeps 31 characters, yet the full 40-character name still finds it and the
    // 31-character one does not. Comparing a query with the stored text alone could not give both
    // answers.
    EXPECT_EQ(std::string(po->m_szName), name40.substr(0, 31));
    Hold(7);
    EXPECT_TRUE(binder.bCommand(name40.c_str()));
    EXPECT_FALSE(binder.bCommand(name40.substr(0, 31).c_str()));  // a different command
}

TEST_F(InputBindings, AMissingFileLeavesAnEmptyBinderThatAnswersNothing) {
    IPT_CommandBinder binder;
    binder.Init(const_cast<char*>("no/such/file.bnd"), 0);
    std::memset(&gaInput[0], 1, sizeof gaInput[0]);
    EXPECT_EQ(binder.m_aoBindings.iGetNbElem(), 0);
    EXPECT_FALSE(binder.bCommand("Anything"));
    EXPECT_FALSE(binder.bJustPressed("Anything"));
    EXPECT_EQ(binder.fCommand("Anything"), 0.0f);
    EXPECT_EQ(binder.fFact("Anything"), 0.0f);
    // A file that cannot be opened gives no text starting with "WARNING: ", unlike a bad line
    // inside a file.
    EXPECT_TRUE(s_warnings.empty());
}

// Several names may share one byte, such as "z" and "-" for 12 or "+" and "Start" for 15. Case
// does not matter, and a name outside the table gives -1, the value an unknown button keeps in its
// binding.
TEST_F(InputBindings, ButtonNamesFollowTheTable) {
    const struct {
        const char* szName;
        int iInput;
    } cases[] = {{"dup", 3},     {"DLEFT", 1}, {"two", 5},  {"XB", 6},     {"xb", 6},     {"a", 7},
                 {"XX", 8},      {"z", 12},    {"-", 12},   {"c", 13},     {"+", 15},     {"Start", 15},
                 {"back", 16},   {"lup", 22},  {"left", 20}, {"rright", 33}, {"rdown", 35}, {"nope", -1}};
    for (const auto& c : cases) EXPECT_EQ(IPT_CommandBinder::iInputOfButton(c.szName), c.iInput) << c.szName;
}

}  // namespace
