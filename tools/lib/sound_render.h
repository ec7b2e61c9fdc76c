// The scenario renderer of `fctool sound render`: test tones played through the sound engine's
// mixing graph on a virtual clock of 60 video frames a second. Each video frame applies the
// script's instructions due by then and pulls the master pitch shifter in 512-frame blocks
// until the 32000 Hz stereo output has caught up with the clock.
//
// One instruction a line, "#" starts a comment; T in seconds, taken at the video frame it
// falls in:
//   at T tone ID HZ DB [rate=R] [stereo] [pitch=X] [vol=DB] [pan=P]
//       a sine of HZ peaking at DB dBFS, made at R Hz (32000), mono or stereo, through a pitch
//       shifter (pitch X), a volume-pan tool (volume DB and pan 0..128 by the pan law) and a
//       fader, under the master adder
//   at T fade ID DB SECONDS [curve=N]   the tone's fader to DB over SECONDS along curve N (0..11)
//   at T pause|resume|stop ID
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sound_render {

struct Event {
    enum Kind { TONE, FADE, PAUSE, RESUME, STOP } kind = TONE;
    uint64_t frame = 0;  // video frame, 60 a second
    int line = 0;
    int id = 0;          // 0 to 255
    // TONE
    double hz = 0, db = 0, rate = 32000, pitch = 1, vol = 0;
    int pan = 64;
    bool stereo = false;
    // FADE (db is the target)
    double seconds = 0;
    int curve = 0;
};

struct Script {
    std::vector<Event> events;  // by video frame, then line
};

constexpr uint32_t kRate = 32000;
constexpr uint32_t kBlock = 512;
constexpr uint32_t kVideoRate = 60;

// False with "NAME:LINE: what is wrong".
bool Parse(const std::string& text, const std::string& name, Script& script, std::string& error);
// `seconds` of the script's output, interleaved stereo. False with what is wrong when the
// engine refused a tool.
bool Render(const Script& script, double seconds, std::vector<int16_t>& out, std::string& error);

}  // namespace sound_render
