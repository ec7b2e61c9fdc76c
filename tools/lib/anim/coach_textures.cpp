/*
 * Paints square RGBA pictures pixel by pixel from formulas, reading no image. CoachTexture checks
 * its arguments, then asks Pixel for the colour at each pixel's centre and rounds the result to
 * bytes with Clamp. Pixel chooses a pattern by material and works in doubles on the 0 to 255
 * scale. Nothing random or remembered takes part, so equal arguments give equal pictures.
 */
#include "tools/lib/anim/coach_textures.h"

#include <algorithm>
#include <cmath>

namespace coach {

const char* const kOutfitColourNames[NUM_OUTFIT_COLOURS] = {"Grey", "Purple", "Turquoise", "Yellow", "Blue"};
const uint8_t kOutfitColours[NUM_OUTFIT_COLOURS][3] = {
    {128, 128, 136}, {122, 62, 160}, {40, 176, 176}, {228, 196, 48}, {44, 84, 196}};

namespace {

uint8_t Clamp(double v) { return static_cast<uint8_t>(std::max(0.0, std::min(255.0, std::round(v)))); }

// A small repeatable grain in [-1, 1] from the pixel's place.
double Grain(unsigned int x, unsigned int y) {
    // Unsigned arithmetic wraps, so the hash is defined for every x and y. Its low byte sets the
    // result: 0 gives -1, 255 gives 255 / 127.5 - 1 = 1.
    unsigned int h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xff) / 127.5 - 1.0;
}

struct RGBA {
    double r, g, b, a;
};

RGBA Pixel(EMaterial material, bool ivrel, const uint8_t (&outfit)[3], double u, double v, unsigned int x,
           unsigned int y) {
    const double grain = Grain(x, y);
    switch (material) {
        case MATERIAL_OUTFIT: {
            // Seams at the edges of each part's cell (8 x 4 cells) and a lighter stripe down the side.
            const double cu = std::fmod(u * 8.0, 1.0), cv = std::fmod(v * 4.0, 1.0);
            double shade = 1.0 + 0.04 * grain;
            // At size 256 a cell is 32 by 64 pixels, so the seam is one pixel wide at each side
            // and two at top and bottom.
            if (cu < 0.04 || cu > 0.96 || cv < 0.03 || cv > 0.97) shade *= 0.8;
            const bool stripe = std::fabs(cu - 0.25) < 0.03 || std::fabs(cu - 0.75) < 0.03;
            // The lift moves a channel 35% of its way to 255: 128 becomes 128 + 127 * 0.35 = 172
            // before grain.
            const double lift = stripe ? 0.35 : 0.0;
            return {outfit[0] * shade + (255 - outfit[0]) * lift, outfit[1] * shade + (255 - outfit[1]) * lift,
                    outfit[2] * shade + (255 - outfit[2]) * lift, 255};
        }
        case MATERIAL_SKIN:
        case MATERIAL_FACE: {
            const double base[3] = {ivrel ? 200.0 : 214.0, ivrel ? 150.0 : 168.0, ivrel ? 112.0 : 130.0};
            // Only red is raised, by 10 at v = 0.55 and under 4 a sixth away, so the face
            // otherwise keeps the skin's colour.
            const double cheek = material == MATERIAL_FACE ? 10.0 * std::exp(-std::pow((v - 0.55) * 6.0, 2)) : 0.0;
            return {base[0] + cheek + 3 * grain, base[1] + 3 * grain, base[2] + 3 * grain, 255};
        }
        case MATERIAL_EYES: {
            // v runs from the back pole (0) to the pupil's pole in front (1).
            if (v > 0.93) return {16, 14, 12, 255};
            // The pupil must be tested first, because its v passes this test too.
            if (v > 0.78) {
                // A whole number of waves makes the pattern meet itself where u wraps from 1 to 0;
                // brightness runs from 0.6 to 1.
                const double ring = 0.8 + 0.2 * std::cos(u * 6.2831853 * 12.0);
                return ivrel ? RGBA{60 * ring, 110 * ring, 70 * ring, 255} : RGBA{92 * ring, 62 * ring, 38 * ring, 255};
            }
            return {240 + 4 * grain, 238 + 4 * grain, 236 + 4 * grain, 255};
        }
        case MATERIAL_HAIR: {
            const double strand = 0.85 + 0.15 * std::sin(u * 6.2831853 * 40.0 + 3.0 * std::sin(v * 9.0));
            const double base[3] = {ivrel ? 160.0 : 90.0, ivrel ? 110.0 : 60.0, ivrel ? 50.0 : 40.0};
            return {base[0] * strand, base[1] * strand, base[2] * strand, 255};
        }
        default: {
            // Lashes: dark hairs with transparent gaps, fading toward their tips.
            const double hair = std::fmod(u * 24.0, 1.0) < 0.5 ? 1.0 : 0.0;
            // Alpha is 0 or 255, nothing between: u = 0.01 gives 0.24, a hair; u = 0.03 gives
            // 0.72, a gap.
            const double alpha = hair * (v < 0.85 ? 1.0 : 0.0);
            return {30, 22, 20, 255 * alpha};
        }
    }
}

}  // namespace

bool CoachTexture(const Options& options, EMaterial material, EOutfitColour colour, unsigned int size,
                  TexturePixels& out, std::string& error) {
    // A power of two shares no bit with its predecessor: 64 & 63 is 0, but 96 & 95 is 64. Zero
    // would pass that, and is stopped by the minimum.
    if (size < kMinTextureSize || size > kMaxTextureSize || (size & (size - 1))) {
        error = "a coach texture of " + std::to_string(size) + " pixels: the size must be a power of two from " +
                std::to_string(kMinTextureSize) + " to " + std::to_string(kMaxTextureSize);
        return false;
    }
    if (material < 0 || material >= NUM_MATERIALS || colour < 0 || colour >= NUM_OUTFIT_COLOURS) {
        error = "no such coach material or outfit colour";
        return false;
    }
    const bool ivrel = options.model == kModels[1];
    out.size = size;
    out.rgba.assign(size * size * 4u, 0);
    for (unsigned int y = 0; y < size; ++y)
        for (unsigned int x = 0; x < size; ++x) {
            const RGBA p = Pixel(material, ivrel, kOutfitColours[colour], (x + 0.5) / size, (y + 0.5) / size, x, y);
            uint8_t* at = &out.rgba[(static_cast<size_t>(y) * size + x) * 4];
            at[0] = Clamp(p.r);
            at[1] = Clamp(p.g);
            at[2] = Clamp(p.b);
            at[3] = Clamp(p.a);
        }
    return true;
}

}  // namespace coach
