// fctool menu font: menu font files.
//   make OUT.mft [--ttf FILE] [--px N] [--page 256|512] [--name NAME]
//       a font made with FreeType (DejaVu Sans, 16 pixels, 512-pixel pages by default), its pages
//       OUT_0.tga ... beside it; the font's name is the file's stem unless given.
//   dump FILE.mft
//       the font as the engine reads it: header, glyphs, blocks and pages.
//   measure FILE.mft TEXT [--height H] [--tracking T] [--width W --wrap|--ellipsis]
//       TEXT (UTF-8) measured with the engine's layout: "width N" (the unscaled advance sum), then
//       the laid-out lines, each with its width.
//   text [--disc DIR] FONT TEXT OUT.png [--x X] [--y Y] [--height H] [--bold] [--italic] [--underline]
//       TEXT (UTF-8) in white with the font from the font server, drawn headless through the
//       console renderer into a black 640 x 480 picture; X, Y: the line's top left (0, 0 by
//       default), H: the line's height (the font's size by default). FONT is named from the disc;
//       without --disc the font's folder is the disc. Prints the line's box, "box X Y W H".
// A font file the engine refuses exits 2 with the reason.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/factory.h"
#include "menu_engine/core/fontserver.h"
#include "menu_engine/core/render.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/core/textutil.h"
#include "render/display/dc_ngcgx.h"
#include "sdk/host/png.h"
#include "tools/fctool/menu_command.h"
#include "tools/lib/menu_engine_host.h"
#include "tools/lib/mft_writer.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/tool_display.h"
#include "tools/lib/tool_files.h"

namespace cmd_menu_font {

namespace {

// Reads host files named by the engine ("\" separators).
class HostFileReader : public sorvo::FileReader {
public:
    // The engine passes its own form of the path, so backslashes become slashes before the host
    // file is opened. The whole file is read into memory at once, and the later reads are copies
    // out of m_bytes. A failed open returns false and drops the reason text; the position goes
    // back to zero only on success.
    bool Open(const sorvo::FileName* poName) override {
        std::string path = poName->GetIdentifier().c_str();
        for (char& c : path)
            if (c == '\\') c = '/';
        std::string error;
        if (!ReadToolFile(path, m_bytes, error)) return false;
        m_position = 0;
        return true;
    }
    void Close() override { m_bytes.clear(); }
    void Read(void* pvBuffer, unsigned int uiSize) override {
        // The count is cut to what is left in the file, so a read past the end copies fewer bytes,
        // leaves the rest of the caller's buffer as it was and reports nothing. With 10 bytes
        // left, a request for 16 copies 10.
        const size_t count = std::min<size_t>(uiSize, m_bytes.size() - m_position);
        // An empty vector may hand out a null data pointer, which memcpy must not be given even
        // for zero bytes.
        if (count) std::memcpy(pvBuffer, m_bytes.data() + m_position, count);
        m_position += count;
    }
    unsigned int GetFileSize() override { return static_cast<unsigned int>(m_bytes.size()); }
    unsigned int GetPosition() const override { return static_cast<unsigned int>(m_position); }

private:
    std::vector<uint8_t> m_bytes;
    // Index of the next byte to read; from a successful Open until Close it stays at or below the
    // size of m_bytes.
    size_t m_position = 0;
};

// The engine gets its platform objects through a factory singleton; this one serves the commands
// that load a font without drawing it.
class ToolFactory : public sorvo::Factory {
public:
    // Dump and measure print metrics and page names only, so no texture is supplied here; drawing
    // goes through ToolMenuEngine in RunText instead.
    sorvo::Texture* MakeTexture() override { return nullptr; }
    // The category is ignored: each call returns a new host reader, and the factory keeps no
    // pointer to it.
    sorvo::FileReader* MakeFileReaderImplementation(sorvo::FileCategory) override { return new HostFileReader; }
};

// The engine with the font loaded from a host file; exits through Failed() when it is refused.
class LoadedFont {
public:
    // The order matters: the heap choice, the object types and the factory must be in place before
    // the font is created and loaded, since loading reads the file through the factory's reader. A
    // refused file does not throw; the result is kept in m_loaded, so a caller has to ask Failed()
    // before it uses Font().
    explicit LoadedFont(const char* path) {
        UseCHeapForMenuEngine();
        sorvo::objecttypemanager::Initialize();
        sorvo::Factory::CreateSingleton(new ToolFactory);
        // Page names resolve against the font's folder, so a bare name gets one.
        const std::string name = std::strpbrk(path, "/\\") ? path : std::string("./") + path;
        m_name.SetIdentifier(name.c_str());
        m_font = new sorvo::PixmapFont;
        // This reference belongs to LoadedFont and is given back in the destructor.
        m_font->IncRefCount();
        m_loaded = m_font->Load(&m_name, "font", nullptr);
    }
    // Takes things down in the reverse order of the constructor: the font goes first, while the
    // factory and the object types it was made with still exist.
    ~LoadedFont() {
        m_font->DecRefCount();
        sorvo::Factory::DeleteSingleton();
        sorvo::objecttypemanager::UnInitialize();
    }
    // Returns true after printing the reason, so a command can simply return 2. The font object is
    // kept even when its load failed, which is why its error text can still be read here.
    bool Failed(const char* command) const {
        if (m_loaded) return false;
        std::fprintf(stderr, "fctool menu font %s: %s: %s\n", command, m_name.GetIdentifier().c_str(), m_font->GetLoadError());
        return true;
    }
    // The reference is valid only as long as this LoadedFont lives.
    const sorvo::PixmapFont& Font() const { return *m_font; }

private:
    sorvo::FileNameStd m_name;
    sorvo::PixmapFont* m_font;
    bool m_loaded = false;
};

// The value after option i, or null when it is missing.
const char* ValueOf(int argc, char** argv, int& i) { return i + 1 < argc ? argv[++i] : nullptr; }

// Exit codes: 2 for wrong arguments or a font that cannot be built, 1 when an output file cannot
// be written, and kToolFileRefused when the named TTF is refused.
int RunMake(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fctool menu font make OUT.mft [--ttf FILE] [--px N] [--page 256|512] [--name NAME]\n");
        return 2;
    }
    const std::string out = argv[1];
    // Splits OUT into folder and stem. For "out/menu.mft" the slash is at 3, so folder is "out/"
    // with its slash kept, and stem becomes "menu". Without a slash folder is empty, and the page
    // names below are then used as they are.
    const size_t slash = out.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : out.substr(0, slash + 1);
    std::string stem = out.substr(folder.size());
    // The size test keeps a file called just ".mft" from ending up with an empty stem.
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".mft") == 0) stem.resize(stem.size() - 4);
    mftwriter::Options options;
    options.name = stem;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        // The value is taken before the option's name is looked at, so every option of make uses
        // up two arguments, and an unknown option in last place is reported as lacking a value.
        const char* value = ValueOf(argc, argv, i);
        if (!value) {
            std::fprintf(stderr, "fctool menu font make: %s needs a value\n", option.c_str());
            return 2;
        }
        if (option == "--ttf") options.ttf = value;
        else if (option == "--px") options.px = std::atoi(value);
        else if (option == "--page") options.page = std::atoi(value);
        else if (option == "--name") options.name = value;
        else {
            std::fprintf(stderr, "fctool menu font make: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    // A font named here must be a file; the default one's absence is told with its package.
    if (options.ttf != FONT_DEFAULT_TTF && !CheckToolFileOrSay("menu font make", options.ttf)) return kToolFileRefused;
    mftwriter::Font font;
    std::string error;
    // The stem is passed beside the options because --name may have replaced options.name, while
    // the stem still follows the output file.
    if (!mftwriter::BuildMenuFont(options, stem, font, error)) {
        std::fprintf(stderr, "fctool menu font make: %s\n", error.c_str());
        return 2;
    }
    // The font file is written first, then its pages into the same folder. The first failure ends
    // the loop through "written", so error still holds the reason for that file; files written
    // before it stay on the disk.
    bool written = WriteBytesFile(out, mftwriter::Write(font.file), error);
    for (size_t i = 0; written && i < font.pages.size(); ++i)
        written = WriteBytesFile(folder + font.pages[i].first, font.pages[i].second, error);
    if (!written) {
        std::fprintf(stderr, "fctool menu font make: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %d glyphs, %d page(s) of %d pixels\n", out.c_str(), static_cast<int>(font.file.glyphs.size()),
                static_cast<int>(font.pages.size()), options.page);
    return 0;
}

int RunDump(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fctool menu font dump FILE.mft\n");
        return 2;
    }
    // Checked before the engine is set up, so an unusable path gets the tool's common message and
    // exit code and not the font loader's.
    if (!CheckToolFileOrSay("menu font dump", argv[1])) return kToolFileRefused;
    LoadedFont loaded(argv[1]);
    if (loaded.Failed("dump")) return 2;
    const sorvo::PixmapFont& font = loaded.Font();
    const sorvo::Font::Padding& padding = font.GetPadding();
    std::printf("id 0x%08X size %d padding %d %d %d %d flag %d format %d underline %g %g\n", font.GetId().GetValue(),
                font.GetSize(), padding.aucValues[0], padding.aucValues[1], padding.aucValues[2], padding.aucValues[3],
                font.GetFlag() ? 1 : 0, font.GetTextureFormat(), font.GetUnderlinePosition(),
                font.GetUnderlineThickness());
    std::printf("glyphs %d\n", font.GetNbGlyph());
    // Glyphs are listed by their index in the font; m.usChar gives the character each index stands
    // for.
    for (unsigned short g = 0; g < font.GetNbGlyph(); ++g) {
        const sorvo::GlyphFont::GlyphMetrics& m = font.GetMetrics(g);
        std::printf("  %d U+%04X %dx%d left %d top %d advance %d uv %.4f %.4f %.4f %.4f page %d\n", g, m.usChar,
                    m.usWidth, m.usHeight, m.sLeft, m.sTop, m.sAdvance, m.fU1, m.fV1, m.fU2, m.fV2, m.usPageIndex);
    }
    std::printf("blocks");
    for (int b = 0; b < sorvo::GlyphTable::BLOCKS; ++b)
        if (font.GetGlyphTable().HasBlock(static_cast<unsigned char>(b))) std::printf(" 0x%02X", b);
    std::printf("\npages %d\n", font.GetTexturePagesCount());
    for (int i = 0; i < font.GetTexturePagesCount(); ++i) {
        // A page may have no file name; an empty string is printed then, since a null pointer must
        // not reach %s.
        const sorvo::FileName* name = font.GetTexturePage(i)->m_poFileName;
        std::printf("  %d %s\n", i, name ? name->GetIdentifier().c_str() : "");
    }
    return 0;
}

// UTF-8 to UTF-16 units; characters beyond U+FFFF and broken sequences become '?'.
sorvo::BasicString<unsigned short> FromUtf8(const std::string& text) {
    sorvo::BasicString<unsigned short> units;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits tell how many continuation bytes follow: 0 to 3, or -1 for a
        // byte that cannot start a character.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Keeps the payload bits of the lead byte. For C3 A9 that is 0x03, and the loop below
        // makes it 0x03 << 6 | 0x29 = 0xE9. For a bad lead byte the result is meaningless, but ok
        // is false then and it is not used.
        unsigned code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        // The last continuation byte must lie inside the text; a sequence cut off by the end
        // counts as broken and the loop does not read past it.
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            ok = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        // A character beyond U+FFFF gives a single '?' for its whole sequence.
        units.push_back(ok && code <= 0xFFFF ? static_cast<unsigned short>(code) : '?');
        // After a broken sequence only one byte is skipped, so a valid character right behind it
        // is still found. The step is at least 1, which makes the loop end.
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return units;
}

// The reverse of FromUtf8 for printing. Each unit is encoded by itself into one to three bytes,
// and surrogate pairs are not joined. 0x20AC takes the last branch: 0x20AC >> 12 is 2, giving E2,
// and the next two groups give 82 and AC.
std::string ToUtf8(const unsigned short* units, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const unsigned c = units[i];
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | c >> 6), text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | c >> 12), text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

int RunMeasure(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: fctool menu font measure FILE.mft TEXT [--height H] [--tracking T] [--width W --wrap|--ellipsis]\n");
        return 2;
    }
    // A negative height means "not given" and is replaced by the font's size once the font is
    // loaded; a negative width likewise marks a missing --width.
    float height = -1.0f;
    int tracking = 0, width = -1;
    bool wrap = false, ellipsis = false;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        // The two flags have to be handled before ValueOf, which would otherwise swallow the next
        // argument as their value.
        if (option == "--wrap") {
            wrap = true;
            continue;
        }
        if (option == "--ellipsis") {
            ellipsis = true;
            continue;
        }
        const char* value = ValueOf(argc, argv, i);
        if (!value || (option != "--height" && option != "--tracking" && option != "--width")) {
            std::fprintf(stderr, "fctool menu font measure: %s %s\n", option.c_str(), value ? "is unknown" : "needs a value");
            return 2;
        }
        if (option == "--height") height = static_cast<float>(std::atof(value));
        if (option == "--tracking") tracking = std::atoi(value);
        if (option == "--width") width = std::atoi(value);
    }
    if ((wrap || ellipsis) && width < 0) {
        std::fprintf(stderr, "fctool menu font measure: --wrap and --ellipsis need --width\n");
        return 2;
    }
    if (!CheckToolFileOrSay("menu font measure", argv[1])) return kToolFileRefused;
    LoadedFont loaded(argv[1]);
    if (loaded.Failed("measure")) return 2;
    const sorvo::PixmapFont& font = loaded.Font();
    if (height < 0) height = font.GetSize();
    sorvo::BasicString<unsigned short> text = FromUtf8(argv[2]);
    // Printed before the ellipsis or wrapping touches the text, so it is the sum for TEXT as
    // given, whatever --height and --tracking say.
    std::printf("width %d\n", font.GetStringLength(text));

    const float scale = sorvo::TextInfo::GetFontScale(&font, height);
    const float ratio = sorvo::TextInfo::GetTrackingRatio(&font, height, static_cast<short>(tracking));
    // With both flags given the ellipsis wins and no wrapping is done.
    if (ellipsis) {
        short position = 0;
        sorvo::TextUtil::PutEllipsis(text, &font, scale, ratio, width, position, sorvo::TextUtil::GetLayoutLength(text));
    } else if (wrap) {
        sorvo::TextWrapInfo info;
        short position = 0;
        // Each round wraps on from where the last one stopped, until Wrap returns true or the
        // position reaches the end. The length is asked anew every time because the text may
        // change on the way. Only the text carries the result to the printing below; info and
        // position are dropped.
        while (position < sorvo::TextUtil::GetLayoutLength(text)) {
            const short start = position;
            if (sorvo::TextUtil::Wrap(text, info, &font, scale, ratio, width, true, start, position,
                                      sorvo::TextUtil::GetLayoutLength(text)))
                break;
        }
    }
    const short length = sorvo::TextUtil::GetLayoutLength(text);
    // The end is tested after printing, so even an empty text yields one line of width 0.
    for (short start = 0, line = 1;; ++line) {
        short lineWidth = 0, count = 0, spaceWidth = 0;
        sorvo::TextUtil::ComputeLineWidth(text, &font, scale, ratio, false, 0, lineWidth, count, spaceWidth, start, start,
                                          length);
        std::printf("line %d width %d \"%s\"\n", line, lineWidth, ToUtf8(text.c_str() + start, count).c_str());
        // Steps over the line's units and the one unit that separates it from the next. With
        // length 5 and counts of 2 and 2, start goes 0, 3, 6 and the loop ends after two lines.
        // With length 3 and a count of 2, start becomes 3, which is not beyond the length, so a
        // last empty line is printed as well.
        start = static_cast<short>(start + count + 1);
        if (start > length) break;
    }
    return 0;
}

// What ParseText hands to RunText. A negative height stands for the font's own size, which is not
// known until the font is loaded.
struct TextArgs {
    std::string disc, font, text, out;
    float x = 0.0f, y = 0.0f, height = -1.0f;
    bool bold = false, italic = false, underline = false;
};

// False with a message for an unknown option, a missing value or a value that is no number.
bool ParseText(int argc, char** argv, TextArgs& args) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--bold" || option == "--italic" || option == "--underline") {
            (option == "--bold" ? args.bold : option == "--italic" ? args.italic : args.underline) = true;
            continue;
        }
        // Only a leading "--" makes an option, so a text such as "-5" is taken as positional.
        // ValueOf takes the next argument whatever it looks like, so "--x -5" works too.
        if (option.size() < 2 || option.compare(0, 2, "--") != 0) {
            positional.push_back(option);
            continue;
        }
        const char* value = ValueOf(argc, argv, i);
        if (!value) {
            std::fprintf(stderr, "fctool menu font text: %s needs a value\n", option.c_str());
            return false;
        }
        if (option == "--disc") {
            args.disc = value;
            continue;
        }
        // Points to the field the number goes into; null marks an unknown option, and the message
        // below is chosen by it.
        float* target = option == "--x" ? &args.x : option == "--y" ? &args.y : option == "--height" ? &args.height : nullptr;
        char* end = nullptr;
        const float number = std::strtof(value, &end);
        // No characters used, or some left over, both mean that the value is no number: "12px" is
        // refused, not read as 12.
        if (!target || end == value || *end) {
            std::fprintf(stderr, "fctool menu font text: %s %s\n", option.c_str(), target ? "needs a number" : "is unknown");
            return false;
        }
        *target = number;
    }
    if (positional.size() != 3) {
        std::fprintf(stderr,
                     "usage: fctool menu font text [--disc DIR] FONT TEXT OUT.png [--x X] [--y Y] [--height H] [--bold] "
                     "[--italic] [--underline]\n");
        return false;
    }
    args.font = positional[0], args.text = positional[1], args.out = positional[2];
    // Without --disc the font's path is split: "fonts/menu.mft" gives the disc "fonts/" and the
    // font "menu.mft", while a bare name gets the disc ".". The disc is cut out first, because
    // args.font is overwritten after it.
    if (args.disc.empty()) {
        const size_t slash = args.font.find_last_of('/');
        args.disc = slash == std::string::npos ? "." : args.font.substr(0, slash + 1);
        args.font = args.font.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    return true;
}

int RunText(int argc, char** argv) {
    TextArgs args;
    if (!ParseText(argc, argv, args)) return 2;
    constexpr int kWidth = 640, kHeight = 480;
    // The display is declared before the engine and the font reference after both, so on any
    // return the font is released first, then the engine, and the display last.
    ToolDisplay display;
    ToolMenuEngine host;
    std::string error;
    if (!host.Start(args.disc, error)) {
        std::fprintf(stderr, "fctool menu font text: %s\n", error.c_str());
        return 2;
    }
    // The font's file is named relative to the server's root, the font itself.
    sorvo::FontServer* server = sorvo::FontServer::S();
    server->SetRootFileName(args.font.c_str());
    const size_t slash = args.font.find_last_of("/\\");
    // The request needs the bare file name and a name without its extension: "fonts/menu.mft"
    // gives "menu.mft" and "menu". A file without a dot keeps its full name, as substr accepts
    // npos as the length.
    std::string file = args.font.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string name = file.substr(0, file.rfind('.'));
    sorvo::RefPtr<sorvo::Font> font = server->RequestFont(name.c_str(), file.c_str(), sorvo::PixmapFont::Type, nullptr);
    if (!font.GetPtr()) {
        std::fprintf(stderr, "fctool menu font text: no menu font %s on %s\n", args.font.c_str(), args.disc.c_str());
        return 2;
    }
    const float height = args.height < 0 ? font->GetSize() : args.height;
    const float scale = sorvo::TextInfo::GetFontScale(font.GetPtr(), height);
    const sorvo::BasicString<unsigned short> text = FromUtf8(args.text);
    const int length = static_cast<int>(sorvo::TextUtil::GetLayoutLength(text));
    // Of the three results only width is used, for the box printed at the end. The tracking is 0
    // here as in the style passed to DrawString, and the two must stay equal for the box to fit
    // the picture.
    short width = 0, count = 0, spaceWidth = 0;
    sorvo::TextUtil::ComputeLineWidth(text, font.GetPtr(), scale, 0.0f, false, 0, width, count, spaceWidth, 0, 0,
                                      static_cast<short>(length));

    display.poDC()->Viewport(0, 0, kWidth, kHeight);
    display.poDC()->Scissor(0, 0, kWidth, kHeight);
    ToolDisplay::Clear(0, 0, 0);
    sorvo::Render* render = sorvo::Render::S();
    render->BeginRendering(true);
    // The pen's y is the line's bottom, measured upwards from the display's bottom.
    const int bottom = kHeight - static_cast<int>(std::lround(args.y + height));
    font->DrawString(text.c_str(), static_cast<int>(std::lround(args.x)), bottom,
                     sorvo::Font::Style(scale, sorvo::ScreenColor(0xFFFFFFFFu), args.bold, args.italic, args.underline, 0.0f),
                     sorvo::BLENDING_NORMAL, false, 0.0f, length);
    render->EndRendering();
    // Read back only after EndRendering, when the drawing of the text has been finished.
    const std::vector<uint8_t> rgba = ToolDisplay::ReadFrame(kWidth, kHeight);
    if (!HostWritePng(args.out, rgba.data(), kWidth, kHeight, error)) {
        std::fprintf(stderr, "fctool menu font text: %s\n", error.c_str());
        return 1;
    }
    std::printf("box %ld %ld %d %ld\n", std::lround(args.x), std::lround(args.y), width, std::lround(height));
    return 0;
}

// Runs one of the four sub-commands. Each of them reads its own arguments from argv[1] on, with
// its name in argv[0].
int RunFont(int argc, char** argv) {
    static FcToolCommandGroup commands("menu font");
    // The group is static and outlives the call, so the flag keeps a second call in the same
    // process from adding the commands twice.
    static bool registered = false;
    if (!registered) {
        registered = true;
        commands.Add({"make", "OUT.mft [--ttf FILE] [--px N] [--page 256|512] [--name NAME]   a menu font with FreeType",
                      RunMake});
        commands.Add({"dump", "FILE.mft   header, glyphs, blocks and pages as the engine reads them", RunDump});
        commands.Add({"measure",
                      "FILE.mft TEXT [--height H] [--tracking T] [--width W --wrap|--ellipsis]   width and laid-out lines",
                      RunMeasure});
        commands.Add({"text",
                      "[--disc DIR] FONT TEXT OUT.png [--x X] [--y Y] [--height H] [--bold] [--italic] [--underline]   "
                      "the text drawn headless through the console renderer into a 640 x 480 picture",
                      RunText});
    }
    return commands.Run(argc, argv);
}

}  // namespace

// Only the group is registered with the menu commands; a new sub-command is added in RunFont, and
// its name belongs in this help line too.
FCTOOL_MENU_COMMAND(font, "font", "make|dump|measure|text ...   menu font files (fctool menu font --help)", RunFont);

}  // namespace cmd_menu_font
