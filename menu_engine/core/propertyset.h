// Reflected properties: an object's set of published properties and the address of one property.
// Stand-in until the engine's properties are built: the names that the engine object's property
// operations take, and the kinds of override.
#pragma once

namespace sorvo {

class PropertySet;
class DetailedProperty;

// The kind of a property override.
struct StateOverride {
    enum Type {
        NO_INTERPOLATION = 0,  // the property carries no interpolation flag: nothing to override
        OVERRIDDEN = 1,
        OVERRIDE_REMOVED = 2,
        MIXED = 3,  // reported by a group whose members differ
        NOT_OVERRIDDEN = 4,
        RESTORED = 5,
    };
};

}  // namespace sorvo
