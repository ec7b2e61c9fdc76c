// The sound engine's data side as the tools run it: started as the front end starts it (master
// directory "data/sound/", the project 0x40000000 activated), objects described one per line,
// events' readiness, and everything ended again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sound_objects {

// Starts the data side with the runtime's and mixing side's operations; engine messages go to
// standard output. Then loads and activates the project when bProject: false when it did not
// start (the messages say why).
bool StartDataSide(bool bProject);
// Unloads every object still loaded and ends the data side.
void EndDataSide();
// "0xID KIND BYTES", an event also "type T refs 0x... ..."; "0xID not loaded" when it is not.
std::string DescribeObject(uint32_t id);
// "0xID ready", or "0xID missing 0x... ..." with the objects it needs that are not loaded.
std::string DescribeReadiness(uint32_t eventId);

}  // namespace sound_objects
