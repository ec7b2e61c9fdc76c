// The reference workout scene: what a workout frame costs, drawn the same way every run. The
// demo set (floor, set pieces with the light-map and translucent materials) with the demo disc's
// coach in place of its stand-in figure: her purple outfit loaded from its archive, skinned and
// animated by the animation library a fixed step of 1/60 s a frame (squat repetitions played for
// ever), lit by the set's pair light and casting the planar shadow. With the shadow bake and
// overlay, about 500 live particles of the demo disc's table, a 640 x 480 render target laid over
// the frame with RenderQUAD, and three lines of raster text. Shared by `fctool scene render
// --reference`, the tests and the benchmarks.
#pragma once
#include <string>

#include "render/material/mattexunit.h"
#include "render/text/rasterfont.h"
#include "tools/lib/demo_set.h"

// Frames drawn before the first one a caller looks at: the particles have filled their lives.
constexpr int REFERENCE_SCENE_WARM_UP = 180;

// The coach's archives (paths on the disc), her actor file and the motion she plays.
constexpr const char* REFERENCE_SCENE_COACH_ARCHIVE = "data/actors/models/Nerya_Purple/Nerya.pak";
constexpr const char* REFERENCE_SCENE_MOTION_ARCHIVE = "en/data/actors/anims/exercises/Squats.pak";
constexpr const char* REFERENCE_SCENE_COACH = "data/actors/models/Nerya_Purple/Nerya.xac";
constexpr const char* REFERENCE_SCENE_MOTION = "data/actors/anims/exercises/squats_rep.xsm";

class ReferenceScene {
public:
    ReferenceScene() = default;
    ~ReferenceScene();
    ReferenceScene(const ReferenceScene&) = delete;
    ReferenceScene& operator=(const ReferenceScene&) = delete;

    // Needs gDC over a 640 x 480 frame and the demo disc mounted (the coach's two archives are
    // added when they are not). Builds the demo set, loads and starts the coach, starts the
    // particles and bakes the render target. False with a message.
    bool Build(std::string& error);
    // One frame 1/60 s after the previous one: the frame buffer copied out and cleared, the coach
    // animated and skinned, the shadow baked, the scene and the particles drawn, the target and
    // the text laid over. The picture is in the frame buffer.
    void Frame();
    // Build, then REFERENCE_SCENE_WARM_UP frames.
    bool BuildWarm(std::string& error);

    int LiveParticles() const;
    int CoachTriangles() const { return m_coachTriangles; }
    int FrameNumber() const { return m_frame; }

private:
    bool LoadCoach(std::string& error);
    void DrawOverlay();

    DemoScene m_scene;
    bool m_animation = false;
    int m_coach = -1;
    int m_coachTriangles = 0;
    GEOM_MatTexUnitManual m_panel;
    CRasterFont m_font;
    bool m_particles = false;
    int m_frame = 0;
};
