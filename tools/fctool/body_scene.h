// The body model as `fctool bodymodel` and `fctool bodypick` set it up: the disc mounted with its
// shaders' and menus' archives (those it has), the actor scene started, the animation manager with
// morphs, and the menu phase's body model set up for the gender asked. `fctool menuscreen` and
// `fctool bodyscan --sequence` run it in the menu scene instead: the menus' set
// "data/scenes/sceneMenu/sceneMenu" loaded by the scene manager as the menu phase loads it, the
// actors in its graph, seen from the menu camera's place B ("camera_16_9_B.cam", where the menus
// stay once started) over the menu phase's grey.
#pragma once
#include <string>

#include "tools/lib/actor_scene.h"
#include "tools/lib/tool_display.h"
#include "vision/morphscan.h"
#include "workout/campath.h"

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
    // False with a message; a menu scene the disc lacks is reported and the rest runs in its
    // place.
    bool Start(const std::string& disc, bool male, std::string& error, bool menuScene = false);
    // The actors and the scene moved on by dt seconds.
    void Step(float dt = ACTOR_SCENE_STEP);
    // The camera the frame is drawn with.
    Camera& SceneCamera();
    // Shows the current model and draws the scene into a 640 x 480 picture half a second later.
    bool WritePng(const std::string& path, std::string& error);
    // The scene as it stands drawn into DIR/NNNN.png (the frame number), then pfnOverlay's
    // drawing over it when given.
    bool WriteFrame(const std::string& dir, long frame, std::string& error, void (*pfnOverlay)() = nullptr);

    ToolDisplay display;
    ActorScene scene;
    CMorphScan model;

private:
    // The frame in 640 x 480: the menu scene as the menu phase draws it, or the actor scene.
    void RenderFrame();
    // The frame, then pfnOverlay's drawing, into the PNG file.
    bool WritePicture(const std::string& path, std::string& error, void (*pfnOverlay)() = nullptr);

    bool m_started = false;
    bool m_menuScene = false;
    CCamSequence m_place;  // the camera's still sequence in the menu scene
};
