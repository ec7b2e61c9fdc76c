// The body model as `fctool bodymodel` and `fctool bodypick` set it up: the disc mounted with its
// shaders' and menus' archives (those it has), the actor scene started, the animation manager with
// morphs, and the menu phase's body model set up for the gender asked.
#pragma once
#include <string>

#include "tools/lib/actor_scene.h"
#include "tools/lib/tool_display.h"
#include "vision/morphscan.h"

// The options of the runs in the menu scene (`fctool menuscreen`, `fctool bodyscan --sequence`):
// --disc DIR, --camera SOURCE, --seconds S (up to 600), --png-every N DIR.
struct MenuSceneArgs {
    std::string disc = ".", camera, pngDir;
    float seconds = 0.0f;
    long pngEvery = 0;
};
// Takes the option at argv[i] (and its values, i moved past them) when it is one of those:
// 1 taken, 0 not one of them, -1 a bad or missing value.
int iTakeMenuSceneOption(int argc, char** argv, int& i, MenuSceneArgs& a);

class BodyScene {
public:
    ~BodyScene();
    // False with a message.
    bool Start(const std::string& disc, bool male, std::string& error);
    // Shows the current model and draws the scene into a 640 x 480 picture half a second later.
    bool WritePng(const std::string& path, std::string& error);
    // The scene as it stands drawn into DIR/NNNN.png (the frame number), then pfnOverlay's
    // drawing over it when given.
    bool WriteFrame(const std::string& dir, long frame, std::string& error, void (*pfnOverlay)() = nullptr);

    ToolDisplay display;
    ActorScene scene;
    CMorphScan model;

private:
    bool m_started = false;
};
