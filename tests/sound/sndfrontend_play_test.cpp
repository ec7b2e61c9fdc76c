// Events played through the sound front end as `fctool sound play` plays them: steps parsed,
// an effect heard at the listener and at places to either side, unknown names refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/gamedata_disc.h"
#include "tests/support/sound_project.h"
#include "tools/lib/event_list_writer.h"
#include "tools/lib/sound_measure.h"
#include "tools/lib/sound_objects.h"
#include "tools/lib/sound_play.h"

namespace {

namespace so = sound_objects;

TEST(SndFrontEndSteps, StepsParseAsFrameEventPlaceAndLine) {
    const struct {
        const char* text;
        long frame;
        const char* event;
        bool placed;
        float x, y, z;
        int line;
    } good[] = {
        {"0:FB_Countdown", 0, "FB_Countdown", false, 0, 0, 0, 0},
        {"30:beep:3", 30, "beep", false, 0, 0, 0, 3},
        {"12:beep@10,0,-2.5", 12, "beep", true, 10, 0, -2.5f, 0},
        {"7:0x10000001@-10,1,0:8", 7, "0x10000001", true, -10, 1, 0, 8},
    };
    for (const auto& c : good) {
        sound_play::Step s;
        std::string error;
        ASSERT_TRUE(sound_play::ParseStep(c.text, s, error)) << c.text << ": " << error;
        EXPECT_EQ(s.frame, c.frame) << c.text;
        EXPECT_EQ(s.event, c.event) << c.text;
        EXPECT_EQ(s.placed, c.placed) << c.text;
        EXPECT_EQ(s.x, c.x) << c.text;
        EXPECT_EQ(s.y, c.y) << c.text;
        EXPECT_EQ(s.z, c.z) << c.text;
        EXPECT_EQ(s.line, c.line) << c.text;
    }
    // An omitted line is allowed, but a colon with nothing after it is not. The word nan is
    // refused as a coordinate, and a place does not make up for a missing event.
    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"beep", "is no FRAME:EVENT"},       {"-1:beep", "is no FRAME:EVENT"},
        {"x:beep", "is no FRAME:EVENT"},     {"3:", "is no FRAME:EVENT"},
        {"3:beep:9", "line is a number from 0 to 8"}, {"3:beep:", "line is a number from 0 to 8"},
        {"3:beep@1,2", "X,Y,Z in metres"},   {"3:beep@1,2,z", "X,Y,Z in metres"},
        {"3:beep@1,2,nan", "X,Y,Z in metres"}, {"3:@1,2,3", "is no FRAME:EVENT"},
    };
    for (const auto& c : bad) {
        sound_play::Step s;
        std::string error;
        EXPECT_FALSE(sound_play::ParseStep(c.text, s, error)) << c.text;
        // A part of the message is enough here, since it shows which of the three checks refused
        // the text.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    }
}

// Samples per second on each side of the mix. It both shapes the test tone and turns seconds into
// sample positions when levels are measured.
constexpr double kRate = 32000.0;
constexpr uint32_t kBeep = 0x10000001u;

// A disc with the project and the event "beep": a positional 440 Hz tone of 0.4 s on the
// mixer's voices, without a fade-in.
class SndFrontEndPlay : public GameDataDisc {
protected:
    // Writes everything a play needs: the sound data, the resource that uses it, the event that
    // plays the resource, the list that gives the event its name, and the project. The ids must
    // agree across all of them, as they are the only link between the files.
    void SetUp() override {
        GameDataDisc::SetUp();
        so::HwSample sample;
        // 12800 samples at 32000 a second make the 0.4 s. The peak of 12000 stays well inside 16
        // bits.
        for (int i = 0; i < 12800; ++i)
            sample.left.push_back(static_cast<int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * 440.0 * i / kRate))));
        so::Resource resource;
        so::Bytes data;
        so::HwSampleObjects(0x20000001u, 0x30000001u, sample, resource, data);
        Object(0x30000001u, so::kSoundDataKind, data);
        Object(0x20000001u, so::kResourceKind, so::ResourceBody(resource));
        so::Event beep = so::PlayEvent(1, 0x20000001u);
        beep.words[5] = 0;   // no fade-in
        beep.words[18] = 1;  // positional
        Object(kBeep, so::kEventKind, so::EventBody(beep));
        std::vector<uint8_t> list;
        std::string error;
        // The entry names the objects the event needs beside itself, here the sound data and the
        // resource.
        ASSERT_TRUE(BuildEventList({{"beep", kBeep, {0x30000001u, 0x20000001u}}}, list, error)) << error;
        disc.Write("data/sound/velmora.bdel", std::string(list.begin(), list.end()));
        WriteSoundProject(disc);
        // Mounted last, when the files are all written.
        Mount();
    }
    // Wraps a body as an object of the given kind and stores it under the file name made from its
    // id.
    void Object(uint32_t id, uint32_t kind, const so::Bytes& body) {
        const so::Bytes image = so::Bao(kind, body);
        disc.Write("data/sound/" + so::FileName(id), std::string(image.begin(), image.end()));
    }
    static sound_play::Step Step(const char* text) {
        sound_play::Step s;
        std::string error;
        // EXPECT and not ASSERT, because the function returns a value. After a failure the test
        // goes on with whatever step was parsed.
        EXPECT_TRUE(sound_play::ParseStep(text, s, error)) << error;
        return s;
    }
    // RMS (dBFS) of one side of the mix from one time to another (seconds).
    double Level(int side, double from, double to) const {
        // The mix interleaves left and right, so a side starts at its own first sample, has half
        // the values and takes every second one.
        const sound_measure::Channel c{mix.data() + side, mix.size() / 2, 2};
        // The last argument is a length, not an end position.
        return sound_measure::RmsDb(c, static_cast<size_t>(from * kRate), static_cast<size_t>((to - from) * kRate));
    }
    static size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    std::vector<int16_t> mix;
};

// The front end makes no microphone: a placed sound plays centred at the level it has at the
// listener, whichever side it is on.
TEST_F(SndFrontEndPlay, AnEffectToEitherSideIsHeardCentredAtTheListenersLevel) {
    sound_play::Options o;
    // At 60 frames a second the steps fall at 0, 0.5 and 1.0 s. The third names the event by its
    // id to show that both spellings reach the same event.
    o.steps = {Step("0:beep"), Step("30:beep@10,0,0"), Step("60:0x10000001@-10,0,0")};
    o.frames = 90;
    o.capture = &mix;
    std::string log, error;
    ASSERT_TRUE(sound_play::Play(o, log, error)) << error << trace;
    // The engine numbers the requests on from what the process played before.
    std::string plays;
    // Keeps the part of each log line before " request " and drops the number after it, which
    // depends on earlier tests in the same process.
    for (size_t at = 0, end; (end = log.find(" request ", at)) != std::string::npos; at = log.find('\n', end) + 1)
        plays += log.substr(at, end - at) + "\n";
    EXPECT_EQ(plays, "0 beep 0x10000001 line 0\n30 beep 0x10000001 line 0\n60 0x10000001 0x10000001 line 0\n") << log;
    EXPECT_EQ(Count(trace, "Event: 0x10000001\n"), 3u) << trace;
    EXPECT_LE(Count(trace, "You should define a microphone to play a 3D Sound"), 1u) << trace;
    // Two sides of 48000 samples: 90 frames at 60 a second are 1.5 s.
    ASSERT_EQ(mix.size(), static_cast<size_t>(2 * 90 * kRate / 60));
    // The unplaced play is the reference. The window leaves out 0.05 s at both ends of the tone,
    // where starting and stopping could lower the level.
    const double listener = Level(0, 0.05, 0.35);
    // Without this a silent mix would pass the comparisons of left, right and listener below.
    EXPECT_GT(listener, -20.0);
    for (double start : {0.0, 0.5, 1.0}) {
        const double left = Level(0, start + 0.05, start + 0.35), right = Level(1, start + 0.05, start + 0.35);
        EXPECT_NEAR(left, right, 0.5) << start;
        EXPECT_NEAR(left, listener, 0.5) << start;
        // This window lies between the tone's end at 0.4 s and the next start at 0.5 s, so it
        // hears neither.
        EXPECT_LT(Level(0, start + 0.42, start + 0.48), listener - 40.0) << start;  // the tone ended
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The first step is valid and comes earlier, yet it must not play either: the names are all looked
// up before the engine gets its first event. The empty log, the empty mix and the trace without an
// event show that.
TEST_F(SndFrontEndPlay, AnUnknownEventIsRefusedBeforeAnythingPlays) {
    sound_play::Options o;
    o.steps = {Step("0:beep"), Step("10:boop")};
    o.capture = &mix;
    std::string log, error;
    EXPECT_FALSE(sound_play::Play(o, log, error));
    EXPECT_EQ(error, "no event boop in the disc's event list");
    EXPECT_EQ(log, "");
    EXPECT_TRUE(mix.empty());
    EXPECT_EQ(trace.find("Event: "), std::string::npos) << trace;
}

}  // namespace
