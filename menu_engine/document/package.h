// Menu packages (the areas, materials, font families, fonts and texts read from one file), the
// materials and font families they hold, and the engine root: the loaded packages in load order.
// A package also states the display size and offset its pages were laid out for (read through
// DisplayConfiguration, the parent of every page) and the shortest time per frame of its areas.
// Stand-in until packages are built: the lists that the engine's lookups walk, filled by the
// caller (who owns the objects); adding an area, material or font family makes the package its
// parent, while fonts are only referred to (the font server owns them). A package publishes
// SIZE and ORIGIN (its display size and offset) and DEFAULT_MATERIAL.
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/materialmanager.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/objecttypecollection.h"
#include "menu_engine/core/userdata.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/namedobject.h"

namespace sorvo {

class FileName;
class Font;
class GenericObjectTable;
class StringTable;
class Texture;

// A texture and the part of it that is shown. The material holds one counted use of its texture
// in the material manager while it has it.
class Material : public NamedObject {
    SORVO_OBJECT(Material, NamedObject)
    SORVO_POOLED(Material)
public:
    // The texture of the name relative to the base file (of the base file itself when the name is
    // null or empty), from the material manager with the load flags; null when none can be had.
    // It counts no use: SetTexture takes one.
    static Texture* LoadTexture(const FileName* poBase, const char* szName, unsigned int uiFlags);

    // NamedObject's copy, then the other's texture (one use more) and region.
    void CopyFrom(const EngineObject* poOther) override;
    Texture* GetTexture() const { return m_oProperties.GetTexture(); }
    void SetTexture(Texture* poTexture) { m_oProperties.SetTexture(poTexture); }
    const Region& GetRegion() const { return m_oProperties.GetRegion(); }
    void SetRegion(const Region& roRegion) { m_oProperties.SetRegion(roRegion); }

private:
    MaterialProperties m_oProperties;
};

class FontFamily : public NamedObject {
    SORVO_OBJECT(FontFamily, NamedObject)
};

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
    // 640 x 480 at (0, 0) for a new package.
    short GetDisplayWidth() const override { return m_sDisplayWidth; }
    short GetDisplayHeight() const override { return m_sDisplayHeight; }
    short GetDisplayOffsetX() const override { return m_sDisplayOffsetX; }
    short GetDisplayOffsetY() const override { return m_sDisplayOffsetY; }
    void SetDisplaySize(short sWidth, short sHeight);
    // The identifier of the file the package was read from; empty for a package made in memory.
    const BasicString<char>& GetFileName() const { return m_oFileName; }
    void SetFileName(const BasicString<char>& roFileName) { m_oFileName = roFileName; }
    void SetDisplayOffset(short sX, short sY);

    // The smallest time per frame of the areas in milliseconds; -1 without areas.
    int GetMinTimePerFrame() const { return m_iMinTimePerFrame; }
    void SetMinTimePerFrame(int iMs) { m_iMinTimePerFrame = iMs; }
    void UpdateMinTimePerFrame();

    void AddArea(Area* poArea);
    void AddMaterial(Material* poMaterial);
    void AddFontFamily(FontFamily* poFamily);
    void AddFont(Font* poFont);
    void SetStringTable(StringTable* poTable);

    int GetNbArea() const { return static_cast<int>(m_oAreas.size()); }
    Area* GetArea(int i) const;
    int GetNbFont() const { return static_cast<int>(m_oFonts.size()); }
    Font* GetFont(int i) const;
    int GetNbMaterial() const { return static_cast<int>(m_oMaterials.size()); }
    Material* GetMaterial(int i) const;
    int GetNbFontFamily() const { return static_cast<int>(m_oFontFamilies.size()); }
    FontFamily* GetFontFamily(int i) const;
    // The material that texts and shapes without one of their own use; null at construction.
    Material* GetDefaultMaterial() const { return m_poDefaultMaterial; }
    void SetDefaultMaterial(Material* poMaterial) { m_poDefaultMaterial = poMaterial; }
    // The first of the package's areas, materials or font families, in index order, whose Id is
    // the hash of the name; null when none. The flag of FindArea has no effect.
    Area* FindArea(const BasicString<char>& name, bool bUnused = false) const;
    Area* FindArea(Id oId) const { return FindNamed(m_oAreas, oId); }
    Material* FindMaterial(const BasicString<char>& name) const;
    FontFamily* FindFontFamily(const BasicString<char>& name) const;
    // Null when the package has none.
    StringTable* GetStringTable() const { return m_poStringTable; }
    // The package's named entry points; null when it has none. Not owned here.
    GenericObjectTable* GetGenericObjectTable() const { return m_poGenericObjectTable; }
    void SetGenericObjectTable(GenericObjectTable* poTable) { m_poGenericObjectTable = poTable; }

    RefPtr<AnonymousType> InternalGetSize(const AnonymousType& parameter) const;
    void InternalSetSize(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetOrigin(const AnonymousType& parameter) const;
    void InternalSetOrigin(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetDefaultMaterial(const AnonymousType& parameter) const;
    void InternalSetDefaultMaterial(const AnonymousType& value, const AnonymousType& parameter);

private:
    PointerVector<Area*> m_oAreas;
    PointerVector<Material*> m_oMaterials;
    PointerVector<FontFamily*> m_oFontFamilies;
    PointerVector<Font*> m_oFonts;
    StringTable* m_poStringTable = nullptr;
    GenericObjectTable* m_poGenericObjectTable = nullptr;
    Material* m_poDefaultMaterial = nullptr;
    BasicString<char> m_oFileName;
    short m_sDisplayWidth = 640;
    short m_sDisplayHeight = 480;
    short m_sDisplayOffsetX = 0;
    short m_sDisplayOffsetY = 0;
    int m_iMinTimePerFrame = -1;
};

class EngineRoot : public EngineObject {
    SORVO_OBJECT(EngineRoot, EngineObject)
    SORVO_ACCEPTS
public:

    // Appends the package (counted once more in the census).
    void AppendPackage(Package* poPackage);
    // Removes the package; nothing for one that is not loaded.
    void RemovePackage(Package* poPackage);
    int GetNbPackages() const { return static_cast<int>(m_oPackages.size()); }
    Package* GetPackage(int i) const;
    Package* FindPackage(Id oId) const { return FindNamed(m_oPackages, oId); }
    Package* FindPackage(const BasicString<char>& name, bool bUnused = false) const;
    const ObjectTypeCollection& GetCensus() const { return m_oCensus; }

private:
    PointerVector<Package*> m_oPackages;  // not owned
    ObjectTypeCollection m_oCensus;
};

}  // namespace sorvo
