/*
 * Finds fonts by the hash of their name in a list of counted references, and loads those that are
 * missing. A request searches the list first; on a miss the factory makes the font and a file
 * name, the font reads itself, and only a font that loaded joins the list. The root file name has
 * to be set before a request for it to affect where that font is read from.
 */
#include "menu_engine/core/fontserver.h"

#include "menu_engine/core/factory.h"
#include "menu_engine/core/filename.h"

namespace sorvo {

FontServer::~FontServer() {
    delete m_poRootFileName;
    m_oFonts.clear();
}

void FontServer::SetRootFileName(const BasicString<char>& name) {
    if (!m_poRootFileName) {
        Factory* poFactory = Factory::S();
        m_poRootFileName = poFactory ? poFactory->MakeFileName(FILECATEGORY_FONT) : nullptr;
        if (!m_poRootFileName) return;
    }
    m_poRootFileName->SetIdentifier(name.c_str());
}

RefPtr<Font> FontServer::RequestFont(const char* szName, const char* szFile, const Font::ObjectTypeInfo* poType,
                                     Package* poPackage) {
    RefPtr<Font> font = RequestAvailableFont(szName);
    return font.IsValid() ? font : LoadAndRequestFont(szName, szFile, poType, poPackage);
}

RefPtr<Font> FontServer::RequestAvailableFont(const char* szName) {
    // A null name is looked up as the empty string.
    const Id oId = Id::Hash(szName ? szName : "");
    for (const RefPtr<Font>& font : m_oFonts)
        if (font->GetId() == oId) return font;
    return RefPtr<Font>();
}

// Does not search the cache itself: called for a name already held, it adds a second font, while
// lookups go on returning the earlier one.
RefPtr<Font> FontServer::LoadAndRequestFont(const char* szName, const char* szFile, const Font::ObjectTypeInfo* poType,
                                            Package* poPackage) {
    Factory* poFactory = Factory::S();
    if (!poFactory) return RefPtr<Font>();
    // The counted pointer holds the new font, so the early returns below release it without
    // further code.
    RefPtr<Font> font(poFactory->MakeFont(poType));
    if (!font.IsValid()) return RefPtr<Font>();
    FileName* poFile = poFactory->MakeFileName(FILECATEGORY_FONT);
    if (!poFile) return RefPtr<Font>();
    if (m_poRootFileName)
        poFile->SetIdentifier(m_poRootFileName, szFile);
    else
        poFile->SetIdentifier(szFile);
    const bool bLoaded = font->Load(poFile, szName, poPackage);
    delete poFile;
    if (!bLoaded) return RefPtr<Font>();
    // Load has given the font the Id of its name, which is what later lookups compare.
    m_oFonts.push_back(font);
    return font;
}

void FontServer::CleanupFonts() {
    for (auto it = m_oFonts.begin(); it != m_oFonts.end();) {
        // A count of 1 is the cache's own reference. Erasing yields the next position, so the
        // iterator advances only when the font is kept.
        if ((*it)->GetRefCount() <= 1)
            it = m_oFonts.erase(it);
        else
            ++it;
    }
}

Font* FontServer::MakeFont(const Font::ObjectTypeInfo* poType) {
    Factory* poFactory = Factory::S();
    return poFactory ? poFactory->MakeFont(poType) : nullptr;
}

FontFamily* FontServer::MakeFontFamily() {
    Factory* poFactory = Factory::S();
    return poFactory ? poFactory->MakeFontFamily() : nullptr;
}

Font* FontServer::GetFont(int i) const {
    return i >= 0 && static_cast<std::size_t>(i) < m_oFonts.size() ? m_oFonts[static_cast<std::size_t>(i)].GetPtr()
                                                                     : nullptr;
}

}  // namespace sorvo
