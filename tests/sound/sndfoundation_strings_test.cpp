// The engine's bounded string helpers, its string class, its list and its wave-marker record.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sound/engine/data/sndlist.h"
#include "sound/engine/data/sndstring.h"
#include "sound/engine/data/sndwavemarker.h"
#include "tests/sound/sndfoundation_support.h"

namespace {

using SndStrings = SndFoundationTest;

// The whole message the copy helpers send to the debug text when they cut a source. It is matched
// character for character, spelling included, and counted as a substring, so one cut text must add
// exactly one.
const char kCutReport[] =
    "ERROR: Warning: an error occured in SND library -- Could not copy entirely source into destination string.\n";

// Each result is the difference of the first two characters that still differ after folding, with
// the terminator counting as 0: "map" against "maps" gives 0 - 's'. '@' and '`' lie 32 apart just
// as 'A' and 'a' do, yet they must stay different, and so must the two bytes above 127.
TEST(SndStringHelpers, CaseFoldingComparesOnlyTheAsciiLetters) {
    const struct {
        const char *a, *b;
        int32_t result;
    } cases[] = {
        {"MAP ", "map ", 0},    {"map", "maps", -'s'}, {"maps", "map", 's'},     {"abc", "ABD", 'c' - 'd'},
        {"@", "`", '@' - '`'},  {"\xC9", "\xE9", -32}, {"", "", 0},              {"Bank", "bANK", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(SND_fn_lStriCmp(c.a, c.b), c.result) << c.a << " / " << c.b;
}

// Reading stops at the first character that is no digit, and a text without a leading number gives
// 0. Too large a number wraps in 32 bits instead of saturating: 4294967297 is 2^32 + 1 and gives
// 1.
TEST(SndStringHelpers, DecimalTextsGiveTheirValue) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"123", 123}, {"-45x", -45}, {"", 0}, {"x12", 0}, {"-", 0}, {"007", 7}, {"4294967297", 1}, {"12 3", 12}};
    for (const auto& c : cases) EXPECT_EQ(SND_fn_lStringToLong(c.text), c.value) << c.text;
}

TEST_F(SndStrings, BoundedCopiesCutAndReportTextsThatDoNotFitAndNeverWritePastTheirBound) {
    const struct {
        const char* held;  // the destination's text before (appends)
        const char* src;
        // Counts the terminator, and for an append also the text already held: "ab" with "cdef" in
        // 5 leaves room for two more characters and gives "abcd".
        uint32_t bound;
        bool append;
        const char* result;
        int reports;
    } cases[] = {
        {"", "abcdef", 6, false, "abcde", 1},  // n = strlen: n - 1 characters
        {"", "abcdef", 7, false, "abcdef", 0}, {"", "abcdef", 1, false, "", 1},
        {"zz", "abcdef", 0, false, "zz", 0},   {"ab", "cdef", 5, true, "abcd", 1},
        {"ab", "cd", 5, true, "abcd", 0},      {"abcd", "x", 5, true, "abcd", 0},  // no room past the terminator
        {"ab", "cd", 10, true, "abcd", 0},
    };
    for (const auto& c : cases) {
        char buffer[16];
        // The filler makes a stray write visible: whatever lies beyond the permitted bytes must
        // still be '#' after the call.
        std::memset(buffer, '#', sizeof buffer);
        std::strcpy(buffer, c.held);
        // The two helpers report differently at the edge. A cut copy or append reports once, but a
        // copy with bound 0 and an append to an already full buffer do nothing and stay silent.
        if (c.append)
            SND_fn_vStrncat(buffer, c.src, c.bound);
        else
            SND_fn_vStrncpy(buffer, c.src, c.bound);
        EXPECT_STREQ(buffer, c.result) << c.src << " in " << c.bound;
        // Bytes below the bound may be written freely. With bound 0 the held text still takes its
        // own bytes, so for "zz" the check starts at 3, after the terminator.
        const size_t end = std::max<size_t>(c.bound, std::strlen(c.held) + 1);
        for (size_t i = end; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << c.src << " wrote byte " << i;
        // Take empties the record, so each case counts its own reports and not those of the cases
        // before it.
        EXPECT_EQ(Count(Take(), kCutReport), c.reports) << c.src << " in " << c.bound;
    }
}

// An overlong result is cut to 512 characters plus terminator, hence the capacity of 513. The call
// still returns SND_C_OK and leaves no debug text, so a caller learns of the cut from neither.
TEST_F(SndStrings, FormatKeepsFiveHundredAndTwelveCharactersInItsOwnBuffer) {
    sndCString s;
    EXPECT_EQ(s.Format("%s", std::string(600, 'x').c_str()), SND_C_OK);
    EXPECT_EQ(s.GetLength(), 512u);
    EXPECT_EQ(s.GetCapacity(), 513u);
    EXPECT_EQ(s.Format("%d-%s", 7, "b"), SND_C_OK);
    EXPECT_STREQ(s, "7-b");
    EXPECT_EQ(s.Format(nullptr), SND_C_E_INVALIDARG);
    EXPECT_STREQ(s, "7-b") << "a null format changes nothing";
    // The argument points into the string being replaced. Writing the result straight over it
    // would put '<' on the '7' before %s had read it. The cast is needed because a variadic call
    // applies no conversion to const char* by itself.
    EXPECT_EQ(s.Format("<%s>", static_cast<const char*>(s)), SND_C_OK) << "its own text as an argument";
    EXPECT_STREQ(s, "<7-b>");
    EXPECT_EQ(Take(), "");
}

// The steps build on one another, so each expected text and capacity depends on the lines before.
// Capacity counts the terminator: 11 characters give 12.
TEST_F(SndStrings, CopiesAssignmentsAndAppendsKeepTheirBuffers) {
    sndCString s("hello world");
    EXPECT_EQ(s.GetCapacity(), 12u);
    s.CopyString("abc", 3);
    EXPECT_STREQ(s, "abc");
    EXPECT_EQ(s.GetCapacity(), 12u) << "the buffer grows, never shrinks";
    s.CopyString("abc", 4);
    EXPECT_STREQ(s, "abc") << "more than the text: nothing";
    // Fourteen characters and a terminator no longer fit in 12 bytes, so the buffer grows to
    // exactly 15.
    s.CopyString("abcdefghijklmnop", 14);
    EXPECT_STREQ(s, "abcdefghijklmn");
    EXPECT_EQ(s.GetCapacity(), 15u);
    // Source and destination overlap in one buffer here, so the three characters from index 2 must
    // survive their own move to the front.
    s.CopyString(static_cast<const char*>(s) + 2, 3);
    EXPECT_STREQ(s, "cde") << "a copy of its own text";
    s.Append("fghij", 2);
    s += 'x';
    EXPECT_STREQ(s, "cdefgx");
    // Appending overwrites the terminator of the very text being read, so the end of the source
    // must come from the count of 6 and not from a search for the zero.
    s.Append(static_cast<const char*>(s), 6);
    EXPECT_STREQ(s, "cdefgxcdefgx") << "its own text appended";
    // A count beyond the source's length refuses the whole append instead of adding the two
    // characters there are.
    s.Append("ab", 3);
    EXPECT_STREQ(s, "cdefgxcdefgx");

    const sndCString copy(s);
    EXPECT_STREQ(copy, "cdefgxcdefgx");
    EXPECT_NE(static_cast<const char*>(copy), static_cast<const char*>(s));
    // Freeing or emptying the target before reading the source would lose the text here, as both
    // are the same object.
    s = s;
    EXPECT_STREQ(s, "cdefgxcdefgx");
    s = sndCString();
    EXPECT_STREQ(s, "");
    EXPECT_EQ(s.GetCapacity(), 0u) << "an empty source frees the buffer";
    s = "d";
    // The order is that of the texts: "cdefgxcdefgx" comes before "d" although it is longer.
    EXPECT_TRUE(copy < s);
    EXPECT_FALSE(s < copy);
    // A null text is taken as an empty one. The zero-length copy after it makes no new buffer, so
    // the capacity is still 0.
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.GetLength(), 0u);
    s.CopyString("abc", 0);
    EXPECT_EQ(s.GetCapacity(), 0u);
}

// Failed operations fall into two groups. Format, Append and the list's additions leave the old
// contents alone, while construction and assignment end with an empty string.
TEST_F(SndStrings, WithoutMemoryFormatAppendAndListsStayAsTheyWereAndReportCodeTen) {
    sndCString s("keep");
    sndCList<int> list;
    list.AddTail(1);
    // From here each allocation fails, until the call with -1 below. The string and the list's
    // first node had to be made before it.
    ZorvExt::Memory::HostFailAllocationsAfter(0);
    // "lost" is as long as "keep", yet the call fails: Format needs memory of its own even when
    // the result would fit the present buffer.
    EXPECT_EQ(s.Format("%s", "lost"), SND_C_E_OUTOFMEMORY);
    EXPECT_STREQ(s, "keep");
    s.Append("more", 4);
    EXPECT_STREQ(s, "keep");
    EXPECT_EQ(list.AddTail(2), nullptr);
    EXPECT_EQ(list.AddHead(0), nullptr);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetHeadNode(), list.GetTailNode());
    // One report for each of the four refused calls above: Format, Append, AddTail and AddHead.
    EXPECT_EQ(Count(Take(), "ERROR: Cannot allocate memory for sound data -- "), 4);
    // Construction and assignment give an empty string.
    const sndCString empty("text");
    EXPECT_STREQ(empty, "");
    // The new text does not fit the buffer of "keep", and the old text is not kept when the larger
    // one cannot be had.
    s = "other text, longer";
    EXPECT_STREQ(s, "");
    ZorvExt::Memory::HostFailAllocationsAfter(-1);
    // The failed additions must have left the links whole, or this one would not bring the count
    // to 2.
    EXPECT_NE(list.AddTail(2), nullptr);
    EXPECT_EQ(list.GetCount(), 2);
}

// The list's elements head to tail, checked against the tail-to-head walk.
std::vector<int> Elements(const sndCList<int>& list) {
    std::vector<int> forward, backward;
    for (auto* n = list.GetHeadNode(); n; n = n->pNext) forward.push_back(n->data);
    // Inserting at the front turns the tail-to-head walk round, so both vectors match when the
    // pPrev links mirror the pNext links.
    for (auto* n = list.GetTailNode(); n; n = n->pPrev) backward.insert(backward.begin(), n->data);
    // EXPECT is used since the ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(static_cast<int32_t>(forward.size()), list.GetCount());
    return forward;
}

TEST(SndList, NodesAreAddedFoundAndRemovedAtBothEndsAndInside) {
    sndCList<int> list;
    EXPECT_TRUE(list.IsEmpty());
    list.AddTail(2);
    list.AddTail(3);
    list.AddHead(1);
    list.InsertBefore(list.Find(3), 9);
    // A null node means the head: 0 lands before 1, not at the tail.
    list.InsertBefore(nullptr, 0);
    EXPECT_EQ(Elements(list), std::vector<int>({0, 1, 2, 9, 3}));
    EXPECT_EQ(list.FindIndex(3)->data, 9);
    // Indexes run from 0, so with five elements 4 is the last. One past it and a negative one both
    // give null.
    EXPECT_EQ(list.FindIndex(5), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    list.AddTail(2);
    // The list is now 0, 1, 2, 9, 3, 2. Find gives the first 2, at index 2, and a search begun at
    // index 3 gives the other, at 5.
    EXPECT_EQ(list.Find(2), list.FindIndex(2));
    EXPECT_EQ(list.Find(2, list.FindIndex(3)), list.FindIndex(5)) << "from the start node";
    EXPECT_EQ(list.Find(7), nullptr);
    list.RemoveAt(list.Find(9));
    // With 9 gone the list is 0, 1, 2, 3, 2, so taking both ends leaves 1, 2, 3.
    EXPECT_EQ(list.RemoveHead(), 0);
    EXPECT_EQ(list.RemoveTail(), 2);
    EXPECT_EQ(Elements(list), std::vector<int>({1, 2, 3}));
    list.RemoveAt(list.GetHeadNode());
    list.RemoveAt(list.GetTailNode());
    EXPECT_EQ(Elements(list), std::vector<int>({2}));
    list.RemoveAll();
    EXPECT_EQ(Elements(list), std::vector<int>());
    EXPECT_EQ(list.GetHeadNode(), nullptr);
    // An emptied list must have dropped both its head and its tail, or this node would be linked
    // to a removed one.
    list.AddTail(5);
    EXPECT_EQ(Elements(list), std::vector<int>({5}));
}

// Construction, copying and assignment each duplicate the name but pass the user pointer on as it
// is. SetName returns 1 when done, also for null, which clears the name, and 0 when the copy
// cannot be allocated.
TEST_F(SndStrings, WaveMarkersKeepTheirOwnCopyOfTheName) {
    char name[] = "bar1";
    int user = 0;
    _SND_tdstWaveMarkerOccurence marker(&user, name);
    EXPECT_STREQ(marker.szName, "bar1");
    EXPECT_NE(marker.szName, name);
    EXPECT_EQ(marker.pUserPointer, &user);
    const _SND_tdstWaveMarkerOccurence copy(marker);
    EXPECT_STREQ(copy.szName, "bar1");
    EXPECT_NE(copy.szName, marker.szName);
    _SND_tdstWaveMarkerOccurence assigned;
    assigned = copy;
    EXPECT_STREQ(assigned.szName, "bar1");
    EXPECT_EQ(assigned.pUserPointer, &user);
    // The argument is the marker's present name, so it must be copied before the old buffer is
    // released.
    EXPECT_EQ(marker.SetName(marker.szName), 1) << "its own name";
    EXPECT_STREQ(marker.szName, "bar1");
    EXPECT_EQ(marker.SetName(nullptr), 1);
    EXPECT_EQ(marker.szName, nullptr);
    const _SND_tdstWaveMarkerOccurence unnamed(&user, nullptr);
    EXPECT_EQ(unnamed.szName, nullptr);

    ZorvExt::Memory::HostFailAllocationsAfter(0);
    EXPECT_EQ(marker.SetName("bar2"), 0);
    EXPECT_EQ(marker.szName, nullptr);
    // The whole record is compared, so this also shows that none of the earlier calls reported
    // anything.
    EXPECT_EQ(Take(), "ERROR: Sound Engine Fatal Error -- Wave Marker Element Name bar2 : Memory Allocation Failed\n");
}

}  // namespace
