// Copies made while reading "duplication.mgb": the dry run sizes one chunk per pool that holds
// exactly the objects the copies are made of (none from the heap), each copy's full link names the
// copy, and the list box's items then get copies of their own that leave with the package.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/stringserver.h"
#include "menu_engine/core/userdata.h"
#include "menu_engine/core/variant.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/duplicateareamanager.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/areainstance.h"
#include "menu_engine/widgets/listbox.h"
#include "menu_engine/widgets/rectshape.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_fonts.h"
#include "tools/lib/menu/mgb_writer.h"

namespace {

using namespace sorvo;

// Reads packages built in memory through the real binary reader, with the pools and singletons the
// loader uses set up around it. Copies are made during the read, so the tests look at their
// results without queueing links themselves.
class MenuDuplicationLoad : public ::testing::Test {
protected:
    MenuDuplicationLoad() {
        MemoryPoolManager::Initialize();
        ActionServer::CreateSingleton(new ActionServer);
        ActionServer::S()->RegisterStandardActions();
        DuplicateAreaManager::CreateSingleton(new DuplicateAreaManager);
        StringServer::CreateSingleton(new StringServer);
        name.SetIdentifier("menus\\duplication.mgb");
    }
    // The package is released first, by hand. Members are destroyed only after this body has run,
    // so leaving it to the unique_ptr would destroy the package and its copies after the manager
    // and the pools had gone.
    ~MenuDuplicationLoad() override {
        package.reset();
        StringServer::DeleteSingleton();
        DuplicateAreaManager::DeleteSingleton();
        ActionServer::DeleteSingleton();
        MemoryPoolManager::UnInitialize();
    }

    // Builds the demo package and reads it, returning 0 on success. A failed build is reported as
    // a test failure but does not stop the read, so callers also assert on the returned code.
    int Load() {
        std::vector<uint8_t> bytes;
        std::string names, error;
        EXPECT_TRUE(menuwriter::BuildDemoPackage("duplication", bytes, names, error)) << error;
        return Read(bytes);
    }
    // Replaces the current package, so pointers into the previous one end here. The result is the
    // code of Open if that fails, with nothing visited, and otherwise the error the reader holds
    // after the visit, such as 6 for a template that shows itself.
    int Read(const std::vector<uint8_t>& bytes) {
        world.AddFile("duplication.mgb", std::vector<unsigned char>(bytes.begin(), bytes.end()));
        package.reset(new Package);
        BinaryLoadVisitor reader(package.get(), &name);
        const int code = reader.Open(&name);
        if (code != 0) return code;
        package->Accept(reader);
        reader.Close();
        return reader.GetError();
    }
    Area* Find(const char* area) const { return package->FindArea(Id::Hash(area)); }

    menufonts::FontWorld world;
    FileNameStd name;
    std::unique_ptr<Package> package;
};

// The objects of one kind that the copies are made of, and the pool they should come from.
struct Kind {
    // Serves as the key for Collect, so it has to match the names passed there letter for letter.
    const char* name;
    const MemoryPoolImpl* pool;
    // An address collected twice would count twice and upset the comparison with the chunk, so the
    // walk must reach each object once.
    std::vector<const void*> objects;
};

// Names are compared by content, not by pointer. A name that matches no kind adds nothing, as
// happens with the label StateKind gives to other states.
void Collect(std::vector<Kind>& kinds, const char* name, const void* object) {
    for (Kind& kind : kinds)
        if (std::string(kind.name) == name) kind.objects.push_back(object);
}

// Adds one container, one entry per item and one per area full link. An element with two items,
// one of them a full link, adds 1 VariantContainer, 2 UserDataItem and 1 FullLink; one without
// data adds nothing.
void CollectUserData(std::vector<Kind>& kinds, const UserData* data) {
    if (!data->GetContainer() || data->GetDataNb() == 0) return;
    Collect(kinds, "VariantContainer", data->GetContainer());
    for (unsigned int i = 0; i < data->GetDataNb(); ++i) {
        const UserDataItem* item = data->GetUserDataItem(i);
        Collect(kinds, "UserDataItem", item);
        if (const FullLink* link = item->GetValue().GetAreaFullLink()) Collect(kinds, "FullLink", link);
    }
}

const char* StateKind(const State* state) {
    if (cast<RectShapeState>(state)) return "RectShapeState";
    if (cast<ScaleState>(state)) return "ScaleState";
    return "state of another kind";
}

// Walks the recorded copies and sorts what they own by class, then holds each list against the
// newest chunk of that class's pool. Both directions matter: the objects must lie in the pool, and
// the chunk must have no slot to spare.
TEST_F(MenuDuplicationLoad, TheDryRunSizesExactlyTheObjectsTheCopiesAreMadeOf) {
    ASSERT_EQ(Load(), 0);
    const DuplicateAreaManager::Records* records = DuplicateAreaManager::S()->GetPackageCopies(package.get());
    ASSERT_NE(records, nullptr);
    // Two copies of the card, each with its badge copy, and one of the item the list box shows.
    ASSERT_EQ(records->size(), 5u);
    std::vector<Kind> kinds = {
        {"Area", &Area::ms_pool, {}},
        {"Page", &Page::ms_pool, {}},
        {"Element", &Element::ms_pool, {}},
        {"RectShape", &RectShape::ms_pool, {}},
        {"AreaInstance", &AreaInstance::ms_pool, {}},
        {"RectShapeState", &RectShapeState::ms_pool, {}},
        {"ScaleState", &ScaleState::ms_pool, {}},
        {"Keyframe", &Keyframe::ms_pool, {}},
        {"VariantContainer", &VariantContainer::ms_pool, {}},
        {"UserDataItem", &UserDataItem::ms_pool, {}},
        {"FullLink", &FullLink::ms_pool, {}},
    };
    for (const DuplicateAreaManager::DuplicatedArea* record : *records) {
        const Area* copy = record->m_poArea;
        // A Page is also an Area but has a pool of its own, so each copy is counted under one of
        // the two.
        Collect(kinds, cast<Page>(copy) ? "Page" : "Area", copy);
        for (int i = 0; i < copy->GetNbElement(); ++i) {
            const Element* element = copy->GetElement(i);
            if (element->GetParent() != copy) continue;  // shared with the template
            Collect(kinds, "Element", element);
            CollectUserData(kinds, element);
            const Widget* widget = element->GetWidget();
            // A widget that is not a RectShape is counted as an AreaInstance. If the demo's copies
            // gain another widget class, it needs a kind here and a branch on this line.
            Collect(kinds, cast<RectShape>(widget) ? "RectShape" : "AreaInstance", widget);
            // The widget's current state is an object of its own, apart from the states held by
            // the keyframes below, so both are counted.
            Collect(kinds, StateKind(widget->GetCurrentState()), widget->GetCurrentState());
            for (int k = 0; k < element->GetNbKeyframe(); ++k) {
                Collect(kinds, "Keyframe", element->GetKeyframe(k));
                Collect(kinds, StateKind(element->GetKeyframe(k)->GetState()), element->GetKeyframe(k)->GetState());
            }
        }
    }
    for (const Kind& kind : kinds) {
        // An empty list would let the loop below pass without checking anything, so every kind
        // must have at least one object.
        ASSERT_FALSE(kind.objects.empty()) << kind.name << ": the package's copies have some";
        for (const void* object : kind.objects)
            EXPECT_TRUE(kind.pool->ContainsObject(object)) << kind.name << ": made from the engine heap";
        // The copies' chunk is the newest: exactly as large as what they used.
        const MemoryPoolImpl::Chunk* chunk = kind.pool->GetNewestChunk();
        ASSERT_NE(chunk, nullptr) << kind.name;
        // The object count is the size the chunk was given and the used count is how many slots
        // are taken. A chunk of 6 holding 5 would pass the pool check above and fail here.
        EXPECT_EQ(chunk->m_uiObjectCount, kind.objects.size()) << kind.name;
        EXPECT_EQ(chunk->m_uiUsedCount, kind.objects.size()) << kind.name;
    }
}

// The face of a card holds a full link, "self", that ends at its own card. In a copy it must end
// at the copy; CARD_3 shows the template, so there the same check expects T_CARD itself.
TEST_F(MenuDuplicationLoad, EachCardCopysFullLinkNamesItsCopy) {
    ASSERT_EQ(Load(), 0);
    Area* page = Find("P_MAIN");
    Area* card = Find("T_CARD");
    ASSERT_TRUE(page && card);
    struct Case {
        const char* instance;
        bool bCopy;
    };
    const Case cases[] = {{"CARD_1", true}, {"CARD_2", true}, {"CARD_3", false}};
    std::vector<const Area*> shown;
    for (const Case& c : cases) {
        const Element* instance = page->FindElement(Id::Hash(c.instance));
        ASSERT_NE(instance, nullptr) << c.instance;
        Area* area = cast<AreaInstance>(instance->GetWidget())->GetLink().GetArea();
        EXPECT_EQ(area != card, c.bCopy) << c.instance;
        // An area that is missing gives a null face, which the assertion below turns into a
        // failure instead of a crash.
        const Element* face = area ? area->FindElement(Id::Hash("CARD_FACE")) : nullptr;
        ASSERT_NE(face, nullptr) << c.instance;
        const Variant* self = face->GetUserData(Id::Hash("self"));
        ASSERT_NE(self, nullptr) << c.instance;
        ASSERT_NE(self->GetAreaFullLink(), nullptr) << c.instance;
        EXPECT_EQ(self->GetAreaFullLink()->GetLastObject(), area) << c.instance;
        shown.push_back(area);
    }
    EXPECT_NE(shown[0], shown[1]);
}

// These copies are made after loading, when items are added. They are dynamic entries, found
// through the item's area with GetAreaCopies and not through the package's own records.
TEST_F(MenuDuplicationLoad, TheListItemsGetCopiesThatLeaveWithThePackage) {
    ASSERT_EQ(Load(), 0);
    const Element* element = Find("P_MAIN") ? Find("P_MAIN")->FindElement(Id::Hash("LIST")) : nullptr;
    ASSERT_NE(element, nullptr);
    ListBox* list = cast<ListBox>(element->GetWidget());
    ASSERT_NE(list, nullptr);
    // Taken after the load, so copies made while reading are already in the number and only the
    // two items can raise it.
    const int areas = package->GetNbArea();
    for (int i = 0; i < 2; ++i) list->AddItem(BasicString<unsigned short>(), nullptr);
    EXPECT_EQ(DuplicateAreaManager::S()->GetNbDynamicEntries(), 2);
    EXPECT_EQ(package->GetNbArea(), areas + 2);
    ASSERT_NE(list->GetItemArea(0), list->GetItemArea(1));
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(list->GetItemArea(i), list->GetItemLink().GetArea());
        EXPECT_NE(DuplicateAreaManager::S()->GetAreaCopies(list->GetItemArea(i)), nullptr);
    }
    // The package goes with the items in place: each copy is destroyed once.
    package.reset();
    // The manager outlives the package, so its entries for the items must go when the package
    // does.
    EXPECT_EQ(DuplicateAreaManager::S()->GetNbDynamicEntries(), 0);
}

TEST_F(MenuDuplicationLoad, ATemplateShowingItselfThroughCopiesIsRefusedWithError6) {
    // The page shows "a" (a copy asked); "a" shows "b" and "b" shows "a" or "a" again, each asking
    // for a copy of its own or sharing one.
    struct Case {
        const char* name;
        const char* bShows;
        bool bCopies;
        int error;
    };
    // The first two cases run page, a, b, a and are refused; in the second only the page's link
    // asks for a copy, which is enough. The third runs page, a, b, c and ends there, so depth
    // alone is no error.
    const Case cases[] = {
        {"through two levels, copies asked", "a", true, 6},
        {"through two levels, copies shared", "a", false, 6},
        {"a chain", "c", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menuwriter::PackageWriter w("duplication");
        std::map<std::string, menuwriter::Area*> areas;
        // The addresses are kept while more areas are added, so AddArea has to return references
        // that stay valid.
        for (const char* area : {"a", "b", "c"}) areas[area] = &w.AddArea(area, "Area");
        areas["page"] = &w.AddArea("page", "Page");
        auto show = [&](const char* from, const char* to, const char* element, bool bCopy) {
            menuwriter::Element& shown = w.AddElement(*areas[from], element, "AreaInstance");
            // Makes copies clone this element. A shared one would keep the template's link and
            // give the copy none of its own to follow.
            shown.duplicatable = true;
            shown.link = {true, "NoTimingStrategy", w.Id("duplication"), true, w.Id(to), bCopy};
        };
        show("page", "a", "P", true);
        show("a", "b", "A", c.bCopies);
        show("b", c.bShows, "B", c.bCopies);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(w.Write(bytes, error)) << error;
        EXPECT_EQ(Read(bytes), c.error);
        // Holds for the refused packages and for the accepted one, so a failed read leaves no link
        // for the next case to trip over.
        EXPECT_EQ(DuplicateAreaManager::S()->GetNbAreaToDuplicate(), 0) << "nothing left queued";
        package.reset();
    }
}

}  // namespace
