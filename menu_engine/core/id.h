// sorvo::Id: the identifier of every named thing of the menu engine (objects, actions,
// properties, user-data keys, type names), the standard CRC-32 of the name's bytes. The empty
// name hashes to 0, the invalid Id.
#pragma once
#include "menu_engine/core/basicstring.h"

namespace sorvo {

class Id {
public:
    constexpr Id() = default;
    constexpr explicit Id(unsigned int uiValue) : m_uiValue(uiValue) {}

    static Id Hash(const char* szName);
    static Id Hash(const BasicString<char>& name);

    constexpr bool IsValid() const { return m_uiValue != 0; }
    constexpr unsigned int GetValue() const { return m_uiValue; }
    constexpr operator unsigned int() const { return m_uiValue; }

private:
    unsigned int m_uiValue = 0;
};

}  // namespace sorvo
