// Constants and small helpers of the animation core library's maths.
#pragma once

namespace KCore {

struct Math {
    static constexpr float pi = 3.14159265f;
    static constexpr float halfPi = 1.5707964f;
    static constexpr float epsilon = 0.00001f;
    static constexpr float sqrtHalf = 0.70710677f;
};

template <typename T>
inline T Min(T a, T b) { return b < a ? b : a; }
template <typename T>
inline T Max(T a, T b) { return a < b ? b : a; }
template <typename T>
inline T Min3(T a, T b, T c) { return Min(Min(a, b), c); }
template <typename T>
inline T Max3(T a, T b, T c) { return Max(Max(a, b), c); }

}  // namespace KCore
