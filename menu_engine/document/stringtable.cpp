// Stand-in until string tables are built.
#include "menu_engine/document/stringtable.h"

#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(StringResource, NamedObject);
SORVO_DEFINE_TYPE(StringTable, NamedObject);

SORVO_DEFINE_CENSUS_POOL(StringResource);
SORVO_DEFINE_ACCEPT(StringResource)
SORVO_DEFINE_ACCEPT(StringTable)

void StringTable::AddStringResource(StringResource* poResource) {
    if (!poResource) return;
    m_oResources.push_back(poResource);
    poResource->SetParent(this);
}

StringResource* StringTable::GetStringResource(const BasicString<char>& name, bool) const {
    return GetStringResource(Id::Hash(name));
}

}  // namespace sorvo
