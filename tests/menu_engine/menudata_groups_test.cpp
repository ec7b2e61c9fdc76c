// Object groups: a property read through a group is the value its members share; overrides and
// restores act on the members that have the property; the override type is the members' common
// one, mixed when they differ; a copy takes members, property set and census.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "menu_engine/document/genericobject.h"
#include "tests/support/menu_props.h"

namespace menutest {

using namespace sorvo;
namespace gp = sorvo::genericproperty;

// A member that publishes a position and reports the override type it is given; it counts what
// it is asked.
class GroupMember : public NamedObject {
    // The two macros declare what the definitions below the class supply: the type record behind
    // GroupMember::Type, and the property array and set through which a group finds the position.
    SORVO_OBJECT(GroupMember, NamedObject)
    SORVO_PROPERTIES(GroupMember)
public:
    // The override type is fixed here and nothing below changes it, so a member goes on reporting
    // it even after its position has been overridden.
    explicit GroupMember(Vector2D<short> p, StateOverride::Type type = StateOverride::NOT_OVERRIDDEN)
        : position(p), overrideType(type) {}
    // Each call wraps the position in a new object. Two members therefore never return the same
    // pointer, and a group can find them equal only by comparing the values inside.
    RefPtr<AnonymousType> GetPosition(const AnonymousType&) const {
        return RefPtr<AnonymousType>(new SpecificType<Vector2D<short>>(position));
    }
    // The value must hold a Vector2D<short>, as GetData is asked for exactly that type. Counting
    // the write lets a test tell a member that was passed over from one that was given the value
    // it already had.
    void SetPosition(const AnonymousType& value, const AnonymousType&) {
        position = value.GetData<Vector2D<short>>();
        ++writes;
    }
    // The question is counted and the property argument ignored, so the answer is the same whether
    // or not the member publishes the property asked about.
    StateOverride::Type GetOverrideType(const DetailedProperty&) const override {
        ++typeQuestions;
        return overrideType;
    }
    // Only counts the call and reports success, leaving position and override type alone. The true
    // is what lets RestoreMembers count this member.
    bool RestoreProperty(const DetailedProperty&) override {
        ++restores;
        return true;
    }

    Vector2D<short> position;
    StateOverride::Type overrideType;
    int writes = 0;
    int restores = 0;
    // Mutable because GetOverrideType is const and still has to count.
    mutable int typeQuestions = 0;
};
SORVO_DEFINE_TYPE(GroupMember, NamedObject);
// The order matters: the copy test takes the address of entry 1 to get the position, so a new
// entry belongs after it. A null-named entry comes first, as in Bystander's array.
const TypedProperty<GroupMember> GroupMember::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::POSITION, 0, &GroupMember::GetPosition, &GroupMember::SetPosition},
};
MapPropertySet GroupMember::ms_propertiesSet(GroupMember::ms_propertiesArray,
                                             SORVO_COUNT_OF(GroupMember::ms_propertiesArray));

// A member without the position.
class Bystander : public GroupMember {
    // With its own pair of macros the class gets a type and a property set apart from
    // GroupMember's. Without them it would share the parent's set and publish the position after
    // all.
    SORVO_OBJECT(Bystander, GroupMember)
    SORVO_PROPERTIES(Bystander)
public:
    using GroupMember::GroupMember;
};
SORVO_DEFINE_TYPE(Bystander, GroupMember);
// Holds just the NONE entry. The accessors and the position field are still inherited, but no
// property lookup leads to them.
const TypedProperty<Bystander> Bystander::ms_propertiesArray[] = {{gp::NONE}};
MapPropertySet Bystander::ms_propertiesSet(Bystander::ms_propertiesArray, SORVO_COUNT_OF(Bystander::ms_propertiesArray));

DetailedProperty Position() { return DetailedProperty(gp::POSITION); }

// Turns a null read into (-1, -1) so that a test can compare one plain value. No member may hold
// (-1, -1) as its position, or a shared value would look like a null one.
Vector2D<short> Read(const EngineObjectGroup& group) {
    const RefPtr<AnonymousType> value = group.GetProperty(Position());
    return value.IsValid() ? value->GetData<Vector2D<short>>() : Vector2D<short>(-1, -1);
}

class MenuGroups : public PropertyTest {
protected:
    // The base fixture comes first because the group is an engine object and needs the engine's
    // heap and registry in place when it is built.
    void SetUp() override {
        PropertyTest::SetUp();
        group = std::make_unique<EngineObjectGroup>();
    }
    // Reverse of SetUp: the group has to be gone before the base fixture takes down what it was
    // built on.
    void TearDown() override {
        group.reset();
        PropertyTest::TearDown();
    }
    std::unique_ptr<EngineObjectGroup> group;
};

// With no member to ask, the override type is NO_INTERPOLATION, not NOT_OVERRIDDEN. The Members
// calls return how many members acted and the Property calls whether any did, so zero and false go
// together.
TEST_F(MenuGroups, AnEmptyGroupReadsNullOverridesNothingAndReportsZero) {
    EXPECT_FALSE(group->GetProperty(Position()).IsValid());
    EXPECT_EQ(group->GetOverrideType(Position()), StateOverride::NO_INTERPOLATION);
    SpecificType<Vector2D<short>> value(Vector2D<short>(1, 1));
    EXPECT_EQ(group->OverrideMembers(Position(), value, StateOverride::NO_INTERPOLATION), 0u);
    EXPECT_FALSE(group->OverrideProperty(Position(), value, StateOverride::NO_INTERPOLATION));
    EXPECT_EQ(group->RestoreMembers(Position()), 0u);
    EXPECT_FALSE(group->RestoreProperty(Position()));
}

// The value and the override type are worked out separately: members may differ in value yet share
// a type, as in the second row, or agree in value while their types are mixed, as in the last.
TEST_F(MenuGroups, ReadsGiveTheSharedValueAndTheOverrideTypeTheCommonOne) {
    using O = StateOverride;
    // Entry i of positions and entry i of types describe the same member, so both lists need the
    // same length; the loop runs over positions.
    struct Row {
        const char* label;
        std::vector<Vector2D<short>> positions;
        std::vector<O::Type> types;
        bool bystander;        // a member without the property added after the first
        Vector2D<short> read;  // (-1, -1): null
        O::Type type;
    };
    const Row rows[] = {
        {"equal", {{3, 4}, {3, 4}}, {O::OVERRIDDEN, O::OVERRIDDEN}, false, {3, 4}, O::OVERRIDDEN},
        {"different values", {{3, 4}, {5, 4}}, {O::OVERRIDDEN, O::OVERRIDDEN}, false, {-1, -1}, O::OVERRIDDEN},
        {"different types", {{3, 4}, {5, 4}}, {O::OVERRIDDEN, O::NOT_OVERRIDDEN}, false, {-1, -1}, O::MIXED},
        {"one member", {{7, 8}}, {O::RESTORED}, false, {7, 8}, O::RESTORED},
        // The bystander is skipped by the read but its override type counts.
        {"bystander", {{3, 4}, {3, 4}}, {O::OVERRIDDEN, O::OVERRIDDEN}, true, {3, 4}, O::MIXED},
    };
    for (const Row& row : rows) {
        std::vector<std::unique_ptr<GroupMember>> members;
        // Declared after the members, so it is destroyed before them and never outlives the
        // objects it was given.
        EngineObjectGroup rowGroup;
        for (size_t i = 0; i < row.positions.size(); ++i) {
            members.emplace_back(new GroupMember(row.positions[i], row.types[i]));
            rowGroup.AddMember(members.back().get());
            // The bystander lands between the two real members, so a read that stopped at it would
            // miss the second one. Its (9, 9) would spoil the shared (3, 4) if it were read, and
            // its NO_INTERPOLATION against two OVERRIDDEN gives MIXED.
            if (row.bystander && i == 0) {
                members.emplace_back(new Bystander(Vector2D<short>(9, 9), O::NO_INTERPOLATION));
                rowGroup.AddMember(members.back().get());
            }
        }
        EXPECT_EQ(Read(rowGroup), row.read) << row.label;
        EXPECT_EQ(rowGroup.GetOverrideType(Position()), row.type) << row.label;
        for (const auto& member : members) {
            if (cast<Bystander>(member.get())) {
                // Exactly one question, from the GetOverrideType call above; the read before it
                // must not ask for the override type.
                EXPECT_EQ(member->typeQuestions, 1) << "the bystander is asked";
            }
        }
    }
}

// Overriding is decided by the property set, restoring by the reported override type. The
// bystander c therefore takes no part in the first and does take part in the second.
TEST_F(MenuGroups, OverridesAndRestoresActOnTheMembersThatHaveTheProperty) {
    GroupMember a({1, 1}, StateOverride::OVERRIDDEN), b({2, 2}, StateOverride::NOT_OVERRIDDEN);
    Bystander c({3, 3}, StateOverride::OVERRIDDEN);
    // The list is typed EngineObject* because the members are of two classes. With c in the
    // middle, b is reached only if the walk goes on past a member without the property.
    for (EngineObject* member : std::vector<EngineObject*>{&a, &c, &b}) group->AddMember(member);
    SpecificType<Vector2D<short>> value(Vector2D<short>(6, 6));
    // The 2 stands for a and b; c is not counted.
    EXPECT_EQ(group->OverrideMembers(Position(), value, StateOverride::NO_INTERPOLATION), 2u);
    EXPECT_EQ(a.position, Vector2D<short>(6, 6));
    EXPECT_EQ(b.position, Vector2D<short>(6, 6));
    EXPECT_EQ(c.writes, 0) << "the bystander has no position";
    // Before the override the members held (1, 1) and (2, 2), which would have read as null. Now
    // both hold (6, 6) and the group has a shared value again.
    EXPECT_EQ(Read(*group), Vector2D<short>(6, 6));
    // Restores go to the members reporting OVERRIDDEN, with or without the property.
    EXPECT_EQ(group->RestoreMembers(Position()), 2u);
    // Restored are a and c, both built as OVERRIDDEN. Although b was written a moment ago, it
    // still reports the NOT_OVERRIDDEN from its constructor and is left out.
    EXPECT_EQ(a.restores, 1);
    EXPECT_EQ(b.restores, 0);
    EXPECT_EQ(c.restores, 1);
}

TEST_F(MenuGroups, ACopyTakesMembersPropertySetAndCensus) {
    GroupMember a({1, 1}), b({1, 1});
    Bystander c({1, 1});
    group->SetId(Id::Hash("Selection"));
    group->AddMember(&a);
    group->AddMember(&b);
    group->AddMember(&c);
    // Entry 1 of the array is the position; entry 0 is the NONE entry.
    group->GetGroupPropertySet().AddProperty(&GroupMember::ms_propertiesArray[1]);
    EngineObjectGroup copy;
    // The target starts with a property of its own, so that the count of 1 below speaks for a
    // replaced set and not for one that was merely filled.
    copy.GetGroupPropertySet().AddProperty(&GroupMember::ms_propertiesArray[1]);
    copy.CopyFrom(group.get());
    EXPECT_EQ(copy.GetId(), Id::Hash("Selection"));
    ASSERT_EQ(copy.GetNbMembers(), 3u);
    // Members keep the order in which they were added, and an index past the end gives null.
    EXPECT_EQ(copy.GetMember(2), &c);
    EXPECT_EQ(copy.GetMember(3), nullptr);
    EXPECT_EQ(copy.GetGroupPropertySet().GetPropertiesCount(), 1u) << "the other's set, not added to its own";
    // The census goes by a member's exact class: c derives from GroupMember but is counted under
    // Bystander alone, giving 2 and 1 instead of 3 and 1.
    EXPECT_EQ(copy.GetCensus().GetCount(GroupMember::Type), 2u);
    EXPECT_EQ(copy.GetCensus().GetCount(Bystander::Type), 1u);
    // GetPropertySet is the set of the class, while GetGroupPropertySet belongs to the one group.
    // Filling the second leaves the first empty.
    EXPECT_EQ(copy.GetPropertySet()->GetPropertiesCount(), 0u) << "the class publishes nothing";
}

TEST_F(MenuGroups, AGroupCarriesUserData) {
    Variant day;
    day.SetInt32(3);
    // Stored under the hashed name and read back below by the plain text; both forms lead to the
    // same item.
    group->AddUserData(Id::Hash("Day"), day);
    int out = 0;
    EXPECT_TRUE(group->GetUserDataInteger("Day", out));
    EXPECT_EQ(out, 3);
    EXPECT_TRUE(group->IsKindOf(UserData::Type));
}

}  // namespace menutest
