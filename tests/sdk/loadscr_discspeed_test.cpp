// Paced disc reads (--disc-speed), which let the loading screen run as it would on a real
// drive: a read is done once the drive would have read it, reads follow one another, they stay
// asynchronous, and a game polling in a loop waits for retraces meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"
#include "tests/support/test_support.h"

namespace {

int s_iWaits = 0;
void Wait() {
    ++s_iWaits;
    OSHostAdvanceTime(OSMillisecondsToTicks(OSTime{10}));
    DVDHostRetrace(0);
}

class DiscSpeed : public ::testing::Test {
protected:
    void SetUp() override {
        OSHostSetFixedStep(true);
        disc.Write("big.bin", std::string(1000000, 'x'));
        std::string error;
        ASSERT_TRUE(DVDHostSetRoot(disc.Path(), error)) << error;
        ASSERT_TRUE(DVDOpen("big.bin", &file));
        s_iWaits = 0;
        buffer.resize(1000000);
    }
    void TearDown() override {
        DVDClose(&file);
        DVDHostReset();
        OSHostSetFixedStep(false);
    }
    bool Read(s32 length, s32 offset = 0) {
        return DVDReadAsyncPrio(&file, buffer.data(), length, offset, nullptr, 2) == TRUE;
    }
    TempDir disc;
    DVDFileInfo file{};
    std::vector<uint8_t> buffer;
};

TEST_F(DiscSpeed, AReadIsDoneWhenTheDriveWouldHaveReadItAndReadsFollowOneAnother) {
    DVDHostSetReadSpeed(1.0e6, Wait);  // a megabyte a second
    ASSERT_TRUE(Read(500000));
    EXPECT_EQ(DVDGetCommandBlockStatus(&file.cb), DVD_STATE_BUSY);
    OSHostAdvanceTime(OSMillisecondsToTicks(OSTime{499}));
    DVDHostRetrace(0);
    EXPECT_EQ(DVDGetCommandBlockStatus(&file.cb), DVD_STATE_BUSY);
    OSHostAdvanceTime(OSMillisecondsToTicks(OSTime{1}));
    DVDHostRetrace(0);
    EXPECT_EQ(DVDGetCommandBlockStatus(&file.cb), DVD_STATE_END);
    EXPECT_EQ(file.cb.transferredSize, 500000);

    // A poll loop waits retraces until the drive is done: 0.25 s, 25 waits of 10 ms.
    ASSERT_TRUE(Read(250016, 500000));
    s_iWaits = 0;
    int polls = 0;
    while (DVDGetCommandBlockStatus(&file.cb) == DVD_STATE_BUSY) ASSERT_LT(++polls, 1000);
    EXPECT_GE(s_iWaits, 25);
    EXPECT_LE(s_iWaits, 26);
}

TEST_F(DiscSpeed, WithoutPacingAReadIsDoneAtTheFirstPoll) {
    ASSERT_TRUE(Read(1000000));
    EXPECT_EQ(DVDGetCommandBlockStatus(&file.cb), DVD_STATE_END);
    EXPECT_EQ(s_iWaits, 0);
}

}  // namespace
