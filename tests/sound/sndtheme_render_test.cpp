// Themes heard through the engine's output (`fctool sound render`'s renderer): parts of one-second
// tones in playlist order without a gap or a seam, a second theme on the channel after the
// outro, an unload of a part while the theme plays, the scripts' theme lines, and the workout-like
// scenario of tools/scenarios.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sound/engine/data/snderr.h"
#include "tools/lib/sound_measure.h"
#include "tools/lib/sound_render.h"

namespace {

const double kHz[] = {500, 1000, 2000, 1500, 3000};  // a b c o x

// The tones heard, a letter a 20 ms window: the loudest of kHz above -30 dB, '.' none.
std::string Tones(const std::vector<int16_t>& out, double seconds) {
    std::string heard;
    for (double t = 0; t + 0.02 <= seconds + 1e-9; t += 0.02) {
        char best = '.';
        double level = -30;
        for (int i = 0; i < 5; ++i) {
            const double db = sound_measure::StereoToneDb(out, 0, t, t + 0.02, kHz[i]);
            if (db > level) level = db, best = "abcox"[i];
        }
        heard += best;
    }
    return heard;
}

// The letters in order, runs collapsed, from the first tone heard on.
std::string Order(const std::string& heard) {
    std::string order;
    for (char c : heard.substr(std::min(heard.size(), heard.find_first_not_of('.'))))
        if (order.empty() || c != order.back()) order += c;
    return order;
}

// Between two frames: the signal never jumps further than the steepest tone can move (a seam, a
// lost block) and never stays at zero (a gap between parts ending and starting at zero).
std::string Continuity(const std::vector<int16_t>& out, size_t from, size_t to) {
    const double steepest = 32767 * std::pow(10.0, -12 / 20.0) * 2 * 3.14159265358979 * 3000 / 32000;
    int zeros = 0;
    for (size_t i = from + 1; i < to; ++i) {
        const int x = out[2 * i], before = out[2 * (i - 1)];
        if (std::abs(x - before) > 1.05 * steepest) return "a jump at frame " + std::to_string(i);
        zeros = std::abs(x) < 40 ? zeros + 1 : 0;
        if (zeros >= 8) return "silence at frame " + std::to_string(i);
    }
    return "";
}

const char kParts[] =
    "sample a 500 1 -12\nsample b 1000 1 -12\nsample c 2000 1 -12\nsample o 1500 1 -12\nsample x 3000 1 -12\n"
    "theme t a b c loop=1:2 outro=o\ntheme u x\n"
    "type tt\nobject 1 0 0 0\nmicro 0 0 0\n"
    "event e play t channelvoice fadein=0\nevent f play u channelvoice fadein=0\n";

struct Heard {
    std::vector<int16_t> out;
    std::string tones, log;
};

Heard Render(const std::string& script, double seconds) {
    sound_render::Script s;
    std::string error;
    Heard h;
    EXPECT_TRUE(sound_render::Parse(script, "test.txt", s, error)) << error;
    EXPECT_TRUE(sound_render::Render(s, seconds, h.out, error, &h.log)) << error;
    h.tones = Tones(h.out, seconds);
    return h;
}

TEST(SndThemeRender, ThePartsComeInPlaylistOrderWithoutAGapOrASeam) {
    const Heard h = Render(std::string(kParts) + "at 0 send 1 e object=1 type=tt\n", 7.0);
    EXPECT_EQ(Order(h.tones), "abcbco.") << h.tones << "\n" << h.log;
    const size_t first = h.tones.find_first_not_of('.'), last = h.tones.find_last_not_of('.');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(h.tones.substr(first, last - first + 1).find('.'), std::string::npos) << "a gap: " << h.tones;
    EXPECT_NEAR((last - first + 1) * 0.02, 6.0, 0.06) << h.tones;
    EXPECT_EQ(Continuity(h.out, (first + 1) * 640, last * 640), "");
    // The parts heard, logged in order.
    size_t at = 0;
    for (const char* part : {"a", "b", "c", "b", "c", "o"}) {
        at = h.log.find(std::string("theme t part ") + part + "\n", at);
        ASSERT_NE(at, std::string::npos) << part << " in\n" << h.log;
        ++at;
    }
    EXPECT_EQ(h.log.find("ERROR"), std::string::npos) << h.log;
}

// A second theme sent on the channel while the first plays its second part: the first goes to
// its outro at the end of the part announced, then the second follows without a gap; the first
// request ends.
TEST(SndThemeRender, ASecondThemeOnTheChannelStartsOnlyAfterTheOutro) {
    const Heard h = Render(std::string(kParts) + "at 0 send 1 e object=1 type=tt\nat 1.5 send 2 f object=1 type=tt\n", 6.0);
    const std::string order = Order(h.tones);
    ASSERT_GE(order.size(), 3u) << h.tones;
    EXPECT_EQ(order.substr(order.size() - 3), "ox.") << h.tones << "\n" << h.log;
    EXPECT_EQ(order.find('x'), order.find('o') + 1) << h.tones;
    const size_t first = h.tones.find_first_not_of('.'), last = h.tones.find_last_not_of('.');
    EXPECT_EQ(h.tones.substr(first, last - first + 1).find('.'), std::string::npos) << "a gap: " << h.tones;
    EXPECT_EQ(Continuity(h.out, (first + 1) * 640, last * 640), "");
    EXPECT_NE(h.log.find("theme u part x"), std::string::npos) << h.log;
    EXPECT_LT(sound_render::LogTime(h.log, "1 ended"), sound_render::LogTime(h.log, "2 ended")) << h.log;
}

// Unloading a part while its theme plays stops the channel (reported) before the part's record
// goes: no voice reads it afterwards (the sanitizers check the reads).
TEST(SndThemeRender, AnUnloadOfAPartStopsTheThemeBeforeItsDataGoes) {
    const Heard h = Render(std::string(kParts) + "at 0 send 1 e object=1 type=tt\nat 0.5 unload b\nat 0.6 unload a\n", 2.0);
    EXPECT_NE(h.log.find("needed to be stopped because an unload needs to be done"), std::string::npos) << h.log;
    EXPECT_NEAR(sound_render::LogTime(h.log, "1 ended"), 0.5, 0.05) << h.log;
    EXPECT_EQ(Order(h.tones.substr(0, 20)), "a") << h.tones;
    EXPECT_EQ(h.tones.find_first_not_of('.', 35), std::string::npos) << "silent after the stop: " << h.tones;
}

}  // namespace

namespace {

TEST(SndThemeRender, BadThemeLinesSayWhereAndWhat) {
    const std::string tones = "sample a 500 1 -12\nsequence s a\n";
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"theme t\n", "'theme' takes NAME PART... (RES[:start][:end][:repeat=N]) [loop=START:COUNT] [outro=RES] ..."},
        {"theme t q\n", "no sound 'q' is declared before it"},
        {"theme t a outro=q\n", "no sound 'q' is declared before it"},
        {"theme t s\n", "a theme's part 's' is a sample, multitrack or silence"},
        {"theme t a:middle\n", "a theme part is RES[:start][:end][:repeat=N] (N from 1 to 255)"},
        {"theme t a:start:repeat=0\n", "a theme part is RES[:start][:end][:repeat=N] (N from 1 to 255)"},
        {"theme t a loop=1\n", "loop= takes START:COUNT (a part from 0; passes in all, 0 for ever)"},
        {"theme t a transition=2\n", "transition= takes 0 or 3"},
        {"theme t a mask=zz\n", "mask= takes a hexadecimal number"},
        {"theme t a fadein=-1\n", "fadein= takes seconds from 0 to 3600"},
        {"theme t a loud=1\n", "unknown theme word 'loud=1'"},
        {"theme a a\n", "'a' is declared already"},
        {"event e play a fadein=x\n", "fadein= takes seconds from 0 to 3600"},
    };
    for (const auto& c : cases) {
        sound_render::Script s;
        std::string error;
        EXPECT_FALSE(sound_render::Parse(tones + c.text, "s.txt", s, error)) << c.text;
        EXPECT_EQ(error, std::string("s.txt:3: ") + c.error) << c.text;
    }
}

}  // namespace

namespace {

// The workout-like scenario: the warm-up music fades out over 7.5 s while the main set fades in
// on another music object, and the whole mix renders with no error line but warnings.
TEST(SndThemeRender, TheWorkoutScenarioCrossfadesItsMusic) {
    std::ifstream in(std::string(FC_SOURCE_DIR) + "/tools/scenarios/workout.snd");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    sound_render::Script s;
    std::string error, log;
    ASSERT_TRUE(sound_render::Parse(text.str(), "workout.snd", s, error)) << error;
    std::vector<int16_t> out;
    ASSERT_TRUE(sound_render::Render(s, 24.0, out, error, &log)) << error;
    const std::string warning = std::string("ERROR: ") + SND_fn_szGetErrorCategorySnd(8) + " -- ";
    for (size_t at = log.find("ERROR"); at != std::string::npos; at = log.find("ERROR", at + 1))
        EXPECT_EQ(log.compare(at, warning.size(), warning), 0) << log.substr(at, log.find('\n', at) - at);
    // The warm-up's loop (330 and 440 Hz, a second each) against the main set's beat (110 Hz).
    const auto level = [&out](double from, double hz) { return sound_measure::StereoToneDb(out, 0, from, from + 2.0, hz); };
    const double warmBefore = std::max(level(3.0, 330), level(3.0, 440)), warmLate = std::max(level(10.5, 330), level(10.5, 440));
    const double beatEarly = level(5.2, 110), beatLate = level(12.6, 110);
    EXPECT_LT(warmLate, warmBefore - 12) << log;
    EXPECT_GT(beatLate, beatEarly + 12) << log;
    EXPECT_NEAR(sound_render::LogTime(log, "1 ended"), 12.5, 0.1) << log;
    for (const char* heard : {"theme warmup part w_loop2", "theme mainset part m_c", "theme cooldown part w_outro"})
        EXPECT_NE(log.find(heard), std::string::npos) << heard << " in\n" << log;
    EXPECT_LT(sound_render::LogTime(log, "theme mainset part m_a"), 5.1) << log;
}

}  // namespace

namespace {

// A synchronised change between themes of two-track multitracks: the queued theme goes on at the
// next list position (its third part after the first theme's second), the unmasked track plays
// on, and the masked one is back at its level once the fade-in has run.
TEST(SndThemeRender, ASynchronisedChangeGoesOnAtTheNextPosition) {
    const std::string script =
        "multitrack ma1 300:1:-18:pcm 1000:1:-18:pcm channel=1\nmultitrack ma2 300:1:-18:pcm 1100:1:-18:pcm channel=1\n"
        "multitrack ma3 300:1:-18:pcm 1200:1:-18:pcm channel=1\nmultitrack mb1 400:1:-18:pcm 2000:1:-18:pcm channel=1\n"
        "multitrack mb2 400:1:-18:pcm 2100:1:-18:pcm channel=1\nmultitrack mb3 400:1:-18:pcm 2200:1:-18:pcm channel=1\n"
        "theme A ma1 ma2 ma3 loop=0:0 transition=3 mask=2 fadeout=0.3 fadein=0.3\n"
        "theme B mb1 mb2 mb3 loop=0:0 transition=3 mask=2 fadeout=0.3 fadein=0.3\n"
        "type tt\nobject 1 0 0 0\nmicro 0 0 0\nevent a play A channelvoice fadein=0\nevent b play B channelvoice fadein=0\n"
        "at 0 send 1 a object=1 type=tt\nat 1.2 send 2 b object=1 type=tt\n";
    sound_render::Script s;
    std::string error, log;
    ASSERT_TRUE(sound_render::Parse(script, "sync.txt", s, error)) << error;
    std::vector<int16_t> out;
    ASSERT_TRUE(sound_render::Render(s, 4.0, out, error, &log)) << error;
    const auto db = [&out](double from, double hz) { return sound_measure::StereoToneDb(out, 0, from, from + 0.1, hz); };
    EXPECT_LT(sound_render::LogTime(log, "theme A part ma2"), sound_render::LogTime(log, "theme B part mb3")) << log;
    EXPECT_EQ(log.find("theme A part ma3"), std::string::npos) << log;
    EXPECT_EQ(log.find("theme B part mb2"), log.rfind("theme B part mb2")) << log;
    // ma2 (the first theme's tracks) up to the change at 2 s, mb3 after it, then mb1 from 3 s.
    EXPECT_NEAR(db(1.5, 300), -18, 1);
    EXPECT_NEAR(db(1.5, 1100), -18, 1);
    EXPECT_NEAR(db(2.2, 400), -18, 1) << "the unmasked track at once";
    EXPECT_NEAR(db(2.8, 2200), -18, 1) << "the masked track back after its fade-in";
    EXPECT_NEAR(db(3.5, 2000), -18, 1);
    EXPECT_LT(db(2.2, 300), -60);
    EXPECT_NEAR(sound_render::LogTime(log, "1 ended"), sound_render::LogTime(log, "theme B part mb3"), 0.02) << log;
}

// A synchronised change: the old part's masked track fades out so that it is silent where the
// change is heard, measured in the WAV.
TEST(SndThemeRender, TheOldPartsMaskedTrackIsSilentWhereTheChangeIsHeard) {
    const std::string script =
        "multitrack a1 500:1:-12:pcm 880:1:-12:pcm channel=3\nmultitrack a2 500:1:-12:pcm 880:1:-12:pcm channel=3\n"
        "multitrack b1 700:1:-12:pcm 1200:1:-12:pcm channel=3\nmultitrack b2 700:1:-12:pcm 1200:1:-12:pcm channel=3\n"
        "theme A a1 a2 transition=3 mask=2 fadeout=0.3 fadein=0.1\ntheme B b1 b2 transition=3 mask=2 fadeout=0.3 fadein=0.1\n"
        "type tt\nobject 1 0 0 0\nmicro 0 0 0\nevent a play A channelvoice fadein=0\nevent b play B channelvoice fadein=0\n"
        "at 0 send 1 a\nat 0 send 2 b\n";
    sound_render::Script s;
    std::string error, log;
    ASSERT_TRUE(sound_render::Parse(script, "sync.txt", s, error)) << error;
    std::vector<int16_t> out;
    ASSERT_TRUE(sound_render::Render(s, 1.4, out, error, &log)) << error;
    ASSERT_NE(log.find("theme B part b2"), std::string::npos) << log;
    const auto db = [&out](double from, double to, double hz) { return sound_measure::StereoToneDb(out, 0, from, to, hz); };
    // The change: where b2's unmasked track comes in (a 10 ms window mostly over it), to 10 ms.
    double change = 0.6;
    while (change < 1.4 && db(change, change + 0.01, 700) < -15) change += 0.001;
    ASSERT_LT(change, 1.4);
    EXPECT_NEAR(db(change - 0.5, change - 0.4, 880), -12, 0.5) << "not faded early";
    // The fade is linear in amplitude over 0.3 s: where it ends, from its level on the way.
    for (double before : {0.2, 0.12}) {
        const double level = db(change - before, change - before + 0.02, 880);
        const double end = change - before + 0.01 + 0.3 * std::pow(10.0, (level + 12) / 20);
        EXPECT_NEAR(end, change, 0.02) << "the masked track's fade ends at the change, " << before << " s before it";
    }
    EXPECT_NEAR(db(change + 0.02, change + 0.12, 700), -12, 0.5) << "the new part's unmasked track";
}

}  // namespace
