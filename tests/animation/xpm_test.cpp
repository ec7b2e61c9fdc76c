// Morph motion files (information, sub-motions one by one and all at once, weights as 16-bit
// fractions, tracks starting at 0 and ending together) and the motion event tables of morph and
// skeletal motions (instant and lasting events, shared parameters, types registered on the fly);
// damaged or lying chunks ending the load, clamped or dropped, inside their image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/core/endian.h"
#include "animation/library/idgenerator.h"
#include "animation/library/kinema.h"
#include "animation/library/motionevent.h"
#include "tests/support/import_fixture.h"
#include "tools/lib/anim/anim_load.h"
#include "tools/lib/anim/animfile_mutations.h"
#include "tools/lib/anim/animfile_objects.h"
#include "tools/lib/anim/coach_motions.h"

namespace {

using animfile::EventRecord;
using animfile::EventTableRecord;
using animfile::MorphSubMotionRecord;
using animfile::MotionInfoRecord;
using animfile::WeightKey;
using animfile::Writer;
using fctest::PMorphMotionPtr;
using fctest::SkeletalMotionPtr;
using Kinema::Importer;
using KCore::Endian;
// Name lookup before a double colon skips functions, so Report::RESULT_COMPLETE finds this
// typedef, while Report() inside a test calls the fixture's member that returns the outcome of the
// latest load.
typedef Importer::LoadReport Report;

// Tests that loop over this build the same content once per byte order and expect the same values
// back.
const Endian::EEndianType kOrders[] = {Endian::ENDIAN_LITTLE, Endian::ENDIAN_BIG};

class XpmTest : public fctest::ImportTest {
protected:
    // The event types are registered anew for each test, after the base fixture is set up. The
    // tests rely on the resulting numbers: "SOUND" is 1 and "SND_FOL" is 2, so changing the
    // registration order changes their expectations.
    void SetUp() override {
        fctest::ImportTest::SetUp();
        animfile::RegisterGameEventTypes();
    }
    static Kinema::MotionEventManager* Events() { return Kinema::gKinema->GetMotionEventManager(); }

    // Reads the raw 16-bit number instead of the decoded float, so that rounding and clamping can
    // be compared exactly.
    static unsigned short Stored(const Kinema::PMorphSubMotion* sub, unsigned short key) {
        return sub->GetKeyTrack().GetKey(key).GetStorageValue().value;
    }
    static float Time(const Kinema::PMorphSubMotion* sub, unsigned short key) {
        return sub->GetKeyTrack().GetKey(key).GetTime();
    }
};

// The axes are passed through as given, and the default order is little-endian. Tests that patch
// the bytes afterwards must write in that same order.
Writer MorphWriter(Endian::EEndianType order = Endian::ENDIAN_LITTLE) {
    return Writer(animfile::FILE_MORPH, order, animfile::AXES_AS_GIVEN);
}

// Only the name and the keys are set. Weight range, pose weight and phoneme sets keep the record's
// defaults until a test changes them.
MorphSubMotionRecord Sub(const std::string& name, std::vector<WeightKey> keys) {
    MorphSubMotionRecord sub;
    sub.name = name;
    sub.keys = std::move(keys);
    return sub;
}

// Keys at the given times, all of value 65535.
MorphSubMotionRecord Ending(const std::string& name, std::vector<float> times) {
    MorphSubMotionRecord sub = Sub(name, {});
    // Full weight makes a read key differ from the keys of weight 0 that the loader adds at the
    // end of a track. An empty list of times gives a sub-motion without keys.
    for (float t : times) sub.keys.push_back({t, 65535});
    return sub;
}

TEST_F(XpmTest, TheFrameRateIsThirtyUnlessTheInformationChunkSaysOtherwise) {
    PMorphMotionPtr plain = LoadMorph(MorphWriter().GetFile().bytes);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetFPS(), 30.0f);
    for (Endian::EEndianType order : kOrders) {
        Writer w = MorphWriter(order);
        MotionInfoRecord info;
        // 25 differs from the default of 30, so the later check can pass only if the chunk was
        // really read.
        info.fps = 25;
        info.motionName = "blink";
        w.MorphInfoChunk(info);
        PMorphMotionPtr motion = LoadMorph(w.GetFile().bytes);
        EXPECT_EQ(motion->GetFPS(), 25.0f);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
    }
}

TEST_F(XpmTest, ASubMotionDrivesTheTargetOfItsNameWithItsPoseWeightAndPhonemes) {
    MorphSubMotionRecord record = Sub("mesh_morph_aa", {{0.0f, 0}, {1.0f, 65535}});
    record.poseWeight = 0.25f;
    // 0x6 sets two bits at once, which shows that a combination of sets survives and not just a
    // single one.
    record.phonemeSets = 0x6;
    Writer w = MorphWriter(Endian::ENDIAN_BIG);
    w.MorphSubMotionChunk(record);
    PMorphMotionPtr motion = LoadMorph(w.GetFile().bytes);
    ASSERT_EQ(motion->GetNumSubMotions(), 1u);
    const Kinema::PMorphSubMotion* sub = motion->GetSubMotion(0);
    // The file holds only the name. The sub-motion is matched by the number the generator gives
    // for that string, so the same string must give the same number here.
    EXPECT_EQ(sub->GetID(), Kinema::gKinema->GetIDGenerator()->GenerateIDForString("mesh_morph_aa"));
    EXPECT_EQ(sub->GetPoseWeight(), 0.25f);
    EXPECT_EQ(sub->GetPhonemeSets(), 0x6u);
    ASSERT_NE(sub->GetKeyTrack().GetInterpolator(), nullptr);
    // Halfway between weight 0 at time 0 and weight 1 at time 1 the value is 0.5. One storage step
    // is 1/65535, about 0.000015, so the tolerance leaves room for several steps.
    EXPECT_NEAR(sub->GetKeyTrack().GetValueAtTime(0.5f), 0.5f, 1e-4f);
    EXPECT_EQ(motion->GetMaxTime(), 1.0f);
    EXPECT_TRUE(motion->HasPhonemeInfluence());
}

// A file value v stands for minimum + v / 65535 * (maximum - minimum). The loader clamps that
// weight to 0 to 1 and stores it as a fraction of 65535, so the range of the file is no longer
// needed afterwards.
TEST_F(XpmTest, WeightsAreReencodedOverZeroToOneAndClamped) {
    struct Case {
        const char* label;
        float minimum, maximum;
        uint16_t value, stored;
    };
    // Fractions are cut off, not rounded: 0.5 * 65535 = 32767.5 is stored as 32767. In the last
    // row the range runs backwards, and 1 + 1 * (-1 - 1) = -1 is clamped to 0.
    const Case cases[] = {
        {"[0, 1] at 0", 0.0f, 1.0f, 0, 0},
        {"[0, 1] at 65535", 0.0f, 1.0f, 65535, 65535},
        {"[0, 0.5] at 65535", 0.0f, 0.5f, 65535, 32767},
        {"[0.5, 1] at 0", 0.5f, 1.0f, 0, 32767},
        {"[-1, 2] at 0: clamped to 0", -1.0f, 2.0f, 0, 0},
        {"[-1, 2] at 65535: clamped to 1", -1.0f, 2.0f, 65535, 65535},
        {"[1, -1] at 65535: clamped to 0", 1.0f, -1.0f, 65535, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MorphSubMotionRecord record = Sub("t", {{0.0f, c.value}});
        record.minWeight = c.minimum;
        record.maxWeight = c.maximum;
        Writer w = MorphWriter();
        w.MorphSubMotionChunk(record);
        PMorphMotionPtr motion = LoadMorph(w.GetFile().bytes);
        EXPECT_EQ(Stored(motion->GetSubMotion(0), 0), c.stored);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE);
    }
}

// The time of the first key is subtracted from every key of the track: 1.0, 1.5 and 2.0 become 0,
// 0.5 and 1.0. The spacing of the keys stays as it was.
TEST_F(XpmTest, TracksStartAtZero) {
    Writer w = MorphWriter();
    w.MorphSubMotionChunk(Ending("t", {1.0f, 1.5f, 2.0f}));
    PMorphMotionPtr motion = LoadMorph(w.GetFile().bytes);
    const Kinema::PMorphSubMotion* sub = motion->GetSubMotion(0);
    EXPECT_EQ(Time(sub, 0), 0.0f);
    EXPECT_EQ(Time(sub, 1), 0.5f);
    EXPECT_EQ(Time(sub, 2), 1.0f);
}

// Every track that ends early gets a key of weight 0 at the latest end; empty tracks stay empty.
TEST_F(XpmTest, TrackEndsAreAlignedAfterEachChunk) {
    // The outer list of times runs parallel to subs and holds the key times expected after
    // loading, including the end keys that the loader adds.
    struct Case {
        const char* label;
        bool oneChunk;
        std::vector<MorphSubMotionRecord> subs;
        std::vector<std::vector<float>> times;
    };
    // In the second case "a" is extended to 2.5 when "b" arrives and again to 3.0 when "c"
    // arrives, which leaves four keys. Aligning once after the last chunk would give only 0, 1 and
    // 3. In the first case all three records are read before the alignment, so "a" gets a single
    // extra key.
    const Case cases[] = {
        {"one chunk 102",
         true,
         {Ending("a", {0.0f, 1.0f}), Ending("b", {0.0f, 2.5f}), Ending("c", {})},
         {{0.0f, 1.0f, 2.5f}, {0.0f, 2.5f}, {}}},
        {"chunk by chunk",
         false,
         {Ending("a", {0.0f, 1.0f}), Ending("b", {0.0f, 2.5f}), Ending("c", {0.0f, 3.0f})},
         {{0.0f, 1.0f, 2.5f, 3.0f}, {0.0f, 2.5f, 3.0f}, {0.0f, 3.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Writer w = MorphWriter();
        if (c.oneChunk)
            w.MorphSubMotionsChunk(c.subs);
        else
            for (const MorphSubMotionRecord& sub : c.subs) w.MorphSubMotionChunk(sub);
        PMorphMotionPtr motion = LoadMorph(w.GetFile().bytes);
        ASSERT_EQ(motion->GetNumSubMotions(), c.times.size());
        for (size_t i = 0; i < c.times.size(); ++i) {
            const Kinema::PMorphSubMotion* sub = motion->GetSubMotion(static_cast<unsigned int>(i));
            // This has to be an ASSERT, because the loop below reads keys by the expected count
            // and would run past the end of a shorter track.
            ASSERT_EQ(sub->GetKeyTrack().GetNumKeys(), c.times[i].size()) << i;
            for (unsigned short k = 0; k < c.times[i].size(); ++k) {
                EXPECT_EQ(Time(sub, k), c.times[i][k]) << i << " key " << k;
                // The read keys keep their weight; the added ones weigh 0.
                const bool added = k >= c.subs[i].keys.size();
                EXPECT_EQ(Stored(sub, k), added ? 0 : 65535) << i << " key " << k;
            }
        }
        // The longest motion time follows the latest track end: 2.5 from "b" in the single chunk,
        // 3.0 from "c" when it comes in a chunk of its own.
        EXPECT_EQ(motion->GetMaxTime(), c.oneChunk ? 2.5f : 3.0f);
    }
}

TEST_F(XpmTest, ASubMotionsChunkAddsToTheSubMotionsReadBefore) {
    Writer w = MorphWriter();
    w.MorphSubMotionChunk(Ending("first", {0.0f}));
    // This chunk brings its own count of two. The loader must append to the existing sub-motion
    // instead of sizing the list to that count, and "third" must land at index 2.
    w.MorphSubMotionsChunk({Ending("second", {0.0f}), Ending("third", {0.0f})});
    PMorphMotionPtr motion = LoadMorph(w.GetFile().bytes);
    ASSERT_EQ(motion->GetNumSubMotions(), 3u);
    Kinema::IDGenerator* ids = Kinema::gKinema->GetIDGenerator();
    EXPECT_EQ(motion->GetSubMotion(0)->GetID(), ids->GenerateIDForString("first"));
    EXPECT_EQ(motion->GetSubMotion(2)->GetID(), ids->GenerateIDForString("third"));
}

// A track counts its keys in 16 bits, so 65535 is the largest possible number. The first half
// fills a track exactly to that limit, the second goes one key beyond it.
TEST_F(XpmTest, KeyCountsBeyondATrackEndTheLoadAndAFullTrackGetsNoEndKey) {
    std::vector<WeightKey> full;
    for (unsigned int i = 0; i < 65535; ++i) full.push_back({i * 0.001f, 1});
    Writer w = MorphWriter();
    w.MorphSubMotionChunk(Sub("full", full));
    // This track ends at 100, long after the full one at about 65.5. The full track would normally
    // get an end key there, but one more key would overflow its count, so it keeps its own last
    // time.
    w.MorphSubMotionChunk(Ending("longer", {0.0f, 100.0f}));
    PMorphMotionPtr motion = LoadMorph(w.GetFile().bytes);
    ASSERT_EQ(motion->GetNumSubMotions(), 2u);
    EXPECT_EQ(motion->GetSubMotion(0)->GetKeyTrack().GetNumKeys(), 65535u);
    // The expected time repeats the expression that made the key, and the first key is already at
    // 0, so the floats can be compared for equality.
    EXPECT_EQ(motion->GetSubMotion(0)->GetKeyTrack().GetLastTime(), 65534 * 0.001f);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE);

    full.push_back({65.535f, 1});
    Writer over = MorphWriter();
    over.MorphSubMotionChunk(Ending("kept", {0.0f}));
    // The record that is too long comes second in its chunk. The record before it in the same
    // chunk is kept, as is the one from the earlier chunk, so two sub-motions remain.
    over.MorphSubMotionsChunk({Ending("kept too", {0.0f}), Sub("too long", full)});
    motion = LoadMorph(over.GetFile().bytes);
    EXPECT_EQ(Report().mResult, Report::RESULT_PARTIAL);
    EXPECT_NE(std::string(Report().mReason).find("65536 keys, a track holds at most 65535"), std::string::npos)
        << Report().mReason;
    EXPECT_EQ(motion->GetNumSubMotions(), 2u);
}

// Builds the record in the order of its fields: type names, parameter texts, events. An event is
// start time, end time, index into the types and index into the parameters.
EventTableRecord Table(std::vector<std::string> types, std::vector<std::string> params,
                       std::vector<EventRecord> events) {
    return {std::move(types), std::move(params), std::move(events)};
}

TEST_F(XpmTest, EventsGoToTheMotionsTableByTypeName) {
    const EventTableRecord table = Table({"sound", "SND_FOL", "SPARKLE"}, {"SND_WAVE", "SND_STEP"},
                                         {{0.5f, 0.75f, 0, 0},
                                          {1.0f, 1.2f, 1, 1},
                                          {1.5f, 1.5f, 2, 0},
                                          {2.0f, 2.5f, 2, 0},
                                          {2.5f, 2.5f, 3, 0},
                                          {3.0f, 3.0f, 0, 2}});
    // The same table is loaded in both chunk versions. Version 1 gives back events whose end
    // equals their start, so the first one ends at 0.5; version 2 keeps the end at 0.75.
    for (unsigned int version : {1u, 2u}) {
        SCOPED_TRACE(version);
        Writer w = MorphWriter(version == 1 ? Endian::ENDIAN_LITTLE : Endian::ENDIAN_BIG);
        w.EventTableChunk(version, table);
        PMorphMotionPtr motion = LoadMorph(w.GetFile().bytes);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
        const Kinema::MotionEventTable& events = motion->GetEventTable();
        // Six events are written and four remain. The last two point just past the end of a list
        // and are dropped one by one, without ending the load.
        ASSERT_EQ(events.GetNumEvents(), 4u);
        EXPECT_EQ(events.GetEvent(0).mEventTypeID, 1u);  // "sound" is "SOUND"
        EXPECT_EQ(events.GetEvent(0).mEndTime, version == 1 ? 0.5f : 0.75f);
        EXPECT_EQ(events.GetEvent(1).mEventTypeID, 2u);
        EXPECT_EQ(events.GetEvent(2).mEventTypeID, 65u);  // registered once, then reused
        EXPECT_EQ(events.GetEvent(3).mEventTypeID, 65u);
        EXPECT_EQ(Events()->FindEventID("sparkle"), 65u);
        // Six types come from the fixture and "SPARKLE" is the seventh. The count is the same in
        // the second pass, so the second load must find the type instead of registering it again.
        EXPECT_EQ(Events()->GetNumEventTypes(), 7u);
        // Events 0, 2 and 3 share their parameter text.
        ASSERT_EQ(events.GetNumParameters(), 2u);
        EXPECT_EQ(events.GetEvent(3).mParameterIndex, events.GetEvent(0).mParameterIndex);
        EXPECT_STREQ(events.GetParameter(events.GetEvent(1).mParameterIndex), "SND_STEP");
        // The type index 3 and the parameter index 2 name nothing.
        EXPECT_TRUE(LoggedContaining("event 4 names type 3 of 3 and parameter 0 of 2; it is left out"));
        EXPECT_TRUE(LoggedContaining("event 5 names type 0 of 3 and parameter 2 of 2; it is left out"));
    }
}

TEST_F(XpmTest, WithoutRegistrationAnUnknownTypeIsLeftOutWithItsWarning) {
    // A skeletal motion is used here because the switch for automatic registration is part of the
    // skeletal motion settings.
    Writer w(animfile::FILE_MOTION, Endian::ENDIAN_LITTLE, animfile::AXES_AS_GIVEN);
    w.EventTableChunk(2, Table({"SPARKLE", "SOUND"}, {"x"}, {{0.5f, 0.5f, 0, 0}, {1.0f, 1.0f, 1, 0}}));
    Importer::SkeletalMotionSettings settings;
    settings.mAutoRegisterEvents = false;
    SkeletalMotionPtr motion = LoadMotion(w.GetFile().bytes, &settings);
    EXPECT_TRUE(Logged("MotionEventTable::AddEvent - *** WARNING: Event type 'SPARKLE' has not yet been registered at "
                       "the KNM event manager! Event will not be added! ***"));
    // The remaining event is the second record of the file. It moves up to index 0, because the
    // one left out leaves no gap.
    ASSERT_EQ(motion->GetEventTable().GetNumEvents(), 1u);
    EXPECT_EQ(motion->GetEventTable().GetEvent(0).mEventTypeID, 1u);
    EXPECT_FALSE(Events()->HasEventType("SPARKLE"));
}

TEST_F(XpmTest, ATableWithoutEventsReadsItsTextsAndAddsNothing) {
    Writer w = MorphWriter();
    // Types are registered only when an event uses them, so "NEW_TYPE" stays unknown although its
    // name is read. The texts must still be consumed for the chunk to end where it should.
    w.EventTableChunk(1, Table({"SOUND", "NEW_TYPE"}, {"a", "b", "c"}, {}));
    PMorphMotionPtr motion = LoadMorph(w.GetFile().bytes);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
    EXPECT_EQ(motion->GetEventTable().GetNumEvents(), 0u);
    EXPECT_FALSE(Events()->HasEventType("NEW_TYPE"));
}

TEST_F(XpmTest, EventCountsThatCannotFitEndTheLoad) {
    // The chunk data begins with three 32-bit counts, and each one in turn is replaced by a huge
    // number.
    for (size_t field : {0u, 4u, 8u}) {
        SCOPED_TRACE(field);
        Writer w = MorphWriter();
        w.EventTableChunk(2, Table({"SOUND"}, {"x"}, {{0.5f, 0.5f, 0, 0}}));
        std::vector<uint8_t> bytes = w.GetFile().bytes;
        // 8 bytes of file header and 12 of chunk header come before the data, so field 4 is at
        // byte 24. Multiplied by four, 0x40000000 is exactly 2 to the power of 32, which a 32-bit
        // size calculation would turn into 0.
        Endian::WriteUInt32(&bytes[8 + 12 + field], 0x40000000u, Endian::ENDIAN_LITTLE);
        PMorphMotionPtr motion = LoadMorph(bytes);
        ASSERT_NE(motion, nullptr);
        EXPECT_EQ(Report().mResult, Report::RESULT_PARTIAL);
        EXPECT_EQ(motion->GetEventTable().GetNumEvents(), 0u);
    }
}

TEST_F(XpmTest, TheWavesEventsAndTheLipSyncMotionAreWrittenAndReadBack) {
    std::unique_ptr<Kinema::SkeletalMotion> wave(coach::BuildMotion("wave"));
    ASSERT_NE(wave, nullptr);
    for (Endian::EEndianType order : kOrders) {
        SkeletalMotionPtr motion = LoadMotion(animfile::WriteSkeletalMotionFile(*wave, order, "wave").bytes);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
        const Kinema::MotionEventTable& events = motion->GetEventTable();
        ASSERT_EQ(events.GetNumEvents(), 2u);
        EXPECT_EQ(events.GetEvent(0).mEventTypeID, 1u);
        EXPECT_STREQ(events.GetParameter(events.GetEvent(0).mParameterIndex), "SND_WAVE");
        EXPECT_EQ(events.GetEvent(1).mEventTypeID, 2u);
        EXPECT_EQ(events.GetEvent(1).mStartTime, 1.0f);
        EXPECT_EQ(events.GetEvent(1).mEndTime, 1.2f);

        PMorphMotionPtr lipSync = LoadMorph(animfile::WriteLipSyncFile(order, 2.0f).bytes);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
        ASSERT_EQ(lipSync->GetNumSubMotions(), 3u);
        EXPECT_EQ(lipSync->GetFPS(), 30.0f);
        EXPECT_EQ(lipSync->GetMaxTime(), 2.0f);
        for (unsigned int i = 0; i < 3; ++i) {
            const Kinema::CompressedFloatKeyTrack& track = lipSync->GetSubMotion(i)->GetKeyTrack();
            EXPECT_EQ(track.GetLastTime(), 2.0f) << i;
            // No key of the lip sync goes beyond half weight, which is stored as 32767.
            for (unsigned short k = 0; k < track.GetNumKeys(); ++k)
                EXPECT_LE(track.GetKey(k).GetStorageValue().value, 32767);
        }
        EXPECT_TRUE(lipSync->HasPhonemeInfluence());
    }
}

TEST_F(XpmTest, EveryMutationOfAMorphMotionEndsAsExpectedInsideItsImage) {
    for (Endian::EEndianType order : kOrders) {
        Writer w = MorphWriter(order);
        MotionInfoRecord info;
        info.motionName = "speak";
        w.MorphInfoChunk(info);
        // One file holds each kind of chunk: information, single and grouped sub-motions, and both
        // versions of the event table. An empty track and an unregistered type are included, so
        // that the mutations reach those paths too.
        w.MorphSubMotionChunk(Ending("a", {0.0f, 0.5f}));
        w.MorphSubMotionsChunk({Ending("b", {0.0f, 1.0f}), Ending("c", {})});
        w.EventTableChunk(1, Table({"SOUND"}, {"x", "y"}, {{0.5f, 0.5f, 0, 1}}));
        w.EventTableChunk(2, Table({"SND_FOL", "OTHER"}, {"z"}, {{0.5f, 0.7f, 1, 0}, {0.6f, 0.8f, 0, 0}}));
        const std::vector<animfile::Mutant> mutants = animfile::Mutations(w.GetFile());
        // Without a lower bound the loop could pass with next to nothing to check, should the
        // generator ever return too few mutants.
        EXPECT_GT(mutants.size(), 50u);
        for (const animfile::Mutant& mutant : mutants) {
            SCOPED_TRACE(mutant.name);
            PMorphMotionPtr motion = LoadMorph(mutant.bytes);
            if (!mutant.damaged) {
                ASSERT_NE(motion, nullptr);
                EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
            } else {
                EXPECT_NE(Report().mResult, Report::RESULT_COMPLETE);
                // A null motion and a refused load must go together. A damaged file that is not
                // refused still gives a motion with what was read up to the damage.
                EXPECT_EQ(motion == nullptr, Report().mResult == Report::RESULT_REFUSED);
            }
        }
    }
}

}  // namespace
