// Board "particles": a seeded particle scene after 1.5 s of 60 Hz steps, through the particle
// manager from a disc of its own (a table and the painted particle textures): smoke rising
// (fade, turning), sparks as streaks under gravity, debris bouncing at its start height, stars
// orbiting (pulse), and smileys from a framed sheet changing frames. World y up.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/lib/board.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/particle_scene.h"
#include "tools/lib/particle_writer.h"
#include "tools/lib/texture_tool.h"

namespace fs = std::filesystem;

namespace board_particles {

namespace {

// The type numbers are what the emitters in DrawParticles name first, so renumbering a type here
// means changing its emitter too.
const char kTable[] = R"(
type 1   # smoke
texture = 0
life = 250
rate = 8
flags = 0xC
red1 = 200
green1 = 200
blue1 = 210
alpha1 = 220
red2 = 120
green2 = 120
blue2 = 130
posx_range = 4
vely = 200
velx_random = 60
size = 6
sizespeed = 90
spin_range = 3
blend = 11
distance = 2000

type 2   # sparks: streaks under gravity
texture = 30
life = 60
rate = 40
flags = 0x6
red1 = 255
green1 = 230
blue1 = 120
alpha1 = 255
red2 = 255
green2 = 60
blue2 = 10
vely = 700
velx_random = 900
vely_random = 500
velz_random = 300
accy = -1500
size = 3
angle = 70
blend = 12
distance = 2000

type 3   # debris bouncing at its start height
texture = 4
life = 300
rate = 6
flags = 0x84
red1 = 255
green1 = 255
blue1 = 255
alpha1 = 255
red2 = 255
green2 = 255
blue2 = 255
alpha2 = 120
vely = 500
velx_random = 350
accy = -2000
size = 4
size_range = 2
spin_range = 8
spinacc = 0.6
blend = 11
distance = 2000

type 4   # stars orbiting, pulsing
texture = 29
life = 200
rate = 10
flags = 0x41
red1 = 255
green1 = 255
blue1 = 120
alpha1 = 255
red2 = 120
green2 = 200
blue2 = 255
alpha2 = 255
velx = 250
velz = 100
vely_random = 4
spin_range = 40
spinacc = 4
size = 3
blend = 12
distance = 2000

type 5   # smileys from a sheet of 4 x 2 frames
texture = 36
life = 200
rate = 3
flags = 0x404
frames = 0x24
framerate = 6
red1 = 255
green1 = 255
blue1 = 255
alpha1 = 255
red2 = 255
green2 = 255
blue2 = 255
alpha2 = 60
velx_random = 300
vely_random = 200
size = 9
angle_range = 20
blend = 11
distance = 2000
)";

// Builds the table and the textures in memory and writes the pak last, so a failed build returns
// false before any pak is written.
bool WriteDisc(const std::string& dir, std::string& error) {
    std::vector<PakEntry> files;
    std::vector<uint8_t> table;
    if (!BuildParticleTable(kTable, table, error)) return false;
    files.push_back({"data/others/fx/part/newparts.dat", table});
    std::vector<std::pair<std::string, std::vector<uint8_t>>> textures;
    if (!BuildParticleTextureFiles(textures, error)) return false;
    // Each texture brings its own path inside the pak as the first of the pair; only the table's
    // path is spelled out here.
    for (auto& t : textures) files.push_back({t.first, t.second});
    return WritePakFile(dir + "/data/particles.pak", files, PakOptions(), error);
}

bool DrawParticles(E3D_CDisplayContext*, std::string& error) {
    // The process id keeps runs at the same time apart. The shaders board forms the same name, so
    // within one process the directory must be cleared before use and removed afterwards.
    const std::string dir = (fs::temp_directory_path() / ("fctool-board-" + std::to_string(getpid()))).string();
    std::error_code ec;
    // With an error code this overload reports failure instead of throwing, and a directory that
    // does not exist yet is no error.
    fs::remove_all(dir, ec);
    ParticleScene scene;
    // Each entry is a type number from kTable and a position: smoke starts at x = -80, stars at x
    // = 80, and the smileys above the middle at y = 95.
    scene.emitters = {{1, -80.0f, 0.0f, 0.0f}, {2, -30.0f, 10.0f, 0.0f}, {3, 25.0f, 0.0f, 0.0f},
                      {4, 80.0f, 50.0f, 0.0f}, {5, 0.0f, 95.0f, 0.0f}};
    const float eye[3] = {0.0f, 60.0f, 220.0f}, target[3] = {0.0f, 50.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 3; ++i) scene.eye[i] = eye[i], scene.target[i] = target[i], scene.up[i] = up[i];
    // 90 steps at 60 Hz make 90 / 60 = 1.5 s.
    scene.steps = 90;
    scene.seed = 12345;
    // The order matters: the pak must exist before it is mounted, and be mounted before the scene
    // runs. The first failure skips the rest.
    const bool ok = WriteDisc(dir, error) && ToolMountTextureDisc(dir, error) && RunParticleScene(scene, error);
    // The result is held in ok so that this removal also happens after a failure.
    fs::remove_all(dir, ec);
    return ok;
}

}  // namespace

// The time in this text is fixed wording and has to follow scene.steps.
FC_BOARD(particles, "particles", "smoke, streaks, bounces, an orbit and a framed sheet of particles after 1.5 s",
         DrawParticles);

}  // namespace board_particles
