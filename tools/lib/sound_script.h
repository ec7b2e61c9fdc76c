// The scripts of `fctool sound host`: voices of the host's voice mixer, the reverb and how long
// to run, at times in seconds. One instruction a line, "#" starts a comment:
//   at T voice N tone HZ SECONDS pcm|adpcm [loop] [ratio=X] [mix=L,R] [lpf=HZ] [auxa=V] [remote=R]
//   at T stop N
//   at T reverb TIME PREDELAY COLORATION DAMPING MIX CROSSTALK
//   at T reverb off
//   run SECONDS
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sound_script {

struct Event {
    enum Kind { VOICE, STOP, REVERB, REVERB_OFF } kind = VOICE;
    uint64_t at = 0;  // output frame (32000 a second)
    int voice = 0;    // 0 to 95
    // VOICE
    double hz = 0, seconds = 0, ratio = 1, gainL = 1, gainR = 1, lpf = 0, auxA = 0;
    bool adpcm = false, loop = false;
    int remote = -1;
    // REVERB: time, pre-delay, coloration, damping, mix, crosstalk
    double reverb[6] = {};
};

struct Script {
    std::vector<Event> events;  // by time, then line
    double seconds = -1;
};

// Each line of a script as its words, comments ("#" on) and blank lines left out; the line's
// parser answers what is wrong, or nothing. False with "NAME:LINE: what is wrong".
bool ForEachLine(const std::string& text, const std::string& name,
                 const std::function<std::string(const std::vector<std::string>&, int)>& parseLine, std::string& error);

// False with "NAME:LINE: what is wrong" (or "NAME: no 'run SECONDS' line").
bool Parse(const std::string& text, const std::string& name, Script& script, std::string& error);

}  // namespace sound_script
