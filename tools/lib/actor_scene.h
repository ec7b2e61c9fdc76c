// A small scene that shows the game's actors the way the workout sets them up: the animation
// library's main and auxiliary memory blocks (16 and 25), CKNMMgr::Init(16, 25), CActorMgr::Init,
// the animation manager's motion-event handler installed, and a scene graph whose root takes the
// actors CActorMgr::iLoadActor loads. The camera stands at (0, -400, 100) looking at (0, 0, 100),
// z up, 60 degrees high over a 640 x 480 frame; one white light shines from the camera's side;
// the background is RGB (51, 77, 102). Shared by `fctool anim play`, its tests and the actor
// benchmark.
#pragma once
#include <string>
#include <vector>

#include "render/camera/camera.h"
#include "render/display/geom_frame.h"
#include "render/scene/graphcamera.h"
#include "render/scene/scenegraphmgr.h"

class Light;

constexpr int ACTOR_SCENE_MAIN_BLOCK = 16;
constexpr int ACTOR_SCENE_AUX_BLOCK = 25;
constexpr int ACTOR_SCENE_WIDTH = 640;
constexpr int ACTOR_SCENE_HEIGHT = 480;
constexpr float ACTOR_SCENE_STEP = 1.0f / 60.0f;

// Makes dir the disc the game reads (loose files) with the archives given (paths on the disc),
// laying out the tools' memory first (called before anything else lays it out, it gives block 2,
// where loose actor files are read, room for 4 MB). False with a message.
bool ActorSceneMountDisc(const std::string& dir, const std::vector<std::string>& archives, std::string& error);

// Makes the animation library's main block (12 MB in super block 0) and auxiliary block
// ACTOR_SCENE_AUX_BLOCK (1 MB in super block 1) the first time, empties them afterwards; refused
// with a message when another made one of them smaller.
bool ActorSceneMakeBlocks(int mainBlock, std::string& error);

class ActorScene {
public:
    ActorScene() = default;
    ~ActorScene();
    ActorScene(const ActorScene&) = delete;
    ActorScene& operator=(const ActorScene&) = delete;

    // Makes (or empties) the two blocks and starts the hooks, the actor table, the event handler,
    // the graph, its camera and its light. Needs the tools' display memory. False with a message.
    bool Start(std::string& error);
    // CActorMgr::iLoadActor under the graph's root, in the main block; -1 when it cannot be
    // loaded (the model has said why).
    int Load(const char* szPath);
    // The foley events of the motions play at this actor's waist (the workout's coach).
    static void SetCoach(int iHandle);
    // CActorMgr::Update(dt) and the graph's transforms brought up to date.
    void Step(float dt = ACTOR_SCENE_STEP);
    // The frame: the background, the camera, the scene graph. Needs gDC (ToolDisplay).
    void Render();

    SceneGraphManager& Graph() { return m_graph; }
    // The camera the frame is drawn with.
    Camera& SceneCamera() { return m_camera; }

private:
    void SetUpCamera();

    bool m_started = false;
    SceneGraphManager m_graph{"CSceneMgr"};
    GEOM_Frame m_view;
    Camera m_camera;
    GraphCamera m_graphCamera;
    Light* m_light = nullptr;
};
