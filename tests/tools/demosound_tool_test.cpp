// fctool's sound objects and the demo disc's sound through the engine: a tone made a sound-data
// object comes back through the engine's decoders and hardware voices, WAVs the encoders cannot
// take are refused, every event of the disc is ready, a song keeps the beat and a coach line is a
// phrase that ends by its end-of-phrase marker.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/ai/ai_wav.h"
#include "tests/support/test_support.h"
#include "tools/lib/demo_sound.h"
#include "tools/lib/speech_synth.h"
#include "tools/lib/wav_reader.h"

namespace {

namespace ds = demo_sound;

const std::string kFctool = FC_FCTOOL;

void WriteWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate) {
    AIHostWavWriter wav;
    std::string error;
    ASSERT_TRUE(wav.Open(path, rate, 1, error)) << error;
    wav.Write(samples.data(), static_cast<u32>(samples.size()));
}

std::vector<int16_t> Tone(size_t frames, double hz, uint32_t rate) {
    std::vector<int16_t> s(frames);
    for (size_t i = 0; i < frames; ++i) s[i] = static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * hz * i / rate)));
    return s;
}

// The left channel of a WAV.
std::vector<double> Left(const std::string& path, uint32_t& rate) {
    WavSound wav;
    std::string error;
    EXPECT_TRUE(ReadWavFile(path, wav, error)) << error;
    rate = wav.rate;
    std::vector<double> left(wav.Frames());
    for (size_t i = 0; i < left.size(); ++i) left[i] = wav.samples[i * wav.channels];
    return left;
}

// The tone's share of the span against the rest, in dB: the sine of hz fitted by least squares.
double SnrDb(const std::vector<double>& s, size_t from, size_t to, double hz, double rate) {
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (size_t i = from; i < to; ++i) {
        const double a = std::sin(2 * M_PI * hz * i / rate), b = std::cos(2 * M_PI * hz * i / rate);
        ss += a * a, cc += b * b, sc += a * b, ys += s[i] * a, yc += s[i] * b;
    }
    const double det = ss * cc - sc * sc;
    const double p = (ys * cc - yc * sc) / det, q = (yc * ss - ys * sc) / det;
    double signal = 0, noise = 0;
    for (size_t i = from; i < to; ++i) {
        const double fit = p * std::sin(2 * M_PI * hz * i / rate) + q * std::cos(2 * M_PI * hz * i / rate);
        signal += fit * fit;
        noise += (s[i] - fit) * (s[i] - fit);
    }
    return 10 * std::log10(signal / std::max(noise, 1e-9));
}

// 10 ms levels of a signal, in dB below full scale.
std::vector<double> Levels(const std::vector<double>& s, uint32_t rate) {
    const size_t window = std::max<size_t>(1, rate / 100);
    std::vector<double> db;
    for (size_t at = 0; at + window <= s.size(); at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i) sum += s[i] * s[i];
        db.push_back(10 * std::log10(sum / window / (32768.0 * 32768.0) + 1e-12));
    }
    return db;
}

TEST(DemoSoundTool, AToneMadeAnObjectComesBackThroughTheEngine) {
    for (const std::string format : {"ima", "adpcm"}) {
        TempDir dir;
        const std::string in = dir.Path() + "/tone.wav", out = dir.Path() + "/back.wav";
        WriteWav(in, Tone(16000, 1000, 32000), 32000);
        CommandResult r = RunCommand(kFctool + " sound encode " + format + " " + in + " " + dir.Path() +
                                     "/data/sound/30000007.bao --object --id 7");
        ASSERT_EQ(r.status, 0) << r.err;
        r = RunCommand(kFctool + " sound decode --event 10000007 --disc " + dir.Path() + " --wav " + out + " --seconds 0.7");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        uint32_t rate = 0;
        const std::vector<double> back = Left(out, rate);
        ASSERT_EQ(rate, 32000u);
        ASSERT_EQ(back.size(), 22400u);
        EXPECT_GT(SnrDb(back, 6000, 16000, 1000, rate), 30.0) << format;
        EXPECT_LT(Levels(back, rate).back(), -60.0) << format << ": silent after its half second";
    }
}

TEST(DemoSoundTool, AnImaObjectKeepsEverySampleAndALoopPartStartsWhereAsked) {
    TempDir dir;
    const std::string in = dir.Path() + "/short.wav", object = dir.Path() + "/30000002.bao", out = dir.Path() + "/back.wav";
    WriteWav(in, Tone(1001, 440, 22050), 22050);
    CommandResult r = RunCommand(kFctool + " sound encode ima " + in + " " + object + " --object --id 2");
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCommand(kFctool + " sound decode " + object + " ima --rate 22050 --channels 1 --wav " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    WavSound back;
    std::string error;
    ASSERT_TRUE(ReadWavFile(out, back, error)) << error;
    EXPECT_EQ(back.Frames(), 1001u);
    // A loop start outside the sound is refused.
    r = RunCommand(kFctool + " sound encode ima " + in + " " + object + " --object --loop-start 1001");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the loop start 1001 is not inside the 1001 samples"), std::string::npos) << r.err;
}

TEST(DemoSoundTool, WavsTheEncodersCannotTakeAreRefused) {
    TempDir dir;
    // A 16-bit mono header with a data chunk of `declared` bytes holding `bytes`.
    auto wav = [](uint16_t bits, uint32_t declared, uint32_t bytes) {
        std::string s = "RIFF....WAVEfmt ";
        auto le = [&s](uint32_t v, int n) {
            for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
        };
        le(16, 4), le(1, 2), le(1, 2), le(22050, 4), le(22050 * bits / 8, 4), le(bits / 8, 2), le(bits, 2);
        s += "data";
        le(declared, 4);
        s += std::string(bytes, '\x10');
        return s;
    };
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"eight.wav", wav(8, 100, 100), "its samples are not 16-bit PCM"},
        {"empty.wav", wav(16, 0, 0), "it holds no samples"},
        {"cut.wav", wav(16, 4000, 200), "it is cut short"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Path() + "/" + c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        const CommandResult r = RunCommand(kFctool + " sound encode ima " + path + " " + dir.Path() + "/out.bao --object");
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }
    struct stat st;
    EXPECT_NE(stat((dir.Path() + "/out.bao").c_str(), &st), 0) << "nothing written";
}

// The archives that load sound events: the disc's own and those of one language folder's
// FOLDER.
std::string DiscArchives(const std::string& disc, const char* folder) {
    std::string args = " --archive data/pak0.pak --archive data/gamedata/gamedata.pak --archive data/scenes/scene0/scene0.pak"
                       " --archive en/data/gamedata/gamedata1.pak";
    const CommandResult list = RunCommand("ls " + disc + folder);
    std::istringstream names(list.out);
    for (std::string name; names >> name;) args += std::string(" --archive ") + (folder + 1) + "/" + name;
    return args;
}

TEST(DemoSoundTool, EveryEventOfTheDemoDiscIsReadyAndEachSongFitsItsBlock) {
    const std::string disc = DemoDiscPath();
    // The exercises' archives and the songs' packages in two runs: all of them at once outgrow the
    // tool's archive memory, as the game never holds them together.
    std::set<std::string> events;
    size_t missing = 0;
    for (const char* folder : {"/en/data/actors/anims/exercises", "/en/data/sound/music"}) {
        const CommandResult r = RunCommand(kFctool + " sound objects --disc " + disc + DiscArchives(disc, folder));
        ASSERT_EQ(r.status, 0) << folder << ": " << r.err;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("0x1", 0) != 0 || line.find(" event ") != std::string::npos) continue;
            events.insert(line.substr(0, line.find(' ')));
            if (line.size() <= 6 || line.compare(line.size() - 6, 6, " ready") != 0) {
                ++missing;
                ADD_FAILURE() << line;
            }
        }
    }
    EXPECT_GT(events.size(), 700u);
    EXPECT_EQ(missing, 0u);
    // The songs' packages fit a music block (1 MiB); the exercise archives their block.
    struct stat st;
    for (const ds::Song& s : ds::Songs()) {
        ASSERT_EQ(stat((disc + "/en/data/sound/music/" + s.name + ".pak").c_str(), &st), 0) << s.name;
        EXPECT_LT(st.st_size, 1 << 20) << s.name;
    }
    ASSERT_EQ(stat((disc + "/en/data/sound/music/umbrella.pak").c_str(), &st), 0);
    EXPECT_LT(st.st_size, 1 << 20);
    const CommandResult list = RunCommand("ls " + disc + "/en/data/actors/anims/exercises");
    std::istringstream names(list.out);
    for (std::string name; names >> name;) {
        ASSERT_EQ(stat((disc + "/en/data/actors/anims/exercises/" + name).c_str(), &st), 0);
        EXPECT_LE(st.st_size, 2202009) << name;
    }
}

TEST(DemoSoundTool, ASongBeatsEveryBeatAndACoachLineEndsByItsMarker) {
    const std::string disc = DemoDiscPath();
    TempDir dir;
    const std::string song = dir.Path() + "/song.wav", line = dir.Path() + "/line.wav";
    CommandResult r = RunCommand(kFctool + " sound decode --event Umbrella --disc " + disc +
                                 " --archive en/data/sound/music/umbrella.pak --wav " + song + " --seconds 20");
    ASSERT_EQ(r.status, 0) << r.err;
    uint32_t rate = 0;
    const std::vector<double> songLeft = Left(song, rate);
    ASSERT_EQ(rate, 32000u);
    const std::vector<double> levels = Levels(songLeft, rate);
    // Onsets: a rise of 6 dB over 10 ms; between 2 s and 20 s (the loop starts at 1.875 s and
    // repeats at 16.875 s) each lies a whole number of beats from the first.
    std::vector<double> onsets;
    for (size_t i = 200; i + 1 < levels.size(); ++i)
        if (levels[i] - levels[i - 1] > 6 && (onsets.empty() || i * 0.01 - onsets.back() > 0.2)) onsets.push_back(i * 0.01);
    ASSERT_GT(onsets.size(), 30u);
    for (double t : onsets) {
        const double beats = (t - onsets[0]) / ds::kBeatSeconds;
        EXPECT_NEAR(beats * 2, std::round(beats * 2), 0.1) << "an onset at " << t << " s off the beat's eighths";
    }
    const double span = onsets.back() - onsets[0];
    EXPECT_GT(span, 17.0);

    // "JogInPlace_Setup": sound until about its phrase's end, then quiet.
    r = RunCommand(kFctool + " sound decode --event JogInPlace_Setup --disc " + disc +
                   " --archive en/data/actors/anims/exercises/Jog_In_Place.pak --wav " + line);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<double> lineLeft = Left(line, rate);
    ASSERT_EQ(rate, 32000u);
    const std::vector<double> voice = Levels(lineLeft, rate);
    const std::string text = ds::SpeechWording("JogInPlace_Setup");
    const size_t marker = ds::PhraseFrames(text) * 100 / ds::kSpeechRate;  // in 10 ms windows
    size_t last = 0, first = voice.size(), peaks = 0;
    for (size_t i = 0; i < voice.size(); ++i)
        if (voice[i] > -40) last = i, first = std::min(first, i);
    ASSERT_LT(first, 20u);
    EXPECT_LT(last, marker + 15) << "the phrase ends by its marker (render latency allowed)";
    EXPECT_GT(last, marker / 2) << "the phrase fills its time";
    for (size_t i = first + 3; i + 1 < last; ++i)
        if (voice[i] > voice[i - 1] && voice[i] >= voice[i + 1] && voice[i] - std::min({voice[i - 1], voice[i - 2], voice[i - 3]}) > 6)
            ++peaks;
    if (!speech_synth::FindEspeak().empty()) { EXPECT_GE(peaks, 3u) << "syllables of a spoken phrase"; }
}

}  // namespace
