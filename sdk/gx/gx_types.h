// Basic value types of the graphics library.
#pragma once
#include "sdk/os/types.h"

struct GXColor {
    u8 r, g, b, a;
};
struct GXColorS10 {
    s16 r, g, b, a;
};
