// Counted, type-erased values: counting, comparing, casting, copying, adding, typed reads and
// writes, the records that make values and list enumerations, the pools values come from, and
// the direct property access of engine objects.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/core/specifictype.h"
#include "menu_engine/document/namedobject.h"
#include "tests/support/menu_heap.h"

namespace {

using sorvo::AnonymousType;
using sorvo::BasicString;
using sorvo::RefPtr;
using sorvo::SpecificType;
using sorvo::Vector2D;
// Made in two ways below: from a count and a character, so that WString(3, 'x') is three of them,
// or from a list of characters.
typedef BasicString<unsigned short> WString;

// The held type is deduced from the argument, so 3 and short(3) become values of different types.
// Where a literal would give the wrong type, the call names it, as in Value<unsigned
// short>(65535). A new value has a count of 0, and the reference returned here is its first.
template <class T>
RefPtr<AnonymousType> Value(const T& value) {
    return RefPtr<AnonymousType>(new SpecificType<T>(value));
}

// Void compares equal to void as a whole value, but IsEqual, which takes a pointer to raw data, is
// false for it in each case. Its data pointer is null, so comparing a void value with its own data
// is the same as comparing it with null. Reads from it give the invalid value of the type asked
// for.
TEST(MenuValues, VoidEqualsVoidOnlyAndHoldsNothing) {
    MenuTestHeap heap;
    const RefPtr<AnonymousType> voidValue(new SpecificType<void>());
    const RefPtr<AnonymousType> number = Value(0);
    EXPECT_TRUE(*voidValue == sorvo::VoidType);
    EXPECT_TRUE(sorvo::VoidType == *voidValue);
    EXPECT_FALSE(*voidValue == *number);
    EXPECT_FALSE(*number == *voidValue);
    EXPECT_FALSE(voidValue->IsEqual(voidValue->GetDataPointer())) << "not even against itself";
    EXPECT_FALSE(sorvo::VoidType.IsEqual(nullptr));
    EXPECT_EQ(voidValue->GetDataPointer(), nullptr);
    EXPECT_EQ(voidValue->GetData<int>(), INT_MIN);
    EXPECT_EQ(voidValue->GetData<BasicString<char>>(), "");
    EXPECT_EQ(voidValue->GetType(), SpecificType<void>::Type);
}

TEST(MenuValues, EqualityComparesHeldValuesOfOneType) {
    MenuTestHeap heap;
    sorvo::NamedObject a, b;
    // The invalid float is a NaN, which is not equal to itself, so two invalid floats do not
    // compare equal. Code that looks for an unset float cannot do it by equality.
    const float nan = sorvo::Trait<float>::InvalidValue;
    struct Row {
        const char* what;
        RefPtr<AnonymousType> left, right;
        bool equal;
    };
    // The types must match before the values are compared, so the int 3 and the short 3 differ.
    // Strings compare by content, while object pointers compare by address: a and b are alike but
    // are two objects. Keys made from the input types 255 and 8 count as equal.
    const Row rows[] = {
        {"ints", Value(3), Value(3), true},
        {"int and short", Value(3), Value(short(3)), false},
        {"floats", Value(1.5f), Value(1.5f), true},
        {"NaNs", Value(nan), Value(nan), false},
        {"strings by content", Value(BasicString<char>("abc")), Value(BasicString<char>("abc")), true},
        {"strings differ", Value(BasicString<char>("abc")), Value(BasicString<char>("abd")), false},
        {"text", Value(WString(3, 'x')), Value(WString(3, 'x')), true},
        {"vectors", Value(Vector2D<short>(1, 2)), Value(Vector2D<short>(1, 2)), true},
        {"vectors differ in y", Value(Vector2D<short>(1, 2)), Value(Vector2D<short>(1, 3)), false},
        {"rectangles", Value(sorvo::Rect2D<short>(1, 2, 3, 4)), Value(sorvo::Rect2D<short>(1, 2, 3, 5)), false},
        {"regions", Value(sorvo::Region(1, 2, 3, 4)), Value(sorvo::Region(1, 2, 3, 4)), true},
        {"pointers as pointers", Value(static_cast<sorvo::EngineObject*>(&a)),
         Value(static_cast<sorvo::EngineObject*>(&b)), false},
        {"keys", Value(sorvo::ControllerDirectionKey(sorvo::InputType(255))),
         Value(sorvo::ControllerDirectionKey(sorvo::InputType(8))), true},
        {"colours", Value(sorvo::ScreenColor(0x80FF0000u)), Value(sorvo::ScreenColor(0x80FF0000u)), true},
        {"enumerations", Value(sorvo::BLENDING_ADD), Value(sorvo::BLENDING_GHOST), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(*row.left == *row.right, row.equal) << row.what;
        // IsEqual receives a bare pointer and cannot tell what it points to. It may be called only
        // when both sides hold the same type; with an int on the left and a short on the right it
        // would read past the short.
        if (row.left->GetType() == row.right->GetType()) {
            EXPECT_EQ(row.left->IsEqual(row.right->GetDataPointer()), row.equal) << row.what;
        }
    }
}

// A cast never converts the held number. It returns the same pointer when the value's record is
// the wanted type or derives from it, and null otherwise, so an int value is not a short value
// even though 7 would fit.
TEST(MenuValues, CastsFollowTheRecords) {
    MenuTestHeap heap;
    const RefPtr<AnonymousType> number = Value(7);
    AnonymousType* p = number.GetPtr();
    EXPECT_EQ(p->Cast(SpecificType<int>::Type), p);
    EXPECT_EQ(p->Cast(AnonymousType::Type), p);
    EXPECT_EQ(p->Cast(SpecificType<short>::Type), nullptr);
    EXPECT_EQ(p->Cast(sorvo::NamedObject::Type), nullptr);
    EXPECT_EQ(sorvo::cast<SpecificType<int>>(p), p);
    EXPECT_EQ(sorvo::cast<SpecificType<float>>(p), nullptr);
    // Null goes in and comes out, so the result of one cast can be passed to another unchecked.
    EXPECT_EQ(sorvo::cast<SpecificType<int>>(static_cast<AnonymousType*>(nullptr)), nullptr);
    EXPECT_EQ(sorvo::safecast<SpecificType<int>>(p), p);
    EXPECT_EQ(p->GetDataType(), SpecificType<int>::Type);
    EXPECT_TRUE(SpecificType<int>::Type->IsTemplate());
    // This base link is what lets the cast to AnonymousType above succeed.
    EXPECT_EQ(SpecificType<int>::Type->GetParent(0), AnonymousType::Type);
}

TEST(MenuValues, DuplicatesAreIndependent) {
    MenuTestHeap heap;
    const RefPtr<AnonymousType> original = Value(BasicString<char>("abc"));
    const RefPtr<AnonymousType> copy = original->Duplicate();
    ASSERT_TRUE(copy.IsValid());
    // The reference returned is the only one to the copy, so the copy is freed when that reference
    // goes, whatever happens to the original.
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_TRUE(*copy == *original);
    *copy += *Value(BasicString<char>("def"));
    EXPECT_EQ(copy->GetData<BasicString<char>>(), "abcdef");
    // The text was appended to the copy alone, so the two values share no string.
    EXPECT_EQ(original->GetData<BasicString<char>>(), "abc");
    EXPECT_TRUE(sorvo::VoidType.Duplicate()->Cast(SpecificType<void>::Type));
}

// Each row adds a right-hand value to a left-hand one and reads the sum back as the left type.
TEST(MenuValues, AddingTakesOnlyTheRightHandTypeOfEachType) {
    MenuTestHeap heap;
    struct Row {
        const char* what;
        RefPtr<AnonymousType> left, right, sum;
    };
    // Each left type accepts one right type or none, and another type leaves it as it was without
    // an error. An unsigned short takes a signed short: 65535 + 2 wraps to 1. The int and float
    // vectors take a single number for both parts. A rectangle adds x to its first two numbers and
    // y to its last two, so 1, 2, 3, 4 plus (10, 100) gives 11, 12, 103, 104. A region alternates
    // them and gives 11, 102, 13, 104.
    const Row rows[] = {
        {"int + int", Value(5), Value(3), Value(8)},
        {"int wraps", Value(INT_MAX), Value(1), Value(INT_MIN)},
        {"int + short: unchanged", Value(5), Value(short(3)), Value(5)},
        {"short + short", Value(short(-2)), Value(short(7)), Value(short(5))},
        {"unsigned short + short", Value<unsigned short>(65535), Value(short(2)), Value<unsigned short>(1)},
        {"unsigned short + unsigned short: unchanged", Value<unsigned short>(1), Value<unsigned short>(2),
         Value<unsigned short>(1)},
        {"float + float", Value(1.5f), Value(0.25f), Value(1.75f)},
        {"string + string", Value(BasicString<char>("ab")), Value(BasicString<char>("cd")),
         Value(BasicString<char>("abcd"))},
        {"string + text: unchanged", Value(BasicString<char>("ab")), Value(WString(1, 'c')),
         Value(BasicString<char>("ab"))},
        {"text + text", Value(WString(1, 'a')), Value(WString(2, 'b')), Value(WString({'a', 'b', 'b'}))},
        {"point + point", Value(Vector2D<short>(1, 2)), Value(Vector2D<short>(10, 20)), Value(Vector2D<short>(11, 22))},
        {"point wraps at 16 bits", Value(Vector2D<short>(32767, 0)), Value(Vector2D<short>(1, 0)),
         Value(Vector2D<short>(-32768, 0))},
        {"int vector + int", Value(Vector2D<int>(3, 4)), Value(2), Value(Vector2D<int>(5, 6))},
        {"int vector + int vector: unchanged", Value(Vector2D<int>(3, 4)), Value(Vector2D<int>(1, 1)),
         Value(Vector2D<int>(3, 4))},
        {"float vector + float", Value(Vector2D<float>(1, 2)), Value(0.5f), Value(Vector2D<float>(1.5f, 2.5f))},
        {"rectangle + point", Value(sorvo::Rect2D<short>(1, 2, 3, 4)), Value(Vector2D<short>(10, 100)),
         Value(sorvo::Rect2D<short>(11, 12, 103, 104))},
        {"region + float vector", Value(sorvo::Region(1, 2, 3, 4)), Value(Vector2D<float>(10, 100)),
         Value(sorvo::Region(11, 102, 13, 104))},
        {"region + point: unchanged", Value(sorvo::Region(1, 2, 3, 4)), Value(Vector2D<short>(10, 100)),
         Value(sorvo::Region(1, 2, 3, 4))},
        {"enumeration", Value(sorvo::checkableState::CHKOVER), Value(sorvo::checkableState::PRESSED),
         Value(sorvo::checkableState::CHKOVER)},
        {"bool", Value(true), Value(true), Value(true)},
        {"colour", Value(sorvo::ScreenColor(1)), Value(sorvo::ScreenColor(2)), Value(sorvo::ScreenColor(1))},
        {"Id", Value(sorvo::Id(1)), Value(sorvo::Id(2)), Value(sorvo::Id(1))},
        {"void", RefPtr<AnonymousType>(new SpecificType<void>()), Value(1),
         RefPtr<AnonymousType>(new SpecificType<void>())},
    };
    for (const Row& row : rows) {
        // The sum is made in place and the left value itself is returned, so anyone else holding
        // that value sees the change. That is why the rows build their own left values instead of
        // sharing them.
        AnonymousType& result = (*row.left += *row.right);
        EXPECT_EQ(&result, row.left.GetPtr()) << row.what;
        // The comparison also covers the type, so a sum that came back as another type would fail.
        // The float sums, such as 1.5 + 0.25, are exact in binary and need no tolerance.
        EXPECT_TRUE(*row.left == *row.sum) << row.what;
    }
}

// A new value starts at 0, and each owner adds one. Releasing at 3 and at 2 only lowers the count;
// releasing at 1 destroys the value. Being shared means a count above 1.
TEST(MenuValues, CountsDestroyTheLastReferenceOnly) {
    MenuTestHeap heap;
    auto* value = new SpecificType<int>(1);
    EXPECT_EQ(value->GetRefCount(), 0) << "new and never counted";
    value->IncRefCount();
    value->IncRefCount();
    value->IncRefCount();
    EXPECT_TRUE(value->IsShared());
    value->DecRefCount();
    EXPECT_EQ(value->GetRefCount(), 2);
    EXPECT_TRUE(heap.IsLive(value));
    value->DecRefCount();
    EXPECT_EQ(value->GetRefCount(), 1);
    EXPECT_FALSE(value->IsShared());
    value->DecRefCount();
    // From here on the pointer is good only as an address to ask the heap about; the value behind
    // it is gone.
    EXPECT_FALSE(heap.IsLive(value)) << "count 1 released: destroyed";
    {
        RefPtr<AnonymousType> held(new SpecificType<float>(2.0f));
        RefPtr<AnonymousType> other = held;
        EXPECT_EQ(held->GetRefCount(), 2);
        RefPtr<SpecificType<float>> typed(sorvo::cast<SpecificType<float>>(held.GetPtr()));
        RefPtr<AnonymousType> widened(typed);
        // The four references have two different static types but count on the same object, so
        // converting one neither copies the value nor starts a second count.
        EXPECT_EQ(held->GetRefCount(), 4);
    }
    // The value that stands for no value survives any number of releases.
    for (int i = 0; i < 3; ++i) RefPtr<AnonymousType> p(&sorvo::VoidType);
    // The count stays at 1 however often a reference comes and goes, so it never reaches the
    // release that destroys. A destroyed VoidType would show up as a bad free below.
    EXPECT_EQ(sorvo::VoidType.GetRefCount(), 1);
    EXPECT_EQ(heap.LiveBlocks(), 0u);
    EXPECT_EQ(heap.BadFrees(), 0);
}

// SetData and GetData compare the type they are given with the held one and convert nothing: the
// short 1 would fit an int, yet is refused. A refused write is silent, so a caller who must know
// whether it took effect has to read the value back.
TEST(MenuValues, TypedReadsAndWritesAreCheckedAgainstTheType) {
    MenuTestHeap heap;
    const RefPtr<AnonymousType> number = Value(41);
    const RefPtr<AnonymousType> text = Value(BasicString<char>("name"));
    number->SetData(42);
    EXPECT_EQ(number->GetData<int>(), 42);
    EXPECT_EQ(number->GetDataObject<int>(), 42);
    number->SetData(BasicString<char>("not a number"));
    number->SetData(short(1));
    EXPECT_EQ(number->GetData<int>(), 42) << "a value of another type changes nothing";
    EXPECT_EQ(number->GetData<short>(), -32768) << "and reads as the invalid value";
    EXPECT_EQ(number->GetData<BasicString<char>>(), "");
    EXPECT_EQ(text->GetDataObject<BasicString<char>>(), "name");
    EXPECT_EQ(text->GetData<int>(), INT_MIN);
    const int raw = 7;
    // There is no type to check here, so the caller must pass the address of an object of the held
    // type. Null is ignored, and the value stays 7.
    number->SetDataPointer(&raw);
    EXPECT_TRUE(number->IsEqual(&raw));
    number->SetDataPointer(nullptr);
    EXPECT_EQ(number->GetData<int>(), 7);
    EXPECT_FALSE(number->IsEqual(nullptr));
}

// The enumeration sizes of every value type's record, in the registry's order.
TEST(MenuValueTypes, RecordsMakeInvalidValuesAndListEnumerations) {
    MenuTestHeap heap;
    struct Row {
        const AnonymousType::ObjectTypeInfo* type;
        size_t entries;
    };
    // A size of 0 stands for a type that is not an enumeration. A value type added to the engine
    // needs a row here and a new total below.
    const Row rows[] = {
        {SpecificType<void>::Type, 0},
        {SpecificType<bool>::Type, 0},
        {SpecificType<int>::Type, 0},
        {SpecificType<short>::Type, 0},
        {SpecificType<unsigned short>::Type, 0},
        {SpecificType<float>::Type, 0},
        {SpecificType<sorvo::Id>::Type, 0},
        {SpecificType<BasicString<char>>::Type, 0},
        {SpecificType<WString>::Type, 0},
        {SpecificType<sorvo::ScreenColor>::Type, 0},
        {SpecificType<Vector2D<short>>::Type, 0},
        {SpecificType<Vector2D<int>>::Type, 0},
        {SpecificType<Vector2D<float>>::Type, 0},
        {SpecificType<sorvo::Rect2D<short>>::Type, 0},
        {SpecificType<sorvo::Region>::Type, 0},
        {SpecificType<sorvo::EngineObject*>::Type, 0},
        {SpecificType<sorvo::DataPtr<sorvo::EngineObject>>::Type, 0},
        {SpecificType<sorvo::ControllerDirectionKey>::Type, 0},
        {SpecificType<sorvo::InputType>::Type, 9},
        {SpecificType<const sorvo::TimingStrategy::ObjectTypeInfo*>::Type, 4},
        {SpecificType<sorvo::Interpolation::TType>::Type, 7},
        {SpecificType<sorvo::BlendingMode>::Type, 27},
        {SpecificType<sorvo::AddressingMode>::Type, 4},
        {SpecificType<sorvo::MaskMode>::Type, 4},
        {SpecificType<sorvo::StretchMode::Type>::Type, 2},
        {SpecificType<sorvo::HeaderFooterPosition::Type>::Type, 2},
        {SpecificType<sorvo::Orientation::Type>::Type, 2},
        {SpecificType<sorvo::Order::Type>::Type, 2},
        {SpecificType<sorvo::text::AlignmentX>::Type, 4},
        {SpecificType<sorvo::text::AlignmentY>::Type, 3},
        {SpecificType<sorvo::focusableState::Index>::Type, 6},
        {SpecificType<sorvo::checkableState::Index>::Type, 12},
    };
    ASSERT_EQ(sizeof rows / sizeof rows[0], 32u);
    for (const Row& row : rows) {
        // The flag and the list come from two calls and must agree: a type is enumerated exactly
        // when its list has entries.
        EXPECT_EQ(row.type->IsEnumeratedType(), row.entries > 0) << row.type->GetName();
        EXPECT_EQ(row.type->GetEnumeratedTypeEntries().size(), row.entries) << row.type->GetName();
        const RefPtr<AnonymousType> fresh = row.type->CreateObject();
        ASSERT_TRUE(fresh.IsValid()) << row.type->GetName();
        // The record must make a value of its own type, not of a related one, and the reference
        // returned must be the only one.
        EXPECT_EQ(fresh->GetType(), row.type) << row.type->GetName();
        EXPECT_EQ(fresh->GetRefCount(), 1) << row.type->GetName();
    }
    // AnonymousType is the common base and holds no data of its own. Its record answers with null
    // and with an empty list, so code that walks the records must check what it gets.
    EXPECT_FALSE(AnonymousType::Type->CreateObject().IsValid());
    EXPECT_TRUE(AnonymousType::Type->GetEnumeratedTypeEntries().empty());

    // New values start invalid: a NaN float, the lowest short, opaque white.
    unsigned int bits;
    const float f = SpecificType<float>::Type->CreateObject()->GetData<float>();
    // The bits are copied out because a NaN is unequal even to itself, so comparing the floats
    // would say nothing. The pattern itself is pinned: another NaN would also fail.
    std::memcpy(&bits, &f, sizeof bits);
    EXPECT_EQ(bits, 0x7FA00000u);
    EXPECT_EQ(SpecificType<short>::Type->CreateObject()->GetData<short>(), -32768);
    EXPECT_EQ(SpecificType<sorvo::ScreenColor>::Type->CreateObject()->GetData<sorvo::ScreenColor>().GetValue(), 0xFFFFFFFFu);

    const sorvo::Vector<RefPtr<AnonymousType>> states = SpecificType<sorvo::checkableState::Index>::Type->GetEnumeratedTypeEntries();
    for (size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(states[i]->GetData<sorvo::checkableState::Index>(), static_cast<int>(i)) << i;
    const sorvo::Vector<RefPtr<AnonymousType>> controllers = SpecificType<sorvo::InputType>::Type->GetEnumeratedTypeEntries();
    // Stops the test before the first entry is read, should the list be empty.
    ASSERT_EQ(controllers.size(), 9u);
    // The entry for any controller comes first and the numbered ones follow, so from there on
    // position and value are one apart: entry 1 holds 0 and entry 8 holds 7.
    EXPECT_EQ(static_cast<unsigned int>(controllers[0]->GetData<sorvo::InputType>()), 255u);
    for (size_t i = 1; i < controllers.size(); ++i)
        EXPECT_EQ(static_cast<unsigned int>(controllers[i]->GetData<sorvo::InputType>()), i - 1) << i;
}

TEST(MenuValueTypes, AListWithoutMemoryForEveryEntryIsEmpty) {
    MenuTestHeap heap;
    // The 27 blending modes need far more than this, so memory runs out part way through the list.
    // The result must be empty rather than cut short, since a caller could not tell a short list
    // from a full one, and the values already made must be given back.
    heap.RefuseFrom(3);  // the list's block and two values
    EXPECT_TRUE(SpecificType<sorvo::BlendingMode>::Type->GetEnumeratedTypeEntries().empty());
    EXPECT_EQ(heap.LiveBlocks(), 0u);
    heap.RefuseFrom(0);
    // Made while memory is available, so that Duplicate further down has something to copy.
    const RefPtr<AnonymousType> one = Value(1);
    ASSERT_TRUE(one.IsValid());
    // The limit counts requests from the start of the test, so one more than the number made so
    // far refuses the very next one.
    heap.RefuseFrom(heap.Requests() + 1);
    EXPECT_FALSE(SpecificType<int>::Type->CreateObject().IsValid()) << "null, never a crash";
    EXPECT_FALSE(one->Duplicate().IsValid());
}

// In the tests that do not start the pool manager, each value is a block of its own on the heap.
// Here the manager takes its chunks first, and values are then cut from the pool of their type.
TEST(MenuValueTypes, ValuesComeFromTheirTypesPoolWhileTheEngineRuns) {
    MenuTestHeap heap;
    sorvo::MemoryPoolManager::Initialize();
    // Noted after the start, so the chunks are not counted. An unchanged number further down shows
    // that both values came out of memory already taken.
    const int requests = heap.Requests();
    {
        const RefPtr<AnonymousType> number = Value(1);
        const RefPtr<AnonymousType> nothing(new SpecificType<void>());
        EXPECT_TRUE(SpecificType<int>::ms_pool.ContainsObject(number.GetPtr()));
        EXPECT_TRUE(SpecificType<void>::ms_pool.ContainsObject(nothing.GetPtr()));
        EXPECT_EQ(heap.Requests(), requests) << "no request of its own";
        // The tag is fixed text shared by the value types other than void. It says "ClassType"
        // literally, so it cannot tell the int pool from another.
        EXPECT_STREQ(SpecificType<int>::ms_pool.GetRecurrentTag(), "SpecificType<ClassType> recurrent AllocateChunk");
        EXPECT_STREQ(SpecificType<void>::ms_pool.GetRecurrentTag(), "SpecificType<void> recurrent AllocateChunk");
    }
    // The values were released at the end of the block above, so no pool still has one in use when
    // it is taken down.
    sorvo::MemoryPoolManager::UnInitialize();
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

// An object that publishes one text property (id 21) and keeps what it was last given.
class TextObject : public sorvo::NamedObject {
public:
    // The result tells the caller whether the object took the value: SetDirectProperty gives 1 for
    // property 21 and 0 for 99.
    bool OverrideProperty(const sorvo::DetailedProperty& property, const AnonymousType& value,
                          sorvo::StateOverride::Type type) override {
        if (property.GetProperty() != 21) return false;
        lastType = type;
        // The argument is a temporary made by SetDirectProperty, so the object keeps a copy; a
        // pointer to the argument would be left dangling after the call.
        text = value.Duplicate();
        return true;
    }
    // Null means that there is no such property, but also that property 21 has not been set yet.
    // GetDirectProperty has to turn both into the invalid value.
    RefPtr<AnonymousType> GetProperty(const sorvo::DetailedProperty& property) const override {
        return property.GetProperty() == 21 ? text : RefPtr<AnonymousType>();
    }
    RefPtr<AnonymousType> text;
    // Starts as a type that the test does not expect, so finding NO_INTERPOLATION later shows that
    // it was passed in.
    sorvo::StateOverride::Type lastType = sorvo::StateOverride::RESTORED;
};

// SetDirectProperty wraps a plain value in a counted one and hands it to OverrideProperty;
// GetDirectProperty unwraps what GetProperty returns. Null and a value of another type both read
// as the invalid value of the type asked for: INT_MIN for an int, empty for text.
TEST(MenuValues, DirectPropertiesWrapTheValue) {
    MenuTestHeap heap;
    TextObject object;
    const sorvo::DetailedProperty textProperty(21), missing(99);
    EXPECT_EQ(object.GetDirectProperty<WString>(textProperty), WString()) << "nothing set yet";
    EXPECT_EQ(object.SetDirectProperty(textProperty, WString(2, 'h')), 1u);
    EXPECT_EQ(object.lastType, sorvo::StateOverride::NO_INTERPOLATION);
    EXPECT_EQ(object.GetDirectProperty<WString>(textProperty), WString(2, 'h'));
    EXPECT_EQ(object.GetDirectProperty<int>(textProperty), INT_MIN) << "a value of another type";
    EXPECT_EQ(object.SetDirectProperty(missing, 5), 0u);
    EXPECT_EQ(object.GetDirectProperty<WString>(missing), WString());
    sorvo::NamedObject plain;
    EXPECT_EQ(plain.GetDirectProperty<WString>(textProperty), WString()) << "an object without the property";
    // A property built from a number alone has the shared void value as its parameter, so the
    // parameter can be read without a check for null.
    EXPECT_EQ(textProperty.GetParameter().GetPtr(), &sorvo::VoidType);
    // The object is still alive and holds the last copy. It is dropped first, so that any block
    // left after that would be a temporary that was not released.
    object.text = RefPtr<AnonymousType>();
    EXPECT_EQ(heap.LiveBlocks(), 0u) << "the temporary values are gone";
}

}  // namespace
