// The sound front end on the engine: start-up with the project from the disc, the nine lines,
// counted event loads, plays at the listener, world objects and fixed places, the callbacks'
// answers, pauses, and Finish.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/memblock.h"
#include "sound/engine/data/sndatomic.h"
#include "sound/engine/runtime/snd3d.h"
#include "sound/engine/runtime/sndasso.h"
#include "sound/engine/runtime/sndvolumeline.h"
#include "sound/game/sndsys.h"
#include "tests/support/game_disc.h"
#include "tests/support/gamedata_disc.h"
#include "tests/support/sound_project.h"
#include "tools/lib/event_list_writer.h"
#include "tools/lib/sound_objects.h"

namespace {

namespace so = sound_objects;

// Where the tests write their event list and where Init is told to look for it. A test that wants
// the list missing simply does not write it.
constexpr char kListPath[] = "data/sound/test.bdel";
// The number of the memory block made for the whole suite and handed to Init. InvalidateData takes
// such a number too, so a test can name a block that is not the sound's.
constexpr int kSoundBlock = 24;
// Held as a long, the type in which the plays return their request.
constexpr long kFailure = CSndSys::SND_FAILURE;

// The top digit of an id tells its kind, 1 for events and 2 for resources, so the same small
// number can serve both: Ev(1) is 0x10000001 and Res(1) is 0x20000001.
constexpr uint32_t Ev(uint32_t n) { return 0x10000000u | n; }
constexpr uint32_t Res(uint32_t n) { return 0x20000000u | n; }

// Builds a small sound project on a test disc and runs the front end on it. Tests call Start for
// the usual set of events, or write single parts themselves to leave one out. CSndSys keeps its
// state in static members, so each test has to end with Finish.
class SndFrontEnd : public GameDataDisc {
protected:
    static void SetUpTestSuite() {
        GameDataDisc::SetUpTestSuite();
        TestUseGameMemory();
        // Made once for the suite, after the game memory it follows, and ended with the suite. The
        // tests in between share it.
        MemBlockInit(kSoundBlock, 0x40000, nullptr, MEM_POLICY_LIST_FF, nullptr);
    }
    static void TearDownTestSuite() { MemBlockEnd(kSoundBlock, nullptr); }
    void TearDown() override {
        // Finish comes first, while the disc and the base fixture still exist. It also runs after
        // tests that called it themselves and after a failed Init, so it has to bear being called
        // again.
        CSndSys::Finish();
        GameDataDisc::TearDown();
    }

    void Object(uint32_t id, uint32_t kind, const so::Bytes& body) {
        const so::Bytes image = so::Bao(kind, body);
        disc.Write("data/sound/" + so::FileName(id), std::string(image.begin(), image.end()));
    }
    void Project() { WriteSoundProject(disc); }
    // Event n plays the silence resource r.
    void SilenceEvent(uint32_t n, uint32_t r) {
        Object(Res(r), so::kResourceKind, so::ResourceBody(so::SilenceResource(Res(r), 1.0f)));
        Object(Ev(n), so::kEventKind, so::EventBody(so::PlayEvent(n, Res(r))));
    }
    void List(const std::vector<EventListEntry>& events) {
        std::vector<uint8_t> bytes;
        std::string error;
        // In a helper a failed ASSERT leaves only the helper. The test itself goes on, without a
        // list on the disc.
        ASSERT_TRUE(BuildEventList(events, bytes, error)) << error;
        disc.Write(kListPath, std::string(bytes.begin(), bytes.end()));
    }
    // The project, events "one" and "two" sharing resource 7, "three" on resource 3 whose
    // resource file is missing, and the list.
    void Start() {
        Project();
        SilenceEvent(1, 7);
        SilenceEvent(2, 7);
        // Only the event object is written. Its resource is named in the list but has no file,
        // which gives a load that succeeds in part.
        Object(Ev(3), so::kEventKind, so::EventBody(so::PlayEvent(3, Res(3))));
        List({{"one", Ev(1), {Res(7)}}, {"two", Ev(2), {Res(7)}}, {"three", Ev(3), {Res(3)}}});
        // The files are written before the disc is mounted, and Init then reads the project and
        // the list from it.
        Mount();
        ASSERT_EQ(CSndSys::Init(kSoundBlock, kListPath), 0) << Errors();
    }
    std::string Errors() const {
        std::string s;
        for (const std::string& e : errors) s += e + "\n";
        return s;
    }
    // Asks the engine itself, so it shows whether an object is really in memory, whatever the
    // front end has counted.
    static bool Loaded(uint32_t id) { return SND_IsLoadedAtomicObject(id, 0, 0); }
};

// A missing list is no reason to fail: Init returns 0 and sound is on, but no name can be turned
// into an id.
TEST_F(SndFrontEnd, AMissingEventListAnswersMinusOneForEveryName) {
    Project();
    Mount();
    ASSERT_EQ(CSndSys::Init(kSoundBlock, kListPath), 0);
    EXPECT_TRUE(CSndSys::m_bInitialized);
    EXPECT_EQ(CSndSys::GetEventID("one"), -1);
    EXPECT_EQ(CSndSys::GetEventID(""), -1);
}

// Without the project Init does fail, and the cause goes to the notices, not to the errors. Later
// calls must then be refused, even the name lookup, although the list is on the disc.
TEST_F(SndFrontEnd, AProjectThatDoesNotLoadLeavesSoundOff) {
    List({{"one", Ev(1), {}}});
    Mount();
    EXPECT_EQ(CSndSys::Init(kSoundBlock, kListPath), kFailure);
    EXPECT_FALSE(CSndSys::m_bInitialized);
    EXPECT_EQ(notices, "Unable to initialize sound system: data/sound/40000000.bao, the sound project, cannot be loaded\n");
    EXPECT_TRUE(errors.empty()) << Errors();
    EXPECT_EQ(CSndSys::GetEventID("one"), -1);
    EXPECT_EQ(CSndSys::PlayEvent(Ev(1), 0, -1), kFailure);
    EXPECT_EQ(CSndSys::LoadEvent(Ev(1)), kFailure);
}

TEST_F(SndFrontEnd, NineLinesAndObjectTypesInLineOrderAtZeroDb) {
    Start();
    EXPECT_EQ(SND_fn_lGetNbSoundVolumeLines(), CSndSys::NUM_LINES);
    for (int i = 0; i < CSndSys::NUM_LINES; ++i) {
        // The handles are small consecutive numbers kept in pointers, so they are compared as
        // integers: line i is the first handle plus i.
        EXPECT_EQ(reinterpret_cast<intptr_t>(CSndSys::m_hOutputLine[i]), reinterpret_cast<intptr_t>(CSndSys::m_hOutputLine[0]) + i);
        EXPECT_EQ(SND_fn_rGetSoundVolumeLineVolume(CSndSys::m_hVolLine[i]), 0) << i;
        for (int j = 0; j < i; ++j) EXPECT_NE(CSndSys::m_hVolLine[i], CSndSys::m_hVolLine[j]);
    }
    CSndSys::SetLineDbs(4, -6.0f);
    // Volumes are 16.16 fixed point in decibels, so -6 dB is -393216.
    EXPECT_EQ(SND_fn_rGetSoundVolumeLineVolume(CSndSys::m_hVolLine[4]), -6 * 65536);
}

TEST_F(SndFrontEnd, NonEventsAreRefusedWithoutAMessage) {
    Start();
    // Three ids that are no events: the answer for an unknown name, a resource that does exist,
    // and one whose top digit is 4. They are refused before anything is traced.
    for (long id : {-1L, static_cast<long>(Res(7)), 0x40000000L}) {
        EXPECT_EQ(CSndSys::PlayEvent(id, 0, -1), kFailure) << id;
    }
    EXPECT_EQ(CSndSys::LoadEvent(-1), kFailure);
    EXPECT_EQ(CSndSys::UnloadEvent(-1), kFailure);
    EXPECT_TRUE(errors.empty()) << Errors();
    EXPECT_EQ(trace.find("Event"), std::string::npos) << trace;
}

// A play may come without a load. The front end then loads the event, counts it once and warns,
// and since no caller will unload it, Finish has to.
TEST_F(SndFrontEnd, AnEventNeverLoadedPlaysLoadedWithTheWarningAndFinishUnloadsIt) {
    Start();
    // The list has the name in small letters, so the lookup does not depend on case.
    const long request = CSndSys::PlayEvent(CSndSys::GetEventID("ONE"), 2, -1);
    ASSERT_NE(request, kFailure) << trace;
    EXPECT_TRUE(SND_fn_bIsSoundRequestPlaying(static_cast<int32_t>(request)));
    EXPECT_NE(trace.find("0x10000001 Event automatically loaded. Event will not be freed!."), std::string::npos) << trace;
    EXPECT_NE(trace.find("Event: 0x10000001\n"), std::string::npos) << trace;
    EXPECT_EQ(CSndSys::iGetLoadCount(Ev(1)), 1);
    EXPECT_TRUE(Loaded(Ev(1)) && Loaded(Res(7)));
    // Played again: no second load, no second record.
    EXPECT_NE(CSndSys::PlayEvent(Ev(1), 2, -1), kFailure);
    EXPECT_EQ(CSndSys::iGetLoadCount(Ev(1)), 1);
    CSndSys::Finish();
    EXPECT_FALSE(CSndSys::m_bInitialized);
    // Finish takes down the event, the resource it brought in and the project.
    EXPECT_FALSE(Loaded(Ev(1)) || Loaded(Res(7)) || Loaded(so::kProjectId));
    // Refused after Finish.
    EXPECT_EQ(CSndSys::LoadEvent(Ev(1)), kFailure);
    EXPECT_EQ(CSndSys::PlayEvent(Ev(1), 0, -1), kFailure);
}

// Only the unload that brings the count to 0 frees the objects: two loads and one unload leave 1
// and the event playable. An unload beyond that still returns 0, so the result does not tell
// whether anything was freed.
TEST_F(SndFrontEnd, LoadsAreCounted) {
    Start();
    EXPECT_EQ(CSndSys::LoadEvent(Ev(1)), 0);
    EXPECT_EQ(CSndSys::LoadEvent(Ev(1)), 0);
    EXPECT_EQ(CSndSys::UnloadEvent(Ev(1)), 0);
    EXPECT_EQ(CSndSys::iGetLoadCount(Ev(1)), 1);
    EXPECT_TRUE(Loaded(Ev(1)) && Loaded(Res(7)));
    EXPECT_NE(CSndSys::PlayEvent(Ev(1), 0, -1), kFailure);
    EXPECT_EQ(CSndSys::UnloadEvent(Ev(1)), 0);
    EXPECT_FALSE(Loaded(Ev(1)) || Loaded(Res(7)));
    EXPECT_EQ(CSndSys::UnloadEvent(Ev(1)), 0);  // nothing left: still 0
}

// Both events use resource 7. The front end's count is per event, but the resource must outlive
// the first unload, or event two could no longer play.
TEST_F(SndFrontEnd, AnObjectTwoEventsShareStaysUntilItsLastUserUnloads) {
    Start();
    ASSERT_EQ(CSndSys::LoadEvent(Ev(1)), 0);
    ASSERT_EQ(CSndSys::LoadEvent(Ev(2)), 0);
    EXPECT_EQ(CSndSys::UnloadEvent(Ev(1)), 0);
    EXPECT_TRUE(Loaded(Res(7)));
    EXPECT_NE(CSndSys::PlayEvent(Ev(2), 0, -1), kFailure);
    EXPECT_EQ(trace.find("automatically loaded"), std::string::npos) << trace;
    EXPECT_EQ(CSndSys::UnloadEvent(Ev(2)), 0);
    EXPECT_FALSE(Loaded(Res(7)));
}

TEST_F(SndFrontEnd, AnEventWhoseObjectIsMissingIsRecordedAndRefused) {
    Start();
    EXPECT_EQ(CSndSys::LoadEvent(Ev(9)), kFailure);  // no file at all
    // The failed load is counted all the same, so the count alone does not prove that an event is
    // in memory.
    EXPECT_EQ(CSndSys::iGetLoadCount(Ev(9)), 1);
    // The result speaks for the event object only. That its resource is missing shows when it is
    // played.
    EXPECT_EQ(CSndSys::LoadEvent(Ev(3)), 0);  // the event loads, its resource does not
    // Cleared so that the searches below see only what the two plays write.
    trace.clear();
    EXPECT_EQ(CSndSys::PlayEvent(Ev(3), 0, -1), kFailure);
    EXPECT_EQ(CSndSys::PlayEvent(Ev(9), 0, -1), kFailure);
    EXPECT_NE(trace.find("0x10000009 Event couldn't be loaded."), std::string::npos) << trace;
    EXPECT_EQ(trace.find("Event: "), std::string::npos) << trace;
    // The half-loaded event must be released too, though it could never be played.
    CSndSys::Finish();
    EXPECT_FALSE(Loaded(Ev(3)));
}

// Block 22 is not the one given to Init, so the call must leave counts and objects alone. With -1
// the records are dropped and the objects unloaded, resource 7 included.
TEST_F(SndFrontEnd, InvalidatingAnotherBlockDoesNothingAndMinusOneUnloadsAll) {
    Start();
    CSndSys::LoadEvent(Ev(1));
    CSndSys::LoadEvent(Ev(2));
    CSndSys::InvalidateData(22);
    EXPECT_EQ(CSndSys::iGetLoadCount(Ev(1)) + CSndSys::iGetLoadCount(Ev(2)), 2);
    EXPECT_TRUE(Loaded(Ev(1)) && Loaded(Ev(2)));
    CSndSys::InvalidateData(-1);
    EXPECT_EQ(CSndSys::iGetLoadCount(Ev(1)) + CSndSys::iGetLoadCount(Ev(2)), 0);
    EXPECT_FALSE(Loaded(Ev(1)) || Loaded(Ev(2)) || Loaded(Res(7)));
}

// The position callback gets a number in its pointer argument, not an address: -2 stands for the
// fixed place of a play and -1 for the position in m_oMicroPos.
TEST_F(SndFrontEnd, AFixedPlaceIsReadOnce) {
    Start();
    const MTH_CPoint3 place{10.0f, 0.0f, 0.0f};
    EXPECT_NE(CSndSys::PlayEvent(Ev(1), place, 0), kFailure);
    _SND_tdstVectorFloat v{1.0f, 2.0f, 3.0f};
    // The play has already fetched its place, so a second request finds none and leaves the vector
    // untouched.
    CSndSys::CBWorldObjectPos(reinterpret_cast<void*>(intptr_t{-2}), &v);
    EXPECT_EQ(v.x, 1.0f);  // after the play: left as it was
    CSndSys::m_oMicroPos = {4.0f, 5.0f, 6.0f};
    CSndSys::CBWorldObjectPos(reinterpret_cast<void*>(intptr_t{-1}), &v);
    EXPECT_EQ(v.y, 5.0f);
}

TEST_F(SndFrontEnd, WorldObjectsKeepTheirIndexesAsTheListGrows) {
    Start();
    for (int i = 0; i < 23; ++i) {
        // The index returned is the caller's handle and must stay good while later objects are
        // added, hence the checks at both ends and around 10.
        EXPECT_EQ(CSndSys::AddWorldObject(MTH_CPoint3{static_cast<float>(i), 0.0f, 0.0f}, Ev(1), 0), i);
    }
    // Moves one object in place. Its neighbours are not affected, and its index stays 3.
    CSndSys::UpdateWorldObject(3, MTH_CPoint3{0.0f, 7.0f, 0.0f});
    for (int i : {0, 9, 10, 11, 22}) {
        _SND_tdstVectorFloat v{};
        CSndSys::CBWorldObjectPos(reinterpret_cast<void*>(intptr_t{i}), &v);
        EXPECT_EQ(v.x, static_cast<float>(i));
    }
    EXPECT_EQ(CSndSys::poGetWorldObject(3)->oPosition.y, 7.0f);
    // -1 means that no request belongs to the object, as adding it does not play its event.
    EXPECT_EQ(CSndSys::poGetWorldObject(0)->lRequest, -1);
}

// The engine can ask with any index, so the callbacks must give a usable answer: 0 for the layer
// parameters and flags, and an unchanged vector for a world object that was never added.
TEST_F(SndFrontEnd, CallbacksOutOfRangeAnswerZero) {
    Start();
    for (int index : {32, 100, -1}) {
        EXPECT_EQ(CSndSys::ObjectCB_MultiLayerParameterTest(nullptr, index), 0.0f);
        EXPECT_EQ(CSndSys::ObjectCB_MultiLayerActivationFlagTest(nullptr, index), 0);
    }
    _SND_tdstVectorFloat v{1.0f, 2.0f, 3.0f};
    CSndSys::CBWorldObjectPos(reinterpret_cast<void*>(intptr_t{5}), &v);
    EXPECT_EQ(v.x, 1.0f);
    // Preset to -1, which none of the expected values is, so an output left unwritten would show.
    float pitch = -1, pan = -1, volume = -1;
    CSndSys::ObjectCB_ExtraCoefTest(nullptr, &pitch, &pan, &volume);
    EXPECT_EQ(pitch, 0.0f);
    EXPECT_EQ(pan, 64.0f);
    EXPECT_EQ(volume, 128.0f);
}

// Pauses are counted per request: two pauses and one resume leave 1, and only the second resume
// brings it to 0 and lets the event go on.
TEST_F(SndFrontEnd, PausedTwiceAndResumedOnceStaysPaused) {
    Start();
    const long request = CSndSys::PlayEvent(Ev(1), 0, -1);
    ASSERT_NE(request, kFailure);
    CSndSys::PauseEvents();
    CSndSys::PauseEvents();
    CSndSys::ResumeEvents();
    ASSERT_NE(GetAsso(static_cast<int32_t>(request)), nullptr);
    EXPECT_EQ(GetAsso(static_cast<int32_t>(request))->lPauseCount, 1);
    EXPECT_TRUE(CSndSys::bEventsPaused());
    CSndSys::ResumeEvents();
    EXPECT_EQ(GetAsso(static_cast<int32_t>(request))->lPauseCount, 0);
    EXPECT_EQ(CSndSys::StopEvent(request), 0);
    // Stopping a request that does not exist also returns 0, so callers need not know whether a
    // sound has already ended.
    EXPECT_EQ(CSndSys::StopEvent(12345), 0);
}

}  // namespace
