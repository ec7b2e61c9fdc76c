// What the drawing widgets share: the display stack's colour applied to a colour, the test for a
// fully transparent quad, and the transform of a rectangle state (its box's top left corner, then
// its rotation about its origin) pushed on the matrix stack.
#pragma once
#include "menu_engine/core/geometry.h"
#include "menu_engine/core/screencolor.h"

namespace sorvo {

class RectState;

namespace widgetdraw {

// Single-precision machine epsilon (2^-23): rotations and scales within it count as none.
constexpr float kfEpsilon = 1.0f / 8388608.0f;

inline bool IsTurned(float fRotation) { return fRotation < -kfEpsilon || fRotation > kfEpsilon; }

// The colour times the display stack's current colour (a level pushed, modulated, read, popped);
// the colour itself without a display stack.
ScreenColor Modulated(const ScreenColor& roColor);

// True when all four colours have alpha 0 and the display stack does not render transparent
// objects: such a quad is not sent.
bool IsHidden(const ScreenColor* poColors);

// Pushes the matrix stack, translated to the box's top left corner and turned by the state's
// rotation about its origin when there is one; the renderer is not told.
void PushRectTransform(const RectState& roState, const Rect2D<short>& roBox);
void PopTransform();

// Sends the quad's four corners (0, 0), (w, 0), (w, h), (0, h) at the display stack's depth with
// the colours, and the texture coordinates when given (u, v per corner).
void SendQuad(float fX1, float fX2, float fY1, float fY2, const ScreenColor* poColors, const float (*pafUV)[2]);

}  // namespace widgetdraw
}  // namespace sorvo
