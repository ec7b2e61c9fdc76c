// What the event runtime gives the data side (snddatahooks.h): the default roll-off, the effect
// reset (sndplay.h), the stop of the voices of a resource that is unloaded (sndplay.h), the
// per-frame update (sndsynchro.h) and the conversion of a resource's disc record into its loaded
// record.
//
// Loading: samples load on the mixing side (sndsxdlink.h), which may answer later and takes their
// references (the sound data, a streamed one's head in memory); every other kind loads at once:
// multitracks and silences by the mixing side, containers here (the common words, and the
// references of their element tables). A load to the end waits on the calling thread. Unloading
// releases the mixing side's data; a resource is streamed when its sound data is a streamed
// identifier.
#pragma once

#include "sound/engine/data/snddatahooks.h"

// Installs the operations above in the data side (engine start).
void SND_fn_vInstallRuntimeDataHooks();
// The default roll-off last set.
const SND_tdstProjectRollOff& SND_fn_stGetDefaultSoundRollOff();
