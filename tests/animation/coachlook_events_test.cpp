// The game's motion-event handler: the six types it registers, the ignored types, the printed
// line, sounds on line 0 and foley sounds at the coach's waist; and the builder's wave played on
// the coach firing its events at their times.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/library/actorinstance.h"
#include "animation/library/kinema.h"
#include "animation/library/motionsystem.h"
#include "animation/library/playbackinfo.h"
#include "animation/library/skeletalmotion.h"
#include "animation/motioneventhandler.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "tests/animation/actors_support.h"
#include "tests/support/sound_project.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/event_list_writer.h"

namespace {

using actorstest::ActorsTest;

// The handler's lines of the debug text (the sound stand-ins print their own).
std::string HandlerLines(const std::string& text) {
    // Walks the text one line at a time, from "at" to "end", and keeps each line that starts with
    // the handler's name. A kept line retains its line feed, so the result can be compared with
    // the expected text character by character.
    std::string lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        // Without a final line feed, find gives npos, and npos + 1 would wrap to 0 and send the
        // loop back to the start. The last line therefore ends at the text's size.
        end = end == std::string::npos ? text.size() : end + 1;
        // 19 is the length of "CMotionEventHandler". A line shorter than that simply compares
        // unequal.
        if (text.compare(at, 19, "CMotionEventHandler") == 0) lines += text.substr(at, end - at);
        at = end;
    }
    return lines;
}

constexpr const char* kEventList = "data/sound/events.bdel";
constexpr int kSoundBlock = 16;

// Fixture with the actor library, a sound bank of two numbered events and a handler installed as
// the library's motion-event handler. The number of an event is its place in the list written
// here: SND_WAVE is 0, SND_STEP is 1.
class MotionEvents : public ActorsTest {
protected:
    void SetUp() override {
        // The base comes first: handler.Init needs the library and returns without effect when it
        // is not there.
        ActorsTest::SetUp();
        WriteSoundEvents(disc, kEventList, {"SND_WAVE", "SND_STEP"});
        Index();
        StartSound();
        handler.Init();
        // Drops what the setup printed, so that a test sees only the lines of the events it fires.
        trace.clear();
    }
    void TearDown() override {
        // The handler is a member of this fixture, so the manager must let go of it before the
        // fixture is destroyed. A test may have left the library closed, hence the check.
        if (Kinema::gKinema) Kinema::gKinema->GetMotionEventManager()->SetMotionEventHandler(nullptr, false);
        // The callback is static and would outlive the test. The foley test counts on finding none
        // at its start.
        CMotionEventHandler::ms_pfnCoachBonePos = nullptr;
        CQVZSndMgr::Finish();
        CSndSys::Finish();
        ActorsTest::TearDown();
    }
    // Both events loaded, nothing played.
    static void StartSound() {
        // Also called in the middle of a test, once for each table case, to start again with a
        // play count of 0 and no event on the foley line.
        CSndSys::Init(kSoundBlock, kEventList);
        CSndSys::LoadEvent(static_cast<long>(NumberedEventId(0)));
        CSndSys::LoadEvent(static_cast<long>(NumberedEventId(1)));
        CQVZSndMgr::Init();
    }
    static Kinema::MotionEventManager* Manager() { return Kinema::gKinema->GetMotionEventManager(); }
    // Calls the handler directly, with no motion or actor behind the event. The default time is
    // what the expected lines print as 0.500000.
    void Fire(unsigned int type, const char* parameter, float time = 0.5f) {
        handler.ProcessEvent(time, type, parameter, nullptr, nullptr, true);
    }

    CMotionEventHandler handler;
};

TEST_F(MotionEvents, InitInstallsTheHandlerAndRegistersTheSixTypesInTableOrder) {
    // A mask other than 0 beforehand shows that Init itself clears it.
    handler.m_uiIgnoreMask = 7;
    handler.Init();
    EXPECT_EQ(Manager()->GetMotionEventHandler(), &handler);
    EXPECT_EQ(handler.m_uiIgnoreMask, 0u);
    const char* names[] = {"SOUND", "SND_FOL", "SND_SYNC", "ANIM_MORPH", "VS_ADVPAGE", "VS_REWPAGE"};
    // Each type is a bit of its own, so that the ignore mask can combine them. 16 is left out
    // between 8 and 32, and the table test below uses it as an unknown type.
    const unsigned int types[] = {1, 2, 4, 8, 32, 64};
    ASSERT_EQ(Manager()->GetNumEventTypes(), 6u);
    for (unsigned int i = 0; i < 6; ++i) {
        EXPECT_STREQ(Manager()->GetEventTypeString(i), names[i]);
        EXPECT_EQ(Manager()->FindEventID(names[i]), types[i]);
    }
}

TEST_F(MotionEvents, WithoutTheLibraryInitDoesNothing) {
    CKNMMgr::Finish();
    CMotionEventHandler other;
    // The mask must still be 2 afterwards: without the library Init leaves before it clears the
    // mask.
    other.m_uiIgnoreMask = 2;
    other.Init();
    EXPECT_EQ(other.m_uiIgnoreMask, 2u);
    CKNMMgr::Init(actorstest::kMain, actorstest::kAux);
}

// What each event does: the line printed (none when dropped), a sound on line 0, a foley.
TEST_F(MotionEvents, IgnoredTypesUnknownTypesAndTypesThatAreNeitherSoundNorFoley) {
    // The mask drops an event when it shares a bit with the type: mask 2 drops type 3, since 3 & 2
    // is 2. What passes is then matched as a whole value, so type 3 with mask 0 prints <unknown>
    // and plays nothing, although it contains the bits of SOUND and SND_FOL.
    struct Case {
        unsigned int mask, type;
        const char* parameter;
        const char* line;  // "" when dropped
        bool sound, foley;
    } cases[] = {
        {0, 1, "SND_WAVE", "CMotionEventHandler: Motion event SOUND(SND_WAVE) has been triggered at time 0.500000.\n",
         true, false},
        {0, 2, "SND_STEP", "CMotionEventHandler: Motion event SND_FOL(SND_STEP) has been triggered at time 0.500000.\n",
         false, true},
        {2, 2, "SND_STEP", "", false, false},
        {2, 1, "SND_WAVE", "CMotionEventHandler: Motion event SOUND(SND_WAVE) has been triggered at time 0.500000.\n",
         true, false},
        {1, 1, "SND_WAVE", "", false, false},
        {0, 16, "SND_WAVE", "CMotionEventHandler: Motion event <unknown>(SND_WAVE) has been triggered at time 0.500000.\n",
         false, false},
        {0, 3, "SND_WAVE", "CMotionEventHandler: Motion event <unknown>(SND_WAVE) has been triggered at time 0.500000.\n",
         false, false},
        {2, 3, "SND_WAVE", "", false, false},
        {0, 8, "blink", "CMotionEventHandler: Motion event ANIM_MORPH(blink) has been triggered at time 0.500000.\n",
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mask " + std::to_string(c.mask) + " type " + std::to_string(c.type));
        StartSound();
        trace.clear();
        handler.m_uiIgnoreMask = c.mask;
        Fire(c.type, c.parameter);
        EXPECT_EQ(HandlerLines(trace), c.line);
        EXPECT_EQ(CSndSys::m_iPlayCount, c.sound || c.foley ? 1 : 0);  // foley too plays through the front end
        if (c.sound) {
            EXPECT_EQ(CSndSys::m_aoLastPlayed[0].lEventID, static_cast<long>(NumberedEventId(0)));
            EXPECT_EQ(CSndSys::m_aoLastPlayed[0].lWorldObject, -1);
        }
        // The foley line holds the id of the step event only in the foley case. After a plain
        // sound or a dropped event it stays at -1.
        EXPECT_EQ(CQVZSndMgr::m_S32LineEvent[CQVZSndMgr::FOLEY_LINE],
                  c.foley ? static_cast<long>(NumberedEventId(1)) : -1L);
    }
}

MTH_CPoint3 Waist(const char* bone) {
    // Any other bone gives a different point, so asking for the wrong one would show as 0.09
    // instead of 1.2.
    return std::string(bone) == "Long_Waist" ? MTH_CPoint3(120.0f, -40.0f, 102.0f) : MTH_CPoint3(9.0f, 9.0f, 9.0f);
}

TEST_F(MotionEvents, FoleyPlaysAtTheCoachsWaistScaledToMetres) {
    Fire(2, "SND_STEP");
    EXPECT_EQ(CQVZSndMgr::m_oFoleyPos.x, 0.0f);  // no coach: the origin
    CMotionEventHandler::ms_pfnCoachBonePos = Waist;
    Fire(2, "SND_STEP");
    // The bone position is multiplied by 0.01: 120 becomes 1.2, -40 becomes -0.4 and 102 becomes
    // 1.02.
    EXPECT_FLOAT_EQ(CQVZSndMgr::m_oFoleyPos.x, 1.2f);
    EXPECT_FLOAT_EQ(CQVZSndMgr::m_oFoleyPos.y, -0.4f);
    EXPECT_FLOAT_EQ(CQVZSndMgr::m_oFoleyPos.z, 1.02f);
    EXPECT_EQ(CQVZSndMgr::m_S32LineEvent[CQVZSndMgr::FOLEY_LINE], static_cast<long>(NumberedEventId(1)));
}

// The builder's wave on the coach: "SOUND" at 0.5 s, "SND_FOL" from 1.0 to 1.2 s, the foley at
// the waist of the model.
CAnimatedModel* s_model = nullptr;
// The callback is a plain function pointer and cannot carry the model along, so it reads s_model,
// which must be set before an event can fire.
MTH_CPoint3 ModelBone(const char* bone) { return s_model->oGetBonePos(bone); }

TEST_F(MotionEvents, TheWavePlayedOnTheCoachFiresItsEventsAtTheirTimes) {
    std::unique_ptr<Kinema::SkeletalMotion> wave(coach::BuildMotion("wave"));
    ASSERT_NE(wave, nullptr);
    CAnimatedModel model;  // goes before the motion it plays
    ASSERT_TRUE(model.bSetUpActor(Coach(), "data/actors/coach/coach.xac", Root()));
    ASSERT_EQ(wave->GetEventTable().GetNumEvents(), 2u);
    Kinema::PlayBackInfo info;
    // One loop, so that neither event can come round a second time.
    info.mNumLoops = 1;
    info.mBlendInTime = 0.0f;
    ASSERT_TRUE(model.poGetActorInstance()->GetMotionSystem()->PlayMotion(wave.get(), &info));
    s_model = &model;
    CMotionEventHandler::ms_pfnCoachBonePos = ModelBone;
    trace.clear();
    // 66 frames of 1/60 s end between the foley's start at 1.0 s and its end at 1.2 s.
    for (int frame = 0; frame < 66; ++frame) model.Update(1.0f / 60.0f);  // to 1.1 s
    EXPECT_EQ(HandlerLines(trace),
              "CMotionEventHandler: Motion event SOUND(SND_WAVE) has been triggered at time 0.500000.\n"
              "CMotionEventHandler: Motion event SND_FOL(SND_STEP) has been triggered at time 1.000000.\n");
    const MTH_CPoint3 waist = model.oGetBonePos("Long_Waist");
    // Rules out a comparison of two zeros in the next check.
    EXPECT_GT(waist.z, 90.0f);
    // The foley took the waist's position when it fired, about six frames before this reading. The
    // tolerance of 0.02 allows for the motion in between.
    EXPECT_NEAR(CQVZSndMgr::m_oFoleyPos.z, waist.z * 0.01f, 0.02f);
    // 12 more frames reach 1.3 s and so pass the foley's end, which must print nothing while
    // foleys are ignored.
    handler.m_uiIgnoreMask = CMotionEventHandler::IGNORE_FOLEY;
    for (int frame = 0; frame < 12; ++frame) model.Update(1.0f / 60.0f);  // the foley's end at 1.2 s
    EXPECT_EQ(trace.find("1.200000"), std::string::npos);
    // The model is about to go out of scope, while the callback stays installed until TearDown.
    s_model = nullptr;
}

}  // namespace
