// String tables: the localised texts of a package. A table is a named list of string resources,
// each a UTF-16 text under its own name (the Id of the name), in file order; it owns them. Texts
// are referred to by (table Id, resource Id) (StringResourceExternalId) and found through the
// string server, where the first registered table of an Id answers. A resource publishes its
// text as STRING (localisable).
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/stringresourceid.h"
#include "menu_engine/document/namedobject.h"

namespace sorvo {

class StringResource : public NamedObject {
    SORVO_OBJECT(StringResource, NamedObject)
    SORVO_POOLED(StringResource)
    SORVO_PROPERTIES(StringResource)
    SORVO_ACCEPTS
public:
    // Replaces the text.
    void Initialize(const BasicString<unsigned short>& text) { m_oString = text; }
    const BasicString<unsigned short>& GetString() const { return m_oString; }
    // How a text refers to the object: its table's Id and its own for a string resource, the
    // invalid reference for anything else (null too).
    static StringResourceExternalId ReferenceOf(const EngineObject* poObject);

    RefPtr<AnonymousType> InternalGetString(const AnonymousType& parameter) const;
    void InternalSetString(const AnonymousType& value, const AnonymousType& parameter);

private:
    BasicString<unsigned short> m_oString;
};

class StringTable : public NamedObject {
    SORVO_OBJECT(StringTable, NamedObject)
    SORVO_ACCEPTS
public:
    StringTable() = default;
    // Destroys the resources.
    ~StringTable() override { DeleteContent(); }
    // The table takes the resource and becomes its parent.
    void AppendStringResource(StringResource* poResource);
    int GetNbStringResource() const { return static_cast<int>(m_oResources.size()); }
    // The resource at the index; null outside the table.
    StringResource* GetStringResource(int iIndex) const;
    // The first resource, in table order, of the Id (or of the hash of the name); null when none.
    // The flag has no effect.
    StringResource* GetStringResource(const Id& oId) const { return FindNamed(m_oResources, oId); }
    StringResource* GetStringResource(const BasicString<char>& name, bool bUnused = false) const;
    // Destroys every resource and empties the table.
    void DeleteContent();

private:
    PointerVector<StringResource*> m_oResources;
};

}  // namespace sorvo
