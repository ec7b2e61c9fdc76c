// Stand-in until string tables are built.
#include "menu_engine/document/stringtable.h"

namespace sorvo {

SORVO_DEFINE_TYPE(StringResource, NamedObject);
SORVO_DEFINE_TYPE(StringTable, NamedObject);

void StringTable::AddStringResource(StringResource* poResource) {
    if (!poResource) return;
    m_oResources.push_back(poResource);
    poResource->SetParent(this);
}

StringResource* StringTable::GetStringResource(const BasicString<char>& name, bool) const {
    return GetStringResource(Id::Hash(name));
}

}  // namespace sorvo
