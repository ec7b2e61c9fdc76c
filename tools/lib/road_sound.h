// The road as a player hears it: checks over a run's television sound (the --audio-wav file) and
// its timed trace (--trace-times: each line led by "[SECONDS] ", its place in the sound), shared
// by `fctool sound heard` and the tests.
//
// In the workouts every coach line rises over the bed of music and ambience in the speech band
// (300 to 3400 Hz), no sample reaches full scale, left and right differ, the music has no hole at
// the cool-down, footfalls sound once a step, the streak line praises and the equipment line names
// what the game shows; in the menus every scripted press of a page line clicks once; no two coach
// lines start in one frame; no movie is silent and the intro and a line cut short make no click.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace road_sound {

struct TraceLine {
    double seconds;
    std::string text;
};
// The timed lines of a trace; lines without a time (none should be) are skipped. False when no
// line has a time (a trace written without --trace-times).
bool ParseTrace(const std::string& text, std::vector<TraceLine>& out);

// What the check knows of the sound events it meets in the trace, by atomic id.
struct Sound {
    std::string name;
    bool voice = false;        // a coach line
    double phraseSeconds = 0;  // a line's spoken part (to its end-of-phrase marker)
    double lineSeconds = 0;    // the whole line
    std::string text;          // a line's words
};
using Catalogue = std::map<uint32_t, Sound>;

// The words' judgements the checks use: a line that praises (and says nothing of a fault), and
// the pieces of equipment it names (step 1, weights 2, ball 4: the game's shown sets).
bool Praises(const std::string& text);
int EquipmentNamed(const std::string& text);

struct Report {
    std::vector<std::string> figures;  // what was measured, a line each
    std::vector<std::string> faults;   // what fails, a line each
};

// The checks over interleaved stereo samples at `rate`.
Report Check(const std::vector<int16_t>& stereo, uint32_t rate, const std::vector<TraceLine>& trace,
             const Catalogue& sounds);

}  // namespace road_sound
