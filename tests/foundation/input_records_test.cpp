// The input controller: remote states into input records, the pointer's smoothing and amounts,
// and the rumble effects.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/deltatime.h"
#include "foundation/peripheral.h"

namespace {

// A remote layer of the test's own: the kind and the current and previous status of each
// channel, and which channels' motors run.
struct FakeRemotes {
    long kind[4] = {WPAD_DEV_REMOTE, WPAD_DEV_NOT_FOUND, WPAD_DEV_NOT_FOUND, WPAD_DEV_NOT_FOUND};
    KPADStatus now[4] = {};
    KPADStatus before[4] = {};
    int steps = 0;
};
FakeRemotes s_remotes;

const IPT_RemoteSource kSource = {
    [](int) { ++s_remotes.steps; },
    [](int ch) { return s_remotes.kind[ch]; },
    [](int ch) { return static_cast<const KPADStatus*>(&s_remotes.now[ch]); },
    [](int ch) { return static_cast<const KPADStatus*>(&s_remotes.before[ch]); },
};

class InputRecords : public ::testing::Test {
protected:
    void SetUp() override {
        s_remotes = FakeRemotes{};
        IPT_SetRemoteSource(&kSource);
        controller.Initialize();
        for (int i = 0; i < 4; ++i) {
            std::memset(&records[i], 0xEE, sizeof records[i]);
            controller.SetInput(i, &records[i]);
            controller.poGetPeripheral(i)->SetVariable(&records[i]);
        }
        gfDeltaT = 1.0f / 60.0f;
    }
    void TearDown() override { IPT_SetRemoteSource(nullptr); }

    // One step with the remote's buttons held before and now.
    void Step(unsigned int uiBefore, unsigned int uiNow) {
        s_remotes.before[0].hold = uiBefore;
        s_remotes.now[0].hold = uiNow;
        controller.Step();
    }
    float Pointer(int iSection, int iWhich) const {
        const unsigned char* sections[] = {records[0].m_aucDown, records[0].m_aucPressed, records[0].m_aucReleased,
                                           records[0].m_aucUp};
        float f;
        std::memcpy(&f, sections[iSection] + IPT_INPUT_POINTER + 4 * iWhich, sizeof f);
        return f;
    }
    void Point(float x, float y) {
        s_remotes.now[0].pos = {x, y};
        controller.Step();
    }

    IPT_PeripheralControllerNGC controller;
    IPT_Inputs records[4];
};

// ---- Buttons -------------------------------------------------------------------------------------

TEST_F(InputRecords, EachButtonBitSetsItsByteInTheFourSections) {
    const struct {
        unsigned int uiBit;
        int iByte;
    } cases[] = {
        {0x0001, 1}, {0x0002, 2}, {0x0008, 3},  {0x0004, 4},  {0x0100, 5},  {0x0200, 6},
        {0x0800, 7}, {0x0400, 8}, {0x2000, 11}, {0x1000, 12}, {0x4000, 14}, {0x0010, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iByte);
        Step(0, c.uiBit);  // pressed
        EXPECT_EQ(records[0].m_aucDown[c.iByte], 1);
        EXPECT_EQ(records[0].m_aucPressed[c.iByte], 1);
        EXPECT_EQ(records[0].m_aucReleased[c.iByte], 0);
        EXPECT_EQ(records[0].m_aucUp[c.iByte], 0);
        Step(c.uiBit, c.uiBit);  // held
        EXPECT_EQ(records[0].m_aucDown[c.iByte], 1);
        EXPECT_EQ(records[0].m_aucPressed[c.iByte], 0);
        Step(c.uiBit, 0);  // let go
        EXPECT_EQ(records[0].m_aucDown[c.iByte], 0);
        EXPECT_EQ(records[0].m_aucReleased[c.iByte], 1);
        EXPECT_EQ(records[0].m_aucUp[c.iByte], 1);
        // No other button byte moves.
        Step(0, c.uiBit);
        for (int b = 1; b <= 16; ++b) {
            if (b != c.iByte) {
                EXPECT_EQ(records[0].m_aucDown[b], 0) << b;
            }
        }
    }
}

TEST_F(InputRecords, AnyButtonIsTheLowThirteenBitsAndHomeIsUnmapped) {
    const struct {
        unsigned int uiHold;
        int iAny;
    } cases[] = {{0x0001, 1}, {0x1000, 1}, {0x1FFF, 1}, {0x2000, 0}, {0x4000, 0}, {0x8000, 0}, {0, 0}};
    for (const auto& c : cases) {
        Step(0, c.uiHold);
        EXPECT_EQ(records[0].m_aucDown[IPT_INPUT_ANY], c.iAny) << std::hex << c.uiHold;
        EXPECT_EQ(records[0].m_aucPressed[IPT_INPUT_ANY], c.iAny) << std::hex << c.uiHold;
    }
    // HOME alone sets no byte at all in the down section.
    Step(0, 0x8000);
    for (int b = 0; b < 20; ++b) EXPECT_EQ(records[0].m_aucDown[b], 0) << b;
}

TEST_F(InputRecords, RecordsOneToThreeAreCopiesOfRecordZero) {
    Step(0, 0x0811);
    s_remotes.now[0].pos = {0.3f, -0.6f};
    Step(0x0811, 0x0010);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(std::memcmp(&records[i], &records[0], sizeof(IPT_Inputs)), 0) << i;
}

TEST_F(InputRecords, ANoGoodReadKeepsHeldButClearsPressedAndReleased) {
    Point(0.4f, 0.2f);
    Step(0, 0x0800);  // A pressed
    for (const auto& bad : {std::make_pair(long{WPAD_DEV_NOT_FOUND}, 0), std::make_pair(long{WPAD_DEV_UNSUPPORTED}, 0),
                            std::make_pair(long{WPAD_DEV_UNKNOWN}, 0), std::make_pair(long{WPAD_DEV_REMOTE}, -3)}) {
        Step(0, 0x0800);
        s_remotes.kind[0] = bad.first;
        s_remotes.now[0].wpad_err = static_cast<s8>(bad.second);
        const IPT_Inputs before = records[0];
        Step(0, 0x0400);  // whatever the remote says is not read
        EXPECT_EQ(std::memcmp(records[0].m_aucDown, before.m_aucDown, IPT_Inputs::SECTION_SIZE), 0);
        EXPECT_EQ(std::memcmp(records[0].m_aucUp, before.m_aucUp, IPT_Inputs::SECTION_SIZE), 0);
        EXPECT_EQ(records[0].m_aucDown[7], 1);
        EXPECT_EQ(records[0].m_aucPressed[7], 0) << "a pressed button would repeat every frame";
        EXPECT_EQ(Pointer(1, 0), Pointer(0, 0));
        s_remotes.kind[0] = WPAD_DEV_REMOTE;
        s_remotes.now[0].wpad_err = 0;
    }
    // A busy remote still reads.
    s_remotes.now[0].wpad_err = -2;
    Step(0, 0x0400);
    EXPECT_EQ(records[0].m_aucPressed[8], 1);
}

TEST_F(InputRecords, AStepWithoutRemoteLayerChangesNothing) {
    IPT_SetRemoteSource(nullptr);
    const IPT_Inputs before = records[0];
    controller.Step();
    EXPECT_EQ(std::memcmp(&records[0], &before, sizeof before), 0);
}

// ---- Pointer -----------------------------------------------------------------------------------

TEST_F(InputRecords, PointerIsSmoothedUnlessItJumpsAndYIsNegated) {
    Point(0.0f, 0.0f);
    Point(0.2f, 0.0f);  // smoothed: between 0 and 0.2
    EXPECT_GT(Pointer(0, 0), 0.0f);
    EXPECT_LT(Pointer(0, 0), 0.2f);
    Point(0.9f, -0.5f);  // more than 0.25 away: shown at once
    for (int s = 0; s < 4; ++s) {
        EXPECT_FLOAT_EQ(Pointer(s, 0), 0.9f) << s;
        EXPECT_FLOAT_EQ(Pointer(s, 1), 0.5f) << s;
    }
}

// A click right after a quick move (a mouse's) lands where the remote points; the release after
// it too, and the pointer is smoothed again from there.
TEST_F(InputRecords, APressTakesThePointerWhereTheRemotePoints) {
    Point(0.0f, 0.0f);
    s_remotes.now[0].pos = {0.2f, 0.1f};
    Step(0, WPAD_BUTTON_A);
    EXPECT_FLOAT_EQ(Pointer(0, 0), 0.2f);
    EXPECT_FLOAT_EQ(Pointer(0, 1), -0.1f);
    Step(WPAD_BUTTON_A, 0);
    EXPECT_FLOAT_EQ(Pointer(0, 0), 0.2f);
    Point(0.3f, 0.1f);
    EXPECT_GT(Pointer(0, 0), 0.2f);
    EXPECT_LT(Pointer(0, 0), 0.3f);
}

TEST_F(InputRecords, ALongFrameSmoothsWithATenthOfASecond) {
    Point(0.0f, 0.0f);
    // With dt = 0.1 and window 0.1 the average is (last + value) / 2: 0.1 from 0 to 0.2.
    gfDeltaT = 2.0f;
    Point(0.2f, 0.0f);
    EXPECT_FLOAT_EQ(Pointer(0, 0), 0.1f);
}

TEST_F(InputRecords, PointerAmountsAreClampedToAByte) {
    const struct {
        float x, y;
        int iByte;
        int iValue;
    } cases[] = {
        {0.5f, 0.0f, IPT_INPUT_RIGHT_AMOUNT, 127}, {-1.3f, 0.0f, IPT_INPUT_LEFT_AMOUNT, 255},
        {1.0f, 0.0f, IPT_INPUT_RIGHT_AMOUNT, 255}, {-0.2f, 0.0f, IPT_INPUT_LEFT_AMOUNT, 51},
        {0.0f, 0.4f, IPT_INPUT_UP_AMOUNT, 102},    {0.0f, -2.5f, IPT_INPUT_DOWN_AMOUNT, 255},
    };
    for (const auto& c : cases) {
        Point(c.x, c.y);
        EXPECT_EQ(records[0].m_aucDown[c.iByte], c.iValue) << c.x << " " << c.y;
        EXPECT_EQ(records[0].m_aucPressed[c.iByte], 0);  // amounts are in the down section only
    }
}

// ---- Rumble ------------------------------------------------------------------------------------

class InputRumble : public InputRecords {
protected:
    IPT_PeripheralNGC& Peripheral() { return controller.m_aoPeripherals[0]; }
    // The motor over n steps, one character a step.
    std::string Run(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            controller.Step();
            s += Peripheral().m_bMotor ? '#' : '.';
        }
        return s;
    }
};

TEST_F(InputRumble, StrengthGivesALevelAndTheMotorPattern) {
    const struct {
        float fStrength;
        int iLevel;
        const char* szPattern;
    } cases[] = {
        {1.0f, 3276, ".#.#.#.#"},     // every other frame
        {1.3f, 4000, "########"},     // continuous
        {0.30519f, 1000, "...#...#"}, // one frame in four
        {0.001f, 3, "........"},      // below 100: off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fStrength);
        Peripheral().StopEffect();
        Peripheral().m_iAccumulator = 0;
        Peripheral().PlayEffect(IPT_EFFECT_RUMBLE, c.fStrength, -1.0f);
        EXPECT_EQ(Peripheral().m_iIntensity, c.iLevel);
        EXPECT_EQ(Run(8), c.szPattern);
    }
}

TEST_F(InputRumble, EffectsRunOutStopAndAreSkippedWhileDisabled) {
    // An effect of 0.04 s at 60 frames a second runs two frames.
    Peripheral().PlayEffect(IPT_EFFECT_RUMBLE, 1.3f, 0.04f);
    EXPECT_EQ(Run(5), "##...");
    // Effect 15 stops at once.
    Peripheral().PlayEffect(IPT_EFFECT_RUMBLE, 1.3f, -1.0f);
    EXPECT_EQ(Run(2), "##");
    Peripheral().PlayEffect(IPT_EFFECT_STOP, 0.0f, 0.0f);
    EXPECT_EQ(Peripheral().m_bMotor, 0);
    EXPECT_EQ(Run(2), "..");
    // Disabled effects leave the motor as it is.
    Peripheral().PlayEffect(IPT_EFFECT_RUMBLE, 1.3f, -1.0f);
    EXPECT_EQ(Run(1), "#");
    Peripheral().DisableEffects();
    EXPECT_FALSE(Peripheral().bAreEffectsEnabled());
    EXPECT_EQ(Run(3), "###");
    Peripheral().EnableEffects();
    Peripheral().StopEffect();
    // A request while the motor runs is ignored; no request on a remote that is not there.
    s_remotes.kind[0] = WPAD_DEV_CLASSIC;
    Peripheral().PlayEffect(IPT_EFFECT_RUMBLE, 1.3f, -1.0f);
    EXPECT_EQ(Peripheral().m_iIntensity, 0);
    EXPECT_FALSE(Peripheral().bIsActive());
}

}  // namespace
