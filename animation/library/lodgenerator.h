// Kinema::LODGenerator: an empty object owned by the library manager.
#pragma once

#include "animation/core/array.h"
#include "animation/core/memory.h"

namespace Kinema {

class LODGenerator {
public:
    KCORE_MEMORY_CATEGORY(602)

    LODGenerator() : mFirst(602), mSecond(602) {}

private:
    KCore::Array<unsigned int> mFirst;
    KCore::Array<unsigned int> mSecond;
};

}  // namespace Kinema
