#include <gtest/gtest.h>

#include <vector>

#include "foundation/random.h"
#include "sdk/os/os.h"

namespace {

// The state as the program finds it, before any test draws.
const unsigned int kStateAtStart = FM_giXn_1;

// Each test starts from the state it sets and leaves the shared state as it found it.
class SharedRandom : public ::testing::Test {
protected:
    void SetUp() override { m_saved = FM_giXn_1; }
    void TearDown() override {
        FM_giXn_1 = m_saved;
        OSHostSetFixedStep(false);
    }
    unsigned int m_saved = 0;
};

TEST_F(SharedRandom, ConstantsAndUnseededState) {
    EXPECT_EQ(kStateAtStart, 510511u);
    EXPECT_EQ(FM_giMult, 223092871u);
    EXPECT_EQ(FM_giAdd, 446185742u);
}

// One step: 32-bit wrap-around, then the low 30 bits.
TEST_F(SharedRandom, Step) {
    struct Case {
        unsigned int state;
        unsigned int next;
    };
    const Case cases[] = {
        {510511u, 15581143u},  // the first draw of an unseeded program
        {15581143u, 784812911u},
        {0u, 446185742u},
        {0x3FFFFFFFu, 223092871u},
        {0xFFFFFFFFu, 223092871u},  // a 32-bit seed from the time base
    };
    for (const Case& c : cases) {
        FM_giXn_1 = c.state;
        EXPECT_EQ(FM_uiRandomStep(), c.next) << c.state;
        EXPECT_EQ(FM_giXn_1, c.next);
    }
}

TEST_F(SharedRandom, UnitValueAndIntegerBelow) {
    FM_giXn_1 = 536870910u;  // steps to 2^29
    EXPECT_EQ(FM_fRandomUnit(), 0.5f);
    FM_giXn_1 = 536870910u;
    EXPECT_EQ(FM_iRandomBelow(10), 5);
    // The largest state, 2^30 - 1, rounds to a unit value of 1.0 in single precision; the
    // integer still stays below n.
    FM_giXn_1 = 530406087u;
    EXPECT_EQ(FM_fRandomUnit(), 1.0f);
    FM_giXn_1 = 530406087u;
    EXPECT_EQ(FM_iRandomBelow(10), 9);
    EXPECT_EQ(FM_iRandomBelow(1), 0);
    EXPECT_EQ(FM_iRandomBelow(0), 0);
}

// Start-up seeds the generator from the time base; the host's --seed fixes the time base's
// start and --fixed-step its pace, so a run's draws repeat for a seed.
std::vector<unsigned int> RunDraws(OSTime seed) {
    OSHostSetFixedStep(true);
    OSHostSetTime(seed);
    OSHostAdvanceTime(12345);  // start-up work before the seeding
    FM_giXn_1 = OSGetTick();
    std::vector<unsigned int> draws;
    for (int i = 0; i < 1000; ++i) draws.push_back(FM_uiRandomStep());
    return draws;
}

TEST_F(SharedRandom, ARunRepeatsForASeed) {
    const std::vector<unsigned int> a = RunDraws(5), b = RunDraws(5), c = RunDraws(6);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (unsigned int x : a) ASSERT_LT(x, 1u << 30);
}

}  // namespace
