/*
 * Keeps the contents of a menu document and the list of loaded documents. Objects enter a package
 * through its append and insert methods, which store the pointer, set the parent where there is
 * one to set and count the class in the census; the destructor later takes the lists apart in a
 * fixed order. The root holds packages in load order without owning them. To find out whether a
 * later package still refers to an earlier one, it sends a visitor through each later package,
 * which follows the parents of the objects met there back to their package.
 */
#include "menu_engine/document/package.h"

#include <algorithm>

#include "menu_engine/core/factory.h"
#include "menu_engine/core/font.h"
#include "menu_engine/core/fontserver.h"
#include "menu_engine/document/duplicateareamanager.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/genericobject.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/loading/universalvisitor.h"
#include "menu_engine/widgets/widget.h"

namespace sorvo {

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
// The set is built from the array above during static initialization, so the array has to stay
// defined before it in this file.
MapPropertySet Package::ms_propertiesSet(Package::ms_propertiesArray, SORVO_COUNT_OF(Package::ms_propertiesArray));

namespace {

// The sign is tested before the cast, which would turn -1 into a huge index. In a list of three, 2
// gives the last object while 3 and -1 give null.
template <class T>
T* At(const PointerVector<T*>& roList, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < roList.size() ? roList[static_cast<std::size_t>(i)] : nullptr;
}

// Counts of zero or less are ignored; cast to an unsigned size, a negative one would ask for an
// enormous block.
template <class T>
void Reserve(PointerVector<T*>& roList, int n) {
    if (n > 0) roList.reserve(static_cast<std::size_t>(n));
}

// Removes each object from the list (so that none is reached through the package while it goes)
// and destroys it.
template <class T>
void DestroyAll(PointerVector<T*>& roList) {
    while (!roList.empty()) {
        T* poObject = roList.back();
        roList.pop_back();
        delete poObject;
    }
}

}  // namespace

Package::Package() = default;

// The order matters: users go before what they use, and each pointer is cleared once its object is
// gone, so that code running during the rest of the teardown meets null instead of a freed object.
Package::~Package() {
    // Copies list their templates' shared elements: they go first, by the manager, which hands
    // those elements back to their templates.
    if (DuplicateAreaManager::S()) DuplicateAreaManager::S()->RemoveDuplicatedAreas(this);
    // Front to back, as they were read.
    std::reverse(m_oAreas.begin(), m_oAreas.end());
    DestroyAll(m_oAreas);
    // The default is usually one of the listed materials, which are destroyed next; it is not
    // deleted on its own account.
    m_poDefaultMaterial = nullptr;
    std::reverse(m_oMaterials.begin(), m_oMaterials.end());
    DestroyAll(m_oMaterials);
    std::reverse(m_oFontFamilies.begin(), m_oFontFamilies.end());
    DestroyAll(m_oFontFamilies);
    // The fonts are shared: none keeps this package as its parent.
    for (const RefPtr<Font>& font : m_oFonts)
        if (font->GetParent() == this) font->SetParent(nullptr);
    // This package's references have to be dropped before the cleanup, or the font server would
    // still count the listed fonts as held.
    m_oFonts.clear();
    if (FontServer* poFonts = FontServer::S()) poFonts->CleanupFonts();
    std::reverse(m_oFontSubsts.begin(), m_oFontSubsts.end());
    DestroyAll(m_oFontSubsts);
    delete m_poStringTable;
    m_poStringTable = nullptr;
    delete m_poGenericObjectTable;
    m_poGenericObjectTable = nullptr;
    delete m_poFileName;
    m_poFileName = nullptr;
}

void Package::SetDisplaySize(short sWidth, short sHeight) {
    m_sDisplayWidth = sWidth;
    m_sDisplayHeight = sHeight;
}

void Package::SetDisplayOffset(short sX, short sY) {
    m_sDisplayOffsetX = sX;
    m_sDisplayOffsetY = sY;
}

void Package::SetFileName(const BasicString<char>& roFileName) {
    // The file name object is made once; later calls only change its identifier. When the factory
    // yields none, the package stays without a file name.
    if (!m_poFileName) {
        Factory* poFactory = Factory::S();
        m_poFileName = poFactory ? poFactory->MakeFileName(FILECATEGORY_PACKAGE) : new FileNameStd;
    }
    if (m_poFileName) m_poFileName->SetIdentifier(roFileName.c_str());
}

// Duplicates are not looked for. An area must be appended once only, since the destructor deletes
// every entry of the list.
void Package::AppendArea(Area* poArea) {
    if (!poArea) return;
    m_oAreas.push_back(poArea);
    poArea->SetParent(this);
    m_oCensus.AddType(poArea->GetType());
    UpdateMinTimePerFrame();
}

// Undoes AppendArea step by step: list entry, parent, census and minimum time. The caller owns the
// returned area from here on.
Area* Package::RemoveArea(Area* poArea) {
    const auto it = std::find(m_oAreas.begin(), m_oAreas.end(), poArea);
    if (!poArea || it == m_oAreas.end()) return nullptr;
    m_oAreas.erase(it);
    poArea->SetParent(nullptr);
    m_oCensus.RemoveType(poArea->GetType());
    UpdateMinTimePerFrame();
    return poArea;
}

Area* Package::GetArea(int i) const { return At(m_oAreas, i); }
void Package::ReserveNbArea(int n) { Reserve(m_oAreas, n); }
Area* Package::FindArea(const BasicString<char>& name, bool) const { return FindArea(Id::Hash(name)); }

// Starts afresh from the areas, so a value given through SetMinTimePerFrame lasts only until the
// next area is added or removed. The -1 also marks that no time was taken yet: areas of 33, 16 and
// 50 ms lead through 33 to 16, which the 50 leaves in place.
void Package::UpdateMinTimePerFrame() {
    m_iMinTimePerFrame = -1;
    for (const Area* poArea : m_oAreas) {
        const int iTime = poArea->GetTimePerFrame();
        if (m_iMinTimePerFrame == -1 || m_iMinTimePerFrame > iTime) m_iMinTimePerFrame = iTime;
    }
}

// The present default material is not announced to a newly inserted material; only
// SetDefaultMaterial calls the hook, on the materials listed at that time.
void Package::InsertMaterial(Material* poMaterial) {
    if (!poMaterial) return;
    m_oMaterials.push_back(poMaterial);
    poMaterial->SetParent(this);
    m_oCensus.AddType(poMaterial->GetType());
}

Material* Package::GetMaterial(int i) const { return At(m_oMaterials, i); }
void Package::ReserveNbMaterial(int n) { Reserve(m_oMaterials, n); }

void Package::SetDefaultMaterial(Material* poMaterial) {
    for (std::size_t i = 0; i < m_oMaterials.size(); ++i)
        m_oMaterials[i]->ApplyDefaultMaterial(poMaterial, m_poDefaultMaterial);
    // Stored after the loop, because the hook needs the previous default beside the new one. The
    // material is not added to the list, and the destructor frees listed materials only.
    m_poDefaultMaterial = poMaterial;
}

void Package::AppendFont(const RefPtr<Font>& font) {
    if (!font.IsValid()) return;
    m_oFonts.push_back(font);
    // A font shared by several packages has the last one that appended it as its parent, which is
    // why the destructor clears the parent only where it is this package.
    font->SetParent(this);
    m_oCensus.AddType(font->GetType());
}

// An index outside the list gives an empty reference.
RefPtr<Font> Package::GetFont(int i) const {
    return i >= 0 && static_cast<std::size_t>(i) < m_oFonts.size() ? m_oFonts[static_cast<std::size_t>(i)] : RefPtr<Font>();
}

// Substitutions compare the name itself, listed fonts the hash of the name. A substitution that
// holds no font counts as none, so the search goes on to the listed fonts. The returned pointer
// adds no reference.
Font* Package::GetFont(const char* szName) const {
    if (Font* poSubstitute = GetFontSubst(szName)) return poSubstitute;
    const Id oId = Id::Hash(szName ? szName : "");
    for (const RefPtr<Font>& font : m_oFonts)
        if (font->GetId() == oId) return font.GetPtr();
    return nullptr;
}

// An existing name is not replaced: the pair goes to the end and GetFontSubst returns the first
// match, so the earlier font keeps winning. The font gets no parent here.
void Package::AddFontSubst(const char* szName, Font* poFont) {
    FontSubstsPair* poPair = new FontSubstsPair;
    if (!poPair) {
        // The package owns the font it was given, kept or not.
        RefPtr<Font> release(poFont);
        return;
    }
    poPair->m_oName = szName ? szName : "";
    poPair->m_oFont = RefPtr<Font>(poFont);
    m_oFontSubsts.push_back(poPair);
}

Font* Package::GetFontSubst(const char* szName) const {
    const BasicString<char> name(szName ? szName : "");
    for (const FontSubstsPair* poPair : m_oFontSubsts)
        if (poPair->m_oName == name) return poPair->m_oFont.GetPtr();
    return nullptr;
}

const Package::FontSubstsPair* Package::GetFontSubst(int i) const { return At(m_oFontSubsts, i); }

void Package::AppendFontFamily(FontFamily* poFamily) {
    if (!poFamily) return;
    m_oFontFamilies.push_back(poFamily);
    poFamily->SetParent(this);
    m_oCensus.AddType(poFamily->GetType());
}

FontFamily* Package::GetFontFamily(int i) const { return At(m_oFontFamilies, i); }

void Package::SetStringTable(StringTable* poTable) {
    m_poStringTable = poTable;
    if (poTable) poTable->SetParent(this);
}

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

// The pointer is widened to EngineObject* so that the value has the type
// InternalSetDefaultMaterial reads back.
RefPtr<AnonymousType> Package::InternalGetDefaultMaterial(const AnonymousType&) const {
    return MakeValue(static_cast<EngineObject*>(m_poDefaultMaterial));
}

void Package::InternalSetDefaultMaterial(const AnonymousType& value, const AnonymousType&) {
    // An object that is no Material casts to null and therefore clears the default.
    SetDefaultMaterial(cast<Material>(value.GetData<EngineObject*>()));
}

// EngineRoot

namespace {

// Walks a package and tells whether one of the objects it refers to belongs to the target: areas
// its links show, objects its full links name, fonts its families use, and what its widgets draw
// with (materials, font families, resolved texts).
class DependencyFinder : public UniversalVisitor {
public:
    explicit DependencyFinder(const Package* poTarget) : m_poTarget(poTarget) {}
    bool Found() const { return m_bFound; }

    void VisitImage(Image* poImage) override { Note(poImage->GetMaterial()); }
    void VisitWindow(Window* poWindow) override {
        // Relies on the section types from FILL to BOTTOM_EDGE being consecutive and on the window
        // having a section object for each of them.
        for (int i = WindowSection::FILL; i <= WindowSection::BOTTOM_EDGE; ++i)
            Note(poWindow->GetWindowSection(static_cast<WindowSection::SectionType>(i))->GetMaterial());
    }
    void VisitText(Text* poText) override {
        UniversalVisitor::VisitText(poText);
        Note(poText->GetFontFamily());
        Note(poText->GetStringResource());
    }
    void VisitAreaInstance(AreaInstance* poInstance) override {
        UniversalVisitor::VisitAreaInstance(poInstance);
        Note(poInstance->GetMaterial());
        Note(poInstance->GetLabelResource());
        for (int i = 0; i < poInstance->GetNbElementMaterial(); ++i) Note(poInstance->GetElementMaterial(i)->poMaterial);
        for (int i = 0; i < poInstance->GetNbElementStringResource(); ++i)
            Note(poInstance->GetElementStringResource(i)->poResource);
    }

    void VisitAreaLink(AreaLink* poLink) override {
        Note(poLink->GetPackage());
        Note(poLink->GetArea());
    }
    void VisitFullLink(FullLink* poLink) override {
        for (unsigned int i = 0; i < poLink->GetObjectCount(); ++i) Note(poLink->GetObject(i));
    }
    // Substituted fonts get no parent from AddFontSubst, so following parents would not lead to
    // the target; the font pointer is compared with the target's substitutions instead.
    void VisitFontFamily(FontFamily* poFamily) override {
        UniversalVisitor::VisitFontFamily(poFamily);
        const Font* poFont = poFamily->GetFont();
        for (int i = 0; poFont && i < m_poTarget->GetNbFontSubst(); ++i)
            if (m_poTarget->GetFontSubst(i)->m_oFont.GetPtr() == poFont) m_bFound = true;
    }

private:
    // The nearest Package up the parent chain counts as the object's owner. The flag is only ever
    // set, so a finder answers for one walk and has to be made anew for the next.
    void Note(const EngineObject* poObject) {
        if (poObject && poObject->RecursivelyFindParent(Package::Type) == m_poTarget) m_bFound = true;
    }

    const Package* m_poTarget;
    bool m_bFound = false;
};

}  // namespace

void EngineRoot::AppendPackage(Package* poPackage) {
    if (!poPackage) return;
    m_oPackages.push_back(poPackage);
    // Counted under Package::Type and not under the object's own type; RemovePackage uses the same
    // key, which keeps the count balanced.
    m_oCensus.AddType(Package::Type);
}

Package* EngineRoot::RemovePackage(Package* poPackage) {
    const auto it = std::find(m_oPackages.begin(), m_oPackages.end(), poPackage);
    if (!poPackage || it == m_oPackages.end()) return nullptr;
    m_oPackages.erase(it);
    m_oCensus.RemoveType(Package::Type);
    return poPackage;
}

Package* EngineRoot::GetPackage(int i) const { return At(m_oPackages, i); }

// Gives -1 for null as well, since AppendPackage lets no null into the list.
int EngineRoot::FindPackageIndex(const Package* poPackage) const {
    const auto it = std::find(m_oPackages.begin(), m_oPackages.end(), poPackage);
    return it == m_oPackages.end() ? -1 : static_cast<int>(it - m_oPackages.begin());
}

Package* EngineRoot::FindPackage(const BasicString<char>& name, bool) const { return FindPackage(Id::Hash(name)); }

Package* EngineRoot::FindPackage(const FileName& roFileName) const {
    for (Package* poPackage : m_oPackages) {
        const FileName* poOwn = poPackage->GetFileName();
        // Packages without a file name are passed over and can be found by Id only.
        if (poOwn && roFileName.IsEqual(poOwn->GetIdentifier().c_str())) return poPackage;
    }
    return nullptr;
}

// Only packages behind the given one are walked: with A, B and C listed, asking for B examines C
// alone, so a reference from A goes unreported. A package that is not in the list gives null.
Package* EngineRoot::FindLaterDependent(const Package* poPackage) const {
    const int iIndex = FindPackageIndex(poPackage);
    if (iIndex < 0) return nullptr;
    for (int i = iIndex + 1; i < GetNbPackages(); ++i) {
        DependencyFinder oFinder(poPackage);
        GetPackage(i)->Accept(oFinder);
        if (oFinder.Found()) return GetPackage(i);
    }
    return nullptr;
}

}  // namespace sorvo
