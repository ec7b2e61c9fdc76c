// Stand-in until packages are built.
#include "menu_engine/document/package.h"

#include <algorithm>

#include "menu_engine/core/factory.h"
#include "menu_engine/core/font.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Material, NamedObject);
SORVO_DEFINE_CENSUS_POOL(Material);
SORVO_DEFINE_TYPE(FontFamily, NamedObject);
SORVO_DEFINE_TYPE(DisplayConfiguration, UserData);
SORVO_DEFINE_TYPE(Package, DisplayConfiguration);
SORVO_DEFINE_TYPE(EngineRoot, EngineObject);
SORVO_DEFINE_ACCEPT(Package)
SORVO_DEFINE_ACCEPT(EngineRoot)

const TypedProperty<Package> Package::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::SIZE, Property::LOCALIZABLE, &Package::InternalGetSize, &Package::InternalSetSize},
    {genericproperty::ORIGIN, Property::LOCALIZABLE, &Package::InternalGetOrigin, &Package::InternalSetOrigin},
    {genericproperty::DEFAULT_MATERIAL, 0, &Package::InternalGetDefaultMaterial, &Package::InternalSetDefaultMaterial},
};
MapPropertySet Package::ms_propertiesSet(Package::ms_propertiesArray, SORVO_COUNT_OF(Package::ms_propertiesArray));

RefPtr<AnonymousType> Package::InternalGetSize(const AnonymousType&) const {
    return MakeValue(Vector2D<short>(m_sDisplayWidth, m_sDisplayHeight));
}

void Package::InternalSetSize(const AnonymousType& value, const AnonymousType&) {
    const Vector2D<short> size = value.GetData<Vector2D<short>>();
    SetDisplaySize(size.x, size.y);
}

RefPtr<AnonymousType> Package::InternalGetOrigin(const AnonymousType&) const {
    return MakeValue(Vector2D<short>(m_sDisplayOffsetX, m_sDisplayOffsetY));
}

void Package::InternalSetOrigin(const AnonymousType& value, const AnonymousType&) {
    const Vector2D<short> origin = value.GetData<Vector2D<short>>();
    SetDisplayOffset(origin.x, origin.y);
}

RefPtr<AnonymousType> Package::InternalGetDefaultMaterial(const AnonymousType&) const {
    return MakeValue(static_cast<EngineObject*>(m_poDefaultMaterial));
}

void Package::InternalSetDefaultMaterial(const AnonymousType& value, const AnonymousType&) {
    SetDefaultMaterial(cast<Material>(value.GetData<EngineObject*>()));
}

Texture* Material::LoadTexture(const FileName* poBase, const char* szName, unsigned int uiFlags) {
    Factory* poFactory = Factory::S();
    MaterialManager* poManager = MaterialManager::S();
    if (!poFactory || !poManager) return nullptr;
    FileName* poFile = poFactory->MakeFileName(FILECATEGORY_TEXTURE);
    if (!poFile) return nullptr;
    if (szName && *szName)
        poFile->SetIdentifier(poBase, szName);
    else
        poFile->SetIdentifier(poBase ? poBase->GetIdentifier().c_str() : "");
    Texture* poTexture = poManager->RetrieveTexture(poFile, uiFlags);
    delete poFile;
    return poTexture;
}

void Material::CopyFrom(const EngineObject* poOther) {
    NamedObject::CopyFrom(poOther);
    if (const Material* poMaterial = cast<Material>(poOther)) {
        SetTexture(poMaterial->GetTexture());
        SetRegion(poMaterial->GetRegion());
    }
}

namespace {

template <class T>
void Adopt(PointerVector<T*>& roList, T* poObject, Package* poPackage) {
    if (!poObject) return;
    roList.push_back(poObject);
    poObject->SetParent(poPackage);
}

template <class T>
T* At(const PointerVector<T*>& roList, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < roList.size() ? roList[static_cast<std::size_t>(i)] : nullptr;
}

}  // namespace

void Package::AddArea(Area* poArea) {
    Adopt(m_oAreas, poArea, this);
    UpdateMinTimePerFrame();
}
void Package::AddMaterial(Material* poMaterial) { Adopt(m_oMaterials, poMaterial, this); }
void Package::AddFontFamily(FontFamily* poFamily) { Adopt(m_oFontFamilies, poFamily, this); }

void Package::AddFont(Font* poFont) {
    if (poFont) m_oFonts.push_back(poFont);
}

void Package::SetStringTable(StringTable* poTable) { m_poStringTable = poTable; }

void Package::SetDisplaySize(short sWidth, short sHeight) {
    m_sDisplayWidth = sWidth;
    m_sDisplayHeight = sHeight;
}

void Package::SetDisplayOffset(short sX, short sY) {
    m_sDisplayOffsetX = sX;
    m_sDisplayOffsetY = sY;
}

void Package::UpdateMinTimePerFrame() {
    m_iMinTimePerFrame = -1;
    for (const Area* poArea : m_oAreas) {
        const int iTime = poArea->GetTimePerFrame();
        if (m_iMinTimePerFrame == -1 || m_iMinTimePerFrame > iTime) m_iMinTimePerFrame = iTime;
    }
}

Area* Package::GetArea(int i) const { return At(m_oAreas, i); }
Font* Package::GetFont(int i) const { return At(m_oFonts, i); }
Material* Package::GetMaterial(int i) const { return At(m_oMaterials, i); }
FontFamily* Package::GetFontFamily(int i) const { return At(m_oFontFamilies, i); }

Area* Package::FindArea(const BasicString<char>& name, bool) const { return FindNamed(m_oAreas, Id::Hash(name)); }
Material* Package::FindMaterial(const BasicString<char>& name) const { return FindNamed(m_oMaterials, Id::Hash(name)); }
FontFamily* Package::FindFontFamily(const BasicString<char>& name) const {
    return FindNamed(m_oFontFamilies, Id::Hash(name));
}

void EngineRoot::AppendPackage(Package* poPackage) {
    if (!poPackage) return;
    m_oPackages.push_back(poPackage);
    m_oCensus.AddType(Package::Type);
}

void EngineRoot::RemovePackage(Package* poPackage) {
    const auto it = std::find(m_oPackages.begin(), m_oPackages.end(), poPackage);
    if (it == m_oPackages.end()) return;
    m_oPackages.erase(it);
    m_oCensus.RemoveType(Package::Type);
}

Package* EngineRoot::GetPackage(int i) const { return At(m_oPackages, i); }

Package* EngineRoot::FindPackage(const BasicString<char>& name, bool) const { return FindPackage(Id::Hash(name)); }

}  // namespace sorvo
