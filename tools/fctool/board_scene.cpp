// Board "scene": the demo set with its planar shadow, drawn as the workout frame draws it (the
// shadow pass onto the floor, the camera, the scene graph's groups in order) from a disc of the
// demo shaders and scene materials written for the board.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tools/lib/board.h"
#include "tools/lib/demo_set.h"
#include "tools/lib/texture_tool.h"

namespace fs = std::filesystem;

namespace board_scene {

namespace {

bool DrawScene(E3D_CDisplayContext*, std::string& error) {
    const std::string dir = (fs::temp_directory_path() / ("fctool-scene-" + std::to_string(getpid()))).string();
    std::error_code ec;
    fs::remove_all(dir, ec);
    bool ok = WriteDemoSetDisc(dir, error) && ToolMountTextureDisc(dir, error);
    if (ok) {
        DemoScene scene;
        ok = scene.Build(DemoSetOptions(), error);
        if (ok) scene.Frame();
    }
    fs::remove_all(dir, ec);
    return ok;
}

}  // namespace

FC_BOARD(scene, "scene", "the demo set with its planar shadow, as the workout frame draws it", DrawScene);

}  // namespace board_scene
