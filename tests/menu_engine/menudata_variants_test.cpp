// Variants: every kind set and read back, owned strings and text references copied and freed,
// kinds beyond the last ignored by assignment, and getters of pointers that never take a number
// for a pointer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "menu_engine/core/variant.h"
#include "menu_engine/document/fulllink.h"
#include "tests/support/menu_heap.h"

namespace {

using namespace sorvo;

// Goes through unsigned char so that a byte above 127 is not sign-extended: 0xE9 becomes 0x00E9
// and not 0xFFE9. A null text is not allowed.
BasicString<unsigned short> Wide(const char* text) {
    BasicString<unsigned short> s;
    for (const char* p = text; *p; ++p) s += static_cast<unsigned short>(static_cast<unsigned char>(*p));
    return s;
}

// Gives the variant a kind no setter makes (as damaged data would).
void ForceKind(Variant& v, unsigned int kind) {
    // Finds where the kind is stored by comparing two variants with the same payload, 0, but
    // different kinds, 2 and 1. The first byte that differs is the start of the kind, provided the
    // low byte is stored first.
    Variant a, b;
    a.SetInt32(0);
    b.SetUInt32(0);
    unsigned char bytesA[sizeof(Variant)], bytesB[sizeof(Variant)];
    std::memcpy(bytesA, static_cast<void*>(&a), sizeof a);
    std::memcpy(bytesB, static_cast<void*>(&b), sizeof b);
    size_t at = 0;
    while (at < sizeof(Variant) && bytesA[at] == bytesB[at]) ++at;
    // Ends only this helper, not the calling test, which therefore checks the kind again for
    // itself.
    ASSERT_LT(at, sizeof(Variant));
    // Releases whatever the variant owns while its kind is still true; once the kind is
    // overwritten nothing would know what to free.
    v.SetUndefined();
    // Replaces the whole kind, all four bytes, and leaves the payload as it was.
    std::memcpy(reinterpret_cast<unsigned char*>(static_cast<void*>(&v)) + at, &kind, sizeof kind);
}

class MenuVariants : public ::testing::Test {
protected:
    MenuTestHeap heap;
};

// Every kind is tried in four ways: set on a fresh variant, set over the kind before it, copied by
// the constructor and assigned over a string.
TEST_F(MenuVariants, EveryKindIsReadBackAsItWasSet) {
    FullLink area, element, keyframe;
    int pointee = 0;
    const Font* font = reinterpret_cast<const Font*>(&pointee);
    Texture* texture = reinterpret_cast<Texture*>(&pointee);
    // The number is what GetType must report after set has run, so the table also pins the
    // numbering of the kinds.
    struct Row {
        unsigned int kind;
        std::function<void(Variant&)> set;
        std::function<bool(const Variant&)> check;
    };
    // The values sit at the edges of their types: 4000000000 does not fit a signed 32-bit integer,
    // and 65535 read as signed 16-bit would be -1. The rows follow the kinds in order, which
    // decides what each setter finds in the reused variant.
    const Row rows[] = {
        {0, [](Variant& v) { v.SetUndefined(); }, [](const Variant& v) { return v.GetUInt32() == 0; }},
        {1, [](Variant& v) { v.SetUInt32(4000000000u); }, [](const Variant& v) { return v.GetUInt32() == 4000000000u; }},
        {2, [](Variant& v) { v.SetInt32(-7); }, [](const Variant& v) { return v.GetInt32() == -7; }},
        {3, [](Variant& v) { v.SetUInt16(65535); }, [](const Variant& v) { return v.GetUInt16() == 65535; }},
        {4, [](Variant& v) { v.SetInt16(-32768); }, [](const Variant& v) { return v.GetInt16() == -32768; }},
        {5, [](Variant& v) { v.SetUInt8(200); }, [](const Variant& v) { return v.GetUInt8() == 200; }},
        {6, [](Variant& v) { v.SetInt8(-100); }, [](const Variant& v) { return v.GetInt8() == -100; }},
        {7, [](Variant& v) { v.SetFloat32(3.0f); }, [](const Variant& v) { return v.GetFloat32() == 3.0f; }},
        {8, [](Variant& v) { v.SetChar('z'); }, [](const Variant& v) { return v.GetChar() == 'z'; }},
        {9, [](Variant& v) { v.SetWChar(65); }, [](const Variant& v) { return v.GetWChar() == 65; }},
        {10, [](Variant& v) { v.SetWString(Wide("Hi")); }, [](const Variant& v) { return v.GetWString() == Wide("Hi"); }},
        {11, [](Variant& v) { v.InternalSetEnum(-3); }, [](const Variant& v) { return v.InternalGetEnum() == -3; }},
        {12, [](Variant& v) { v.SetBool(true); }, [](const Variant& v) { return v.GetBool(); }},
        {13, [](Variant& v) { v.SetColor(ScreenColor(0x80FF4020u)); },
         [](const Variant& v) { return v.GetColor() == ScreenColor(0x80FF4020u); }},
        {14, [&](Variant& v) { v.SetConstFont(font); }, [&](const Variant& v) { return v.GetConstFont() == font; }},
        {15, [&](Variant& v) { v.SetTextureHandle(texture); },
         [&](const Variant& v) { return v.GetTextureHandle() == texture; }},
        {16, [](Variant& v) { v.SetString("Day"); }, [](const Variant& v) { return v.GetString() == "Day"; }},
        {17, [&](Variant& v) { v.SetAreaFullLink(&area); }, [&](const Variant& v) { return v.GetAreaFullLink() == &area; }},
        {18, [&](Variant& v) { v.SetElementFullLink(&element); },
         [&](const Variant& v) { return v.GetElementFullLink() == &element; }},
        {19, [](Variant& v) { v.SetStringResourceExternalId(StringResourceExternalId(Id(5), Id(6))); },
         [](const Variant& v) { return v.GetStringResourceExternalId() == StringResourceExternalId(Id(5), Id(6)); }},
        {20, [&](Variant& v) { v.SetPointer(&pointee); }, [&](const Variant& v) { return v.GetPointer() == &pointee; }},
        {21, [&](Variant& v) { v.SetKeyframeFullLink(&keyframe); },
         [&](const Variant& v) { return v.GetKeyframeFullLink() == &keyframe; }},
    };
    // Kept across the rows, so setters also run over kinds that own memory: 11 follows a wide
    // string, 17 a string and 20 a text reference, and each has to free what it replaces.
    Variant reused;  // each setter over the previous kind
    for (const Row& row : rows) {
        Variant fresh;
        row.set(fresh);
        row.set(reused);
        const Variant copy(fresh);
        Variant assigned;
        // Gives the target a string of its own first, so that the assignment has something to
        // release.
        assigned.SetString("old");
        assigned = fresh;
        for (const Variant* v : std::initializer_list<const Variant*>{&fresh, &reused, &copy, &assigned}) {
            EXPECT_EQ(v->GetType(), row.kind);
            EXPECT_TRUE(row.check(*v)) << "kind " << row.kind;
        }
    }
    reused.Clear();
    EXPECT_EQ(reused.GetType(), 0u);
    // The variants made inside the loop are gone by now and the reused one has been cleared, so a
    // single remaining block would be a copy that nobody freed.
    EXPECT_EQ(heap.LiveBlocks(), 0u) << "every owned copy freed";
}

// Both kinds keep their value in a block of their own, so the assignment has to free one, allocate
// the other and not share the source's.
TEST_F(MenuVariants, AStringAssignedOverATextReferenceIsAnIndependentCopy) {
    Variant source, target;
    source.SetString("Monday");
    target.SetStringResourceExternalId(StringResourceExternalId(Id(1), Id(2)));
    const size_t live = heap.LiveBlocks();
    target = source;
    EXPECT_EQ(target.GetType(), 16u);
    EXPECT_EQ(heap.LiveBlocks(), live) << "the reference's block freed, one block for the copy of the string";
    // Changed and then cleared below: if the target shared the source's text, one of the two steps
    // would show in it.
    source.SetString("Tuesday");
    EXPECT_EQ(target.GetString(), "Monday");
    source.Clear();
    EXPECT_EQ(target.GetString(), "Monday");
    // The target now holds a string, so the reference getter answers with the default reference
    // and nothing of the old ids.
    EXPECT_EQ(target.GetStringResourceExternalId(), StringResourceExternalId());
}

TEST_F(MenuVariants, AStringSetOverAStringIsAssignedInPlaceAndMaySetItself) {
    Variant v;
    v.SetString("a");
    const size_t live = heap.LiveBlocks();
    v.SetString("b");
    EXPECT_EQ(heap.LiveBlocks(), live);
    // The new value comes from the variant itself, so freeing the old string before the new one is
    // read could destroy the text being assigned.
    v.SetString(v.GetString());
    v = v;
    EXPECT_EQ(v.GetString(), "b");
}

TEST_F(MenuVariants, AKindBeyondTheLastLeavesTheTargetAsItWas) {
    // The last kind is 21, so 22 is the first beyond it; the largest unsigned value would turn
    // into -1 in a signed comparison and slip below the limit.
    for (unsigned int kind : {22u, 23u, 0xFFFFFFFFu}) {
        Variant damaged;
        ForceKind(damaged, kind);
        ASSERT_EQ(damaged.GetType(), kind);
        Variant target;
        target.SetString("kept");
        // The target must not even be cleared: its string survives although the assignment had
        // nothing it could copy.
        target = damaged;
        EXPECT_EQ(target.GetType(), 16u) << kind;
        EXPECT_EQ(target.GetString(), "kept") << kind;
        EXPECT_EQ(damaged.GetString(), "") << kind;
        EXPECT_EQ(damaged.GetPointer(), nullptr) << kind;
        // Gives the variant a valid kind again before its destructor has to decide what to free.
        damaged.SetUndefined();
    }
}

TEST_F(MenuVariants, PointerGettersAnswerOnlyForTheirOwnKind) {
    Variant number;
    // A payload that is not zero, so a getter that returned it without looking at the kind would
    // yield a wild pointer instead of null.
    number.SetUInt32(0x12345678u);
    EXPECT_EQ(number.GetString(), "");
    EXPECT_TRUE(number.GetWString().empty());
    EXPECT_EQ(number.GetStringResourceExternalId(), StringResourceExternalId());
    EXPECT_EQ(number.GetAreaFullLink(), nullptr);
    EXPECT_EQ(number.GetElementFullLink(), nullptr);
    EXPECT_EQ(number.GetKeyframeFullLink(), nullptr);
    EXPECT_EQ(number.GetConstFont(), nullptr);
    EXPECT_EQ(number.GetTextureHandle(), nullptr);
    EXPECT_EQ(number.GetPointer(), nullptr);
    // The numeric getters read the payload whatever the kind.
    EXPECT_EQ(number.GetUInt16(), 0x5678);
    // The narrow getters take the low end of 0x12345678: 0x5678 for 16 bits and 0x78 for 8.
    EXPECT_EQ(number.GetUInt8(), 0x78);
    FullLink link;
    Variant linked;
    linked.SetAreaFullLink(&link);
    // Both kinds hold a FullLink pointer, so only the check of the kind keeps them apart.
    EXPECT_EQ(linked.GetElementFullLink(), nullptr) << "an area link is no element link";
    EXPECT_EQ(linked.GetString(), "");
}

// The old integer is not kept when the allocation fails: the kind becomes 0, and the getter
// answers with the default reference and does not follow a null block.
TEST_F(MenuVariants, WithoutMemoryAnOwnedKindLeavesTheVariantUndefined) {
    Variant v;
    v.SetInt32(3);
    // Set only after the variant holds its number, so that the block for the reference is the
    // first one refused.
    heap.RefuseFrom(1);
    v.SetStringResourceExternalId(StringResourceExternalId(Id(1), Id(2)));
    EXPECT_EQ(v.GetType(), 0u);
    EXPECT_EQ(v.GetStringResourceExternalId(), StringResourceExternalId());
}

}  // namespace
