// Running the coach-script parser outside the game: a disc to resolve resources on (animations,
// the sound event list, camera paths), and a readable form of the parsed records.
#pragma once
#include <string>

struct TScrInst;

// The memory block the tools load script files into (the archive block is 3).
constexpr int TOOL_SCRIPT_BLOCK = 5;
// The block of the scene's camera cache.
constexpr int TOOL_SCENE_BLOCK = 6;

// Makes the folder the disc (none when empty; loose files allowed, its "data/pak0.pak" added
// when present),
// starts the sound event list "data/sound/velmora.bdel", an empty scene camera cache and the
// script system. False with a message when the folder cannot be used.
bool ToolInitScriptWorld(const std::string& discDir, std::string& error);
// The same on the disc already set: resets the archive manager, animations, events, cameras and
// the script.
void ToolResetScriptWorld();

// One line describing a parsed statement: command, channel, resource name, handles and the
// arguments that are set.
std::string DescribeScriptInst(const TScrInst& inst);
