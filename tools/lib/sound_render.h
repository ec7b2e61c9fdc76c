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
// Sounds played through the engine's voice paths (decoder, pitch shifter, volume-pan tool, fader
// and effect chain), declared first as resources that the sound-object writer makes:
//   sample NAME HZ SECONDS DB [rate=R] [stereo] [as=pcm|ima|vorbis] [stream] [head=BYTES] [loop=SECONDS]
//       a sine of HZ peaking at DB dBFS lasting SECONDS, in memory or streamed from the tool's
//       own data folder (head=: that many bytes kept in memory), looping from the loop point
//   silence NAME SECONDS
//   at T path ID NAME [pitch=X] [vol=DB] [pan=P]   the resource's path under the master adder
// A path that is done is logged "T ID done" (T the seconds rendered) and taken away.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sound_render {

// A declared resource.
struct Sound {
    std::string name;
    int line = 0;
    bool silence = false;
    double hz = 0, seconds = 0, db = 0, rate = 32000, loop = -1;
    bool stereo = false, stream = false;
    uint32_t compression = 1;  // 1 PCM, 3 IMA ADPCM, 4 Ogg Vorbis
    uint32_t head = 0;
};

struct Event {
    enum Kind { TONE, FADE, PAUSE, RESUME, STOP, PATH } kind = TONE;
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
    // PATH: the sound
    std::string name;
};

struct Script {
    std::vector<Sound> sounds;
    std::vector<Event> events;  // by video frame, then line
};

constexpr uint32_t kRate = 32000;
constexpr uint32_t kBlock = 512;
constexpr uint32_t kVideoRate = 60;

// False with "NAME:LINE: what is wrong".
bool Parse(const std::string& text, const std::string& name, Script& script, std::string& error);
// `seconds` of the script's output, interleaved stereo. False with what is wrong when the
// engine refused a tool.
// The log (when given) receives a line per path that is done.
bool Render(const Script& script, double seconds, std::vector<int16_t>& out, std::string& error,
            std::string* log = nullptr);

}  // namespace sound_render
