// Actions and their executers: the order in which the actions of an event run (hooks, Execute,
// a true Execute ending the event), the lists of action indices kept ascending through
// association, insertion, removal and swaps, the event count and hooks of each executer kind,
// the action server's registrations, and the typed reads of parameters.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menu_engine/core/factory.h"
#include "menu_engine/core/userdata.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/standardactions.h"
#include "tests/support/menu_objects.h"

namespace menutest {
namespace {

using namespace sorvo;

// Shared by all LogActions so that calls of different actions land in one sequence. SetUp empties
// it, and tests that run several rounds clear it themselves between them.
std::vector<std::string> g_calls;

// An action that logs its hooks and Execute as "hook N" and "exec N" (N its name) and answers
// what it is told.
class LogAction : public Action {
public:
    // A hook result of true suppresses this action's Execute, and an execute result of true ends
    // the event, so the two flags drive the order tests.
    explicit LogAction(int name, bool hookResult = false, bool executeResult = false)
        : m_name(std::to_string(name)), m_hookResult(hookResult), m_executeResult(executeResult) {}
    // The comma logs the call first and then yields the configured answer. The output flag is left
    // untouched.
    bool Execute(ActionIOState*, bool&) override { return Log("exec"), m_executeResult; }
    bool OnPostLoading() override { return Hook(); }
    bool OnPreDraw() override { return Hook(); }
    bool OnKeyDown(const KeyInput& key) override {
        keyCode = key.GetKeyCode();
        return Hook();
    }
    bool OnSetFocus() override { return Hook(); }
    bool OnTick(unsigned int elapsed) override {
        tick = elapsed;
        return Hook();
    }
    // The one hook that also records the controller, which lets a test tell it from a plain
    // key-down.
    bool OnEditboxTextChange(const KeyInput& key, const MouseInput&) override {
        keyCode = key.GetKeyCode();
        keyController = key.GetController();
        return Hook();
    }

    // Starts at a value the tests don't expect, so a 0 read later shows that a hook really
    // received a default key.
    unsigned int keyCode = 99;
    InputType keyController{3};
    unsigned int tick = 0;

private:
    void Log(const char* what) { g_calls.push_back(std::string(what) + " " + m_name); }
    bool Hook() { return Log("hook"), m_hookResult; }

    std::string m_name;
    bool m_hookResult;
    bool m_executeResult;
};

// Reads an event's list through the public accessors. These take the position first and the event
// second, the reverse of the associate and dissociate calls.
std::vector<int> List(const ActionExecuterEvent& executer, unsigned int event) {
    std::vector<int> list;
    for (unsigned int i = 0; i < executer.GetNbActionsForEvent(event); ++i)
        list.push_back(executer.GetActionIndexForEvent(i, event));
    return list;
}

class MenuObjectsActions : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        g_calls.clear();
    }
    void TearDown() override {
        // The executer goes before the base fixture is torn down, so its actions are destroyed
        // while the base's set-up is still in place.
        executer.reset();
        ObjectTest::TearDown();
    }
    // An event executer of the kind, Init called, holding actions 0..n-1 made by the function.
    template <class Kind, class Maker>
    Kind& Make(int count, Maker make) {
        auto* kind = new Kind;
        // A second Make in the same test destroys the previous executer, so references from an
        // earlier call must not be used after it.
        executer.reset(kind);
        kind->Init();
        // Position -1 appends, so action i ends up at index i. The null event list leaves it
        // attached to no event; tests associate it themselves.
        for (int i = 0; i < count; ++i) EXPECT_TRUE(kind->InsertAction(make(i), nullptr, -1));
        return *kind;
    }
    ActionExecuterEvent& Plain(int count) {
        return Make<ActionExecuterEvent>(count, [](int i) { return new LogAction(i); });
    }

    std::unique_ptr<ActionExecuterEvent> executer;
};

TEST_F(MenuObjectsActions, AnEventRunsHooksThenExecuteInListOrder) {
    struct Row {
        bool hookTrue[3];
        bool executeTrue[3];
        bool enabled[3];
        std::vector<std::string> calls;
    };
    // In the first row action 1's hook answers true, so its Execute is skipped but action 2 still
    // runs. In the second, action 0's Execute answers true and actions 1 and 2 are not reached. In
    // the third, the disabled action 1 gets neither hook nor Execute. In the last, the hooks
    // suppress each Execute, so the true execute results have no effect.
    const std::vector<Row> rows = {
        {{false, true, false}, {false, false, false}, {true, true, true},
         {"hook 0", "exec 0", "hook 1", "hook 2", "exec 2"}},
        {{false, false, false}, {true, false, false}, {true, true, true}, {"hook 0", "exec 0"}},
        {{false, false, false}, {false, false, false}, {true, false, true}, {"hook 0", "exec 0", "hook 2", "exec 2"}},
        {{true, true, true}, {true, true, true}, {true, true, true}, {"hook 0", "hook 1", "hook 2"}},
    };
    for (const Row& row : rows) {
        g_calls.clear();
        ActionExecuterEvent& events = Make<ActionExecuterEvent>(3, [&](int i) {
            auto* action = new LogAction(i, row.hookTrue[i], row.executeTrue[i]);
            action->SetEnabled(row.enabled[i]);
            return action;
        });
        for (unsigned int i = 0; i < 3; ++i) events.AssociateActionIndexToEvent(1, i);
        bool output = false;
        // The return value is false in each row, including the one an Execute cut short; the log
        // is what shows where the event ended.
        EXPECT_FALSE(events.ExecuteActions(1, nullptr, output));
        EXPECT_EQ(g_calls, row.calls);
    }
}

TEST_F(MenuObjectsActions, KeyframeRunsEveryEnabledActionWhateverTheyAnswer) {
    ActionExecuterEvent& events =
        Make<ActionExecuterEvent>(3, [](int i) { return new LogAction(i, false, /*executeResult=*/true); });
    events.GetAction(1)->SetEnabled(false);
    bool output = false;
    // The overload without an event number needs no associations, calls no hooks and carries on
    // after a true Execute; only the disabled action 1 is left out.
    EXPECT_FALSE(events.ExecuteActions(nullptr, output));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"exec 0", "exec 2"}));
}

TEST_F(MenuObjectsActions, CallersNeverReportAnEventAsConsumed) {
    Area area;
    EXPECT_FALSE(area.ExecuteEventActions(0, nullptr)) << "no executer";
    EXPECT_FALSE(area.ExecuteKeyframeActions(nullptr));
    auto* events = new ActionExecuterEvent;
    events->Init();
    // This action's Execute answers true, which makes the false from ExecuteEventActions below
    // meaningful.
    events->InsertAction(new LogAction(0, false, true), nullptr, -1);
    events->AssociateActionIndexToEvent(0, 0);
    area.SetActionExecuter(events);
    EXPECT_FALSE(area.ExecuteEventActions(0, nullptr)) << "even after an Execute returned true";
    EXPECT_EQ(g_calls, (std::vector<std::string>{"hook 0", "exec 0"}));
    // The area passes the parent on to the actions held by its executer.
    area.AssignActionsParent(&area);
    EXPECT_EQ(events->GetAction(0)->GetParent(), &area);

    Area keyframesOnly;
    auto* plain = new ActionExecuter;
    plain->InsertAction(new LogAction(5), nullptr, -1);
    // A plain ActionExecuter has no events. An event call on it does nothing, while a keyframe
    // call still runs its action.
    keyframesOnly.SetActionExecuter(plain);
    g_calls.clear();
    EXPECT_FALSE(keyframesOnly.ExecuteEventActions(0, nullptr)) << "not an event executer";
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(keyframesOnly.ExecuteKeyframeActions(nullptr));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"exec 5"}));
}

TEST_F(MenuObjectsActions, ListsStayAscending) {
    ActionExecuterEvent& events = Plain(4);
    // Associated as 1, 3, 2 and read back as 1, 2, 3: the list is sorted by index, not by the
    // order of the calls.
    for (unsigned int index : {1u, 3u, 2u}) events.AssociateActionIndexToEvent(0, index);
    EXPECT_EQ(List(events, 0), (std::vector<int>{1, 2, 3}));
    // Associating an index twice is not filtered out, so the event holds action 2 twice. The
    // dissociation below then removes one of the two.
    events.AssociateActionIndexToEvent(0, 2);
    EXPECT_EQ(List(events, 0), (std::vector<int>{1, 2, 2, 3}));
    events.DissociateActionFromEvent(0, events.GetAction(2));
    EXPECT_EQ(List(events, 0), (std::vector<int>{1, 2, 3}));
    // The second argument is a position in the event's list, not an action index: position 0 of
    // [1, 2, 3] holds action 1, which leaves [2, 3].
    events.DissociateActionIndexFromEvent(0, 0);
    EXPECT_EQ(List(events, 0), (std::vector<int>{2, 3}));
    // Position 1 of event 0, whose list is [2, 3], is action 3.
    EXPECT_EQ(events.GetActionForEvent(1, 0), events.GetAction(3));
}

TEST_F(MenuObjectsActions, InsertRemoveAndSwapKeepEachEventOnItsActions) {
    {
        ActionExecuterEvent& events = Plain(3);
        events.AssociateActionIndexToEvent(0, 0);
        events.AssociateActionIndexToEvent(0, 1);
        Vector<unsigned int> eventsOfNew;
        eventsOfNew.push_back(0);
        auto* inserted = new LogAction(9);
        // Drops position 1, leaving [0], so that the next call can build a list with a gap in it.
        events.DissociateActionIndexFromEvent(0, 1);
        events.AssociateActionIndexToEvent(0, 2);  // the list is [0, 2]
        // Inserting at 0 moves the existing actions up by one, so [0, 2] must become [1, 3]. The
        // new action joins event 0 through its event list and adds index 0.
        EXPECT_TRUE(events.InsertAction(inserted, &eventsOfNew, 0));
        EXPECT_EQ(events.GetAction(0), inserted);
        EXPECT_EQ(List(events, 0), (std::vector<int>{0, 1, 3}));
    }
    {
        ActionExecuterEvent& events = Plain(3);
        for (unsigned int i = 0; i < 3; ++i) events.AssociateActionIndexToEvent(0, i);
        Action* removed = events.GetAction(1);
        // The entry for index 1 disappears and index 2 moves down to 1, giving [0, 1]. Without
        // that shift the event would point past the two remaining actions.
        events.RemoveAction(removed);
        EXPECT_EQ(List(events, 0), (std::vector<int>{0, 1}));
        EXPECT_EQ(events.GetNbActions(), 2u);
        // Removal takes the action out without destroying it, so the caller has to delete it.
        delete removed;
    }
    {
        ActionExecuterEvent& events = Plain(3);
        events.AssociateActionIndexToEvent(0, 0);
        events.AssociateActionIndexToEvent(1, 0);
        events.AssociateActionIndexToEvent(1, 2);
        Action* first = events.GetAction(0);
        Action* third = events.GetAction(2);
        // The indices in the lists are exchanged along with the actions. Event 0 goes from [0] to
        // [2]; event 1 holds both, so [0, 2] turns into the same pair and must be sorted again.
        events.SwapAction(first, third);
        EXPECT_EQ(List(events, 0), (std::vector<int>{2}));
        EXPECT_EQ(List(events, 1), (std::vector<int>{0, 2}));
        EXPECT_EQ(events.GetAction(2), first);
        EXPECT_EQ(events.GetActionForEvent(0, 0), first) << "the event still runs the same action";
    }
}

TEST_F(MenuObjectsActions, AnAbsentActionOrAnEventPastTheCountChangesNothing) {
    ActionExecuterEvent& events = Plain(2);
    events.AssociateActionIndexToEvent(0, 0);
    // Lives on the stack and is never inserted, so each call given it must leave the executer as
    // it was.
    LogAction stranger(7);
    events.AssociateActionToEvent(0, &stranger);
    events.DissociateActionFromEvent(0, &stranger);
    events.SwapAction(events.GetAction(0), &stranger);
    events.RemoveAction(&stranger);
    EXPECT_EQ(List(events, 0), (std::vector<int>{0}));
    EXPECT_EQ(events.GetActionIndex(&stranger), -1);
    EXPECT_EQ(events.GetNbActions(), 2u);

    // A plain event executer has events 0 to 2, so 3 is the first number past the end.
    for (unsigned int event : {3u, 4u, 1000u}) {
        // Index 1 is a valid action here, so it is the event number alone that makes the call do
        // nothing.
        events.AssociateActionIndexToEvent(event, 1);
        events.ReserveActionIndex(4, event);
        EXPECT_EQ(events.GetNbActionsForEvent(event), 0u) << event;
        EXPECT_EQ(events.GetActionIndexForEvent(0, event), -1);
        EXPECT_EQ(events.GetActionForEvent(0, event), nullptr);
        bool output = false;
        EXPECT_FALSE(events.ExecuteActions(event, nullptr, output));
    }
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(events.GetActionIndexForEvent(5, 0), -1) << "a position past the list";
}

TEST_F(MenuObjectsActions, AnExecuterHoldsAtMost255Actions) {
    // 255 actions use indices 0 to 254.
    ActionExecuterEvent& events = Plain(255);
    auto* extra = new LogAction(255);
    EXPECT_FALSE(events.InsertAction(extra, nullptr, -1)) << "indices are 8 bits";
    EXPECT_EQ(events.GetNbActions(), 255u);
    EXPECT_EQ(events.GetActionIndex(extra), -1);
    // A refused action still belongs to the caller. The executer has not taken it, so it is
    // deleted here.
    delete extra;
    events.AssociateActionIndexToEvent(0, 254);
    EXPECT_EQ(List(events, 0), (std::vector<int>{254}));
    EXPECT_FALSE(events.InsertAction(nullptr, nullptr, -1));
}

TEST_F(MenuObjectsActions, EachKindHasItsEventCountAndHooks) {
    // Valid event numbers run from 0 to the count minus one. Kinds that extend another continue
    // its numbering: a focusable stops at 14, so 15 is the first number a page or an editbox can
    // give a meaning of its own.
    const std::vector<std::pair<ActionExecuterEvent*, unsigned int>> kinds = {
        {new ActionExecuterEvent, 3},       {new ActionExecuterInputable, 11}, {new ActionExecuterFocusable, 15},
        {new ActionExecuterPage, 16},       {new ActionExecuterEditbox, 17},   {new ActionExecuterListbox, 17},
        {new ActionExecuterPageInstance, 16}, {new ActionExecuterSlider, 16},
    };
    for (const auto& kind : kinds) {
        EXPECT_EQ(kind.first->GetNbEvents(), kind.second) << kind.first->GetType()->GetName();
        kind.first->Init();
        EXPECT_EQ(kind.first->GetNbActionsForEvent(kind.second - 1), 0u);
        delete kind.first;
    }

    // The hooks answer true, so a true from ExecuteEventActions below means a hook was reached,
    // and false means the number maps to none.
    LogAction action(0, true);
    ActionExecuterEditbox editbox;
    ActionIOState payload;
    EXPECT_EQ(payload.m_iTime, -1);
    EXPECT_EQ(payload.m_uiTick, 0u);
    // In an editbox 15 is the text change. The payload has no key yet, so the hook gets a default
    // KeyInput instead of a null being dereferenced.
    EXPECT_TRUE(editbox.ExecuteEventActions(&action, 15, &payload));
    EXPECT_EQ(action.keyCode, 0u) << "no key: the default key";
    EXPECT_EQ(action.keyController, KeyInput().GetController());
    const KeyInput key(InputType(1), 38);
    // The payload stores only a pointer, so the key must stay alive for as long as the payload is
    // used.
    payload.m_poKey = &key;
    EXPECT_TRUE(editbox.ExecuteEventActions(&action, 3, &payload)) << "the focusable's events pass on";
    EXPECT_EQ(action.keyCode, 38u);
    // This event is dispatched without any payload and still reaches its hook.
    EXPECT_TRUE(editbox.ExecuteEventActions(&action, 11, nullptr));
    EXPECT_FALSE(editbox.ExecuteEventActions(&action, 17, nullptr)) << "a number the kind does not map";

    ActionExecuterPage page;
    payload.m_uiTick = 16;
    // The same number 15 means a tick in a page, and the elapsed value comes from the payload's
    // m_uiTick.
    EXPECT_TRUE(page.ExecuteEventActions(&action, 15, &payload));
    EXPECT_EQ(action.tick, 16u);
    EXPECT_FALSE(ActionExecuterFocusable().ExecuteEventActions(&action, 15, &payload)) << "no tick for a focusable";
    // Four log entries for six calls: the two that answered false reached no hook.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"hook 0", "hook 0", "hook 0", "hook 0"}));
}

TEST_F(MenuObjectsActions, TheServerMakesTheFirstRegistrationOrAnInertAction) {
    // The server is a singleton that the factory consults too, so it has to exist before the first
    // MakeAction and is deleted at the end to check the case without one.
    ActionServer::CreateSingleton(new ActionServer);
    ActionServer& server = *ActionServer::S();
    server.RegisterStandardActions();
    // The ids are hashes of these registered names, not of the class names. The two differ beyond
    // the prefix in the last pair, where "GotoKeyframe" makes an ActionGotoKeyFrame.
    const char* const names[] = {"Stop", "Continue", "PushPage", "PopPage", "GotoFrameIndex", "GotoKeyframe"};
    const char* const classes[] = {"ActionStop",    "ActionContinue",       "ActionPushPage",
                                   "ActionPopPage", "ActionGotoFrameIndex", "ActionGotoKeyFrame"};
    ASSERT_EQ(server.GetNbEntries(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(server.GetEntry(i)->m_oId, Id::Hash(names[i]));
        // The lookup returns the entry's position in registration order, and -1 for an unknown id.
        EXPECT_EQ(server.FindActionCreateFunc(Id::Hash(names[i])), i);
        std::unique_ptr<Action> made(server.MakeAction(Id::Hash(names[i])));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->GetType()->GetName(), classes[i]);
        EXPECT_TRUE(made->IsEnabled());
    }

    // The second entry is shadowed: the lookup stops at the first match, so the standard action is
    // still made.
    server.RegisterAction("Stop", [] { return static_cast<Action*>(new LogAction(1)); });
    std::unique_ptr<Action> stop(server.MakeAction(Id::Hash("Stop")));
    EXPECT_STREQ(stop->GetType()->GetName(), "ActionStop") << "the first registration wins";

    // A registered name with a null create function is treated like an unknown name. Both give a
    // plain enabled Action whose Execute and hooks do nothing, so a caller gets an object either
    // way.
    server.RegisterAction("Nothing", nullptr);
    for (const char* unknown : {"NoSuchAction", "Nothing"}) {
        std::unique_ptr<Action> inert(server.MakeAction(Id::Hash(unknown)));
        ASSERT_NE(inert, nullptr);
        EXPECT_EQ(inert->GetType(), Action::Type);
        EXPECT_TRUE(inert->IsEnabled());
        bool output = false;
        EXPECT_FALSE(inert->Execute(nullptr, output));
        EXPECT_FALSE(output);
        Focusable* result = nullptr;
        EXPECT_FALSE(inert->OnEnterPageInstance(nullptr, nullptr, nullptr, result));
        EXPECT_FALSE(inert->OnKeyDown(KeyInput()));
    }
    EXPECT_EQ(server.FindActionCreateFunc(Id::Hash("NoSuchAction")), -1);

    // The smallest concrete factory: the overrides exist to make the type instantiable, and
    // MakeAction is what the test uses.
    struct NoPlatform : Factory {
        Texture* MakeTexture() override { return nullptr; }
        FileReader* MakeFileReaderImplementation(FileCategory) override { return nullptr; }
    } factory;
    std::unique_ptr<Action> throughFactory(factory.MakeAction(Id::Hash("PopPage")));
    ASSERT_NE(throughFactory, nullptr);
    EXPECT_STREQ(throughFactory->GetType()->GetName(), "ActionPopPage");
    ActionServer::DeleteSingleton();
    // Here the result is null rather than an inert action, so callers of the factory have to allow
    // for that.
    EXPECT_EQ(factory.MakeAction(Id::Hash("PopPage")), nullptr) << "no action server";
}

TEST_F(MenuObjectsActions, CopyFromCopiesTheIdAndTheEnabledFlag) {
    Action source;
    source.SetId(Id::Hash("Stop"));
    source.SetEnabled(false);
    Area parent;
    Action target;
    // Set before the copy to show that CopyFrom leaves the target's place in its tree alone.
    target.SetParent(&parent);
    target.CopyFrom(&source);
    EXPECT_FALSE(target.IsEnabled());
    EXPECT_EQ(target.GetId(), Id::Hash("Stop"));
    EXPECT_EQ(target.GetParent(), &parent);
}

TEST_F(MenuObjectsActions, AMissingOrMistypedParameterReadsAsAbsent) {
    Action action;
    Variant number;
    number.SetInt32(300);
    Variant flag;
    flag.SetBool(true);
    Variant link;
    link.SetAreaFullLink(new FullLink);
    // Parameters are numbered in the order they are added: Priority is 0, Select 1 and Page 2.
    action.AddUserData(Id::Hash("Priority"), number);
    action.AddUserData(Id::Hash("Select"), flag);
    action.AddUserData(Id::Hash("Page"), link);

    int value = 7;
    bool truth = false;
    FullLink* found = nullptr;
    EXPECT_TRUE(action.GetParameterInt32(0, value));
    EXPECT_EQ(value, 300);
    EXPECT_TRUE(action.GetParameterBool(1, truth));
    EXPECT_TRUE(truth);
    EXPECT_TRUE(action.GetParameterAreaLink(2, found));
    // The read gives the pointer held by the variant, not a duplicate of the link.
    EXPECT_EQ(found, link.GetAreaFullLink());

    // The outputs are reset so that the checks after the failed reads can show that a failure
    // leaves them untouched.
    value = 7;
    found = nullptr;
    EXPECT_FALSE(action.GetParameterInt32(2, value)) << "a link is no number";
    EXPECT_FALSE(action.GetParameterAreaLink(0, found)) << "a number is no link";
    // Area links and keyframe links hold the same FullLink type but count as different parameter
    // types, so one can't be read as the other.
    EXPECT_FALSE(action.GetParameterKeyframeLink(2, found)) << "an area link is no keyframe link";
    EXPECT_FALSE(action.GetParameterInt32(3, value)) << "missing";
    EXPECT_FALSE(action.GetParameterBool(0, truth));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(action.GetParameter(3), nullptr);

    Variant none;
    none.SetAreaFullLink(nullptr);
    // This becomes parameter 3, the number that was missing above. It is now present, yet reading
    // it still fails because its link is null.
    action.AddUserData(Id::Hash("Null"), none);
    EXPECT_FALSE(action.GetParameterAreaLink(3, found)) << "a null link is no target";
    Area* area = nullptr;
    // Reads by name follow the link to its area. This FullLink was never given one, so the read
    // fails although the parameter exists with the right type.
    EXPECT_FALSE(action.GetUserDataArea(BasicString<char>("Page"), area)) << "an unresolved link has no area";
    EXPECT_TRUE(action.GetUserDataInteger(BasicString<char>("Priority"), value));
}

}  // namespace
}  // namespace menutest
