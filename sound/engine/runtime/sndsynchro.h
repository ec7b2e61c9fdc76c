// The per-frame update (installed as the data side's SND_fn_vSynchroSound): the microphones to
// the mixing side, every request of the global list re-parameterised and ended when its sound is
// over, then the mixing side's own update.
#pragma once

#include <cstdint>

struct ASSOCIATION_DESCRIPTION_;
struct _SoundParam;

void SND_fn_vSynchroSoundRuntime();
// 1 unless the type's channel callback says the channel went quiet (which freezes the first
// request on it).
int32_t IsChannelActive(int32_t lChannel, void* pObject, void* pType);
// The request's update by kind: 0 when it ended (destroyed; the reference is then null).
int32_t SetParamAsso(ASSOCIATION_DESCRIPTION_*& rAsso, _SoundParam* pstParam);
