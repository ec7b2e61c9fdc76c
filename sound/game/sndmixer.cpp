/*
 * Combines three volumes per line into one level and sends it to the sound lines. Set, Reset and
 * Down change one fade state, Update moves the running fades on, and each of them ends in Push,
 * which multiplies, converts to dB and calls CSndSys. SetUserVol only stores its value, which
 * waits for the next Push. A timed Set moves nothing by itself, so Update has to run every frame.
 */
#include "sound/game/sndmixer.h"

#include <cmath>

#include "sound/game/sndsys.h"

float CSndMixer::m_afUserVols[SND_LINE_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
TSndMixFadeState CSndMixer::m_oMFS[CSndMixer::NUM_FADE_STATES];
float CSndMixer::m_afFinalVols[SND_LINE_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
float CSndMixer::m_afLineDbs[SND_LINE_COUNT] = {};
long CSndMixer::m_lPushCount = 0;

namespace {
constexpr float kImmediate = 0.001f;  // seconds: no fade up to this
constexpr float kSilence = 0.001f;    // a final volume this close to 0 is silence
}  // namespace

float CSndMixer::fVolumeToDb(float fVolume) {
    // The negated comparison sends a NaN volume to silence too, and keeps 0 away from the
    // logarithm, which would give minus infinity.
    if (!(std::fabs(fVolume - 0.0f) > kSilence)) return SILENCE_DB;
    return 10.0f * std::log(fVolume);
}

float CSndMixer::fDbToVolume(float fDb) {
    if (!(fDb > SILENCE_DB)) return 0.0f;
    return std::exp(fDb / 10.0f);
}

void CSndMixer::Push() {
    for (int i = 0; i < SND_LINE_COUNT; ++i) {
        // The factors multiply, so a fade in one state leaves the other untouched: user 0.5,
        // master 1.0 and ducking 0.8 give 0.4, sent as about -9.16 dB.
        const float fFinal = m_afUserVols[i] * m_oMFS[0].m_afCurVols[i] * m_oMFS[1].m_afCurVols[i];
        m_afFinalVols[i] = fFinal;
        m_afLineDbs[i] = fVolumeToDb(fFinal);
        CSndSys::SetLineDbs(i, m_afLineDbs[i]);
    }
    ++m_lPushCount;
    CSndSys::Update(0.0f);  // the new levels take effect at once
}

void CSndMixer::Init() {
    for (int i = 0; i < SND_LINE_COUNT; ++i) m_afUserVols[i] = m_afFinalVols[i] = 1.0f;
    for (TSndMixFadeState& roState : m_oMFS) {
        for (int i = 0; i < SND_LINE_COUNT; ++i)
            roState.m_afTargetVols[i] = roState.m_afStartVols[i] = roState.m_afCurVols[i] = 1.0f;
        roState.m_fElapsed = roState.m_fDuration = 0.0f;
        roState.m_bActive = false;
    }
    Push();
}

void CSndMixer::Set(const float* pfVolumes, float fTime, int iState) {
    if (!pfVolumes || iState < 0 || iState >= NUM_FADE_STATES) return;
    TSndMixFadeState& roState = m_oMFS[iState];
    if (std::fabs(fTime) > kImmediate) {
        for (int i = 0; i < SND_LINE_COUNT; ++i) {
            // Starting from the current volumes lets a new fade take over from a running one
            // without a jump.
            roState.m_afStartVols[i] = roState.m_afCurVols[i];
            roState.m_afTargetVols[i] = pfVolumes[i];
        }
        roState.m_fDuration = fTime;
        roState.m_fElapsed = 0.0f;
        roState.m_bActive = true;
    } else {
        for (int i = 0; i < SND_LINE_COUNT; ++i) roState.m_afCurVols[i] = pfVolumes[i];
    }
    Push();
}

void CSndMixer::Reset(float fTime, int iState) {
    const float afVolumes[SND_LINE_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    Set(afVolumes, fTime, iState);
}

void CSndMixer::Down(float fTime, int iState) {
    const float afVolumes[SND_LINE_COUNT] = {};
    Set(afVolumes, fTime, iState);
}

void CSndMixer::Update(float fDt) {
    for (TSndMixFadeState& roState : m_oMFS) {
        if (!roState.m_bActive) continue;
        // The test also keeps a zero duration from being divided by. With 0.25 s and frames of 0.1
        // s the fractions are 0, 0.4 and 0.8, and the fourth Update sets the targets exactly.
        if (roState.m_fElapsed < roState.m_fDuration) {
            const float fAt = roState.m_fElapsed / roState.m_fDuration;
            for (int i = 0; i < SND_LINE_COUNT; ++i)
                roState.m_afCurVols[i] = roState.m_afStartVols[i] + fAt * (roState.m_afTargetVols[i] - roState.m_afStartVols[i]);
        } else {
            for (int i = 0; i < SND_LINE_COUNT; ++i) roState.m_afCurVols[i] = roState.m_afTargetVols[i];
            roState.m_bActive = false;
        }
        roState.m_fElapsed += fDt;
    }
    Push();
}

void CSndMixer::SetUserVol(TSndLine eLine, float fVolume) {
    if (eLine >= 0 && eLine < SND_LINE_COUNT) m_afUserVols[eLine] = fVolume;
}
