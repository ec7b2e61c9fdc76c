/*
 * Runs a small particle scene from start to finished picture: it sets up the camera, starts the
 * manager, adds the emitters, steps time and draws once at the end. Finish runs on the failure
 * path too, so Init is always paired.
 */
#include "tools/lib/particle_scene.h"

#include "foundation/random.h"
#include "render/camera/camera.h"
#include "render/display/displaycontext.h"
#include "render/effects/psysmgr.h"
#include "render/effects/sfxvars.h"

bool RunParticleScene(const ParticleScene& scene, std::string& error) {
    GEOM_Frame oView;
    Camera oCamera;
    oCamera.SetViewFrame(&oView);
    oCamera.Perspective(scene.fov, 4.0f / 3.0f, 1.0f, 5000.0f);
    oCamera.LookAt(MTH_CPoint3(scene.eye[0], scene.eye[1], scene.eye[2]),
                   MTH_CPoint3(scene.target[0], scene.target[1], scene.target[2]),
                   MTH_CPoint3(scene.up[0], scene.up[1], scene.up[2]), scene.fov);

    CPSysMgr::Init();
    bool ok = true;
    for (const ParticleSceneEmitter& e : scene.emitters) {
        MTH_CPoint3 oPos(e.x, e.y, e.z), oDir(e.dx, e.dy, e.dz);
        if (CPSysMgr::iAddPSys(e.type, oPos, oDir) < 0) {
            error = "no emitter of type " + std::to_string(e.type) + " (types are 0 to 349)";
            ok = false;
        }
    }
    // Set after the emitters are added, so random numbers drawn during start-up cannot shift the
    // sequence the steps see.
    FM_giXn_1 = scene.seed;
    // A failed emitter skips both the steps and the drawing.
    for (int i = 0; ok && i < scene.steps; ++i) {
        oCamera.PrepareDC(gDC);
        SFXCaptureFrame(1.0f / 60.0f);
        CPSysMgr::Process();
    }
    if (ok) {
        gDC->ResetContext();
        oCamera.PrepareDC(gDC);
        CPSysMgr::Render();
    }
    CPSysMgr::Finish();
    return ok;
}
