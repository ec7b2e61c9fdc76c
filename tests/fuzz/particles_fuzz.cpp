// The particle table ("newparts.dat"): the records read and the load rules applied, then
// particles of the first types made and moved by their update procedures for a few frames.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "render/effects/bbrenderer.h"
#include "render/effects/particles.h"
#include "render/effects/sfxvars.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/particle_writer.h"

FUZZ_DISC_SEEDS("data/others/fx/part/newparts.dat");

FUZZ_SEEDS(seeds) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (BuildParticleTable("type 0\ntexture = 3\nlife = 150\nrate = 40\nred1 = 255\nalpha1 = 200\nflags = 0x85\n"
                           "vely = 5\nvely_random = 2\naccy = -9.8\nsize = 0.5\nsizespeed = 0.2\n"
                           "childcount = 2\nchildtype = 1\nframes = 0x24\nframerate = 12\n"
                           "type 1\nlife = 40\nrate = 10\nflags = 0x242\nspin = 1.5\nspinacc = 0.5\n",
                           bytes, error))
        seeds.Add("table.dat", bytes);
}

FUZZ_TARGET(data, size) {
    static CBBRenderer* s_renderer = nullptr;
    if (!s_renderer) {
        s_renderer = new CBBRenderer;
        s_renderer->Init(PARTICLE_POOL_SIZE, 16, false);
    }
    poPSysRenderer = s_renderer;
    oSFXViewMat.Identity();
    oSFXProjMat.Identity();
    fSFXDeltaT = 1.0f / 60.0f;
    fSFXProjFact = fSFXInvProjFact = 1.0f;
    const char* reason = nullptr;
    bReadParticleTable(data, static_cast<long>(size), reason);
    // Every input as a whole table: the bytes, then zeros.
    std::vector<unsigned char> table(PARTICLE_FILE_SIZE, 0);
    std::memcpy(table.data(), data, std::min(size, table.size()));
    if (!bReadParticleTable(table.data(), static_cast<long>(table.size()), reason)) return;
    killallparticles();
    MTH_CPoint3 p(0.0f, 0.0f, -10.0f), q(1.0f, 0.5f, -12.0f), d(0.0f, 1.0f, 0.0f), e(0.5f, 0.0f, 0.5f);
    for (int type = 0; type < 8; ++type) createnparticletype(type, 0.25f, p, q, d, e, 0.8f);
    for (int frame = 0; frame < 6; ++frame) procparticles();
    killallparticles();
    for (_PARTICLETYPE& record : particletype) record = _PARTICLETYPE();
    ApplyParticleLoadRules();
}
