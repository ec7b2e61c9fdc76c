// A particle scene run headless: the particle manager started on the mounted disc, a camera, a
// few emitters, fixed 60 Hz steps of the effect frame and the manager, then the particles drawn
// into the current display context (its frame buffer already cleared). Shared by `fctool
// particles render` and the particles board.
#pragma once
#include <string>
#include <vector>

struct ParticleSceneEmitter {
    int type;
    float x, y, z;
    float dx = 0.0f, dy = 0.0f, dz = 0.0f;  // direction
};

struct ParticleScene {
    std::vector<ParticleSceneEmitter> emitters;
    float eye[3] = {0.0f, -300.0f, 0.0f};
    float target[3] = {0.0f, 0.0f, 0.0f};
    float up[3] = {0.0f, 0.0f, 1.0f};
    float fov = 45.0f;  // vertical, degrees
    int steps = 60;     // of 1/60 s
    unsigned seed = 1;  // the shared random generator's state before the first step
};

// Needs gDC and a mounted disc. False with a message when an emitter cannot be started.
bool RunParticleScene(const ParticleScene& scene, std::string& error);
