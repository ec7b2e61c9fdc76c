/*
 * Makes the sound of a demo disc by calculation: songs, effects, ambience loops and footfalls are
 * synthesized, and speech lines are spoken by a synthesizer or replaced by tones. WriteDemoSound
 * drives it all from the disc's event list: it settles the archives, gathers the distinct speech
 * texts, renders and codes samples on a few threads, then wraps them as sound data, resource and
 * event objects and adds these to each archive of the event. An event's position in the list gives
 * its id, and the ids of its resource and data are derived from that. The song events therefore
 * have to be added before WriteDemoSound runs. Each generator depends only on its name, text or
 * seed, which makes the coded songs fit for caching.
 */
#include "tools/lib/demo_sound.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <future>
#include <map>
#include <utility>

#include "foundation/crc.h"
#include "sound/game/musicmgr.h"
#include "tools/lib/build_cache.h"
#include "tools/lib/sample_writer.h"
#include "tools/lib/sound_objects.h"
#include "tools/lib/speech_synth.h"

namespace so = sound_objects;

namespace demo_sound {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr char kSoundFolder[] = "data/sound/";

// Rounds to the nearest integer and limits to -32767..32767, so a mix that runs too loud flattens
// at the limit and does not wrap round to the other sign.
int16_t Clip(double v) { return static_cast<int16_t>(std::lround(std::max(-32767.0, std::min(32767.0, v)))); }

// A repeatable noise in [-1, 1].
struct Noise {
    // The starting state is the seed: the same seed gives the same sequence, which the song cache
    // and the distinct footsteps rely on.
    uint32_t state;
    double Next() {
        // Unsigned arithmetic wraps at 32 bits, which is the modulus of this generator. The low 8
        // bits, the least random ones, are dropped; the remaining 24 bits divided by 2^23 give 0
        // up to just under 2, and subtracting 1 centres that on zero.
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// The words of an identifier: "JogInPlace_Setup" gives {"jog", "in", "place", "setup"}.
std::vector<std::string> NameWords(const std::string& name) {
    std::vector<std::string> words;
    std::string word;
    // Empty words are dropped here, so runs of separators and a separator at either end leave no
    // gaps in the list.
    auto flush = [&]() {
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    for (size_t i = 0; i < name.size(); ++i) {
        // The character functions need a value in the unsigned char range; a negative char would
        // be undefined.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c)) {
            flush();
            continue;
        }
        const bool upper = std::isupper(c) != 0;
        const bool nextLower = i + 1 < name.size() && std::islower(static_cast<unsigned char>(name[i + 1]));
        if (upper && !word.empty() && (std::islower(static_cast<unsigned char>(word.back())) || nextLower)) flush();
        // A digit after a letter opens a word, while further digits join it: "Rep12" gives "rep"
        // and "12".
        if (std::isdigit(c) && !word.empty() && !std::isdigit(static_cast<unsigned char>(word.back()))) flush();
        word += static_cast<char>(std::tolower(c));
    }
    flush();
    return words;
}

// Takes the words from `from` up to but not including `to`. The end may lie past the list, so
// callers use it as an upper limit on the length of a line.
std::string Join(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to && i < words.size(); ++i) text += (text.empty() ? "" : " ") + words[i];
    return text;
}

// "jog in place" becomes "Jog in place."; a text that already ends in a full stop, exclamation or
// question mark keeps its ending, and an empty text stays empty.
std::string Sentence(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (!text.empty() && text.back() != '.' && text.back() != '!' && text.back() != '?') text += '.';
    return text;
}

// Wordings by the part of the name before its variant number; the number picks the variant.
struct Wording {
    // Despite its name this is compared as a whole with the stem that Variant returns, so
    // "ConvMiscMotiv" and "ConvMiscMotivCardio" can stand side by side in either order. A key that
    // ends in a digit needs a separate variant number in the event's name: "S_ConvScore90_02" has
    // the stem "S_ConvScore90" and picks "Superb."
    const char* prefix;
    std::vector<const char*> variants;
};
// Built on the first call and shared from then on. Each row needs at least one variant, because
// Pick takes a remainder by their number.
const std::vector<Wording>& Wordings() {
    static const std::vector<Wording> wordings = {
        {"ConvWarmupIntro", {"Let's warm up.", "Time to get loose.", "Start slow and easy."}},
        {"ConvWarmupWrap", {"Warm up done.", "You're warmed up.", "Good start.", "Nice and loose.", "Ready for more.",
                            "Now we build.", "Good, keep it up.", "Great warm up."}},
        {"ConvCooldownWrap", {"Cool down done.", "Well done today.", "Great session.", "Rest now."}},
        {"ConvBreakIntro", {"Take a break.", "Short rest.", "Catch your breath.", "Shake it out."}},
        {"ConvBreakWater", {"Grab some water.", "Drink some water.", "Stay hydrated.", "Water break."}},
        {"ConvBreakWrap", {"Back to work.", "Break's over.", "Let's go again.", "Ready? Here we go."}},
        {"ConvMiscMotivCardio", {"Keep your heart rate up.", "Move those feet.", "Keep moving.", "Feel the beat.",
                                 "Stay light on your feet.", "Pick it up.", "You've got this.", "Keep the pace.",
                                 "Breathe and move.", "Strong finish."}},
        {"ConvMiscMotivStrength", {"Feel the burn.", "Stay strong.", "Control the move.", "Slow and strong.",
                                   "Squeeze at the top.", "Power through.", "Hold your form.", "One more.",
                                   "Good strength.", "Push it.", "Steady.", "You're stronger.", "Keep it tight."}},
        {"ConvMiscMotiv", {"Great job.", "Looking good.", "Keep it up.", "Nice work.", "You can do it.", "Stay focused.",
                           "Almost there.", "That's it.", "Well done.", "Perfect."}},
        {"ConvYogaIntro", {"Time for yoga.", "Breathe in deeply.", "Find your balance."}},
        {"ConvYogaWrap", {"Yoga done.", "Nice and calm.", "Well balanced."}},
        {"ConvYogaSpaceWrap", {"Good flow.", "Calm and steady."}},
        {"ConvTrans", {"Next one.", "Moving on.", "Here's the next."}},
        {"ConvFeelQ1", {"How do you feel?"}},
        {"ConvFeelQ1ResA", {"Great to hear.", "Wonderful.", "Excellent."}},
        {"ConvFeelQ1ResB", {"Okay, steady then.", "Fair enough.", "Let's keep going."}},
        {"ConvFeelQ1ResC", {"Take it easy.", "We'll go gently.", "Listen to your body."}},
        {"ConvFeelQ2ResA", {"Let's push harder.", "More then.", "Up the pace."}},
        {"ConvFeelQ2ResB", {"Same pace.", "Stay steady.", "Keep it even."}},
        {"ConvFeelQ2ResC", {"We'll slow down.", "Easier now.", "Gently now."}},
        {"ConvFindBeat", {"Find the beat.", "Move to the music.", "Feel the rhythm."}},
        {"ConvHRM", {"Check your pulse.", "Heart rate check.", "Feel your heart."}},
        {"ConvMotivHRM", {"Your heart is working."}},
        {"ConvHistEHigh", {"That's a new best.", "Best yet.", "Record effort."}},
        {"ConvMiscFuncChgMus", {"New song.", "Changing the music.", "Fresh track."}},
        {"ConvPCResA", {"Challenge complete.", "You passed.", "Great result."}},
        {"ConvRmndWO", {"Remember your workout.", "Come back soon.", "See you next time."}},
        {"ConvTutPost", {"Now you know how.", "That's the basics."}},
        {"ConvAndRelax", {"And relax."}},
        {"ConvAndDone", {"And done."}},
        {"Conv8Reps", {"Eight reps."}},
        {"Conv10Reps", {"Ten reps."}},
        {"Conv12Reps", {"Twelve reps."}},
        {"LetsGo", {"Let's go!"}},
        {"LetsDoAnotherSet", {"Let's do another set."}},
        {"LetsContinue", {"Let's continue."}},
        {"S_ConvIntroScore", {"Here is your score."}},
        {"S_ConvScore90", {"Outstanding.", "Superb.", "Top score."}},
        {"S_ConvScore80", {"Very good.", "Great score.", "Really good."}},
        {"S_ConvScore70", {"Good job.", "Solid score.", "Nicely done."}},
        {"S_ConvScore50", {"Not bad.", "Room to grow.", "Keep at it."}},
        {"S_ConvScore0", {"Let's try again.", "Keep practising.", "Next time."}},
        {"S_ConvErrorArmsAndLegs", {"Arms and legs.", "Move arms and legs.", "Use your whole body."}},
        {"S_ConvErrorArmRight", {"Right arm.", "Use your right arm.", "Lift your right arm."}},
        {"S_ConvErrorArmLeft", {"Left arm.", "Use your left arm.", "Lift your left arm."}},
        {"S_ConvErrorArms", {"Move your arms.", "Arms up.", "Use your arms."}},
        {"S_ConvErrorLegRight", {"Right leg.", "Use your right leg.", "Lift your right leg."}},
        {"S_ConvErrorLegLeft", {"Left leg.", "Use your left leg.", "Lift your left leg."}},
        {"S_ConvErrorLegs", {"Move your legs.", "Legs too.", "Use your legs."}},
        {"S_ConvErrorNotMoving", {"I can't see you move.", "Keep moving.", "Are you there?"}},
        {"S_ConvErrorTooFast", {"Slow down.", "Too fast.", "Easy, slower."}},
        {"S_ConvErrorOutOfScreen", {"Step back into view.", "I can't see you.", "Move to the center."}},
        {"S_ConvErrorWrongExercise", {"Wrong exercise.", "Follow me.", "Watch me."}},
        // The game's streak praise and its top-streak line.
        {"S_ConvError", {"Great job, keep it up!", "Fantastic!", "Perfect form!"}},
        {"S_ConvNotAnExercise", {"That's not it.", "Follow along.", "Copy me."}},
        {"S_ConvCorrectingError", {"Better.", "That's it.", "Much better."}},
        {"S_ConvFeelIntro", {"Let's check in.", "Quick question.", "Tell me."}},
        {"S_ConvCoolDownIntro", {"Time to cool down.", "Let's slow it down.", "Cool down now."}},
        {"S_ConvCoolDownBad", {"Slow down more.", "Gently.", "Easy now."}},
        {"S_ConvCoolDownA", {"Breathe slowly.", "Relax your shoulders.", "Long breaths."}},
        {"S_ConvTutButton", {"Press the button.", "Push the button.", "Press to go on."}},
        // Equipment by the game's table of shown sets: A the weights, B the ball, C the step;
        // E_01 and E_02 put something away, E_03 and E_04 bring two pieces; F a swap each.
        {"S_ConvEquipA", {"Grab your weights.", "Get your hand weights.", "Weights ready?"}},
        {"S_ConvEquipB", {"Grab your ball.", "Get the ball.", "Ball ready?"}},
        {"S_ConvEquipC", {"Grab your step.", "Get your step.", "Step ready?"}},
        {"S_ConvEquipE", {"Put it away.", "Set it aside.", "Grab your ball and your weights.",
                          "Grab your step and your weights."}},
        {"S_ConvEquipF", {"Put the step away.", "Swap the step for the ball.",
                          "Swap the step for the ball and weights.", "Put the weights down and get your step.",
                          "Put the weights down and get the ball.", "Put the step away and grab your weights.",
                          "Swap the ball for the step.", "Put the ball away and grab your weights.",
                          "Swap the ball for the step and weights.", "Swap the step and weights for the ball.",
                          "Swap the ball and weights for the step."}},
    };
    return wordings;
}

// Exercise lines: "EXERCISE_Setup", "_Short", "_RepN", "_FormN".
const std::vector<std::pair<const char*, std::vector<const char*>>>& ExerciseWordings() {
    // Only the numbered kinds need a table; the setup and short lines are made from the exercise's
    // own name in SpeechWording.
    static const std::vector<std::pair<const char*, std::vector<const char*>>> wordings = {
        {"Rep", {"Keep going.", "Good, again.", "Stay with me.", "Almost there."}},
        {"Form", {"Watch your form.", "Breathe out.", "Stand tall.", "Stay steady."}},
    };
    return wordings;
}

// Splits "NAME_07" or "NAME7" into the name and the variant (0 when none).
std::pair<std::string, int> Variant(const std::string& name) {
    size_t end = name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
    // A name without trailing digits, or one made of digits alone, comes back whole with variant
    // 0.
    if (end == name.size() || end == 0) return {name, 0};
    // For "NAME_07" the digits start after the underscore, atoi reads 7, and the underscore left
    // at the end of the stem is removed, giving "NAME" and 7. "NAME7" ends up the same.
    const int number = std::atoi(name.c_str() + end);
    std::string stem = name.substr(0, end);
    if (!stem.empty() && stem.back() == '_') stem.pop_back();
    return {stem, number};
}

// Variant numbers count from 1, and 0 is treated as 1. Numbers past the end start over: of three
// variants, number 4 picks index 3 % 3 = 0, the first one.
const char* Pick(const std::vector<const char*>& variants, int number) {
    const size_t n = variants.size();
    return variants[static_cast<size_t>(number > 0 ? number - 1 : 0) % n];
}

}  // namespace

// The workout music's whole catalogue.
const std::vector<Song>& Songs() {
    // Filled once, style by style, each song keeping the number of its style. WriteDemoSound
    // numbers its song seeds in the order of the events, so the order here also decides which tune
    // a title gets.
    static const std::vector<Song> songs = [] {
        std::vector<Song> list;
        for (unsigned int style = 0; style < MUSIC_NUM_STYLES; ++style)
            for (unsigned int i = 0; i < CSongMgr::uiCountSongs(style); ++i)
                list.push_back({gsoFullSongList[style][i].m_szName, gsoFullSongList[style][i].m_szTitle,
                                static_cast<int>(style)});
        return list;
    }();
    return songs;
}

// The path is made of lower-case letters whatever the case of the song's name; the event and the
// package both have to use this function to agree.
std::string SongPackage(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "$LANG$/data/sound/music/" + lower + ".pak";
}

// Tries three sources in turn: the fixed wordings, the exercise patterns after the last
// underscore, and at last the name itself read as words. "JogInPlace_Setup" gives "Jog in place.
// Get ready."; "JogInPlace_Rep6" has no fixed wording, splits into the exercise and "Rep" with 6,
// and picks index 5 % 4 = 1, "Good, again."
std::string SpeechWording(const std::string& name) {
    const std::pair<std::string, int> v = Variant(name);
    for (const Wording& w : Wordings())
        if (v.first == w.prefix) return Pick(w.variants, v.second);
    const size_t underscore = name.rfind('_');
    if (underscore != std::string::npos && underscore > 0) {
        const std::string exercise = Join(NameWords(name.substr(0, underscore)), 0, 8);
        const std::pair<std::string, int> kind = Variant(name.substr(underscore + 1));
        if (kind.first == "Setup") return Sentence(exercise) + " Get ready.";
        if (kind.first == "Short") return Sentence(exercise);
        for (const auto& e : ExerciseWordings())
            if (kind.first == e.first) return Pick(e.second, kind.second);
    }
    // Nothing matched, so the name's first twelve words at most are spoken; a name always yields
    // some line as long as it has a letter or digit.
    return Sentence(Join(NameWords(name), 0, 12));
}

uint32_t PhraseFrames(const std::string& text) {
    // About what the voice takes at 175 words a minute: 0.06 s a character and 0.3 s more.
    return static_cast<uint32_t>(std::lround((0.3 + 0.06 * static_cast<double>(text.size())) * kSpeechRate));
}

// The phrase and the silent tail are rounded separately, just as FitSpeech does it, so both arrive
// at the same frame count.
uint32_t LineFrames(const std::string& text) {
    return PhraseFrames(text) + static_cast<uint32_t>(std::lround(kSpeechTailSeconds * kSpeechRate));
}

// The result has a fixed length, phrase plus silent tail, whatever came in. Shorter speech is
// followed by silence; longer speech is squeezed into the phrase by resampling, which raises its
// pitch as well. The tail stays silent in both cases.
std::vector<int16_t> FitSpeech(const std::vector<int16_t>& spoken, uint32_t phrase) {
    std::vector<int16_t> out(phrase + static_cast<uint32_t>(std::lround(kSpeechTailSeconds * kSpeechRate)), 0);
    if (spoken.empty()) return out;
    if (spoken.size() <= phrase) {
        std::copy(spoken.begin(), spoken.end(), out.begin());
        return out;
    }
    // Faster: read the speech at spoken/phrase samples a sample.
    const double step = static_cast<double>(spoken.size() - 1) / static_cast<double>(phrase > 1 ? phrase - 1 : 1);
    // The step maps the first output frame to the first input sample and the last to the last:
    // 2001 samples into 1001 frames give a step of 2, and frame 1000 reads sample 2000. Values
    // between two samples are interpolated linearly.
    for (uint32_t i = 0; i < phrase; ++i) {
        const double at = i * step;
        // Rounding could carry the last position past the end, so the index is held to the last
        // sample, which is then blended with itself.
        const size_t k = std::min(static_cast<size_t>(at), spoken.size() - 1);
        const double f = at - static_cast<double>(k);
        const double b = k + 1 < spoken.size() ? spoken[k + 1] : spoken[k];
        out[i] = Clip(spoken[k] * (1.0 - f) + b * f);
    }
    return out;
}

// Stands in for a spoken line with one beep a word, of the same length as FitSpeech would give.
// Each word gets a share of the phrase by its letters plus one: "Let's go!" splits into "let", "s"
// and "go", which take 4, 2 and 3 ninths.
std::vector<int16_t> ToneSpeech(const std::string& text) {
    const uint32_t phrase = PhraseFrames(text);
    std::vector<int16_t> out(LineFrames(text), 0);
    std::vector<std::string> words = NameWords(text);
    // A text without letters or digits has no words; one made-up word keeps the divisor below from
    // being zero.
    if (words.empty()) words = {"tone"};
    size_t letters = 0;
    for (const std::string& w : words) letters += w.size() + 1;
    static const double kPitches[] = {330.0, 392.0, 440.0, 370.0};
    size_t at = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const size_t span = static_cast<size_t>(phrase) * (words[i].size() + 1) / letters;
        // The beep fills three quarters of the word's share and the rest is silence, which keeps
        // neighbouring words apart.
        const size_t on = span * 3 / 4;
        for (size_t k = 0; k < on && at + k < phrase; ++k) {
            const double t = static_cast<double>(k) / kSpeechRate;
            // Ramps of 10 ms at both ends bring each beep up from zero and back down, avoiding
            // clicks.
            const double envelope = std::min(1.0, std::min(k, on - k) / (0.01 * kSpeechRate));
            out[at + k] = Clip(9000.0 * envelope * std::sin(2 * kPi * kPitches[i % 4] * t));
        }
        at += span;
    }
    return out;
}

// Returns interleaved stereo, so two values a frame. The attack bars carry drums alone, and the
// chords enter with the loop. Nothing but the seed goes into the result.
std::vector<int16_t> SongSamples(uint32_t seed) {
    // A key and an eight-chord progression per song, one chord a bar.
    static const int kProgressions[][8] = {{0, 5, 3, 4, 0, 5, 3, 4}, {0, 3, 4, 3, 0, 5, 4, 4}, {5, 3, 0, 4, 5, 3, 0, 4}};
    static const int kScale[] = {0, 2, 4, 5, 7, 9, 11};
    // The key is a shift of -3 to 3 semitones. As 7 and 3 have no common factor, 21 seeds in a row
    // give 21 different pairs of key and progression: seed 8 has key -2 and the third progression.
    const int key = static_cast<int>(seed % 7) - 3;
    const int* progression = kProgressions[seed % 3];
    const double beat = kBeatSeconds * kSongRate;
    // A beat is rarely a whole number of frames, so the buffer is one frame longer than the whole
    // part. Beats start at rounded positions, and without that extra frame a gap could open
    // between two of them.
    const size_t beatFrames = static_cast<size_t>(beat) + 1;
    const size_t barFrames = static_cast<size_t>(4 * beat) + 1;
    const int bars = kAttackBars + kLoopBars;
    // Computed from the full length in one step; adding up rounded beats would let the error grow
    // over the song.
    const size_t frames = static_cast<size_t>(std::lround(bars * 4 * beat));
    // Note 69 is 440 Hz and 12 steps double the frequency, so note 57 is 220 Hz.
    auto midiHz = [](double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); };
    // The drums of one beat: a kick, with a snare on beats 2 and 4, and a hat on the off-beat.
    Noise noise{seed * 7919u + 1};
    // The working buffers stay with the thread from song to song: fresh ones of this size would
    // be fresh pages for every song.
    thread_local std::vector<double> kick, snare, mix;
    thread_local std::vector<std::vector<double>> harmony(7);
    // Assigning clears what the previous song on this thread left behind while keeping the memory
    // already held.
    kick.assign(beatFrames, 0.0);
    snare.assign(beatFrames, 0.0);
    for (size_t i = 0; i < beatFrames; ++i) {
        const double t = static_cast<double>(i) / kSongRate;
        // The kick's pitch drops quickly from 115 Hz towards 45 Hz, which gives its thump.
        const double kickHz = 45.0 + 70.0 * std::exp(-t / 0.03);
        const double n = noise.Next();
        kick[i] = 0.55 * std::exp(-t / 0.09) * std::sin(2 * kPi * kickHz * t);
        // The hat starts half a beat in. The snare is built on top of the finished kick value, so
        // its beats carry both the kick and the hat.
        const double half = t - kBeatSeconds / 2;
        if (half >= 0) kick[i] += 0.08 * std::exp(-half / 0.015) * n;
        snare[i] = kick[i] + 0.22 * std::exp(-t / 0.06) * (0.6 * n + 0.4 * std::sin(2 * kPi * 190.0 * t));
    }
    // A bar of bass (eighths on the chord's root) and the chord held through it, per degree, left
    // and right: drums and bass in the middle, the chord's notes spread from left to right (a
    // note's share of the left, of kNoteSpread; its gains left and right sum to two).
    static const double kNoteLeft[3] = {0.85, 0.6, 0.3};
    // For the first note the gains are 2 x 0.85 / 1.15 = 1.48 on the left and 2 x 0.30 / 1.15 =
    // 0.52 on the right, together 2. No share in kNoteLeft may exceed this value, or the right
    // gain would turn negative.
    constexpr double kNoteSpread = 1.15;
    // An empty bar means "not made yet" to Harmony. The bars of the previous song are in that
    // song's key, so they have to be emptied before the first call.
    for (std::vector<double>& bar : harmony) bar.clear();
    // Makes the bar for a scale degree the first time it is asked for and hands out the stored one
    // afterwards. The reference stays good, since the outer vector keeps its seven entries.
    auto Harmony = [&](int degree) -> const std::vector<double>& {
        std::vector<double>& bar = harmony[static_cast<size_t>(degree)];
        if (!bar.empty()) return bar;
        bar.assign(2 * barFrames, 0.0);
        // With key 0 and degree 0 this is note 33, or 55 Hz.
        const double bassHz = midiHz(45.0 + key + kScale[degree] - 12.0);
        double notes[3];
        // A chord is every second step of the scale from its root; steps past the seventh wrap
        // round and go up an octave. Degree 5 with key 0 takes steps 5, 0 and 2 with offsets 9, 12
        // and 16, which makes notes 66, 69 and 73.
        for (int k = 0; k < 3; ++k)
            notes[k] = midiHz(57.0 + key + kScale[(degree + 2 * k) % 7] + ((degree + 2 * k) >= 7 ? 12 : 0));
        for (size_t i = 0; i < barFrames; ++i) {
            const double t = static_cast<double>(i) / kSongRate;
            // Time since the last eighth note: the bass decay starts afresh on each one, while its
            // oscillator runs on through the bar.
            const double eighth = std::fmod(t, kBeatSeconds / 2);
            double saw = 0.0;
            for (int h = 1; h <= 4; ++h) saw += std::sin(2 * kPi * bassHz * h * t) / h;
            const double bass = 0.18 * std::exp(-eighth / 0.12) * saw;
            // The chord fades in over 0.3 seconds at the start of each bar, so a change of chord
            // does not click. The phase offset k below keeps the three notes from starting in
            // step.
            const double swell = std::min(1.0, t / 0.3);
            double left = bass, right = bass;
            for (int k = 0; k < 3; ++k) {
                const double note = 0.05 * swell * std::sin(2 * kPi * notes[k] * t + k);
                left += 2.0 * kNoteLeft[k] / kNoteSpread * note;
                right += 2.0 * (kNoteSpread - kNoteLeft[k]) / kNoteSpread * note;
            }
            bar[2 * i] = left;
            bar[2 * i + 1] = right;
        }
        return bar;
    };
    mix.assign(2 * frames, 0.0);
    for (int b = 0; b < bars * 4; ++b) {
        const size_t start = static_cast<size_t>(std::lround(b * beat));
        // Counting from 0, odd beats are the second and fourth of a bar and take the snare.
        const std::vector<double>& drums = b % 2 ? snare : kick;
        for (size_t i = 0; i < beatFrames && start + i < frames; ++i) {
            mix[2 * (start + i)] += drums[i];
            mix[2 * (start + i) + 1] += drums[i];
        }
    }
    // The progression is counted from the first bar after the attack, so the loop opens on its
    // first chord.
    for (int bar = kAttackBars; bar < bars; ++bar) {
        const size_t start = static_cast<size_t>(std::lround(bar * 4 * beat));
        const std::vector<double>& h = Harmony(progression[(bar - kAttackBars) % 8]);
        // These indices count interleaved values, hence the doubled start and limits. The second
        // condition cuts off the spare frame of the final bar.
        for (size_t i = 0; i < 2 * barFrames && 2 * start + i < 2 * frames; ++i) mix[2 * start + i] += h[i];
    }
    std::vector<int16_t> out(2 * frames);
    for (size_t i = 0; i < out.size(); ++i) out[i] = Clip(mix[i] * 22000.0);
    return out;
}

// Makes one channel. The sound is picked by parts of the name, tested from top to bottom with the
// first match winning, and loop is tested before the name. The right flag changes the noise and,
// in a loop, the levels of water and birds.
std::vector<int16_t> EffectSamples(const std::string& name, bool loop, bool right) {
    const double rate = kEffectRate;
    std::vector<double> s;
    // The name enters the noise only through its length, so two names of equal length get the same
    // noise on the same side. FootfallObjects uses this to tell its footsteps apart.
    Noise noise{static_cast<uint32_t>(name.size()) * 2654435761u + (right ? 7919u : 17u)};
    // Adds a sine at a given time, lengthening the buffer when needed; tones may overlap, as they
    // are summed. Ramps of 5 ms at both ends prevent clicks.
    auto tone = [&](double hz, double seconds, double amplitude, double at) {
        const size_t from = static_cast<size_t>(at * rate), count = static_cast<size_t>(seconds * rate);
        if (s.size() < from + count) s.resize(from + count, 0.0);
        for (size_t i = 0; i < count; ++i) {
            const double t = i / rate;
            const double envelope = std::min(1.0, std::min(t, seconds - t) / 0.005);
            s[from + i] += amplitude * envelope * std::sin(2 * kPi * hz * t);
        }
    };
    auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
    if (loop) {
        // Two seconds that repeat: a soft bed of noise, with chirps for birds and a brighter
        // splash for water; each side its own noise. The water stands to the left, the birds
        // call from either side in turn.
        const size_t count = static_cast<size_t>(2.0 * rate);
        s.assign(count, 0.0);
        double low = 0.0;
        const bool water = has("FOUNTAIN");
        // The right channel of the water is turned down to 0.55, which places it to the left.
        const double side = water && right ? 0.55 : 1.0;
        for (size_t i = 0; i < count; ++i) {
            const double n = noise.Next();
            // A one-pole low-pass filter: each sample moves part of the way to the new noise
            // value. A factor of 0.5 lets through more of the high end than 0.05, so water sounds
            // brighter than the plain bed.
            low += (water ? 0.5 : 0.05) * (n - low);
            s[i] = side * (water ? 0.35 : 0.25) * low;
        }
        // Even chirps are loud on the left and odd ones on the right. The last begins at 1.55
        // seconds and ends at 1.62, inside the two seconds, so the loop does not get longer.
        if (has("BIRDS"))
            for (int c = 0; c < 5; ++c)
                tone(2500.0 + 400.0 * c, 0.07, (c % 2 == (right ? 1 : 0)) ? 0.25 : 0.08, 0.15 + 0.35 * c);
        // The end meets the start.
        const size_t fade = static_cast<size_t>(0.05 * rate);
        for (size_t i = 0; i < fade; ++i) {
            const double f = static_cast<double>(i) / fade;
            s[count - fade + i] = s[count - fade + i] * (1.0 - f) + s[i] * f;
        }
    } else if (has("Countdown")) {
        tone(880.0, 0.15, 0.6, 0.0);
    } else if (has("negative")) {
        // Two falling notes, the second starting as the first ends; the positive sound rises in
        // the same way.
        tone(392.0, 0.15, 0.5, 0.0);
        tone(262.0, 0.25, 0.5, 0.15);
    } else if (has("positive")) {
        tone(659.0, 0.12, 0.5, 0.0);
        tone(988.0, 0.2, 0.5, 0.12);
    } else if (has("streak")) {
        // The name's last character sets the number of notes: '1' gives two and '4' all five.
        // Characters below '1' count as '1', and the loop stops at the end of the arpeggio. Notes
        // of 0.12 seconds start 0.09 apart, so they overlap a little.
        const int notes = 2 + std::max(0, name.back() - '1');
        static const double kArpeggio[] = {523.0, 659.0, 784.0, 1047.0, 1319.0};
        for (int i = 0; i < notes && i < 5; ++i) tone(kArpeggio[i], 0.12, 0.45, 0.09 * i);
    } else if (has("FOL_") || has("Foot")) {
        const size_t count = static_cast<size_t>(0.12 * rate);
        s.assign(count, 0.0);
        double low = 0.0;
        for (size_t i = 0; i < count; ++i) {
            // Softened noise and an 80 Hz thump, both dying away within a few hundredths of a
            // second.
            low += 0.15 * (noise.Next() - low);
            const double t = i / rate;
            s[i] = 0.9 * std::exp(-t / 0.025) * (low + 0.5 * std::sin(2 * kPi * 80.0 * t));
        }
    } else {
        // A name that matches nothing still gets a short beep, so each effect event has samples to
        // code.
        tone(1200.0, 0.06, 0.4, 0.0);
    }
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = Clip(s[i] * 32767.0);
    return out;
}

}  // namespace demo_sound

namespace {

using namespace demo_sound;

struct Objects {
    std::vector<std::pair<uint32_t, so::Bytes>> images;  // in load order
};

// A play event. The project's default fade-in (half a second) is for the loops and songs, which
// come in gently; a one-shot (a line, an effect, a footfall) starts at once, or a short one would
// hardly be heard.
so::Event PlayOf(uint32_t editorId, uint32_t resourceId, bool oneShot) {
    so::Event e = so::PlayEvent(editorId, resourceId);
    if (oneShot) e.words[kEventFadeInWord] = 0;
    return e;
}

// A resource at its level in the mix (its own volume, added to every play of it).
so::Resource AtLevel(so::Resource r, double dB) {
    // The level is stored in fixed point with 16 fraction bits: -6 dB becomes -393216, or
    // 0xFFFA0000. It goes through a signed integer first, because converting a negative
    // floating-point value straight to unsigned is undefined. The word is replaced, not added to.
    r.words[kResourceVolumeWord] = static_cast<uint32_t>(static_cast<int32_t>(std::lround(dB * 65536.0)));
    return r;
}

// The mean square relative to full scale, in decibels: a constant 16384 gives about -6. The floor
// under the mean keeps the logarithm finite for silence, and an empty buffer gives -96.
double RmsDbfs(const std::vector<int16_t>& samples) {
    double sum = 0.0;
    for (int16_t v : samples) sum += static_cast<double>(v) * v;
    return samples.empty() ? -96.0 : 10.0 * std::log10(std::max(sum / samples.size(), 1e-3) / (32768.0 * 32768.0));
}

// An event, its resource and its sound data share the low 28 bits and differ in the kind above
// them. Either id can therefore be worked out from the event's id alone, with no table.
uint32_t ResourceIdOf(uint32_t eventId) { return so::kResourceKind | (eventId & 0x0FFFFFFF); }
uint32_t DataIdOf(uint32_t eventId) { return so::kSoundDataKind | (eventId & 0x0FFFFFFF); }

// A sample the tools mix, from data coded in a compression: its sound data and resource.
Objects ToolSample(uint32_t eventId, const sample_writer::Encoded& e, uint32_t rate, uint32_t channels, uint32_t compression,
                   bool loop, double seconds, const std::vector<so::WaveMarker>& markers, double levelDb) {
    // Callers pass 3 as the compression with IMA data and 4 with Vorbis data; the number has to
    // match the coding of the bytes. The loop lengths come from the encoder.
    so::SampleFormat f;
    f.rate = rate;
    f.channels = channels;
    f.compression = compression;
    f.loop = loop ? 1 : 0;
    f.loopBytes = e.loopBytes;
    f.loopFrames = e.loopFrames;
    f.dataBytes = static_cast<uint32_t>(e.bytes.size());
    f.frames = e.frames;
    // Average bytes a second; the lower limit on the duration avoids dividing by zero for an empty
    // sample.
    f.byteRate = static_cast<uint32_t>(std::llround(e.bytes.size() / std::max(seconds, 0.001)));
    Objects o;
    // The data goes ahead of the resource that refers to it, as the list is in load order.
    o.images.push_back({DataIdOf(eventId), so::Bao(so::kSoundDataKind, e.bytes)});
    o.images.push_back({ResourceIdOf(eventId),
                        so::Bao(so::kResourceKind,
                                so::ResourceBody(AtLevel(so::ToolSampleResource(ResourceIdOf(eventId), DataIdOf(eventId), f,
                                                                                so::kNone, markers),
                                                         levelDb)))});
    return o;
}

// The frames include the silent tail, while the marker sits at the end of the phrase, so the end
// of the phrase is signalled before the sample itself runs out.
Objects SpeechObjects(uint32_t eventId, const so::Bytes& ima, uint32_t frames, uint32_t phrase) {
    sample_writer::Encoded e;
    e.bytes = ima;
    e.frames = frames;
    const double seconds = static_cast<double>(frames) / kSpeechRate;
    return ToolSample(eventId, e, kSpeechRate, 1, 3, false, seconds,
                      {{kEndOfPhrase, static_cast<float>(static_cast<double>(phrase) / kSpeechRate)}}, kSpeechLevelDb);
}

// The Vorbis coding of a song, kept in the cache by its samples.
sample_writer::Encoded CodedSong(const std::vector<int16_t>& song, uint32_t attack, const std::string& cacheDir) {
    // The key covers the format, the attack length, the sample count and a checksum of the
    // samples, so a changed tune misses the cache by itself. A change to how EncodeSample is
    // called needs a change of the key's text too, or old entries would still match.
    const std::string key = "vorbis song " + std::to_string(kSongRate) + " " + std::to_string(kSongChannels) + " " +
                            std::to_string(attack) + " " +
                            std::to_string(song.size()) + " " +
                            std::to_string(uiContinueCRC(0, song.data(), song.size() * sizeof(int16_t)));
    sample_writer::Encoded e;
    std::vector<uint8_t> cached;
    // An entry is three 4-byte counts followed by the coded data. Anything of 12 bytes or fewer
    // holds no data and is coded again.
    if (build_cache::Read(cacheDir, key, cached) && cached.size() > 12) {
        auto word = [&](size_t at) {
            // The lowest byte comes first. The top byte is made unsigned before the shift, as
            // shifting it by 24 as an int could overflow.
            return static_cast<uint32_t>(cached[at] | cached[at + 1] << 8 | cached[at + 2] << 16 | static_cast<uint32_t>(cached[at + 3]) << 24);
        };
        e.loopBytes = word(0);
        e.loopFrames = word(4);
        e.frames = word(8);
        e.bytes.assign(cached.begin() + 12, cached.end());
        return e;
    }
    e = sample_writer::EncodeSample(song, kSongChannels, kSongRate, 4, attack);
    // A failed coding is returned empty and not stored, so a later run tries again.
    if (e.bytes.empty()) return e;
    cached.clear();
    // The order here has to match the offsets 0, 4 and 8 read above.
    for (uint32_t v : {e.loopBytes, e.loopFrames, e.frames})
        for (int b = 0; b < 4; ++b) cached.push_back(static_cast<uint8_t>(v >> (8 * b)));
    cached.insert(cached.end(), e.bytes.begin(), e.bytes.end());
    build_cache::Write(cacheDir, key, cached);
    return e;
}

Objects SongObjects(uint32_t eventId, uint32_t seed, const std::string& cacheDir) {
    const std::vector<int16_t> song = SongSamples(seed);
    // The length of the drum-only opening in frames, given to the encoder to split the attack from
    // the loop. The sample count is divided by the channels below, because the song is
    // interleaved.
    const uint32_t attack = static_cast<uint32_t>(std::lround(kAttackBars * 4 * kBeatSeconds * kSongRate));
    const sample_writer::Encoded e = CodedSong(song, attack, cacheDir);
    return ToolSample(eventId, e, kSongRate, kSongChannels, 4, true,
                      static_cast<double>(song.size() / kSongChannels) / kSongRate, {}, kSongLevelDb);
}

Objects EffectObjects(uint32_t eventId, const std::string& name, bool loop) {
    so::HwSample sample;
    sample.rate = kEffectRate;
    sample.loop = loop;
    sample.left = EffectSamples(name, loop);
    // Only loops get a right channel; one-shots stay mono. The two sides are made separately with
    // different noise, which gives the loop its width.
    if (loop) sample.right = EffectSamples(name, loop, true);
    so::Resource resource;
    so::Bytes data;
    so::HwSampleObjects(ResourceIdOf(eventId), DataIdOf(eventId), sample, resource, data);
    // An ambience loop sits at its level whatever its samples' own loudness.
    std::vector<int16_t> both = sample.left;
    both.insert(both.end(), sample.right.begin(), sample.right.end());
    // The gain is the target less the measured loudness over both sides: a loop 6 dB below the
    // target is raised by 6 dB. One-shots get a fixed level instead.
    const double level = loop ? kAmbienceRmsDbfs - RmsDbfs(both) : kEffectLevelDb;
    Objects o;
    o.images.push_back({DataIdOf(eventId), so::Bao(so::kSoundDataKind, data)});
    o.images.push_back({ResourceIdOf(eventId), so::Bao(so::kResourceKind, so::ResourceBody(AtLevel(resource, level)))});
    return o;
}

// The footfall: a random resource (each element a third, none twice in a row) over three
// footsteps, each its own sample (its noise differs) with ids of their own.
constexpr const char* kFootfallEvent = "FOL_Footstep";  // the coach motions' footfall event
constexpr int kFootfalls = 3;
// The lowest two bits hold the footstep's number, so kFootfalls may not go above 4. Event 0x12345
// with k = 2 gives 0x48D14 | 2 over the base, 0x20F48D16.
uint32_t FootfallResourceId(uint32_t eventId, int k) { return 0x20F00000u | ((eventId & 0xFFFFF) << 2) | static_cast<uint32_t>(k); }

Objects FootfallObjects(uint32_t eventId) {
    Objects o;
    std::vector<so::RandomElement> elements;
    for (int k = 0; k < kFootfalls; ++k) {
        const uint32_t resource = FootfallResourceId(eventId, k), data = so::kSoundDataKind | (resource & 0x0FFFFFFF);
        so::HwSample sample;
        sample.rate = kEffectRate;
        // Each footstep adds one more '#' to the name. The name still selects the footfall sound,
        // but its length of 12, 13 or 14 seeds different noise.
        sample.left = EffectSamples(std::string(kFootfallEvent) + std::string(static_cast<size_t>(k), '#'), false);
        so::Resource r;
        so::Bytes bytes;
        so::HwSampleObjects(resource, data, sample, r, bytes);
        o.images.push_back({data, so::Bao(so::kSoundDataKind, bytes)});
        o.images.push_back({resource, so::Bao(so::kResourceKind, so::ResourceBody(r))});
        elements.push_back({resource, 1.0 / kFootfalls});
    }
    // The random resource takes the id that ResourceIdOf gives for the event, so the play event
    // finds it as it would any single sample. It comes after the elements it refers to, and the
    // level is set here once for all of them.
    o.images.push_back({ResourceIdOf(eventId),
                        so::Bao(so::kResourceKind,
                                so::ResourceBody(AtLevel(so::RandomResource(ResourceIdOf(eventId), elements), kFootfallLevelDb)))});
    return o;
}

// Every speech line's sound: spoken, or tones (with the notice when the program is missing, and
// a note for each line it failed on).
void SpeechSounds(DemoDisc& disc, const DemoSoundOptions& options, const std::vector<std::string>& texts,
                  std::vector<std::vector<int16_t>>& lines) {
    // Both lists are sized to the texts up front, so index i means the same text in each.
    lines.assign(texts.size(), {});
    std::vector<std::vector<int16_t>> spoken(texts.size());
    if (!options.toneSpeech) {
        speech_synth::Options o;
        o.program = speech_synth::FindEspeak();
        o.cacheDir = options.cacheDir;
        std::vector<size_t> failed;
        std::string why;
        // A missing program, a failed run and single failed lines each leave a note on the disc,
        // and none of them stops the build.
        if (o.program.empty()) {
            disc.Note(kToneNotice);
        } else if (!speech_synth::Speak(o, texts, spoken, failed, why)) {
            disc.Note("speech: " + why + "; the coach's lines are tones");
        } else {
            for (size_t i : failed) disc.Note("speech: espeak-ng failed on \"" + texts[i] + "\"; the line is tones");
        }
    }
    // An empty result means the line was not spoken, whatever the cause, and tones take its place.
    // Both ways give a line of the same length, so the marker set later fits either.
    for (size_t i = 0; i < texts.size(); ++i)
        lines[i] = spoken[i].empty() ? ToneSpeech(texts[i]) : FitSpeech(spoken[i], PhraseFrames(texts[i]));
}

// Runs fn(i) for i in [0, count) on a few threads.
template <typename F>
void Parallel(size_t count, F fn) {
    // Thread t takes every fourth index starting at t: with a count of 10, thread 1 runs 1, 5 and
    // 9. Work is spread without a lock, so fn must be able to run at the same time for different
    // indices and write only to places of its own.
    const size_t threads = 4;
    std::vector<std::future<void>> work;
    for (size_t t = 0; t < threads; ++t)
        work.push_back(std::async(std::launch::async, [=]() {
            for (size_t i = t; i < count; i += threads) fn(i);
        }));
    // Waits for all threads in turn; get also passes on an exception thrown inside fn.
    for (auto& w : work) w.get();
}

}  // namespace

// Adds the menu song first and the catalogue after it. The position in the event list sets a
// song's id and seed, so inserting a song shifts those that follow.
void AddDemoSongEvents(DemoDisc& disc) {
    disc.AddSoundEvents({DemoDisc::Song(kMenuSong, SongPackage(kMenuSong))});
    for (const Song& s : Songs()) disc.AddSoundEvents({DemoDisc::Song(s.name, SongPackage(s.name))});
}

bool WriteDemoSound(DemoDisc& disc, const DemoSoundOptions& options, std::vector<EventListEntry>& list,
                    std::string& error) {
    std::vector<DemoDisc::SoundEvent>& events = disc.SoundEvents();
    // A stop goes with the event it stops; a speech line no archive claimed goes with the workout's
    // language archive.
    for (DemoDisc::SoundEvent& e : events)
        if (e.kind == DemoDisc::SoundEvent::SPEECH && e.archives.empty()) e.archives.push_back(kSpeechArchive);
    for (const DemoDisc::SoundEvent& e : events) {
        // Stops are checked before any sound is made, so a stop with an unknown target fails at
        // once with a message. The target is then loaded in each archive that holds the stop, so a
        // stop does not arrive without the event it refers to.
        if (e.kind != DemoDisc::SoundEvent::STOP) continue;
        if (!disc.SoundEventId(e.text)) return error = e.name + " stops " + e.text + ", which is not an event", false;
        for (const std::string& archive : e.archives) disc.LoadSoundEventIn(e.text, archive);
    }

    // One slot per event, at the event's own index; the threads below fill separate slots.
    std::vector<Objects> objects(events.size());
    std::vector<size_t> speech, others;
    std::vector<std::string> texts;       // each text once
    std::map<size_t, size_t> textOf;      // event -> its text
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind != DemoDisc::SoundEvent::SPEECH) {
            others.push_back(i);
            continue;
        }
        speech.push_back(i);
        // A text given with the event wins over one derived from its name.
        const std::string text = events[i].text.empty() ? SpeechWording(events[i].name) : events[i].text;
        const auto it = std::find(texts.begin(), texts.end(), text);
        // The index is taken before the text is added, which works for new texts as well: the end
        // position is where the text will go. Adding first would invalidate the iterator. Events
        // with equal texts share one entry, and so one synthesis and one coding.
        textOf[i] = static_cast<size_t>(it - texts.begin());
        if (it == texts.end()) texts.push_back(text);
    }
    std::vector<std::vector<int16_t>> lines;
    SpeechSounds(disc, options, texts, lines);
    uint32_t seed = 0;
    std::map<size_t, uint32_t> seeds;
    // Songs are numbered in event order before the threads start, so a song's tune does not depend
    // on which thread finishes first. The threads only read this map, through at(), which never
    // inserts.
    for (size_t i : others)
        if (events[i].kind == DemoDisc::SoundEvent::SONG) seeds[i] = seed++;
    // Each text's sound data coded once.
    std::vector<so::Bytes> coded(texts.size());
    // One run of indices covers two kinds of work: the texts come first, then the other events.
    // With 5 texts, index 7 is others[2].
    Parallel(texts.size() + others.size(), [&](size_t k) {
        if (k < texts.size()) {
            coded[k] = sample_writer::EncodeIma(lines[k], 1);
            return;
        }
        // A stop event falls through all the branches and keeps an empty slot, as it has no sound
        // of its own.
        const size_t i = others[k - texts.size()];
        const DemoDisc::SoundEvent& e = events[i];
        if (e.kind == DemoDisc::SoundEvent::SONG) objects[i] = SongObjects(NumberedEventId(i), seeds.at(i), options.cacheDir);
        else if (e.name == kFootfallEvent)
            objects[i] = FootfallObjects(NumberedEventId(i));
        else if (e.kind != DemoDisc::SoundEvent::STOP)
            objects[i] = EffectObjects(NumberedEventId(i), e.name, e.kind == DemoDisc::SoundEvent::LOOP);
    });
    // Runs after the threads are done, because it needs the coded texts. Each event gets its own
    // objects and ids even when the data is shared with another event.
    for (size_t i : speech) {
        const size_t t = textOf.at(i);
        objects[i] = SpeechObjects(NumberedEventId(i), coded[t], static_cast<uint32_t>(lines[t].size()), PhraseFrames(texts[t]));
    }
    list.clear();
    for (size_t i = 0; i < events.size(); ++i) {
        const DemoDisc::SoundEvent& e = events[i];
        const uint32_t id = NumberedEventId(i);
        const uint32_t editor = id & 0x0FFFFFFF;
        EventListEntry entry{e.name, id, {}};
        Objects& o = objects[i];
        if (e.kind == DemoDisc::SoundEvent::STOP) {
            // A stop depends on the stopped event with its data and resource, and brings only its
            // own event object. The lookup succeeds here because unknown targets were refused at
            // the start.
            const uint32_t stopped = disc.SoundEventId(e.text);
            entry.dependencies = {DataIdOf(stopped), ResourceIdOf(stopped), stopped};
            o.images.push_back({id, so::Bao(so::kEventKind, so::EventBody(so::StopEvent(editor, stopped)))});
        } else if (e.name == kFootfallEvent) {
            // The dependencies are taken before the event's own object joins the list, so the
            // event does not name itself. For the footfall these are seven ids: data and resource
            // for each of three footsteps, and the random resource.
            for (const auto& image : o.images) entry.dependencies.push_back(image.first);
            o.images.push_back({id, so::Bao(so::kEventKind, so::EventBody(PlayOf(editor, ResourceIdOf(id), true)))});
        } else {
            entry.dependencies = {DataIdOf(id), ResourceIdOf(id)};
            // Songs and loops are left out, so they keep the default fade-in.
            const bool oneShot = e.kind == DemoDisc::SoundEvent::SPEECH || e.kind == DemoDisc::SoundEvent::EFFECT;
            o.images.push_back({id, so::Bao(so::kEventKind, so::EventBody(PlayOf(editor, ResourceIdOf(id), oneShot)))});
        }
        // The full set of objects goes into each archive that lists the event, so an archive does
        // not rely on another for the sound.
        for (const std::string& archive : e.archives)
            for (const auto& image : o.images) disc.Add(archive, kSoundFolder + so::FileName(image.first), image.second);
        list.push_back(std::move(entry));
    }
    // One project object serves all events and is added once, after the loop, to the event
    // archive.
    disc.Add(DEMO_EVENT_ARCHIVE, kSoundFolder + so::FileName(so::kProjectId),
             so::Bao(so::kProjectKind, so::ProjectBody(so::Project())));
    return true;
}
