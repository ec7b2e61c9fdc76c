// Camera paths: ".cam" files into sequences, curve values and the Bezier time warp, and the
// animated camera's playback, easing, pose, offsets and view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "render/shader/shadermgr.h"
#include "tests/support/game_disc.h"
#include "tests/support/test_support.h"
#include "tools/lib/cam_writer.h"
#include "workout/campath.h"

namespace campath_test {

namespace {

// The error hooks are plain function pointers and cannot carry a fixture, so they reach the
// running test's list through this; it is null between tests.
std::vector<std::string>* g_messages = nullptr;

std::string WithoutLocation(const std::string& s) {
    const size_t at = s.rfind("(file: ");
    return at == std::string::npos ? s : s.substr(0, at);
}
// Writes through g_messages without a null check, so it may be installed only while a fixture has
// set that pointer.
void RecordError(char* message) { g_messages->push_back(WithoutLocation(message)); }
void RecordTrace(const char* text) {
    const std::string s = text;
    // Searching backwards from position 0 tests for a prefix. Other trace lines are ignored, and
    // the 9 characters of "WARNING: " are dropped so the text compares like an error message.
    if (s.rfind("WARNING: ", 0) == 0) g_messages->push_back(WithoutLocation(s.substr(9)));
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Every curve still at value v over [0, 1] unless set otherwise.
CamCurves Flat(float v = 0.0f) {
    CamCurves curves;
    for (auto& curve : curves) curve = {{0.0f, v}, {1.0f, v}};
    return curves;
}

// A straight segment from (0, 0) to (3, 30) with its handles at one and two thirds.
std::vector<CamBezierKey> StraightSegment(float start) {
    // Each entry is the key, its incoming handle and its outgoing handle; the first incoming and
    // last outgoing ones border no segment and stay zero. At parameter s the time is 3 * s past
    // the start and the value 30 * s, so the value is ten times the elapsed time.
    return {{{start, 0.0f}, {0, 0}, {start + 1.0f, 10.0f}}, {{start + 3.0f, 30.0f}, {start + 2.0f, 20.0f}, {0, 0}}};
}

CamBezierCurves BezierWith(const std::vector<CamBezierKey>& curve0) {
    CamBezierCurves curves;
    // A single key spans no time, so curve 0 alone decides the duration.
    for (auto& curve : curves) curve = {{{0.0f, 1.0f}, {0, 0}, {0.0f, 1.0f}}};
    curves[0] = curve0;
    return curves;
}

class CamPath : public ::testing::Test {
protected:
    void SetUp() override {
        // The list has to be in place before either hook can be called, and TearDown takes the
        // hooks off before it clears the pointer.
        g_messages = &messages;
        savedCallback = gErrorCallback;
        gErrorCallback = RecordError;
        ERR_SetDebugSink(RecordTrace);
    }
    void TearDown() override {
        gErrorCallback = savedCallback;
        ERR_SetDebugSink(nullptr);
        g_messages = nullptr;
    }
    // Writes the file and loads it into sequence.
    bool Load(const std::string& bytes, const std::string& name = "data/common/cameras/test.cam") {
        // Writing to the same default name replaces the earlier file, and the import replaces what
        // sequence held, so a test can load several times.
        disc.Write(name, bytes);
        return CAnimCamera::bImportSequence(name.c_str(), &sequence, 1.0f);
    }

    TestDisc disc;
    CCamSequence sequence;
    std::vector<std::string> messages;
    TErrorCallback savedCallback = nullptr;
};

TEST_F(CamPath, PlainCurveStartingLatePlaysFromZero) {
    CamCurves curves = Flat(5.0f);
    // Each curve is moved by its own first key: this one from 2..4 to 0..2, curve 7 from 2.5..3 to
    // 0..0.5, so they do not keep their time offset to each other.
    curves[0] = {{2.0f, 10.0f}, {4.0f, 30.0f}};
    curves[7] = {{2.5f, 45.0f}, {3.0f, 60.0f}};
    ASSERT_TRUE(Load(Bytes(BuildCamFile(curves))));
    EXPECT_EQ(sequence.m_iKind, CCamSequence::KIND_ACAF);
    EXPECT_FLOAT_EQ(sequence.m_fDuration, 2.0f);  // 4 - 2 beats 1 and 3 - 2.5
    CTimeLine<float>& eyeX = sequence.m_aoCurves[CCamSequence::CURVE_EYE_X];
    EXPECT_FLOAT_EQ(eyeX.GetKey(0).GetTime(), 0.0f);
    for (auto [t, v] : std::vector<std::pair<float, float>>{{0.0f, 10.0f}, {0.5f, 15.0f}, {1.0f, 20.0f}, {2.0f, 30.0f}, {9.0f, 30.0f}})
        EXPECT_FLOAT_EQ(eyeX.GetValue(t), v) << t;
    EXPECT_FLOAT_EQ(sequence.m_aoCurves[CCamSequence::CURVE_FOV].GetValue(0.25f), 52.5f);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CamPath, OneKeyCurveIsConstantAndEmptyCurveIsZero) {
    CamCurves curves = Flat();
    // One key at 0.5 adds no length, so the duration stays the 1 s of the flat curves, and the
    // value holds before and after the key.
    curves[1] = {{0.5f, 7.0f}};
    curves[2] = {};
    ASSERT_TRUE(Load(Bytes(BuildCamFile(curves))));
    for (float t : {0.0f, 0.5f, 3.0f, 100.0f}) {
        EXPECT_FLOAT_EQ(sequence.m_aoCurves[1].GetValue(t), 7.0f) << t;
        EXPECT_FLOAT_EQ(sequence.m_aoCurves[2].GetValue(t), 0.0f) << t;
    }
    EXPECT_FLOAT_EQ(sequence.m_fDuration, 1.0f);
}

TEST_F(CamPath, HandlesAtThirdsMakeAStraightSegment) {
    // Also when the curve starts late: its handles move with its keys.
    for (float start : {0.0f, 2.0f}) {
        ASSERT_TRUE(Load(Bytes(BuildBezierCamFile(BezierWith(StraightSegment(start))))));
        EXPECT_EQ(sequence.m_iKind, CCamSequence::KIND_ACAM);
        EXPECT_FLOAT_EQ(sequence.m_fDuration, 3.0f);
        CTimeLine<float>& curve = sequence.m_aoCurves[0];
        for (float t : {0.0f, 0.3f, 1.0f, 1.5f, 2.25f, 2.9f, 3.0f}) {
            EXPECT_NEAR(curve.GetValue(t), 10.0f * t, 0.01f) << "start " << start << " at " << t;
            EXPECT_NEAR(curve.fGetTFactor(t), t, 0.001f) << "start " << start << " at " << t;
        }
    }
}

// Time and value are both cubics of a hidden parameter, so GetValue must first find the parameter
// for the given time. At s = 0.5 the time is 0.075 + 0.7125 + 0.25 = 1.0375 and the value 0.25 -
// 3.75 + 30 + 6.25 = 32.75; dividing the time by the segment's 2 s would give 0.51875 instead of
// 0.5.
TEST_F(CamPath, BezierValuesFollowTheClosedForm) {
    // Segment 0: keys (1, 2) and (3, 50), handles (1.2, -10) and (2.9, 80); segment 1 to (4, 0).
    const std::vector<CamBezierKey> keys = {{{1.0f, 2.0f}, {0, 0}, {1.2f, -10.0f}},
                                            {{3.0f, 50.0f}, {2.9f, 80.0f}, {3.5f, 50.0f}},
                                            {{4.0f, 0.0f}, {3.6f, 10.0f}, {0, 0}}};
    ASSERT_TRUE(Load(Bytes(BuildBezierCamFile(BezierWith(keys)))));
    CTimeLine<float>& curve = sequence.m_aoCurves[0];
    auto cubic = [](double a, double b, double c, double d, double s) {
        const double r = 1.0 - s;
        return r * r * r * a + 3 * s * r * r * b + 3 * s * s * r * c + s * s * s * d;
    };
    // After the shift to 0: segment 0 runs 0..2 with handle times 0.2 and 1.9.
    for (double s : {0.05, 0.2, 0.37, 0.5, 0.81, 0.97}) {
        const double t = cubic(0.0, 0.2, 1.9, 2.0, s);
        EXPECT_NEAR(curve.GetValue(static_cast<float>(t)), cubic(2, -10, 80, 50, s), 0.05) << s;
        // The segment lasts 2 s from 0, so the parameter comes back multiplied by 2.
        EXPECT_NEAR(curve.fGetTFactor(static_cast<float>(t)), 2.0 * s, 0.001) << s;
    }
    // Segment 1 after the shift by 1: keys at 2 and 3, handles at 2.5 and 2.6.
    const double t1 = cubic(2.0, 2.5, 2.6, 3.0, 0.3);
    EXPECT_NEAR(curve.GetValue(static_cast<float>(t1)), cubic(50, 50, 10, 0, 0.3), 0.05);
    EXPECT_FLOAT_EQ(curve.GetValue(2.0f), 50.0f);
    EXPECT_FLOAT_EQ(curve.GetValue(7.0f), 0.0f);
}

TEST_F(CamPath, TimeWarpEndsOnSegmentsTooLongForTheTolerance) {
    // A float cannot come within 0.0001 of a time near 10^7: the warp stops after its halvings.
    const std::vector<CamBezierKey> keys = {{{0.0f, 0.0f}, {0, 0}, {1.0e7f, 0.0f}}, {{3.0e7f, 300.0f}, {2.0e7f, 300.0f}, {0, 0}}};
    ASSERT_TRUE(Load(Bytes(BuildBezierCamFile(BezierWith(keys)))));
    // Floats between 2^23 and 2^24 lie 1 apart, so a search that waited for the tolerance might
    // never finish. The bounds are loose because what matters is ending with a value inside the
    // segment.
    const float v = sequence.m_aoCurves[0].GetValue(1.2345677e7f);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_GT(v, 0.0f);
    EXPECT_LT(v, 300.0f);
}

TEST_F(CamPath, ScaleMultipliesValuesAndHandlesNotTimes) {
    CamBezierCurves curves = BezierWith(StraightSegment(0.0f));
    disc.Write("data/common/cameras/scaled.cam", Bytes(BuildBezierCamFile(curves)));
    // Load takes the scale directly: at 1.5 s the unscaled 15 becomes 30, and the second key's
    // incoming handle goes from 20 to 40 while its time stays 2.
    sequence.Load("data/common/cameras/scaled.cam", 2.0f);
    EXPECT_FLOAT_EQ(sequence.m_fDuration, 3.0f);
    EXPECT_NEAR(sequence.m_aoCurves[0].GetValue(1.5f), 30.0f, 0.02f);
    EXPECT_FLOAT_EQ(sequence.m_aoCurves[0].m_pHandleValues[1], 40.0f);
    EXPECT_FLOAT_EQ(sequence.m_aoCurves[0].m_pfHandleTimes[1], 2.0f);
}

TEST_F(CamPath, RefusedFilesLeaveTheSequenceEmptyWithTheirMessage) {
    std::string badMagic = Bytes(BuildCamFile(Flat()));
    badMagic[3] = 'X';
    const std::string good = Bytes(BuildBezierCamFile(BezierWith(StraightSegment(0.0f))));
    std::string hugeCount = Bytes(BuildCamFile(Flat()));
    // Bytes 6 and 7 follow the four magic bytes and the two of the version, so the first curve now
    // claims at least 65535 keys.
    hugeCount[6] = '\xFF';
    hugeCount[7] = '\xFF';
    const struct {
        const char* what;
        std::string bytes;  // empty: no file
        std::string message;  // %s: the file's name
    } cases[] = {
        {"missing", "", "Can't open '%s'\n"},
        {"wrong magic", badMagic, "Invalid CAM file '%s'\n"},
        {"version 2", Bytes(BuildCamFile(Flat(), 2)), "Unsupported version in '%s', version 1 is required"},
        {"cut in a curve", good.substr(0, good.size() - 20), "Invalid CAM file '%s'\n"},
        {"cut in the header", good.substr(0, 5), "Invalid CAM file '%s'\n"},
        {"more keys than bytes", hugeCount, "Invalid CAM file '%s'\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new name for each case keeps the missing file truly missing and puts the right name
        // into each message.
        const std::string name = "data/common/cameras/case" + std::to_string(n++) + ".cam";
        // Filling the sequence first makes the checks below prove that a refused import empties
        // it, not that it was empty all along.
        ASSERT_TRUE(Load(good));
        if (!c.bytes.empty()) disc.Write(name, c.bytes);
        messages.clear();
        EXPECT_FALSE(CAnimCamera::bImportSequence(name.c_str(), &sequence, 1.0f)) << c.what;
        EXPECT_EQ(sequence.m_iKind, CCamSequence::KIND_EMPTY) << c.what;
        EXPECT_EQ(sequence.m_fDuration, 0.0f) << c.what;
        for (const CTimeLine<float>& curve : sequence.m_aoCurves) {
            EXPECT_EQ(curve.GetNumKeys(), 0) << c.what;
            EXPECT_EQ(curve.m_iNbHandles, 0) << c.what;
        }
        EXPECT_FLOAT_EQ(sequence.m_aoCurves[0].GetValue(1.0f), 0.0f) << c.what;
        char message[256];
        std::snprintf(message, sizeof message, c.message.c_str(), name.c_str());
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0], message) << c.what;
    }
}

TEST_F(CamPath, LongNamesAreCutAt127Characters) {
    // 20 + 140 + 4 makes 164 characters; the file is still found by the full name, and only the
    // stored copy is cut.
    const std::string name = "data/common/cameras/" + std::string(140, 'n') + ".cam";
    ASSERT_TRUE(Load(Bytes(BuildCamFile(Flat())), name));
    EXPECT_EQ(std::string(sequence.m_szName), name.substr(0, 127));
}

TEST_F(CamPath, CopiesKeepTheCurvesAndMovedSequencesStillEvaluate) {
    ASSERT_TRUE(Load(Bytes(BuildBezierCamFile(BezierWith(StraightSegment(0.0f))))));
    // Values are read only after the last add, when the first entry has been moved several times;
    // its keys and handles must survive that.
    MEM_DynamicArray<CCamSequence> cache(0, 1);
    for (int i = 0; i < 4; ++i) cache.iAdd(sequence);  // every add moves the earlier ones
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(cache.poGetAt(i)->m_aoCurves[0].GetValue(1.5f), 15.0f, 0.01f) << i;
    for (int i = 0; i < 4; ++i) cache.poGetAt(i)->Clear();
}

// ---- the animated camera ----

class AnimCamera : public CamPath {
protected:
    // A path whose eye x runs 0 -> 100 over [0, 1] (plain), target (0, 100, 0), field of view 50.
    void LoadRamp() {
        // Curves 0 to 2 are the eye, 3 to 5 the target, 6 the tilt and 7 the field of view. The
        // single keys add no length, so the ramp gives a duration of 1 s.
        CamCurves curves = Flat();
        curves[0] = {{0.0f, 0.0f}, {1.0f, 100.0f}};
        curves[4] = {{0.0f, 100.0f}};
        curves[7] = {{0.0f, 50.0f}};
        ASSERT_TRUE(Load(Bytes(BuildCamFile(curves))));
    }
    void Play(bool loop) {
        camera.SetSmoothInTime(0.0f);
        camera.PlaySequence(&sequence, loop);
    }
    // As a member of the derived fixture it is destroyed before the base's sequence, which it
    // points to.
    CAnimCamera camera;
};

TEST_F(AnimCamera, InitialState) {
    EXPECT_EQ(camera.poGetSequence(), nullptr);
    EXPECT_FLOAT_EQ(camera.m_fFov, 60.0f);
    EXPECT_FLOAT_EQ(camera.m_oCamera.fGetNear(), 25.0f);
    EXPECT_FLOAT_EQ(camera.m_oCamera.fGetFar(), 10000000.0f);
    EXPECT_EQ(camera.m_oCamera.poGetViewFrame(), &camera.m_oFrame);
    EXPECT_FLOAT_EQ(camera.m_oUp.z, 1.0f);
}

TEST_F(AnimCamera, LoopRestartsAtZeroAndAPlainPathHoldsItsLastPose) {
    LoadRamp();
    Play(true);
    EXPECT_FLOAT_EQ(camera.m_oEye.x, 0.0f);  // evaluated at 0 on playing
    camera.Update(0.6f);
    EXPECT_FLOAT_EQ(camera.m_oEye.x, 60.0f);
    camera.Update(0.6f);
    // 0.6 + 0.6 passes the end at 1; the clock goes back to exactly 0 and the extra 0.2 is
    // dropped.
    EXPECT_EQ(camera.fGetTime(), 0.0f);
    EXPECT_EQ(camera.m_oEye.x, 0.0f);

    Play(false);
    for (int i = 0; i < 3; ++i) camera.Update(0.6f);
    EXPECT_EQ(camera.fGetTime(), 1.0f);
    EXPECT_FLOAT_EQ(camera.m_oEye.x, 100.0f);
    EXPECT_EQ(camera.poGetSequence(), &sequence);
}

TEST_F(AnimCamera, StopAndPauseSlowDownLinearlyOver2_5Seconds) {
    // Frames of 0.5 s: the playback gains 0.5, 0.4, 0.3, 0.2, 0.1, then nothing.
    const float expected[] = {0.5f, 0.9f, 1.2f, 1.4f, 1.5f, 1.5f, 1.5f};
    for (bool pause : {false, true}) {
        CamCurves curves = Flat();
        curves[0] = {{0.0f, 0.0f}, {100.0f, 100.0f}};
        ASSERT_TRUE(Load(Bytes(BuildCamFile(curves))));
        Play(false);
        camera.SetSmoothOutTime(2.5f);
        if (pause)
            camera.PauseSequence(true);
        else
            camera.StopSequence();
        // Each frame uses the speed from before its own slowdown: 1, 0.8, 0.6, 0.4 and 0.2, each
        // times 0.5 s.
        for (float t : expected) {
            camera.Update(0.5f);
            EXPECT_NEAR(camera.fGetTime(), t, 1e-5f) << (pause ? "pause" : "stop");
        }
        // A stop lets go of the sequence once the clock is still; a pause keeps it so that
        // playback can resume.
        EXPECT_EQ(camera.poGetSequence(), pause ? &sequence : nullptr);
        EXPECT_EQ(camera.bIsPaused(), pause);
        EXPECT_FLOAT_EQ(camera.m_oEye.x, 1.5f);  // the pose holds
        if (pause) {
            camera.SetSmoothInTime(1.0f);
            camera.PauseSequence(false);
            camera.Update(0.5f);  // from standstill
            // The ease-in starts at speed 0, so this frame gains nothing; the next runs at half
            // speed and adds 0.25.
            EXPECT_NEAR(camera.fGetTime(), 1.5f, 1e-5f);
            camera.Update(0.5f);
            EXPECT_NEAR(camera.fGetTime(), 1.75f, 1e-5f);
        }
        camera.Init();
    }
}

TEST_F(AnimCamera, TiltTurnsTheUpVector) {
    const struct {
        float tilt;
        float x, z;
    } cases[] = {{0.0f, 0.0f, 1.0f}, {90.0f, -1.0f, 0.0f}, {-90.0f, 1.0f, 0.0f}, {30.0f, -0.5f, 0.8660254f}};
    for (const auto& c : cases) {
        CamCurves curves = Flat();
        // Eye and target both sit at the origin, so the up vector comes from the tilt alone:
        // (-sin, 0, cos), which at 30 degrees is (-0.5, 0, 0.866).
        curves[6] = {{0.0f, c.tilt}};
        ASSERT_TRUE(Load(Bytes(BuildCamFile(curves))));
        Play(false);
        camera.Update(0.1f);
        EXPECT_NEAR(camera.m_oUp.x, c.x, 1e-4f) << c.tilt;
        EXPECT_NEAR(camera.m_oUp.y, 0.0f, 1e-4f) << c.tilt;
        EXPECT_NEAR(camera.m_oUp.z, c.z, 1e-4f) << c.tilt;
    }
}

TEST_F(AnimCamera, OffsetsGoOntoEachEvaluatedPoseOnce) {
    // Looking along +y from (0, -400, 100): camera space x is world x, y is world z.
    CamCurves curves = Flat();
    curves[1] = {{0.0f, -400.0f}};
    curves[2] = {{0.0f, 100.0f}};
    curves[5] = {{0.0f, 100.0f}};
    curves[7] = {{0.0f, 60.0f}};
    ASSERT_TRUE(Load(Bytes(BuildCamFile(curves))));
    Play(false);
    camera.SetAsCurrent();
    camera.m_oWorldTargetOffset = MTH_CPoint3(5.0f, 0.0f, 0.0f);
    camera.m_oCameraTargetOffset = MTH_CPoint3(0.0f, -35.0f, 0.0f);
    // The shift moves eye and target, the offsets only the target: the eye ends at 100 + 80 = 180
    // and the target at 100 + 80 - 35 = 145.
    camera.m_oCameraShift = MTH_CPoint3(0.0f, 80.0f, 0.0f);
    // Equal numbers on each frame show that the pose is evaluated afresh before the offsets go on.
    for (int frame = 0; frame < 3; ++frame) {
        camera.Update(0.1f);
        EXPECT_NEAR(camera.m_oEye.z, 180.0f, 1e-3f) << frame;
        EXPECT_NEAR(camera.m_oTarget.x, 5.0f, 1e-3f) << frame;
        EXPECT_NEAR(camera.m_oTarget.z, 145.0f, 1e-3f) << frame;
        // While current, the camera hands its pose to the shaders on each update, and the target
        // point is what goes into m_oEyeDirection.
        EXPECT_EQ(GEOM_MatShaderMgr::m_oEyePosition.z, camera.m_oEye.z);
        EXPECT_EQ(GEOM_MatShaderMgr::m_oEyeDirection.z, camera.m_oTarget.z);
    }
    // Paused, the pose holds without the offsets piling up.
    camera.SetSmoothOutTime(0.0f);
    camera.PauseSequence(true);
    for (int frame = 0; frame < 3; ++frame) camera.Update(0.1f);
    ASSERT_TRUE(camera.bIsPaused());
    EXPECT_NEAR(camera.m_oEye.z, 180.0f, 1e-3f);
    EXPECT_NEAR(camera.m_oTarget.z, 145.0f, 1e-3f);
}

TEST_F(AnimCamera, ViewFollowsThePoseAndDegeneratePosesKeepWhatTheCameraHad) {
    CamCurves curves = Flat();
    curves[1] = {{0.0f, -400.0f}};
    curves[4] = {{0.0f, 10.0f}};
    curves[7] = {{0.0f, 45.0f}};
    ASSERT_TRUE(Load(Bytes(BuildCamFile(curves))));
    Play(false);
    camera.SetAsCurrent();
    EXPECT_FLOAT_EQ(camera.m_oCamera.fGetFov(), 45.0f);
    EXPECT_FLOAT_EQ(camera.m_oFrame.m_oMatrix.m[14], -400.0f);  // the eye lies 400 along the back axis
    // Kept as the reference for the next step, where an unusable field of view must not change it.
    MTH_CMat4x4 projection;
    camera.m_oCamera.GetProjectionMatrix(projection);

    // Field of view 0: the projection stays; the view still moves.
    curves[7] = {};
    curves[1] = {{0.0f, -200.0f}};
    ASSERT_TRUE(Load(Bytes(BuildCamFile(curves))));
    Play(false);
    camera.SetAsCurrent();
    MTH_CMat4x4 kept;
    camera.m_oCamera.GetProjectionMatrix(kept);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(kept.m[i], projection.m[i]) << i;
    EXPECT_FLOAT_EQ(camera.m_oFrame.m_oMatrix.m[14], -200.0f);

    // A damaged file empties the playing path: the camera holds its pose and its view.
    disc.Write("data/common/cameras/test.cam", std::string("ACAM\x01\x00\x05", 7));
    EXPECT_FALSE(CAnimCamera::bImportSequence("data/common/cameras/test.cam", &sequence, 1.0f));
    camera.Update(0.5f);
    camera.SetAsCurrent();
    // The emptied curves would evaluate to an eye at 0, so -200 shows that the pose was not taken
    // from them.
    EXPECT_FLOAT_EQ(camera.m_oEye.y, -200.0f);
    EXPECT_FLOAT_EQ(camera.m_oFrame.m_oMatrix.m[14], -200.0f);
    for (const float f : camera.m_oFrame.m_oMatrix.m) EXPECT_TRUE(std::isfinite(f));
}

// ---- fctool campath ----

TEST(CamPathTool, DemoWorkoutPathEasesIntoTheWorkoutViewAndHoldsIt) {
    TempDir dir;
    // Runs the real program, so the exact text and exit status are checked. At 1.5 s the eye is
    // halfway from -700 to -400; at 3 s and at 10 s it stands at -400.
    CommandResult r = RunCommand(std::string(FC_FCTOOL) + " campath --disc " + DemoDiscPath() +
                                 " data/common/cameras/workout.cam --at 0 --at 1.5 --at 3 --at 10");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "ACAM duration 10.000 s\n"
              "0.000 eye 0.000 -700.000 260.000 target 0.000 0.000 80.000 up 0.000 0.000 1.000 fov 50.000\n"
              "1.500 eye 0.000 -550.000 180.000 target 0.000 0.000 90.000 up 0.000 0.000 1.000 fov 55.000\n"
              "3.000 eye 0.000 -400.000 100.000 target 0.000 0.000 100.000 up 0.000 0.000 1.000 fov 60.000\n"
              "10.000 eye 0.000 -400.000 100.000 target 0.000 0.000 100.000 up 0.000 0.000 1.000 fov 60.000\n");

    // The file's folder is the disc without --disc; a refused file gives the game's message.
    dir.Write("plain/tilted.cam", Bytes(BuildCamFile(StillCamera(1, 2, 3, 4, 5, 6, 2))));
    dir.Write("plain/old.cam", Bytes(BuildCamFile(StillCamera(1, 2, 3, 4, 5, 6, 2), 2)));
    r = RunCommand(std::string(FC_FCTOOL) + " campath " + dir.Path() + "/plain/tilted.cam --at 1");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "ACAF duration 2.000 s\n"
              "1.000 eye 1.000 2.000 3.000 target 4.000 5.000 6.000 up 0.000 0.000 1.000 fov 60.000\n");
    r = RunCommand(std::string(FC_FCTOOL) + " campath " + dir.Path() + "/plain/old.cam --at 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Unsupported version in 'old.cam', version 1 is required\n");
    r = RunCommand(std::string(FC_FCTOOL) + " campath --disc " + dir.Path() + "/plain missing.cam");
    EXPECT_EQ(r.status, 1);
    // This message already ends in a line break and the tool adds another, while the version
    // message has none of its own.
    EXPECT_EQ(r.err, "Can't open 'missing.cam'\n\n");
}

}  // namespace

}  // namespace campath_test
