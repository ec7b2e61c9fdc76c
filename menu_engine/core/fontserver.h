// The font server: one shared, counted font per font name. Packages ask it for the fonts they
// list; a font not yet loaded is made by the factory and read from its file, named relative to the
// server's root file name. A font that fails to load is not kept, so a later request tries its
// file again. CleanupFonts drops the fonts nobody but the server holds.
#pragma once
#include "menu_engine/core/anonymoustype.h"
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/font.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/singleton.h"

namespace sorvo {

class FileName;
class FontFamily;
class Package;

class FontServer : public Singleton<FontServer> {
    SORVO_HEAP_ALLOCATED
public:
    FontServer() = default;
    // Destroys the root file name and releases every cached font.
    ~FontServer() override;
    void Initialize() override {}

    // Font files are named relative to this name (made on first use, font file category).
    void SetRootFileName(const BasicString<char>& name);
    const FileName* GetRootFileName() const { return m_poRootFileName; }

    // The cached font of the name, else the font loaded from the file; null when it cannot be.
    RefPtr<Font> RequestFont(const char* szName, const char* szFile, const Font::ObjectTypeInfo* poType,
                             Package* poPackage);
    // The first cached font whose Id is the name's (of any kind); null when none.
    RefPtr<Font> RequestAvailableFont(const char* szName);
    // A new font of the kind, loaded from the file and cached; null when the factory makes no such
    // font or the load fails (nothing is cached then).
    RefPtr<Font> LoadAndRequestFont(const char* szName, const char* szFile, const Font::ObjectTypeInfo* poType,
                                    Package* poPackage);
    // Drops, in cache order, every font that only the cache holds.
    void CleanupFonts();

    Font* MakeFont(const Font::ObjectTypeInfo* poType);
    FontFamily* MakeFontFamily();

    int GetNbFonts() const { return static_cast<int>(m_oFonts.size()); }
    // Null past the end.
    Font* GetFont(int i) const;

private:
    Vector<RefPtr<Font>> m_oFonts;
    FileName* m_poRootFileName = nullptr;  // owned
};

}  // namespace sorvo
