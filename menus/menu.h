// The menu phase.
// Stand-in until the game menus are built: no page is shown and no profile can be chosen; the
// phase hands the current profile over to a workout at once.
#pragma once

class CMenu {
public:
    static void Init();
    static bool bLoop(float fDeltaT);
    static void Finish();
};
