// The console's audio start-up, and the audio clock that runs on with the retraces inside the
// console's own modal loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/rvl_system.h"
#include "sdk/ai/ai.h"
#include "sdk/ax/ax.h"
#include "sdk/hbm/hbm.h"
#include "sdk/mix/mix.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "tests/support/console_fixture.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/home_files.h"

namespace {

// The log is copied into strings, so a test can compare names and order in one go; n is filled by
// the call itself.
std::vector<std::string> CallLog() {
    u32 n = 0;
    const char* const* log = AXHostCallLog(&n);
    return std::vector<std::string>(log, log + n);
}

// A looping 16-bit voice of a constant level on the left, its samples in the game's memory.
AXVPB* ConstantVoice(s16 level) {
    // 64 samples of 2 bytes take 128 bytes; since the voice loops over them, the level lasts as
    // long as the voice runs.
    constexpr u32 kSamples = 64;
    s16* data = static_cast<s16*>(OSAllocFromHeap(__OSCurrHeap, kSamples * sizeof(s16)));
    for (u32 i = 0; i < kSamples; ++i) data[i] = level;
    AXVPB* v = AXAcquireVoice(15, nullptr, 0);
    if (!v) return nullptr;
    // The voice addresses count 16-bit samples, not bytes, hence the division by 2. The end
    // address is the last sample itself, start + 63, not one past it.
    const u32 start = OSCachedToPhysical(data) / 2, end = start + kSamples - 1;
    AXPBADDR a{};
    a.format = AX_PB_FORMAT_PCM16;
    a.loopFlag = 1;
    a.currentAddressHi = static_cast<u16>(start >> 16), a.currentAddressLo = static_cast<u16>(start);
    a.loopAddressHi = a.currentAddressHi, a.loopAddressLo = a.currentAddressLo;
    a.endAddressHi = static_cast<u16>(end >> 16), a.endAddressLo = static_cast<u16>(end);
    AXSetVoiceAddr(v, &a);
    // 0x8000 is full volume and the 0 is its change per sample, so the level passes through
    // unscaled.
    const AXPBVE ve{0x8000, 0};
    AXSetVoiceVe(v, &ve);
    AXPBMIX mix{};
    // Only the left main gain is set; the zeroed rest of the mix keeps the right side silent,
    // which the start-up test checks.
    mix.vL = 0x8000;
    AXSetVoiceMix(v, &mix);
    // The voice is set running last, once its address, volume and mix are in place.
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    return v;
}

TEST(ConsoleSoundStartUp, TheSetUpStartsTheAudioInOrderOnceAndTheEnginesStartRestartsNothing) {
    ToolInitGameMemory();
    OSHostSetGameThread(false);
    OSHostSetFixedStep(true);
    // Audio may still be up from an earlier test in the same process. It is shut down first and
    // the log cleared last, so the log holds only what the set-up calls.
    AIHostShutdown();
    AXQuit();
    AXHostClearCallLog();
    void* const pvFifo = RVL_Fifo::s_vFifo;
    RVL_Fifo::s_vFifo = nullptr;  // the set-up runs again
    RVL_System::InitConsole();
    // The second set-up left its own FIFO in s_vFifo. That one goes back to the heap and the
    // earlier pointer is restored.
    OSFreeToHeap(__OSCurrHeap, RVL_Fifo::s_vFifo);
    RVL_Fifo::s_vFifo = pvFifo;

    // Comparing the whole list checks order and number together: a repeated or extra call would
    // fail it too.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"AIInit", "AXInitEx", "AXSetCompressor", "MIXInit", "AXSetStepMode"}));
    EXPECT_TRUE(AICheckInit());
    EXPECT_TRUE(AXIsInit());
    EXPECT_TRUE(MIXIsInit());
    EXPECT_EQ(AXHostInitMode(), 0);
    EXPECT_EQ(AXHostCompressor(), 0);
    EXPECT_EQ(AXHostStepMode(), 1);

    // Sound made before the engine starts goes on through the engine's own start.
    std::vector<s16> tv;
    AIHostCapture(&tv, nullptr);
    AXVPB* v = ConstantVoice(1000);
    ASSERT_NE(v, nullptr);
    VIWaitForRetrace();
    const u64 mixed = AXHostFrameCount();
    ASSERT_GT(mixed, 0u);
    AIInit(nullptr);
    AXInit();
    // Had the second start set the voices up afresh, this one would be free again.
    EXPECT_NE(v->priority, static_cast<u32>(AX_PRIORITY_FREE));
    const size_t before = tv.size();
    VIWaitForRetrace();
    EXPECT_GT(AXHostFrameCount(), mixed);
    ASSERT_GT(tv.size(), before);
    // Samples alternate left and right, so the first new one is a left one: 1000 at full volume
    // and full gain is still 1000.
    EXPECT_EQ(tv[before], 1000);
    EXPECT_EQ(tv.back(), 0);  // the right side
    AXFreeVoice(v);
    AIHostShutdown();
    OSHostSetFixedStep(false);
}

class ConsoleSoundClock : public ConsoleFixture {};

// Headless, the mix follows the retraces also while the home menu holds the game in its loop.
TEST_F(ConsoleSoundClock, TheHomeMenusLoopAdvancesTheAudioClockWithItsRetraces) {
    OSHostSetFixedStep(true);
    Start("at 10 remote 0 press home\nat 40 remote 0 press b\n");
    AIHostShutdown();
    std::vector<s16> tv;
    AIHostCapture(&tv, nullptr);
    EXPECT_EQ(RunTo(60), -1);
    // Each stereo frame is two entries: 60 retraces give 32000 frames, so 64000 entries. A clock
    // that stood still in the menu would give about half.
    EXPECT_EQ(tv.size() / 2, 60u * 32000 / 60);  // 30 of the retraces were the menu's
    AIHostShutdown();
    OSHostSetFixedStep(false);
}

// The home menu's effects, as its events call for them, heard in the output.
class ConsoleSoundHome : public ConsoleFixture {
protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        OSHostSetFixedStep(true);
    }
    void TearDown() override {
        AIHostShutdown();
        OSHostSetFixedStep(false);
        ConsoleFixture::TearDown();
    }
    static std::vector<s32> Started() {
        s32 ids[64];
        const u32 n = HBMHostSoundsStarted(ids, 64);
        // The cap keeps the copy inside ids even if the returned count exceeds 64.
        return std::vector<s32>(ids, ids + std::min<u32>(n, 64));
    }
    // The range counts stereo frames and both sides enter the mean: 1000 on the left with a silent
    // right gives about 707. Samples missing past the end of tv count as silence, and an empty
    // range gives 0.
    static double Rms(const std::vector<s16>& tv, size_t from, size_t to) {
        double sum = 0;
        for (size_t i = 2 * from; i < 2 * to && i < tv.size(); ++i) sum += double(tv[i]) * tv[i];
        return to > from ? std::sqrt(sum / (2.0 * (to - from))) : 0.0;
    }
};

TEST_F(ConsoleSoundHome, OpenFocusSelectAndCloseAreHeardFromTheMenusOwnVoices) {
    const struct {
        const char* script;
        std::vector<s32> sounds;
    } cases[] = {
        {"at 4 remote 0 pointer off\nat 10 remote 0 press home\nat 20 remote 0 press down\nat 30 remote 0 press right\n"
         "at 40 remote 0 press up\nat 50 remote 0 press a\n",
         {HBM_SOUND_OPEN, HBM_SOUND_FOCUS, HBM_SOUND_FOCUS, HBM_SOUND_FOCUS, HBM_SOUND_SELECT}},
        {"at 10 remote 0 press home\nat 12 remote 0 release home\nat 30 remote 0 press home\n",
         {HBM_SOUND_OPEN, HBM_SOUND_CLOSE}},
        {"at 10 remote 0 press home\nat 30 remote 0 press b\n", {HBM_SOUND_OPEN, HBM_SOUND_CANCEL}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Start(c.script);
        AIHostShutdown();
        std::vector<s16> tv;
        AIHostCapture(&tv, nullptr);
        EXPECT_EQ(RunTo(70), -1);
        EXPECT_EQ(Started(), c.sounds);
        EXPECT_FALSE(RVL_Home::bIsInHome());
        // Silence before the press; the open effect right after it.
        const size_t perRetrace = 32000 / 60;
        EXPECT_EQ(Rms(tv, 0, 9 * perRetrace), 0.0);
        EXPECT_GT(Rms(tv, 11 * perRetrace, 14 * perRetrace), 1000.0);
        AIHostShutdown();
    }
}

TEST_F(ConsoleSoundHome, AnOversizedOrDamagedArchiveLeavesTheMenuSilentWithOneMessage) {
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(HomeSoundArchive(good, error)) << error;
    std::vector<uint8_t> damaged = good;
    damaged[8 + 32 + 64 + 3] = 0x7F;  // the first entry's offset, far past the end
    std::vector<uint8_t> oversized = good;
    // 100128 bytes, 32 more than the sound memory holds.
    oversized.resize(100096 + 32, 0);
    // The length field, low byte first, excludes the 8 bytes before the data: 100120 is stored as
    // 0x18, 0x87, 0x01. It matches the padded size, so the archive is too big but not
    // inconsistent.
    oversized[4] = static_cast<uint8_t>((oversized.size() - 8) & 0xFF);
    oversized[5] = static_cast<uint8_t>(((oversized.size() - 8) >> 8) & 0xFF);
    oversized[6] = static_cast<uint8_t>(((oversized.size() - 8) >> 16) & 0xFF);
    const struct {
        const std::vector<uint8_t>* bytes;
        const char* says;
    } cases[] = {{&damaged, "lies outside"}, {&oversized, "do not fit the sound memory of 100096 bytes"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        Start("at 10 remote 0 press home\nat 30 remote 0 press b\nat 40 remote 0 press home\nat 60 remote 0 press b\n");
        m_disc->Write(std::string(HOME_FOLDER) + "/HomeButtonSe.arc", std::string(c.bytes->begin(), c.bytes->end()));
        // Being static, the block is allocated in the first case only and serves both.
        static void* s_pvSoundMem = OSAllocFromHeap(__OSCurrHeap, 100096);
        // The home menu is initialised again after the archive on the disc has been replaced.
        RVL_Home::InitHomeMenu(nullptr, s_pvSoundMem, nullptr);
        AIHostShutdown();
        std::vector<s16> tv;
        AIHostCapture(&tv, nullptr);
        // Only the run is captured, so the message counted below must come from the run itself.
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunTo(80), -1);  // the menu opens twice
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Rms(tv, 0, tv.size() / 2), 0.0);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        // One line end for two openings: the failure is reported once, not at each opening.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        AIHostShutdown();
    }
}

}  // namespace
