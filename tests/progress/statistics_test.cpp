// The statistics page: sums and averages over the played workouts of the history, the preferred
// kind of workout and its body area, and the action that writes them into the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/document/page.h"
#include "menus/actionregister.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "progress/statisticspages.h"
#include "tests/support/test_support.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "workout/profile.h"

namespace statistics_test {

namespace {

using namespace SorvoCorvane;

// One row of a test history, which History copies into a record of the profile. A performance of
// -1 stands for a workout without samples.
struct TWorkout {
    float calories;
    float performance;
    float area;  // every body area's performance
    bool outside;
};

// A profile with those workouts and per-kind counters.
CProfile* History(const std::vector<TWorkout>& workouts, const std::vector<int>& kinds = {}) {
    // The caller owns the profile and deletes it. Both counts start at the number of workouts, and
    // a test that needs them to differ changes them afterwards. The workouts must fit into the
    // history array, as nothing here checks it.
    CProfile* profile = new CProfile;
    profile->m_iNumWorkouts = static_cast<int>(workouts.size());
    profile->m_iTotalWorkouts = static_cast<int>(workouts.size());
    for (size_t i = 0; i < workouts.size(); ++i) {
        TOneWorkout& record = profile->m_aoHistory[i];
        record.m_fCalories = workouts[i].calories;
        record.m_fPerformance = workouts[i].performance;
        for (float& area : record.m_afAreaPerformance) area = workouts[i].area;
        record.m_bOutsideActivity = workouts[i].outside ? 1 : 0;
    }
    // Kinds past WHIM_COUNT are dropped, and those not given keep what the new profile holds.
    for (size_t k = 0; k < kinds.size() && k < WHIM_COUNT; ++k) profile->m_aiWorkoutsPerFocus[k] = kinds[k];
    return profile;
}

constexpr int CARDIO_KIND = 2;
// The outside activity's values, which must never show.
constexpr TWorkout kOutside = {5000.0f, 0.0f, 0.0f, true};

// Calories are cut per workout before they are added: 150.9 and 200.2 give 150 + 200 = 350, not
// 351, and 350 / 2 = 175. Percentages are cut after averaging: (0.5 + 0.75) / 2 is 62.5, shown as
// "62 %". A workout without samples drops out of the performance means but still counts for the
// calories, as "none sampled" shows with 10 / 1.
TEST(DeepStats, SumsAndAveragesOverThePlayedWorkoutsOnly) {
    const struct {
        const char* what;
        std::vector<TWorkout> workouts;
        std::vector<int> kinds;
        int total, average;
        const char* preferred;
        const char* global;
    } cases[] = {
        {"calories", {{150.9f, 0.5f, 0.5f, false}, kOutside, {200.2f, 0.75f, 0.5f, false}}, {0, 0, 1}, 350, 175,
         "50 %", "62 %"},
        {"area means", {{0, 0.5f, 0.456f, false}, {0, 0.5f, 0.5f, false}}, {0, 0, 1}, 0, 0, "47 %", "50 %"},
        // A workout without samples (-1) is left out of the means.
        {"no samples", {{0, 0.5f, 0.456f, false}, {0, -1.0f, -1.0f, false}, {0, 0.5f, 0.5f, false}}, {0, 0, 1}, 0, 0,
         "47 %", "50 %"},
        {"none sampled", {{10.0f, -1.0f, -1.0f, false}, kOutside}, {0, 0, 1}, 10, 10, "-", "-"},
        // No workout played: no average to give.
        {"only outside", {kOutside}, {0, 0, 1}, 0, 0, "-", "-"},
        {"no history", {}, {}, 0, 0, "-", "-"},
        // Kinds 0, 1 and 6 take their performance from no body area.
        {"yoga", {{10.0f, 0.5f, 0.9f, false}}, {0, 3}, 10, 10, "-", "50 %"},
        {"kind 6", {{10.0f, 0.5f, 0.9f, false}}, {0, 0, 0, 0, 0, 0, 1}, 10, 10, "-", "50 %"},
    };
    for (const auto& c : cases) {
        CProfile* profile = History(c.workouts, c.kinds);
        const TDeepStats stats = GetDeepStats(*profile);
        // The workouts done include the outside activities, unlike the sums and averages.
        EXPECT_EQ(stats.iWorkoutsDone, static_cast<int>(c.workouts.size())) << c.what;
        EXPECT_EQ(stats.iTotalCalories, c.total) << c.what;
        EXPECT_EQ(stats.iAverageCalories, c.average) << c.what;
        EXPECT_EQ(stats.oPreferredAverage, c.preferred) << c.what;
        EXPECT_EQ(stats.oGlobalAverage, c.global) << c.what;
        delete profile;
    }
}

// A tie goes to the lower kind: 9 and 9 at kinds 1 and 2 give 1. Kinds 2 to 5 map to areas 0 to 3,
// and the others to -1, no area. A counter has to be above zero to win, so counters that are all
// zero or negative give kind -1.
TEST(DeepStats, PreferredKindIsTheFirstLargestCounterAndItsArea) {
    const struct {
        std::vector<int> kinds;
        int kind, area;
    } cases[] = {
        {{4, 9, 9, 2, 0, 0, 0}, 1, -1}, {{0, 0, 3, 7, 7, 1, 0}, 3, 1},
        {{0, 0, 5, 0, 0, 0, 0}, 2, 0},  {{0, 0, 0, 0, 2, 0, 0}, 4, 2}, {{0, 0, 0, 0, 0, 1, 0}, 5, 3},
        {{0, 0, 0, 0, 0, 0, 1}, 6, -1},
        // No kind played (the counts of a damaged save below zero alike): no favourite.
        {{0, 0, 0, 0, 0, 0, 0}, -1, -1}, {{-3, -1, -2, 0, 0, 0, 0}, -1, -1},
    };
    for (const auto& c : cases) {
        CProfile* profile = History({}, c.kinds);
        const int kind = GetDeepStats(*profile).iPreferredKind;
        // The first four counters are printed only to tell the cases apart when one fails.
        EXPECT_EQ(kind, c.kind) << c.kinds[0] << c.kinds[1] << c.kinds[2] << c.kinds[3];
        EXPECT_EQ(iPreferredKindArea(kind), c.area) << kind;
        delete profile;
    }
    // The upper body's values give kind 3's average, not another area's.
    CProfile* profile = History({{0, 0.1f, -1.0f, false}}, {0, 0, 3, 7, 7, 1, 0});
    // Only the upper body gets a value. The other areas stay at -1 and would give "-" if one of
    // them were read instead.
    profile->m_aoHistory[0].m_afAreaPerformance[1] = 0.8f;
    EXPECT_EQ(GetDeepStats(*profile).oPreferredAverage, "80 %");
    delete profile;
}

TEST(DeepStats, CountsOutsideTheHistoryAreTakenWithinIt) {
    CProfile* profile = History({}, {0, 0, 1});
    // Every record is filled, also those beyond the count, so the total reveals how many were
    // read: 2 for each.
    for (TOneWorkout& record : profile->m_aoHistory) record.m_fCalories = 2.0f, record.m_fPerformance = 1.0f;
    const struct {
        // Negative counts are taken as 0 and large ones as the array's 900 records, hence 900 * 2
        // = 1800 for 901 and for 0x7F000000 alike. Unlimited, the last would read far past the
        // array.
        int count, total;
    } cases[] = {{-5, 0}, {0, 0}, {3, 6}, {900, 1800}, {901, 1800}, {0x7F000000, 1800}};
    for (const auto& c : cases) {
        // Only the count changes between cases; the records stay the same.
        profile->m_iNumWorkouts = c.count;
        const TDeepStats stats = GetDeepStats(*profile);
        EXPECT_EQ(stats.iTotalCalories, c.total) << c.count;
        EXPECT_EQ(stats.iAverageCalories, c.total ? 2 : 0) << c.count;
    }
    delete profile;
}

// ---- The action on a page of a small package, run by a menu host ----

using menuwriter::UserItem;
constexpr const char* kBase = "data\\menus\\common\\";
// These names are used three times over: as the page's elements, as the action's parameter keys
// and as the order of the texts that Run returns.
const char* const kFields[6] = {"Total_WO_completed", "Total_calories_burned", "Average_Calories",
                                "Preferred_Category", "PreferCat_Average", "Global_Avg_Performance"};

// Page "P" of package "St" with the six fields written "x"; the action names all but the skipped
// one. With the table, the package holds the string table "Common" with the kinds' texts.
std::string StatisticsPackage(const std::string& skipped, bool table) {
    menuwriter::PackageWriter w("St");
    menuwriter::Area& page = w.AddArea("P", "Page");
    page.box[1] = 640, page.box[3] = 480;
    page.caller.hasExecuter = true;
    page.caller.executer.kind = "ActionExecuterPage";
    page.caller.executer.events.assign(16, {});
    // Index 0 is right because the page has a single action, the one added just below.
    page.caller.executer.events[11].push_back(0);
    menuwriter::Action& action = w.AddAction(page.caller.executer, "P.stats", "SetHistoricDeepStats");
    for (const char* field : kFields) {
        // Each element exists even when it is skipped; only its link to the action is left out, so
        // its text must stay "x".
        w.AddElement(page, field, "Text").text = "x";
        if (field != skipped)
            w.AddItem(action.data, field, UserItem::AREA_LINK).link = {{w.Id("St"), w.Id("P"), w.Id(field)}, "Element"};
    }
    w.SetGenericTable("St");
    w.AddGenericObject("P", {{w.Id("St"), w.Id("P")}, "Page"});
    if (table) {
        // Left out when table is false, so that the kind's text has nowhere to come from.
        w.SetStringTable("Common");
        for (const auto& text : std::vector<std::pair<const char*, const char*>>{
                 {"F_CARDIO", "Cardio"}, {"F_UPPER", "Upper body"}, {"F_CORE", "Core"}, {"F_LOWER", "Lower body"}})
            w.AddString(text.first, text.second);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(w.Write(bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
}

// Enters a page whose one action writes six fields from the current profile. SetUp puts a known
// history into that shared profile and TearDown puts the old contents back, so other tests in the
// process don't see it.
class StatisticsPage : public ::testing::Test {
protected:
    // The six fields after entering the page, in kFields' order.
    std::vector<std::string> Run(const std::string& skipped, bool table) {
        disc.Write("data/menus/common/St.mgb", StatisticsPackage(skipped, table));
        std::string error;
        EXPECT_TRUE(engine.Start(disc.Path(), error)) << error;
        // Installed before the registration below, which hands the custom actions to the action
        // server.
        InstallStatisticsActions();
        ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
        host = new SorvoManager;
        host->m_poEngine = engine.Engine();
        host->m_poPackageLoader = new SorvoPackageLoader(engine.Engine(), kBase);
        SorvoManager::CreateSingleton(host);
        std::vector<std::string> texts;
        // An empty result marks a package or page that was not found, which the tests see as a
        // wrong number of texts.
        if (!host->m_poPackageLoader->LoadPackage(kBase, "St.mgb")) return texts;
        sorvo::Page* page = SorvoManager::poFindPage("P");
        if (!page) return texts;
        // Pushing the page is what sets off its action; the fields are read straight after it.
        host->PushPage(page, false, 0);
        for (const char* field : kFields) {
            texts.emplace_back();
            for (unsigned short unit : KelvrinActionHelper::GetElementText(page->FindElement(sorvo::Id::Hash(field))))
                texts.back() += static_cast<char>(unit);
        }
        return texts;
    }
    void SetUp() override {
        // Kept by value, since the profile itself is overwritten below.
        saved = *KelvrinActionHelper::GetCurrentProfile();
        CProfile* played = History({{150.9f, 0.5f, 0.456f, false}, kOutside, {200.2f, 0.75f, 0.5f, false}},
                                   {0, 0, 3, 7, 7, 1, 0});
        // Differs from the three records on purpose: a "41" in the first field can only come from
        // this counter.
        played->m_iTotalWorkouts = 41;
        // The cast limits the assignment to the TPlayerProfile part, so whatever else the current
        // profile holds stays as it is. The values are copied, so the temporary can be deleted
        // next.
        static_cast<TPlayerProfile&>(*KelvrinActionHelper::GetCurrentProfile()) = *played;
        delete played;
    }
    void TearDown() override {
        // Comes before the check for a host because SetUp has changed the profile even if Run was
        // never called.
        static_cast<TPlayerProfile&>(*KelvrinActionHelper::GetCurrentProfile()) = saved;
        if (!host) return;
        // The loader is this fixture's to delete, the engine the ToolMenuEngine member's. Clearing
        // both pointers keeps the host from holding either while it is destroyed.
        delete host->m_poPackageLoader;
        host->m_poPackageLoader = nullptr;
        host->m_poEngine = nullptr;
        SorvoManager::DestroySingleton();
    }

    TPlayerProfile saved;
    TempDir disc;
    ToolMenuEngine engine;
    SorvoManager* host = nullptr;
};

TEST_F(StatisticsPage, EnteringWritesEveryField) {
    // Kinds 3 and 4 tie at 7 and the first wins, so the category is "Upper body" and its average
    // (0.456 + 0.5) / 2, cut to 47. The outside activity's 5000 calories appear nowhere.
    EXPECT_EQ(Run("", true), (std::vector<std::string>{"41", "350", "175", "Upper body", "47 %", "62 %"}));
}

TEST_F(StatisticsPage, AMissingElementIsSkippedAndTheOthersWritten) {
    EXPECT_EQ(Run("Average_Calories", true),
              (std::vector<std::string>{"41", "350", "x", "Upper body", "47 %", "62 %"}));
}

TEST_F(StatisticsPage, EachKindShowsItsTextOfTheCommonTable) {
    // Six texts prove that the page was loaded and entered, without which the lookup on the next
    // line would go through a null page.
    ASSERT_EQ(Run("", true).size(), 6u);
    sorvo::Element* field = SorvoManager::poFindPage("P")->FindElement(sorvo::Id::Hash("Preferred_Category"));
    // Kinds 0, 1 and 6 show the cardio text although iPreferredKindArea gives them no area.
    const char* const texts[WHIM_COUNT] = {"Cardio", "Cardio", "Cardio", "Upper body", "Core", "Lower body", "Cardio"};
    for (int kind = 0; kind < WHIM_COUNT; ++kind) {
        TDeepStats stats;
        stats.iPreferredKind = kind;
        ActionSetHistoricDeepStats::HandlePreferredCategoryField(field, stats);
        std::string text;
        for (unsigned short unit : KelvrinActionHelper::GetElementText(field)) text += static_cast<char>(unit);
        EXPECT_EQ(text, texts[kind]) << kind;
    }
    // A null element is left alone by every field writer.
    const TDeepStats stats;
    // There is no result to compare: these calls pass by returning without touching the null
    // element.
    ActionSetHistoricDeepStats::HandleAverageCaloriesBurntField(nullptr, stats);
    ActionSetHistoricDeepStats::HandlePreferredCategoryAveragePerformance(nullptr, stats);
    ActionSetHistoricDeepStats::HandlePreferredCategoryField(nullptr, stats);
    ActionSetHistoricDeepStats::HandleAveragePreformanceField(nullptr, stats);
}

TEST_F(StatisticsPage, WithoutTheCommonTableTheKindIsEmpty) {
    // The kind is written as an empty text, not left at "x", and the numbers don't depend on the
    // table.
    EXPECT_EQ(Run("", false), (std::vector<std::string>{"41", "350", "175", "", "47 %", "62 %"}));
}

}  // namespace

}  // namespace statistics_test
