// What the event runtime gives the data side (snddatahooks.h): the default roll-off, the effect
// reset (sndplay.h), the stop of the voices of a resource that is unloaded (sndplay.h), the
// per-frame update (sndsynchro.h) and the conversion of a resource's disc record into its loaded
// record.
//
// Stand-in until the resource loaders are built: the roll-off is only kept, and the conversion
// copies the record's common words and takes
// the references it names (sound data at byte 0x1C of a sample, element tables of
// containers), a sample's format and tool source format (sndresource.h) and a silence's
// duration, without the other kinds' own conversion; multitracks (and silences, once it is
// linked) are converted by the mixing side (sndsxdlink.h). A bank's resource load converts at its
// start (the sample data is not used) and its test gives 3 or 0; unloading releases the mixing
// side's data; a resource is streamed when its sound data is a streamed identifier.
#pragma once

#include "sound/engine/data/snddatahooks.h"

// Installs the operations above in the data side (engine start).
void SND_fn_vInstallRuntimeDataHooks();
// The default roll-off last set.
const SND_tdstProjectRollOff& SND_fn_stGetDefaultSoundRollOff();
