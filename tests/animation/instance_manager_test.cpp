// The actor manager and the library's start-up: master actors with clones, instances picked by
// the library's own random stream, instance and root lists, the single-processor scheduler's call order, and the
// library's information lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/actormanager.h"
#include "animation/library/attachment.h"
#include "animation/library/kinema.h"
#include "animation/library/random.h"
#include "tests/support/kinema_fixture.h"

namespace {

using Kinema::Actor;
using Kinema::ActorInstance;
using Kinema::ActorManager;
// Drives the actor manager from registering masters, through making instances, to the scheduler's
// walk over them, and checks what the library logs. ManagerTest gives each test a new two-node
// master but leaves registering it to the test, which has to happen before CreateInstance accepts
// it. Destroying an actor or an instance takes it off the manager's lists, so the tests change
// those lists by resetting unique_ptrs. The library's random stream is shared state, seeded before
// each test and again where the picks matter. RecordingCallBack turns the scheduler's calls into
// strings, so that their order can be compared as a whole.
typedef KCore::TVector3<float> Vec3;

// Makes the smallest useful hierarchy: "root" at index 0 with no parent, and "arm" at index 1
// below it. The caller owns the actor.
Actor* BuildActor(const char* name) {
    Actor* actor = new Actor(name);
    fctest::AddNode(actor, "root", -1, Vec3(0, 0, 1));
    fctest::AddNode(actor, "arm", 0, Vec3(1, 0, 0));
    return actor;
}

class ManagerTest : public fctest::KinemaTest {
protected:
    // The base set-up has to run first, since the actor is built on the library. The fixed seed
    // gives each test the same stream whichever tests ran before it.
    void SetUp() override {
        fctest::KinemaTest::SetUp();
        Kinema::Random::Seed(1);
        mActor.reset(BuildActor("master"));
    }
    // The actor goes before the base tear-down because its destruction unregisters it, which needs
    // the manager to be there still.
    void TearDown() override {
        mActor.reset();
        fctest::KinemaTest::TearDown();
    }
    ActorManager* Manager() const { return Kinema::gKinema->GetActorManager(); }

    // Owned here even while registered: the manager refers to a master but leaves deleting it to
    // its owner.
    std::unique_ptr<Actor> mActor;
};

// ---- Master actors and instances ----------------------------------------------------------------

TEST_F(ManagerTest, AnActorNeverRegisteredGivesNoInstance) {
    // Another master is registered, so the refusal below comes from the lookup of this actor and
    // not from an empty list.
    Manager()->RegisterMasterActor(mActor.get(), 0);
    std::unique_ptr<Actor> other(BuildActor("other"));
    const long before = LiveNow();
    EXPECT_EQ(Manager()->CreateInstance(other.get(), 0), nullptr);
    // A refused creation must leave the count as it was before the call, with no half-made
    // instance behind.
    EXPECT_EQ(LiveNow(), before);
    EXPECT_EQ(Manager()->GetNumActorInstances(), 0u);
}

TEST_F(ManagerTest, InstancesArePickedAmongTheMasterAndItsClonesByTheLibrarysStream) {
    // Two clones make three candidates: index 0 is the master itself, and 1 and 2 are its clones.
    Manager()->RegisterMasterActor(mActor.get(), 2);
    ASSERT_EQ(Manager()->GetNumMasterActors(), 1u);
    ASSERT_EQ(Manager()->GetNumClones(0), 2u);
    EXPECT_EQ(Manager()->GetMasterActor(0, 0), mActor.get());
    EXPECT_STREQ(Manager()->GetMasterActor(0, 1)->GetName(), "master");
    EXPECT_NE(Manager()->GetMasterActor(0, 1), Manager()->GetMasterActor(0, 2));
    std::set<int> picked;
    for (unsigned int seed = 1; seed <= 12; ++seed) {
        Kinema::Random::Seed(seed);
        const int expected = static_cast<int>(Kinema::Random::Next() % 3);
        // Working out the expected index used up a number of the stream, so the seed is set again;
        // CreateInstance then draws the same number and takes it modulo 3.
        Kinema::Random::Seed(seed);
        std::unique_ptr<ActorInstance> instance(Manager()->CreateInstance(mActor.get(), 0));
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->GetActor(), Manager()->GetMasterActor(0, expected)) << "seed " << seed;
        // The count stays at one because the instance of the previous round was destroyed at the
        // end of its scope.
        EXPECT_EQ(Manager()->GetNumActorInstances(), 1u);
        picked.insert(expected);
    }
    // The twelve seeds must reach all three candidates; otherwise a manager that favours some of
    // them could go unnoticed.
    EXPECT_EQ(picked.size(), 3u);
    EXPECT_EQ(Manager()->GetNumActorInstances(), 0u);
    // A clone is never a master: unregistering it changes nothing.
    Manager()->UnregisterMasterActor(Manager()->GetMasterActor(0, 1));
    EXPECT_EQ(Manager()->GetNumMasterActors(), 1u);
    EXPECT_EQ(Manager()->GetNumClones(0), 2u);
    // The master's destruction unregisters it and destroys its clones (the fixture checks leaks).
    mActor.reset();
    EXPECT_EQ(Manager()->GetNumMasterActors(), 0u);
}

// The game draws its own choices from rand(): making instances (a pick among clones, the bounds
// timer) never moves that sequence, and the library's stream repeats from a seed.
TEST_F(ManagerTest, MakingInstancesLeavesTheCLibrarysSequenceAlone) {
    Manager()->RegisterMasterActor(mActor.get(), 2);
    // Notes the first two numbers after srand(7) and rewinds. If making the eight instances called
    // rand() even once, the two checks after the loop would see later numbers of the sequence.
    std::srand(7);
    const int first = std::rand(), second = std::rand();
    std::srand(7);
    std::vector<const Actor*> picks;
    Kinema::Random::Seed(11);
    for (int i = 0; i < 8; ++i) {
        std::unique_ptr<ActorInstance> instance(Manager()->CreateInstance(mActor.get(), 0));
        ASSERT_NE(instance, nullptr);
        picks.push_back(instance->GetActor());
    }
    EXPECT_EQ(std::rand(), first);
    EXPECT_EQ(std::rand(), second);
    // From the same seed, the same number of creations must give the same picks in the same order,
    // although the earlier instances are long gone.
    Kinema::Random::Seed(11);
    for (size_t i = 0; i < picks.size(); ++i) {
        std::unique_ptr<ActorInstance> instance(Manager()->CreateInstance(mActor.get(), 0));
        EXPECT_EQ(instance->GetActor(), picks[i]) << "instance " << i;
    }
    // At least two different actors must have been picked, or the repeat above would hold for a
    // constant choice too.
    EXPECT_GT(std::set<const Actor*>(picks.begin(), picks.end()).size(), 1u);
}

TEST_F(ManagerTest, MastersAreFoundByTheirFirstEntryAndRemovedInOrder) {
    std::unique_ptr<Actor> second(BuildActor("second")), third(BuildActor("third"));
    Manager()->RegisterMasterActor(mActor.get(), 0);
    Manager()->RegisterMasterActor(second.get(), 1);
    Manager()->RegisterMasterActor(third.get(), 0);
    // Destroying the middle master also removes its clone. The third moves from index 2 to 1, and
    // the order of the rest is kept.
    second.reset();
    ASSERT_EQ(Manager()->GetNumMasterActors(), 2u);
    EXPECT_EQ(Manager()->GetMasterActor(0), mActor.get());
    EXPECT_EQ(Manager()->GetMasterActor(1), third.get());
    // The lookup must still work after the move. The third master has no clones, so the instance
    // can only be of that very actor.
    std::unique_ptr<ActorInstance> instance(Manager()->CreateInstance(third.get(), Kinema::TransformData::CLONE_ALL));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetActor(), third.get());
}

TEST_F(ManagerTest, AnInstanceRegisteredTwiceIsListedTwiceButIsOneRoot) {
    Manager()->RegisterMasterActor(mActor.get(), 0);
    std::unique_ptr<ActorInstance> instance(Manager()->CreateInstance(mActor.get(), 0));
    // CreateInstance has already registered the instance, so this is its second entry. The list of
    // instances accepts the duplicate, the list of roots does not.
    Manager()->RegisterActorInstance(instance.get());
    EXPECT_EQ(Manager()->GetNumActorInstances(), 2u);
    ASSERT_EQ(Manager()->GetNumRootActorInstances(), 1u);
    EXPECT_EQ(Manager()->GetRootActorInstance(0), instance.get());
    Manager()->UpdateActorInstanceStatus(instance.get());
    EXPECT_EQ(Manager()->GetNumRootActorInstances(), 1u);
    Manager()->UnregisterActorInstance(instance.get());  // the first occurrence
    EXPECT_EQ(Manager()->GetNumActorInstances(), 1u);
    // The root entry goes with the first unregistering, even though the instance is still listed
    // once. Its destruction then removes that last entry.
    EXPECT_EQ(Manager()->GetNumRootActorInstances(), 0u);
    instance.reset();
    EXPECT_EQ(Manager()->GetNumActorInstances(), 0u);
}

// ---- The scheduler --------------------------------------------------------------------------------

class RecordingCallBack : public Kinema::ActorUpdateCallBack {
public:
    // Keeps pointers to the caller's log and name table and owns neither, so both must outlive the
    // updates. An instance without an entry in the table would be logged with an empty name.
    RecordingCallBack(std::vector<std::string>* log, std::map<ActorInstance*, std::string>* names)
        : mLog(log), mNames(names) {}
    void OnUpdateVisibilityFlags(ActorInstance* i, float) override { mLog->push_back("visible? " + (*mNames)[i]); }
    void OnUpdate(ActorInstance* i, float) override { mLog->push_back("update " + (*mNames)[i]); }
    void OnRender(ActorInstance* i, float) override { mLog->push_back("render " + (*mNames)[i]); }

private:
    std::vector<std::string>* mLog;
    std::map<ActorInstance*, std::string>* mNames;
};

TEST_F(ManagerTest, TheSchedulerRunsVisibleRootsAndWhatHangsBelowThemDepthFirst) {
    Kinema::ActorUpdateScheduler* scheduler = Manager()->GetScheduler();
    EXPECT_STREQ(scheduler->GetName(), "SingleProcessorScheduler");
    EXPECT_EQ(scheduler->GetType(), 1u);
    EXPECT_EQ(scheduler->GetNumCPUs(), 1u);
    // Removing a null instance is answered with false.
    EXPECT_FALSE(scheduler->RemoveActorInstance(nullptr, 0));

    Manager()->RegisterMasterActor(mActor.get(), 0);
    std::map<ActorInstance*, std::string> names;
    std::vector<std::unique_ptr<ActorInstance>> instances;
    // The order of creation is also the order of registration, and the expected log below depends
    // on it.
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
        instances.emplace_back(Manager()->CreateInstance(mActor.get(), Kinema::TransformData::CLONE_ALL));
        names[instances.back().get()] = name;
    }
    ActorInstance *a = instances[0].get(), *b = instances[1].get(), *c = instances[2].get();
    ActorInstance *d = instances[3].get(), *e = instances[4].get(), *f = instances[5].get();
    // Builds the chains C to D and A to E to F. Three of the six instances now hang below another,
    // which leaves A, B and C as roots.
    ASSERT_TRUE(c->AddAttachment(new Kinema::Attachment(d, 0)));
    ASSERT_TRUE(a->AddAttachment(new Kinema::Attachment(e, 1)));
    ASSERT_TRUE(e->AddAttachment(new Kinema::Attachment(f, 0)));
    // C is not made visible, so neither it nor D below it is updated. B and F lose only their
    // render flag and are still updated.
    a->SetFlag(ActorInstance::FLAG_VISIBLE, true);
    b->SetFlag(ActorInstance::FLAG_VISIBLE, true);
    b->SetFlag(ActorInstance::FLAG_RENDER, false);
    f->SetFlag(ActorInstance::FLAG_RENDER, false);
    f->SetFlag(ActorInstance::FLAG_VISIBLE, true);  // read only on roots
    EXPECT_EQ(Manager()->GetNumRootActorInstances(), 3u);

    std::vector<std::string> log;
    Manager()->SetCallBack(new RecordingCallBack(&log, &names));
    scheduler->Execute(0.02f);
    // Visibility is asked of all six instances first, in the order of registration, attached ones
    // included. Then the walk goes down from A through E to F before it turns to B, and each
    // instance is updated before it is rendered.
    const std::vector<std::string> expected = {
        "visible? A", "visible? B", "visible? C", "visible? D", "visible? E", "visible? F",
        "update A",   "render A",   "update E",   "render E",   "update F",   "update B",
    };
    EXPECT_EQ(log, expected);
    // Children go before their parents here: each leaves its parent's list on the way.
    for (size_t i = instances.size(); i-- > 0;) instances[i].reset();
    EXPECT_EQ(Manager()->GetNumActorInstances(), 0u);
}

// ---- Start-up and information ----------------------------------------------------------------------

TEST_F(ManagerTest, TheLibraryLogsItsInformationAndASecondInitKeepsTheManager) {
    std::vector<std::string> lines;
    KCore::gKCore->GetLogManager()->AddLogTarget(new fctest::RecordingLogTarget(&lines));
    Kinema::KinemaManager* manager = Kinema::gKinema;
    // A second Init reports success and must leave the global manager pointer as it was.
    EXPECT_TRUE(Kinema::Initializer::Init());
    EXPECT_EQ(Kinema::gKinema, manager);
    EXPECT_TRUE(lines.empty());  // nothing made, nothing logged

    manager->LogInfo();
    const std::string separator(47, '-');
    // Must stop the test on another count, since the checks below read up to index 8. The seventh
    // and eighth lines are not compared.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], separator);
    EXPECT_EQ(lines[1], "Kinema - Information");
    EXPECT_EQ(lines[2], separator);
    EXPECT_EQ(lines[3], "Version:          v3.7");
    EXPECT_EQ(lines[4], "Version string:   Kinema v3.7");
    EXPECT_EQ(lines[5], "Compilation date: Aug 12 2009");
    EXPECT_EQ(lines[8], separator);

    lines.clear();
    // The default callback only logs a hint and does not touch the instance, so null will do here.
    // The two literals below join into the single line expected.
    Manager()->GetCallBack()->OnUpdate(nullptr, 0.0f);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "ActorUpdateCallBack::OnUpdate() - You have to implement your own ActorUpdateCallBack inherited class and "
              "use KNM_ACTORMANAGER.SetCallBack( new YourCallBack() ) to activate it!");
}

}  // namespace
