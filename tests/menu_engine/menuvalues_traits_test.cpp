// Invalid values of the engine's value types, bit for bit; the entries of the two enumerations
// whose entries are not their numbers; controller-direction keys; shared byte buffers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "menu_engine/core/memory.h"
#include "menu_engine/core/trait.h"
#include "menu_engine/widgets/controllerdirectionkey.h"
#include "tests/support/menu_heap.h"

namespace {

using sorvo::ControllerDirectionKey;
using sorvo::Direction;
using sorvo::InputType;
using sorvo::Trait;

// Pins down the constants and entries of Trait, then exercises controller-direction keys and
// reference-counted buffers. Bits copies a float's storage into an integer, because a NaN never
// compares equal and a plain comparison with 0 would also accept negative zero; it relies on both
// types having the same size. The trait and key tests only read constants or small values. The
// buffer test depends on order: the heap comes first, then the PointerManager singleton, then the
// DataPtr handles that are counted in it.
unsigned int Bits(float f) {
    unsigned int bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

TEST(MenuTraits, FloatLimitsAreExactBitPatterns) {
    struct Row {
        const char* what;
        float value;
        unsigned int bits;
    };
    // Max and min are the two infinities, with all exponent bits set and no fraction. The invalid
    // value has the same exponent but a fraction, which makes it a NaN. Arithmetic may change a
    // NaN's bits, so the pattern can be relied on only in an untouched copy.
    const Row rows[] = {
        {"invalid", Trait<float>::InvalidValue, 0x7FA00000u},
        {"max", Trait<float>::MaxValue, 0x7F800000u},
        {"min", Trait<float>::MinValue, 0xFF800000u},
    };
    for (const Row& row : rows) EXPECT_EQ(Bits(row.value), row.bits) << row.what;
    const float invalid = Trait<float>::InvalidValue;
    EXPECT_FALSE(invalid == Trait<float>::InvalidValue) << "a NaN equals nothing, itself included";
    EXPECT_TRUE(Trait<float>::MinValue < -3.4e38f && Trait<float>::MaxValue > 3.4e38f);
}

TEST(MenuTraits, InvalidValuesOfTheOtherTypes) {
    // False is also an ordinary value, so the value alone cannot tell an invalid bool from a real
    // one. The same holds for the zero vectors and regions and for the white colour below.
    EXPECT_FALSE(Trait<bool>::InvalidValue);
    EXPECT_EQ(Trait<short>::InvalidValue, -32768);
    EXPECT_EQ(Trait<unsigned short>::InvalidValue, 65535);
    EXPECT_EQ(Trait<int>::InvalidValue, INT_MIN);
    EXPECT_EQ(Trait<sorvo::Id>::InvalidValue.GetValue(), 0xFFFFFFFFu);
    EXPECT_TRUE(Trait<sorvo::BasicString<char>>::InvalidValue.empty());
    EXPECT_TRUE(Trait<sorvo::BasicString<unsigned short>>::InvalidValue.empty());
    EXPECT_EQ(Trait<sorvo::Rect2D<short>>::InvalidValue, sorvo::Rect2D<short>(-32768, -32768, -32768, -32768));
    EXPECT_EQ(Trait<sorvo::Vector2D<short>>::InvalidValue, sorvo::Vector2D<short>(-32768, -32768));
    EXPECT_EQ(Trait<sorvo::Vector2D<int>>::InvalidValue, sorvo::Vector2D<int>(INT_MIN, INT_MIN));
    // Comparing bits demands positive zero, which an ordinary comparison would not tell from
    // negative zero.
    EXPECT_EQ(Bits(Trait<sorvo::Vector2D<float>>::InvalidValue.x), 0u);
    EXPECT_EQ(Bits(Trait<sorvo::Vector2D<float>>::InvalidValue.y), 0u);
    const sorvo::Region region = Trait<sorvo::Region>::InvalidValue;
    for (float f : {region.fOffsetX, region.fOffsetY, region.fTilingX, region.fTilingY}) EXPECT_EQ(Bits(f), 0u);
    EXPECT_EQ(Trait<sorvo::ScreenColor>::InvalidValue.GetValue(), 0xFFFFFFFFu) << "opaque white";
    EXPECT_EQ(static_cast<unsigned int>(Trait<InputType>::InvalidValue), 8u);
    EXPECT_EQ(Trait<sorvo::StringResourceExternalId>::InvalidValue, sorvo::StringResourceExternalId(sorvo::Id(0), sorvo::Id(0)));
    EXPECT_EQ(Trait<ControllerDirectionKey>::InvalidValue.GetKey(), 44u) << "any controller, no direction";
    // The pointer is compared as a number because it refers to no object. It is not null either,
    // so a null check alone does not catch it before it is dereferenced.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Trait<sorvo::EngineObject*>::InvalidValue), UINTPTR_MAX) << "all ones";
    EXPECT_EQ(Trait<const sorvo::TimingStrategy::ObjectTypeInfo*>::InvalidValue, nullptr);
    EXPECT_TRUE(Trait<sorvo::DataPtr<unsigned char>>::InvalidValue.IsNull());
    EXPECT_TRUE(Trait<sorvo::DataPtr<sorvo::EngineObject>>::InvalidValue.IsNull());
}

TEST(MenuTraits, AnEnumerationsInvalidValueIsItsCount) {
    struct Row {
        const char* what;
        int invalid;
        int count;
        int expected;
    };
    // With entries numbered from 0, the count is the first number past the last entry. A new entry
    // therefore moves the invalid value too, and code that stored the old number would then read
    // it as a real entry.
    const Row rows[] = {
        {"BlendingMode", Trait<sorvo::BlendingMode>::InvalidValue, Trait<sorvo::BlendingMode>::ENUMERATED_COUNT, 27},
        {"Interpolation", Trait<sorvo::Interpolation::TType>::InvalidValue,
         Trait<sorvo::Interpolation::TType>::ENUMERATED_COUNT, 7},
        {"AlignmentX", static_cast<int>(Trait<sorvo::text::AlignmentX>::InvalidValue),
         Trait<sorvo::text::AlignmentX>::ENUMERATED_COUNT, 4},
        {"AlignmentY", static_cast<int>(Trait<sorvo::text::AlignmentY>::InvalidValue),
         Trait<sorvo::text::AlignmentY>::ENUMERATED_COUNT, 3},
        {"AddressingMode", Trait<sorvo::AddressingMode>::InvalidValue, Trait<sorvo::AddressingMode>::ENUMERATED_COUNT, 4},
        {"MaskMode", Trait<sorvo::MaskMode>::InvalidValue, Trait<sorvo::MaskMode>::ENUMERATED_COUNT, 4},
        {"Order", Trait<sorvo::Order::Type>::InvalidValue, Trait<sorvo::Order::Type>::ENUMERATED_COUNT, 2},
        {"Orientation", Trait<sorvo::Orientation::Type>::InvalidValue, Trait<sorvo::Orientation::Type>::ENUMERATED_COUNT, 2},
        {"HeaderFooterPosition", Trait<sorvo::HeaderFooterPosition::Type>::InvalidValue,
         Trait<sorvo::HeaderFooterPosition::Type>::ENUMERATED_COUNT, 2},
        {"StretchMode", Trait<sorvo::StretchMode::Type>::InvalidValue, Trait<sorvo::StretchMode::Type>::ENUMERATED_COUNT, 2},
        {"checkableState", Trait<sorvo::checkableState::Index>::InvalidValue,
         Trait<sorvo::checkableState::Index>::ENUMERATED_COUNT, 12},
        {"focusableState", Trait<sorvo::focusableState::Index>::InvalidValue,
         Trait<sorvo::focusableState::Index>::ENUMERATED_COUNT, 6},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.invalid, row.expected) << row.what;
        EXPECT_EQ(row.count, row.expected) << row.what;
    }
    // The last of the 27 entries is at index 26, one below the invalid value.
    EXPECT_EQ(Trait<sorvo::BlendingMode>::GetEnumeratedValue(26), sorvo::BLENDING_CUSTOM4);
}

TEST(MenuTraits, ControllerAndTimingEntries) {
    struct Row {
        int index;
        unsigned int controller;
    };
    // Index 0 stands for any controller, 255, and the later indexes are shifted by one: index 5
    // gives controller 4 and index 8 gives controller 7. An index must therefore not be used as a
    // controller number.
    const Row rows[] = {{0, 255}, {1, 0}, {5, 4}, {8, 7}};
    for (const Row& row : rows)
        EXPECT_EQ(static_cast<unsigned int>(Trait<InputType>::GetEnumeratedValue(row.index)), row.controller) << row.index;
    EXPECT_EQ(Trait<InputType>::ENUMERATED_COUNT, 9);

    typedef Trait<const sorvo::TimingStrategy::ObjectTypeInfo*> Timing;
    // The null at index 4 is one past the four entries. Together with the check of -1 below, it
    // shows that an index just outside either end gives null.
    const sorvo::BaseObject::ObjectTypeInfo* const expected[] = {
        sorvo::NoTimingStrategy::Type, sorvo::TickTimingStrategy::Type, sorvo::SyncTimingStrategy::Type,
        sorvo::EventTriggeredTimingStrategy::Type, nullptr};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Timing::GetEnumeratedValue(i), expected[i]) << i;
    EXPECT_EQ(Timing::GetEnumeratedValue(-1), nullptr);
    EXPECT_EQ(Timing::ENUMERATED_COUNT, 4);
}

TEST(MenuKeys, ComposeFromControllerAndDirection) {
    struct Row {
        unsigned int controller;
        Direction::Type direction;
        unsigned int key;
        unsigned int controllerBack;
    };
    // A key is the controller times 5 plus the direction, with up, down, left, right and none as 0
    // to 4. Controller 1 with down gives 1 * 5 + 1 = 6. Any controller, 255, takes the ninth
    // place: 8 * 5 + 0 = 40 for up and 44 for none. That is why 8 with left gives 42 and reads
    // back as 255.
    const Row rows[] = {
        {0, Direction::UP, 0, 0},        {0, Direction::RIGHT, 3, 0},  {1, Direction::DOWN, 6, 1},
        {7, Direction::NONE, 39, 7},     {255, Direction::UP, 40, 255}, {255, Direction::NONE, 44, 255},
        {8, Direction::LEFT, 42, 255},  // 8 given directly counts as any
    };
    for (const Row& row : rows) {
        const ControllerDirectionKey key(InputType(row.controller), row.direction);
        EXPECT_EQ(key.GetKey(), row.key) << row.controller << "/" << row.direction;
        EXPECT_EQ(static_cast<unsigned int>(key.GetController()), row.controllerBack) << row.key;
        EXPECT_EQ(key.GetDirection(), row.direction) << row.key;
    }
    // When no direction is given, the key is built with none.
    EXPECT_EQ(ControllerDirectionKey(InputType(3)).GetDirection(), Direction::NONE);
    // The highest key of a particular controller is 39 and the lowest for any controller is 40, so
    // the two ranges never overlap when keys are sorted.
    EXPECT_LT(ControllerDirectionKey(InputType(7), Direction::NONE), ControllerDirectionKey(InputType(255), Direction::UP))
        << "any controller comes last";
}

TEST(MenuBuffers, TheLastReleaseFreesTheBufferAndUnknownOnesAreLeftAlone) {
    MenuTestHeap heap;
    sorvo::PointerManager::CreateSingleton(new sorvo::PointerManager);
    sorvo::PointerManager& manager = *sorvo::PointerManager::S();
    // The buffer has to come from the engine's allocator, because the last release gives it back
    // there.
    auto* buffer = static_cast<unsigned char*>(sorvo::Malloc(64));
    {
        sorvo::DataPtr<unsigned char> first(buffer);
        EXPECT_EQ(manager.GetReferenceCount(buffer), 1u);
        {
            sorvo::DataPtr<unsigned char> second(first);
            sorvo::DataPtr<unsigned char> third;
            // The empty handle takes a share on assignment, which makes three with first and
            // second. When the inner scope ends, two are released and one remains.
            third = second;
            EXPECT_EQ(manager.GetReferenceCount(buffer), 3u);
        }
        EXPECT_EQ(manager.GetReferenceCount(buffer), 1u);
        EXPECT_TRUE(heap.IsLive(buffer));
    }
    EXPECT_FALSE(heap.IsLive(buffer)) << "the last release frees it";
    // The address serves only as a key to look up here; the memory behind it is already gone.
    EXPECT_EQ(manager.GetReferenceCount(buffer), 0u) << "and removes its entry";

    void* foreign = sorvo::Malloc(16);
    // Neither the unknown pointer nor null may free anything or create an entry, so the test still
    // owns foreign and frees it itself.
    manager.DecreaseReference(foreign);
    manager.DecreaseReference(nullptr);
    EXPECT_TRUE(heap.IsLive(foreign)) << "a buffer the manager does not hold is not its to free";
    EXPECT_EQ(manager.GetReferenceCount(foreign), 0u) << "and gets no entry";
    sorvo::Free(foreign);
    // The manager is deleted only after the handles counted in it have gone out of scope.
    sorvo::PointerManager::DeleteSingleton();

    // Without a manager nothing is counted and nothing freed.
    auto* loose = static_cast<unsigned char*>(sorvo::Malloc(8));
    { sorvo::DataPtr<unsigned char> held(loose); }
    EXPECT_TRUE(heap.IsLive(loose));
    // The handle has ended without freeing the buffer, so this is its one release.
    sorvo::Free(loose);
    // No buffer was freed twice or by the wrong owner, and none is left over.
    EXPECT_EQ(heap.BadFrees(), 0);
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

}  // namespace
