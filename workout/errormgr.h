// The error feedback: turns the tracker's faults into a sound cue, pictures, arrows on the coach,
// a glow of the virtual screen and a spoken correction.
// Stand-in until the error feedback is built: no fault is ever taken, so none is shown.
#pragma once

class CErrorMgr {
public:
    static void Init() { m_bInError = false; }
    static void Update(float) {}
    static void Render() {}
    static void ClearError() { m_bInError = false; }
    static void EnterCoolDown() {}
    static void ShowPositiveMessage() {}

    static bool m_bInError;  // an error message runs
};
