// The "textures" board: every picture format both readers give, drawn from disc files through
// the texture manager over a checker, so that alpha shows. Rows: TGA types and depths; the
// same TGA stored from each origin corner (all must look alike); ".dmct" codes; the levels of a
// seven-level texture down to 1 x 1, each a texture of its own drawn at the same size; a TGA
// beside a ".dmct" of the same name (the TGA is taken), a loose TGA, a name with no file, and the
// seven-level texture itself drawn smaller and smaller, its levels blended as it shrinks.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "render/display/displaycontext.h"
#include "render/texture/manager/texmgr.h"
#include "tools/lib/board.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/texture_tool.h"
#include "tools/lib/texture_writer.h"

namespace fs = std::filesystem;

namespace board_textures {

namespace {

constexpr float kCell = 80.0f;
constexpr float kSize = 68.0f;

struct TgaCase {
    const char* name;
    const char* pattern;
    TgaOptions options;
};

TgaOptions Tga(int type, int depth, int mapBits, int origin, int idLength = 0) {
    TgaOptions o;
    o.type = type, o.depth = depth, o.mapBits = mapBits, o.origin = origin, o.idLength = idLength;
    return o;
}

const TgaCase kTgaCases[] = {
    {"tga/t1m24", "stripes", Tga(1, 8, 24, 0)},   {"tga/t1m32", "disc", Tga(1, 8, 32, 2)},
    {"tga/t2d16s", "stripes", Tga(2, 16, 0, 0)},  {"tga/t2d16a", "disc", Tga(2, 16, 0, 2)},
    {"tga/t2d24", "gradient", Tga(2, 24, 0, 0)},  {"tga/t2d32", "disc", Tga(2, 32, 0, 0)},
    {"tga/t3", "ramp", Tga(3, 8, 0, 0)},          {"tga/t2id20", "stripes", Tga(2, 32, 0, 2, 20)},
    {"tga/o0", "stripes", Tga(2, 32, 0, 0)},      {"tga/o1", "stripes", Tga(2, 32, 0, 1)},
    {"tga/o2", "stripes", Tga(2, 32, 0, 2)},      {"tga/o3", "stripes", Tga(2, 32, 0, 3)},
    {"tga/o1m", "stripes", Tga(1, 8, 24, 1)},     {"tga/o3g", "ramp", Tga(3, 8, 0, 3)},
    {"tga/o3d16", "stripes", Tga(2, 16, 0, 3)},   {"tga/o1d24", "stripes", Tga(2, 24, 0, 1)},
};

struct DmctCase {
    const char* name;
    const char* pattern;
    unsigned format;
};

const DmctCase kDmctCases[] = {
    {"dmct/c1", "ramp", 1},      {"dmct/c3", "stripes", 3}, {"dmct/c6s", "stripes", 6}, {"dmct/c6a", "disc", 6},
    {"dmct/c9g", "gradient", 9}, {"dmct/c9a", "disc", 9},   {"dmct/c16", "disc", 16},   {"dmct/c18", "ramp", 18},
};

bool Add(std::vector<PakEntry>& files, const std::string& name, const std::vector<uint8_t>& bytes) {
    files.push_back({name, bytes});
    return true;
}

// Writes the board's disc: an archive of every picture, and a loose TGA.
bool WriteDisc(const std::string& dir, std::string& error) {
    std::vector<PakEntry> files;
    std::vector<uint8_t> bytes;
    Picture picture;
    for (const TgaCase& c : kTgaCases) {
        MakePattern(c.pattern, 64, 64, picture);
        if (!BuildTga(picture, c.options, bytes, error)) return false;
        Add(files, std::string(c.name) + ".tga", bytes);
    }
    for (const DmctCase& c : kDmctCases) {
        MakePattern(c.pattern, 64, 64, picture);
        DmctOptions o;
        o.format = c.format;
        if (!BuildDmct(picture, o, bytes, error)) return false;
        Add(files, std::string(c.name) + ".dmct", bytes);
    }
    DmctOptions levels;
    levels.levels = 7;
    MakePattern("stripes", 64, 64, picture);
    if (!BuildDmct(picture, levels, bytes, error)) return false;
    Add(files, "dmct/levels.dmct", bytes);
    // The same name in both formats: the TGA (a checker) wins over the ".dmct" (a gradient).
    MakePattern("checker", 64, 64, picture);
    if (!BuildTga(picture, Tga(2, 24, 0, 0), bytes, error)) return false;
    Add(files, "both/twin.tga", bytes);
    MakePattern("gradient", 64, 64, picture);
    if (!BuildDmct(picture, DmctOptions(), bytes, error)) return false;
    Add(files, "both/twin.dmct", bytes);
    if (!WritePakFile(dir + "/data/textures.pak", files, PakOptions(), error)) return false;
    MakePattern("disc", 64, 64, picture);
    return BuildTga(picture, Tga(2, 32, 0, 0), bytes, error) && WriteBytesFile(dir + "/loose/disc.tga", bytes, error);
}

void Quad(E3D_CDisplayContext* dc, float x, float y, float w, float h) {
    dc->BeginQuad();
    dc->TexCoord(0.0f, 0.0f);
    dc->Vertex2f(x, y);
    dc->TexCoord(1.0f, 0.0f);
    dc->Vertex2f(x + w, y);
    dc->TexCoord(1.0f, 1.0f);
    dc->Vertex2f(x + w, y + h);
    dc->TexCoord(0.0f, 1.0f);
    dc->Vertex2f(x, y + h);
    dc->EndQuad();
}

void Checker(E3D_CDisplayContext* dc) {
    dc->Disable(E3D_S_TEXTURE);
    for (int y = 0; y < 480; y += 16)
        for (int x = 0; x < 640; x += 16) {
            const float g = ((x + y) / 16) & 1 ? 0.55f : 0.35f;
            dc->Color(E3D_Color(g, g, g + 0.05f, 1.0f));
            Quad(dc, static_cast<float>(x), static_cast<float>(y), 16.0f, 16.0f);
        }
}

void DrawTexture(E3D_CDisplayContext* dc, CTex* tex, int col, int row, float size = kSize) {
    if (!tex) return;  // a refused texture draws nothing
    dc->Enable(E3D_S_TEXTURE);
    tex->m_eMagFilter = E3D_MAGF_NEAREST;
    tex->MakeCurrent();
    dc->Color(E3D_Color(1.0f, 1.0f, 1.0f, 1.0f));
    Quad(dc, 6.0f + col * kCell, 6.0f + row * (kCell + 14.0f), size, size);
}

bool DrawTextures(E3D_CDisplayContext* dc, std::string& error) {
    const std::string dir = (fs::temp_directory_path() / ("fctool-board-" + std::to_string(getpid()))).string();
    std::error_code ec;
    fs::remove_all(dir, ec);
    const bool ok = WriteDisc(dir, error) && ToolMountTextureDisc(dir, error);
    if (ok) {
        dc->MatrixMode(E3D_MM_PROJECTION);
        dc->Ortho(0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 100.0f);
        dc->MatrixMode(E3D_MM_MODELVIEW);
        dc->LoadIdentity();
        dc->Disable(E3D_S_DEPTH_TEST);
        Checker(dc);
        dc->BlendMode(E3D_BM_ALPHA);
        CTexMgr::TryTGAFirst(true);
        int i = 0;
        for (const TgaCase& c : kTgaCases) {
            DrawTexture(dc, CTexMgr::poLoad((std::string(c.name) + ".dmct").c_str()), i % 8, i / 8);
            ++i;
        }
        i = 0;
        for (const DmctCase& c : kDmctCases) DrawTexture(dc, CTexMgr::poLoad((std::string(c.name) + ".dmct").c_str()), i++, 2);
        // The levels texture whole, from 70 pixels down to 6 (drawn first: the textures of its
        // levels below are made over its file's pixels and tile them in place).
        CTex* levels = CTexMgr::poLoad("dmct/levels.dmct");
        for (int k = 0; k < 5 && levels; ++k) DrawTexture(dc, levels, 3 + k, 4, kSize / static_cast<float>(1 << k) + 2.0f);
        // The levels: each level's pixels as a texture of its own, drawn at one size.
        if (levels) {
            unsigned int w = levels->usWidth(), h = levels->usHeight();
            for (unsigned int k = 0; k < levels->uiLevels() && w && h; ++k, w /= 2, h /= 2) {
                CTex level;
                level.LoadFromDesc(dc->poCreateTexture(static_cast<int>(w), static_cast<int>(h), E3D_PF_RGBA32,
                                                        levels->pucLevel(k), E3D_WM_CLAMP, E3D_WM_CLAMP,
                                                        E3D_MAGF_NEAREST, E3D_MINF_NEAREST, 1),
                                    nullptr);
                DrawTexture(dc, &level, static_cast<int>(k), 3);
            }
        }
        DrawTexture(dc, CTexMgr::poLoad("both/twin.dmct"), 0, 4);
        DrawTexture(dc, CTexMgr::poLoad("loose/disc.dmct"), 1, 4);
        DrawTexture(dc, CTexMgr::poLoad("no/such.dmct"), 2, 4);
        dc->BlendMode(E3D_BM_NONE);
    }
    fs::remove_all(dir, ec);
    return ok;
}

}  // namespace

FC_BOARD(textures, "textures", "TGA and .dmct pictures of every format, origins, levels and alpha over a checker",
         DrawTextures);

}  // namespace board_textures
