// The coach's lines spoken by espeak-ng: the program found on PATH and run without a shell (the
// text one argument), several lines to a run and a few runs at once, the spoken sound of each
// line kept in a cache folder keyed by the program's version, the voice and the text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace speech_synth {

constexpr uint32_t kRate = 22050;

// The program's path on PATH; empty when there is none.
std::string FindEspeak();

struct Options {
    std::string program;   // from FindEspeak
    std::string cacheDir;  // empty: no cache
    int runs = 4;          // runs at once
};

// Speaks every text: speech[i] receives text i's 16-bit mono samples at kRate without the
// silence around them, empty where the program failed on that line (failed names those texts'
// indexes). False with a message when the program cannot be run at all.
bool Speak(const Options& options, const std::vector<std::string>& texts, std::vector<std::vector<int16_t>>& speech,
           std::vector<size_t>& failed, std::string& error);

}  // namespace speech_synth
