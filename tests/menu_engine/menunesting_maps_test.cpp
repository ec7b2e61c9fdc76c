// Controller-direction keys and maps, and page instances: which controllers may select one, how a
// copy names its default focus, and default-focus tags that name nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/widgets/inputmapper.h"
#include "menu_engine/widgets/pageinstance.h"
#include "tests/support/menu_focus.h"

namespace menunesting_maps_test {

namespace {

using menutest::FocusWorld;
using sorvo::ControllerDirectionKey;
using sorvo::Direction;
using sorvo::Focusable;
using sorvo::InputMapper;
using sorvo::InputType;
using sorvo::Page;
using sorvo::PageInstance;
using sorvo::Rect2D;

// Shorthand for the any-controller value, used where a default focus is written for every
// controller at once.
const InputType kAny(InputType::ANY);
// Each inner element gets this same box, because these tests tell elements apart by id and
// controller, not by position.
const Rect2D<short> kBox(0, 50, 0, 50);

TEST(MenuNestingKeys, ComposeAndDecompose) {
    struct Row {
        unsigned int controller;
        Direction::Type direction;
        unsigned int key;
    };
    // The rows fix the packing as controller slot * 5 + direction, with UP 0, LEFT 2, RIGHT 3 and
    // NONE 4. So (2, RIGHT) is 2 * 5 + 3 = 13 and (7, NONE) is 7 * 5 + 4 = 39. ANY takes slot 8,
    // which makes (ANY, UP) 40.
    const std::vector<Row> rows = {
        {2, Direction::RIGHT, 13}, {InputType::ANY, Direction::UP, 40}, {0, Direction::UP, 0},
        {7, Direction::NONE, 39},  {8, Direction::LEFT, 42},
    };
    for (const Row& row : rows) {
        const ControllerDirectionKey key(InputType(row.controller), row.direction);
        EXPECT_EQ(key.GetKey(), row.key) << row.controller << "," << row.direction;
        // Controller 8 shares its slot with ANY, so a key built from 8 reads back as ANY; the
        // other controllers in the rows come back unchanged.
        const unsigned int back = row.controller == 8 ? InputType::ANY : row.controller;
        EXPECT_EQ(static_cast<unsigned int>(ControllerDirectionKey::FromKey(row.key).GetController()), back) << row.key;
        EXPECT_EQ(ControllerDirectionKey::FromKey(row.key).GetDirection(), row.direction) << row.key;
    }
    // 44 is 8 * 5 + 4, the highest key the packing gives: any controller with no direction.
    const ControllerDirectionKey last = ControllerDirectionKey::FromKey(44);
    EXPECT_EQ(static_cast<unsigned int>(last.GetController()), InputType::ANY);
    EXPECT_EQ(last.GetDirection(), Direction::NONE);
    EXPECT_EQ(ControllerDirectionKey(InputType(3)).GetDirection(), Direction::NONE) << "a controller alone";
}

// The map's rules as a sequence of writes, each followed by what controllers 1 and 3 get for
// LEFT and how many entries the map holds.
TEST(MenuNestingMaps, SetAndGetRules) {
    FocusWorld world;
    Focusable a, b, c;
    struct Step {
        const char* what;
        unsigned int controller;  // of the write
        Focusable* value;
        // When true, a write for ANY also drops the entries of single controllers. The fourth step
        // shows it: three entries become one, and controllers 1 and 3 both read B.
        bool clearSpecific;
        Focusable* forOne;
        Focusable* forThree;
        size_t entries;
    };
    // The steps share one map, so their order matters and each count builds on the step before. A
    // null for a single controller is stored while an any entry exists, since it has to hide that
    // entry, but erases the controller's entry when there is none to hide.
    const std::vector<Step> steps = {
        {"only (any, left) = A", InputType::ANY, &a, false, &a, &a, 1},
        {"a null for controller 3 masks the any entry", 3, nullptr, false, &a, nullptr, 2},
        {"controller 1's own element", 1, &c, false, &c, nullptr, 3},
        {"(any, left) = B clearing every controller's entry", InputType::ANY, &b, true, &b, &b, 1},
        {"controller 3 masked again, controller 1 its own", 3, nullptr, false, &b, nullptr, 2},
        {"", 1, &c, false, &c, nullptr, 3},
        {"a null for any removes it and the controllers' nulls, keeping their elements", InputType::ANY, nullptr,
         false, &c, nullptr, 1},
        {"a null for a controller without an any entry removes its entry", 1, nullptr, false, nullptr, nullptr, 0},
    };
    InputMapper<Focusable> map;
    for (const Step& step : steps) {
        // All writes go to LEFT, so the entry count changes through the controller part of the key
        // alone.
        map.SetObject(ControllerDirectionKey(InputType(step.controller), Direction::LEFT), step.value,
                      step.clearSpecific);
        EXPECT_EQ(map.GetObject(ControllerDirectionKey(InputType(1), Direction::LEFT)), step.forOne) << step.what;
        EXPECT_EQ(map.GetObject(ControllerDirectionKey(InputType(3), Direction::LEFT)), step.forThree) << step.what;
        EXPECT_EQ(map.GetObjects().size(), step.entries) << step.what;
    }
    EXPECT_EQ(map.GetObject(ControllerDirectionKey(InputType(3), Direction::RIGHT)), nullptr) << "another direction";
    // The map is empty here after the last step. The entry with the higher key goes in first (2 *
    // 5 + 0 = 10, then 0), so the removal below shows key order rather than insertion order.
    map.AddObject(ControllerDirectionKey(InputType(2), Direction::UP), &a);
    map.AddObject(ControllerDirectionKey(InputType(0), Direction::UP), &a);
    // One call removes one entry, even though the element is stored twice: key 0 goes and key 10
    // stays.
    EXPECT_TRUE(map.RemoveObject(&a));
    EXPECT_EQ(map.GetObject(ControllerDirectionKey(InputType(0), Direction::UP)), nullptr) << "the first in key order";
    EXPECT_EQ(map.GetObject(ControllerDirectionKey(InputType(2), Direction::UP)), &a);
    EXPECT_FALSE(map.RemoveObject(&b));
}

// An outer page whose page-focusable shows an inner page of test elements.
struct Nest {
    // The tag goes into the page names, so several nests can share one world. The element ids stay
    // the same in each nest, which the copy test relies on. The world must outlive the nest, which
    // keeps references to its pages.
    Nest(FocusWorld& world, const std::string& tag) : outer(world.AddPage("OUTER" + tag)), inner(world.AddPage("INNER" + tag)) {
        holder = new sorvo::PageFocusable;
        instance = new PageInstance;
        holder->SetWidget(instance);
        holder->SetId(sorvo::Id::Hash("PI"));
        // The link is pointed straight at the inner page, so a and b are the very elements the
        // instance looks up.
        instance->GetLink().SetArea(nullptr, &inner);
        outer.AppendElement(holder);
        a = &world.AddElement(inner, "IN_A", kBox);
        // The trailing 1 ties this element to controller 1; with b alone enabled, controller 0 has
        // nothing to select.
        b = &world.AddElement(inner, "IN_B", kBox, 1);
    }
    Page& outer;
    Page& inner;
    sorvo::PageFocusable* holder;
    PageInstance* instance;
    Focusable* a;
    Focusable* b;
};

// The holder's answer depends on the inner page: it is selectable for a controller when an enabled
// inner element accepts that controller.
TEST(MenuNestingInstances, SelectableOnlyWithAnInnerElementForTheController) {
    struct Row {
        const char* what;
        bool aEnabled, bEnabled;
        bool forZero, forOne;
    };
    const std::vector<Row> rows = {
        {"both usable", true, true, true, true},
        {"only controller 1's element", false, true, false, true},
        {"none enabled", false, false, false, false},
    };
    FocusWorld world;
    for (const Row& row : rows) {
        Nest nest(world, row.what);
        nest.a->InternalEnable(row.aEnabled);
        nest.b->InternalEnable(row.bEnabled);
        EXPECT_EQ(nest.holder->IsSelectable(InputType(0)), row.forZero) << row.what;
        EXPECT_EQ(nest.holder->IsSelectable(InputType(1)), row.forOne) << row.what;
    }
    Nest empty(world, "empty");
    empty.instance->GetLink().SetArea(nullptr, nullptr);
    EXPECT_FALSE(empty.holder->IsSelectable(InputType(0))) << "no page";
    // The link now names the page that contains the instance, and the holder must answer false
    // instead of looking for elements inside itself.
    empty.instance->GetLink().SetArea(nullptr, &empty.outer);
    EXPECT_FALSE(empty.holder->IsSelectable(InputType(0))) << "its own page";
}

TEST(MenuNestingInstances, TheLinkAsksForAPrivateCopyWithFocusables) {
    FocusWorld world;
    // Both flags are read straight after construction, with no area set, so they are defaults of
    // the instance's link.
    PageInstance instance;
    EXPECT_TRUE(instance.GetLink().IsUsingDuplicatedArea());
    EXPECT_TRUE(instance.GetLink().GetForceFocusableDuplication());
}

TEST(MenuNestingInstances, CopiesNameTheirDefaultFocusByIdAndResolveInTheirOwnPage) {
    FocusWorld world;
    Nest source(world, "source");
    Nest target(world, "target");  // an inner page of its own with elements of the same ids
    // Unresolved: the tags themselves.
    source.instance->AddDefaultFocusTag(InputType(0), Direction::DOWN, source.b->GetId());
    // An empty id is a deliberate "no focus" and still counts as a tag. It resolves to null
    // without making the resolve fail, unlike an id that names nothing.
    source.instance->AddDefaultFocusTag(kAny, Direction::UP, sorvo::Id());
    target.instance->CopyFrom(source.instance);
    EXPECT_EQ(target.instance->GetDefaultFocusMap().GetTagsCount(), 2u);
    EXPECT_TRUE(target.instance->ResolveDefaultFocus());
    // Source and target both hold an IN_B, so comparing pointers proves that the tag was looked up
    // in the target's page.
    EXPECT_EQ(target.instance->GetDefaultFocus(InputType(0), Direction::DOWN), target.b) << "its own page's element";
    EXPECT_EQ(target.instance->GetDefaultFocus(InputType(2), Direction::UP), nullptr) << "an explicit null";
    // The explicit null occupies an entry too, so two tags become two entries.
    EXPECT_EQ(target.instance->GetDefaultFocusMap().GetObjects().size(), 2u);

    // Resolved: the entries become tags by element id.
    EXPECT_TRUE(source.instance->ResolveDefaultFocus());
    Nest second(world, "second");
    // The source now holds element pointers into its own page. Copying them as they are would tie
    // the second instance to the source's elements, so the copy goes back to ids and needs its own
    // resolve.
    second.instance->CopyFrom(source.instance);
    EXPECT_EQ(second.instance->GetDefaultFocusMap().GetTagsCount(), 2u);
    EXPECT_TRUE(second.instance->ResolveDefaultFocus());
    EXPECT_EQ(second.instance->GetDefaultFocus(InputType(0), Direction::DOWN), second.b);
}

TEST(MenuNestingInstances, TagsNamingNoInnerFocusableLeaveNullsAndAnswerFalse) {
    FocusWorld world;
    Nest nest(world, "");
    nest.instance->AddDefaultFocusTag(InputType(0), Direction::DOWN, sorvo::Id::Hash("NOBODY"));
    nest.instance->AddDefaultFocusTag(InputType(0), Direction::UP, nest.a->GetId());
    // One failed lookup makes the whole answer false, but the remaining tags are still processed
    // and the tag list ends up empty.
    EXPECT_FALSE(nest.instance->ResolveDefaultFocus());
    EXPECT_EQ(nest.instance->GetDefaultFocus(InputType(0), Direction::UP), nest.a) << "the others resolve";
    EXPECT_EQ(nest.instance->GetDefaultFocus(InputType(0), Direction::DOWN), nullptr);
    EXPECT_EQ(nest.instance->GetDefaultFocusMap().GetTagsCount(), 0u);
    PageInstance alone;  // no page
    alone.AddDefaultFocusTag(InputType(0), Direction::UP, sorvo::Id::Hash("NOBODY"));
    EXPECT_TRUE(alone.ResolveDefaultFocus()) << "no page: nothing changes";
    // Without a page the tag is kept, so it can still be resolved once a page is there.
    EXPECT_EQ(alone.GetDefaultFocusMap().GetTagsCount(), 1u);
}

}  // namespace

namespace {

TEST(MenuNestingInstances, TheDefaultFocusPropertyIsKeyedByControllerAndDirection) {
    FocusWorld world;
    Nest nest(world, "");
    const auto anyDown = sorvo::MakeValue(ControllerDirectionKey(kAny, Direction::DOWN));
    const auto twoDown = sorvo::MakeValue(ControllerDirectionKey(InputType(2), Direction::DOWN));
    // Controller 2 starts with an element of its own, so the write for ANY below has something to
    // clear.
    nest.instance->InsertDefaultFocus(InputType(2), Direction::DOWN, nest.b);
    // The element is wrapped as an EngineObject pointer, the same type that the reads below take
    // out of the value.
    nest.instance->InternalSetDefaultFocusElement(*sorvo::MakeValue(static_cast<sorvo::EngineObject*>(nest.a)), *anyDown);
    EXPECT_EQ(nest.instance->GetDefaultFocus(InputType(2), Direction::DOWN), nest.a) << "written clearing the controllers'";
    // The key names controller 2, yet the answer comes from the any entry, as that controller has
    // none of its own left.
    EXPECT_EQ(nest.instance->InternalGetDefaultFocusElement(*twoDown)->GetData<sorvo::EngineObject*>(), nest.a);
    EXPECT_EQ(nest.instance->InternalGetDefaultFocusElement(sorvo::VoidType)->GetData<sorvo::EngineObject*>(), nullptr)
        << "no key";
}

}  // namespace

}  // namespace menunesting_maps_test
