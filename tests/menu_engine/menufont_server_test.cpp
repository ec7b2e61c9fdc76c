// The font server's cache (one load per name, failed loads not kept and tried again, cleanup of
// fonts nobody else holds, the external kind never made), font metrics and the glyph table.
#include <gtest/gtest.h>

#include "menu_engine/core/fontserver.h"
#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/loading/universalvisitor.h"
#include "tests/support/menu_fonts.h"

namespace {

using namespace sorvo;
using menufonts::FontWorld;

TEST(MenuFontServer, ANameAskedTwiceLoadsOnceAndAFailedLoadIsNotKeptButTriedAgain) {
    FontWorld world;
    world.AddFile("tiny.mft", mftwriter::Write(menufonts::TinyFontFile()));
    FontServer& server = *FontServer::S();

    // Both references stay alive through the test. The equal pointers and the single file open
    // together show that the second request was answered from the cache.
    RefPtr<Font> first = world.Load("tiny.mft");
    RefPtr<Font> second = world.Load("tiny.mft");
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(first.GetPtr(), second.GetPtr());
    EXPECT_EQ(world.factory->opens, 1);
    EXPECT_EQ(server.GetNbFonts(), 1);

    EXPECT_FALSE(world.Load("missing.mft", "Missing").IsValid());
    EXPECT_EQ(server.GetNbFonts(), 1) << "a failed load is not cached";
    // The same name is asked for again once its file exists. A remembered failure would make this
    // request fail too; instead it adds the second cached font beside the first.
    world.AddFile("missing.mft", mftwriter::Write(menufonts::TinyFontFile()));
    EXPECT_TRUE(world.Load("missing.mft", "Missing").IsValid()) << "the file is tried again";
    EXPECT_EQ(server.GetNbFonts(), 2);
}

TEST(MenuFontServer, CleanupKeepsTheFontsAnotherHolderHasAndTheExternalKindFails) {
    FontWorld world;
    world.AddFile("a.mft", mftwriter::Write(menufonts::TinyFontFile()));
    world.AddFile("b.mft", mftwriter::Write(menufonts::TinyFontFile()));
    FontServer& server = *FontServer::S();
    // This reference outlives the cleanup, whereas the one returned for B is dropped at the end of
    // its statement, which leaves B to the server alone.
    RefPtr<Font> held = world.Load("a.mft", "A");
    world.Load("b.mft", "B");
    ASSERT_EQ(server.GetNbFonts(), 2);
    server.CleanupFonts();
    ASSERT_EQ(server.GetNbFonts(), 1);
    EXPECT_EQ(server.GetFont(0), held.GetPtr());
    // One reference is the server's and one is held's, so the cleanup neither leaked nor dropped a
    // count on the font it kept.
    EXPECT_EQ(held->GetRefCount(), 2);

    // The file named here exists and loads as a pixmap font, so the failure comes from the
    // requested type and not from a missing file.
    EXPECT_FALSE(server.RequestFont("Ext", "a.mft", ExternalFont::Type, nullptr).IsValid());
    EXPECT_EQ(server.MakeFont(ExternalFont::Type), nullptr);
}

TEST(MenuFontServer, APixmapFontVisitsItsOwnOperationAndTheUniversalWalkForwardsItUp) {
    FontWorld world;
    // Both operations are overridden so that a call to the wrong one, or to both, would show in
    // the text. A plain Visitor gets the most derived operation alone.
    struct Kinds : Visitor {
        void VisitFont(Font*) override { seen += "Font "; }
        void VisitPixmapFont(PixmapFont*) override { seen += "PixmapFont "; }
        std::string seen;
    } kinds;
    // Just the base operation is overridden here, so the count of one proves that the walk passes
    // the font up to its named-object base, and does so once.
    struct Walk : UniversalVisitor {
        void VisitNamedObject(NamedObject*) override { ++named; }
        int named = 0;
    } walk;
    PixmapFont font;
    font.Accept(kinds);
    font.Accept(walk);
    EXPECT_EQ(kinds.seen, "PixmapFont ");
    EXPECT_EQ(walk.named, 1);
}

// The sum is kept modulo 256: 250 + 4 + 4 = 258 becomes 2, while 20 + 2 + 3 stays 25. Entry 0 of
// the padding takes no part in the size but must be stored, hence the 9.
TEST(MenuFontMetrics, SizeTakesTheTopAndBottomPaddingWithinEightBits) {
    struct Row {
        int size;
        unsigned char top, bottom;
        short expected;
    } rows[] = {{20, 2, 3, 25}, {0, 0, 0, 0}, {250, 4, 4, 2}};
    for (const Row& row : rows) {
        PixmapFont font;
        Font::Padding padding;
        padding.aucValues[0] = 9;
        padding.aucValues[2] = row.top;
        padding.aucValues[3] = row.bottom;
        font.SetMetrics(row.size, padding);
        EXPECT_EQ(font.GetSize(), row.expected) << row.size;
        EXPECT_EQ(font.GetPadding().aucValues[0], 9);
    }
}

// A code's high byte picks its block and the low byte the entry in it. A block is filled with the
// default when it is made, so 0x0042 still gives 7 after the default has moved to 9, and a block
// that was never made gives 0 rather than the default.
TEST(MenuGlyphTable, BlocksAreMadeOnFirstUseWithTheDefaultOfThatMoment) {
    FontWorld world;
    GlyphTable table;
    table.AddCharacter(0x0041, 7, true);   // default 7, block 0 made with 7
    table.AddCharacter(0x2000, 9, true);   // default 9, block 0x20 made with 9
    struct Row {
        unsigned short c;
        unsigned short glyph;
        const char* why;
    } rows[] = {
        {0x0041, 7, "entered"},
        {0x0042, 7, "missing from block 0: the default when it was made"},
        {0x2001, 9, "missing from block 0x20: its own default"},
        {0x0100, 0, "a block never made"},
        {0xFFFF, 0, "the last block, never made"},
    };
    for (const Row& row : rows) EXPECT_EQ(table.GetGlyphIndex(row.c), row.glyph) << row.why;
    // Clearing drops the blocks, so even an entered code gives 0 again.
    table.Clear();
    EXPECT_EQ(table.GetGlyphIndex(0x0041), 0);
    EXPECT_EQ(table.GetDefaultIndex(), 9) << "the default stays";
}

TEST(MenuGlyphTable, UpToVersion110TheFixedTableMapsCToCMinus32) {
    FontWorld world;
    for (short version : {short(110), short(0)}) {
        GlyphTable table;
        // The null source shows that nothing is read for these versions. Codes 32 to 255 map to 0
        // to 223, and codes on either side give 0, the same index as the space.
        ASSERT_TRUE(table.UnSerialize(nullptr, version));
        EXPECT_EQ(table.GetGlyphIndex(32), 0);
        EXPECT_EQ(table.GetGlyphIndex('A'), 'A' - 32);
        EXPECT_EQ(table.GetGlyphIndex(255), 223);
        EXPECT_EQ(table.GetGlyphIndex(31), 0);
        EXPECT_EQ(table.GetGlyphIndex(256), 0);
    }
    GlyphTable table;
    EXPECT_FALSE(table.UnSerialize(nullptr, 111)) << "a later version reads, and there is nothing to read";
}

}  // namespace
