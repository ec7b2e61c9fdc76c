/*
 * Keeps borrowed table pointers in a list and scans it from the front on each lookup, so a table
 * must be unregistered before it is destroyed.
 */
#include "menu_engine/core/stringserver.h"

#include <algorithm>

#include "menu_engine/document/stringtable.h"

namespace sorvo {

void StringServer::RegisterStringTable(StringTable* poTable) { m_oTables.push_back(poTable); }

void StringServer::UnRegisterStringTable(StringTable* poTable) {
    const auto it = std::find(m_oTables.begin(), m_oTables.end(), poTable);
    if (it != m_oTables.end()) m_oTables.erase(it);
}

StringResource* StringServer::FindStringResource(const StringResourceExternalId& roReference) const {
    // Refused up front, or a table whose own Id is unset would match.
    if (!roReference.GetStringTableId().IsValid()) return nullptr;
    for (const StringTable* poTable : m_oTables)
        if (poTable && poTable->GetId() == roReference.GetStringTableId())
            return poTable->GetStringResource(roReference.GetStringResourceId());
    return nullptr;
}

}  // namespace sorvo
