// Menu font files on any bytes: the pixmap font's reader through the engine's buffered reader,
// then, for a font it accepts, measuring and drawing every unit of the first two blocks in all
// styles through a recording renderer. Nothing is read outside the file's image or the font's
// tables.
#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/core/textutil.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/menu_fonts.h"
#include "tools/lib/mft_writer.h"

FUZZ_DISC_SEEDS("data/menus/fonts/*.mft");

FUZZ_SEEDS(seeds) {
    const mftwriter::File tiny = menufonts::TinyFontFile();
    seeds.Add("tiny.mft", mftwriter::Write(tiny));
    mftwriter::File file = tiny;
    file.secondTextLength = 0xFFFFFFFFu;
    seeds.Add("second_length.mft", mftwriter::Write(file));
    file = tiny;
    file.format = "TGA32TGA32TGA32";
    seeds.Add("format_unended.mft", mftwriter::Write(file));
    file = tiny;
    file.glyphs[1].page = 7;
    file.blocks[0]['Z'] = 300;
    seeds.Add("past_counts.mft", mftwriter::Write(file));
    const std::vector<uint8_t> whole = mftwriter::Write(tiny);
    seeds.Add("cut.mft", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
}

FUZZ_TARGET(data, size) {
    menufonts::FontWorld world;
    world.AddFile("fuzz.mft", std::vector<unsigned char>(data, data + size));
    sorvo::PixmapFont* font = world.LoadPixmap("fuzz.mft");
    if (!font) return;
    sorvo::BasicString<unsigned short> text;
    for (unsigned c = 0; c < 0x200; ++c) text.push_back(static_cast<unsigned short>(c ? c : ' '));
    font->GetStringLength(text);
    for (int i = 0; i < static_cast<int>(text.size()); ++i) font->GetCharLength(text, i);
    for (int style = 0; style < 8; ++style)
        font->DrawString(text.c_str(), 10, 10,
                         sorvo::Font::Style(1.5f, sorvo::ScreenColor(0xFFFFFFFFu), style & 1, style & 2, style & 4, 1.0f),
                         sorvo::BLENDING_NORMAL, false, 2.0f, static_cast<int>(text.size()));
    sorvo::TextWrapInfo info;
    short position = 0;
    while (position < sorvo::TextUtil::GetLayoutLength(text)) {
        const short start = position;
        if (sorvo::TextUtil::Wrap(text, info, font, 1.0f, 0.5f, 120, true, start, position,
                                  sorvo::TextUtil::GetLayoutLength(text)))
            break;
    }
}
