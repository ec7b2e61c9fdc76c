// The reference workout scene: what a workout frame costs, drawn the same way every run. The
// demo set (floor, set pieces with the light-map and translucent materials, the figure of about
// 15,000 triangles whose positions and normals are rewritten every frame as skinning will), its
// pair light, the planar shadow bake and overlay, about 500 live particles of the demo disc's
// table, a 640 x 480 render target laid over the frame with RenderQUAD, and three lines of raster
// text. Shared by `fctool scene render --reference`, the tests and the benchmarks.
#pragma once
#include <string>
#include <vector>

#include "render/material/mattexunit.h"
#include "render/text/rasterfont.h"
#include "tools/lib/demo_set.h"

class GEOM_Simple;

// Frames drawn before the first one a caller looks at: the particles have filled their lives.
constexpr int REFERENCE_SCENE_WARM_UP = 180;

class ReferenceScene {
public:
    ReferenceScene() = default;
    ~ReferenceScene();
    ReferenceScene(const ReferenceScene&) = delete;
    ReferenceScene& operator=(const ReferenceScene&) = delete;

    // Needs gDC over a 640 x 480 frame and the demo disc mounted. Builds the demo set, starts the
    // particles and bakes the render target. False with a message.
    bool Build(std::string& error);
    // One frame 1/60 s after the previous one: the frame buffer copied out and cleared, the figure
    // moved, the shadow baked, the scene and the particles drawn, the target and the text laid
    // over. The picture is in the frame buffer.
    void Frame();
    // Build, then REFERENCE_SCENE_WARM_UP frames.
    bool BuildWarm(std::string& error);

    int LiveParticles() const;
    int FigureTriangles() const { return m_figureTriangles; }
    int FrameNumber() const { return m_frame; }

private:
    struct Part {
        GEOM_Simple* geometry;
        std::vector<float> points, normals;  // at rest
    };
    void MoveFigure(float t);
    void DrawOverlay();

    DemoScene m_scene;
    std::vector<Part> m_figure;
    int m_figureTriangles = 0;
    GEOM_MatTexUnitManual m_panel;
    CRasterFont m_font;
    bool m_particles = false;
    int m_frame = 0;
};
