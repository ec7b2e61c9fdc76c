#include "animation/library/random.h"

namespace Kinema {

namespace {

unsigned int sState = 1;

}  // namespace

void Random::Seed(unsigned int seed) { sState = seed; }

unsigned int Random::Next() {
    // A linear congruential step; the high bits are the better ones.
    sState = sState * 1103515245u + 12345u;
    return (sState >> 16) & kMax;
}

}  // namespace Kinema
