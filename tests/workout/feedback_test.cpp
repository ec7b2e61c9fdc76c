// The error feedback: the fault table, what a fault, a fix and a fault left unfixed bring (cues,
// pictures, arrows, glow, speech), the first-seconds rule, the cool-down, the message and splash
// timings, praise, and faults whose picture or speech is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/random.h"
#include "render/effects/psysmgr.h"
#include "render/texture/manager/tex.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "sound/game/sounddata.h"
#include "tests/support/workout_run.h"
#include "vision/tracker.h"
#include "vision/vscreen.h"
#include "vision/vscreenfx.h"
#include "workout/errormgr.h"
#include "workout/game.h"
#include "workout/script.h"
#include "workout/workoutcheck.h"
#include "workout/workoutmgr.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFeedbackLine = 3;

TEST(FaultTable, EachFaultAndBodyPartGivesItsPictureArrowAndSpeech) {
    const struct {
        int fault, part;
        int picture, arrow;
        const char* speech;
    } rows[] = {
        {1, 0, 7, 6, "S_ConvErrorNotMoving"},   {1, 5, 7, 6, "S_ConvErrorNotMoving"},
        {2, 3, 6, 6, "S_ConvNotAnExercise"},    {3, 1, 6, 6, "S_ConvErrorWrongExercise"},
        {4, 1, 6, 6, "S_ConvErrorArmsAndLegs"}, {4, 2, 6, 6, nullptr},
        {4, 3, 2, 0, "S_ConvErrorArms"},        {4, 4, 0, 2, "S_ConvErrorArmRight"},
        {4, 5, 1, 1, "S_ConvErrorArmLeft"},     {4, 6, 5, 3, "S_ConvErrorLegs"},
        {4, 7, 4, 5, "S_ConvErrorLegRight"},    {4, 8, 3, 4, "S_ConvErrorLegLeft"},
        {4, 9, 6, 6, nullptr},                  {5, 0, 8, 6, "S_ConvErrorTooFast"},
        {6, 2, 9, 6, "S_ConvErrorOutOfScreen"},
        // Outside the table: the last row of the fault, or of the table.
        {4, 0, 6, 6, nullptr},  {4, 10, 6, 6, nullptr}, {4, -3, 6, 6, nullptr},
        {7, 3, 6, 6, nullptr},  {0, 0, 6, 6, nullptr},  {-1, 4, 6, 6, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.fault) + "/" + std::to_string(r.part));
        CErrorMgr::m_eLastError = r.fault;
        CErrorMgr::m_eLastErrorBodyPart = r.part;
        EXPECT_EQ(CErrorMgr::eGetErrorTexture(), r.picture);
        EXPECT_EQ(CErrorMgr::eGetNegFeedback(), r.arrow);
        const char* speech = CErrorMgr::szGetErrorSpeech();
        EXPECT_STREQ(speech ? speech : "", r.speech ? r.speech : "");
    }
}

// The group of a speech line: its name without the variant's "_NN".
std::string Group(const std::string& line) { return line.substr(0, line.rfind('_')); }

// A guest's workout of one long exercise, run until it has gone for 8 s; then the error feedback
// alone is stepped, the tracker's results set by hand.
class Feedback : public ::testing::Test {
protected:
    void SetUp() override {
        WorkoutRunSetup s;
        s.script = "answer feel 1 after 1\n";
        s.workoutFile = WorkoutFileText({{"Jog In Place", 120}});
        std::string error;
        ASSERT_TRUE(run.Begin(s, error)) << error;
        while (!(CGame::m_iState == GS_WORKOUT_EXERCISE && CWorkoutMgr::m_fCurTime > 8.0f) && run.frames < 60 * 60)
            run.Frame();
        ASSERT_EQ(CGame::m_iState, GS_WORKOUT_EXERCISE);
        OnGameThread([] { CErrorMgr::Init(&CGame::m_oVisualFB); });
        CQVZSndMgr::StopVoice();
        CTracker::m_eError = 0;
        CTracker::m_bPlayerHasFixedError = false;
        Mark();
    }
    void TearDown() override { EXPECT_TRUE(run.errors.empty()) << run.errors.front(); }

    template <class F>
    static void OnGameThread(F f) {
        OSHostSetGameThread(true);
        f();
        OSHostSetGameThread(false);
    }
    static void Step(float dt = kFrame) {
        OnGameThread([dt] { CErrorMgr::Update(dt); });
    }
    // Steps for that long (in whole frames).
    static void Run(float seconds) {
        for (int i = static_cast<int>(std::lround(seconds / kFrame)); i > 0; --i) Step();
    }
    static void Fault(int fault, int part = 0) {
        CTracker::m_eError = fault;
        CTracker::m_eBadPerformanceBodyPart = part;
    }
    static void Fix() { CTracker::m_bPlayerHasFixedError = true; }

    // From here on, what is said and played is recorded.
    void Mark() {
        statements = CScript::m_iNumScriptInst;
        plays = CSndSys::m_iPlayCount;
    }
    // Speech lines appended since the mark, as their groups.
    std::vector<std::string> Said() const {
        std::vector<std::string> said;
        for (int i = statements; i < CScript::m_iNumScriptInst; ++i) {
            const TScrInst* inst = CScript::poGetInst(i);
            if (inst->m_iChannel == SCH_SPEECH) said.push_back(Group(inst->m_szResource));
        }
        return said;
    }
    // The event last played on the feedback line since the mark; "" for none.
    std::string LastCue() const {
        if (CSndSys::m_iPlayCount == plays) return "";
        const long id = CSndSys::m_aoLastPlayed[kFeedbackLine].lEventID;
        for (const char* cue : {"FB_negative", "FB_positive", "FB_streak_01", "FB_streak_02", "FB_streak_03"})
            if (CSndSys::GetEventID(cue) == id) return cue;
        return "other";
    }
    static bool ArrowOn() {
        for (bool b : CGame::m_oVisualFB.m_abActive)
            if (b) return true;
        return false;
    }

    WorkoutRun run;
    int statements = 0;
    int plays = 0;
};

TEST_F(Feedback, AFaultBringsItsCueFaultPictureArrowGlowAndSplash) {
    Fault(4, 3);
    Step();
    EXPECT_TRUE(CErrorMgr::m_bInError);
    EXPECT_TRUE(CTracker::m_bReadyToFixError);
    EXPECT_EQ(LastCue(), "FB_negative");
    EXPECT_EQ(CErrorMgr::m_eErrorMessageState, CErrorMgr::MSG_APPEARING);
    ASSERT_NE(CErrorMgr::m_poErrorTex[12], nullptr);
    EXPECT_EQ(CErrorMgr::m_poCurErrorTex, CErrorMgr::m_poErrorTex[12]);
    EXPECT_TRUE(CGame::m_oVisualFB.bIsOn(NEGFB_BOTH_ARMS));
    EXPECT_EQ(CGVirtualScreen::m_iMsgState, 1);
    EXPECT_TRUE(CErrorMgr::m_bSplash);
    EXPECT_TRUE(CVirtualScreenFX::m_bError);
    EXPECT_TRUE(Said().empty());
}

TEST_F(Feedback, AFixIsAnsweredAndAFaultLeftUnfixedEndsAfterSixSeconds) {
    const struct {
        float fixAt;  // < 0: never
        std::vector<std::string> said;
        float endsAt;
    } cases[] = {
        {0.5f, {}, 0.5f},
        {1.5f, {"S_ConvErrorLegs", "S_ConvCorrectingError"}, 1.5f},
        {-1.0f, {"S_ConvErrorLegs"}, 6.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixAt);
        OnGameThread([] { CErrorMgr::ClearError(); });
        CTracker::m_bPlayerHasFixedError = false;
        Mark();
        Fault(4, 6);
        float t = 0.0f, endedAt = -1.0f;
        Step();
        while (t < 8.0f) {
            if (c.fixAt >= 0.0f && t >= c.fixAt - 1e-4f) Fix();
            Step();
            t += kFrame;
            if (!CErrorMgr::m_bInError && endedAt < 0.0f) endedAt = t;
            if (!CErrorMgr::m_bInError) break;
        }
        EXPECT_NEAR(endedAt, c.endsAt, 1.5f * kFrame);
        EXPECT_EQ(Said(), c.said);
        const bool fixed = c.fixAt >= 0.0f;
        EXPECT_EQ(LastCue(), fixed ? "FB_positive" : "FB_negative");
        EXPECT_EQ(CErrorMgr::m_eCorrectionMessageState,
                  fixed ? CErrorMgr::MSG_APPEARING : static_cast<int>(CErrorMgr::MSG_HIDDEN));
        if (fixed) {
            EXPECT_EQ(CErrorMgr::m_poCurCorrectTex, CErrorMgr::m_poErrorTex[5]);
        }
        EXPECT_EQ(CErrorMgr::m_eErrorMessageState, CErrorMgr::MSG_DISAPPEARING);
        EXPECT_FALSE(ArrowOn());
        EXPECT_EQ(CGVirtualScreen::m_iMsgState, fixed ? 2 : 0);
        EXPECT_EQ(CTracker::m_eError, 0);  // the tracker's fault is cleared
    }
}

TEST_F(Feedback, AFaultBegunInTheFirstSecondsWaitsForTheCoachsVoice) {
    CWorkoutMgr::m_fCurTime = 3.0f;
    CQVZSndMgr::PlayVoice(CSndSys::GetEventID("ConvMiscMotiv_01"));
    Fault(1);
    Run(8.0f);
    EXPECT_TRUE(CErrorMgr::m_bInError);
    EXPECT_TRUE(Said().empty());  // the spoken correction is skipped, not put off
    CQVZSndMgr::StopVoice();
    Step();
    EXPECT_FALSE(CErrorMgr::m_bInError);
    EXPECT_TRUE(Said().empty());

    // Begun later, the same fault speaks after 1 s and ends after 6 s while the coach talks.
    OnGameThread([] { CErrorMgr::ClearError(); });
    CWorkoutMgr::m_fCurTime = 4.5f;
    CQVZSndMgr::PlayVoice(CSndSys::GetEventID("ConvMiscMotiv_01"));
    Fault(1);
    Run(6.1f);
    EXPECT_FALSE(CErrorMgr::m_bInError);
    EXPECT_EQ(Said(), std::vector<std::string>{"S_ConvErrorNotMoving"});
    CQVZSndMgr::StopVoice();
}

TEST_F(Feedback, InTheCoolDownAFaultIsOnlySpokenAbout) {
    CErrorMgr::EnterCoolDown();
    Fault(4, 3);
    Step();
    EXPECT_TRUE(CErrorMgr::m_bInError);
    EXPECT_EQ(LastCue(), "");
    EXPECT_EQ(CErrorMgr::m_eErrorMessageState, CErrorMgr::MSG_HIDDEN);
    EXPECT_EQ(CErrorMgr::m_poCurErrorTex, nullptr);
    EXPECT_FALSE(ArrowOn());
    EXPECT_FALSE(CErrorMgr::m_bSplash);
    EXPECT_EQ(CGVirtualScreen::m_iMsgState, 0);
    Run(0.9f);
    EXPECT_TRUE(Said().empty());
    Run(0.2f);
    EXPECT_EQ(Said(), std::vector<std::string>{"S_ConvCoolDownBad"});
    // A late fix: the cool-down's answer, and no cue, message or glow.
    Fix();
    Step();
    EXPECT_FALSE(CErrorMgr::m_bInError);
    EXPECT_EQ(Said(), (std::vector<std::string>{"S_ConvCoolDownBad", "S_ConvCoolDownA"}));
    EXPECT_EQ(LastCue(), "");
    EXPECT_EQ(CErrorMgr::m_eCorrectionMessageState, CErrorMgr::MSG_HIDDEN);
    EXPECT_EQ(CGVirtualScreen::m_iMsgState, 0);
}

TEST_F(Feedback, BodyParts2And9ShowTheFollowMePictureAndTheWaistArrowSilently) {
    for (const int part : {2, 9}) {
        SCOPED_TRACE(part);
        OnGameThread([] { CErrorMgr::ClearError(); });
        Mark();
        Fault(4, part);
        Run(6.5f);
        EXPECT_EQ(CErrorMgr::m_poCurErrorTex, CErrorMgr::m_poErrorTex[16]);
        EXPECT_TRUE(Said().empty());
    }
    OnGameThread([] { CErrorMgr::ClearError(); });
    Fault(4, 9);
    Step();
    EXPECT_TRUE(CGame::m_oVisualFB.bIsOn(NEGFB_OTHER));
}

TEST_F(Feedback, MessagesFadeIn02sAndTheCorrectionStays05sAndPraise2s) {
    // The time from the start to each state change of the message.
    auto timeline = [](int& state, float limit) {
        std::vector<std::pair<int, float>> changes;
        int last = state;
        for (float t = kFrame; t < limit; t += kFrame) {
            Step();
            if (state != last) changes.push_back({state, t});
            last = state;
        }
        return changes;
    };
    // Each change at its interval after the one before (the first after the start), to within
    // a frame and a half: a message changes state at most once a frame.
    auto expectChanges = [](const std::vector<std::pair<int, float>>& got, const std::vector<std::pair<int, float>>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, want[i].first) << i;
            const float since = i ? got[i].second - got[i - 1].second : got[i].second;
            EXPECT_NEAR(since, want[i].second, 1.5f * kFrame) << i;
        }
    };
    using E = CErrorMgr;
    OnGameThread([] { E::ShowPositiveMessage(); });
    expectChanges(timeline(E::m_ePositiveMessageState, 3.0f),
                  {{E::MSG_SHOWN, 0.2f}, {E::MSG_DISAPPEARING, 2.0f}, {E::MSG_HIDDEN, 0.2f}});

    Fault(4, 6);
    Step();
    EXPECT_EQ(E::m_eErrorMessageState, E::MSG_APPEARING);
    Fix();
    Run(0.1f);
    expectChanges(timeline(E::m_eCorrectionMessageState, 2.0f),
                  {{E::MSG_SHOWN, 0.2f - 0.1f}, {E::MSG_DISAPPEARING, 0.5f}, {E::MSG_HIDDEN, 0.2f}});

    // The fault message stays until something ends it, rising to 6 units.
    OnGameThread([] { E::ClearError(); });
    CTracker::m_bPlayerHasFixedError = false;
    Fault(4, 6);
    Step();
    Run(5.0f);
    EXPECT_EQ(E::m_eErrorMessageState, E::MSG_SHOWN);
    EXPECT_NEAR(E::m_fErrorMessageOffsetY, 6.0f, 2.0f * kFrame + 1e-4f);
}

TEST_F(Feedback, TheSplashRingsFadeAndTheFullSplashFlaresForThreeEighthsOfASecond) {
    using E = CErrorMgr;
    Fault(4, 3);
    Step();
    ASSERT_NE(E::m_poCurErrorTex, nullptr);
    const float halfW = E::m_poCurErrorTex->usWidth() / 3.0f, halfH = E::m_poCurErrorTex->usHeight() / 3.0f;
    const struct {
        float step;  // seconds stepped before the look
        float f;     // splash time / 0.5
        float full;  // opacity of the full splash, < 0 for none
    } looks[] = {{0.0f, 1.0f, 0.5f}, {0.125f, 0.75f, 1.0f}, {0.25f, 0.25f, 0.0f}, {0.075f, 0.1f, -1.0f}};
    for (const auto& l : looks) {
        SCOPED_TRACE(l.f);
        if (l.step > 0.0f) Step(l.step);
        E::TQuad q[E::MAX_QUADS];
        const int n = E::iGetQuads(q);
        ASSERT_EQ(n, 1 + 3 + (l.full >= 0.0f ? 1 : 0));
        // The picture at the anchor, raised by its drift, a third of its size each way.
        EXPECT_EQ(q[0].poTex, E::m_poCurErrorTex);
        EXPECT_FLOAT_EQ(q[0].fLeft, E::ANCHOR_X - halfW);
        EXPECT_FLOAT_EQ(q[0].fRight, E::ANCHOR_X + halfW);
        EXPECT_FLOAT_EQ(q[0].fBottom - q[0].fTop, 2.0f * halfH);
        EXPECT_FLOAT_EQ(q[0].fTop, E::ANCHOR_Y - halfH - E::m_fErrorMessageOffsetY);
        // Three rings grown by 20 (1 - f s) with opacity f s, s = 1, 1/2, 1/4, around the anchor.
        const float shares[3] = {1.0f, 0.5f, 0.25f};
        for (int i = 0; i < 3; ++i) {
            const float g = 20.0f * (1.0f - l.f * shares[i]);
            EXPECT_EQ(q[1 + i].poTex, E::m_poMessageSplash);
            EXPECT_NEAR(q[1 + i].fAlpha, l.f * shares[i], 1e-5f);
            EXPECT_NEAR(q[1 + i].fLeft, E::ANCHOR_X - halfW - g, 1e-3f);
            EXPECT_NEAR(q[1 + i].fTop, E::ANCHOR_Y - halfH - g, 1e-3f);
            EXPECT_NEAR(q[1 + i].fBottom, E::ANCHOR_Y + halfH + g, 1e-3f);
        }
        if (l.full >= 0.0f) {
            EXPECT_EQ(q[4].poTex, E::m_poMessageFullSplash);
            EXPECT_NEAR(q[4].fAlpha, l.full, 1e-5f);
            EXPECT_NEAR(q[4].fRight, E::ANCHOR_X + halfW + 20.0f * (1.0f - l.f), 1e-3f);
        }
    }
    Step(0.1f);
    EXPECT_FALSE(E::m_bSplash);
    E::TQuad q[E::MAX_QUADS];
    EXPECT_EQ(E::iGetQuads(q), 1);
}

TEST_F(Feedback, AnEmptyPictureSlotIsNeverDrawnItsSplashSurroundsTheFollowMeRectangle) {
    using E = CErrorMgr;
    ASSERT_NE(E::m_poErrorTex[16], nullptr);
    const float halfW = E::m_poErrorTex[16]->usWidth() / 3.0f, halfH = E::m_poErrorTex[16]->usHeight() / 3.0f;
    for (const int part : {4, 5, 7, 8}) {  // pictures 0, 1, 4 and 3: empty
        SCOPED_TRACE(part);
        OnGameThread([] { E::ClearError(); });
        Fault(4, part);
        Step();
        EXPECT_EQ(E::m_poCurErrorTex, nullptr);
        E::TQuad q[E::MAX_QUADS];
        const int n = E::iGetQuads(q);
        ASSERT_EQ(n, 4);
        for (int i = 0; i < n; ++i) EXPECT_NE(q[i].poTex, nullptr) << i;
        EXPECT_NEAR(q[0].fLeft, E::ANCHOR_X - halfW, 1e-3f);  // f = 1: the first ring is not grown
        EXPECT_NEAR(q[0].fBottom, E::ANCHOR_Y + halfH, 1e-3f);
    }
    // Too fast (8) and out of the screen (9) likewise; fixed, their correction too.
    for (const int fault : {5, 6}) {
        OnGameThread([] { E::ClearError(); });
        Fault(fault);
        Step();
        Fix();
        Step();
        CTracker::m_bPlayerHasFixedError = false;
        EXPECT_EQ(E::m_poCurCorrectTex, nullptr);
        E::TQuad q[E::MAX_QUADS];
        const int n = E::iGetQuads(q);
        ASSERT_EQ(n, 4) << fault;  // the splash alone
        for (int i = 0; i < n; ++i) EXPECT_TRUE(q[i].poTex == E::m_poMessageSplash || q[i].poTex == E::m_poMessageFullSplash);
    }
    // With no follow-me picture either, nothing sizes the splash: nothing is drawn.
    E::m_poErrorTex[6] = E::m_poErrorTex[16] = nullptr;
    OnGameThread([] { E::ClearError(); });
    Fault(4, 4);
    Step();
    E::TQuad q[E::MAX_QUADS];
    EXPECT_EQ(E::iGetQuads(q), 0);
}

TEST_F(Feedback, PraiseTakesPictureFloorOf6uAndStartsTheParticleBurst) {
    using E = CErrorMgr;
    auto bursts = [] {
        int n = 0;
        for (const TPSysInstance& p : CPSysMgr::oPSInsts) n += p.iType == E::PRAISE_PARTICLES;
        return n;
    };
    const int burstsBefore = bursts();
    // The generator's next value x from the seed, worked out by hand: picture floor(6 x / 2^30).
    const struct {
        unsigned seed;
        int picture;
    } cases[] = {{1, 3},  {2, 4},  {3, 0},  {4, 1},  {5, 2},  {6, 3},  {7, 5},  {8, 0},
                 {11, 4}, {12, 5}, {17, 5}, {22, 5}, {23, 1}, {27, 0}, {36, 5}, {40, 4}};
    std::vector<int> seen(E::NUM_POSITIVE_TEX);
    for (const auto& c : cases) {
        FM_giXn_1 = c.seed;
        OnGameThread([] { E::ShowPositiveMessage(); });
        ASSERT_NE(E::m_poPositiveTex[c.picture], nullptr);
        EXPECT_EQ(E::m_poCurPositiveTex, E::m_poPositiveTex[c.picture]) << c.seed;
        ++seen[c.picture];
    }
    for (int i = 0; i < E::NUM_POSITIVE_TEX; ++i) EXPECT_GT(seen[i], 0) << i;

    EXPECT_EQ(bursts() - burstsBefore, static_cast<int>(sizeof cases / sizeof cases[0]));
    for (const TPSysInstance& p : CPSysMgr::oPSInsts) {
        if (p.iType != E::PRAISE_PARTICLES) continue;
        EXPECT_EQ(p.oPos.x, 320.0f);
        EXPECT_EQ(p.oPos.y, 0.0f);
        EXPECT_EQ(p.oPos.z, 200.0f);
        EXPECT_EQ(p.fLifeTimer, 0.5f);
        EXPECT_EQ(p.fDistance2, -1.0f);
        EXPECT_TRUE(p.bOneShot);
    }
}

TEST_F(Feedback, PraiseEndsTheFaultAndCorrectionMessagesAndTheArrow) {
    using E = CErrorMgr;
    Fault(4, 3);
    Run(0.3f);
    ASSERT_EQ(E::m_eErrorMessageState, E::MSG_SHOWN);
    OnGameThread([] { E::ShowPositiveMessage(); });
    EXPECT_EQ(E::m_eErrorMessageState, E::MSG_DISAPPEARING);
    EXPECT_EQ(E::m_poCurErrorTex, E::m_poErrorTex[12]);  // it fades out with its picture
    EXPECT_FALSE(ArrowOn());
    EXPECT_EQ(E::m_ePositiveMessageState, E::MSG_APPEARING);
    EXPECT_TRUE(E::m_bSplash);
    // A hidden message stays hidden.
    EXPECT_EQ(E::m_eCorrectionMessageState, E::MSG_HIDDEN);
}

TEST_F(Feedback, TheVirtualScreenGlowsForAFaultThenForACorrectionFor25Seconds) {
    Fault(4, 3);
    Step();
    EXPECT_EQ(CGVirtualScreen::m_iMsgState, 1);
    Run(0.5f);
    Fix();
    Step();
    EXPECT_EQ(CGVirtualScreen::m_iMsgState, 2);
    CTracker::m_bPlayerHasFixedError = false;
    float t = 0.0f;
    while (CGVirtualScreen::m_iMsgState == 2 && t < 5.0f) {
        Step();
        t += kFrame;
    }
    EXPECT_NEAR(t, 2.5f, 1.5f * kFrame);
    EXPECT_EQ(CGVirtualScreen::m_iMsgState, 0);
    // ClearError drops the glow and everything shown at once.
    Fault(4, 3);
    Step();
    OnGameThread([] { CErrorMgr::ClearError(); });
    EXPECT_EQ(CGVirtualScreen::m_iMsgState, 0);
    EXPECT_FALSE(CErrorMgr::m_bInError);
    EXPECT_FALSE(ArrowOn());
    EXPECT_FALSE(CErrorMgr::m_bSplash);
    EXPECT_EQ(CErrorMgr::m_eErrorMessageState, CErrorMgr::MSG_HIDDEN);
}

std::vector<std::string>* g_notices = nullptr;

// The player is told once which line the speech table lacks, however often the game asks for it.
TEST_F(Feedback, ASpeechGroupWithoutLinesIsLeftUnsaidAndReportedOnce) {
    // The speech table loses the correction's lines.
    std::vector<int> renamed;
    for (int i = 0; i < CQVZSoundData::m_iSoundsCount; ++i)
        if (std::strncmp(CQVZSoundData::m_aoSounds[i].m_szName, "S_ConvCorrectingError_", 22) == 0) {
            CQVZSoundData::m_aoSounds[i].m_szName[0] = 'X';
            renamed.push_back(i);
        }
    ASSERT_FALSE(renamed.empty());
    std::vector<std::string> notices;
    g_notices = &notices;
    ERR_SetNoticeSink([](const char* line) { g_notices->push_back(line); });
    Fault(4, 6);
    Step();
    Run(1.5f);
    Fix();
    Step();
    EXPECT_FALSE(CErrorMgr::m_bInError);
    EXPECT_EQ(Said(), std::vector<std::string>{"S_ConvErrorLegs"});
    EXPECT_EQ(LastCue(), "FB_positive");
    // A second fault fixed asks for the group again.
    Run(3.0f);
    Fault(4, 6);
    Step();
    Run(1.5f);
    Fix();
    Step();
    ERR_SetNoticeSink(nullptr);
    g_notices = nullptr;
    for (int i : renamed) CQVZSoundData::m_aoSounds[i].m_szName[0] = 'S';
    int asked = 0;
    for (size_t at = run.debug.find("No line of the speech group S_ConvCorrectingError"); at != std::string::npos;
         at = run.debug.find("No line of the speech group S_ConvCorrectingError", at + 1))
        ++asked;
    EXPECT_EQ(asked, 2);
    int told = 0;
    for (const std::string& n : notices) told += n.find("S_ConvCorrectingError") != std::string::npos;
    EXPECT_EQ(told, 1) << (notices.empty() ? "" : notices.front());
    ASSERT_FALSE(notices.empty());
    EXPECT_NE(notices.front().find("SpeechHeader.txt"), std::string::npos) << notices.front();
}

}  // namespace
