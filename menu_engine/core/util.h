// Helpers that the package reader, the link solver, area cloning and the font loader share: the
// names of enumerated values (19 tag tables, which also define the values), case-insensitive
// comparison, focus neighbours and slider links resolved after loading, the loaded package that
// owns a font, material or font family, unique names and Ids for cloned objects, and the area
// behind an element's area links. Every lookup answers null or -1 and reports nothing.
#pragma once
#include <cstddef>

#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"

namespace sorvo {

class Area;
class Element;
class Font;
class FontFamily;
class Material;
class NamedObject;
class Package;
class Page;

// Case-insensitive comparison of 8-bit texts (of at most n characters); 0 when equal. A null text
// compares as an empty one.
int Stricmp(const char* sz1, const char* sz2);
int Strnicmp(const char* sz1, const char* sz2, unsigned long ulCount);

// Finds, under a parent, the object of the same kind as a given object that carries a name: an
// area in a package, an element in an area, a material or font family in a package, a keyframe in
// an element (or in an area), a string resource in a string table. The kind is the nearest of
// these above the object's type; any other object finds nothing.
class FindByNameClosure {
public:
    FindByNameClosure(const NamedObject* poObject, const BasicString<char>& name, const NamedObject* poParent);
    operator const NamedObject*() const { return m_poFound; }

private:
    const NamedObject* m_poFound;
};

class Util {
public:
    enum TTagType : int {
        INTERPOLATOR_TAGS = 0,
        TEXT_TAGS = 1,
        TEXT_ALIGNEMENT_TAGS = 2,
        DIRECTION_TAGS = 3,
        FOCUSABLE_STATE_TAGS = 4,
        CHECKABLE_STATE_TAGS = 5,
        LISTBOX_TYPES_TAGS = 6,
        SLIDER_ORIENTATIONS_TAGS = 7,
        SLIDER_PROPERTIES_TAGS = 8,
        BLENDING_TAGS = 9,
        ADDRESSING_MODE_TAGS = 10,
        MASK_MODE_TAGS = 11,
        PIXMAP_FORMATS_TAGS = 12,
        CONTROLLERS_TAGS = 13,
        FOCUSABLE_TOOLTIPS_TAGS = 14,
        CHECKABLE_TOOLTIPS_TAGS = 15,
        USER_DATA_TYPE_TAGS = 16,
        LOAD_PACKAGE_ERRORS_TAGS = 17,
        STRETCH_TAGS = 18,
        TAG_TYPE_COUNT = 19,
    };
    struct Tag {
        int iValue;
        const char* szName;
    };
    struct TagTable {
        unsigned int uiCount;
        const Tag* poTags;
    };
    static const TagTable ms_tagTable[TAG_TYPE_COUNT];

    // The value of the first row whose name equals the name without regard to case; -1 when no
    // row does (or for an unknown tag type). The counted form reads exactly `length` bytes of the
    // name, which need not be terminated.
    static int GetType(TTagType eType, const char* szName);
    static int GetType(TTagType eType, const char* pcName, std::size_t length);

    // Focus neighbours of every focusable element of the page, in the page's order.
    static void ResolveNeighbors(Page* poPage);
    // For each element of the area whose widget scrolls and names a valid slider Id: the element
    // of that Id in the area, as a focusable (null when it is none), becomes its slider.
    static void ResolveSliderLinks(Area* poArea);

    static bool IsFontInPackage(const Package* poPackage, const Font* poFont);
    // The preferred package when it holds the font, else the first other loaded package that does.
    static Package* FindFontOwner(Package* poPreferred, const Font* poFont);
    // The object's parent when it is the preferred package or a loaded one; null otherwise.
    static Package* FindMaterialOwner(Package* poPreferred, const Material* poMaterial);
    static Package* FindFontFamilyOwner(Package* poPreferred, const FontFamily* poFamily);

    static void FreeEmptyPoolChunks();

    // The number written in decimal digits at the end of the name (0 without; a run too long for
    // an int counts as the largest int) and the text before those digits.
    static void SplitName(BasicString<char>* poStem, int* piNumber, const BasicString<char>& name);
    // The object of the same kind as the object, of the name, under the object's parent (under
    // the given parent when the object has none).
    static const NamedObject* Find(const NamedObject* poObject, const BasicString<char>& name, const NamedObject* poParent);
    // A name for the object that no other object of its kind under the parent carries and whose
    // Id no other object of the extra list has: the name itself, else the stem followed by the
    // name's number plus 1, plus 2, ... (Item07: Item07, Item8, Item9; Button: Button, Button1).
    static BasicString<char> GenerateUniqueName(const NamedObject* poObject, const BasicString<char>& name,
                                                const NamedObject* poParent,
                                                const PointerVector<NamedObject*>* poExtra = nullptr);
    // Gives the object the Id of a unique name made from the name, and returns that name.
    static BasicString<char> AssignId(NamedObject* poObject, const NamedObject* poParent, const BasicString<char>& name,
                                      const PointerVector<NamedObject*>* poExtra = nullptr);

    // The first area, in the area-link order of the element's widget, whose origin Id is the Id.
    static Area* FindArea(const Element* poElement, Id oOriginId);
};

}  // namespace sorvo
