// The engine's spatial arithmetic and its microphones: distances to roll-off levels, relative
// speeds to a Doppler pitch, directions to a stereo pan, a front/back pan or an angle, matrix
// surround coefficients, a volume and pan to left and right levels, and the conversion of a
// request's public parameters into the private ones a voice plays with.
//
// Logarithms and powers use the engine's fast approximations (from the bits of a float), so that
// levels agree with the engine's to the bit. Levels are dB, -96 the floor.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndtypes.h"
#include "sound/engine/runtime/sndparam.h"

struct _tdstBlockResourceMem;

// ---- Roll-off
void SND_fn_vSetDefaultRollOff(const _RollOffParam* pstRollOff);
void SND_fn_vGetDefaultRollOff(_RollOffParam* pstRollOff);
// The level of a distance with the default roll-off.
float SND_fn_fDistanceToVolume(float fDistance);
// With a roll-off (null: the default); -2.0 distances read the default's.
float SND_fn_fDistanceToVolumeEx(float fDistance, const _RollOffParam* pstRollOff);
// Full level up to 100 units, silent beyond.
const _RollOffParam& SND_GetSpeakerRolloff();
// Engine interface: a valid roll-off becomes the default; anything else is reported (warning 8)
// and changes nothing. Takes the API lock.
void SND_fn_vSetDefaultSoundRollOff(const _SND_tdstRollOffParam* pstRollOff);

namespace SND_Sound3d_PrivateMethods {
// False with the reason (a static text) when the distances do not make a roll-off.
bool fn_bCheckRollOffValidity(const _SND_tdstRollOffParam& stRollOff, const char*& szMessage);
}  // namespace SND_Sound3d_PrivateMethods
// Copies the distances (a failed check is reported as warning 8); -2.0 reads the default's.
void ConvertPublicToPrivateRollOffParam(const _SND_tdstRollOffParam& stPublic, _RollOffParam& stPrivate);

// The fast approximations.
float SND_fn_fFastLog2(float x);
float SND_fn_fFastPow2(float y);
// 20 log10(x) through the fast log2.
float SND_fn_fFastLinearToDb(float x);

// ---- Spatial
constexpr int32_t SND_C_SPEED_OF_SOUND = 340;  // world units a second
float SND_fn_fDopplerPitch(const _SND_tdstVectorFloat* pstSourcePos, const _SND_tdstVectorFloat* pstSourceSpeed,
                           const _SND_tdstVectorFloat* pstMicroPos, const _SND_tdstVectorFloat* pstMicroSpeed);
// 0 left .. 64 centre .. 128 right along the microphone's tangent.
uint8_t SND_fn_ucPositionToPan(const _SND_tdstVectorFloat* pstSourcePos, const _SND_tdstVectorFloat* pstMicroPos,
                               const _SND_tdstVectorFloat* pstMicroNormal, const _SND_tdstVectorFloat* pstMicroTangent);
// 0 in front .. 128 behind.
uint8_t SND_fn_ucPositionToSurround(const _SND_tdstVectorFloat* pstSourcePos, const _SND_tdstVectorFloat* pstMicroPos,
                                    const _SND_tdstVectorFloat* pstMicroNormal);
// The direction from the first microphone, a fraction of a turn in [0, 1): 0 ahead, a quarter
// towards the tangent; 0 without a microphone.
float fn_fGetObjectAngleWithMicroNor(const _SND_tdstVectorFloat* pstSourcePos);
// Moves a matrix angle (0..719 half degrees) the shortest way to a sound angle (degrees).
int32_t SND_fn_lSoundAngleToSurroundAngle(int32_t lSurroundAngle, int32_t lSoundAngle);
// cos(45 + a/2) and sin(45 + a/2) degrees of a matrix angle a, read from 360-entry tables.
float SND_fn_fGetSurroundLtCoef(int32_t lAngle);
float SND_fn_fGetSurroundRtCoef(int32_t lAngle);
// right = volume + law[pan], left = volume + law[128 - pan], each at least -96 dB; the pan is
// limited to 0..128. Nothing for a null output.
void SND_fn_vVolPanToVolLR(SndReal rVolume, uint8_t ucPan, SndReal* prLeft, SndReal* prRight);
// The pan law: 129 levels (engine-real dB) by pan.
const SndReal* SND_fn_prGetPanLaw();
void SND_ClampValue(float& fValue, float fLow, float fHigh);

// ---- Microphones
struct _MicroParam {
    _SND_tdstVectorFloat stPosition;
    _SND_tdstVectorFloat stSpeed;
    _SND_tdstVectorFloat stNormal;    // where it faces
    _SND_tdstVectorFloat stTangeant;  // its side axis
};
typedef void (*SND_tdfnRetSoundMicro)(void* pvMicro, _SND_tdstVectorFloat* pstOut);
struct _SND_tdstAllRetSoundMicro {
    SND_tdfnRetSoundMicro pfnPosition;
    SND_tdfnRetSoundMicro pfnSpeed;
    SND_tdfnRetSoundMicro pfnNormal;
    SND_tdfnRetSoundMicro pfnTangent;
};

enum _SND_tdeAngle : int32_t { SND_E_ANGLE_0, SND_E_ANGLE_30, SND_E_ANGLE_45, SND_E_ANGLE_90, SND_E_ANGLE_120, SND_E_ANGLE_135 };
enum _tdeSpeaker : int32_t { SND_E_SPEAKER_CENTRE, SND_E_SPEAKER_1, SND_E_SPEAKER_2, SND_E_SPEAKER_3, SND_E_SPEAKER_4,
                             SND_E_SPEAKER_FRONT };

// The event side: its list of microphones (each the mixing side's handle) and the game's
// callbacks (until the game sets its own: position and speed 0, normal (0, 0, 1), tangent
// (1, 0, 0)).
struct MICRO_DESCRIPTION_ {
    void* hMicroSxd;
    MICRO_DESCRIPTION_* pNext;
    MICRO_DESCRIPTION_* pPrevious;
};
void init_micro_fct();
void SND_fn_vSetRetSoundMicros(const _SND_tdstAllRetSoundMicro* pstCallbacks);
// The callbacks' answers; a zero normal or tangent becomes an axis, and one far from unit length
// is divided by its length.
void GetMicroParam(MICRO_DESCRIPTION_* pstMicro, _MicroParam* pstParam);
void SND_fn_vDestroyAllSoundMicros();
int32_t SND_fn_lGetNbSoundMicros();
// The event side's first microphone (the list follows pNext), null without one.
MICRO_DESCRIPTION_* SND_fn_pGetFirstSoundMicro();
// A microphone at the end of both lists, inactive on the mixing side until its first parameters;
// null when there is no room. The engine interface never makes one: hosts and tests do.
MICRO_DESCRIPTION_* SND_fn_pCreateSoundMicro();

// The mixing side: the first microphone of its list serves every conversion.
int32_t SND_fn_eInitSxdMic(_SND_tdstInitStruct* pstInit);
// A new microphone at the end of the list (inactive until its first parameters); null when
// there is no room. Nothing in the engine interface calls it.
void* SND_fn_hCreateMicroSxdMic();
void SND_fn_vSetMicroParamSxdMic(void* hMicro, const _MicroParam* pstParam);
void SND_fn_vDestroyMicroSxdMic(void* hMicro);
int32_t SND_fn_lGetNbMicroSxdMic();
// The first microphone's position, or the origin without one.
_SND_tdstVectorFloat SND_GetMicroPosition();
// A loudspeaker around the first microphone (the origin with the default axes without one).
_SND_tdstVectorFloat SND_GetSpeakerPositionFromAngle(_SND_tdeAngle eAngle, _tdeSpeaker eSpeaker);

// ---- Public to private parameters
enum _tdePositionFormat : int32_t { SND_E_POSITION_PAN = 0, SND_E_POSITION_PAN_SURROUND = 1, SND_E_POSITION_ANGLE = 2 };
struct _PrivateSoundParam {
    SndReal rPitch;
    SndReal rVolume;
    _tdePositionFormat ePositionFormat;
    union {
        struct {
            uint8_t ucPan;
            uint8_t ucSurroundPan;
        };
        int32_t lAngle;
    };
    _SND_tdstOccObstParam stOccObst;
};

void SND_fn_vSndParToPrivSndPar(const _SoundParam* pstParam, _PrivateSoundParam* pstPrivate, _tdePositionFormat eFormat);
void Snd_ParConv_ConvertWithNoPosition(const _SoundParam* pstParam, _PrivateSoundParam* pstPrivate);
void Snd_ParConv_ConvertWithNoMicro(const _SoundParam* pstParam, _PrivateSoundParam* pstPrivate);
void Snd_ParConv_ConvertWithOneMicro(const _SoundParam* pstParam, _PrivateSoundParam* pstPrivate);

// What the best conversion reads of a resource: its kind (1 sample, 6 multitrack), the channels
// of the sample or of the given track, and the sample's keep-pan flag. The mixing side, which
// knows the resource records, installs the reader; without one nothing is known of a resource.
struct SND_tdstResourceChannels {
    int32_t lKind;
    uint32_t ulChannels;
    bool bKeepPan;
};
typedef bool (*SND_tdfnGetResourceChannels)(const _tdstBlockResourceMem* pstResource, int32_t lTrack,
                                            SND_tdstResourceChannels* pstOut);
void SND_fn_vSetResourceChannelsHook(SND_tdfnGetResourceChannels pfnGet);
// What the installed reader knows of a resource; false without a reader or an answer.
bool SND_fn_bGetResourceChannels(const _tdstBlockResourceMem* pstResource, int32_t lTrack, SND_tdstResourceChannels* pstOut);
// The roll-off attenuation (dB) of a sound at a microphone's position, as the output renderer
// computes it; until the renderer installs its own, the roll-off of the pseudo-norm distance
// (the sound's own roll-off when flagged, else the default).
typedef float (*SND_tdfnRollOffAttenuation)(const _SoundParam* pstParam, const _SND_tdstVectorFloat* pstMicroPos);
void SND_fn_vSetRollOffAttenuationHook(SND_tdfnRollOffAttenuation pfnGet);

// Chooses the format the resource allows, converts, and forces stereo resources to the centre.
void SND_fn_vBestConvertionForSndParToPrivSndPar(const _SoundParam* pstParam, _PrivateSoundParam* pstPrivate,
                                                 _tdePositionFormat eFormat, const _tdstBlockResourceMem* pstResource,
                                                 int32_t lTrack);
// The loudest level the sound has at any microphone (engine-real dB), for ranking voices.
SndReal SND_fn_rGetNormeSxd(const _SoundParam* pstParam);
