// The language manager, sentence dictionaries and the save-message dictionaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/dictionary.h"
#include "foundation/error.h"
#include "foundation/language.h"
#include "platform/console.h"
#include "sdk/sc/sc.h"
#include "tests/support/game_disc.h"

namespace {

// ---- Language ----------------------------------------------------------------------------------

// The console's language setting and TV format, restored afterwards with the manager's state.
class Language : public ::testing::Test {
protected:
    // The manager asks for the console's language through this pointer, so it has to be set before
    // a test expects Console() to have an effect.
    void SetUp() override { CLanguageMgr::m_pfConsoleLanguage = RVL_Messages::eGetLanguage; }
    void TearDown() override {
        SCHostGetSettings() = saved;
        // Index 1 is "en_eu", the default that the other tests start from.
        CLanguageMgr::m_uiDefaultLanguage = 1;
        for (bool& b : CLanguageMgr::m_bValidLanguage) b = true;
    }
    void Console(u8 language, u32 tvFormat) {
        SCHostGetSettings().language = language;
        SCHostGetSettings().tvFormat = tvFormat;
    }
    // Initialised when the fixture is built, before the test body can change the settings, so
    // TearDown restores what the test found.
    SCHostSettings saved = SCHostGetSettings();
};

// Language and TV format together pick the index: English with format 0 gives 7, "en", while
// German with format 1 gives 4, "de_eu". A second marker in the same path stays as it is.
TEST_F(Language, TheLanguageFolderReplacesTheFirstMarker) {
    const struct {
        u8 language;
        u32 tvFormat;
        unsigned int index;
        const char* path;
        const char* expected;
    } cases[] = {
        {SC_LANG_ENGLISH, 0, 7, "$LANG$/data/pak1.pak", "en/data/pak1.pak"},
        {SC_LANG_GERMAN, 1, 4, "$LANG$/data/pak1.pak", "de_eu/data/pak1.pak"},
        {SC_LANG_DUTCH, 5, 5, "data/$LANG$/x/$LANG$", "data/ho_eu/x/$LANG$"},
        {SC_LANG_FRENCH, 0, 8, "data/pak0.pak", "data/pak0.pak"},
        {SC_LANG_SPANISH, 1, 0, "$LANG$", "es_eu"},
    };
    for (const auto& c : cases) {
        Console(c.language, c.tvFormat);
        EXPECT_EQ(CLanguageMgr::uiGetLanguage(), c.index) << c.path;
        const char* result = CLanguageMgr::szProcessLanguageString(c.path);
        EXPECT_STREQ(result, c.expected);
        // Compares addresses, not text: the result lives in one static buffer, so the next call
        // overwrites it.
        EXPECT_EQ(result, CLanguageMgr::m_szString);  // a copy, even when nothing was replaced
        // Indexes 0 to 5 are the names ending in "_eu"; 6 and above are the plain ones.
        EXPECT_EQ(CLanguageMgr::IsEMEAVersion(), c.index <= 5) << c.path;
    }
}

// English with format 0 would be index 7. Once that entry is marked invalid, the manager falls
// back on its default, first "en_eu" and then the one set from "fr".
TEST_F(Language, AnInvalidConsoleLanguageGivesTheDefault) {
    Console(SC_LANG_ENGLISH, 0);
    CLanguageMgr::m_bValidLanguage[7] = false;
    EXPECT_EQ(CLanguageMgr::uiGetLanguage(), 1u);
    EXPECT_STREQ(CLanguageMgr::szGetLanguage(), "en_eu");
    CLanguageMgr::SetDefaultLanguageFromString("fr");
    EXPECT_STREQ(CLanguageMgr::szProcessLanguageString("$LANG$/a"), "fr/a");
}

// Case is ignored, and when several names occur the lowest index wins, wherever it stands: "fr
// es_eu" gives 0 although "fr" comes first. A plain "es" gives 6, but "es_eu" is recognised as the
// longer name. Text without a known name, empty text and null all give 1.
TEST_F(Language, TheDefaultComesFromTheFirstNameInTheText) {
    const struct {
        const char* text;
        unsigned int expected;
    } cases[] = {
        {"FR_EU", 2}, {"disc FR_EU build", 2}, {"es", 6},    {"ES", 6},     {"en", 7},
        {"xx_it_eu", 3}, {"de_eu fr", 4},   {"fr es_eu", 0}, {"ho_eu", 5},  {"none", 1},
        {"", 1},      {nullptr, 1},
    };
    for (const auto& c : cases) {
        // No row expects 99, so this shows that the call sets the default even when it finds no
        // name.
        CLanguageMgr::m_uiDefaultLanguage = 99;
        CLanguageMgr::SetDefaultLanguageFromString(c.text);
        EXPECT_EQ(CLanguageMgr::m_uiDefaultLanguage, c.expected) << (c.text ? c.text : "(null)");
    }
}

TEST_F(Language, AnOverlongPathIsCutAtTheBuffer) {
    Console(SC_LANG_GERMAN, 1);
    // The 1020 letters leave room for three more characters in front of the terminator, so
    // "de_eu/tail" shrinks to "de_" and the result has 1023 characters.
    const std::string path = std::string(1020, 'a') + "$LANG$/tail";
    const std::string result = CLanguageMgr::szProcessLanguageString(path.c_str());
    EXPECT_EQ(result.size(), CLanguageMgr::PATH_SIZE - 1);
    EXPECT_EQ(result, std::string(1020, 'a') + "de_");
}

// ---- Sentence dictionaries ---------------------------------------------------------------------

class Dictionaries : public ::testing::Test {
protected:
    TestDisc disc;
};

// The number at the start of a line is dropped and plays no part in the index: "17 Third" is
// sentence 2. Blank lines and lines starting with # or // are not counted, but a line with a label
// alone is, as an empty sentence. The carriage return goes, and the last line needs no line feed.
TEST_F(Dictionaries, SentencesAreNumberedByLineWithWordsJoinedBySingleSpaces) {
    disc.Write("data/others/dict/dict.dic",
               "# sentences of the test\n"
               "10 Hello   world\n"
               "\n"
               "5\tTabbed\t\twords \t here\r\n"
               "17 Third\n"
               "// not a sentence\n"
               "   20 Indented label\n"
               "LabelOnly\n"
               "3 100% ; kept as written");
    DIC_NewDictionary dict;
    ASSERT_TRUE(dict.bExec("data/others/dict/dict.dic"));
    const std::vector<std::string> expected = {"Hello world", "Tabbed words here", "Third", "Indented label", "",
                                               "100% ; kept as written"};
    ASSERT_EQ(dict.uiGetNbSentences(), expected.size());
    for (unsigned int i = 0; i < expected.size(); ++i)
        EXPECT_STREQ(dict.szGetSentence(i, "fallback"), expected[i].c_str());
    // Six sentences have indexes 0 to 5, so 6 is the first one out of range.
    EXPECT_STREQ(dict.szGetSentence(6, "fallback"), "fallback");
}

TEST_F(Dictionaries, AnIndexPastTheCountOrAMissingFileGivesTheFallback) {
    std::string text;
    for (int i = 0; i < 10; ++i) text += std::to_string(i) + " Sentence " + std::to_string(i) + "\n";
    disc.Write("ten.dic", text);
    DIC_NewDictionary dict;
    ASSERT_TRUE(dict.bExec("ten.dic"));
    EXPECT_STREQ(dict.szGetSentence(9, "fb"), "Sentence 9");
    EXPECT_STREQ(dict.szGetSentence(10, "fb"), "fb");
    EXPECT_STREQ(dict.szGetSentence(1000, "fb"), "fb");

    // Reading a missing file forgets what was there.
    EXPECT_FALSE(dict.bExec("missing.dic"));
    // The failed read has dropped the ten sentences loaded before it, so even index 0 now gives
    // the fallback.
    EXPECT_EQ(dict.uiGetNbSentences(), 0u);
    EXPECT_STREQ(dict.szGetSentence(0, "Preparing Workout"), "Preparing Workout");
}

// ---- Save-message dictionaries -----------------------------------------------------------------

std::vector<std::string>* g_errors = nullptr;
// The callback is a plain function pointer and can't carry the fixture, hence g_errors. Because it
// returns, bLoad can go on to report failure to its caller; the default callback would end the
// program.
void RecordError(char* message) { g_errors->push_back(message); }

class SaveMessages : public ::testing::Test {
protected:
    void SetUp() override {
        g_errors = &errors;
        gErrorCallback = RecordError;
    }
    void TearDown() override {
        // The callback goes back before g_errors is cleared, because RecordError follows that
        // pointer without a check.
        gErrorCallback = DefaultErrorCallback;
        g_errors = nullptr;
    }
    // Call this after a successful load: a null word could not be turned into a string.
    std::vector<std::string> Words(const DIC_Dictionary& dict) {
        std::vector<std::string> words;
        for (unsigned int i = 0; i < dict.uiGetNbEntries(); ++i) words.push_back(dict.GetWord(static_cast<int>(i)));
        return words;
    }
    TestDisc disc;
    std::vector<std::string> errors;
};

// Entries are numbered by position, so "3 Hello" is entry 0. The text after the first space is
// kept with its inner spaces, and a line holding just "7" gives "7". Unlike in the sentence
// dictionaries, a blank line counts, as an empty entry.
TEST_F(SaveMessages, EntriesAreNumberedByLine) {
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"3 Hello\r\n", {"Hello"}},
        {"0 One\r\n1 Two words\r\n", {"One", "Two words"}},
        {"0 Line feeds\n1 only\n", {"Line feeds", "only"}},
        {"\n0 After a leading line feed\r\n", {"", "After a leading line feed"}},
        {"0 Kept\r\n1 last line without a line feed", {"Kept", "last line without a line feed"}},
        {"12 spaces  inside stay\r\n\r\n", {"spaces  inside stay", ""}},
        {"7\r\n", {"7"}},
        {"", {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a file name of its own, and bLoad is given it without the ".txt" that it
        // adds itself.
        const std::string name = "nand/" + std::to_string(n++);
        disc.Write(name + ".txt", c.text);
        DIC_Dictionary dict;
        ASSERT_TRUE(dict.bLoad(name.c_str(), 0, 0)) << c.text;
        EXPECT_EQ(Words(dict), c.words) << c.text;
        EXPECT_EQ(dict.GetWord(-1), nullptr);
        // The index equal to the count is already out of range; a loaded dictionary answers that
        // with null, not with the marker.
        EXPECT_EQ(dict.GetWord(static_cast<int>(c.words.size())), nullptr);
    }
    EXPECT_TRUE(errors.empty());
}

// Before a load the index doesn't matter: even -1 gives "PS2", where a loaded dictionary would
// give null.
TEST_F(SaveMessages, NothingLoadedGivesTheMarker) {
    DIC_Dictionary dict;
    EXPECT_STREQ(dict.GetWord(0), "PS2");
    EXPECT_STREQ(dict.GetWord(-1), "PS2");
}

TEST_F(SaveMessages, AMissingOrMalformedFileIsAnError) {
    // The first line is well formed and the second has no number, so one bad line is enough to
    // refuse the whole file.
    disc.Write("data/system/nanddata/eu/1.txt", "0 Fine\r\nx Not indexed\r\n");
    DIC_Dictionary dict;
    EXPECT_FALSE(dict.bLoad("/data/system/nanddata/eu/0", 0, 0));
    EXPECT_FALSE(dict.bLoad("/data/system/nanddata/eu/1", 0, 0));
    const std::vector<std::string> expected = {
        "Dictionary /data/system/nanddata/eu/0.txt not found\n(file: dictionary.cpp line: ",
        "file '/data/system/nanddata/eu/1.txt' is a bad dictionary file type. There is no index or space between the "
        "index and the word\n(file: dictionary.cpp line: ",
    };
    ASSERT_EQ(errors.size(), expected.size());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It leaves out the source line number that ends each message.
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(errors[i].rfind(expected[i], 0), 0u) << errors[i];
    // The well-formed first line of the refused file was not kept: the dictionary still behaves as
    // if nothing had been loaded.
    EXPECT_STREQ(dict.GetWord(0), "PS2");
}

}  // namespace
