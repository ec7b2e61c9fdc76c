// The texture manager and ".dmct" textures: sharing by name, TGA pictures first, render targets,
// groups let go in order, ".dmct" levels and palettes, refused files; fctool texture and the
// textures board.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/host/png.h"
#include "tests/render/render_support.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/test_support.h"
#include "tests/support/golden.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/texture_tool.h"
#include "tools/lib/texture_writer.h"

using namespace rendertest;

namespace {

// Builds ".dmct" and TGA files in memory from named patterns, puts them on the test disc, loads
// them through CTexMgr and checks the texture and the manager's list afterwards. That list, the
// sharing switch and the TGA-first switch are static, so a test sets the state it needs before it
// loads. The command tests work without the fixture: they run fctool on files in a temporary
// directory and read its output and exit status.
std::vector<uint8_t> Dmct(const char* pattern, const DmctOptions& o, int size = 64) {
    Picture p;
    MakePattern(pattern, size, size, p);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(BuildDmct(p, o, bytes, error)) << error;
    return bytes;
}

// The picture is 16 x 16 while Dmct makes 64 x 64 unless told otherwise, so the width of a loaded
// image tells which of two files it came from.
std::vector<uint8_t> TgaFileBytes(const char* pattern, int depth) {
    Picture p;
    MakePattern(pattern, 16, 16, p);
    TgaOptions o;
    o.depth = depth;
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(BuildTga(p, o, bytes, error)) << error;
    return bytes;
}

// The fields left alone keep the writer's defaults, so a test that needs a damaged header changes
// only the field in question.
DmctOptions Format(unsigned format, int levels = 1) {
    DmctOptions o;
    o.format = format;
    o.levels = levels;
    return o;
}

class TexMgr : public TextureDiscTest {
protected:
    // Gives the names in list order, null entries included, so one comparison checks the content,
    // the order and the absence of duplicates.
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i < CTexMgr::m_aLoadedTextures.iGetNbElem(); ++i)
            names.push_back(CTexMgr::m_aLoadedTextures.poGetAt(i)->m_szName);
        return names;
    }
};

// ---- Sharing and sources ---------------------------------------------------------------------------------

TEST_F(TexMgr, OneTexturePerNameInAnyCase) {
    Write("tex/a.dmct", Dmct("stripes", Format(9)));
    CTex* a = CTexMgr::poLoad("tex/a.dmct");
    ASSERT_NE(a, nullptr) << trace;
    EXPECT_EQ(CTexMgr::poLoad("tex/a.dmct"), a);
    // The lookup ignores case, and the entry keeps the spelling of the first load, as the list
    // below shows.
    EXPECT_EQ(CTexMgr::poLoad("TEX/A.DMCT"), a);
    EXPECT_EQ(Names(), (std::vector<std::string>{"tex/a.dmct"}));
    // The entry is filed under group 12 although the context reads 0 again right after, so the
    // load sets the group only for its own duration.
    EXPECT_EQ(CTexMgr::m_aLoadedTextures.poGetAt(0)->m_iGroup, 12);
    EXPECT_EQ(m_poDC->iTextureGroup(), 0) << "the context's group is given back";
}

TEST_F(TexMgr, TgaFirstTakesTheTgaAndNeverOpensTheDmct) {
    Archive("both.pak", {{"pic.tga", TgaFileBytes("disc", 32)}, {"pic.dmct", Dmct("stripes", Format(9))}});
    // With this on, a request for "pic.dmct" tries "pic.tga" first, which is why the requested
    // name still ends in ".dmct".
    CTexMgr::TryTGAFirst(true);
    CTex* t = CTexMgr::poLoad("pic.dmct");
    ASSERT_NE(t, nullptr) << trace;
    ASSERT_NE(t->m_poImage, nullptr);
    // The header belongs to ".dmct" data, so a null here together with a width of 16 shows that
    // the TGA was used.
    EXPECT_EQ(t->m_pucHeader, nullptr);
    EXPECT_EQ(t->m_poImage->uiWidth(), 16u);
    EXPECT_EQ(t->m_poImage->eSWrapMode(), E3D_WM_REPEAT);
    EXPECT_EQ(t->m_poImage->eTWrapMode(), E3D_WM_REPEAT);
    const CPAKFile* pak = CPAKFileMgr::poGetPAKFile("both.pak");
    ASSERT_NE(pak, nullptr);
    // A run time of 0 marks an entry that was not opened, so the ".dmct" may not even be probed
    // before the TGA is taken.
    EXPECT_EQ(pak->uiGetRunTime(pak->iFindFile("pic.dmct")), 0u) << "the .dmct was opened";
    EXPECT_NE(pak->uiGetRunTime(pak->iFindFile("pic.tga")), 0u);
}

TEST_F(TexMgr, LooseAnd24BitPicturesAreCopiedIntoTheTexture) {
    Write("loose/rgb.tga", TgaFileBytes("gradient", 24));
    CTexMgr::TryTGAFirst(true);
    CTex* t = CTexMgr::poLoad("loose/rgb.dmct");
    ASSERT_NE(t, nullptr) << trace;
    // Three bytes per pixel in the file become four in the texture, so these pixels cannot simply
    // stay in the file's buffer.
    EXPECT_EQ(t->m_poImage->ePixelFormat(), E3D_PF_RGBA32);
    // The loose file is gone from the archive manager; the texture still draws its pixels.
    std::vector<uint8_t> texels;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(ToolTextureTexels(t, texels, w, h, error)) << error;
    Picture p;
    MakePattern("gradient", 16, 16, p);
    ASSERT_EQ(texels.size(), p.rgba.size());
    // The file carries no alpha, so this equality also requires the alpha filled in by the load to
    // match the pattern's own.
    EXPECT_EQ(texels, p.rgba);
}

TEST_F(TexMgr, RenderTargetIsFoundByNameAndCleared) {
    CTex* hud = CTexMgr::poCreate("(HUD)", 512, 512, 9, 1);
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->m_poImage, nullptr);
    // A created texture goes into the same list as loaded ones, so poLoad hands back the target by
    // its name and needs no file called "(HUD)".
    EXPECT_EQ(CTexMgr::poLoad("(HUD)"), hud);
    const unsigned char* p = hud->pucLevel(0);
    ASSERT_NE(p, nullptr);
    // Compares the whole level, 512 * 512 * 4 = 1048576 bytes, so a partly cleared target fails.
    EXPECT_EQ(std::vector<uint8_t>(p, p + 512 * 512 * 4), std::vector<uint8_t>(512 * 512 * 4, 0));
    EXPECT_EQ(hud->m_poImage->ePixelFormat(), E3D_PF_RGBA32);
}

TEST_F(TexMgr, InvalidateDropsTheGroupAndKeepsTheOthersInOrder) {
    // These textures are locals while the list is static; the final Invalidate(-1) takes the
    // remaining entries out before they are destroyed.
    CTex a, b, c, d, e;
    for (auto [tex, group, name] : {std::tuple{&a, 8, "a"}, {&b, 11, "b"}, {&c, 11, "c"}, {&d, 9, "d"}, {&e, 11, "e"}}) {
        // AddTexture takes the group from the context, so it has to be set before each add.
        m_poDC->TextureGroup(group);
        CTexMgr::AddTexture(tex, name);
    }
    CTexMgr::m_bTextureSharing = false;
    CTexMgr::Invalidate(11);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "d", "e"})) << "sharing off changes nothing";
    CTexMgr::m_bTextureSharing = true;
    // Group 11 holds b, c and e. Since c directly follows b, a removal that stepped past the entry
    // sliding into the freed place would leave c behind; e covers the end of the list.
    CTexMgr::Invalidate(11);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "d"}));
    // Here -1 stands for every group, so a (8) and d (9) go together.
    CTexMgr::Invalidate(-1);
    EXPECT_TRUE(Names().empty());
}

TEST_F(TexMgr, TextureFromDescriptorsHasNoHeaderAndUploadMakesNothing) {
    CTex t;
    t.LoadFromDesc(nullptr, nullptr);
    // With neither descriptor nor header there is nothing to build from, and Upload has to leave
    // all three pointers null.
    t.Upload();
    EXPECT_EQ(t.m_pucHeader, nullptr);
    EXPECT_EQ(t.m_poImage, nullptr);
    EXPECT_EQ(t.m_poPalette, nullptr);
}

TEST_F(TexMgr, MissingNameGivesOneNullEntryAndIsTriedAgain) {
    EXPECT_EQ(CTexMgr::poLoad("later.dmct"), nullptr);
    // The second miss must reuse the null entry of the first; otherwise the list below would hold
    // the name twice.
    EXPECT_EQ(CTexMgr::poLoad("later.dmct"), nullptr);
    ASSERT_EQ(Names(), (std::vector<std::string>{"later.dmct"}));
    EXPECT_EQ(CTexMgr::m_aLoadedTextures.poGetAt(0)->m_poTex, nullptr);
    // The file appears only now. A null entry counts as not loaded, so the next poLoad looks for
    // the file again and fills the same entry.
    Write("later.dmct", Dmct("checker", Format(9)));
    CTex* t = CTexMgr::poLoad("later.dmct");
    ASSERT_NE(t, nullptr) << trace;
    EXPECT_EQ(Names(), (std::vector<std::string>{"later.dmct"}));
    EXPECT_EQ(CTexMgr::m_aLoadedTextures.poGetAt(0)->m_poTex, t);
}

TEST_F(TexMgr, OverlongNamesAreRefused) {
    const std::string name(259, 'n');
    EXPECT_EQ(CTexMgr::poLoad(name.c_str()), nullptr);
    // Unlike a missing file, a refused name leaves no null entry.
    EXPECT_TRUE(Names().empty());
    EXPECT_NE(trace.find("Texture name refused"), std::string::npos);
}

// ---- .dmct files -----------------------------------------------------------------------------------------

TEST_F(TexMgr, LevelsHalveAndAMipmappedTextureBlendsBetweenLevels) {
    Write("lv.dmct", Dmct("stripes", Format(9, 7)));
    CTex* t = CTexMgr::poLoad("lv.dmct");
    ASSERT_NE(t, nullptr) << trace;
    // At four bytes per pixel, 64 x 64 gives 16384 and each level is a quarter of the one before,
    // down to 4 x 4 with 64. The 2 x 2 level would need 16 bytes but takes 32, the smallest size a
    // level has. Seven levels have six distances between them, so the loop ends at 6.
    const long want[] = {16384, 4096, 1024, 256, 64, 32, 32};
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(t->pucLevel(i + 1) - t->pucLevel(i), want[i]) << "level " << i;
    // The first level starts right after a header of 4096 bytes.
    EXPECT_EQ(t->pucLevel(0) - t->m_pucHeader, 4096);
    EXPECT_EQ(t->uiLevels(), 7u);
    EXPECT_EQ(t->m_eMinFilter, E3D_MINF_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(t->m_poImage->eMinFilter(), E3D_MINF_LINEAR_MIPMAP_LINEAR);
    // A ".dmct" texture clamps, while the one made from a TGA above repeats.
    EXPECT_EQ(t->m_poImage->eSWrapMode(), E3D_WM_CLAMP);
}

TEST_F(TexMgr, PalettisedTextureTakesItsPaletteAfterTheLevels) {
    const std::vector<uint8_t> file = Dmct("stripes", Format(3, 2));
    Write("pal.dmct", file);
    CTex* t = CTexMgr::poLoad("pal.dmct");
    ASSERT_NE(t, nullptr) << trace;
    ASSERT_NE(t->m_poPalette, nullptr);
    EXPECT_EQ(t->m_poPalette->uiWidth(), 256u);
    EXPECT_EQ(t->m_poPalette->ePixelFormat(), E3D_PF_RGBA32);
    EXPECT_EQ(t->m_poImage->ePixelFormat(), E3D_PF_PAL8);
    // One byte per pixel here: the header of 4096, then 64 x 64 = 4096 and 32 x 32 = 1024, so the
    // palette starts at 9216.
    EXPECT_EQ(t->pucPalette() - t->m_pucHeader, 4096 + 4096 + 1024);
    const uint8_t* pal = t->pucPalette();
    // The palette is the last 256 * 4 = 1024 bytes of the file and must arrive unchanged.
    EXPECT_EQ(std::vector<uint8_t>(pal, pal + 1024), std::vector<uint8_t>(file.end() - 1024, file.end()));
}

TEST_F(TexMgr, MalformedDmctFilesAreRefusedWithAMessage) {
    // The tweak is a plain function pointer, so the lambdas in the table cannot capture anything.
    auto with = [](unsigned format, void (*tweak)(DmctOptions&)) {
        DmctOptions o = Format(format);
        tweak(o);
        return o;
    };
    // The stored fields change only what the header says, while the pixels stay those of a 64 x 64
    // picture. A stored width of 128 asks for 128 * 64 * 4 = 32768 bytes where 16384 follow. The
    // palette case keeps 1000 of the 1024 palette bytes.
    const struct {
        const char* what;
        DmctOptions o;
    } cases[] = {
        {"short header", with(9, [](DmctOptions& o) { o.truncateTo = 4000; })},
        {"levels beyond the header", with(9, [](DmctOptions& o) { o.storedLevels = 1017; })},
        {"no levels", with(9, [](DmctOptions& o) { o.storedLevels = 0; })},
        {"width 0", with(9, [](DmctOptions& o) { o.storedWidth = 0; })},
        {"height 0", with(9, [](DmctOptions& o) { o.storedHeight = 0; })},
        {"level past the end", with(9, [](DmctOptions& o) { o.truncateTo = 4096 + 100; })},
        {"larger than its pixels", with(9, [](DmctOptions& o) { o.storedWidth = 128; })},
        {"palette past the end", with(3, [](DmctOptions& o) { o.truncateTo = 4096 + 4096 + 1000; })},
        {"unknown code 7", with(7, [](DmctOptions&) {})},
        {"code 4", with(4, [](DmctOptions&) {})},
        {"code 5", with(5, [](DmctOptions&) {})},
        {"code 8 (24-bit)", with(8, [](DmctOptions&) {})},
        {"code 11", with(11, [](DmctOptions&) {})},
        {"code 15", with(15, [](DmctOptions&) {})},
        {"code 17", with(17, [](DmctOptions&) {})},
        {"code 0", with(0, [](DmctOptions&) {})},
    };
    int n = 0;
    for (const auto& k : cases) {
        // A fresh name for each case keeps a load from meeting the list entry or the file of an
        // earlier one.
        const std::string name = "bad" + std::to_string(n++) + ".dmct";
        Write(name, Dmct("stripes", k.o));
        trace.clear();
        EXPECT_EQ(CTexMgr::poLoad(name.c_str()), nullptr) << k.what;
        EXPECT_NE(trace.find(name + ": the texture cannot be read ("), std::string::npos) << k.what << ": " << trace;
    }
}

TEST_F(TexMgr, EveryDrawableCodeLoads) {
    // The counterpart of the refused codes above; three levels make each format pass through the
    // level sizes as well as its pixel format.
    for (unsigned format : {1u, 3u, 6u, 9u, 16u, 18u}) {
        const std::string name = "ok" + std::to_string(format) + ".dmct";
        Write(name, Dmct("disc", Format(format, 3)));
        CTex* t = CTexMgr::poLoad(name.c_str());
        ASSERT_NE(t, nullptr) << format << ": " << trace;
        EXPECT_EQ(t->m_poImage->ePixelFormat(), eGetPixelFormat(format));
    }
}

// ---- fctool texture and the board -------------------------------------------------------------------------

TEST(TextureCommand, MakeInfoAndPngGiveBackAPngsPixelsThroughBothFormats) {
    TempDir dir;
    // The sides differ, so an exchange of width and height anywhere on the way shows.
    Picture p;
    ASSERT_TRUE(MakePattern("disc", 32, 16, p));
    std::string error;
    ASSERT_TRUE(HostWritePng(dir / "in.png", p.rgba.data(), p.width, p.height, error)) << error;
    const std::string fctool = FC_FCTOOL;
    // Each string starts with the file name and goes on with its options, because it is pasted
    // into the command line between the directory and "--from".
    for (const char* out : {"t.tga --type 2 --depth 32 --origin 0 --id-length 5", "t.dmct --format 9 --levels 3"}) {
        CommandResult r = RunCommand(fctool + " texture make " + dir.Path() + "/" + out + " --from " + (dir / "in.png"));
        ASSERT_EQ(r.status, 0) << r.err;
    }
    CommandResult info = RunCommand(fctool + " texture info " + (dir / "t.dmct"));
    EXPECT_EQ(info.status, 0);
    // The offsets add up from the header: 4096 + 32 * 16 * 4 = 6144, then 6144 + 16 * 8 * 4 =
    // 6656.
    EXPECT_EQ(info.out,
              "dmct 32 x 16, format code 9 (E3D_PF_RGBA32), 3 levels\n"
              "level 0 32x16 2048 bytes at 4096\n"
              "level 1 16x8 512 bytes at 6144\n"
              "level 2 8x4 128 bytes at 6656\n");
    info = RunCommand(fctool + " texture info " + (dir / "t.tga"));
    EXPECT_EQ(info.out, "TGA type 2, 32 x 16, depth 32, origin 0, identification 5 bytes\nformat E3D_PF_RGBA32\n");
    for (const char* file : {"t.tga", "t.dmct"}) {
        CommandResult r = RunCommand(fctool + " texture png " + (dir / file) + " " + (dir / "out.png"));
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(HostReadPng(dir / "out.png", rgba, w, h, error)) << error;
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 16);
        EXPECT_EQ(rgba, p.rgba) << file;
    }
}

TEST(TextureCommand, RefusedFilesExitWithTheReason) {
    TempDir dir;
    const std::string fctool = FC_FCTOOL;
    // The writer makes this file on purpose although it cannot be drawn, so making it succeeds and
    // only reading it is refused.
    ASSERT_EQ(RunCommand(fctool + " texture make " + (dir / "c8.dmct") + " --pattern ramp --format 8").status, 0);
    CommandResult r = RunCommand(fctool + " texture info " + (dir / "c8.dmct"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "refused: 24-bit textures (format code 8) cannot be drawn\n");
    ASSERT_EQ(RunCommand(fctool + " texture make " + (dir / "r.tga") + " --pattern ramp --type 10").status, 0);
    r = RunCommand(fctool + " texture info " + (dir / "r.tga"));
    EXPECT_EQ(r.status, 1);
    // rfind with position 0 tests for a prefix, which leaves the rest of the message free.
    EXPECT_EQ(r.out.rfind("refused: unsupported image type 10", 0), 0u) << r.out;
    r = RunCommand(fctool + " texture png " + (dir / "c8.dmct") + " " + (dir / "o.png"));
    EXPECT_EQ(r.status, 1);
    // The png command reports a refusal on the error stream, whereas info prints it as its normal
    // output; both exit with 1.
    EXPECT_NE(r.err.find("c8.dmct: the texture cannot be read ("), std::string::npos) << r.err;
}

TEST(TexturesBoard, MatchesItsGoldenPicture) {
    EXPECT_TRUE(BoardMatchesGolden("textures", std::string(FC_SOURCE_DIR) + "/tests/render/golden/textures.png"));
}

}  // namespace
