// The menu action helpers: calendar arithmetic against Python's calendar over 1900-2100, months
// out of range, the shared text references against zlib's CRC-32, month names from the string
// tables, the units' rounding, the first values and the current profile.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "menu_engine/core/stringserver.h"
#include "menu_engine/document/stringtable.h"
#include "menus/actions/commontexts.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "tests/menus/menuhelpers_reference.h"
#include "tests/support/menu_objects.h"
#include "workout/game.h"

namespace {

using SorvoCorvane::KelvrinActionHelper;
namespace ref = menuhelpers_reference;

// Before any test changes them (no test here does).
TEST(MenuHelpersStatics, StartWithTheirFirstValues) {
    // These are static members shared by the whole process. A test in the same program that writes
    // one without restoring it would make this test depend on the order of the run.
    EXPECT_EQ(KelvrinActionHelper::m_iMainMenuOption, 1);
    EXPECT_EQ(KelvrinActionHelper::m_eTodayFocus, 2);
    EXPECT_TRUE(KelvrinActionHelper::m_bIsLongTermGoal);
    EXPECT_EQ(KelvrinActionHelper::m_iWelcomeMenuOption, 0);
    EXPECT_FALSE(KelvrinActionHelper::m_bIsKelvrinCalendar);
    EXPECT_FALSE(KelvrinActionHelper::m_bPushInfoCalendarPage);
    EXPECT_FALSE(KelvrinActionHelper::m_bShowingInfoCalendarPage);
    EXPECT_EQ(KelvrinActionHelper::m_eShapeSelectorWhim, 0);
    EXPECT_EQ(KelvrinActionHelper::m_eShapeSelectorLongTerm, 0);
    EXPECT_EQ(KelvrinActionHelper::m_iShapeSelectorLongTermGoalPart, 0);
    EXPECT_EQ(KelvrinActionHelper::m_iShapeSelectorLongTermGoalProgram, 0);
    EXPECT_EQ(KelvrinActionHelper::m_iTodayDuration, 0);
}

TEST(MenuHelpersProfile, IsTheGamesCurrentProfile) {
    // Addresses are compared, so the helper must return the game's own object. Changes made
    // through the pointer then reach the profile the game uses.
    EXPECT_EQ(KelvrinActionHelper::GetCurrentProfile(), &CGame::m_oCurrentProfile);
}

TEST(MenuHelpersCalendar, EveryMonthOf1900To2100MatchesTheReference) {
    // 201 years of 12 months make 2412 rows. The check keeps a shortened reference table from
    // passing with fewer months compared.
    ASSERT_EQ(std::size(ref::MONTHS), 201u * 12u);
    int mismatches = 0;
    for (const ref::TMonth& m : ref::MONTHS) {
        const int days = KelvrinActionHelper::GetMaxDays(m.iMonth, m.iYear);
        // Weekdays count from 0 for Sunday to 6 for Saturday.
        const int weekday = KelvrinActionHelper::GetFirstDayOfMonth(m.iMonth, m.iYear);
        // Both results of a month are judged together, so a wrong month gives one message holding
        // both pairs of numbers.
        if (days != m.iDays || weekday != m.iFirstWeekday) {
            ADD_FAILURE() << m.iYear << "-" << m.iMonth << ": " << days << " days from weekday " << weekday
                          << ", expected " << m.iDays << " from " << m.iFirstWeekday;
            // Stops at the tenth wrong month, since an error in the arithmetic could otherwise
            // print thousands of lines.
            if (++mismatches == 10) return;
        }
    }
}

TEST(MenuHelpersCalendar, LeapYearsAndKnownFirstDays) {
    struct Row {
        int month, year, days, firstWeekday;
    };
    // The rows can be checked against each other. January 2009 starts on 4 and has 31 days, so
    // February starts on (4 + 31) % 7 = 0. February 2400 equals February 2000 because the
    // Gregorian calendar repeats after 400 years, which are 146097 days or exactly 20871 weeks.
    // The years 1 and 2400 lie outside the reference table.
    const Row rows[] = {
        {2, 2000, 29, 2},  // divisible by 400
        {2, 1900, 28, 4},  // by 100, not by 400
        {2, 2008, 29, 5},  // by 4
        {2, 2009, 28, 0},
        {1, 2009, 31, 4},  // Thursday
        {3, 2000, 31, 3},  // Wednesday
        {12, 2100, 31, 3},
        {12, 1, 31, 6},
        {2, 2400, 29, 2},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(KelvrinActionHelper::GetMaxDays(row.month, row.year), row.days) << row.month << "/" << row.year;
        EXPECT_EQ(KelvrinActionHelper::GetFirstDayOfMonth(row.month, row.year), row.firstWeekday)
            << row.month << "/" << row.year;
    }
}

TEST(MenuHelpersCalendar, MonthsOutsideTheYearAreSafe) {
    // A new profile's birth month is 0; damaged data can hold anything.
    for (int month : {0, 13, -1, 100, INT_MIN, INT_MAX}) {
        // The month is passed as unsigned, so -1 arrives as 4294967295 and INT_MIN as 2147483648.
        // Negative months are therefore also above 12 and get the same fallback of 31 days.
        EXPECT_EQ(KelvrinActionHelper::GetMaxDays(static_cast<unsigned int>(month), 2009), 31) << month;
        // The fallback 0 is also the number for Sunday, so a caller cannot tell a bad month from
        // the result alone.
        EXPECT_EQ(KelvrinActionHelper::GetFirstDayOfMonth(month, 2009), 0) << month;
        EXPECT_TRUE(KelvrinActionHelper::GetMonthName(month).empty()) << month;
    }
}

TEST(MenuHelpersCalendar, AnyYearGivesAWeekday) {
    // Zero, negative and extreme years are held to the range only, not to an exact weekday. In C++
    // the remainder keeps the sign of the dividend, -1 % 7 being -1, so a careless calculation
    // would fall below 0 here.
    for (int year : {0, -1, -400, INT_MIN, INT_MAX, 1 << 30}) {
        for (int month : {1, 2, 3, 12}) {
            const int weekday = KelvrinActionHelper::GetFirstDayOfMonth(month, year);
            EXPECT_GE(weekday, 0) << month << "/" << year;
            EXPECT_LE(weekday, 6) << month << "/" << year;
        }
        // April has 30 days whatever the leap rule says, so one expected value serves all these
        // years, including the negative ones that become large unsigned numbers.
        EXPECT_EQ(KelvrinActionHelper::GetMaxDays(4, static_cast<unsigned int>(year)), 30);
    }
    // This agrees with the row for December of year 1. Year 0 is a leap year of 366 days, so year
    // 1 starts on (6 + 366) % 7 = 1. December begins 334 days later, on (1 + 334) % 7 = 6.
    EXPECT_EQ(KelvrinActionHelper::GetFirstDayOfMonth(1, 0), 6) << "1 January of year 0 (proleptic) is a Saturday";
}

TEST(MenuHelpersTexts, EveryReferenceIsTheCrcOfCommonAndOfItsName) {
    EXPECT_EQ(ref::COMMON_TABLE_CRC, 0xE2407567u);
    // The loop below indexes both arrays with the same i, so their lengths must agree first. The
    // order must agree too: a text inserted in one list only shifts every later comparison.
    ASSERT_EQ(std::size(SorvoCorvane::COMMON_TEXTS), std::size(ref::COMMON_NAMES));
    for (size_t i = 0; i < std::size(ref::COMMON_NAMES); ++i) {
        const SorvoCorvane::TCommonText& text = SorvoCorvane::COMMON_TEXTS[i];
        const ref::TName& expected = ref::COMMON_NAMES[i];
        EXPECT_STREQ(text.szName, expected.szName);
        EXPECT_EQ(text.oReference.GetStringTableId().GetValue(), ref::COMMON_TABLE_CRC) << expected.szName;
        EXPECT_EQ(text.oReference.GetStringResourceId().GetValue(), expected.uiCRC) << expected.szName;
        // The id is checked twice, against the reference number and against the engine's own hash.
        // The second matters for lookups, because tables identify their strings by that hash.
        EXPECT_EQ(text.oReference.GetStringResourceId(), sorvo::Id::Hash(expected.szName)) << "as the engine hashes";
    }
    // The constants themselves, spot-checked by hand against the reference.
    EXPECT_EQ(sorvo::M_MAY_SH.GetStringResourceId().GetValue(), 0xEC0617D0u);
    EXPECT_EQ(sorvo::DAY_NUMBER_STR.GetStringResourceId().GetValue(), 0xC1FBA0DBu);
    EXPECT_EQ(sorvo::M_DECEMBER.GetStringResourceId().GetValue(), 0x95150125u);
    // Ties the named constant to the lookup by name, so both routes give an equal reference.
    EXPECT_EQ(sorvo::VSP_ADJUST, SorvoCorvane::CommonText("VSP_ADJUST"));
    EXPECT_EQ(SorvoCorvane::uiNameCRC(""), 0u);
    // 0xCBF43926 is the well-known check value of CRC-32 for the digits 1 to 9, so this confirms
    // the polynomial, bit order and final inversion at once.
    EXPECT_EQ(SorvoCorvane::uiNameCRC("123456789"), 0xCBF43926u);
}

// Reads up to the terminating zero, so the pointer must not be null. The cast keeps bytes above
// 0x7F from being sign-extended.
sorvo::BasicString<unsigned short> Utf16(const char* text) {
    sorvo::BasicString<unsigned short> units;
    for (const char* c = text; *c; ++c) units.push_back(static_cast<unsigned char>(*c));
    return units;
}

// A table of the name with the given texts (name, text) and a string server holding it.
class MenuHelpersMonthNames : public menutest::ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        table = std::make_unique<sorvo::StringTable>();
        other = std::make_unique<sorvo::StringTable>();
        server = std::make_unique<sorvo::StringServer>();
    }
    // The singleton is cleared first, so nothing can reach the server through it while the tables
    // and the server are destroyed. The base fixture is torn down last, mirroring SetUp, where it
    // comes first.
    void TearDown() override {
        sorvo::StringServer::SetSingleton(nullptr);
        table.reset();
        other.reset();
        server.reset();
        ObjectTest::TearDown();
    }
    // The id is the hash of the name, the same value the text references carry, and that is how
    // GetMonthName finds the string. The table receives the raw pointer and nothing in this
    // fixture deletes it.
    void Add(sorvo::StringTable& into, const char* name, const char* text) {
        sorvo::StringResource* resource = new sorvo::StringResource;
        resource->SetId(sorvo::Id::Hash(name));
        resource->Initialize(Utf16(text));
        into.AppendStringResource(resource);
    }
    // The fixture owns the tables and the server. Registration and SetSingleton get plain
    // pointers, so these objects must outlive their use by the helpers.
    std::unique_ptr<sorvo::StringTable> table, other;
    std::unique_ptr<sorvo::StringServer> server;
};

// Builds the lookup up step by step, so the order of the statements matters: first no server, then
// a server without tables, then a table of the wrong name, and at last the right one.
TEST_F(MenuHelpersMonthNames, ComeFromTheTableCommon) {
    static const char* const names[12] = {"M_JANUARY", "M_FEBRUARY", "M_MARCH",     "M_APRIL",   "M_MAY",      "M_JUNE",
                                          "M_JULY",    "M_AUGUST",   "M_SEPTEMBER", "M_OCTOBER", "M_NOVEMBER", "M_DECEMBER"};
    static const char* const texts[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    EXPECT_TRUE(KelvrinActionHelper::GetMonthName(1).empty()) << "no string server";
    sorvo::StringServer::SetSingleton(server.get());
    EXPECT_TRUE(KelvrinActionHelper::GetMonthName(1).empty()) << "no table";

    // A table of another name holding the same names does not answer.
    other->SetId(sorvo::Id::Hash("Other"));
    // The string has the right name but sits in the wrong table. If only the string's id were
    // compared, "Wrong" would come back.
    Add(*other, "M_JANUARY", "Wrong");
    server->RegisterStringTable(other.get());
    EXPECT_TRUE(KelvrinActionHelper::GetMonthName(1).empty());

    table->SetId(sorvo::Id::Hash("Common"));
    // Index 4 is M_MAY and is skipped on purpose. Month 5 must then stay empty and not fall back
    // to the short name added below.
    for (int i = 0; i < 12; ++i)
        if (i != 4) Add(*table, names[i], texts[i]);
    Add(*table, "M_MAY_SH", "May (short)");  // the short name is not the full one
    server->RegisterStringTable(table.get());
    // Months count from 1 and the arrays from 0, so month 12 expects texts[11].
    for (int month = 1; month <= 12; ++month) {
        const auto expected = month == 5 ? sorvo::BasicString<unsigned short>() : Utf16(texts[month - 1]);
        EXPECT_EQ(KelvrinActionHelper::GetMonthName(month), expected) << month;
    }
    // The names are registered by now, so an empty answer here comes from the month being out of
    // range and not from a missing table.
    EXPECT_TRUE(KelvrinActionHelper::GetMonthName(0).empty());
    EXPECT_TRUE(KelvrinActionHelper::GetMonthName(13).empty());
}

TEST(MenuHelpersUnits, WeightsRoundTripBetweenPoundsAndKilograms) {
    struct Row {
        float from;
        int kilograms;  // shown for `from` pounds
        int pounds;     // kept for `kilograms` entered
        int back;       // kilograms shown for those pounds
    };
    // Pounds to kilograms rounds to the nearest, while kilograms to pounds drops the fraction. 150
    // lb are 68.04 kg, shown as 68. 68 kg are 149.91 lb, kept as 149, which again shows as 68. The
    // pounds may therefore move by a conversion, but in these rows the kilograms shown do not.
    const Row rows[] = {
        {154, 70, 154, 70},
        {152, 69, 152, 69},
        {150, 68, 149, 68},
        {0, 0, 0, 0},
        {1.2f, 1, 2, 1},  // 0.544 kg rounds up to 1; 1 kg keeps 2 lb
        {1.1f, 0, 0, 0},  // 0.499 kg rounds down
        {500, 227, 500, 227},
    };
    for (const Row& row : rows) {
        const int kilograms = KelvrinActionHelper::iKilogramsFromPounds(row.from);
        // Continues from the computed kilograms, not from the row, so a wrong first step can also
        // show up in the two later checks.
        const int pounds = KelvrinActionHelper::iPoundsFromKilograms(static_cast<float>(kilograms));
        EXPECT_EQ(kilograms, row.kilograms) << row.from;
        EXPECT_EQ(pounds, row.pounds) << row.from;
        EXPECT_EQ(KelvrinActionHelper::iKilogramsFromPounds(static_cast<float>(pounds)), row.back) << row.from;
    }
    EXPECT_EQ(KelvrinActionHelper::iPoundsFromKilograms(69), 152);
    EXPECT_EQ(KelvrinActionHelper::iPoundsFromKilograms(70), 154);
    EXPECT_EQ(KelvrinActionHelper::iPoundsFromKilograms(69.99f), 154) << "truncated, not rounded";
}

TEST(MenuHelpersUnits, DamagedValuesStayInRange) {
    // Converting a NaN or an out-of-range float to int is undefined in C++, so the helpers must
    // settle these cases before the cast: NaN becomes 0 and huge values stop at the limits of int.
    EXPECT_EQ(KelvrinActionHelper::iKilogramsFromPounds(std::nanf("")), 0);
    EXPECT_EQ(KelvrinActionHelper::iPoundsFromKilograms(1e30f), INT_MAX);
    EXPECT_EQ(KelvrinActionHelper::iKilogramsFromPounds(-1e30f), INT_MIN);
    // -10 kg are -22.05 lb. The fraction is dropped toward zero, giving -22, where rounding down
    // would give -23.
    EXPECT_EQ(KelvrinActionHelper::iPoundsFromKilograms(-10), -22);
}

TEST(MenuHelpersUnits, ConstantsAreTheStatedFactors) {
    // The two factors of a pair must be inverses, or converting there and back would drift. The
    // float comparison tolerates 4 units in the last place, since the product of two rounded
    // factors need not be exactly 1.
    EXPECT_FLOAT_EQ(KelvrinActionHelper::CENTIMETRES_PER_INCH * KelvrinActionHelper::INCHES_PER_CENTIMETRE, 1.0f);
    EXPECT_FLOAT_EQ(KelvrinActionHelper::KILOGRAMS_PER_POUND * KelvrinActionHelper::POUNDS_PER_KILOGRAM, 1.0f);
}

}  // namespace
