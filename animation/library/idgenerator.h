// Kinema::IDGenerator: the library-wide table turning names into small identifiers and back.
// A name's identifier is its index in the table; identifier 0 is the empty name. Identifiers
// are never removed, and names compare case-sensitively.
#pragma once

#include "animation/core/array.h"
#include "animation/core/kstring.h"
#include "animation/core/memory.h"

namespace Kinema {

class IDGenerator {
public:
    KCORE_MEMORY_CATEGORY(601)

    IDGenerator();
    // The identifier of a name, registering it first when it is new (a null name counts as "").
    unsigned int GenerateIDForString(const char* name);
    // The registered name of an identifier that was generated (unchecked).
    const KCore::String& GetName(unsigned int id) const { return mNames[id]; }
    unsigned int GetNumIDs() const { return mNames.GetLength(); }

private:
    KCore::Array<KCore::String> mNames;
};

}  // namespace Kinema
