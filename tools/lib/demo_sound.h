// The demo disc's sound: the objects of every event the content names (its play or stop event,
// the sample resource and the sound data, in each archive that loads it), the project settings
// in "data/pak0.pak", the songs' packages, and the event list's entries with each event's
// objects in load order.
//
// Speech lines are spoken by espeak-ng at 22050 Hz (tones without it), coded in IMA ADPCM, with
// the wave marker "SYMEOP" where the phrase ends; a line's phrase length follows from its text
// alone (the speech is padded or sped up to it). Effects and ambience loops are synthesized and
// play on the mixer's voices (its ADPCM at 32000 Hz); the footfall ("FOL_Footstep") is a random
// resource over three footsteps. Songs are generated at 128 beats a minute
// (drums on every beat, bass and chords by the bar, the chords spread across the stereo field)
// as Ogg Vorbis: a bar of attack, then an 8-bar phrase that loops.
//
// The mix is the project's: each resource carries its level. The coach's lines are the loudest
// thing, the songs sit under them, effects and footfalls under the songs' peaks, and the set's
// ambience loops far below at one loudness, whatever their samples'; everything together leaves
// headroom. The game places no sound in space (it makes no microphone): the stereo comes from
// the samples, the songs' chords and the ambience loops spread from left to right. Loops and songs
// come in over the project's default fade-in; lines and effects start at once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/demo_disc.h"
#include "tools/lib/event_list_writer.h"

namespace demo_sound {

constexpr uint32_t kSpeechRate = 22050;
constexpr uint32_t kEffectRate = 32000;
constexpr uint32_t kSongRate = 22050;
constexpr uint32_t kSongChannels = 2;
constexpr double kBeatSeconds = 60.0 / 128.0;
constexpr int kAttackBars = 1, kLoopBars = 8;
constexpr double kSpeechTailSeconds = 0.15;  // after the phrase's end
constexpr const char* kEndOfPhrase = "SYMEOP";
constexpr const char* kMenuSong = "Umbrella";
constexpr const char* kSpeechArchive = "$LANG$/data/gamedata/gamedata1.pak";
constexpr const char* kToneNotice = "speech: espeak-ng not found; the coach's lines are tones";

// The mix, in dB: each kind's resource volume, and the ambience loops' loudness (RMS, dBFS).
constexpr double kSpeechLevelDb = -2.0;
constexpr double kSongLevelDb = -8.0;
constexpr double kEffectLevelDb = -8.0;
constexpr double kFootfallLevelDb = -10.0;
constexpr double kAmbienceRmsDbfs = -42.0;
// The word of a resource record that holds its own volume (16.16 dB), and a play event's fade-in
// duration (16.16 s; -1.0 the project's default).
constexpr size_t kResourceVolumeWord = 5, kEventFadeInWord = 5;

// The workout music's whole catalogue: name (its package "$LANG$/data/sound/music/NAME.pak" and
// its event), title and style (0, 1 the workout, 2 the cool-down).
struct Song {
    const char* name;
    const char* title;
    int style;
};
const std::vector<Song>& Songs();
std::string SongPackage(const std::string& name);

// The project's own English wording of a speech line: by the name's prefix and its variant
// number, else the name's words.
std::string SpeechWording(const std::string& name);
// The phrase length of a text at kSpeechRate, and the whole line's (the phrase and its tail).
uint32_t PhraseFrames(const std::string& text);
uint32_t LineFrames(const std::string& text);
// Spoken sound fitted to the phrase (sped up when longer, padded when shorter), the tail added.
std::vector<int16_t> FitSpeech(const std::vector<int16_t>& spoken, uint32_t phraseFrames);
// The tone pattern that stands for a line: a tone per word over the phrase, then the tail.
std::vector<int16_t> ToneSpeech(const std::string& text);
// A song's samples at kSongRate, kSongChannels interleaved: kAttackBars + kLoopBars bars.
std::vector<int16_t> SongSamples(uint32_t seed);
// An effect's samples at kEffectRate, by its name; an ambience loop's left channel (its right
// with `right`).
std::vector<int16_t> EffectSamples(const std::string& name, bool loop, bool right = false);

}  // namespace demo_sound

// Adds the songs the disc carries as events: the menu song and the catalogue, each in its package.
void AddDemoSongEvents(DemoDisc& disc);
// Adds the sound objects of the disc's events and the project settings, and fills the event
// list's entries.
bool WriteDemoSound(DemoDisc& disc, const DemoSoundOptions& options, std::vector<EventListEntry>& list,
                    std::string& error);
