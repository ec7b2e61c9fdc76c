#include "sound/game/sndmixer.h"

float CSndMixer::m_afUserVols[SND_LINE_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1};

void CSndMixer::SetUserVol(TSndLine eLine, float fVolume) {
    if (eLine >= 0 && eLine < SND_LINE_COUNT) m_afUserVols[eLine] = fVolume;
}
