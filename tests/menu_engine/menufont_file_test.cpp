// Reading menu font files: the version, tag and page rules, the font's Id from the stored name,
// the glyph table's blocks, the page materials and textures, damaged files refused with a reason
// (nothing read past the end, nothing cached), and a DejaVu font made by the writer measuring as
// FreeType does.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "menu_engine/core/fontserver.h"
#include "menu_engine/core/pixmapfont.h"
#include "tests/support/menu_fonts.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/mft_writer.h"

namespace {

using namespace sorvo;
using menufonts::FontWorld;

// Loads the file as "tiny.mft"; the font, or null with the reason in `error`.
PixmapFont* LoadBytes(FontWorld& world, const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
    // The bytes are loaded twice. A font of its own reads them first, because it can report why it
    // refused them, and only if that works does the world load the same file and supply the font
    // returned. The first font ends with this function and does not count among the server's
    // fonts.
    world.AddFile("tiny.mft", bytes);
    PixmapFont probe;
    FileNameStd name;
    name.SetIdentifier("menus\\tiny.mft");
    const bool loaded = probe.Load(&name, "Tiny", nullptr);
    if (error) *error = probe.GetLoadError();
    return loaded ? world.LoadPixmap("tiny.mft") : nullptr;
}

TEST(MenuFontFile, VersionTagAndPageRules) {
    struct Row {
        const char* what;
        std::function<void(mftwriter::File&)> change;
        bool loads;
    } rows[] = {
        {"as written", [](mftwriter::File&) {}, true},
        {"version 159", [](mftwriter::File& f) { f.version = 159; }, false},
        {"version 161", [](mftwriter::File& f) { f.version = 161; }, false},
        {"tag 0xAB00", [](mftwriter::File& f) { f.tag = 0xAB00; }, true},
        {"tag 0xABFF", [](mftwriter::File& f) { f.tag = 0xABFF; }, true},
        {"tag 0xAC00", [](mftwriter::File& f) { f.tag = 0xAC00; }, false},
        {"no page", [](mftwriter::File& f) { f.pages.clear(); }, false},
        {"format dxt3", [](mftwriter::File& f) { f.format = "dxt3"; }, true},
    };
    for (const Row& row : rows) {
        // A new world for each row lets the font count start from zero, so 1 or 0 at the end
        // speaks for this row alone.
        FontWorld world;
        mftwriter::File file = menufonts::TinyFontFile();
        row.change(file);
        EXPECT_EQ(LoadBytes(world, mftwriter::Write(file)) != nullptr, row.loads) << row.what;
        EXPECT_EQ(FontServer::S()->GetNbFonts(), row.loads ? 1 : 0) << row.what;
    }
}

TEST(MenuFontFile, TheIdIsTheStoredNamesWhateverNameWasAsked) {
    FontWorld world;
    world.AddFile("tiny.mft", mftwriter::Write(menufonts::TinyFontFile()));
    // The request uses a name that differs from the one stored in the file. The font must then be
    // found under "Tiny" only, so asking for the name used in the request finds nothing.
    RefPtr<Font> font = world.Load("tiny.mft", "Asked");
    ASSERT_TRUE(font.IsValid());
    EXPECT_EQ(font->GetId(), Id::Hash("Tiny"));
    EXPECT_TRUE(FontServer::S()->RequestAvailableFont("Tiny").IsValid());
    EXPECT_FALSE(FontServer::S()->RequestAvailableFont("Asked").IsValid());
}

TEST(MenuFontFile, FieldsAndBlocksAsStored) {
    FontWorld world;
    mftwriter::File file = menufonts::TinyFontFile();
    file.flag = 1;
    file.size = 12;
    // The two entries get different values, so that Bottom() returning 2 shows it reads the fourth
    // entry and not the third.
    file.padding[2] = 1, file.padding[3] = 2;
    // Both texts are given content, so a reader that did not step over them by their lengths would
    // misplace the fields stored after them.
    file.secondText = "discarded";
    file.skipped = "skip";
    file.format = "TGA";
    PixmapFont* font = LoadBytes(world, mftwriter::Write(file));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->GetFlag());
    EXPECT_EQ(font->GetSize(), 12) << "stored as is";
    EXPECT_EQ(font->GetPadding().Bottom(), 2);
    EXPECT_EQ(font->GetTextureFormat(), 0);
    EXPECT_EQ(font->GetNbGlyph(), 5);
    EXPECT_EQ(font->GetTop(1), 10);
    EXPECT_FLOAT_EQ(font->GetU2TexCoord(2), 0.375f);
    EXPECT_FLOAT_EQ(font->GetUnderlineThickness(), 0.5f);
    EXPECT_EQ(font->GetGlyphTable().GetGlyphIndex('B'), 2);
    EXPECT_EQ(font->GetGlyphTable().GetGlyphIndex(0x0100), 0) << "block 0 alone: U+0100 is glyph 0";
    EXPECT_FALSE(font->GetGlyphTable().HasBlock(1));
}

TEST(MenuFontFile, OneMaterialPerPageNamedWithTheSignedIdAndItsTextureWithFlags2) {
    // A stored name whose CRC-32 has its top bit set.
    std::string name;
    // The empty name forces the first round, and the loop then tries Font0, Font1 and so on until
    // a hash has bit 31 set. Only such a hash turns negative as an int, which is the case this
    // test needs.
    for (int i = 0; name.empty() || !(Id::Hash(name.c_str()).GetValue() & 0x80000000u); ++i) name = "Font" + std::to_string(i);
    FontWorld world;
    mftwriter::File file = menufonts::TinyFontFile();
    file.name = name;
    file.pages = {"tiny_0.tga", "tiny_1.tga"};
    PixmapFont* font = LoadBytes(world, mftwriter::Write(file));
    ASSERT_NE(font, nullptr) << "missing page textures still load";
    ASSERT_EQ(font->GetTexturePagesCount(), 2);
    const int id = static_cast<int>(Id::Hash(name.c_str()).GetValue());
    ASSERT_LT(id, 0);
    // The Id goes into the material name as a signed decimal number, so the name has a minus sign
    // straight after "FontMaterial_". That prefix is 13 characters long, which puts the sign at
    // index 13.
    const std::string expected = "FontMaterial_" + std::to_string(id) + "_1";
    EXPECT_EQ(expected.find('-'), 13u);
    const PixmapFont::TextureInfo* page = font->GetTexturePage(1);
    ASSERT_NE(page->m_poMaterial, nullptr);
    EXPECT_EQ(page->m_poMaterial->GetId(), Id::Hash(expected.c_str()));
    // The page is stored as plain "tiny_1.tga", and the folder in front of it is the one the font
    // itself was loaded from.
    EXPECT_STREQ(page->m_poFileName->GetIdentifier().c_str(), "menus\\tiny_1.tga");
    // static_cast does no check at run time: it relies on the font world handing out NamedTexture
    // objects for the textures it is asked for.
    const auto* texture = static_cast<const menufonts::NamedTexture*>(page->m_poMaterial->GetTexture());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->identifier, "menus\\tiny_1.tga");
    EXPECT_EQ(texture->loadFlags, 2u);
}

TEST(MenuFontFile, DamagedFilesAreRefusedWithTheirReason) {
    struct Row {
        const char* what;
        std::function<void(mftwriter::File&)> change;
        const char* reason;
    } rows[] = {
        {"magic", [](mftwriter::File& f) { f.magic[0] = 's'; }, "not a menu font file"},
        {"version", [](mftwriter::File& f) { f.version = 161; }, "version"},
        {"tag", [](mftwriter::File& f) { f.tag = 0xAC00; }, "tag"},
        {"second text length 0xFFFFFFFF", [](mftwriter::File& f) { f.secondTextLength = 0xFFFFFFFFu; },
         "second text passes the end"},
        {"second text length one too many", [](mftwriter::File& f) { f.secondTextLength = 100000; },
         "second text passes the end"},
        {"no page", [](mftwriter::File& f) { f.pages.clear(); }, "no texture page"},
        {"format name without a zero", [](mftwriter::File& f) { f.format = "TGA32TGA32TGA32"; }, "not ended"},
    };
    for (const Row& row : rows) {
        FontWorld world;
        mftwriter::File file = menufonts::TinyFontFile();
        row.change(file);
        std::string error;
        EXPECT_EQ(LoadBytes(world, mftwriter::Write(file), &error), nullptr) << row.what;
        EXPECT_NE(error.find(row.reason), std::string::npos) << row.what << ": " << error;
        // A refused file must leave nothing registered, or a later request could be given a
        // half-read font.
        EXPECT_EQ(FontServer::S()->GetNbFonts(), 0) << row.what;
    }
}

TEST(MenuFontFile, AFileCutAnywhereIsRefusedAndNothingIsReadPastItsEnd) {
    mftwriter::File file = menufonts::TinyFontFile();
    // Both optional texts are filled, so some of the cuts below fall inside them and not only
    // between fixed fields.
    file.secondText = "second";
    file.skipped = "k";
    const std::vector<uint8_t> whole = mftwriter::Write(file);
    // One world serves all the cuts, so the single count after the loop covers every refusal in
    // it.
    FontWorld world;
    // The cuts run from an empty file to one that lacks only its last byte. The whole file is left
    // out here because it must load.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        std::string error;
        // Each cut is its own heap copy, so the sanitizers see a read past its end.
        EXPECT_EQ(LoadBytes(world, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)), &error),
                  nullptr)
            << "cut at " << cut;
        EXPECT_FALSE(error.empty()) << "cut at " << cut;
    }
    EXPECT_EQ(FontServer::S()->GetNbFonts(), 0);
    // The complete bytes load in the same world, which shows that the refusals came from the cuts
    // alone and that they do not block a later good file of the same name.
    EXPECT_NE(LoadBytes(world, whole), nullptr);
}

TEST(MenuFontFile, ADejaVuFontFromTheWriterMeasuresAsFreeTypeAdvances) {
    // No typeface is set, so the writer uses its default. The pixel size must equal the one
    // FreeType opens below, or the advances would not be comparable.
    mftwriter::Options options;
    options.px = 24;
    options.name = "Sans24";
    mftwriter::Font made;
    std::string error;
    ASSERT_TRUE(mftwriter::BuildMenuFont(options, "sans24", made, error)) << error;
    FontWorld world;
    world.AddFile("sans24.mft", mftwriter::Write(made.file));
    RefPtr<Font> font = world.Load("sans24.mft", "Sans24");
    ASSERT_TRUE(font.IsValid());
    EXPECT_EQ(font->GetSize(), 24);

    FreeTypeFace face;
    ASSERT_TRUE(face.Open(FONT_DEFAULT_TTF, 24, error)) << error;
    // The samples go beyond ASCII: accented letters up to 0xFC still lie in block 0, while 0x20AC
    // needs a block of its own. All values fit the 16-bit units of the menu text.
    const std::vector<std::vector<unsigned>> samples = {
        {'H', 'e', 'l', 'l', 'o', ',', ' ', 'W', 'o', 'r', 'l', 'd', '!'},
        {'W', 'a', 'v', 'e', ' ', 'A', 'V', 'A', ' ', 0xE9, 0xE8, 0xFC, ' ', 0x20AC, '5'},
        {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0xDF, 0xC6},
    };
    for (const std::vector<unsigned>& sample : samples) {
        BasicString<unsigned short> text;
        int expected = 0;
        for (unsigned c : sample) {
            int advance = 0;
            ASSERT_TRUE(face.Advance(c, advance));
            // The expected length is the plain sum of the advances, so pairs such as "AV" must be
            // measured without kerning.
            expected += advance;
            text.push_back(static_cast<unsigned short>(c));
        }
        EXPECT_EQ(font->GetStringLength(text), expected);
        // Equal lengths would also hold if both sides were zero, so this makes sure that something
        // was measured.
        EXPECT_GT(expected, 0);
    }
}

}  // namespace
