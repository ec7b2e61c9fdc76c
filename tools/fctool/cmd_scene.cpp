// fctool scene: the demo set drawn as the workout frame draws it (or the reference scene), its entities listed, a
// scene loaded as the workout loads it (scene_load.h), and the planar shadow matrix of a plane and a light.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/display/dc_ngcgx.h"
#include "render/geometry/geomentity.h"
#include "render/geometry/simple.h"
#include "render/material/mat.h"
#include "render/scene/rendergroup.h"
#include "render/scene/scenegraphmgr.h"
#include "sdk/gx/gx.h"
#include "sdk/host/png.h"
#include "sdk/os/alloc_scope.h"
#include "tools/fctool/command.h"
#include "tools/fctool/scene_load.h"
#include "tools/lib/board.h"
#include "tools/lib/demo_set.h"
#include "tools/lib/reference_scene.h"
#include "tools/lib/texture_tool.h"
#include "tools/lib/tool_display.h"

namespace cmd_scene {

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: fctool scene render OUT.png --disc DIR [--frames N] [--compiled 0|1] [--shadow 0|1] "
                 "[--threads N]\n"
                 "       fctool scene render OUT.png --disc DIR --reference [--frames N] [--threads N]\n"
                 "       fctool scene list --disc DIR\n"
                 "       fctool scene load [--disc DIR] NAME\n"
                 "       fctool scene shadow-matrix A,B,C,D LX,LY,LZ [PX,PY,PZ]\n");
    return 2;
}

// Moves i onto the value and accepts it only if the whole text is a decimal number from lo to hi.
// A number too big for long comes back from strtol as its limit and fails the range test. On
// failure out keeps its old value.
bool IntArg(int argc, char** argv, int& i, int lo, int hi, int& out) {
    if (++i >= argc) return false;
    char* end = nullptr;
    const long v = std::strtol(argv[i], &end, 10);
    if (!*argv[i] || *end || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// n numbers separated by commas.
bool Floats(const char* text, int n, float* out) {
    const char* p = text;
    // A comma is wanted between numbers but not after the last, so for n = 3 "1,2,3" passes. "1,2"
    // fails at the missing comma, and "1,2,3,4" fails the final test because p stops at a comma.
    for (int k = 0; k < n; ++k) {
        char* end = nullptr;
        out[k] = std::strtof(p, &end);
        if (end == p) return false;
        p = end;
        if (k + 1 < n) {
            if (*p != ',') return false;
            ++p;
        }
    }
    return *p == '\0';
}

// Prints its own message on failure, so callers only turn the result into an exit status.
bool WriteFrame(const std::string& out, std::string& error) {
    const std::vector<uint8_t> rgba = ToolDisplay::ReadFrame(FC_BOARD_WIDTH, FC_BOARD_HEIGHT);
    if (!HostWritePng(out, rgba.data(), FC_BOARD_WIDTH, FC_BOARD_HEIGHT, error)) {
        std::fprintf(stderr, "fctool scene render: %s\n", error.c_str());
        return false;
    }
    return true;
}

int RunRender(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string out = argv[1];
    std::string disc;
    // -1 frames means the option was not given, as IntArg takes nothing below 1. The default is
    // settled later because the two scenes differ: REFERENCE_SCENE_WARM_UP frames for the
    // reference scene, one for the demo set.
    int frames = -1, compiled = 1, shadow = 1, threads = 0;
    bool reference = false;
    for (int i = 2; i < argc; ++i) {
        bool ok = true;
        if (!std::strcmp(argv[i], "--disc") && i + 1 < argc) disc = argv[++i];
        else if (!std::strcmp(argv[i], "--frames")) ok = IntArg(argc, argv, i, 1, 10000, frames);
        else if (!std::strcmp(argv[i], "--compiled")) ok = IntArg(argc, argv, i, 0, 1, compiled);
        else if (!std::strcmp(argv[i], "--shadow")) ok = IntArg(argc, argv, i, 0, 1, shadow);
        else if (!std::strcmp(argv[i], "--threads")) ok = IntArg(argc, argv, i, 0, 64, threads);
        else if (!std::strcmp(argv[i], "--reference")) reference = true;
        else ok = false;
        if (!ok) return Usage();
    }
    if (disc.empty()) return Usage();

    std::string error;
    ToolDisplay display;
    display.poDC()->Viewport(0, 0, FC_BOARD_WIDTH, FC_BOARD_HEIGHT);
    display.poDC()->Scissor(0, 0, FC_BOARD_WIDTH, FC_BOARD_HEIGHT);
    // Applies to both scenes, so it stands ahead of the branch between them.
    GXHostSetThreads(threads);
    if (!ToolMountTextureDisc(disc, error)) {
        std::fprintf(stderr, "fctool scene render: %s\n", error.c_str());
        return 1;
    }
    // This branch returns by itself and does not use compiled or shadow, so those two options are
    // accepted here but change nothing.
    if (reference) {
        // The reference scene's frame N (its warm-up's last frame unless asked).
        ReferenceScene scene;
        if (!scene.Build(error)) {
            std::fprintf(stderr, "fctool scene render: %s\n", error.c_str());
            return 1;
        }
        for (int f = 0; f < (frames < 0 ? REFERENCE_SCENE_WARM_UP : frames); ++f) scene.Frame();
        std::printf("frame %d: %d coach triangles, %d live particles\n", scene.FrameNumber(),
                    scene.CoachTriangles(), scene.LiveParticles());
        return WriteFrame(out, error) ? 0 : 1;
    }
    DemoSetOptions options;
    options.compiled = compiled != 0;
    options.shadow = shadow != 0;
    DemoScene scene;
    if (!scene.Build(options, error)) {
        std::fprintf(stderr, "fctool scene render: %s\n", error.c_str());
        return 1;
    }
    // The frames are drawn one after the other and only the last one is read back and written.
    for (int f = 0; f < (frames < 0 ? 1 : frames); ++f) scene.Frame();
    return WriteFrame(out, error) ? 0 : 1;
}

// The render groups an instance joined in the last visibility pass, e.g. "2,3,4".
std::string Groups(const Renderable* instance) {
    // Finds the groups by comparing pointers across all groups. The result describes the last
    // visibility pass, so the caller must have run one; an instance in no group gives "-".
    std::string text;
    for (int g = 0; g < RenderGroupManager::iGetNbGroups(); ++g) {
        const RenderGroup* group = RenderGroupManager::poGetGroup(g);
        for (int i = 0; i < group->iGetNbRenderables(); ++i)
            if (group->poGetRenderable(i) == instance) {
                text += (text.empty() ? "" : ",") + std::to_string(g);
                // Stops at the first match, so a group is named once even if it holds the instance
                // more than once.
                break;
            }
    }
    return text.empty() ? "-" : text;
}

int RunList(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--disc")) return Usage();
    std::string error;
    ToolDisplay display;
    if (!ToolMountTextureDisc(argv[2], error)) {
        std::fprintf(stderr, "fctool scene list: %s\n", error.c_str());
        return 1;
    }
    DemoSetOptions options;
    // The listing always builds the set with compiled off, unlike render, where it is on unless
    // asked otherwise.
    options.compiled = false;
    DemoScene scene;
    if (!scene.Build(options, error)) {
        std::fprintf(stderr, "fctool scene list: %s\n", error.c_str());
        return 1;
    }
    // Has to run before the loop, because Groups reads what this pass has put into the render
    // groups and no frame is drawn here.
    scene.Graph().I_CalculateVisibleObjects();
    for (GeomEntity* entity : scene.Set().entities) {
        std::printf("entity %s lods %u\n", entity->szGetName(), entity->uiGetNbLODs());
        for (unsigned lod = 0; lod < entity->uiGetNbLODs(); ++lod)
            for (int i = 0; i < entity->iGetNbLODInstances(lod); ++i) {
                const GeomSimpleInstance* instance = entity->poGetLODInstance(lod, i);
                const GEOM_Simple* part = instance->m_poGeometry;
                std::printf("  lod %u part %d %s vertices %d indices %d strips %d material %s groups %s\n", lod, i,
                            part->m_eFaceType == E3D_FT_TRIANGLES ? "list" : "strip", part->m_iNbVertices,
                            part->m_iNbIndices, part->m_iNbStrips,
                            instance->m_poMaterial ? instance->m_poMaterial->szGetName() : "-",
                            Groups(instance).c_str());
            }
    }
    return 0;
}

int RunShadowMatrix(int argc, char** argv) {
    if (argc != 3 && argc != 4) return Usage();
    float p[4], l[3], point[3];
    // point is filled only when the third operand is given, so the code below may use it only
    // under the same argc test.
    if (!Floats(argv[1], 4, p) || !Floats(argv[2], 3, l) || (argc == 4 && !Floats(argv[3], 3, point))) return Usage();
    MTH_CPlane plane;
    plane.normal = MTH_CPoint3(p[0], p[1], p[2]);
    plane.distance = p[3];
    MTH_CMat4x4 s;
    // The light's fourth component is 0, which in homogeneous coordinates makes it a direction and
    // not a position.
    if (!bPlanarShadowMatrix(plane, MTH_CPoint4(l[0], l[1], l[2], 0.0f), s)) {
        std::printf("none: the light lies in the plane\n");
        // A light in the plane gives no matrix. The text goes to stdout as the answer, but the
        // status is 1, so a script can tell the cases apart.
        return 1;
    }
    for (int i = 0; i < 4; ++i)
        std::printf("row %d %g %g %g %g\n", i, static_cast<double>(s.El(i, 0)), static_cast<double>(s.El(i, 1)),
                    static_cast<double>(s.El(i, 2)), static_cast<double>(s.El(i, 3)));
    if (argc == 4) {
        float q[3];
        // Multiplies the matrix by the point as a column with a fourth component of 1, so column 3
        // is added as it is. A row of "1 0 0 5" and the point 2,3,4 give 7.
        for (int i = 0; i < 3; ++i) q[i] = s.El(i, 0) * point[0] + s.El(i, 1) * point[1] + s.El(i, 2) * point[2] + s.El(i, 3);
        std::printf("point %g %g %g\n", static_cast<double>(q[0]), static_cast<double>(q[1]), static_cast<double>(q[2]));
    }
    return 0;
}

int RunScene(int argc, char** argv) {
    // Handled before the HostAllocScope below is made, so the load does not run inside that scope.
    // Moving the scope to the top of the function would change that.
    if (argc >= 2 && !std::strcmp(argv[1], "load")) {
        const int status = RunSceneLoad(argc - 1, argv + 1);
        // A status of 2 from the load is answered with the usage text, which returns 2 again.
        // Other values pass through unchanged.
        return status == 2 ? Usage() : status;
    }
    HostAllocScope host;
    if (argc < 2) return Usage();
    const std::string sub = argv[1];
    if (sub == "render") return RunRender(argc - 1, argv + 1);
    if (sub == "list") return RunList(argc - 1, argv + 1);
    if (sub == "shadow-matrix") return RunShadowMatrix(argc - 1, argv + 1);
    return Usage();
}

}  // namespace

FCTOOL_COMMAND(scene, "scene",
               "render|list|load|shadow-matrix ...   draw the demo set as the workout frame does, list its entities, "
               "load a scene as the workout does, print a planar shadow matrix",
               RunScene);

}  // namespace cmd_scene
