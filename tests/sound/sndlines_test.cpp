// The sound lines: the mixer's two fade states and the levels it sends, the sound manager's one
// request per line, and the coach's voice with the duck, its end-of-phrase marker and its end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sound/engine/data/sndwavemarker.h"
#include "sound/engine/runtime/sndasso.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndmixer.h"
#include "sound/game/sndsys.h"
#include "tests/support/gamedata_disc.h"
#include "tests/support/sound_project.h"
#include "tools/lib/event_list_writer.h"
#include "tools/lib/sample_writer.h"
#include "tools/lib/sound_objects.h"
#include "tools/lib/sound_play.h"

namespace {

namespace so = sound_objects;

// ---- Mixer (no sound started: the levels sent are the mixer's record of them) ------------------

class SndLinesMixer : public ::testing::Test {
protected:
    void SetUp() override { CSndMixer::Init(); }
    static float Db(int line) { return CSndMixer::m_afLineDbs[line]; }
    static float Cur(int state, int line) { return CSndMixer::m_oMFS[state].m_afCurVols[line]; }
    static void Fill(float* v, float value) {
        for (int i = 0; i < SND_LINE_COUNT; ++i) v[i] = value;
    }
};

TEST_F(SndLinesMixer, InitThenDownSilencesEveryLineAtOnce) {
    for (int i = 0; i < SND_LINE_COUNT; ++i) EXPECT_EQ(Db(i), 0.0f) << i;
    CSndMixer::Down(0.0f, 0);
    EXPECT_FALSE(CSndMixer::m_oMFS[0].m_bActive);
    for (int i = 0; i < SND_LINE_COUNT; ++i) {
        EXPECT_EQ(Db(i), -96.0f) << i;
        EXPECT_EQ(CSndMixer::m_afFinalVols[i], 0.0f) << i;
    }
}

// A fade interpolates with the elapsed time before it advances: the first Update stays at the
// start, the fifth of 0.25 s reaches the target of a 1 s fade and ends it.
TEST_F(SndLinesMixer, AFadeOfOneSecondInQuarterSecondUpdates) {
    CSndMixer::Down(0.0f, 0);
    CSndMixer::Reset(1.0f, 0);
    const struct {
        float volume;
        bool active;
    } steps[] = {{0.0f, true}, {0.25f, true}, {0.5f, true}, {0.75f, true}, {1.0f, false}, {1.0f, false}};
    int n = 0;
    for (const auto& s : steps) {
        CSndMixer::Update(0.25f);
        ++n;
        for (int i = 0; i < SND_LINE_COUNT; ++i) EXPECT_FLOAT_EQ(Cur(0, i), s.volume) << "update " << n << " line " << i;
        EXPECT_EQ(CSndMixer::m_oMFS[0].m_bActive, s.active) << "update " << n;
        EXPECT_FLOAT_EQ(Db(3), CSndMixer::fVolumeToDb(s.volume)) << "update " << n;
    }
}

// final = user × state 0 × state 1, sent as 10 × ln(final) dB, or -96 dB up to 0.001.
TEST_F(SndLinesMixer, LevelsAreTenTimesTheNaturalLogOfTheFinalVolume) {
    const struct {
        float user, master, duck, db;
    } cases[] = {
        {1.0f, 1.0f, 1.0f, 0.0f},       {1.0f, 0.5f, 0.8f, -9.163f}, {1.0f, 1.0f, 0.8f, -2.231f},
        {1.0f, 0.5f, 1.0f, -6.931f},    {0.5f, 1.0f, 1.0f, -6.931f}, {0.0005f, 1.0f, 1.0f, -96.0f},
        {0.0f, 1.0f, 0.8f, -96.0f},     {1.0f, 0.001f, 1.0f, -96.0f}, {1.0f, 0.002f, 1.0f, -62.146f},
    };
    for (const auto& c : cases) {
        CSndMixer::Init();
        float master[SND_LINE_COUNT], duck[SND_LINE_COUNT];
        Fill(master, c.master);
        Fill(duck, c.duck);
        CSndMixer::SetUserVol(static_cast<TSndLine>(7), c.user);
        CSndMixer::Set(master, 0.0f, 0);
        CSndMixer::Set(duck, 0.0f, 1);
        EXPECT_NEAR(Db(7), c.db, 0.001f) << c.user << " " << c.master << " " << c.duck;
        EXPECT_FLOAT_EQ(CSndMixer::m_afFinalVols[7], c.user * c.master * c.duck);
        EXPECT_NEAR(Db(6), CSndMixer::fVolumeToDb(c.master * c.duck), 0.001f);  // its user volume stays 1
    }
    // The script's amplitudes (dB) come back as the levels they give.
    for (float db : {0.0f, -2.5f, -20.0f, -60.0f}) EXPECT_NEAR(CSndMixer::fVolumeToDb(CSndMixer::fDbToVolume(db)), db, 1e-4f);
    EXPECT_EQ(CSndMixer::fDbToVolume(-96.0f), 0.0f);
    EXPECT_EQ(CSndMixer::fDbToVolume(-200.0f), 0.0f);
}

// Up to 0.001 s (either sign) a Set is immediate; above it a fade.
TEST_F(SndLinesMixer, ASetOfAtMostAMillisecondIsImmediate) {
    const struct {
        float time;
        bool fades;
    } cases[] = {{0.0f, false}, {0.0005f, false}, {-0.0005f, false}, {0.001f, false}, {0.002f, true}, {-0.5f, true}};
    float half[SND_LINE_COUNT];
    Fill(half, 0.5f);
    for (const auto& c : cases) {
        CSndMixer::Init();
        CSndMixer::Set(half, c.time, 0);
        EXPECT_EQ(CSndMixer::m_oMFS[0].m_bActive, c.fades) << c.time;
        EXPECT_FLOAT_EQ(Cur(0, 4), c.fades ? 1.0f : 0.5f) << c.time;
    }
}

// Kept as designed: an immediate Down during a running fade of the same state is undone by the
// next Update, which puts the fade's volumes back (the home menu pauses the events meanwhile).
TEST_F(SndLinesMixer, AnImmediateDownDuringAFadeIsLostAtTheNextUpdate) {
    CSndMixer::Down(0.0f, 0);
    CSndMixer::Reset(1.0f, 0);
    CSndMixer::Update(0.25f);
    CSndMixer::Update(0.25f);
    EXPECT_FLOAT_EQ(Cur(0, 0), 0.25f);
    CSndMixer::Down(0.0f, 0);
    EXPECT_EQ(Db(0), -96.0f);
    EXPECT_TRUE(CSndMixer::m_oMFS[0].m_bActive);
    CSndMixer::Update(0.25f);
    EXPECT_FLOAT_EQ(Cur(0, 0), 0.5f);
    EXPECT_NEAR(Db(0), -6.931f, 0.001f);
}

TEST_F(SndLinesMixer, AUserVolumeIsHeardOnlyAtTheNextPush) {
    const long pushes = CSndMixer::m_lPushCount;
    CSndMixer::SetUserVol(static_cast<TSndLine>(1), 0.5f);
    EXPECT_EQ(CSndMixer::m_lPushCount, pushes);
    EXPECT_EQ(Db(1), 0.0f);
    CSndMixer::Update(0.0f);
    EXPECT_EQ(CSndMixer::m_lPushCount, pushes + 1);
    EXPECT_NEAR(Db(1), -6.931f, 0.001f);
    CSndMixer::SetUserVol(static_cast<TSndLine>(9), 0.1f);  // no such line
    CSndMixer::SetUserVol(static_cast<TSndLine>(-1), 0.1f);
    CSndMixer::Update(0.0f);
    for (int i = 0; i < SND_LINE_COUNT; ++i) EXPECT_EQ(CSndMixer::m_afUserVols[i], i == 1 ? 0.5f : 1.0f) << i;
}

// The master mix fading in while the duck comes down: the two states multiply line by line.
TEST_F(SndLinesMixer, BothStatesFadingAtOnceMultiply) {
    CSndMixer::Down(0.0f, 0);
    CSndMixer::Reset(1.0f, 0);
    CSndMixer::Set(CQVZSndMgr::gsafDuckingVols, 0.5f, 1);
    const struct {
        float line0, line7;
    } steps[] = {{-96.0f, -96.0f}, {-13.863f, -14.917f}, {-6.931f, -9.163f}, {-2.877f, -5.108f}, {0.0f, -2.231f}};
    int n = 0;
    for (const auto& s : steps) {
        CSndMixer::Update(0.25f);
        ++n;
        EXPECT_NEAR(Db(0), s.line0, 0.001f) << "update " << n;
        EXPECT_NEAR(Db(7), s.line7, 0.001f) << "update " << n;
        EXPECT_NEAR(Db(8), s.line7, 0.001f) << "update " << n;
    }
}

// ---- Lines and voice, played through the front end on a disc ----------------------------------

constexpr uint32_t kRate = 32000;
constexpr long kSong = 0x10000001, kBeep = 0x10000002, kStep = 0x10000003, kLine = 0x10000004, kMumble = 0x10000005;
constexpr float kLineSeconds = 1.5f, kPhraseSeconds = 0.3f, kMumbleSeconds = 0.4f;
const char kOverlap[] = "Trying to play a new voice while playing the previous one";

// A disc with the project and the events Song (a 2 s tone), Beep and Step (silences of 1 s),
// Line (a 1.5 s tone with "SYMEOP" at 0.3 s) and Mumble (a 0.4 s tone without a marker).
class SndLinesPlay : public GameDataDisc {
protected:
    void SetUp() override {
        GameDataDisc::SetUp();
        std::vector<EventListEntry> list;
        Tone(list, "Song", kSong, 2.0f, {});
        Silence(list, "Beep", kBeep);
        Silence(list, "Step", kStep);
        Tone(list, "Line", kLine, kLineSeconds, {{"SYMEOP", kPhraseSeconds}});
        Tone(list, "Mumble", kMumble, kMumbleSeconds, {{"Breath", 0.1f}});
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(BuildEventList(list, bytes, error)) << error;
        disc.Write("data/sound/velmora.bdel", std::string(bytes.begin(), bytes.end()));
        WriteSoundProject(disc);
        Mount();
    }
    void Object(uint32_t id, uint32_t kind, const so::Bytes& body) {
        const so::Bytes image = so::Bao(kind, body);
        disc.Write("data/sound/" + so::FileName(id), std::string(image.begin(), image.end()));
    }
    void Event(std::vector<EventListEntry>& list, const char* name, long id, std::vector<uint32_t> objects) {
        so::Event e = so::PlayEvent(static_cast<uint32_t>(id) & 0xFFFFu, objects.back());
        e.words[5] = 0;  // no fade-in
        Object(static_cast<uint32_t>(id), so::kEventKind, so::EventBody(e));
        list.push_back({name, static_cast<uint32_t>(id), objects});
    }
    void Tone(std::vector<EventListEntry>& list, const char* name, long id, float seconds,
              const std::vector<so::WaveMarker>& markers) {
        const uint32_t n = static_cast<uint32_t>(id) & 0xFFFFu, resource = 0x20000000u | n, data = 0x30000000u | n;
        std::vector<int16_t> pcm(static_cast<size_t>(seconds * kRate));
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(std::lround(6000.0 * std::sin(2 * M_PI * 330.0 * i / kRate)));
        const sample_writer::Encoded e = sample_writer::EncodeSample(pcm, 1, kRate, 1, 0);
        so::SampleFormat f;
        f.dataBytes = static_cast<uint32_t>(e.bytes.size());
        f.frames = e.frames;
        f.byteRate = 2 * kRate;
        Object(data, so::kSoundDataKind, e.bytes);
        Object(resource, so::kResourceKind, so::ResourceBody(so::ToolSampleResource(resource, data, f, so::kNone, markers)));
        Event(list, name, id, {data, resource});
    }
    void Silence(std::vector<EventListEntry>& list, const char* name, long id) {
        const uint32_t resource = 0x20000000u | (static_cast<uint32_t>(id) & 0xFFFFu);
        Object(resource, so::kResourceKind, so::ResourceBody(so::SilenceResource(resource, 1.0f)));
        Event(list, name, id, {resource});
    }

    // Runs the frames with the check after each; the steps first, at their frames.
    void Run(long frames, const std::function<void(long)>& check, const std::vector<const char*>& steps = {}) {
        sound_play::Options o;
        for (const char* text : steps) {
            sound_play::Step s;
            std::string error;
            ASSERT_TRUE(sound_play::ParseStep(text, s, error)) << error;
            o.steps.push_back(s);
        }
        o.frames = frames;
        o.levels = true;
        o.afterFrame = check;
        std::string error;
        log.clear();
        ASSERT_TRUE(sound_play::Play(o, log, error)) << error << trace;
    }
    static bool Playing(long request) { return SND_fn_bIsSoundRequestPlaying(static_cast<int32_t>(request)) != 0; }
    static long Request(int line) { return CQVZSndMgr::m_S32LineEventRequest[line]; }
    static float DuckTarget(int line) { return CSndMixer::m_oMFS[1].m_afTargetVols[line]; }
    // The level of a line at a frame, from the log's "frame F: ..." lines.
    float LevelAt(long frame, int line) const {
        const std::string key = "frame " + std::to_string(frame) + ":";
        const size_t at = log.find(key);
        if (at == std::string::npos) return 1.0f;
        const char* p = log.c_str() + at + key.size();
        float db = 1.0f;
        for (int i = 0; i <= line; ++i) db = std::strtof(p, const_cast<char**>(&p));
        return db;
    }

    std::string log;
};

TEST_F(SndLinesPlay, StepsOfTheSoundManagerParse) {
    const struct {
        const char* text;
        sound_play::Kind kind;
        const char* event;
        int line;
        float x;
    } good[] = {
        {"3:voice:Line", sound_play::Kind::Voice, "Line", 1, 0},   {"0:music:Song", sound_play::Kind::Music, "Song", 7, 0},
        {"5:foley:Step@1.5,0,2", sound_play::Kind::Foley, "Step", 6, 1.5f},
        {"9:stopvoice", sound_play::Kind::StopVoice, "", 1, 0},    {"2:Beep:3", sound_play::Kind::Event, "Beep", 3, 0},
    };
    for (const auto& c : good) {
        sound_play::Step s;
        std::string error;
        ASSERT_TRUE(sound_play::ParseStep(c.text, s, error)) << c.text << ": " << error;
        EXPECT_EQ(s.kind, c.kind) << c.text;
        EXPECT_EQ(s.event, c.event) << c.text;
        EXPECT_EQ(s.line, c.line) << c.text;
        EXPECT_EQ(s.x, c.x) << c.text;
    }
    const struct {
        const char* text;
        const char* message;
    } bad[] = {{"3:voice:", "is no FRAME:voice:EVENT"},         {"3:voice:Line:2", "is no FRAME:voice:EVENT"},
               {"3:music:Song@1,2,3", "is no FRAME:music:EVENT"}, {"3:foley:Step", "foley:EVENT@X,Y,Z"},
               {"3:foley:Step@1,2", "foley:EVENT@X,Y,Z"},         {"3:foley:@1,2,3", "is no FRAME:foley:EVENT@X,Y,Z"}};
    for (const auto& c : bad) {
        sound_play::Step s;
        std::string error;
        EXPECT_FALSE(sound_play::ParseStep(c.text, s, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    }
}

// One request per line: a new play on a line stops what it played, StopFoley and StopLine stop
// the line's request; the event last started stays noted.
TEST_F(SndLinesPlay, EachLineKeepsOneRequest) {
    Run(2, [&](long frame) {
        if (frame != 0) return;
        CQVZSndMgr::PlayEvent(kBeep, 3);
        const long first = Request(3);
        CQVZSndMgr::PlayEvent(kBeep, 3);
        ASSERT_NE(first, CSndSys::SND_FAILURE);
        EXPECT_FALSE(Playing(first));
        EXPECT_TRUE(Playing(Request(3)));

        CQVZSndMgr::PlayFoley(kStep, MTH_CPoint3(1.0f, 2.0f, 0.5f));
        const long foley = Request(6);
        CQVZSndMgr::PlayFoley(kStep, MTH_CPoint3(-1.0f, 0.0f, 0.0f));
        const long second = Request(6);
        EXPECT_FALSE(Playing(foley));
        EXPECT_TRUE(Playing(second));
        EXPECT_EQ(CSndSys::m_aoLastPlayed[6].lWorldObject, -2);  // a fixed place
        EXPECT_EQ(CQVZSndMgr::m_oFoleyPos.x, -1.0f);
        CQVZSndMgr::StopFoley();
        EXPECT_FALSE(Playing(second));
        EXPECT_EQ(Request(6), -1);

        CQVZSndMgr::PlayMusic(kSong, 7);
        const long music = Request(7);
        EXPECT_TRUE(Playing(music));
        EXPECT_EQ(CSndSys::m_aoLastPlayed[7].lWorldObject, -1);  // at the listener
        CQVZSndMgr::StopLine(7);
        EXPECT_FALSE(Playing(music));
        EXPECT_EQ(Request(7), -1);
        EXPECT_EQ(CQVZSndMgr::m_S32LineEvent[7], kSong);

        // An unknown event keeps the failure status, which the next play stops harmlessly.
        CQVZSndMgr::PlayEvent(-1, 5);
        EXPECT_EQ(Request(5), CSndSys::SND_FAILURE);
        CQVZSndMgr::PlayEvent(kBeep, 5);
        EXPECT_TRUE(Playing(Request(5)));
        CQVZSndMgr::StopLine(9);  // no such line
    });
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// While the coach speaks, foley and both music lines come down to 0.8 (about -2.23 dB) over
// 0.25 s, the others stay; the marker "SYMEOP" ends the phrase while the request still sounds,
// and the lines come back over 0.25 s.
TEST_F(SndLinesPlay, AVoiceDucksFoleyAndMusicUntilItsEndOfPhrase) {
    long phraseEnd = -1;
    long request = -1;
    bool sounding = false;
    Run(80, [&](long frame) {
        if (frame == 0) {
            request = Request(1);
            EXPECT_TRUE(CQVZSndMgr::bIsVoicePlaying());
            EXPECT_EQ(CSndSys::m_aoLastPlayed[1].lWorldObject, -1);  // no voice object: the listener
        }
        if (phraseEnd < 0 && !CQVZSndMgr::bIsVoicePlaying()) {
            phraseEnd = frame;
            sounding = Playing(request) && Request(1) == request;
        }
    }, {"0:music:Song", "0:voice:Line"});
    ASSERT_GT(phraseEnd, 0) << log;
    EXPECT_TRUE(sounding);  // the phrase ends before the line does
    EXPECT_GE(phraseEnd, static_cast<long>(kPhraseSeconds * 60)) << log;
    EXPECT_LT(phraseEnd, static_cast<long>((kPhraseSeconds + 0.5f) * 60)) << log;
    EXPECT_EQ(LevelAt(0, 7), 0.0f) << log;
    EXPECT_NEAR(LevelAt(16, 7), -2.23f, 0.01f) << log;
    for (long f = 1; f <= 16; ++f) {
        EXPECT_LE(LevelAt(f, 7), LevelAt(f - 1, 7)) << f;
        EXPECT_EQ(LevelAt(f, 6), LevelAt(f, 7)) << f;
        EXPECT_EQ(LevelAt(f, 8), LevelAt(f, 7)) << f;
        for (int line = 0; line <= 5; ++line) EXPECT_EQ(LevelAt(f, line), 0.0f) << f << " line " << line;
    }
    for (long f = 16; f < phraseEnd; ++f) EXPECT_NEAR(LevelAt(f, 7), -2.23f, 0.01f) << f;
    EXPECT_NEAR(LevelAt(phraseEnd + 1, 7), -2.23f, 0.01f) << log;  // the release starts from the duck
    EXPECT_GT(LevelAt(phraseEnd + 9, 7), -1.2f) << log;
    EXPECT_EQ(LevelAt(phraseEnd + 17, 7), 0.0f) << log;
    EXPECT_EQ(trace.find(kOverlap), std::string::npos);
}

// The marker callback only notes the end of the phrase: no push, no engine update inside the
// engine's delivery; the manager's next Update lifts the duck. Other markers are ignored.
TEST_F(SndLinesPlay, TheMarkerEndsThePhraseAtOnceAndTheNextUpdateLiftsTheDuck) {
    Run(6, [&](long frame) {
        if (frame != 2) return;
        ASSERT_TRUE(CQVZSndMgr::bIsVoicePlaying());
        const long pushes = CSndMixer::m_lPushCount;
        _SND_tdstWaveMarkerOccurence marks[2] = {{nullptr, "SYMEOPX"}, {nullptr, "Breath"}};
        CQVZSndMgr::VoiceWaveMarkerCB(2, marks);
        EXPECT_TRUE(CQVZSndMgr::bIsVoicePlaying());
        marks[1].SetName("SYMEOP");
        CQVZSndMgr::VoiceWaveMarkerCB(2, marks);
        EXPECT_FALSE(CQVZSndMgr::bIsVoicePlaying());
        EXPECT_EQ(CSndMixer::m_lPushCount, pushes);
        EXPECT_FLOAT_EQ(DuckTarget(7), 0.8f);
        CQVZSndMgr::Update(1.0f / 60);
        EXPECT_FLOAT_EQ(DuckTarget(7), 1.0f);
        EXPECT_TRUE(CSndMixer::m_oMFS[1].m_bActive);
        EXPECT_TRUE(Playing(Request(1)));  // the line sounds on, its event loaded
    }, {"0:voice:Line"});
}

// Without a marker the voice lasts as long as its request; its end lifts the duck and frees the
// line. A voice that does not play lifts the duck at once.
TEST_F(SndLinesPlay, TheEndOfTheRequestOrAFailedPlayLiftsTheDuck) {
    long end = -1;
    Run(60, [&](long frame) {
        if (end < 0 && !CQVZSndMgr::bIsVoicePlaying()) {
            end = frame;
            EXPECT_EQ(Request(1), -1);
            EXPECT_FLOAT_EQ(DuckTarget(7), 1.0f);
            EXPECT_EQ(CSndSys::iGetLoadCount(kMumble), 0);  // unloaded with its end
        }
    }, {"0:voice:Mumble"});
    EXPECT_GE(end, static_cast<long>(kMumbleSeconds * 60)) << log;
    EXPECT_LT(end, 50) << log;
    EXPECT_LT(LevelAt(end - 1, 7), -2.2f) << log;
    EXPECT_EQ(LevelAt(end + 17, 7), 0.0f) << log;

    Run(20, [&](long frame) {
        if (frame != 0) return;
        EXPECT_FALSE(CQVZSndMgr::bIsVoicePlaying());
        EXPECT_EQ(Request(1), CSndSys::SND_FAILURE);
        EXPECT_FLOAT_EQ(DuckTarget(7), 1.0f);
    }, {"0:voice:0x10000009"});
    for (long f = 0; f < 20; ++f) EXPECT_EQ(LevelAt(f, 7), 0.0f) << f;
}

// A new voice while one speaks: the warning, the first stopped and unloaded; StopVoice ends it
// at once. A voice object, once made, is where the voice plays.
TEST_F(SndLinesPlay, ANewVoiceReplacesTheOneSpeakingWithAWarning) {
    Run(4, [&](long frame) {
        if (frame == 0) {
            const long first = Request(1);
            CQVZSndMgr::PlayVoice(kMumble);
            EXPECT_FALSE(Playing(first));
            EXPECT_EQ(CSndSys::iGetLoadCount(kLine), 0);
            EXPECT_TRUE(CQVZSndMgr::bIsVoicePlaying());
        } else if (frame == 1) {
            CQVZSndMgr::StopVoice();
            EXPECT_FALSE(CQVZSndMgr::bIsVoicePlaying());
            EXPECT_EQ(Request(1), -1);
            EXPECT_FLOAT_EQ(DuckTarget(7), 1.0f);
            CQVZSndMgr::m_oVoicePos = MTH_CPoint3(0.0f, 3.0f, 1.0f);
            CQVZSndMgr::CreateVoice();
            ASSERT_NE(CQVZSndMgr::m_iVoicePos, -1);
            CQVZSndMgr::PlayVoice(kLine);
            EXPECT_EQ(CSndSys::m_aoLastPlayed[1].lWorldObject, CQVZSndMgr::m_iVoicePos);
            CQVZSndMgr::m_oVoicePos = MTH_CPoint3(2.0f, 3.0f, 1.0f);
        } else if (frame == 2) {
            EXPECT_EQ(CSndSys::poGetWorldObject(CQVZSndMgr::m_iVoicePos)->oPosition.x, 2.0f);  // follows
            EXPECT_EQ(CSndSys::poGetWorldObject(CQVZSndMgr::m_iVoicePos)->iKind, 1);
        }
    }, {"0:voice:Line"});
    size_t warnings = 0;
    for (size_t at = trace.find(kOverlap); at != std::string::npos; at = trace.find(kOverlap, at + 1)) ++warnings;
    EXPECT_EQ(warnings, 1u) << trace;
}

}  // namespace
