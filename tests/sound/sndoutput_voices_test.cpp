// Hardware voices: volume, pan and pitch on the mixer's voices, the grace after a start, the
// position, pause after the end, occlusion as a low-pass with its transition, voice loss,
// samples whose headers point outside their data, and the channel counts a loaded sample may have.
#include <gtest/gtest.h>

#include "sdk/os/os_time.h"
#include "sound/engine/data/sndsubblock.h"
#include "sound/engine/data/sndvolume.h"
#include "tests/sound/sndoutput_support.h"

namespace sndoutput_voices_test {

using namespace sndoutput;

namespace {

class SndOutputVoices : public Output {};
class SndOutputMonoVoices : public Output {
public:
    // GoogleTest constructs the fixture before it calls SetUp, so the flag is in place when the
    // sound mode is chosen.
    SndOutputMonoVoices() { mono = true; }
};


// The pan law's two levels at a volume and pan, as mixer volumes.
std::pair<uint16_t, uint16_t> PanLaw(double db, int pan) {
    // The expected levels come from the engine's own conversion functions. The tests therefore
    // check that a voice receives the law's result, not that the law itself is right.
    SndReal l = 0, r = 0;
    SND_fn_vVolPanToVolLR(static_cast<SndReal>(std::lround(db * 65536)), static_cast<uint8_t>(pan), &l, &r);
    return {static_cast<uint16_t>(SND_fn_lConvertDb2LinearVolume(l, 16)), static_cast<uint16_t>(SND_fn_lConvertDb2LinearVolume(r, 16))};
}

// Joins the two halves of the 16.16 ratio: 0x10000 reads one source sample per output sample,
// 0x8000 one for every two.
uint32_t Ratio(const AXVPB* v) { return static_cast<uint32_t>(v->pb.src.ratioHi) << 16 | v->pb.src.ratioLo; }

// Both passes ask for hard left. Without the flag the pair must get the centre levels, with it the
// levels of pan 0. In both, the first mixer voice feeds just the left side and the second just the
// right.
TEST_F(SndOutputVoices, AStereoSampleWithoutTheStereoPanFlagIgnoresPan) {
    const auto centre = PanLaw(-6, 64), left = PanLaw(-6, 0);
    for (bool stereoPan : {false, true}) {
        HwRecord rec(Stereo(stereoPan));
        ASSERT_TRUE(rec.loaded);
        _SoundParam p = Param(-6, 0);
        const int32_t v = SND_fn_lPlaySample(rec.res, &p, SND_E_POSITION_PAN, 0);
        ASSERT_GE(v, 0);
        const NVoice& voice = *SND_GetSampleVoice(v);
        ASSERT_TRUE(voice.IsPair());
        const auto want = stereoPan ? left : centre;
        EXPECT_EQ(voice.GetAXVoice(0)->pb.mix.vL, want.first) << stereoPan;
        EXPECT_EQ(voice.GetAXVoice(0)->pb.mix.vR, 0);
        EXPECT_EQ(voice.GetAXVoice(1)->pb.mix.vR, want.second) << stereoPan;
        EXPECT_EQ(voice.GetAXVoice(1)->pb.mix.vL, 0);
        // The voice has to stop inside the loop body, because rec is unloaded and freed at the end
        // of each pass.
        SND_fn_vStopSample(v);
    }
}

TEST_F(SndOutputVoices, ThePitchRatioIsClampedTo512thAndFour) {
    // The ratio is rate * pitch / 32000, then clamped. 48000 at pitch 3 gives 4.5 and is cut to 4,
    // 0x40000; 32000 at 1/1024 would give 0x40 and is raised to 1/512, 0x80. The cases at 1.0 and
    // 0.5 lie inside the range and pass unchanged.
    const struct {
        uint32_t rate;
        double pitch;
        uint32_t ratio;
    } cases[] = {{32000, 1.0, 0x10000}, {16000, 1.0, 0x8000}, {32000, 8.0, 0x40000},
                 {48000, 3.0, 0x40000}, {32000, 1.0 / 1024, 0x80}, {32000, 0.5, 0x8000}};
    for (const auto& c : cases) {
        sound_objects::HwSample s = Mono(4000);
        s.rate = c.rate;
        HwRecord rec(s);
        _SoundParam p = Param(0, 64, c.pitch);
        const int32_t v = SND_fn_lPlaySample(rec.res, &p, SND_E_POSITION_PAN, 0);
        ASSERT_GE(v, 0);
        EXPECT_EQ(Ratio(SND_GetSampleVoice(v)->GetAXVoice(0)), c.ratio) << c.rate << " x" << c.pitch;
        SND_fn_vStopSample(v);
    }
}

// In mono, a panned voice must not vanish from one side. The law gives hard left a right level of
// 0, so its left level is halved, rounding down, and written to both sides.
TEST_F(SndOutputMonoVoices, HardLeftPlaysHalfTheLeftVolumeOnBothSides) {
    HwRecord rec(Mono());
    _SoundParam p = Param(0, 0);
    const int32_t v = SND_fn_lPlaySample(rec.res, &p, SND_E_POSITION_PAN, 0);
    ASSERT_GE(v, 0);
    const AXPBMIX& mix = SND_GetSampleVoice(v)->GetAXVoice(0)->pb.mix;
    const auto law = PanLaw(0, 0);
    EXPECT_EQ(law.second, 0);
    EXPECT_EQ(mix.vL, law.first / 2);
    EXPECT_EQ(mix.vR, law.first / 2);
    // Both stream voices at 16383 on both sides.
    for (int side = 0; side < 2; ++side) {
        // No stream is started here: the stream voices already have their levels once the renderer
        // has been created.
        const AXPBMIX& stream = SND_GetStreamVoice(side)->GetAXVoice(0)->pb.mix;
        EXPECT_EQ(stream.vL, 16383) << side;
        EXPECT_EQ(stream.vR, 16383) << side;
    }
}

// A change that comes too early is dropped, yet the call still returns true, so the result does
// not tell whether it took effect. After two mixed frames the level is unchanged; after a third
// the same request is applied.
TEST_F(SndOutputVoices, ParametersWithinTwoAudioFramesOfTheStartChangeNothing) {
    HwRecord rec(Mono());
    _SoundParam p = Param(0);
    const int32_t v = SND_fn_lPlaySample(rec.res, &p, SND_E_POSITION_PAN, 0);
    ASSERT_GE(v, 0);
    // A reference into the live voice, so later reads see new levels; before, below, is a copy of
    // the first one.
    const AXPBMIX& mix = SND_GetSampleVoice(v)->GetAXVoice(0)->pb.mix;
    const uint16_t before = mix.vL;
    _SoundParam quieter = Param(-20);
    Mix(2);
    EXPECT_TRUE(SND_fn_bSetParamSample(v, &quieter, SND_E_POSITION_PAN));
    EXPECT_EQ(mix.vL, before);
    Mix(1);
    // Built anew because SND_fn_bSetParamSample may write the resulting volume back into the
    // structure it is given.
    quieter = Param(-20);
    EXPECT_TRUE(SND_fn_bSetParamSample(v, &quieter, SND_E_POSITION_PAN));
    EXPECT_EQ(mix.vL, PanLaw(-20, 64).first);
}

// An ADPCM frame has 16 nibbles, two of header and 14 of samples, so the position is nibbles * 14
// / 16, rounded down, over the rate. 56 nibbles give 49 samples, 2 give 1.75 and so 1, and 16000
// give 14000.
TEST_F(SndOutputVoices, ThePositionCountsFourteenSamplesPerSixteenNibbles) {
    HwRecord rec(Mono());
    _SoundParam p = Param();
    const int32_t v = SND_fn_lPlaySample(rec.res, &p, SND_E_POSITION_PAN, 0);
    ASSERT_GE(v, 0);
    AXVPB* ax = SND_GetSampleVoice(v)->GetAXVoice(0);
    const uint32_t base = SND_tdstSampleView{rec.res}.Word(SND_C_SMPW_START0);
    const struct {
        uint32_t nibbles;
        float seconds;
    } cases[] = {{56, 49.0f / 32000}, {2, 1.0f / 32000}, {16000, 14000.0f / 32000}};
    for (const auto& c : cases) {
        // The address is set by hand, so nothing has to be mixed to reach a position.
        AXSetVoiceCurrentAddr(ax, base + c.nibbles);
        EXPECT_FLOAT_EQ(SND_fn_fGetPosSample(v), c.seconds) << c.nibbles;
    }
    // The two negative results differ: -2 means that the voice is live but its address lies before
    // the sample's start, -1 that the handle no longer names a playing voice.
    AXSetVoiceCurrentAddr(ax, base - 1);
    EXPECT_EQ(SND_fn_fGetPosSample(v), -2.0f);
    SND_fn_vStopSample(v);
    EXPECT_EQ(SND_fn_fGetPosSample(v), -1.0f);
}

// The value of loop is also the expected result. The 500 samples have run out when the pause
// comes: the voice without a loop is released instead of paused, and the resume must not revive
// it. The looping one is held and plays on.
TEST_F(SndOutputVoices, ANonLoopingVoicePausedAfterItsEndIsStopped) {
    for (bool loop : {false, true}) {
        HwRecord rec(Mono(500, loop));
        _SoundParam p = Param();
        const int32_t v = SND_fn_lPlaySample(rec.res, &p, SND_E_POSITION_PAN, 0);
        ASSERT_GE(v, 0);
        Mix(10);  // 960 samples: past the end
        SND_fn_vPauseSample(v);
        EXPECT_EQ(SND_GetSampleVoice(v)->IsInUsedByManager(), loop) << loop;
        EXPECT_EQ(SND_GetSampleVoice(v)->IsPaused(), loop) << loop;
        SND_fn_vResumeSample(v);
        EXPECT_EQ(SND_fn_bTestIsPlayingSample(v), loop) << loop;
        SND_fn_vStopSample(v);
    }
}

// A handle names one play, not a voice slot. The second play gets the same slot under a new
// handle, and calls with the old handle must fail without touching it.
TEST_F(SndOutputVoices, AnEarlierPlaysHandleNamesNotTheVoicesNextPlay) {
    HwRecord rec(Mono(32000, true));
    _SoundParam p = Param();
    const int32_t old = SND_fn_lPlaySample(rec.res, &p, SND_E_POSITION_PAN, 0);
    ASSERT_GE(old, 0);
    NVoice* const slot = SND_GetSampleVoice(old);
    SND_fn_vStopSample(old);
    const int32_t now = SND_fn_lPlaySample(rec.res, &p, SND_E_POSITION_PAN, 0);
    ASSERT_EQ(SND_GetSampleVoice(now), slot) << "the same voice";
    ASSERT_NE(now, old);
    // Without these frames the start grace would hide a volume change wrongly made through the old
    // handle.
    Mix(3);  // past the frames where parameters change nothing
    // Drops the trace gathered so far, so that the count below covers just the five calls made
    // with the old handle.
    Take();
    const uint16_t before = slot->GetAXVoice(0)->pb.mix.vL;
    _SoundParam quiet = Param(-40);
    EXPECT_FALSE(SND_fn_bTestIsPlayingSample(old));
    EXPECT_FALSE(SND_fn_bSetParamSample(old, &quiet, SND_E_POSITION_PAN));
    EXPECT_EQ(SND_fn_fGetPosSample(old), -1.0f);
    SND_fn_vPauseSample(old);
    SND_fn_vStopSample(old);
    // One report for each call: the playing test, the parameters, the position, the pause and the
    // stop.
    EXPECT_EQ(Count(Take(), "names no live sample voice"), 5);
    EXPECT_TRUE(SND_fn_bTestIsPlayingSample(now));
    EXPECT_FALSE(slot->IsPaused());
    EXPECT_EQ(slot->GetAXVoice(0)->pb.mix.vL, before) << "the volume of the next play kept";
    SND_fn_vStopSample(now);
}

// 16000 Hz is half the 32000 Hz output rate, the highest frequency it can carry. The filter is
// switched on even for a voice with no occlusion, and an occlusion transition starts from this
// cutoff.
TEST_F(SndOutputVoices, EveryStartedVoiceGetsASixteenKilohertzLowPass) {
    HwRecord rec(Mono());
    _SoundParam p = Param();
    const int32_t v = SND_fn_lPlaySample(rec.res, &p, SND_E_POSITION_PAN, 0);
    ASSERT_GE(v, 0);
    const AXPBLPF& lpf = SND_GetSampleVoice(v)->GetAXVoice(0)->pb.lpf;
    u16 a0 = 0, b0 = 0;
    AXGetLpfCoefs(16000, &a0, &b0);
    EXPECT_EQ(lpf.on, AX_PB_LPF_ON);
    EXPECT_EQ(lpf.a0, a0);
    EXPECT_EQ(lpf.b0, b0);
}

// Level and cutoff move linearly with time and then hold. Halfway, at 0.125 s, the level is -6 dB
// and the cutoff (16000 + 2000) / 2 = 9000 Hz; from 0.25 s on they stay at -12 dB and 2000 Hz.
TEST_F(SndOutputVoices, OcclusionReachesAMaterialAtFullAmountOverAQuarterSecond) {
    // The clock setting is global to the host, so the earlier value is kept and put back at the
    // end.
    const bool fixedStep = OSHostIsFixedStep();
    OSHostSetFixedStep(true);
    HwRecord rec(Mono(32000, true));
    _SoundParam p = Param(-3);
    const int32_t v = SND_fn_lPlaySample(rec.res, &p, SND_E_POSITION_PAN, 0);
    ASSERT_GE(v, 0);
    NVoice& voice = *SND_GetSampleVoice(v);
    _SND_tdstOccObstParam occ{};
    occ.ulNbEntries = 1;
    occ.a_stEntries[0].fWeight = 1.0f;
    occ.a_stEntries[0].ulNbItems = 1;
    occ.a_stEntries[0].a_stItems[0] = {kMaterial, 1.0f};
    const struct {
        double seconds;  // since the material appeared
        float db, hz;
    } cases[] = {{0, 0, 16000}, {0.125, kMaterialDb / 2, (16000 + kMaterialHz) / 2}, {0.25, kMaterialDb, kMaterialHz},
                 {0.5, kMaterialDb, kMaterialHz}};
    double now = 0;
    for (const auto& c : cases) {
        // Advances by the difference from the previous case, so the seconds in the table count
        // from the first call with the material. That first call, at 0, starts the transition.
        OSHostAdvanceTime(static_cast<OSTime>((c.seconds - now) * OS_TIMER_CLOCK));
        now = c.seconds;
        voice.SaveOccObstPropreties(&occ);
        EXPECT_NEAR(voice.GetOcclusion().fHWLevelDb, c.db, 0.05) << c.seconds;
        EXPECT_NEAR(voice.GetOcclusion().fLowPassCutoffHz, c.hz, 20) << c.seconds;
    }
    // The level joins the volume: -3 dB and -12 dB.
    Mix(3);
    // The call writes the combined volume back into q: -3 and -12 dB give -15 * 65536. The three
    // frames mixed above are needed, since within the start grace the volume would not change.
    _SoundParam q = Param(-3);
    EXPECT_TRUE(SND_fn_bSetParamSample(v, &q, SND_E_POSITION_PAN));
    EXPECT_EQ(q.rVolume, -15 * 65536);
    EXPECT_EQ(voice.GetAXVoice(0)->pb.mix.vL, PanLaw(-15, 64).first);
    // An unknown material changes nothing.
    occ.a_stEntries[0].a_stItems[0] = {99, 1.0f};
    voice.SaveOccObstPropreties(&occ);
    EXPECT_NE(Take().find("Invalid occlusion material Id."), std::string::npos);
    EXPECT_NEAR(voice.GetOcclusion().fHWLevelDb, kMaterialDb, 0.05);
    OSHostSetFixedStep(fixedStep);
}

// The loss is reported for the second voice of the pair, and the first must go with it; otherwise
// half a stereo sample would keep playing and the slot would stay taken.
TEST_F(SndOutputVoices, ALostMixerVoiceFreesItsPairAndTheSlot) {
    HwRecord rec(Stereo(true));
    _SoundParam p = Param();
    const int32_t v = SND_fn_lPlaySample(rec.res, &p, SND_E_POSITION_PAN, 0);
    ASSERT_GE(v, 0);
    AXVPB* second = SND_GetSampleVoice(v)->GetAXVoice(1);
    // The callback just announces the loss. The mixer voice itself is still allocated, so the test
    // frees it afterwards.
    second->callback(second);  // as when the mixer gives it to another voice
    AXFreeVoice(second);
    EXPECT_FALSE(SND_GetSampleVoice(v)->IsHWVoiceValid());
    EXPECT_EQ(SND_GetSampleVoice(v)->GetAXVoice(0), nullptr);
    EXPECT_FALSE(SND_fn_bTestIsPlayingSample(v));
    EXPECT_FALSE(SND_GetSampleVoice(v)->IsInUsedByManager());
    NVoice* const slot = SND_GetSampleVoice(v);
    EXPECT_EQ(SND_GetSampleVoice(SND_fn_lPlaySample(rec.res, &p, SND_E_POSITION_PAN, 0)), slot) << "the slot is free again";
}

// Each case changes one 32-bit field in a fresh copy of a record known to load, so a refusal can
// be put down to that field.
TEST_F(SndOutputVoices, HeadersPointingOutsideTheDataAreRefusedAtLoad) {
    HwRecord good(Stereo(true, 2000));
    ASSERT_TRUE(good.loaded);
    const struct {
        const char* what;
        uint32_t at;  // byte in the disc record or (>= 124) in the variable data
        uint32_t value;
    } cases[] = {
        {"headers past the variable data", 0x0C, 80},
        {"end past the data", 124 + 8, 0x10000},
        {"loop start past the end", 124 + 4, 0xFFFF},
        {"second channel inside the first", 0x08, 16},
        {"second channel past the data", 124 + 64 + 8, 2400},
        {"data bytes too few", 0x50, 100},
        {"three channels", 0x44, 3},
        {"end on a frame header", 124 + 8, 16 * 50},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> disk = good.disk;
        // The sample was built without a loop, and its loop start matters only when it loops, so
        // this case also sets the loop flag. The flag is a big-endian word, hence its last byte.
        if (c.what == std::string("loop start past the end")) disk[0x34 + 3] = 1;
        // Disc records are big-endian, so the highest byte is written first. For the end on a
        // frame header, 16 * 50 = 800 lies well inside the data of 2000 samples but names the
        // first nibble of a frame, which is header and not sound.
        disk[c.at] = static_cast<uint8_t>(c.value >> 24);
        disk[c.at + 1] = static_cast<uint8_t>(c.value >> 16);
        disk[c.at + 2] = static_cast<uint8_t>(c.value >> 8);
        disk[c.at + 3] = static_cast<uint8_t>(c.value);
        const uint32_t extra = static_cast<uint32_t>(disk.size() - SND_C_RESOURCE_DISK_SIZE);
        std::vector<uint8_t> mem(sizeof(_tdstBlockResourceMem) + extra);
        auto* res = reinterpret_cast<_tdstBlockResourceMem*>(mem.data());
        std::memcpy(res->pucExtra(), disk.data() + SND_C_RESOURCE_DISK_SIZE, extra);
        EXPECT_FALSE(SND_fn_bConvertResDiskToMemSample(disk.data(), res, extra)) << c.what;
        // The report has to name the refused resource by the identifier that HwRecord gave it.
        EXPECT_NE(Take().find("0x20000101"), std::string::npos) << c.what;
    }
}

// A streamed sample of 4000 bytes keeps 4000 >> 1 = 2000 for one channel and 4000 >> 2 = 1000 for
// two, while one in memory keeps all 4000. The count has to be checked before the shift: shifting
// a 32-bit value by 32 or more is undefined in C++.
TEST_F(SndOutputVoices, ASampleMixedByTheToolsLoadsOnlyWithAChannelCountTheyPlay) {
    // A streamed one keeps its bytes per channel (the data bytes shifted by the count); a count
    // the data give as 0 loads with the record's bytes.
    const struct {
        uint32_t channels;
        bool streamed;
        bool loads;
        uint32_t toolBytes;
    } cases[] = {
        {0, false, true, 4000},  {1, true, true, 2000},  {2, true, true, 1000},  {2, false, true, 4000},
        {3, false, false, 0},    {32, true, false, 0},   {0x90909090, true, false, 0},
    };
    for (const auto& c : cases) {
        sound_objects::SampleFormat format;
        format.channels = c.channels;
        format.dataBytes = 4000;
        const std::vector<uint8_t> disk = sound_objects::ResourceBody(
            sound_objects::ToolSampleResource(0x20000102, c.streamed ? 0x50000001 : 0x30000001, format));
        const uint32_t extra = static_cast<uint32_t>(disk.size() - SND_C_RESOURCE_DISK_SIZE);
        std::vector<uint8_t> mem(sizeof(_tdstBlockResourceMem) + extra);
        auto* res = reinterpret_cast<_tdstBlockResourceMem*>(mem.data());
        res->ulExtraSize = extra;
        // Goes through the renderer's own load call, not straight to the conversion as the test
        // above does.
        EXPECT_EQ(Renderer()->LoadResBinary(disk.data(), res, extra), c.loads) << c.channels << " " << c.streamed;
        const std::string text = Take();
        if (c.loads) {
            // An accepted sample must load without any report, including the one whose channel
            // count is 0.
            EXPECT_EQ(text, "") << c.channels;
            EXPECT_EQ(SND_tdstSampleView{res}.Word(SND_C_SMPW_TOOL_BYTES), c.toolBytes) << c.channels << " " << c.streamed;
        } else {
            EXPECT_NE(text.find("0x20000102: a sample has 1 or 2 channels"), std::string::npos) << c.channels << text;
        }
    }
}

}  // namespace

namespace {

TEST_F(SndOutputVoices, SubBlocksOfHardwareLoadingLieInTheGamesMemory) {
    // Sample memory lies in the game's memory, where the mixer reads.
    void* block = SND_fn_pvMallocSubBlock(4096, nullptr, SND_E_BLOCK_HW0);
    ASSERT_NE(block, nullptr);
    // HwRecord depends on this: it stores the physical address of its copy in the record, and
    // memory with no such address could not be played.
    EXPECT_NE(OSCachedToPhysical(block), OS_HOST_NO_PHYSICAL);
    EXPECT_TRUE(SND_fn_bIsSampleMemory(block, 4096));
    SND_fn_vFreeSubBlock(block, SND_E_BLOCK_HW0);
    // After the free, not even the block's first byte counts as sample memory, so the range is
    // forgotten along with the block.
    EXPECT_FALSE(SND_fn_bIsSampleMemory(block, 1));
}

}  // namespace

}  // namespace sndoutput_voices_test
