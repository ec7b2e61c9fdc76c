// Kinema::Random: the library's own stream of 15-bit random numbers (instance picks among clones,
// the start of the bounds timer). It is apart from the C library's rand(), so that loading
// actors never shifts the draws of the game that uses the library.
#pragma once

namespace Kinema {

class Random {
public:
    static constexpr unsigned int kMax = 0x7FFF;

    // Starts the stream again from the seed (the stream starts from seed 1).
    static void Seed(unsigned int seed);
    // The next number, 0 to kMax.
    static unsigned int Next();
};

}  // namespace Kinema
