// The spatial arithmetic: roll-off, pans, angles, the pan law and the public-to-private
// conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "sound/engine/runtime/snd3d.h"
#include "tests/sound/sndfoundation_support.h"

namespace {

// The fields are the saturation distance, the background distance, the start of the linear part
// and the inaudible distance. -1 switches a distance off, which is not allowed for the saturation.
const _RollOffParam kDefault = {0.5f, -1.0f, -1.0f, -1.0f};

// The default roll-off, the microphones and the channels hook belong to the engine, not to a test,
// so they are set to a known state before each one. Without that, a microphone or roll-off left by
// one test would change the levels in the next.
class SndGraphSpace : public SndFoundationTest {
protected:
    void SetUp() override {
        SndFoundationTest::SetUp();
        SND_fn_vSetDefaultRollOff(&kDefault);
        SND_fn_eInitSxdMic(nullptr);
        SND_fn_vSetResourceChannelsHook(nullptr);
    }
    void TearDown() override {
        SND_fn_eInitSxdMic(nullptr);
        SND_fn_vSetDefaultRollOff(&kDefault);
        SndFoundationTest::TearDown();
    }
    // Starts from all zeroes, which also means no flags and no linked microphone. Volume -3 dB and
    // pan 20 are unlike the neutral 0 dB and 64, so a test can tell whether a conversion kept the
    // sound's own values or replaced them.
    static _SoundParam Positioned(float x, float y, float z) {
        _SoundParam sp;
        std::memset(&sp, 0, sizeof sp);
        sp.rPitch = SND_C_REAL_ONE;
        sp.rVolume = -3 * SND_C_REAL_ONE;
        sp.ucPan = 20;
        sp.stPosition = {x, y, z};
        return sp;
    }
};

// Up to the saturation distance the level is 0 dB. Beyond it the level is 20 log10(saturation /
// distance): 0.5 / 2 gives -12.04. Nothing goes below -96.
TEST_F(SndGraphSpace, RollOffLevelsFollowTheLaw) {
    // From 10 on, the amplitude falls in a straight line to nothing at 20. It is -20 dB at 10,
    // half of that amplitude at 15 (-26 dB) and -96 dB from 20.
    const _RollOffParam linear = {1.0f, -1.0f, 10.0f, 20.0f};
    // Past the background distance the level stops falling: 0.5 / 5 gives -20 dB at 5 and still at
    // 500.
    const _RollOffParam background = {0.5f, 5.0f, -1.0f, -1.0f};
    const struct {
        const _RollOffParam* rollOff;
        float distance, db, tolerance;
    } cases[] = {
        {nullptr, 1.0f, -6.02f, 0.01f},   {nullptr, 0.25f, 0.0f, 0.0f},   {nullptr, 0.5f, 0.0f, 0.001f},
        {nullptr, 2.0f, -12.04f, 0.01f},  {&linear, 10.0f, -20.0f, 0.1f}, {&linear, 15.0f, -26.0f, 0.1f},
        {&linear, 20.0f, -96.0f, 0.0f},   {&linear, 50.0f, -96.0f, 0.0f}, {&linear, 0.5f, 0.0f, 0.0f},
        {&background, 5.0f, -20.0f, 0.1f}, {&background, 500.0f, -20.0f, 0.1f}, {nullptr, 1e9f, -96.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(SND_fn_fDistanceToVolumeEx(c.distance, c.rollOff), c.db, c.tolerance) << c.distance;
    EXPECT_EQ(SND_fn_fDistanceToVolumeEx(500.0f, &background), SND_fn_fDistanceToVolumeEx(5.0f, &background));
    // Half the amplitude of the transit distance halfway to the inaudible one.
    EXPECT_NEAR(SND_fn_fDistanceToVolumeEx(15.0f, &linear) - SND_fn_fDistanceToVolumeEx(10.0f, &linear), -6.02, 0.05);
}

TEST_F(SndGraphSpace, ANonPositiveSaturationIsReported) {
    const _RollOffParam bad = {0.0f, -1.0f, -1.0f, -1.0f};
    // The function still returns a usable level, the floor of -96 dB, besides reporting.
    EXPECT_EQ(SND_fn_fDistanceToVolumeEx(3.0f, &bad), -96.0f);
    EXPECT_EQ(Take(), "ERROR: Invalid static parameters for resource  -- \nDistSatur must be greater than 0.\n)\n");
}

TEST_F(SndGraphSpace, BadRollOffsAreRefusedWithTheirReasonAndTheDefaultKept) {
    // Each row breaks one rule. Equal distances are refused like reversed ones, as in {1, -1, 10,
    // 10}, and the linear and inaudible distances must be switched on or off together.
    const struct {
        _SND_tdstRollOffParam rollOff;
        const char* message;
    } cases[] = {
        {{1, -1, 20, 10}, "RollOff's DistInaudible must be greater than TransitLinear."},
        {{-1, -1, -1, -1}, "RollOff's DistSatur cannot be disabled."},
        {{0, -1, -1, -1}, "RollOff's DistSatur must be greater than 0.0"},
        {{2, 1, -1, -1}, "RollOff's BackGround must be greater than Saturation"},
        {{5, -1, 4, 10}, "RollOff's distances must respect: Saturation Distance < TransitToLinear Distance < Inaudible distance."},
        {{1, -1, 10, 10}, "RollOff's distances must respect: Saturation Distance < TransitToLinear Distance < Inaudible distance."},
        {{0.5f, -1, 10, -1}, "RollOff's Transition and inaudible distances are not in phase."},
        {{0.5f, -1, -1, 10}, "RollOff's Transition and inaudible distances are not in phase."},
    };
    for (const auto& c : cases) {
        const char* message = nullptr;
        // The reason comes back through the reference. The same roll-off then goes through the
        // public setter, which must report that reason and leave the fixture's default in force.
        EXPECT_FALSE(SND_Sound3d_PrivateMethods::fn_bCheckRollOffValidity(c.rollOff, message));
        EXPECT_STREQ(message, c.message);
        SND_fn_vSetDefaultSoundRollOff(&c.rollOff);
        EXPECT_EQ(Take(), std::string("ERROR: Warning: an error occured in SND library -- ") + c.message + "\n");
        _RollOffParam now;
        SND_fn_vGetDefaultRollOff(&now);
        EXPECT_EQ(now.fDistSatur, 0.5f);
        EXPECT_EQ(now.fDistInaudible, -1.0f);
    }
    SND_fn_vSetDefaultSoundRollOff(nullptr);
    EXPECT_EQ(Count(Take(), "ERROR: Warning"), 1);
    const _SND_tdstRollOffParam good = {1, 3, 10, 20};
    // A valid roll-off is taken without a report and shows in the levels: 1 / 2 gives -6.02 dB at
    // 2, and 8 lies past the background distance 3, so it sounds as loud as 3.
    SND_fn_vSetDefaultSoundRollOff(&good);
    EXPECT_EQ(Take(), "");
    EXPECT_NEAR(SND_fn_fDistanceToVolume(2.0f), -6.02f, 0.01f);
    EXPECT_NEAR(SND_fn_fDistanceToVolume(8.0f), SND_fn_fDistanceToVolume(3.0f), 0.0001f);
}

TEST_F(SndGraphSpace, PublicRollOffsBecomePrivateWithTheDefaultsFilledInAndProblemsReported) {
    _RollOffParam out;
    // -2 asks for the default's value: the saturation becomes 0.5 and the background -1, while 10
    // and 20 are kept.
    ConvertPublicToPrivateRollOffParam({-2, -2, 10, 20}, out);
    EXPECT_EQ(out.fDistSatur, 0.5f);
    EXPECT_EQ(out.fDistBackGround, -1.0f);
    EXPECT_EQ(out.fDistInaudible, 20.0f);
    // The check reads -2.0 as it is.
    EXPECT_EQ(Take(), "ERROR: Warning: an error occured in SND library -- RollOff's DistSatur must be greater than 0.0\n");
    ConvertPublicToPrivateRollOffParam({1, 4, 10, 20}, out);
    EXPECT_EQ(out.fDistBackGround, 4.0f);
    EXPECT_EQ(Take(), "");
    // A roll-off that fails the check is reported but still converted, so the 10 arrives
    // unchanged.
    ConvertPublicToPrivateRollOffParam({1, -1, 10, -1}, out);
    EXPECT_EQ(out.fDistTransitLinear, 10.0f);
    EXPECT_EQ(Count(Take(), "not in phase"), 1);
}

TEST_F(SndGraphSpace, PansFollowTheTangentAndTheNormal) {
    // The microphone is away from the origin, so forgetting to subtract its position would show.
    // Its normal points along z and its tangent along x.
    const _SND_tdstVectorFloat micro = {1, 2, 3}, normal = {0, 0, 1}, tangent = {1, 0, 0};
    // Pan 128 is along the tangent, 0 against it. Surround 0 is along the normal, 128 behind. A
    // source at right angles to an axis gives 64 for it. The last source lies midway between both
    // axes and gives 106 and 21, not the 96 and 32 of an even split by angle.
    const struct {
        _SND_tdstVectorFloat source;
        uint8_t pan, surround;
    } cases[] = {
        {{4, 2, 3}, 128, 64}, {{-2, 2, 3}, 0, 64}, {{1, 2, 3}, 64, 64}, {{1, 2, 8}, 64, 0}, {{1, 2, -2}, 64, 128},
        {{2, 2, 4}, 106, 21},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SND_fn_ucPositionToPan(&c.source, &micro, &normal, &tangent), c.pan) << c.source.x;
        EXPECT_EQ(SND_fn_ucPositionToSurround(&c.source, &micro, &normal), c.surround) << c.source.z;
    }
}

// The source is at x = -10, so a positive speed brings it nearer. 34 gives 3740 / 3400 = 1.1 and
// -34 gives 0.9.
TEST_F(SndGraphSpace, DopplerRisesTowardsTheMicrophone) {
    const _SND_tdstVectorFloat origin = {0, 0, 0}, still = {0, 0, 0}, source = {-10, 0, 0};
    const _SND_tdstVectorFloat approaching = {34, 0, 0}, receding = {-34, 0, 0}, supersonic = {-400, 0, 0};
    EXPECT_FLOAT_EQ(SND_fn_fDopplerPitch(&source, &still, &origin, &still), 1.0f);
    EXPECT_NEAR(SND_fn_fDopplerPitch(&source, &approaching, &origin, &still), (3400.0 + 340) / 3400.0, 1e-5);
    EXPECT_NEAR(SND_fn_fDopplerPitch(&source, &receding, &origin, &still), (3400.0 - 340) / 3400.0, 1e-5);
    // With source and microphone at the same point there is no direction to approach along, so the
    // pitch stays 1 whatever the speed.
    EXPECT_FLOAT_EQ(SND_fn_fDopplerPitch(&origin, &approaching, &origin, &still), 1.0f);
    EXPECT_FLOAT_EQ(SND_fn_fDopplerPitch(&source, &receding, &origin, &supersonic), 1.0f);
}

// Surround angles run over two turns, 0 to 719. The result is the sound's angle, plus whole turns,
// that lies nearest the current one, brought back into that range. From 350 to 10 it goes up to
// 370, and from 10 to 350 it goes down to -10, which is 710. Exactly half a turn goes upwards.
TEST_F(SndGraphSpace, MatrixAnglesMoveTheShortWay) {
    const struct {
        int32_t surround, sound, expected;
    } cases[] = {{350, 10, 370}, {10, 350, 710}, {0, 90, 90}, {90, 0, 0}, {400, 50, 410}, {719, 0, 0}, {0, 180, 180}};
    for (const auto& c : cases)
        EXPECT_EQ(SND_fn_lSoundAngleToSurroundAngle(c.surround, c.sound), c.expected) << c.surround << " " << c.sound;
    // The coefficients are the cosine and sine of 45 degrees plus half the angle. One turn more
    // therefore flips the sign, and the same value returns only after 720 degrees. At 400 this is
    // cos(245), or -cos(65).
    EXPECT_NEAR(SND_fn_fGetSurroundLtCoef(0), std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(SND_fn_fGetSurroundRtCoef(90), std::sin(90 * 3.14159265358979 / 180), 1e-6);
    EXPECT_NEAR(SND_fn_fGetSurroundLtCoef(400), -std::cos((45 + 20) * 3.14159265358979 / 180), 1e-6);
}

TEST_F(SndGraphSpace, ThePanLawAndLeftRightLevels) {
    // The table is in dB as 16.16. Below the centre, entry i is 20 log10(i / 64), so entry 32 is
    // -6.02 x 65536 = -394526, and from 64 on it is 0. Entry 0 is fixed at -100 dB because the
    // logarithm has no value there.
    const SndReal* law = SND_fn_prGetPanLaw();
    EXPECT_EQ(law[0], -100 * SND_C_REAL_ONE);
    EXPECT_EQ(law[1], -2367160);
    EXPECT_EQ(law[32], -394526);
    EXPECT_EQ(law[48], -163840);
    EXPECT_EQ(law[63], -9175);
    for (int i = 64; i <= 128; ++i) ASSERT_EQ(law[i], 0);
    for (int i = 1; i < 64; ++i) ASSERT_NEAR(law[i] / 65536.0, 20 * std::log10(i / 64.0), 0.005) << i;
    // The right level takes the table at the pan and the left at 128 minus the pan. Each side is
    // added to the volume and held at -96 dB: pan 1 is about -36 dB, so -90 on the right would be
    // -126.
    const struct {
        SndReal volume;
        uint8_t pan;
        SndReal left, right;
    } cases[] = {
        {0, 64, 0, 0},
        {0, 32, 0, -394526},
        {0, 96, -394526, 0},
        {-20 * SND_C_REAL_ONE, 0, -20 * SND_C_REAL_ONE, -96 * SND_C_REAL_ONE},
        {-10 * SND_C_REAL_ONE, 200, -96 * SND_C_REAL_ONE, -10 * SND_C_REAL_ONE},  // limited to 128
        {-90 * SND_C_REAL_ONE, 1, -90 * SND_C_REAL_ONE, -96 * SND_C_REAL_ONE},
    };
    for (const auto& c : cases) {
        // Both start at 1, a value no case expects, so an output that was not written cannot pass
        // for 0.
        SndReal left = 1, right = 1;
        SND_fn_vVolPanToVolLR(c.volume, c.pan, &left, &right);
        EXPECT_EQ(left, c.left) << int(c.pan);
        EXPECT_EQ(right, c.right) << int(c.pan);
    }
    SndReal left = 7;
    SND_fn_vVolPanToVolLR(0, 64, &left, nullptr);
    // With either output missing nothing is written, not even the one that was given.
    EXPECT_EQ(left, 7);
}

TEST_F(SndGraphSpace, WithoutAMicrophoneSoundsPlayCentredAtFullLevel) {
    // The position and loudspeakers of no microphone: the origin with the default axes.
    const _SND_tdstVectorFloat p = SND_GetMicroPosition();
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
    // The loudspeakers stand 10 units from the microphone. The centre one lies along the normal z,
    // and with the 90 degree layout the right one lies along x.
    const _SND_tdstVectorFloat centre = SND_GetSpeakerPositionFromAngle(SND_E_ANGLE_30, SND_E_SPEAKER_CENTRE);
    EXPECT_EQ(centre.z, 10.0f);
    const _SND_tdstVectorFloat right = SND_GetSpeakerPositionFromAngle(SND_E_ANGLE_90, SND_E_SPEAKER_2);
    EXPECT_NEAR(right.x, 10.0f, 1e-5);
    EXPECT_NEAR(right.z, 0.0f, 1e-5);
    EXPECT_EQ(fn_fGetObjectAngleWithMicroNor(&centre), 0.0f);

    _SoundParam sp = Positioned(30, 0, 0);
    _PrivateSoundParam pp;
    // With no microphone at all the position has no effect, and the sound's own -3 dB and pan 20
    // are replaced by 0 dB and 64.
    SND_fn_vSndParToPrivSndPar(&sp, &pp, SND_E_POSITION_PAN);
    EXPECT_EQ(pp.rPitch, SND_C_REAL_ONE);
    EXPECT_EQ(pp.rVolume, 0);
    EXPECT_EQ(pp.ucPan, 64);
    // The second conversion is there for the warning, which may appear at most once for both.
    SND_fn_vSndParToPrivSndPar(&sp, &pp, SND_E_POSITION_PAN);
    EXPECT_LE(Count(Take(), "You should define a microphone to play a 3D Sound"), 1);
    // Here the answer differs from the conversion above: for a positioned sound without a
    // microphone this function gives the floor, not full level.
    EXPECT_EQ(SND_fn_rGetNormeSxd(&sp), -96 * SND_C_REAL_ONE);
    // With this flag the sound has no place in space, so no distance is counted and its own volume
    // and pan pass through.
    sp.ulFlags = SND_C_PARAM_FLAG_NO_POSITION;
    EXPECT_EQ(SND_fn_rGetNormeSxd(&sp), 0);
    SND_fn_vSndParToPrivSndPar(&sp, &pp, SND_E_POSITION_PAN_SURROUND);
    EXPECT_EQ(pp.rVolume, -3 * SND_C_REAL_ONE);
    EXPECT_EQ(pp.ucPan, 20);
    EXPECT_EQ(pp.ucSurroundPan, 0);
}

TEST_F(SndGraphSpace, OneMicrophonePlacesTheSound) {
    void* micro = SND_fn_hCreateMicroSxdMic();
    ASSERT_NE(micro, nullptr);
    const _MicroParam at = {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    SND_fn_vSetMicroParamSxdMic(micro, &at);
    _SoundParam sp = Positioned(0, 0, 0);
    // Two units along the tangent put the sound fully right at pan 128. The default roll-off gives
    // 0.5 / 2, -12.04 dB, on top of the sound's own -3 dB.
    sp.stPosition = {2, 0, 0};
    sp.stMicroLink.hMicro = micro;
    sp.stMicroLink.bLinked = 1;
    _PrivateSoundParam pp;
    SND_fn_vSndParToPrivSndPar(&sp, &pp, SND_E_POSITION_PAN);
    EXPECT_EQ(pp.ucPan, 128);
    EXPECT_NEAR(pp.rVolume / 65536.0, -3 - 12.04, 0.02);
    EXPECT_EQ(pp.rPitch, SND_C_REAL_ONE);
    SND_fn_vSndParToPrivSndPar(&sp, &pp, SND_E_POSITION_ANGLE);
    EXPECT_EQ(pp.lAngle, 90);
    // This is the roll-off alone, without the sound's own -3 dB.
    EXPECT_NEAR(SND_fn_rGetNormeSxd(&sp) / 65536.0, -12.04, 0.02);
    // The handle is still set, but bLinked decides. Once a microphone exists, a sound not linked
    // to one gets -96 dB, unlike the full level it gets when there is none.
    sp.stMicroLink.bLinked = 0;
    SND_fn_vSndParToPrivSndPar(&sp, &pp, SND_E_POSITION_PAN);
    EXPECT_EQ(pp.rVolume, -96 * SND_C_REAL_ONE);
    EXPECT_EQ(pp.ucPan, 64);
    SND_fn_vDestroyMicroSxdMic(micro);
    EXPECT_EQ(SND_fn_lGetNbMicroSxdMic(), 0);
}

// A handle must stay dead after its microphone is destroyed, even when another is made at once.
// Otherwise an old owner could move or destroy a microphone that is not its own.
TEST_F(SndGraphSpace, ADestroyedMicrophonesHandleNamesNotTheOneMadeAfter) {
    void* old = SND_fn_hCreateMicroSxdMic();
    SND_fn_vDestroyMicroSxdMic(old);
    void* now = SND_fn_hCreateMicroSxdMic();
    ASSERT_NE(now, nullptr);
    ASSERT_NE(now, old);
    const _MicroParam at = {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    const _MicroParam elsewhere = {{0, 50, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    SND_fn_vSetMicroParamSxdMic(now, &at);
    // Clears the reports so far, so that the two counted below come from the two calls through the
    // old handle.
    Take();
    // Had this moved the new microphone to y = 50, the sound would no longer be fully to its right
    // and the pan of 128 at the end would fail.
    SND_fn_vSetMicroParamSxdMic(old, &elsewhere);
    SND_fn_vDestroyMicroSxdMic(old);
    EXPECT_EQ(Count(Take(), "names no live microphone"), 2);
    EXPECT_EQ(SND_fn_lGetNbMicroSxdMic(), 1);
    // A sound linked to the old microphone is not heard through the new one.
    _SoundParam sp = Positioned(0, 0, 0);
    sp.stPosition = {2, 0, 0};
    sp.stMicroLink.hMicro = old;
    sp.stMicroLink.bLinked = 1;
    _PrivateSoundParam pp;
    SND_fn_vSndParToPrivSndPar(&sp, &pp, SND_E_POSITION_PAN);
    EXPECT_EQ(pp.rVolume, -96 * SND_C_REAL_ONE);
    sp.stMicroLink.hMicro = now;
    SND_fn_vSndParToPrivSndPar(&sp, &pp, SND_E_POSITION_PAN);
    EXPECT_EQ(pp.ucPan, 128) << "placed by the new microphone where it was put";
    SND_fn_vDestroyMicroSxdMic(now);
    EXPECT_EQ(SND_fn_lGetNbMicroSxdMic(), 0);
}

// The two hooks answer alike for any resource and differ only in the last field, which decides
// whether the sound keeps its own pan.
bool StereoSample(const _tdstBlockResourceMem*, int32_t, SND_tdstResourceChannels* out) {
    *out = {1, 2, false};
    return true;
}
bool StereoSampleKeepingPan(const _tdstBlockResourceMem*, int32_t, SND_tdstResourceChannels* out) {
    *out = {1, 2, true};
    return true;
}

TEST_F(SndGraphSpace, AStereoSampleAskedForAnAngleIsPannedInstead) {
    _SoundParam sp = Positioned(0, 0, 0);
    sp.ulFlags = SND_C_PARAM_FLAG_NO_POSITION;
    sp.stOccObst.fObstruction = 0.25f;
    // The hooks do not look at the resource, so the address of the parameters serves as a pointer
    // that is not null.
    const _tdstBlockResourceMem* resource = reinterpret_cast<const _tdstBlockResourceMem*>(&sp);
    _PrivateSoundParam pp;
    SND_fn_vSetResourceChannelsHook(StereoSample);
    // The caller asks for an angle, but the hook's answer turns the request into a pan. The sound
    // is centred at 64 instead of its own 20, and the obstruction is still carried over.
    SND_fn_vBestConvertionForSndParToPrivSndPar(&sp, &pp, SND_E_POSITION_ANGLE, resource, -1);
    EXPECT_EQ(pp.ePositionFormat, SND_E_POSITION_PAN);
    EXPECT_EQ(pp.ucPan, 64);
    EXPECT_EQ(pp.stOccObst.fObstruction, 0.25f);
    SND_fn_vSetResourceChannelsHook(StereoSampleKeepingPan);
    // The same request with the other hook keeps the sound's pan of 20.
    SND_fn_vBestConvertionForSndParToPrivSndPar(&sp, &pp, SND_E_POSITION_ANGLE, resource, -1);
    EXPECT_EQ(pp.ePositionFormat, SND_E_POSITION_PAN);
    EXPECT_EQ(pp.ucPan, 20);
}

}  // namespace

namespace {

// The fast functions are exact at powers of two and bend a straight line in between. For a
// fraction f the logarithm adds 0.346607 f (1 - f) and the power takes off 0.33971 f (1 - f). For
// 1.5 that is 0.5867, where the true value is 0.5850. The test pins the approximation, so an exact
// logarithm would fail it.
TEST(SndGraphSpaceMaths, TheFastLogAndPowerKeepTheirConstants) {
    const struct {
        float x, log2;
    } logs[] = {{1.0f, 0.0f}, {8.0f, 3.0f}, {0.5f, -1.0f}, {1.5f, 0.5f + 0.346607f * 0.25f}, {3.0f, 1.5f + 0.346607f * 0.25f}};
    for (const auto& c : logs) EXPECT_FLOAT_EQ(SND_fn_fFastLog2(c.x), c.log2) << c.x;
    const struct {
        float y, pow2;
    } pows[] = {{0.0f, 1.0f}, {3.0f, 8.0f}, {-2.0f, 0.25f}, {0.5f, 1.0f + 0.5f - 0.33971f * 0.25f}};
    for (const auto& c : pows) EXPECT_NEAR(SND_fn_fFastPow2(c.y), c.pow2, 1e-5) << c.y;
    EXPECT_NEAR(SND_fn_fFastLinearToDb(0.5f), -6.0206f, 1e-4);
}

// These callbacks supply microphone vectors of length 0, 3 and 1.2, one for each way an axis is
// treated: replaced, scaled or kept.
void Zero(void*, _SND_tdstVectorFloat* v) { *v = {0, 0, 0}; }
void Long(void*, _SND_tdstVectorFloat* v) { *v = {0, 0, 3}; }
void Near(void*, _SND_tdstVectorFloat* v) { *v = {0, 1.2f, 0}; }

TEST(SndGraphSpaceMaths, MicrophoneAxesAreMadeUsable) {
    MICRO_DESCRIPTION_ node = {nullptr, nullptr, nullptr};
    _MicroParam m;
    // This puts back the built-in callbacks, whose axes are z for the normal and x for the
    // tangent.
    init_micro_fct();
    GetMicroParam(&node, &m);
    EXPECT_EQ(m.stNormal.z, 1.0f);
    EXPECT_EQ(m.stTangeant.x, 1.0f);
    // The last two of the four callbacks give the normal and the tangent. A zero axis cannot be
    // scaled to length 1, so each gets a fixed replacement, which differs from the built-in axes
    // checked above.
    const _SND_tdstAllRetSoundMicro zero = {Zero, Zero, Zero, Zero};
    SND_fn_vSetRetSoundMicros(&zero);
    GetMicroParam(&node, &m);
    EXPECT_EQ(m.stNormal.x, 1.0f);   // a zero normal ends as (1, 0, 0)
    EXPECT_EQ(m.stTangeant.y, 1.0f);  // a zero tangent as (0, 1, 0)
    const _SND_tdstAllRetSoundMicro scaled = {Zero, Zero, Long, Near};
    SND_fn_vSetRetSoundMicros(&scaled);
    GetMicroParam(&node, &m);
    EXPECT_EQ(m.stNormal.z, 1.0f);    // divided by its length
    EXPECT_EQ(m.stTangeant.y, 1.2f);  // close enough to 1: kept
    // The callbacks are shared by the whole process, so the built-in ones are restored before the
    // test ends.
    init_micro_fct();
    EXPECT_EQ(SND_fn_lGetNbSoundMicros(), 0);
}

}  // namespace
