// Engine objects and named objects: casts along the base chain, parents, copies, visitors and
// the engine heap; the controllers' codes and sets.
#include <gtest/gtest.h>

#include "menu_engine/core/input.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/document/engineobject.h"
#include "menu_engine/document/inputtype.h"
#include "menu_engine/document/namedobject.h"
#include "menu_engine/loading/visitor.h"
#include "tests/support/menu_heap.h"

namespace sorvo {

// A class below NamedObject, declared as every engine class is.
class Labelled : public NamedObject {
    // Gives the class its own type record, with NamedObject as the base. Cast compares an object's
    // class and then its bases with the record asked for, so a class without this line could not
    // be told from its base. It adds no visit of its own, which the visitor test below relies on.
    SORVO_OBJECT(Labelled, NamedObject)
};
// The other half of the declaration above; the two must name the same class and base.
SORVO_DEFINE_TYPE(Labelled, NamedObject);

}  // namespace sorvo

namespace {

using sorvo::EngineObject;
using sorvo::NamedObject;
using Record = sorvo::BaseObject::ObjectTypeInfo;

TEST(MenuObjects, CastAnswersTheObjectForItsClassAndEveryClassAbove) {
    sorvo::Labelled labelled;
    NamedObject named;
    struct Row {
        const EngineObject* object;
        const Record* type;
        bool same;
    };
    // The last three rows give null for different reasons: a NamedObject is no Labelled,
    // BaseObject is not in its base chain although it has a record, and a null record matches
    // nothing.
    const Row rows[] = {
        {&labelled, sorvo::Labelled::Type, true},     {&labelled, NamedObject::Type, true},
        {&labelled, EngineObject::Type, true},        {&labelled, sorvo::Acceptor::Type, true},
        {&named, sorvo::Labelled::Type, false},       {&named, sorvo::BaseObject::Type, false},
        {&named, nullptr, false},
    };
    for (const Row& row : rows) {
        const sorvo::Acceptor* cast = row.object->Cast(row.type);
        EXPECT_EQ(cast, row.same ? row.object : nullptr) << row.object->GetType()->GetName() << " as "
                                                         << (row.type ? row.type->GetName() : "null");
    }
    EXPECT_EQ(labelled.GetType(), sorvo::Labelled::Type);
    // The pointer is first widened to EngineObject, so the answer has to come from the object's
    // record and not from the static type.
    EXPECT_EQ(sorvo::cast<NamedObject>(static_cast<EngineObject*>(&labelled)), &labelled);
    EXPECT_EQ(sorvo::cast<sorvo::Labelled>(static_cast<EngineObject*>(&named)), nullptr);
    EXPECT_EQ(sorvo::cast<sorvo::Labelled>(static_cast<EngineObject*>(nullptr)), nullptr);
}

TEST(MenuObjects, KindTestsAndParentSearchesGoThroughTheRegistry) {
    MenuTestHeap heap;
    // Register comes before Initialize, so that Labelled is among the known types when the
    // registry is set up.
    sorvo::objecttypemanager::Register(sorvo::Labelled::Type);
    sorvo::objecttypemanager::Initialize();
    sorvo::Labelled child;
    NamedObject parent;
    NamedObject grandparent;
    child.SetParent(&parent);
    parent.SetParent(&grandparent);
    EXPECT_TRUE(child.IsKindOf(NamedObject::Type));
    EXPECT_FALSE(parent.IsKindOf(sorvo::Labelled::Type));
    EXPECT_EQ(child.RecursivelyFindParent(NamedObject::Type), &child) << "the object itself is a candidate";
    EXPECT_EQ(child.RecursivelyFindParent(sorvo::Labelled::Type), &child);
    // The search goes upwards only: parent has a Labelled child, but neither it nor grandparent is
    // one.
    EXPECT_EQ(parent.RecursivelyFindParent(sorvo::Labelled::Type), nullptr);

    struct Row {
        const EngineObject* object;
        const EngineObject* other;
        bool child;
    };
    // Being a child reaches through several levels, but an object is no child of itself, and
    // nothing is a child of null.
    const Row rows[] = {
        {&child, &parent, true},       {&child, &grandparent, true}, {&child, &child, false},
        {&grandparent, &child, false}, {&grandparent, nullptr, false},
    };
    for (const Row& row : rows) EXPECT_EQ(row.object->IsChildOf(row.other), row.child);
    // The registry is shared by the whole program, so it is taken down again here, while the heap
    // still exists.
    sorvo::objecttypemanager::UnInitialize();
}

TEST(MenuObjects, ANamedObjectCopiesItsIdButNotItsParent) {
    NamedObject source;
    NamedObject target;
    NamedObject sourceParent;
    NamedObject targetParent;
    source.SetId(sorvo::Id::Hash("Start"));
    source.SetParent(&sourceParent);
    target.SetParent(&targetParent);
    target.CopyFrom(&source);
    EXPECT_EQ(target.GetId(), sorvo::Id::Hash("Start"));
    // The id is overwritten, but the target keeps its place in the tree: copying the parent would
    // move it under sourceParent.
    EXPECT_EQ(target.GetParent(), &targetParent);
    EXPECT_FALSE(NamedObject().GetId().IsValid());
    EXPECT_EQ(NamedObject().GetParent(), nullptr);
}

TEST(MenuObjects, AcceptCallsTheVisitOfTheObjectsClass) {
    struct Counter : sorvo::Visitor {
        void VisitNamedObject(NamedObject* o) override { seen = o; }
        NamedObject* seen = nullptr;
    };
    struct ConstCounter : sorvo::ConstVisitor {
        void VisitNamedObject(const NamedObject* o) override { seen = o; }
        const NamedObject* seen = nullptr;
    };
    sorvo::Labelled labelled;
    Counter visitor;
    ConstCounter constVisitor;
    // Both calls go through Acceptor, so the class has to be found at run time. Labelled has no
    // visit of its own and lands in VisitNamedObject; the const call takes the ConstVisitor road.
    static_cast<sorvo::Acceptor&>(labelled).Accept(visitor);
    static_cast<const sorvo::Acceptor&>(labelled).Accept(constVisitor);
    EXPECT_EQ(visitor.seen, &labelled);
    EXPECT_EQ(constVisitor.seen, &labelled);
}

TEST(MenuObjects, EngineObjectsLiveOnTheEngineHeap) {
    // This has to stand before the MenuTestHeap. The new expression gives null here, so code that
    // may run without the hooks has to check for it.
    EXPECT_EQ(new NamedObject, nullptr) << "no memory before the hooks are installed";
    MenuTestHeap heap;
    EngineObject* object = new sorvo::Labelled;
    ASSERT_NE(object, nullptr);
    // The block has the size of the full class, though the pointer is to a base.
    EXPECT_EQ(heap.SizeOf(object), sizeof(sorvo::Labelled));
    // Deleting through the base pointer has to give back the whole block, which the two counts
    // below confirm.
    delete object;
    EXPECT_EQ(heap.LiveBlocks(), 0u);
    EXPECT_EQ(heap.Frees(), 1);
}

TEST(MenuInput, ControllerCodesAndSets) {
    // Any controller by default, as a key or pointer event made without one (none, 8, is the
    // invalid value a wrong-typed read gives).
    EXPECT_EQ(static_cast<unsigned int>(sorvo::InputType()), 255u) << "any by default";
    EXPECT_EQ(static_cast<unsigned int>(sorvo::KeyInput().GetController()), 255u);
    EXPECT_EQ(static_cast<unsigned int>(sorvo::MouseInput().GetController()), 255u);
    // The code is cut to its low byte: 0x103 leaves 3.
    EXPECT_EQ(static_cast<unsigned int>(sorvo::InputType(0x103)), 3u) << "one byte";
    EXPECT_EQ(static_cast<unsigned int>(sorvo::InputType(sorvo::InputType::ANY)), 255u);

    struct Row {
        const char* what;
        unsigned int activate[3];  // 99: nothing
        unsigned char bits;
        unsigned int count;
    };
    // Controller n sets bit n: 0 and 7 give 0x01 + 0x80 = 0x81. Setting a bit twice counts once,
    // and the codes 8 and 255 are ignored, so the last row keeps only controller 2, which is 0x04.
    const Row rows[] = {
        {"empty", {99, 99, 99}, 0x00, 0},
        {"controllers 0 and 7", {0, 7, 99}, 0x81, 2},
        {"twice the same", {3, 3, 99}, 0x08, 1},
        {"none and any are no controllers", {8, 255, 2}, 0x04, 1},
    };
    for (const Row& row : rows) {
        sorvo::InputType::Mask mask;
        for (unsigned int controller : row.activate)
            if (controller != 99) mask.Activate(controller);
        EXPECT_EQ(mask.GetBits(), row.bits) << row.what;
        EXPECT_EQ(mask.CountActivated(), row.count) << row.what;
        EXPECT_EQ(mask.IsAnyActive(), row.count != 0) << row.what;
        EXPECT_FALSE(mask.IsActive(sorvo::InputType::NONE)) << row.what;
        EXPECT_FALSE(mask.IsActive(sorvo::InputType::ANY)) << row.what;
    }
    sorvo::InputType::Mask mask;
    mask.SetAllActive(true);
    EXPECT_TRUE(mask.AreAllActive());
    EXPECT_EQ(mask.CountActivated(), 8u);
    // From 0xFF, clearing controller 5 takes away 0x20 and controller 6 takes away 0x40, which
    // leaves 0x9F. Clearing 255 must change nothing: it does not mean all controllers here.
    mask.Clear(5);
    mask.SetActive(6, false);
    mask.Clear(255);
    EXPECT_FALSE(mask.AreAllActive());
    EXPECT_FALSE(mask.IsActive(5));
    EXPECT_TRUE(mask.IsActive(4));
    EXPECT_EQ(mask.GetBits(), 0x9F);
    mask.SetAllActive(false);
    EXPECT_FALSE(mask.IsAnyActive());
}

}  // namespace
