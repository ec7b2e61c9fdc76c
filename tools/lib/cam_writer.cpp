/*
 * Turns camera curves into the bytes of camera files, and makes curves for simple shots. The Put
 * helpers append little-endian values to a growing buffer; the two Build functions write a header
 * and then the eight curves in array order. StillCamera's result suits BuildCamFile, EasedCamera's
 * suits BuildBezierCamFile.
 */
#include "tools/lib/cam_writer.h"

#include <cstring>

namespace {
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutF32(std::vector<uint8_t>& out, float f) {
    // Copies the bits rather than converting the number: 1.0f is 0x3F800000 and goes out as 00 00
    // 80 3F.
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutKey(std::vector<uint8_t>& out, const CamKey& k) {
    PutF32(out, k.time);
    PutF32(out, k.value);
}
std::vector<uint8_t> Header(const char* magic, uint8_t version) {
    return {static_cast<uint8_t>(magic[0]), static_cast<uint8_t>(magic[1]), static_cast<uint8_t>(magic[2]),
            static_cast<uint8_t>(magic[3]), version, 0};
}
}  // namespace

std::vector<uint8_t> BuildCamFile(const CamCurves& curves, uint8_t version) {
    std::vector<uint8_t> out = Header("ACAF", version);
    for (const std::vector<CamKey>& curve : curves) {
        PutU16(out, static_cast<uint16_t>(curve.size()));
        for (const CamKey& k : curve) PutKey(out, k);
        PutU16(out, 0);
    }
    return out;
}

std::vector<uint8_t> BuildBezierCamFile(const CamBezierCurves& curves, uint8_t version) {
    std::vector<uint8_t> out = Header("ACAM", version);
    for (const std::vector<CamBezierKey>& curve : curves) {
        // The count is of keys, not of the pairs written: 3 keys are followed by 7 pairs, since
        // the outermost handles are left out. It must fit 16 bits.
        PutU16(out, static_cast<uint16_t>(curve.size()));
        for (size_t i = 0; i < curve.size(); ++i) {
            PutKey(out, curve[i].key);
            if (i > 0) PutKey(out, curve[i].in);
            if (i + 1 < curve.size()) PutKey(out, curve[i].out);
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

CamBezierCurves EasedCamera(const std::vector<std::pair<float, CamPose>>& poses) {
    CamBezierCurves curves;
    for (size_t i = 0; i < poses.size(); ++i) {
        const float t = poses[i].first;
        const CamPose& p = poses[i].second;
        const float values[8] = {p.eyeX, p.eyeY, p.eyeZ, p.targetX, p.targetY, p.targetZ, p.tilt, p.fov};
        // The times must ascend. With poses at 0, 3 and 9 seconds the middle key gets handles at 2
        // and 5, and as they hold the key's own value the curve is flat there.
        const float before = i > 0 ? (t - poses[i - 1].first) / 3.0f : 0.0f;
        const float after = i + 1 < poses.size() ? (poses[i + 1].first - t) / 3.0f : 0.0f;
        for (int c = 0; c < 8; ++c)
            curves[c].push_back({{t, values[c]}, {t - before, values[c]}, {t + after, values[c]}});
    }
    return curves;
}
