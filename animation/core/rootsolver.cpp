#include "animation/core/rootsolver.h"

#include <cmath>

#include "animation/core/kmath.h"

namespace KCore {

namespace {

bool IsZero(float v) { return v >= -1e-6f && v <= 1e-6f; }

float CubeRoot(float v) {
    if (v > 0.0f) return std::pow(v, 0.333333f);
    if (v < 0.0f) return -std::pow(-v, 0.333333f);
    return 0.0f;
}

}  // namespace

int RootSolver::SolveQuadric(const float* c, float* s) {
    // x^2 + p x + q = 0 with p halved.
    const float p = c[1] / (2.0f * c[2]);
    const float q = c[0] / c[2];
    const float d = p * p - q;
    if (IsZero(d)) {
        s[0] = -p;
        return 1;
    }
    if (d < 0.0f) return 0;
    const float root = std::sqrt(d);
    s[0] = root - p;
    s[1] = -root - p;
    return 2;
}

int RootSolver::SolveCubic(const float* c, float* s) {
    const float third = 0.33333334f;
    // x^3 + A x^2 + B x + C = 0, then x = y - A/3 gives y^3 + p y + q = 0.
    const float a = c[2] / c[3], b = c[1] / c[3], cc = c[0] / c[3];
    const float sqA = a * a;
    const float p = third * (-third * sqA + b);
    const float q = 0.5f * (2.0f / 27.0f * a * sqA - third * a * b + cc);
    const float cbP = p * p * p;
    const float d = q * q + cbP;
    int num;
    if (IsZero(d)) {
        if (IsZero(q)) {  // one triple root
            s[0] = 0.0f;
            num = 1;
        } else {  // one single and one double root
            const float u = CubeRoot(-q);
            s[0] = 2.0f * u;
            s[1] = -u;
            num = 2;
        }
    } else if (d < 0.0f) {  // three real roots
        // Rounding can take the cosine a little past 1.
        float cosine = -q / std::sqrt(-cbP);
        cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
        const float phi = third * std::acos(cosine);
        const float t = 2.0f * std::sqrt(-p);
        s[0] = t * std::cos(phi);
        s[1] = -t * std::cos(phi + Math::pi / 3.0f);
        s[2] = -t * std::cos(phi - Math::pi / 3.0f);
        num = 3;
    } else {  // one real root
        const float root = std::sqrt(d);
        s[0] = CubeRoot(root - q) - CubeRoot(root + q);
        num = 1;
    }
    const float sub = third * a;
    for (int i = 0; i < num; ++i) s[i] -= sub;
    return num;
}

int RootSolver::SolveQuartic(const float* c, float* s) {
    // x^4 + A x^3 + B x^2 + C x + D = 0, then x = y - A/4 gives y^4 + p y^2 + q y + r = 0.
    const float a = c[3] / c[4], b = c[2] / c[4], cc = c[1] / c[4], d = c[0] / c[4];
    const float sqA = a * a;
    const float p = -3.0f / 8.0f * sqA + b;
    const float q = 1.0f / 8.0f * sqA * a - 0.5f * a * b + cc;
    const float r = -3.0f / 256.0f * sqA * sqA + 1.0f / 16.0f * sqA * b - 0.25f * a * cc + d;
    float coeffs[4];
    int num;
    if (IsZero(r)) {  // y (y^3 + p y + q) = 0
        coeffs[0] = q;
        coeffs[1] = p;
        coeffs[2] = 0.0f;
        coeffs[3] = 1.0f;
        num = SolveCubic(coeffs, s);
        s[num++] = 0.0f;
    } else {
        // One root z of the resolvent cubic gives two quadratics.
        coeffs[0] = 0.5f * r * p - 1.0f / 8.0f * q * q;
        coeffs[1] = -r;
        coeffs[2] = -0.5f * p;
        coeffs[3] = 1.0f;
        SolveCubic(coeffs, s);
        const float z = s[0];
        float u = z * z - r, v = 2.0f * z - p;
        if (IsZero(u))
            u = 0.0f;
        else if (u > 0.0f)
            u = std::sqrt(u);
        else
            return 0;
        if (IsZero(v))
            v = 0.0f;
        else if (v > 0.0f)
            v = std::sqrt(v);
        else
            return 0;
        coeffs[0] = z - u;
        coeffs[1] = q < 0.0f ? -v : v;
        coeffs[2] = 1.0f;
        num = SolveQuadric(coeffs, s);
        coeffs[0] = z + u;
        coeffs[1] = q < 0.0f ? v : -v;
        coeffs[2] = 1.0f;
        num += SolveQuadric(coeffs, s + num);
    }
    const float sub = 0.25f * a;
    for (int i = 0; i < num; ++i) s[i] -= sub;
    return num;
}

}  // namespace KCore
