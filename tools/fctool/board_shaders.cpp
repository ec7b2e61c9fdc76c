// The "shaders" board: one quad per shader, each drawn through the shader manager from a disc
// (the demo shaders packed in "data/pak0.pak", the test shaders loose beside them), after the
// shaders' animations have run for two seconds. Texture map 0 is a checker of stripes, map 1 a
// light map of soft spots (for "water": waves of offsets); coordinates 0 run 0..1 over a quad,
// coordinates 1 run 0..2. The rasterised colour is a light tint, or for "test_texgen_color" red
// and green ramps that the shader takes as coordinates.
// Row 1: stdmap, lightmap, water, shadowcaster (the shadow colour, violet).
// Row 2: a constant colour from shader parameters (cyan), scroll + scale + rotation, coordinates
//        from the colour, an inverting second stage.
// Row 3: a faulty text (what it can), a missing file (opaque white), a compare stage (white where
//        the texture's red is above one half).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "render/display/displaycontext.h"
#include "render/material/matmgr.h"
#include "render/shader/shadermgr.h"
#include "sdk/gx/gx.h"
#include "tools/lib/board.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/tev_writer.h"
#include "tools/lib/texture_tool.h"
#include "tools/lib/texture_writer.h"

namespace fs = std::filesystem;

namespace board_shaders {

namespace {

constexpr int kTextureSize = 64;
constexpr float kCell = 160.0f;
constexpr float kQuad = 140.0f;

// Stage 0 as the basic texture: map 0 on coordinates 0 times the rasterised colour.
TevWriter& BasicStage(TevWriter& w) {
    return w.Call("TEV0", "SetTexCoord", {"gx::TEXCOORD0"})
        .Call("TEV0", "SetTexture", {"gx::TEXMAP0"})
        .Call("TEV0", "SetRasterChannel", {"gx::COLOR0A0"})
        .Call("TEV0", "ColorSetABCD", {"gx::ZERO", "gx::TEX_COLOR", "gx::RASTER_COLOR", "gx::ZERO"});
}

std::vector<TevShaderText> TestShaders() {
    std::vector<TevShaderText> shaders;
    TevWriter konst("test_konst_custom");
    konst.Call("SetNumTexgens", {"1"})
        .Call("SetConstantColor1", {"tvk::CUSTOM1_R", "tvk::CUSTOM1_G", "tvk::CUSTOM1_B", "1.0"})
        .Call("TEV0", "SetTexCoord", {"gx::TEXCOORD0"})
        .Call("TEV0", "SetTexture", {"gx::TEXMAP0"})
        .Call("TEV0", "SelectConstantColorRGB", {"gx::RGB1"})
        .Call("TEV0", "ColorSetABCD", {"gx::ZERO", "gx::TEX_COLOR", "gx::KONST", "gx::ZERO"});
    shaders.push_back({"test_konst_custom", konst.Text()});

    TevWriter anim("test_uv_anim");
    anim.Call("SetNumTexgens", {"1"})
        .Call("UV0", "SetXScrollAnim", {"uva::TIME", "0.125"})
        .Call("UV0", "SetZRotateAnim", {"uva::SIN_TIME", "30"})
        .Call("UV0", "SetXScaleAnim", {"uva::CONSTANT", "2"});
    BasicStage(anim);
    shaders.push_back({"test_uv_anim", anim.Text()});

    TevWriter color("test_texgen_color");
    color.Call("SetNumTexgens", {"1"}).Call("UV0", "SetSource", {"gx::COLOR0"});
    BasicStage(color).Call("TEV0", "ColorSetABCD", {"gx::ZERO", "gx::ZERO", "gx::ZERO", "gx::TEX_COLOR"});
    shaders.push_back({"test_texgen_color", color.Text()});

    TevWriter invert("test_invert");
    invert.Call("SetLastTEV", {"gx::TEV1"}).Call("SetNumTexgens", {"1"});
    BasicStage(invert)
        .Call("TEV1", "ColorSetOperation", {"gx::SUB"})
        .Call("TEV1", "ColorSetABCD", {"gx::PREV_COLOR", "gx::ZERO", "gx::ZERO", "gx::ONE"});
    shaders.push_back({"test_invert", invert.Text()});

    // A text with faults: an unknown C source (gx::ONE), an unknown object, a function in the
    // wrong case; the rest applies.
    TevWriter faulty("test_faulty");
    faulty.Call("SetNumTexgens", {"1"})
        .Call("TEV0", "SetTexCoord", {"gx::TEXCOORD0"})
        .Call("TEV0", "SetTexture", {"gx::TEXMAP0"})
        .Call("TEV0", "ColorSetABCD", {"gx::ZERO", "gx::ZERO", "gx::NO_SUCH", "gx::TEX_COLOR"})
        .Call("Foo", "Bar", {"1"})
        .Call("TEV0", "colorsetabcd", {"gx::ZERO", "gx::ZERO", "gx::ZERO", "gx::ZERO"});
    shaders.push_back({"test_faulty", faulty.Text()});

    TevWriter compare("test_compare");
    compare.Call("SetNumTexgens", {"1"})
        .Call("TEV0", "SetTexCoord", {"gx::TEXCOORD0"})
        .Call("TEV0", "SetTexture", {"gx::TEXMAP0"})
        .Call("TEV0", "ColorSetOperation", {"gx::R8GREATER"})
        .Call("TEV0", "ColorSetABCD", {"gx::TEX_COLOR", "gx::HALF", "gx::ONE", "gx::ZERO"});
    shaders.push_back({"test_compare", compare.Text()});
    return shaders;
}

// The board's order: demo shaders, then test shaders, then a name with no file.
std::vector<std::string> QuadShaders() {
    return {"stdmap",      "lightmap",          "water",      "shadowcaster", "test_konst_custom",
            "test_uv_anim", "test_texgen_color", "test_invert", "test_faulty",  "no_such_shader",
            "test_compare"};
}

bool WriteDisc(const std::string& dir, std::string& error) {
    std::vector<PakEntry> packed;
    for (const TevShaderText& s : DemoShaders())
        packed.push_back({std::string(TEV_SHADER_DIR) + "/" + s.name + ".tev",
                          std::vector<uint8_t>(s.text.begin(), s.text.end())});
    if (!WritePakFile(dir + "/data/pak0.pak", packed, PakOptions(), error)) return false;
    for (const TevShaderText& s : TestShaders())
        if (!WriteBytesFile(dir + "/" + TEV_SHADER_DIR + "/" + s.name + ".tev",
                            std::vector<uint8_t>(s.text.begin(), s.text.end()), error))
            return false;
    return true;
}

// Map 0: 8 x 8 squares of the stripes' colours and their light opposites. Map 1: a soft grey
// spot; its alpha holds waves, which the indirect stage of "water" reads as offsets across (its
// equal blue and green move nothing down).
void MakeMaps(Picture& base, Picture& light) {
    Picture stripes;
    MakePattern("stripes", kTextureSize, kTextureSize, stripes);
    base.Resize(kTextureSize, kTextureSize);
    light.Resize(kTextureSize, kTextureSize);
    for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x) {
            const bool odd = ((x / 8) + (y / 8)) & 1;
            const uint8_t* s = stripes.At(x, y);
            uint8_t* b = base.At(x, y);
            for (int c = 0; c < 3; ++c) b[c] = odd ? s[c] : static_cast<uint8_t>(255 - s[c] / 3);
            b[3] = 255;
            const float fx = (x + 0.5f) / kTextureSize - 0.5f, fy = (y + 0.5f) / kTextureSize - 0.5f;
            const float spot = std::max(0.0f, 1.0f - 2.2f * std::sqrt(fx * fx + fy * fy));
            uint8_t* l = light.At(x, y);
            l[0] = l[1] = l[2] = static_cast<uint8_t>(70 + 185 * spot);
            l[3] = static_cast<uint8_t>(std::lround(128 + 100 * std::sin(y * 6.2831853f * 2.0f / kTextureSize)));
        }
}

void Load(GXTexObj& obj, std::vector<uint8_t>& storage, const Picture& p, GXTexMapID map) {
    storage.assign(GXGetTexBufferSize(kTextureSize, kTextureSize, GX_TF_RGBA8, GX_FALSE, 0), 0);
    GXHostEncodeTexture(p.rgba.data(), kTextureSize, kTextureSize, GX_TF_RGBA8, storage.data());
    GXInitTexObj(&obj, storage.data(), kTextureSize, kTextureSize, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE);
    GXLoadTexObj(&obj, map);
}

// A quad with position, colour and two coordinate sets. ramp: red and green run 0..1 across and
// down (for coordinates from the colour); otherwise a light tint.
void Quad(float x, float y, bool ramp) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX1, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_TEX1, GX_TEX_ST, GX_F32, 0);
    static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    static const uint8_t kTint[4][3] = {{255, 255, 255}, {255, 225, 170}, {190, 215, 255}, {255, 255, 255}};
    GXBegin(GX_QUADS, GX_VTXFMT7, 4);
    for (int i = 0; i < 4; ++i) {
        const float u = kCorners[i][0], v = kCorners[i][1];
        GXPosition3f32(x + u * kQuad, y + v * kQuad, -1.0f);
        if (ramp)
            GXColor4u8(static_cast<u8>(u * 255), static_cast<u8>(v * 255), 0, 255);
        else
            GXColor4u8(kTint[i][0], kTint[i][1], kTint[i][2], 255);
        GXTexCoord2f32(u, v);
        GXTexCoord2f32(2.0f * u, 2.0f * v);
    }
    GXEnd();
}

bool DrawShaders(E3D_CDisplayContext* dc, std::string& error) {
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

        Picture base, light;
        MakeMaps(base, light);
        GXTexObj baseObj, lightObj;
        std::vector<uint8_t> baseBytes, lightBytes;
        Load(baseObj, baseBytes, base, GX_TEXMAP0);
        Load(lightObj, lightBytes, light, GX_TEXMAP1);

        GEOM_MatMgr::SetShadowColor(E3D_Color(0.45f, 0.2f, 0.6f, 1.0f));
        MTH_CPoint4 params[4] = {MTH_CPoint4::Zero, MTH_CPoint4::Zero, MTH_CPoint4(0.3f, 0.85f, 1.0f, 1.0f),
                                   MTH_CPoint4::Zero};
        const std::vector<std::string> names = QuadShaders();
        std::vector<GEOM_MatShaderConsole*> shaders;
        for (const std::string& name : names) shaders.push_back(GEOM_MatShaderMgr::poLoadShader(name.c_str()));
        for (int step = 0; step < 8; ++step) GEOM_MatShaderMgr::UpdateTimes(0.25f);

        for (size_t i = 0; i < shaders.size(); ++i) {
            GEOM_MatShaderMgr::m_poRenderableShaderParams = names[i] == "test_konst_custom" ? params : nullptr;
            shaders[i]->SetAsCurrent();
            Quad(10.0f + (i % 4) * kCell, 10.0f + (i / 4) * kCell, names[i] == "test_texgen_color");
        }
        GEOM_MatShaderMgr::Reset();
    }
    fs::remove_all(dir, ec);
    return ok;
}

}  // namespace

FC_BOARD(shaders, "shaders", "the demo and test shaders, one quad each, through the shader manager", DrawShaders);

}  // namespace board_shaders
