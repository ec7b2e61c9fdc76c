/*
 * Tests the player profile: the fixed 220064-byte big-endian image it is saved as, its defaults,
 * and the rules that work on its body measures, difficulties, workout history, challenges, week
 * plan and milestones. The image tests build a profile, turn it into bytes, change bytes at fixed
 * offsets and read them back, so the offsets here are a second, independent statement of the save
 * layout. The rule tests set fields directly and check what the methods return or store. Results
 * depend on global state, namely the rand seed, the host language and calendar date, the exercise
 * table and the mixer levels, so the fixture and helpers set what each test needs. The last tests
 * run the fctool program on files made from such images.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sdk/os/os.h"
#include "sdk/sc/sc.h"
#include "sound/game/sndmixer.h"
#include "tests/support/golden.h"
#include "tests/support/test_support.h"
#include "workout/exercise.h"
#include "workout/exercisedb.h"
#include "workout/profile.h"
#include "workout/profile_image.h"

namespace {

using Image = std::vector<unsigned char>;

// Dates are consecutive Julian day numbers, so plain arithmetic moves by days: APR_1_2009 - 17 is
// 15 March 2009. The calendar and the plan day store this number, while history and challenge
// entries store year, month and day apart.
constexpr int APR_1_2009 = 2454923;  // a Wednesday
constexpr int APR_5_2009 = 2454927;  // a Sunday
// Profiles built from the same seed get the same default week plan, which lets tests compare whole
// images byte for byte.
constexpr unsigned int SEED = 7;

// Stores the highest byte first whatever the host's byte order: for i = 0 the shift is 24, for i =
// 3 it is 0. The caller must leave room for four bytes, since nothing checks the offset.
void PutU32(Image& image, size_t offset, unsigned int v) {
    for (int i = 0; i < 4; ++i) image[offset + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}
void PutU16(Image& image, size_t offset, unsigned int v) {
    image[offset] = static_cast<unsigned char>(v >> 8);
    image[offset + 1] = static_cast<unsigned char>(v);
}
// Copies the float's bits instead of converting its value, so 63.0f is stored as 0x427C0000. Tests
// that need a NaN or an infinity pass the bit pattern straight to PutU32.
void PutF32(Image& image, size_t offset, float f) {
    unsigned int bits;
    std::memcpy(&bits, &f, 4);
    PutU32(image, offset, bits);
}
unsigned int GetU32(const Image& image, size_t offset) {
    // The first byte is made unsigned before the shift by 24, because a byte of 0x80 or more would
    // not fit a signed int there. The other bytes are promoted to int and stay small enough.
    return static_cast<unsigned int>(image[offset]) << 24 | image[offset + 1] << 16 | image[offset + 2] << 8 |
           image[offset + 3];
}

Image ImageOf(const TPlayerProfile& p) {
    // The buffer starts as 0xAA and not as zero, so a byte that the writer leaves out shows up as
    // a difference from the expected image.
    Image image(PROFILE_IMAGE_SIZE, 0xAA);
    WriteProfileImage(p, image.data());
    return image;
}

std::unique_ptr<CProfile> NewProfile(unsigned int uiSeed = SEED) {
    // The constructor picks the default week pattern with rand, so the seed has to be set just
    // before it. This restarts the global generator for the whole process.
    std::srand(uiSeed);
    return std::unique_ptr<CProfile>(new CProfile);
}

// Which of the three default week patterns the reset picks after srand(seed).
int PatternOfSeed(unsigned int uiSeed) {
    // Repeats the draw that the reset makes, and so holds only while that draw is the first rand
    // call after the seed. It also restarts the global generator, so build the profile through
    // NewProfile, which seeds again.
    std::srand(uiSeed);
    return std::rand() % 3;
}
// Weekday indexes with a default workout, Sunday being 0: the first row means Tuesday, Thursday
// and Saturday.
const int DEFAULT_PATTERNS[3][3] = {{2, 4, 6}, {0, 2, 5}, {1, 3, 6}};

class Profile : public ::testing::Test {
protected:
    // Some tests change the language or the calendar date and leave them changed, so all three
    // settings are put back before each test. English makes the default unit system 1, and 1 April
    // 2009 becomes today.
    void SetUp() override {
        SCHostGetSettings().language = SC_LANG_ENGLISH;
        SCHostGetSettings().tvFormat = 0;
        OSHostSetCalendarBase(2009, 4, 1);
    }
};

// ---- The saved image ------------------------------------------------------------------------

// The default image built by hand from the record's offset table.
Image ExpectedDefaultImage(int iPattern, unsigned int uiMetric) {
    // Zero is the expected value of every byte not set below, which covers the name, the calendar,
    // the history, both counts and the gaps between fields.
    Image image(PROFILE_IMAGE_SIZE, 0);
    PutF32(image, 104, 63.0f);
    PutF32(image, 108, 140.0f);
    PutU32(image, 116, 1978);
    PutU32(image, 136, 1);
    // The plan is seven 32-bit values from offset 144, Sunday first. Pattern {2, 4, 6} therefore
    // puts 3 at offsets 152, 160 and 168.
    for (int iDay : DEFAULT_PATTERNS[iPattern]) PutU32(image, 144 + 4 * iDay, 3);
    // All 900 challenge entries carry these defaults although the challenge count is 0, because
    // entry 0 supplies the weight before the first challenge is recorded.
    for (int i = 0; i < 900; ++i) {
        const size_t e = 146816 + 80 * i;
        PutU32(image, e + 16, 78);
        PutU32(image, e + 20, 120);
        PutU32(image, e + 24, 150);
        // The five values lie at e + 32 to e + 48, each -1 for no result. The eight bytes after
        // them stay zero, and the three area results follow at e + 60.
        for (int v = 0; v < 5; ++v) PutU32(image, e + 32 + 4 * v, 0xFFFFFFFFu);
        PutU32(image, e + 60, 0xFFFFFFFFu);
        PutU32(image, e + 64, 0xFFFFFFFFu);
        PutU32(image, e + 68, 0xFFFFFFFFu);
        PutU32(image, e + 72, 1);
    }
    PutU32(image, 219936, 10);
    PutU32(image, 219940, 10);
    PutU32(image, 219944, 10);
    // Only four characters are copied; the zero fill supplies the terminator.
    std::memcpy(&image[219948], "3520", 4);
    PutU32(image, 219960, uiMetric);
    return image;
}

TEST_F(Profile, DefaultImageHasEveryValueAtItsOffset) {
    std::unique_ptr<CProfile> p = NewProfile();
    const Image image = ImageOf(*p);
    ASSERT_EQ(image.size(), 220064u);
    // These two checks pin the float format on their own, so an error shared by PutF32 and the
    // expected image would still be seen.
    EXPECT_EQ(GetU32(image, 104), 0x427C0000u);  // 63.0
    EXPECT_EQ(GetU32(image, 108), 0x430C0000u);  // 140.0
    const Image expected = ExpectedDefaultImage(PatternOfSeed(SEED), 1);
    // Comparing byte by byte lets a failure name the first wrong offset, which can be looked up in
    // the layout; comparing whole vectors would not.
    for (size_t i = 0; i < image.size(); ++i) ASSERT_EQ(image[i], expected[i]) << "byte " << i;
}

// The golden bytes contain the week pattern drawn for SEED, so a change of seed or of a default
// value can make the file differ.
TEST_F(Profile, DefaultImageMatchesTheGoldenFile) {
    const std::string path = std::string(FC_SOURCE_DIR) + "/tests/workout/golden/default_profile.bin";
    std::unique_ptr<CProfile> p = NewProfile();
    const Image image = ImageOf(*p);
    EXPECT_TRUE(BytesMatchGolden(std::string(image.begin(), image.end()), path));
}

TEST_F(Profile, DefaultImageRoundTripsByteForByte) {
    std::unique_ptr<CProfile> p = NewProfile();
    const Image image = ImageOf(*p);
    // Another seed can give the target a different week plan, so a read that left the plan alone
    // has a chance to show up in the comparison.
    std::unique_ptr<CProfile> q = NewProfile(SEED + 1);
    ASSERT_TRUE(bReadProfileImage(image.data(), image.size(), q.get()));
    EXPECT_TRUE(ImageOf(*q) == image);
}

// An image with random bytes everywhere but in the fields that loading checks.
Image RandomUsableImage(unsigned int uiSeed) {
    // The generator is local and seeded, so a failing seed gives the same image on each run, and
    // the rand state that profiles use is left alone.
    std::mt19937 rng(uiSeed);
    Image image(PROFILE_IMAGE_SIZE);
    // Random bytes go in first and the checked fields are overwritten afterwards. What stays
    // random shows whether unchecked bytes survive a load and a save.
    for (unsigned char& b : image) b = static_cast<unsigned char>(rng());
    image[99] = 0;      // name terminator
    image[219955] = 0;  // password terminator
    PutU32(image, 100, 1);
    PutF32(image, 104, 66.5f);
    PutF32(image, 108, 131.0f);
    PutU32(image, 120, 12);
    PutU32(image, 124, 30);
    PutU32(image, 128, 2);
    PutU32(image, 136, 5);
    // The 1024 calendar entries of 20 bytes start at 172, so the write index is at 20652 and the
    // count at 20656. With both at 1024 the calendar is full, and every entry counts as in use.
    PutU32(image, 172 + 20480, 1024);
    PutU32(image, 172 + 20484, 1024);
    image[20660] = 1;
    // With 900 workouts and 900 challenges in use, no entry escapes the reader's checks, which is
    // why the loops below give each one usable dates and numbers.
    PutU32(image, 146808, 900);
    PutU32(image, 218816, 900);
    // Gives the four flag bytes the values 0, 1, 0, 1 in turn; the reader refuses a 2 in such a
    // flag.
    for (size_t i = 219924; i < 219928; ++i) image[i] = static_cast<unsigned char>(i & 1);
    PutU32(image, 219936, 0);
    PutU32(image, 219940, 5);
    PutU32(image, 219944, 10);
    image[219956] = 1;
    PutU32(image, 219960, 0);
    PutU32(image, 220056, 7);
    PutU32(image, 220060, 2);
    // The dates, counts and numbers the game computes with.
    PutU32(image, 116, 1900 + rng() % 201);
    PutU32(image, 20664, 0);
    PutU32(image, 20760, 2);
    // A day's plan runs from 0 to 16, as 17 is refused. The four-byte steps start at Sunday's
    // entry.
    for (size_t i = 0; i < 7; ++i) PutU32(image, 144 + 4 * i, rng() % 17);
    for (size_t i = 0; i < 7; ++i) PutU32(image, 220020 + 4 * i, rng() % 10000);
    PutU32(image, 146812, rng() % 10000);
    PutU32(image, 218820, rng() % 10000);
    PutF32(image, 220048, 50.0f);
    PutF32(image, 220052, 1750.0f);
    // Sets year 1900 to 2100, month 1 to 12 and day 1 to 31 without matching the day to the month,
    // so 31 February can occur. Hour, weekday, minute and second keep their random bytes.
    auto date = [&](size_t offset) {
        PutU16(image, offset, 1900 + rng() % 201);
        PutU16(image, offset + 2, 1 + rng() % 12);
        PutU16(image, offset + 8, 1 + rng() % 31);
    };
    // Walks the 900 history records of 140 bytes, from 20808 up to the history count at 146808.
    for (size_t w = 20808; w < 146808; w += 140) {
        date(w);
        PutU32(image, w + 16, rng() % 10001);
        // The fields from w + 20 on are floats, except for three integers at w + 92, w + 96 and w
        // + 100, which keep their random bytes. Multiples of 1/8 are exact in a float, and none of
        // them is a NaN.
        for (size_t f = w + 20; f < w + 140; f += 4)
            if (f < w + 92 || f >= w + 104) PutF32(image, f, static_cast<float>(rng() % 1000) / 8.0f);
    }
    for (size_t c = 146816; c < 218816; c += 80) {
        date(c);
        PutF32(image, c + 76, static_cast<float>(rng() % 1000) / 8.0f);
    }
    for (size_t e = 172; e < 172 + 20480; e += 20) {
        // Two draws in three give a day from 2415021 (1 January 1900) to 2488434 (31 December
        // 2100). The rest give 0 or, by unsigned wraparound, -1, so both of those have to pass as
        // calendar dates too.
        const unsigned int uiDay = rng() % 3 ? 2415021 + rng() % 73414 : 0u - rng() % 2;
        PutU32(image, e, uiDay);
        // Gives a focus from -1 to 6: a draw of 0 minus 1 wraps to 0xFFFFFFFF, which reads as -1.
        PutU32(image, e + 8, rng() % 8 - 1);
    }
    return image;
}

TEST_F(Profile, EveryByteOfAUsableImageRoundTrips) {
    for (unsigned int uiSeed : {1u, 2u, 3u}) {
        const Image image = RandomUsableImage(uiSeed);
        std::unique_ptr<CProfile> p = NewProfile();
        std::string reason;
        // The reason is printed on failure, so a new check in the reader that this generator does
        // not satisfy names the field to fix in RandomUsableImage.
        ASSERT_TRUE(bReadProfileImage(image.data(), image.size(), p.get(), &reason)) << reason;
        const Image again = ImageOf(*p);
        for (size_t i = 0; i < image.size(); ++i) ASSERT_EQ(again[i], image[i]) << "byte " << i;
    }
}

TEST_F(Profile, FieldsLandAtTheirOffsetsBigEndian) {
    std::unique_ptr<CProfile> p = NewProfile();
    // Each row changes one field through a setter and gives the bytes it must produce. Several
    // values, such as gender 0x01020304, are outside what the reader accepts; that works because
    // this test only writes images, and distinct bytes expose a wrong order.
    const struct {
        const char* field;
        void (*set)(CProfile&);
        // Offsets into tables are the base plus a whole number of records: 20948 is history record
        // 1 (20808 + 140) and 146976 is challenge 2 (146816 + 2 * 80).
        size_t offset;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"gender", [](CProfile& q) { q.m_iGender = 0x01020304; }, 100, {1, 2, 3, 4}},
        {"birth day", [](CProfile& q) { q.m_iBirthDay = -2; }, 124, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"weight-loss goal", [](CProfile& q) { q.m_iWeightLossGoal = 20; }, 132, {0, 0, 0, 20}},
        {"week plan Saturday", [](CProfile& q) { q.m_aiWeekPlan[6] = 0x0A0B0C0D; }, 168, {10, 11, 12, 13}},
        {"calendar entry 1 day", [](CProfile& q) { q.m_oCalendar.m_aoWorkouts[1].iDate = APR_1_2009; }, 192,
         {0x00, 0x25, 0x75, 0x8B}},
        {"calendar entry 1 length", [](CProfile& q) { q.m_oCalendar.m_aoWorkouts[1].ucDuration = 3; }, 196, {3}},
        {"calendar entry 1 focus", [](CProfile& q) { q.m_oCalendar.m_aoWorkouts[1].eWorkoutWhim = 5; }, 200,
         {0, 0, 0, 5}},
        {"calendar entry 1 flag 5", [](CProfile& q) { q.m_oCalendar.m_aoWorkouts[1].abSpecialWO[5] = 1; }, 209, {1}},
        {"calendar write index", [](CProfile& q) { q.m_oCalendar.m_uiIndex = 513; }, 20652, {0, 0, 2, 1}},
        {"calendar count", [](CProfile& q) { q.m_oCalendar.m_uiNumValid = 1024; }, 20656, {0, 0, 4, 0}},
        {"plan generated", [](CProfile& q) { q.m_bWorkoutDaysGenerated = 1; }, 20660, {1}},
        {"plan day", [](CProfile& q) { q.m_iPlanDay = APR_1_2009; }, 20664, {0x00, 0x25, 0x75, 0x8B}},
        {"start feel", [](CProfile& q) { q.m_iStartFeelAnswer = 2; }, 20760, {0, 0, 0, 2}},
        {"history 0 year", [](CProfile& q) { q.m_aoHistory[0].m_oDate.m_usYear = 2009; }, 20808, {0x07, 0xD9}},
        {"history 0 month", [](CProfile& q) { q.m_aoHistory[0].m_oDate.m_usMonth = 4; }, 20810, {0, 4}},
        {"history 0 hour", [](CProfile& q) { q.m_aoHistory[0].m_oDate.m_usHour = 13; }, 20812, {0, 13}},
        {"history 0 weekday", [](CProfile& q) { q.m_aoHistory[0].m_oDate.m_usDayOfWeek = 3; }, 20814, {0, 3}},
        {"history 0 day", [](CProfile& q) { q.m_aoHistory[0].m_oDate.m_usDay = 31; }, 20816, {0, 31}},
        {"history 0 minute", [](CProfile& q) { q.m_aoHistory[0].m_oDate.m_usMinute = 59; }, 20818, {0, 59}},
        {"history 0 second", [](CProfile& q) { q.m_aoHistory[0].m_oDate.m_usSecond = 58; }, 20820, {0, 58}},
        {"history 1 length", [](CProfile& q) { q.m_aoHistory[1].m_iLength = 45; }, 20808 + 140 + 16, {0, 0, 0, 45}},
        {"history 1 seconds of area 5", [](CProfile& q) { q.m_aoHistory[1].m_afSeconds[5] = 1.0f; }, 20948 + 40,
         {0x3F, 0x80, 0, 0}},
        {"history 1 feel of area 1", [](CProfile& q) { q.m_aoHistory[1].m_afFeel[1] = 2.0f; }, 20948 + 48,
         {0x40, 0, 0, 0}},
        {"history 1 difficulty of area 2", [](CProfile& q) { q.m_aoHistory[1].m_afDifficulty[2] = -2.0f; },
         20948 + 76, {0xC0, 0, 0, 0}},
        {"history 1 last level", [](CProfile& q) { q.m_aoHistory[1].m_iLastWorkoutLevel = 2; }, 20948 + 92,
         {0, 0, 0, 2}},
        {"history 1 outside", [](CProfile& q) { q.m_aoHistory[1].m_bOutsideActivity = 1; }, 20948 + 96, {0, 0, 0, 1}},
        {"history 1 type", [](CProfile& q) { q.m_aoHistory[1].m_iActivityType = 9; }, 20948 + 100, {0, 0, 0, 9}},
        {"history 1 performance", [](CProfile& q) { q.m_aoHistory[1].m_fPerformance = -1.0f; }, 20948 + 104,
         {0xBF, 0x80, 0, 0}},
        {"history 1 calories", [](CProfile& q) { q.m_aoHistory[1].m_fCalories = 0.5f; }, 20948 + 108,
         {0x3F, 0, 0, 0}},
        {"history 1 first total", [](CProfile& q) { q.m_aoHistory[1].m_fMetersRun = 3.0f; }, 20948 + 112,
         {0x40, 0x40, 0, 0}},
        {"history 1 second total", [](CProfile& q) { q.m_aoHistory[1].m_fWeightLifted = 4.0f; }, 20948 + 116,
         {0x40, 0x80, 0, 0}},
        {"history 1 area 4", [](CProfile& q) { q.m_aoHistory[1].m_afAreaPerformance[4] = 1.0f; }, 20948 + 136,
         {0x3F, 0x80, 0, 0}},
        {"history 899 length", [](CProfile& q) { q.m_aoHistory[899].m_iLength = 7; }, 20808 + 140 * 899 + 16,
         {0, 0, 0, 7}},
        {"history count", [](CProfile& q) { q.m_iNumWorkouts = 900; }, 146808, {0, 0, 0x03, 0x84}},
        {"history total", [](CProfile& q) { q.m_iTotalWorkouts = 901; }, 146812, {0, 0, 0x03, 0x85}},
        {"challenge 2 first reading", [](CProfile& q) { q.m_aoPhysChal[2].m_iFirstReading = 100; }, 146976 + 16,
         {0, 0, 0, 100}},
        {"challenge 2 weight", [](CProfile& q) { q.m_aoPhysChal[2].m_iWeight = 180; }, 146976 + 24, {0, 0, 0, 180}},
        {"challenge 2 value 4", [](CProfile& q) { q.m_aoPhysChal[2].m_aiValues[4] = 5; }, 146976 + 48, {0, 0, 0, 5}},
        {"challenge 2 upper", [](CProfile& q) { q.m_aoPhysChal[2].m_iUpperBodyResult = 40; }, 146976 + 60,
         {0, 0, 0, 40}},
        {"challenge 2 lower", [](CProfile& q) { q.m_aoPhysChal[2].m_iLowerBodyResult = 50; }, 146976 + 64,
         {0, 0, 0, 50}},
        {"challenge 2 core", [](CProfile& q) { q.m_aoPhysChal[2].m_iCoreResult = 60; }, 146976 + 68, {0, 0, 0, 60}},
        {"challenge 2 dance", [](CProfile& q) { q.m_aoPhysChal[2].m_iDanceYogaResult = 2; }, 146976 + 72,
         {0, 0, 0, 2}},
        {"challenge 2 result", [](CProfile& q) { q.m_aoPhysChal[2].m_fResult = 0.5f; }, 146976 + 76,
         {0x3F, 0, 0, 0}},
        {"challenge count", [](CProfile& q) { q.m_iNumPhysChal = 3; }, 218816, {0, 0, 0, 3}},
        {"challenge total", [](CProfile& q) { q.m_iTotalPhysChal = 4; }, 218820, {0, 0, 0, 4}},
        {"exercise flags 0", [](CProfile& q) { q.m_aucExerciseFlags[0] = 3; }, 218824, {3}},
        {"excluded 549", [](CProfile& q) { q.m_abExcludedExercises[549] = 1; }, 219923, {1}},
        {"heart monitor", [](CProfile& q) { q.m_bHeartMonitor = 1; }, 219924, {1}},
        {"hand weights", [](CProfile& q) { q.m_bHandWeights = 1; }, 219927, {1}},
        {"effects volume", [](CProfile& q) { q.m_iEffectsVolume = 4; }, 219944, {0, 0, 0, 4}},
        {"password flag", [](CProfile& q) { q.m_bHasPassword = 1; }, 219956, {1}},
        {"unit system", [](CProfile& q) { q.m_iMetricalSystem = 0; }, 219960, {0, 0, 0, 0}},
        {"workouts of focus 6", [](CProfile& q) { q.m_aiWorkoutsPerFocus[6] = 9; }, 220044, {0, 0, 0, 9}},
        {"second milestone", [](CProfile& q) { q.m_fSecondMilestone = 2.0f; }, 220048, {0x40, 0, 0, 0}},
        {"first milestone", [](CProfile& q) { q.m_fFirstMilestone = 1.0f; }, 220052, {0x3F, 0x80, 0, 0}},
        {"goal part", [](CProfile& q) { q.m_iLongTermGoalPart = 7; }, 220056, {0, 0, 0, 7}},
        {"goal program", [](CProfile& q) { q.m_iLongTermGoalProgram = 2; }, 220060, {0, 0, 0, 2}},
    };
    const Image before = ImageOf(*p);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // A fresh profile for each row, from the same seed as the reference image, keeps the week
        // plan equal and stops one row's change from reaching the next.
        std::unique_ptr<CProfile> q = NewProfile();
        c.set(*q);
        const Image after = ImageOf(*q);
        for (size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(after[c.offset + i], c.bytes[i]) << i;
        // Nothing else moved.
        for (size_t i = 0; i < after.size(); ++i) {
            // The field's own bytes were checked above; all others must equal the reference, so a
            // field that overlaps its neighbour or is written twice fails here.
            if (i >= c.offset && i < c.offset + c.bytes.size()) continue;
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
}

TEST_F(Profile, DamagedImagesAreRefusedAndChangeNothing) {
    std::unique_ptr<CProfile> p = NewProfile();
    const Image good = ImageOf(*p);
    // Each row spoils a usable image in one respect, adding valid neighbours where the check needs
    // them. The text must occur in the reason, so a refusal for some other cause does not count as
    // a pass.
    const struct {
        const char* what;  // a word of the reason
        void (*damage)(Image&);
    } cases[] = {
        {"bytes", [](Image& i) { i.pop_back(); }},
        {"bytes", [](Image& i) { i.push_back(0); }},
        {"bytes", [](Image& i) { i.clear(); }},
        {"name", [](Image& i) { std::memset(&i[0], 'A', 100); }},
        {"password", [](Image& i) { std::memcpy(&i[219948], "12345678", 8); }},
        {"history count", [](Image& i) { PutU32(i, 146808, 901); }},
        {"history count", [](Image& i) { PutU32(i, 146808, 0xFFFFFFFFu); }},
        {"challenge count", [](Image& i) { PutU32(i, 218816, 901); }},
        {"challenge count", [](Image& i) { PutU32(i, 218816, 0x80000000u); }},
        {"calendar count", [](Image& i) { PutU32(i, 20656, 1025); }},
        {"calendar write index", [](Image& i) { PutU32(i, 20652, 1025); }},
        {"music volume", [](Image& i) { PutU32(i, 219936, 11); }},
        {"voice volume", [](Image& i) { PutU32(i, 219940, 0xFFFFFFFFu); }},
        {"effects volume", [](Image& i) { PutU32(i, 219944, 100); }},
        {"gender", [](Image& i) { PutU32(i, 100, 2); }},
        {"unit system", [](Image& i) { PutU32(i, 219960, 2); }},
        {"activity level", [](Image& i) { PutU32(i, 128, 3); }},
        {"long-term goal", [](Image& i) { PutU32(i, 136, 6); }},
        {"body part", [](Image& i) { PutU32(i, 220056, 8); }},
        {"program", [](Image& i) { PutU32(i, 220060, 3); }},
        {"birth month", [](Image& i) { PutU32(i, 120, 13); }},
        {"birth day", [](Image& i) { PutU32(i, 124, 32); }},
        {"password flag", [](Image& i) { i[219956] = 2; }},
        {"workout-days flag", [](Image& i) { i[20660] = 0xFF; }},
        {"heart-monitor flag", [](Image& i) { i[219924] = 2; }},
        {"hand-weights flag", [](Image& i) { i[219927] = 2; }},
        {"height", [](Image& i) { PutU32(i, 104, 0x7FC00000u); }},  // not a number
        {"height", [](Image& i) { PutU32(i, 104, 0x7F800000u); }},  // infinite
        {"height", [](Image& i) { PutF32(i, 104, 1e9f); }},
        {"height", [](Image& i) { PutF32(i, 104, -1.0f); }},
        {"target weight", [](Image& i) { PutU32(i, 108, 0xFF800000u); }},
        // Values the game later takes as an index, a count, a divisor or a date.
        {"start feel answer is 7", [](Image& i) { PutU32(i, 20760, 7); }},
        {"week plan's Monday is -1", [](Image& i) { PutU32(i, 148, 0xFFFFFFFFu); }},
        {"week plan's Saturday is 17", [](Image& i) { PutU32(i, 168, 17); }},
        {"birth year is -1", [](Image& i) { PutU32(i, 116, 0xFFFFFFFFu); }},
        {"birth year is 2101", [](Image& i) { PutU32(i, 116, 2101); }},
        {"height is 0", [](Image& i) { PutF32(i, 104, 0.0f); }},
        {"first milestone is nan", [](Image& i) { PutU32(i, 220052, 0x7FC00000u); }},
        {"second milestone is -10", [](Image& i) { PutF32(i, 220048, -10.0f); }},
        {"plan day is day 5", [](Image& i) { PutU32(i, 20664, 5); }},
        {"workouts recorded is -1", [](Image& i) { PutU32(i, 146812, 0xFFFFFFFFu); }},
        {"challenges recorded is 10000001", [](Image& i) { PutU32(i, 218820, 10000001); }},
        {"workouts of focus 6 is -2", [](Image& i) { PutU32(i, 220044, 0xFFFFFFFEu); }},
        {"the date of history workout 0 is 0-0-0", [](Image& i) { PutU32(i, 146808, 1); }},
        {"the date of history workout 1 is 2024-13-1", [](Image& i) {
             // Only entries below the count are checked, since the default image has 0-0-0 dates
             // and still loads. Two entries are put in use, the first with a usable December date,
             // so the refusal must come from month 13 in entry 1.
             PutU32(i, 146808, 2);
             for (size_t w : {20808u, 20948u}) {
                 PutU16(i, w, 2024);
                 PutU16(i, w + 2, w == 20808u ? 12 : 13);
                 PutU16(i, w + 8, 1);
             }
         }},
        {"history workout 0's feel of area 3 is nan", [](Image& i) {
             // The record needs a count of 1 and a real date, here 29 February 2024, or the
             // refusal would be for the date and not for the feel value.
             PutU32(i, 146808, 1);
             PutU16(i, 20808, 2024);
             PutU16(i, 20810, 2);
             PutU16(i, 20816, 29);
             // The feel values start 44 bytes into the record, four bytes each, so area 3 is at 44
             // + 12. The pattern written is a NaN.
             PutU32(i, 20808 + 44 + 12, 0x7FC00000u);
         }},
        {"history workout 0's length is -15", [](Image& i) {
             PutU32(i, 146808, 1);
             PutU16(i, 20808, 2024);
             PutU16(i, 20810, 2);
             PutU16(i, 20816, 29);
             // 0xFFFFFFF1 is -15 as a signed 32-bit value.
             PutU32(i, 20808 + 16, 0xFFFFFFF1u);
         }},
        {"the date of challenge 0 is 1899-12-31", [](Image& i) {
             // 31 December 1899 is the day before the first accepted year, so this tests the lower
             // end with a date that is otherwise real.
             PutU32(i, 218816, 1);
             PutU16(i, 146816, 1899);
             PutU16(i, 146818, 12);
             PutU16(i, 146824, 31);
         }},
        {"calendar entry 1's date is day 12", [](Image& i) {
             // Entry 0 gets a day in range and a valid focus, so that the reason must name entry
             // 1, whose date lies at 172 + 20 = 192.
             PutU32(i, 20656, 2);
             PutU32(i, 172, 2460000);
             PutU32(i, 172 + 8, 2);
             PutU32(i, 192, 12);
         }},
        {"calendar entry 0's focus is 7", [](Image& i) {
             PutU32(i, 20656, 1);
             PutU32(i, 172, 2460000);
             // Focus 7 is one above the highest accepted value, 6.
             PutU32(i, 172 + 8, 7);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Image bad = good;
        c.damage(bad);
        std::unique_ptr<CProfile> q = NewProfile();
        // Marks the target before the failed read. If the reader stored fields as it checked them,
        // a fault found late in the image would already have replaced the name or the count.
        std::strcpy(q->m_szName, "Kept");
        q->m_iNumWorkouts = 3;
        std::string reason;
        EXPECT_FALSE(bReadProfileImage(bad.data(), bad.size(), q.get(), &reason));
        EXPECT_NE(reason.find(c.what), std::string::npos) << reason;
        EXPECT_STREQ(q->m_szName, "Kept");
        EXPECT_EQ(q->m_iNumWorkouts, 3);
    }
}

TEST_F(Profile, EdgesOfTheCheckedRangesAreUsable) {
    std::unique_ptr<CProfile> p = NewProfile();
    Image image = ImageOf(*p);
    // Fills 99 of the 100 name bytes and leaves the last one zero, which is the longest name that
    // still ends inside its field.
    std::memset(&image[0], 'N', 99);
    // Seven characters plus the literal's own terminator fill the eight-byte password field
    // exactly.
    std::memcpy(&image[219948], "1234567", 8);
    PutU32(image, 20652, 1024);  // a full calendar after its sort
    PutU32(image, 20656, 1024);
    PutU32(image, 146808, 900);
    PutU32(image, 218816, 900);
    PutU32(image, 219936, 0);
    PutU32(image, 220056, 7);
    PutU32(image, 116, 2100);                  // birth year
    PutU32(image, 20664, 2488434);              // plan day: 31 December 2100
    PutU32(image, 20760, 2);                   // start feel answer
    PutU32(image, 144, 16);                    // Sunday's plan: four hours
    PutF32(image, 104, 1.0f);                  // height
    // Close to the largest finite float, about 3.4e38: a milestone has to be finite and not
    // negative, but has no small upper limit.
    PutF32(image, 220048, 3.0e38f);            // second milestone
    PutU32(image, 146812, 10000000);           // workouts recorded
    // History takes the last day of the first accepted year and the longest accepted length; the
    // challenges below take the first day of 2100, the last accepted year.
    for (size_t w = 20808; w < 146808; w += 140) {
        PutU16(image, w, 1900);
        PutU16(image, w + 2, 12);
        PutU16(image, w + 8, 31);
        PutU32(image, w + 16, 10000);
    }
    for (size_t c = 146816; c < 218816; c += 80) {
        PutU16(image, c, 2100);
        PutU16(image, c + 2, 1);
        PutU16(image, c + 8, 1);
    }
    std::unique_ptr<CProfile> q = NewProfile();
    std::string reason;
    ASSERT_TRUE(bReadProfileImage(image.data(), image.size(), q.get(), &reason)) << reason;
    EXPECT_EQ(std::strlen(q->m_szName), 99u);
    EXPECT_STREQ(q->m_szPassword, "1234567");
    EXPECT_EQ(q->m_oCalendar.m_uiIndex, 1024u);
}

// ---- Defaults -------------------------------------------------------------------------------

TEST_F(Profile, ResetValues) {
    std::unique_ptr<CProfile> p = NewProfile();
    // Every field set here differs from its default, so the checks after SetToDefaults can tell
    // the fields that are reset from those that are kept.
    p->m_iCreditType = 9;
    p->m_iCreditLength = 4;
    p->m_iCreditDaysAgo = 2;
    p->m_bVisitor = 1;
    p->m_eTodayWhim = WHIM_YOGA;
    p->m_iWorkoutLength = 4;
    p->m_iVisitorDifficulty = 5;
    p->m_iSpecialChallenge = 2;
    p->m_bLoadedFromSave = 1;
    p->m_iNumWorkouts = 12;
    std::strcpy(p->m_szName, "Someone");
    p->SetToDefaults();
    EXPECT_STREQ(p->m_szName, "");
    EXPECT_EQ(p->m_fHeight, 63.0f);
    EXPECT_EQ(p->m_fTargetWeight, 140.0f);
    EXPECT_EQ(p->m_iBirthYear, 1978);
    EXPECT_EQ(p->m_iLongTermGoal, 1);
    EXPECT_EQ(p->m_iNumWorkouts, 0);
    EXPECT_EQ(p->m_iNumPhysChal, 0);
    EXPECT_EQ(p->m_iMusicVolume, 10);
    EXPECT_EQ(p->m_iVoiceVolume, 10);
    EXPECT_EQ(p->m_iEffectsVolume, 10);
    EXPECT_STREQ(p->m_szPassword, "3520");
    EXPECT_EQ(p->m_bHasPassword, 0);
    EXPECT_EQ(p->m_oCalendar.iGetNumValit(), 0u);
    EXPECT_EQ(p->m_oCalendar.m_aoWorkouts[0].iDate, 0);
    // Goes through the whole table, not only the entries in use, because unused entries must hold
    // usable defaults as well.
    for (const TOnePhysChal& e : p->m_aoPhysChal) {
        ASSERT_EQ(e.m_iFirstReading, 78);
        ASSERT_EQ(e.m_iSecondReading, 120);
        ASSERT_EQ(e.m_iWeight, 150);
        for (int v : e.m_aiValues) ASSERT_EQ(v, -1);
        ASSERT_EQ(e.m_iUpperBodyResult, -1);
        ASSERT_EQ(e.m_iLowerBodyResult, -1);
        ASSERT_EQ(e.m_iCoreResult, -1);
        ASSERT_EQ(e.m_iDanceYogaResult, 1);
        ASSERT_EQ(e.m_fResult, 0.0f);
    }
    // No challenge yet, but the latest weight is entry 0's.
    EXPECT_EQ(p->poGetMostRecentFitnessEval(), &p->m_aoPhysChal[0]);
    EXPECT_EQ(p->poGetMostRecentFitnessEval()->m_iWeight, 150);
    // Run-time fields: the credit fields and the visitor flag stay.
    EXPECT_EQ(p->m_eTodayWhim, WHIM_CARDIO);
    EXPECT_EQ(p->m_iWorkoutLength, 1);
    EXPECT_EQ(p->m_iVisitorDifficulty, 3);
    EXPECT_EQ(p->m_iSpecialChallenge, 0);
    EXPECT_EQ(p->m_bLoadedFromSave, 0);
    EXPECT_EQ(p->m_iCreditType, 9);
    EXPECT_EQ(p->m_iCreditLength, 4);
    EXPECT_EQ(p->m_iCreditDaysAgo, 2);
    EXPECT_TRUE(p->bIsVisitor());
}

TEST_F(Profile, UnitSystemFollowsTheMessageLanguage) {
    // Imperial units for the two English message languages (1 and 7), metric for the others.
    const struct {
        // The expected value 1 stands for imperial units and 0 for metric, the reverse of what the
        // field's name suggests.
        u8 language;
        u32 tvFormat;  // 0 NTSC, 1 PAL
        int metric;
    } cases[] = {
        {SC_LANG_ENGLISH, 0, 1}, {SC_LANG_ENGLISH, 1, 1}, {SC_LANG_FRENCH, 0, 0}, {SC_LANG_SPANISH, 0, 0},
        {SC_LANG_GERMAN, 1, 0},  {SC_LANG_DUTCH, 1, 0},   {SC_LANG_ITALIAN, 1, 0},
    };
    for (const auto& c : cases) {
        SCHostGetSettings().language = c.language;
        // English is tried with both TV formats to show that the unit system follows the language
        // alone.
        SCHostGetSettings().tvFormat = c.tvFormat;
        std::unique_ptr<CProfile> p = NewProfile();
        EXPECT_EQ(p->m_iMetricalSystem, c.metric) << int(c.language) << " " << c.tvFormat;
    }
    SCHostGetSettings().tvFormat = 0;
}

TEST_F(Profile, WeekPlanIsOneOfThreePatternsChosenByRand) {
    std::set<int> seen;
    for (unsigned int uiSeed = 1; uiSeed < 40; ++uiSeed) {
        // The order is free of side effects on the result, because NewProfile seeds again before
        // it builds the profile.
        const int iPattern = PatternOfSeed(uiSeed);
        seen.insert(iPattern);
        std::unique_ptr<CProfile> p = NewProfile(uiSeed);
        int expected[7] = {};
        for (int iDay : DEFAULT_PATTERNS[iPattern]) expected[iDay] = 3;
        for (int d = 0; d < 7; ++d) ASSERT_EQ(p->m_aiWeekPlan[d], expected[d]) << "seed " << uiSeed << " day " << d;
    }
    // Guards the test itself: if the 39 seeds never drew one of the patterns, that pattern would
    // go unchecked.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Profile, SoundLevelsGoToTheirLines) {
    std::unique_ptr<CProfile> p = NewProfile();
    // The mixer levels are static and outlive the test. -1 cannot come from a volume of 0 to 10,
    // so it marks lines that the profile does not write.
    for (float& f : CSndMixer::m_afUserVols) f = -1.0f;
    p->SetToDefaults();
    for (int i = 1; i < 9; ++i) EXPECT_EQ(CSndMixer::m_afUserVols[i], 1.0f) << i;
    p->m_iMusicVolume = 3;
    p->m_iVoiceVolume = 5;
    p->m_iEffectsVolume = 0;
    p->UpdateSoundLevels();
    const float expected[9] = {-1.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f, 0.3f};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(CSndMixer::m_afUserVols[i], expected[i]) << i;
}

// ---- Body measures --------------------------------------------------------------------------

TEST_F(Profile, IdealWeightAndBodyMassIndex) {
    std::unique_ptr<CProfile> p = NewProfile();
    p->m_fHeight = 66.0f;
    p->m_iGender = 0;
    EXPECT_EQ(p->iGetIdealBodyWeight(), 130);
    p->m_iGender = 1;
    EXPECT_EQ(p->iGetIdealBodyWeight(), 142);
    p->m_fHeight = 66.9f;  // whole inches only
    EXPECT_EQ(p->iGetIdealBodyWeight(), 142);

    p->m_fHeight = 66.0f;
    // The weight is the default 150 of challenge entry 0, as no challenge has been recorded.
    EXPECT_NEAR(p->fGetBMI(), 24.26f, 0.005f);
    EXPECT_EQ(p->iGetBMIGroup(), 0);
    const struct {
        int weight, group;
    } cases[] = {{154, 0}, {155, 1}, {185, 1}, {186, 2}, {400, 2}};
    for (const auto& c : cases) {
        p->m_aoPhysChal[0].m_iWeight = c.weight;
        EXPECT_EQ(p->iGetBMIGroup(), c.group) << c.weight;
    }
    // The latest entry in use gives the weight.
    p->m_iNumPhysChal = 2;
    p->m_aoPhysChal[1].m_iWeight = 150;
    EXPECT_EQ(p->iGetBMIGroup(), 0);
}

// ---- Difficulties ---------------------------------------------------------------------------

TEST_F(Profile, DifficultiesWithoutChallengeOrHistory) {
    std::unique_ptr<CProfile> p = NewProfile();
    float af[PROFILE_NUM_CATEGORIES];
    p->GetCurrentDifficulties(af);
    // With no results to go on, most categories start from the activity level: level 0 gives 1.5,
    // and level 2 below gives 3.0. Four categories stay at 1 here.
    const float expected[13] = {1, 1.5f, 1, 1.5f, 1, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1};
    for (int c = 0; c < 13; ++c) EXPECT_FLOAT_EQ(af[c], expected[c]) << c;
    p->m_iActivityLevel = 2;
    p->GetCurrentDifficulties(af);
    EXPECT_FLOAT_EQ(af[EXCAT_CARDIO], 3.0f);
    EXPECT_FLOAT_EQ(af[EXCAT_COMPOUND], 3.0f);

    // A visitor has no record of their own, so the chosen visitor difficulty replaces the value of
    // all 13 categories.
    p->m_bVisitor = 1;
    p->m_iVisitorDifficulty = 4;
    p->GetCurrentDifficulties(af);
    for (int c = 0; c < 13; ++c) EXPECT_EQ(af[c], 4.0f) << c;
}

// Each body area looks on its own for the newest challenge with a usable result. Upper, lower and
// core results are scaled and held within 1 to 5, while the dance and yoga result is used as the
// difficulty itself.
TEST_F(Profile, DifficultiesFromTheLatestChallengeResult) {
    std::unique_ptr<CProfile> p = NewProfile();
    p->m_iNumPhysChal = 2;
    TOnePhysChal& older = p->m_aoPhysChal[0];
    TOnePhysChal& latest = p->m_aoPhysChal[1];
    older.m_iUpperBodyResult = 18;  // 1 + 4 * 18 / 9 = 9 -> 5
    latest.m_iUpperBodyResult = -40;  // no result: the search goes back
    latest.m_iLowerBodyResult = 24;   // 1 + 24 / 12 = 3
    latest.m_iCoreResult = 30;        // 1 + 30 / 15 = 3
    latest.m_iDanceYogaResult = 2;
    // Would give 1 + 48 / 12 = 5, so the expected 3 shows that an older result is ignored when the
    // latest challenge has one.
    older.m_iLowerBodyResult = 48;
    float af[PROFILE_NUM_CATEGORIES];
    p->GetCurrentDifficulties(af);
    EXPECT_FLOAT_EQ(af[EXCAT_LOWER_BODY], 3.0f);
    // The arm, chest, back and shoulder categories all share the one upper-body result.
    for (int c = EXCAT_CHEST; c <= EXCAT_TRICEPS; ++c) EXPECT_FLOAT_EQ(af[c], 5.0f) << c;
    EXPECT_FLOAT_EQ(af[EXCAT_CORE], 3.0f);
    EXPECT_FLOAT_EQ(af[EXCAT_DANCE], 2.0f);
    EXPECT_FLOAT_EQ(af[EXCAT_YOGA], 2.0f);
    older.m_iUpperBodyResult = 0;  // a result of 0 counts: the low end
    p->GetCurrentDifficulties(af);
    EXPECT_FLOAT_EQ(af[EXCAT_CHEST], 1.0f);
    // Exactly at the cap: 1 + 4 * 9 / 9 = 5.
    older.m_iUpperBodyResult = 9;
    p->GetCurrentDifficulties(af);
    EXPECT_FLOAT_EQ(af[EXCAT_CHEST], 5.0f);
    // The division is between integers, so the stored result is 2 and not 2.25.
    older.m_iUpperBodyResult = 18 / 8;  // 2: 1 + 8 / 9
    p->GetCurrentDifficulties(af);
    EXPECT_FLOAT_EQ(af[EXCAT_BACK], 1.0f + 8.0f / 9.0f);
}

TEST_F(Profile, HistoryAdjustsByFeelInTheCategorysGoalArea) {
    // The feel shifts the recorded difficulty: +0.4 at 0, +0.1 at 1 and -0.3 at 2, in a straight
    // line between these points. For 0.5 that is 0.4 - 0.15 = 0.25, and 2.0 becomes 2.25. The sum
    // is then held within 1 to 5, so 4.9 + 0.4 gives 5.0.
    const struct {
        float difficulty, feel, expected;
    } cases[] = {
        {2.0f, 0.0f, 2.4f},  // felt easy
        {2.0f, 0.5f, 2.25f},
        {2.0f, 1.0f, 2.1f},  // felt right
        {2.0f, 1.5f, 1.9f},
        {2.0f, 2.0f, 1.7f},  // felt hard
        {4.9f, 0.0f, 5.0f},
        {1.1f, 2.0f, 1.0f},
        {3.0f, 9.0f, 2.7f},  // adjustment clamped to -0.3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.difficulty << " " << c.feel);
        std::unique_ptr<CProfile> p = NewProfile();
        p->m_iNumWorkouts = 3;
        // The latest record that worked the upper body (area 2) decides; the newest did not.
        p->m_aoHistory[0].m_afDifficulty[2] = 4.0f;
        p->m_aoHistory[1].m_afDifficulty[2] = c.difficulty;
        p->m_aoHistory[1].m_afFeel[2] = c.feel;
        // A difficulty this close to zero counts as an area that was not worked. Were it taken as
        // a record, the result would be clamped to 1.0 instead of the expected value.
        p->m_aoHistory[2].m_afDifficulty[2] = 0.001f;
        p->m_aoHistory[2].m_afDifficulty[4] = 3.0f;  // lower body, area 4
        p->m_aoHistory[2].m_afFeel[4] = 1.0f;
        float af[PROFILE_NUM_CATEGORIES];
        p->GetCurrentDifficulties(af);
        for (int cat = EXCAT_CHEST; cat <= EXCAT_TRICEPS; ++cat) EXPECT_NEAR(af[cat], c.expected, 1e-5f) << cat;
        EXPECT_NEAR(af[EXCAT_LOWER_BODY], 3.1f, 1e-5f);
        // With no challenge result and no history for its area, a category falls back to the 1.5
        // that activity level 0 gives.
        EXPECT_FLOAT_EQ(af[EXCAT_CORE], 1.5f);      // area 3: nothing recorded
        EXPECT_FLOAT_EQ(af[EXCAT_DANCE], 1.5f);     // no goal area
        EXPECT_FLOAT_EQ(af[EXCAT_COOLDOWN], 1.0f);  // area 1: nothing recorded
    }
}

// There are 13 categories but only six goal areas, so a category number must be mapped to an area
// before it indexes the history arrays. In the saved layout a difficulty index of 6 would land on
// the last workout level, 24 bytes after the array's start at 68.
TEST_F(Profile, CategoriesBeyondTheAreasReadOnlyTheirOwnArea) {
    std::unique_ptr<CProfile> p = NewProfile();
    p->m_iNumWorkouts = 1;
    TOneWorkout& w = p->m_aoHistory[0];
    // Values in the fields after the per-area arrays must not be taken for areas.
    w.m_iLastWorkoutLevel = 0x40400000;  // 3.0f as bits
    w.m_fPerformance = 4.0f;
    w.m_fCalories = 4.0f;
    w.m_fMetersRun = 4.0f;
    w.m_fWeightLifted = 4.0f;
    for (float& f : w.m_afAreaPerformance) f = 4.0f;
    // Warm-up, cardio, compound and cool-down all read this area: 2.0 with a feel of 1 gives 2.1.
    // The yoga area below gives 3.0 - 0.3 = 2.7.
    w.m_afDifficulty[1] = 2.0f;  // cardio area
    w.m_afFeel[1] = 1.0f;
    w.m_afDifficulty[5] = 3.0f;  // yoga area
    w.m_afFeel[5] = 2.0f;
    float af[PROFILE_NUM_CATEGORIES];
    p->GetCurrentDifficulties(af);
    EXPECT_FLOAT_EQ(af[EXCAT_WARMUP], 2.1f);
    EXPECT_FLOAT_EQ(af[EXCAT_CARDIO], 2.1f);
    EXPECT_FLOAT_EQ(af[EXCAT_COMPOUND], 2.1f);
    EXPECT_FLOAT_EQ(af[EXCAT_COOLDOWN], 2.1f);
    EXPECT_FLOAT_EQ(af[EXCAT_YOGA], 2.7f);
    for (int c : {EXCAT_CHEST, EXCAT_BACK, EXCAT_SHOULDERS, EXCAT_BICEPS, EXCAT_TRICEPS, EXCAT_CORE})
        EXPECT_FLOAT_EQ(af[c], 1.5f) << c;
}

// ---- Exercise flags -------------------------------------------------------------------------

TEST_F(Profile, ExerciseFlagsFollowTheDatabaseIndex) {
    std::vector<CExercise> records(3);
    // The exercise table is static, and the profile finds an exercise's flag byte by its position
    // in that table. The test swaps in its own three records and has to put the old pointer and
    // count back before the vector is destroyed.
    CExercise* const poSaved = CExerciseDB::m_poExercises;
    const int iSaved = CExerciseDB::m_iNumExercises;
    CExerciseDB::m_poExercises = records.data();
    CExerciseDB::m_iNumExercises = 3;
    std::unique_ptr<CProfile> p = NewProfile();
    CExercise* e = &records[2];

    // In the flag byte, bit 0 means performed and bit 1 holds the help count. Record 2 therefore
    // goes from 1 to 3 when help is added, and back to 1 when it is taken away.
    p->MarkExerciseAsPerformed(e);
    EXPECT_EQ(p->m_aucExerciseFlags[2], 1);
    EXPECT_EQ(p->iGetExerciseHelpCount(e), 0);
    p->ChangeExerciseHelpStatus(e, true);
    p->ChangeExerciseHelpStatus(e, true);  // clamped to 1
    EXPECT_EQ(p->m_aucExerciseFlags[2], 3);
    EXPECT_EQ(p->iGetExerciseHelpCount(e), 1);
    p->ChangeExerciseHelpStatus(e, false);
    p->ChangeExerciseHelpStatus(e, false);  // clamped to 0, bit 0 stays
    EXPECT_EQ(p->m_aucExerciseFlags[2], 1);
    // Help can be counted for an exercise that was not performed: only bit 1 is set, giving 2.
    p->ChangeExerciseHelpStatus(&records[0], true);
    EXPECT_EQ(p->m_aucExerciseFlags[0], 2);

    p->m_abExcludedExercises[1] = 1;
    EXPECT_TRUE(p->bIsExcludedExercise(&records[1]));
    EXPECT_FALSE(p->bIsExcludedExercise(&records[0]));

    unsigned char auc[PROFILE_MAX_EXERCISES];
    p->CopyExerciseHistory(auc);
    EXPECT_EQ(std::memcmp(auc, p->m_aucExerciseFlags, sizeof auc), 0);

    // A record that is not in the database's table changes and reads nothing.
    CExercise stray;
    const Image before = ImageOf(*p);
    for (CExercise* poOther : {&stray, static_cast<CExercise*>(nullptr)}) {
        p->MarkExerciseAsPerformed(poOther);
        p->ChangeExerciseHelpStatus(poOther, true);
        EXPECT_EQ(p->iGetExerciseHelpCount(poOther), 0);
        EXPECT_FALSE(p->bIsExcludedExercise(poOther));
    }
    EXPECT_TRUE(ImageOf(*p) == before);

    // The checks above are EXPECTs, which carry on after a failure, so this restore is reached. An
    // ASSERT would return early and leave the static pointer on destroyed records.
    CExerciseDB::m_poExercises = poSaved;
    CExerciseDB::m_iNumExercises = iSaved;
}

// ---- History and challenges -----------------------------------------------------------------

TEST_F(Profile, The901stWorkoutDropsTheFirst) {
    std::unique_ptr<CProfile> p = NewProfile();
    for (int i = 1; i <= 901; ++i) {
        TOneWorkout w;
        std::memset(&w, 0, sizeof w);
        // The length serves as a serial number, so the entries show which workouts were kept and
        // in what order. After 901 additions entry 0 holds workout 2.
        w.m_iLength = i;
        p->AddHistoryToProfile(&w);
    }
    EXPECT_EQ(p->m_iNumWorkouts, 900);
    // The total counts every workout ever added and goes on past 900, while the other count stops
    // at the size of the table.
    EXPECT_EQ(p->m_iTotalWorkouts, 901);
    EXPECT_EQ(p->m_aoHistory[0].m_iLength, 2);
    EXPECT_EQ(p->m_aoHistory[899].m_iLength, 901);
    // The record was passed in with a zero date, so the date found here was stamped from the host
    // calendar when it was added.
    EXPECT_EQ(p->m_aoHistory[899].m_oDate.m_usYear, 2009);
    EXPECT_EQ(p->m_aoHistory[899].m_oDate.m_usMonth, 4);
    EXPECT_EQ(p->m_aoHistory[899].m_oDate.m_usDay, 1);
}

TEST_F(Profile, CreditedActivitiesKeepTheirDate) {
    std::unique_ptr<CProfile> p = NewProfile();
    TOneWorkout w;
    std::memset(&w, 0, sizeof w);
    w.m_bOutsideActivity = 1;
    w.m_oDate.m_usYear = 2001;
    p->AddHistoryToProfile(&w);
    EXPECT_EQ(p->m_aoHistory[0].m_oDate.m_usYear, 2001);
    // Only the 2001 activity is stored so far, so a lookup by today's day number finds nothing.
    EXPECT_EQ(p->GetWorkoutHistory(APR_1_2009), nullptr);
    // With the flag cleared the same record is stamped with today's date, and the lookup then
    // finds it as entry 1.
    w.m_bOutsideActivity = 0;
    p->AddHistoryToProfile(&w);
    EXPECT_EQ(p->GetWorkoutHistory(APR_1_2009), &p->m_aoHistory[1]);
}

TEST_F(Profile, OutsideActivityIsDatedDaysAgo) {
    // Early March makes the three days back cross a month end: 2 March, 1 March, 28 February, 27
    // February in a year without a leap day.
    OSHostSetCalendarBase(2009, 3, 2);  // a Monday
    std::unique_ptr<CProfile> p = NewProfile();
    p->m_iCreditType = 9;
    p->m_iCreditLength = 2;
    p->m_iCreditDaysAgo = 3;
    p->AddOutsideWorkoutToProfile();
    ASSERT_EQ(p->m_iNumWorkouts, 1);
    EXPECT_EQ(p->m_iTotalWorkouts, 1);
    const TOneWorkout& w = p->m_aoHistory[0];
    EXPECT_EQ(w.m_oDate.m_usYear, 2009);
    EXPECT_EQ(w.m_oDate.m_usMonth, 2);
    EXPECT_EQ(w.m_oDate.m_usDay, 27);
    EXPECT_EQ(w.m_oDate.m_usDayOfWeek, 1);  // today's field stays
    EXPECT_EQ(w.m_oDate.m_usHour, 12);
    EXPECT_EQ(w.m_bOutsideActivity, 1);
    // The credited length is counted in quarter hours: 2 * 15 = 30 minutes.
    EXPECT_EQ(w.m_iLength, 30);
    EXPECT_EQ(w.m_iActivityType, 9);
    EXPECT_EQ(w.m_fCalories, 0.0f);
    // 2454893 is the day number of 2 March 2009. The lookup goes by the date alone, so the weekday
    // left over from today does no harm.
    EXPECT_EQ(p->GetWorkoutHistory(2454893 - 3), &p->m_aoHistory[0]);
}

// The call picks the entry for the next challenge and dates it, but leaves it to
// AddPhysChalToProfile to raise the count.
TEST_F(Profile, FirstEmptyChallengeEntry) {
    const struct {
        int totalWorkouts, count, index, countAfter;
    } cases[] = {
        {0, 0, 0, 0},
        {1, 2, 0, 2},  // before the second workout entry 0 is reused
        {2, 2, 2, 2},
        {50, 899, 899, 899},
        {50, 900, 899, 899},  // full: the oldest goes
        {1, 900, 0, 899},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.totalWorkouts << " " << c.count);
        std::unique_ptr<CProfile> p = NewProfile();
        p->m_iTotalWorkouts = c.totalWorkouts;
        p->m_iNumPhysChal = c.count;
        for (int i = 0; i < 900; ++i) p->m_aoPhysChal[i].m_iWeight = 1000 + i;
        EXPECT_EQ(p->iGetFirstEmptyPhysChal(), c.index);
        EXPECT_EQ(p->m_iNumPhysChal, c.countAfter);
        EXPECT_EQ(p->m_aoPhysChal[c.index].m_oDate.m_usYear, 2009);
        EXPECT_EQ(p->m_aoPhysChal[c.index].m_oDate.m_usDay, 1);
        // Weights number the entries from 1000, so 1001 in entry 0 shows that the table moved down
        // by one.
        EXPECT_EQ(p->m_aoPhysChal[0].m_iWeight, c.count == 900 ? 1001 : 1000);
    }
}

// The peek names the entry whose contents the mutating call would hand out, and changes nothing.
TEST_F(Profile, PeekingAtTheChallengeEntryGivesItsWeightWithoutDatingOrDropping) {
    const struct {
        int totalWorkouts, count;
    } cases[] = {{0, 0}, {1, 2}, {2, 2}, {50, 899}, {50, 900}, {1, 900}, {50, 950}, {50, -4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.totalWorkouts << " " << c.count);
        std::unique_ptr<CProfile> p = NewProfile();
        p->m_iTotalWorkouts = c.totalWorkouts;
        p->m_iNumPhysChal = c.count;
        for (int i = 0; i < 900; ++i) p->m_aoPhysChal[i].m_iWeight = 1000 + i;
        // The copy is taken before the peek. The comparison below covers the TPlayerProfile part,
        // which is the part that gets saved.
        const std::unique_ptr<CProfile> before = NewProfile();
        *before = *p;
        const int peeked = p->iPeekFirstEmptyPhysChal();
        ASSERT_GE(peeked, 0);
        ASSERT_LT(peeked, 900);
        EXPECT_EQ(std::memcmp(static_cast<TPlayerProfile*>(before.get()), static_cast<TPlayerProfile*>(p.get()),
                              sizeof(TPlayerProfile)),
                  0);
        // Read before the mutating call, which may move the table; afterwards the peeked index
        // could name a different challenge.
        const int weight = p->m_aoPhysChal[peeked].m_iWeight;
        EXPECT_EQ(p->m_aoPhysChal[p->iGetFirstEmptyPhysChal()].m_iWeight, weight);
    }
}

// The weight the menus set never changes a recorded challenge: it goes to the first entry not in
// use, or, at a full table, waits for the next challenge's entry.
TEST_F(Profile, TheCurrentWeightChangesNoRecordedChallenge) {
    const struct {
        int totalWorkouts, count;
        int kept;  // the entry that takes the weight; -1 none while the table is full
        int next;  // the weight of the next challenge's entry
    } cases[] = {{0, 0, 0, 160},     {1, 2, 2, 1000},     {2, 2, 2, 160},
                 {50, 899, 899, 160}, {50, 900, -1, 160}, {1, 900, -1, 160}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.totalWorkouts << " " << c.count);
        std::unique_ptr<CProfile> p = NewProfile();
        p->m_iTotalWorkouts = c.totalWorkouts;
        p->m_iNumPhysChal = c.count;
        for (int i = 0; i < 900; ++i) p->m_aoPhysChal[i].m_iWeight = 1000 + i;
        p->SetCurrentWeight(160);
        EXPECT_EQ(p->iGetCurrentWeight(), 160);
        // Every entry but the one named must keep its number, so overwriting a recorded challenge
        // fails with its index.
        for (int i = 0; i < 900; ++i) ASSERT_EQ(p->m_aoPhysChal[i].m_iWeight, i == c.kept ? 160 : 1000 + i) << i;
        EXPECT_EQ(p->m_iNumPhysChal, c.count);
        EXPECT_EQ(p->m_aoPhysChal[p->iGetFirstEmptyPhysChal()].m_iWeight, c.next);
    }
    // A profile read anew forgets a weight kept apart.
    std::unique_ptr<CProfile> p = NewProfile();
    p->m_iTotalWorkouts = 50;
    p->m_iNumPhysChal = 900;
    p->m_aoPhysChal[899].m_iWeight = 187;
    // The table is full, so 154 is held outside it. The reset below empties the table, and the
    // same full state has to be built again to see whether 154 is still remembered; if it were, it
    // would hide the 187.
    p->SetCurrentWeight(154);
    p->SetToDefaults();
    p->m_iTotalWorkouts = 50;
    p->m_iNumPhysChal = 900;
    p->m_aoPhysChal[899].m_iWeight = 187;
    EXPECT_EQ(p->iGetCurrentWeight(), 187);
}

TEST_F(Profile, AddingAChallengeRepeatsItInTheUnusedEntries) {
    std::unique_ptr<CProfile> p = NewProfile();
    p->m_iTotalWorkouts = 5;
    p->m_iNumPhysChal = 2;
    p->m_iTotalPhysChal = 2;
    // The order matters: this call picks and dates the entry, the caller fills it in place, and
    // AddPhysChalToProfile then counts it. Nothing is passed by pointer, hence the null argument.
    const int i = p->iGetFirstEmptyPhysChal();
    ASSERT_EQ(i, 2);
    p->m_aoPhysChal[i].m_iWeight = 180;
    p->m_aoPhysChal[i].m_iCoreResult = 33;
    p->AddPhysChalToProfile(nullptr);
    EXPECT_EQ(p->m_iNumPhysChal, 3);
    EXPECT_EQ(p->m_iTotalPhysChal, 3);
    EXPECT_EQ(p->poGetMostRecentFitnessEval(), &p->m_aoPhysChal[2]);
    // Copying the new challenge into all later entries means the next one starts from the latest
    // values, such as the weight, and not from the defaults.
    for (int k = 3; k < 900; ++k) {
        ASSERT_EQ(p->m_aoPhysChal[k].m_iWeight, 180) << k;
        ASSERT_EQ(p->m_aoPhysChal[k].m_iCoreResult, 33) << k;
    }
    // The earlier entry keeps its default weight, so the copying goes only upwards from the new
    // challenge.
    EXPECT_EQ(p->m_aoPhysChal[1].m_iWeight, 150);

    // The count never passes the table, even without a preceding first-empty call.
    p->m_iNumPhysChal = 900;
    p->AddPhysChalToProfile(nullptr);
    EXPECT_EQ(p->m_iNumPhysChal, 900);
    EXPECT_EQ(p->m_iTotalPhysChal, 4);
    EXPECT_EQ(p->poGetMostRecentFitnessEval(), &p->m_aoPhysChal[899]);
}

// ---- Weekly plan ----------------------------------------------------------------------------

void SetWeightForBMI(CProfile& p, int iWeight) {
    p.m_fHeight = 66.0f;
    p.m_aoPhysChal[0].m_iWeight = iWeight;
}

TEST_F(Profile, WeekPlanByBodyClassAndGoal) {
    // The body class follows from BMI and is raised by one for an inactive profile, up to 3. The
    // third and fourth rows reach class 1 in these two ways and give the same plan. Each plan
    // lists quarter hours per weekday from Sunday.
    const struct {
        int weight, activity, goal;
        std::vector<int> plan;
    } cases[] = {
        {150, 1, 1, {3, 0, 3, 0, 4, 0, 0}},  // BMI 24.3: class 0
        {150, 1, 2, {3, 0, 3, 0, 3, 0, 0}},
        {150, 0, 0, {2, 0, 2, 2, 2, 0, 2}},  // inactive: class 1
        {160, 1, 3, {2, 0, 2, 2, 2, 0, 2}},  // BMI 25.9
        {160, 2, 4, {3, 0, 3, 0, 3, 0, 0}},
        {200, 2, 5, {2, 2, 1, 1, 1, 2, 0}},  // BMI 32.3: class 2
        {200, 0, 4, {1, 0, 1, 0, 2, 0, 0}},
        {230, 0, 1, {1, 0, 1, 1, 1, 1, 0}},  // BMI 37.2: class 3 stays 3
        {230, 2, 2, {1, 0, 1, 0, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weight << " " << c.activity << " " << c.goal);
        std::unique_ptr<CProfile> p = NewProfile();
        SetWeightForBMI(*p, c.weight);
        p->m_iActivityLevel = c.activity;
        p->m_iLongTermGoal = c.goal;
        p->GenerateWorkoutDays(1, APR_5_2009);  // a Sunday: every plan has a Sunday workout
        EXPECT_EQ(std::vector<int>(p->m_aiWeekPlan, p->m_aiWeekPlan + 7), c.plan);
    }
}

TEST_F(Profile, WeekPlanTurnsUntilTheStartDayHasAWorkout) {
    std::unique_ptr<CProfile> p = NewProfile();
    SetWeightForBMI(*p, 150);
    p->m_iActivityLevel = 1;
    p->m_iLongTermGoal = 1;                     // 3, 0, 3, 0, 4, 0, 0
    // Saturday is index 6. One turn gives 0, 3, 0, 3, 0, 4, 0, which still has no workout there;
    // the second moves the 4 onto Saturday, and the turning stops.
    p->GenerateWorkoutDays(1, APR_5_2009 - 1);  // a Saturday: two turns
    EXPECT_EQ(std::vector<int>(p->m_aiWeekPlan, p->m_aiWeekPlan + 7), (std::vector<int>{0, 0, 3, 0, 3, 0, 4}));
}

TEST_F(Profile, MonthPlanFromAWednesday) {
    // Both starts must give the same plan, because the fixture makes 1 April 2009 today.
    for (int iStart : {APR_1_2009, -1}) {  // -1: today, 1 April 2009
        SCOPED_TRACE(iStart);
        std::unique_ptr<CProfile> p = NewProfile();
        SetWeightForBMI(*p, 167);  // BMI 27: class 1, inactive: class 2
        EXPECT_NEAR(p->fGetBMI(), 27.0f, 0.05f);
        p->m_iActivityLevel = 0;
        p->m_iLongTermGoal = 2;
        CCalendar& c = p->m_oCalendar;
        // Places old workouts before the range, inside it, on its last day and just after it.
        // Their length of 7 differs from the planned 2, so kept entries can be told from new ones.
        for (int d : {APR_1_2009 - 17, APR_1_2009 + 1, APR_1_2009 + 30, APR_1_2009 + 31}) c.AddWorkout(d, 7, false);
        c.SortByDate();
        p->GenerateWorkoutDays(30, iStart);
        // 2, 0, 2, 0, 2, 0, 0 turned once: Monday, Wednesday and Friday.
        EXPECT_EQ(std::vector<int>(p->m_aiWeekPlan, p->m_aiWeekPlan + 7), (std::vector<int>{0, 2, 0, 2, 0, 2, 0}));
        // The days of April that fall on Monday, Wednesday or Friday. Clearing reaches one day
        // further than planning: 1 May is a Friday but gets no new workout.
        const std::vector<int> days = {1, 3, 6, 8, 10, 13, 15, 17, 20, 22, 24, 27, 29};
        // The 13 planned workouts plus the two kept ones, 15 March and 2 May.
        ASSERT_EQ(c.iGetNumValit(), days.size() + 2);
        EXPECT_EQ(c.m_uiIndex, c.iGetNumValit());
        EXPECT_EQ(c.m_aoWorkouts[0].iDate, APR_1_2009 - 17);  // before the range: kept
        EXPECT_EQ(c.GetWorkout(APR_1_2009 + 30), nullptr);     // 1 May, the range's last day: cleared
        EXPECT_EQ(c.GetWorkoutDuration(APR_1_2009 + 31), 7);   // 2 May: kept
        for (size_t i = 0; i < days.size(); ++i) {
            // Entry 0 is the kept March workout, so the planned ones start at 1, in date order.
            const CalendarWorkout& e = c.m_aoWorkouts[i + 1];
            EXPECT_EQ(e.iDate, APR_1_2009 + days[i] - 1) << days[i];
            EXPECT_EQ(e.ucDuration, 2) << days[i];
            // The focus runs through 2, 3, 4, 5 and starts again, so the fifth workout has focus 2
            // like the first.
            EXPECT_EQ(e.eWorkoutWhim, 2 + static_cast<int>(i % 4)) << days[i];
        }
    }
}

// ---- Milestones -----------------------------------------------------------------------------

TEST_F(Profile, MilestonesInBothUnitSystems) {
    struct Step {
        float total;        // total after this step
        bool any, small;    // expected flags
        float milestone;    // expected milestone
    };
    // Beyond the small milestones the rows fit a step rule: once the total is a full step past the
    // stored milestone, the highest multiple of the step is stored. With a step of 25, a total of
    // 84 is only 24 past 60, while 85 is 25 past it and stores 75. In the same way 3510 is 1760
    // past 1750 and stores 1760.
    const struct {
        int system;
        bool first;  // the first total (distance) or the second (weight)
        std::vector<Step> steps;
    } cases[] = {
        {0, true, {{249, false, false, 0}, {250, true, true, 250}, {1000, true, true, 1000}, {1999, false, false, 1000},
                   {2000, true, false, 2000}, {4500, true, false, 4000}}},
        {1, true, {{1750, true, true, 1750}, {3509, false, false, 1750}, {3510, true, false, 1760},
                   {3519, false, false, 1760}, {3520, true, false, 3520}}},
        {0, false, {{9, false, false, 0}, {10, true, true, 10}, {50, true, true, 50}, {74, false, false, 50},
                    {75, true, false, 75}}},
        {1, false, {{35, true, true, 30}, {60, true, true, 60}, {84, false, false, 60}, {85, true, false, 75}}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CProfile> p = NewProfile();
        p->m_iMetricalSystem = c.system;
        // An outside activity never counts.
        TOneWorkout outside;
        std::memset(&outside, 0, sizeof outside);
        outside.m_bOutsideActivity = 1;
        // Large enough to pass every milestone in the table, so counting it by mistake would spoil
        // the first step already.
        outside.m_fMetersRun = outside.m_fWeightLifted = 100000.0f;
        p->AddHistoryToProfile(&outside);
        float fSoFar = 0.0f;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(testing::Message() << "system " << c.system << (c.first ? " first " : " second ") << s.total);
            // The profile adds up its history, so each step adds only the difference to the
            // previous total. A step from 250 to 1000 adds a workout of 750.
            TOneWorkout w;
            std::memset(&w, 0, sizeof w);
            (c.first ? w.m_fMetersRun : w.m_fWeightLifted) = s.total - fSoFar;
            fSoFar = s.total;
            p->AddHistoryToProfile(&w);
            bool bAny1, bAny2, bSmall1, bSmall2;
            // The call stores the new milestone as well as reporting it, so each step depends on
            // the one before and the rows must run in order. It also has to fill all four flags,
            // which start without a value.
            EXPECT_EQ(p->bUpdateAndCheckMilestones(bAny1, bAny2, bSmall1, bSmall2), s.any);
            EXPECT_EQ(c.first ? bAny1 : bAny2, s.any);
            EXPECT_EQ(c.first ? bSmall1 : bSmall2, s.small);
            // The other total stays at zero throughout and must not report a milestone.
            EXPECT_FALSE(c.first ? bAny2 : bAny1);
            EXPECT_EQ(c.first ? p->m_fFirstMilestone : p->m_fSecondMilestone, s.milestone);
        }
    }
}

// ---- fctool profile -------------------------------------------------------------------------

TEST_F(Profile, ToolWritesANewProfileAndPrintsItWithoutThePassword) {
    TempDir dir;
    const std::string file = dir / "slot.sav";
    CommandResult r = RunCommand(std::string(FC_FCTOOL) + " profile --new " + file + " --name Anna");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = ReadFileText(file);
    ASSERT_EQ(bytes.size(), 220064u);
    // The explicit length of 5 keeps the terminator in the comparison; without it the literal
    // would stop after four characters.
    EXPECT_EQ(bytes.substr(0, 5), std::string("Anna\0", 5));

    r = RunCommand(std::string(FC_FCTOOL) + " profile " + file);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("name: \"Anna\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("height: 63.00 in"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("password: not set"), std::string::npos) << r.out;
    // The default password is present in the file even when the password flag is off, so the
    // printout has to leave it out in that case as well.
    EXPECT_EQ(r.out.find("3520"), std::string::npos) << r.out;

    // A profile with a password of its own and some history.
    Image image(bytes.begin(), bytes.end());
    // The seven characters and the terminator fill the field, and the flag after it marks the
    // password as set.
    std::memcpy(&image[219948], "9071234", 8);
    image[219956] = 1;
    // Putting one workout in use makes the reader check its date, so the record needs a real one,
    // here 17 May 2024. Without it the tool would refuse the file.
    PutU32(image, 146808, 1);
    PutU16(image, 20808, 2024);
    PutU16(image, 20808 + 2, 5);
    PutU16(image, 20808 + 8, 17);
    PutU32(image, 20808 + 16, 45);
    dir.Write("locked.sav", std::string(image.begin(), image.end()));
    r = RunCommand(std::string(FC_FCTOOL) + " profile " + (dir / "locked.sav"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("password: set"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("length 45 min"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("9071234"), std::string::npos) << r.out;
}

TEST_F(Profile, ToolReportsAnUnusableFile) {
    TempDir dir;
    // Far too short for an image, so the size is what gets reported, whatever the bytes hold.
    dir.Write("short.sav", std::string(1000, '\0'));
    CommandResult r = RunCommand(std::string(FC_FCTOOL) + " profile " + (dir / "short.sav"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("not a usable profile: the file holds 1000 bytes"), std::string::npos) << r.err;

    std::unique_ptr<CProfile> p = NewProfile();
    Image image = ImageOf(*p);
    // The file has the right size this time, so the reader gets as far as the history count, which
    // may be at most 900.
    PutU32(image, 146808, 5000);
    dir.Write("count.sav", std::string(image.begin(), image.end()));
    r = RunCommand(std::string(FC_FCTOOL) + " profile " + (dir / "count.sav"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("history count is 5000"), std::string::npos) << r.err;

    r = RunCommand(std::string(FC_FCTOOL) + " profile " + (dir / "missing.sav"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("missing.sav does not exist"), std::string::npos) << r.err;
    // The subcommand without a file name must also end with a non-zero status.
    EXPECT_NE(RunCommand(std::string(FC_FCTOOL) + " profile").status, 0);
}

}  // namespace
