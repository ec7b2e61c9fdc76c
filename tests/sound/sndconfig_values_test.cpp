// The engine configuration's values: the platform, the guarded settings and the default fades.
#include <gtest/gtest.h>

#include <cstdint>

#include "sound/engine/data/sndconf.h"
#include "tests/sound/sndfoundation_support.h"

namespace {

// Checks the configuration's single values, which fall into two groups with different lifetimes.
// The guarded ones answer 0 until the store is started and again after its shutdown, and a fresh
// start clears them. The default fades and the binary mode flag lie outside that guard and keep
// their values throughout. The fixture does not start the store, so each test chooses when to;
// TearDown shuts it down and removes the allocator hook.
class SndConfigTest : public SndFoundationTest {
protected:
    void TearDown() override {
        SND_fn_vDesInitEngineConf();
        SND_fn_vSetSoundMemoryAllocatorHook(nullptr);
        SndFoundationTest::TearDown();
    }
};

TEST_F(SndConfigTest, ThisConsoleIsPlatformSevenAndAlignsSoundDataTo32Bytes) {
    EXPECT_EQ(SND_fn_eGetCurrentPlatform(), 7);
    // Indexed by platform number: entry 7, this console, is 32 and entry 1 is 64. Numbers outside
    // the table, tried below with -1 and 0x7FFFFFFF, also give 0, so a caller cannot take the
    // result for a usable alignment unchecked.
    const uint32_t expected[] = {0, 64, 0, 32, 0, 0, 0, 32, 0, 0};
    for (int32_t platform = 0; platform < 10; ++platform)
        EXPECT_EQ(SND_fn_ulGetPlatformMemoryAlignment(platform), expected[platform]) << platform;
    EXPECT_EQ(SND_fn_ulGetPlatformMemoryAlignment(-1), 0u);
    EXPECT_EQ(SND_fn_ulGetPlatformMemoryAlignment(0x7FFFFFFF), 0u);
}

// Sets every guarded value to v.
void SetAll(uint32_t v) {
    // The length is set before the number of streams although its getter waits for that number, so
    // the setter has to store it regardless.
    SND_fn_vSetStreamingPrefetchBufferLength(static_cast<SndReal>(v));
    SND_fn_vSetNumberOfStreams(v);
    SND_fn_vEnableReverb(static_cast<int32_t>(v));
    SND_fn_vSetMaxNbHWStreams(v);
    SND_fn_vSetProjectLocalised(static_cast<int32_t>(v));
    // The ratio takes a fixed fraction instead of v. Neither it nor the settings after it are read
    // back through kGuarded.
    SND_fn_vSetObstructionLFRatio(0.5f);
    SND_fn_vSetNumberOfIOPVoices(v);
    SND_fn_vSetMaxIOPMemory(v);
    SND_fn_vSetNbPacketsHWStreamsXB(v);
    SND_fn_vSetStereoFrontVolume(static_cast<int32_t>(v));
    SND_fn_vSetStereoRearVolume(static_cast<int32_t>(v));
    SND_fn_vSetPSPMaxNbAtrac3Voices(v);
    SND_fn_vSetPSPMaxNbAtrac3PlusVoices(v);
}

// The guarded getters, each as an unsigned word.
struct Guarded {
    const char* name;
    // Lambdas without captures convert to this plain pointer, and their casts let one loop compare
    // getters of different types.
    uint32_t (*get)();
};
const Guarded kGuarded[] = {
    {"number of streams", [] { return SND_fn_ulGetNumberOfStreams(); }},
    {"prefetch length", [] { return static_cast<uint32_t>(SND_fn_rGetStreamingPrefetchBufferLength()); }},
    {"reverb", [] { return static_cast<uint32_t>(SND_fn_bIsReverbEnabled()); }},
    {"hardware streams", [] { return SND_fn_ulGetMaxNbHWStreams(); }},
    {"localised", [] { return static_cast<uint32_t>(SND_fn_bIsProjectLocalised()); }},
};

TEST_F(SndConfigTest, GuardedValuesAreZeroUntilTheStoreIsSetUpAndSet) {
    ASSERT_FALSE(SND_fn_bIsEngineConfInitialised());
    SetAll(7);
    for (const Guarded& g : kGuarded) EXPECT_EQ(g.get(), 0u) << g.name << " before the store is set up";
    EXPECT_EQ(SND_fn_eInitEngineConf(), 1);
    for (const Guarded& g : kGuarded) EXPECT_EQ(g.get(), 0u) << g.name << ": the setter was ignored before";
    // Uses 9 where the ignored call used 7, so a value left from that call would be noticed.
    SetAll(9);
    for (const Guarded& g : kGuarded) EXPECT_EQ(g.get(), 9u) << g.name;
    // A repeated start reports success like the first but must keep the values; only a start after
    // a shutdown clears them.
    EXPECT_EQ(SND_fn_eInitEngineConf(), 1);
    for (const Guarded& g : kGuarded) EXPECT_EQ(g.get(), 9u) << g.name << ": a second start clears nothing";
    SND_fn_vDesInitEngineConf();
    for (const Guarded& g : kGuarded) EXPECT_EQ(g.get(), 0u) << g.name << " after shutdown";
    // While the store is down the getters answer 0 whatever is stored, so it takes another start
    // to show that the 9s are really gone.
    SND_fn_eInitEngineConf();
    for (const Guarded& g : kGuarded) EXPECT_EQ(g.get(), 0u) << g.name << ": a new start clears the values";
}

TEST_F(SndConfigTest, ThePrefetchLengthAnswersOnlyOnceTheNumberOfStreamsIsSet) {
    SND_fn_eInitEngineConf();
    SND_fn_vSetStreamingPrefetchBufferLength(2 * SND_C_REAL_ONE);
    EXPECT_EQ(SND_fn_rGetStreamingPrefetchBufferLength(), 0) << "a project that never sets the number of streams";
    // The length is not set again: the value stored above was kept, and only its getter held it
    // back. What opens the getter is the call itself, even with 0.
    SND_fn_vSetNumberOfStreams(0);
    EXPECT_EQ(SND_fn_ulGetNumberOfStreams(), 0u);
    EXPECT_EQ(SND_fn_rGetStreamingPrefetchBufferLength(), 2 * SND_C_REAL_ONE) << "0 streams, but set";
    EXPECT_EQ(SND_PrivateIsZorvRemoteEnabled(), 0);
}

TEST_F(SndConfigTest, DefaultFadesAndTheBinaryModeFlagAreAlwaysStoredAndSurviveShutdown) {
    const struct {
        void (*setDuration)(SndReal);
        SndReal (*getDuration)();
        void (*setCurve)(_SND_tdeFadeType);
        _SND_tdeFadeType (*getCurve)();
    } fades[] = {
        {SND_fn_vSetDefaultIndexedFadeInDur, SND_fn_rGetDefaultIndexedFadeInDur, SND_fn_vSetDefaultTypeOfIndFadeIn,
         SND_fn_eGetDefaultIndexedFadeInType},
        {SND_fn_vSetDefaultIndexedFadeOutDur, SND_fn_rGetDefaultIndexedFadeOutDur, SND_fn_vSetDefaultTypeOfIndFadeOut,
         SND_fn_eGetDefaultIndexedFadeOutType},
        {SND_fn_vSetDefaultEventFadeInDur, SND_fn_rGetDefaultEventFadeInDur, SND_fn_vSetDefaultTypeOfEvtFadeIn,
         SND_fn_eGetDefaultEventFadeInType},
        {SND_fn_vSetDefaultEventFadeOutDur, SND_fn_rGetDefaultEventFadeOutDur, SND_fn_vSetDefaultTypeOfEvtFadeOut,
         SND_fn_eGetDefaultEventFadeOutType},
        {SND_fn_vSetDefaultEventFadeChangeVolumeDur, SND_fn_rGetDefaultEventFadeChangeVolumeDur,
         SND_fn_vSetDefaultTypeOfEvtFadeChangeVolume, SND_fn_eGetDefaultEventFadeChangeVolumeType},
    };
    // The store has to be down at this point, or the calls below would not show that these setters
    // work without it.
    ASSERT_FALSE(SND_fn_bIsEngineConfInitialised());
    int32_t i = 1;
    for (const auto& f : fades) {
        // Fade i gets i units of duration and curve i, for example 3 and 3 in the third row. As
        // the rows all differ, a setter that wrote another fade's value would be caught when they
        // are read back.
        f.setDuration(i * SND_C_REAL_ONE);
        f.setCurve(static_cast<_SND_tdeFadeType>(i));
        ++i;
    }
    // The general fade-out is set between the writes and the reads, so it must not disturb the
    // five fades above. It is not read back itself.
    SND_fn_vSetDefaultFadeOutDur(SND_C_REAL_TIME_DEFAULT);
    SND_fn_vSetDefaultTypeOfFadeOut(SND_E_FADE_LOG);
    SND_fn_vSupportEventNameInBinaryMode(1);
    // A guarded value would be cleared by this start and hidden by the shutdown, so the reads
    // below prove that these are neither.
    SND_fn_eInitEngineConf();
    SND_fn_vDesInitEngineConf();
    i = 1;
    for (const auto& f : fades) {
        EXPECT_EQ(f.getDuration(), i * SND_C_REAL_ONE) << "fade " << i;
        EXPECT_EQ(f.getCurve(), i) << "fade " << i;
        ++i;
    }
    EXPECT_EQ(SND_fn_bIsEventNameInBinaryModeEnabled(), 1);
    SND_fn_vSupportEventNameInBinaryMode(0);
    EXPECT_EQ(SND_fn_bIsEventNameInBinaryModeEnabled(), 0);
}

// Holds the address the hook last received, for the test to compare with the one it passed in.
_tdstSoundMemoryAllocator* s_pstSeen = nullptr;
// Returns 1, which comes back from SND_fn_eInitSoundMemoryAllocator and differs from the 0 given
// when no hook is set.
int32_t TakeAllocator(_tdstSoundMemoryAllocator* pst) {
    s_pstSeen = pst;
    return 1;
}

TEST_F(SndConfigTest, TheAllocatorBlockGoesToTheMixingSideOnceItIsStarted) {
    // The block is passed through unread: any address stands for it.
    alignas(4) unsigned char aucBlock[20] = {};
    _tdstSoundMemoryAllocator* pstAllocator = reinterpret_cast<_tdstSoundMemoryAllocator*>(aucBlock);
    EXPECT_EQ(SND_fn_eInitSoundMemoryAllocator(pstAllocator), 0) << "the mixing side is not started";
    // TearDown takes this hook away again, so a later test starts with the mixing side absent.
    SND_fn_vSetSoundMemoryAllocatorHook(TakeAllocator);
    EXPECT_EQ(SND_fn_eInitSoundMemoryAllocator(pstAllocator), 1);
    EXPECT_EQ(s_pstSeen, pstAllocator);
}

}  // namespace
