// How the display stack masks, blends and addresses textures. The names of the values are the
// engine's tag tables (sorvo::Util); each enumeration's count is its invalid value, and a
// blending mode of BLENDING_COUNT tells the renderer that no mode has been applied yet.
#pragma once

namespace sorvo {

enum MaskMode : int {
    MASKMODE_NOMASK = 0,
    MASKMODE_SETMASK = 1,
    MASKMODE_USEMASK = 2,
    MASKMODE_USEMASK_INVERTED = 3,
    MASKMODE_COUNT = 4,
};

enum BlendingMode : int {
    BLENDING_NORMAL = 0,
    BLENDING_NEGATIVE = 1,
    BLENDING_PLAIN_COLOR = 2,
    BLENDING_PLAIN_ALPHA = 3,
    BLENDING_SILHOUETTE = 4,
    BLENDING_BURN = 5,
    BLENDING_BURN_2X = 6,
    BLENDING_BURN_4X = 7,
    BLENDING_DODGE = 8,
    BLENDING_DODGE_2X = 9,
    BLENDING_DODGE_4X = 10,
    BLENDING_DARKEN = 11,
    BLENDING_DARKEN_2X = 12,
    BLENDING_DARKEN_4X = 13,
    BLENDING_LIGHTEN = 14,
    BLENDING_LIGHTEN_2X = 15,
    BLENDING_LIGHTEN_4X = 16,
    BLENDING_ADD = 17,
    BLENDING_GHOST = 18,
    BLENDING_INVERT = 19,
    BLENDING_MULTIPLY = 20,
    BLENDING_MODULATE = 21,
    BLENDING_ONLY_ALPHA = 22,
    BLENDING_CUSTOM1 = 23,
    BLENDING_CUSTOM2 = 24,
    BLENDING_CUSTOM3 = 25,
    BLENDING_CUSTOM4 = 26,
    BLENDING_COUNT = 27,
};

enum AddressingMode : int {
    ADDRESSING_WRAP = 0,
    ADDRESSING_MIRROR = 1,
    ADDRESSING_CLAMP = 2,
    ADDRESSING_BORDER = 3,
    ADDRESSING_COUNT = 4,
};

}  // namespace sorvo
