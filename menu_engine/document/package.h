// Menu packages and the engine root. A package is one loaded menu document: it owns its areas
// (pages are areas), the drawing resources they use (materials, font families, the fonts of its
// font substitutions), its string table and its table of generic objects, and holds counted
// references to the fonts it lists (the font server shares those). It states the display size
// and offset its pages were laid out for, read through DisplayConfiguration (the parent of every
// page), and the shortest time per frame of its areas. Adding an area, material, font family or
// the string table makes the package its parent and counts its class in the census; removing an
// area hands it back undestroyed and without parent.
// Destruction: the areas, the materials, the font families, the font list (then the font server
// drops the fonts nobody holds), the substitutions with their fonts, the string table, the
// generic-object table, the file name.
// Published: SIZE (display size), ORIGIN (display offset), DEFAULT_MATERIAL.
//
// The engine root lists the loaded packages in load order; it neither owns them nor becomes their
// parent. Links between packages find packages there by Id.
#pragma once
#include "menu_engine/core/anonymoustype.h"
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/objecttypecollection.h"
#include "menu_engine/core/userdata.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/fontfamily.h"
#include "menu_engine/document/material.h"
#include "menu_engine/document/namedobject.h"

namespace sorvo {

class FileName;
class Font;
class GenericObjectTable;
class StringTable;

class DisplayConfiguration : public UserData {
    SORVO_OBJECT(DisplayConfiguration, UserData)
public:
    virtual short GetDisplayWidth() const = 0;
    virtual short GetDisplayHeight() const = 0;
    virtual short GetDisplayOffsetX() const = 0;
    virtual short GetDisplayOffsetY() const = 0;
};

class Package : public DisplayConfiguration {
    SORVO_OBJECT(Package, DisplayConfiguration)
    SORVO_PROPERTIES(Package)
    SORVO_ACCEPTS
public:
    // A font name standing for another font; the package owns the font.
    struct FontSubstsPair {
        SORVO_HEAP_ALLOCATED
    public:
        BasicString<char> m_oName;
        RefPtr<Font> m_oFont;
    };

    // 640 x 480 at (0, 0), no area, minimum time per frame -1, no file name yet.
    Package();
    ~Package() override;

    short GetDisplayWidth() const override { return m_sDisplayWidth; }
    short GetDisplayHeight() const override { return m_sDisplayHeight; }
    short GetDisplayOffsetX() const override { return m_sDisplayOffsetX; }
    short GetDisplayOffsetY() const override { return m_sDisplayOffsetY; }
    void SetDisplaySize(short sWidth, short sHeight);
    void SetDisplayOffset(short sX, short sY);

    // The identifier of the file the package was read from, kept in a file name of the package
    // kind (the factory's, made on first use).
    void SetFileName(const BasicString<char>& roFileName);
    // Null for a package that was given no file name (one made in memory).
    const FileName* GetFileName() const { return m_poFileName; }

    // Areas. Appending takes the area and recomputes the minimum time per frame; removing hands
    // the area back (null when it is not in the package).
    void AppendArea(Area* poArea);
    Area* RemoveArea(Area* poArea);
    int GetNbArea() const { return static_cast<int>(m_oAreas.size()); }
    // Null outside the list (as for every indexed getter below).
    Area* GetArea(int i) const;
    void ReserveNbArea(int n);
    // The first area, in list order, of the Id (or of the hash of the name; the flag has no
    // effect); null when none.
    Area* FindArea(Id oId) const { return FindNamed(m_oAreas, oId); }
    Area* FindArea(const BasicString<char>& name, bool bUnused = false) const;

    // The smallest time per frame of the areas in milliseconds; -1 without areas.
    void UpdateMinTimePerFrame();
    int GetMinTimePerFrame() const { return m_iMinTimePerFrame; }
    void SetMinTimePerFrame(int iMs) { m_iMinTimePerFrame = iMs; }

    // Materials, taken by the package.
    void InsertMaterial(Material* poMaterial);
    int GetNbMaterial() const { return static_cast<int>(m_oMaterials.size()); }
    Material* GetMaterial(int i) const;
    void ReserveNbMaterial(int n);
    Material* FindMaterial(Id oId) const { return FindNamed(m_oMaterials, oId); }
    Material* FindMaterial(const BasicString<char>& name) const { return FindMaterial(Id::Hash(name)); }
    // Calls every material's hook with the new and the previous default, then keeps the new one.
    void SetDefaultMaterial(Material* poMaterial);
    // The material that texts and shapes without one of their own use; null at construction.
    Material* GetDefaultMaterial() const { return m_poDefaultMaterial; }

    // Fonts: counted references to fonts of the font server.
    void AppendFont(const RefPtr<Font>& font);
    int GetNbFont() const { return static_cast<int>(m_oFonts.size()); }
    RefPtr<Font> GetFont(int i) const;
    // The font of the substitution of exactly that name, else the first listed font whose Id is
    // the name's; null when none.
    Font* GetFont(const char* szName) const;

    // Font substitutions, in the order added; the package takes the font.
    void AddFontSubst(const char* szName, Font* poFont);
    Font* GetFontSubst(const char* szName) const;
    int GetNbFontSubst() const { return static_cast<int>(m_oFontSubsts.size()); }
    const FontSubstsPair* GetFontSubst(int i) const;

    // Font families, taken by the package.
    void AppendFontFamily(FontFamily* poFamily);
    int GetNbFontFamilies() const { return static_cast<int>(m_oFontFamilies.size()); }
    FontFamily* GetFontFamily(int i) const;
    FontFamily* FindFontFamily(Id oId) const { return FindNamed(m_oFontFamilies, oId); }
    FontFamily* FindFontFamily(const BasicString<char>& name) const { return FindFontFamily(Id::Hash(name)); }

    // The string table (taken, the package becomes its parent) and the table of named entry points
    // (taken, no parent); null when the package has none.
    void SetStringTable(StringTable* poTable);
    StringTable* GetStringTable() const { return m_poStringTable; }
    void SetGenericObjectTable(GenericObjectTable* poTable) { m_poGenericObjectTable = poTable; }
    GenericObjectTable* GetGenericObjectTable() const { return m_poGenericObjectTable; }

    // The package's areas, materials, fonts and font families counted by class.
    const ObjectTypeCollection& GetCensus() const { return m_oCensus; }

    RefPtr<AnonymousType> InternalGetSize(const AnonymousType& parameter) const;
    void InternalSetSize(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetOrigin(const AnonymousType& parameter) const;
    void InternalSetOrigin(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetDefaultMaterial(const AnonymousType& parameter) const;
    void InternalSetDefaultMaterial(const AnonymousType& value, const AnonymousType& parameter);

private:
    PointerVector<Area*> m_oAreas;
    PointerVector<Material*> m_oMaterials;
    Vector<RefPtr<Font>> m_oFonts;
    PointerVector<FontSubstsPair*> m_oFontSubsts;
    short m_sDisplayWidth = 640;
    short m_sDisplayHeight = 480;
    short m_sDisplayOffsetX = 0;
    short m_sDisplayOffsetY = 0;
    FileName* m_poFileName = nullptr;
    Material* m_poDefaultMaterial = nullptr;
    StringTable* m_poStringTable = nullptr;
    GenericObjectTable* m_poGenericObjectTable = nullptr;
    PointerVector<FontFamily*> m_oFontFamilies;
    int m_iMinTimePerFrame = -1;
    ObjectTypeCollection m_oCensus;
};

class EngineRoot : public EngineObject {
    SORVO_OBJECT(EngineRoot, EngineObject)
    SORVO_ACCEPTS
public:
    // Appends the package (counted once more in the census).
    void AppendPackage(Package* poPackage);
    // Removes the package and hands it back; null for one that is not listed.
    Package* RemovePackage(Package* poPackage);
    int GetNbPackages() const { return static_cast<int>(m_oPackages.size()); }
    Package* GetPackage(int i) const;
    // The package's place in the list; -1 when absent.
    int FindPackageIndex(const Package* poPackage) const;
    // The first package of the Id (of the hash of the name; the flag has no effect), or whose file
    // name the given one's comparison accepts; null when none.
    Package* FindPackage(Id oId) const { return FindNamed(m_oPackages, oId); }
    Package* FindPackage(const BasicString<char>& name, bool bUnused = false) const;
    Package* FindPackage(const FileName& roFileName) const;
    // The first package loaded after the given one that refers to one of its objects (through an
    // area link, a full link or a font family's font); null when none.
    Package* FindLaterDependent(const Package* poPackage) const;
    const ObjectTypeCollection& GetCensus() const { return m_oCensus; }

private:
    PointerVector<Package*> m_oPackages;  // not owned
    ObjectTypeCollection m_oCensus;
};

}  // namespace sorvo
