// The body scanner: measures the player's outline during the body scan of the menus.
// Minimal body until the scanner is built: it keeps its state clock and counts the camera frames
// the frame pump hands it.
#pragma once

class CScanner {
public:
    // State 1 (waiting), its clock at 0, no frame counted.
    static void Init();
    static void Finish() {}
    // Once a frame, bNewFrame when a camera frame arrived.
    static void Update(bool bNewFrame, float fDeltaT);

    static int m_eState;          // 1 waiting, 2 looking for the pose, 3 analysing, 4 done
    static float m_fStateTimer;   // seconds in the current state
    static int m_iNewFrames;      // camera frames handed over since Init
};
