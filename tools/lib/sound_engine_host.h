// The sound engine's data side started in a tool as the engine starts it (error display,
// configuration, table of contents, the runtime's and mixing side's operations), a project's
// settings activated, and objects from the project's writer loaded from memory.
#pragma once
#include <cstdint>
#include <string>

#include "tools/lib/sound_objects.h"

namespace sound_engine_host {

// The runtime's resource player and the mixing side started as the engine starts them: the links
// between the engine's libraries, the data side's hooks and the tool-voice manager with its
// renderer (the render thread only with `threads`), through which samples load. False when the
// engine refused. Projects are activated after it.
bool StartMixing(bool threads);
// Ends the manager and its renderer (after the data side).
void StopMixing();
// The whole engine started as the game starts it (SND_fn_eInitSound, after the links and the
// mixing side's data hooks), and stopped with SND_fn_vDesInitSound; false when the mixing side
// refused.
bool StartEngine(bool threads);
void StopEngine();

// False with the reason when the project is refused.
bool Start(const sound_objects::Project& project, std::string& error);
// One explicit load of an object image; the loaded object, null when refused.
void* Load(uint32_t id, const sound_objects::Bytes& image);
// Unloads every object and ends the data side.
void Stop();

}  // namespace sound_engine_host
