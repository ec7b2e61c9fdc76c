// Stand-in until the game menus are built.
#include "menus/sorvomanager.h"

#include <cstring>

#include "foundation/error.h"

namespace SorvoCorvane {

SorvoManager& SorvoManager::GetSingleton() {
    static SorvoManager s_oHost;
    return s_oHost;
}

int SorvoManager::iFind(const sorvo::BasicString<char>& name) const {
    for (int i = 0; i < m_iUserDataCount; ++i)
        if (name == m_aoUserData[i].szName) return i;
    return -1;
}

void SorvoManager::SetUserData(const sorvo::BasicString<char>& name, sorvo::Variant value) {
    const int i = iFind(name);
    TItem* po = i >= 0 ? &m_aoUserData[i] : nullptr;
    if (!po) {
        if (name.size() >= NAME_SIZE || m_iUserDataCount >= MAX_USER_DATA) {
            scr_printf("User data %s not stored: %s\n", name.c_str(),
                       name.size() >= NAME_SIZE ? "name too long" : "table full");
            return;
        }
        po = &m_aoUserData[m_iUserDataCount++];
        std::memcpy(po->szName, name.c_str(), name.size() + 1);
    }
    po->oValue = value;
}

const sorvo::Variant* SorvoManager::poGetUserData(const sorvo::BasicString<char>& name) const {
    const int i = iFind(name);
    return i >= 0 ? &m_aoUserData[i].oValue : nullptr;
}

}  // namespace SorvoCorvane
