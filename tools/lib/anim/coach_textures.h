// Pictures of the coach's texture layers (CoachTextureName): the outfit in a given colour with
// seams and a side stripe, the skin and the face, the eyes (white, iris and pupil toward the
// front pole, where the eye tubes end), the hair in strands and the eyelashes as a fringe whose
// gaps are transparent (both names carry "_alpha_", so the game draws them alpha-tested).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/anim/coach.h"

namespace coach {

constexpr unsigned int kMinTextureSize = 8, kMaxTextureSize = 256;

struct TexturePixels {
    unsigned int size = 0;      // width and height
    std::vector<uint8_t> rgba;  // rows from the top (v = 0), four bytes a pixel
};

// The outfit colours of the ten outfits, in the game's order of colours.
enum EOutfitColour { OUTFIT_GREY, OUTFIT_PURPLE, OUTFIT_TURQUOISE, OUTFIT_YELLOW, OUTFIT_BLUE, NUM_OUTFIT_COLOURS };
extern const char* const kOutfitColourNames[NUM_OUTFIT_COLOURS];  // "Grey", "Purple", ...
extern const uint8_t kOutfitColours[NUM_OUTFIT_COLOURS][3];        // RGB

// The picture of the material's layer, `size` a power of two from kMinTextureSize to
// kMaxTextureSize; false with `error` set for another size.
bool CoachTexture(const Options& options, EMaterial material, EOutfitColour colour, unsigned int size,
                  TexturePixels& out, std::string& error);

}  // namespace coach
