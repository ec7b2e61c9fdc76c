// The page stack's pushes and pops: where entries go, which pages are told what, the first visible
// index, the host's hook and the restart of time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/core/pagestack.h"
#include "tests/support/menu_page_journal.h"

namespace {

using menutest::JournalPage;
using menutest::Op;
using menutest::Pop;
using menutest::Push;
using Lines = std::vector<std::string>;
using Pages = menutest::PageWorld;

// One scenario: before sets the stack up, op is the operation under test, and the other fields
// hold what must be seen after it. Rows are filled by position, so a new field belongs at the end
// with a default, or the tables below must change.
struct Row {
    const char* what;
    std::vector<Op> before;
    Op op;
    Lines calls;
    // Read from the bottom of the stack to the top, each entry as page name, a star if it is
    // top-level, and priority: in "A*0 B4 F*5" A has index 0 and F index 2.
    const char* entries;
    int firstVisible;
    bool notify = true;
    bool restartTime = false;
};

void RunRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        // The two flags go in here in the opposite order to their place in Row; both are bool, so
        // a swap would compile unnoticed.
        Pages world(row.restartTime, row.notify);
        for (const Op& op : row.before) world.Run(op);
        // Discards the calls of the set-up, so that row.calls lists only what op causes.
        world.journal.Take();
        world.Run(row.op);
        EXPECT_EQ(world.journal.Take(), row.calls) << row.what;
        EXPECT_EQ(world.Entries(), row.entries) << row.what;
        EXPECT_EQ(world.stack.GetFirstVisibleIndex(), row.firstVisible) << row.what;
        for (const auto& page : world.pages) {
            // The space put in front lets the first entry match like the others: " A" is found in
            // " A*0 B0". This holds as long as no page's name is the beginning of another's.
            const bool listed = (" " + world.Entries()).find(" " + page.first) != std::string::npos;
            EXPECT_EQ(page.second->IsOnStack(), listed) << row.what << ": " << page.first;
        }
    }
}

// What a push tells depends on where it lands. Above the first visible index, the visible pages
// beneath it are overlapped, or exit if it is top-level. At or below the index the new page is
// hidden, so nobody is told and the index only follows the shift: in A*0 F*5 it is 1, B with
// priority 4 takes that place, and F moves to 2.
TEST(MenuPageStack, PushesGoAboveLowerOrEqualPrioritiesAndTellTheVisiblePages) {
    RunRows({
        {"onto an empty stack: top-level even unasked, entered", {}, Push("A"), {"A.Enter"}, "A*0", 0},
        {"over a page that is not top-level: the visible pages are overlapped from the top down",
         {Push("A"), Push("B")},
         Push("C"),
         {"B.Overlapped(C)", "A.Overlapped(C)", "C.Enter"},
         "A*0 B0 C0",
         0},
        {"top-level: the visible pages exit and the new one is the first visible",
         {Push("A"), Push("B")},
         Push("C", true),
         {"B.Exit", "A.Exit", "C.Enter"},
         "A*0 B0 C*0",
         2},
        {"a lower priority goes beneath the top entries, which are not told",
         {Push("A"), Push("F", false, 5)},
         Push("B"),
         {"A.Overlapped(B)", "B.Enter"},
         "A*0 B0 F5",
         0},
        {"a lower priority with the top-level flag: the entries below it exit",
         {Push("A"), Push("F", false, 5)},
         Push("B", true),
         {"A.Exit", "B.Enter"},
         "A*0 B*0 F5",
         1},
        {"at the first visible index: nothing told, the index moves up one",
         {Push("A"), Push("F", true, 5)},
         Push("B", false, 4),
         {},
         "A*0 B4 F*5",
         2},
        {"below the first visible index, top-level: nothing told, the index moves up one",
         {Push("A"), Push("F", true, 5)},
         Push("B", true, -1),
         {},
         "B*-1 A*0 F*5",
         2},
        {"beneath a lone page: hidden under it", {Push("F", false, 5)}, Push("B"), {}, "B0 F*5", 1},
        {"without the notify flag nobody is told", {Push("A"), Push("B")}, Push("C", true), {}, "A*0 B0 C*0", 2, false},
        {"with restart-time the new page starts its time and plays, visible or not",
         {Push("F", true, 5)},
         Push("B"),
         {"B.SetTime(0,0,1)", "B.SetPlaying(1,0)"},
         "B0 F*5",
         1,
         true,
         true},
    });
}

// Uncovered pages are told from the top down, but entered from the bottom up. A group pop repeats
// single pops until a top-level entry has gone: from A*0 B0 C*0 D0 E0 it removes E, D and C, then
// enters A and B. With B0 under F*5 and a limit of 0, no candidate is left after B, so it stops
// there and the first visible index drops from 1 to 0.
TEST(MenuPageStack, PopsTellTheGroupBelowAndFindTheTopLevelPage) {
    RunRows({
        {"the top entry: the pages below it are uncovered down to the first top-level one",
         {Push("A"), Push("B", true), Push("C"), Push("D")},
         Pop(),
         {"D.Exit", "C.UnOverlapped(D)", "B.UnOverlapped(D)"},
         "A*0 B*0 C0",
         1},
        {"under a higher entry: the highest entry at or below the priority",
         {Push("A"), Push("B"), Push("F", false, 5)},
         Pop(false, 0),
         {"B.Exit", "A.UnOverlapped(B)"},
         "A*0 F5",
         0},
        {"a top-level entry: the group below is entered again",
         {Push("A"), Push("B"), Push("C", true)},
         Pop(),
         {"C.Exit", "A.Enter", "B.Enter"},
         "A*0 B0",
         0},
        {"a group: entries go until a top-level one has gone, then the group below is entered",
         {Push("A"), Push("B"), Push("C", true), Push("D"), Push("E")},
         Pop(true),
         {"E.Exit", "D.UnOverlapped(E)", "C.UnOverlapped(E)", "D.Exit", "C.UnOverlapped(D)", "C.Exit", "A.Enter",
          "B.Enter"},
         "A*0 B0",
         0},
        {"a top-level entry beneath higher ones: those above it stay visible and are not entered",
         {Push("A"), Push("B", true), Push("F", false, 5)},
         Pop(false, 0),
         {"B.Exit", "A.Enter"},
         "A*0 F5",
         0},
        {"silent: nobody is told", {Push("A"), Push("B"), Push("C", true)}, Pop(true, 127, true), {}, "A*0 B0", 0},
        {"nothing at or below the priority: nothing happens", {Push("A", false, 5)}, Pop(true, 0), {}, "A*5", 0},
        {"an empty stack: nothing happens", {}, Pop(true), {}, "", 0},
        {"a group that runs out of candidates still finds the top-level page",
         {Push("F", false, 5), Push("B")},
         Pop(true, 0),
         {"B.Exit"},
         "F*5",
         0},
        {"with restart-time the pages shown again restart with their keyframe actions",
         {Push("A"), Push("B", true)},
         Pop(),
         {"B.Exit", "A.SetTime(0,1,1)", "A.SetPlaying(1,0)", "A.Enter"},
         "A*0",
         0,
         true,
         true},
        {"silent with restart-time: time restarts without keyframe actions",
         {Push("A"), Push("B", true)},
         Pop(false, 127, true),
         {"A.SetTime(0,0,1)", "A.SetPlaying(1,0)"},
         "A*0",
         0,
         true,
         true},
    });
}

// The search runs from the top down and passes over entries above the priority and, when asked for
// a top-level page, over those that are not. In A*0 B0 C*0 D0 F5 a limit of 4 passes F and gives
// D; the top-level search at 0 also passes D and gives C.
TEST(MenuPageStack, PeekFindsTheTopmostEntryAtOrBelowThePriority) {
    struct Case {
        bool topLevel;
        int priority;
        const char* page;  // null: none
    };
    struct Scenario {
        std::vector<Op> pushes;
        std::vector<Case> cases;
    };
    const Scenario scenarios[] = {
        {{}, {{false, 127, nullptr}, {true, 127, nullptr}}},
        {{Push("A"), Push("B"), Push("C", true), Push("D"), Push("F", false, 5)},
         {{false, 127, "F"},
          {false, 4, "D"},
          {false, -1, nullptr},
          {true, 127, "C"},
          {true, 0, "C"},
          {true, -1, nullptr}}},
        // A is top-level but below the first visible entry F: the search goes on down to it.
        {{Push("A"), Push("F", true, 5)}, {{false, 0, "A"}, {true, 0, "A"}, {true, 5, "F"}, {true, -1, nullptr}}},
        // B is not top-level: a top-level search passes over it.
        {{Push("A"), Push("B", false, 2), Push("F", true, 5)}, {{false, 3, "B"}, {true, 3, "A"}}},
    };
    for (const Scenario& scenario : scenarios) {
        Pages world(false, true);
        for (const Op& op : scenario.pushes) world.Run(op);
        for (const Case& c : scenario.cases) {
            sorvo::Page* expected = c.page ? world.pages.at(c.page).get() : nullptr;
            // The priority is a signed char, so a limit of 127 rules out no entry.
            EXPECT_EQ(world.stack.Peek(c.topLevel, static_cast<signed char>(c.priority)), expected)
                << world.Entries() << ": " << c.topLevel << " " << c.priority;
        }
    }
}

// A plain function carries no state, so what Hook was told and what it answers live here. They
// outlast a test: one that installs Hook must set all three first.
std::vector<std::pair<sorvo::Page*, bool>> s_hookArguments;
int s_hookRefusesPushes = 0;
int s_hookRefusesPops = 0;
int Hook(sorvo::Page* page, bool push, int unused) {
    EXPECT_EQ(unused, 0);
    s_hookArguments.emplace_back(page, push);
    // Zero lets the request go ahead; anything else means that Hook has taken it over.
    return push ? s_hookRefusesPushes : s_hookRefusesPops;
}

TEST(MenuPageStack, AHookThatTakesARequestOverLeavesTheStackAlone) {
    Pages world(true, true);
    world.stack.SetPushPopHook(Hook);
    s_hookArguments.clear();
    s_hookRefusesPushes = 1;
    s_hookRefusesPops = 0;
    JournalPage& a = *world.pages.at("A");
    world.stack.Push(&a, true, 0);
    EXPECT_EQ(world.Entries(), "");
    EXPECT_FALSE(a.IsOnStack());
    EXPECT_EQ(world.journal.Take(), Lines{}) << "the page is not told";

    s_hookRefusesPushes = 0;
    // The hook now lets pushes through but is still asked. A comes without the top-level flag and
    // still becomes A*0, being the first on the stack.
    world.stack.Push(&a, false, 0);
    world.stack.Push(world.pages.at("B").get(), false, 0);
    // A negative answer, so a stack that looked only for 1 or for positive values would fail here.
    s_hookRefusesPops = -1;
    world.journal.Take();
    world.stack.Pop(true, 127, false);
    EXPECT_EQ(world.Entries(), "A*0 B0") << "any non-zero answer takes the pop over";
    EXPECT_EQ(world.journal.Take(), Lines{});
    s_hookRefusesPops = 0;
    world.stack.Pop(false, 127, false);
    EXPECT_EQ(world.Entries(), "A*0");

    // All five requests reach the hook, those it takes over included; a pop names no page, so its
    // first argument is null.
    const std::vector<std::pair<sorvo::Page*, bool>> expected = {
        {&a, true}, {&a, true}, {world.pages.at("B").get(), true}, {nullptr, false}, {nullptr, false}};
    EXPECT_EQ(s_hookArguments, expected);
    world.stack.SetPushPopHook(nullptr);
}

}  // namespace
