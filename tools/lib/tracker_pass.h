// The player's half of the tracker's delta update, for tools and benchmarks: each camera
// picture (320 x 240 RGBA, mirrored, as the camera layer gives it) reduced by 4 x 4 boxes into
// the current operation image, its edge delta against the previous operation image with a
// motion value, ClearNoise(2, 5) and the moving groups of the delta buffer; then the two
// operation images change roles.
#pragma once

#include "vision/movinggroup.h"
#include "vision/tracker.h"

class CTex;

class TrackerPlayerPass {
public:
    static constexpr int CAMERA_WIDTH = 320;
    static constexpr int CAMERA_HEIGHT = 240;
    static constexpr float BIGGEST_MIN_SIZE = 0.125f;  // the scoring's least width or height

    // The textures (the camera's size, two operation images, the debug picture) made by the
    // texture manager in the current memory block; false when there is no memory for them.
    bool bInit();
    // One camera picture: the number of moving groups found.
    int Step(unsigned char* pucPicture, unsigned char ucMotionValue, float fMergeDistance);
    // The biggest group at least BIGGEST_MIN_SIZE wide or high, or null.
    CMovingGroup* poBiggest();
    // The delta buffer's debug picture (80 x 60 RGBA: red, the age low..high as alpha).
    const unsigned char* pucDebugPicture(unsigned char ucLow, unsigned char ucHigh);

    unsigned char m_aucDelta[CTracker::OPERATION_CELLS] = {};
    CMovingGroup m_aoGroups[CTracker::MAX_MOVING_GROUPS];
    int m_iGroups = 0;

private:
    CTex* m_poCamera = nullptr;
    CTex* m_apoOperation[2] = {nullptr, nullptr};
    CTex* m_poDebug = nullptr;
    int m_iCurrent = 0;
};
