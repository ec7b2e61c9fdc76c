#include "tools/lib/reference_scene.h"

#include <cmath>
#include <cstdio>

#include "foundation/memblock.h"
#include "render/display/displaycontext.h"
#include "render/display/screenquad/screenquad.h"
#include "render/effects/psysmgr.h"
#include "render/effects/sfxvars.h"
#include "render/effects/particles.h"
#include "render/geometry/geomentity.h"
#include "render/geometry/simple.h"
#include "tools/lib/demo_meshes.h"
#include "tools/lib/tool_display.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr const char* kPanelName = "(ReferenceScene-panel)";
constexpr const char* kFont = "data/others/fonts/ZeltGame_20pt";

// Particle emitters of the demo disc's table in the set's space (z up): snow and leaves falling
// over the whole set, circles rising from the floor, stars twinkling, butterflies circling.
struct Emitter {
    int type;
    float x, y, z;
};
std::vector<Emitter> Emitters() {
    std::vector<Emitter> e;
    for (int i = 0; i < 14; ++i) e.push_back({37, -455.0f + 70.0f * i, 120.0f + 40.0f * (i % 3), 380.0f});
    for (int i = 0; i < 6; ++i) e.push_back({26, -375.0f + 150.0f * i, 250.0f, 360.0f});
    for (int i = 0; i < 10; ++i) e.push_back({32, -360.0f + 80.0f * i, 60.0f * (i % 2), 5.0f});
    for (int i = 0; i < 9; ++i) e.push_back({31, -400.0f + 100.0f * i, 330.0f, 200.0f + 40.0f * (i % 2)});
    e.push_back({28, -160.0f, 40.0f, 140.0f});
    e.push_back({28, 160.0f, 40.0f, 160.0f});
    return e;
}

// Two bones as skinning will blend them: the hips still, the chest turning and leaning about
// a pivot at the waist, vertices between z = 85 and 125 weighted from one to the other.
constexpr float kWaist[3] = {0.0f, 0.0f, 100.0f};
constexpr float kBlendLow = 85.0f, kBlendHigh = 125.0f;

}  // namespace

ReferenceScene::~ReferenceScene() {
    if (m_particles) CPSysMgr::Finish();
}

bool ReferenceScene::Build(std::string& error) {
    DemoSetOptions options;
    options.liveFigure = true;
    if (!m_scene.Build(options, error)) return false;
    CMemBlockScope scope(DEMO_SET_BLOCK);

    for (GeomEntity* entity : m_scene.Set().entities) {
        if (std::string(entity->szGetName()) != "figure") continue;
        for (unsigned lod = 0; lod < entity->uiGetNbLODs(); ++lod)
            for (int i = 0; i < entity->iGetNbLODInstances(lod); ++i) {
                GEOM_Simple* g = entity->poGetLODInstance(lod, i)->m_poGeometry;
                const size_t n = static_cast<size_t>(g->m_iNbVertices) * 3;
                m_figure.push_back({g, std::vector<float>(g->m_pfPoints, g->m_pfPoints + n),
                                    std::vector<float>(g->m_pfNormals, g->m_pfNormals + n)});
            }
    }
    if (m_figure.empty()) {
        error = "the demo set has no figure";
        return false;
    }
    m_figureTriangles = 0;
    for (const DemoMesh& m : DemoFigure(30, 7)) m_figureTriangles += m.Triangles();

    CPSysMgr::Init();
    m_particles = true;
    for (const Emitter& e : Emitters()) {
        MTH_CPoint3 at(e.x, e.y, e.z), dir(0.0f, 0.0f, 1.0f);
        if (CPSysMgr::iAddPSys(e.type, at, dir) < 0) {
            error = "no particle emitter of type " + std::to_string(e.type);
            return false;
        }
    }

    // The target: a head-up panel laid additively over the frame (black adds nothing).
    if (!m_panel.bInit(kPanelName, 640, 480, 9, 1) || !m_panel.bStartBaking(E3D_TRS_COLOR, false)) {
        error = "no render target for the panel";
        return false;
    }
    gDC->ResetContext();
    gDC->Disable(E3D_S_DEPTH_TEST);
    gDC->Disable(E3D_S_DEPTH_WRITE);
    gDC->Disable(E3D_S_CULL_FACE);
    gDC->BlendMode(E3D_BM_NONE);
    RenderQUAD(nullptr, 0, 0, 640, 480, 0, 0, 1, 1, 0x000000u, 1.0f);
    RenderQUAD(nullptr, 0, 0, 640, 52, 0, 0, 1, 1, 0x502814u, 1.0f);
    RenderQUAD(nullptr, 0, 52, 640, 55, 0, 0, 1, 1, 0xA06030u, 1.0f);
    RenderQUAD(nullptr, 36, 432, 604, 452, 0, 0, 1, 1, 0x303030u, 1.0f);
    RenderQUAD(nullptr, 40, 436, 380, 448, 0, 0, 1, 1, 0x30A040u, 1.0f);
    for (int i = 0; i < 5; ++i) {
        const float x = 480.0f + 28.0f * static_cast<float>(i);
        RenderQUAD(nullptr, x, 380, x + 20, 410 - 5.0f * static_cast<float>(i), 0, 0, 1, 1, 0x2060C0u, 1.0f);
    }
    m_panel.bEndBaking(true, E3D_TRS_COLOR, false);

    RASTER_Init(gDC);
    m_font.Init(kFont);
    if (!m_font.m_poTexture) {
        error = std::string("font ") + kFont + " not found";
        return false;
    }
    return true;
}

bool ReferenceScene::BuildWarm(std::string& error) {
    if (!Build(error)) return false;
    for (int i = 0; i < REFERENCE_SCENE_WARM_UP; ++i) Frame();
    return true;
}

void ReferenceScene::MoveFigure(float t) {
    const float twist = 0.35f * std::sin(6.2831853f * t / 2.0f);
    const float lean = 0.2f * std::sin(6.2831853f * t / 1.5f);
    // Chest rotation: about z by the twist, then about x by the lean.
    const float cz = std::cos(twist), sz = std::sin(twist), cx = std::cos(lean), sx = std::sin(lean);
    const float r[3][3] = {{cz, -sz, 0.0f}, {cx * sz, cx * cz, -sx}, {sx * sz, sx * cz, cx}};
    for (Part& part : m_figure) {
        float* p = part.geometry->pfLockPntLst();
        float* n = part.geometry->pfLockNrmLst();
        const size_t count = part.points.size() / 3;
        for (size_t v = 0; v < count; ++v) {
            const float* p0 = &part.points[3 * v];
            const float* n0 = &part.normals[3 * v];
            float w = (p0[2] - kBlendLow) / (kBlendHigh - kBlendLow);
            w = w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
            const float d[3] = {p0[0] - kWaist[0], p0[1] - kWaist[1], p0[2] - kWaist[2]};
            float nn[3], len = 0.0f;
            for (int k = 0; k < 3; ++k) {
                const float moved = r[k][0] * d[0] + r[k][1] * d[1] + r[k][2] * d[2] + kWaist[k];
                p[3 * v + k] = p0[k] + w * (moved - p0[k]);
                const float turned = r[k][0] * n0[0] + r[k][1] * n0[1] + r[k][2] * n0[2];
                nn[k] = n0[k] + w * (turned - n0[k]);
                len += nn[k] * nn[k];
            }
            const float inv = len > 0.0f ? 1.0f / std::sqrt(len) : 0.0f;
            for (int k = 0; k < 3; ++k) n[3 * v + k] = nn[k] * inv;
        }
        part.geometry->UnLockPntLst();
        part.geometry->UnLockNrmLst();
    }
}

void ReferenceScene::DrawOverlay() {
    gDC->ResetContext();
    gDC->Disable(E3D_S_DEPTH_TEST);
    gDC->Disable(E3D_S_DEPTH_WRITE);
    gDC->Disable(E3D_S_LIGHTING);
    gDC->Disable(E3D_S_CULL_FACE);
    gDC->BlendMode(E3D_BM_ADD);
    gDC->Enable(E3D_S_TEXTURE);
    RenderQUAD(m_panel.m_poTexture, 0, 0, 640, 480, 0, 0, 1, 1, 0xFFFFFFu, 1.0f);

    RASTER_SetFont(&m_font);
    char line[64];
    std::snprintf(line, sizeof line, "Squats   %d / 20", 1 + (m_frame / 90) % 20);
    RASTER_TextXY(24.0f, 12.0f, line, true, true);
    RASTER_TextXY(400.0f, 12.0f, "\\3Pace  steady", true, true);
    RASTER_TextXY(40.0f, 404.0f, "Keep your back straight and breathe out", true, true);
    RASTER_SetFont(nullptr);
}

void ReferenceScene::Frame() {
    ++m_frame;
    const float t = static_cast<float>(m_frame) * kDt;
    MoveFigure(t);
    DemoSet& set = m_scene.Set();
    RenderDemoFrame(set, kDt, 38, 38, 51);

    DemoSetupCamera(set);
    SFXCaptureFrame(kDt);
    CPSysMgr::Process();
    gDC->ResetContext();
    DemoSetupCamera(set);
    CPSysMgr::Render();

    DrawOverlay();
}

int ReferenceScene::LiveParticles() const {
    int n = 0;
    for (const _PARTICLETYPE& type : particletype)
        for (const _PARTICLE* p = type.poLive; p; p = p->poNext) ++n;
    return n;
}
