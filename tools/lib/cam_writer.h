// Writer of camera path files (".cam") with plain curves ("ACAF").
#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct CamKey {
    float time;
    float value;
};

// The eight curves in file order: eye x, y, z, target x, y, z, tilt, field of view.
using CamCurves = std::array<std::vector<CamKey>, 8>;

// The file bytes: "ACAF", the version, a reserved byte, then per curve its key count, its keys
// (time, value) and a trailer word, all little-endian.
std::vector<uint8_t> BuildCamFile(const CamCurves& curves, uint8_t version = 1);
// A path from eye to target that stays still for the given seconds (field of view 60).
CamCurves StillCamera(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float seconds);
