// KCore::SwingAndTwist: a rotation split into a swing about an axis in the XY plane and a twist
// about Z (q = swing rotation x twist rotation), with limits for both.
//
// The swing is the swing axis scaled by the swing angle (radians); the twist is the angle about Z.
// Swing limits are half-extents (about X, about Y) of an ellipse or a rectangle around (0, 0);
// twist limits are (minimum, maximum).
#pragma once

#include "animation/core/matrix.h"
#include "animation/core/vector.h"

namespace KCore {

class SwingAndTwist {
public:
    explicit SwingAndTwist(const TMatrix<float>& matrix);

    // The shortest-arc rotation taking Z to the swing's direction, after the twist.
    TMatrix<float> ToMatrix() const;
    // Each return true when the value was moved.
    bool ConstrainSwingWithRectangle(const TVector2<float>& limits);
    // Moves a swing outside the ellipse to its nearest point on it; a half-axis below 0.05 in
    // magnitude makes it the rectangle clamp.
    bool ConstrainSwingWithEllipse(const TVector2<float>& halfAxes);
    bool ConstrainTwist(const TVector2<float>& limits);

    TVector2<float> mSwing;
    float mTwist;
};

}  // namespace KCore
