// Running the coach script outside the game: a disc to resolve resources on (animations, the
// sound event list, camera paths), what the runtime drives at rest, and a readable form of the
// parsed records.
#pragma once
#include <functional>
#include <string>

struct TScrInst;

// The memory block the tools load script files into (the archive block is 3).
constexpr int TOOL_SCRIPT_BLOCK = 5;
// The block of the scene's camera cache.
constexpr int TOOL_SCENE_BLOCK = 6;

// The coach's actor handle and the ball's, when the disc has their actor files
// ("data/actors/models/Nerya_Grey/Nerya.xac", "data/gamedata/models/ball/ball.xac").
constexpr int TOOL_COACH_ACTOR = 0;
constexpr int TOOL_BALL_ACTOR = 1;

// Makes the folder the disc (none when empty; loose files allowed, its "data/pak0.pak" added
// when present),
// starts the sound event list "data/sound/velmora.bdel" in the sound block 19 (emptied for each
// world), an empty scene camera cache, the
// animation table "data/gamedata/skelAnims.txt" when the disc has one, and the script system;
// the animation library and manager, the coach and the ball loaded as actors with nothing playing, no voice, music or fade runs and the
// automatic camera has no path. False with a message when the folder cannot be used.
bool ToolInitScriptWorld(const std::string& discDir, std::string& error);
// The same on the disc already set: resets the archive manager, animations, events, the sound
// output and mixer, cameras and the script. From then on the time base moves with the script's
// frames alone (a fixed step), so that a run is the same at any speed of the machine.
void ToolResetScriptWorld();

// One frame of the workout phase as far as the coach script goes, in the phase's order: the
// retraces due by dt pass (the time base and the sound output move with them, so that a line ends
// when it has been spoken), the actors' animations, the sound engine's requests and levels, the
// voice, the music clock and the automatic camera advance by dt, then
// beforeScript runs (game code adding statements), then the script's update, then the screen
// fade. Returns the script's result.
bool ToolScriptFrame(float dt, const std::function<void()>& beforeScript = {});

// The channels whose neighbours play something, each after a blank: " animation" (any of the
// script's animations), " speech" (the voice), " travelling" (the automatic camera within its
// path), " music" (the song, not its stop event) and " fx" (a fade).
std::string ToolPlayingChannels();

// One line describing a parsed statement: command, channel, resource name, the handles once
// resolved (else the resource as named) and the arguments that are set.
std::string DescribeScriptInst(const TScrInst& inst, bool resolved);

// The words of command, channel and variable codes; "?" for codes out of range.
const char* ScriptCommandName(int command);
const char* ScriptChannelName(int channel);
const char* ScriptVariableName(int variable);
