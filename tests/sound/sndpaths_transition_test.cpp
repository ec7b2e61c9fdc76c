#include <gtest/gtest.h>

#include <string>

#include "sound/engine/mixing/sndtransition.h"
#include "tests/sound/sndpaths_support.h"

namespace {

constexpr uint32_t kPull = 512;
constexpr uint32_t kLatency = 8000;  // 0.25 s at 32000 Hz

// A transition tool whose callbacks log their names and, on the effective transition, attach the
// next child (or only drop the old one).
class Owner {
public:
    explicit Owner(bool loop = false) {
        EXPECT_EQ(Create_TTransition(&tool, {SND_C_TOOL_DATA_S16, 2, 32000}), 0);
        tool->SetLoopMode(loop);
        tool->SetImminentEndOfStreamingCallback(Log, &imminent);
        tool->SetEffectiveTransitionCallback(Effective, this);
        tool->SetAudibleTransitionCallback(Log, &audible);
        tool->SetEndOfFadeCallback(Log, &fadeEnd);
    }
    ~Owner() { Destroy_TTransition(&tool); }
    static void Log(void* pv) { static_cast<Mark*>(pv)->Hit(); }
    static void Effective(void* pv) {
        Owner* owner = static_cast<Owner*>(pv);
        owner->effective.Hit();
        owner->tool->RemoveChild(0);
        if (owner->next) owner->tool->AddChild(owner->next);
        owner->next = nullptr;
    }
    struct Mark {
        std::string* log;
        const char* name;
        int count = 0;
        void Hit() {
            ++count;
            *log += name;
            *log += ' ';
        }
    };
    std::string log;
    Mark imminent{&log, "imminent"}, effective{&log, "effective"}, audible{&log, "audible"}, fadeEnd{&log, "fade"};
    TTransition* tool = nullptr;
    CTool* next = nullptr;
};

// Pulls until the start countdown is over (one latency delivered).
void PassStart(Owner& o) {
    for (uint32_t got = 0; got < kLatency; got += kPull) PullFrames(*o.tool, kPull);
}

TEST(SndPathsTransition, AChildEndingMidPullIsFollowedByTheNextInTheSamePull) {
    Owner o;
    ScriptedChild a(111, 100), b(222, 100000);
    ASSERT_EQ(o.tool->AddChild(&a), 0);
    o.next = &b;
    std::vector<int16_t> out;
    const Pulled p = PullFrames(*o.tool, kPull, &out);
    EXPECT_EQ(p.status, SND_C_TOOL_DATA);
    EXPECT_EQ(p.count, kPull);
    EXPECT_EQ(o.log, "imminent effective ");
    ASSERT_EQ(out.size(), 2 * kPull);
    EXPECT_EQ(out[2 * 99], 111);
    EXPECT_EQ(out[2 * 100], 222);
    EXPECT_EQ(out.back(), 222);
    EXPECT_EQ(o.tool->GetChild(), &b);
}

TEST(SndPathsTransition, AChildOnlyDroppedEndsTheToolOneLatencyLater) {
    Owner o;
    ScriptedChild a(111, 16 * kPull + 100);
    ASSERT_EQ(o.tool->AddChild(&a), 0);
    PassStart(o);
    const Pulled end = PullFrames(*o.tool, kPull);
    EXPECT_EQ(end.status, SND_C_TOOL_END_OF_DATA);
    EXPECT_EQ(end.count, 100u);
    // The change is heard once a latency has been asked for since it: 15 more pulls.
    std::vector<int32_t> statuses;
    for (int i = 0; i < 16; ++i) statuses.push_back(PullFrames(*o.tool, kPull).status);
    EXPECT_EQ(std::vector<int32_t>(statuses.begin(), statuses.begin() + 14), std::vector<int32_t>(14, SND_C_TOOL_NOT_READY));
    EXPECT_EQ(statuses[14], SND_C_TOOL_FINISHED);
    EXPECT_EQ(statuses[15], SND_C_TOOL_FINISHED);
    EXPECT_EQ(o.audible.count, 1);
    EXPECT_TRUE(o.tool->IsDone());
    EXPECT_EQ(o.tool->GetPos(), -2.0f);
}

TEST(SndPathsTransition, AChildEndingBeforeOneLatencyStillEndsTheTool) {
    // Nothing is delivered after the child: the start countdown runs on what is pulled, so a
    // short sound never leaves the tool waiting for ever.
    Owner o;
    ScriptedChild a(111, 100);
    ASSERT_EQ(o.tool->AddChild(&a), 0);
    int pulls = 0;
    while (!o.tool->IsDone() && pulls < 100) PullFrames(*o.tool, kPull), ++pulls;
    EXPECT_TRUE(o.tool->IsDone());
    EXPECT_LE(pulls, 2 * 16 + 1);
}

TEST(SndPathsTransition, TheChangeIsHeardOneLatencyLaterOrAtOnceInLoopMode) {
    struct Case {
        bool loop;
        int heardAfter;  // pulls after the one with the change
    } cases[] = {{false, 15}, {true, 0}};
    for (const Case& c : cases) {
        Owner o(c.loop);
        ScriptedChild a(111, 16 * kPull + 100), b(222, 1000000);
        ASSERT_EQ(o.tool->AddChild(&a), 0);
        o.next = &b;
        PassStart(o);
        int pull = 0;
        for (; pull < 40 && o.audible.count == 0; ++pull) PullFrames(*o.tool, kPull);
        EXPECT_EQ(pull - 1, c.heardAfter) << c.loop;
        EXPECT_EQ(o.effective.count, 1) << c.loop;
    }
}

TEST(SndPathsTransition, AnEndApproachingWhileAChangeIsPendingIsToldWhenTheChangeIsHeard) {
    Owner o;
    ScriptedChild a(111, 16 * kPull + 100), b(222, 20000, 2, 19000);
    ASSERT_EQ(o.tool->AddChild(&a), 0);
    o.next = &b;
    PassStart(o);
    EXPECT_EQ(PullFrames(*o.tool, kPull).status, SND_C_TOOL_DATA);  // a ends, b starts
    o.log.clear();
    // b's end approaches two pulls later; it is told only with the change heard.
    for (int i = 0; i < 20 && o.audible.count == 0; ++i) EXPECT_EQ(PullFrames(*o.tool, kPull).status, SND_C_TOOL_DATA);
    EXPECT_EQ(o.log, "audible imminent ");
}

TEST(SndPathsTransition, AFadeEndsInThePullThatReachesItsLengthAndRestartsThePosition) {
    Owner o;
    ScriptedChild a(111, 10000000);
    ASSERT_EQ(o.tool->AddChild(&a), 0);
    PassStart(o);
    EXPECT_GT(o.tool->GetPos(), 0.0f);
    o.tool->StartFade(SND_C_REAL_ONE, SND_E_FADE_LINEAR, 0);
    int pull = 1;
    for (; pull <= 100 && o.fadeEnd.count == 0; ++pull) PullFrames(*o.tool, kPull);
    EXPECT_EQ(pull - 1, 63);  // 63 x 512 = 32256, the first total from 32000 on
    EXPECT_EQ(o.tool->GetPos(), 0.0f);
    PassStart(o);
    PullFrames(*o.tool, kPull);
    EXPECT_GT(o.tool->GetPos(), 0.0f);
}

TEST(SndPathsTransition, PositionsChildrenAndFormats) {
    Owner loop(true);
    ScriptedChild a(1, 100000), mono(1, 100, 1);
    EXPECT_EQ(loop.tool->AddChild(&mono), -1);
    ASSERT_EQ(loop.tool->AddChild(&a), 0);
    PullFrames(*loop.tool, kPull);
    EXPECT_EQ(loop.tool->GetPos(), -1.0f);
    EXPECT_EQ(loop.tool->RemoveChild(0), 1);
    EXPECT_EQ(loop.tool->RemoveChild(0), 0);
    EXPECT_EQ(loop.tool->ChangeChild(&a, 0), 0);
    // Without a child: 2 and nothing.
    EXPECT_EQ(PullFrames(*loop.tool, kPull).status, SND_C_TOOL_FINISHED);
}

}  // namespace
