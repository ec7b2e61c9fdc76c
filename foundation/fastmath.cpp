#include "foundation/fastmath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

float f4PISINTABLE[16385];
float gfSqrtTab[65536];

namespace {

// Fills both tables before any other static initialiser of the program runs.
struct TableInit {
    TableInit() {
        // By quarter periods, so that the multiples of pi/2 come out exactly 0, 1 and -1.
        const double step = 2.0 * 3.14159265358979323846 / 8192.0;
        for (int k = 0; k <= 16384; ++k) {
            const int quarter = (k % 8192) / 2048;
            const double a = (k % 2048) * step;
            const double v = quarter % 2 ? std::cos(a) : std::sin(a);
            const float f = static_cast<float>(quarter >= 2 ? -v : v);
            f4PISINTABLE[k] = f == 0.0f ? 0.0f : f;
        }
        for (int i = 0; i < 65536; ++i) {
            double x = 1.0 + (i % 32768) * 256.0 / 8388608.0;
            if (i < 32768) x *= 2.0;
            gfSqrtTab[i] = static_cast<float>(std::nearbyint((std::sqrt(x) - 1.0) * 8388608.0));
        }
    }
};
TableInit s_tableInit __attribute__((init_priority(101)));

uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof(b));
    return b;
}

}  // namespace

float fSin(float fRadians) {
    // n is the argument's count of whole turns, truncated toward zero; done in float so that
    // no argument overflows an integer.
    const float n = std::trunc(fRadians * 0.159155f);
    const float r = fRadians - 6.2831855f * n + 6.2831855f;
    float k = r * 1303.7972f + 0.5f;
    if (!(k >= 0.0f)) k = 0.0f;  // also NaN
    if (k > 16384.0f) k = 16384.0f;
    return f4PISINTABLE[static_cast<int>(k)];
}

float fCos(float fRadians) { return fSin(fRadians + 1.5707964f); }

float fSqrt(float fX) {
    const uint32_t b = Bits(fX);
    if (b == 0) return 0.0f;
    constexpr uint32_t kOne = 0x3F800000u;  // bit pattern of 1.0
    const uint32_t index = (b >> 8) & 0xFFFFu;
    const uint32_t exponent = (((b - kOne) >> 1) + kOne) & 0x7F800000u;
    const uint32_t result = exponent | static_cast<uint32_t>(gfSqrtTab[index]);
    float f;
    std::memcpy(&f, &result, sizeof(f));
    return f;
}
