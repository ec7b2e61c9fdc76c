// What the mixing side gives the data side (snddatahooks.h, sndconf.h, sndconflists.h): the
// completion of the configuration after a project is applied, the project's sound memory
// allocator, the multitrack channels' track volumes and the release of what it attached to a
// resource or a sound-data block before they are freed; all reach the tool-voice manager
// through the entry points of sndsxd.h. The parameter conversion learns a sample's or a
// multitrack track's channels from its record.
#pragma once

// Installs the operations above in the data side (engine start).
void SND_fn_vInstallMixingDataHooks();
