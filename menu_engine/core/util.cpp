/*
 * Turns names into values and objects, and makes names that are free to use. GetType scans one of
 * the constant tag tables for a text. Named-object searches go through Find to FindByNameClosure,
 * where the object's type picks a search function and that function checks the kind of the parent
 * before asking it for the name. GenerateUniqueName repeats that search with numbered candidates,
 * and AssignId stores the hash of the result. The owner lookups compare pointers against the
 * packages held by the engine's root object, and the two Resolve functions connect widgets once
 * the elements they refer to exist.
 */
#include "menu_engine/core/util.h"

#include <strings.h>

#include <climits>
#include <cstring>

#include "menu_engine/core/engine.h"
#include "menu_engine/core/font.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/objecttypemapper.h"
#include "menu_engine/core/stringutil.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/widgets/widget.h"

namespace sorvo {

namespace {

const Util::Tag interpolatorTags[] = {{0, "None"}, {1, "Linear"}, {2, "Square"},     {3, "Root"},
                                      {4, "Sin"},  {5, "Circle"}, {6, "CircleDecel"}};
const Util::Tag textTags[] = {{0, "LEFT"}, {1, "CENTER"}, {2, "RIGHT"}, {3, "JUSTIFY"}};
const Util::Tag textAlignementTags[] = {{0, "TOP"}, {1, "CENTER"}, {2, "BOTTOM"}};
const Util::Tag directionTags[] = {{0, "UP"}, {1, "DOWN"}, {2, "LEFT"}, {3, "RIGHT"}};
const Util::Tag focusableStateTags[] = {{0, "ENABLED"}, {1, "PRESSED"}, {2, "DISABLED"},
                                        {3, "SELECTED"}, {4, "OVER"},    {5, "OVER_SELECTED"}};
const Util::Tag checkableStateTags[] = {{0, "ENABLED"},     {1, "PRESSED"},    {2, "DISABLED"},     {3, "SELECTED"},
                                        {4, "OVER"},        {5, "OVER_SELECTED"}, {6, "CHKENABLED"}, {7, "CHKPRESSED"},
                                        {8, "CHKDISABLED"}, {9, "CHKSELECTED"}, {10, "CHKOVER"},    {11, "CHKOVER_SELECTED"}};
const Util::Tag listboxTypesTags[] = {{0, "Top and Bottom"}, {1, "Left and Right"}};
const Util::Tag sliderOrientationsTags[] = {{0, "Horizontal"}, {1, "Vertical"}};
const Util::Tag sliderPropertiesTags[] = {{0, "Ascending"}, {1, "Descending"}};
const Util::Tag blendingTags[] = {
    {0, "Normal"},      {1, "Negative"},   {2, "Plain Color"}, {3, "Plain Alpha"}, {4, "Silhouette"}, {5, "Burn"},
    {6, "Burn 2X"},     {7, "Burn 4X"},    {8, "Dodge"},       {9, "Dodge 2X"},    {10, "Dodge 4X"},  {11, "Darken"},
    {12, "Darken 2X"},  {13, "Darken 4X"}, {14, "Lighten"},    {15, "Lighten 2X"}, {16, "Lighten 4X"}, {17, "Add"},
    {18, "Ghost"},      {19, "Invert"},    {20, "Multiply"},   {21, "Modulate"},   {22, "Only Alpha"}, {23, "Custom1"},
    {24, "Custom2"},    {25, "Custom3"},   {26, "Custom4"}};
const Util::Tag addressingModeTags[] = {{0, "Wrap"}, {1, "Mirror"}, {2, "Clamp"}, {3, "Border"}};
const Util::Tag maskModeTags[] = {{0, "NOMASK"}, {1, "SETMASK"}, {2, "USEMASK"}, {3, "USEMASK_INVERTED"}};
const Util::Tag pixmapFormatsTags[] = {{0, "TGA"}, {1, "TGA32"}, {2, "DXT3"}};
// GetType returns the number in the row and not the row's position, so 255 can stand first here
// without shifting the controllers 0 to 7.
const Util::Tag controllersTags[] = {{255, "Any Controller"},   {0, "Controller 0 only"}, {1, "Controller 1 only"},
                                     {2, "Controller 2 only"},  {3, "Controller 3 only"}, {4, "Controller 4 only"},
                                     {5, "Controller 5 only"},  {6, "Controller 6 only"}, {7, "Controller 7 only"}};
const Util::Tag focusableTooltipsTags[] = {{0, "Enabled"}, {1, "Pressed"}, {2, "Disabled"},
                                           {3, "Selected"}, {4, "Over"},   {5, "Over && Selected"}};
const Util::Tag checkableTooltipsTags[] = {
    {0, "Unchecked - Enabled"}, {1, "Unchecked - Pressed"}, {2, "Unchecked - Disabled"},
    {3, "Unchecked - Selected"}, {4, "Unchecked - Over"},   {5, "Unchecked - Over && Selected"},
    {6, "Checked - Enabled"},   {7, "Checked - Pressed"},   {8, "Checked - Disabled"},
    {9, "Checked - Selected"},  {10, "Checked - Over"},     {11, "Checked - Over && Selected"}};
// These numbers are not the kinds of Variant: Float is 3 here but kind 7 there, and Bool is 8 here
// but kind 12 there. A value read from this table has to be mapped before it can select a Variant
// setter or getter.
const Util::Tag userDataTypeTags[] = {{0, "Area Link"}, {1, "Element Link"},    {2, "Integer"},
                                      {3, "Float"},     {4, "String"},          {5, "String Resource"},
                                      {6, "Pointer"},   {7, "Keyframe"},        {8, "Bool"}};
const Util::Tag loadPackageErrorsTags[] = {{0, "Success"},          {1, "Out of memory"},
                                           {2, "Open file failed"}, {3, "XML syntax error"},
                                           {4, "Invalid header"},   {5, "Invalid version"},
                                           {6, "Invalid binary format"}, {7, "XML support disabled"}};
const Util::Tag stretchTags[] = {{0, "Stretch"}, {1, "Tile"}};

// The row count is deduced from the array itself, so adding a row to a tag table needs no second
// edit.
template <std::size_t N>
constexpr Util::TagTable Table(const Util::Tag (&tags)[N]) {
    return Util::TagTable{static_cast<unsigned int>(N), tags};
}

// The loaded packages (none without an engine).
const EngineRoot* LoadedPackages() {
    // Callers test the result inside their loop conditions, so without an engine they simply visit
    // no package.
    const Engine* poEngine = Engine::S();
    return poEngine ? &poEngine->GetRootObject() : nullptr;
}

// The loaded package that is the object's parent, preferring the preferred one.
Package* ParentPackage(Package* poPreferred, const NamedObject* poObject) {
    if (!poObject) return nullptr;
    const EngineObject* poParent = poObject->GetParent();
    if (!poParent) return nullptr;
    // The preferred package is accepted on pointer equality alone, even when the engine's root
    // does not list it. Any other parent has to be found in that list.
    if (poParent == poPreferred) return poPreferred;
    const EngineRoot* poRoot = LoadedPackages();
    // The parent is only known as an EngineObject. Comparing it with each listed package and
    // returning the list's pointer gives a Package without a cast, and a parent that is no package
    // matches nothing.
    for (int i = 0; poRoot && i < poRoot->GetNbPackages(); ++i)
        if (poRoot->GetPackage(i) == poParent) return poRoot->GetPackage(i);
    return nullptr;
}

// The search of each kind of named object under its kind of parent.
typedef const NamedObject* (*FindFunction)(const NamedObject* poParent, const BasicString<char>& name);

// The search's answer when the parent is a Parent, else null.
template <class Parent, class Search>
const NamedObject* SearchIn(const NamedObject* poParent, Search search) {
    const Parent* poTyped = cast<Parent>(poParent);
    return poTyped ? search(*poTyped) : nullptr;
}

const NamedObject* FindAreaIn(const NamedObject* poParent, const BasicString<char>& name) {
    return SearchIn<Package>(poParent, [&](const Package& roPackage) { return roPackage.FindArea(name); });
}
const NamedObject* FindElementIn(const NamedObject* poParent, const BasicString<char>& name) {
    return SearchIn<Area>(poParent, [&](const Area& roArea) { return roArea.FindElement(name); });
}
const NamedObject* FindMaterialIn(const NamedObject* poParent, const BasicString<char>& name) {
    return SearchIn<Package>(poParent, [&](const Package& roPackage) { return roPackage.FindMaterial(name); });
}
const NamedObject* FindKeyframeIn(const NamedObject* poParent, const BasicString<char>& name) {
    // A keyframe can sit under an element or directly under an area. When the parent is an element
    // its answer is final: a miss there returns null and does not go on to the area.
    if (const Element* poElement = cast<Element>(poParent)) return poElement->FindKeyframe(name);
    return SearchIn<Area>(poParent, [&](const Area& roArea) { return roArea.FindKeyframe(name); });
}
const NamedObject* FindFontFamilyIn(const NamedObject* poParent, const BasicString<char>& name) {
    return SearchIn<Package>(poParent, [&](const Package& roPackage) { return roPackage.FindFontFamily(name); });
}
const NamedObject* FindStringResourceIn(const NamedObject* poParent, const BasicString<char>& name) {
    return SearchIn<StringTable>(poParent, [&](const StringTable& roTable) { return roTable.GetStringResource(name); });
}

// Built on first use, once the registry has given every type its index.
const ObjectTypeMapper<NamedObject, FindFunction>& Finders() {
    // The lambda runs once, on the first call, and later calls only read the pointer. The mapper
    // is keyed by object type, so the registry must be resolved before the entries are handed to
    // it.
    static const ObjectTypeMapper<NamedObject, FindFunction>* s_poFinders = [] {
        if (!objecttypemanager::GetRegistry().IsResolved()) objecttypemanager::Initialize();
        const ObjectTypeMapper<NamedObject, FindFunction>::Entry entries[] = {
            {Area::Type, FindAreaIn},         {Element::Type, FindElementIn},
            {Material::Type, FindMaterialIn}, {Keyframe::Type, FindKeyframeIn},
            {FontFamily::Type, FindFontFamilyIn}, {StringResource::Type, FindStringResourceIn},
        };
        // The final null is the answer for a type that none of the six rows covers;
        // FindByNameClosure tests for it before calling.
        static const ObjectTypeMapper<NamedObject, FindFunction> s_oFinders(entries, sizeof entries / sizeof entries[0],
                                                                           nullptr);
        return &s_oFinders;
    }();
    return *s_poFinders;
}

// The candidate name `stem` + number.
BasicString<char> Candidate(const BasicString<char>& stem, long long llNumber) {
    // The number is written without padding, so leading zeros of the original name are lost: stem
    // "Item" and 8 give "Item8", not "Item08".
    BasicString<char> candidate(stem);
    candidate += StringUtil::FormatString("%lld", llNumber);
    return candidate;
}

bool ClashesWithExtra(const NamedObject* poObject, Id oId, const PointerVector<NamedObject*>* poExtra) {
    if (!poExtra) return false;
    // Ids are compared here, not texts, because the listed objects are known by the hash of their
    // names. The object itself may be in the list without clashing with itself, and null entries
    // are skipped.
    for (const NamedObject* poOther : *poExtra)
        if (poOther && poOther != poObject && poOther->GetId() == oId) return true;
    return false;
}

}  // namespace

// The position in this array is the TTagType value, so the order must follow the enum exactly:
// BLENDING_TAGS is 9 and blendingTags is the tenth entry. The compiler does not notice two swapped
// entries; GetType would then search the wrong names.
const Util::TagTable Util::ms_tagTable[TAG_TYPE_COUNT] = {
    Table(interpolatorTags),      Table(textTags),           Table(textAlignementTags),  Table(directionTags),
    Table(focusableStateTags),    Table(checkableStateTags), Table(listboxTypesTags),    Table(sliderOrientationsTags),
    Table(sliderPropertiesTags),  Table(blendingTags),       Table(addressingModeTags),  Table(maskModeTags),
    Table(pixmapFormatsTags),     Table(controllersTags),    Table(focusableTooltipsTags), Table(checkableTooltipsTags),
    Table(userDataTypeTags),      Table(loadPackageErrorsTags), Table(stretchTags),
};

// strcasecmp requires two real strings, hence the replacement of null before the call.
int Stricmp(const char* sz1, const char* sz2) { return strcasecmp(sz1 ? sz1 : "", sz2 ? sz2 : ""); }

int Strnicmp(const char* sz1, const char* sz2, unsigned long ulCount) {
    return strncasecmp(sz1 ? sz1 : "", sz2 ? sz2 : "", ulCount);
}

FindByNameClosure::FindByNameClosure(const NamedObject* poObject, const BasicString<char>& name,
                                     const NamedObject* poParent)
    : m_poFound(nullptr) {
    // The object serves only to choose the search function. The search sees just the parent and
    // the name, so it can return the very object that was passed in, and GenerateUniqueName allows
    // for that.
    const FindFunction pfFind = Finders()[poObject];
    if (pfFind) m_poFound = pfFind(poParent, name);
}

int Util::GetType(TTagType eType, const char* szName) {
    // Null is caught here because strlen would read through it before the counted form could test
    // it.
    return szName ? GetType(eType, szName, std::strlen(szName)) : -1;
}

int Util::GetType(TTagType eType, const char* pcName, std::size_t length) {
    // The enum has int as its underlying type, so a number cast to it can be negative or too
    // large; both ends are checked before it indexes the table.
    if (!pcName || eType < 0 || eType >= TAG_TYPE_COUNT) return -1;
    const TagTable& table = ms_tagTable[eType];
    for (unsigned int i = 0; i < table.uiCount; ++i) {
        const Tag& tag = table.poTags[i];
        // The lengths must agree first, since the counted comparison alone would accept a prefix:
        // "Burn 2" equals "Burn 2X" over its 6 characters, but 6 is not 7, so the row is passed
        // over. It also keeps the comparison within the given bytes when the name has no
        // terminator.
        if (std::strlen(tag.szName) == length && Strnicmp(tag.szName, pcName, length) == 0) return tag.iValue;
    }
    return -1;
}

void Util::ResolveNeighbors(Page* poPage) {
    if (!poPage) return;
    for (int i = 0; i < poPage->GetNbFocusable(); ++i) poPage->GetFocusable(i)->ResolveNeighbors();
}

void Util::ResolveSliderLinks(Area* poArea) {
    if (!poArea) return;
    for (int i = 0; i < poArea->GetNbElement(); ++i) {
        Element* poElement = poArea->GetElement(i);
        IScrollable* poScrollable = poElement ? CastToScrollable(poElement->GetWidget()) : nullptr;
        // A widget that names no slider is left alone, so a slider set on it by other means stays
        // in place.
        if (!poScrollable || !poScrollable->GetSliderLinkTag().IsValid()) continue;
        // From here SetSlider is called whatever the search gives, so a tag that leads to no
        // focusable element replaces an earlier slider with null.
        poScrollable->SetSlider(cast<Focusable>(poArea->FindElement(poScrollable->GetSliderLinkTag())));
    }
}

bool Util::IsFontInPackage(const Package* poPackage, const Font* poFont) {
    if (!poPackage) return false;
    // Fonts are matched by pointer: another font object with the same content does not count.
    for (int i = 0; i < poPackage->GetNbFont(); ++i)
        if (poPackage->GetFont(i).GetPtr() == poFont) return true;
    return false;
}

Package* Util::FindFontOwner(Package* poPreferred, const Font* poFont) {
    if (poPreferred && IsFontInPackage(poPreferred, poFont)) return poPreferred;
    const EngineRoot* poRoot = LoadedPackages();
    for (int i = 0; poRoot && i < poRoot->GetNbPackages(); ++i) {
        Package* poPackage = poRoot->GetPackage(i);
        // The preferred package has already been searched above, so it is skipped when it turns up
        // again in the list.
        if (poPackage != poPreferred && IsFontInPackage(poPackage, poFont)) return poPackage;
    }
    return nullptr;
}

Package* Util::FindMaterialOwner(Package* poPreferred, const Material* poMaterial) {
    // The owner comes from the material's parent pointer and the package's contents are not
    // searched, unlike FindFontOwner, which looks through each package's fonts.
    return ParentPackage(poPreferred, poMaterial);
}

Package* Util::FindFontFamilyOwner(Package* poPreferred, const FontFamily* poFamily) {
    return ParentPackage(poPreferred, poFamily);
}

void Util::FreeEmptyPoolChunks() { MemoryPoolManager::FreeEmptyPoolChunks(); }

void Util::SplitName(BasicString<char>* poStem, int* piNumber, const BasicString<char>& name) {
    // Walks back over the trailing digits, so start ends as the length of the stem: 4 for
    // "Item07", 6 for "Button" and 0 for a name made of digits only, which leaves an empty stem.
    std::size_t start = name.size();
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    // The sum is kept in a long long and cut back to INT_MAX after each digit, so the next
    // multiplication by 10 cannot overflow however long the run is. For "Item07" it goes 0, then
    // 7.
    long long llNumber = 0;
    for (std::size_t i = start; i < name.size(); ++i) {
        llNumber = llNumber * 10 + (name[i] - '0');
        if (llNumber > INT_MAX) llNumber = INT_MAX;
    }
    // Either output may be null when the caller needs only the other one.
    if (poStem) *poStem = name.substr(0, start);
    if (piNumber) *piNumber = static_cast<int>(llNumber);
}

const NamedObject* Util::Find(const NamedObject* poObject, const BasicString<char>& name, const NamedObject* poParent) {
    if (!poObject) return nullptr;
    // The object's own parent takes precedence; poParent only counts for an object that has no
    // parent yet or whose parent is not a NamedObject.
    const NamedObject* poOwnParent = cast<NamedObject>(poObject->GetParent());
    return FindByNameClosure(poObject, name, poOwnParent ? poOwnParent : poParent);
}

BasicString<char> Util::GenerateUniqueName(const NamedObject* poObject, const BasicString<char>& name,
                                           const NamedObject* poParent, const PointerVector<NamedObject*>* poExtra) {
    BasicString<char> stem;
    int iNumber = 0;
    SplitName(&stem, &iNumber, name);
    BasicString<char> candidate(name);
    // The counter is a long long because a name's number can be INT_MAX, and adding 1 to that as
    // an int would overflow. The loop has no upper limit and ends at the first free name.
    for (long long llNext = static_cast<long long>(iNumber) + 1;; ++llNext) {
        const NamedObject* poFound = Find(poObject, candidate, poParent);
        // Finding the object itself means that it already carries the name and may keep it. With a
        // null object Find returns null at once, so only the extra list can refuse a candidate.
        if ((!poFound || poFound == poObject) && !ClashesWithExtra(poObject, Id::Hash(candidate), poExtra))
            return candidate;
        // The given name is tried first and numbers come only after a clash. With Item07 and Item8
        // both taken, llNext starts at 8, "Item8" is refused, and the next round tries "Item9".
        candidate = Candidate(stem, llNext);
    }
}

BasicString<char> Util::AssignId(NamedObject* poObject, const NamedObject* poParent, const BasicString<char>& name,
                                 const PointerVector<NamedObject*>* poExtra) {
    BasicString<char> unique = GenerateUniqueName(poObject, name, poParent, poExtra);
    // Once the Id is set, an object that is in the extra list blocks this name for the objects
    // named after it, because the clash test reads the current Ids. When several objects are named
    // in turn, each should therefore get its Id before the next name is made. Without an object
    // the name is still returned.
    if (poObject) poObject->SetId(Id::Hash(unique));
    return unique;
}

Area* Util::FindArea(const Element* poElement, Id oOriginId) {
    const Widget* poWidget = poElement ? poElement->GetWidget() : nullptr;
    if (!poWidget) return nullptr;
    for (int i = 0; i < poWidget->GetAreaLinkNb(); ++i) {
        const AreaLink* poLink = poWidget->GetAreaLink(i);
        // A link may have no area behind it; such links are skipped and the search goes on.
        Area* poArea = poLink ? poLink->GetArea() : nullptr;
        // The origin Id is compared, not the area's own Id, so an area whose own Id has become
        // different can still be found.
        if (poArea && poArea->GetOriginId() == oOriginId) return poArea;
    }
    return nullptr;
}

}  // namespace sorvo
