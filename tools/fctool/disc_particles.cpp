// Demo disc content: the particle table and the 37 particle textures, in the workout's game-data
// archive. The table gives visible effects to the types the game starts: the virtual screen's
// decorations (26 leaves, 27 rings, 28 butterflies, 29/30 doves, 31 stars, 32 circles,
// 37 snowflakes, 38 flowers, 39/40 dolphins), its level-up burst (33) and the praise burst (43,
// whose smileys leave a sparkle, type 44). World units, z up.
#include <string>
#include <vector>

#include "tools/lib/demo_disc.h"
#include "tools/lib/particle_writer.h"

namespace disc_particles {

namespace {

// Holds a particle table as readable text and, when the disc is built, turns it into a binary file
// and adds it to the game-data archive with the textures its entries refer to by number. The text
// is the place to edit an effect: each "type" block sets one effect's picture, colours, motion and
// size. Control runs straight through one writer, table first and textures second, and either
// builder can stop it with an error. The two halves share nothing but the texture numbers, so a
// change to one has to be matched in the other.
const char kArchive[] = "data/gamedata/gamedata.pak";
const char kTablePath[] = "data/others/fx/part/newparts.dat";

// Flags: 0x1 pulse, 0x2 streak, 0x4 fade, 0x8 random life, 0x10 random colour, 0x40 orbit,
// 0x400 random frame. Blend 11 alpha, 12 alpha-additive.
const char kTable[] = R"(# Particle table of the demo disc.
type 26   # leaves drifting down
texture = 23
life = 300
rate = 6
flags = 0xC
red1 = 255
green1 = 255
blue1 = 255
alpha1 = 255
red2 = 255
green2 = 255
blue2 = 255
posx_range = 20
velx_random = 200
velz = -200
size = 9
size_range = 4
spin_range = 20
blend = 11
distance = 5000

type 27   # a ring of light flashing on
texture = 26
life = 100
rate = 4
flags = 0x1
red1 = 255
green1 = 255
blue1 = 200
red2 = 255
green2 = 220
blue2 = 120
alpha2 = 255
size = 6
sizespeed = 100
blend = 12
distance = 5000

type 28   # butterflies circling
texture = 27
life = 400
rate = 3
flags = 0x54
red1 = 255
green1 = 120
blue1 = 200
alpha1 = 255
red2 = 120
green2 = 200
blue2 = 255
velx = 300
velx_random = 100
vely_random = 10
accy = 8
velz = 150
size = 10
spin_range = 10
spinacc = 3
blend = 11
distance = 5000

type 29   # doves flying left
texture = 28
life = 300
rate = 1.5
flags = 0x4
red1 = 255
green1 = 255
blue1 = 255
alpha1 = 255
red2 = 255
green2 = 255
blue2 = 255
velx = -600
velz_random = 100
posz_range = 15
size = 14
blend = 11
distance = 5000

type 30   # doves flying right
texture = 28
life = 300
rate = 1.5
flags = 0x4
red1 = 255
green1 = 255
blue1 = 255
alpha1 = 255
red2 = 255
green2 = 255
blue2 = 255
velx = 600
velz_random = 100
posz_range = 15
size = 14
blend = 11
distance = 5000

type 31   # twinkling stars
texture = 29
life = 150
rate = 4
flags = 0xD
red1 = 255
green1 = 230
blue1 = 90
alpha1 = 90
red2 = 255
green2 = 255
blue2 = 255
alpha2 = 255
velx_random = 300
vely_random = 300
velz_random = 300
size = 6
size_range = 3
spin_range = 30
blend = 12
distance = 5000

type 32   # glowing circles rising
texture = 30
life = 200
rate = 5
flags = 0x14
red1 = 120
green1 = 200
blue1 = 255
alpha1 = 255
red2 = 255
green2 = 140
blue2 = 255
posx_range = 25
velz = 300
velx_random = 80
size = 4
size_range = 4
sizespeed = 30
blend = 12
distance = 5000

type 33   # level-up burst
texture = 10
life = 80
rate = 120
flags = 0xC
red1 = 255
green1 = 220
blue1 = 80
alpha1 = 255
red2 = 255
green2 = 120
blue2 = 20
velx_random = 2500
vely_random = 2500
velz_random = 2500
size = 6
size_range = 3
sizespeed = -40
spin_range = 90
blend = 12
distance = 5000

type 37   # snowflakes
texture = 31
life = 400
rate = 6
flags = 0xC
red1 = 230
green1 = 240
blue1 = 255
alpha1 = 255
red2 = 230
green2 = 240
blue2 = 255
posx_range = 30
velz = -150
velx_random = 100
size = 5
size_range = 3
spin_range = 40
blend = 11
distance = 5000

type 38   # flowers
texture = 32
life = 300
rate = 4
flags = 0x14
red1 = 255
green1 = 120
blue1 = 180
alpha1 = 255
red2 = 190
green2 = 120
blue2 = 255
velz = 120
velx_random = 150
size = 9
size_range = 3
spin_range = 20
blend = 11
distance = 5000

type 39   # dolphins leaping left
texture = 33
life = 200
rate = 1.2
flags = 0x4
red1 = 150
green1 = 210
blue1 = 255
alpha1 = 255
red2 = 150
green2 = 210
blue2 = 255
velx = -400
velz = 600
accz = -600
size = 18
blend = 11
distance = 5000

type 40   # dolphins leaping right
texture = 33
life = 200
rate = 1.2
flags = 0x4
red1 = 150
green1 = 210
blue1 = 255
alpha1 = 255
red2 = 150
green2 = 210
blue2 = 255
velx = 400
velz = 600
accz = -600
size = 18
blend = 11
distance = 5000

type 43   # praise: smileys bursting out, each leaving a sparkle
texture = 36
life = 110
rate = 80
childcount = 1
childtype = 44
flags = 0x40C
frames = 0x24
framerate = 0
red1 = 255
green1 = 255
blue1 = 255
alpha1 = 255
red2 = 255
green2 = 255
blue2 = 255
velx_random = 2000
vely_random = 2000
velz = 500
velz_random = 2000
accz = -1500
size = 12
size_range = 4
spin_range = 4
blend = 11
distance = 5000
angle_range = 25

type 44   # the praise's sparkle
texture = 34
life = 40
rate = 1
flags = 0x4
red1 = 255
green1 = 255
blue1 = 200
alpha1 = 255
red2 = 255
green2 = 200
blue2 = 60
velx = 0.2
size = 10
sizespeed = -150
blend = 12
distance = 5000
)";

// Both results are built in memory before being handed to the disc, and false is returned as soon
// as one builder fails, with the error string passed through to it. The table is added before the
// textures are built, so a false result does not mean the disc is unchanged.
bool WriteParticles(DemoDisc& disc, std::string& error) {
    std::vector<uint8_t> table;
    // Flags are sums of the bits listed above the table: type 43's 0x40C is 0x400 + 0x8 + 0x4, so
    // random frame, random life and fade. Its childtype names type 44, so renumbering the sparkle
    // means changing both blocks.
    if (!BuildParticleTable(kTable, table, error)) return false;
    disc.Add(kArchive, kTablePath, std::move(table));
    std::vector<std::pair<std::string, std::vector<uint8_t>>> textures;
    // Texture numbers are separate from type numbers: type 26 uses texture 23, and both dove
    // types, 29 and 30, share texture 28, differing only in the sign of velx. Reordering the
    // pictures would therefore change which effect shows which picture, without any error from
    // this function.
    if (!BuildParticleTextureFiles(textures, error)) return false;
    // Each pair holds a path in the archive and the file's bytes. The loop variable is a non-const
    // reference so that the bytes can be moved out instead of copied; the list must not be used
    // for its contents afterwards.
    for (auto& t : textures) disc.Add(kArchive, t.first, std::move(t.second));
    return true;
}

}  // namespace

// The writer sits in an unnamed namespace, so this line is what makes it reachable from outside.
DEMO_DISC_WRITER(particles, "particle table and textures", 40, WriteParticles);

}  // namespace disc_particles
