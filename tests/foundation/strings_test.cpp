/*
 * Checks a string type whose copies share one buffer until written, and a set of helpers for plain
 * C strings. The string tests compare buffer addresses as well as text, since an address shows
 * whether a write shared, detached or reused memory. Tables of small cases then pin down cutting
 * and formatting at the edges, each starting from a fresh string. Some state outlives a single
 * test: the string free lists, the installed memory blocks, the global error callback and the list
 * of collected messages. Tests that touch the blocks or the callback therefore put them back
 * before the next one runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/cstr.h"
#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/stringutils.h"
#include "sdk/os/os.h"

namespace {

// ---- CStr: sharing and copy on write ---------------------------------------------------------

TEST(CStrSharing, CopiesShareUntilOneIsWritten) {
    CStr a("shader");
    CStr b(a);
    // Equal addresses prove that the copy took no buffer of its own; the append below must then
    // detach b, or a would change too.
    EXPECT_EQ(b.GetString(), a.GetString());
    b += CStr("_main");
    EXPECT_EQ(a, "shader");
    EXPECT_EQ(b, "shader_main");

    CStr c;
    c = a;
    // The append gives "shader!" and the cut gives "hader!", so both writes land in c while a
    // keeps its six letters.
    c.AddString("!");
    c.RemoveLeft(1);
    EXPECT_EQ(a, "shader");
    EXPECT_EQ(c, "hader!");

    // Every writer leaves the other holder alone.
    CStr d(a);
    d.Trim("r");
    d.LTrim("s");
    EXPECT_EQ(d, "hade");
    CStr e(a);
    // Emptying a sharer has to let go of the shared text, not terminate it at position 0, which
    // would empty a as well.
    e.Empty();
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(a, "shader");
}

TEST(CStrSharing, AnUnsharedStringIsWrittenInPlace) {
    // The 40 exceeds every length reached below, so no step has a reason to move the buffer:
    // "xyz", "xyz123", "x123", empty, then "kept".
    CStr a("abcdef", 40);
    const char* buffer = a.GetString();
    a = "xyz";
    a += CStr("123");
    a.RemoveMiddle(1, 2);
    a.Empty();
    a.AddString("kept");
    // Holds only if Empty also keeps the buffer of an unshared string, so pointers taken before
    // these writes stay equal to GetString() here.
    EXPECT_EQ(a.GetString(), buffer);
    EXPECT_EQ(a, "kept");
}

TEST(CStrSharing, EmptyStringsShareOneRecord) {
    CStr a, b(""), c(nullptr);
    // Default, empty-text and null construction all lead to the same address, so a null pointer is
    // accepted as empty text.
    EXPECT_EQ(a.GetString(), b.GetString());
    EXPECT_EQ(a.GetString(), c.GetString());
    EXPECT_STREQ(a.GetString(), "");
    a = "text";
    // Assigning empty text returns the string to the common empty record, unlike Empty() in the
    // test above, after which the old buffer is still in use.
    a = "";
    EXPECT_EQ(a.GetString(), b.GetString());
}

TEST(CStrSharing, AppendingItsOwnTextWorks) {
    CStr a("abc");
    // The source is the destination's own buffer here, so its length and text must survive any
    // move or overwrite during the append.
    a += a;
    EXPECT_EQ(a, "abcabc");
    // Offset 4 of "abcabc" is "bc", giving "abcabcbc"; the assignment from offset 3 then leaves
    // "abcbc", with source and destination overlapping.
    a.AddString(a.GetString() + 4);
    EXPECT_EQ(a, "abcabcbc");
    a = a.GetString() + 3;
    EXPECT_EQ(a, "abcbc");
    a.GetLeft(2, a);
    EXPECT_EQ(a, "ab");
    // Both arguments point into the string being rewritten, so the old text must stay readable
    // until the last conversion is done.
    a.Format("%s-%s", a.GetString(), a.GetString());
    EXPECT_EQ(a, "ab-ab");
}

TEST(CStrSharing, ConcatenationAndEquality) {
    CStr a("mid");
    EXPECT_EQ("left " + a, "left mid");
    EXPECT_EQ(a + " right", "mid right");
    EXPECT_TRUE(CStr("x") == CStr("x"));
    EXPECT_FALSE(CStr("x") == CStr("X"));
    EXPECT_FALSE(CStr("x") == CStr("xy"));
    EXPECT_TRUE(CStr() == "");
    // The cast picks the comparison with a C string; a null pointer compares equal to an empty
    // string.
    EXPECT_TRUE(CStr() == static_cast<const char*>(nullptr));
    EXPECT_STREQ(static_cast<const char*>(a), "mid");
}

TEST(CStrSharing, ManyStringsComeAndGoThroughTheFreeLists) {
    std::vector<CStr> strings;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 400; ++i) {
            CStr s;
            s.Format("string %d of round %d", i, round);
            // The vector's copy shares the text with s, then becomes its sole holder when s goes
            // out of scope at the end of the pass.
            strings.push_back(s);
        }
        // Even entries are released first and the odd ones by clear(), so buffers return in a
        // different order from the one they were taken in, and the next round draws on them.
        for (size_t i = 0; i < strings.size(); i += 2) strings[i] = "";
        strings.clear();
    }
    // Compacting after heavy use must leave the allocator able to serve a new string.
    CStr::CompactFree();
    CStr after("still usable");
    EXPECT_EQ(after, "still usable");
}

TEST(CStrMemory, BuffersComeFromTheCurrentBlockAndCompactFreeGivesThemBack) {
    // Buffers cached by earlier tests came from elsewhere. Unless they are given back first, the
    // short string could reuse one and would not lie in block 6.
    CStr::CompactFree();
    MemBlockHostUseHeaps(0x1000000, 0x1000000);
    ASSERT_NE(MemBlockInit(6, 0x40000, nullptr, MEM_POLICY_LIFO, nullptr), 0);
    MemBlockSet(6);
    // Read before any string exists, so it is the level to which the block must return once
    // everything is given back.
    const unsigned int freeBefore = MemBlockFree(6);
    {
        const std::string big(1000, 'b');
        CStr small("short"), large(big.c_str());
        EXPECT_EQ(MemGetPointerBlock(small.GetString()), 6);
        EXPECT_EQ(MemGetPointerBlock(large.GetString()), 6);
    }
    // The small buffer and the records wait on the free lists.
    EXPECT_LT(MemBlockFree(6), freeBefore);
    // Must come before the host reset, so that no free list still holds memory of block 6 when the
    // heaps go away.
    CStr::CompactFree();
    EXPECT_EQ(MemBlockFree(6), freeBefore);
    MemBlockHostReset();
}

// ---- CStr: cutting ---------------------------------------------------------------------------

TEST(CStrCutting, LeftAndMiddle) {
    // A count past the end is cut to what is left: start 2, count 100 gives "llo". A start at the
    // end (5) or beyond it (7) gives an empty result.
    const CStr s("hello");
    const struct {
        unsigned short start, count;
        const char* out;
    } middles[] = {
        {2, 100, "llo"}, {0, 0, ""}, {5, 1, ""}, {7, 1, ""}, {1, 3, "ell"}, {0, 5, "hello"}, {4, 0, ""},
    };
    for (const auto& c : middles) {
        // The old text shows that the output is replaced even when the result is empty.
        CStr out("previous");
        s.GetMiddle(c.start, c.count, out);
        EXPECT_EQ(out, c.out) << c.start << "," << c.count;
    }
    CStr out("previous");
    CStr().GetMiddle(0, 3, out);
    EXPECT_TRUE(out.IsEmpty());

    const struct {
        unsigned short count;
        const char* out;
    } lefts[] = {{0, ""}, {3, "hel"}, {5, "hello"}, {200, "hello"}};
    for (const auto& c : lefts) {
        CStr left("previous");
        s.GetLeft(c.count, left);
        EXPECT_EQ(left, c.out) << c.count;
    }
}

TEST(CStrCutting, RemoveLeftAndMiddle) {
    // A start at or past the end empties the whole string, as 5 and 7 show, while a count that is
    // too large only cuts the tail: start 2, count 100 leaves "he". A count of 0 changes nothing.
    const struct {
        unsigned short start, count;
        const char* after;
    } middles[] = {
        {7, 1, ""}, {5, 1, ""}, {1, 2, "hlo"}, {2, 100, "he"}, {3, 2, "hel"}, {0, 5, ""}, {0, 1, "ello"}, {2, 0, "hello"},
    };
    for (const auto& c : middles) {
        CStr s("hello");
        s.RemoveMiddle(c.start, c.count);
        EXPECT_EQ(s, c.after) << c.start << "," << c.count;
    }
    const struct {
        unsigned short count;
        const char* after;
    } lefts[] = {{0, "hello"}, {2, "llo"}, {5, ""}, {9, ""}};
    for (const auto& c : lefts) {
        CStr s("hello");
        s.RemoveLeft(c.count);
        EXPECT_EQ(s, c.after) << c.count;
    }
}

TEST(CStrCutting, TrimOnlyTheEndAndLTrimOnlyTheStart) {
    // A null set strips spaces in these cases, whereas an empty set strips nothing. Text made up
    // wholly of set characters becomes empty from either side.
    const struct {
        const char* text;
        const char* set;
        const char* trimmed;
        const char* ltrimmed;
    } cases[] = {
        {"  two sides  ", nullptr, "  two sides", "two sides  "},
        {"\t x \t", " \t", "\t x", "x \t"},
        {"    ", nullptr, "", ""},
        {"", nullptr, "", ""},
        {"xxabcxx", "x", "xxabc", "abcxx"},
        {"abc", "", "abc", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Two separate strings, so that each cut is seen alone and the opposite end is shown to
        // stay untouched.
        CStr t(c.text), l(c.text);
        t.Trim(c.set);
        l.LTrim(c.set);
        EXPECT_EQ(t, c.trimmed);
        EXPECT_EQ(l, c.ltrimmed);
    }
}

// ---- CStr: the formatter ---------------------------------------------------------------------

TEST(CStrFormat, Conversions) {
    CStr inner("inner");
    const void* pointer = reinterpret_cast<const void*>(0x1234);
    char expectedPointer[32];
    // The text of %p depends on the C library, so the expectation is taken from it; the pointer is
    // printed and never dereferenced.
    std::snprintf(expectedPointer, sizeof expectedPointer, "%p", pointer);

    // Departures from printf: a width on %s is ignored, so "%5s" of "ab" stays "ab"; an unknown
    // letter is kept without its percent sign; an unfinished conversion at the end is dropped. A
    // precision still cuts %s, and a null format gives an empty string.
    const struct {
        CStr out;
        const char* expected;
    } cases[] = {
        {[] { CStr s; s.Format("%5.2f", 3.14159); return s; }(), " 3.14"},
        {[] { CStr s; s.Format("%.3s", "0123456789"); return s; }(), "012"},
        {[] { CStr s; s.Format("%.0s|", "abc"); return s; }(), "|"},
        {[] { CStr s; s.Format("%.20s", "short"); return s; }(), "short"},
        {[] { CStr s; s.Format("%5s|%-5s|", "ab", "cd"); return s; }(), "ab|cd|"},
        {[] { CStr s; s.Format("%%d"); return s; }(), "%d"},
        {[] { CStr s; s.Format("100%"); return s; }(), "100"},
        {[] { CStr s; s.Format("a%5"); return s; }(), "a"},
        {[] { CStr s; s.Format("%y%Q"); return s; }(), "yQ"},
        {[] { CStr s; s.Format("%s", static_cast<const char*>(nullptr)); return s; }(), "(null)"},
        {[] { CStr s; s.Format("%d %i %05d %+d", -12, 7, 42, 3); return s; }(), "-12 7 00042 +3"},
        {[] { CStr s; s.Format("%u %x %X %#o", 4294967295u, 255, 0xABCu, 8); return s; }(), "4294967295 ff ABC 010"},
        {[] { CStr s; s.Format("%ld %lld %hd", -5L, 1LL << 40, 7); return s; }(), "-5 1099511627776 7"},
        {[] { CStr s; s.Format("[%c%C]", 'o', 'k'); return s; }(), "[ok]"},
        {[] { CStr s; s.Format("%e|%G|%g", 1.5, 0.00001, 2.0); return s; }(), "1.500000e+00|1E-05|2"},
        {[] { CStr s; s.Format("%.1Lf", static_cast<long double>(2.25)); return s; }(), "2.2"},
        {[] { CStr s; s.Format("no conversion"); return s; }(), "no conversion"},
        {[] { CStr s("old text"); s.Format(""); return s; }(), ""},
        {[] { CStr s; s.Format(nullptr); return s; }(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, c.expected);

    CStr s;
    // The %! conversion takes a pointer to a CStr, not the object itself, and prints "(null)" for
    // a null pointer, as %s does.
    s.Format("<%!>", &inner);
    EXPECT_EQ(s, "<inner>");
    s.Format("<%!>", static_cast<CStr*>(nullptr));
    EXPECT_EQ(s, "<(null)>");
    s.Format("%p", pointer);
    EXPECT_EQ(s, expectedPointer);
}

TEST(CStrFormat, WideResultsAreNotCut) {
    CStr s;
    s.Format("%300d|%400.350f", 1, 1.0);
    // 300 characters for the padded integer, 1 for the bar and 400 for the number, whose 352
    // characters are padded on the left. Position 299 holds the "1" and 300 the bar.
    EXPECT_EQ(s.GetLength(), 300u + 1 + 400);
    EXPECT_EQ(std::string(s.GetString()).substr(295, 6), "    1|");
}

TEST(CStrFormat, StarIsRefusedWithoutTakingArguments) {
    CStr s;
    // Since the star's arguments were not taken, a later %s would read the integer 5 as a pointer.
    // The rest of the format is therefore copied as plain text.
    s.Format("a%*d|b%s", 5, 3, "x");
    EXPECT_EQ(s, "a|b%s");
}

TEST(CStrFormat, OneValueAtATime) {
    CStr s("start:");
    auto Call = [&](const char* fmt, ...) {
        va_list args;
        va_start(args, fmt);
        const char* p = fmt;
        // The format starts just after the percent sign, and the call moves p past the conversion
        // it used, so the returned text is what remains to be read.
        int r = s.FmtOneValue(p, args);
        va_end(args);
        return std::make_pair(r, std::string(p));
    };
    auto r = Call("08x rest", 0xBEEF);
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.second, " rest");
    EXPECT_EQ(s, "start:0000beef");
    // No conversion letter follows the flag and width, so the result is 0 and nothing is appended.
    r = Call("-5");
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(s, "start:0000beef");
}

std::vector<std::string> s_errors;
// Returns to the caller, unlike the default callback, so a test can look at the string after an
// error was reported.
void KeepGoing(char* szMessage) { s_errors.push_back(szMessage); }

class CStrLimits : public ::testing::Test {
protected:
    void SetUp() override { s_errors.clear(); }
    // The callback is global; left in place, it would keep the exit test below from stopping the
    // program.
    void TearDown() override { gErrorCallback = DefaultErrorCallback; }
};

TEST_F(CStrLimits, RefusedConversionsReportTheirCodeAndKeepTheRestAsText) {
    gErrorCallback = KeepGoing;
    CStr s;
    // %n is refused with code 3 and %S with code 4. Neither takes an argument, and the %d after %n
    // stays as text.
    s.Format("a%nb%d", 1);
    EXPECT_EQ(s, "ab%d");
    s.Format("c%Sd");
    EXPECT_EQ(s, "cd");
    ASSERT_EQ(s_errors.size(), 2u);
    // 31 characters end just before the line number, so the check does not depend on where the
    // error is raised.
    EXPECT_EQ(s_errors[0].substr(0, 31), "CStr fatal 3(file: CStrMgr line");
    EXPECT_EQ(s_errors[1].substr(0, 31), "CStr fatal 4(file: CStrMgr line");
}

TEST_F(CStrLimits, LengthsUpTo65530Fit) {
    const std::string limit(CStr::kMaxLength, 'q');
    CStr s(limit.c_str());
    EXPECT_EQ(s.GetLength(), CStr::kMaxLength);
    CStr grown("q");
    // One character plus a text one shorter than the limit reaches the limit exactly, by appending
    // instead of by construction.
    grown.AddString(limit.c_str() + 1);
    EXPECT_EQ(grown.GetLength(), CStr::kMaxLength);
    EXPECT_EQ(grown, limit.c_str());
}

TEST_F(CStrLimits, AFullSharedStringCanBeEmptied) {
    gErrorCallback = KeepGoing;
    const std::string limit(CStr::kMaxLength, 'q');
    CStr full(limit.c_str());
    CStr copy(full);
    // Emptying must not count the shared text's length towards a new buffer; afterwards the
    // detached copy can take a text of full length again.
    copy.Empty();
    EXPECT_TRUE(copy.IsEmpty());
    copy.AddString(limit.c_str());
    EXPECT_EQ(copy, full);
    EXPECT_TRUE(s_errors.empty());
}

TEST_F(CStrLimits, LongerTextsAreRefusedAndLeaveTheStringAsItWas) {
    gErrorCallback = KeepGoing;
    const std::string tooLong(CStr::kMaxLength + 1, 'q');
    CStr s("keep");
    s.AddString(tooLong.c_str());
    EXPECT_EQ(s, "keep");
    CStr t(tooLong.c_str());
    EXPECT_TRUE(t.IsEmpty());
    s = tooLong.c_str();
    EXPECT_EQ(s, "keep");
    // Format drops the old text first and keeps what was converted before the refusal, so "x"
    // remains and not "keep".
    s.Format("%s%s", "x", tooLong.c_str());
    EXPECT_EQ(s, "x");
    ASSERT_EQ(s_errors.size(), 4u);
    for (const std::string& e : s_errors) EXPECT_EQ(e.substr(0, 12), "CStr fatal 5");
}

TEST_F(CStrLimits, TooLongStopsTheProgram) {
    const std::string tooLong(70000, 'q');
    // The statement runs in a child process, so its exit does not end the test run. No callback is
    // installed here, because the default one has to end the program.
    EXPECT_EXIT(
        {
            CStr s;
            s.Format("%s", tooLong.c_str());
        },
        ::testing::ExitedWithCode(OS_EXIT_PANIC), "ERROR: CStr fatal 5\\(file: CStrMgr line: [0-9]+\\)");
}

// ---- String utilities ------------------------------------------------------------------------

std::string Apply(void (*f)(char*), const char* text) {
    // The helpers edit in place, so the literal is copied to a writable buffer with exactly its
    // length plus the terminator; there is no spare room for growth.
    std::vector<char> buffer(text, text + std::strlen(text) + 1);
    f(buffer.data());
    return buffer.data();
}

TEST(StringUtils, PathCutting) {
    // The extension is cut at the last dot even if that dot lies in a folder name, so "dir.d/file"
    // becomes "dir". A dot in first position is left alone. Either slash separates, and the last
    // one counts.
    const struct {
        const char* text;
        const char* noExtension;
        const char* path;
    } cases[] = {
        {"dir.d/file", "dir", "dir.d"},
        {"data/menus/intro.pak", "data/menus/intro", "data/menus"},
        {"file.tar.gz", "file.tar", ""},
        {"bare", "bare", ""},
        {"a\\b/c.txt", "a\\b/c", "a\\b"},
        {"win\\path\\x", "win\\path\\x", "win\\path"},
        {"/root", "/root", ""},
        {".hidden", ".hidden", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Apply(TakeOutExtension, c.text), c.noExtension);
        EXPECT_EQ(Apply(ExtractPath, c.text), c.path);
    }
    EXPECT_EQ(Apply(Convert2FWSlashes, "a\\b\\\\c/d"), "a/b//c/d");
}

TEST(StringUtils, FilenameAndDirectoryAreBoundedAndTerminated) {
    char out[8];
    const struct {
        const char* path;
        unsigned int max;
        const char* file;
        const char* dir;
    } cases[] = {
        {"data/intro.pak", 8, "intro.p", "data"},
        {"data/a.b", 8, "a.b", "data"},
        {"x\\name", 8, "name", "x"},
        {"plain", 8, "plain", ""},
        {"folder/sub/f", 8, "f", "folder"},  // the folder cut to 7 characters first: "folder/"
        {"ab/cd", 3, "cd", ""},  // the copy "ab" has no separator left
        {"ab/cd", 1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The filler makes a missing terminator visible. The maximum counts the terminator: with
        // 8, "intro.pak" keeps 7 characters.
        std::memset(out, '#', sizeof out);
        GetFilename(c.path, out, c.max);
        EXPECT_STREQ(out, c.file);
        std::memset(out, '#', sizeof out);
        GetDirectory(c.path, out, c.max);
        EXPECT_STREQ(out, c.dir);
    }
}

TEST(StringUtils, BlanksLinesAndCase) {
    char text[] = " \t x\r\n\r\ny\n";
    EXPECT_EQ(szSkipBlanks(text), text + 3);
    EXPECT_EQ(szSkipBlanks(text + 3), text + 3);
    char multi[] = " \r\n\t z";
    EXPECT_EQ(szSkipBlanksMultiline(multi), multi + 5);
    // The whole run of line ends is skipped, blank line included, so the result is the "y" at 8.
    // Without a line end, the result is the terminator.
    EXPECT_EQ(szSkipLine(text), text + 8);
    EXPECT_EQ(szSkipLine(text + 8), text + 10);
    char last[] = "no end";
    EXPECT_EQ(szSkipLine(last), last + 6);
    EXPECT_STREQ(text, " \t x\r\n\r\ny\n");

    char mixed[] = "Data/Menus_2\xC4Z";
    char lower[sizeof mixed];
    EXPECT_EQ(StrLwr(mixed, lower), lower);
    // Only ASCII capitals change; the byte 0xC4 passes through. The form with one argument
    // converts in place.
    EXPECT_STREQ(lower, "data/menus_2\xC4z");
    EXPECT_STREQ(mixed, "Data/Menus_2\xC4Z");
    EXPECT_EQ(StrLwr(mixed), mixed);
    EXPECT_STREQ(mixed, "data/menus_2\xC4z");
}

TEST(StringUtils, ParsePhraseSplitsAtBlankRuns) {
    TListOfWords words;
    ASSERT_TRUE(ParsePhrase("bind\tA  jump 1.5\r\nnext line", &words));
    ASSERT_EQ(words.uiNbWords, 4u);
    EXPECT_STREQ(words.apszWords[0], "bind");
    EXPECT_STREQ(words.apszWords[1], "A");
    EXPECT_STREQ(words.apszWords[2], "jump");
    EXPECT_STREQ(words.apszWords[3], "1.5");
    // Words are packed into one pool: four letters and a terminator put the second word 5
    // characters after the first. Parsing stopped at the line end.
    EXPECT_EQ(words.apszWords[1], words.apszWords[0] + 5);

    ASSERT_TRUE(ParsePhrase("", &words));
    EXPECT_EQ(words.uiNbWords, 0u);
    ASSERT_TRUE(ParsePhrase("one   ", &words));
    EXPECT_EQ(words.uiNbWords, 1u);
}

TEST(StringUtils, ParsePhraseRefusesWhatDoesNotFit) {
    TListOfWords words;
    std::string many;
    for (unsigned int i = 0; i < TListOfWords::kMaxWords; ++i) many += "w ";
    ASSERT_TRUE(ParsePhrase(many.c_str(), &words));
    EXPECT_EQ(words.uiNbWords, TListOfWords::kMaxWords);
    many += "extra";
    EXPECT_FALSE(ParsePhrase(many.c_str(), &words));
    // A refused phrase leaves a count of 0, not the words that did fit.
    EXPECT_EQ(words.uiNbWords, 0u);

    // The pool holds 2048 characters, terminators included.
    const std::string fits(2047, 'a');
    // 2047 letters and the terminator fill the pool exactly, so a further word, or one more
    // letter, is refused.
    ASSERT_TRUE(ParsePhrase(fits.c_str(), &words));
    EXPECT_EQ(std::strlen(words.apszWords[0]), 2047u);
    EXPECT_FALSE(ParsePhrase((fits + " b").c_str(), &words));
    EXPECT_FALSE(ParsePhrase(std::string(2048, 'a').c_str(), &words));
}

}  // namespace
