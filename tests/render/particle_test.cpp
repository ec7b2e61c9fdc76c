// Particles: creating them from an amount, the pool and its lists, the load rules of the table,
// the update procedures (motion, colours, sizes, frames, bounce, orbit, children, death) and
// the table and textures read from a disc.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "tests/render/particle_support.h"
#include "tests/render/render_support.h"
#include "tools/lib/texture_writer.h"

namespace particle_test {

namespace {

using particletest::ParticleTest;

// Tests the particle pool, the type table and the per-frame update by loading small text tables,
// creating particles and reading back their fields or the billboards queued for drawing. A
// particle moves from the free list to its type's live list, is advanced by the procedure that its
// type's flags select, and goes back to the free list once its life has run out. The pool, table
// and generator are globals, so the fixtures clear them and tests set fSFXDeltaT to round values.
// The last tests read the table and textures from a disc.
constexpr float kPi = 3.14159265f;

MTH_CPoint3 P(float x, float y, float z) { return MTH_CPoint3(x, y, z); }

// ---- Creating particles ------------------------------------------------------------------------

TEST_F(ParticleTest, AnAmountMakesItsWholeParticlesAndReturnsTheRest) {
    Table("type 1\nlife = 100\nrate = 1\n"
          "type 2\nlife = 100\nrate = 4\n"
          "type 3\nlife = 0\nrate = 1\n");
    MTH_CPoint3 a = P(0, 0, -10), b = a, d = P(0, 0, 0), e = d;
    EXPECT_FLOAT_EQ(createnparticletype(1, 2.5f, a, b, d, e, 1.0f), 0.5f);
    EXPECT_EQ(LiveCount(1), 2);
    EXPECT_FLOAT_EQ(createnparticletype(2, 0.6f, a, b, d, e, 1.0f), 0.1f);  // 2 particles of 0.25 each
    EXPECT_EQ(LiveCount(2), 2);
    EXPECT_FLOAT_EQ(createnparticletype(1, 0.5f, a, b, d, e, 1.0f), 0.5f) << "less than one: kept";
    EXPECT_EQ(LiveCount(1), 2);
    EXPECT_FLOAT_EQ(createnparticletype(3, 2.5f, a, b, d, e, 1.0f), 0.0f) << "life 0 creates nothing";
    EXPECT_FLOAT_EQ(createnparticletype(1, 3000.0f, a, b, d, e, 1.0f), 0.0f) << "more than the pool";
    // A negative amount, a NaN and an unknown type return 0 and not the amount, so a caller that
    // carries the rest forward does not keep the bad value.
    EXPECT_FLOAT_EQ(createnparticletype(1, -2.0f, a, b, d, e, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(createnparticletype(1, std::nanf(""), a, b, d, e, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(createnparticletype(400, 2.0f, a, b, d, e, 1.0f), 0.0f);
    EXPECT_EQ(LiveCount(1), 2);
    // Two particles of type 1 and two of type 2 are out; the refused calls took nothing from the
    // pool.
    EXPECT_EQ(FreeCount(), PARTICLE_POOL_SIZE - 4);
}

// A request is met whole or not at all. With 3 particles free, asking for 5 or for 4 must leave
// the list head and its length as they were.
TEST_F(ParticleTest, TooFewFreeParticlesCreateNoneAndLeaveTheFreeListAlone) {
    Table("type 1\nlife = 100\nrate = 1\n");
    ASSERT_NE(getparticles(PARTICLE_POOL_SIZE - 3, 1), nullptr);
    _PARTICLE* poHead = freeparticles;
    MTH_CPoint3 a = P(0, 0, -10), b = a, d = P(0, 0, 0), e = d;
    EXPECT_FLOAT_EQ(createnparticletype(1, 5.0f, a, b, d, e, 1.0f), 0.0f) << "the amount is consumed anyway";
    EXPECT_EQ(freeparticles, poHead);
    EXPECT_EQ(FreeCount(), 3);
    EXPECT_EQ(getparticles(4, 1), nullptr);
    EXPECT_EQ(getparticles(0, 1), nullptr);
    EXPECT_EQ(FreeCount(), 3);
    // An iType of -1 marks a particle as free.
    for (const _PARTICLE* p = freeparticles; p; p = p->poNext) EXPECT_EQ(p->iType, -1);
}

TEST_F(ParticleTest, GetParticlesMovesARunOfTheFreeListToTheHeadOfTheLiveList) {
    EXPECT_EQ(freeparticles, &particlepool[0]);
    _PARTICLE* poFirst = getparticles(3, 5);
    EXPECT_EQ(poFirst, &particlepool[0]);
    EXPECT_EQ(getparticles(2, 5), &particlepool[3]);
    // The second run, 3 and 4, goes in front of the first, and inside a run the pool order is
    // kept. Only a fresh pool hands out elements from 0, which the fixture's reset provides.
    const int want[] = {3, 4, 0, 1, 2};
    const _PARTICLE* p = particletype[5].poLive;
    EXPECT_EQ(p->poPrev, nullptr);
    for (int i : want) {
        ASSERT_EQ(p, &particlepool[i]);
        EXPECT_EQ(p->iType, 5);
        // Both link directions must agree, since a particle is unlinked from the middle of a list
        // when it dies.
        if (p->poNext) { EXPECT_EQ(p->poNext->poPrev, p); }
        p = p->poNext;
    }
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(freeparticles, &particlepool[5]);
    EXPECT_EQ(freeparticles->poPrev, nullptr);
    killallparticles();
    EXPECT_EQ(particletype[5].poLive, nullptr);
    EXPECT_EQ(FreeCount(), PARTICLE_POOL_SIZE);
    // The reset links the pool in index order again, whatever order the particles were taken in.
    for (int i = 0; i < PARTICLE_POOL_SIZE; ++i) EXPECT_EQ(particlepool[i].poNext, i + 1 < PARTICLE_POOL_SIZE ? &particlepool[i + 1] : nullptr);
}

// Repeats the generator's draws by hand and compares the result, so the order in which creation
// draws its numbers is fixed here: one draw more or less before the offset changes the expected x.
TEST_F(ParticleTest, ParticlesAreMadeBetweenTheTwoPointsFromTheSeededGenerator) {
    Table("type 1\nlife = 100\nrate = 1\nposx_range = 10\n");
    // The fourth draw of a particle is its x offset (after the three of the random direction).
    const unsigned int uiSeed = 77;
    FM_giXn_1 = uiSeed;
    const float r = FM_fRandomUnit();  // the point between Q and P
    for (int i = 0; i < 3; ++i) FM_fRandomUnit();
    // Maps a draw from 0 to 1 onto -1 to 1, so a range of 10 moves the particle by up to 10 units
    // either way.
    const float s = 2.0f * FM_fRandomUnit() - 1.0f;
    FM_giXn_1 = uiSeed;
    MTH_CPoint3 oP = P(10, 0, -10), oQ = P(0, 0, -10), d = P(0, 0, 0), e = d;
    createnparticletype(1, 1.0f, oP, oQ, d, e, 1.0f);
    const _PARTICLE* p = particletype[1].poLive;
    // Q is at x = 0 and P at x = 10, so 10 x r is the point between them, and 10 x s is the random
    // offset from posx_range.
    EXPECT_FLOAT_EQ(p->oPos.x, 10.0f * r + 10.0f * s);
    EXPECT_FLOAT_EQ(p->oStartPos.x, p->oPos.x);
    // The same seed gives the same particles.
    std::vector<float> first;
    for (int run = 0; run < 2; ++run) {
        killallparticles();
        // Reseeded for each run. The values are compared exactly, which holds because both runs
        // perform the same operations on the same draws.
        FM_giXn_1 = 4321;
        Table("type 1\nlife = 100\nrate = 1\nflags = 0x1C\nposx_range = 5\nvelx_random = 40\nsize_range = 3\n"
              "red1 = 10\nred2 = 250\nlife = 60\n");
        createnparticletype(1, 20.0f, oP, oQ, d, e, 1.0f);
        std::vector<float> values;
        for (const _PARTICLE* q = particletype[1].poLive; q; q = q->poNext)
            values.insert(values.end(), {q->oPos.x, q->oVel.x, q->fSize, q->fLife, q->afStartColour[0]});
        if (run == 0) first = values;
        else EXPECT_EQ(values, first);
    }
}

// Shows the units of a record. Velocities, accelerations and size rates are in tenths (velx 20
// becomes 2), life in hundredths of a second (200 becomes 2), the angle in degrees, and spin is
// divided by 2 pi, while size and spinacc are taken as they are.
TEST_F(ParticleTest, InitialisationFollowsTheRecord) {
    Table("type 1\nlife = 200\nrate = 1\nflags = 0x24\n"
          "red1 = 255\ngreen1 = 128\nblue1 = 0\nalpha1 = 255\nred2 = 0\ngreen2 = 0\nblue2 = 255\nalpha2 = 51\n"
          "posy = 3\nvelx = 20\naccz = -50\nsize = 2\nsizespeed = 30\nsizeacc = 40\nangle = 90\nspin = 6.2831853\n"
          "spinacc = 0.5\n");
    _PARTICLE* p = getparticles(1, 1);
    // The arguments are the position 1, 2, 3, the velocity 0.5, 0, 0 and the colour factor 0.5.
    // Position and velocity are added to the record's own: y is 2 + 3 = 5.
    initparticle(p, 1, 2, 3, 0.5f, 0, 0, 0.5f);
    EXPECT_FLOAT_EQ(p->oPos.y, 5.0f);
    EXPECT_FLOAT_EQ(p->oVel.x, 0.5f + 2.0f);
    EXPECT_FLOAT_EQ(p->oAcc.z, -5.0f);
    EXPECT_FLOAT_EQ(p->fSize, 2.0f);
    EXPECT_FLOAT_EQ(p->fSizeSpeed, 3.0f);
    EXPECT_FLOAT_EQ(p->fSizeAcc, 4.0f);
    EXPECT_NEAR(p->fAngle, kPi / 2.0f, 1e-5f);
    EXPECT_NEAR(p->fSpin, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(p->fSpinAcc, 0.5f);
    EXPECT_FLOAT_EQ(p->fLife, 2.0f);
    EXPECT_FLOAT_EQ(p->fInvLife, 0.5f);
    // Flag 0x20: the colour factor scales red, green and blue of both colours.
    EXPECT_FLOAT_EQ(p->afStartColour[0], 0.5f);
    EXPECT_FLOAT_EQ(p->afStartColour[1], 128.0f * 0.5f / 255.0f);
    // Alpha is left out of the colour factor: 255 stays 1.0 and 51 becomes 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(p->afStartColour[3], 1.0f);
    EXPECT_FLOAT_EQ(p->afEndColour[2], 0.5f);
    EXPECT_FLOAT_EQ(p->afEndColour[3], 0.2f);
    EXPECT_FLOAT_EQ(p->afColour[0], p->afStartColour[0]);
    // A record that gives no frames counts as a sheet of one.
    EXPECT_EQ(p->iFrameCount, 1);
}

// ---- The table's load rules ----------------------------------------------------------------------

TEST_F(ParticleTest, LoadRulesClampTexturesMaskFlagsAndClearBadChildren) {
    Table("type 1\nlife = 1\ntexture = 40\nflags = 0xFFFF\n"
          "type 2\nlife = 1\ntexture = -1\nchildcount = 1\nchildtype = 2\n"
          "type 3\nlife = 1\nchildcount = 2\nchildtype = 350\n"
          "type 4\nlife = 1\nchildcount = 1\nchildtype = -5\n"
          "type 5\nlife = 1\nchildcount = 1\nchildtype = 6\n");
    EXPECT_EQ(particletype[1].iTexture, 36);
    EXPECT_EQ(particletype[1].sFlags, 0x7FF);
    EXPECT_EQ(particletype[2].iTexture, -1) << "kept; means no texture";
    for (int t : {2, 3, 4}) {
        // Count and type are cleared together, so a refused child leaves no half-valid pair.
        EXPECT_EQ(particletype[t].iChildCount, 0) << t;
        EXPECT_EQ(particletype[t].iChildType, 0) << t;
    }
    EXPECT_EQ(particletype[5].iChildCount, 1);
    EXPECT_EQ(particletype[5].iChildType, 6);
}

// Only 70000 bytes are accepted. The bytes offered come from a valid table that would set type 7's
// life to 1, so a life still at 150 shows that nothing was copied before the size was checked.
TEST_F(ParticleTest, ATableOfAnyOtherSizeIsRefusedAndTheTableStays) {
    Table("type 7\nlife = 150\nrate = 2.5\n");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(BuildParticleTable("type 7\nlife = 1\n", bytes, error));
    for (long size : {0L, 69999L, 70001L}) {
        std::vector<uint8_t> other(bytes);
        other.resize(static_cast<size_t>(size));
        const char* szReason = nullptr;
        EXPECT_FALSE(bReadParticleTable(other.data(), size, szReason)) << size;
        // The reason was set to null above, so a refusal has to fill it in; loadparticlefile's
        // notice quotes a reason.
        EXPECT_NE(szReason, nullptr);
        EXPECT_EQ(particletype[7].iLife, 150);
        EXPECT_FLOAT_EQ(particletype[7].fRate, 2.5f);
    }
}

// The digits of a name stand, from the left, for flags 0x80, 0x40, 0x4, 0x1 and 0x2, so 0x86 gives
// 10101. Bits such as 0x8, 0x10, 0x100, 0x200 and 0x400 take no part: 0x718 selects the same
// procedure as 0. Sets without a procedure, such as 0x80 without 0x4 or 0x40 with 0x2, get
// partprocnull.
TEST_F(ParticleTest, EachFlagSetGetsTheProcedureOfTheTable) {
    const struct {
        int flags;
        const char* name;
    } cases[] = {
        {0x0, "partprocaccel_00000"},     {0x2, "partprocaccel_00001"},   {0x1, "partprocaccel_00010"},
        {0x3, "partprocaccel_00011"},     {0x4, "partprocaccel_00100"},   {0x6, "partprocaccel_00101"},
        {0x5, "partprocaccel_00110"},     {0x7, "partprocaccel_00111"},   {0x40, "partprocaccel_01000"},
        {0x41, "partprocaccel_01010"},    {0x44, "partprocaccel_01100"},  {0x45, "partprocaccel_01110"},
        {0x84, "partprocaccel_10100"},    {0x86, "partprocaccel_10101"},  {0x85, "partprocaccel_10110"},
        {0x87, "partprocaccel_10111"},    {0x80, "partprocnull"},         {0x81, "partprocnull"},
        {0x82, "partprocnull"},           {0x42, "partprocnull"},         {0xC0, "partprocnull"},
        {0xC4, "partprocnull"},           {0x47, "partprocnull"},         {0x718, "partprocaccel_00000"},
        {0x10C, "partprocaccel_00100"},
    };
    for (const auto& c : cases) EXPECT_STREQ(szGetParticleProcName(pGetParticleProc(c.flags)), c.name) << c.flags;
}

// ---- Updates -------------------------------------------------------------------------------------

TEST_F(ParticleTest, RotationAndSpinAccelerationFollowTheProcedureTable) {
    const struct {
        int flags;
        bool rotates, spinAcc;
    } cases[] = {{0x0, false, true},  {0x2, false, false}, {0x1, true, true},   {0x3, true, true},
                 {0x4, true, true},   {0x6, true, true},   {0x5, true, true},   {0x7, true, true},
                 {0x40, false, true}, {0x41, false, true}, {0x44, false, true}, {0x45, false, true},
                 {0x84, true, true},  {0x86, false, false}, {0x85, true, true}, {0x87, false, false}};
    // With a spin of 1 and an acceleration of 2, a quarter second gives an angle of 0.25 and a
    // spin of 1 + 2 x 0.25 = 1.5.
    fSFXDeltaT = 0.25f;
    for (const auto& c : cases) {
        killallparticles();
        Table("type 1\nlife = 100\nflags = " + std::to_string(c.flags) + "\nspin = 6.2831853\nspinacc = 2\n");
        _PARTICLE* p = Create(1);
        p->fAngle = 0.0f;
        Step();
        EXPECT_NEAR(p->fAngle, c.rotates ? 0.25f : 0.0f, 1e-5f) << c.flags;
        EXPECT_NEAR(p->fSpin, c.spinAcc ? 1.5f : 1.0f, 1e-5f) << c.flags;
    }
}

// Values step in a fixed order: position and size use the old speeds, then the speeds are raised.
// With velx 100 = 10 units a second, x is 10 x 0.5 = 5; updating the velocity first would give 20
// x 0.5 = 10.
TEST_F(ParticleTest, MotionSizeAndLifeAdvanceByTheFrameTime) {
    Table("type 1\nlife = 100\nvelx = 100\naccx = 200\nsize = 1\nsizespeed = 10\nsizeacc = 20\n");
    fSFXDeltaT = 0.5f;
    _PARTICLE* p = Create(1, 0, 0, -10);
    Step();
    EXPECT_FLOAT_EQ(p->oPos.x, 5.0f);    // the velocity before this frame's acceleration
    EXPECT_FLOAT_EQ(p->oVel.x, 20.0f);
    EXPECT_FLOAT_EQ(p->fSize, 1.5f);
    EXPECT_FLOAT_EQ(p->fSizeSpeed, 2.0f);
    EXPECT_FLOAT_EQ(p->fLife, 0.5f);
}

// Colours are worked out from the life left before the frame is subtracted. The three drawn frames
// see a life of 1, 0.5 and 0, hence start, end and start again; the fourth update finds the life
// below 0 and retires the particle.
TEST_F(ParticleTest, APulseParticleReachesItsEndColourAtHalfLifeAndComesBack) {
    Table("type 1\nlife = 100\nflags = 0x1\nred1 = 255\nalpha1 = 255\nblue2 = 255\nalpha2 = 128\n");
    fSFXDeltaT = 0.5f;
    Create(1);
    const unsigned int uiStart = 0xFF0000FFu;
    // Packed by E3D_Color itself, so the expected value rounds 128 / 255 the way the renderer's
    // colours do.
    const unsigned int uiEnd = E3D_Color(0.0f, 0.0f, 1.0f, 128.0f / 255.0f).uiRGBA();
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(poPSysRenderer->puiGetColours(0)[0], uiStart) << "at birth";
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(poPSysRenderer->puiGetColours(0)[0], uiEnd) << "at half its life";
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(poPSysRenderer->puiGetColours(0)[0], uiStart) << "as it dies";
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(LiveCount(1), 0);
}

// The second update sees 0.75 of the life left, which is also the weight of the start colour: red
// 0.75 and blue 0.25.
TEST_F(ParticleTest, AFadeParticleGoesLinearlyToItsEndColour) {
    Table("type 1\nlife = 100\nflags = 0x4\nred1 = 255\nalpha1 = 255\nblue2 = 255\nalpha2 = 255\n");
    fSFXDeltaT = 0.25f;
    _PARTICLE* p = Create(1);
    Step();
    Step();
    EXPECT_FLOAT_EQ(p->afColour[0], 0.75f);
    EXPECT_FLOAT_EQ(p->afColour[2], 0.25f);
}

// A life of 0.01 s is shorter than the frame of 0.02 s. The life is tested at the start of an
// update, so the particle is still drawn once, ends at 0.01 - 0.02 = -0.01 and is retired by the
// next update.
TEST_F(ParticleTest, AParticleOfOneHundredthIsDrawnOnceThenRetired) {
    Table("type 1\nlife = 1\n");
    fSFXDeltaT = 0.02f;
    _PARTICLE* p = Create(1);
    EXPECT_EQ(Step(), 1);
    EXPECT_NEAR(p->fLife, -0.01f, 1e-6f);
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(LiveCount(1), 0);
    EXPECT_EQ(FreeCount(), PARTICLE_POOL_SIZE);
    // p still points into the pool after the retirement, so its fields can be read; the particle
    // now belongs to the free list.
    EXPECT_EQ(p->iType, -1);
}

// Flag 0x8 makes the life random. A life of 0 has no finite reciprocal, so initparticle must put
// something else in fInvLife; an infinity or NaN there would spread into the colours.
TEST_F(ParticleTest, ALifeOfZeroAtBirthDiesAtTheNextUpdateUndrawn) {
    // Random life of a record life of 1: (1 / 2) x (1 + r) hundredths = 0.
    Table("type 1\nlife = 1\nflags = 0xD\nalpha1 = 255\nalpha2 = 255\n");
    _PARTICLE* p = Create(1);
    EXPECT_TRUE(std::isfinite(p->fInvLife));
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(LiveCount(1), 0);
}

// Flag 0x100 raises the size of 0.1 to 2 at 10 units from the camera. Type 2 lacks the flag and
// stays at 0.1.
TEST_F(ParticleTest, MinimumSizeRaisesSmallFarParticles) {
    Table("type 1\nlife = 100\nflags = 0x100\nsize = 0.1\n"
          "type 2\nlife = 100\nsize = 0.1\n"
          "type 3\nlife = 100\nflags = 0x140\nsize = 0.1\n");
    for (int t : {1, 2, 3}) Create(t, 0, 0, -10);
    ASSERT_EQ(Step(), 3);
    const float want[3] = {2.0f, 0.1f, 0.1f};  // the orbit procedure does not test the flag
    for (int i = 0; i < 3; ++i) {
        // Billboards are queued in type order, so number i belongs to type i + 1. The particles
        // sit at x = y = 0, so the first corner is minus the size on both axes.
        EXPECT_NEAR(poPSysRenderer->pfGetPositions(i)[0], -want[i], 1e-4f) << "type " << i + 1;
        EXPECT_NEAR(poPSysRenderer->pfGetPositions(i)[1], -want[i], 1e-4f) << "type " << i + 1;
    }
}

// Only a particle with a view z below 0 is drawn. The two left out stay alive, as the second
// update shows: moving the view by -20 puts them at -20 and -15, and all three are drawn.
TEST_F(ParticleTest, ParticlesAtOrBehindTheCameraAreNotDrawn) {
    Table("type 1\nlife = 100\nsize = 1\n");
    Create(1, 0, 0, 0);
    Create(1, 0, 0, 5);
    Create(1, 0, 0, -0.5f);
    EXPECT_EQ(Step(), 1);
    // Through the view matrix: the camera 20 units up z looking down -z.
    oSFXViewMat.m[14] = -20.0f;
    EXPECT_EQ(Step(), 3);
}

TEST_F(ParticleTest, ABouncingParticleReturnsToItsHeightAndReversesScaled) {
    Table("type 1\nlife = 100\nflags = 0x84\nspinacc = 0.5\n");
    fSFXDeltaT = 0.01f;
    _PARTICLE* p = Create(1, 0, 0, -10);
    p->oPos.y = 0.05f;
    p->oVel.y = -10.0f;
    p->oAcc.y = -100.0f;
    Step();
    EXPECT_FLOAT_EQ(p->oPos.y, 0.05f);
    EXPECT_FLOAT_EQ(p->oVel.y, 5.0f);
    // Above the start height it falls on.
    p->oPos.y = 1.0f;
    p->oVel.y = -10.0f;
    Step();
    EXPECT_FLOAT_EQ(p->oPos.y, 0.9f);
    EXPECT_FLOAT_EQ(p->oVel.y, -11.0f);
}

// In an orbit the velocity does not move the particle: x and z serve as radii and y as an angle,
// while the spin gives the other angle. The centre is the birth position (1, 2, -10), so a quarter
// turn puts y at 2 - 10 = -8.
TEST_F(ParticleTest, AnOrbitingParticleSitsOnItsEllipsoid) {
    Table("type 1\nlife = 100\nflags = 0x40\n");
    _PARTICLE* p = Create(1, 1, 2, -10);
    p->oVel = P(10.0f, 0.0f, 5.0f);
    p->fSpin = 2.5f;  // theta = pi / 2
    Step();
    EXPECT_NEAR(p->oPos.x, 1.0f, 1e-2f);
    EXPECT_NEAR(p->oPos.y, 2.0f - 10.0f, 1e-2f);
    EXPECT_NEAR(p->oPos.z, -10.0f, 1e-2f);
    p->oVel = P(10.0f, 0.75f, 5.0f);  // phi = pi / 2: straight up by the z radius
    Step();
    EXPECT_NEAR(p->oPos.x, 1.0f, 1e-2f);
    EXPECT_NEAR(p->oPos.z, -5.0f, 1e-2f);
}

// A streak is a strip along the path of one frame: 60 units a second x 0.1 s = 6 units. It is
// lengthened by the size of 1 at both ends, and the angle, 57.29578 degrees or 1 radian, is used
// as its half-width.
TEST_F(ParticleTest, StreaksRunFromThePreviousToTheCurrentPosition) {
    Table("type 1\nlife = 100\nflags = 0x2\nvelx = 600\nsize = 1\nangle = 57.29578\n");
    fSFXDeltaT = 0.1f;
    Create(1, 0, 0, -10);
    ASSERT_EQ(Step(), 1);
    const float* v = poPSysRenderer->pfGetPositions(0);
    EXPECT_NEAR(v[0], -1.0f, 1e-3f);  // tail (0) - along (1)
    EXPECT_NEAR(v[1], -1.0f, 1e-3f);  // - across (width 1 radian)
    // Positions are three floats a corner, so index 3 is the x of the second corner.
    EXPECT_NEAR(v[3], 7.0f, 1e-3f);   // head (6) + along
}

// The digits of frames are rows and columns, so 0x24 is 2 rows of 4, or 8 frames.
TEST_F(ParticleTest, FramesOfASheetAreChosenByStartFrameRateAndLife) {
    Table("type 1\nlife = 100\nframes = 0x24\nframerate = 2\n"
          "type 2\nlife = 100\nframes = 0x24\nframerate = 0\nflags = 0x400\n"
          "type 3\nlife = 100\nframes = 0x11\nframerate = 2\n");
    Create(1);
    ASSERT_EQ(Step(), 1);
    // Life 59/60: frame (0 + int(2 x 0.98)) = 1: column 1, row 0 of 4 x 2.
    const float* uv = poPSysRenderer->pfGetTexCoords(0);
    // A frame is a quarter of the sheet wide and half of it high. Column 1 spans u from 0.25 to
    // 0.5 and row 0 spans v from 0 to 0.5; indices 4 and 5 are the opposite corner.
    EXPECT_FLOAT_EQ(uv[0], 0.25f);
    EXPECT_FLOAT_EQ(uv[1], 0.5f);
    EXPECT_FLOAT_EQ(uv[4], 0.5f);
    EXPECT_FLOAT_EQ(uv[5], 0.0f);
    killallparticles();
    // Flag 0x400 picks the start frame at random. 200 particles are ample to meet all 8 frames,
    // and the fixture's fixed seed makes the outcome the same on each run.
    bool seen[8] = {};
    for (int i = 0; i < 200; ++i) {
        const _PARTICLE* p = Create(2);
        ASSERT_GE(p->sStartFrame, 0);
        ASSERT_LT(p->sStartFrame, 8);
        seen[p->sStartFrame] = true;
    }
    for (bool b : seen) EXPECT_TRUE(b);
    const _PARTICLE* whole = Create(3);
    EXPECT_EQ(whole->iFrameCount, 1);
    EXPECT_FLOAT_EQ(whole->fFrameWidth, 1.0f);
}

// The two parents differ in flag 0x200: with it the child starts where its parent was born,
// without it where the parent died. One update of 0.02 s at 4 units a second separates the two: 1
// and 1.08.
TEST_F(ParticleTest, ADyingParticleLeavesOneChild) {
    Table("type 1\nlife = 1\nchildcount = 1\nchildtype = 2\nflags = 0x200\n"
          "type 2\nlife = 100\nvelx = 0.5\n"
          "type 3\nlife = 1\nchildcount = 1\nchildtype = 2\n");
    fSFXDeltaT = 0.02f;
    _PARTICLE* a = Create(1, 1, 2, -10);
    a->oVel = P(4, 0, 0);
    _PARTICLE* b = Create(3, 1, 2, -10);
    b->oVel = P(4, 0, 0);
    // The first update only ages the parents to -0.01; the second retires them and makes the
    // children.
    Step();
    EXPECT_EQ(LiveCount(2), 0);
    Step();
    ASSERT_EQ(LiveCount(2), 2);
    EXPECT_EQ(LiveCount(1) + LiveCount(3), 0);
    // Children of the later type come first on the list. Velocity: the parent's x 0.5, plus
    // 0.1 x the child's own base.
    const _PARTICLE* fromCurrent = particletype[2].poLive;
    const _PARTICLE* fromStart = fromCurrent->poNext;
    EXPECT_FLOAT_EQ(fromStart->oStartPos.x, 1.0f);
    EXPECT_FLOAT_EQ(fromCurrent->oStartPos.x, 1.08f);
    EXPECT_FLOAT_EQ(fromStart->oVel.x, 2.05f);
    EXPECT_EQ(FreeCount(), PARTICLE_POOL_SIZE - 2);
}

// Without a procedure a particle must still age, or it would hold its place in the pool for good.
// It neither moves, in spite of its velocity, nor is drawn.
TEST_F(ParticleTest, FlagSetsWithoutProcedureAgeAndRetireUndrawn) {
    Table("type 1\nlife = 3\nflags = 0x80\nvelx = 100\nsize = 1\n");
    fSFXDeltaT = 0.01f;
    _PARTICLE* p = Create(1);
    const float x = p->oPos.x;
    int steps = 0;
    // The bound of 10 keeps a particle that never retires from hanging the test.
    while (LiveCount(1) > 0 && steps < 10) {
        EXPECT_EQ(Step(), 0);
        ++steps;
    }
    EXPECT_EQ(steps, 5);  // 0.03, 0.02, 0.01, ~0, below 0: retired at the fifth
    EXPECT_FLOAT_EQ(p->oPos.x, x);
    EXPECT_EQ(FreeCount(), PARTICLE_POOL_SIZE);
}

TEST_F(ParticleTest, EachTypeIsOneBatchOfItsTextureAndBlendModeOutOfRangeModesCopy) {
    CTex* poTex = reinterpret_cast<CTex*>(0x2000);  // only compared
    particletex[36] = poTex;
    Table("type 1\nlife = 100\ntexture = 40\nblend = 12\n"
          "type 2\nlife = 100\ntexture = -1\nblend = 25\n"
          "type 3\nlife = 100\nblend = -3\n");
    for (int t : {3, 1, 2}) Create(t);
    ASSERT_EQ(Step(), 3);
    ASSERT_EQ(poPSysRenderer->iGetBatchIndex(), 3);
    EXPECT_EQ(poPSysRenderer->roGetBatch(0).poTexture, poTex);
    EXPECT_EQ(poPSysRenderer->roGetBatch(0).eBlendMode, E3D_BM_ALPHAADD);
    EXPECT_EQ(poPSysRenderer->roGetBatch(1).poTexture, nullptr);
    EXPECT_EQ(poPSysRenderer->roGetBatch(1).eBlendMode, E3D_BM_COPY);
    EXPECT_EQ(poPSysRenderer->roGetBatch(2).eBlendMode, E3D_BM_COPY);
    // The pointer names no real texture, so it has to be gone before TearDown's
    // finishparticlesystem clears the texture slots.
    particletex[36] = nullptr;
}

// Finishing early removes the batcher, so the updates and the drawing run with a null
// poPSysRenderer. TearDown then finishes a second time, which must be harmless.
TEST_F(ParticleTest, WithoutABatcherParticlesStillLiveAndDie) {
    finishparticlesystem();
    Table("type 1\nlife = 1\n");
    fSFXDeltaT = 0.02f;
    Create(1);
    procparticles();
    procparticles();
    EXPECT_EQ(LiveCount(1), 0);
    drawparticles();
}

// ---- From a disc ---------------------------------------------------------------------------------

class ParticleDiscTest : public rendertest::TextureDiscTest {
protected:
    void SetUp() override {
        rendertest::TextureDiscTest::SetUp();
        particletest::ClearTable();
    }
    void TearDown() override {
        // Runs the SetUp steps backwards: the particle system goes before the base fixture that
        // its textures were loaded under.
        finishparticlesystem();
        particletest::ClearTable();
        rendertest::TextureDiscTest::TearDown();
    }
    static constexpr const char* kTable = "data/others/fx/part/newparts.dat";
};

TEST_F(ParticleDiscTest, TheTableAndTexturesComeFromTheDisc) {
    std::vector<uint8_t> table;
    std::string error;
    ASSERT_TRUE(BuildParticleTable("type 43\nlife = 110\ntexture = 36\nrate = 80\n", table, error)) << error;
    std::vector<PakEntry> files{{kTable, table}};
    std::vector<std::pair<std::string, std::vector<uint8_t>>> textures;
    ASSERT_TRUE(BuildParticleTextureFiles(textures, error)) << error;
    ASSERT_EQ(textures.size(), 37u);
    // One file of the 37 is left out of the archive, to show that its slot 2 stays null while the
    // loading goes on to the rest.
    for (auto& t : textures)
        if (t.first != "data/others/fx/part/FX_SMOK2.dmct") files.push_back({t.first, t.second});
    Archive("data/particles.pak", files);
    initparticlesystem();
    EXPECT_EQ(particletype[43].iLife, 110);
    for (int i = 0; i < PARTICLE_TEXTURE_COUNT; ++i) {
        if (i == 2) {
            EXPECT_EQ(particletex[i], nullptr) << "a missing texture";
            continue;
        }
        ASSERT_NE(particletex[i], nullptr) << szTexFilenames[i];
        EXPECT_EQ(particletex[i]->m_eMinFilter, E3D_MINF_LINEAR);
        EXPECT_EQ(particletex[i]->m_eMagFilter, E3D_MAGF_LINEAR);
    }
    EXPECT_EQ(particletex[36]->usWidth(), 128);
    ASSERT_NE(poPSysRenderer, nullptr);
    EXPECT_EQ(poPSysRenderer->iGetMaxBatches(), 128);
    EXPECT_EQ(freeparticles, &particlepool[0]);
    // Finishing must also null the globals, as other code tests poPSysRenderer before it draws.
    finishparticlesystem();
    EXPECT_EQ(poPSysRenderer, nullptr);
    EXPECT_EQ(particletex[0], nullptr);
}

// The table's rules apply without the file too; a missing or refused table is named in a notice.
TEST_F(ParticleDiscTest, AMissingOrWrongSizedTableIsNamedAndTheRulesStillApply) {
    // Earlier notices are forgotten so that the one expected here is given again, whatever ran
    // before.
    ERR_ForgetNotices();
    loadparticlefile(kTable);
    EXPECT_EQ(trace, std::string(kTable) + ": the particle table is not on the disc: the effects keep the types they have\n");
    EXPECT_EQ(particletype[1].iLife, 0);
    // The record is still all zeros, yet it has a procedure: the load rules set it even when no
    // file was read.
    EXPECT_STREQ(szGetParticleProcName(particletype[1].pfProc), "partprocaccel_00000") << "rules applied";
    std::vector<uint8_t> table;
    std::string error;
    ASSERT_TRUE(BuildParticleTable("type 1\nlife = 5\n", table, error));
    Write(kTable, table);
    loadparticlefile(kTable);
    EXPECT_EQ(particletype[1].iLife, 5);
    // One byte short of the accepted 70000. The table is refused and type 1 keeps the life of 5
    // from the load before.
    table.pop_back();
    table[12] = 9;
    Write(kTable, table);
    loadparticlefile(kTable);
    EXPECT_EQ(particletype[1].iLife, 5);
    EXPECT_NE(trace.find("data/others/fx/part/newparts.dat: the particle table is refused ("), std::string::npos) << trace;
}

}  // namespace

}  // namespace particle_test
