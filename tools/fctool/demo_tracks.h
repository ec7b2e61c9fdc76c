// The demo disc's movie sound tracks: a short jingle, and words the coach speaks (espeak-ng).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class DemoDisc;

constexpr int kJingleRate = 32000;

// A rising major arpeggio of four notes from `root` (semitones from A 440 Hz), a soft bell at
// kJingleRate.
std::vector<int16_t> DemoJingle(int root);
// The words spoken at speech_synth::kRate, peaking at the coach's lines' level; empty (with a
// note naming `what`) when espeak-ng is missing or fails.
std::vector<int16_t> DemoSpoken(DemoDisc& disc, const std::string& words, const std::string& what);
