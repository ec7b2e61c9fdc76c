// The engine's shared helpers: enumeration names, unique names and Ids, finding objects by name,
// neighbour and slider links, owners of fonts and materials, areas behind area links, and the
// type machinery under them (walks of the type tree, tables from types to values).
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "menu_engine/core/engine.h"
#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/objecttypeiterator.h"
#include "menu_engine/core/objecttypemapper.h"
#include "menu_engine/core/util.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_heap.h"
#include "tests/support/menu_type_family.h"

namespace {

using sorvo::Area;
using sorvo::BasicString;
using sorvo::ControllerDirectionKey;
using sorvo::Direction;
using sorvo::Element;
using sorvo::Focusable;
using sorvo::Id;
using sorvo::InputType;
using sorvo::NamedObject;
using sorvo::ObjectTypeIterator;
using sorvo::Package;
using sorvo::Util;
using Record = sorvo::BaseObject::ObjectTypeInfo;

// Only the Id is set, to the hash of the name; no name string is stored here. The searches below
// that find such an object by name therefore rest on the hash of the wanted name matching its Id.
// The same reference comes back, so the call can be nested inside an Append.
template <class T>
T& Named(T& object, const char* name) {
    object.SetId(Id::Hash(name));
    return object;
}

// Each row pins one table by its entry count and its first and last entries, looked up by name.
// The inner loop then checks the values in between, so an entry added, dropped or moved in a table
// needs a matching change here.
TEST(MenuUtil, EveryTagTableNamesItsValues) {
    struct Row {
        Util::TTagType type;
        unsigned int count;
        const char* first;
        int firstValue;
        const char* last;
        int lastValue;
    };
    const Row rows[] = {
        {Util::INTERPOLATOR_TAGS, 7, "None", 0, "CircleDecel", 6},
        {Util::TEXT_TAGS, 4, "LEFT", 0, "JUSTIFY", 3},
        {Util::TEXT_ALIGNEMENT_TAGS, 3, "TOP", 0, "BOTTOM", 2},
        {Util::DIRECTION_TAGS, 4, "UP", 0, "RIGHT", 3},
        {Util::FOCUSABLE_STATE_TAGS, 6, "ENABLED", 0, "OVER_SELECTED", 5},
        {Util::CHECKABLE_STATE_TAGS, 12, "ENABLED", 0, "CHKOVER_SELECTED", 11},
        {Util::LISTBOX_TYPES_TAGS, 2, "Top and Bottom", 0, "Left and Right", 1},
        {Util::SLIDER_ORIENTATIONS_TAGS, 2, "Horizontal", 0, "Vertical", 1},
        {Util::SLIDER_PROPERTIES_TAGS, 2, "Ascending", 0, "Descending", 1},
        {Util::BLENDING_TAGS, 27, "Normal", 0, "Custom4", 26},
        {Util::ADDRESSING_MODE_TAGS, 4, "Wrap", 0, "Border", 3},
        {Util::MASK_MODE_TAGS, 4, "NOMASK", 0, "USEMASK_INVERTED", 3},
        {Util::PIXMAP_FORMATS_TAGS, 3, "TGA", 0, "DXT3", 2},
        {Util::CONTROLLERS_TAGS, 9, "Any Controller", 255, "Controller 7 only", 7},
        {Util::FOCUSABLE_TOOLTIPS_TAGS, 6, "Enabled", 0, "Over && Selected", 5},
        {Util::CHECKABLE_TOOLTIPS_TAGS, 12, "Unchecked - Enabled", 0, "Checked - Over && Selected", 11},
        {Util::USER_DATA_TYPE_TAGS, 9, "Area Link", 0, "Bool", 8},
        {Util::LOAD_PACKAGE_ERRORS_TAGS, 8, "Success", 0, "XML support disabled", 7},
        {Util::STRETCH_TAGS, 2, "Stretch", 0, "Tile", 1},
    };
    // Ties the rows to the enumeration: a new tag type without a row stops the test here. Only the
    // numbers are compared, so a row entered twice would hide a table that has none.
    ASSERT_EQ(sizeof rows / sizeof rows[0], static_cast<size_t>(Util::TAG_TYPE_COUNT));
    for (const Row& row : rows) {
        // The tables are indexed by the enumeration value, so their order must follow the
        // enumeration. Two swapped tables show up as a wrong count or as a first name that is not
        // found.
        const Util::TagTable& table = Util::ms_tagTable[row.type];
        EXPECT_EQ(table.uiCount, row.count) << row.first;
        EXPECT_EQ(Util::GetType(row.type, row.first), row.firstValue) << row.first;
        EXPECT_EQ(Util::GetType(row.type, row.last), row.lastValue) << row.last;
        EXPECT_EQ(Util::GetType(row.type, "no such name"), -1) << row.first;
        // Values are the row numbers, save the controllers: any first, then 0 to 7.
        for (unsigned int i = 0; i < table.uiCount; ++i) {
            // Nine controller entries give 255, 0, 1 and so on up to 7: entry 8 expects 8 - 1 = 7,
            // which agrees with the last name in that table's row above.
            const int expected = row.type == Util::CONTROLLERS_TAGS ? (i == 0 ? 255 : static_cast<int>(i) - 1)
                                                                    : static_cast<int>(i);
            EXPECT_EQ(table.poTags[i].iValue, expected) << table.poTags[i].szName;
        }
    }
}

// A name matches when it equals a whole entry apart from case. "TGA3" lies between the entries
// "TGA" and "TGA32": it is longer than the one and shorter than the other, so it must give -1 and
// not the nearest of them. The type values 19 and -1 lie just outside the tables, and must give -1
// without a table being read.
TEST(MenuUtil, TagNamesMatchWithoutCaseAndNeverPastTheirEnd) {
    struct Row {
        Util::TTagType type;
        const char* name;
        int value;
    };
    const Row rows[] = {
        {Util::PIXMAP_FORMATS_TAGS, "tga32", 1},      {Util::PIXMAP_FORMATS_TAGS, "tga", 0},
        {Util::PIXMAP_FORMATS_TAGS, "TGA3", -1},      {Util::PIXMAP_FORMATS_TAGS, "", -1},
        {Util::BLENDING_TAGS, "burn 2x", 6},          {Util::CONTROLLERS_TAGS, "controller 3 ONLY", 3},
        {Util::TEXT_TAGS, "center", 1},               {Util::TEXT_ALIGNEMENT_TAGS, "center", 1},
        {static_cast<Util::TTagType>(19), "TGA", -1}, {static_cast<Util::TTagType>(-1), "TGA", -1},
    };
    for (const Row& row : rows) EXPECT_EQ(Util::GetType(row.type, row.name), row.value) << row.name;
    // A null name is answered like an unknown one, so callers need no check of their own before
    // the lookup.
    EXPECT_EQ(Util::GetType(Util::PIXMAP_FORMATS_TAGS, nullptr), -1);
    // A name read from a package into a buffer of its own length, without a terminating 0.
    const char unterminated[5] = {'T', 'G', 'A', '3', '2'};
    // The third argument is the length of the name, and nothing behind it may be read. The same
    // five characters give "TGA32" at length 5 and "TGA" at length 3. Length 4 gives "TGA3", which
    // is only the beginning of an entry and so has no match.
    EXPECT_EQ(Util::GetType(Util::PIXMAP_FORMATS_TAGS, unterminated, 5), 1);
    EXPECT_EQ(Util::GetType(Util::PIXMAP_FORMATS_TAGS, unterminated, 3), 0);
    EXPECT_EQ(Util::GetType(Util::PIXMAP_FORMATS_TAGS, unterminated, 4), -1);
    EXPECT_EQ(sorvo::Stricmp("Abc", "aBC"), 0);
    EXPECT_LT(sorvo::Stricmp("abc", "abd"), 0);
    // The first three characters agree apart from case and the comparison stops there. With a
    // limit of 4, as in the next check, the x and y are reached and differ.
    EXPECT_EQ(sorvo::Strnicmp("ABCx", "abcy", 3), 0);
    EXPECT_NE(sorvo::Strnicmp("ABCx", "abcy", 4), 0);
    // Null counts as the empty string.
    EXPECT_EQ(sorvo::Stricmp(nullptr, ""), 0);
}

// Only the last unbroken run of digits is the number: "a1b22" splits into "a1b" and 22, and the 1
// stays in the stem. Leading zeros are lost, so "Item07" gives 7 and cannot be rebuilt from its
// parts. A name without digits gives 0, the same number as "Slot0". A run too large for an int
// stops at 2147483647 instead of wrapping.
TEST(MenuUtil, SplitNameTakesTheTrailingDigits) {
    MenuTestHeap heap;
    struct Row {
        const char* name;
        const char* stem;
        int number;
    };
    const Row rows[] = {{"Item07", "Item", 7},  {"Button", "Button", 0}, {"Slot0", "Slot", 0},
                        {"42", "", 42},         {"", "", 0},             {"a1b22", "a1b", 22},
                        {"x99999999999", "x", 2147483647}};
    for (const Row& row : rows) {
        // Both outputs start with values that no row expects, so a split that leaves one of them
        // unwritten is caught, also for the empty name and for names without digits.
        BasicString<char> stem("old");
        int number = -5;
        Util::SplitName(&stem, &number, row.name);
        EXPECT_EQ(stem, row.stem) << row.name;
        EXPECT_EQ(number, row.number) << row.name;
    }
}

// A package holding areas, one area holding elements: the names under each.
class NamesInAPackage : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the package and the areas exist before
    // the type manager is started. The same holds in reverse at the end: they are destroyed after
    // it has been shut down.
    NamesInAPackage() {
        sorvo::objecttypemanager::Initialize();
        for (const char* name : {"Item07", "Item8", "Button", "Slot0", "Bad%s%n"}) {
            areas.emplace_back();
            package.AppendArea(&Named(areas.back(), name));
        }
        area.AppendElement(&Named(element, "Shared"));
    }
    // The areas are destroyed before the package, being declared after it. Left in the package,
    // they would be dead objects that it still points to and tries to free. Whatever else a test
    // appends stays in and is freed by the package.
    ~NamesInAPackage() override {
        for (Area& own : areas) package.RemoveArea(&own);  // the fixture's, not the package's
        sorvo::objecttypemanager::UnInitialize();
    }

    // Declared first, so it is built before the other members and destroyed after them, and their
    // allocations fall within its lifetime.
    MenuTestHeap heap;
    Package package;
    // A deque keeps its elements in place when it grows at the end. A vector would move them and
    // leave the package with pointers to the old places.
    std::deque<Area> areas;
    Area area;
    Element& element = *new Element;  // the area frees it
};

// A wanted name that is free is returned as it stands. Otherwise it is split into stem and number,
// and the number is raised until the name is free: "Item07" is taken, gives "Item" and 7, finds
// "Item8" taken too and ends at "Item9". "Button" has no digits, counts from 0 and becomes
// "Button1".
TEST_F(NamesInAPackage, UniqueNamesCountOnFromTheNamesNumber) {
    struct Row {
        const char* wanted;
        const char* unique;
    };
    const Row rows[] = {
        {"Item07", "Item9"},       // Item07 and Item8 are taken
        {"Button", "Button1"},     {"Slot0", "Slot1"}, {"Free", "Free"},
        {"Bad%s%n", "Bad%s%n1"},   // the stem is text, never a format
        {"Shared", "Shared"},      // the element of that name is of another kind
    };
    // It belongs to no parent, so the package passed in is the one searched.
    Area fresh;
    for (const Row& row : rows) {
        EXPECT_EQ(Util::GenerateUniqueName(&fresh, row.wanted, &package), row.unique) << row.wanted;
        Element newElement;
        // The area holds a single element, "Shared", so that is the only name that must change.
        // "Item07" is taken by an area of the package, but does not clash with an element.
        const std::string inArea = std::string(row.wanted) == "Shared" ? "Shared1" : row.wanted;
        EXPECT_EQ(Util::GenerateUniqueName(&newElement, row.wanted, &area), inArea.c_str())
            << "elements are looked for in the area: " << row.wanted;
    }
    // An object that carries the name itself keeps it.
    EXPECT_EQ(Util::GenerateUniqueName(&areas[2], "Button", nullptr), "Button") << "its own parent is the package";
}

// The extra objects belong to no package, yet their names count as taken: "Copy" and "Copy1" come
// from the list, so the first free name is "Copy2". When the object being named is itself in the
// list, it is passed over, or it could never keep its own name.
TEST_F(NamesInAPackage, TheExtraListClashesByIdUnlessItHoldsTheObject) {
    Area fresh;
    Area copy1, copy2;
    Named(copy1, "Copy");
    Named(copy2, "Copy1");
    sorvo::PointerVector<NamedObject*> extra;
    extra.push_back(&copy1);
    extra.push_back(&copy2);
    EXPECT_EQ(Util::GenerateUniqueName(&fresh, "Copy", &package, &extra), "Copy2");
    EXPECT_EQ(Util::GenerateUniqueName(&copy1, "Copy", &package, &extra), "Copy") << "itself is no clash";
    // AssignId takes the same path as GenerateUniqueName and also stores the result in the object.
    // "Item8" is taken in the package, so the name returned is "Item9" and the Id becomes the hash
    // of that name, not of the one asked for.
    const BasicString<char> name = Util::AssignId(&fresh, &package, "Item8", &extra);
    EXPECT_EQ(name, "Item9");
    EXPECT_EQ(fresh.GetId(), Id::Hash("Item9"));
}

// The object given to Find serves to choose the kind to look for, and the parent is the place to
// look. Areas and pages are one kind, found through each other. A keyframe is looked for in one
// element, or in all elements of an area. A pixmap font and a plain named object have no kind that
// is searched, so they find nothing even where the name exists.
TEST_F(NamesInAPackage, EachKindIsFoundInItsKindOfParent) {
    // The package frees the page, the material and the family.
    sorvo::Page& page = *new sorvo::Page;
    package.AppendArea(&Named(page, "ThePage"));
    sorvo::Material& material = *new sorvo::Material;
    sorvo::FontFamily& family = *new sorvo::FontFamily;
    package.InsertMaterial(&Named(material, "Wood"));
    package.AppendFontFamily(&Named(family, "Serif"));
    // The area frees its elements and they their keyframes.
    sorvo::Keyframe& inElement = *new sorvo::Keyframe;
    sorvo::Keyframe& inSecond = *new sorvo::Keyframe;
    element.InsertKeyframe(&Named(inElement, "Start"));
    Element& second = *new Element;
    area.AppendElement(&Named(second, "Second"));
    second.InsertKeyframe(&Named(inSecond, "End"));
    sorvo::StringTable table;
    sorvo::StringResource& text = *new sorvo::StringResource;  // the table frees it
    table.AppendStringResource(&Named(text, "TITLE"));

    // These objects are attached to nothing, so the parent in the row decides where the search
    // goes. They also carry no Id from Named, which keeps them from being what a row is expected
    // to find.
    sorvo::Page newPage;
    Area newArea;
    Element newElement;
    sorvo::Material newMaterial;
    sorvo::FontFamily newFamily;
    sorvo::Keyframe newKeyframe;
    sorvo::StringResource newText;
    sorvo::PixmapFont font;
    NamedObject plain;
    struct Row {
        const NamedObject* object;
        const char* name;
        const NamedObject* parent;
        const NamedObject* found;
    };
    const Row rows[] = {
        {&newArea, "ThePage", &package, &page},  {&newPage, "Button", &package, &areas[2]},
        {&newArea, "Shared", &area, nullptr},     {&newElement, "Shared", &area, &element},
        {&newElement, "Shared", &package, nullptr}, {&newMaterial, "Wood", &package, &material},
        {&newFamily, "Serif", &package, &family}, {&newKeyframe, "Start", &element, &inElement},
        {&newKeyframe, "End", &area, &inSecond},  {&newKeyframe, "End", &element, nullptr},
        {&newText, "TITLE", &table, &text},       {&font, "Wood", &package, nullptr},
        {&plain, "Button", &package, nullptr},    {&newArea, "Button", nullptr, nullptr},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(Util::Find(row.object, row.name, row.parent), row.found) << i;
        // The closure form takes the same three arguments and must agree with Util::Find on every
        // row, including those that find nothing.
        EXPECT_EQ(static_cast<const NamedObject*>(sorvo::FindByNameClosure(row.object, row.name, row.parent)), row.found)
            << i;
    }
    // An object with a parent of its own is looked for there, whatever parent is given.
    EXPECT_EQ(Util::Find(&second, "Shared", &package), &element);
}

// A lookup by object starts at the object's own type and goes up through its bases until one has a
// value, but not beyond NamedObject, the mapper's base. The page has no entry at first and takes 1
// from Area. The element meets no entry on its way and gets the default, although EngineObject,
// further up, holds 9.
TEST(MenuUtil, TheMapperAnswersForDerivedTypesUpToItsBase) {
    MenuTestHeap heap;
    sorvo::objecttypemanager::Initialize();
    typedef sorvo::ObjectTypeMapper<NamedObject, int> Mapper;
    const Mapper::Entry entries[] = {{Area::Type, 1}, {sorvo::EngineObject::Type, 9}, {sorvo::Material::Type, 3}};
    Mapper mapper(entries, 3, -1);
    sorvo::Page page;
    Area area;
    Element element;
    sorvo::Material material;
    NamedObject plain;
    EXPECT_EQ(mapper[&page], 1) << "a page is an area";
    EXPECT_EQ(mapper[&area], 1);
    EXPECT_EQ(mapper[&material], 3);
    EXPECT_EQ(mapper[&element], -1) << "never above the named object";
    EXPECT_EQ(mapper[&plain], -1);
    EXPECT_EQ(mapper[nullptr], -1);

    // The nearest type wins: the page now has an entry of its own and no longer reaches that of
    // Area, while a plain area still answers 1.
    mapper.Associate(sorvo::Page::Type, 2);
    mapper.SetDefaultData(7);
    EXPECT_EQ(mapper.GetDefaultData(), 7);
    EXPECT_EQ(mapper[&page], 2);
    EXPECT_EQ(mapper[&area], 1) << "set slots keep their values";
    EXPECT_EQ(mapper[&element], 7);
    EXPECT_EQ(mapper.Get(sorvo::Element::Type), 7) << "unset slots take the new default";
    // Asked for by its record, the type above the base does give its own value. Only the lookups
    // by object stop short of it.
    EXPECT_EQ(mapper.Get(sorvo::EngineObject::Type), 9);
    sorvo::objecttypemanager::UnInitialize();
}

// The names of a walk, in order.
std::vector<std::string> Walk(ObjectTypeIterator it) {
    std::vector<std::string> names;
    // The end is tested before the first read, so a walk that starts from null gives an empty
    // list.
    for (; !it.IsEndOfList(); ++it) names.push_back((*it)->GetName());
    return names;
}

// The walks show the tree as they need it: Object has Text and Widget under it, Widget has Button
// and Toggle, and Mixed derives from both Text and Button. A type is listed once for each path
// that leads to it, so Mixed appears twice on the way down and Object twice on the way up. Code
// that collects types from a walk must expect such repeats.
TEST(MenuTypeWalks, GoDepthFirstBothWaysWithinTheirLimits) {
    MenuTestHeap heap;
    menutest::Family family(menutest::kTree);
    std::unique_ptr<sorvo::ObjectTypeRegistry> registry(
        menutest::MakeRegistry(family, {"Object", "Widget", "Button", "Toggle", "Text", "Mixed", "Value<int>"}));
    registry->Initialize();
    const Record* object = &family["Object"];
    const Record* widget = &family["Widget"];
    const Record* mixed = &family["Mixed"];
    typedef std::vector<std::string> Names;
    struct Row {
        const char* what;
        const Record* root;
        const Record* start;
        ObjectTypeIterator::IterationDirection direction;
        unsigned int maxDepth;
        Names names;
    };
    // The depth limit counts the starting type as level 1: a limit of 1 gives the start alone, and
    // 2 adds its direct neighbours. With Widget as the root, the walk up from Mixed leaves out
    // Object on both branches, yet still lists Text, which does not derive from Widget. The root
    // thus ends the climb, but does not filter what lies beside it.
    const Row rows[] = {
        {"derived, whole tree", object, object, ObjectTypeIterator::TOWARDS_DERIVED, ObjectTypeIterator::NO_LIMIT,
         {"Object", "Text", "Mixed", "Widget", "Button", "Mixed", "Toggle"}},
        {"derived, two levels", object, object, ObjectTypeIterator::TOWARDS_DERIVED, 2, {"Object", "Text", "Widget"}},
        {"derived, one level", object, widget, ObjectTypeIterator::TOWARDS_DERIVED, 1, {"Widget"}},
        {"bases up to the top", object, mixed, ObjectTypeIterator::TOWARDS_BASE, ObjectTypeIterator::NO_LIMIT,
         {"Mixed", "Text", "Object", "Button", "Widget", "Object"}},
        {"bases no higher than the root", widget, mixed, ObjectTypeIterator::TOWARDS_BASE, ObjectTypeIterator::NO_LIMIT,
         {"Mixed", "Text", "Button", "Widget"}},
        {"bases, two levels", object, mixed, ObjectTypeIterator::TOWARDS_BASE, 2, {"Mixed", "Text", "Button"}},
        {"nothing to walk", object, nullptr, ObjectTypeIterator::TOWARDS_BASE, ObjectTypeIterator::NO_LIMIT, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Walk(ObjectTypeIterator(row.root, row.start, row.direction, row.maxDepth)), row.names) << row.what;

    ObjectTypeIterator it(object, mixed, ObjectTypeIterator::TOWARDS_BASE);
    ++it;
    ++it;
    // The start, Mixed, is at depth 1, Text at 2 and Object at 3. Reset then goes back to the
    // start, whereas Clear ends the walk for good: reading gives null and a further step changes
    // nothing.
    EXPECT_EQ(it.GetDepth(), 3u);
    it.Reset();
    EXPECT_EQ(*it, mixed);
    it.Clear();
    EXPECT_TRUE(it.IsEndOfList());
    EXPECT_EQ(*it, nullptr);
    ++it;
    EXPECT_TRUE(it.IsEndOfList()) << "an ended walk stays ended";
}

// A global, because the sink is a plain function pointer and cannot carry a list of its own. Each
// line is copied into a string, so it stays readable after the notice has been given.
std::vector<std::string> g_notices;
void KeepNotice(const char* line) { g_notices.push_back(line); }

// Twenty types, each derived from the one before, form a single chain deeper than the walk can
// hold. The walk must stop at 15 levels, end normally and say so once.
TEST(MenuTypeWalks, ATreeDeeperThanTheStackIsCutWithANotice) {
    MenuTestHeap heap;
    std::vector<menutest::Family::Row> rows;
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) names.push_back("Level" + std::to_string(i));
    // The rows keep pointers into the strings, so the names are completed in a loop of their own
    // first. Adding a name later could move the strings and leave the earlier rows pointing at
    // freed memory.
    for (int i = 0; i < 20; ++i)
        rows.push_back({names[i].c_str(), i ? std::vector<const char*>{names[i - 1].c_str()} : std::vector<const char*>{},
                        false});
    menutest::Family family(rows);
    sorvo::ObjectTypeRegistry registry(family.Root());
    for (const std::string& name : names) registry.Register(&family[name]);
    registry.Initialize();

    g_notices.clear();
    ERR_SetNoticeSink(KeepNotice);
    const std::vector<std::string> down =
        Walk(ObjectTypeIterator(&family["Level0"], &family["Level0"], ObjectTypeIterator::TOWARDS_DERIVED));
    const std::vector<std::string> up =
        Walk(ObjectTypeIterator(&family["Level0"], &family["Level19"], ObjectTypeIterator::TOWARDS_BASE));
    // The sink is taken away before the checks, so that notices from later tests do not land in
    // this list.
    ERR_SetNoticeSink(nullptr);
    EXPECT_EQ(down, std::vector<std::string>(names.begin(), names.begin() + 15));
    // Downwards the walk keeps Level0 to Level14; upwards it keeps Level19 to Level5. In both
    // cases the five types furthest from the start are lost.
    EXPECT_EQ(up, std::vector<std::string>(names.rbegin(), names.rbegin() + 15));
    ASSERT_EQ(g_notices.size(), 2u) << "one notice per walk";
    EXPECT_NE(g_notices[0].find("cut at 15 levels"), std::string::npos) << g_notices[0];
}

// A neighbour is first stored as an Id for each direction key, and ResolveNeighbors turns these
// Ids into pointers once all the elements are in the page. A link may therefore name an element
// that is appended later, as A does with B.
TEST(MenuUtil, NeighboursResolveToFocusablesOfTheArea) {
    MenuTestHeap heap;
    sorvo::Page page;
    // The page frees its elements.
    Focusable& a = *new Focusable;
    Focusable& b = *new Focusable;
    Element& plain = *new Element;
    page.AppendElement(&Named(a, "A"));
    page.AppendElement(&Named(plain, "Plain"));
    page.AppendElement(&Named(b, "B"));
    const ControllerDirectionKey right(InputType(0), Direction::RIGHT), left(InputType(0), Direction::LEFT),
        up(InputType(InputType::ANY), Direction::UP), down(InputType(1), Direction::DOWN);
    a.SetNeighborTag(right, Id::Hash("B"));
    a.SetNeighborTag(left, Id::Hash("Missing"));
    a.SetNeighborTag(up, Id::Hash("Plain"));
    a.SetNeighborTag(down, Id());
    b.SetNeighborTag(left, Id::Hash("A"));
    // Plain is an element of the page, but not one of its focusables, which is why the link to it
    // must resolve to null.
    ASSERT_EQ(page.GetNbFocusable(), 2);
    Util::ResolveNeighbors(&page);
    EXPECT_EQ(a.GetNeighbor(right), &b);
    EXPECT_EQ(a.GetNeighbor(left), nullptr) << "a missing element";
    EXPECT_EQ(a.GetNeighbor(up), nullptr) << "an element that is not focusable";
    EXPECT_EQ(a.GetNeighbor(down), nullptr) << "an invalid Id";
    EXPECT_EQ(b.GetNeighbor(left), &a);
    // A null area must be accepted; there is no result to check beyond the call returning.
    Util::ResolveNeighbors(nullptr);
}

// The area holds the cases side by side: a tag naming a focusable, a tag naming a plain element, a
// scrollable widget without a tag, a widget that does not scroll, and elements that are given no
// widget. One call must get through them all.
TEST(MenuUtil, SliderLinksResolveToFocusablesOrNull) {
    MenuTestHeap heap;
    Area area;
    // The area frees its elements and they their widgets.
    Element& listElement = *new Element;
    Element& textElement = *new Element;
    Element& untagged = *new Element;
    Element& instanceElement = *new Element;
    Element& label = *new Element;
    Focusable& slider = *new Focusable;
    sorvo::ListBox& list = *new sorvo::ListBox;
    sorvo::ListBox& listWithoutTag = *new sorvo::ListBox;
    sorvo::TextBase& text = *new sorvo::TextBase;
    sorvo::AreaInstance& instance = *new sorvo::AreaInstance;
    listElement.SetWidget(&list);
    textElement.SetWidget(&text);
    untagged.SetWidget(&listWithoutTag);
    instanceElement.SetWidget(&instance);
    area.AppendElement(&Named(listElement, "List"));
    area.AppendElement(&Named(textElement, "Text"));
    area.AppendElement(&Named(untagged, "Untagged"));
    area.AppendElement(&Named(instanceElement, "Instance"));
    area.AppendElement(&Named(label, "Label"));
    area.AppendElement(&Named(slider, "Slider"));
    list.SetSliderLinkTag(Id::Hash("Slider"));
    text.SetSliderLinkTag(Id::Hash("Label"));
    // Both of these sliders are set before resolving, so that clearing and leaving alone can be
    // told apart. The text has a tag that leads to no focusable and loses its slider; the list
    // without a tag keeps the one it has.
    text.SetSlider(&slider);
    listWithoutTag.SetSlider(&slider);
    Util::ResolveSliderLinks(&area);
    EXPECT_EQ(list.GetSlider(), &slider);
    EXPECT_EQ(text.GetSlider(), nullptr) << "the named element is not focusable";
    EXPECT_EQ(listWithoutTag.GetSlider(), &slider) << "no tag: left alone";
    EXPECT_EQ(sorvo::CastToScrollable(&instance), nullptr);
    EXPECT_EQ(sorvo::CastToScrollable(nullptr), nullptr);
}

// The preferred package is asked first, and only then the packages the engine has loaded, in their
// order. The shared font is in both packages, so the answer is second when second is preferred and
// first when none is. The preferred package counts even when it is not loaded.
TEST(MenuUtil, OwnersAreThePreferredOrALoadedPackage) {
    MenuTestHeap heap;
    sorvo::Engine::SetSingleton(new sorvo::Engine);  // holds the packages; not started
    Package first, second, unloaded;
    sorvo::EngineRoot& root = sorvo::Engine::S()->GetRootObject();
    root.AppendPackage(&first);
    root.AppendPackage(&second);
    // Counted fonts, freed with their last reference; the packages free their materials and family.
    const sorvo::RefPtr<sorvo::Font> sharedFont(new sorvo::PixmapFont), onlySecondFont(new sorvo::PixmapFont);
    sorvo::Font& shared = *sharedFont;
    sorvo::Font& onlySecond = *onlySecondFont;
    // On the stack and given to no package: a counted reference would try to free it.
    sorvo::PixmapFont nowhere;
    first.AppendFont(sharedFont);
    second.AppendFont(sharedFont);
    second.AppendFont(onlySecondFont);
    sorvo::Material& inSecond = *new sorvo::Material;
    sorvo::Material& inUnloaded = *new sorvo::Material;
    sorvo::Material loose;
    second.InsertMaterial(&inSecond);
    unloaded.InsertMaterial(&inUnloaded);
    sorvo::FontFamily& family = *new sorvo::FontFamily;
    first.AppendFontFamily(&family);

    EXPECT_TRUE(Util::IsFontInPackage(&second, &onlySecond));
    EXPECT_FALSE(Util::IsFontInPackage(&first, &onlySecond));
    EXPECT_EQ(Util::FindFontOwner(&second, &shared), &second);
    EXPECT_EQ(Util::FindFontOwner(&first, &onlySecond), &second);
    EXPECT_EQ(Util::FindFontOwner(nullptr, &shared), &first);
    EXPECT_EQ(Util::FindFontOwner(&unloaded, &nowhere), nullptr);
    EXPECT_EQ(Util::FindMaterialOwner(&first, &inSecond), &second);
    EXPECT_EQ(Util::FindMaterialOwner(&unloaded, &inUnloaded), &unloaded) << "the preferred package";
    EXPECT_EQ(Util::FindMaterialOwner(&first, &inUnloaded), nullptr) << "not a loaded package";
    EXPECT_EQ(Util::FindMaterialOwner(&first, &loose), nullptr);
    EXPECT_EQ(Util::FindFontFamilyOwner(nullptr, &family), &first);
    // The family is still in the package, but the package is no longer loaded and no other is
    // preferred, so no owner is found.
    root.RemovePackage(&first);
    EXPECT_EQ(Util::FindFontFamilyOwner(nullptr, &family), nullptr);
    root.RemovePackage(&second);  // the test's own: not for the engine to unload
    sorvo::Engine::DeleteSingleton();
    EXPECT_EQ(Util::FindFontOwner(nullptr, &shared), nullptr) << "no engine, no loaded package";
}

// The search goes from the element to its widget and on to the areas behind its links, and
// compares the origin Id of each area, not the area's own Id. Each stage may be absent, and then
// the result is null.
TEST(MenuUtil, FindAreaTakesTheFirstLinkedAreaOfTheOrigin) {
    MenuTestHeap heap;
    Area linked;
    linked.SetOriginId(Id::Hash("Template"));
    sorvo::AreaInstance& instance = *new sorvo::AreaInstance;  // the elements free their widgets
    instance.GetAreaLink(0)->SetArea(nullptr, &linked);
    Element element, bare, unlinked;
    element.SetWidget(&instance);
    sorvo::AreaInstance& empty = *new sorvo::AreaInstance;
    unlinked.SetWidget(&empty);
    EXPECT_EQ(Util::FindArea(&element, Id::Hash("Template")), &linked);
    EXPECT_EQ(Util::FindArea(&element, Id::Hash("Other")), nullptr);
    EXPECT_EQ(Util::FindArea(&bare, Id::Hash("Template")), nullptr) << "no widget";
    // The Id asked for is itself the default one, so a link without an area must be passed over,
    // not treated as a match for it.
    EXPECT_EQ(Util::FindArea(&unlinked, Id()), nullptr) << "an unresolved link";
    EXPECT_EQ(Util::FindArea(nullptr, Id()), nullptr);
}

// No value has been made yet, so each chunk taken at the start is empty and can be given back.
// Shutting the manager down afterwards must cope with pools that have nothing left.
TEST(MenuUtil, FreeEmptyPoolChunksEmptiesTheEnginesPools) {
    MenuTestHeap heap;
    sorvo::MemoryPoolManager::Initialize();
    EXPECT_GT(heap.LiveBlocks(), 0u) << "a chunk for every value type";
    Util::FreeEmptyPoolChunks();
    EXPECT_EQ(heap.LiveBlocks(), 0u);
    sorvo::MemoryPoolManager::UnInitialize();
}

}  // namespace
