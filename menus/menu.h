// The menu phase.
// Stand-in until the game menus are built: the phase hands over to the workout at once.
#pragma once

class CMenu {
public:
    static void Init();
    static bool bLoop(float fDeltaT);
    static void Finish();
};
