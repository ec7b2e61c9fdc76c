// String tables: the localised texts of a package, each a named string resource.
// Stand-in until string tables are built: a list of resources filled by the caller (who owns
// them); adding a resource makes the table its parent.
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/document/namedobject.h"

namespace sorvo {

class StringResource : public NamedObject {
    SORVO_OBJECT(StringResource, NamedObject)
    SORVO_POOLED(StringResource)
    SORVO_ACCEPTS
public:
    const BasicString<unsigned short>& GetString() const { return m_oString; }
    void SetString(const BasicString<unsigned short>& text) { m_oString = text; }

private:
    BasicString<unsigned short> m_oString;
};

class StringTable : public NamedObject {
    SORVO_OBJECT(StringTable, NamedObject)
    SORVO_ACCEPTS
public:
    void AddStringResource(StringResource* poResource);
    unsigned int GetNbStringResource() const { return static_cast<unsigned int>(m_oResources.size()); }
    // The i-th resource; null past the last.
    StringResource* GetStringResourceAt(unsigned int i) const {
        return i < GetNbStringResource() ? m_oResources[i] : nullptr;
    }
    // The first resource, in table order, of the Id (or of the hash of the name); null when none.
    StringResource* GetStringResource(const Id& oId) const { return FindNamed(m_oResources, oId); }
    StringResource* GetStringResource(const BasicString<char>& name, bool bUnused = false) const;

private:
    PointerVector<StringResource*> m_oResources;
};

}  // namespace sorvo
