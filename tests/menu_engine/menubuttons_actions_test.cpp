// The built-in actions: Stop as a keyframe action halts at the keyframe and from an event only
// stops; GotoFrameIndex moves and halts when its own element reaches the frame; GotoKeyframe halts
// on the keyframe it is on; Continue starts; PushPage and PopPage take their priority's low 8 bits
// as signed; a missing or mistyped parameter makes each do nothing; every Execute answers false.
// A push of a page that no loaded package holds tells the page stack's hook, and the pops of its
// event before it are skipped, so that the page shown stays.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/standardactions.h"
#include "tests/support/menu_focus.h"
#include "tests/support/menu_timeline.h"

namespace {

using namespace sorvo;
using menutest::FocusWorld;
using menutest::RecordingWidget;

// Package PKG: area A (100 ms per frame) whose element E has keyframes K0, K3 and K5; pages P1
// and P2.
struct ActionWorld : FocusWorld {
    // Pointers made here are handed on to the package, the area or the element, and the destructor
    // deletes the package alone, so a new object needs an owner in that tree.
    ActionWorld() {
        package = new Package;
        Name(*package, "PKG");
        area = new Area;
        Name(*area, "A");
        package->AppendArea(area);
        element = new Element;
        Name(*element, "E");
        // The widget records into log, a member destroyed after the destructor body has deleted
        // the package, so the log outlives it.
        auto* widget = new RecordingWidget(log, "E");
        widget->SetCurrentState(new RectState);
        element->SetWidget(widget);
        area->AppendElement(element);
        // At 100 ms a frame the keyframes lie at 0, 300 and 500 ms. They go in by rising frame,
        // and GetKeyframe(1) is used below as K3.
        for (int frame : {0, 3, 5}) {
            auto* keyframe = new Keyframe(new RectState);
            keyframe->SetFrameIdx(frame);
            Name(*keyframe, ("K" + std::to_string(frame)).c_str());
            element->InsertKeyframe(keyframe);
        }
        // The loop runs over the addresses of the two fields, so one body fills both, and the
        // address tells which name to give.
        for (Page** page : {&p1, &p2}) {
            *page = new Page;
            // Pages are appended as areas are, so a link to P1 has the same two-id form as a link
            // to A.
            Name(**page, page == &p1 ? "P1" : "P2");
            package->AppendArea(*page);
        }
    }
    ~ActionWorld() {
        // The stack holds plain page pointers, so the pages must leave it before the package that
        // holds them is deleted.
        Stack().RemovePagesOf(package);
        delete package;
    }
    template <class T>
    static void Name(T& object, const char* name) {
        // Objects are found by the hash of their name, so a path in Link must spell its names as
        // they were given here.
        object.SetId(Id::Hash(name));
    }
    // A link resolved against PKG.
    FullLink* Link(std::initializer_list<const char*> path, bool keyframe = false) {
        // A path runs from the package inwards, as PKG, A, E, K5. A path that leads nowhere still
        // gives a link, which the tests of missing targets rely on.
        auto* link = new FullLink;
        for (const char* item : path) link->AddId(Id::Hash(item));
        // The last id is marked as a keyframe before Resolve runs, so a keyframe path needs the
        // flag here and again in AddLink.
        if (keyframe) link->SetLastObjectType(Keyframe::Type);
        link->Resolve(package);
        return link;
    }
    static void AddLink(Action& action, const char* name, FullLink* link, bool keyframe = false) {
        // The setter decides the kind of the value, not the link itself: a link stored as an area
        // link is a mistyped parameter for GotoKeyframe.
        Variant value;
        if (keyframe)
            value.SetKeyframeFullLink(link);
        else
            value.SetAreaFullLink(link);
        // Parameters are keyed by hashed name too, and the names differ by action: "area" for
        // Stop, "Area" for GotoFrameIndex, "Area to start" for Continue.
        action.AddUserData(Id::Hash(name), value);
    }
    static void AddInt(Action& action, const char* name, int number) {
        Variant value;
        value.SetInt32(number);
        action.AddUserData(Id::Hash(name), value);
    }
    static void AddBool(Action& action, const char* name, bool flag) {
        Variant value;
        value.SetBool(flag);
        action.AddUserData(Id::Hash(name), value);
    }
    // Runs the action with a payload of the time (none for -2); its answer must be false.
    static bool Run(Action& action, int time, bool output = true) {
        // There are two results: Execute's own answer is checked here, while output, which the
        // action may change, is returned. A time of -1 still passes a payload and stands for a
        // call from an event.
        ActionIOState payload;
        payload.m_iTime = time;
        EXPECT_FALSE(action.Execute(time == -2 ? nullptr : &payload, output));
        return output;
    }
    // Time and play state in one string, such as "300 still", let one comparison catch an action
    // that gets either of them wrong.
    std::string Clock() const { return std::to_string(area->GetTime()) + (area->IsPlaying() ? " playing" : " still"); }

    menutest::TimelineLog log;
    Package* package = nullptr;
    Area* area = nullptr;
    Element* element = nullptr;
    Page* p1 = nullptr;
    Page* p2 = nullptr;
};

// The area plays from the start, so the tick to 340 passes K3 at 300. The Stop there must bring
// the clock back to 300, not leave it where the tick would have ended.
TEST(MenuButtonsActions, AStopKeyframeHaltsTheAreaAtItsFrame) {
    ActionWorld world;
    auto* stop = new ActionStop;
    ActionWorld::AddLink(*stop, "area", world.Link({"PKG", "A"}));
    auto* executer = new ActionExecuter;
    executer->InsertAction(stop, nullptr, -1);
    world.element->GetKeyframe(1)->SetActionExecuter(executer);
    world.area->Tick(340, true);
    EXPECT_EQ(world.Clock(), "300 still");
}

TEST(MenuButtonsActions, StopFromAnEventOnlyStops) {
    for (int time : {-2, -1}) {
        SCOPED_TRACE(time);
        ActionWorld world;
        // 340 lies between frames, so a Stop that also moved to a frame's start would show as 300.
        world.area->SetTime(340, false, true);
        ActionStop stop;
        ActionWorld::AddLink(stop, "area", world.Link({"PKG", "A"}));
        // Run starts output as true, so a false result shows that the action itself cleared it.
        EXPECT_FALSE(ActionWorld::Run(stop, time));
        EXPECT_EQ(world.Clock(), "340 still");
        // As a keyframe action the output is the SetTime's answer.
        world.area->SetPlaying(true, false);
        EXPECT_EQ(ActionWorld::Run(stop, 300, false), world.area->SetTime(300, false, false));
    }
}

TEST(MenuButtonsActions, GotoFrameIndexMovesAndHaltsOnlyForItsOwnElementAtTheFrame) {
    struct Row {
        const char* what;
        int frame;
        bool ownElement;
        int payload;  // -2: none
        bool playingBefore;
        const char* clock;
    };
    // The halt compares frames, not times: 420 / 100 is 4 and matches frame 4, while 520 / 100 is
    // 5 and does not. The move itself goes to the frame's start, 4 * 100 = 400.
    const Row rows[] = {
        {"frame 4, playing", 4, false, -2, true, "400 playing"},
        {"frame 4, still", 4, false, -2, false, "400 still"},
        {"frame 4 from another caller at 420", 4, false, 420, true, "400 playing"},
        {"frame 4 from its element at 420: halts", 4, true, 420, true, "400 still"},
        {"frame 4 from its element at 520: plays on", 4, true, 520, true, "400 playing"},
        {"frame 0 from its element's event: -1 / 100 is 0, halts", 0, true, -1, true, "0 still"},
        {"frame 0 without a payload", 0, true, -2, true, "0 playing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ActionWorld world;
        // 250 is the start of no frame in the table, so each expected time proves a move.
        world.area->SetTime(250, false, true);
        world.area->SetPlaying(row.playingBefore, false);
        ActionGotoFrameIndex go;
        ActionWorld::AddLink(go, "Area", world.Link({"PKG", "A"}));
        ActionWorld::AddInt(go, "Frame", row.frame);
        // The parent is what makes the element the action's own; without it the same payload
        // counts as another caller's.
        if (row.ownElement) go.SetParent(world.element);
        ActionWorld::Run(go, row.payload);
        EXPECT_EQ(world.Clock(), row.clock);
    }
    // A missing frame number still moves the area, to frame 0, whereas one of the wrong kind stops
    // the whole action, as a later table checks.
    ActionWorld world;
    world.area->SetTime(250, false, true);
    ActionGotoFrameIndex noFrame;
    ActionWorld::AddLink(noFrame, "Area", world.Link({"PKG", "A"}));
    ActionWorld::Run(noFrame, -2);
    EXPECT_EQ(world.Clock(), "0 playing") << "no frame item: frame 0";
}

TEST(MenuButtonsActions, GotoKeyframeHaltsOnTheKeyframeItIsOn) {
    struct Row {
        const char* what;
        unsigned int start;
        bool ownElement;
        int payload;
        const char* clock;
    };
    // The first row stays at 520 instead of going back to K5's 500, so halting leaves the time
    // alone. In the last row the area is also at 520, but the payload of -1 makes the action move:
    // the payload's time decides, not the area's clock.
    const Row rows[] = {
        {"on K5, run by E: halts without moving", 520, true, 520, "520 still"},
        {"on K3, run by E: goes to K5", 320, true, 320, "500 playing"},
        {"on K5, another caller: goes to K5", 520, false, 520, "500 playing"},
        {"on K5, an event: goes to K5", 520, true, -1, "500 playing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ActionWorld world;
        world.area->SetTime(row.start, false, true);
        ActionGotoKeyFrame go;
        ActionWorld::AddLink(go, "key", world.Link({"PKG", "A", "E", "K5"}, true), true);
        if (row.ownElement) go.SetParent(world.element);
        ActionWorld::Run(go, row.payload);
        EXPECT_EQ(world.Clock(), row.clock);
    }
}

TEST(MenuButtonsActions, ContinueStartsTheArea) {
    ActionWorld world;
    // A new area already plays, so it is halted first; otherwise the check would pass without the
    // action.
    world.area->SetPlaying(false, false);
    ActionContinue go;
    ActionWorld::AddLink(go, "Area to start", world.Link({"PKG", "A"}));
    ActionWorld::Run(go, -2);
    EXPECT_TRUE(world.area->IsPlaying());
}

TEST(MenuButtonsActions, PrioritiesAreTheirLowEightBitsSigned) {
    ActionWorld world;
    ActionPushPage push;
    ActionWorld::AddLink(push, "page", world.Link({"PKG", "P1"}));
    ActionWorld::AddBool(push, "top", false);
    // 200 does not fit a signed byte and becomes 200 - 256 = -56.
    ActionWorld::AddInt(push, "priority", 200);
    ActionWorld::AddBool(push, "defaults", true);
    ActionWorld::Run(push, -2);
    ASSERT_EQ(world.Stack().GetNbPages(), 1);
    EXPECT_EQ(world.Stack().GetManagedPage(0).poPage, world.p1);
    EXPECT_EQ(world.Stack().GetManagedPage(0).cPriority, -56);
    // 50 is above 44 but below 300, so this page's staying shows that the pop's number was cut to
    // 8 bits before priorities were compared.
    world.Stack().Push(world.p2, false, 50);
    // 300 is 44: the page of priority -56 goes, the one of 50 stays.
    ActionPopPage pop;
    ActionWorld::AddInt(pop, "priority", 300);
    ActionWorld::Run(pop, -2);
    ASSERT_EQ(world.Stack().GetNbPages(), 1);
    EXPECT_EQ(world.Stack().GetManagedPage(0).poPage, world.p2);
}

TEST(MenuButtonsActions, AMissingOrMistypedParameterDoesNothing) {
    enum Kind { STOP, CONTINUE, PUSH, POP, FRAME, KEYFRAME };
    struct Row {
        const char* what;
        Kind kind;
        // Adds the row's parameters to a fresh action; the world is passed in because links must
        // resolve against that row's own package.
        std::function<void(ActionWorld&, Action&)> fill;
    };
    const Row rows[] = {
        {"stop without parameters", STOP, [](ActionWorld&, Action&) {}},
        {"stop with a number", STOP, [](ActionWorld&, Action& a) { ActionWorld::AddInt(a, "area", 3); }},
        {"stop with a link to nothing", STOP, [](ActionWorld& w, Action& a) { ActionWorld::AddLink(a, "area", w.Link({"PKG", "NONE"})); }},
        {"continue with a number", CONTINUE, [](ActionWorld&, Action& a) { ActionWorld::AddInt(a, "Area to start", 1); }},
        {"push of an area that is no page", PUSH,
         [](ActionWorld& w, Action& a) {
             // All four parameters are present and well typed, so the one thing wrong is that A is
             // an area and not a page.
             ActionWorld::AddLink(a, "page", w.Link({"PKG", "A"}));
             ActionWorld::AddBool(a, "top", false);
             ActionWorld::AddInt(a, "priority", 0);
             ActionWorld::AddBool(a, "defaults", false);
         }},
        {"push without its flags", PUSH, [](ActionWorld& w, Action& a) { ActionWorld::AddLink(a, "page", w.Link({"PKG", "P1"})); }},
        {"pop with a flag", POP, [](ActionWorld&, Action& a) { ActionWorld::AddBool(a, "priority", true); }},
        {"pop without its priority", POP, [](ActionWorld&, Action&) {}},
        {"frame index without an area", FRAME, [](ActionWorld&, Action& a) { ActionWorld::AddInt(a, "Frame", 2); }},
        {"frame index with a frame that is a flag", FRAME,
         [](ActionWorld& w, Action& a) {
             // The area link is good here, so the flag given as a frame is the sole reason for
             // doing nothing.
             ActionWorld::AddLink(a, "Area", w.Link({"PKG", "A"}));
             ActionWorld::AddBool(a, "Frame", true);
         }},
        {"keyframe given an area link", KEYFRAME, [](ActionWorld& w, Action& a) { ActionWorld::AddLink(a, "key", w.Link({"PKG", "A"})); }},
        {"keyframe link to a missing keyframe", KEYFRAME,
         [](ActionWorld& w, Action& a) { ActionWorld::AddLink(a, "key", w.Link({"PKG", "A", "E", "K9"}, true), true); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ActionWorld world;
        // One page on the stack makes either mistake visible: a wrong pop would empty it and a
        // wrong push would add P1.
        world.Stack().Push(world.p2, false, 0);
        world.area->SetTime(250, false, true);
        // Each area starts in the state its action would change: still for Continue, playing for
        // the others.
        world.area->SetPlaying(row.kind != CONTINUE, false);
        // Declared after world, the action is destroyed before it, while the package its links
        // were resolved against still exists.
        std::unique_ptr<Action> action;
        switch (row.kind) {
            case STOP: action.reset(new ActionStop); break;
            case CONTINUE: action.reset(new ActionContinue); break;
            case PUSH: action.reset(new ActionPushPage); break;
            case POP: action.reset(new ActionPopPage); break;
            case FRAME: action.reset(new ActionGotoFrameIndex); break;
            case KEYFRAME: action.reset(new ActionGotoKeyFrame); break;
        }
        row.fill(world, *action);
        // The payload's 300 differs from the clock's 250, so a Stop that ran as a keyframe action
        // would show in the time as well as in the play state.
        EXPECT_FALSE(ActionWorld::Run(*action, 300, false));
        EXPECT_EQ(world.Clock(), row.kind == CONTINUE ? "250 still" : "250 playing");
        ASSERT_EQ(world.Stack().GetNbPages(), 1);
        EXPECT_EQ(world.Stack().GetManagedPage(0).poPage, world.p2);
    }
}

// The hook is a plain function with no context argument, so its reports go to a global, which each
// row clears before use.
std::vector<std::string> g_missing;

void NoteMissing(Id package, Id page) {
    g_missing.push_back(std::to_string(package.GetValue()) + "/" + std::to_string(page.GetValue()));
}

// Builds the same "package/page" text as NoteMissing, so both must keep one format for the
// comparison to hold.
std::string Ids(const char* package, const char* page) {
    return std::to_string(Id::Hash(package).GetValue()) + "/" + std::to_string(Id::Hash(page).GetValue());
}

TEST(MenuButtonsActions, APageReplacedByOneNotLoadedStays) {
    // An event's actions: "pop" or "push PACKAGE PAGE"; the stack holds P1 under P2 before.
    struct Row {
        std::vector<std::string> actions;
        std::vector<std::string> stack;  // bottom first, after the event
        std::vector<std::string> missing;
    };
    // In the last row the first pop removes P2 and the push puts it back; the second pop is then
    // skipped because its push fails, which leaves P1 and P2. The OTHER row names a page that PKG
    // has, but under a package that is not loaded.
    const Row rows[] = {
        {{"pop", "push PKG GONE"}, {"P1", "P2"}, {Ids("PKG", "GONE")}},
        {{"pop", "pop", "push PKG GONE"}, {"P1", "P2"}, {Ids("PKG", "GONE")}},
        {{"pop", "push OTHER P1"}, {"P1", "P2"}, {Ids("OTHER", "P1")}},
        {{"push PKG GONE"}, {"P1", "P2"}, {Ids("PKG", "GONE")}},
        // A page that is there replaces the top one; a pop alone pops.
        {{"pop", "push PKG P2"}, {"P1", "P2"}, {}},
        {{"pop"}, {"P1"}, {}},
        {{"pop", "pop"}, {}, {}},
        // Only the pops right before the push are kept back.
        {{"pop", "push PKG P2", "pop", "push PKG GONE"}, {"P1", "P2"}, {Ids("PKG", "GONE")}},
    };
    for (const Row& row : rows) {
        // The size is checked first because a row with a single action has no second entry to
        // name.
        SCOPED_TRACE(row.actions.size() > 1 ? row.actions[0] + ", " + row.actions[1] + ", ..." : row.actions[0]);
        ActionWorld world;
        g_missing.clear();
        world.Stack().SetMissingPageHook(NoteMissing);
        world.Stack().Push(world.p1, false, 0);
        world.Stack().Push(world.p2, false, 0);
        ActionExecuterEvent events;
        events.Init();
        for (const std::string& text : row.actions) {
            Action* action = nullptr;
            if (text == "pop") {
                action = new ActionPopPage;
                ActionWorld::AddInt(*action, "priority", 0);
            } else {
                action = new ActionPushPage;
                // "push " takes 5 characters. In "push PKG GONE" the next space is at 8, so the
                // package is the 3 characters from 5 and the page starts at 9.
                const std::string package = text.substr(5, text.find(' ', 5) - 5), page = text.substr(text.rfind(' ') + 1);
                ActionWorld::AddLink(*action, "page", world.Link({package.c_str(), page.c_str()}));
                ActionWorld::AddBool(*action, "top", false);
                ActionWorld::AddInt(*action, "priority", 0);
                ActionWorld::AddBool(*action, "defaults", false);
            }
            // Actions go in by the row's order, which matters because a failing push holds back
            // the pops just before it.
            ASSERT_TRUE(events.InsertAction(action, nullptr, -1));
            events.AssociateActionToEvent(1, action);
        }
        bool output = false;
        // The whole event runs in one call, with the number the actions were associated with;
        // running them one by one would not test how a push affects earlier pops.
        EXPECT_FALSE(events.ExecuteActions(1, nullptr, output));
        std::vector<std::string> stack;
        // Index 0 is the bottom of the stack, which matches the order of the expected lists.
        for (int i = 0; i < world.Stack().GetNbPages(); ++i)
            stack.push_back(world.Stack().GetManagedPage(i).poPage == world.p1 ? "P1" : "P2");
        EXPECT_EQ(stack, row.stack);
        EXPECT_EQ(g_missing, row.missing);
        world.Stack().SetMissingPageHook(nullptr);
    }
}

}  // namespace
