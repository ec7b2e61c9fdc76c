// The scenario renderer of `fctool sound render`: test tones through the sound engine's mixing
// graph and samples on its hardware voices, heard through the engine's real output: the
// renderer, its render thread and the host's voice mixer, on the virtual clock of 60 video
// frames a second (so runs repeat exactly). The master chain (pitch shifter over the master
// adder) is the renderer's child; the render thread refills the stream rings at each retrace and
// the mixer's frames due are mixed, with the reverb and the remote speakers' feed.
//
// One instruction a line, "#" starts a comment; T in seconds, taken at the video frame it falls
// in:
//   hwsample NAME HZ SECONDS DB [stereo] [stereopan] [loop] [auxa] [remote=R] [quiet] [priority=P]
//       a sine of HZ peaking at DB dBFS, SECONDS long, in the mixer's ADPCM at 32000 Hz (stereo:
//       the right channel at 1.5 x HZ), loaded as a sample that plays on hardware voices;
//       auxa sends it to the reverb, remote=R sets its remote-speaker flag and sends it to
//       remote R (the tool's object-type callback)
//   reverb ID TIME PREDELAY COLORATION DAMPING MIX CROSSTALK
//       a reverb preset of the configuration (and the reverb enabled)
//   at T tone ID HZ DB [rate=R] [stereo] [pitch=X] [vol=DB] [pan=P]
//       a sine of HZ peaking at DB dBFS, made at R Hz (32000), mono or stereo, through a pitch
//       shifter (pitch X), a volume-pan tool (volume DB and pan 0..128 by the pan law) and a
//       fader, under the master adder
//   at T fade ID DB SECONDS [curve=N]   the tone's fader to DB over SECONDS along curve N (0..11)
//   at T hw ID NAME [vol=DB] [pan=P] [pitch=X]   the hardware sample on a hardware voice
//   at T effect ID                      the reverb preset (0: reverb off)
//   at T pause|resume|stop ID
// Sounds played through the engine's voice paths (decoder, pitch shifter, volume-pan tool, fader
// and effect chain), declared first as resources that the sound-object writer makes:
//   sample NAME HZ SECONDS DB [rate=R] [stereo] [as=pcm|ima|vorbis] [stream] [head=BYTES] [loop=SECONDS]
//          [auxa] [quiet] [priority=P] [markers=NAME@SECONDS,...]
//       a sine of HZ peaking at DB dBFS lasting SECONDS, in memory or streamed from the tool's
//       own data folder (head=: that many bytes kept in memory), looping from the loop point;
//       auxa sends it to the reverb (through a hardware stream tool); markers= gives it wave
//       markers (names without blanks, in increasing time)
// quiet and priority=P (a whole number, 0 by default) are what a 'play' of the sound or hwsample
// gives the voice unless the play gives its own: a quiet voice may go virtual at -48 dB, the more
// important voices take the hardware voices first.
//   silence NAME SECONDS
//   multitrack NAME TRACK... [stream] [channel=C] [loop] [markers=NAME@SECONDS,...]
//       2 to 16 tracks in one multitrack stream, in memory or streamed, of the multitrack channel
//       C (0), looping when asked; TRACK is HZ:SECONDS:DB:pcm|ima|vorbis[:rate=R][:static=DB][:mode=M]:
//       a sine of HZ peaking at DB dBFS at R Hz (32000), the track's static volume (0 dB) and its
//       3D mode (3, not placed; 0 to 2 place the track, which then has an output of its own)
//   at T path ID NAME [pitch=X] [vol=DB] [pan=P]   the resource's path under the master adder
// A path that is done is logged "T ID done" (T the seconds rendered) and taken away.
// Voices of the mixing side's entry points (the tool-voice manager), of a declared sound or a
// hwsample (software or hardware by the resource's flags):
//   at T play ID NAME [vol=DB] [pan=P] [pitch=X] [quiet] [priority=P]
//   at T set ID [vol=DB] [pan=P] [pitch=X]     new parameters (the others kept)
//   at T pause|resume|stop ID
//   at T trackvolume CHANNEL TRACK DB [SECONDS]  the multitrack channel's volume of a track (from 0),
//       reached over SECONDS (0) by every multitrack of the channel, kept for those played later
//   at T transition ID RES [RES]   a transition voice: a theme of the declared sounds (samples,
//       multitracks or silences) playing RES, then the second RES without a gap
//   at T next ID RES               the part that follows the one the transition voice plays
// A voice that has ended is logged "T ID ended"; one that the virtual player (a budget of
// hardware voices, --hw-voices) takes off or gives back its hardware voices "T ID virtual" and
// "T ID audible". A transition voice's part nearing its end is logged "T ID imminent", its change
// of part heard "T ID effective" (T the seconds rendered when the callback ran). A wave marker
// (markers=NAME@SECONDS,... on a sample or multitrack) passed by a voice is logged
// "T marker NAME object=N" when the game's callback receives it (N the game object of a sent
// request, or the ID of a voice of 'play' or 'transition').
// Sound events on game objects, through the engine's interface (the game's harness: object types
// whose callbacks answer the script's objects):
//   type NAME                      an object type registered with the harness's callbacks
//   object N X Y Z                 a game object (0 to 255) at a position
//   micro X Y Z [normal=X,Y,Z] [tangent=X,Y,Z]
//       the microphone (at most one; normal (0, 0, 1) and tangent (1, 0, 0) by default)
//   event NAME play RES [detune=D] [pitch=P] [rolloff=A,B,C,D] [extra=pitch|volume|pan:A,B]
//       a play event (an extra-coefficient one with extra=: y = A x + B of the type's callback)
//       of a declared sound, dynamic and positional
//   at T move N X Y Z              the object to a new position
//   at T params EVENT [object=N] [type=NAME]
//       logs what a voice of the event would play with, in pan format:
//       "T params pitch=P volume=DB pan=N" (no object: none; no type: the default type)
//   at T send ID EVENT [object=N] [type=NAME]
//       the event sent as the game sends it, logged "T ID request R" (R the request identifier,
//       -1 refused; each pass numbers its requests from 1), and "T ID ended" once the request no
//       longer plays
//   at T unload RES                the declared sound's resource unloaded (its explicit load)
// Containers of sounds declared before them, played by play events:
//   sequence NAME RES... [loop=START:END:COUNT]   one after the other, the elements START to END
//       played COUNT more times (0: for ever)
//   random NAME RES:WEIGHT[:repeat]... [silence=P[:repeat]] [shuffle]
//       one element a play, by weight (0 to 1; :repeat: may play twice in a row), silence with
//       chance P, or each once a cycle (shuffle)
//   switch NAME PARAM default=V [dynamic] RES:VALUE...
//       the element of the request's switch value PARAM (0 to 30; V, or -1 for none, when no
//       element has it), following changes when dynamic
//   multilayer NAME, then its layers, one a line:
//   layer RES [flag=I] [inverted] [volume|pitch|pan=PARAM:X,Y;X,Y...]
//       every layer at once, silent while activation flag I is off (on when inverted), its
//       volume (dB), pitch (ratio) or pan (0 to 128) following multilayer parameter PARAM
//   event NAME switch PARAM default=EVENT EVENT:VALUE...   the event of the object's value
//   event NAME multi EVENT...                               every member together
//   event NAME stopandgo STOP GO [fade=S] [now] [all]
//       the requests of STOP (all: every request) on the object stopped with a fade of S
//       seconds (the default fade-out without fade=), then GO once they ended (now: at once)
//   at T switch N PARAM V     object N's switch value PARAM (what the type's callback answers)
//   at T mlparam PARAM X      multilayer parameter PARAM of every object
//   at T mlflags HEX          the multilayer activation flags of every object
// Music themes of sounds declared before them, played by play events:
//   theme NAME PART... [loop=START:COUNT] [outro=RES] [transition=0|3] [mask=HEX] [fadein=S] [fadeout=S] [now]
//       parts back to back on a theme channel, PART = RES[:start][:end][:repeat=N] (a group from
//       the part marked start to the one marked end, played N times); the parts from START on
//       played COUNT passes in all (0: for ever; 1 pass by default), then the outro RES; a theme
//       sent on a channel playing another follows it at the end of its part (transition 0, through
//       its outro) or at the same position (3: the tracks of the mask, a hexadecimal number, faded
//       out over fadeout= seconds, at once with now, and back in over fadein=); fades without a
//       value take the configured defaults
// A play event's options channelvoice (its requests on one object and type share a theme
// channel) and fadein=S (its fade-in, the configured default without it). A theme's part heard
// is logged "T theme NAME part RES".
// A play event of a switch or multilayer reads the parameters and flags it uses.
// The engine's per-frame update runs every video frame; each error the engine displays is
// logged "T ERROR: ...".
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/lib/sound_objects.h"

namespace sound_render {

// A track of a multitrack.
struct Track {
    double hz = 0, seconds = 0, db = 0, rate = 32000, staticDb = 0;
    uint32_t compression = 1;
    uint32_t mode = 3;
};

// A declared resource.
struct Sound {
    std::string name;
    int line = 0;
    bool silence = false;
    double hz = 0, seconds = 0, db = 0, rate = 32000, loop = -1;
    bool stereo = false, stream = false;
    uint32_t compression = 1;  // 1 PCM, 3 IMA ADPCM, 4 Ogg Vorbis
    uint32_t head = 0;
    bool auxA = false, quiet = false;
    int priority = 0;
    int speaker = 7;  // a sample's loudspeaker (0 to 5; 7 none)
    std::vector<Track> tracks;  // a multitrack's (none: a sample or silence)
    std::vector<sound_objects::WaveMarker> markers;  // a sample's or multitrack's
    int channel = 0;
    bool looping = false;       // a multitrack's loop flag
    // A container: its kind (2 sequence, 3 switch, 4 random, 7 multilayer; 0 none) and elements,
    // declared before it.
    int container = 0;
    std::vector<std::string> elements;
    bool loopOn = false;  // sequence: loop region and extra passes (0: for ever)
    int loopStart = 0, loopEnd = 0, loopCount = 0;
    std::vector<double> weights;  // random: per element, and whether it may repeat
    std::vector<bool> repeats;
    double silenceChance = 0;
    bool silenceRepeat = false, shuffle = false;
    int parameter = 0, defaultValue = -1;  // switch: its value per element
    bool dynamic = false;
    std::vector<int> values;
    struct Graph {
        int effect = 0, parameter = 0;  // 0 volume, 1 pitch, 2 pan
        std::vector<std::pair<float, float>> points;
    };
    struct Layer {
        int flag = -1;
        bool inverted = false;
        std::vector<Graph> graphs;
    };
    std::vector<Layer> layers;  // multilayer: one per element
    // A theme (container 5): per element its group marks and repeat count; the loop, outro,
    // transition, track mask, fades (seconds, -1 the default) and fade out at once.
    std::vector<bool> groupStarts, groupEnds;
    std::vector<int> groupRepeats;
    int themeLoopStart = 0, themeLoopCount = 1;
    std::string outro;
    int transition = 0;
    uint32_t trackMask = 0;
    double fadeIn = -1, fadeOut = -1;
    bool fadeOutAtOnce = false;
};

struct Event {
    enum Kind {
        TONE, FADE, PAUSE, RESUME, STOP, PATH, HW, EFFECT, PLAY, SET, MOVE, PARAMS, SEND, UNLOAD, TRACKVOLUME,
        LINE, STOPTYPE, PAUSEALL, RESUMEALL, SWITCHVALUE, MLPARAM, MLFLAGS, TRANSITION, NEXT
    } kind = TONE;
    uint64_t frame = 0;  // video frame, 60 a second
    int line = 0;
    int id = 0;          // 0 to 255; EFFECT: the preset
    // TONE, HW (HW: vol, pan, pitch)
    double hz = 0, db = 0, rate = 32000, pitch = 1, vol = 0;
    int pan = 64;
    bool stereo = false;
    // FADE (db is the target)
    double seconds = 0;
    int curve = 0;
    std::string name;  // HW, PATH, PLAY: the sample or sound; TRANSITION: the first part, NEXT: the next
    bool setVol = false, setPan = false, setPitch = false;  // SET: what it changes
    bool setQuiet = false, setPriority = false;              // PLAY: its own quiet flag, priority
    int priority = 0;
    int channel = 0, track = 0;  // TRACKVOLUME (db, seconds)
    // STOP of a request, STOPTYPE (type): fade= seconds; LINE (name, db)
    bool fade = false;
    // MOVE (object), PARAMS and SEND (name: the event), UNLOAD (name: the sound)
    int object = -1;       // -1: no object
    std::string type;      // empty: the default type; TRANSITION: the next part (empty: none)
    float position[3] = {};
    // SWITCHVALUE (object, parameter, value), MLPARAM (parameter, value), MLFLAGS (flags)
    int parameter = 0;
    double value = 0;
    uint32_t flags = 0;
};

// A play event of a declared sound.
struct SoundEvent {
    std::string name, resource;
    int line = 0;
    double detune = 0, pitch = 1;
    bool rollOff = false;
    float rollOffs[4] = {};
    int extra = 0;  // 0 play, else the event type: 5 pitch, 6 volume, 7 pan
    bool channelVoice = false;
    double fadeIn = -1;  // seconds; -1: the configured default
    double a = 0, b = 0;
    // A volume change of the type or of the object (no resource): DB over SECONDS on a curve.
    bool volume = false, wholeType = false;
    double db = 0, seconds = 0;
    int curve = 0;
    // Events of events, declared before it: a switch on a parameter of the type's switch
    // callback (its default event and {event, value} elements), a multi-event's members, a
    // stop-and-go's event to stop (empty: none), go event, fade (seconds, -1: the default) and
    // flags.
    int eventType = 1;
    int parameter = 0;
    std::string defaultEvent;
    std::vector<std::pair<std::string, int>> cases;
    std::vector<std::string> members;
    std::string stop, go;
    double fade = -1;
    bool now = false, all = false;
};

struct GameObject {
    int id = 0;
    float position[3] = {};
};

struct Micro {
    float position[3] = {};
    float normal[3] = {0, 0, 1};
    float tangent[3] = {1, 0, 0};
};

struct HwSample {
    std::string name;
    double hz = 0, seconds = 0, db = 0;
    bool stereo = false, stereoPan = false, loop = false, auxA = false, quiet = false;
    int remote = -1;
    int priority = 0;
};

struct Reverb {
    int id = 0;
    double values[6] = {};  // time, pre-delay, coloration, damping, mix, crosstalk
};

// A resource whose objects were made elsewhere (a disc's event), played by name as the resource
// says: on hardware voices ("hw") or through a path ("path").
struct Loaded {
    std::string name;
    uint32_t resourceId = 0;
    bool hardware = false, loop = false;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> images;  // in load order
};

struct Script {
    std::vector<Sound> sounds;
    std::vector<Event> events;  // by video frame, then line
    std::vector<HwSample> samples;
    std::vector<Reverb> reverbs;
    std::vector<Loaded> loaded;
    std::vector<std::string> types;
    std::vector<std::string> lines;                  // volume lines
    std::map<std::string, std::string> typeLines;   // type: its line
    std::vector<GameObject> objects;
    std::vector<SoundEvent> soundEvents;
    std::vector<Micro> micros;  // at most one
    uint32_t hwVoices = 32;  // the virtual player's budget of hardware voices
    uint32_t seed = 1;       // the engine's random numbers (random containers, detunes)
    // The time base follows the host's clock and nothing is captured (the soak); else the
    // virtual clock, 60 video frames a second, and the output captured.
    bool realTime = false;
};

struct Output {
    std::vector<int16_t> tv;                       // 32000 Hz, interleaved stereo
    std::array<std::vector<int16_t>, 4> remotes;   // each remote's speaker, 6000 Hz
};

constexpr uint32_t kRate = 32000;
constexpr uint32_t kRemoteRate = 6000;
constexpr uint32_t kVideoRate = 60;

// The time of the log line "T WHAT" (WHAT e.g. "1 ended"), or -1.
double LogTime(const std::string& log, const std::string& what);

// False with "NAME:LINE: what is wrong".
bool Parse(const std::string& text, const std::string& name, Script& script, std::string& error);
// `seconds` of the script's output (mono: the console set to mono). False with what is wrong
// when the engine refused a tool, a sample, a play or a path. The log (when given) receives a
// line per path that is done.
bool Render(const Script& script, double seconds, bool mono, Output& out, std::string& error,
            std::string* log = nullptr);
// The television's output only, in stereo.
bool Render(const Script& script, double seconds, std::vector<int16_t>& out, std::string& error,
            std::string* log = nullptr);

// The soak: random requests of every kind (every resource kind played, switch, multi-event,
// stop-and-go and volume-change events; stops with fades, pauses, moves, switch values,
// multilayer parameters, line volumes, effects, stops of a type) on a few objects, sent for
// `seconds` with the engine's real threads, the output paced in real time without a device.
struct SoakResult {
    uint64_t frames = 0, actions = 0, requests = 0;
    double worstRefillMs = 0;  // the longest time between two refills of the output
    std::vector<std::string> errors;  // error lines displayed other than warnings (code 8)
};
bool Soak(double seconds, uint32_t seed, SoakResult& result, std::string& error);

}  // namespace sound_render
