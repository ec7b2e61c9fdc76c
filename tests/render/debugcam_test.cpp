// The debug camera: steering by its bound commands at the frame clock's pace, the slow input,
// holding, its set-up and the orbit placement.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/deltatime.h"
#include "foundation/peripheral.h"
#include "render/shader/shadermgr.h"
#include "tests/support/game_disc.h"
#include "render/camera/debugcam.h"

namespace debugcam_test {

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Held buttons read 1/255; the factor 255 makes each command's amount 1.
constexpr const char* kBindings =
    "bind a      Hold\n"
    "bind left   pitchleft  255\n"
    "bind right  pitchright 255\n"
    "bind b      yawup      255\n"
    "bind 1      yawdown    255\n"
    "bind dup    Forward    255\n"
    "bind ddown  Backward   255\n"
    "bind dleft  Left       255\n"
    "bind dright Right      255\n"
    "bind plus   Up         255\n"
    "bind minus  Down       255\n";

// The world of these tests has z up: the camera starts at height 100 and looks along +y, which
// makes forward +y and right +x.
class DebugCamera : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&gaInput[0], 0, sizeof gaInput[0]);
        // The file has to be on the disc before the camera is made and set up, or the camera finds
        // no commands.
        disc.Write(CCamera::BINDINGS, kBindings);
        camera = std::make_unique<CCamera>();
        MTH_CPoint3 position(0.0f, 0.0f, 100.0f), target(0.0f, 100.0f, 100.0f);
        camera->Init(position, target, 60.0f, 4.0f / 3.0f);
        // The camera takes its steps from this global clock, which one test changes, so each test
        // starts from one frame.
        gfDeltaT = kFrame;
    }
    // The input is global; buttons still held would steer the camera of the next test.
    void TearDown() override { std::memset(&gaInput[0], 0, sizeof gaInput[0]); }

    void Hold(int input, bool down = true) { gaInput[0].m_aucDown[input] = down ? 1 : 0; }
    // One second of frames, each made current as the render pass would.
    void RunSecond() {
        for (int i = 0; i < 60; ++i) {
            camera->Update(kFrame);
            camera->SetAsCurrent();
        }
    }

    // Declared before the camera, so it is destroyed after it and the disc lasts as long as its
    // user.
    TestDisc disc;
    std::unique_ptr<CCamera> camera;
};

TEST_F(DebugCamera, InitPlacesTheCameraAndItsTargetAndUp) {
    EXPECT_FLOAT_EQ(camera->m_oTarget.y, 100.0f);
    EXPECT_FLOAT_EQ(camera->m_oUp.z, 1.0f);
    // The heading is the direction to the target at unit length: (0, 100, 0) becomes (0, 1, 0).
    EXPECT_FLOAT_EQ(camera->m_oHeading.y, 1.0f);
    EXPECT_FLOAT_EQ(camera->m_oCamera.fGetNear(), 25.0f);
    EXPECT_FLOAT_EQ(camera->m_oCamera.fGetFar(), 20000000.0f);
    EXPECT_FLOAT_EQ(camera->m_oCamera.fGetAspect(), 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(camera->m_oCamera.roGetEye().z, 100.0f);

    // Eye and target at one point give no direction. The heading must be zero rather than the NaN
    // of a division by zero length, and an aspect of 0 is replaced by that of a 640 x 480 screen.
    MTH_CPoint3 same(5.0f, 5.0f, 5.0f);
    camera->Init(same, same, 30.0f, 0.0f);
    EXPECT_FLOAT_EQ(camera->m_oCamera.fGetAspect(), 640.0f / 480.0f);
    EXPECT_EQ(camera->m_oHeading.x, 0.0f);
    EXPECT_EQ(camera->m_oHeading.y, 0.0f);
    EXPECT_EQ(camera->m_oHeading.z, 0.0f);
    EXPECT_FLOAT_EQ(camera->m_oTarget.x, 5.0f);
}

TEST_F(DebugCamera, MovesAtItsStepsAndAThirdWithTheSlowInputHeld) {
    // Each row holds one button for a second. The full step is 200 units a second, and a third of
    // it is 66.667.
    const struct {
        int input;
        bool slow;
        float dx, dy, dz;
    } cases[] = {
        {3, false, 0.0f, 200.0f, 0.0f},      // Forward
        {3, true, 0.0f, 66.667f, 0.0f},      // Forward, slow
        {4, false, 0.0f, -200.0f, 0.0f},     // Backward
        {2, false, 200.0f, 0.0f, 0.0f},      // Right
        {1, true, -66.667f, 0.0f, 0.0f},     // Left, slow
        {15, false, 0.0f, 0.0f, 200.0f},     // Up
        {12, true, 0.0f, 0.0f, -200.0f},     // Down: the vertical step is never slowed
    };
    for (const auto& c : cases) {
        MTH_CPoint3 position(0.0f, 0.0f, 100.0f), target(0.0f, 100.0f, 100.0f);
        // Set up again for each row, so that the moves do not add up from row to row.
        camera->Init(position, target, 60.0f, 4.0f / 3.0f);
        Hold(c.input);
        Hold(CCamera::SLOW_INPUT, c.slow);
        RunSecond();
        // The button is released before the next row, or two commands would act together. The slow
        // input needs no release, as each row sets or clears it.
        Hold(c.input, false);
        EXPECT_NEAR(camera->m_oEye.x, c.dx, 0.05f) << c.input << (c.slow ? " slow" : "");
        EXPECT_NEAR(camera->m_oEye.y, c.dy, 0.05f) << c.input << (c.slow ? " slow" : "");
        EXPECT_NEAR(camera->m_oEye.z, 100.0f + c.dz, 0.05f) << c.input << (c.slow ? " slow" : "");
        // The target started 100 units ahead; once the camera has been updated it is kept one unit
        // ahead along the view.
        EXPECT_NEAR(camera->m_oTarget.y - camera->m_oEye.y, 1.0f, 1e-4f);
    }
}

TEST_F(DebugCamera, StepsFollowTheFrameClockNotTheArgument) {
    Hold(3);
    gfDeltaT = 0.5f;
    camera->Update(0.0f);
    // 200 units a second over the clock's 0.5 seconds make 100, although the argument was 0.
    EXPECT_NEAR(camera->m_oEye.y, 100.0f, 1e-3f);
}

TEST_F(DebugCamera, TiltsAndTurnsAtFortyDegreesASecond) {
    // Despite the names, the yaw commands change the tilt, and the pitch commands turn the heading
    // about the vertical.
    Hold(8);  // b: yawup
    RunSecond();
    Hold(8, false);
    EXPECT_NEAR(camera->m_fTilt, 40.0f, 1e-3f);
    // The heading stays level; the view and the up vector tilt with it.
    EXPECT_NEAR(camera->m_oHeading.z, 0.0f, 1e-6f);
    EXPECT_NEAR(camera->m_oViewDir.y, std::cos(40.0 * M_PI / 180.0), 1e-4);
    EXPECT_NEAR(camera->m_oViewDir.z, std::sin(40.0 * M_PI / 180.0), 1e-4);
    // Looking up by 40 degrees leans the up vector backwards, which is -y here.
    EXPECT_NEAR(camera->m_oUp.y, -std::sin(40.0 * M_PI / 180.0), 1e-4);

    // The stick reports an amount rather than a button, and the fixture's factor of 255 brings it
    // to 1 in the same way.
    Hold(IPT_INPUT_LEFT_AMOUNT);  // pitchleft at amount 1/255 * 255
    RunSecond();
    // Turning left from +y swings the heading towards -x.
    EXPECT_NEAR(camera->m_oHeading.x, -std::sin(40.0 * M_PI / 180.0), 1e-4);
    EXPECT_NEAR(camera->m_oHeading.y, std::cos(40.0 * M_PI / 180.0), 1e-4);
}

TEST_F(DebugCamera, HoldFreezesTheCameraAndTheShaderEye) {
    MTH_CPoint3 sentinel(-1.0f, -2.0f, -3.0f);
    // Values the camera would not produce itself, so any write to the shader's eye while it is
    // held shows.
    GEOM_MatShaderMgr::SetEyePositionDirection(sentinel, sentinel);
    // The press flag lasts one update and is cleared after it; left set, it would toggle the hold
    // again in every frame.
    gaInput[0].m_aucPressed[7] = 1;  // a, just pressed
    // Forward stays held to the end: the eye must stay at 0 during the hold and move once it is
    // released.
    Hold(3);
    camera->Update(kFrame);
    gaInput[0].m_aucPressed[7] = 0;
    ASSERT_TRUE(camera->m_bHold);
    RunSecond();
    EXPECT_FLOAT_EQ(camera->m_oEye.y, 0.0f);
    EXPECT_FLOAT_EQ(GEOM_MatShaderMgr::m_oEyePosition.x, -1.0f);
    EXPECT_FLOAT_EQ(GEOM_MatShaderMgr::m_oEyeDirection.z, -3.0f);

    gaInput[0].m_aucPressed[7] = 1;
    camera->Update(kFrame);
    EXPECT_FALSE(camera->m_bHold);
    // The press that ends the hold takes effect in the same update, which already moves the eye
    // and passes it to the shaders.
    EXPECT_GT(camera->m_oEye.y, 0.0f);
    EXPECT_EQ(GEOM_MatShaderMgr::m_oEyePosition.y, camera->m_oEye.y);
    EXPECT_NEAR(GEOM_MatShaderMgr::m_oEyeDirection.y, 1.0f, 1e-6f);
}

TEST_F(DebugCamera, WithoutItsBindingFileTheCameraStaysStill) {
    // This disc has no binding file, and it is made before the camera that would look for one.
    TestDisc empty;
    CCamera still;
    MTH_CPoint3 position(0.0f, 0.0f, 100.0f), target(0.0f, 100.0f, 100.0f);
    still.Init(position, target, 60.0f, 1.0f);
    // These inputs move, tilt or turn the fixture's camera, so staying still here comes from the
    // missing commands and not from missing input.
    for (int input : {3, 4, 1, 2, 15, 12, 8, int(IPT_INPUT_LEFT_AMOUNT)}) Hold(input);
    for (int i = 0; i < 30; ++i) {
        still.Update(kFrame);
        still.SetAsCurrent();
    }
    EXPECT_FLOAT_EQ(still.m_oEye.y, 0.0f);
    EXPECT_FLOAT_EQ(still.m_oEye.z, 100.0f);
    EXPECT_FLOAT_EQ(still.m_fTilt, 0.0f);
}

TEST_F(DebugCamera, RadialCameraOrbitsTheTargetWithSmoothedValues) {
    MTH_CPoint3 eye(0.0f, 0.0f, 0.0f), target(10.0f, 20.0f, 30.0f);
    CCamera orbit;
    orbit.Init(eye, target, 60.0f, 1.0f);
    // The first sample is averaged with the starting value 0.
    orbit.RadialCamera(1.0f, 0.0f, 100.0f, 0.0f, 0.0f);
    // The distance is (0 + 100) / 2 = 50 after one call; both angles are 0, so it lies along x.
    EXPECT_NEAR(orbit.m_oEye.x, 10.0f + 50.0f, 0.01f);
    // Repeating the same values lets the averages settle on them, so the formula below can be
    // checked with the values themselves.
    for (int i = 0; i < 100; ++i) orbit.RadialCamera(0.1f, 5.0f, 100.0f, 0.6f, 0.3f);
    // The angle a lifts the eye along y and b swings it round in x and z. The 5 passed as second
    // argument is added to the height after that.
    const double a = 0.3, b = 0.6, d = 100.0;
    EXPECT_NEAR(orbit.m_oEye.x, 10.0 + d * std::cos(b) * std::cos(a), 0.1);
    EXPECT_NEAR(orbit.m_oEye.y, 20.0 + d * std::sin(a) + 5.0, 0.1);
    EXPECT_NEAR(orbit.m_oEye.z, 30.0 + d * std::sin(b) * std::cos(a), 0.1);
    EXPECT_FLOAT_EQ(orbit.m_oTarget.x, 10.0f);
    EXPECT_FLOAT_EQ(orbit.m_oUp.z, 1.0f);
}

}  // namespace

}  // namespace debugcam_test
