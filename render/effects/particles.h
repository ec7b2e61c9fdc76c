// Particles: a table of 350 particle types read from the disc, a pool of 2048 particles, and
// one update procedure per flag combination that moves, ages, recolours and queues a type's
// live particles as view-space billboards. Everything is static: no allocation after start-up
// besides the billboard batcher.
//
// Table file "data/others/fx/part/newparts.dat": exactly 350 records of 200 bytes, little-endian.
// Offsets within a record (x0.1: multiplied by 0.1 when a particle is made):
//   0, 4 unused; 8 i32 texture index (37 or more: 36); 12 i32 life, hundredths of a second;
//   16 i32 child count; 20 i32 child type; 24 f32 emission rate, particles per second;
//   28..40 i32 first colour R, G, B, A (0..255); 44..56 second colour;
//   60/64 f32 position offset x base/range; 68/72 velocity x base/random part (x0.1; offset 68
//   is also the factor a child type applies to its parent's velocity); 76/80 acceleration x
//   (x0.1); 84..104 the same for y; 108..128 for z; 132/136 size base/range;
//   140/144 size speed (x0.1, range x0.01); 148/152 size acceleration (x0.1);
//   156/160 angle, degrees; 164/168 spin (/ 2 pi); 172/176 spin acceleration (bounce factor);
//   180 i32 blend mode; 184 i16 flags (low 11 bits kept); 186 u8 frame grid (low nibble
//   columns, high nibble rows, 0 counting 1; 0 and 0x11: the whole texture); 187 i8 frame rate;
//   188 f32 emission distance; 192, 196 ignored.
#pragma once
#include "foundation/maths.h"

class CBBRenderer;
class CTex;

constexpr int PARTICLE_TYPE_COUNT = 350;
constexpr int PARTICLE_POOL_SIZE = 2048;
constexpr int PARTICLE_TEXTURE_COUNT = 37;
constexpr int PARTICLE_RECORD_SIZE = 200;
constexpr int PARTICLE_FILE_SIZE = PARTICLE_TYPE_COUNT * PARTICLE_RECORD_SIZE;

enum EParticleFlag {
    PF_PULSE = 0x1,          // start colour -> end colour at mid-life -> start colour
    PF_STREAK = 0x2,         // stretched from the previous to the current position
    PF_FADE = 0x4,           // start colour -> end colour over the life
    PF_RANDOM_LIFE = 0x8,    // between half and all of the record's life
    PF_RANDOM_COLOUR = 0x10, // each start channel between the first and second colour
    PF_COLOUR_FACTOR = 0x20, // the emitter's colour factor scales both colours
    PF_ORBIT = 0x40,         // on an ellipsoid around the start position
    PF_BOUNCE = 0x80,        // bounces at the start height (with PF_FADE)
    PF_MIN_SIZE = 0x100,     // never drawn smaller than 0.2 x its distance
    PF_CHILD_AT_START = 0x200,
    PF_RANDOM_FRAME = 0x400,
};

struct _PARTICLE {
    MTH_CPoint3 oPos;
    MTH_CPoint3 oVel;        // per second
    float fSpin;             // radians per second
    MTH_CPoint3 oAcc;        // added to the velocity per second
    float fSpinAcc;          // added to the spin per second; the bounce factor
    float fAngle;            // radians; a streak's half-width
    float fSize;             // half the side of the billboard
    float fSizeSpeed;
    float fSizeAcc;
    float afStartColour[4];
    float afEndColour[4];
    float afColour[4];       // drawn
    float fInvLife;
    float fLife;             // seconds left; dies below 0
    int iType;               // -1 while free
    int iFlags;
    MTH_CPoint3 oPrevPos;
    _PARTICLE* poPrev;
    _PARTICLE* poNext;
    MTH_CPoint3 oStartPos;
    float fFrameWidth;       // 1 / columns
    float fFrameHeight;      // 1 / rows
    float fFrameRate;
    short sStartFrame;
    short sColumns;
    int iFrameCount;         // 1: the whole texture
};

typedef void (*TParticleProc)(_PARTICLE* poFirst);

// A type record as read (the file's fields), and the two run-time words.
struct _PARTICLETYPE {
    int aiUnused[2];
    int iTexture;
    int iLife;
    int iChildCount;
    int iChildType;
    float fRate;
    int aiColour1[4];
    int aiColour2[4];
    // Per axis x, y, z: position base and range, velocity base and random part, acceleration
    // base and range.
    float afAxis[3][6];
    float fSize, fSizeRange;
    float fSizeSpeed, fSizeSpeedRange;
    float fSizeAcc, fSizeAccRange;
    float fAngle, fAngleRange;
    float fSpin, fSpinRange;
    float fSpinAcc, fSpinAccRange;
    int iBlendMode;
    short sFlags;
    unsigned char ucFrameGrid;
    signed char cFrameRate;
    float fDistance;
    TParticleProc pfProc;
    _PARTICLE* poLive;
};
enum { AXIS_POS = 0, AXIS_POS_RANGE, AXIS_VEL, AXIS_VEL_RANDOM, AXIS_ACC, AXIS_ACC_RANGE };

extern _PARTICLETYPE particletype[PARTICLE_TYPE_COUNT];
extern _PARTICLE particlepool[PARTICLE_POOL_SIZE];
extern _PARTICLE* freeparticles;
extern CTex* particletex[PARTICLE_TEXTURE_COUNT];
extern const char* const szTexFilenames[PARTICLE_TEXTURE_COUNT];  // under "data/others/fx/"
extern CBBRenderer* poPSysRenderer;

// Reads a table image into the records (their run-time words kept) and applies the load rules.
// A file that is not exactly 70000 bytes is refused (false, with the reason) and the table
// keeps its contents; the rules are applied either way.
bool bReadParticleTable(const unsigned char* pucData, long lSize, const char*& rszReason);
// The load rules on every record: texture index clamped to 36, flags masked to 11 bits, the
// procedure chosen, a child type that is the type itself or outside the table cleared (no child).
void ApplyParticleLoadRules();
// Loads the table through the archive manager. A missing file leaves the table as it was; a
// refused one too, with a message in the debug text.
void loadparticlefile(const char* szName);
// The table, an empty pool, the 37 textures and the batcher (2048 billboards, 16 a batch).
void initparticlesystem();
void finishparticlesystem();
// Every live list empty; the whole pool on the free list in pool order, type -1.
void killallparticles();
// count particles moved from the free list's head to the head of the type's live list, in
// order; the first of them, or null (nothing taken) when count is 0 or fewer are free.
_PARTICLE* getparticles(int iCount, int iType);
// Creates the whole particles contained in fAmount (fAmount x rate) between Q and P with a
// velocity offset between E and D; returns what remains of the amount.
float createnparticletype(int iType, float fAmount, MTH_CPoint3& roP, MTH_CPoint3& roQ, MTH_CPoint3& roD,
                          MTH_CPoint3& roE, float fColourFactor);
// Initialises a particle whose type is stored in it.
void initparticle(_PARTICLE* poParticle, float fX, float fY, float fZ, float fDX, float fDY, float fDZ,
                  float fColourFactor);
// The update procedure of a flag set: partprocaccel_ and the selector's bits (0x80, 0x40, 0x4,
// 0x1, 0x2 from the left), or partprocnull.
TParticleProc pGetParticleProc(int iFlags);
// The procedure's name ("partprocaccel_00101", "partprocnull").
const char* szGetParticleProcName(TParticleProc pfProc);
// Particles of a flag set without procedure age and die without being moved or drawn.
void partprocnull(_PARTICLE* poFirst);
// Once per update: the batcher reset, then each type with live particles updated and queued as
// one batch of its texture and blend mode.
void procparticles();
// Draws what the last procparticles queued, in view space.
void drawparticles();
float fGetPSysTypeDistance(int iType);
