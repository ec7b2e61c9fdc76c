// What the mixing side gives the data side (snddatahooks.h, sndconf.h): the completion of the
// configuration after a project is applied, the project's sound memory allocator, and the
// release of what it attached to a resource or a sound-data block before they are freed.
//
// Completing the configuration starts the sources (the stream service with the project's number
// of streams and prefetch length). Stand-in for the rest until the mixing side's renderer and
// tool-voice manager are built: the allocator is accepted (1), and nothing is attached, so
// nothing is released. The parameter conversion learns a sample's channels from its record
// (sndpath.h).
#pragma once

// Installs the operations above in the data side (engine start).
void SND_fn_vInstallMixingDataHooks();
