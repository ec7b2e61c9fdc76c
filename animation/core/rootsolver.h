// KCore::RootSolver: real roots of cubic and quartic polynomials after Schwarze's closed-form
// solver (Cardano's formula; the quartic through its resolvent cubic and two quadratics), in
// single precision. Coefficients run from the constant term c[0] to the leading term, which must
// not be 0. Roots come in the order they are produced, not sorted.
#pragma once

namespace KCore {

class RootSolver {
public:
    // c[0] + c[1] x + c[2] x^2 + c[3] x^3 = 0: up to 3 roots into s; returns their number.
    static int SolveCubic(const float* c, float* s);
    // c[0] + ... + c[4] x^4 = 0: up to 4 roots into s; returns their number.
    static int SolveQuartic(const float* c, float* s);

private:
    static int SolveQuadric(const float* c, float* s);
};

}  // namespace KCore
