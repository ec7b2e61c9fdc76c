// Timing strategies: the manager's shared instances, what each strategy does with the playing
// flag, a set time (forced or not), an elapsed time and a caller's own time state, and an area
// link given a type that is no strategy.
#include <gtest/gtest.h>

#include "menu_engine/states/timingstrategymanager.h"
#include "tests/support/menu_timeline.h"

namespace menutest {
namespace {

using namespace sorvo;

// Calls each timing strategy directly on an area and checks which inputs it obeys. The fixture
// creates the manager singleton, from which the tests and the area links obtain their strategies
// by type. PropagateTime comes in a set form, an elapsed form and a form that works on a caller's
// AreaTimeState; its result tells whether the strategy acted on the area. Since strategies are
// shared, anything that differs between users lives in the area or in that state.
class MenuTimelineStrategies : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        // Created after the base set-up and deleted before the base tear-down, so the manager
        // lives entirely within what the base provides.
        TimingStrategyManager::CreateSingleton(new TimingStrategyManager);
        manager = TimingStrategyManager::S();
    }
    void TearDown() override {
        TimingStrategyManager::DeleteSingleton();
        ObjectTest::TearDown();
    }
    // Dereferences the lookup without a check, so it may only be given one of the four concrete
    // types; others yield null.
    TimingStrategy& Of(const TimingStrategy::ObjectTypeInfo* type) { return *manager->GetTimingStrategy(type); }

    // Borrowed from the singleton, which TearDown deletes.
    TimingStrategyManager* manager = nullptr;
};

TEST_F(MenuTimelineStrategies, ManagerHandsOutOneInstancePerExactType) {
    // The lookup compares exact types: the common base matches none of its derived strategies.
    EXPECT_EQ(manager->GetTimingStrategy(TimingStrategy::Type), nullptr);
    EXPECT_EQ(manager->GetTimingStrategy(nullptr), nullptr);
    EXPECT_EQ(manager->GetTimingStrategy(reinterpret_cast<const TimingStrategy::ObjectTypeInfo*>(Area::Type)),
              nullptr);
    const TimingStrategy::ObjectTypeInfo* types[] = {NoTimingStrategy::Type, TickTimingStrategy::Type,
                                                     SyncTimingStrategy::Type, EventTriggeredTimingStrategy::Type};
    // Parallel to the types above: tick and event-triggered strategies start playing on a state
    // change, the other two don't.
    const bool startsPlaying[] = {false, true, false, true};
    for (int i = 0; i < 4; ++i) {
        TimingStrategy* strategy = manager->GetTimingStrategy(types[i]);
        ASSERT_NE(strategy, nullptr);
        EXPECT_EQ(strategy->GetType(), types[i]);
        EXPECT_EQ(manager->GetTimingStrategy(types[i]), strategy);
        EXPECT_EQ(strategy->StartPlayingOnStateChange(), startsPlaying[i]) << i;
    }
    EXPECT_EQ(manager->MakeTickTimingStrategy(), manager->GetTimingStrategy(TickTimingStrategy::Type));
}

TEST_F(MenuTimelineStrategies, ElapsedForm) {
    struct Case {
        const TimingStrategy::ObjectTypeInfo* type;
        unsigned int expected;  // from time 1000, called with time 5000... or 400, elapsed 16
        unsigned int time;
        bool result;
    };
    const Case cases[] = {{NoTimingStrategy::Type, 1000, 5000, false},
                          {TickTimingStrategy::Type, 1016, 5000, true},
                          {SyncTimingStrategy::Type, 400, 400, true},
                          {EventTriggeredTimingStrategy::Type, 1016, 5000, true}};
    for (const Case& c : cases) {
        TimelineScene scene;
        scene.AddElement("e");
        scene.area->SetTime(1000, false, false);
        // The unsigned suffix on 16 matters: a bool in that place selects the set form. Tick and
        // event-triggered add the elapsed time, 1000 + 16 = 1016, and ignore the 5000. Sync does
        // the opposite and takes 400, even though that moves the area backwards.
        EXPECT_EQ(Of(c.type).PropagateTime(scene.area, c.time, 16u, false), c.result);
        EXPECT_EQ(scene.area->GetTime(), c.expected) << c.type->GetName();
    }
}

TEST_F(MenuTimelineStrategies, SetTimeFormObeysOnlyForcedTimesForNoChangeAndEventTriggered) {
    struct Case {
        const TimingStrategy::ObjectTypeInfo* type;
        bool unforcedSets;
        bool forcedSets;
    };
    const Case cases[] = {{NoTimingStrategy::Type, false, true},
                          {TickTimingStrategy::Type, false, false},
                          {SyncTimingStrategy::Type, true, true},
                          {EventTriggeredTimingStrategy::Type, false, true}};
    for (const Case& c : cases) {
        TimelineScene scene;
        scene.AddElement("e");
        // Here the third argument is a bool, so this is the set form, and the last one is the
        // forced flag.
        const bool unforced = Of(c.type).PropagateTime(scene.area, 300u, false, false);
        EXPECT_EQ(unforced, c.unforcedSets);
        EXPECT_EQ(scene.area->GetTime(), c.unforcedSets ? 300u : 0u) << c.type->GetName();
        const bool forced = Of(c.type).PropagateTime(scene.area, 700u, false, true);
        // Tick refuses even a forced time, as its clock moves by elapsed time alone.
        EXPECT_EQ(forced, c.forcedSets);
        EXPECT_EQ(scene.area->GetTime(), c.forcedSets ? 700u : (c.unforcedSets ? 300u : 0u));
    }
}

TEST_F(MenuTimelineStrategies, PlayingReachesSyncAndEventTriggeredAreas) {
    const TimingStrategy::ObjectTypeInfo* types[] = {NoTimingStrategy::Type, TickTimingStrategy::Type,
                                                     SyncTimingStrategy::Type, EventTriggeredTimingStrategy::Type};
    const bool follows[] = {false, false, true, true};
    for (int i = 0; i < 4; ++i) {
        Area area;
        Of(types[i]).PropagatePlaying(&area, false);
        // A new area plays, so false reaches it only through a strategy that follows the flag; the
        // others leave it playing.
        EXPECT_EQ(area.IsPlaying(), !follows[i]) << i;
    }
}

TEST_F(MenuTimelineStrategies, TimeStateForms) {
    TimelineScene scene;
    scene.AddElement("e");
    Area& shared = *scene.area;

    AreaTimeState mine;
    mine.m_uiTime = 200;
    mine.m_iLastExecutedFrame = 2;
    // The area's own clock is set far from the caller's 200, so a result of 216 can't have come
    // from it.
    shared.SetTime(900, false, false);
    EXPECT_TRUE(Of(TickTimingStrategy::Type).PropagateTime(mine, &shared, 9999u, 16u, true));
    EXPECT_EQ(mine.m_uiTime, 216u) << "the caller's clock, moved by the elapsed time";
    // 216 / 100 is still frame 2, so although permission is passed, no new frame is granted.
    EXPECT_EQ(mine.m_iLastExecutedFrame, 2) << "frame 2 had run already";
    EXPECT_TRUE(mine.m_bPlaying);

    AreaTimeState synced;
    synced.m_bPlaying = false;
    // The state is loaded into the shared area, the time is set to 450 and the result is copied
    // back. The elapsed 16 is ignored. The area stays stopped afterwards, and the next block
    // depends on that.
    EXPECT_TRUE(Of(SyncTimingStrategy::Type).PropagateTime(synced, &shared, 450u, 16u, false));
    EXPECT_EQ(synced.m_uiTime, 450u);
    EXPECT_FALSE(shared.IsPlaying()) << "the copy's playing flag was loaded";
    EXPECT_FALSE(synced.m_bPlaying);

    AreaTimeState event;
    event.m_uiTime = 7;
    // Unlike the two above, this strategy does not load the caller's state: the 7 is overwritten
    // by the area's own 450, and the false result says that no time passed.
    EXPECT_FALSE(Of(EventTriggeredTimingStrategy::Type).PropagateTime(event, &shared, 0u, 16u, false));
    EXPECT_EQ(shared.GetTime(), 450u) << "a stopped area is not touched";
    EXPECT_EQ(event.m_uiTime, 450u) << "its state is copied out";
    shared.SetPlaying(true, false);
    EXPECT_TRUE(Of(EventTriggeredTimingStrategy::Type).PropagateTime(event, &shared, 0u, 16u, false));
    // Playing again, the area moves on from its own time: 450 + 16 = 466.
    EXPECT_EQ(event.m_uiTime, 466u);

    AreaTimeState none;
    none.m_uiTime = 5;
    // Neither loads nor stores, so the caller's state keeps its 5.
    EXPECT_FALSE(Of(NoTimingStrategy::Type).PropagateTime(none, &shared, 0u, 16u, false));
    EXPECT_EQ(none.m_uiTime, 5u);
}

TEST_F(MenuTimelineStrategies, AreaLinkKeepsItsStrategyForATypeThatIsNone) {
    AreaLink link;
    EXPECT_EQ(link.GetTimingStrategy(), manager->MakeNoTimingStrategy()) << "a new link";
    link.SetTimingStrategy(SyncTimingStrategy::Type);
    EXPECT_EQ(link.GetTimingStrategy(), manager->MakeSyncTimingStrategy());
    // The manager has no strategy for the base type or for null, and the link keeps the one it has
    // instead of storing a null.
    link.SetTimingStrategy(TimingStrategy::Type);
    link.SetTimingStrategy(nullptr);
    EXPECT_EQ(link.GetTimingStrategy(), manager->MakeSyncTimingStrategy()) << "the previous one stays";
    AreaLink copy;
    // A new link starts with the no-change strategy, so finding sync here shows that it was
    // copied.
    copy.CopyFrom(&link);
    EXPECT_EQ(copy.GetTimingStrategy(), manager->MakeSyncTimingStrategy());
}

}  // namespace
}  // namespace menutest
