// INI files and line-command (batch) files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "foundation/batchfile.h"
#include "foundation/crc.h"
#include "foundation/error.h"
#include "foundation/inifile.h"
#include "foundation/memblock.h"
#include "tests/support/game_disc.h"

namespace ini_test {

namespace {

// Checks how CINIFile turns text into typed values, indexes keys by CRC and reports text it cannot
// use, and how CBatchFile hands on its lines. A typical INI test writes a text to the fixture's
// disc, loads it with Read or Init, and compares what the getters and counters return. Two tests
// also watch notices: the callbacks receive just a message, so they reach a test's local strings
// through globals, which must be set before the sink is installed. The last test runs the
// command-line tool and compares its exit status and output.
class IniFile : public ::testing::Test {
protected:
    // Writes the text as a file of the disc and reads it.
    void Read(CINIFile& ini, const std::string& text, const std::string& name = "config.ini") {
        // The file must be on the disc before Init looks for it by name. A failed ASSERT in a
        // helper leaves the helper alone, so the calling test still runs on.
        disc.Write(name, text);
        ini.Init(name.c_str());
        ASSERT_TRUE(ini.bIsInitialized());
    }
    // gtest builds a new fixture object for each test, so no test shares this member with another.
    TestDisc disc;
};

// ---- Values and lookups ------------------------------------------------------------------------

const char kConfig[] =
    "; settings of the test\n"
    "Orphan = before any section\n"
    "[General]\n"
    "Speed = 12\n"
    "Note = value ; note\n"
    "Comment = 12 // twelve\n"
    "Hex = 0x1F\n"
    "Pattern = 0xFFFFFFFF\n"
    "Octal = 010\n"
    "Negative = -7 apples\n"
    "Scale = 2.5\n"
    "Empty =   \t\n"
    "Text = Keeps Its Case\n"
    "  Indented\t=\tpadded\t \n"
    "Twice = first\n"
    "Twice = second\n"
    "   # Hidden = comment after blanks\n"
    "// Slashed = comment\n"
    "/Single = one slash is a key\n"
    "Bare line without an equals sign\n"
    "Windows = crlf\r\n"
    "\r\n"
    "[Flags]\n"
    "Upper = True\n"
    "Lower = t\n"
    "One = 1\n"
    "Yes = yes\n"
    "Zero = 0\n"
    "False = false\n"
    "[Unclosed\n"
    "Inside = unclosed section\n"
    "[Closed] text after the bracket\n"
    "Inside = closed section\n"
    "[ab]\n"
    "c = ab then c\n"
    "[a]\n"
    "bc = a then bc\n"
    "[Last]\n"
    "Tail = end of text  \t";

// Each key read as text, integer, boolean and float; a missing key gives the defaults
// "(default)", 99, true and 9.5.
TEST_F(IniFile, ValuesAndLookups) {
    CINIFile ini;
    Read(ini, kConfig);
    // A float cannot hold 4294967295 exactly and rounds it to 4294967296. The same rounding is
    // applied here so that the exact comparison below holds.
    const float kMax = static_cast<float>(4294967295.0);
    // In these rows a value reads as true when it starts with 1, t or T: 12 is true, while 0x1F,
    // 010, 2.5, -7 and yes are false. Integers take a 0x prefix as hexadecimal (0x1F is 31), but a
    // leading zero stays decimal, so 010 is 10 and not 8. 0xFFFFFFFF fills all 32 bits and comes
    // back as -1.
    const struct {
        const char* section;
        const char* key;
        const char* text;  // null: the default
        int integer;
        bool boolean;
        float real;
    } cases[] = {
        {"General", "Speed", "12", 12, true, 12.0f},
        {"general", "SPEED", "12", 12, true, 12.0f},
        {"GENERAL", "speed", "12", 12, true, 12.0f},
        {"General", "Note", "value ; note", 0, false, 0.0f},
        {"General", "Comment", "12 // twelve", 12, true, 12.0f},
        {"General", "Hex", "0x1F", 31, false, 31.0f},  // the runtime reads hexadecimal floats too
        {"General", "Pattern", "0xFFFFFFFF", -1, false, kMax},
        {"General", "Octal", "010", 10, false, 10.0f},
        {"General", "Negative", "-7 apples", -7, false, -7.0f},
        {"General", "Scale", "2.5", 2, false, 2.5f},
        {"General", "Empty", "", 0, false, 0.0f},
        {"General", "Text", "Keeps Its Case", 0, false, 0.0f},
        {"General", "Indented", "padded", 0, false, 0.0f},
        {"General", "Twice", "first", 0, false, 0.0f},
        {"General", "Hidden", nullptr, 99, true, 9.5f},
        {"General", "# Hidden", nullptr, 99, true, 9.5f},
        {"General", "Slashed", nullptr, 99, true, 9.5f},
        {"General", "/Single", "one slash is a key", 0, false, 0.0f},
        {"General", "Bare line without an equals sign", nullptr, 99, true, 9.5f},
        {"General", "Windows", "crlf", 0, false, 0.0f},
        {"General", "Orphan", nullptr, 99, true, 9.5f},
        {"", "Orphan", nullptr, 99, true, 9.5f},
        {"General", "Missing", nullptr, 99, true, 9.5f},
        {"Flags", "Speed", nullptr, 99, true, 9.5f},
        {"Flags", "Upper", "True", 0, true, 0.0f},
        {"Flags", "Lower", "t", 0, true, 0.0f},
        {"Flags", "One", "1", 1, true, 1.0f},
        {"Flags", "Yes", "yes", 0, false, 0.0f},
        {"Flags", "Zero", "0", 0, false, 0.0f},
        {"Flags", "False", "false", 0, false, 0.0f},
        {"Unclosed", "Inside", "unclosed section", 0, false, 0.0f},
        {"Closed", "Inside", "closed section", 0, false, 0.0f},
        {"ab", "c", "ab then c", 0, false, 0.0f},
        {"a", "bc", "a then bc", 0, false, 0.0f},
        {"Last", "Tail", "end of text", 0, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("[") + c.section + "] " + c.key);
        // A null text stands for a key that must not be found. It differs from the Empty row,
        // where the key exists and gives an empty string, 0, false and 0.0 in place of the
        // defaults.
        EXPECT_STREQ(ini.szGetString(c.section, c.key, "(default)"), c.text ? c.text : "(default)");
        EXPECT_EQ(ini.iGetInteger(c.section, c.key, 99), c.integer);
        EXPECT_EQ(ini.bGetBool(c.section, c.key, true), c.boolean);
        EXPECT_EQ(ini.fGetFloat(c.section, c.key, 9.5f), c.real);
    }
    // A missing key gives each default, whichever it is.
    EXPECT_FALSE(ini.bGetBool("Flags", "Missing", false));
    EXPECT_EQ(ini.iGetInteger("Flags", "Missing", -3), -3);
}

TEST_F(IniFile, KeysAreIndexedByTheCrcOfTheLowerCasedNames) {
    CINIFile ini;
    Read(ini, "[General]\nSpeed = 1\n[Other]\nSpeed = 2\n");
    EXPECT_EQ(ini.uiGetNbEntries(), 2u);
    EXPECT_EQ(CINIFile::uiKeyCRC("GeNeRaL", "SPEED"), uiGetCRC("general", "speed"));
    // The low nine bits of the CRC pick one of 512 buckets. The comparison adds 1 if the key of
    // the other section happens to fall in the same bucket, so the expected count is right either
    // way.
    EXPECT_EQ(ini.uiGetBucketCount(uiGetCRC("general", "speed") & 0x1FF), 1u + ((uiGetCRC("other", "speed") & 0x1FF) ==
                                                                               (uiGetCRC("general", "speed") & 0x1FF)));
    EXPECT_EQ(ini.uiGetNbLayers(), 2u);  // the first allocation holds two layers
}

TEST_F(IniFile, KeysWithTheSameCrcNeverAnswerForEachOther) {
    // Two different names of equal CRC-32, and the same bytes split differently between section
    // and key.
    ASSERT_EQ(uiGetCRC("sec", "ecylwtxz"), uiGetCRC("sec", "epdnndzu"));
    CINIFile ini;
    // Section ab with key c and section a with key bc both join to abc, so a lookup that compared
    // the joined bytes would mix them up.
    Read(ini, "[sec]\necylwtxz = first\n[ab]\nc = split after b\n");
    EXPECT_STREQ(ini.szGetString("sec", "ecylwtxz", "none"), "first");
    // This name has the CRC of the stored key, so the lookup reaches that entry and has to compare
    // the names themselves. Trusting the CRC alone would answer "first".
    EXPECT_STREQ(ini.szGetString("sec", "epdnndzu", "none"), "none");
    EXPECT_STREQ(ini.szGetString("a", "bc", "none"), "none");
    EXPECT_STREQ(ini.szGetString("ab", "c", "none"), "split after b");
}

TEST_F(IniFile, ABucketOf513KeysGrowsTheTableTwoLayersAtATime) {
    // 513 keys of one bucket, found by their CRC.
    const unsigned int bucket = uiGetCRC("deep", "k0") & 0x1FF;
    std::string text = "[Deep]\n";
    std::vector<std::string> keys;
    // The loop ends on the number of keys found, not on i. With 512 buckets about one name in 512
    // fits, so i runs to roughly 260,000. k0 is the first match, since the bucket was taken from
    // it.
    for (int i = 0; keys.size() < 513; ++i) {
        const std::string key = "k" + std::to_string(i);
        if ((uiGetCRC("deep", key.c_str()) & 0x1FF) != bucket) continue;
        keys.push_back(key);
        text += key + " = " + std::to_string(i) + "\n";
    }
    // The same key name in a second section, to show that the crowded bucket does not answer for
    // it.
    text += "[Other]\nk0 = other\n";
    CINIFile ini;
    Read(ini, text, "deep.ini");
    const unsigned int otherBucket = uiGetCRC("other", "k0") & 0x1FF;
    EXPECT_EQ(ini.uiGetBucketCount(bucket), 513u + (otherBucket == bucket));
    EXPECT_GE(ini.uiGetNbLayers(), ini.uiGetBucketCount(bucket));
    EXPECT_EQ(ini.uiGetNbLayers() % 2, 0u);
    // Together with the two checks above this pins the layers to the bucket's count rounded up to
    // an even number: 513 keys need 514 layers, and 514 keys need 514 as well.
    EXPECT_LE(ini.uiGetNbLayers(), ini.uiGetBucketCount(bucket) + 1);
    // Each key carries its own expected value after the k, so k0 must read 0. The default -1
    // cannot be mistaken for any of them.
    for (const std::string& key : keys)
        EXPECT_EQ(ini.iGetInteger("deep", key.c_str(), -1), std::stoi(key.substr(1))) << key;
    EXPECT_STREQ(ini.szGetString("other", "k0", "none"), "other");
}

TEST_F(IniFile, AMissingFileGivesEveryDefault) {
    // The constructor given a name tries to load it at once. After a failed load the object can
    // still be asked, and each getter falls back to the default it was handed.
    CINIFile ini("nowhere.ini");
    EXPECT_FALSE(ini.bIsInitialized());
    EXPECT_STREQ(ini.szGetString("General", "Speed", "dflt"), "dflt");
    EXPECT_EQ(ini.iGetInteger("General", "Speed", 7), 7);
    EXPECT_TRUE(ini.bGetBool("General", "Speed", true));
    EXPECT_EQ(ini.fGetFloat("General", "Speed", 1.5f), 1.5f);
}

TEST_F(IniFile, ReadingAnotherFileForgetsTheFirst) {
    CINIFile ini;
    Read(ini, "[A]\nx = 1\n", "one.ini");
    Read(ini, "[B]\ny = 2\n", "two.ini");
    EXPECT_EQ(ini.iGetInteger("A", "x", -1), -1);
    EXPECT_EQ(ini.iGetInteger("B", "y", -1), 2);
    EXPECT_EQ(ini.uiGetNbEntries(), 1u);
    // A failed Init also drops what was loaded before: y read 2 just above and now gives the
    // default.
    ini.Init("nowhere.ini");
    EXPECT_FALSE(ini.bIsInitialized());
    EXPECT_EQ(ini.iGetInteger("B", "y", -1), -1);
}

// Every key of a file with its section and value, in the order of the text.
std::vector<std::string> Keys(const CINIFile& ini) {
    // The key's address is paired with its formatted line, because sorting by address restores the
    // order of the text whatever order the visit takes. This relies on the key pointers leading
    // into one text buffer.
    std::vector<std::pair<const char*, std::string>> keys;
    // The lambda captures nothing; the vector reaches it through pv, which is the last argument of
    // the call.
    ini.VisitEntries(
        [](void* pv, const char* s, const char* k, const char* v) {
            static_cast<std::vector<std::pair<const char*, std::string>>*>(pv)->push_back(
                {k, std::string(s) + "|" + k + "|" + v});
        },
        &keys);
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> out;
    for (const auto& k : keys) out.push_back(k.second);
    return out;
}

TEST_F(IniFile, BytesInMemoryParseAsTheFileDoesIntoACopy) {
    CINIFile fromDisc, fromMemory;
    Read(fromDisc, kConfig);
    std::string bytes = kConfig;
    fromMemory.InitFromMemory(bytes.data(), static_cast<unsigned int>(bytes.size()));
    ASSERT_TRUE(fromMemory.bIsInitialized());
    EXPECT_EQ(Keys(fromMemory), Keys(fromDisc));
    // Overwriting the source after parsing would turn the value below into a run of x if the
    // parser still pointed into these bytes.
    bytes.assign(bytes.size(), 'x');  // the parser keeps its own copy
    EXPECT_STREQ(fromMemory.szGetString("General", "Text", nullptr), "Keeps Its Case");

    // The text ends at a zero byte or at the size, whichever comes first; no bytes is an empty file.
    const char withZero[] = "[A]\nx = 1\0y = 2\n";
    // sizeof also counts the zero that ends the literal, hence the minus 1. The size therefore
    // covers y = 2, yet the zero byte in the middle ends the text and leaves one entry.
    fromMemory.InitFromMemory(withZero, sizeof withZero - 1);
    EXPECT_EQ(fromMemory.uiGetNbEntries(), 1u);
    // Nine bytes are the four of the section line and the five of "x = 1", so the final 2 is cut
    // off and x reads 1, not 12.
    fromMemory.InitFromMemory("[A]\nx = 12", 9);
    EXPECT_EQ(fromMemory.iGetInteger("A", "x", -1), 1);
    // An empty text counts as loaded, unlike a missing file, which leaves the object
    // uninitialized.
    fromMemory.InitFromMemory(nullptr, 0);
    EXPECT_TRUE(fromMemory.bIsInitialized());
    EXPECT_EQ(fromMemory.uiGetNbEntries(), 0u);
}

// A key given again is indexed once: the first answers as before, and the table does not grow a
// layer for each repeat (600 repeats took 600 layers and stopped the program out of memory).
TEST_F(IniFile, AKeyGivenAgainIsIndexedOnce) {
    std::string text = "[General]\nSpeed = 1\n";
    for (int i = 2; i <= 600; ++i) text += "speed = " + std::to_string(i) + "\n";
    // The section is opened again in another case, so this repeat must be matched across sections
    // of the file as well as across cases. Other is a new key and has to be added.
    text += "[general]\nSPEED = 601\nOther = 7\n";
    CINIFile ini;
    Read(ini, text);
    EXPECT_EQ(ini.iGetInteger("General", "Speed", -1), 1);
    EXPECT_EQ(ini.iGetInteger("General", "Other", -1), 7);
    // Two layers are what the first allocation gives, so 600 repeats have not made the table grow.
    EXPECT_EQ(ini.uiGetNbLayers(), 2u);
    EXPECT_EQ(ini.uiGetNbEntries(), 2u);
    EXPECT_EQ(ini.uiGetBucketCount(CINIFile::uiKeyCRC("general", "speed") & CINIFile::BUCKET_MASK),
              1u + ((CINIFile::uiKeyCRC("general", "other") & CINIFile::BUCKET_MASK) ==
                    (CINIFile::uiKeyCRC("general", "speed") & CINIFile::BUCKET_MASK)));
    // The visit still shows every line, the repeats after the keys.
    const std::vector<std::string> keys = Keys(ini);
    // 601 lines of Speed and one of Other.
    ASSERT_EQ(keys.size(), 602u);
    // Keys sorts by address, so the indexes follow the text: 0 is the first Speed, 600 is its last
    // repeat and 601 is Other.
    EXPECT_EQ(keys[0], "General|Speed|1");
    EXPECT_EQ(keys[600], "general|SPEED|601");
}

// Must point at a live string while NoticeSink is installed, because the sink appends through it
// without a check.
std::string* g_notices = nullptr;
void NoticeSink(const char* line) { g_notices->append(line); }
// The same rule holds for RecordError, which copies each message into the vector.
std::vector<std::string>* g_errors = nullptr;
void RecordError(char* message) { g_errors->push_back(message); }

// A file the current block cannot hold (its text, or the table its keys need) is refused with its
// name and size, and the program goes on (before, the memory layer stopped it).
TEST_F(IniFile, AFileTheBlockCannotHoldIsRefusedWithItsNameAndSize) {
    constexpr int kSmallBlock = 11;
    MEMSys_ForceSuperBlock(1);
    // 0x8000 is 32,768 bytes, less than the 40,000 bytes of text written below. This ASSERT may
    // leave the test early, and it stands before the sink and the error callback are replaced, so
    // neither is left pointing at dead locals.
    ASSERT_NE(MemBlockInit(kSmallBlock, 0x8000, "SMALL_BLOCK", MEM_POLICY_LIST_FF, nullptr), 0);
    // The free space of the untouched block, compared later to show that a refused load gives back
    // all it took.
    const unsigned int emptyFree = MemBlockFree(kSmallBlock);
    std::string notices;
    std::vector<std::string> errors;
    g_notices = &notices;
    g_errors = &errors;
    ERR_SetNoticeSink(NoticeSink);
    const TErrorCallback saved = gErrorCallback;
    gErrorCallback = RecordError;

    // 40 KB of text.
    std::string big = "[General]\n";
    while (big.size() < 40000) big += "Key" + std::to_string(big.size()) + " = value\n";
    disc.Write("big.ini", big);
    // 8 distinct keys of one bucket: a table of 8 layers, 64 KB.
    const unsigned int bucket = CINIFile::uiKeyCRC("deep", "k0") & CINIFile::BUCKET_MASK;
    std::string deep = "[Deep]\n";
    // The names must differ, since a repeated key is indexed once and adds no layer. The text
    // itself is short; it is the eighth key in one bucket that takes the table past the 32 KB of
    // the block.
    for (int i = 0, n = 0; n < 8; ++i) {
        const std::string key = "k" + std::to_string(i);
        if ((CINIFile::uiKeyCRC("deep", key.c_str()) & CINIFile::BUCKET_MASK) != bucket) continue;
        deep += key + " = 1\n";
        ++n;
    }
    disc.Write("deep.ini", deep);
    // A batch file of the same 40 KB.
    disc.Write("big.txt", big);
    {
        // Makes the small block the current one until the closing brace. ini and batch are
        // declared after it, so they are destroyed while it is still current.
        CMemBlockScope oBlock(kSmallBlock);
        CINIFile ini("big.ini");
        EXPECT_FALSE(ini.bIsInitialized());
        // Key10 is the first key in the text, as the section line is 10 bytes long. Had it been
        // read, its value would give 0, so -1 shows that nothing was kept.
        EXPECT_EQ(ini.iGetInteger("General", "Key10", -1), -1);
        ini.Init("deep.ini");
        EXPECT_FALSE(ini.bIsInitialized());
        // Checked while ini is still alive, so the memory was returned by the refusal itself and
        // not by the destructor.
        EXPECT_EQ(MemBlockFree(kSmallBlock), emptyFree) << "nothing left in the block";
        CBatchFile batch;
        EXPECT_FALSE(batch.bExec("big.txt"));
    }
    const std::string kBig = std::to_string(big.size());
    // The sink appends, so one comparison covers the wording, the order and the number of the
    // notices.
    EXPECT_EQ(notices, "INI file big.ini refused: its " + kBig +
                           " bytes and their keys do not fit in memory block SMALL_BLOCK\n"
                           "INI file deep.ini refused: its " + std::to_string(deep.size()) +
                           " bytes and their keys do not fit in memory block SMALL_BLOCK\n"
                           "File big.txt refused: its " + kBig + " bytes do not fit in memory block SMALL_BLOCK\n");
    // gtest evaluates the streamed part only when the check fails, so errors[0] is not touched
    // while the vector is empty.
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(MemBlockFree(kSmallBlock), emptyFree);
    // The callback and the sink are global and refer to locals of this test, so both are put back
    // before it returns. The block is ended last, once nothing uses it.
    gErrorCallback = saved;
    ERR_SetNoticeSink(nullptr);
    MemBlockEnd(kSmallBlock, nullptr);
}

// A damaged file shows as lines that are neither sections, keys nor comments: they are passed
// over as before, and the first is named with its number (counted in the file's own lines).
TEST_F(IniFile, TheFirstLineThatIsNoSectionKeyOrCommentIsNamedWithItsNumber) {
    const struct {
        const char* text;
        unsigned int line;
    } cases[] = {
        {"[A]\nx = 1\n# note\n\n", 0},
        {"[A]\nx = 1\ngarbage\nother garbage\n", 3},
        {"\xa4\xba\xb1\xba\xad\xbe\xb3\xa2\n[A]\nx = 1\n", 1},      // a flipped section line
        {"# c\r\n\r\n[A]\r\nk = v\r\n\r\nbroken\r\n", 6},         // ends of Windows lines
        {"[A]\nk=\nlong = text\nlo", 4},                          // cut in a key
        {"[A]\n  \t  indented\n", 2},
    };
    std::string notices;
    g_notices = &notices;
    ERR_SetNoticeSink(NoticeSink);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The sink appends, so a notice from the case before would spoil the comparison.
        notices.clear();
        CINIFile ini;
        Read(ini, c.text, "damaged.ini");
        EXPECT_EQ(ini.uiGetFirstBadLine(), c.line);
        EXPECT_EQ(notices, c.line ? "damaged.ini, line " + std::to_string(c.line) +
                                        ": neither a section, a key nor a comment (a damaged file?): passed over\n"
                                  : std::string());
        CINIFile fromMemory;
        // The size is taken without the closing zero; both ways of loading must report the same
        // line number.
        fromMemory.InitFromMemory(c.text, static_cast<unsigned int>(std::strlen(c.text)));
        EXPECT_EQ(fromMemory.uiGetFirstBadLine(), c.line);
    }
    ERR_SetNoticeSink(nullptr);
}

// ---- Batch files -------------------------------------------------------------------------------

// Keeps each line it is handed, up to its end.
class LineRecorder : public CBatchFile {
public:
    void ParseCommandLine(char* szLine) override {
        // The line is cut at the first carriage return or line feed, and copied, so the record
        // does not depend on the buffer after the call.
        lines.emplace_back(szLine, std::strcspn(szLine, "\r\n"));
    }
    std::vector<std::string> lines;
};

TEST_F(IniFile, BatchFilesHandOnEveryLineButCommentsAndBlanks) {
    disc.Write("commands.txt",
               "  # comment after blanks\n"
               "// two slashes\n"
               "/one slash\n"
               "\n\t \r\n"
               ";semicolon\n"
               "\t  indented line\r\n"
               "a # is not a comment here\n"
               "last line without a line feed");
    LineRecorder batch;
    ASSERT_TRUE(batch.bExec("commands.txt"));
    // Blanks before a line are gone, and a # counts as a comment mark only at the start. The
    // semicolon line is dropped, and the last line arrives even without a line feed.
    const std::vector<std::string> expected = {"/one slash", "indented line", "a # is not a comment here",
                                               "last line without a line feed"};
    EXPECT_EQ(batch.lines, expected);

    // A new recorder, so its empty list shows that a missing file hands on nothing.
    LineRecorder missing;
    EXPECT_FALSE(missing.bExec("nowhere.txt"));
    EXPECT_TRUE(missing.lines.empty());
}

// ---- fctool ini --------------------------------------------------------------------------------

TEST(FctoolIni, ListsEveryKeyAndReadsOneValue) {
    TempDir dir;
    dir.Write("game.ini", "[General]\nSpeed = 0x1F\nName = Coach\nSpeed = 3\n[Other]\nOn = True\n");
    const std::string tool = std::string(FC_FCTOOL) + " ini " + (dir / "game.ini");
    CommandResult all = RunCommand(tool);
    EXPECT_EQ(all.status, 0) << all.err;
    // The listing keeps the spelling and order of the file. The second Speed is marked as shadowed
    // because lookups answer with the first.
    EXPECT_EQ(all.out, "[General]\nSpeed = 0x1F\nName = Coach\n# shadowed: Speed = 3\n\n[Other]\nOn = True\n");

    // The section is matched without regard to case but printed as the file spells it.
    CommandResult section = RunCommand(tool + " other");
    EXPECT_EQ(section.status, 0) << section.err;
    EXPECT_EQ(section.out, "[Other]\nOn = True\n");

    CommandResult one = RunCommand(tool + " general speed");
    EXPECT_EQ(one.status, 0) << one.err;
    // One value is shown through all four getters: 0x1F is 16 + 15 = 31 as a number, and false as
    // a boolean because it starts with 0.
    EXPECT_EQ(one.out, "string  = 0x1F\ninteger = 31\nfloat   = 31\nboolean = false\n");

    CommandResult missingKey = RunCommand(tool + " General Nothing");
    // Status 1 tells a missing key from a missing file, which gives 2 below. The message repeats
    // the names as they were typed.
    EXPECT_EQ(missingKey.status, 1);
    EXPECT_NE(missingKey.err.find("no key Nothing in section [General]"), std::string::npos) << missingKey.err;

    CommandResult missingFile = RunCommand(std::string(FC_FCTOOL) + " ini " + (dir / "none.ini"));
    EXPECT_EQ(missingFile.status, 2);
    EXPECT_NE(missingFile.err.find("does not exist"), std::string::npos) << missingFile.err;
}

}  // namespace

}  // namespace ini_test
