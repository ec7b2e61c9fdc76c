#include "sound/game/sndmixer.h"

float CSndMixer::m_afUserVols[SND_LINE_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
float CSndMixer::m_aafLevels[CSndMixer::NUM_FADE_STATES][SND_LINE_COUNT] = {{1, 1, 1, 1, 1, 1, 1, 1, 1},
                                                                             {1, 1, 1, 1, 1, 1, 1, 1, 1}};
float CSndMixer::m_afFadeTimes[CSndMixer::NUM_FADE_STATES] = {0, 0};

void CSndMixer::SetUserVol(TSndLine eLine, float fVolume) {
    if (eLine >= 0 && eLine < SND_LINE_COUNT) m_afUserVols[eLine] = fVolume;
}

void CSndMixer::Set(const float* pfLevels, float fTime, int iFadeState) {
    if (!pfLevels || iFadeState < 0 || iFadeState >= NUM_FADE_STATES) return;
    for (int i = 0; i < SND_LINE_COUNT; ++i) m_aafLevels[iFadeState][i] = pfLevels[i];
    m_afFadeTimes[iFadeState] = fTime;
}

void CSndMixer::Init() {
    for (int i = 0; i < NUM_FADE_STATES; ++i) Reset(0.0f, i);
}

void CSndMixer::Down(float fTime, int iFadeState) {
    const float afLevels[SND_LINE_COUNT] = {};
    Set(afLevels, fTime, iFadeState);
}

void CSndMixer::Reset(float fTime, int iFadeState) {
    const float afLevels[SND_LINE_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    Set(afLevels, fTime, iFadeState);
}
