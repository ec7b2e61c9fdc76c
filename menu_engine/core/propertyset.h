// Reflected properties: an object's set of published properties and the address of one property.
// Stand-in until the engine's properties are built: the names that the engine object's property
// operations take, the address of a property as plain fields, and the kinds of override.
#pragma once
#include "menu_engine/core/specifictype.h"

namespace sorvo {

class PropertySet;

// The address of one property value: a parameter (VoidType when the property takes none), the
// generic property id (0 none), a component (-1 the whole value) and a flag. Stand-in: the
// parameter is kept as given.
class DetailedProperty {
public:
    explicit DetailedProperty(unsigned int uiProperty, int iComponent = -1,
                              const RefPtr<AnonymousType>& parameter = RefPtr<AnonymousType>(&VoidType),
                              bool bFlag = false)
        : m_oParameter(parameter), m_uiProperty(uiProperty), m_iComponent(iComponent), m_bFlag(bFlag) {}

    const RefPtr<AnonymousType>& GetParameter() const { return m_oParameter; }
    unsigned int GetProperty() const { return m_uiProperty; }
    int GetComponent() const { return m_iComponent; }
    bool GetFlag() const { return m_bFlag; }

private:
    RefPtr<AnonymousType> m_oParameter;
    unsigned int m_uiProperty;
    int m_iComponent;
    bool m_bFlag;
};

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
