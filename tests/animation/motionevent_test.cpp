// Motion events: the registry of event types and its lookups, event tables (sorted, shared
// parameter texts, unregistered types refused), firing the events between two times forward and
// backward, the handler's ownership, and the default handler's log line and motion loading.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/kinema.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionevent.h"
#include "animation/library/skeletalmotion.h"
#include "animation/import/install.h"
#include "animation/library/transformdata.h"
#include "tests/support/kinema_fixture.h"
#include "tests/support/test_support.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach_motions.h"

namespace motionevent_test {

namespace {

using Kinema::MotionEventManager;
using Kinema::MotionEventTable;
// The library uses this one value for three things here: the result of a failed lookup or refused
// registration, the ID argument that asks for automatic numbering, and the index argument of a
// motion instance built by hand.
constexpr unsigned int kNone = MotionEventManager::kNone;

// One call of the handler, kept by value. Times are compared exactly, which works because the
// expected times are the same literals that were passed to AddEvent; a handler reporting
// interpolated times would need a tolerance here.
struct Fired {
    float time;
    unsigned int type;
    std::string parameter;
    bool start;
    bool operator==(const Fired& o) const {
        return time == o.time && type == o.type && parameter == o.parameter && start == o.start;
    }
};

// Lets gtest print readable vectors when a firing case fails. It has to stay in the namespace of
// Fired so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Fired& f) {
    return out << "{" << f.time << ", " << f.type << ", '" << f.parameter << "', " << (f.start ? "start" : "end") << "}";
}

// Records every fired event and who it was fired for.
class RecordingHandler : public Kinema::MotionEventHandler {
public:
    // The parameter is copied into a std::string, so the record stays valid after the table that
    // owns the text is gone. The two instance pointers are overwritten by each event, so they
    // describe the last one.
    void ProcessEvent(float time, unsigned int type, const char* parameter, Kinema::ActorInstance* actorInstance,
                      Kinema::MotionInstance* motionInstance, bool isEventStart) override {
        mFired.push_back({time, type, parameter, isEventStart});
        mActorInstance = actorInstance;
        mMotionInstance = motionInstance;
    }
    std::vector<Fired> mFired;
    Kinema::ActorInstance* mActorInstance = nullptr;
    Kinema::MotionInstance* mMotionInstance = nullptr;
};

// Fixture with the library running, two registered event types and a log target that captures
// every line it receives in mLines. Tests rely on the IDs chosen here: 1 for SOUND and 2 for
// SND_FOL.
class MotionEventTest : public fctest::KinemaTest {
protected:
    void SetUp() override {
        fctest::KinemaTest::SetUp();
        // The target writes through a pointer to mLines and is not deleted by the fixture. Lines
        // logged while a test builds its objects land there too, so tests clear mLines just before
        // the call they want to examine.
        KCore::gKCore->GetLogManager()->AddLogTarget(new fctest::RecordingLogTarget(&mLines));
        Events()->RegisterEventType("SOUND", 1);
        Events()->RegisterEventType("SND_FOL", 2);
    }
    MotionEventManager* Events() const { return Kinema::gKinema->GetMotionEventManager(); }
    // Fires the events between a and b into a temporary recorder and returns what it saw. The
    // recorder lives on the stack, so it must be uninstalled before returning, or the manager
    // would keep a dangling pointer. Afterwards no handler is installed; the default one does not
    // come back.
    std::vector<Fired> Process(const MotionEventTable& table, float a, float b) {
        RecordingHandler handler;
        Events()->SetMotionEventHandler(&handler, true);
        table.ProcessEvents(a, b, nullptr, nullptr);
        Events()->SetMotionEventHandler(nullptr, false);
        return handler.mFired;
    }

    std::vector<std::string> mLines;
};

// ---- Event types ------------------------------------------------------------------------------------

TEST(MotionEventTypes, RegistrationByNameAndID) {
    // This is a plain TEST, so it builds its own session. Kinema goes down before KCore, on which
    // it is built, and the counter is reset between the shutdown and the new Init, so the final
    // check sees just the blocks allocated here.
    Kinema::Initializer::Shutdown();
    KCore::Initializer::Shutdown();
    fctest::KCoreCounter::Get().Reset();
    ASSERT_TRUE(KCore::Initializer::Init(fctest::CountingAllocate, fctest::CountingRealloc, fctest::CountingFree));
    {
        // The manager is created directly, without starting Kinema. The inner scope ends its life
        // before KCore shuts down, so its memory is back by the time live blocks are checked.
        MotionEventManager events;
        EXPECT_EQ(events.RegisterEventType("ANIM_MORPH"), 0u);  // into an empty registry
        // The rows run in order against one registry and depend on each other. With ANIM_MORPH at
        // 0, SOUND takes 1 and its repeat returns 1 without adding an entry; SND_FOL takes 2, and
        // VS_ADVPAGE gets 2 + 1 = 3. Refused rows leave nothing behind, which is why position 3
        // holds ID 3 below.
        struct Case {
            const char* name;
            unsigned int id;
            unsigned int expected;
        } cases[] = {
            {"SOUND", 1, 1}, {"SOUND", 1, 1}, {"sound", 2, kNone},  // same name ignoring case, another ID
            {"SND_FOL", 2, 2}, {"SND_SYNC", 2, kNone},            // the ID belongs to another name
            {"VS_ADVPAGE", kNone, 3},                            // automatic after 1 and 2
            {"snd_fol", kNone, 2},                               // automatic on a known name: its ID
        };
        for (const Case& c : cases) EXPECT_EQ(events.RegisterEventType(c.name, c.id), c.expected) << c.name << " " << c.id;
        EXPECT_TRUE(events.HasEventType("vs_advpage"));
        EXPECT_FALSE(events.HasEventType("SND_SYNC"));
        EXPECT_EQ(events.FindEventID("Sound"), 1u);
        EXPECT_EQ(events.FindEventID("nothing"), kNone);
        // Positions and IDs are different things.
        EXPECT_EQ(events.FindEventTypeIndex(3), 3u);
        EXPECT_EQ(events.FindEventTypeIndex(1), 1u);
        EXPECT_EQ(events.FindEventTypeIndex(7), kNone);
        EXPECT_STREQ(events.GetEventTypeString(0), "ANIM_MORPH");
        EXPECT_STREQ(events.GetEventTypeString(events.FindEventTypeIndex(3)), "VS_ADVPAGE");
        // A taken successor falls back to the smallest free ID.
        EXPECT_EQ(events.RegisterEventType("X", 10), 10u);
        // X has ID 10 but is the fifth entry, at position 4. Code that used the ID as an index
        // would pass the earlier checks, where the two happen to agree, and fail here.
        EXPECT_EQ(events.FindEventTypeIndex(10), 4u);
        EXPECT_EQ(events.RegisterEventType("Y", 9), 9u);
        // IDs 0 to 3, 9 and 10 are in use at this point. The last registration was 9, its
        // successor 10 belongs to X, and the smallest free ID is therefore 4.
        EXPECT_EQ(events.RegisterEventType("Z"), 4u);  // 9 + 1 is taken
        // The last registration is now Z with 4, and its successor 5 is free, so the search for a
        // gap is not needed.
        EXPECT_EQ(events.RegisterEventType(""), 5u);
        EXPECT_STREQ(events.GetEventTypeString(events.FindEventTypeIndex(5)), "");
    }
    KCore::Initializer::Shutdown();
    // Leak check: after shutdown no block handed out by the counting allocator may still be live.
    EXPECT_TRUE(fctest::KCoreCounter::Get().live.empty());
}

TEST_F(MotionEventTest, TheManagerDeletesOnlyTheHandlerItOwns) {
    // Taken while the default handler is still installed, so the drop by one after the first swap
    // can be put down to that handler's deletion.
    const int before = fctest::KCoreCounter::Get().LiveInCategory(308);
    RecordingHandler first, second;
    Events()->SetMotionEventHandler(&first, true);  // the default handler is deleted
    EXPECT_EQ(fctest::KCoreCounter::Get().LiveInCategory(308), before - 1);
    EXPECT_EQ(Events()->GetMotionEventHandler(), &first);
    Events()->SetMotionEventHandler(&second, true);  // `first` is the caller's: kept
    EXPECT_EQ(Events()->GetMotionEventHandler(), &second);
    Events()->SetMotionEventHandler(nullptr, true);  // nothing installed: events go nowhere
    MotionEventTable table;
    table.AddEvent(1.0f, "SOUND", "");
    // Processing with no handler must simply do nothing. Both recorders are still in scope, so
    // their empty lists also show that neither is still being called.
    table.ProcessEvents(0.0f, 2.0f, nullptr, nullptr);
    EXPECT_TRUE(first.mFired.empty() && second.mFired.empty());
}

// ---- Tables -----------------------------------------------------------------------------------------

TEST_F(MotionEventTest, TablesStaySortedShareTextsAndRefuseUnregisteredTypes) {
    // Events are added out of time order, with mixed-case type names and repeated texts, so
    // sorting, name lookup and text sharing are all exercised by one table. Seven adds leave six
    // events, because FOOTSTEP was not registered.
    MotionEventTable table;
    table.AddEvent(1.0f, "SOUND", "step");
    table.AddEvent(0.5f, 0.8f, "sound", "clap");
    table.AddEvent(2.0f, "SOUND", "step");
    table.AddEvent(1.5f, "SOUND", "");
    table.AddEvent(1.0f, "SOUND", "clap");
    table.AddEvent(0.2f, "SND_FOL", "step");
    table.AddEvent(3.0f, "FOOTSTEP", "step");
    ASSERT_EQ(table.GetNumEvents(), 6u);
    const float starts[] = {0.2f, 0.5f, 1.0f, 1.0f, 1.5f, 2.0f};
    for (unsigned int i = 0; i < 6; ++i) EXPECT_EQ(table.GetEvent(i).mStartTime, starts[i]) << i;
    EXPECT_EQ(table.GetEvent(1).mEndTime, 0.8f);
    EXPECT_EQ(table.GetEvent(1).mEventTypeID, 1u);
    EXPECT_EQ(table.GetEvent(0).mEventTypeID, 2u);
    EXPECT_EQ(table.GetNumParameters(), 3u);  // step, clap, ""
    // Parameter indices follow the order in which texts were first added, not the sorted order of
    // events. "step" came first and has index 0, shared by the events at 0.2 and 2.0 although they
    // sit at opposite ends of the table.
    EXPECT_EQ(table.GetEvent(5).mParameterIndex, 0u);
    EXPECT_EQ(table.GetEvent(0).mParameterIndex, 0u);
    EXPECT_STREQ(table.GetParameter(table.GetEvent(1).mParameterIndex), "clap");
    // Exactly one line: the refused event is reported, and the accepted ones log nothing.
    ASSERT_EQ(mLines.size(), 1u);
    EXPECT_EQ(mLines[0],
              "MotionEventTable::AddEvent - *** WARNING: Event type 'FOOTSTEP' has not yet been registered at the KNM "
              "event manager! Event will not be added! ***");
}

// ---- Firing -----------------------------------------------------------------------------------------

TEST_F(MotionEventTest, EventsFireBetweenTwoTimesInTheOrderOfPlayback) {
    // AddEvent with one time makes an instant event that fires once; with two times it makes a
    // range that fires at both ends. Sorted by start, `both` holds the range from 0.2, the range
    // from 0.8 and the instant at 1.0.
    MotionEventTable instant, ranged, both;
    instant.AddEvent(1.0f, "SOUND", "clap");
    ranged.AddEvent(1.0f, 2.0f, "SND_FOL", "step");
    both.AddEvent(0.8f, 1.2f, "SND_FOL", "step");
    both.AddEvent(1.0f, "SOUND", "clap");
    both.AddEvent(0.2f, 1.4f, "SOUND", "");
    // Time moves from a to b, and b below a means backward. The stretch includes a and excludes b:
    // 0.9 to 1.0 misses an instant at 1.0, while 1.0 to 1.1 and 1.0 down to 0.5 fire it. Backward,
    // a range is entered at its end, so 2.0 is reported as the start and 1.0 as the end. Events
    // are walked by start time and both ends of one are fired together, so going forward the end
    // at 1.2 comes before the instant at 1.0.
    struct Case {
        const char* what;
        const MotionEventTable* table;
        float a, b;
        std::vector<Fired> expected;
    } cases[] = {
        {"instant inside", &instant, 0.9f, 1.1f, {{1.0f, 1, "clap", true}}},
        {"instant at the end", &instant, 0.9f, 1.0f, {}},
        {"instant at the start", &instant, 1.0f, 1.1f, {{1.0f, 1, "clap", true}}},
        {"nothing in an empty stretch", &instant, 1.0f, 1.0f, {}},
        {"ranged start", &ranged, 0.9f, 1.1f, {{1.0f, 2, "step", true}}},
        {"ranged middle", &ranged, 1.1f, 1.9f, {}},
        {"ranged end", &ranged, 1.9f, 2.1f, {{2.0f, 2, "step", false}}},
        {"ranged whole", &ranged, 0.0f, 3.0f, {{1.0f, 2, "step", true}, {2.0f, 2, "step", false}}},
        {"backward over a whole range", &ranged, 2.5f, 0.5f, {{2.0f, 2, "step", true}, {1.0f, 2, "step", false}}},
        // The backward walk stops at an event starting below the lower time, so an end inside
        // the stretch is not reached (kept as specified).
        {"backward over a range's end only", &ranged, 2.5f, 1.5f, {}},
        {"backward instant at the lower end", &instant, 1.5f, 1.0f, {}},
        {"backward instant at the upper end", &instant, 1.0f, 0.5f, {{1.0f, 1, "clap", true}}},
        {"forward through three",
         &both,
         0.0f,
         1.3f,
         {{0.2f, 1, "", true}, {0.8f, 2, "step", true}, {1.2f, 2, "step", false}, {1.0f, 1, "clap", true}}},
        // Backward from the last event down, stopping at the first that starts below 0.5: the
        // range from 0.2 is never reached.
        {"backward 1.5 to 0.5",
         &both,
         1.5f,
         0.5f,
         {{1.0f, 1, "clap", true}, {1.2f, 2, "step", true}, {0.8f, 2, "step", false}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Process(*c.table, c.a, c.b), c.expected) << c.what;
    // An empty table must cope with both walks, including the backward one that begins at the last
    // event.
    EXPECT_TRUE(Process(MotionEventTable(), 0.0f, 10.0f).empty());
    EXPECT_TRUE(Process(MotionEventTable(), 10.0f, 0.0f).empty());
}

TEST_F(MotionEventTest, TheDefaultHandlerLogsOneLinePerEvent) {
    // Each object here is built from the ones before it, so the declaration order also gives a
    // valid destruction order if an assertion ends the test early.
    std::unique_ptr<Kinema::Actor> actor(new Kinema::Actor("coach"));
    fctest::AddNode(actor.get(), "root", -1, KCore::TVector3<float>());
    std::unique_ptr<Kinema::ActorInstance> instance(new Kinema::ActorInstance(actor.get(), 0));
    std::unique_ptr<Kinema::SkeletalMotion> motion(new Kinema::SkeletalMotion("wave"));
    std::unique_ptr<Kinema::MotionInstance> playing(new Kinema::MotionInstance(motion.get(), instance.get(), kNone));
    MotionEventTable table;
    table.AddEvent(1.0f, 2.0f, "SND_FOL", "step");
    // Drops whatever was logged during construction, so the comparison covers the two event lines
    // alone.
    mLines.clear();
    table.ProcessEvents(0.5f, 2.5f, instance.get(), playing.get());
    const std::vector<std::string> expected = {
        "Kinema: *** Motion event START at time 1.000000 of type ID 2 ('SND_FOL') with parameters 'step' for actor "
        "'coach' on motion 'wave' has been triggered",
        "Kinema: *** Motion event END at time 2.000000 of type ID 2 ('SND_FOL') with parameters 'step' for actor "
        "'coach' on motion 'wave' has been triggered",
    };
    EXPECT_EQ(mLines, expected);

    mLines.clear();
    // Called directly because a table refuses an unregistered type such as 99. The handler must
    // fall back to '<unknown>' for the type and to empty names for the missing instances.
    Events()->GetMotionEventHandler()->ProcessEvent(0.25f, 99, "", nullptr, nullptr, true);
    ASSERT_EQ(mLines.size(), 1u);
    EXPECT_EQ(mLines[0],
              "Kinema: *** Motion event START at time 0.250000 of type ID 99 ('<unknown>') with parameters '' for actor "
              "'' on motion '' has been triggered");

    // The instance and the motion instance reach an installed handler.
    RecordingHandler handler;
    Events()->SetMotionEventHandler(&handler, true);
    // The stretch ends at 1.5, so the start at 1.0 fires and the end at 2.0 does not; one event is
    // enough to check the pointers.
    table.ProcessEvents(0.5f, 1.5f, instance.get(), playing.get());
    EXPECT_EQ(handler.mActorInstance, instance.get());
    EXPECT_EQ(handler.mMotionInstance, playing.get());
    // Released from the most dependent to the least: the motion instance refers to the motion and
    // the actor instance, and the actor instance to the actor.
    playing.reset();
    motion.reset();
    instance.reset();
    actor.reset();
    // The recorder is a local, so the manager has to let go of it before this scope ends.
    Events()->SetMotionEventHandler(nullptr, false);
}

// The default handler loads a motion file by name through the importer and stores it through
// the pointer it is given; a missing file stores null.
TEST_F(MotionEventTest, TheDefaultHandlerLoadsSkeletalMotionFilesByName) {
    TempDir dir;
    // Kept outside the block so the count survives the source motion, which is destroyed before
    // the library is restarted below.
    unsigned int subMotions = 0;
    {
        std::unique_ptr<Kinema::SkeletalMotion> motion(coach::BuildStillMotion("wave", 1.0f, 1));
        ASSERT_NE(motion, nullptr);
        subMotions = motion->GetNumSubMotions();
        const std::vector<uint8_t> bytes =
            animfile::WriteSkeletalMotionFile(*motion, KCore::Endian::ENDIAN_LITTLE, "wave").bytes;
        // The string is built from an iterator range, so zero bytes in the binary file are kept.
        dir.Write("wave.xsm", std::string(bytes.begin(), bytes.end()));
    }
    // A non-null address that is never dereferenced. Starting `out` from it makes a stored null
    // visible; with a null start, a loader that wrote nothing would pass as well.
    Kinema::Motion* marker = reinterpret_cast<Kinema::Motion*>(&dir);
    Kinema::Motion* out = marker;
    // Without the importer nothing is loaded.
    EXPECT_EQ(Events()->GetMotionEventHandler()->LoadMotion(nullptr, (dir / "wave.xsm").c_str(), &out, nullptr), nullptr);
    EXPECT_EQ(out, nullptr);

    Kinema::Initializer::Shutdown();
    // Installed while Kinema is down, so the following Init runs with the hooks in place.
    Kinema::InstallImporter();
    ASSERT_TRUE(Kinema::Initializer::Init());
    // Fetched again after the restart, since the shutdown ended the session that the earlier
    // manager and handler belonged to.
    Kinema::MotionEventHandler* handler = Events()->GetMotionEventHandler();
    out = marker;
    Kinema::Motion* loaded = handler->LoadMotion(nullptr, (dir / "wave.xsm").c_str(), &out, nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(out, loaded);
    EXPECT_EQ(static_cast<Kinema::SkeletalMotion*>(loaded)->GetNumSubMotions(), subMotions);
    // Without this, the equality above would also hold for two empty motions.
    EXPECT_GT(subMotions, 0u);
    // The caller owns the returned motion. `out` holds the same pointer, so it must be deleted
    // once.
    delete loaded;
    out = marker;
    EXPECT_EQ(handler->LoadMotion(nullptr, (dir / "none.xsm").c_str(), &out, nullptr), nullptr);
    EXPECT_EQ(out, nullptr);
    // The output pointer is optional: with null the motion is still loaded and returned.
    Kinema::Motion* again = handler->LoadMotion(nullptr, (dir / "wave.xsm").c_str(), nullptr, nullptr);
    EXPECT_NE(again, nullptr);
    delete again;

    // Undoes the setup for later tests: the hooks are cleared while the library is down, then it
    // is started again so the fixture's TearDown finds it running.
    Kinema::Initializer::Shutdown();
    Kinema::SetImporterHooks(nullptr, nullptr);
    Kinema::SetLoadSkeletalMotionHook(nullptr);
    ASSERT_TRUE(Kinema::Initializer::Init());
}

}  // namespace

}  // namespace motionevent_test
