// Theme records and playlists: the loader's bounds, the flattened playlist (passes, loop start,
// groups, repeats, parts not loaded) and the position kept as parts are heard.
#include "tests/sound/sndtheme_support.h"

namespace sndtheme {
namespace {

// Builds theme records in memory, registers them beside a set of loaded parts and checks what
// CTheme makes of them. A test fills an so::Theme, Theme() stores it as a resource and returns a
// reference, and the CTheme built on that reference is asked for its list, its next part or its
// position. Parts and themes share one id range, 0x20000000 plus a number, so the tests number
// themes from 20 up, clear of the loaded parts and of the missing part 10.
class SndThemePlaylist : public SndThemeTest {
protected:
    // Parts 1 to 9 loaded (9 is never named), 10 and up not.
    void SetUp() override {
        SndThemeTest::SetUp();
        for (uint32_t n = 1; n <= 9; ++n) Part(n);
    }
    // The start and end flags bracket a group. Its repeat count goes on the start entry: P(4,
    // true, false, 3) followed by P(5, false, true) gives 4 5 4 5 4 5.
    static so::ThemePart P(uint32_t n, bool start = false, bool end = false, int32_t repeat = 1) {
        return {0x20000000 | n, start, end, repeat};
    }
    static _tduRefRes Theme(uint32_t n, const so::Theme& t) {
        Res(n, so::ThemeResource(0x20000000 | n, t));
        return Ref(n);
    }
};

TEST_F(SndThemePlaylist, PassesLoopsGroupsAndPartsNotLoadedFlatten) {
    const struct {
        const char* what;
        std::vector<so::ThemePart> parts;
        // loopStart is an entry index from 0, and loopCount is the passes in all, the first
        // included, with 0 for ever. Start 1 and count 2 over parts 1 2 3 give 1 2 3, then 2 3.
        uint32_t loopStart, loopCount;
        std::vector<uint32_t> list;
    } cases[] = {
        {"two passes from the loop start", {P(1), P(2), P(3)}, 1, 2, {1, 2, 3, 2, 3}},
        {"for ever: one pass", {P(1), P(2), P(3)}, 1, 0, {1, 2, 3}},
        {"a group of two three times", {P(4, true, false, 3), P(5, false, true)}, 0, 1, {4, 5, 4, 5, 4, 5}},
        {"a group of one twice", {P(6, true, true, 2)}, 0, 1, {6, 6}},
        {"a part not loaded is skipped", {P(1), P(10), P(2)}, 0, 1, {1, 2}},
        {"a group whose start is not loaded: its entries plain", {P(10, true, false, 3), P(2), P(3, false, true)}, 0, 1, {2, 3}},
        {"a group without an end closes at the last entry", {P(1), P(4, true, false, 2), P(5)}, 0, 1, {1, 4, 5, 4, 5}},
        {"a repeat count of 0 plays once", {P(6, true, true, 0)}, 0, 1, {6}},
        {"a loop start past the table: one pass", {P(1), P(2)}, 5, 3, {1, 2}},
    };
    uint32_t n = 20;
    for (const auto& c : cases) {
        so::Theme t;
        t.parts = c.parts;
        t.loopStart = c.loopStart;
        t.loopCount = c.loopCount;
        const CTheme theme(Theme(++n, t));
        EXPECT_EQ(Ids(theme), c.list) << c.what;
    }
}

TEST_F(SndThemePlaylist, RepeatsAndPassesAreCapped) {
    so::Theme group;
    group.parts = {P(4, true, false, 1000000), P(5, false, true)};
    const CTheme repeated(Theme(20, group));
    // The cap applies to the repeats of the group, not to the entries it yields, hence the factor
    // of two for its two parts.
    EXPECT_EQ(repeated.GetNbPart(), 2u * SND_C_THEME_MAX_REPEAT);
    so::Theme passes;
    passes.parts = {P(1), P(2)};
    // Two parts times this count no longer fits in 32 bits, so the limit has to hold without
    // relying on that product.
    passes.loopCount = 0xFFFFFFF0u;
    const CTheme long_(Theme(21, passes));
    EXPECT_EQ(long_.GetNbPart(), SND_C_THEME_MAX_PARTS);
    passes.loopStart = 7;  // later passes add nothing: one pass, at once
    const CTheme empty(Theme(22, passes));
    EXPECT_EQ(Ids(empty), (std::vector<uint32_t>{1, 2}));
}

TEST_F(SndThemePlaylist, TheNextPartEndsOrWrapsToTheLoopStart) {
    // Count 2 flattens to the five entries 1 2 3 2 3 and ends after the last. Count 0 keeps the
    // three entries 1 2 3 and goes from the last back to entry 1.
    for (uint32_t count : {2u, 0u}) {
        so::Theme t;
        t.parts = {P(1), P(2), P(3)};
        t.loopStart = 1;
        t.loopCount = count;
        const CTheme theme(Theme(20 + count, t));
        CThemePart* last = theme.GetPartAt(theme.GetNbPart() - 1);
        CThemePart* after = theme.GetNextPart(last);
        if (count) {
            EXPECT_EQ(after, nullptr);
        } else {
            EXPECT_EQ(after, theme.GetPartAt(1));
        }
        EXPECT_EQ(theme.GetNextPart(theme.GetPartAt(0)), theme.GetPartAt(1)) << count;
        // Refers to the same resource as entry 0 but is not an entry of the list. A resource can
        // stand in the list several times, so its id alone could not tell which entry comes next.
        const CThemePart foreign(Ref(1), 0);
        EXPECT_EQ(theme.GetNextPart(&foreign), nullptr);
    }
}

// fPos: the start of the part heard, in seconds; -1.0 after a part without length (later lengths
// added to it); -2.0 once the theme ended.
TEST_F(SndThemePlaylist, ThePositionFollowsThePartsHeard) {
    // Part 7 lasts two seconds and part 8 has no length; the expected positions below count one
    // second for parts 1, 2 and 3.
    s_lengths[7] = 2.0f;
    s_lengths[8] = -1.0f;
    const CWaveMarkerParams none{-1, nullptr};
    const struct {
        const char* what;
        std::vector<so::ThemePart> parts;
        uint32_t loopStart, loopCount;
        bool outro;
        int heard;  // parts heard to their end, the outro counted when there is one
        std::vector<float> positions;
        // The list position due next, not a running total. In the first case it goes 1, 2, then
        // back to 1, the loop start. After the last entry of a finite list it is 0, and an outro
        // heard after that moves it to 1.
        std::vector<uint32_t> played;
    } cases[] = {
        {"for ever: wraps to the loop start's time", {P(7), P(1), P(2)}, 1, 0, false, 6, {2, 3, 2, 3, 2, 3}, {1, 2, 1, 2, 1, 2}},
        {"for ever from 0: back to 0", {P(7), P(1)}, 0, 0, false, 3, {2, 0, 2}, {1, 0, 1}},
        {"two passes, no outro: ends", {P(1), P(2)}, 0, 2, false, 4, {1, 2, 3, -2}, {1, 2, 3, 0}},
        {"an outro: its time, then the end", {P(1), P(7)}, 0, 1, true, 3, {1, 3, -2}, {1, 0, 1}},
        {"a part without length", {P(1), P(8), P(7)}, 0, 1, true, 3, {1, -1, 1}, {1, 2, 0}},
    };
    uint32_t n = 20;
    for (const auto& c : cases) {
        so::Theme t;
        t.parts = c.parts;
        t.loopStart = c.loopStart;
        t.loopCount = c.loopCount;
        if (c.outro) t.outroId = 0x20000003;
        CTheme theme(Theme(++n, t));
        CThemePart* part = theme.GetFirstPart();
        std::vector<float> positions;
        std::vector<uint32_t> played;
        // The count bounds themes that loop for ever, whose next part is never null.
        for (int i = 0; i < c.heard && part; ++i) {
            theme.EffectiveTransition(SND_C_NO_VOICE_SND, part, none);
            positions.push_back(theme.GetPos());
            played.push_back(theme.GetNbPlayedPart());
            CThemePart* next = theme.GetNextPart(part);
            // After the list comes the outro, once: when the part just heard is the outro itself,
            // the walk stops.
            part = next ? next : theme.GetOuttroPart() != part ? theme.GetOuttroPart() : nullptr;
        }
        EXPECT_EQ(positions, c.positions) << c.what;
        EXPECT_EQ(played, c.played) << c.what;
    }
}

// The offset is the sum of the lengths before the entry: 2 + 1 = 3 seconds for entry 2. Entry 3
// lies behind part 8, which has no length, so the answer is part 8 itself with -1. An index past
// the list, or SND_C_THEME_NO_PART, gives the first part at 0.
TEST_F(SndThemePlaylist, APartFromAPositionCarriesTheTimeBeforeIt) {
    s_lengths[7] = 2.0f;
    s_lengths[8] = -1.0f;
    so::Theme t;
    t.parts = {P(7), P(1), P(8), P(2)};
    const CTheme theme(Theme(20, t));
    const struct {
        uint32_t n;
        uint32_t part;
        float offset;
    } cases[] = {{0, 7, 0.0f}, {1, 1, 2.0f}, {2, 8, 3.0f}, {3, 8, -1.0f}, {4, 7, 0.0f}, {SND_C_THEME_NO_PART, 7, 0.0f}};
    for (const auto& c : cases) {
        // No case expects 99, so an offset left unwritten shows up.
        float offset = 99.0f;
        const CThemePart* part = theme.GetPartFromIdx(c.n, offset);
        ASSERT_NE(part, nullptr) << c.n;
        EXPECT_EQ(part->GetRefRes().GetNativePtr()->ulId & 0xFFFF, c.part) << c.n;
        EXPECT_EQ(offset, c.offset) << c.n;
    }
}

// A part table or outro outside the record's data is refused with error 30, nothing written.
TEST_F(SndThemePlaylist, OffsetsOutsideTheDataAreRefusedAtLoad) {
    const struct {
        const char* what;
        size_t word;
        // 0x40000000 entries of any whole number of 32-bit words come to 0 bytes in 32-bit
        // arithmetic, so a plain product would pass the bounds check.
        uint32_t value;
        bool loads;
    } cases[] = {
        {"as written", 0, 0, true},
        {"the table past the data", 3, 24, false},
        {"one entry too many", 11, 3, false},
        {"a count that overflows", 11, 0x40000000, false},
        {"the outro past the data", 12, 24, false},
        {"an outro offset that wraps", 12, 0xFFFFFFF0u, false},
        {"no outro", 12, 0xFFFFFFFFu, true},
    };
    uint32_t n = 20;
    for (const auto& c : cases) {
        so::Theme t;
        t.parts = {P(1)};
        t.outroId = 0x20000002;
        so::Resource r = so::ThemeResource(0x20000000 | ++n, t);
        // Word 0 stands for no change, which leaves the first case as a control.
        if (c.word) r.words[c.word] = c.value;
        // Drops what was traced earlier, so the text taken after the load belongs to this record
        // alone.
        Take();
        Res(n, r);
        const _tdstBlockResourceMem* loaded = Resource(n);
        // A missing block and a block not marked loaded both count as refused.
        EXPECT_EQ(loaded != nullptr && loaded->ulLoaded, c.loads) << c.what;
        const std::string trace = Take();
        if (!c.loads) {
            char text[128];
            std::snprintf(text, sizeof text, "%08x.bao: Resource 0x%x has a part table or an outro outside its data.",
                          0x20000000 | n, 0x20000000 | n);
            EXPECT_EQ(trace, Report(30, text)) << c.what << ": one message, naming the object's file";
        }
    }
}

}  // namespace
}  // namespace sndtheme
