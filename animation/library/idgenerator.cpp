/*
 * Interns names by linear search, so the cost of a lookup grows with the table.
 */
#include "animation/library/idgenerator.h"

namespace Kinema {

IDGenerator::IDGenerator() : mNames(601) {
    mNames.Reserve(1000);
    // Must be added first so that the empty name gets index 0.
    mNames.Add(KCore::String(""));
}

unsigned int IDGenerator::GenerateIDForString(const char* name) {
    if (!name) name = "";
    for (unsigned int i = 0; i < mNames.GetLength(); ++i)
        if (mNames[i].IsEqual(name)) return i;
    mNames.Add(KCore::String(name));
    return mNames.GetLength() - 1;
}

}  // namespace Kinema
