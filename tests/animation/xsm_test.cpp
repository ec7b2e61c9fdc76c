// Skeletal motion files: the information chunk, sub-motions one by one and all at once, key
// tracks as the game keeps them (16-bit rotations, tracks starting at 0), byte orders, a motion
// built through the data model written and read back, and damaged motions ending partial or
// refused inside their image.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "animation/core/endian.h"
#include "animation/library/keytrack.h"
#include "animation/library/linearinterpolator.h"
#include "tests/support/import_fixture.h"
#include "tests/support/test_support.h"
#include "tools/lib/anim/animfile_mutations.h"

namespace xsm_test {

namespace {

using animfile::MotionInfoRecord;
using animfile::PosKey;
using animfile::RotKey;
using animfile::SubMotionRecord;
using animfile::Writer;
using fctest::SkeletalMotionPtr;
using Kinema::Importer;
using KCore::Endian;
// Components come in the order x, y, z, w, so Quat(0, 0, 0, 1) is the identity.
typedef KCore::TQuaternion<float> Quat;
typedef KCore::TVector3<float> Vec3;
typedef Importer::LoadReport Report;

const Endian::EEndianType kOrders[] = {Endian::ENDIAN_LITTLE, Endian::ENDIAN_BIG};

// Adds nothing to the base fixture; the class gives these tests a suite name of their own.
class XsmTest : public fctest::ImportTest {};

// Without further changes this is a record with no keys at all, which loads as a sub-motion
// without tracks.
SubMotionRecord Sub(const std::string& name) {
    SubMotionRecord sub;
    sub.name = name;
    return sub;
}

// Values are written without axis conversion, so a test can compare what it loads directly with
// the numbers it put in.
Writer MotionWriter(Endian::EEndianType order = Endian::ENDIAN_LITTLE) {
    return Writer(animfile::FILE_MOTION, order, animfile::AXES_AS_GIVEN);
}

TEST_F(XsmTest, TheInformationChunkSetsTheFrameRateAndTheAcceptableError) {
    struct Case {
        const char* label;
        int version;  // 0: no information chunk
        bool loadInfo;
        float fps, maxError;
    };
    // The error of 0.5 is set in the record for version 1 as well, yet FLT_MAX is expected there:
    // only version 2 delivers it. The last row has a valid chunk that the settings skip, and the
    // defaults of 30 and FLT_MAX stay.
    const Case cases[] = {
        {"none", 0, true, 30.0f, FLT_MAX},
        {"v1", 1, true, 25.0f, FLT_MAX},
        {"v2", 2, true, 60.0f, 0.5f},
        {"v2 not loaded", 2, false, 30.0f, FLT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Writer w = MotionWriter(Endian::ENDIAN_BIG);
        MotionInfoRecord info;
        info.fps = c.version == 1 ? 25 : 60;
        info.maxAcceptableError = 0.5f;
        info.motionName = "ignored";
        if (c.version) w.MotionInfoChunk(static_cast<unsigned int>(c.version), info);
        Importer::SkeletalMotionSettings settings;
        settings.mLoadMotionInfo = c.loadInfo;
        SkeletalMotionPtr motion = LoadMotion(w.GetFile().bytes, &settings);
        ASSERT_NE(motion, nullptr);
        EXPECT_EQ(motion->GetFPS(), c.fps);
        EXPECT_EQ(motion->GetMaxAcceptableError(), c.maxError);
        // The name in the information chunk does not become the name of the motion.
        EXPECT_STREQ(motion->GetName(), "<Unknown>");
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE);
    }
}

TEST_F(XsmTest, ASubMotionWithoutKeysHasNoTracksButItsPose) {
    SubMotionRecord sub = Sub("Long_Hips");
    sub.posePos = Vec3(1, 2, 3);
    // 0.6 and 0.8 give a rotation of length 1, so normalising it would leave the numbers as they
    // are.
    sub.poseRot = Quat(0, 0, 0.6f, 0.8f);
    sub.bindPos = Vec3(4, 5, 6);
    Writer w = MotionWriter();
    w.SubMotionChunk(sub);
    SkeletalMotionPtr motion = LoadMotion(w.GetFile().bytes);
    ASSERT_EQ(motion->GetNumSubMotions(), 1u);
    const Kinema::SkeletalSubMotion* s = motion->GetSubMotion(0);
    EXPECT_STREQ(s->GetName(), "Long_Hips");
    EXPECT_EQ(s->GetPosTrack(), nullptr);
    EXPECT_EQ(s->GetRotTrack(), nullptr);
    EXPECT_EQ(s->GetPosePos().y, 2.0f);
    // The tolerance is finer than a 16-bit step of 1/32767, about 0.00003. Unlike rotation keys,
    // the pose rotation must therefore keep more precision than that.
    EXPECT_NEAR(s->GetPoseRot().z, 0.6f, 1e-6f);
    EXPECT_EQ(s->GetBindPosePos().z, 6.0f);
    EXPECT_EQ(motion->GetMaxTime(), 0.0f);
}

// Each track is shifted by its own first key. The positions lose 0.5 and become 0, 0.5 and 1.5;
// the rotations lose 0.25 and end at 3.0. Position and rotation that started at different times in
// the file therefore both start at 0.
TEST_F(XsmTest, TracksStartAtZeroWithLinearInterpolators) {
    SubMotionRecord sub = Sub("Long_Waist");
    sub.posKeys = {{0.5f, Vec3(0, 0, 0)}, {1.0f, Vec3(2, 0, 0)}, {2.0f, Vec3(4, 0, 0)}};
    sub.rotKeys = {{0.25f, Quat()}, {3.25f, Quat()}};
    Writer w = MotionWriter();
    w.SubMotionChunk(sub);
    SkeletalMotionPtr motion = LoadMotion(w.GetFile().bytes);
    const Kinema::SkeletalSubMotion* s = motion->GetSubMotion(0);
    ASSERT_NE(s->GetPosTrack(), nullptr);
    ASSERT_EQ(s->GetPosTrack()->GetNumKeys(), 3u);
    EXPECT_EQ(s->GetPosTrack()->GetKey(0).GetTime(), 0.0f);
    EXPECT_EQ(s->GetPosTrack()->GetKey(1).GetTime(), 0.5f);
    EXPECT_EQ(s->GetPosTrack()->GetKey(2).GetTime(), 1.5f);
    EXPECT_EQ(s->GetRotTrack()->GetKey(1).GetTime(), 3.0f);
    ASSERT_NE(s->GetPosTrack()->GetInterpolator(), nullptr);
    ASSERT_NE(s->GetRotTrack()->GetInterpolator(), nullptr);
    // 0.25 is halfway between the first key, x = 0 at time 0, and the second, x = 2 at time 0.5,
    // so the result is 1.
    EXPECT_EQ(s->GetPosTrack()->GetValueAtTime(0.25f).x, 1.0f);
    // The rotation track is the longer one and sets the time of the motion. The position track
    // still has its three keys: unlike morph tracks, it gets no end key.
    EXPECT_EQ(motion->GetMaxTime(), 3.0f);
}

TEST_F(XsmTest, RotationKeysAreStoredAsSixteenBitNumbers) {
    SubMotionRecord sub = Sub("Long_Head");
    // -0.5 * 32767 = -16383.5 is cut towards zero and stored as -16383. The last key is the
    // identity with its sign turned; q and -q are the same rotation, and the loader stores it with
    // a positive w.
    sub.rotKeys = {{0.0f, Quat(0, 0, 0, 1)}, {1.0f, Quat(-0.5f, 0, 0, 0.8660254f)}, {2.0f, Quat(0, 0, 0, -1)}};
    for (Endian::EEndianType order : kOrders) {
        Writer w = MotionWriter(order);
        w.SubMotionChunk(sub);
        SkeletalMotionPtr motion = LoadMotion(w.GetFile().bytes);
        const Kinema::QuaternionKeyTrack* track = motion->GetSubMotion(0)->GetRotTrack();
        const KCore::TCompressedQuaternion<float, short>& identity = track->GetKey(0).GetStorageValue();
        EXPECT_EQ(identity.x, 0);
        EXPECT_EQ(identity.w, 32767);
        EXPECT_EQ(track->GetKey(1).GetStorageValue().x, -16383);
        EXPECT_EQ(track->GetKey(2).GetStorageValue().w, 32767);
    }
}

TEST_F(XsmTest, ScaleKeysAreConsumedAndChangeNothing) {
    SubMotionRecord plain = Sub("Long_Thigh_R");
    plain.posKeys = {{0.0f, Vec3(1, 1, 1)}, {1.0f, Vec3(2, 2, 2)}};
    SubMotionRecord scaled = plain;
    // The last scale key is at 2.0, a second after the last position key. If the scale keys became
    // a track, the maximum time would differ from that of the plain motion.
    scaled.scaleKeys = {{0.0f, Vec3(2, 2, 2)}, {1.0f, Vec3(3, 3, 3)}, {2.0f, Vec3(1, 1, 1)}};
    scaled.scaleRotKeys = {{0.0f, Quat(0, 1, 0, 0)}};
    Writer a = MotionWriter(), b = MotionWriter();
    a.SubMotionChunk(plain);
    b.SubMotionChunk(scaled);
    // A sub-motion after the one with scale keys shows that the reader stands at the right byte: a
    // miscounted scale key would garble this chunk.
    a.SubMotionChunk(Sub("after"));
    b.SubMotionChunk(Sub("after"));
    // A scale key takes 16 bytes, a time and three floats; a scale rotation key takes 20, a time
    // and four floats. Three of the first and one of the second make 68 bytes.
    EXPECT_EQ(b.GetFile().bytes.size() - a.GetFile().bytes.size(), 3u * 16 + 20);
    // The motion with scale keys is loaded last, so the report checked below is the one for that
    // file.
    SkeletalMotionPtr x = LoadMotion(a.GetFile().bytes), y = LoadMotion(b.GetFile().bytes);
    ASSERT_EQ(y->GetNumSubMotions(), 2u);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE);
    EXPECT_EQ(y->GetSubMotion(0)->GetPosTrack()->GetNumKeys(), 2u);
    EXPECT_EQ(y->GetSubMotion(0)->GetPosTrack()->GetKey(1).GetValue().x, 2.0f);
    EXPECT_EQ(x->GetMaxTime(), y->GetMaxTime());
}

TEST_F(XsmTest, SubMotionErrorsAreKeptOnlyWhenTheSettingsSaySo) {
    SubMotionRecord sub = Sub("Long_Hips");
    sub.maxError = 0.25f;
    Writer w = MotionWriter(Endian::ENDIAN_BIG);
    w.SubMotionsChunk({sub, Sub("Long_Waist")});
    // Without settings the errors are loaded, so the default matches the switch being on.
    SkeletalMotionPtr on = LoadMotion(w.GetFile().bytes);
    ASSERT_EQ(on->GetNumSubMotions(), 2u);
    EXPECT_EQ(on->GetSubMotion(0)->GetMotionLODMaxError(), 0.25f);
    EXPECT_EQ(on->GetMaxMotionLODError(), 0.25f);
    Importer::SkeletalMotionSettings settings;
    // The error is still in the file and its bytes must be consumed, but the sub-motion keeps
    // FLT_MAX.
    settings.mLoadMotionLODErrors = false;
    SkeletalMotionPtr off = LoadMotion(w.GetFile().bytes, &settings);
    EXPECT_EQ(off->GetSubMotion(0)->GetMotionLODMaxError(), FLT_MAX);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE);
}

TEST_F(XsmTest, ASubMotionsChunkAddsToTheSubMotionsReadBefore) {
    Writer w = MotionWriter();
    w.SubMotionChunk(Sub("one"));
    w.SubMotionsChunk({Sub("two"), Sub("three")});
    SkeletalMotionPtr motion = LoadMotion(w.GetFile().bytes);
    ASSERT_EQ(motion->GetNumSubMotions(), 3u);
    EXPECT_STREQ(motion->GetSubMotion(0)->GetName(), "one");
    EXPECT_STREQ(motion->GetSubMotion(2)->GetName(), "three");
}

// The bytes are put together without the writer, so a mistake shared by writer and loader cannot
// cancel itself out here.
TEST_F(XsmTest, AChunkByHandInBigEndianLoads) {
    // Chunk 200 big-endian: identity rotations written as (0, 0, 0, 1), pose position (0, 1, 0),
    // one position key (0, 0, 2) at time 0.5, node "x".
    std::vector<uint8_t> bytes = {'X', 'S', 'M', ' ', 3, 0, 1, 0, 0, 0, 0, 200, 0, 0, 0, 149, 0, 0, 0, 1};
    // IEEE 754 floats with the highest byte first: 0x3F800000 is 1, 0x40000000 is 2 and 0x3F000000
    // is 0.5.
    const uint8_t one[4] = {0x3F, 0x80, 0, 0}, two[4] = {0x40, 0, 0, 0}, half[4] = {0x3F, 0, 0, 0};
    auto put = [&bytes](const uint8_t* w) { bytes.insert(bytes.end(), w, w + 4); };
    auto zero = [&bytes](int n) { bytes.insert(bytes.end(), 4 * n, 0); };
    // Four rotations of 16 bytes take 64 bytes. The four vectors after them take 48, which puts
    // the key counts 112 bytes into the record.
    for (int q = 0; q < 4; ++q) {
        zero(3);
        put(one);
    }
    zero(1), put(one), zero(1);     // pose position
    put(one), put(one), put(one);   // pose scale
    zero(3);                        // bind position
    put(one), put(one), put(one);   // bind scale
    bytes.insert(bytes.end(), {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // P 1, Q 0, S 0, T 0
    // The length of the name comes before its characters, and there is no terminating zero. The
    // chunk size of 149 is 112 for the pose, 16 for the counts, 5 for the name and 16 for the key.
    bytes.insert(bytes.end(), {0, 0, 0, 1, 'x'});
    // In the file the value of a key comes before its time, the reverse of the order in the key
    // records of the tests.
    zero(2), put(two), put(half);
    SkeletalMotionPtr motion = LoadMotion(bytes);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
    ASSERT_EQ(motion->GetNumSubMotions(), 1u);
    EXPECT_EQ(motion->GetSubMotion(0)->GetPosePos().y, 1.0f);
    EXPECT_EQ(motion->GetSubMotion(0)->GetPosTrack()->GetKey(0).GetValue().z, 2.0f);
    EXPECT_EQ(motion->GetSubMotion(0)->GetPosTrack()->GetKey(0).GetTime(), 0.0f);
}

// A motion built through the data model, as a motion builder makes it.
Kinema::SkeletalMotion* BuildMotion() {
    // The caller takes over the motion and has to delete it.
    Kinema::SkeletalMotion* motion = new Kinema::SkeletalMotion("built");
    const char* names[] = {"Long_Hips", "Long_Waist", "Long_Head"};
    for (int n = 0; n < 3; ++n) {
        Kinema::SkeletalSubMotion* sub = new Kinema::SkeletalSubMotion(names[n]);
        sub->SetPosePos(Vec3(0, 0, 100.0f + n));
        sub->SetBindPosePos(Vec3(0, 0, 90.0f + n));
        sub->SetBindPoseRot(Quat(0, 0, 0.2f, 0.9797959f));
        Kinema::Vector3KeyTrack* pos = sub->CreatePosTrack();
        Kinema::QuaternionKeyTrack* rot = sub->CreateRotTrack();
        // The number of keys is set first, because SetKey below fills the slots by index.
        pos->SetNumKeys(30);
        rot->SetNumKeys(30);
        for (unsigned short k = 0; k < 30; ++k) {
            // The angle swings between -0.3 and 0.3, and the phase n makes each sub-motion differ,
            // so mixed-up tracks would show. The last key is at 29/30, not at 1.
            const float t = k / 30.0f, a = 0.3f * std::sin(t * 6.0f + n);
            pos->SetKey(k, t, Vec3(a, 2 * a, 100.0f + n));
            // A rotation by a about the x axis, built from the half angle; sine and cosine of the
            // same angle give it length 1.
            rot->SetKey(k, t, Quat(std::sin(a / 2), 0, 0, std::cos(a / 2)));
        }
        pos->SetInterpolator(new Kinema::LinearInterpolator<Vec3, Vec3>());
        rot->SetInterpolator(new Kinema::LinearQuaternionInterpolator<KCore::TCompressedQuaternion<float, short>>());
        // Init comes once the keys and the interpolator are in place.
        pos->Init();
        rot->Init();
        motion->AddSubMotion(sub);
    }
    // The maximum time is derived from the tracks, so it is updated after the last sub-motion has
    // been added.
    motion->UpdateMaxTime();
    return motion;
}

TEST_F(XsmTest, AWrittenMotionComesBackInBothOrders) {
    // The file is written without asking for the axes as given, so the fixture is switched to the
    // game's axes before the first load. The values must then come back unchanged from the round
    // trip.
    UseGameAxes();
    SkeletalMotionPtr built(BuildMotion());
    std::vector<SkeletalMotionPtr> loaded;
    for (Endian::EEndianType order : kOrders) {
        loaded.push_back(LoadMotion(animfile::WriteSkeletalMotionFile(*built, order, "built").bytes));
        ASSERT_NE(loaded.back(), nullptr);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
    }
    for (const SkeletalMotionPtr& motion : loaded) {
        EXPECT_EQ(motion->GetMaxTime(), built->GetMaxTime());
        EXPECT_EQ(motion->GetFPS(), 30.0f);
        ASSERT_EQ(motion->GetNumSubMotions(), 3u);
        for (unsigned int i = 0; i < 3; ++i) {
            const Kinema::SkeletalSubMotion* want = built->GetSubMotion(i);
            const Kinema::SkeletalSubMotion* got = motion->GetSubMotion(i);
            EXPECT_STREQ(got->GetName(), want->GetName());
            EXPECT_EQ(got->GetPosePos().z, want->GetPosePos().z);
            EXPECT_NEAR(got->GetBindPoseRot().z, want->GetBindPoseRot().z, 1e-4f);
            for (unsigned short k = 0; k < 30; ++k) {
                // The times can be compared exactly, because the first key is at 0 and shifting
                // the track changes nothing.
                EXPECT_EQ(got->GetPosTrack()->GetKey(k).GetTime(), want->GetPosTrack()->GetKey(k).GetTime());
                EXPECT_EQ(got->GetPosTrack()->GetKey(k).GetValue().y, want->GetPosTrack()->GetKey(k).GetValue().y);
                const auto& s = got->GetRotTrack()->GetKey(k).GetStorageValue();
                const auto& t = want->GetRotTrack()->GetKey(k).GetStorageValue();
                // Within the compression step (the rotation is normalised again on reading).
                EXPECT_LE(std::abs(s.x - t.x), 2);
                EXPECT_LE(std::abs(s.w - t.w), 2);
            }
        }
    }
    // Both orders give the same bytes in memory.
    for (unsigned int i = 0; i < 3; ++i)
        for (unsigned short k = 0; k < 30; ++k) {
            // No tolerance here: once the byte order is resolved, both files hold the same numbers
            // and go through the same arithmetic.
            const auto& a = loaded[0]->GetSubMotion(i)->GetRotTrack()->GetKey(k).GetStorageValue();
            const auto& b = loaded[1]->GetSubMotion(i)->GetRotTrack()->GetKey(k).GetStorageValue();
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.w, b.w);
        }
}

TEST_F(XsmTest, AMotionFileIsLoadedByName) {
    TempDir dir;
    const std::string path = dir / "m.xsm";
    Writer w = MotionWriter();
    w.SubMotionChunk(Sub("Long_Hips"));
    // The string is built from a range of bytes and not from a C string, since the file contains
    // zero bytes that would end it early.
    dir.Write("m.xsm", std::string(w.GetFile().bytes.begin(), w.GetFile().bytes.end()));
    // Uses the importer directly, because the fixture's loader takes bytes in memory and this test
    // is about opening a file by its path.
    SkeletalMotionPtr motion(Importer().LoadSkeletalMotion(path.c_str()));
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->GetNumSubMotions(), 1u);
    EXPECT_TRUE(Logged("  + Loading successfully finished"));
}

TEST_F(XsmTest, TracksLongerThanATrackHoldsEndTheLoad) {
    // 65536 is the first count a track cannot hold and would become 0 if cut to 16 bits;
    // 0xFFFFFFFF is the largest the field can carry.
    for (uint32_t keys : {65536u, 0xFFFFFFFFu}) {
        Writer w = MotionWriter();
        w.SubMotionChunk(Sub("kept"));
        SubMotionRecord sub = Sub("long");
        w.SubMotionsChunk({sub});
        std::vector<uint8_t> bytes = w.GetFile().bytes;
        // The position key count of the second chunk's record.
        const size_t at = w.GetFile().chunks[1].offset + 12 + 4 + 112;
        // The offset skips the 12-byte chunk header, the 4-byte record count and 112 bytes of pose
        // data. The value is little-endian because the writer was created with its default order.
        Endian::WriteUInt32(&bytes[at], keys, Endian::ENDIAN_LITTLE);
        SkeletalMotionPtr motion = LoadMotion(bytes);
        ASSERT_NE(motion, nullptr);
        EXPECT_EQ(motion->GetNumSubMotions(), 1u);
        EXPECT_EQ(Report().mResult, Report::RESULT_PARTIAL);
        // The keys themselves are not in the file. The reason must still name the limit of a
        // track, so the count has to be checked before the data is found to run out.
        EXPECT_NE(std::string(Report().mReason).find("a track holds at most 65535"), std::string::npos)
            << Report().mReason;
    }
}

TEST_F(XsmTest, ASubMotionsChunkCutShortKeepsTheRecordsReadAndNoEmptyEntry) {
    Writer w = MotionWriter(Endian::ENDIAN_BIG);
    SubMotionRecord a = Sub("a"), b = Sub("b");
    b.posKeys = {{0, Vec3(1, 1, 1)}, {1, Vec3(2, 2, 2)}};
    w.SubMotionsChunk({a, b, Sub("c")});
    const std::vector<uint8_t>& full = w.GetFile().bytes;
    // Starts at 8, the bare file header, which is a complete motion without chunks. From 9 on the
    // single chunk is cut at every byte, in its header, in a record or in the keys, and what was
    // read before the cut is kept.
    for (size_t n = 8; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        SkeletalMotionPtr motion = LoadMotion(std::vector<uint8_t>(full.begin(), full.begin() + n));
        ASSERT_NE(motion, nullptr);
        EXPECT_EQ(Report().mResult, n == 8 ? Report::RESULT_COMPLETE : Report::RESULT_PARTIAL);
        // The list must not be enlarged to the announced three entries ahead of reading, or the
        // records not reached would stay behind as null.
        for (unsigned int i = 0; i < motion->GetNumSubMotions(); ++i) EXPECT_NE(motion->GetSubMotion(i), nullptr);
    }
}

TEST_F(XsmTest, EveryMutationOfASmallMotionEndsAsExpectedInsideItsImage) {
    for (Endian::EEndianType order : kOrders) {
        // The axes are left to the writer's default here, unlike in MotionWriter.
        Writer w(animfile::FILE_MOTION, order);
        MotionInfoRecord info;
        info.motionName = "small";
        w.MotionInfoChunk(1, info);
        SubMotionRecord hips = Sub("Long_Hips");
        hips.posKeys = {{0, Vec3(0, 0, 90)}, {1, Vec3(0, 0, 91)}};
        hips.rotKeys = {{0, Quat()}, {1, Quat(0, 0, 0.1f, 0.995f)}};
        hips.scaleKeys = {{0, Vec3(1, 1, 1)}};
        // Information and sub-motion chunks appear in both forms, and the sub-motion has position,
        // rotation and scale keys, so that the mutations reach each of these readers.
        w.SubMotionChunk(hips);
        w.MotionInfoChunk(2, info);
        w.SubMotionsChunk({hips, Sub("Long_Waist")});
        const std::vector<animfile::Mutant> mutants = animfile::Mutations(w.GetFile());
        EXPECT_GT(mutants.size(), 50u);
        for (const animfile::Mutant& m : mutants) {
            SCOPED_TRACE(m.name);
            SkeletalMotionPtr motion = LoadMotion(m.bytes);
            if (!m.damaged) {
                ASSERT_NE(motion, nullptr);
                EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
            } else {
                EXPECT_NE(Report().mResult, Report::RESULT_COMPLETE);
                // The motion is null exactly when the load was refused; with a partial result
                // there must be a motion to look at.
                EXPECT_EQ(motion == nullptr, Report().mResult == Report::RESULT_REFUSED);
            }
            if (motion) {
                for (unsigned int i = 0; i < motion->GetNumSubMotions(); ++i) EXPECT_NE(motion->GetSubMotion(i), nullptr);
            }
        }
        // Truncation at each byte.
        for (size_t n = 0; n < w.GetFile().bytes.size(); ++n) {
            SkeletalMotionPtr motion =
                LoadMotion(std::vector<uint8_t>(w.GetFile().bytes.begin(), w.GetFile().bytes.begin() + n));
            // Fewer than 8 bytes cannot hold the file header, so nothing is returned. From 8 bytes
            // on there is always a motion, however little it contains.
            EXPECT_EQ(motion == nullptr, n < 8) << n;
            bool atBoundary = n == 8;
            // A chunk ends at its offset plus 12 bytes of header plus its size; the first one
            // starts at 8, so with size s it ends at 20 + s. A file cut exactly there has only
            // whole chunks and counts as complete, while every other cut is partial.
            for (const animfile::ChunkSpan& chunk : w.GetFile().chunks) atBoundary |= chunk.offset + 12 + chunk.size == n;
            if (n >= 8) {
                EXPECT_EQ(Report().mResult, atBoundary ? Report::RESULT_COMPLETE : Report::RESULT_PARTIAL) << n;
            }
        }
    }
}

}  // namespace

}  // namespace xsm_test
