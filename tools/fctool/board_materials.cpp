// The "materials" board: quads drawn through materials loaded by the material manager from a
// disc written for the board (the demo shaders, the demo scene materials with their textures,
// and test materials), each pass applied with MakeCurrent. Rows, top to bottom:
// 1-2. The twenty blend modes, 0 to 19, of a disc of colours whose alpha falls off from its
//      centre, over a strip of stripes across the upper half of each row.
// 3.   Alpha test of a ramp whose alpha grows from left to right, reference 0.5: NEVER, LESS,
//      EQUAL, LEQUAL, GREATER, NOTEQUAL, GEQUAL, ALWAYS; then GREATER with 0.25 and with 0.75.
// 4.   Culling, each mode with a quad wound one way, then the other: FRONTFACE, BACKFACE,
//      FRONT_AND_BACK, NONE, BACKFACE with cull flipping, BACKFACE flipped but locked.
// 5.   The scene materials: the back wall (plaster times its light map) with the plant cut out
//      over it and the glass panel in front, drawn by render groups (solids, then transparent);
//      the floor repeated three times; the sign's flip-book at eight steps of a quarter second
//      (frames 0, 1, 2, 3, 3, 2, 1, 0).
// 6.   Render targets: an RGBA32 target baked from coloured shapes, bound through a material
//      naming it; a GRAY8 target baked from a red ramp (it keeps the red), bound by a pass made
//      in code.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/deltatime.h"
#include "render/display/displaycontext.h"
#include "render/material/mat.h"
#include "render/material/matmgr.h"
#include "render/material/mattechnique.h"
#include "render/material/mattexunit.h"
#include "render/scene/renderable.h"
#include "render/scene/rendergroup.h"
#include "render/shader/shadermgr.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/gx/gx.h"
#include "tools/lib/board.h"
#include "tools/lib/demo_materials.h"
#include "tools/lib/mat_writer.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/tev_writer.h"
#include "tools/lib/texture_tool.h"
#include "tools/lib/texture_writer.h"
#include "tools/lib/tool_display.h"

namespace fs = std::filesystem;

namespace board_materials {

namespace {

constexpr const char* kBoardFolder = "data/board";
constexpr const char* kTargetName = "(BoardTarget)";
constexpr const char* kMaskName = "(BoardMask)";

struct Rect {
    float x0, y0, x1, y1;
};

// A quad from (x0, y0) to (x1, y1) at depth z, white, with coordinates 0 running 0..u1 and
// 0..v1 and coordinates 1 running 0..1. Wound counter-clockwise on the screen (a face the
// materials' default "BACKFACE" culling keeps), or the other way.
void Quad(const Rect& r, float z, float u1 = 1.0f, float v1 = 1.0f, bool bReversed = false) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX1, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_TEX1, GX_TEX_ST, GX_F32, 0);
    static const float kKept[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    static const float kOther[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    GXBegin(GX_QUADS, GX_VTXFMT7, 4);
    for (const auto& c : bReversed ? kOther : kKept) {
        GXPosition3f32(r.x0 + c[0] * (r.x1 - r.x0), r.y0 + c[1] * (r.y1 - r.y0), z);
        GXColor4u8(255, 255, 255, 255);
        GXTexCoord2f32(c[0] * u1, c[1] * v1);
        GXTexCoord2f32(c[0], c[1]);
    }
    GXEnd();
}

GEOM_MatPass* FirstPass(GEOM_Mat* poMaterial) {
    GEOM_MatTechnique* poTechnique = poMaterial ? poMaterial->poGetSuitableTechnique(0.0f, false) : nullptr;
    return poTechnique ? poTechnique->poGetPass(0) : nullptr;
}

// Applies every pass of the material and draws the quad once for each.
void Draw(GEOM_Mat* poMaterial, const Rect& r, float z, float u1 = 1.0f, float v1 = 1.0f, bool bReversed = false) {
    if (!poMaterial) return;
    GEOM_MatTechnique* poTechnique = poMaterial->poGetSuitableTechnique(0.0f, false);
    while (GEOM_MatPass* poPass = poTechnique->poGetNextPass()) {
        poPass->MakeCurrent();
        Quad(r, z, u1, v1, bReversed);
    }
}

// ---- The board's own materials and textures ----

MatFile TestMaterial(const std::string& name, const std::string& texture) {
    MatFile m{name, {}};
    MatPass& p = m.Technique().Pass();
    p.shader = "stdmap";
    p.zTest = p.zWrite = false;
    p.units.push_back(MatUnit::Plain(texture));
    return m;
}

std::vector<MatFile> TestMaterials() {
    std::vector<MatFile> materials;
    materials.push_back(TestMaterial("backdrop", "stripes.dmct"));
    for (int b = 0; b < 20; ++b) {
        MatFile m = TestMaterial("blend" + std::to_string(b), "disc.dmct");
        m.techniques[0].passes[0].blend = b;
        materials.push_back(m);
    }
    const float kRefs[10] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0.75f};
    for (int a = 0; a < 10; ++a) {
        MatFile m = TestMaterial("alpha" + std::to_string(a), "alpha_ramp.dmct");
        m.techniques[0].passes[0].alphaFunc = a < 8 ? a : 4;
        m.techniques[0].passes[0].alphaRef = kRefs[a];
        materials.push_back(m);
    }
    for (int c = 0; c < 6; ++c) {
        MatFile m = TestMaterial("cull" + std::to_string(c), "checker.dmct");
        m.techniques[0].passes[0].cull = c < 4 ? c : 1;
        m.techniques[0].passes[0].cullLock = c == 5;
        materials.push_back(m);
    }
    materials.push_back(TestMaterial("target", kTargetName));
    return materials;
}

bool AddPicture(std::vector<PakEntry>& files, const std::string& name, const Picture& picture, std::string& error) {
    PakEntry entry{std::string(kBoardFolder) + "/" + name, {}};
    if (!BuildDmct(picture, DmctOptions(), entry.bytes, error)) return false;
    files.push_back(std::move(entry));
    return true;
}

bool WriteDisc(const std::string& dir, std::string& error) {
    std::vector<PakEntry> files;
    for (const TevShaderText& s : DemoShaders())
        files.push_back({std::string(TEV_SHADER_DIR) + "/" + s.name + ".tev", {s.text.begin(), s.text.end()}});
    DemoMaterialSet demo;
    if (!BuildDemoMaterials(demo, error)) return false;
    for (const MatFile& m : demo.materials) {
        const std::string text = MatText(m);
        files.push_back({std::string(DEMO_SCENE_FOLDER) + "/" + m.name + ".mat", {text.begin(), text.end()}});
    }
    for (const DemoMaterialTexture& t : demo.textures)
        files.push_back({std::string(DEMO_SCENE_FOLDER) + "/" + t.name, t.bytes});
    for (const MatFile& m : TestMaterials()) {
        const std::string text = MatText(m);
        files.push_back({std::string(kBoardFolder) + "/" + m.name + ".mat", {text.begin(), text.end()}});
    }
    Picture stripes, disc, checker, ramp;
    MakePattern("stripes", 64, 64, stripes);
    MakePattern("disc", 64, 64, disc);
    MakePattern("checker", 64, 64, checker);
    ramp.Resize(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* c = ramp.At(x, y);
            c[0] = 250, c[1] = 220, c[2] = 90, c[3] = static_cast<uint8_t>(x * 255 / 63);
        }
    if (!AddPicture(files, "stripes.dmct", stripes, error) || !AddPicture(files, "disc.dmct", disc, error) ||
        !AddPicture(files, "checker.dmct", checker, error) || !AddPicture(files, "alpha_ramp.dmct", ramp, error))
        return false;
    for (const PakEntry& f : files)
        if (!WriteBytesFile(dir + "/" + f.name, f.bytes, error)) return false;
    return true;
}

GEOM_Mat* Load(const std::string& name, const char* szFolder = kBoardFolder) {
    return GEOM_MatMgr::poLoadMaterial(name.c_str(), szFolder, true, true);
}

// ---- Render targets ----

void PixelSpace(E3D_CDisplayContext* dc, float fWidth, float fHeight) {
    dc->MatrixMode(E3D_MM_PROJECTION);
    dc->Ortho(0.0f, fWidth, fHeight, 0.0f, 0.0f, 100.0f);
    dc->MatrixMode(E3D_MM_MODELVIEW);
    dc->LoadIdentity();
}

void Triangle(E3D_CDisplayContext* dc, const float (&xy)[6], const E3D_Color& c) {
    dc->BeginTriangle();
    for (int i = 0; i < 3; ++i) {
        dc->Color(c);
        dc->Vertex(xy[2 * i], xy[2 * i + 1], -1.0f);
    }
    dc->EndTriangle();
}

// The RGBA32 target: a dark blue field, a yellow triangle and a red one; the GRAY8 target: a
// red ramp from left to right (the target keeps the red).
void Bake(E3D_CDisplayContext* dc, GEOM_MatTexUnitManual& target, GEOM_MatTexUnitManual& mask) {
    if (target.bStartBaking(E3D_TRS_COLOR, false)) {
        target.Clear(E3D_Color(0.1f, 0.15f, 0.45f, 1.0f));
        dc->Disable(E3D_S_TEXTURE);
        dc->BlendMode(E3D_BM_COPY);
        PixelSpace(dc, 128.0f, 64.0f);
        Triangle(dc, {8, 56, 64, 6, 120, 56}, E3D_Color(1.0f, 0.85f, 0.1f, 1.0f));
        Triangle(dc, {40, 60, 88, 20, 124, 62}, E3D_Color(0.9f, 0.2f, 0.2f, 1.0f));
        target.bEndBaking(true, E3D_TRS_COLOR, false);
    }
    if (mask.bStartBaking(E3D_TRS_COLOR, false)) {
        dc->Disable(E3D_S_TEXTURE);
        dc->BlendMode(E3D_BM_COPY);
        dc->Disable(E3D_S_DEPTH_TEST);
        PixelSpace(dc, 64.0f, 64.0f);
        dc->BeginQuad();
        const float kCorners[4][2] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
        for (const auto& c : kCorners) {
            dc->Color(E3D_Color(c[0] / 64.0f, 0.6f, 0.2f, 1.0f));
            dc->Vertex(c[0], c[1], -1.0f);
        }
        dc->EndQuad();
        mask.bEndBaking(true, E3D_TRS_COLOR, false);
    }
}

// ---- The scene pieces, drawn by render groups ----

class Piece : public Renderable {
public:
    Piece(GEOM_Mat* poMaterial, const Rect& r, float z, float u1) : m_poMaterial(poMaterial), m_oRect(r), m_fZ(z), m_fU(u1) {
        const GEOM_MatTechnique* poTechnique = poMaterial ? poMaterial->poGetSuitableTechnique(0.0f, false) : nullptr;
        SetTransparency(poTechnique && !poTechnique->m_bSolid);
    }
    float fGetSquaredDepth(GraphCamera*) override { return m_fZ * m_fZ; }
    void Render() override { Draw(m_poMaterial, m_oRect, m_fZ, m_fU, m_fU); }

private:
    GEOM_Mat* m_poMaterial;
    Rect m_oRect;
    float m_fZ, m_fU;
};

void DrawScene(E3D_CDisplayContext* dc) {
    GEOM_Mat* poWall = Load(DEMO_MAT_BACK_WALL, DEMO_SCENE_FOLDER);
    GEOM_Mat* poPlant = Load(DEMO_MAT_PLANT, DEMO_SCENE_FOLDER);
    GEOM_Mat* poGlass = Load(DEMO_MAT_GLASS_PANEL, DEMO_SCENE_FOLDER);
    GEOM_Mat* poFloor = Load(DEMO_MAT_FLOOR, DEMO_SCENE_FOLDER);
    GEOM_Mat* poSign = Load(DEMO_MAT_SIGN, DEMO_SCENE_FOLDER);
    // A texture takes a unit's wraps and filters at its next bind: bind each once first.
    for (GEOM_Mat* poMaterial : {poWall, poPlant, poGlass, poFloor})
        if (GEOM_MatPass* poPass = FirstPass(poMaterial)) poPass->MakeCurrent();

    Piece aoPieces[] = {{poGlass, {150, 236, 250, 326}, -30.0f, 1.0f},
                        {poWall, {12, 204, 212, 330}, -60.0f, 2.0f},
                        {poPlant, {50, 222, 150, 322}, -50.0f, 1.0f},
                        {poFloor, {220, 204, 356, 330}, -60.0f, 3.0f}};
    RenderGroupManager::ClearGroups();
    for (Piece& roPiece : aoPieces)
        RenderGroupManager::AddToGroup(&roPiece, roPiece.bGetTransparency() ? RenderGroupManager::RG_TRANSPARENT
                                                                           : RenderGroupManager::RG_SOLIDS);
    RenderGroupManager::poGetGroup(RenderGroupManager::RG_SOLIDS)->Render(RenderGroup::RENDER_FORWARD);
    RenderGroupManager::poGetGroup(RenderGroupManager::RG_TRANSPARENT)->Render(RenderGroup::RENDER_FORWARD);
    RenderGroupManager::Reset();

    // The sign: each bind advances its time by a quarter of a second, from 1.75 s on.
    GEOM_MatPass* poSignPass = FirstPass(poSign);
    auto* poFlipBook = poSignPass ? dynamic_cast<GEOM_MatTexUnitAnimated*>(poSignPass->poGetTexUnit(0)) : nullptr;
    if (!poFlipBook) return;
    for (int i = 0; i < 4; ++i) {  // each frame bound once, so that it samples NEAREST
        poFlipBook->m_fTime = 0.5f * i;
        poSignPass->MakeCurrent();
    }
    const float fSavedDeltaT = gfDeltaT;
    gfDeltaT = 0.25f;
    poFlipBook->m_fTime = 1.75f;
    for (int i = 0; i < 8; ++i) {
        // Two pixels a texel: no pixel centre falls on a texel's edge.
        const float x = 364.0f + (i % 4) * 68.0f, y = 204.0f + (i / 4) * 68.0f;
        Draw(poSign, {x, y, x + 64, y + 64}, -1.0f);
    }
    gfDeltaT = fSavedDeltaT;
}

bool DrawMaterials(E3D_CDisplayContext* dc, std::string& error) {
    const std::string dir = (fs::temp_directory_path() / ("fctool-board-" + std::to_string(getpid()))).string();
    std::error_code ec;
    fs::remove_all(dir, ec);
    const bool ok = WriteDisc(dir, error) && ToolMountTextureDisc(dir, error);
    if (ok) {
        GEOM_MatTexUnitManual oTarget, oMask;
        oTarget.bInit(kTargetName, 128, 64, 9, 1);
        oMask.bInit(kMaskName, 64, 64, 1, 1);
        Bake(dc, oTarget, oMask);
        ToolDisplay::Clear(38, 38, 51);
        dc->ResetContext();
        PixelSpace(dc, 640.0f, 480.0f);

        GEOM_Mat* poBackdrop = Load("backdrop");
        for (float y : {8.0f, 54.0f}) Draw(poBackdrop, {12, y, 628, y + 20}, -1.0f, 10.0f, 0.3f);
        for (int b = 0; b < 20; ++b) {
            const float x = 12.0f + (b % 10) * 62.0f, y = 8.0f + (b / 10) * 46.0f;
            Draw(Load("blend" + std::to_string(b)), {x, y, x + 56, y + 40}, -1.0f);
        }
        for (int a = 0; a < 10; ++a) {
            const float x = 12.0f + a * 62.0f;
            Draw(Load("alpha" + std::to_string(a)), {x, 104, x + 56, 144}, -1.0f);
        }
        for (int c = 0; c < 12; ++c) {
            const int iMode = c / 2;
            GEOM_MatMgr::m_bCullFlipping = iMode >= 4;
            const float x = 12.0f + c * 52.0f;
            Draw(Load("cull" + std::to_string(iMode)), {x, 154, x + 44, 194}, -1.0f, 1.0f, 1.0f, c % 2 == 1);
        }
        GEOM_MatMgr::m_bCullFlipping = false;

        DrawScene(dc);

        Draw(Load("target"), {12, 344, 268, 472}, -1.0f);
        GEOM_MatPass oMaskPass;
        oMaskPass.m_poShader = GEOM_MatShaderMgr::poLoadShader("stdmap");
        oMaskPass.m_bDepthTest = oMaskPass.m_bDepthWrite = false;
        oMaskPass.AddTexUnit(&oMask);
        oMaskPass.MakeCurrent();
        Quad({280, 344, 408, 472}, -1.0f);

        GEOM_MatMgr::Reset();
        GEOM_MatShaderMgr::Reset();
        CTexMgr::Invalidate(-1);
    }
    fs::remove_all(dir, ec);
    return ok;
}

}  // namespace

FC_BOARD(materials, "materials", "blend modes, alpha tests, culling, scene materials and render targets through materials",
         DrawMaterials);

}  // namespace board_materials
