/*
 * Turns a text script of sounds and timed instructions into PCM by running the sound engine on the
 * host's audio and video layers. Parse reads the lines, orders the instructions by frame and
 * checks the names and IDs they use; Sounds builds the engine objects, and Engine starts the
 * engine, applies instructions and logs what happens. Render repeats apply, update, retrace and
 * reap until enough audio is captured, and Soak drives the same Engine with random instructions in
 * real time. Parse must succeed first, because later lookups trust its names. The game-side
 * callbacks share file-level state, so one Engine may exist at a time.
 */
#include "tools/lib/sound_render.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <stdlib.h>
#include <thread>

#include "foundation/error.h"
#include "sdk/ai/ai.h"
#include "sdk/os/os.h"
#include "sdk/sc/sc.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/kpad.h"
#include "sdk/wpad/wpad.h"
#include "sdk/wpad/wpad_host.h"
#include "sound/engine/data/snddirs.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndthread.h"
#include "sound/engine/data/sndvolume.h"
#include "sound/engine/mixing/sndadder.h"
#include "sound/engine/mixing/sndfader.h"
#include "sound/engine/mixing/sndmanager.h"
#include "sound/engine/mixing/sndpath.h"
#include "sound/engine/mixing/sndpitch.h"
#include "sound/engine/mixing/sndsxd.h"
#include "sound/engine/mixing/sndvolpan.h"
#include "sound/engine/output/sndnvoice.h"
#include "sound/engine/output/sndoutput.h"
#include "sound/engine/output/sndrenderer.h"
#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/snddatahooks.h"
#include "sound/engine/runtime/snd3d.h"
#include "sound/engine/runtime/sndasso.h"
#include "sound/engine/runtime/sndinit.h"
#include "sound/engine/runtime/sndnotify.h"
#include "sound/engine/runtime/sndsoundparam.h"
#include "sound/engine/runtime/sndthemechannel.h"
#include "sound/engine/runtime/sndtype.h"
#include "sound/engine/runtime/sndvolumeline.h"
#include "tools/lib/mtt_writer.h"
#include "tools/lib/sample_writer.h"
#include "tools/lib/sound_engine_host.h"
#include "tools/lib/sound_objects.h"
#include "tools/lib/sound_script.h"
#include "tools/lib/tool_disc.h"

namespace sound_render {

namespace {

namespace so = sound_objects;

// The text must be used up to its end, so "12x" fails, and the test for an empty text is needed
// because strtod leaves the end on the terminator there. The output is written even when the
// answer is false.
bool Number(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && *end == '\0' && std::isfinite(out);
}

// Reading goes through a double, which holds a 32-bit integer exactly, so "1e2" is taken as 100
// and "2.5" is refused. On failure the output keeps its earlier value.
bool Whole(const std::string& s, int lo, int hi, int& out) {
    double v = 0;
    if (!Number(s, v) || v != std::floor(v) || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// Like the other option parsers, it returns an empty string for success and otherwise the message
// to show. The option set is shared by several instructions; those that have no use for stereo or
// rate= refuse these words before they call.
std::string ToneOption(const std::string& word, Event& e) {
    if (word == "stereo") {
        e.stereo = true;
        return "";
    }
    const size_t eq = word.find('=');
    const std::string key = word.substr(0, eq == std::string::npos ? word.size() : eq);
    const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
    double v = 0;
    if (key == "pan") {
        if (!Whole(value, 0, 128, e.pan)) return "pan= takes a whole pan from 0 to 128";
        return "";
    }
    if (key != "rate" && key != "pitch" && key != "vol")
        return "unknown tone option '" + word + "' (rate=, stereo, pitch=, vol=, pan=)";
    if (!Number(value, v)) return key + "= takes a number, not '" + value + "'";
    // The rate is kept as a double, but it has to be whole since it is later cast to an integer
    // for the tool's format.
    if (key == "rate") {
        if (v != std::floor(v) || v < 4000 || v > 96000) return "rate= takes a whole rate from 4000 to 96000 Hz";
        e.rate = v;
    } else if (key == "pitch") {
        if (v <= 0 || v > 128) return "pitch= takes a ratio above 0 up to 128";
        e.pitch = v;
    } else {
        if (v < -96 || v > 12) return "vol= takes a level from -96 to 12 dB";
        e.vol = v;
    }
    return "";
}

// The range is the one for peaks and volumes that can only lower a signal. The level is written
// even when it lies outside.
bool Level(const std::string& s, double& db) { return Number(s, db) && db >= -96 && db <= 0; }

// quiet and priority=P, of a sound, a hwsample or a play; false for another word.
bool VoiceOption(const std::string& word, bool& quiet, int& priority, std::string& wrong) {
    if (word == "quiet") return quiet = true;
    // compare gives 0 for equal text, so a nonzero result here means that the word does not begin
    // with "priority=".
    if (word.compare(0, 9, "priority=")) return false;
    if (!Whole(word.substr(9), -1000000, 1000000, priority)) wrong = "priority= takes a whole number";
    return true;
}

// "X,Y,Z" of finite numbers.
bool Vector(const std::string& s, float out[3]) {
    // The third number runs to the end of the text, so a fourth one stays attached to it and is
    // refused. Callers with fewer numbers pad the text: a point "X,Y" gets ",0" and a single
    // number ",0,0".
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = i < 2 ? s.find(',', at) : s.size();
        double v = 0;
        if (comma == std::string::npos || !Number(s.substr(at, comma - at), v) || std::fabs(v) > 1e9) return false;
        out[i] = static_cast<float>(v);
        at = comma + 1;
    }
    return true;
}

// Three numbers of a position from w[first].
bool Position(const std::vector<std::string>& w, size_t first, float out[3]) {
    return w.size() >= first + 3 && Vector(w[first] + "," + w[first + 1] + "," + w[first + 2], out);
}

// The object and type of 'params' and 'send'.
std::string ObjectOption(const std::string& word, Event& e) {
    if (!word.compare(0, 7, "object=")) {
        if (!Whole(word.substr(7), 0, 255, e.object)) return "object= takes an object from 0 to 255";
        return "";
    }
    // The length test keeps "type=" without a name from passing as a type.
    if (!word.compare(0, 5, "type=") && word.size() > 5) {
        e.type = word.substr(5);
        return "";
    }
    return "unknown option '" + word + "' (object=N, type=NAME)";
}

// fade=SECONDS (0 to 3600).
bool FadeOption(const std::string& word, Event& e) {
    // The mark is set before the value is checked. Parse uses it later to refuse a fade on an ID
    // that was not sent as a request.
    e.fade = true;
    return !word.compare(0, 5, "fade=") && Number(word.substr(5), e.seconds) && e.seconds >= 0 && e.seconds <= 3600;
}

// Fills one Event from a line whose words are 'at', the time, the instruction and its arguments.
// The instructions whose fourth word is not a voice ID, or that handle it themselves, come first
// and return; the rest share one ID check further down. Whether a name is declared or an ID plays
// is left to Parse, which knows the whole script.
std::string ParseAt(const std::vector<std::string>& w, Event& e) {
    double t = 0;
    const bool all = w.size() == 3 && (w[2] == "pauseall" || w[2] == "resumeall");
    if ((w.size() < 4 && !all) || !Number(w[1], t) || t < 0 || t > 3600)
        return "expected 'at SECONDS tone|path|fade|hw|play|set|effect|trackvolume|pause|resume|stop ID ...'";
    // A time is placed on the video frame it falls in. The small addition keeps a product that
    // binary rounding leaves just under a whole number from landing one frame early.
    e.frame = static_cast<uint64_t>(std::floor(t * kVideoRate + 1e-9));
    const std::string& what = w[2];
    // These two have no argument, so they leave before anything reads the fourth word.
    if (all) {
        e.kind = what == "pauseall" ? Event::PAUSEALL : Event::RESUMEALL;
        return "";
    }
    if (what == "line") {
        e.kind = Event::LINE;
        if (w.size() != 5 || !Level(w[4], e.db)) return "'line' takes NAME DB (-96 to 0)";
        e.name = w[3];
        return "";
    }
    if (what == "stoptype") {
        e.kind = Event::STOPTYPE;
        e.type = w[3];
        if (w.size() > 5 || (w.size() == 5 && !FadeOption(w[4], e))) return "'stoptype' takes NAME [fade=SECONDS]";
        return "";
    }
    if (what == "trackvolume") {
        e.kind = Event::TRACKVOLUME;
        // The track limit of 15 matches a multitrack's limit of 16 tracks. The channel can be any
        // whole number, since Engine::Start enters the channels named here in its project.
        if (w.size() < 6 || w.size() > 7 || !Whole(w[3], -2147483647, 2147483647, e.channel) || !Whole(w[4], 0, 15, e.track) ||
            !Level(w[5], e.db) || (w.size() == 7 && (!Number(w[6], e.seconds) || e.seconds < 0 || e.seconds > 3600)))
            return "'trackvolume' takes CHANNEL TRACK (0 to 15) DB (-96 to 0) [SECONDS]";
        return "";
    }
    if (what == "move") {
        e.kind = Event::MOVE;
        if (w.size() != 7 || !Whole(w[3], 0, 255, e.object) || !Position(w, 4, e.position)) return "'move' takes N X Y Z";
        return "";
    }
    if (what == "params" || what == "send") {
        // params EVENT [object=N] [type=NAME] | send ID EVENT [object=N] [type=NAME]
        e.kind = what == "params" ? Event::PARAMS : Event::SEND;
        // 'send' has its ID in front of the event name, so the name and the options begin one word
        // later than for 'params'.
        const size_t at = e.kind == Event::SEND ? 4 : 3;
        const std::string usage = e.kind == Event::SEND ? "'send' takes ID EVENT [object=N] [type=NAME]"
                                                        : "'params' takes EVENT [object=N] [type=NAME]";
        if (w.size() <= at || (e.kind == Event::SEND && !Whole(w[3], 0, 255, e.id))) return usage;
        e.name = w[at];
        for (size_t i = at + 1; i < w.size(); ++i) {
            const std::string wrong = ObjectOption(w[i], e);
            if (!wrong.empty()) return usage + ": " + wrong;
        }
        return "";
    }
    if (what == "unload") {
        e.kind = Event::UNLOAD;
        if (w.size() != 4) return "'unload' takes RES";
        e.name = w[3];
        return "";
    }
    if (what == "switch") {
        e.kind = Event::SWITCHVALUE;
        // The value is read as a double and held to whole numbers of 32 bits, because Apply casts
        // it to an integer. The highest parameter, 30, stays inside the 32 columns of the switch
        // table.
        if (w.size() != 6 || !Whole(w[3], 0, 255, e.object) || !Whole(w[4], 0, 30, e.parameter) || !Number(w[5], e.value) ||
            e.value != std::floor(e.value) || std::fabs(e.value) > 2147483647.0)
            return "'switch' takes N PARAM (0 to 30) VALUE (a whole number)";
        return "";
    }
    if (what == "mlparam") {
        e.kind = Event::MLPARAM;
        if (w.size() != 5 || !Whole(w[3], 0, 31, e.parameter) || !Number(w[4], e.value) || std::fabs(e.value) > 1e9)
            return "'mlparam' takes PARAM (0 to 31) X";
        return "";
    }
    if (what == "mlflags") {
        e.kind = Event::MLFLAGS;
        char* end = nullptr;
        // strtoul would accept a minus sign and wrap the number, so the sign is refused. Eight
        // digits are the most that fit in 32 bits.
        const unsigned long flags = w.size() == 4 ? std::strtoul(w[3].c_str(), &end, 16) : 0;
        if (w.size() != 4 || w[3].empty() || *end || w[3].size() > 8 || w[3][0] == '-') return "'mlflags' takes HEX (up to 8 digits)";
        e.flags = static_cast<uint32_t>(flags);
        return "";
    }
    if (what == "effect") {
        e.kind = Event::EFFECT;
        // Here the id is the number of a reverb preset and not of a voice, which is why it has its
        // own range and why Parse does not look for a playing sound.
        if (w.size() != 4 || !Whole(w[3], -2147483647, 2147483647, e.id)) return "'effect' takes a preset ID";
        return "";
    }
    // The instructions from here on speak of a voice or request by its ID.
    if (!Whole(w[3], 0, 255, e.id)) return "the ID is a whole number from 0 to 255, not '" + w[3] + "'";
    if (what == "tone") {
        e.kind = Event::TONE;
        if (w.size() < 6 || !Number(w[4], e.hz) || !Number(w[5], e.db)) return "'tone' takes ID HZ DB [options]";
        if (e.db < -96 || e.db > 0) return "the tone peaks at a level from -96 to 0 dBFS";
        for (size_t i = 6; i < w.size(); ++i) {
            const std::string wrong = ToneOption(w[i], e);
            if (!wrong.empty()) return wrong;
        }
        // Tested after the options because rate= changes the limit: with rate=8000 a tone of 3999
        // Hz passes and one of 4000 Hz is refused.
        if (e.hz <= 0 || e.hz >= e.rate / 2) return "the tone's frequency lies between 0 and half its rate";
    } else if (what == "hw") {
        e.kind = Event::HW;
        if (w.size() < 5) return "'hw' takes ID NAME [vol=DB] [pan=P] [pitch=X]";
        e.name = w[4];
        for (size_t i = 5; i < w.size(); ++i) {
            // A hardware sample's rate and channels are fixed by its declaration, so these two
            // tone options make no sense here and are caught before ToneOption would accept them.
            if (w[i] == "stereo" || !w[i].compare(0, 5, "rate=")) return "unknown hw option '" + w[i] + "' (vol=, pan=, pitch=)";
            const std::string wrong = ToneOption(w[i], e);
            if (!wrong.empty()) return wrong;
        }
    } else if (what == "fade") {
        e.kind = Event::FADE;
        if (w.size() < 6 || w.size() > 7 || !Number(w[4], e.db) || !Number(w[5], e.seconds))
            return "'fade' takes ID DB SECONDS [curve=N]";
        if (e.db < -96 || e.db > 12) return "the fade goes to a level from -96 to 12 dB";
        if (e.seconds < 0 || e.seconds > 3600) return "the fade lasts from 0 to 3600 seconds";
        // The curve is a number from 0 to 11 that is later cast to the engine's fade type. Without
        // the word the event keeps its default.
        if (w.size() == 7 && (w[6].compare(0, 6, "curve=") || !Whole(w[6].substr(6), 0, 11, e.curve)))
            return "curve= takes a fade curve from 0 to 11";
    } else if (what == "path") {
        e.kind = Event::PATH;
        if (w.size() < 5) return "'path' takes ID NAME [pitch=X] [vol=DB] [pan=P]";
        e.name = w[4];
        for (size_t i = 5; i < w.size(); ++i) {
            if (w[i] == "stereo" || w[i].compare(0, 5, "rate=") == 0) return "'path' takes pitch=, vol= and pan= only";
            const std::string wrong = ToneOption(w[i], e);
            if (!wrong.empty()) return wrong;
        }
    } else if (what == "play" || what == "set") {
        e.kind = what == "play" ? Event::PLAY : Event::SET;
        size_t first = 4;
        if (e.kind == Event::PLAY) {
            if (w.size() < 5) return "'play' takes ID NAME [vol=DB] [pan=P] [pitch=X] [quiet] [priority=P]";
            e.name = w[4];
            first = 5;
        }
        for (size_t i = first; i < w.size(); ++i) {
            std::string wrong;
            bool quiet = false;
            // A word that VoiceOption takes without setting quiet must have been priority=, and
            // this is how the two marks below tell the words apart.
            if (e.kind == Event::PLAY && VoiceOption(w[i], quiet, e.priority, wrong)) {
                if (!wrong.empty()) return wrong;
                e.setQuiet = e.setQuiet || quiet;
                e.setPriority = e.setPriority || !quiet;
                continue;
            }
            if (w[i] == "stereo" || w[i].compare(0, 5, "rate=") == 0) return "'" + what + "' takes vol=, pan= and pitch= only";
            wrong = ToneOption(w[i], e);
            if (!wrong.empty()) return wrong;
            // The marks record which values were written. A later 'set' changes these alone, so
            // "set 3 pan=0" leaves volume and pitch as they were.
            e.setVol = e.setVol || !w[i].compare(0, 4, "vol=");
            e.setPan = e.setPan || !w[i].compare(0, 4, "pan=");
            e.setPitch = e.setPitch || !w[i].compare(0, 6, "pitch=");
        }
    } else if (what == "transition" || what == "next") {
        e.kind = what == "transition" ? Event::TRANSITION : Event::NEXT;
        if (w.size() != 5 && !(e.kind == Event::TRANSITION && w.size() == 6))
            return e.kind == Event::TRANSITION ? "'transition' takes ID RES [RES]" : "'next' takes ID RES";
        e.name = w[4];
        // The second part of a transition has no field of its own and travels in the type, which
        // this instruction does not use otherwise.
        if (w.size() == 6) e.type = w[5];
    } else if (what == "pause" || what == "resume" || what == "stop") {
        e.kind = what == "pause" ? Event::PAUSE : what == "resume" ? Event::RESUME : Event::STOP;
        // A fade is accepted here for every stop; the check that the ID belongs to a request needs
        // the other lines and is made in Parse.
        if (e.kind == Event::STOP && w.size() == 5) {
            if (!FadeOption(w[4], e)) return "'stop' takes ID [fade=SECONDS] (a fade for requests)";
        } else if (w.size() != 4) {
            return "'" + what + "' takes an ID only";
        }
    } else {
        return "unknown instruction '" + what +
               "' (tone, path, fade, hw, play, set, effect, trackvolume, transition, next, pause, resume, stop, move, params, send, "
               "unload, line, stoptype, pauseall, resumeall)";
    }
    return "";
}

// markers=NAME@SECONDS,... (names without blanks, times from 0 in increasing order).
std::string MarkersOption(const std::string& value, Sound& d) {
    // A second markers= on the same line replaces the first list instead of adding to it.
    d.markers.clear();
    std::istringstream in(value);
    for (std::string item; std::getline(in, item, ',');) {
        const size_t at = item.find('@');
        double t = 0;
        if (at == std::string::npos || at == 0 || !Number(item.substr(at + 1), t) || t < 0 || t > 3600)
            return "markers= takes NAME@SECONDS,... (times from 0 to 3600)";
        if (!d.markers.empty() && t < d.markers.back().seconds) return "markers= takes its markers in increasing time";
        d.markers.push_back({item.substr(0, at), static_cast<float>(t)});
    }
    // An empty value yields no item in the loop above, so it has to be refused here.
    if (d.markers.empty()) return "markers= takes NAME@SECONDS,... (times from 0 to 3600)";
    return "";
}

std::string SampleOption(const std::string& word, Sound& d) {
    if (!word.compare(0, 8, "markers=")) return MarkersOption(word.substr(8), d);
    if (word == "stereo" || word == "stream" || word == "auxa") {
        (word == "stereo" ? d.stereo : word == "stream" ? d.stream : d.auxA) = true;
        return "";
    }
    std::string wrong;
    // When the word was quiet or priority=, the message is returned as it stands: empty for a good
    // value, which also means success to the caller.
    if (VoiceOption(word, d.quiet, d.priority, wrong)) return wrong;
    const size_t eq = word.find('=');
    const std::string key = word.substr(0, eq == std::string::npos ? word.size() : eq);
    const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
    double v = 0;
    if (key == "as") {
        // The numbers chosen here go unchanged into the encoder and into the resource's format, so
        // the two agree about the data.
        if (value == "pcm") d.compression = 1;
        else if (value == "ima") d.compression = 3;
        else if (value == "vorbis") d.compression = 4;
        else return "as= takes pcm, ima or vorbis";
        return "";
    }
    if (key == "speaker") {
        if (!Whole(value, 0, 5, d.speaker)) return "speaker= takes a loudspeaker from 0 to 5";
        return "";
    }
    if (key != "rate" && key != "head" && key != "loop")
        return "unknown sample option '" + word +
               "' (rate=, stereo, as=, stream, head=, loop=, auxa, speaker=, quiet, priority=, markers=)";
    if (!Number(value, v)) return key + "= takes a number, not '" + value + "'";
    if (key == "rate") {
        if (v != std::floor(v) || v < 8000 || v > 48000) return "rate= takes a whole rate from 8000 to 48000 Hz";
        d.rate = v;
    } else if (key == "head") {
        if (v != std::floor(v) || v < 1 || v > 0x1000000) return "head= takes a whole number of bytes from 1";
        d.head = static_cast<uint32_t>(v);
    } else {
        // A loop point of 0 is a real one: the code that builds the object takes 0 and above as
        // looping, so loop=0 repeats the whole sample.
        if (v < 0 || v > 600) return "loop= takes a loop point from 0 to 600 seconds";
        d.loop = v;
    }
    return "";
}

// sample NAME HZ SECONDS DB [options] | silence NAME SECONDS
std::string ParseSound(const std::vector<std::string>& w, Sound& d) {
    // Both words build a Sound; a silence has a length but no tone, so it is finished early and
    // skips the option loop.
    d.silence = w[0] == "silence";
    if (w.size() < 3) return "'" + w[0] + "' takes NAME " + (d.silence ? "SECONDS" : "HZ SECONDS DB [options]");
    d.name = w[1];
    if (d.silence) {
        if (w.size() != 3 || !Number(w[2], d.seconds) || d.seconds < 0 || d.seconds > 3600)
            return "'silence' takes NAME SECONDS (0 to 3600)";
        return "";
    }
    if (w.size() < 5 || !Number(w[2], d.hz) || !Number(w[3], d.seconds) || !Number(w[4], d.db))
        return "'sample' takes NAME HZ SECONDS DB [options]";
    for (size_t i = 5; i < w.size(); ++i) {
        const std::string wrong = SampleOption(w[i], d);
        if (!wrong.empty()) return wrong;
    }
    // The limits that depend on one another are tested after the options, since rate=, loop= and
    // stream may come in any order.
    if (d.seconds <= 0 || d.seconds > 60) return "a sample lasts above 0 up to 60 seconds";
    if (d.db < -96 || d.db > 0) return "the sample peaks at a level from -96 to 0 dBFS";
    if (d.hz <= 0 || d.hz >= d.rate / 2) return "the sample's frequency lies between 0 and half its rate";
    if (d.loop >= d.seconds) return "the loop point lies inside the sample";
    // The head is the part of a stream that stays in memory, so without a stream there is nothing
    // to divide.
    if (d.head && !d.stream) return "head= is for a streamed sample";
    return "";
}

// HZ:SECONDS:DB:pcm|ima|vorbis[:rate=R][:static=DB][:mode=M]
std::string ParseTrack(const std::string& word, Track& t) {
    std::vector<std::string> f;
    // Cuts the word at each colon, so "220:1:-24:pcm:mode=2" becomes five fields: frequency,
    // seconds, level, format and one option.
    for (size_t from = 0;;) {
        const size_t colon = word.find(':', from);
        f.push_back(word.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    const std::string form = "a track is HZ:SECONDS:DB:pcm|ima|vorbis[:rate=R][:static=DB][:mode=M], not '" + word + "'";
    if (f.size() < 4 || !Number(f[0], t.hz) || !Number(f[1], t.seconds) || !Level(f[2], t.db)) return form;
    if (f[3] == "pcm") t.compression = 1;
    else if (f[3] == "ima") t.compression = 3;
    else if (f[3] == "vorbis") t.compression = 4;
    else return form;
    for (size_t i = 4; i < f.size(); ++i) {
        double v = 0;
        int mode = 0;
        // The key and the range are tested together, so a known key with a value out of range ends
        // in the same message as an unknown key. That message lists the ranges.
        if (!f[i].compare(0, 5, "rate=") && Number(f[i].substr(5), v) && v == std::floor(v) && v >= 8000 && v <= 48000) t.rate = v;
        else if (!f[i].compare(0, 7, "static=") && Number(f[i].substr(7), v) && v >= -96 && v <= 12) t.staticDb = v;
        else if (!f[i].compare(0, 5, "mode=") && Whole(f[i].substr(5), 0, 3, mode)) t.mode = static_cast<uint32_t>(mode);
        else return "unknown track option '" + f[i] + "' (rate=8000..48000, static=-96..12, mode=0..3)";
    }
    if (t.seconds <= 0 || t.seconds > 60) return "a track lasts above 0 up to 60 seconds";
    // The rate option has been read by now, so the frequency is held below half of the rate the
    // track really gets.
    if (t.hz <= 0 || t.hz >= t.rate / 2) return "the track's frequency lies between 0 and half its rate";
    return "";
}

// multitrack NAME TRACK... [stream] [channel=C] [loop] [auxa]
std::string ParseMultiTrack(const std::vector<std::string>& w, Sound& d) {
    if (w.size() < 2) return "'multitrack' takes NAME TRACK... [stream] [channel=C] [loop] [auxa] [markers=NAME@SECONDS,...]";
    d.name = w[1];
    // A word that is none of the options is read as a track, so a misspelt option is reported as a
    // badly formed track.
    for (size_t i = 2; i < w.size(); ++i) {
        if (!w[i].compare(0, 8, "markers=")) {
            const std::string wrong = MarkersOption(w[i].substr(8), d);
            if (!wrong.empty()) return wrong;
        } else if (w[i] == "stream") d.stream = true;
        else if (w[i] == "loop") d.looping = true;
        else if (w[i] == "auxa") d.auxA = true;
        else if (!w[i].compare(0, 8, "channel=")) {
            if (!Whole(w[i].substr(8), 0, 2147483647, d.channel)) return "channel= takes a whole channel id from 0";
        } else {
            Track t;
            const std::string wrong = ParseTrack(w[i], t);
            if (!wrong.empty()) return wrong;
            d.tracks.push_back(t);
        }
    }
    // Two is the least that needs this kind of resource, and 16 keeps the track numbers within the
    // 0 to 15 that 'trackvolume' accepts.
    if (d.tracks.size() < 2 || d.tracks.size() > 16) return "a multitrack has 2 to 16 tracks";
    // The longest track sets the length of the sound, from which the number of chunks and the
    // average byte rate are worked out.
    for (const Track& t : d.tracks) d.seconds = std::max(d.seconds, t.seconds);
    return "";
}

std::string ParseSample(const std::vector<std::string>& w, HwSample& h) {
    if (w.size() < 5)
        return "'hwsample' takes NAME HZ SECONDS DB [stereo] [stereopan] [loop] [auxa] [remote=R] [quiet] [priority=P]";
    h.name = w[1];
    // The limit is lower than half the output rate because a stereo sample plays 1.5 times this
    // frequency on the right. Just under 10000 Hz gives just under 15000 Hz, still below half of
    // 32000.
    if (!Number(w[2], h.hz) || h.hz <= 0 || h.hz >= 10000) return "the sample's frequency lies between 0 and 10000 Hz";
    if (!Number(w[3], h.seconds) || h.seconds <= 0 || h.seconds > 60) return "the sample lasts above 0 up to 60 seconds";
    if (!Level(w[4], h.db)) return "the sample peaks at a level from -96 to 0 dBFS";
    for (size_t i = 5; i < w.size(); ++i) {
        std::string wrong;
        // Unlike the sample options, a good word just goes on to the next one here; the branch
        // holds nothing but the report of a bad priority.
        if (VoiceOption(w[i], h.quiet, h.priority, wrong)) {
            if (!wrong.empty()) return wrong;
        } else if (w[i] == "stereo") h.stereo = true;
        else if (w[i] == "stereopan") h.stereoPan = true;
        else if (w[i] == "loop") h.loop = true;
        else if (w[i] == "auxa") h.auxA = true;
        else if (!w[i].compare(0, 7, "remote=") && Whole(w[i].substr(7), 0, 3, h.remote)) continue;
        else return "unknown hwsample option '" + w[i] + "' (stereo, stereopan, loop, auxa, remote=0..3, quiet, priority=)";
    }
    return "";
}

std::string ParseEventOfEvents(const std::vector<std::string>& w, SoundEvent& d);

// event NAME play RES [detune=D] [pitch=P] [rolloff=A,B,C,D] [extra=pitch|volume|pan:A,B]
std::string ParseSoundEvent(const std::vector<std::string>& w, SoundEvent& d) {
    // The third word decides the form of the line. Events that refer to other events have a parser
    // of their own, and the volume form is handled below before the plain play form.
    if (w.size() >= 3 && (w[2] == "switch" || w[2] == "multi" || w[2] == "stopandgo")) return ParseEventOfEvents(w, d);
    if (w.size() >= 3 && w[2] == "volume") {
        // NAME volume type|object DB SECONDS [curve=N]
        d.name = w[1];
        d.volume = true;
        if (w.size() < 6 || w.size() > 7 || (w[3] != "type" && w[3] != "object") || !Number(w[4], d.db) || d.db < -96 ||
            d.db > 0 || !Number(w[5], d.seconds) || d.seconds < 0 || d.seconds > 3600 ||
            (w.size() == 7 && (w[6].compare(0, 6, "curve=") || !Whole(w[6].substr(6), 0, 11, d.curve))))
            return "'event NAME volume' takes type|object DB (-96 to 0) SECONDS [curve=N]";
        // The alternative is the single object the event is sent on. The word was checked above to
        // be one of the two.
        d.wholeType = w[3] == "type";
        return "";
    }
    if (w.size() < 4 || w[2] != "play")
        return "'event' takes NAME play RES [detune=D] [pitch=P] [rolloff=A,B,C,D] [extra=KIND:A,B], or NAME volume ...";
    d.name = w[1];
    d.resource = w[3];
    for (size_t i = 4; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        const std::string key = w[i].substr(0, eq == std::string::npos ? w[i].size() : eq);
        const std::string value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
        if (key == "detune") {
            if (!Number(value, d.detune) || d.detune < 0 || d.detune >= 1) return "detune= takes a range from 0 below 1";
        } else if (key == "pitch") {
            if (!Number(value, d.pitch) || d.pitch <= 0 || d.pitch > 16) return "pitch= takes a ratio above 0 up to 16";
        } else if (key == "rolloff") {
            float v[3], last[3];
            // Four numbers are read with a reader for three. For "1,5,10,50" the last comma
            // divides the value into "1,5,10" and "50", and the second is padded to "50,0,0".
            const size_t at = value.rfind(',');
            if (at == std::string::npos || !Vector(value.substr(0, at), v) || !Vector(value.substr(at + 1) + ",0,0", last))
                return "rolloff= takes four distances A,B,C,D";
            d.rollOff = true;
            std::copy(v, v + 3, d.rollOffs);
            d.rollOffs[3] = last[0];
        } else if (key == "channelvoice" && eq == std::string::npos) {
            d.channelVoice = true;
        } else if (key == "fadein") {
            if (!Number(value, d.fadeIn) || d.fadeIn < 0 || d.fadeIn > 3600) return "fadein= takes seconds from 0 to 3600";
        } else if (key == "extra") {
            const size_t colon = value.find(':');
            // Without a colon the kind is empty, the number below becomes 0 and the value is
            // refused before its numbers are looked at.
            const std::string kind = value.substr(0, colon == std::string::npos ? 0 : colon);
            // These are the engine's event types for a play with one extra random range; 0 leaves
            // the event a plain play. StartHarness uses the number as the type of the event it
            // makes.
            d.extra = kind == "pitch" ? 5 : kind == "volume" ? 6 : kind == "pan" ? 7 : 0;
            float ab[3];
            if (!d.extra || !Vector(value.substr(colon + 1) + ",0", ab)) return "extra= takes pitch|volume|pan:A,B";
            d.a = ab[0];
            d.b = ab[1];
        } else {
            return "unknown event option '" + w[i] + "' (detune=, pitch=, rolloff=, extra=, fadein=, channelvoice)";
        }
    }
    return "";
}

// "A:B" split at its first colon ("A" alone: B empty).
std::pair<std::string, std::string> Split(const std::string& s, char at = ':') {
    // When the mark is absent, substr takes the whole text. A word such as "s1:0.4:repeat" gives
    // "s1" and "0.4:repeat", and splitting the second part again gives the weight and the flag.
    const size_t c = s.find(at);
    return {s.substr(0, c), c == std::string::npos ? "" : s.substr(c + 1)};
}

// sequence NAME RES... [loop=START:END:COUNT] | random NAME RES:WEIGHT[:repeat]... [silence=P[:repeat]] [shuffle]
// | switch NAME PARAM default=V [dynamic] RES:VALUE... | multilayer NAME
std::string ParseContainer(const std::vector<std::string>& w, Sound& d) {
    const std::string& what = w[0];
    // The container's number chooses the record in Sounds::Container. 0 is left for sounds that
    // are no container, and 5 is set by ParseTheme.
    d.container = what == "sequence" ? 2 : what == "switch" ? 3 : what == "random" ? 4 : 7;
    if (w.size() < 2) return "'" + what + "' takes NAME ...";
    d.name = w[1];
    // A multilayer gets its elements from the 'layer' lines that follow it, so this line holds the
    // name alone.
    if (d.container == 7) return w.size() == 2 ? "" : "'multilayer' takes NAME, its layers on the 'layer' lines after it";
    size_t first = 2;
    if (d.container == 3) {
        if (w.size() < 4 || !Whole(w[2], 0, 30, d.parameter) || w[3].compare(0, 8, "default=") ||
            !Whole(w[3].substr(8), -2147483647, 2147483647, d.defaultValue))
            return "'switch' takes NAME PARAM (0 to 30) default=V [dynamic] RES:VALUE...";
        first = 4;
    }
    for (size_t i = first; i < w.size(); ++i) {
        const std::string& word = w[i];
        if (d.container == 2 && !word.compare(0, 5, "loop=")) {
            const auto a = Split(word.substr(5)), b = Split(a.second);
            // The tests run from left to right, so the start has been read when it serves as the
            // lower limit of the end. "loop=1:1:2" repeats element 1 alone with a count of 2.
            if (!Whole(a.first, 0, 255, d.loopStart) || !Whole(b.first, d.loopStart, 255, d.loopEnd) ||
                !Whole(b.second, 0, 1000000, d.loopCount))
                return "loop= takes START:END:COUNT (elements from 0, START up to END, COUNT 0 for ever)";
            d.loopOn = true;
        } else if (d.container == 4 && word == "shuffle") {
            d.shuffle = true;
        } else if (d.container == 4 && !word.compare(0, 8, "silence=")) {
            const auto a = Split(word.substr(8));
            // The chance is a fraction: 0.2 leaves one pick in five silent. The message's second
            // part, repeat, is the sole word allowed after it.
            if (!Number(a.first, d.silenceChance) || d.silenceChance < 0 || d.silenceChance > 1 ||
                (!a.second.empty() && a.second != "repeat"))
                return "silence= takes a chance from 0 to 1 [:repeat]";
            d.silenceRepeat = !a.second.empty();
        } else if (d.container == 3 && word == "dynamic") {
            d.dynamic = true;
        } else if (d.container == 2) {
            // A sequence takes the word as the element's name without splitting it, since its
            // elements carry no number.
            d.elements.push_back(word);
        } else {
            const auto a = Split(word), b = Split(a.second);
            if (a.first.empty()) return "an element is RES:" + std::string(d.container == 3 ? "VALUE" : "WEIGHT[:repeat]");
            if (d.container == 3) {
                int value = 0;
                if (!Whole(a.second, -2147483647, 2147483647, value)) return "a switch element is RES:VALUE (a whole number)";
                // Values, and for a random the weights and flags, are added in step with the
                // element names. Sounds::Container reads these lists by the same index, so a word
                // has to add to its lists or be refused.
                d.values.push_back(value);
            } else {
                double weight = 0;
                if (!Number(b.first, weight) || weight < 0 || weight > 1 || (!b.second.empty() && b.second != "repeat"))
                    return "a random element is RES:WEIGHT (0 to 1)[:repeat]";
                d.weights.push_back(weight);
                d.repeats.push_back(!b.second.empty());
            }
            d.elements.push_back(a.first);
        }
    }
    if (d.elements.size() > 255) return "at most 255 elements";
    // Tested after the loop because loop= can stand before the elements it speaks of. Elements
    // count from 0, so three elements allow an end of 2 at most.
    if (d.loopOn && d.loopEnd >= static_cast<int>(d.elements.size())) return "the loop ends past the last element";
    return "";
}

// theme NAME PART... [loop=START:COUNT] [outro=RES] [transition=0|3] [mask=HEX] [fadein=S] [fadeout=S] [now],
// PART = RES[:start][:end][:repeat=N]
std::string ParseTheme(const std::vector<std::string>& w, Sound& d) {
    d.container = 5;
    if (w.size() < 3) return "'theme' takes NAME PART... (RES[:start][:end][:repeat=N]) [loop=START:COUNT] [outro=RES] ...";
    d.name = w[1];
    for (size_t i = 2; i < w.size(); ++i) {
        const std::string& word = w[i];
        const auto kv = Split(word, '=');
        double seconds = 0;
        // An option needs a value to count as one. "loop" alone falls through and is read as a
        // part of that name, while "loop=" is refused further down because it holds an equals
        // sign.
        if (kv.first == "loop" && !kv.second.empty()) {
            const auto a = Split(kv.second);
            if (!Whole(a.first, 0, 255, d.themeLoopStart) || !Whole(a.second, 0, 1000000, d.themeLoopCount))
                return "loop= takes START:COUNT (a part from 0; passes in all, 0 for ever)";
        } else if (kv.first == "outro" && !kv.second.empty()) {
            d.outro = kv.second;
        } else if (kv.first == "transition" && !kv.second.empty()) {
            if (kv.second != "0" && kv.second != "3") return "transition= takes 0 or 3";
            // The values 0 and 3 are the two kinds of transition offered, and the number is handed
            // to the theme's record as it is.
            d.transition = kv.second == "3" ? 3 : 0;
        } else if (kv.first == "mask" && !kv.second.empty()) {
            char* end = nullptr;
            const unsigned long mask = std::strtoul(kv.second.c_str(), &end, 16);
            // The comparison matters where a long has 64 bits: there strtoul returns values that
            // would lose their upper half in the cast.
            if (*end || mask > 0xFFFFFFFFul) return "mask= takes a hexadecimal number";
            d.trackMask = static_cast<uint32_t>(mask);
        } else if ((kv.first == "fadein" || kv.first == "fadeout") && !kv.second.empty()) {
            if (!Number(kv.second, seconds) || seconds < 0 || seconds > 3600) return kv.first + "= takes seconds from 0 to 3600";
            (kv.first == "fadein" ? d.fadeIn : d.fadeOut) = seconds;
        } else if (word == "now") {
            d.fadeOutAtOnce = true;
        } else {
            std::string rest = word;
            const auto first = Split(rest);
            // A part may hold an equals sign as long as ":repeat=" is in it. Anything else with an
            // equals sign is a mistyped option and not a name.
            if (first.first.empty() || (word.find('=') != std::string::npos && word.find(":repeat=") == std::string::npos))
                return "unknown theme word '" + word + "'";
            bool start = false, end = false;
            int repeat = 1;
            // The marks after the name are peeled off one at a time. "p2:start:repeat=2" leaves
            // "start:repeat=2", then "repeat=2", then nothing, and gives a group start with two
            // passes.
            for (std::string mark = first.second; !mark.empty();) {
                const auto m = Split(mark);
                if (m.first == "start") start = true;
                else if (m.first == "end") end = true;
                else if (!m.first.compare(0, 7, "repeat=") && Whole(m.first.substr(7), 1, 255, repeat)) {}
                else return "a theme part is RES[:start][:end][:repeat=N] (N from 1 to 255)";
                mark = m.second;
            }
            // The four lists grow together, so that part i of the theme is described by entry i of
            // each.
            d.elements.push_back(first.first);
            d.groupStarts.push_back(start);
            d.groupEnds.push_back(end);
            d.groupRepeats.push_back(repeat);
        }
    }
    if (d.elements.empty()) return "a theme has at least one part";
    if (d.elements.size() > 255) return "at most 255 parts";
    return "";
}

// layer RES [flag=I] [inverted] [volume|pitch|pan=PARAM:X,Y;X,Y...]
std::string ParseLayer(const std::vector<std::string>& w, Sound& d) {
    const std::string usage = "'layer' takes RES [flag=I] [inverted] [volume|pitch|pan=PARAM:X,Y;X,Y...]";
    if (w.size() < 2) return usage;
    // The layer is built apart and added at the end, so that a bad line does not leave half a
    // layer in the sound.
    Sound::Layer layer;
    for (size_t i = 2; i < w.size(); ++i) {
        const auto kv = Split(w[i], '=');
        if (w[i] == "inverted") {
            layer.inverted = true;
        } else if (kv.first == "flag") {
            if (!Whole(kv.second, 0, 31, layer.flag)) return "flag= takes an activation flag from 0 to 31";
        } else if (kv.first == "volume" || kv.first == "pitch" || kv.first == "pan") {
            Sound::Graph g;
            // The number tells what the curve drives: 0 the volume, 1 the pitch, 2 the pan. It is
            // copied unchanged into the engine's record.
            g.effect = kv.first == "volume" ? 0 : kv.first == "pitch" ? 1 : 2;
            const auto pv = Split(kv.second);
            if (!Whole(pv.first, 0, 31, g.parameter)) return kv.first + "= takes PARAM (0 to 31):X,Y;X,Y...";
            // Takes the points one by one. "volume=0:0,-96;1,0" is parameter 0 with the points (0,
            // -96) and (1, 0), so the layer rises from -96 to 0 dB as the parameter goes from 0 to
            // 1.
            for (std::string rest = pv.second; !rest.empty();) {
                const auto point = Split(rest, ';');
                float xy[3];
                if (!Vector(point.first + ",0", xy)) return kv.first + "= takes points X,Y separated by ';'";
                g.points.push_back({xy[0], xy[1]});
                rest = point.second;
            }
            // A curve needs two points to lie between. An empty list is caught here as well, since
            // the loop above accepts it.
            if (g.points.size() < 2 || g.points.size() > 64) return kv.first + "= takes 2 to 64 points";
            layer.graphs.push_back(g);
        } else {
            return usage;
        }
    }
    // The test comes before the layer is added, so the seventeenth is let in and the eighteenth
    // refused.
    if (d.layers.size() >= 17) return "at most 17 layers (16 play)";
    d.elements.push_back(w[1]);
    d.layers.push_back(layer);
    return "";
}

// event NAME switch PARAM default=EVENT EVENT:VALUE... | NAME multi EVENT... | NAME stopandgo STOP GO [fade=S] [now] [all]
std::string ParseEventOfEvents(const std::vector<std::string>& w, SoundEvent& d) {
    d.name = w[1];
    if (w[2] == "switch") {
        // The type number decides which builder LoadEventOfEvents uses: 11 for a switch, 12 for a
        // multi-event and 4 for a stop-and-go.
        d.eventType = 11;
        if (w.size() < 5 || !Whole(w[3], 0, 30, d.parameter) || w[4].compare(0, 8, "default="))
            return "'event NAME switch' takes PARAM (0 to 30) default=EVENT EVENT:VALUE...";
        d.defaultEvent = w[4].substr(8);
        for (size_t i = 5; i < w.size(); ++i) {
            const auto a = Split(w[i]);
            int value = 0;
            if (a.first.empty() || !Whole(a.second, -2147483647, 2147483647, value)) return "a switch case is EVENT:VALUE";
            // The case refers to its event by name. Parse checks that the event was declared
            // earlier, so the identifier can be worked out later without a test.
            d.cases.push_back({a.first, value});
        }
        return "";
    }
    if (w[2] == "multi") {
        d.eventType = 12;
        if (w.size() < 4) return "'event NAME multi' takes EVENT...";
        d.members.assign(w.begin() + 3, w.end());
        return "";
    }
    d.eventType = 4;
    if (w.size() < 5) return "'event NAME stopandgo' takes STOP GO [fade=S] [now] [all]";
    // A dash stands for no event to stop. It becomes an empty name, which NamedEvents leaves out
    // and the builder turns into a null reference.
    d.stop = w[3] == "-" ? "" : w[3];
    d.go = w[4];
    for (size_t i = 5; i < w.size(); ++i) {
        if (w[i] == "now") d.now = true;
        else if (w[i] == "all") d.all = true;
        else if (w[i].compare(0, 5, "fade=") || !Number(w[i].substr(5), d.fade) || d.fade < 0 || d.fade > 3600)
            return "'event NAME stopandgo' takes STOP GO [fade=S (0 to 3600)] [now] [all]";
    }
    return "";
}

// The events an event of events names.
std::vector<std::string> NamedEvents(const SoundEvent& d) {
    // For plain plays and volume events these fields are empty, so Parse can run the same check on
    // every event it reads.
    std::vector<std::string> names = d.members;
    if (!d.defaultEvent.empty()) names.push_back(d.defaultEvent);
    for (const auto& c : d.cases) names.push_back(c.first);
    if (!d.stop.empty()) names.push_back(d.stop);
    if (!d.go.empty()) names.push_back(d.go);
    return names;
}

std::string ParseReverb(const std::vector<std::string>& w, Reverb& r) {
    // The identifier and six settings make exactly eight words with the keyword. The settings stay
    // doubles here and are turned into fixed point in Engine::Start.
    if (w.size() != 8 || !Whole(w[1], -2147483647, 2147483647, r.id))
        return "'reverb' takes ID TIME PREDELAY COLORATION DAMPING MIX CROSSTALK";
    for (int i = 0; i < 6; ++i)
        if (!Number(w[2 + i], r.values[i]) || r.values[i] < 0 || r.values[i] > 1000)
            return "the reverb's settings are numbers from 0 to 1000";
    return "";
}

// A sine at its own rate, mono or the same on both channels, forever.
class ToneTool : public CTool {
public:
    ToneTool(double hz, double rate, double amplitude, uint32_t channels)
        : m_step(2 * 3.14159265358979323846 * hz / rate), m_amplitude(amplitude) {
        SetOutputFormat({SND_C_TOOL_DATA_S16, channels, static_cast<uint32_t>(rate)});
    }
    int32_t AddChild(CTool*) override { return -1; }
    int32_t ChangeChild(CTool*, int32_t) override { return 0; }
    int32_t RemoveChild(int32_t) override { return 0; }
    int32_t IsInputFormatValid(const _SND_tdstToolFormat&) const override { return 0; }
    int32_t GetDataSample(_SND_tdstToolBufferSample* request, uint32_t* count, void*) override {
        int32_t status = 0;
        // The base class may settle the request itself. Then its status is passed on and the sine
        // does not move, so the tone goes on later from where it was.
        if (AnswersAtOnce(count, &status)) return status;
        int16_t* out = static_cast<int16_t*>(request->pvBuffer);
        const uint32_t ch = m_stFormat.ulChannels;
        // The phase is computed from a running 64-bit frame count and not by adding up steps, so
        // rounding errors do not pile up over a long tone.
        for (uint32_t i = 0; i < request->ulCount; ++i, ++m_frame) {
            const int16_t s = static_cast<int16_t>(std::lround(m_amplitude * std::sin(m_step * static_cast<double>(m_frame))));
            // The channels carry the same sample, so the pan heard later comes from the volume and
            // pan tool alone.
            for (uint32_t c = 0; c < ch; ++c) out[i * ch + c] = s;
        }
        *count = request->ulCount;
        return SND_C_TOOL_DATA;
    }

private:
    double m_step, m_amplitude;
    uint64_t m_frame = 0;
};

// What one script ID holds in the mixing graph. A tone fills the first four tools and a path just
// the path, and Stop relies on the rest being null. adderId is the input taken on the master
// adder, -1 while nothing is connected.
struct Voice {
    ToneTool* tone = nullptr;
    TPitchShifter* pitch = nullptr;
    TVolPan* volPan = nullptr;
    TFader* fader = nullptr;
    CPath* path = nullptr;
    int32_t adderId = -1;
};

// The declared sounds as loaded resources: their objects loaded from the writer's images,
// streamed data written into a folder of the tool's own that serves as the disc.
class Sounds {
public:
    // The name is empty when nothing was streamed, so there is no folder to remove. The error code
    // form is used because a destructor should not throw.
    ~Sounds() {
        if (!m_dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_dir, ec);
        }
    }
    // The sounds' objects made, and the streamed data written as the disc's files.
    bool Prepare(const std::vector<Sound>& sounds, std::string& error) {
        bool streamed = false;
        for (const Sound& d : sounds) streamed = streamed || d.stream;
        std::vector<std::pair<std::string, so::Bytes>> files;
        // The position in the list is a sound's identity: it becomes the low part of the
        // identifiers of its objects, and Load and the events compute the same numbers again.
        for (size_t i = 0; i < sounds.size(); ++i)
            if (!Write(sounds, static_cast<uint32_t>(i), files, m_images, error)) return false;
        // Noted for PlayPath, which must choose between a looping path and a one-shot path. A
        // sample loops by its loop point and a multitrack by its flag.
        for (const Sound& d : sounds) m_looping[d.name] = d.loop >= 0 || d.looping;
        if (!streamed) return true;
        std::string dir = (std::filesystem::temp_directory_path() / "fctool-sounds-XXXXXX").string();
        // mkdtemp puts the real name into the string in place. The name is stored right after, so
        // that the destructor also removes the folder when a later step fails.
        if (!mkdtemp(dir.data())) return error = "cannot make a folder for the streamed sounds", false;
        m_dir = dir;
        std::filesystem::create_directories(dir + "/data/sound");
        for (const auto& f : files) {
            std::ofstream out(dir + "/data/sound/" + f.first, std::ios::binary);
            out.write(reinterpret_cast<const char*>(f.second.data()), static_cast<std::streamsize>(f.second.size()));
            // The stream's state after the write shows a failed opening as well as a failed write.
            if (!out) return error = "cannot write " + f.first, false;
        }
        return m_disc.Open(dir.c_str(), error);
    }
    // The objects loaded into the started engine (under its renderer, which converts the samples).
    bool Load(const std::vector<Sound>& sounds, std::string& error) {
        // The files lie in the same subfolder of the temporary disc, so the engine finds the
        // streams by its usual names.
        if (!m_dir.empty()) SND_fn_vSetMasterDirectory("data/sound/");
        // The order of the images matters. The data stands ahead of the resource that uses it and
        // an element ahead of its container, so references point to what is already loaded.
        for (const auto& image : m_images)
            if (!sound_engine_host::Load(image.first, image.second)) return error = "the engine refused a sound's objects", false;
        for (size_t i = 0; i < sounds.size(); ++i)
            m_resources[sounds[i].name] = SND_tdhToolResource(ObjectHandle<_tdstBlockResourceMem>(
                SND_ObjectManagerBase::Instance()->GetObjectHandle(kResource + static_cast<uint32_t>(i)).GetIndex()));
        return true;
    }
    // A resource already loaded, played through a path.
    void AddLoaded(const std::string& name, uint32_t resourceId, bool loop) {
        m_resources[name] = SND_tdhToolResource(
            ObjectHandle<_tdstBlockResourceMem>(SND_ObjectManagerBase::Instance()->GetObjectHandle(resourceId).GetIndex()));
        m_looping[name] = loop;
    }
    const SND_tdhToolResource* Find(const std::string& name) const {
        auto it = m_resources.find(name);
        return it == m_resources.end() ? nullptr : &it->second;
    }
    // at throws for an unknown name, so PlayPath asks this after Find has returned a resource.
    bool IsLooping(const std::string& name) const { return m_looping.at(name); }

    static uint32_t ResourceId(uint32_t index) { return kResource + index; }
    // The declared sound's resource: its explicit load dropped.
    void Unload(const std::string& name) {
        const auto it = m_resources.find(name);
        // The handle stays in the map after the explicit load is dropped. Voices that still play
        // keep whatever hold the engine gives them on the object.
        if (it != m_resources.end()) SND_UnloadAtomicObject(SND_ObjectManagerBase::Instance()->GetInfos()[it->second.GetIndex()].m_ulId);
    }

private:
    // Declared sounds count up from here. The ranges of the other makers are kept apart: hardware
    // samples start at 0x100 and the themes made for transitions at 0xf00, which leaves room for
    // 3072 sounds.
    static constexpr uint32_t kResource = 0x20000300;
    static bool Write(const std::vector<Sound>& sounds, uint32_t n, std::vector<std::pair<std::string, so::Bytes>>& files,
                      std::vector<std::pair<uint32_t, so::Bytes>>& images, std::string& error) {
        const Sound& d = sounds[n];
        // Containers and silences have no data of their own, so they give one resource image and
        // leave early.
        if (d.container) {
            images.push_back({kResource + n, so::Bao(so::kResourceKind, so::ResourceBody(Container(sounds, d, kResource + n)))});
            return true;
        }
        if (d.silence) {
            images.push_back({kResource + n, so::Bao(so::kResourceKind, so::ResourceBody(so::SilenceResource(kResource + n,
                                                                                                    static_cast<float>(d.seconds))))});
            return true;
        }
        if (!d.tracks.empty()) return WriteMultiTrack(d, n, files, images, error);
        const uint32_t channels = d.stereo ? 2 : 1;
        const uint32_t rate = static_cast<uint32_t>(d.rate);
        // Length in frames, rounded to the nearest: 0.6 s at 32000 Hz is 19200.
        const uint32_t frames = static_cast<uint32_t>(std::llround(d.seconds * d.rate));
        std::vector<int16_t> samples(frames * channels);
        // The level is a peak in dB below full scale: -20 dB gives 3276.7, a tenth of 32767.
        const double amplitude = 32767.0 * std::pow(10.0, d.db / 20.0);
        for (uint32_t i = 0; i < frames; ++i)
            for (uint32_t c = 0; c < channels; ++c)
                samples[i * channels + c] =
                    static_cast<int16_t>(std::lround(amplitude * std::sin(2 * 3.14159265358979323846 * d.hz * i / d.rate)));
        // Zero stands for a loop from the start as well as for no loop. The format's loop field,
        // set below from the sign of the loop point, tells the two apart.
        const uint32_t loopFrame = d.loop > 0 ? static_cast<uint32_t>(std::llround(d.loop * d.rate)) : 0;
        const sample_writer::Encoded e = sample_writer::EncodeSample(samples, channels, rate, d.compression, loopFrame);
        // An empty result is how the encoder says no. The script line is named because the failure
        // shows up long after parsing.
        if (e.bytes.empty()) return error = "line " + std::to_string(d.line) + ": the encoder refused the sample", false;
        so::SampleFormat format;
        format.rate = rate;
        format.channels = channels;
        // The fields marked as loops, frames and bytes come from the encoder's result where it may
        // differ from what was asked for, as with the sizes of compressed data.
        format.compression = d.compression;
        format.loop = d.loop >= 0 ? 1 : 0;
        format.auxSend = d.auxA ? 1 : 0;
        format.speaker = static_cast<uint32_t>(d.speaker);
        format.loopBytes = e.loopBytes;
        format.loopFrames = e.loopFrames;
        format.dataBytes = static_cast<uint32_t>(e.bytes.size());
        format.frames = e.frames;
        // An average over the whole sample: 38400 bytes lasting 0.6 s give 64000 bytes a second.
        format.byteRate = static_cast<uint32_t>(std::llround(e.bytes.size() / d.seconds));
        // The same index is used under several kinds: 0x30000300 plus n for data in memory and
        // 0x50000300 plus n for a stream.
        uint32_t dataId = 0x30000300 + n, companion = so::kNone;
        if (d.stream) {
            // The file: the object header, then what follows the head kept in memory.
            const uint32_t head = std::min<uint32_t>(d.head, format.dataBytes);
            dataId = 0x50000300 + n;
            // The length of an object without content is the length of its header, so this offset
            // leads the stream past the header to the first data byte.
            format.streamOffset = static_cast<uint32_t>(so::Bao(0, {}).size());
            files.push_back({so::FileName(dataId), so::Bao(dataId & 0xF0000000, so::Bytes(e.bytes.begin() + head, e.bytes.end()))});
            // The split must leave no gap: with 10000 bytes and head=4096 the first 4096 go into
            // the companion in memory and the other 5904 into the file.
            if (head) {
                companion = 0x30000300 + n;
                format.headBytes = head;
                images.push_back({companion, so::Bao(so::kSoundDataKind, so::Bytes(e.bytes.begin(), e.bytes.begin() + head))});
            }
        } else {
            images.push_back({dataId, so::Bao(so::kSoundDataKind, e.bytes)});
        }
        images.push_back({kResource + n, so::Bao(so::kResourceKind, so::ResourceBody(so::ToolSampleResource(kResource + n, dataId, format,
                                                                                                     companion, d.markers)))});
        return true;
    }

    // A container's record, its elements by their resource ids.
    static so::Resource Container(const std::vector<Sound>& sounds, const Sound& d, uint32_t id) {
        std::vector<uint32_t> ids;
        // Names become identifiers by their position in the list. There is no test for a name that
        // is not found, because Parse accepts a container once its elements are declared before
        // it.
        for (const std::string& element : d.elements)
            ids.push_back(kResource + static_cast<uint32_t>(std::find_if(sounds.begin(), sounds.end(), [&element](const Sound& s) {
                                                               return s.name == element;
                                                           }) - sounds.begin()));
        switch (d.container) {
            case 2: {
                so::SequenceLoop loop;
                loop.on = d.loopOn;
                loop.start = static_cast<uint32_t>(d.loopStart);
                loop.end = static_cast<uint32_t>(d.loopEnd);
                loop.count = static_cast<uint32_t>(d.loopCount);
                return so::SequenceResource(id, ids, loop);
            }
            case 3: {
                std::vector<so::SwitchResourceElement> elements;
                // The values were added in step with the names during parsing, so the index fits
                // both lists. The random, theme and multilayer cases depend on the same rule.
                for (size_t i = 0; i < ids.size(); ++i) elements.push_back({ids[i], d.values[i]});
                return so::SwitchResource(id, static_cast<uint32_t>(d.parameter), d.defaultValue, d.dynamic, elements);
            }
            case 4: {
                std::vector<so::RandomElement> elements;
                for (size_t i = 0; i < ids.size(); ++i) elements.push_back({ids[i], d.weights[i], d.repeats[i]});
                return so::RandomResource(id, elements, d.silenceChance, d.silenceRepeat, d.shuffle);
            }
            case 5: {
                so::Theme theme;
                for (size_t i = 0; i < ids.size(); ++i) theme.parts.push_back({ids[i], d.groupStarts[i], d.groupEnds[i], d.groupRepeats[i]});
                theme.loopStart = static_cast<uint32_t>(d.themeLoopStart);
                theme.loopCount = static_cast<uint32_t>(d.themeLoopCount);
                // The outro is kept apart from the parts and is looked up by itself. Without one
                // the theme keeps the default identifier of its record.
                if (!d.outro.empty())
                    theme.outroId = kResource + static_cast<uint32_t>(std::find_if(sounds.begin(), sounds.end(), [&d](const Sound& s) {
                                                                        return s.name == d.outro;
                                                                    }) - sounds.begin());
                theme.transition = static_cast<uint32_t>(d.transition);
                theme.trackMask = d.trackMask;
                theme.fadeIn = d.fadeIn;
                theme.fadeOut = d.fadeOut;
                theme.fadeOutAtOnce = d.fadeOutAtOnce;
                return so::ThemeResource(id, theme);
            }
            // Number 7 is what is left, the multilayer. Its layers and elements were added
            // together by ParseLayer.
            default: {
                std::vector<so::MultiLayer> layers;
                for (size_t i = 0; i < ids.size(); ++i) {
                    so::MultiLayer layer{ids[i], d.layers[i].flag, d.layers[i].inverted, {}};
                    for (const Sound::Graph& g : d.layers[i].graphs)
                        layer.graphs.push_back({static_cast<uint32_t>(g.effect), static_cast<uint32_t>(g.parameter), g.points});
                    layers.push_back(layer);
                }
                return so::MultiLayerResource(id, layers);
            }
        }
    }

    // A multitrack: each track's tone encoded at its rate, all in one stream of 0.25 s chunks.
    static bool WriteMultiTrack(const Sound& d, uint32_t n, std::vector<std::pair<std::string, so::Bytes>>& files,
                                std::vector<std::pair<uint32_t, so::Bytes>>& images, std::string& error) {
        std::vector<mtt_writer::Track> tracks;
        so::MultiTrack m;
        for (const Track& t : d.tracks) {
            const uint32_t rate = static_cast<uint32_t>(t.rate);
            // Tracks may differ in length and rate, so the frames are counted for each track and
            // stored in its own record.
            const uint32_t frames = static_cast<uint32_t>(std::llround(t.seconds * t.rate));
            std::vector<int16_t> samples(frames);
            const double amplitude = 32767.0 * std::pow(10.0, t.db / 20.0);
            for (uint32_t i = 0; i < frames; ++i)
                samples[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * 3.14159265358979323846 * t.hz * i / t.rate)));
            tracks.push_back(mtt_writer::EncodeTrack(samples, 1, rate, t.compression));
            // The track just encoded is checked before its record is added, so a refused one ends
            // the work with the script line named.
            if (tracks.back().body.empty()) return error = "line " + std::to_string(d.line) + ": the encoder refused a track", false;
            so::MultiTrackTrack record;
            record.rate = rate;
            record.compression = t.compression;
            record.frames = frames;
            record.mode3D = t.mode;
            record.staticDb = t.staticDb;
            m.tracks.push_back(record);
        }
        // The number of chunks comes from the longest track, so that the interleaved stream covers
        // all of them.
        const so::Bytes stream = mtt_writer::Write(mtt_writer::Split(tracks, mtt_writer::ChunkCount(d.seconds, 0.25)));
        m.channel = static_cast<uint32_t>(d.channel);
        m.markers = d.markers;
        m.loop = d.looping ? 1 : 0;
        m.streamed = d.stream ? 1 : 0;
        m.hwStream = d.auxA ? 1 : 0;  // every track through hardware stream tools, sent to the reverb
        m.dataBytes = static_cast<uint32_t>(stream.size());
        // The rate of the whole stream with all tracks together, since they are read as one.
        m.byteRate = static_cast<uint32_t>(std::llround(stream.size() / d.seconds));
        uint32_t dataId = 0x30000300 + n;
        if (d.stream) {
            dataId = 0x50000300 + n;
            // Unlike a streamed sample, a multitrack has no head in memory: the whole stream goes
            // into the file.
            files.push_back({so::FileName(dataId), so::Bao(so::kStreamedSoundDataKind, stream)});
        } else {
            images.push_back({dataId, so::Bao(so::kSoundDataKind, stream)});
        }
        // The resource comes last and points to whichever of the two data objects was made.
        images.push_back({kResource + n, so::Bao(so::kResourceKind, so::ResourceBody(so::MultiTrackResource(kResource + n, dataId, m)))});
        return true;
    }

    // Identifiers and object images in the order in which Load has to hand them to the engine.
    std::vector<std::pair<uint32_t, so::Bytes>> m_images;
    std::string m_dir;
    // Opened by Prepare when something streams. It is a member so that it stays open as long as
    // the sounds do.
    ToolGameDisc m_disc;
    std::map<std::string, SND_tdhToolResource> m_resources;
    std::map<std::string, bool> m_looping;
};

// The sine of a hardware sample at 32000 Hz.
std::vector<int16_t> SampleSine(double hz, double seconds, double db) {
    // At least one sample is made even for a very short time: 0.00001 s would round to 0 frames at
    // this rate.
    const size_t count = static_cast<size_t>(std::max(1.0, std::round(seconds * kRate)));
    const double amplitude = 32767.0 * std::pow(10.0, db / 20.0);
    std::vector<int16_t> pcm(count);
    for (size_t i = 0; i < count; ++i)
        pcm[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * 3.14159265358979323846 * hz * static_cast<double>(i) / kRate)));
    return pcm;
}

// The tool's object-type callback: a hardware sample's object is its remote + 1.
bool RemoteOf(const _SoundParam* param, uint32_t* remotes) {
    // Small numbers in the object pointer mean a remote: remote 2 is passed as 3 and gives the
    // mask 4. A null pointer or the address of a game object lies outside 1 to 4 and is answered
    // with false.
    const uintptr_t object = reinterpret_cast<uintptr_t>(param->pObject);
    if (object < 1 || object > 4) return false;
    *remotes = 1u << (reinterpret_cast<uintptr_t>(param->pObject) - 1);
    return true;
}

SndReal Db(double db) { return static_cast<SndReal>(std::lround(db * 65536.0)); }

// The game's harness: the script's objects (an object's handle is its position's address) and
// its microphone, answered to the engine by the callbacks of every type of the script.
_SND_tdstVectorFloat g_objects[256];
Micro g_micro;

// The objects' switch values, and the multilayer parameters and flags of every object.
int32_t g_switchValues[256][32];
float g_mlParams[32];
uint32_t g_mlFlags = 0;

// A negative number means that the line named no object. Otherwise the number must be below 256,
// which the parsers ensure.
void* GameObjectOf(int object) { return object < 0 ? SND_C_NO_OBJECT : &g_objects[object]; }

// The wave markers of the voices of 'play' and 'transition' come under this key, their object
// the voice's ID.
char g_playMarkers;
// The address alone is used, as a key that no other object can share; the variable behind it is
// not read.
void* const kPlayMarkers = &g_playMarkers;

// What the game's callbacks received since the last line was logged: wave markers (delivered
// by the per-frame update) and transition moments (run by the render thread after a block).
std::mutex g_noticesLock;
std::vector<std::string> g_notices;

// Short enough to be called from the render thread: it adds one text and leaves the time and the
// output to LogNotices.
void Notice(const std::string& what) {
    std::lock_guard<std::mutex> lock(g_noticesLock);
    g_notices.push_back(what);
}

void HarnessMarkers(unsigned long count, const _SND_tdstWaveMarkerOccurence* first) {
    for (unsigned long i = 0; i < count; ++i) {
        // The user pointer has two meanings. Inside the table it is a game object, and the
        // difference gives its number; outside it is the ID of a 'play' or 'transition' voice
        // stored as an integer. A pointer to entry 2 and the bare number 2 both print object=2.
        const auto* o = static_cast<const _SND_tdstVectorFloat*>(first[i].pUserPointer);
        const long object = o >= g_objects && o < g_objects + 256 ? static_cast<long>(o - g_objects)
                                                                  : static_cast<long>(reinterpret_cast<intptr_t>(first[i].pUserPointer));
        Notice("marker " + std::string(first[i].szName ? first[i].szName : "") + " object=" + std::to_string(object));
    }
}

// A transition voice of the script: its ID and voice, the user data of its callbacks.
struct TransitionVoice {
    int id = 0;
    intptr_t voice = SND_C_NO_VOICE;
};

// The script's transition voices; the other transition voices are the theme channels', whose
// callbacks go on to the theme manager. Changed and read under the tool lock.
std::set<const void*> g_transitionVoices;

void TransitionImminent(void* pv) {
    // The engine has one callback for transitions of all kinds, and the harness has replaced the
    // theme manager's. Without this hand-over the themes played by events would not move on.
    if (!g_transitionVoices.count(pv)) return CThemeManager::ImminentTransitionCallBack(pv);
    Notice(std::to_string(static_cast<TransitionVoice*>(pv)->id) + " imminent");
}
// As the theme logic does: the markers left in the part just left go first.
void TransitionEffective(void* pv) {
    if (!g_transitionVoices.count(pv)) return CThemeManager::EffectiveTransitionCallBack(pv);
    const TransitionVoice* t = static_cast<TransitionVoice*>(pv);
    Notice(std::to_string(t->id) + " effective");
    // Asks for the markers left over in the part that has ended, under the key and ID that Reap
    // also uses, so that they are reported for the right voice.
    SND_fn_vGetWaveMarkerOccurenceListTransitionSxd(reinterpret_cast<void*>(t->voice),
                                                    {reinterpret_cast<intptr_t>(kPlayMarkers), reinterpret_cast<void*>(intptr_t{t->id})});
}
// The handle is the address of the position itself, so no lookup is needed. It must not be called
// for an object that is not in the table.
void HarnessPosition(void* object, _SND_tdstVectorFloat* out) { *out = *static_cast<_SND_tdstVectorFloat*>(object); }
int32_t HarnessSwitch(void* object, int32_t parameter) {
    const auto* o = static_cast<_SND_tdstVectorFloat*>(object);
    // The engine may ask for an object that is none of the script's or for a parameter outside the
    // table; both are answered with 0.
    if (o < g_objects || o >= g_objects + 256 || parameter < 0 || parameter >= 32) return 0;
    return g_switchValues[o - g_objects][parameter];
}
// The object is ignored: multilayer parameters and flags are one set for the whole script.
float HarnessMultiLayer(void*, int32_t parameter) { return parameter >= 0 && parameter < 32 ? g_mlParams[parameter] : 0.0f; }
int32_t HarnessFlag(void*, int32_t flag) { return flag >= 0 && flag < 32 ? static_cast<int32_t>((g_mlFlags >> flag) & 1u) : 0; }
// The entries are positional, so their order has to follow the engine's structure. The null ones
// are questions the harness does not answer.
const _SND_tdstAllRetSoundObject kHarnessType = {HarnessPosition, nullptr, nullptr, nullptr, HarnessSwitch, HarnessMultiLayer,
                                                 HarnessFlag,     nullptr, nullptr, nullptr, nullptr,       nullptr,
                                                 nullptr};
_SND_tdstVectorFloat Vec(const float v[3]) { return {v[0], v[1], v[2]}; }
// The functions read g_micro, which StartHarness fills once before it makes the microphone. The
// second one answers a zero vector.
const _SND_tdstAllRetSoundMicro kHarnessMicro = {
    [](void*, _SND_tdstVectorFloat* out) { *out = Vec(g_micro.position); },
    [](void*, _SND_tdstVectorFloat* out) { *out = {0.0f, 0.0f, 0.0f}; },
    [](void*, _SND_tdstVectorFloat* out) { *out = Vec(g_micro.normal); },
    [](void*, _SND_tdstVectorFloat* out) { *out = Vec(g_micro.tangent); },
};

// The engine's error lines, kept until the frame logs them.
std::mutex g_errorsLock;
std::string g_errors;
TDebugSink g_previousSink = nullptr;  // the debug text goes on there too
void ErrorSink(const char* text) {
    if (g_previousSink) g_previousSink(text);
    // Ordinary debug text has been passed on by now; what begins with "ERROR: " is also kept for
    // the log.
    if (std::strncmp(text, "ERROR: ", 7)) return;
    std::lock_guard<std::mutex> lock(g_errorsLock);
    g_errors += text;
}

// The events follow from here in the order of the script, so an event's identifier can be worked
// out from its position.
constexpr uint32_t kFirstEvent = 0x300;  // editor id of the script's first event

// The engine as the game starts it, with the master chain under the renderer; everything ended
// in the destructor.
class Engine {
public:
    Engine(const Script& script, bool mono, Sounds& sounds) : m_script(script), m_sounds(sounds) {
        // The time base and the sound mode belong to the whole process, so the old values are kept
        // for the destructor. The new mode is set before the engine starts.
        m_fixedStep = OSHostIsFixedStep();
        m_soundMode = SCHostGetSettings().soundMode;
        OSHostSetFixedStep(!script.realTime);
        SCHostGetSettings().soundMode = mono ? SC_SOUND_MODE_MONO : SC_SOUND_MODE_STEREO;
    }
    ~Engine() {
        // The handles hold loaded events, so they are released while the object manager still
        // exists.
        m_events.clear();
        {
            SND_CApiLockScope api;
            // The API lock is taken before the tool lock, as in Apply, LogThemes and Reap. Another
            // order in one place could leave two threads waiting for each other.
            SND_CToolLockScope tool;
            for (auto& v : m_voices) Stop(v.second);
            for (auto& p : m_played) SND_fn_vStopSxd(reinterpret_cast<void*>(p.second));
            // After this no callback takes a record of this Engine for a live one; the records go
            // away with the object.
            g_transitionVoices.clear();
        }
        SND_fn_vSetRemoteSpeakerCallback(nullptr);
        m_requests.clear();
        // The sink is put back if it is still this one, so a sink that someone else has installed
        // since then is left alone.
        if (ERR_GetDebugSink() == ErrorSink) ERR_SetDebugSink(g_previousSink);
        // The data side ends before the engine below it. Each flag is tested because Start can
        // fail between the two.
        if (m_dataStarted) sound_engine_host::Stop();
        if (m_mixingStarted) sound_engine_host::StopEngine();
        // The capture points into the caller's Output, so it is detached before that can go away.
        AIHostCapture(nullptr, nullptr);
        AIHostShutdown();
        WPADHostReset();
        SCHostGetSettings().soundMode = m_soundMode;
        OSHostSetFixedStep(m_fixedStep);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bool Start(Output& out, std::string& error) {
        // The remotes named are connected.
        std::vector<WPADScriptEvent> connects;
        for (const HwSample& h : m_script.samples)
            if (h.remote >= 0) {
                WPADScriptEvent c;
                c.kind = WPADScriptEvent::CONNECT;
                c.chan = h.remote;
                c.value = WPAD_DEV_REMOTE;
                connects.push_back(c);
            }
        // Earlier connections are cleared first; then the script with the new ones is set, before
        // KPADInit looks at the remotes.
        WPADHostReset();
        AIHostShutdown();  // the output's clock starts with this run
        WPADHostSetScript(connects);
        KPADInit();
        sound_objects::Project project;
        project.reverb = m_script.reverbs.empty() ? 0 : 1;
        project.maxHwStreams = 4;
        if (!m_script.sounds.empty()) project.streams = 8;
        // The multitrack channels named, for their track volumes.
        std::set<int> channels;
        for (const Sound& d : m_script.sounds)
            if (!d.tracks.empty()) channels.insert(d.channel);
        for (const Event& e : m_script.events)
            if (e.kind == Event::TRACKVOLUME) channels.insert(e.channel);
        for (int c : channels) project.channels.push_back({"channel" + std::to_string(c), c});
        for (const Reverb& r : m_script.reverbs) {
            sound_objects::Project::Reverb pr{r.id, {}};
            // The settings are turned into fixed point: a reverb time of 1.5 becomes 98304.
            for (int i = 0; i < 6; ++i) pr.values[i] = static_cast<int32_t>(std::lround(r.values[i] * 65536.0));
            project.reverbs.push_back(pr);
        }
        m_mixingStarted = true;  // started even when its mixing side refused
        if (!sound_engine_host::StartEngine(true)) return error = "the engine refused the renderer", false;
        // Every pass draws the same detunes and numbers its requests alike.
        SND_fn_vSeedRandomSnd(m_script.seed);
        // This state is at file level and outlives an Engine, so a second run would otherwise
        // begin with the values of the first.
        std::fill(&g_switchValues[0][0], &g_switchValues[0][0] + 256 * 32, 0);
        std::fill(std::begin(g_mlParams), std::end(g_mlParams), 0.0f);
        g_mlFlags = 0;
        SND_Sound3d_PrivateMethods::SetNextSoundHandle(1);
        {
            std::lock_guard<std::mutex> lock(g_errorsLock);
            g_errors.clear();
        }
        // The old sink is noted before the new one goes in, because ErrorSink passes its text on
        // to it. The change comes before the data side starts, so that errors from loading are
        // caught too.
        g_previousSink = ERR_GetDebugSink();
        ERR_SetDebugSink(ErrorSink);
        if (!sound_engine_host::Start(project, error)) return false;
        // Set once the start has succeeded; a failed one is not stopped again by the destructor.
        m_dataStarted = true;
        m_renderer = SndManager::Renderer();
        m_adder = SndManager::Instance()->GetMasterAdder();
        // The budget of voices has to be in place before the first sound can ask for a voice.
        if (!SetHwVoices(error)) return false;
        SND_fn_vSetRemoteSpeakerCallback(RemoteOf);
        // The render thread's first pass, so that its passes fall on the same retraces every run.
        while (VIHostWaitingThreads() == 0) OSYieldThread();
        for (size_t i = 0; i < m_script.samples.size(); ++i)
            if (!LoadSample(m_script.samples[i], static_cast<uint32_t>(i), error)) return false;
        {
            // Taken for the whole group of loads, so that the engine's own thread does not run
            // between the objects of one sound.
            SND_CApiLockScope api;
            if (!m_sounds.Load(m_script.sounds, error)) return false;
            for (const Loaded& l : m_script.loaded) {
                void* res = nullptr;
                // The images are loaded in their given order, and the pointer keeps the last
                // result. The resource itself must therefore stand last in the list.
                for (const auto& image : l.images)
                    if (!(res = sound_engine_host::Load(image.first, image.second)))
                        return error = l.name + ": the engine refused its objects", false;
                // The -1 means that no remote is named, so PlayHw sends the sample to the
                // television.
                if (l.hardware) m_samples[l.name] = {static_cast<_tdstBlockResourceMem*>(res), -1};
                else m_sounds.AddLoaded(l.name, l.resourceId, l.loop);
            }
        }
        if (!StartHarness(error)) return false;
        std::vector<int16_t>* remotes[4] = {&out.remotes[0], &out.remotes[1], &out.remotes[2], &out.remotes[3]};
        // The capture begins when everything is loaded, so the output starts at frame 0 of the
        // script. In real time nothing is captured and the buffers stay empty.
        if (!m_script.realTime) AIHostCapture(&out.tv, remotes);
        return true;
    }

    bool Apply(const Event& e, std::string& error, std::string* log) {
        // Both locks are held for the whole instruction, so the render thread sees a change
        // complete or not at all.
        SND_CApiLockScope api;
        SND_CToolLockScope tool;
        // The kinds with a handler of their own return from this switch. Stop, pause, resume, set
        // and fade go on below, where the ID decides what they act on: a request, a played voice,
        // a hardware voice or a tool chain, in that order.
        switch (e.kind) {
            case Event::TONE: return Play(e, error);
            case Event::PATH: return PlayPath(e, error);
            case Event::HW: return PlayHw(e, error);
            case Event::PLAY: return PlayVoice(e, error);
            case Event::TRANSITION: return PlayTransition(e, error);
            case Event::NEXT: NextTransition(e); return true;
            case Event::EFFECT: m_renderer->SetEffect(e.id); return true;
            case Event::TRACKVOLUME:
                SndManager::Instance()->ChangeTrackVolume(Db(e.db), SND_fn_rConvertFloatTimeToRealTime(static_cast<float>(e.seconds)),
                                                          SND_E_FADE_LINEAR, e.track, e.channel);
                return true;
            case Event::MOVE: g_objects[e.object] = Vec(e.position); return true;
            case Event::PARAMS: Params(e, log); return true;
            case Event::SEND: Send(e, log); return true;
            case Event::UNLOAD: m_sounds.Unload(e.name); return true;
            // at is enough here because Parse has checked the name and StartHarness has made an
            // entry for every declared line.
            case Event::LINE: SND_fn_vSetSoundVolumeLine(m_lines.at(e.name), static_cast<float>(e.db)); return true;
            case Event::STOPTYPE:
                fn_vKillAllSoundObjectsWithFade(m_types.at(e.type), static_cast<float>(e.seconds), SND_E_FADE_LINEAR, nullptr, 0);
                return true;
            case Event::SWITCHVALUE: g_switchValues[e.object][e.parameter] = static_cast<int32_t>(e.value); return true;
            case Event::MLPARAM: g_mlParams[e.parameter] = static_cast<float>(e.value); return true;
            case Event::MLFLAGS: g_mlFlags = e.flags; return true;
            case Event::PAUSEALL: SND_fn_vPauseAllSoundObjectTypes(); return true;
            case Event::RESUMEALL: SND_fn_vResumeAllSoundObjectTypes(); return true;
            default: break;
        }
        const auto request = m_requests.find(e.id);
        if (request != m_requests.end()) {
            // A request can end between two frames and lose its association. Then there is nothing
            // to stop or pause, and that is no error.
            ASSOCIATION_DESCRIPTION_* a = GetAsso(request->second);
            if (!a) return true;
            if (e.kind == Event::STOP) fn_vStopSoundRequestWithFade(request->second, static_cast<float>(e.seconds), SND_E_FADE_LINEAR);
            if (e.kind == Event::PAUSE) PauseAsso(a);
            if (e.kind == Event::RESUME) ResumeAsso(a);
            return true;
        }
        const auto played = m_played.find(e.id);
        if (played != m_played.end()) {
            void* voice = reinterpret_cast<void*>(played->second);
            if (e.kind == Event::PAUSE) SND_fn_vPauseSxd(voice);
            if (e.kind == Event::RESUME) SND_fn_vResumeSxd(voice);
            if (e.kind == Event::SET) {
                // The values from the last start or change are the base, and the written ones are
                // replaced in it. After "vol=-6" a later "pan=0" thus keeps the -6 dB.
                _SoundParam& param = m_playParams[e.id];
                if (e.setVol) param.rVolume = Db(e.vol);
                if (e.setPan) param.ucPan = static_cast<uint8_t>(e.pan);
                if (e.setPitch) param.rPitch = static_cast<SndReal>(std::lround(e.pitch * 65536.0));
                // The engine refuses when the voice is gone. The ID is forgotten then, so later
                // instructions for it do nothing.
                if (!SND_fn_bSetParamSxd(voice, &param, nullptr, ZORVFXCHAININFO())) m_played.erase(played);
            }
            if (e.kind == Event::STOP) {
                SND_fn_vStopSxd(voice);
                m_played.erase(played);
            }
            return true;
        }
        const auto hw = m_hw.find(e.id);
        if (hw != m_hw.end()) {
            // Hardware voices are handled by the renderer directly and not by the mixing side, so
            // they have calls and a table of their own.
            RConsoleFamily* r = SND_fn_pGetRenderer();
            if (e.kind == Event::PAUSE) r->Pause(hw->second);
            if (e.kind == Event::RESUME) r->Resume(hw->second);
            if (e.kind == Event::STOP) {
                r->Stop(hw->second);
                m_hw.erase(hw);
            }
            return true;
        }
        // A path may have ended on its own.
        if (!m_voices.count(e.id)) return true;
        Voice& v = m_voices.at(e.id);
        switch (e.kind) {
            case Event::FADE:
                // A path has no fader, so the pointer decides. Parse already refuses a fade on a
                // path or a hardware sample.
                if (v.fader)
                    v.fader->StartFade(SND_fn_rConvertFloatTimeToRealTime(static_cast<float>(e.seconds)),
                                       static_cast<_SND_tdeFadeType>(e.curve), Db(e.db));
                break;
            case Event::PAUSE:
                // A tone is paused through its fader and a path through itself; one of the two
                // pointers is null in either case.
                if (v.path) v.path->Pause();
                if (v.fader) v.fader->Pause();
                break;
            case Event::RESUME:
                if (v.path) v.path->Resume();
                if (v.fader) v.fader->Resume();
                break;
            // What remains is a stop. The tools are taken apart before the entry goes, because the
            // map holds the last pointers to them.
            default:
                Stop(v);
                m_voices.erase(e.id);
        }
        return true;
    }

    // Paths that are done and voices that ended, logged with the time and taken away.
    // The engine's per-frame update; requests that no longer play and the errors displayed,
    // logged at the frame's time.
    void Update(uint64_t frame, std::string* log) {
        // Runs the engine's work for the frame first, so that the ends, notices and errors it
        // brings about are logged at this frame's time.
        SND_fn_vSynchroSound();
        const double seconds = static_cast<double>(frame) / kVideoRate;
        LogThemes(seconds, log);
        LogNotices(seconds, log);
        char line[64];
        // erase returns the next entry, so the iterator moves on in one of two ways and is not
        // increased after an erase.
        for (auto it = m_requests.begin(); it != m_requests.end();) {
            if (SND_fn_bIsSoundRequestPlaying(it->second)) {
                ++it;
                continue;
            }
            std::snprintf(line, sizeof line, "%.3f %d ended\n", seconds, it->first);
            if (log) *log += line;
            it = m_requests.erase(it);
        }
        std::lock_guard<std::mutex> lock(g_errorsLock);
        std::snprintf(line, sizeof line, "%.3f ", seconds);
        // One error may hold several lines and several errors may have gathered, so the text is
        // cut at the line ends and each line gets the time. A last line without a line end is
        // taken too.
        for (size_t at = 0; at < g_errors.size();) {
            const size_t end = g_errors.find('\n', at);
            const std::string text = g_errors.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (log) *log += line + text + "\n";
            at = end == std::string::npos ? g_errors.size() : end + 1;
        }
        // Emptied even when nobody wants a log, so that the text does not grow over a long run.
        g_errors.clear();
    }

    // Each theme channel's part heard since the last frame: "T theme NAME part RES".
    void LogThemes(double seconds, std::string* log) {
        SND_CApiLockScope api;
        SND_CToolLockScope tool;
        // Built anew for each frame and swapped in at the end. A channel that plays nothing drops
        // out, so the same part is logged again when it returns later.
        std::map<const void*, const void*> heard;
        if (g_pThemeManager)
            for (auto* p = g_pThemeManager->GetChannels().GetHeadNode(); p; p = p->pNext) {
                const CTheme* theme = p->data->GetPlayingTheme();
                const CThemePart* part = p->data->GetCurrentPart();
                if (!theme || !part) continue;
                heard[p->data] = part;
                const auto before = m_heardParts.find(p->data);
                // The same part as in the last frame gives no line. It has already been noted in
                // the new table, so the comparison keeps working without a log as well.
                if ((before != m_heardParts.end() && before->second == part) || !log) continue;
                char line[160];
                std::snprintf(line, sizeof line, "%.3f theme %s part %s\n", seconds, NameOf(theme->GetResource()).c_str(),
                              NameOf(part->GetRefRes().GetNativePtr()).c_str());
                *log += line;
            }
        m_heardParts = heard;
    }
    // A declared sound's name from its resource.
    std::string NameOf(const _tdstBlockResourceMem* r) const {
        // The declared position gives the identifier to compare with. A null resource or one that
        // was not declared in the script is shown as "?".
        for (size_t i = 0; r && i < m_script.sounds.size(); ++i)
            if (Sounds::ResourceId(static_cast<uint32_t>(i)) == r->ulId) return m_script.sounds[i].name;
        return "?";
    }

    // Called after the retrace, when the audio layer has mixed a further stretch, to find voices
    // that ended of their own accord. Both locks are held because voices are tested and tool
    // chains destroyed.
    void Reap(double seconds, std::string* log) {
        SND_CApiLockScope api;
        SND_CToolLockScope tool;
        for (auto it = m_played.begin(); it != m_played.end();) {
            // The test also delivers the wave markers reached since the last call. The key and the
            // ID given here are what HarnessMarkers receives as type and object.
            const CWaveMarkerParams markers = {reinterpret_cast<intptr_t>(kPlayMarkers), reinterpret_cast<void*>(intptr_t{it->first})};
            if (SND_fn_bTestIsPlayingSxd(reinterpret_cast<void*>(it->second), markers)) {
                ++it;
                continue;
            }
            if (log) {
                char line[64];
                std::snprintf(line, sizeof line, "%.3f %d ended\n", seconds, it->first);
                *log += line;
            }
            // Forgotten with the voice, so that a new voice under the same ID gets its first state
            // logged.
            m_virtualStates.erase(it->first);
            it = m_played.erase(it);
        }
        // The ends come first, so the states are read from voices that still play; the markers
        // gathered by the loop above follow.
        LogVirtual(seconds, log);
        LogNotices(seconds, log);
        for (auto it = m_voices.begin(); it != m_voices.end();) {
            // A tone has no path and goes on until the script stops it. A path is done when its
            // sound has run out.
            if (!it->second.path || !it->second.path->IsDone()) {
                ++it;
                continue;
            }
            if (log) {
                char line[64];
                std::snprintf(line, sizeof line, "%.3f %d done\n", seconds, it->first);
                *log += line;
            }
            Stop(it->second);
            it = m_voices.erase(it);
        }
    }
private:
    // The script's types, microphone, objects and events.
    bool StartHarness(std::string& error) {
        SND_CApiLockScope api;
        for (const std::string& name : m_script.lines) m_lines[name] = SND_fn_hAddSoundVolumeLine();
        for (const std::string& name : m_script.types) {
            const auto line = m_script.typeLines.find(name);
            // A type without a line gets a null one. The name of a line is safe to look up because
            // Parse accepts line= after the line is declared.
            m_types[name] = SND_fn_hAddSoundObjectType(&kHarnessType, line == m_script.typeLines.end() ? nullptr : m_lines.at(line->second));
            SND_fn_vRegisterWaveMarkerCallback(m_types[name], HarnessMarkers);
        }
        // Registered for the null type too, so that requests sent without a type have their
        // markers reported.
        SND_fn_vRegisterWaveMarkerCallback(nullptr, HarnessMarkers);
        SND_fn_vRegisterWaveMarkerCallback(kPlayMarkers, HarnessMarkers);
        {
            // The render thread may read this set in a transition callback, so it is changed under
            // the tool lock.
            SND_CToolLockScope tool;
            g_transitionVoices.clear();
        }
        SND_fn_vSetImminentCallbackTransitionSxd(TransitionImminent);
        SND_fn_vSetEffectiveCallbackTransitionSxd(TransitionEffective);
        {
            std::lock_guard<std::mutex> lock(g_noticesLock);
            g_notices.clear();
        }
        // The table entry is filled before the first event can be sent; objects that are not
        // declared keep what they had, and Parse refuses their use.
        for (const GameObject& o : m_script.objects) g_objects[o.id] = Vec(o.position);
        // A script without a microphone makes none. The position is set before the engine is told
        // the callbacks, because it may ask at once.
        if (!m_script.micros.empty()) {
            g_micro = m_script.micros[0];
            SND_fn_vSetRetSoundMicros(&kHarnessMicro);
            MICRO_DESCRIPTION_* micro = SND_fn_pCreateSoundMicro();
            if (!micro) return error = "the engine made no microphone", false;
            // The microphone's values are fetched once by hand and passed to the mixing side, so
            // the first sound is already placed against them.
            _MicroParam param;
            GetMicroParam(micro, &param);
            SND_fn_vSetMicroParamSxdMic(micro->hMicroSxd, &param);
        }
        for (size_t n = 0; n < m_script.soundEvents.size(); ++n) {
            const SoundEvent& d = m_script.soundEvents[n];
            const uint32_t editorId = kFirstEvent + static_cast<uint32_t>(n);
            if (d.volume) {
                // A change-volume event: whole type, volume, duration, curve, no track.
                so::Event ev = so::MakeEvent(10, editorId);
                ev.words[2] = d.wholeType ? 1 : 0;
                // Level and time are both written as fixed point: -6 dB is 0xFFFA0000 and 0.5 s is
                // 0x8000.
                ev.words[3] = static_cast<uint32_t>(Db(d.db));
                ev.words[4] = static_cast<uint32_t>(Db(d.seconds));
                ev.words[5] = static_cast<uint32_t>(d.curve);
                ev.words[6] = 0xFFFFFFFFu;
                ev.words[7] = 0;
                const uint32_t id = so::kEventKind | editorId;
                if (!sound_engine_host::Load(id, so::Bao(so::kEventKind, so::EventBody(ev))))
                    return error = "event " + d.name + ": the engine refused it", false;
                m_events[d.name] = SND_GetAtomicObject(id);
                continue;
            }
            // Type 1 is the plain play. The other types refer to events, which were loaded before
            // this one because the script must declare them earlier.
            if (d.eventType != 1) {
                if (!LoadEventOfEvents(d, editorId)) return error = "event " + d.name + ": the engine refused it", false;
                continue;
            }
            // Always found, since Parse refuses a play event whose resource is not declared.
            const auto sound = std::find_if(m_script.sounds.begin(), m_script.sounds.end(),
                                            [&d](const Sound& s) { return s.name == d.resource; });
            const uint32_t resourceId = Sounds::ResourceId(static_cast<uint32_t>(sound - m_script.sounds.begin()));
            so::Event ev = so::MakeEvent(d.extra ? static_cast<uint32_t>(d.extra) : 1, editorId);
            ev.words[2] = resourceId;
            // The two layouts differ. With an extra range words 3 to 5 hold its two ends and the
            // detune, and the distances start at 6; a plain play needs 5 and 6 for its fade-in, so
            // they start at 7.
            const size_t rollOff = d.extra ? 6 : 7;
            if (d.extra) {
                ev.words[3] = static_cast<uint32_t>(Db(d.a));
                ev.words[4] = static_cast<uint32_t>(Db(d.b));
                ev.words[5] = static_cast<uint32_t>(Db(d.detune));
            } else {
                ev.words[3] = static_cast<uint32_t>(Db(d.detune));
                ev.words[4] = static_cast<uint32_t>(Db(d.pitch));
            }
            // The four distances are stored as the bits of floats and not in fixed point like
            // their neighbours. They take words 7 to 10, or 6 to 9 with an extra range.
            if (d.rollOff)
                for (int i = 0; i < 4; ++i) ev.words[rollOff + i] = so::FloatBits(d.rollOffs[i]);
            ev.words[13] = 1;  // dynamic
            ev.words[15] = d.channelVoice ? 1 : 0;
            // A negative value means that the script gave no fade-in. The words used, 5 and 6 or
            // 10 and 11, do not touch the distances set above in the same layout.
            if (d.fadeIn >= 0) {
                ev.words[d.extra ? 10 : 5] = static_cast<uint32_t>(Db(d.fadeIn));
                ev.words[d.extra ? 11 : 6] = 0;
            }
            ev.words[18] = 1;  // positional
            // Comes after the general words, because a switch or multilayer has to add what it
            // reads from the object.
            ReadMasks(*sound, ev);
            const uint32_t id = so::kEventKind | editorId;
            if (!sound_engine_host::Load(id, so::Bao(so::kEventKind, so::EventBody(ev))))
                return error = "event " + d.name + ": the engine refused it", false;
            // The handle is kept so that the event stays available for 'send' and 'params' until
            // the destructor clears the map.
            m_events[d.name] = SND_GetAtomicObject(id);
        }
        return true;
    }

    // A switch or multilayer's play event reads the switch value, parameters and flags it uses.
    static void ReadMasks(const Sound& d, so::Event& ev) {
        if (d.container == 3) {
            ev.words[14] = 1;
            // One bit a parameter: a switch on parameter 2 sets the value 4 in both words.
            ev.words[23] = ev.words[24] = 1u << d.parameter;
        }
        // Layers add to the masks, so several curves on one parameter share a bit. For a sound
        // that is no multilayer the list is empty and nothing changes.
        for (const Sound::Layer& layer : d.layers) {
            if (layer.flag >= 0) ev.words[22] |= 1u << layer.flag;
            for (const Sound::Graph& g : layer.graphs) ev.words[21] |= 1u << g.parameter;
        }
    }

    // The atomic id of a declared event.
    uint32_t EventId(const std::string& name) const {
        // Works because the events are numbered by position from kFirstEvent. The name has been
        // checked by Parse, so the search ends before the end of the list.
        const auto it = std::find_if(m_script.soundEvents.begin(), m_script.soundEvents.end(),
                                     [&name](const SoundEvent& o) { return o.name == name; });
        return so::kEventKind | (kFirstEvent + static_cast<uint32_t>(it - m_script.soundEvents.begin()));
    }

    // A switch, multi-event or stop-and-go event of the events declared before it.
    bool LoadEventOfEvents(const SoundEvent& d, uint32_t editorId) {
        so::Event ev;
        if (d.eventType == 11) {
            std::vector<so::SwitchElement> elements;
            for (const auto& c : d.cases) elements.push_back({EventId(c.first), c.second});
            // The builder makes a complete event; the words set afterwards are the two that come
            // from the script's line.
            ev = so::SwitchEvent(editorId, EventId(d.defaultEvent), elements);
            ev.words[2] = 1;  // dynamic
            ev.words[3] = static_cast<uint32_t>(d.parameter);
        } else if (d.eventType == 12) {
            std::vector<uint32_t> members;
            for (const std::string& m : d.members) members.push_back(EventId(m));
            ev = so::MultiEvent(editorId, members);
        } else {
            // A null reference in place of the event to stop leaves a stop-and-go that just starts
            // something.
            ev = so::StopAndGoEvent(editorId, d.stop.empty() ? so::kNone : EventId(d.stop), EventId(d.go));
            // Without fade= the field holds -1.0 in fixed point, which keeps it apart from a fade
            // of 0 seconds.
            ev.words[4] = d.fade < 0 ? 0xFFFF0000u : static_cast<uint32_t>(Db(d.fade));
            ev.words[5] = 0;
            ev.words[6] = d.now ? 1 : 0;
            ev.words[7] = d.all ? 1 : 0;
        }
        const uint32_t id = so::kEventKind | editorId;
        if (!sound_engine_host::Load(id, so::Bao(so::kEventKind, so::EventBody(ev)))) return false;
        m_events[d.name] = SND_GetAtomicObject(id);
        return true;
    }

    void Send(const Event& e, std::string* log) {
        // No type is a valid choice and is sent as null. The markers of such a request arrive
        // through the registration for the null type.
        void* type = e.type.empty() ? nullptr : m_types.at(e.type);
        const int32_t request = SND_fn_lSendSoundRequest(GameObjectOf(e.object), type, m_events.at(e.name), 0, 0.0f, 0, 4095);
        if (log) {
            char line[64];
            std::snprintf(line, sizeof line, "%.3f %d request %d\n", static_cast<double>(e.frame) / kVideoRate, e.id, request);
            *log += line;
        }
        // A refused request is logged but not kept, so a later stop or pause of this ID finds
        // nothing and does nothing.
        if (request != -1) m_requests[e.id] = request;
    }

    // What a voice of the event would play with on the object, in pan format.
    void Params(const Event& e, std::string* log) {
        void* type = e.type.empty() ? nullptr : m_types.at(e.type);
        // An association is made without a request, which lets the engine work out the values
        // without starting a sound.
        ASSOCIATION_DESCRIPTION_* a = AllocAsso(-1, GameObjectOf(e.object), type, m_events.at(e.name));
        if (!a) return;
        // The calculation works on a copy, so the association's own values stay as they were made.
        _SoundParam param = a->stParam;
        if (SND_fn_bComputeSoundParam(a, &param) && log) {
            _PrivateSoundParam out;
            // The result can be in a position form; it is converted to volume and pan so that the
            // line can show a pan.
            SND_fn_vSndParToPrivSndPar(&param, &out, SND_E_POSITION_PAN);
            char line[96];
            std::snprintf(line, sizeof line, "%.3f params pitch=%.4f volume=%.2f pan=%d\n", static_cast<double>(e.frame) / kVideoRate,
                          out.rPitch / 65536.0, out.rVolume / 65536.0, out.ucPan);
            *log += line;
        }
        // Destroyed whether or not the calculation gave a result, because nothing else knows of
        // this association.
        KillAndDestroyAsso(a);
    }

    // The virtual player's budget: the hardware voices' module limited to the script's number.
    bool SetHwVoices(std::string& error) {
        SND_CToolLockScope tool;
        _tdstHwModuleInfo* info = nullptr;
        uint32_t count = 0;
        SND_Renderer().pfnGetHwModuleInfo(m_renderer, &info, &count);
        // Copied so that the limit does not change the renderer's own table.
        std::vector<_tdstHwModuleInfo> modules(info, info + count);
        // The first module alone is limited, and min means that the script can lower its number
        // but not raise it above what the hardware offers.
        if (!modules.empty()) modules[0].ulMaxVoices = std::min(modules[0].ulMaxVoices, m_script.hwVoices);
        if (!SndManager::Instance()->GetVirtualPlayer().SetHwModuleInfo(modules.data(), count, m_script.hwVoices))
            return error = "the engine refused the budget of hardware voices", false;
        return true;
    }

    // Voices of 'play' that the virtual player took off or gave back their hardware voices.
    void LogVirtual(double seconds, std::string* log) {
        SndManager* manager = SndManager::Instance();
        CVirtualPlayer& player = manager->GetVirtualPlayer();
        for (const auto& played : m_played) {
            const VOICE* voice = manager->GetVoice(reinterpret_cast<void*>(played.second));
            if (!voice) continue;
            // A voice that has no virtual voice gets -1, which the next test passes over like the
            // states between audible and virtual.
            const int32_t state = voice->hVirtualVoice == -1 ? -1 : player.GetState(voice->hVirtualVoice);
            if (state != SND_E_VIRT_AUDIBLE && state != SND_E_VIRT_VIRTUAL) continue;
            // The first access makes the entry with the value 0. From then on a line is written
            // when the state differs from the one logged last.
            int32_t& last = m_virtualStates[played.first];
            if (state == last) continue;
            last = state;
            if (log) {
                char line[64];
                std::snprintf(line, sizeof line, "%.3f %d %s\n", seconds, played.first,
                              state == SND_E_VIRT_AUDIBLE ? "audible" : "virtual");
                *log += line;
            }
        }
    }

    bool LoadSample(const HwSample& h, uint32_t index, std::string& error) {
        sound_objects::HwSample sample;
        sample.left = SampleSine(h.hz, h.seconds, h.db);
        // The right channel is a fifth higher, 660 Hz beside 440, so a listener or a test can tell
        // the two channels apart.
        if (h.stereo) sample.right = SampleSine(h.hz * 1.5, h.seconds, h.db);
        sample.stereoPan = h.stereoPan;
        sample.loop = h.loop;
        sample.auxSend = h.auxA;
        // Negative means the television; 0 is already the first remote.
        sample.remote = h.remote >= 0;
        sound_objects::Resource resource;
        sound_objects::Bytes data;
        // The low part starts at 0x100, away from the declared sounds at 0x300.
        const uint32_t resourceId = sound_objects::kResourceKind | (0x100 + index);
        const uint32_t dataId = sound_objects::kSoundDataKind | (0x100 + index);
        sound_objects::HwSampleObjects(resourceId, dataId, sample, resource, data);
        SND_CApiLockScope api;
        void* res = nullptr;
        // The resource refers to the data, so it is loaded when the data has been accepted. A
        // failure of either leaves the pointer null and is reported once.
        if (sound_engine_host::Load(dataId, sound_objects::Bao(sound_objects::kSoundDataKind, data)))
            res = sound_engine_host::Load(resourceId, sound_objects::Bao(sound_objects::kResourceKind, sound_objects::ResourceBody(resource)));
        if (!res) return error = "hwsample " + h.name + ": the engine refused the sample", false;
        m_samples[h.name] = {static_cast<_tdstBlockResourceMem*>(res), h.remote};
        return true;
    }

    bool PlayHw(const Event& e, std::string& error) {
        const auto& sample = m_samples.at(e.name);
        _SoundParam param{};
        param.rPitch = static_cast<SndReal>(std::lround(e.pitch * 65536.0));
        param.rVolume = Db(e.vol);
        param.ucPan = static_cast<uint8_t>(e.pan);
        param.ulFlags = SND_C_PARAM_FLAG_NO_POSITION;
        // The remote travels in the object pointer, increased by one so that remote 0 is not taken
        // for a null pointer. RemoteOf takes the one off again.
        param.pObject = sample.second >= 0 ? reinterpret_cast<void*>(static_cast<uintptr_t>(sample.second + 1)) : nullptr;
        const int32_t voice = SND_fn_pGetRenderer()->Play(sample.first, &param);
        // A negative number means that no voice was free or the sample was refused; the script
        // line is named because the run ends here.
        if (voice < 0) return error = "line " + std::to_string(e.line) + ": no hardware voice played " + e.name, false;
        m_hw[e.id] = voice;
        return true;
    }

    // Through the mixing side's entry point: a declared sound, or a hwsample.
    static void LogNotices(double seconds, std::string* log) {
        std::vector<std::string> notices;
        {
            std::lock_guard<std::mutex> lock(g_noticesLock);
            notices.swap(g_notices);
        }
        char at[32];
        std::snprintf(at, sizeof at, "%.3f ", seconds);
        for (const std::string& n : notices)
            if (log) *log += at + n + "\n";
    }

    // A theme of the parts named (the first, then the second when given, then those 'next'
    // names for the ID), played by a transition voice.
    bool PlayTransition(const Event& e, std::string& error) {
        std::vector<uint32_t> parts;
        // A part that is named twice goes into the theme once. The first one added becomes the
        // first part.
        auto add = [&](const std::string& name) {
            for (size_t i = 0; i < m_script.sounds.size(); ++i)
                if (m_script.sounds[i].name == name && !std::count(parts.begin(), parts.end(), Sounds::ResourceId(static_cast<uint32_t>(i))))
                    parts.push_back(Sounds::ResourceId(static_cast<uint32_t>(i)));
        };
        add(e.name);
        if (!e.type.empty()) add(e.type);
        // The whole script is searched, later instructions included, because the theme's list of
        // parts is fixed when it is loaded.
        for (const Event& n : m_script.events)
            if (n.kind == Event::NEXT && n.id == e.id) add(n.name);
        // One identifier for each voice ID: ID 5 uses 0x20000f05.
        const uint32_t themeId = 0x20000f00 + static_cast<uint32_t>(e.id);
        const so::Resource theme = so::ContainerResource(themeId, 5, parts);
        if (!sound_engine_host::Load(themeId, so::Bao(so::kResourceKind, so::ResourceBody(theme))))
            return error = "line " + std::to_string(e.line) + ": the engine refused the theme of '" + e.name + "'", false;
        auto ref = [](uint32_t index) { return _tduRefRes::FromIndex(index); };
        const SND_tdhToolResource* first = m_sounds.Find(e.name);
        const SND_tdhToolResource* next = e.type.empty() ? nullptr : m_sounds.Find(e.type);
        _SoundParam param{};
        param.rPitch = 0x10000;
        param.ucPan = 64;
        param.ulFlags = SND_C_PARAM_FLAG_NO_POSITION;
        param.pObjectType = kPlayMarkers;
        TransitionVoice& t = m_transitions[e.id];
        t.id = e.id;
        // Entered before the voice starts, since the render thread may call back as soon as the
        // play call has set it going.
        g_transitionVoices.insert(&t);
        // The call gets a copy it may change. The values as asked for are kept for a later 'set'.
        _SoundParam played = param;
        t.voice = SND_fn_lPlayTransitionExSxd(ref(SND_ObjectManagerBase::Instance()->GetObjectHandle(themeId).GetIndex()),
                                              ref(first->GetIndex()), next ? ref(next->GetIndex()) : _tduRefRes::NullRef(),
                                              &played, 0, 0, &t, ZORVFXCHAININFO());
        if (t.voice == SND_C_NO_VOICE)
            return error = "line " + std::to_string(e.line) + ": the engine played no transition of '" + e.name + "'", false;
        // Stored under the script's ID, which is also what Reap sends along as the markers'
        // object.
        m_played[e.id] = t.voice;
        m_playParams[e.id] = param;
        return true;
    }

    // Refused by the engine (its message logged) when the part does not fit the theme.
    void NextTransition(const Event& e) {
        const auto played = m_played.find(e.id);
        const SND_tdhToolResource* next = m_sounds.Find(e.name);
        // The voice may have ended before its next part was named; then the instruction has no
        // effect.
        if (played == m_played.end() || !next) return;
        SND_fn_bSetNextTransitionSxd(reinterpret_cast<void*>(played->second), _tduRefRes::FromIndex(next->GetIndex()));
    }

    bool PlayVoice(const Event& e, std::string& error) {
        uint32_t index = 0;
        // Declared sounds and those added from loaded objects are looked at first, and the
        // hardware samples after them. One of the two has the name, because Parse has checked it.
        if (const SND_tdhToolResource* sound = m_sounds.Find(e.name)) {
            index = sound->GetIndex();
        } else {
            const auto& sample = m_samples.at(e.name);
            index = SND_ObjectManagerBase::Instance()->GetObjectHandle(sample.first->ulId).GetIndex();
        }
        _SoundParam param{};
        param.rPitch = static_cast<SndReal>(std::lround(e.pitch * 65536.0));
        param.rVolume = Db(e.vol);
        param.ucPan = static_cast<uint8_t>(e.pan);
        param.ulFlags = SND_C_PARAM_FLAG_NO_POSITION;
        int priority = 0;
        bool quiet = false;
        // The declaration gives the priority and the quiet flag, and the 'play' line can change
        // them. A priority on the line replaces the declared one, while quiet is set if either of
        // them says so.
        for (const Sound& d : m_script.sounds)
            if (d.name == e.name) priority = d.priority, quiet = d.quiet;
        for (const HwSample& h : m_script.samples)
            if (h.name == e.name) priority = h.priority, quiet = h.quiet;
        if (e.setPriority) priority = e.priority;
        quiet = quiet || e.setQuiet;
        // The engine may alter the parameters it is given, so it gets a copy and the original
        // becomes the base for 'set'.
        _SoundParam played = param;
        const intptr_t voice = SND_fn_lPlaySxd(_tduRefRes::FromIndex(index), &played, priority, quiet ? 1 : 0, ZORVFXCHAININFO());
        if (voice == SND_C_NO_VOICE) return error = "line " + std::to_string(e.line) + ": the engine played no voice of '" + e.name + "'", false;
        m_played[e.id] = voice;
        m_playParams[e.id] = param;
        return true;
    }

    bool Play(const Event& e, std::string& error) {
        Voice v;
        const uint32_t channels = e.stereo ? 2 : 1;
        // The tone runs at its own rate, and the pitch shifter turns it into the mixer's rate. The
        // channels stay the same at this point.
        const _SND_tdstToolFormat out = {SND_C_TOOL_DATA_S16, channels, kRate};
        v.tone = new ToneTool(e.hz, e.rate, 32767.0 * std::pow(10.0, e.db / 20.0), channels);
        // The chain is built from the source outwards: tone, pitch, volume and pan, fader. The
        // tests stop at the first failure, which leaves the later tools null.
        const bool built = Create_TPitchShifter(&v.pitch, out) == 0 && Create_TVolPan(&v.volPan, SND_C_MIXER_FORMAT) == 0 &&
                           Create_TFader(&v.fader, SND_C_MIXER_FORMAT) == 0 && v.pitch->AddChild(v.tone) == 0 &&
                           v.volPan->AddChild(v.pitch) == 0 && v.fader->AddChild(v.volPan) == 0;
        // Connected last, when the chain is complete, because the adder can draw from it from then
        // on.
        if (built) v.adderId = m_adder->AddChild(v.fader);
        if (!built || v.adderId < 0) {
            // Stop takes a chain that is partly built, so one call cleans up after a failure at
            // any step.
            Stop(v);
            return error = "line " + std::to_string(e.line) + ": the engine refused the tone's tools", false;
        }
        v.pitch->SetPitch(static_cast<SndReal>(std::lround(e.pitch * 65536.0)));
        // Format 0: the volume and pan by the pan law, as linear gains.
        SndReal left = 0, right = 0;
        // The pan law gives a level in dB for the left and the right, and the tool wants gains.
        // The conversion follows on the next line.
        SND_fn_vVolPanToVolLR(Db(e.vol), static_cast<uint8_t>(e.pan), &left, &right);
        v.volPan->SetVolPan(SND_fn_rConvertdB2LinearFractionnal(left), SND_fn_rConvertdB2LinearFractionnal(right));
        m_voices[e.id] = v;
        return true;
    }
    bool PlayPath(const Event& e, std::string& error) {
        const SND_tdhToolResource* resource = m_sounds.Find(e.name);
        _SoundParam params = {};
        params.rPitch = static_cast<SndReal>(std::lround(e.pitch * 65536.0));
        params.rVolume = Db(e.vol);
        params.ucPan = static_cast<uint8_t>(e.pan);
        params.ulFlags = SND_C_PARAM_FLAG_NO_POSITION;
        Voice v;
        // A looping sound needs a path that starts it again; a one-shot path would end at its last
        // sample. IsLooping is asked after Find has answered, since it throws for a name it does
        // not know.
        if (resource && m_sounds.IsLooping(e.name)) {
            LoopingPath* looping = nullptr;
            if (Create_LoopingPath(&looping, SND_C_MIXER_FORMAT, *resource, &params, nullptr) == 0) v.path = looping;
        } else if (resource && !SndManager::IsMultiTrack3D(resource->GetNativePtr())) {
            OneShotPath* oneShot = nullptr;
            _SND_tdstToolSourceFormat source = {};
            // The path's first tool has to match the resource's own format, so this is read from
            // the resource.
            SndManager::GetResourceToolSourceFormat(resource->GetNativePtr(), &source);
            if (Create_OneShotPath(&oneShot, source, &SND_C_MIXER_FORMAT, *resource, &params, nullptr) == 0) {
                v.path = oneShot;
                v.path->SetPublicSndParam(&params, 0);
            }
        }
        // The path brings its own chain; its last tool is what the master adder draws from.
        if (v.path) v.adderId = m_adder->AddChild(v.path->GetLastTool(0));
        if (!v.path || v.adderId < 0) {
            Stop(v);
            return error = "line " + std::to_string(e.line) + ": the engine made no path for '" + e.name + "'", false;
        }
        m_voices[e.id] = v;
        return true;
    }
    // Needs the tool lock, which the callers hold. The input is taken off the adder first, so
    // nothing draws from the tools while they are destroyed, and then the chain goes from its end
    // back to the source. Null pointers are passed for the tools a voice does not have.
    void Stop(Voice& v) {
        if (v.adderId >= 0) m_adder->RemoveChild(v.adderId);
        Destroy_Path(&v.path);
        Destroy_TFader(&v.fader);
        Destroy_TVolPan(&v.volPan);
        Destroy_TPitchShifter(&v.pitch);
        delete v.tone;
        v.tone = nullptr;
    }

    const Script& m_script;
    Sounds& m_sounds;
    bool m_fixedStep = false;
    uint8_t m_soundMode = 0;
    bool m_dataStarted = false;
    bool m_mixingStarted = false;
    CAudioRenderer* m_renderer = nullptr;
    TAdder* m_adder = nullptr;
    std::map<int, intptr_t> m_played;  // voices played through the mixing side's entry points
    // The parameters as the script last set them, from which 'set' starts.
    std::map<int, _SoundParam> m_playParams;
    std::map<int, TransitionVoice> m_transitions;  // their records, the transition callbacks' user data
    std::map<const void*, const void*> m_heardParts;  // each theme channel's part logged last
    std::map<int, int32_t> m_virtualStates;  // the last state logged
    std::map<int, Voice> m_voices;
    // The renderer's voice numbers by the script's ID.
    std::map<int, int32_t> m_hw;
    // The resource of a hardware sample with its remote, -1 for the television.
    std::map<std::string, std::pair<_tdstBlockResourceMem*, int>> m_samples;
    std::map<std::string, void*> m_types;
    std::map<std::string, void*> m_lines;
    std::map<std::string, SNDObjectHandle> m_events;
    std::map<int, int32_t> m_requests;  // requests sent, by the script's ID
};

// The object, type and event that a line names are declared.
std::string CheckObject(const Script& script, const Event& e) {
    // A negative object means that the line named none, which is allowed. A named one has to be
    // declared.
    if (e.object >= 0 &&
        std::none_of(script.objects.begin(), script.objects.end(), [&e](const GameObject& o) { return o.id == e.object; }))
        return "no object " + std::to_string(e.object) + " is declared";
    if (!e.type.empty() && !std::count(script.types.begin(), script.types.end(), e.type)) return "no type " + e.type + " is declared";
    // Just these two kinds use the name for an event; the others that come here leave it empty.
    if ((e.kind == Event::PARAMS || e.kind == Event::SEND) &&
        std::none_of(script.soundEvents.begin(), script.soundEvents.end(), [&e](const SoundEvent& d) { return d.name == e.name; }))
        return "no event " + e.name + " is declared";
    return "";
}

}  // namespace

// Works in two passes. The first takes the lines in order and fills the declarations, each of
// which may refer to earlier ones where loading needs that. The second goes through the
// instructions in the order of time and follows which IDs are in use. The first error ends the
// work with the script's name and line.
bool Parse(const std::string& text, const std::string& name, Script& script, std::string& error) {
    auto fail = [&](int at, const std::string& what) {
        error = name + ":" + std::to_string(at) + ": " + what;
        return false;
    };
    // The names of the hardware samples seen so far, which the second pass also uses to check 'hw'
    // and 'play'.
    std::map<std::string, int> sampleLines;
    const bool parsed = sound_script::ForEachLine(
        text, name,
        [&script, &sampleLines](const std::vector<std::string>& w, int number) -> std::string {
            if (w[0] == "sample" || w[0] == "silence") {
                Sound d;
                d.line = number;
                const std::string wrong = ParseSound(w, d);
                // The duplicate test is skipped when the line itself was wrong, so the first
                // message is the one shown.
                for (const Sound& other : script.sounds)
                    if (wrong.empty() && other.name == d.name) return "'" + d.name + "' is declared already";
                if (wrong.empty()) script.sounds.push_back(d);
                return wrong;
            }
            if (w[0] == "sequence" || w[0] == "random" || w[0] == "switch" || w[0] == "multilayer") {
                Sound d;
                d.line = number;
                const std::string wrong = ParseContainer(w, d);
                if (!wrong.empty()) return wrong;
                for (const Sound& other : script.sounds)
                    if (other.name == d.name) return "'" + d.name + "' is declared already";
                // An element has to stand before its container. This rules out a container that
                // holds itself, and it means that the objects can be loaded in script order.
                for (const std::string& element : d.elements)
                    if (std::none_of(script.sounds.begin(), script.sounds.end(), [&element](const Sound& s) { return s.name == element; }))
                        return "no sound '" + element + "' is declared before it";
                script.sounds.push_back(d);
                return "";
            }
            if (w[0] == "theme") {
                Sound d;
                d.line = number;
                const std::string wrong = ParseTheme(w, d);
                if (!wrong.empty()) return wrong;
                for (const Sound& other : script.sounds)
                    if (other.name == d.name) return "'" + d.name + "' is declared already";
                // The outro is tested together with the parts, because it must meet the same two
                // conditions.
                std::vector<std::string> named = d.elements;
                if (!d.outro.empty()) named.push_back(d.outro);
                for (const std::string& element : named) {
                    const auto s = std::find_if(script.sounds.begin(), script.sounds.end(), [&element](const Sound& o) { return o.name == element; });
                    if (s == script.sounds.end()) return "no sound '" + element + "' is declared before it";
                    if (s->container) return "a theme's part '" + element + "' is a sample, multitrack or silence";
                }
                script.sounds.push_back(d);
                return "";
            }
            if (w[0] == "layer") {
                // The layers belong to the sound declared last, so another sound in between ends
                // the multilayer.
                if (script.sounds.empty() || script.sounds.back().container != 7) return "'layer' follows a 'multilayer'";
                const std::string wrong = ParseLayer(w, script.sounds.back());
                if (!wrong.empty()) return wrong;
                const std::string& element = script.sounds.back().elements.back();
                // The search leaves out the last sound, which is the multilayer itself, so it
                // cannot be its own layer.
                if (std::none_of(script.sounds.begin(), script.sounds.end() - 1, [&element](const Sound& s) { return s.name == element; }))
                    return "no sound '" + element + "' is declared before it";
                return "";
            }
            if (w[0] == "multitrack") {
                Sound d;
                d.line = number;
                const std::string wrong = ParseMultiTrack(w, d);
                for (const Sound& other : script.sounds)
                    if (wrong.empty() && other.name == d.name) return "'" + d.name + "' is declared already";
                if (wrong.empty()) script.sounds.push_back(d);
                return wrong;
            }
            if (w[0] == "hwsample") {
                HwSample h;
                const std::string wrong = ParseSample(w, h);
                if (!wrong.empty()) return wrong;
                // Hardware samples have a list of names of their own, so this test does not look
                // among the other sounds.
                if (sampleLines.count(h.name)) return "hwsample " + h.name + " is already defined";
                sampleLines[h.name] = number;
                script.samples.push_back(h);
                return "";
            }
            if (w[0] == "reverb") {
                Reverb r;
                const std::string wrong = ParseReverb(w, r);
                if (wrong.empty()) script.reverbs.push_back(r);
                return wrong;
            }
            if (w[0] == "type") {
                if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && w[2].compare(0, 5, "line=")))
                    return "'type' takes NAME [line=LINE]";
                if (std::count(script.types.begin(), script.types.end(), w[1])) return "type " + w[1] + " is declared already";
                if (w.size() == 3) {
                    if (!std::count(script.lines.begin(), script.lines.end(), w[2].substr(5)))
                        return "no line " + w[2].substr(5) + " is declared";
                    // The line is remembered by the type's name and looked up again when the types
                    // are made.
                    script.typeLines[w[1]] = w[2].substr(5);
                }
                script.types.push_back(w[1]);
                return "";
            }
            if (w[0] == "line") {
                if (w.size() != 2) return "'line' takes NAME";
                if (std::count(script.lines.begin(), script.lines.end(), w[1])) return "line " + w[1] + " is declared already";
                script.lines.push_back(w[1]);
                return "";
            }
            if (w[0] == "object") {
                GameObject o;
                if (w.size() != 5 || !Whole(w[1], 0, 255, o.id) || !Position(w, 2, o.position)) return "'object' takes N X Y Z";
                for (const GameObject& other : script.objects)
                    if (other.id == o.id) return "object " + w[1] + " is declared already";
                script.objects.push_back(o);
                return "";
            }
            if (w[0] == "micro") {
                Micro m;
                // g_micro has room for one, and the engine is given one set of callbacks.
                if (!script.micros.empty()) return "one microphone only";
                if (w.size() < 4 || w.size() > 6 || !Position(w, 1, m.position))
                    return "'micro' takes X Y Z [normal=X,Y,Z] [tangent=X,Y,Z]";
                for (size_t i = 4; i < w.size(); ++i) {
                    // The prefix decides which vector is filled. A word with neither prefix makes
                    // the second test false and ends in the usage message.
                    const bool normal = !w[i].compare(0, 7, "normal=");
                    if (!(normal ? Vector(w[i].substr(7), m.normal) : !w[i].compare(0, 8, "tangent=") && Vector(w[i].substr(8), m.tangent)))
                        return "'micro' takes X Y Z [normal=X,Y,Z] [tangent=X,Y,Z]";
                }
                script.micros.push_back(m);
                return "";
            }
            if (w[0] == "event") {
                SoundEvent d;
                d.line = number;
                const std::string wrong = ParseSoundEvent(w, d);
                if (!wrong.empty()) return wrong;
                for (const SoundEvent& other : script.soundEvents)
                    if (other.name == d.name) return "event " + d.name + " is declared already";
                // A plain play needs its sound declared before it. Volume events and events of
                // events have no resource and skip the test.
                if (!d.volume && d.eventType == 1 &&
                    std::none_of(script.sounds.begin(), script.sounds.end(), [&d](const Sound& s) { return s.name == d.resource; }))
                    return "no sound '" + d.resource + "' is declared";
                // The same order is required between events, which makes it right to load them one
                // after the other.
                for (const std::string& named : NamedEvents(d))
                    if (std::none_of(script.soundEvents.begin(), script.soundEvents.end(),
                                     [&named](const SoundEvent& o) { return o.name == named; }))
                        return "no event " + named + " is declared before it";
                script.soundEvents.push_back(d);
                return "";
            }
            if (w[0] != "at")
                return "expected 'sample', 'silence', 'multitrack', 'sequence', 'random', 'switch', 'multilayer', 'layer', 'theme', "
                       "'hwsample', 'reverb', 'line', 'type', 'object', 'micro', 'event' or 'at SECONDS ...'";
            Event e;
            e.line = number;
            const std::string wrong = ParseAt(w, e);
            if (wrong.empty()) script.events.push_back(e);
            return wrong;
        },
        error);
    if (!parsed) return false;
    // Stable, so instructions for the same frame act in the order of their lines. The checks below
    // depend on this order.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    // Each instruction names a tone, path or sample that plays by then (and a new one one that
    // does not).
    std::map<int, Event::Kind> playing;  // id: what started it
    // Request IDs are entered once and not taken out, so an ID can be sent a single time in a
    // script.
    std::set<int> sent;
    for (const Event& e : script.events) {
        // These first branches deal with instructions that are not about a playing ID, and they
        // leave the loop's turn early.
        if (e.kind == Event::UNLOAD) {
            if (std::none_of(script.sounds.begin(), script.sounds.end(), [&e](const Sound& d) { return d.name == e.name; }))
                return fail(e.line, "no sound '" + e.name + "' is declared");
            continue;
        }
        if (e.kind == Event::SEND && !sent.insert(e.id).second)
            return fail(e.line, "request " + std::to_string(e.id) + " is sent already");
        if (e.kind == Event::MOVE || e.kind == Event::PARAMS || e.kind == Event::SEND) {
            const std::string wrong = CheckObject(script, e);
            if (!wrong.empty()) return fail(e.line, wrong);
            continue;
        }
        if (e.kind == Event::EFFECT || e.kind == Event::TRACKVOLUME || e.kind == Event::PAUSEALL || e.kind == Event::RESUMEALL ||
            e.kind == Event::MLPARAM || e.kind == Event::MLFLAGS)
            continue;
        if (e.kind == Event::SWITCHVALUE) {
            const std::string wrong = CheckObject(script, e);
            if (!wrong.empty()) return fail(e.line, wrong);
            continue;
        }
        if (e.kind == Event::LINE) {
            if (!std::count(script.lines.begin(), script.lines.end(), e.name)) return fail(e.line, "no line " + e.name + " is declared");
            continue;
        }
        if (e.kind == Event::STOPTYPE) {
            if (!std::count(script.types.begin(), script.types.end(), e.type)) return fail(e.line, "no type " + e.type + " is declared");
            continue;
        }
        // A request's stop, pause and resume (a request that has ended by then is left alone).
        if ((e.kind == Event::STOP || e.kind == Event::PAUSE || e.kind == Event::RESUME) && sent.count(e.id)) continue;
        // Requests have been passed by now, so a fade that arrives here is for a tone, path or
        // voice, which stop at once.
        if (e.fade) return fail(e.line, "fade= is for requests; " + std::to_string(e.id) + " was not sent");
        const bool known = playing.count(e.id) != 0;
        const bool starts = e.kind == Event::TONE || e.kind == Event::HW || e.kind == Event::PATH || e.kind == Event::PLAY ||
                            e.kind == Event::TRANSITION;
        // The two names are the first part and, for 'transition', the second part kept in the
        // type. An empty one is skipped.
        if (e.kind == Event::TRANSITION || e.kind == Event::NEXT)
            for (const std::string& part : {e.name, e.type}) {
                if (part.empty()) continue;
                const auto d = std::find_if(script.sounds.begin(), script.sounds.end(), [&part](const Sound& x) { return x.name == part; });
                if (d == script.sounds.end() || d->container) return fail(e.line, "no sample, multitrack or silence '" + part + "' is declared");
            }
        // The test for a known ID comes first, so the lookup in the map does not add an entry.
        if (e.kind == Event::NEXT && (!known || playing[e.id] != Event::TRANSITION))
            return fail(e.line, "'next' is for voices of 'transition'");
        if (e.kind == Event::PLAY && !sampleLines.count(e.name) &&
            std::none_of(script.sounds.begin(), script.sounds.end(), [&e](const Sound& d) { return d.name == e.name; }))
            return fail(e.line, "no sound or hwsample '" + e.name + "' is declared");
        if (e.kind == Event::SET && known && playing[e.id] != Event::PLAY) return fail(e.line, "'set' is for voices of 'play'");
        if (e.kind == Event::HW && !sampleLines.count(e.name)) return fail(e.line, "no hwsample " + e.name);
        // The mixing side's entry points are given single sounds, while a container's choice of
        // element is made by the events above it.
        if ((e.kind == Event::PATH || e.kind == Event::PLAY) &&
            std::any_of(script.sounds.begin(), script.sounds.end(), [&e](const Sound& d) { return d.name == e.name && d.container; }))
            return fail(e.line, "'" + e.name + "' is a container: play it through an event");
        if (e.kind == Event::PATH &&
            std::none_of(script.sounds.begin(), script.sounds.end(), [&e](const Sound& d) { return d.name == e.name; }))
            return fail(e.line, "no sound '" + e.name + "' is declared");
        if (starts && known) return fail(e.line, "sound " + std::to_string(e.id) + " is already playing");
        if (!starts && !known) return fail(e.line, "no sound " + std::to_string(e.id) + " plays by then");
        if (e.kind == Event::FADE && playing[e.id] == Event::PATH) return fail(e.line, "'fade' is for tones");
        if (e.kind == Event::FADE && playing[e.id] == Event::HW)
            return fail(e.line, "only tones fade; " + std::to_string(e.id) + " is a hardware sample");
        // What started the ID is noted for the checks of later lines, such as 'set' and 'fade'. A
        // stop at the same time but further down still finds it.
        if (starts) playing[e.id] = e.kind;
        if (e.kind == Event::STOP) playing.erase(e.id);
    }
    return true;
}

// Gives the time of the first line whose text after the time matches exactly. In "0.250 3 ended"
// the text "3 ended" gives 0.25; -1 means that there is no such line.
double LogTime(const std::string& log, const std::string& what) {
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        if (space != std::string::npos && line.substr(space + 1) == what) return std::stod(line.substr(0, space));
    }
    return -1;
}

bool Render(const Script& script, double seconds, bool mono, Output& out, std::string& error, std::string* log) {
    // The length in stereo frames of the output rate, which the loop and the final cut both use.
    const uint64_t total = static_cast<uint64_t>(std::llround(seconds * kRate));
    out = Output{};
    // Made outside the block of the Engine, so that the engine has ended before the folder with
    // the streams is removed.
    Sounds sounds;
    if (!sounds.Prepare(script.sounds, error)) return false;
    {
        Engine engine(script, mono, sounds);
        if (!engine.Start(out, error)) return false;
        size_t next = 0;
        // The captured audio ends the loop, not a number of video frames. The buffer holds two
        // values a frame, so one second at 32000 Hz is reached at 64000.
        for (uint64_t frame = 0; out.tv.size() < 2 * total; ++frame) {
            // Instructions for this frame are applied before its update, so a sound can begin in
            // the audio of the same frame. Several may be due at once.
            for (; next < script.events.size() && script.events[next].frame <= frame; ++next)
                if (!engine.Apply(script.events[next], error, log)) return false;
            engine.Update(frame, log);
            VIWaitForRetrace();
            // The end of a voice is logged by the amount of audio made. The last retrace can go
            // past the wanted length, so the time is limited to it.
            engine.Reap(static_cast<double>(std::min<uint64_t>(out.tv.size() / 2, total)) / kRate, log);
        }
    }
    // Cuts what the last retrace mixed beyond the wanted length.
    out.tv.resize(2 * total);
    // A remote runs at its own lower rate. The multiplication comes first, so the division does
    // not lose the fraction. A remote without enough samples is filled with silence.
    for (auto& r : out.remotes) r.resize(total * kRemoteRate / kRate);
    return true;
}

// For callers that want just the television's stereo mix; the remotes' audio is dropped. The
// result is handed over when the run has succeeded, so a failure leaves it as it was.
bool Render(const Script& script, double seconds, std::vector<int16_t>& out, std::string& error, std::string* log) {
    Output o;
    if (!Render(script, seconds, false, o, error, log)) return false;
    out = std::move(o.tv);
    return true;
}

}  // namespace sound_render

// ---- The soak

namespace sound_render {

namespace {

// What the soak plays: every resource kind, themes of samples and of multitracks (synchronised),
// events of events and volume changes, on four objects of two types.
const char kSoakScript[] =
    "sample s_pcm 440 0.6 -18\nsample s_ima 550 0.4 -18 as=ima\nsample s_loop 660 0.3 -20 loop=0\n"
    "sample s_rev 880 0.3 -18 auxa\nsilence z 0.3\nmultitrack mt 220:1:-24:pcm 330:1:-24:pcm channel=1\n"
    "sample p1 300 1 -20\nsample p2 400 1 -20\nsample p3 500 1 -20\n"
    "multitrack mp1 220:1:-24:pcm 330:1:-24:pcm 440:1:-24:pcm channel=2\n"
    "multitrack mp2 247:1:-24:pcm 370:1:-24:pcm 494:1:-24:pcm channel=2\n"
    "sequence q s_pcm z s_ima loop=1:1:2\nrandom r s_pcm:0.4:repeat s_ima:0.4 silence=0.2\n"
    "switch w 2 default=1 s_pcm:1 s_ima:2 s_loop:3 dynamic\n"
    "multilayer ml\nlayer s_pcm volume=0:0,-96;1,0\nlayer s_ima flag=1 pan=1:0,0;1,128\n"
    "theme th1 p1 p2:start:repeat=2 p3:end loop=1:0 outro=p1\ntheme th2 p3 p2 loop=0:2 outro=p1\n"
    "theme th3 mp1 mp2 loop=0:0 transition=3 mask=6 fadeout=0.3 fadein=0.3\n"
    "theme th4 mp2 mp1 loop=0:0 transition=3 mask=2 fadeout=0.3 fadein=0.3 now\n"
    "reverb 1 1.5 0.02 0.5 0.5 0.3 0.1\nline music\nline fx\ntype music line=music\ntype fx line=fx\n"
    "object 1 0 0 0\nobject 2 -2 0 1\nobject 3 2 0 1\nobject 4 0 3 -1\nmicro 0 0 0\n"
    "event e_pcm play s_pcm\nevent e_ima play s_ima detune=0.1\nevent e_loop play s_loop\nevent e_rev play s_rev\n"
    "event e_z play z\nevent e_mt play mt\nevent e_q play q\nevent e_r play r\nevent e_w play w\nevent e_ml play ml\n"
    "event t1 play th1 channelvoice\nevent t2 play th2 channelvoice fadein=0.5\nevent t3 play th3 channelvoice\n"
    "event t4 play th4 channelvoice\n"
    "event sw switch 3 default=e_pcm e_ima:1 e_q:2\nevent mu multi e_pcm e_z e_r\n"
    "event sg stopandgo e_loop e_q fade=0.2\nevent vt volume type -6 0.5\nevent vo volume object -3 0.2\n";

// The names beginning with 't' are the themes. Soak tests that letter to choose the type and
// object, so another event added here should not begin with it.
const char* const kSoakEvents[] = {"e_pcm", "e_ima", "e_loop", "e_rev", "e_z", "e_mt", "e_q",  "e_r", "e_w",
                                   "e_ml",  "t1",    "t2",     "t3",    "t4",  "sw",   "mu",   "sg",  "vt", "vo"};

// The longest time between two refills of the output, watched from a thread of its own.
class RefillWatch {
public:
    // The thread starts as soon as its member is made. It is declared last so that the flag and
    // the result it uses exist by then.
    RefillWatch() : m_thread([this] { Watch(); }) {}
    ~RefillWatch() { Stop(); }
    double Stop() {
        // May be called twice: the second time the thread is no longer joinable and the stored
        // result is returned. The result is read after the join, so it needs no lock.
        m_stop.store(true);
        if (m_thread.joinable()) m_thread.join();
        return m_worstMs;
    }

private:
    void Watch() {
        // Looks at the engine's count of refilled blocks about every half millisecond and measures
        // the time between changes. The result is therefore exact to roughly that interval.
        uint64_t last = SND_fn_ullGetRefillBlocks();
        auto lastAt = std::chrono::steady_clock::now();
        bool started = false;
        while (!m_stop.load()) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            const uint64_t now = SND_fn_ullGetRefillBlocks();
            const auto at = std::chrono::steady_clock::now();
            if (now == last) continue;
            // The first change is seen after an unknown wait, so it starts the clock and is not
            // counted itself.
            if (started) m_worstMs = std::max(m_worstMs, std::chrono::duration<double, std::milli>(at - lastAt).count());
            started = true;
            last = now;
            lastAt = at;
        }
    }
    // Atomic because one thread sets it while the other reads it in its loop.
    std::atomic<bool> m_stop{false};
    double m_worstMs = 0;
    std::thread m_thread;
};

}  // namespace

bool Soak(double seconds, uint32_t seed, SoakResult& result, std::string& error) {
    result = SoakResult{};
    Script script;
    // The built-in script goes through the same parser, which gives the declared names that the
    // random instructions below rely on.
    if (!Parse(kSoakScript, "soak", script, error)) return false;
    script.realTime = true;
    script.seed = seed;
    Sounds sounds;
    if (!sounds.Prepare(script.sounds, error)) return false;
    // Seeded, so the same seed draws the same instructions in the same frames, although the timing
    // of the threads may differ in real time.
    std::mt19937 random(seed);
    // Gives 0 to n - 1, so n must be above zero.
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    // Gives a fraction from 0 to 0.9999 in steps of 0.0001.
    const auto unit = [&random] { return static_cast<double>(random() % 10000) / 10000.0; };
    std::string log;
    {
        Output out;
        Engine engine(script, false, sounds);
        if (!engine.Start(out, error)) return false;
        // Started when the engine runs, so that the time spent on loading does not count as a gap.
        RefillWatch watch;
        const uint64_t frames = static_cast<uint64_t>(std::llround(seconds * kVideoRate));
        // The frame at which a general pause ends; 0 means that nothing is paused.
        uint64_t resumeAt = 0;
        int nextRequest = 0;
        for (uint64_t frame = 0; frame < frames; ++frame) {
            Event e;
            e.frame = frame;
            // Something happens in about 35 of 100 frames, which leaves the engine some frames
            // without a change.
            bool act = unit() < 0.35;
            // A resume that is due replaces the random instruction, so a general pause cannot last
            // beyond its time.
            if (resumeAt && frame >= resumeAt) {
                e.kind = Event::RESUMEALL;
                resumeAt = 0;
                act = true;
            } else if (act) {
                switch (pick(16)) {
                    case 0: case 1: case 2: case 3: case 4: case 5:
                        e.kind = Event::SEND;
                        // The IDs run round from 255 to 0. A new request takes over the entry of
                        // an old one, which may still play but can no longer be reached by its ID.
                        e.id = nextRequest++ % 256;
                        e.name = kSoakEvents[pick(static_cast<int>(std::size(kSoakEvents)))];
                        // Themes go on objects 1 and 2, other events on 1 to 4, so theme channels
                        // are used again often.
                        e.object = 1 + pick(e.name[0] == 't' ? 2 : 4);
                        e.type = e.name[0] == 't' ? "music" : "fx";
                        ++result.requests;
                        break;
                    case 6: case 7:
                        e.kind = Event::STOP;
                        // Many of these IDs belong to no request at the moment. Apply finds
                        // nothing for them and reports success, so no check is needed here.
                        e.id = pick(256);
                        // About half of the stops fade over less than a second, and the others are
                        // immediate.
                        e.seconds = pick(2) ? unit() : 0.0;
                        break;
                    case 8: e.kind = Event::PAUSE; e.id = pick(256); break;
                    case 9: e.kind = Event::RESUME; e.id = pick(256); break;
                    case 10:
                        e.kind = Event::MOVE;
                        e.object = 1 + pick(4);
                        for (float& v : e.position) v = static_cast<float>(unit() * 8 - 4);
                        break;
                    case 11:
                        e.kind = Event::SWITCHVALUE;
                        e.object = 1 + pick(4);
                        // Parameters 2 and 3 are the ones the script's switch resource and switch
                        // event read.
                        e.parameter = 2 + pick(2);
                        e.value = pick(4);
                        break;
                    case 12:
                        e.kind = pick(2) ? Event::MLPARAM : Event::MLFLAGS;
                        // The two curves of the script's multilayer use parameters 0 and 1. The
                        // flags get random bits in all places.
                        e.parameter = pick(2);
                        e.value = unit();
                        e.flags = random();
                        break;
                    case 13:
                        e.kind = Event::LINE;
                        e.name = pick(2) ? "music" : "fx";
                        e.db = -30 * unit();
                        break;
                    case 14:
                        e.kind = Event::EFFECT;
                        e.id = pick(2);
                        break;
                    default:
                        // Three times in four the type "fx" is stopped with a fade; otherwise
                        // everything is paused.
                        if (pick(4)) {
                            e.kind = Event::STOPTYPE;
                            e.type = "fx";
                            e.seconds = 0.3;
                        } else if (!resumeAt) {
                            e.kind = Event::PAUSEALL;
                            // At least one frame ahead, so the value is not 0 even at frame 0. The
                            // pause lasts from 1 to 60 frames.
                            resumeAt = frame + 1 + pick(60);
                        } else {
                            // A general pause is already running, so nothing is done and the frame
                            // is not counted as an action.
                            act = false;
                        }
                        break;
                }
            }
            if (act) {
                ++result.actions;
                if (!engine.Apply(e, error, &log)) return false;
            }
            engine.Update(frame, &log);
            VIWaitForRetrace();
            // In real time no audio is captured to measure by, so the time comes from the frame
            // number.
            engine.Reap(static_cast<double>(frame) / kVideoRate, &log);
            result.frames = frame + 1;
        }
        // Read while the engine still runs, since its shutdown would show up as a long gap.
        result.worstRefillMs = watch.Stop();
    }
    // Messages of category 8 are expected in such a run and are left out of the result by
    // comparing with this beginning.
    const std::string warning = std::string("ERROR: ") + SND_fn_szGetErrorCategorySnd(8) + " -- ";
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // The log puts the time in front, so the word is looked for inside the line. Lines about
        // ended sounds and themes do not contain it and are passed over.
        const size_t at = line.find("ERROR");
        if (at != std::string::npos && line.compare(at, warning.size(), warning)) result.errors.push_back(line);
    }
    return true;
}

}  // namespace sound_render
