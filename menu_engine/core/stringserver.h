// The string server: every string table of the loaded packages, in registration order, and the
// lookup of a localised text by its table and resource Ids. The first registered table of an Id
// answers, so a reference can point into any loaded package. The packages own the tables.
#pragma once
#include "menu_engine/core/memory.h"
#include "menu_engine/core/singleton.h"
#include "menu_engine/core/stringresourceid.h"

namespace sorvo {

class StringResource;
class StringTable;

class StringServer : public Singleton<StringServer> {
    SORVO_HEAP_ALLOCATED
public:
    // Appends the table (a table registered twice is listed twice).
    void RegisterStringTable(StringTable* poTable);
    // Removes the first entry of the table; nothing when it is not listed.
    void UnRegisterStringTable(StringTable* poTable);
    // The resource of the reference in the first registered table of its table Id; null when no
    // table has that Id, that table lacks the string (later tables of the Id are not asked), or
    // the table Id is 0.
    StringResource* FindStringResource(const StringResourceExternalId& roReference) const;
    int GetNbStringTable() const { return static_cast<int>(m_oTables.size()); }

private:
    PointerVector<StringTable*> m_oTables;
};

}  // namespace sorvo
