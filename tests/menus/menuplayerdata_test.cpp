// The player-data page: the five list fillers in both unit systems, the profile's units, gender,
// height and birth date moved between the lists and the profile in either direction, and today's
// workout length. Numbers are read from item texts in any locale; lists without a current item or
// without numbers leave the profile as it was; values no item matches keep the selection.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "menus/actions/playerdataactions.h"
#include "tests/menus/menupages_fixture.h"
#include "workout/dates.h"

namespace {

using menupages::Pages;
using Strings = std::vector<std::string>;

// Runs the player-data actions on a page of list boxes and compares items, selections and profile
// fields afterwards. Load takes the action lines and Run executes one by its position, so the
// order of the strings decides the numbers used in each test. Fill gives a list its items and, if
// an index follows, its current item. Write actions carry the current items into the profile and
// read actions select the items that match it. Expected years and calendar days rest on a clock
// set to 15 June 2009.
const char* const kProfileActions[] = {
    "ReadPlayerDataProfile MetricalSystem=@MetricalSystem Gender=@Gender Height=@Height BirthdayYear=@BirthdayYear "
    "BirthdayMonth=@BirthdayMonth BirthdayDay=@BirthdayDay",
    "WritePlayerDataProfile MetricalSystem=@MetricalSystem Gender=@Gender Height=@Height BirthdayYear=@BirthdayYear "
    "BirthdayMonth=@BirthdayMonth BirthdayDay=@BirthdayDay",
};
// Positions in kProfileActions, which must keep this order. Actions handed to LoadProfileActions
// follow them, so the first extra one is number 2.
constexpr unsigned int kRead = 0, kWrite = 1;

class PlayerData : public Pages {
protected:
    // Puts the extra actions after the read and write actions, so kRead and kWrite hold in every
    // test that loads through here. The lists can be emptied only once Load has run.
    void LoadProfileActions(std::vector<std::string> more = {}) {
        std::vector<std::string> actions(std::begin(kProfileActions), std::end(kProfileActions));
        actions.insert(actions.end(), more.begin(), more.end());
        Load(actions);
        // Every list present but empty: a field whose list is empty stays as it is.
        for (const char* name : {"MetricalSystem", "Gender", "Height", "BirthdayYear", "BirthdayMonth", "BirthdayDay"})
            Fill(name, {});
    }
    // A list without a current item has a negative index; it is turned into "none" so that the
    // vector is not indexed with it and a failed comparison prints something readable.
    std::string CurrentText(const char* name) const {
        const int i = Current(name);
        return i < 0 ? "none" : Items(name)[static_cast<size_t>(i)];
    }
};

TEST_F(PlayerData, TheYearListRunsFromTheYearsBeforeToTheYearsAfterThisYear) {
    // A count that is left out is zero, so each list includes 2009 itself. 90 years before give
    // 1919 to 2009, 91 items. -3 years before would start at 2012, past the end, and gives none.
    // The last action is cut at the item limit: 2009 to 3008 is 1000 items.
    Load({"AddListboxYear Target=@Target YearsBefore=90 YearsAfter=0", "AddListboxYear Target=@Target YearsAfter=2",
          "AddListboxYear Target=@Target YearsBefore=-3", "AddListboxYear Target=@Target YearsAfter=2000000000"});
    const struct {
        size_t count;
        const char* first;
        const char* last;
    } rows[] = {{91, "1919", "2009"}, {3, "2009", "2011"}, {0, "", ""},
                {static_cast<size_t>(SorvoCorvane::PLAYER_DATA_MAX_ITEMS), "2009", "3008"}};
    for (unsigned int i = 0; i < 4; ++i) {
        // The list starts with a stale item, which shows that a filler replaces what was there,
        // even when it adds nothing.
        Fill("Target", {"old"}, 0);
        Run(i);
        const Strings items = Items("Target");
        ASSERT_EQ(items.size(), rows[i].count) << i;
        // front() and back() must not be called on the empty list of the third action.
        if (items.empty()) continue;
        EXPECT_EQ(items.front(), rows[i].first) << i;
        EXPECT_EQ(items.back(), rows[i].last) << i;
    }
}

// The length comes from the month and year in the profile, not from the page's lists. 2000 is
// divisible by 400 and has 29 days in February; 1900 is divisible by 100 alone and has 28. Months
// 0 and 13 are outside the calendar and give 31.
TEST_F(PlayerData, TheDayListHasTheDaysOfTheBirthMonthAndThirtyOneWhileTheMonthIsUnset) {
    Load({"AddListboxDay Target=@BirthdayDay"});
    const struct {
        int month, year;
        size_t days;
    } rows[] = {{2, 2000, 29}, {2, 1900, 28}, {2, 2008, 29}, {4, 2009, 30}, {12, 1978, 31}, {0, 1978, 31}, {13, 1990, 31}};
    for (const auto& r : rows) {
        Profile().m_iBirthMonth = r.month, Profile().m_iBirthYear = r.year;
        Run(0);
        const Strings days = Items("BirthdayDay");
        ASSERT_EQ(days.size(), r.days) << r.month << "/" << r.year;
        EXPECT_EQ(days.front(), "1");
        EXPECT_EQ(days.back(), std::to_string(r.days));
    }
}

TEST_F(PlayerData, HeightsShowMetresWithTheLanguagesMarkOrFeetAndInches) {
    // Imperial lists start at the lower bound in inches and go up by one inch while not above the
    // upper bound. 150 cm is 59.06 inches, whose whole part 59 is 4 x 12 + 11, so 4'11". 156 cm is
    // 61.42 inches and lets 61.06 in; 155 cm is 61.02 and does not.
    Load({"AddListboxHeight Target=@Height FromCm=150 ToCm=152", "AddListboxHeight Target=@Height FromCm=150 ToCm=156",
          "AddListboxHeight Target=@Height FromCm=150 ToCm=155"});
    const struct {
        int units, language;
        unsigned int action;
        Strings items;
    } rows[] = {
        {0, 7, 0, {"1.50 m", "1.51 m", "1.52 m"}},
        {0, 6, 0, {"1,50 m", "1,51 m", "1,52 m"}},  // the folder "es"
        {0, 0, 0, {"1.50 m", "1.51 m", "1.52 m"}},  // "es_eu" keeps the full stop
        {1, 7, 1, {"4'11\"", "5'0\"", "5'1\""}},    // 59.06, 60.06, 61.06 inches
        {1, 7, 2, {"4'11\"", "5'0\""}},             // 61.06 lies above 61.02
    };
    for (const auto& r : rows) {
        Profile().m_iMetricalSystem = r.units;
        // The language is set before the filler runs, because the decimal mark is written into the
        // item texts.
        SetLanguage(r.language);
        Run(r.action);
        EXPECT_EQ(Items("Height"), r.items) << r.units << " " << r.language << " " << r.action;
    }
}

TEST_F(PlayerData, SizesShowCentimetresOrQuarterInches) {
    // In quarter inches 80 cm is 80 / 2.54 x 4 = 125.98. The whole part 125 is 31 x 4 + 1, so 31
    // 1/4; the next, 126, is 31 2/4 and is shown reduced to 1/2. A third value, 127.98, would pass
    // the end.
    Load({"AddListboxSize Target=@Target FromCm=80 ToCm=81"});
    Run(0);
    EXPECT_EQ(Items("Target"), (Strings{"80 cm", "81 cm"}));
    Profile().m_iMetricalSystem = 1;
    Run(0);  // 125.98 and 126.98 quarter inches; the end is 127.56
    EXPECT_EQ(Items("Target"), (Strings{"31 1/4\"", "31 1/2\""}));
}

TEST_F(PlayerData, WeightsShowKilogramsOrPoundsAndTheGoalListEndsAtTheBodyWeight) {
    Load({"AddListboxWeight Target=@Weight_list FromKg=40 ToKg=42",
          "AddListboxWeight Target=@Weight_list FromKg=40 ToKg=150 Weight_goal=true"});
    // The weight is held in pounds whatever the units. 150 lb is 68.04 kg, so the goal list runs
    // from 40 to 68, 29 items, and in pounds from 88 to 150, 63 items. Without the goal setting
    // the list would run on to ToKg.
    Profile().m_aoPhysChal[0].m_iWeight = 150;
    const struct {
        int units;
        unsigned int action;
        size_t count;
        const char* first;
        const char* last;
    } rows[] = {{0, 0, 3, "40 kg", "42 kg"},
                {1, 0, 5, "88 lbs", "92 lbs"},     // (int)88.18 to (int)92.59
                {0, 1, 29, "40 kg", "68 kg"},      // 150 lb is 68 kg
                {1, 1, 63, "88 lbs", "150 lbs"}};
    for (const auto& r : rows) {
        Profile().m_iMetricalSystem = r.units;
        Run(r.action);
        const Strings items = Items("Weight_list");
        ASSERT_EQ(items.size(), r.count) << r.units << " " << r.action;
        EXPECT_EQ(items.front(), r.first);
        EXPECT_EQ(items.back(), r.last);
    }
}

// The profile holds inches in a float, so 1.75 m is stored as 68.898 and has to come back as 175
// cm and not one less. The heights include both ends of the list.
TEST_F(PlayerData, AMetricHeightWrittenReadsBackAsItsOwnItem) {
    LoadProfileActions({"AddListboxHeight Target=@Height FromCm=140 ToCm=210"});
    Run(2);
    for (const char* height : {"1.75 m", "2.05 m", "1.40 m", "2.10 m"}) {
        ASSERT_TRUE(SorvoCorvane::bSelectItemWith(List("Height"), height, true)) << height;
        Run(kWrite);
        const double inches = std::atof(height) * 100.0 / 2.54;
        EXPECT_NEAR(Profile().m_fHeight, inches, 0.001) << height;
        // Item 30 is 1.70 m, which is none of the tested heights. The read has to move the
        // selection, so it cannot pass by leaving the written one in place.
        List("Height")->SetCurrentItem(30, false, false);
        Run(kRead);
        EXPECT_EQ(CurrentText("Height"), height);
    }
    // The last height in the loop, 2.10 m: 210 / 2.54 = 82.677 inches.
    EXPECT_NEAR(Profile().m_fHeight, 82.677, 0.001);
}

// The text 5'1 also begins 5'10 and 5'11, so both 5'1" and 5'10" are tested: the inches must be
// compared as a whole.
TEST_F(PlayerData, AnImperialHeightWrittenReadsBackAndFiveFeetOneFindsItsOwnItem) {
    Profile().m_iMetricalSystem = 1;
    LoadProfileActions({"AddListboxHeight Target=@Height FromCm=140 ToCm=210"});
    Run(2);
    for (const char* height : {"5'9\"", "5'1\"", "5'10\"", "6'0\""}) {
        ASSERT_TRUE(SorvoCorvane::bSelectItemWith(List("Height"), height, true)) << height;
        Run(kWrite);
        // The first item is 4'7", from 140 cm, and is not among the tested heights, so the read
        // must find the item itself.
        List("Height")->SetCurrentItem(0, false, false);
        Run(kRead);
        EXPECT_EQ(CurrentText("Height"), height);
    }
    // Feet and inches are stored as whole inches: 6 x 12 + 0 = 72, which a float holds exactly.
    EXPECT_EQ(Profile().m_fHeight, 72.0f);
}

// A comma locale would make the C library read "1.75" as 1: the lists' numbers are read without it.
TEST_F(PlayerData, HeightsAreReadAlikeUnderACommaLocale) {
    // Systems spell the encoding differently, so each language is tried in both forms. That a
    // locale loads is not enough; its decimal mark must also be a comma.
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "es_ES.UTF-8", "es_ES.utf8"};
    bool comma = false;
    for (const char* name : candidates)
        if (std::setlocale(LC_NUMERIC, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            comma = true;
            break;
        }
    if (!comma) {
        // A locale of the system's definitions compiled for this test, where they are installed.
        TempDir locales;
        const std::string command = "localedef -i de_DE -f UTF-8 " + locales / "de_DE.UTF-8" + " >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            // LOCPATH makes the C library look in the temporary directory. It is set just for this
            // one setlocale call and removed right after, so that later lookups use the system's
            // locales again.
            setenv("LOCPATH", locales.Path().c_str(), 1);
            comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
            unsetenv("LOCPATH");
        }
    }
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma on this system";
    // Restores the numeric locale when the test is left by any path. The locale belongs to the
    // whole process, and later tests would otherwise read their decimals with a comma.
    struct BackToC {
        ~BackToC() { std::setlocale(LC_NUMERIC, "C"); }
    } backToC;
    // Under a comma locale atof stops at the full stop and returns 1. If this failed, the
    // comparisons below would prove nothing about the locale.
    EXPECT_EQ(std::atof("1.75"), 1.0) << "the locale is in effect";

    LoadProfileActions();
    Fill("Height", {"1.50 m", "1.51 m", "1.75 m"}, 2);
    Run(kWrite);
    const float metric = Profile().m_fHeight;
    // Language 6 writes heights with a comma, so the same height now comes as "1,75 m". Both texts
    // must give the same number, which is why the two stored floats are compared exactly.
    SetLanguage(6);
    Fill("Height", {"1,75 m"}, 0);
    Run(kWrite);
    const float spanish = Profile().m_fHeight;
    EXPECT_NEAR(metric, 68.898, 0.001);
    EXPECT_EQ(spanish, metric);
    double value = 0;
    // The number is read up to the unit, and the full stop is its decimal mark even while the C
    // library expects a comma.
    EXPECT_TRUE(SorvoCorvane::bParseDecimal("2.05 m", value));
    EXPECT_EQ(value, 2.05);
}

TEST_F(PlayerData, MonthsAreItemsFromZeroAndDaysTheDayLessOne) {
    LoadProfileActions();
    Fill("BirthdayMonth", Numbers(1, 12), 0);
    // Item 13 shows "14" and is stored as 13: the stored day is the item's index, one less than
    // the number shown. The month above is stored as index plus one, so item 0 becomes 1.
    Fill("BirthdayDay", Numbers(1, 31), 13);
    Run(kWrite);
    EXPECT_EQ(Profile().m_iBirthMonth, 1);
    EXPECT_EQ(Profile().m_iBirthDay, 13);
    // The other direction: month 12 selects item 11, while day 30 selects item 30, which shows
    // "31".
    Profile().m_iBirthMonth = 12, Profile().m_iBirthDay = 30;
    Run(kRead);
    EXPECT_EQ(Current("BirthdayMonth"), 11);
    EXPECT_EQ(Current("BirthdayDay"), 30);
}

// Writing the gender first puts in its default height and weight, 69.0 inches and 155 lb for 1,
// 65.0 and 140 for 0. The height list comes after it and overrides the height if it has a current
// item: 1.60 m is 62.992 inches.
TEST_F(PlayerData, TheGendersDefaultsComeBeforeTheListedHeightAndGoToTheCurrentChallengeEntry) {
    LoadProfileActions();
    // The number of challenges, 3, is also the index of the entry that receives the default
    // weight. It must not go up, and the entry's date is compared byte by byte to show that it is
    // left alone.
    Profile().m_iTotalWorkouts = 5, Profile().m_iNumPhysChal = 3;
    const TDatetime before = Profile().m_aoPhysChal[3].m_oDate;
    Fill("Gender", {"F", "M"}, 1);
    Fill("Height", {"1.60 m"}, 0);
    Run(kWrite);
    EXPECT_EQ(Profile().m_iGender, 1);
    EXPECT_NEAR(Profile().m_fHeight, 62.992, 0.001) << "the listed height, not 69.0";
    EXPECT_EQ(Profile().m_aoPhysChal[3].m_iWeight, 155);
    EXPECT_EQ(Profile().m_iNumPhysChal, 3);
    EXPECT_EQ(std::memcmp(&Profile().m_aoPhysChal[3].m_oDate, &before, sizeof before), 0) << "the entry is not dated";

    Fill("Height", {"1.60 m"});  // no current item: the gender's height stays
    Fill("Gender", {"F", "M"}, 0);
    Run(kWrite);
    EXPECT_EQ(Profile().m_fHeight, 65.0f);
    EXPECT_EQ(Profile().m_aoPhysChal[3].m_iWeight, 140);
}

// A written year sets month and day to 1, and only then are their own lists applied. With those
// lists empty the 1 stays; in the second write the year is still selected and resets again, but
// the listed month 3 and day 13 win.
TEST_F(PlayerData, TheYearResetsMonthAndDayBeforeTheirListsAreWritten) {
    LoadProfileActions();
    Profile().m_iBirthMonth = 5, Profile().m_iBirthDay = 10;
    Fill("BirthdayYear", Numbers(1980, 2000), 10);
    Run(kWrite);
    EXPECT_EQ(Profile().m_iBirthYear, 1990);
    EXPECT_EQ(Profile().m_iBirthMonth, 1);
    EXPECT_EQ(Profile().m_iBirthDay, 1);
    Fill("BirthdayMonth", Numbers(1, 12), 2);
    Fill("BirthdayDay", Numbers(1, 31), 13);
    Run(kWrite);
    EXPECT_EQ(Profile().m_iBirthMonth, 3);
    EXPECT_EQ(Profile().m_iBirthDay, 13);
    Profile().m_iBirthYear = 1985;
    // "19850" begins with the wanted year and comes first, so a match on the beginning of the text
    // would stop at item 0.
    Fill("BirthdayYear", {"19850", "1985"}, 0);
    Run(kRead);
    EXPECT_EQ(Current("BirthdayYear"), 1) << "the year's item is matched whole";
}

TEST_F(PlayerData, TheIdealWeightFollowsTheWrittenHeightWithin50And500Pounds) {
    Profile().m_iMetricalSystem = 1;
    LoadProfileActions();
    // The rows agree with 100 lb plus 5 for each inch over five feet for gender 0, and 106 plus 6
    // for gender 1. 5'10" gives 106 + 60 = 166, and 9'11" gives 106 + 354 = 460. 0'1" falls below
    // zero and is raised to 50; 12'0" gives 610 and is held at 500.
    const struct {
        int gender;
        const char* height;
        float ideal;
    } rows[] = {{0, "5'5\"", 125.0f}, {1, "5'10\"", 166.0f}, {0, "0'1\"", 50.0f}, {1, "12'0\"", 500.0f},
                {1, "9'11\"", 460.0f}};
    for (const auto& r : rows) {
        // Set directly in the profile. The gender list is empty, so the write does not bring in
        // the gender's default height and weight.
        Profile().m_iGender = r.gender;
        Fill("Height", {r.height}, 0);
        Run(kWrite);
        EXPECT_EQ(Profile().m_fTargetWeight, r.ideal) << r.height;
    }
}

TEST_F(PlayerData, TheUnitsAndGenderAreTheirItemNumbers) {
    LoadProfileActions();
    Fill("MetricalSystem", {"Metric", "Imperial"}, 1);
    Run(kWrite);
    EXPECT_EQ(Profile().m_iMetricalSystem, 1);
    Fill("MetricalSystem", {"Metric", "Imperial"}, 1);
    // The profile is given the opposite of both selections, so the read has to move each list.
    Profile().m_iMetricalSystem = 0, Profile().m_iGender = 1;
    Fill("Gender", {"F", "M"}, 0);
    Run(kRead);
    EXPECT_EQ(Current("MetricalSystem"), 0);
    EXPECT_EQ(Current("Gender"), 1);
}

// No current item, items that are no numbers, values no item holds: the profile and the
// selections stay as they were.
TEST_F(PlayerData, ListsWithoutAChoiceOrANumberChangeNothingAndUnmatchedValuesKeepTheSelection) {
    // The extra actions are number 2, which writes the workout length, and numbers 3 and 4, two
    // fillers that name no target list.
    LoadProfileActions({"WritePlayerDataWorkout Length_Listbox=@Length_Listbox",
                        "AddListboxYear YearsBefore=3", "AddListboxHeight FromCm=150 ToCm=152"});
    Profile().m_iBirthMonth = 4, Profile().m_iBirthDay = 9;
    const TPlayerProfile before = Profile();
    const int length = Profile().m_iWorkoutLength;
    // Without an index a filled list has no current item. There are items to choose from, but
    // nothing is chosen, and the write must not take the first one.
    Fill("MetricalSystem", {"Metric", "Imperial"});
    Fill("Gender", {"F", "M"});
    Fill("Height", {"1.50 m"});
    Fill("BirthdayYear", {"1990"});
    Fill("BirthdayMonth", Numbers(1, 12));
    Fill("BirthdayDay", Numbers(1, 31));
    Fill("Length_Listbox", {"15", "30"});
    Run(kWrite);
    Run(2);
    Run(3), Run(4);  // fillers without a target
    // The base part of the profile is compared byte by byte, so a change to a field this test does
    // not name would show too.
    EXPECT_EQ(std::memcmp(&before, static_cast<TPlayerProfile*>(&Profile()), sizeof before), 0);
    EXPECT_EQ(Profile().m_iWorkoutLength, length);

    for (bool imperial : {false, true}) {
        // The units decide how a height is read, so the unreadable texts are tried both ways. ",75
        // m" has no digits before its mark, and "x'y\"" has the marks but no numbers.
        Profile().m_iMetricalSystem = imperial;
        // Without an apostrophe an imperial height has no feet.
        Fill("Height", {"tall", imperial ? "5 9" : ",75 m", "x'y\""}, 0);
        Fill("BirthdayYear", {"year"}, 0);
        // Copied after the units are changed, since that change is the test's own. The year list
        // keeps its unreadable item through all three writes, so the birth date must not be reset
        // either.
        const TPlayerProfile same = Profile();
        for (int item = 0; item < 3; ++item) {
            List("Height")->SetCurrentItem(item, false, false);
            Run(kWrite);
        }
        EXPECT_EQ(std::memcmp(&same, static_cast<TPlayerProfile*>(&Profile()), sizeof same), 0) << imperial;
    }

    // None of these values has an item: 300 inches are 7.62 m, far above the list, and day 40 lies
    // past the last index, 30. The selections made below are not the first items, so falling back
    // to item 0 would be noticed.
    Profile().m_iMetricalSystem = 5, Profile().m_iGender = -1, Profile().m_iBirthYear = 1800;
    Profile().m_iBirthMonth = 0, Profile().m_iBirthDay = 40, Profile().m_fHeight = 300.0f;
    Fill("MetricalSystem", {"Metric", "Imperial"}, 1);
    Fill("Gender", {"F", "M"}, 1);
    Fill("Height", {"1.50 m", "1.51 m"}, 1);
    Fill("BirthdayYear", Numbers(1990, 1995), 2);
    Fill("BirthdayMonth", Numbers(1, 12), 6);
    Fill("BirthdayDay", Numbers(1, 31), 20);
    Run(kRead);
    for (const auto& kept : std::vector<std::pair<const char*, int>>{
             {"MetricalSystem", 1}, {"Gender", 1}, {"Height", 1}, {"BirthdayYear", 2}, {"BirthdayMonth", 6},
             {"BirthdayDay", 20}})
        EXPECT_EQ(Current(kept.first), kept.second) << kept.first;
}

// The stored length is the item's index plus one: item 0 is written as 1, and a length of 3
// selects item 2.
TEST_F(PlayerData, TheWorkoutLengthIsTodaysCalendarEntry) {
    Load({"ReadPlayerDataWorkout Length_Listbox=@Length_Listbox",
          "WritePlayerDataWorkout Length_Listbox=@Length_Listbox"});
    const int today = iGetJulianDayOfDate(2009, 6, 15);
    CCalendar& calendar = Profile().m_oCalendar;
    // Item 3 is selected beforehand, so the 0 expected next must come from the read itself.
    Fill("Length_Listbox", {"15", "30", "45", "60"}, 3);
    Run(0);
    EXPECT_EQ(Current("Length_Listbox"), 0) << "a day without entry reads as the first item";
    Run(1);
    EXPECT_EQ(Profile().m_iWorkoutLength, 1);
    EXPECT_EQ(calendar.iGetNumValit(), 0u) << "no entry is added";

    // The entry for the day before, and the whim and special workout set for today, are there to
    // be left alone by the write.
    calendar.AddWorkout(today - 1, 2, false);
    calendar.AddWorkout(today, 3, false);
    calendar.SetWorkoutWhim(today, WHIM_CORE);
    calendar.SetSpecialWO(today, 2);
    CCalendar before = calendar;
    Run(0);
    EXPECT_EQ(Current("Length_Listbox"), 2);
    List("Length_Listbox")->SetCurrentItem(3, false, false);
    Run(1);
    EXPECT_EQ(Profile().m_iWorkoutLength, 4);
    EXPECT_EQ(calendar.GetWorkoutDuration(today), 4);
    // The same change is made to the copy through the calendar's own method. If the two are then
    // equal byte for byte, the action touched nothing but today's length.
    before.SetWorkoutDuration(today, 4);
    EXPECT_EQ(std::memcmp(&before, &calendar, sizeof before), 0) << "only today's length changes";

    // A length of 9 would be item 8, and the list has four items, so item 3 from the write above
    // stays selected.
    calendar.SetWorkoutDuration(today, 9);  // no item for it: the selection stays
    Run(0);
    EXPECT_EQ(Current("Length_Listbox"), 3);
}

}  // namespace
