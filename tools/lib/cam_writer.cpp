#include "tools/lib/cam_writer.h"

#include <cstring>

namespace {
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutF32(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

std::vector<uint8_t> BuildCamFile(const CamCurves& curves, uint8_t version) {
    std::vector<uint8_t> out = {'A', 'C', 'A', 'F', version, 0};
    for (const std::vector<CamKey>& curve : curves) {
        PutU16(out, static_cast<uint16_t>(curve.size()));
        for (const CamKey& k : curve) {
            PutF32(out, k.time);
            PutF32(out, k.value);
        }
        PutU16(out, 0);
    }
    return out;
}

CamCurves StillCamera(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float seconds) {
    const float values[8] = {eyeX, eyeY, eyeZ, targetX, targetY, targetZ, 0.0f, 60.0f};
    CamCurves curves;
    for (int i = 0; i < 8; ++i) curves[i] = {{0.0f, values[i]}, {seconds, values[i]}};
    return curves;
}
