// The menu phase's choices: the welcome movie by date and time of day, and the page the menus
// open on after a workout.
#include <gtest/gtest.h>

#include <string>

#include "menus/front/menuchoices.h"
#include "sdk/os/os_time.h"
#include "workout/dates.h"
#include "workout/game.h"

namespace {

TDatetime At(int month, int day, int hour, int minute, int second) {
    TDatetime t{};
    t.m_usYear = 2026;
    t.m_usMonth = static_cast<unsigned short>(month);
    t.m_usDay = static_cast<unsigned short>(day);
    t.m_usHour = static_cast<unsigned short>(hour);
    t.m_usMinute = static_cast<unsigned short>(minute);
    t.m_usSecond = static_cast<unsigned short>(second);
    return t;
}

std::string Movie(int index) { return CMenuChoices::gszNeryaWelcomeVideos[index]; }

TEST(WelcomeVideo, TheClockOfTheConsoleChoosesTheMovie) {
    const struct {
        int month, day, hour, minute, second;
        int index;
        const char* movie;
    } cases[] = {
        {5, 20, 10, 15, 45, 9, "$LANG$/data/intro/welcome_spring1"},
        {5, 20, 10, 15, 20, 8, "$LANG$/data/intro/welcome_morning3"},
        {3, 10, 3, 0, 59, 5, "$LANG$/data/intro/welcome_evening3"},
        {3, 10, 18, 0, 0, 3, "$LANG$/data/intro/welcome_evening1"},
    };
    OSHostSetFixedStep(true);  // the clock stands still between the setting and the reading
    for (const auto& c : cases) {
        OSHostSetCalendarBase(2026, c.month, c.day);  // noon of that day
        OSHostAdvanceTime(OSSecondsToTicks(static_cast<OSTime>(c.hour * 3600 + c.minute * 60 + c.second - 12 * 3600)));
        EXPECT_EQ(CMenuChoices::PickAWelcomeVideo(), c.index) << c.hour << ":" << c.minute << ":" << c.second;
        EXPECT_EQ(Movie(c.index), c.movie);
    }
    OSHostSetFixedStep(false);
}

TEST(WelcomeVideo, SeasonsAfterHalfAMinuteElseTheTimeOfDayBySecond) {
    // Month by month in the second half of a minute: the season's movie, or the time of day's.
    const int byMonth[12] = {12, 12, 6, 9, 9, 6, 10, 10, 6, 11, 11, 13};
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(CMenuChoices::iWelcomeVideoAt(At(month, 1, 9, 0, 45)), byMonth[month - 1]) << "month " << month;
    // Second 30 is still the first half; 31 is the second.
    EXPECT_EQ(CMenuChoices::iWelcomeVideoAt(At(12, 24, 14, 0, 30)), 0);
    EXPECT_EQ(CMenuChoices::iWelcomeVideoAt(At(12, 24, 14, 0, 31)), 13);
    // Hour by hour at seconds 0, 1 and 2 (and 33, 34, 35 in a month without a season).
    const struct {
        int fromHour, toHour, first;
    } hours[] = {{0, 3, 3}, {4, 11, 6}, {12, 17, 0}, {18, 23, 3}};
    for (const auto& h : hours)
        for (int hour = h.fromHour; hour <= h.toHour; ++hour)
            for (int second : {0, 1, 2, 33, 34, 35}) {
                const int month = second > 30 ? 6 : 1;
                EXPECT_EQ(CMenuChoices::iWelcomeVideoAt(At(month, 1, hour, 59, second)), h.first + second % 3)
                    << hour << ":59:" << second;
            }
    // Every movie is a welcome movie of its own.
    for (int i = 0; i < CMenuChoices::NUM_WELCOME_VIDEOS; ++i) {
        EXPECT_EQ(Movie(i).rfind("$LANG$/data/intro/welcome_", 0), 0u) << i;
        for (int j = 0; j < i; ++j) EXPECT_NE(Movie(i), Movie(j));
    }
}

TEST(PackageToLoad, TheChallengeThatEndedTheWorkoutChoosesThePage) {
    const struct {
        bool due;
        int taken;
        bool early, fake;
        int page;
    } cases[] = {
        {false, 0, false, false, 3}, {false, 4, true, true, 3},  // no challenge due
        {true, 0, false, false, 1},  {true, 0, true, false, 0},  {true, 0, false, true, 1},  // the first one
        {true, 2, true, false, 0},   {true, 2, false, false, 2}, {true, 2, false, true, 3},  // a later one
        {true, 1, true, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMenuChoices::iPackageToLoad(c.due, c.taken, c.early, c.fake), c.page)
            << c.due << " " << c.taken << " " << c.early << " " << c.fake;
    EXPECT_EQ(CMenuChoices::szPackagePage(0), nullptr);
    EXPECT_STREQ(CMenuChoices::szPackagePage(1), "NEWCLIENT_PHCH_RESULTS");
    EXPECT_STREQ(CMenuChoices::szPackagePage(2), "PROFILE_PHCH_RESULTS");
    EXPECT_STREQ(CMenuChoices::szPackagePage(3), "WORKOUT_MENU");
}

TEST(PackageToLoad, OnlyAnEntryAfterAWorkoutChoosesAFirstEntryKeepsTheValue) {
    CProfile& p = CGame::m_oCurrentProfile;
    p.m_bVisitor = 0;
    p.m_iTotalWorkouts = 9;  // a challenge is due after every nine workouts
    p.m_iTotalPhysChal = 0;
    CGame::m_bPhysicalChallengeEndedEarly = false;
    CGame::m_bItIsAFakePhysicalChallenge = false;
    CGame::m_bPhysicalChallengeMeasured = true;  // the workout measured the challenge

    CMenuChoices::m_iPackageToLoad = 2;
    CGame::m_iState = -1;  // the first entry after start-up
    CMenuChoices::ChoosePackageToLoad();
    EXPECT_EQ(CMenuChoices::m_iPackageToLoad, 2);

    CGame::m_iState = 0;  // back from a workout
    CMenuChoices::ChoosePackageToLoad();
    EXPECT_EQ(CMenuChoices::m_iPackageToLoad, 1);
    p.m_iTotalPhysChal = 1;
    CMenuChoices::ChoosePackageToLoad();
    EXPECT_EQ(CMenuChoices::m_iPackageToLoad, 2);
    p.m_iTotalPhysChal = 2;  // not due: 9 / 9 < 2
    CMenuChoices::ChoosePackageToLoad();
    EXPECT_EQ(CMenuChoices::m_iPackageToLoad, 3);
    p.m_bVisitor = 1;  // a guest is never due
    p.m_iTotalPhysChal = 0;
    CMenuChoices::ChoosePackageToLoad();
    EXPECT_EQ(CMenuChoices::m_iPackageToLoad, 3);
    // A challenge whose workout did not run (the disc's configuration damaged) measured nothing:
    // no results page, as after a challenge ended early.
    p.m_bVisitor = 0;
    CGame::m_bPhysicalChallengeMeasured = false;
    CMenuChoices::ChoosePackageToLoad();
    EXPECT_EQ(CMenuChoices::m_iPackageToLoad, 0);
    CGame::m_bItIsAFakePhysicalChallenge = true;  // a normal workout played while one was due
    CMenuChoices::ChoosePackageToLoad();
    EXPECT_EQ(CMenuChoices::m_iPackageToLoad, 1);
    CGame::m_bItIsAFakePhysicalChallenge = false;
    CGame::m_iState = -1;
    CMenuChoices::m_iPackageToLoad = 0;
}

}  // namespace
