// The free-flying debug camera, steered by the commands of "data/others/debug/cam.bnd": "Hold"
// (toggles standing still), "pitchleft" / "pitchright" (turn), "yawup" / "yawdown" (tilt),
// "Forward", "Backward", "Left", "Right", "Up", "Down" (move). Steps are per second of the
// frame clock (gfDeltaT); while input 11 (the stick extension's Z) is down, moving sideways and
// forwards and turning go at a third. RadialCamera places it on an orbit instead.
#pragma once

#include "foundation/cmdbinder.h"
#include "foundation/maths.h"
#include "render/camera/camera.h"
#include "render/display/geom_frame.h"

class CCamera {
public:
    static float s_fXZStepFact;  // units per second, horizontal
    static float s_fYStepFact;   // units per second, vertical
    static float s_fAStepFact;   // degrees per second, turning
    static float s_fBStepFact;   // degrees per second, tilting
    static constexpr const char* BINDINGS = "data/others/debug/cam.bnd";
    static constexpr int SLOW_INPUT = 11;  // l3 / lthumb

    // Loads the bindings (none when the file is missing or null: the camera then stays still).
    explicit CCamera(const char* szBindings = BINDINGS);
    virtual ~CCamera() = default;

    // Perspective with the field of view and aspect (<= 0: the screen's width over height), near
    // 25 and far 20,000,000; looks from the position at the target with up (0, 0, 1). The
    // heading is the direction to the target (zero when they coincide); tilt 0.
    virtual void Init(MTH_CPoint3& roPosition, MTH_CPoint3& roTarget, float fFov, float fAspect);
    // Steers by the bound commands (nothing while held) and hands the eye and view direction to
    // the shader manager.
    virtual void Update(float fDeltaT);
    // Looks from the eye at the target and loads the engine camera into the display context.
    virtual void SetAsCurrent();
    virtual void CheckNewPos(float) {}
    // Orbit around the target: angles in radians, each value smoothed over 0.25 s.
    virtual void RadialCamera(float fDeltaT, float fHeight, float fDistance, float fB, float fA);

    int m_iPort = 0;
    Camera m_oCamera;
    IPT_CommandBinder m_oBindings;
    GEOM_Frame m_oFrame;
    MTH_CAverager m_aoAveragers[3];  // first angle, second angle, distance
    MTH_CPoint3 m_oEye{0.0f, 0.0f, 0.0f};
    MTH_CPoint3 m_oTarget{0.0f, 0.0f, 0.0f};
    MTH_CPoint3 m_oUp{0.0f, 0.0f, 1.0f};
    float m_fFov = 60.0f;
    float m_fTilt = 0.0f;  // degrees
    MTH_CPoint3 m_oHeading{0.0f, 0.0f, 0.0f};
    MTH_CPoint3 m_oViewDir{0.0f, 0.0f, 0.0f};
    bool m_bHold = false;
};
