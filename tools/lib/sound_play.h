// Events of a disc played through the sound front end as a phase plays them: the engine started
// with the phase's sound block and event list, the master mix at full and the listener where the
// front end's start puts it, each event played on its line at its frame (60 a second) at the
// listener or at a fixed place, the frames run by the video retrace so that the host audio
// layer mixes them (into its WAV file or a capture). Shared by `fctool sound play` and the tests.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sound_play {

constexpr int kFramesPerSecond = 60;

// What a step does: an event played on its line through the front end, or through the sound
// manager a coach line (line 1, the other lines ducked), music (line 7), foley (line 6 at a
// place) or the voice stopped.
enum class Kind { Event, Voice, Music, Foley, StopVoice };

// One play: at a frame, an event (a name of the disc's event list or a hexadecimal id "0x..."),
// at the listener or at a place (metres), on a line (0 to 8).
struct Step {
    long frame = 0;
    Kind kind = Kind::Event;
    std::string event;
    bool placed = false;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int line = 0;
};

// "FRAME:EVENT[:LINE]", "FRAME:EVENT@X,Y,Z[:LINE]", "FRAME:voice:EVENT", "FRAME:music:EVENT",
// "FRAME:foley:EVENT@X,Y,Z" or "FRAME:stopvoice"; false with the reason.
bool ParseStep(const std::string& text, Step& step, std::string& error);

struct Options {
    std::vector<Step> steps;
    long frames = 60;
    std::string wavPath;                // the television's mix to this WAV file (empty: none)
    std::vector<int16_t>* capture = nullptr;  // and appended here (interleaved stereo; null: not)
    bool levels = false;  // a line a frame in the log: "frame F: DB0 ... DB8", the levels the mixer sent
    std::function<void(long frame)> afterFrame;  // run after each frame's updates (null: none)
};

// Plays the steps on the disc mounted (its archives added) and runs the frames, each updating
// the front end, the mixer and the sound manager as a phase does; the debug text
// (the front end's "Event: 0x..." lines, the engine's warnings) goes to the debug sink. Per
// play a line in `log`: "FRAME EVENT 0xID line L request R", or "... refused" when the front
// end refused it. False with the reason, before any frame runs, when sound does not start, an
// event is not in the list or the WAV file cannot be made.
bool Play(const Options& options, std::string& log, std::string& error);

}  // namespace sound_play
