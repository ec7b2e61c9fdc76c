// The demo set: the workout scene's stand-in pieces hung on a scene graph, and the frame the
// workout draws of it. The floor and back wall, a step and a crate, an exercise ball, a glass
// panel and a figure of capsules the coach's size (two levels of detail), each a geometry entity
// on a scene node with a material of the demo disc's scene folder; one pair light at the scene's
// default position; an engine camera in front of the figure; the 320 x 480 shadow texture with
// "shadowcaster".
//
// Shared by `fctool scene`, the "scene" board and the tests; the scenes built later hang the
// workout scene and the coach on the same graph the same way.
#pragma once
#include <string>
#include <vector>

#include "render/camera/camera.h"
#include "render/display/geom_frame.h"
#include "render/scene/graphcamera.h"
#include "render/scene/scenegraphmgr.h"

class GeomEntity;
class Light;
class SceneNode;

// The scene light's default position.
constexpr float DEMO_LIGHT_POSITION[3] = {5150.0f, -5210.0f, 5250.0f};

struct DemoSetOptions {
    bool compiled = true;  // compile every part into display lists
    bool shadow = true;    // make the shadow texture
    bool liveFigure = false;  // the figure stays uncompiled, drawn from arrays its owner rewrites
};

struct DemoSet {
    DemoSet() = default;
    DemoSet(const DemoSet&) = delete;
    DemoSet& operator=(const DemoSet&) = delete;

    SceneGraphManager* graph = nullptr;
    std::vector<GeomEntity*> entities;  // in the order they were hung
    Light* light = nullptr;
    GEOM_Frame view;
    Camera camera;            // writes its view into `view`
    GraphCamera graphCamera;  // the graph's current camera
};

// Writes the shaders and the scene materials with their textures into dir as loose files (what
// the demo disc carries in its archives). False with a message.
bool WriteDemoSetDisc(const std::string& dir, std::string& error);

// Hangs the demo set under the graph's root. Needs gDC and a mounted disc holding the demo
// shaders and scene materials; everything is made in the current memory block. Every material is
// bound once (a texture takes its unit's settings at its next bind), the parts are compiled when
// asked, and the graph's world transforms are brought up to date. False with a message when a
// material or a piece cannot be had.
bool BuildDemoSet(SceneGraphManager& graph, DemoSet& set, const DemoSetOptions& options, std::string& error);

// The camera set up as the scene manager does it: its projection and view into gDC, the graph
// camera from the engine camera and from what gDC then holds.
void DemoSetupCamera(DemoSet& set);

// One frame as the workout draws it, dt seconds after the previous one: the shaders' time, the
// off-screen shadow pass onto the plane z = 0 (through the scene camera), the frame buffer
// cleared to the colour, the camera set up, and the scene graph rendered.
void RenderDemoFrame(DemoSet& set, float dt, unsigned char r, unsigned char g, unsigned char b);

// The memory block tools build the demo set in (the workout scene's block number).
constexpr int DEMO_SET_BLOCK = 16;

// A demo set on a graph of its own ("CSceneMgr"), as the tools and tests use it. Build makes
// everything in the memory block given (made and emptied first when it is DEMO_SET_BLOCK; -1:
// the current block). The destructor destroys the graph and releases the materials and shaders.
class DemoScene {
public:
    explicit DemoScene(int block = DEMO_SET_BLOCK) : m_block(block) {}
    ~DemoScene();
    DemoScene(const DemoScene&) = delete;
    DemoScene& operator=(const DemoScene&) = delete;

    bool Build(const DemoSetOptions& options, std::string& error);
    // RenderDemoFrame at 60 frames a second over the boards' background.
    void Frame();

    SceneGraphManager& Graph() { return m_graph; }
    DemoSet& Set() { return m_set; }

private:
    int m_block;
    SceneGraphManager m_graph{"CSceneMgr"};
    DemoSet m_set;
};
