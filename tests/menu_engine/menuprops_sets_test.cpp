// Property sets: reading and writing through an object's set and through the object it reaches
// (an element's state), components, overrides and restores, counts and the walk of a set's ids,
// properties applied to objects of another class, and the merge of sets at the engine's start.
#include <gtest/gtest.h>

#include <vector>

#include "menu_engine/core/objecttypeiterator.h"
#include "menu_engine/core/propertyset.h"
#include "menu_engine/core/reflectionmanager.h"
#include "menu_engine/document/namedobject.h"
#include "menu_engine/states/timingstrategy.h"
#include "tests/support/menu_props.h"

namespace menutest {

using namespace sorvo;
namespace gp = sorvo::genericproperty;

// The value is boxed as exactly T and taken out again by type, so a test must pass the type that
// the property or its component expects. In *Value(...) the temporary RefPtr keeps the box alive
// until the end of the full expression.
template <class T>
RefPtr<AnonymousType> Value(const T& value) {
    return RefPtr<AnonymousType>(new SpecificType<T>(value));
}

// What the owners' set-override function was told.
struct OverrideCall {
    const EngineObject* object;
    gp::Type id;
    StateOverride::Type type;
};
// The set calls plain functions that carry no context, so their record is global. SetUp empties
// it, or the calls of one test would count in the next.
std::vector<OverrideCall> g_overrides;

// A state: a position (interpolable), a colour (localizable), a bounding box it only reads, a
// scale it only writes, and whether a controller presses it (the parameter).
class PropsState : public NamedObject {
    SORVO_OBJECT(PropsState, NamedObject)
    SORVO_PROPERTIES(PropsState)
public:
    RefPtr<AnonymousType> GetPosition(const AnonymousType&) const { return Value(position); }
    // Takes the whole position: for a single component the set reads the old value, replaces that
    // part and passes the result here.
    void SetPosition(const AnonymousType& value, const AnonymousType&) {
        position = value.GetData<Vector2D<short>>();
        // Each write is kept, so a test can tell one whole write from one per component, and a
        // restore that writes nothing from one that puts the same value back.
        positionWrites.push_back(position);
    }
    RefPtr<AnonymousType> GetColor(const AnonymousType&) const { return Value(color); }
    void SetColor(const AnonymousType& value, const AnonymousType&) { color = value.GetData<ScreenColor>(); }
    RefPtr<AnonymousType> GetBox(const AnonymousType&) const { return Value(box); }
    void SetScale(const AnonymousType& value, const AnonymousType&) {
        scale = value.GetData<Vector2D<float>>();
        ++scaleWrites;
    }
    // The answer depends on the parameter carried by the DetailedProperty, which the set hands on
    // to the accessor.
    RefPtr<AnonymousType> GetPressed(const AnonymousType& controller) const {
        return Value(controller.GetData<InputType>() == pressedBy);
    }

    Vector2D<short> position{5, 6};
    std::vector<Vector2D<short>> positionWrites;
    ScreenColor color{0x80FF4020u};
    Rect2D<short> box{2, 6, 3, 9};
    Vector2D<float> scale{1, 1};
    int scaleWrites = 0;
    InputType pressedBy{2};
};
SORVO_DEFINE_TYPE(PropsState, NamedObject);
// The accessors a record names decide what it allows: without a setter, writes are refused;
// without a getter, nothing can be read and no single component written. The set skips the leading
// NONE record, but it shifts the indexes, so POSITION is element 1.
const TypedProperty<PropsState> PropsState::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::POSITION, Property::INTERPOLABLE, &PropsState::GetPosition, &PropsState::SetPosition},
    {gp::UNIFORM_COLOR, Property::LOCALIZABLE, &PropsState::GetColor, &PropsState::SetColor},
    {gp::BOUNDING_BOX, 0, &PropsState::GetBox},
    {gp::SCALE, 0, nullptr, &PropsState::SetScale},
    {gp::PRESSED, 0, &PropsState::GetPressed},
};
// The set keeps pointers into the array, so the array must live as long as the set and be defined
// before it: within one source file such objects are initialized in the order of their
// definitions. No functions follow the count, so this set reaches no other object and reports no
// overrides.
MapPropertySet PropsState::ms_propertiesSet(PropsState::ms_propertiesArray, SORVO_COUNT_OF(PropsState::ms_propertiesArray));

// An element-like owner: its own mask mode, everything else through its state; it records what
// its set tells it of overrides and answers a fixed code when asked.
class PropsOwner : public NamedObject {
    SORVO_OBJECT(PropsOwner, NamedObject)
    SORVO_PROPERTIES(PropsOwner)
public:
    // The owner's set comes here for properties it does not hold itself. Null is a valid answer
    // and makes the state's properties count as held by nobody. The cast is unchecked, so the
    // object must really be a PropsOwner.
    static EngineObject* State(const EngineObject* object) { return static_cast<const PropsOwner*>(object)->state; }
    static void SetOverride(EngineObject* object, const DetailedProperty& property, StateOverride::Type type) {
        g_overrides.push_back({object, property.GetProperty(), type});
    }
    static StateOverride::Type GetOverride(const EngineObject*, const DetailedProperty&) {
        // Differs from NO_INTERPOLATION, the answer of a set without such a function, so a test
        // can see which of the two replied.
        return StateOverride::NOT_OVERRIDDEN;
    }
    RefPtr<AnonymousType> GetMaskMode(const AnonymousType&) const { return Value(maskMode); }
    void SetMaskMode(const AnonymousType& value, const AnonymousType&) { maskMode = value.GetData<MaskMode>(); }

    PropsState* state = nullptr;
    MaskMode maskMode = MaskMode(1);
};
SORVO_DEFINE_TYPE(PropsOwner, NamedObject);
const TypedProperty<PropsOwner> PropsOwner::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::MASKMODE, 0, &PropsOwner::GetMaskMode, &PropsOwner::SetMaskMode},
};
MapPropertySet PropsOwner::ms_propertiesSet(PropsOwner::ms_propertiesArray,
                                            SORVO_COUNT_OF(PropsOwner::ms_propertiesArray), &PropsOwner::State,
                                            &PropsOwner::SetOverride, &PropsOwner::GetOverride);

class MenuPropsSets : public PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        g_overrides.clear();
        owner.state = &state;
    }

    // Declared before owner and so destroyed after it: the raw pointer in owner stays valid for
    // the owner's whole life.
    PropsState state;
    PropsOwner owner;
};

// The owner's set has no POSITION, so it goes to the state, reads (5,6), replaces x and writes
// (10,6) back in one call. Without the read first, the 6 in y would be lost.
TEST_F(MenuPropsSets, OneComponentIsWrittenAsTheWholeValueThroughTheState) {
    const DetailedProperty x(gp::POSITION, gp::COMPONENT_X);
    EXPECT_TRUE(owner.OverrideProperty(x, *Value(10), StateOverride::NO_INTERPOLATION));
    ASSERT_EQ(state.positionWrites.size(), 1u) << "one write of the whole position";
    EXPECT_EQ(state.positionWrites[0], Vector2D<short>(10, 6));
    EXPECT_EQ(owner.GetDirectProperty<int>(x), 10);
    EXPECT_EQ(owner.GetDirectProperty<Vector2D<short>>(DetailedProperty(gp::POSITION)), Vector2D<short>(10, 6));

    // Red is the lowest byte: 0x80FF4020 becomes 0x80FF40FF. 511 does not fit into a byte, and its
    // excess bit must not reach the neighbouring 0x40.
    EXPECT_EQ(owner.SetDirectProperty(DetailedProperty(gp::UNIFORM_COLOR, gp::COMPONENT_RED), 511), 1u);
    EXPECT_EQ(state.color.GetValue(), 0x80FF40FFu);
    EXPECT_EQ(owner.GetDirectProperty<int>(DetailedProperty(gp::UNIFORM_COLOR, gp::COMPONENT_ALPHA)), 0x80);
}

// Both ways of writing end in the same report: SetDirectProperty gives the code NO_INTERPOLATION,
// while OverrideProperty passes on the code it was handed.
TEST_F(MenuPropsSets, TheOwnerLearnsTheCodeOfAnOverrideThroughTheState) {
    EXPECT_EQ(owner.SetDirectProperty(DetailedProperty(gp::POSITION), Vector2D<short>(1, 2)), 1u);
    EXPECT_TRUE(owner.OverrideProperty(DetailedProperty(gp::UNIFORM_COLOR), *Value(ScreenColor(7)),
                                       StateOverride::OVERRIDDEN));
    EXPECT_TRUE(owner.OverrideProperty(DetailedProperty(gp::MASKMODE), *Value(MaskMode(2)), StateOverride::OVERRIDDEN));
    EXPECT_EQ(owner.maskMode, MaskMode(2));
    ASSERT_EQ(g_overrides.size(), 2u) << "an own property tells nothing";
    EXPECT_EQ(g_overrides[0].object, &owner);
    EXPECT_EQ(g_overrides[0].id, gp::POSITION);
    EXPECT_EQ(g_overrides[0].type, StateOverride::NO_INTERPOLATION);
    EXPECT_EQ(g_overrides[1].id, gp::UNIFORM_COLOR);
    EXPECT_EQ(g_overrides[1].type, StateOverride::OVERRIDDEN);

    EXPECT_EQ(state.SetDirectProperty(DetailedProperty(gp::POSITION), Vector2D<short>(3, 4)), 1u);
    EXPECT_EQ(g_overrides.size(), 2u) << "the state's own set has no function";
}

// A restore of POSITION goes to the state first. The state holds it as its own and refuses,
// whereupon the owner's function is told RESTORED and the call succeeds. The owner's own mask mode
// has no object behind it to ask, so that call returns false.
TEST_F(MenuPropsSets, RestoringAndOverrideCodesDependOnWhoHoldsTheProperty) {
    EXPECT_FALSE(owner.RestoreProperty(DetailedProperty(gp::MASKMODE))) << "an own property cannot be restored";
    EXPECT_TRUE(g_overrides.empty());
    EXPECT_EQ(owner.GetOverrideType(DetailedProperty(gp::MASKMODE)), StateOverride::NO_INTERPOLATION);

    EXPECT_TRUE(owner.RestoreProperty(DetailedProperty(gp::POSITION)));
    ASSERT_EQ(g_overrides.size(), 1u);
    EXPECT_EQ(g_overrides[0].type, StateOverride::RESTORED) << "the state refused: its value counts again";
    EXPECT_EQ(state.positionWrites.size(), 0u) << "restoring writes nothing";
    EXPECT_EQ(owner.GetOverrideType(DetailedProperty(gp::POSITION)), StateOverride::NOT_OVERRIDDEN)
        << "the owner's function answers for the state's property";
    // Asked directly, the state's set has no function to consult and answers NO_INTERPOLATION,
    // where the owner's function said NOT_OVERRIDDEN for the same property.
    EXPECT_EQ(state.GetOverrideType(DetailedProperty(gp::POSITION)), StateOverride::NO_INTERPOLATION);
}

// A property nobody holds fails to write and reads as null, yet restoring it returns true, unlike
// restoring an own property. The ids cover two inside the table that neither object holds, the
// first one past it (116), and the largest unsigned value.
TEST_F(MenuPropsSets, AnIdNobodyHoldsChangesNothingAndReadsNull) {
    // 288 would be POSITION to a table indexed by the id's low byte.
    for (unsigned int id : {unsigned(gp::TEXT_BOLD), unsigned(gp::NONE), 116u, 200u, 288u, 0xFFFFFFFFu}) {
        const DetailedProperty property(id);
        EXPECT_FALSE(owner.OverrideProperty(property, *Value(Vector2D<short>(9, 9)), StateOverride::OVERRIDDEN)) << id;
        EXPECT_FALSE(owner.GetProperty(property).IsValid()) << id;
        EXPECT_TRUE(owner.RestoreProperty(property)) << id;
        EXPECT_EQ(owner.GetOverrideType(property), StateOverride::NO_INTERPOLATION) << id;
        EXPECT_FALSE(owner.HasProperty(property)) << id;
        EXPECT_EQ(owner.GetPropertySet()->GetPropertyOwner(property, &owner), nullptr) << id;
    }
    EXPECT_TRUE(g_overrides.empty());
    EXPECT_TRUE(state.positionWrites.empty());
    EXPECT_EQ(owner.maskMode, MaskMode(1));
    // With the state gone, POSITION joins the ids nobody holds, and the three calls answer as in
    // the loop.
    owner.state = nullptr;
    EXPECT_FALSE(owner.OverrideProperty(DetailedProperty(gp::POSITION), *Value(Vector2D<short>(9, 9)),
                                        StateOverride::OVERRIDDEN))
        << "without a state";
    EXPECT_FALSE(owner.GetProperty(DetailedProperty(gp::POSITION)).IsValid());
    EXPECT_TRUE(owner.RestoreProperty(DetailedProperty(gp::POSITION)));
}

TEST_F(MenuPropsSets, FlagsAndOwnersComeFromWhoeverHoldsTheProperty) {
    struct Row {
        gp::Type id;
        unsigned int flags;
        const EngineObject* holder;
    };
    // The flags are sums: 1 for a held property, 2 localizable, 4 interpolable, 8 with a getter,
    // 16 with a setter. POSITION has all but localizable, 1 + 4 + 8 + 16 = 29; 0 means that nobody
    // holds the id.
    const Row rows[] = {
        {gp::POSITION, 1 + 4 + 8 + 16, &state}, {gp::UNIFORM_COLOR, 1 + 2 + 8 + 16, &state},
        {gp::BOUNDING_BOX, 1 + 8, &state},      {gp::SCALE, 1 + 16, &state},
        {gp::MASKMODE, 1 + 8 + 16, &owner},     {gp::TEXT_BOLD, 0, nullptr},
    };
    for (const Row& row : rows) {
        const DetailedProperty property(row.id);
        EXPECT_EQ(owner.GetPropertyFlags(property), row.flags) << row.id;
        EXPECT_EQ(owner.HasProperty(property), row.flags != 0) << row.id;
        EXPECT_EQ(owner.GetPropertySet()->GetPropertyOwner(property, &owner), row.holder) << row.id;
        // The recursive lookup follows the owner to its state, while GetPropertyObject, used after
        // the loop, stays within the one set.
        const Property* record = owner.GetPropertySet()->GetPropertyObjectRecursive(property, &owner);
        EXPECT_EQ(record != nullptr, row.holder != nullptr) << row.id;
        if (record) {
            EXPECT_EQ(record->GetId(), row.id);
        }
    }
    EXPECT_EQ(owner.GetPropertySet()->GetPropertyObject(DetailedProperty(gp::POSITION)), nullptr) << "not its own";
}

// SCALE has a setter but no getter. Writing x alone needs the old value to keep y, so it is
// refused, while the whole value at the end of the test is accepted.
TEST_F(MenuPropsSets, WritesAPropertyCannotTakeAreRefused) {
    struct Row {
        const char* what;
        DetailedProperty property;
        RefPtr<AnonymousType> value;
    };
    const Row rows[] = {
        {"a property without setter", DetailedProperty(gp::BOUNDING_BOX), Value(Rect2D<short>(0, 1, 0, 1))},
        {"a component of one without getter", DetailedProperty(gp::SCALE, gp::COMPONENT_X), Value(2.0f)},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(owner.OverrideProperty(row.property, *row.value, StateOverride::OVERRIDDEN)) << row.what;
        EXPECT_FALSE(state.OverrideProperty(row.property, *row.value, StateOverride::OVERRIDDEN)) << row.what;
    }
    EXPECT_TRUE(g_overrides.empty());
    EXPECT_EQ(state.box, Rect2D<short>(2, 6, 3, 9));
    EXPECT_EQ(state.scaleWrites, 0);
    EXPECT_FALSE(owner.GetProperty(DetailedProperty(gp::SCALE)).IsValid()) << "nothing to read";
    EXPECT_TRUE(owner.OverrideProperty(DetailedProperty(gp::SCALE), *Value(Vector2D<float>(2, 3)), StateOverride::OVERRIDDEN));
    EXPECT_EQ(state.scale, Vector2D<float>(2, 3));
}

// The state is pressed by controller 2. The default parameter reaches the getter like any other
// value and differs from 2, so the answer is false: the getter gives "any controller" no special
// meaning.
TEST_F(MenuPropsSets, TheParameterReachesTheAccessor) {
    EXPECT_FALSE(owner.GetDirectProperty<bool>(DetailedProperty(gp::PRESSED))) << "any controller (the default)";
    EXPECT_TRUE(owner.GetDirectProperty<bool>(DetailedProperty(gp::PRESSED, gp::COMPONENT_ALL, *Value(InputType(2)))));
    EXPECT_FALSE(owner.GetDirectProperty<bool>(DetailedProperty(gp::PRESSED, gp::COMPONENT_ALL, *Value(InputType(3)))));
}

// A typed property checks the object's class before it calls an accessor, since a setter run on an
// object of another class would write into memory laid out differently. A null object is refused
// the same way.
TEST_F(MenuPropsSets, APropertyOfAnotherClassIsRefused) {
    const TypedProperty<PropsState>& position = PropsState::ms_propertiesArray[1];
    ASSERT_EQ(position.GetId(), gp::POSITION);
    EXPECT_FALSE(position.SetProperty(&owner, *Value(Vector2D<short>(1, 1)), VoidType));
    EXPECT_FALSE(position.GetProperty(&owner, VoidType).IsValid());
    EXPECT_FALSE(position.SetProperty(nullptr, *Value(Vector2D<short>(1, 1)), VoidType));
    EXPECT_FALSE(position.GetProperty(nullptr, VoidType).IsValid());

    const TypedProperty<PropsOwner>& mask = PropsOwner::ms_propertiesArray[1];
    EXPECT_FALSE(mask.SetProperty(&state, *Value(MaskMode(3)), VoidType));
    EXPECT_FALSE(PropsOwner::ms_propertiesSet.SetProperty(DetailedProperty(gp::MASKMODE), *Value(MaskMode(3)),
                                                          StateOverride::OVERRIDDEN, &state));
    EXPECT_FALSE(PropsOwner::ms_propertiesSet.GetProperty(DetailedProperty(gp::MASKMODE), &state).IsValid());
    EXPECT_EQ(owner.maskMode, MaskMode(1));

    // The same record accepts an object of its own class, so the refusals above come from the
    // object and not from the value.
    EXPECT_TRUE(position.SetProperty(&state, *Value(Vector2D<short>(1, 1)), VoidType)) << "its own class";
    EXPECT_EQ(state.position, Vector2D<short>(1, 1));
}

// Records of one class for the counting and walking tests.
class PropsRecords : public NamedObject {
    SORVO_OBJECT(PropsRecords, NamedObject)
};
SORVO_DEFINE_TYPE(PropsRecords, NamedObject);
// Records without accessors are enough where only ids and kinds are counted or walked.
typedef TypedProperty<PropsRecords> Record;

// The count rises with each record taken, not with each different id: two POSITION records count
// 2, although a lookup then finds only the later one. A record of both kinds counts in both, so
// the three records of the second row give 2 localizable and 2 interpolable.
TEST_F(MenuPropsSets, ASetCountsTheRecordsItTakes) {
    struct Row {
        const char* what;
        std::vector<Record> records;
        unsigned int count, localizable, interpolable;
    };
    const Row rows[] = {
        {"the NONE record is skipped", {Record(gp::NONE), Record(gp::STRING_RESOURCE)}, 1, 0, 0},
        {"kinds counted",
         {Record(gp::POSITION, Property::INTERPOLABLE), Record(gp::STRING, Property::LOCALIZABLE),
          Record(gp::UNIFORM_COLOR, Property::LOCALIZABLE | Property::INTERPOLABLE)},
         3, 2, 2},
        {"a second record of one id counts again",
         {Record(gp::POSITION, Property::INTERPOLABLE), Record(gp::POSITION, Property::INTERPOLABLE)}, 2, 0, 2},
        {"ids past the table are refused", {Record(gp::Type(116)), Record(gp::Type(0xFFFFFFFFu))}, 0, 0, 0},
    };
    for (const Row& row : rows) {
        const MapPropertySet set(row.records.data(), static_cast<unsigned int>(row.records.size()));
        EXPECT_EQ(set.GetPropertiesCount(), row.count) << row.what;
        EXPECT_EQ(set.GetLocalizablePropertiesCount(), row.localizable) << row.what;
        EXPECT_EQ(set.GetInterpolablePropertiesCount(), row.interpolable) << row.what;
    }
    const Record records[] = {Record(gp::POSITION), Record(gp::POSITION, Property::INTERPOLABLE)};
    const MapPropertySet set(records, 2);
    EXPECT_EQ(set.GetPropertyObject(DetailedProperty(gp::POSITION)), &records[1]) << "the later record replaces";
    EXPECT_FALSE(set.HasProperty(nullptr));
}

// GetNextProperty gives the smallest held id above its argument, whatever the order of the
// records: these come as 21, 115, 1 and are walked as 1, 21, 115. COUNT marks the end.
TEST_F(MenuPropsSets, TheWalkVisitsTheHeldIdsInOrder) {
    const Record records[] = {Record(gp::STRING), Record(gp::STRETCH_MODE), Record(gp::NAME)};
    const MapPropertySet set(records, 3);
    EXPECT_EQ(set.GetNextProperty(0), gp::NAME);
    EXPECT_EQ(set.GetNextProperty(gp::NAME), gp::STRING);
    EXPECT_EQ(set.GetNextProperty(gp::STRING), gp::STRETCH_MODE);
    EXPECT_EQ(set.GetNextProperty(gp::STRETCH_MODE), gp::COUNT);
    EXPECT_EQ(set.GetNextProperty(116), gp::COUNT);
    EXPECT_EQ(set.GetNextProperty(0xFFFFFFFFu), gp::COUNT) << "no wrap to the first id";
    std::vector<unsigned int> walked;
    for (PropertySet::Iterator it(set); !it.IsEndOfList(); ++it) {
        walked.push_back(it.GetCurrentId());
        EXPECT_EQ(it->GetId(), it.GetCurrentId());
    }
    EXPECT_EQ(walked, (std::vector<unsigned int>{1, 21, 115}));
    EXPECT_TRUE(PropertySet::Iterator(MapPropertySet()).IsEndOfList()) << "an empty set";
}

// A family for the merge at the engine's start: Derived publishes POSITION of its own and STRING,
// Base POSITION and UNIFORM_COLOR; Leaf has no set of its own; LeafWithSet adds SIZE.
EngineObject* BaseIndirect(const EngineObject*) { return nullptr; }
// The base has this function but no get-override one; Derived is the other way round.
void BaseSetOverride(EngineObject*, const DetailedProperty&, StateOverride::Type) {}
EngineObject* DerivedIndirect(const EngineObject*) { return nullptr; }
// MIXED cannot be mistaken for the default NO_INTERPOLATION, so this answer shows that Derived's
// own function survived the merge.
StateOverride::Type DerivedGetOverride(const EngineObject*, const DetailedProperty&) { return StateOverride::MIXED; }

class PropsBase : public NamedObject {
    SORVO_OBJECT(PropsBase, NamedObject)
    SORVO_PROPERTIES(PropsBase)
};
class PropsDerived : public PropsBase {
    SORVO_OBJECT(PropsDerived, PropsBase)
    SORVO_PROPERTIES(PropsDerived)
};
class PropsLeaf : public PropsDerived {
    // Without SORVO_PROPERTIES the class has no set; its type and its objects answer with that of
    // PropsDerived.
    SORVO_OBJECT(PropsLeaf, PropsDerived)
};
class PropsLeafWithSet : public PropsDerived {
    SORVO_OBJECT(PropsLeafWithSet, PropsDerived)
    SORVO_PROPERTIES(PropsLeafWithSet)
};
SORVO_DEFINE_TYPE(PropsBase, NamedObject);
SORVO_DEFINE_TYPE(PropsDerived, PropsBase);
SORVO_DEFINE_TYPE(PropsLeaf, PropsDerived);
SORVO_DEFINE_TYPE(PropsLeafWithSet, PropsDerived);
// Ids alone are enough here: the test compares the addresses of records and never reads or writes
// a value.
const TypedProperty<PropsBase> PropsBase::ms_propertiesArray[] = {{gp::POSITION}, {gp::UNIFORM_COLOR}};
MapPropertySet PropsBase::ms_propertiesSet(PropsBase::ms_propertiesArray, 2, BaseIndirect, BaseSetOverride);
const TypedProperty<PropsDerived> PropsDerived::ms_propertiesArray[] = {{gp::POSITION}, {gp::STRING}};
MapPropertySet PropsDerived::ms_propertiesSet(PropsDerived::ms_propertiesArray, 2, DerivedIndirect, nullptr,
                                              DerivedGetOverride);
const TypedProperty<PropsLeafWithSet> PropsLeafWithSet::ms_propertiesArray[] = {{gp::SIZE}};
MapPropertySet PropsLeafWithSet::ms_propertiesSet(PropsLeafWithSet::ms_propertiesArray, 1);

// In the engine's registry from the program's start, as the engine's own classes are.
const bool kFamilyRegistered = [] {
    // Runs during static initialization, so the types are registered before a test can start the
    // engine.
    const BaseObject::ObjectTypeInfo* const types[] = {PropsBase::Type, PropsDerived::Type, PropsLeaf::Type,
                                                         PropsLeafWithSet::Type};
    for (const BaseObject::ObjectTypeInfo* type : types) objecttypemanager::Register(type);
    return true;
}();

// A set takes from its base only the ids it lacks. Derived has 2 of its own, skips the base's
// POSITION and gains the colour and ID, which makes 4. LeafWithSet adds those 4 to its SIZE and
// reaches 5. This needs a base to be completed before the sets derived from it.
TEST_F(MenuPropsSets, TheFirstEngineStartCompletesEachSetFromItsBase) {
    ASSERT_TRUE(kFamilyRegistered);
    ASSERT_TRUE(reflectionmanager::InitializeProperties());
    const DetailedProperty position(gp::POSITION), color(gp::UNIFORM_COLOR), string(gp::STRING), size(gp::SIZE);

    const MapPropertySet& derived = PropsDerived::ms_propertiesSet;
    EXPECT_EQ(derived.GetPropertiesCount(), 4u) << "its two, the base's colour and the named object's ID";
    EXPECT_EQ(derived.GetPropertyObject(position), &PropsDerived::ms_propertiesArray[0]) << "its own record stays";
    EXPECT_NE(derived.GetPropertyObject(DetailedProperty(gp::ID)), nullptr);
    // Equal addresses: the merge shares the base's record instead of copying it, so the base's
    // array must outlive the derived sets.
    EXPECT_EQ(derived.GetPropertyObject(color), &PropsBase::ms_propertiesArray[1]);
    EXPECT_EQ(derived.GetPropertyObject(string), &PropsDerived::ms_propertiesArray[1]);
    PropsLeaf leaf;
    EXPECT_EQ(derived.GetIndirectObject(&leaf), BaseIndirect(&leaf));
    EXPECT_EQ(derived.CallGetPropertyOverride(&leaf, position), StateOverride::MIXED) << "the base has none to give";

    const MapPropertySet& leafWithSet = PropsLeafWithSet::ms_propertiesSet;
    EXPECT_EQ(leafWithSet.GetPropertiesCount(), 5u) << "the base's merged set, merged again";
    EXPECT_EQ(leafWithSet.GetPropertyObject(position), &PropsDerived::ms_propertiesArray[0]);
    EXPECT_EQ(leafWithSet.GetPropertyObject(color), &PropsBase::ms_propertiesArray[1]);
    EXPECT_NE(leafWithSet.GetPropertyObject(size), nullptr);

    EXPECT_EQ(PropsLeaf::Type->GetPropertySet(), &PropsDerived::ms_propertiesSet) << "no set of its own";
    EXPECT_EQ(leaf.GetPropertySet(), &PropsDerived::ms_propertiesSet);
    EXPECT_EQ(NamedObject::Type->GetPropertySet()->GetPropertiesCount(), 1u) << "its ID";
    EXPECT_EQ(EngineObject::Type->GetPropertySet()->GetPropertiesCount(), 0u);
    EXPECT_EQ(NoTimingStrategy::Type->GetPropertySet(), nullptr) << "not an engine object";
    EXPECT_TRUE(leaf.HasProperty(color));

    // A later start builds the table again but merges nothing more.
    static const TypedProperty<PropsBase> bold(gp::TEXT_BOLD);
    // The set keeps this pointer after the test ends, hence the static record. It joins the base
    // after the first merge, so a second merge would show as TEXT_BOLD in Derived and a count of 5
    // instead of 4.
    PropsBase::ms_propertiesSet.AddProperty(&bold);
    reflectionmanager::UnInitializeProperties();
    EXPECT_FALSE(gp::IsInitialized());
    // The second start also leaves the properties initialized for tests that run later in this
    // process.
    ASSERT_TRUE(reflectionmanager::InitializeProperties());
    EXPECT_TRUE(gp::IsInitialized());
    EXPECT_EQ(derived.GetPropertyObject(DetailedProperty(gp::TEXT_BOLD)), nullptr);
    EXPECT_EQ(derived.GetPropertiesCount(), 4u);
}

}  // namespace menutest
