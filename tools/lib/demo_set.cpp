/*
 * Builds a small test scene out of generated meshes and draws frames of it. WriteDemoSetDisc puts
 * the shaders, materials and textures on disk as loose files; BuildDemoSet later loads those
 * materials by name, turns each row of Pieces into geometry groups and hangs them on the graph,
 * then adds the light and the camera. RenderDemoFrame needs a built set, because it draws through
 * the graph pointer and cameras stored there. DemoScene wraps these steps around one memory block,
 * which it makes current both while building and while tearing down.
 */
#include "tools/lib/demo_set.h"

#include <filesystem>

#include "foundation/deltatime.h"
#include "foundation/memblock.h"
#include "render/geometry/geomentity.h"
#include "render/geometry/simple.h"
#include "render/material/mat.h"
#include "render/material/matmgr.h"
#include "render/material/mattechnique.h"
#include "render/scene/light.h"
#include "render/scene/lightmgr.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"
#include "render/shader/shadermgr.h"
#include "tools/lib/demo_materials.h"
#include "tools/lib/demo_meshes.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/tev_writer.h"
#include "tools/lib/tool_display.h"

namespace {

constexpr float kSetEye[3] = {0.0f, -480.0f, 150.0f};
constexpr float kSetTarget[3] = {0.0f, 0.0f, 85.0f};
constexpr float kSetFov = 45.0f;
constexpr int kShadowWidth = 320, kShadowHeight = 480;

// Returns null with the message filled in when the load fails; error is left alone on success, so
// callers test the pointer.
GEOM_Mat* LoadMaterial(const char* name, std::string& error) {
    GEOM_Mat* material = GEOM_MatMgr::poLoadMaterial(name, DEMO_SCENE_FOLDER, true, true);
    if (!material) error = std::string("material ") + DEMO_SCENE_FOLDER + "/" + name + ".mat cannot be loaded";
    return material;
}

// Each pass made current once: a texture takes its unit's filters and wraps at its next bind.
void BindOnce(GEOM_Mat* material) {
    // The passes come one at a time from the technique's own cursor, and a null pass ends the
    // loop. BuildDemoSet runs this before the piece's groups are made and compiled.
    GEOM_MatTechnique* technique = material->poGetSuitableTechnique(0.0f, false);
    while (GEOM_MatPass* pass = technique->poGetNextPass()) pass->MakeCurrent();
}

// A scene node under the root at the position, carrying a new entity made of the groups (one a
// level of detail).
GeomEntity* Hang(DemoSet& set, const char* name, const float at[3], std::vector<GEOM_CompositeGeometry*> lods,
                 bool compile) {
    SceneNode* node = set.graph->CreateSceneNode(name);
    set.graph->GetRootSceneNode()->AddChild(node);
    node->SetPosition(at[0], at[1], at[2]);
    GeomEntity* entity = GeomEntityManager::poCreateEmptyGeomEntity(name);
    if (!entity) return nullptr;
    // Levels are added in the order of the vector, so the most detailed group has to come first,
    // as Pieces lists it for the figure. Compiling happens before a group is handed to the entity.
    for (GEOM_CompositeGeometry* group : lods) {
        if (compile) group->Compile();
        GeomEntityManager::AddGeomGroupAsLOD(entity, group);
    }
    node->AttachObject(entity);
    set.entities.push_back(entity);
    return entity;
}

// One row of the scene: the outer vector of lods holds the levels of detail, the inner one the
// meshes that together make up a level.
struct Piece {
    const char* name;
    const char* material;
    float at[3];
    std::vector<std::vector<DemoMesh>> lods;
};

std::vector<Piece> Pieces() {
    const float o[3] = {0, 0, 0};
    // The floor covers x from -500 to 500 and y from -300 to 400; 20 by 14 cells make squares of
    // 50 units, and a uvScale of 100 repeats the texture 10 times across and 7 times deep. The
    // wall stands on its far edge at y = 400, and its u x v points to -Y, towards the eye.
    const float floorOrigin[3] = {-500, -300, 0}, floorU[3] = {1000, 0, 0}, floorV[3] = {0, 700, 0};
    const float wallOrigin[3] = {-500, 400, 0}, wallU[3] = {1000, 0, 0}, wallV[3] = {0, 0, 420};
    const float stepHalf[3] = {40, 20, 9}, crateHalf[3] = {30, 30, 30}, glassHalf[3] = {60, 2, 75};
    std::vector<Piece> pieces;
    pieces.push_back({"floor", DEMO_MAT_FLOOR, {0, 0, 0}, {{DemoGrid(floorOrigin, floorU, floorV, 20, 14, 100, false)}}});
    pieces.push_back(
        {"back_wall", DEMO_MAT_BACK_WALL, {0, 0, 0}, {{DemoGrid(wallOrigin, wallU, wallV, 10, 6, 140, true)}}});
    // Boxes and the ball are modelled around the origin and lifted by their half height or radius,
    // so they rest on z = 0: the step is 9 high each way and sits at z = 9, the ball has radius 28
    // and sits at 28. Changing a size means changing the position with it.
    pieces.push_back({"step", DEMO_MAT_SIGN, {-105, -30, 9}, {{DemoBox(o, stepHalf, 40)}}});
    pieces.push_back({"crate", DEMO_MAT_PROP, {-230, 250, 30}, {{DemoBox(o, crateHalf, 30)}}});
    pieces.push_back({"ball", DEMO_MAT_PROP, {95, -50, 28}, {{DemoSphere(o, 28, 32, 16, 0xFFFFFFFFu, 0xFFD0E8FFu)}}});
    // The first level is the list of parts from DemoFigure, the second a list holding the single
    // coarse mesh.
    pieces.push_back({"figure", DEMO_MAT_FIGURE, {0, 0, 0}, {DemoFigure(30, 7), {DemoFigureCoarse()}}});
    pieces.push_back({"glass_panel", DEMO_MAT_GLASS_PANEL, {185, 170, 75}, {{DemoBox(o, glassHalf, 60)}}});
    return pieces;
}

}  // namespace

bool WriteDemoSetDisc(const std::string& dir, std::string& error) {
    const std::filesystem::path root(dir);
    // Writing stops at the first file that fails, and the files written up to then stay in the
    // folder.
    for (const TevShaderText& shader : DemoShaders()) {
        const std::string path = (root / TEV_SHADER_DIR / (shader.name + ".tev")).string();
        if (!WriteBytesFile(path, std::vector<uint8_t>(shader.text.begin(), shader.text.end()), error)) return false;
    }
    DemoMaterialSet set;
    if (!BuildDemoMaterials(set, error)) return false;
    const std::filesystem::path folder = root / DEMO_SCENE_FOLDER;
    // Material names come without an extension and get .mat here, which is the name LoadMaterial
    // puts in its message; textures are written under their names unchanged.
    for (const MatFile& material : set.materials) {
        const std::string text = MatText(material);
        if (!WriteBytesFile((folder / (material.name + ".mat")).string(), std::vector<uint8_t>(text.begin(), text.end()),
                            error))
            return false;
    }
    for (const DemoMaterialTexture& texture : set.textures)
        if (!WriteBytesFile((folder / texture.name).string(), texture.bytes, error)) return false;
    return true;
}

bool BuildDemoSet(SceneGraphManager& graph, DemoSet& set, const DemoSetOptions& options, std::string& error) {
    // The set is filled as the pieces are hung, so after a failure it holds the entities made so
    // far.
    set.graph = &graph;
    set.entities.clear();
    for (const Piece& piece : Pieces()) {
        GEOM_Mat* material = LoadMaterial(piece.material, error);
        if (!material) return false;
        BindOnce(material);
        std::vector<GEOM_CompositeGeometry*> lods;
        // Sized once before the loop, because lods keeps pointers to the elements; growing the
        // vector afterwards would leave them dangling. The groups live only for this turn of the
        // loop.
        std::vector<GEOM_CompositeGeometry> groups(piece.lods.size());
        for (size_t l = 0; l < piece.lods.size(); ++l) {
            if (!DemoGroup(piece.name, piece.lods[l], material, groups[l], error)) return false;
            lods.push_back(&groups[l]);
        }
        // With compiled and liveFigure both set, everything but the figure is compiled; without
        // compiled, liveFigure makes no difference.
        const bool compile = options.compiled && !(options.liveFigure && std::string(piece.name) == "figure");
        if (!Hang(set, piece.name, piece.at, lods, compile)) {
            error = std::string("no memory for the entity ") + piece.name;
            return false;
        }
    }

    set.light = LightMgr::poCreateLight();
    SceneNode* lightNode = graph.CreateSceneNode("light");
    graph.GetRootSceneNode()->AddChild(lightNode);
    lightNode->SetPosition(DEMO_LIGHT_POSITION[0], DEMO_LIGHT_POSITION[1], DEMO_LIGHT_POSITION[2]);
    lightNode->AttachObject(set.light);

    // The view frame is attached before the projection and the look-at are set, since the camera
    // writes its view into it.
    set.camera.SetViewFrame(&set.view);
    set.camera.Perspective(kSetFov, 4.0f / 3.0f, 1.0f, 5000.0f);
    set.camera.LookAt(MTH_CPoint3(kSetEye[0], kSetEye[1], kSetEye[2]), MTH_CPoint3(kSetTarget[0], kSetTarget[1], kSetTarget[2]),
                      MTH_CPoint3(0.0f, 0.0f, 1.0f), kSetFov);
    graph.SetCurrentGraphCamera(&set.graphCamera);
    if (options.shadow) graph.InitShadowTexture(kShadowWidth, kShadowHeight, nullptr);
    graph.I_UpdateSceneGraph();
    return true;
}

void DemoSetupCamera(DemoSet& set) {
    // The order matters: PrepareDC loads the matrices into gDC, and the two reads below copy them
    // back, so the graph camera ends up with exactly the projection and view that gDC draws with.
    set.camera.PrepareDC(gDC);
    set.graph->UpdateCameraFromCorvane(&set.camera);
    MTH_CMat4x4 m;
    gDC->GetMatrix(E3D_MM_PROJECTION, m);
    set.graphCamera.SetProjectionMatrix(m);
    gDC->GetMatrix(E3D_MM_MODELVIEW, m);
    set.graphCamera.SetViewMatrix(m);
}

void RenderDemoFrame(DemoSet& set, float dt, unsigned char r, unsigned char g, unsigned char b) {
    // Both clocks move on before any drawing, so the shadow pass and the visible pass see the same
    // time.
    gfDeltaT = dt;
    GEOM_MatShaderMgr::UpdateTimes(dt);

    // The off-screen pass: the ground plane z = 0 through (1, 0, 0), (1, 1, 0) and (0, 1, 0).
    gDC->ResetContext();
    DemoSetupCamera(set);
    MTH_CPoint3 x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f), p(0.0f, 1.0f, 0.0f);
    MTH_CPlane plane;
    // The first two vectors are directions in the plane and the third a point on it. The plane
    // runs through the origin, so its distance is set to exactly 0 afterwards.
    plane.CreateFromVectors(x, y, p);
    plane.distance = 0.0f;
    set.graph->RenderShadowPlane(plane);

    // The context is reset after the shadow pass, so the camera has to be set up a second time for
    // the visible scene.
    ToolDisplay::Clear(r, g, b);
    gDC->ResetContext();
    DemoSetupCamera(set);
    set.graph->RenderScene();
}

// ---- The tools' scene ---------------------------------------------------------------------------------------

namespace {
constexpr int kDemoSetBlockSize = 0x600000;
}  // namespace

DemoScene::~DemoScene() {
    // Teardown runs with the scene's own block current, or with whatever block is current now when
    // the number is -1. The graph goes first, as its entities use the materials, and the materials
    // go before the shaders.
    CMemBlockScope scope(m_block >= 0 ? m_block : MemBlockGet());
    m_graph.DestroyGraph();
    GEOM_MatMgr::Reset();
    GEOM_MatShaderMgr::Reset();
}

bool DemoScene::Build(const DemoSetOptions& options, std::string& error) {
    if (m_block == DEMO_SET_BLOCK) {
        // A block that already exists is emptied for reuse, so nothing made in it earlier may
        // still be in use. Other block numbers are taken as they are and must exist already.
        if (gpoMB[m_block]) {
            MemBlockReset(m_block);
        } else {
            MEMSys_ForceSuperBlock(1);
            if (!MemBlockInit(m_block, kDemoSetBlockSize, "DEMO_SET_MEMORY_BLOCK", MEM_POLICY_LIST_FF, nullptr)) {
                error = "no memory for the demo set's block";
                return false;
            }
        }
    }
    CMemBlockScope scope(m_block >= 0 ? m_block : MemBlockGet());
    return BuildDemoSet(m_graph, m_set, options, error);
}

void DemoScene::Frame() { RenderDemoFrame(m_set, 1.0f / 60.0f, 38, 38, 51); }
