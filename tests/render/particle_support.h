// Shared set-up of the particle tests: the table written from a text by the tools' writer and
// read as the game reads it, an empty pool, the particle batcher, an identity view, 60 Hz
// effect frames and a seeded shared generator.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/random.h"
#include "render/effects/bbrenderer.h"
#include "render/effects/particles.h"
#include "render/effects/sfxvars.h"
#include "tools/lib/particle_writer.h"

namespace particletest {

inline void ClearTable() {
    for (_PARTICLETYPE& r : particletype) r = _PARTICLETYPE();
    ApplyParticleLoadRules();
}

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearTable();
        killallparticles();
        poPSysRenderer = new CBBRenderer;
        poPSysRenderer->Init(PARTICLE_POOL_SIZE, 16, false);
        oSFXViewMat.Identity();
        oSFXProjMat.Identity();
        fSFXDeltaT = 1.0f / 60.0f;
        fSFXProjFact = fSFXInvProjFact = 1.0f;
        FM_giXn_1 = 1234;
    }
    void TearDown() override {
        finishparticlesystem();
        ClearTable();
    }

    // Loads a table text (types not given stay inert).
    static void Table(const std::string& text) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(BuildParticleTable(text, bytes, error)) << error;
        const char* szReason;
        ASSERT_TRUE(bReadParticleTable(bytes.data(), static_cast<long>(bytes.size()), szReason));
    }
    // One particle of the type at a position.
    static _PARTICLE* Create(int iType, float x = 0.0f, float y = 0.0f, float z = -10.0f) {
        _PARTICLE* p = getparticles(1, iType);
        if (p) initparticle(p, x, y, z, 0.0f, 0.0f, 0.0f, 1.0f);
        return p;
    }
    static int Count(const _PARTICLE* p) {
        int n = 0;
        for (; p; p = p->poNext) ++n;
        return n;
    }
    static int LiveCount(int iType) { return Count(particletype[iType].poLive); }
    static int FreeCount() { return Count(freeparticles); }
    // One update: billboards queued this frame.
    static int Step() {
        procparticles();
        return poPSysRenderer->iGetBillboardCount();
    }
};

}  // namespace particletest
