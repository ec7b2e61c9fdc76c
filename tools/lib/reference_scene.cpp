#include "tools/lib/reference_scene.h"

#include <cstdio>
#include <vector>

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "animation/knmmgr.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "render/display/displaycontext.h"
#include "render/display/screenquad/screenquad.h"
#include "render/effects/psysmgr.h"
#include "render/effects/sfxvars.h"
#include "render/effects/particles.h"
#include "render/geometry/geomentity.h"
#include "render/geometry/simple.h"
#include "render/material/mat.h"
#include "render/material/mattechnique.h"
#include "render/texture/manager/texmgr.h"
#include "tools/lib/actor_scene.h"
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

bool Mount(const char* archive, std::string& error) {
    if (CPAKFileMgr::poGetPAKFile(archive) || CPAKFileMgr::AddPAKFile(archive)) return true;
    const char* why = CPAKFileMgr::szGetRefusal();
    error = std::string(archive) + " cannot be read as an archive" + (why ? std::string(": ") + why : "");
    return false;
}

}  // namespace

ReferenceScene::~ReferenceScene() {
    if (m_particles) CPSysMgr::Finish();
    if (!m_animation) return;
    // The instance and its motions go while the library and the blocks still hold them.
    CMemBlockScope scope(DEMO_SET_BLOCK);
    CAnimMgr::Finish();
    CActorMgr::Finish();
    CActorMgr::Init();
    if (CActorMgr::m_poSceneGraph == &m_scene.Graph()) CActorMgr::m_poSceneGraph = nullptr;
    // The coach's textures live in the set's block, which the next build empties.
    CTexMgr::Invalidate(-1);
    CKNMMgr::Finish();
}

bool ReferenceScene::Build(std::string& error) {
    // The figure stays uncompiled and hidden: the coach stands in its place.
    DemoSetOptions options;
    options.liveFigure = true;
    // The set's block with room for the coach (the set alone makes a smaller one in super block
    // 1), laid out as the actor scene lays out its blocks.
    if (!ActorSceneMakeBlocks(DEMO_SET_BLOCK, error) || !m_scene.Build(options, error)) return false;
    for (GeomEntity* entity : m_scene.Set().entities)
        if (std::string(entity->szGetName()) == "figure") entity->SetRenderEnabled(false);
    if (!LoadCoach(error)) return false;
    CMemBlockScope scope(DEMO_SET_BLOCK);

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

bool ReferenceScene::LoadCoach(std::string& error) {
    if (!Mount(REFERENCE_SCENE_COACH_ARCHIVE, error) || !Mount(REFERENCE_SCENE_MOTION_ARCHIVE, error)) return false;
    CMemBlockScope scope(DEMO_SET_BLOCK);
    CKNMMgr::Init(DEMO_SET_BLOCK, ACTOR_SCENE_AUX_BLOCK);
    CActorMgr::Init();
    CActorMgr::m_poSceneGraph = &m_scene.Graph();
    // As the workout starts it: motions in the exercises' memory.
    CAnimMgr::Init(DEMO_SET_BLOCK);
    CAnimMgr::m_bInExercises = true;
    m_animation = true;

    m_coach = CActorMgr::iLoadActor(REFERENCE_SCENE_COACH, nullptr, false);
    CAnimatedModel* model = m_coach < 0 ? nullptr : CActorMgr::poGetActorModel(m_coach);
    if (!model) {
        error = std::string(REFERENCE_SCENE_COACH) + " cannot be loaded";
        return false;
    }
    // The triangles she draws; her solid materials (made by the load without shadows) cast the
    // planar shadow, as the figure's did.
    m_coachTriangles = 0;
    for (int e = 0; e < model->iGetNbEntities(); ++e) {
        GeomEntity* entity = model->poGetEntity(e);
        for (int i = 0; i < entity->iGetNbCurrentInstances(); ++i) {
            const GeomSimpleInstance* instance = entity->poGetGeomSimpleInstance(static_cast<unsigned>(i));
            if (!instance->m_poMaterial) continue;
            m_coachTriangles += instance->m_poGeometry->m_iNbIndices / 3;
            GEOM_MatTechnique* technique = instance->m_poMaterial->poGetSuitableTechnique(0.0f, false);
            if (technique && technique->m_bSolid) technique->m_bCastsShadows = true;
        }
    }

    CAnimMgr::SetActor(m_coach);
    CAnimMgr::SetNumLoops(-1);
    const int motion = CAnimMgr::iLoadAnimation(REFERENCE_SCENE_MOTION);
    if (motion < 0) {
        error = std::string("the motion ") + REFERENCE_SCENE_MOTION + " cannot be loaded";
        return false;
    }
    CAnimMgr::PlayAnimation(motion);
    // The pose of time 0.
    CActorMgr::Update(0.0f);
    m_scene.Graph().I_UpdateSceneGraph();
    return true;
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
    {
        CMemBlockScope scope(DEMO_SET_BLOCK);
        CActorMgr::Update(kDt);
        m_scene.Graph().I_UpdateSceneGraph();
    }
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
