/*
 * Computes how a sound placed in space is heard: its attenuation by distance, Doppler pitch and
 * pan, surround or angle relative to a microphone. It keeps two linked lists of microphones, one
 * for the event side and one for the mixing side, where each event microphone owns a mixing one
 * through its handle. Positions reach the mixing list through the set-parameter call, and the
 * conversion functions then turn public sound parameters into private ones from the head of that
 * list. Attenuation goes through a replaceable hook and falls back on the roll-off law here.
 * Volumes are in dB, stored as fixed-point reals with 65536 for one.
 */
#include "sound/engine/runtime/snd3d.h"

#include <cmath>
#include <cstring>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndhandles.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndthread.h"

namespace {

constexpr uint32_t kWarning = 8;
constexpr uint32_t kErrorStaticParameters = 30;
constexpr float kMinDb = -96.0f;

// Fields run saturation, background, transit, inaudible. With the last three off, the level
// follows 20 log10(0.5 / d) beyond 0.5.
_RollOffParam s_stDefaultRollOff = {0.5f, SND_C_ROLLOFF_OFF, SND_C_ROLLOFF_OFF, SND_C_ROLLOFF_OFF};
// Full volume below 100, then an almost immediate fade to the floor between 100.01 and 100.02.
const _RollOffParam s_stSpeakerRollOff = {100.0f, SND_C_ROLLOFF_OFF, 100.01f, 100.02f};

// Off and default are marker values stored in the distance itself, hence the exact comparisons.
bool IsOn(float fDistance) { return fDistance != SND_C_ROLLOFF_OFF; }
float OrDefault(float fDistance, float fDefault) { return fDistance == SND_C_ROLLOFF_DEFAULT ? fDefault : fDistance; }

_SND_tdstVectorFloat Sub(const _SND_tdstVectorFloat& a, const _SND_tdstVectorFloat& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// ---- microphones
void ZeroVector(void*, _SND_tdstVectorFloat* pst) { *pst = {0.0f, 0.0f, 0.0f}; }
void DefaultNormal(void*, _SND_tdstVectorFloat* pst) { *pst = {0.0f, 0.0f, 1.0f}; }
void DefaultTangent(void*, _SND_tdstVectorFloat* pst) { *pst = {1.0f, 0.0f, 0.0f}; }
// Until the game installs its own callbacks, a microphone rests at the origin, facing +z with its
// tangent along +x.
const _SND_tdstAllRetSoundMicro s_stDefaultCallbacks = {ZeroVector, ZeroVector, DefaultNormal, DefaultTangent};
_SND_tdstAllRetSoundMicro s_stCallbacks = s_stDefaultCallbacks;
MICRO_DESCRIPTION_* s_pstMicros = nullptr;
int32_t s_lNbMicros = 0;

struct MicroSxd {
    _MicroParam stParam;
    // Set at creation and cleared by the first parameters received; until then the microphone is
    // skipped by the conversion.
    int32_t bInactive;
    MicroSxd* pNext;
    MicroSxd* pPrevious;
    void* hHandle;
};
MicroSxd* s_pstMicrosSxd = nullptr;
SndHandleTable<MicroSxd, SND_C_HANDLE_MICRO, 8> s_oMicroHandles;
int32_t s_lNbMicrosSxd = 0;

// Links a microphone (its pNext null) at the end of a list.
template <typename T>
void AppendMicro(T*& pstHead, T* pst) {
    // Points at the link to be written, so an empty list needs no case of its own: the link is
    // then the head itself.
    T** ppLast = &pstHead;
    T* pstPrevious = nullptr;
    while (*ppLast) {
        pstPrevious = *ppLast;
        ppLast = &(*ppLast)->pNext;
    }
    pst->pPrevious = pstPrevious;
    *ppLast = pst;
}

// Stands in when the list is empty, so that position queries still get a valid orientation.
const _MicroParam s_stNoMicro = {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
const _MicroParam& FirstMicro() { return s_pstMicrosSxd ? s_pstMicrosSxd->stParam : s_stNoMicro; }

// ---- hooks
SND_tdfnGetResourceChannels s_pfnResourceChannels = nullptr;
// The sound's own roll-off applies only with its flag; otherwise null makes the distance law use
// the global default.
float DefaultAttenuation(const _SoundParam* pstParam, const _SND_tdstVectorFloat* pstMicroPos) {
    const _SND_tdstVectorFloat stD = Sub(pstParam->stPosition, *pstMicroPos);
    const _RollOffParam* pstRollOff = (pstParam->ulFlags & SND_C_PARAM_FLAG_OWN_ROLLOFF) ? &pstParam->stRollOff : nullptr;
    return SND_fn_fDistanceToVolumeEx(SND_fn_fPseudoNormeVectorSnd(&stD), pstRollOff);
}
SND_tdfnRollOffAttenuation s_pfnAttenuation = DefaultAttenuation;

// Scales by 65536, so -96 dB becomes -6291456. The Doppler factor passes through here as well,
// with 1.0 giving 65536.
SndReal FloatToReal(float fDb) { return SND_fn_rFloatToRealSnd(fDb * 65536.0f); }

// The pan law: 20 log10(pan / 64) to two decimals, in engine reals.
struct PanLaw {
    SndReal a_r[129];
    PanLaw() {
        // The logarithm of 0 is not finite, so the far end gets -100 dB, below the -96 floor
        // applied later.
        a_r[0] = -100 * SND_C_REAL_ONE;
        for (int i = 1; i < 64; ++i) {
            // Rounds to hundredths of a dB: index 32 gives -6.02.
            const double dDb = std::round(2000.0 * std::log10(i / 64.0)) / 100.0;
            a_r[i] = static_cast<SndReal>(dDb * 65536.0);
        }
        // From the centre on, the side stays at full level, so a centred sound loses nothing on
        // either side.
        for (int i = 64; i <= 128; ++i) a_r[i] = 0;
    }
};
const PanLaw s_oPanLaw;

struct SurroundTables {
    float a_fLt[360];
    float a_fRt[360];
    SurroundTables() {
        const double dDegree = 3.14159265358979323846 / 180.0;
        for (int a = 0; a < 360; ++a) {
            // One step of the index is half a degree, starting at 45: index 0 gives 0.707 on both
            // sides, index 90 gives 0 for Lt and 1 for Rt.
            a_fLt[a] = static_cast<float>(std::cos((45.0 + a / 2.0) * dDegree));
            a_fRt[a] = static_cast<float>(std::sin((45.0 + a / 2.0) * dDegree));
        }
    }
};
const SurroundTables s_oSurround;

// Covers 720 steps with a table of 360: the second half lies 180 degrees further, where sine and
// cosine change sign. An angle of -90 becomes 630 and reads the negated entry 270.
float SurroundCoef(const float* pfTable, int32_t lAngle) {
    int32_t a = lAngle % 720;
    if (a < 0) a += 720;
    return a < 360 ? pfTable[a] : -pfTable[a - 360];
}

}  // namespace

// ---- fast maths
float SND_fn_fFastLog2(float x) {
    uint32_t ulBits = 0;
    std::memcpy(&ulBits, &x, sizeof ulBits);
    // Read as an integer and divided by 2^23, a positive float's bits give its exponent plus its
    // mantissa fraction, a straight-line log2. The input must be positive.
    const float e = static_cast<float>(ulBits) * (1.0f / 8388608.0f) - 127.0f;
    const float f = e - std::floor(e);
    // Bends the straight line towards the true curve, with no change at powers of two: 8 gives 3,
    // and 1.5 gives 0.587 against the exact 0.585.
    return e + 0.346607f * (f - f * f);
}

float SND_fn_fFastPow2(float y) {
    const float f = y - std::floor(y);
    // The reverse of the logarithm above: builds the bit pattern from the exponent and a corrected
    // fraction. For y = 0.5 the result is about 1.415.
    const float fBits = (127.0f + y - 0.33971f * (f - f * f)) * 8388608.0f;
    // Written as a negation so that a NaN also returns 0 here, along with exponents too small to
    // represent.
    if (!(fBits > 0.0f)) return 0.0f;
    const uint32_t ulBits = fBits >= 4278190080.0f ? 0x7F000000u : static_cast<uint32_t>(fBits);
    float r = 0;
    std::memcpy(&r, &ulBits, sizeof r);
    return r;
}

// 0.30103 is log10(2), which turns the base-2 logarithm into a decimal one.
float SND_fn_fFastLinearToDb(float x) { return 20.0f * 0.30103f * SND_fn_fFastLog2(x); }

// ---- roll-off
void SND_fn_vSetDefaultRollOff(const _RollOffParam* p) {
    // Default markers resolve to fixed values here, not to the previous defaults. Saturation is
    // set first because the background test below needs it.
    s_stDefaultRollOff.fDistSatur = OrDefault(p->fDistSatur, 0.5f);
    float fBack = OrDefault(p->fDistBackGround, SND_C_ROLLOFF_OFF);
    // A background distance inside the saturation zone is switched off: saturation 5 with
    // background 2 leaves no background.
    if (fBack < s_stDefaultRollOff.fDistSatur) fBack = SND_C_ROLLOFF_OFF;
    s_stDefaultRollOff.fDistBackGround = fBack;
    s_stDefaultRollOff.fDistTransitLinear = OrDefault(p->fDistTransitLinear, SND_C_ROLLOFF_OFF);
    s_stDefaultRollOff.fDistInaudible = OrDefault(p->fDistInaudible, SND_C_ROLLOFF_OFF);
}

void SND_fn_vGetDefaultRollOff(_RollOffParam* p) { *p = s_stDefaultRollOff; }

const _RollOffParam& SND_GetSpeakerRolloff() { return s_stSpeakerRollOff; }

float SND_fn_fDistanceToVolume(float fDistance) { return SND_fn_fDistanceToVolumeEx(fDistance, nullptr); }

// Works in zones: 0 dB inside saturation, then a fall of about 6 dB per doubling of distance,
// then, when both transit and inaudible are on, a straight fade in amplitude down to the floor.
// Default markers in the given roll-off are filled from the global one.
float SND_fn_fDistanceToVolumeEx(float d, const _RollOffParam* pstRollOff) {
    const _RollOffParam& r = pstRollOff ? *pstRollOff : s_stDefaultRollOff;
    const float fSatur = OrDefault(r.fDistSatur, s_stDefaultRollOff.fDistSatur);
    const float fBack = OrDefault(r.fDistBackGround, s_stDefaultRollOff.fDistBackGround);
    const float fTransit = OrDefault(r.fDistTransitLinear, s_stDefaultRollOff.fDistTransitLinear);
    const float fInaudible = OrDefault(r.fDistInaudible, s_stDefaultRollOff.fDistInaudible);
    // Beyond the background distance the level stops falling, because the distance is capped
    // before the zones are tested.
    if (IsOn(fBack) && d > fBack) d = fBack;
    if (d < fSatur) return 0.0f;
    // The linear fade needs both of its distances; with either one off, the logarithmic law runs
    // on without a limit.
    if (!IsOn(fTransit) || !IsOn(fInaudible) || d < fTransit) {
        if (fSatur <= 0.0f) {
            SND_fn_vDisplayError(kErrorStaticParameters, "\nDistSatur must be greater than 0.\n)");
            return kMinDb;
        }
        // With saturation 1 and a distance of 10, this gives about -20 dB.
        const float fDb = SND_fn_fFastLinearToDb(fSatur / d);
        return fDb < kMinDb ? kMinDb : fDb;
    }
    // Past this test d lies between transit and inaudible, so the divisor below is above zero.
    if (d >= fInaudible) return kMinDb;
    // 3.321928 is log2(10), so this turns dB back into an amplitude, about saturation / transit,
    // where the fade begins.
    const float fAmplitudeT = SND_fn_fFastPow2(3.321928f * SND_fn_fFastLinearToDb(fSatur / fTransit) / 20.0f);
    // With saturation 1, transit 10 and inaudible 20, a distance of 15 gives 0.1 x 5 / 10 = 0.05,
    // about -26 dB.
    const float fAmplitude = fAmplitudeT * (fInaudible - d) / (fInaudible - fTransit);
    // Keeps zero and NaN away from the logarithm.
    if (!(fAmplitude > 0.0f)) return kMinDb;
    const float fDb = SND_fn_fFastLinearToDb(fAmplitude);
    return fDb < kMinDb ? kMinDb : fDb;
}

// Reports the first rule broken and leaves the message null when the distances pass.
bool SND_Sound3d_PrivateMethods::fn_bCheckRollOffValidity(const _SND_tdstRollOffParam& r, const char*& szMessage) {
    const bool bTransit = IsOn(r.fDistTransitLinear), bInaudible = IsOn(r.fDistInaudible);
    szMessage = nullptr;
    if (bTransit && bInaudible && r.fDistInaudible < r.fDistTransitLinear)
        szMessage = "RollOff's DistInaudible must be greater than TransitLinear.";
    else if (!IsOn(r.fDistSatur))
        szMessage = "RollOff's DistSatur cannot be disabled.";
    else if (r.fDistSatur <= 0.0f)
        szMessage = "RollOff's DistSatur must be greater than 0.0";
    else if (IsOn(r.fDistBackGround) && r.fDistBackGround < r.fDistSatur)
        szMessage = "RollOff's BackGround must be greater than Saturation";
    else if (bTransit && bInaudible) {
        // Equal transit and inaudible distances get past the first test, which is strict, and are
        // refused here.
        if (r.fDistInaudible <= r.fDistTransitLinear || r.fDistSatur > r.fDistTransitLinear)
            szMessage =
                "RollOff's distances must respect: Saturation Distance < TransitToLinear Distance < Inaudible distance.";
    } else if (bTransit != bInaudible) {
        szMessage = "RollOff's Transition and inaudible distances are not in phase.";
    }
    return szMessage == nullptr;
}

// An invalid roll-off is reported but converted all the same, so the private copy is filled in
// either case.
void ConvertPublicToPrivateRollOffParam(const _SND_tdstRollOffParam& stPublic, _RollOffParam& stPrivate) {
    const char* szMessage = nullptr;
    if (!SND_Sound3d_PrivateMethods::fn_bCheckRollOffValidity(stPublic, szMessage))
        SND_fn_vDisplayError(kWarning, szMessage);
    stPrivate.fDistSatur = OrDefault(stPublic.fDistSatur, s_stDefaultRollOff.fDistSatur);
    stPrivate.fDistBackGround = OrDefault(stPublic.fDistBackGround, s_stDefaultRollOff.fDistBackGround);
    stPrivate.fDistTransitLinear = OrDefault(stPublic.fDistTransitLinear, s_stDefaultRollOff.fDistTransitLinear);
    stPrivate.fDistInaudible = OrDefault(stPublic.fDistInaudible, s_stDefaultRollOff.fDistInaudible);
}

void SND_fn_vSetDefaultSoundRollOff(const _SND_tdstRollOffParam* pstRollOff) {
    SND_CApiLockScope oLock;
    if (!pstRollOff) {
        SND_fn_vDisplayError(kWarning, "");
        return;
    }
    const char* szMessage = nullptr;
    // Unlike the per-sound conversion, a bad set is dropped here and the previous default stays.
    if (!SND_Sound3d_PrivateMethods::fn_bCheckRollOffValidity(*pstRollOff, szMessage)) {
        SND_fn_vDisplayError(kWarning, szMessage);
        return;
    }
    const _RollOffParam stRollOff = {pstRollOff->fDistSatur, pstRollOff->fDistBackGround, pstRollOff->fDistTransitLinear,
                                     pstRollOff->fDistInaudible};
    SND_fn_vSetDefaultRollOff(&stRollOff);
}

// ---- spatial
float SND_fn_fDopplerPitch(const _SND_tdstVectorFloat* pstSourcePos, const _SND_tdstVectorFloat* pstSourceSpeed,
                           const _SND_tdstVectorFloat* pstMicroPos, const _SND_tdstVectorFloat* pstMicroSpeed) {
    const _SND_tdstVectorFloat stD = Sub(*pstSourcePos, *pstMicroPos);
    const float n = SND_fn_fPseudoNormeVectorSnd(&stD);
    if (SND_C_SPEED_OF_SOUND == 0 || SND_SndFloatEqual(n, 0.0f, 0.0001f)) return 1.0f;
    // Both projections below carry a factor n, so the speed of sound is multiplied by it rather
    // than dividing each of them.
    const float c = n * SND_C_SPEED_OF_SOUND;
    const float a = SND_fn_fScalaireVectorSnd(pstSourceSpeed, &stD);
    const float b = SND_fn_fScalaireVectorSnd(pstMicroSpeed, &stD);
    // Speeds along the line at or above that of sound leave the pitch alone, which keeps the
    // divisor above zero.
    if (a >= c || b >= c) return 1.0f;
    // A source receding at half the speed of sound from a still microphone gives 0.5, one
    // approaching at that speed 1.5.
    return (c - a) / (c - b);
}

namespace {
// Maps the source's direction along an axis to 0..128 with 64 in the middle. A projection of half
// the distance gives 96, or 32 when inverted.
uint8_t PanAlong(const _SND_tdstVectorFloat* pstSourcePos, const _SND_tdstVectorFloat* pstMicroPos,
                 const _SND_tdstVectorFloat* pstAxis, bool bInverted) {
    const _SND_tdstVectorFloat stD = Sub(*pstSourcePos, *pstMicroPos);
    const float n = SND_fn_fPseudoNormeVectorSnd(&stD);
    const float p = SND_fn_fScalaireVectorSnd(&stD, pstAxis);
    // A source on top of the microphone has no direction; this also avoids dividing by zero.
    if (SND_SndFloatEqual(2.0f * n, 0.0f, 0.00001f)) return 64;
    // The projection can reach or pass the norm, so the two ends are settled before the division.
    if (p <= -n) return bInverted ? 128 : 0;
    if (p >= n) return bInverted ? 0 : 128;
    float fPan = bInverted ? 64.0f - 128.0f * p / (2.0f * n) : 64.0f + 128.0f * p / (2.0f * n);
    SND_ClampValue(fPan, 0.0f, 128.0f);
    return static_cast<uint8_t>(fPan);
}
}  // namespace

uint8_t SND_fn_ucPositionToPan(const _SND_tdstVectorFloat* pstSourcePos, const _SND_tdstVectorFloat* pstMicroPos,
                               const _SND_tdstVectorFloat*, const _SND_tdstVectorFloat* pstMicroTangent) {
    return PanAlong(pstSourcePos, pstMicroPos, pstMicroTangent, false);
}

// Inverted, so a source straight ahead along the normal gives 0 and one behind gives 128.
uint8_t SND_fn_ucPositionToSurround(const _SND_tdstVectorFloat* pstSourcePos, const _SND_tdstVectorFloat* pstMicroPos,
                                    const _SND_tdstVectorFloat* pstMicroNormal) {
    return PanAlong(pstSourcePos, pstMicroPos, pstMicroNormal, true);
}

// Returns the direction as a fraction of a turn in the first microphone's plane: 0 along the
// normal, 0.25 along the tangent, 0.5 behind. Without a microphone it is 0.
float fn_fGetObjectAngleWithMicroNor(const _SND_tdstVectorFloat* pstSourcePos) {
    if (!s_pstMicrosSxd) return 0.0f;
    const _MicroParam& m = FirstMicro();
    const _SND_tdstVectorFloat stD = Sub(*pstSourcePos, m.stPosition);
    const float x = SND_fn_fScalaireVectorSnd(&stD, &m.stNormal);
    const float y = SND_fn_fScalaireVectorSnd(&stD, &m.stTangeant);
    // Directions on an axis are answered directly, which also keeps x = 0 out of the division
    // below.
    if (x == 0.0f) return y == 0.0f ? 0.0f : (y > 0.0f ? 0.25f : 0.75f);
    if (y == 0.0f) return x > 0.0f ? 0.0f : 0.5f;
    const float t = SND_fn_fFastAtan(y / x);
    // The quotient loses the signs of x and y, so the quarter is recovered from y: x = -1, y = 1
    // gives t = -0.125 and a result of 0.375.
    if (t < 0.0f) return y > 0.0f ? t + 0.5f : t + 1.0f;
    return y >= 0.0f ? t : t + 0.5f;
}

// Moves a running angle the short way round to the direction s, over a range of 720. From 350 to
// 10 it goes forward to 370, not back to 10; from 710 to 10 it passes 720 and wraps to 10. The
// double range matches the surround coefficients, which change sign after 360.
int32_t SND_fn_lSoundAngleToSurroundAngle(int32_t a, int32_t s) {
    const int32_t r = a % 360;
    const int32_t lDiff = s > r ? s - r : r - s;
    int32_t lStep = 0;
    // More than half a turn apart, the way round the other side is shorter, so the step takes the
    // opposite sign.
    if (lDiff > 180)
        lStep = s > r ? -(360 - lDiff) : 360 - lDiff;
    else
        lStep = s < r ? -lDiff : lDiff;
    int32_t lResult = a + lStep;
    if (lResult < 0)
        lResult += 720;
    else if (lResult >= 720)
        lResult -= 720;
    return lResult;
}

float SND_fn_fGetSurroundLtCoef(int32_t lAngle) { return SurroundCoef(s_oSurround.a_fLt, lAngle); }
float SND_fn_fGetSurroundRtCoef(int32_t lAngle) { return SurroundCoef(s_oSurround.a_fRt, lAngle); }

const SndReal* SND_fn_prGetPanLaw() { return s_oPanLaw.a_r; }

// Looks up each side in the same table, mirrored. At pan 32 the right side loses 6.02 dB and the
// left, index 96, loses nothing.
void SND_fn_vVolPanToVolLR(SndReal rVolume, uint8_t ucPan, SndReal* prLeft, SndReal* prRight) {
    if (!prLeft || !prRight) return;
    const int32_t lPan = ucPan > 128 ? 128 : ucPan;
    // Summed in 64 bits so that a very low volume plus the pan loss cannot wrap before the floor
    // is applied.
    const int64_t llRight = static_cast<int64_t>(rVolume) + s_oPanLaw.a_r[lPan];
    const int64_t llLeft = static_cast<int64_t>(rVolume) + s_oPanLaw.a_r[128 - lPan];
    const int64_t llFloor = static_cast<int64_t>(kMinDb) * SND_C_REAL_ONE;
    *prRight = static_cast<SndReal>(llRight < llFloor ? llFloor : llRight);
    *prLeft = static_cast<SndReal>(llLeft < llFloor ? llFloor : llLeft);
}

void SND_ClampValue(float& fValue, float fLow, float fHigh) {
    if (fValue < fLow) fValue = fLow;
    if (fValue > fHigh) fValue = fHigh;
}

// ---- microphones, event side
void init_micro_fct() {
    s_pstMicros = nullptr;
    s_lNbMicros = 0;
    s_stCallbacks = s_stDefaultCallbacks;
}

// Null leaves the current callbacks in place.
void SND_fn_vSetRetSoundMicros(const _SND_tdstAllRetSoundMicro* pstCallbacks) {
    SND_CApiLockScope oLock;
    if (pstCallbacks) s_stCallbacks = *pstCallbacks;
}

namespace {
void Normalise(_SND_tdstVectorFloat& v, const _SND_tdstVectorFloat& stAxis) {
    // A zero vector has no direction, so it takes the fallback axis; that axis is 65536 long and
    // is scaled down by the test below.
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) v = stAxis;
    const float n = SND_fn_fPseudoNormeVectorSnd(&v);
    // Vectors whose length is already near 1 are left as they are; only those outside 0.55..1.45
    // are divided.
    if (n < 0.55f || n > 1.45f) v = {v.x / n, v.y / n, v.z / n};
}
}  // namespace

// Asks the callbacks for the microphone's state, then brings the two directions to roughly unit
// length, since the pan computations compare projections on them with the plain distance.
void GetMicroParam(MICRO_DESCRIPTION_* pstMicro, _MicroParam* pstParam) {
    s_stCallbacks.pfnPosition(pstMicro, &pstParam->stPosition);
    s_stCallbacks.pfnSpeed(pstMicro, &pstParam->stSpeed);
    s_stCallbacks.pfnNormal(pstMicro, &pstParam->stNormal);
    s_stCallbacks.pfnTangent(pstMicro, &pstParam->stTangeant);
    Normalise(pstParam->stNormal, {65536.0f, 0.0f, 0.0f});
    Normalise(pstParam->stTangeant, {0.0f, 65536.0f, 0.0f});
}

void SND_fn_vDestroyAllSoundMicros() {
    SND_CApiLockScope oLock;
    s_lNbMicros = 0;
    while (s_pstMicros) {
        // The link is read before the node is freed.
        MICRO_DESCRIPTION_* pstNext = s_pstMicros->pNext;
        SND_fn_vDestroyMicroSxdMic(s_pstMicros->hMicroSxd);
        ZorvExt::Memory::Free(s_pstMicros);
        s_pstMicros = pstNext;
    }
}

int32_t SND_fn_lGetNbSoundMicros() { return s_lNbMicros; }

MICRO_DESCRIPTION_* SND_fn_pGetFirstSoundMicro() { return s_pstMicros; }

MICRO_DESCRIPTION_* SND_fn_pCreateSoundMicro() {
    SND_CApiLockScope oLock;
    auto* pst = static_cast<MICRO_DESCRIPTION_*>(ZorvExt::Memory::Alloc(sizeof(MICRO_DESCRIPTION_), 4));
    if (!pst) return nullptr;
    // The two microphones exist as a pair: if the mixing one cannot be made, the event one is
    // released and nothing is linked.
    pst->hMicroSxd = SND_fn_hCreateMicroSxdMic();
    if (!pst->hMicroSxd) {
        ZorvExt::Memory::Free(pst);
        return nullptr;
    }
    // The append writes only the previous link, so the next one must be null beforehand.
    pst->pNext = nullptr;
    AppendMicro(s_pstMicros, pst);
    ++s_lNbMicros;
    return pst;
}

// ---- microphones, mixing side
int32_t SND_fn_eInitSxdMic(_SND_tdstInitStruct*) {
    while (s_pstMicrosSxd) SND_fn_vDestroyMicroSxdMic(s_pstMicrosSxd->hHandle);
    s_lNbMicrosSxd = 0;
    return 1;
}

void* SND_fn_hCreateMicroSxdMic() {
    MicroSxd* pst = static_cast<MicroSxd*>(ZorvExt::Memory::Alloc(sizeof(MicroSxd), alignof(MicroSxd)));
    if (!pst) return nullptr;
    // Registered before the structure is filled, because the handle is stored inside it; 0 means
    // no handle was given and the memory is released.
    const uint32_t ulHandle = s_oMicroHandles.Add(pst);
    if (!ulHandle) {
        ZorvExt::Memory::Free(pst);
        return nullptr;
    }
    *pst = MicroSxd{s_stNoMicro, 1, nullptr, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(ulHandle))};
    AppendMicro(s_pstMicrosSxd, pst);
    ++s_lNbMicrosSxd;
    return pst->hHandle;
}

void SND_fn_vSetMicroParamSxdMic(void* hMicro, const _MicroParam* pstParam) {
    MicroSxd* p = s_oMicroHandles.Find(reinterpret_cast<intptr_t>(hMicro), "microphone");
    if (!p || !pstParam) return;
    // The first parameters bring the microphone into use.
    p->bInactive = 0;
    p->stParam = *pstParam;
}

void SND_fn_vDestroyMicroSxdMic(void* hMicro) {
    // Taking the handle out of the table first makes a second destruction find nothing, and it is
    // then reported instead of freeing twice.
    MicroSxd* p = s_oMicroHandles.Remove(reinterpret_cast<intptr_t>(hMicro));
    if (!p) {
        SND_fn_vReportDeadHandle("microphone", reinterpret_cast<intptr_t>(hMicro));
        return;
    }
    (p->pPrevious ? p->pPrevious->pNext : s_pstMicrosSxd) = p->pNext;
    if (p->pNext) p->pNext->pPrevious = p->pPrevious;
    ZorvExt::Memory::Free(p);
    --s_lNbMicrosSxd;
}

int32_t SND_fn_lGetNbMicroSxdMic() { return s_lNbMicrosSxd; }

_SND_tdstVectorFloat SND_GetMicroPosition() { return FirstMicro().stPosition; }

// Gives a point around the first microphone: speakers 1 and 3 lie against the tangent, 2 and 4
// along it, at ten units. With the default orientation and 30 degrees, speaker 1 is at (-5, 0,
// 8.66) and speaker 2 at (5, 0, 8.66).
_SND_tdstVectorFloat SND_GetSpeakerPositionFromAngle(_SND_tdeAngle eAngle, _tdeSpeaker eSpeaker) {
    // Cosine and sine of 0, 30, 45, 90, 120 and 135 degrees, indexed by the angle's enumeration
    // value.
    static const float s_aafCosSin[6][2] = {{1.0f, 0.0f},          {0.8660254f, 0.5f},   {0.70710678f, 0.70710678f},
                                            {0.0f, 1.0f},          {-0.5f, 0.8660254f}, {-0.70710678f, 0.70710678f}};
    const _MicroParam& m = FirstMicro();
    // An angle outside the table counts as 0 degrees, straight ahead.
    const float c = eAngle >= 0 && eAngle < 6 ? s_aafCosSin[eAngle][0] : 1.0f;
    const float s = eAngle >= 0 && eAngle < 6 ? s_aafCosSin[eAngle][1] : 0.0f;
    const _SND_tdstVectorFloat &P = m.stPosition, &N = m.stNormal, &T = m.stTangeant;
    switch (eSpeaker) {
        case SND_E_SPEAKER_CENTRE:
            return {P.x + 10 * N.x, P.y + 10 * N.y, P.z + 10 * N.z};
        case SND_E_SPEAKER_1:
        case SND_E_SPEAKER_3:
            return {P.x + 10 * (c * N.x - s * T.x), P.y + 10 * (c * N.y - s * T.y), P.z + 10 * (c * N.z - s * T.z)};
        case SND_E_SPEAKER_2:
        case SND_E_SPEAKER_4:
            return {P.x + 10 * (c * N.x + s * T.x), P.y + 10 * (c * N.y + s * T.y), P.z + 10 * (c * N.z + s * T.z)};
        case SND_E_SPEAKER_FRONT:
            return {P.x + N.x, P.y + N.y, P.z + N.z};
        default:
            // An unknown speaker gets the world origin, not a place relative to the microphone.
            return {0.0f, 0.0f, 0.0f};
    }
}

// ---- conversions
void SND_fn_vSetResourceChannelsHook(SND_tdfnGetResourceChannels pfnGet) { s_pfnResourceChannels = pfnGet; }

bool SND_fn_bGetResourceChannels(const _tdstBlockResourceMem* pstResource, int32_t lTrack, SND_tdstResourceChannels* pstOut) {
    // Without a resource or a hook the output is left untouched, so callers set their own defaults
    // first.
    return pstResource && s_pfnResourceChannels && s_pfnResourceChannels(pstResource, lTrack, pstOut);
}

void SND_fn_vSetRollOffAttenuationHook(SND_tdfnRollOffAttenuation pfnGet) {
    // Null restores the built-in law, so the pointer can be called without a test.
    s_pfnAttenuation = pfnGet ? pfnGet : DefaultAttenuation;
}

namespace {
// Writes only the fields of the current format, which must already be set: an angle leaves both
// pans as they were, and a plain pan leaves the surround one.
void SetPlace(_PrivateSoundParam* pp, uint8_t ucPan, uint8_t ucSurround, int32_t lAngle) {
    if (pp->ePositionFormat == SND_E_POSITION_ANGLE) {
        pp->lAngle = lAngle;
    } else {
        pp->lAngle = 0;
        pp->ucPan = ucPan;
        if (pp->ePositionFormat == SND_E_POSITION_PAN_SURROUND) pp->ucSurroundPan = ucSurround;
    }
}
}  // namespace

void Snd_ParConv_ConvertWithNoPosition(const _SoundParam* sp, _PrivateSoundParam* pp) {
    pp->rPitch = sp->rPitch;
    pp->rVolume = sp->rVolume;
    SetPlace(pp, sp->ucPan, 0, 0);
}

// Plays the sound centred at 0 dB and normal pitch; its own volume and pitch are not used. The
// warning appears once per run, not for each sound.
void Snd_ParConv_ConvertWithNoMicro(const _SoundParam*, _PrivateSoundParam* pp) {
    static bool s_bWarned = false;
    pp->rPitch = SND_C_REAL_ONE;
    pp->rVolume = 0;
    if (!s_bWarned) {
        s_bWarned = true;
        SND_fn_vDisplayError(kWarning, "You should define a microphone to play a 3D Sound");
    }
    SetPlace(pp, 64, 0, 0);
}

// Places the sound relative to the head of the microphone list only. A sound linked to another
// microphone, or to none, keeps the starting values: the -96 dB floor, centre pan and no Doppler.
void Snd_ParConv_ConvertWithOneMicro(const _SoundParam* sp, _PrivateSoundParam* pp) {
    uint8_t ucPan = 64, ucSurround = 0;
    int32_t lAngle = 0;
    float fAttenuation = kMinDb, fDoppler = 1.0f;
    const MicroSxd* pstMicro = s_pstMicrosSxd;
    if (pstMicro && !pstMicro->bInactive && sp->stMicroLink.hMicro == pstMicro->hHandle && sp->stMicroLink.bLinked) {
        const _MicroParam& m = pstMicro->stParam;
        fAttenuation = s_pfnAttenuation(sp, &m.stPosition);
        if (pp->ePositionFormat == SND_E_POSITION_PAN_SURROUND) {
            ucPan = SND_fn_ucPositionToPan(&sp->stPosition, &m.stPosition, &m.stNormal, &m.stTangeant);
            ucSurround = SND_fn_ucPositionToSurround(&sp->stPosition, &m.stPosition, &m.stNormal);
        } else if (pp->ePositionFormat == SND_E_POSITION_PAN) {
            ucPan = SND_fn_ucPositionToPan(&sp->stPosition, &m.stPosition, &m.stNormal, &m.stTangeant);
        } else {
            // Turns the fraction of a turn into whole degrees, so 0.25 gives 90; the rest is cut
            // off.
            lAngle = static_cast<int32_t>(360.0f * fn_fGetObjectAngleWithMicroNor(&sp->stPosition));
        }
        if (!(sp->ulFlags & SND_C_PARAM_FLAG_NO_DOPPLER))
            fDoppler = SND_fn_fDopplerPitch(&sp->stPosition, &sp->stSpeed, &m.stPosition, &m.stSpeed);
    }
    pp->rPitch = SND_fn_rMulRealRealSnd(FloatToReal(fDoppler), sp->rPitch);
    // Decibels add, in 64 bits, so that the sum cannot wrap before it is held at -96.
    const int64_t llVolume = static_cast<int64_t>(FloatToReal(fAttenuation)) + sp->rVolume;
    pp->rVolume = llVolume < -96 * SND_C_REAL_ONE ? -96 * SND_C_REAL_ONE : static_cast<SndReal>(llVolume);
    SetPlace(pp, ucPan, ucSurround, lAngle);
}

void SND_fn_vSndParToPrivSndPar(const _SoundParam* sp, _PrivateSoundParam* pp, _tdePositionFormat eFormat) {
    // Stored before the converters run, because they choose what to compute from it.
    pp->ePositionFormat = eFormat;
    if (sp->ulFlags & SND_C_PARAM_FLAG_NO_POSITION)
        Snd_ParConv_ConvertWithNoPosition(sp, pp);
    else if (s_lNbMicrosSxd >= 1)
        Snd_ParConv_ConvertWithOneMicro(sp, pp);
    else
        Snd_ParConv_ConvertWithNoMicro(sp, pp);
}

// Picks a position format that suits the resource before converting: sounds with several channels
// use pan, and so does an angle request for a sound without position.
void SND_fn_vBestConvertionForSndParToPrivSndPar(const _SoundParam* sp, _PrivateSoundParam* pp, _tdePositionFormat eFormat,
                                                 const _tdstBlockResourceMem* pstResource, int32_t lTrack) {
    // Kind 0 matches neither test below, so a resource nothing is known about is treated as mono.
    SND_tdstResourceChannels stChannels = {0, 1, false};
    const bool bKnown = pstResource && s_pfnResourceChannels && s_pfnResourceChannels(pstResource, lTrack, &stChannels);
    // A sample that gives 0 channels counts as stereo for the format, but the recentring below
    // asks for more than one.
    const bool bStereoSample = bKnown && stChannels.lKind == 1 && stChannels.ulChannels != 1;
    const bool bStereoTrack = bKnown && stChannels.lKind == 6 && lTrack != -1 && stChannels.ulChannels > 1;
    if (bStereoSample || bStereoTrack ||
        (eFormat == SND_E_POSITION_ANGLE && (sp->ulFlags & SND_C_PARAM_FLAG_NO_POSITION)))
        eFormat = SND_E_POSITION_PAN;
    SND_fn_vSndParToPrivSndPar(sp, pp, eFormat);
    // Several channels already carry their own left and right, so the pan is centred unless the
    // sample asks to keep it.
    if ((bStereoSample && stChannels.ulChannels > 1 && !stChannels.bKeepPan) || bStereoTrack) pp->ucPan = 64;
    // Copied here because the conversion called above does not fill this field.
    pp->stOccObst = sp->stOccObst;
}

// Returns a level in dB, not a distance: the best attenuation over the active microphones the
// sound is linked to. It walks the whole list, unlike the conversion, and uses the built-in law
// even when an attenuation hook is set. A sound without position gives 0 dB.
SndReal SND_fn_rGetNormeSxd(const _SoundParam* sp) {
    if (sp->ulFlags & SND_C_PARAM_FLAG_NO_POSITION) return 0;
    if (!s_pstMicrosSxd) return -96 * SND_C_REAL_ONE;
    // Starts at the floor, which is also the answer when no microphone qualifies.
    float fBest = kMinDb;
    for (const MicroSxd* p = s_pstMicrosSxd; p; p = p->pNext) {
        if (p->bInactive || sp->stMicroLink.hMicro != p->hHandle || !sp->stMicroLink.bLinked) continue;
        const _SND_tdstVectorFloat stD = Sub(sp->stPosition, p->stParam.stPosition);
        const _RollOffParam* pstRollOff = (sp->ulFlags & SND_C_PARAM_FLAG_OWN_ROLLOFF) ? &sp->stRollOff : nullptr;
        const float fDb = SND_fn_fDistanceToVolumeEx(SND_fn_fPseudoNormeVectorSnd(&stD), pstRollOff);
        if (fDb > fBest) fBest = fDb;
    }
    return FloatToReal(fBest);
}
