/*
 * Runs a fixed pool of particles that are linked either into one free list or into the live list
 * of their type. initparticlesystem loads the type table and textures and creates the batcher;
 * createnparticletype then takes particles from the free list and initparticle fills them from
 * their type's record. procparticles moves, ages and queues them in one pass, one Begin and End
 * for each type in use, and drawparticles draws that queue. Both lists use the same poPrev and
 * poNext links, so a particle can be on only one of them. The view matrix and time step must be
 * current before procparticles, since quads are queued in view space.
 */
#include "render/effects/particles.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "foundation/error.h"
#include "foundation/fastmath.h"
#include "foundation/mfile.h"
#include "foundation/pakfile.h"
#include "foundation/random.h"
#include "render/effects/bbrenderer.h"
#include "render/effects/sfxvars.h"
#include "render/texture/manager/texmgr.h"

_PARTICLETYPE particletype[PARTICLE_TYPE_COUNT];
_PARTICLE particlepool[PARTICLE_POOL_SIZE];
// Head of the free list, chained through poNext; null when every particle is in use.
_PARTICLE* freeparticles = nullptr;
CTex* particletex[PARTICLE_TEXTURE_COUNT];
// May be null, when the allocation failed or the system is finished: particles then still move and
// age, but nothing is queued or drawn.
CBBRenderer* poPSysRenderer = nullptr;

// The position in this list is the iTexture number of the table's records, so the order must not
// change. Numbers past the end are turned into the last entry by ApplyParticleLoadRules.
const char* const szTexFilenames[PARTICLE_TEXTURE_COUNT] = {
    "part/FX_SMOK0.dmct",  "part/FX_SMOK1.dmct",  "part/FX_SMOK2.dmct",   "part/FX_SMOK3.dmct",
    "part/FX_DEBR0.dmct",  "part/FX_DEBR1.dmct",  "part/FX_DEBR2.dmct",   "part/FXM_FLSH.dmct",
    "part/FXM_HEX.dmct",   "part/FXM_TWIR.dmct",  "part/FXM_PRAX.dmct",   "part/FXM_LS.dmct",
    "part/FXM_RAIN.dmct",  "part/FXM_SKUL.dmct",  "flare/FX_BL03.dmct",   "flare/FX_FL07m.dmct",
    "flare/FX_FL14.dmct",  "flare/FX_FL06.dmct",  "part/FX_DEBR3.dmct",   "part/FX_DEBR4.dmct",
    "part/FX_DEBR5.dmct",  "part/FX_DEBR6.dmct",  "part/FX_DEBR7.dmct",   "part/FX_LEAF01.dmct",
    "part/FX_LEAF02.dmct", "part/FX_LEAF03.dmct", "part/FX_PART0.dmct",   "part/FX_PART1.dmct",
    "part/FX_PART2.dmct",  "part/FX_PART3.dmct",  "part/FX_PART4.dmct",   "part/FX_PART5.dmct",
    "part/FX_PART6.dmct",  "part/FX_PART7.dmct",  "part/FX_PART8.dmct",   "part/FX_PART9.dmct",
    "fx/smileys.dmct",
};

namespace {

const char kTableName[] = "data/others/fx/part/newparts.dat";
const char kTextureFolder[] = "data/others/fx/";
constexpr float kPi = 3.14159265358979f;

// ---- Random numbers ----------------------------------------------------------------------------

float fR() { return FM_fRandomUnit(); }
// Spreads the unit value over both signs: 0 gives -1, 0.5 gives 0 and 0.75 gives 0.5.
float fS() { return 2.0f * FM_fRandomUnit() - 1.0f; }

float fAbs(float f) { return f < 0.0f ? -f : f; }

// ---- The table file --------------------------------------------------------------------------

uint32_t U32(const unsigned char* p) {
    // The file holds the low byte first, and building the value by shifts gives the same result
    // whatever the machine's byte order: 10 01 00 00 (hex) is 272.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
int I32(const unsigned char* p) { return static_cast<int>(U32(p)); }
float F32(const unsigned char* p) {
    const uint32_t u = U32(p);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Offsets are fixed by the file's 200-byte record; bytes 192 to 199 are not read. poLive and
// pfProc are not in the file and are left as they are.
void ReadRecord(const unsigned char* p, _PARTICLETYPE& r) {
    r.aiUnused[0] = I32(p);
    r.aiUnused[1] = I32(p + 4);
    r.iTexture = I32(p + 8);
    r.iLife = I32(p + 12);
    r.iChildCount = I32(p + 16);
    r.iChildType = I32(p + 20);
    r.fRate = F32(p + 24);
    for (int c = 0; c < 4; ++c) {
        r.aiColour1[c] = I32(p + 28 + 4 * c);
        r.aiColour2[c] = I32(p + 44 + 4 * c);
    }
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < 6; ++k) r.afAxis[a][k] = F32(p + 60 + 24 * a + 4 * k);
    // These pointers stand in file order, since the loop below fills them from twelve consecutive
    // floats at offset 132.
    float* const apfRest[] = {&r.fSize,     &r.fSizeRange,  &r.fSizeSpeed, &r.fSizeSpeedRange,
                              &r.fSizeAcc,  &r.fSizeAccRange, &r.fAngle,   &r.fAngleRange,
                              &r.fSpin,     &r.fSpinRange,  &r.fSpinAcc,   &r.fSpinAccRange};
    for (int k = 0; k < 12; ++k) *apfRest[k] = F32(p + 132 + 4 * k);
    r.iBlendMode = I32(p + 180);
    r.sFlags = static_cast<short>(p[184] | p[185] << 8);
    r.ucFrameGrid = p[186];
    // The cast keeps the sign, so a rate can be negative and run the frames the other way.
    r.cFrameRate = static_cast<signed char>(p[187]);
    r.fDistance = F32(p + 188);
}

// ---- Particle set-up ---------------------------------------------------------------------------

// The type's texture, null for an index below 0.
CTex* poTextureOf(const _PARTICLETYPE& r) {
    return r.iTexture >= 0 && r.iTexture < PARTICLE_TEXTURE_COUNT ? particletex[r.iTexture] : nullptr;
}

E3D_EBlendMode eBlendOf(const _PARTICLETYPE& r) {
    return r.iBlendMode >= 0 && r.iBlendMode < E3D_BLEND_MODE_COUNT ? static_cast<E3D_EBlendMode>(r.iBlendMode)
                                                                     : E3D_BM_COPY;
}

// A float frame position as an int, kept within range.
int iFrameOf(float f) {
    // Written as a negated test so that a NaN also gives 0. Converting a float outside int's range
    // is undefined, and the 1.0e9 limit leaves room to add the start frame.
    if (!(f > -1.0e9f)) return 0;
    return f < 1.0e9f ? static_cast<int>(f) : 1000000000;
}

// ---- Update procedures -------------------------------------------------------------------------

// Takes the particle off its type's live list (its child made first), onto the free list.
void KillParticle(_PARTICLE* p) {
    _PARTICLETYPE& roType = particletype[p->iType];
    // iChildCount acts as a switch: one child is made whatever its value. It is taken before the
    // parent is freed, so with an empty pool there is no child.
    if (roType.iChildCount > 0) {
        const int iChild = roType.iChildType;
        if (_PARTICLE* poChild = getparticles(1, iChild)) {
            const MTH_CPoint3& roAt = (p->iFlags & PF_CHILD_AT_START) ? p->oStartPos : p->oPos;
            // The child type's x velocity doubles as the share of the parent's velocity it
            // inherits: with 0.5, a parent moving at 4 passes on 2, and initparticle adds the
            // child's own velocity to that.
            const float f = particletype[iChild].afAxis[0][AXIS_VEL];
            initparticle(poChild, roAt.x, roAt.y, roAt.z, p->oVel.x * f, p->oVel.y * f, p->oVel.z * f, 1.0f);
        }
    }
    // A particle without poPrev is the head of its list, so the type's poLive must move on
    // instead.
    if (p->poPrev)
        p->poPrev->poNext = p->poNext;
    else
        roType.poLive = p->poNext;
    if (p->poNext) p->poNext->poPrev = p->poPrev;
    p->poPrev = nullptr;
    p->poNext = freeparticles;
    if (freeparticles) freeparticles->poPrev = p;
    freeparticles = p;
    // With type -1, initparticle refuses the particle until getparticles gives it a type again.
    p->iType = -1;
}

// PULSE goes to the end colour at mid-life and back; FADE goes there once, over the whole life.
enum EColour { COLOUR_NONE, COLOUR_PULSE, COLOUR_FADE };

// One loop serves all the procedures: the template constants fix at compile time which branches
// each one has. A step moves position, size and angle with the old speeds, then changes the speeds
// by their accelerations, then takes dt off the life and queues the quad.
template <bool kOrbit, bool kRotating, int kColour, bool kStreak, bool kBounce, bool kMinSize, bool kSpinAcc>
void UpdateParticles(_PARTICLE* poFirst) {
    const float dt = fSFXDeltaT;
    CBBRenderer* poBB = poPSysRenderer;
    _PARTICLE* poNext;
    for (_PARTICLE* p = poFirst; p; p = poNext) {
        // Read before anything else, because KillParticle relinks p into the free list.
        poNext = p->poNext;
        // Tested before this step's dt is taken off, so a particle whose life runs out now is
        // still queued once and dies at the next update.
        if (p->fLife < 0.0f) {
            KillParticle(p);
            continue;
        }
        const MTH_CPoint3 oVel = p->oVel;
        const float fOldY = p->oPos.y;
        if (kStreak) p->oPrevPos = p->oPos;
        if (kOrbit) {
            // The position is computed afresh around oStartPos, with fields reused: oVel.x is the
            // radius, oVel.z the height, oVel.y the phase (3 to a cycle) and fSpin the turn (10 to
            // a circle). Spin 2.5, oVel.x 2 and oVel.y 0 give an offset of (0, -2, 0). The
            // movement comes from the accelerations changing these values below.
            const float fTheta = 2.0f * kPi * p->fSpin / 10.0f;
            const float fPhi = 2.0f * kPi * oVel.y / 3.0f;
            const float fCosPhi = fCos(fPhi);
            p->oPos.x = p->oStartPos.x + oVel.x * fCosPhi * fCos(fTheta);
            p->oPos.y = p->oStartPos.y - oVel.x * fCosPhi * fSin(fTheta);
            p->oPos.z = p->oStartPos.z + oVel.z * fSin(fPhi);
        } else {
            p->oPos.x += oVel.x * dt;
            p->oPos.y += oVel.y * dt;
            p->oPos.z += oVel.z * dt;
        }
        p->fSize += p->fSizeSpeed * dt;
        if (kRotating) p->fAngle += p->fSpin * dt;
        if (kColour != COLOUR_NONE) {
            // t is the age from 0 at birth to 1 at the end. For a pulse, t of 0.25, 0.5 and 0.75
            // gives weights 0.5, 1 and 0.5.
            const float t = 1.0f - p->fLife * p->fInvLife;
            const float w = kColour == COLOUR_FADE ? t : (t < 0.5f ? 2.0f * t : 2.0f * (1.0f - t));
            for (int c = 0; c < 4; ++c)
                p->afColour[c] = p->afStartColour[c] + w * (p->afEndColour[c] - p->afStartColour[c]);
        }
        p->oVel.x += p->oAcc.x * dt;
        p->oVel.y += p->oAcc.y * dt;
        p->oVel.z += p->oAcc.z * dt;
        if (kSpinAcc) p->fSpin += p->fSpinAcc * dt;
        p->fSizeSpeed += p->fSizeAcc * dt;
        // The floor is the height of birth, and fSpinAcc is the share of speed kept: falling at -4
        // with 0.5 gives +2. Restoring the old height keeps the particle from staying under the
        // floor and bouncing again at once.
        if (kBounce && p->oPos.y < p->oStartPos.y) {
            p->oVel.y = -oVel.y * p->fSpinAcc;
            p->oPos.y = fOldY;
        }
        p->fLife -= dt;

        if (!poBB) continue;
        MTH_CPoint3 oView;
        oSFXViewMat.MultVec3(p->oPos, oView);
        if (oView.z >= 0.0f) continue;  // at or behind the camera
        // The streak covers the last step, both ends seen through the present view matrix, so
        // camera movement does not stretch it. fSize is the overhang at each end and fAngle the
        // half-width; as initparticle converts degrees to radians, a record angle of 90 gives
        // 1.57.
        if (kStreak) {
            MTH_CPoint3 oTail;
            oSFXViewMat.MultVec3(p->oPrevPos, oTail);
            poBB->AddStretchedBillboard(p->fSize, p->fAngle, p->afColour, oView, oTail);
            continue;
        }
        float fSize = p->fSize;
        // Keeps far particles from shrinking on screen: at a depth of 10 the half-size is at least
        // 2.
        if (kMinSize && (p->iFlags & PF_MIN_SIZE) && fSize < -0.2f * oView.z) fSize = -0.2f * oView.z;
        if (p->iFrameCount == 1) {
            poBB->AddBillboardAS(fSize, p->fAngle, p->afColour, oView);
            continue;
        }
        // Life counts down, so a positive rate runs the frames backwards: rate 10 with 0.55 of
        // life left adds 5 to the start frame, and later less.
        int iFrame = (p->sStartFrame + iFrameOf(p->fFrameRate * p->fLife)) % p->iFrameCount;
        // The remainder takes the sign of the dividend, which is negative for a negative rate or a
        // life that has just passed 0.
        if (iFrame < 0) iFrame += p->iFrameCount;
        // Frames are numbered row by row: in a 4 x 4 grid, frame 6 is column 2, row 1, so its
        // corner is at (0.5, 0.25).
        const int iColumn = iFrame % p->sColumns, iRow = iFrame / p->sColumns;
        poBB->AddBillboardASF(fSize, p->fAngle, iColumn * p->fFrameWidth, iRow * p->fFrameHeight, p->fFrameWidth,
                              p->fFrameHeight, p->afColour, oView);
    }
}

//                                  orbit  rotate colour        streak bounce minsize spinacc
void partprocaccel_00000(_PARTICLE* p) { UpdateParticles<false, false, COLOUR_NONE, false, false, true, true>(p); }
void partprocaccel_00001(_PARTICLE* p) { UpdateParticles<false, false, COLOUR_NONE, true, false, false, false>(p); }
void partprocaccel_00010(_PARTICLE* p) { UpdateParticles<false, true, COLOUR_PULSE, false, false, true, true>(p); }
void partprocaccel_00011(_PARTICLE* p) { UpdateParticles<false, true, COLOUR_PULSE, true, false, false, true>(p); }
void partprocaccel_00100(_PARTICLE* p) { UpdateParticles<false, true, COLOUR_FADE, false, false, true, true>(p); }
void partprocaccel_00101(_PARTICLE* p) { UpdateParticles<false, true, COLOUR_FADE, true, false, false, true>(p); }
// Pulse and fade together behave as a pulse, the same as 00010.
void partprocaccel_00110(_PARTICLE* p) { UpdateParticles<false, true, COLOUR_PULSE, false, false, true, true>(p); }
void partprocaccel_00111(_PARTICLE* p) { UpdateParticles<false, true, COLOUR_PULSE, true, false, false, true>(p); }
void partprocaccel_01000(_PARTICLE* p) { UpdateParticles<true, false, COLOUR_NONE, false, false, false, true>(p); }
void partprocaccel_01010(_PARTICLE* p) { UpdateParticles<true, false, COLOUR_PULSE, false, false, false, true>(p); }
void partprocaccel_01100(_PARTICLE* p) { UpdateParticles<true, false, COLOUR_FADE, false, false, false, true>(p); }
void partprocaccel_01110(_PARTICLE* p) { UpdateParticles<true, false, COLOUR_PULSE, false, false, false, true>(p); }
void partprocaccel_10100(_PARTICLE* p) { UpdateParticles<false, true, COLOUR_FADE, false, true, true, true>(p); }
// Bouncing streaks do not rotate, so their width stays fixed and fSpinAcc serves only the bounce.
void partprocaccel_10101(_PARTICLE* p) { UpdateParticles<false, false, COLOUR_FADE, true, true, false, false>(p); }
void partprocaccel_10110(_PARTICLE* p) { UpdateParticles<false, true, COLOUR_PULSE, false, true, true, true>(p); }
void partprocaccel_10111(_PARTICLE* p) { UpdateParticles<false, false, COLOUR_PULSE, true, true, false, false>(p); }

struct TProcEntry {
    int iSelector;
    const char* szName;
    TParticleProc pfProc;
};

#define PROC_ENTRY(bits, selector) {selector, "partprocaccel_" #bits, partprocaccel_##bits}
// The digits are the selector in binary: from the left bounce, orbit, fade, pulse, streak. Orbit
// with streak, orbit with bounce, and bounce without fade have no entry and fall back to
// partprocnull.
const TProcEntry kProcs[] = {
    PROC_ENTRY(00000, 0),  PROC_ENTRY(00001, 1),  PROC_ENTRY(00010, 2),  PROC_ENTRY(00011, 3),
    PROC_ENTRY(00100, 4),  PROC_ENTRY(00101, 5),  PROC_ENTRY(00110, 6),  PROC_ENTRY(00111, 7),
    PROC_ENTRY(01000, 8),  PROC_ENTRY(01010, 10), PROC_ENTRY(01100, 12), PROC_ENTRY(01110, 14),
    PROC_ENTRY(10100, 20), PROC_ENTRY(10101, 21), PROC_ENTRY(10110, 22), PROC_ENTRY(10111, 23),
};
#undef PROC_ENTRY

}  // namespace

// ---- Table -------------------------------------------------------------------------------------

bool bReadParticleTable(const unsigned char* pucData, long lSize, const char*& rszReason) {
    rszReason = nullptr;
    // Only the exact size is accepted, so the last record ends where the data ends. Refused data
    // leaves the records as they were, and the rules below still run so that each type has a
    // procedure.
    const bool bOk = pucData && lSize == PARTICLE_FILE_SIZE;
    if (bOk) {
        for (int i = 0; i < PARTICLE_TYPE_COUNT; ++i) ReadRecord(pucData + PARTICLE_RECORD_SIZE * i, particletype[i]);
    } else {
        rszReason = "the file is not 70000 bytes (350 records of 200 bytes)";
    }
    ApplyParticleLoadRules();
    return bOk;
}

// Brings the records into the ranges the rest of the code expects; running it again changes
// nothing more. A texture number below 0 is kept and means no texture.
void ApplyParticleLoadRules() {
    for (int i = 0; i < PARTICLE_TYPE_COUNT; ++i) {
        _PARTICLETYPE& r = particletype[i];
        if (r.iTexture >= PARTICLE_TEXTURE_COUNT) r.iTexture = PARTICLE_TEXTURE_COUNT - 1;
        r.sFlags = static_cast<short>(r.sFlags & 0x7FF);
        // Comes after the mask, so the procedure is chosen from the same flags that initparticle
        // copies into the particles.
        r.pfProc = pGetParticleProc(r.sFlags);
        // A type that was its own child would replace each particle at its death and so never die
        // out.
        if (r.iChildType == i || r.iChildType < 0 || r.iChildType >= PARTICLE_TYPE_COUNT) {
            r.iChildCount = 0;
            r.iChildType = 0;
        }
    }
}

void loadparticlefile(const char* szName) {
    CMFile* poFile = CPAKFileMgr::poLoad(szName);
    if (!poFile) {
        ERR_NoticeOnce("%s: the particle table is not on the disc: the effects keep the types they have",
                       szName);
        ApplyParticleLoadRules();
        return;
    }
    const char* szReason;
    if (!bReadParticleTable(static_cast<const unsigned char*>(poFile->pGetPointer()), poFile->iSize(), szReason))
        ERR_NoticeOnce("%s: the particle table is refused (%s): the effects keep the types they have", szName,
                       szReason);
    // The records have been decoded into particletype by now, so nothing there points into the
    // file's memory.
    poFile->Close();
}

void initparticlesystem() {
    loadparticlefile(kTableName);
    // Builds the free list; until this has run once, getparticles finds nothing to give.
    killallparticles();
    for (int i = 0; i < PARTICLE_TEXTURE_COUNT; ++i) {
        char szPath[64];
        std::snprintf(szPath, sizeof szPath, "%s%s", kTextureFolder, szTexFilenames[i]);
        CTex* poTex = CTexMgr::poLoad(szPath);
        // A texture that fails to load leaves a null entry, and its particles are drawn with
        // whatever texture is current.
        if (poTex) {
            poTex->Compile();
            poTex->m_eMinFilter = E3D_MINF_LINEAR;
            poTex->m_eMagFilter = E3D_MAGF_LINEAR;
        }
        particletex[i] = poTex;
    }
    // Allows a second initialisation without a finish between; deleting null does nothing.
    delete poPSysRenderer;
    poPSysRenderer = new (std::nothrow) CBBRenderer;
    // Each particle queues at most one quad per update, so the billboards suffice for the whole
    // pool. Batches are a separate limit: each type in use takes at least one of the
    // PARTICLE_POOL_SIZE / 16.
    if (poPSysRenderer) poPSysRenderer->Init(PARTICLE_POOL_SIZE, 16, false);
}

void finishparticlesystem() {
    killallparticles();
    delete poPSysRenderer;
    poPSysRenderer = nullptr;
    // The textures go with their phase's texture group.
    for (CTex*& roTex : particletex) roTex = nullptr;
}

// ---- Pool --------------------------------------------------------------------------------------

void killallparticles() {
    // Empties every live list at once, without the children that KillParticle would make.
    for (_PARTICLETYPE& r : particletype) r.poLive = nullptr;
    for (int i = 0; i < PARTICLE_POOL_SIZE; ++i) {
        _PARTICLE& p = particlepool[i];
        p.iType = -1;
        p.poPrev = i > 0 ? &particlepool[i - 1] : nullptr;
        p.poNext = i + 1 < PARTICLE_POOL_SIZE ? &particlepool[i + 1] : nullptr;
    }
    freeparticles = &particlepool[0];
}

_PARTICLE* getparticles(int iCount, int iType) {
    // Hands out iCount particles or none. They come as a run at the front of the type's live list,
    // so the chain returned goes on into older particles and the caller must count.
    if (iCount <= 0 || iType < 0 || iType >= PARTICLE_TYPE_COUNT || !freeparticles) return nullptr;
    _PARTICLE* poLast = freeparticles;
    for (int i = 1; i < iCount; ++i) {
        poLast = poLast->poNext;
        if (!poLast) return nullptr;  // too few free: nothing taken
    }
    _PARTICLE* poFirst = freeparticles;
    freeparticles = poLast->poNext;
    if (freeparticles) freeparticles->poPrev = nullptr;
    // Has to run before poLast is linked to the live list, because the loop ends where the run
    // still meets the rest of the free list.
    for (_PARTICLE* p = poFirst; p != freeparticles; p = p->poNext) p->iType = iType;
    _PARTICLETYPE& roType = particletype[iType];
    // With A-B-C-D free and two taken, C-D stays free and the live list becomes A-B followed by
    // its former particles.
    poLast->poNext = roType.poLive;
    if (roType.poLive) roType.poLive->poPrev = poLast;
    poFirst->poPrev = nullptr;
    roType.poLive = poFirst;
    return poFirst;
}

// Returns the part of fAmount not yet turned into particles, for the caller to add next time:
// amount 1 at rate 2.5 makes 2 particles and returns 1 - 2 / 2.5 = 0.2.
float createnparticletype(int iType, float fAmount, MTH_CPoint3& roP, MTH_CPoint3& roQ, MTH_CPoint3& roD,
                          MTH_CPoint3& roE, float fColourFactor) {
    if (iType < 0 || iType >= PARTICLE_TYPE_COUNT) return 0.0f;
    const _PARTICLETYPE& r = particletype[iType];
    if (r.iLife <= 0) return 0.0f;
    const float fCount = fAmount * r.fRate;
    if (!(fCount > -1.0f && fCount < PARTICLE_POOL_SIZE + 1.0f)) return 0.0f;  // also a NaN
    const int iCount = static_cast<int>(fCount);
    if (iCount < 0 || iCount > PARTICLE_POOL_SIZE) return 0.0f;
    // Less than one particle is due, so the whole amount is handed back to build up. This also
    // catches a rate of 0 before the division at the end.
    if (iCount == 0) return fAmount;
    // If too few are free none is made, yet the result counts them as made, so no backlog builds
    // up.
    _PARTICLE* p = getparticles(iCount, iType);
    for (int i = 0; p && i < iCount; ++i, p = p->poNext) {
        // One fraction serves both position and velocity: at 0.25 the particle starts a quarter of
        // the way from roQ to roP with a velocity a quarter of the way from roE to roD.
        const float f = fR();
        p->iType = iType;
        initparticle(p, roQ.x + f * (roP.x - roQ.x), roQ.y + f * (roP.y - roQ.y), roQ.z + f * (roP.z - roQ.z),
                     roE.x + f * (roD.x - roE.x), roE.y + f * (roD.y - roE.y), roE.z + f * (roD.z - roE.z),
                     fColourFactor);
    }
    return fAmount - static_cast<float>(iCount) / r.fRate;
}

// Needs a particle whose type is set, as getparticles does. It writes no list links, so it can be
// called on a particle already in a live list.
void initparticle(_PARTICLE* p, float fX, float fY, float fZ, float fDX, float fDY, float fDZ, float fColourFactor) {
    if (!p || p->iType < 0 || p->iType >= PARTICLE_TYPE_COUNT) return;
    const _PARTICLETYPE& r = particletype[p->iType];
    // 1. A random direction, scaled by an estimate of its length.
    const float s1 = fS(), s2 = fS(), s3 = fS();
    float a = fAbs(s1), b = fAbs(s2), c = fAbs(s3);
    // Three compare-and-swap steps leave a >= b >= c, the order the estimate below needs.
    if (a < b) std::swap(a, b);
    if (b < c) std::swap(b, c);
    if (a < b) std::swap(a, b);
    // Saves a square root: for (0.6, -0.8, 0) it gives 0.8 + 0.34375 * 0.6 = 1.006 against a true
    // length of 1.
    const float L = a + 0.34375f * b + 0.25f * c;
    const float fInvL = L > 0.0f ? 1.0f / L : 0.0f;
    const float afDir[3] = {s1 * fInvL, s2 * fInvL, s3 * fInvL};
    // 2. Position.
    const float afAt[3] = {fX, fY, fZ};
    float afPos[3];
    // The range reaches to both sides: position 2 with range 1 lands 1 to 3 from the given point.
    for (int k = 0; k < 3; ++k) afPos[k] = afAt[k] + r.afAxis[k][AXIS_POS] + r.afAxis[k][AXIS_POS_RANGE] * fS();
    p->oPos = MTH_CPoint3(afPos[0], afPos[1], afPos[2]);
    // 3. Angle and size.
    p->fAngle = (r.fAngle + r.fAngleRange * fS()) * kPi / 180.0f;
    p->fSize = r.fSize + r.fSizeRange * fR();
    // 4. Velocity.
    const float afOffset[3] = {fDX, fDY, fDZ};
    float afVel[3];
    // Record velocities are in tenths, so 20 means 2. The random part follows the one direction
    // found above instead of drawing a new number for each axis.
    for (int k = 0; k < 3; ++k)
        afVel[k] = afOffset[k] + 0.1f * r.afAxis[k][AXIS_VEL] + 0.1f * (afDir[k] * r.afAxis[k][AXIS_VEL_RANDOM]);
    p->oVel = MTH_CPoint3(afVel[0], afVel[1], afVel[2]);
    // 5. Spin.
    p->fSpin = (r.fSpin + r.fSpinRange * fS()) * (1.0f / (2.0f * kPi));
    // 6. Accelerations.
    float afAcc[3];
    for (int k = 0; k < 3; ++k) afAcc[k] = 0.1f * r.afAxis[k][AXIS_ACC] + 0.1f * (r.afAxis[k][AXIS_ACC_RANGE] * fS());
    p->oAcc = MTH_CPoint3(afAcc[0], afAcc[1], afAcc[2]);
    // Taken unscaled, unlike the other accelerations; for a bouncing type it is the share of speed
    // kept.
    p->fSpinAcc = r.fSpinAcc + r.fSpinAccRange * fS();
    p->fSizeAcc = 0.1f * r.fSizeAcc + 0.1f * (r.fSizeAccRange * fS());
    // 7. Life. One of 0 or less at birth (random life of a record life of 1) dies at the next
    // update instead of dividing by zero.
    const float fLife =
        (r.sFlags & PF_RANDOM_LIFE) ? 0.01f * static_cast<float>(r.iLife / 2) * (1.0f + fR()) : 0.01f * r.iLife;
    // Record lives are in hundredths: 150 gives 1.5, and with PF_RANDOM_LIFE it gives 75
    // hundredths times 1 to 2, so 0.75 to 1.5.
    if (fLife > 0.0f) {
        p->fLife = fLife;
        p->fInvLife = 1.0f / fLife;
    } else {
        p->fLife = -1.0f;
        p->fInvLife = 0.0f;
    }
    // 8. Colours.
    const float f = (r.sFlags & PF_COLOUR_FACTOR) ? fColourFactor : 1.0f;
    // PF_RANDOM_COLOUR draws a new number for each channel, so the hue varies too and not just the
    // strength. Neither it nor the colour factor touches alpha.
    for (int k = 0; k < 3; ++k) {
        const float fFirst = static_cast<float>(r.aiColour1[k]);
        const float fBase = (r.sFlags & PF_RANDOM_COLOUR)
                                ? fFirst + fR() * (static_cast<float>(r.aiColour2[k]) - fFirst)
                                : fFirst;
        p->afStartColour[k] = fBase * f / 255.0f;
    }
    p->afStartColour[3] = static_cast<float>(r.aiColour1[3]) / 255.0f;
    // Other types keep whatever end colour the particle had in its last use; their procedures do
    // not read it.
    if (r.sFlags & (PF_PULSE | PF_FADE)) {
        for (int k = 0; k < 3; ++k) p->afEndColour[k] = static_cast<float>(r.aiColour2[k]) * f / 255.0f;
        p->afEndColour[3] = static_cast<float>(r.aiColour2[3]) / 255.0f;
    }
    for (int k = 0; k < 4; ++k) p->afColour[k] = p->afStartColour[k];
    // 9. Size speed.
    p->fSizeSpeed = 0.1f * r.fSizeSpeed + 0.01f * (r.fSizeSpeedRange * fS());
    // 10. Flags and start position.
    p->iFlags = r.sFlags;
    // Set after the random offset, as this is the orbit's centre, the bounce floor and, with
    // PF_CHILD_AT_START, the child's birthplace.
    p->oStartPos = p->oPos;
    p->oPrevPos = p->oPos;
    // 11. Frames.
    if (r.ucFrameGrid == 0 || r.ucFrameGrid == 0x11) {
        p->iFrameCount = 1;
        p->fFrameWidth = p->fFrameHeight = 1.0f;
        p->sStartFrame = 0;
        p->sColumns = 1;
        p->fFrameRate = 0.0f;
    } else {
        // Columns are in the low four bits and rows in the high four: 0x24 is 4 columns by 2 rows,
        // 8 frames of 0.25 x 0.5. A zero half counts as 1, which keeps the divisions below valid.
        const int iColumns = (r.ucFrameGrid & 0xF) ? (r.ucFrameGrid & 0xF) : 1;
        const int iRows = (r.ucFrameGrid >> 4) ? (r.ucFrameGrid >> 4) : 1;
        p->sColumns = static_cast<short>(iColumns);
        p->iFrameCount = iColumns * iRows;
        p->fFrameWidth = 1.0f / static_cast<float>(iColumns);
        p->fFrameHeight = 1.0f / static_cast<float>(iRows);
        p->fFrameRate = static_cast<float>(r.cFrameRate);
        int iStart = 0;
        if (r.sFlags & PF_RANDOM_FRAME) {
            iStart = static_cast<int>(static_cast<float>(p->iFrameCount) * fR());
            // Covers a random value of exactly 1, which would give a frame past the last.
            if (iStart > p->iFrameCount - 1) iStart = p->iFrameCount - 1;
        }
        p->sStartFrame = static_cast<short>(iStart);
    }
}

// ---- Procedures --------------------------------------------------------------------------------

TParticleProc pGetParticleProc(int iFlags) {
    // Streak and fade give 1 + 4 = 5, which is partprocaccel_00101.
    const int iSelector = ((iFlags & PF_STREAK) ? 1 : 0) | ((iFlags & PF_PULSE) ? 2 : 0) | ((iFlags & PF_FADE) ? 4 : 0) |
                          ((iFlags & PF_ORBIT) ? 8 : 0) | ((iFlags & PF_BOUNCE) ? 16 : 0);
    for (const TProcEntry& e : kProcs)
        if (e.iSelector == iSelector) return e.pfProc;
    return partprocnull;
}

const char* szGetParticleProcName(TParticleProc pfProc) {
    for (const TProcEntry& e : kProcs)
        if (e.pfProc == pfProc) return e.szName;
    // Also the answer for a null pointer, which matches procparticles running partprocnull for it.
    return "partprocnull";
}

// Ages and kills particles, children included, without moving or queueing them, so types with an
// unlisted mix of flags still give their particles back to the pool.
void partprocnull(_PARTICLE* poFirst) {
    _PARTICLE* poNext;
    for (_PARTICLE* p = poFirst; p; p = poNext) {
        poNext = p->poNext;
        if (p->fLife < 0.0f)
            KillParticle(p);
        else
            p->fLife -= fSFXDeltaT;
    }
}

void procparticles() {
    // Must come before the first Begin: it empties the last update's queue and switches buffers.
    if (poPSysRenderer) poPSysRenderer->Reset();
    for (_PARTICLETYPE& r : particletype) {
        // Types without particles open no batch. A child born in this loop is updated in the same
        // pass if its type comes later in the table, otherwise at the next call.
        if (!r.poLive) continue;
        if (poPSysRenderer) poPSysRenderer->Begin(poTextureOf(r), eBlendOf(r));
        (r.pfProc ? r.pfProc : partprocnull)(r.poLive);
        if (poPSysRenderer) poPSysRenderer->End();
    }
}

void drawparticles() {
    if (!poPSysRenderer || !gDC) return;
    // Context 0 makes the model-view matrix identity, which is right because the update already
    // put the quads in view space. The queue is kept, so drawing again before the next update
    // repeats the same picture.
    poPSysRenderer->SetContext(0);
    poPSysRenderer->Flush();
    poPSysRenderer->RestoreContext(0);
}

float fGetPSysTypeDistance(int iType) {
    return iType >= 0 && iType < PARTICLE_TYPE_COUNT ? particletype[iType].fDistance : 0.0f;
}
