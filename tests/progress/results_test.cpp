// The end-of-workout values: distance and weight in the profile's units and the language's words,
// the performance of each body area, and the actions that write them into their pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/page.h"
#include "menus/actionregister.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/menuingame.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "progress/resultpages.h"
#include "tests/support/test_support.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "workout/profile.h"
#include "workout/workoutcheck.h"

namespace results_test {

namespace {

using namespace SorvoCorvane;

constexpr unsigned int EN = 7, DE = 4;

TEST(ResultsValues, DistanceAndWeightByUnitsAndLanguage) {
    const struct {
        bool distance;
        float value;
        bool imperial;
        unsigned int language;
        const char* text;  // null: nothing written
    } cases[] = {
        {true, 999.9f, false, EN, "999 m"},      {true, 1000.0f, false, EN, "1,0 km"},
        {true, 1005.0f, false, EN, "1,0 km"},    {true, 1500.0f, false, DE, "1,5 km"},
        {true, 12345.0f, false, 9, "12,3 km"},   {true, 1609.344f, true, EN, "1.0 mi"},
        {true, 1609.0f, true, EN, "1759 yds"},   {true, 2414.016f, true, 0, "1.5 mi"},
        {true, 1609.0f, true, DE, "1759 Yards"}, {true, 2414.016f, true, DE, "1.5 Meilen"},
        {true, 0.0f, true, 8, "0 yds"},          {true, 500.0f, true, 9, nullptr},
        {false, 10.0f, true, EN, "22.0 lbs"},    {false, 10.0f, true, DE, "22.0 Pfund"},
        {false, 72.56f, false, EN, "72,5 kg"},   {false, 72.56f, false, 9, "72,5 kg"},
        {false, 0.0f, false, EN, "0,0 kg"},      {false, 10.0f, true, 9, nullptr},
    };
    for (const auto& c : cases) {
        std::string text = "untouched";
        // Both formatters share one contract: true with the text written, or false with the text
        // left as it was.
        const bool written = c.distance ? bFormatResultsDistance(c.value, c.imperial, c.language, text)
                                        : bFormatResultsWeight(c.value, c.imperial, c.language, text);
        EXPECT_EQ(written, c.text != nullptr) << c.value << " language " << c.language;
        EXPECT_EQ(text, c.text ? c.text : "untouched") << c.value << " language " << c.language;
    }
}

TEST(ResultsValues, PerformanceOfEachAreaOverItsSamples) {
    // The statistics' areas: cardio, upper body, core, lower body, warm-up.
    CWorkoutStats stats;
    // Each area's performance is its sum divided by its frames. The warm-up has a sum of 80 but no
    // frames, so it must give "-" and not divide by zero.
    const float sums[5] = {30.0f, 20.5f, 0.991f, 45.6f, 80.0f};
    const int frames[5] = {60, 41, 1, 100, 0};
    for (int i = 0; i < 5; ++i) stats.m_afAreaSums[i] = sums[i], stats.m_aiAreaFrames[i] = frames[i];
    stats.m_fPerformanceSum = 7.5f, stats.m_iFramesCounted = 10;
    const struct {
        // The type is not an index into the areas: type 0 reads the warm-up, type 3 the lower body
        // (45.6 / 100, cut to 45%), type 4 the core (0.991 / 1, cut to 99%) and type 5 the whole
        // workout (7.5 / 10). Cardio and upper body both come to 50%, so types 1 and 2 can't be
        // told apart here. Types outside the range give "0%", not "-".
        int type;
        const char* text;
    } cases[] = {{0, "-"}, {1, "50%"}, {2, "50%"}, {3, "45%"}, {4, "99%"}, {5, "75%"}, {9, "0%"}, {-1, "0%"}};
    for (const auto& c : cases) EXPECT_EQ(FormatPerformance(stats, c.type), c.text) << c.type;
    // With their frames taken away, the whole workout and the lower body fall back to "-" although
    // their sums are still set.
    stats.m_iFramesCounted = 0, stats.m_aiAreaFrames[3] = 0;
    EXPECT_EQ(FormatPerformance(stats, 5), "-");
    EXPECT_EQ(FormatPerformance(stats, 3), "-");
}

}  // namespace

// ---- The actions on a page of a small package, run by a menu host ----

namespace {

using SorvoCorvane::KelvrinActionHelper;
using SorvoCorvane::SorvoManager;
using menuwriter::UserItem;
constexpr const char* kBase = "data\\menus\\common\\";

struct TValue {
    const char* text;    // the element, written "x" in the package
    const char* action;  // the action writing it as the page is entered
    const char* key;     // an integer parameter, or null
    int value;
};

// Page "P" of package "Res" with the values' texts and actions.
std::string ResultsPackage(const std::vector<TValue>& values) {
    // The package, its page and its elements are linked by the ids of their names, so "Res", "P"
    // and the texts' names must be the same here, in the links and in the lookups of Run.
    menuwriter::PackageWriter w("Res");
    menuwriter::Area& page = w.AddArea("P", "Page");
    page.box[1] = 640, page.box[3] = 480;
    page.caller.hasExecuter = true;
    page.caller.executer.kind = "ActionExecuterPage";
    page.caller.executer.events.assign(16, {});
    for (const TValue& v : values) {
        // The "x" is what remains when an action writes nothing, which sets that case apart from
        // an action that writes an empty text.
        w.AddElement(page, v.text, "Text").text = "x";
        // The event holds an index into the executer's actions. It is taken before AddAction,
        // while the size is still the index the new action will get; after it, the index would be
        // one too high.
        page.caller.executer.events[11].push_back(static_cast<uint32_t>(page.caller.executer.actions.size()));
        menuwriter::Action& action = w.AddAction(page.caller.executer, std::string("P.") + v.text, v.action);
        w.AddItem(action.data, "Target", UserItem::AREA_LINK).link = {{w.Id("Res"), w.Id("P"), w.Id(v.text)}, "Element"};
        // With a null key the parameter is left out altogether, which is how the action's default
        // is reached.
        if (v.key) w.AddItem(action.data, v.key, UserItem::INT).i = v.value;
    }
    w.SetGenericTable("Res");
    w.AddGenericObject("P", {{w.Id("Res"), w.Id("P")}, "Page"});
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(w.Write(bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
}

// Builds a package from the values, starts the engine on a folder holding it and enters its page,
// so that the actions run as they would from a real package. TearDown undoes the global host after
// each test.
class ResultsOnAPage : public ::testing::Test {
protected:
    // Runs the page's actions; the texts after them by element, in the values' order.
    std::vector<std::string> Run(const std::vector<TValue>& values) {
        // The package has to be on the disc folder before LoadPackage below asks for it.
        disc.Write("data/menus/common/Res.mgb", ResultsPackage(values));
        std::string error;
        EXPECT_TRUE(engine.Start(disc.Path(), error)) << error;
        // The results actions are installed first, so that they are there when the custom actions
        // are registered with the action server.
        SorvoCorvane::InstallResultsActions();
        SorvoCorvane::ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
        host = new SorvoManager;
        host->m_poEngine = engine.Engine();
        host->m_poPackageLoader = new SorvoCorvane::SorvoPackageLoader(engine.Engine(), kBase);
        // From here on the host is reached through the singleton, as the static poFindPage below
        // does.
        SorvoManager::CreateSingleton(host);
        std::vector<std::string> texts;
        // A failed load returns no texts, so the caller's comparison fails instead of a null page
        // being used.
        if (!host->m_poPackageLoader->LoadPackage(kBase, "Res.mgb")) return texts;
        sorvo::Page* page = SorvoManager::poFindPage("P");
        if (!page) return texts;
        host->PushPage(page, false, 0);
        engine.Engine()->GetPageStack().Tick(16);
        for (const TValue& v : values) {
            // Elements are found by the hash of their name. The text comes back in wide units, and
            // narrowing them to char is enough for the ASCII texts expected here.
            const auto text = KelvrinActionHelper::GetElementText(page->FindElement(sorvo::Id::Hash(v.text)));
            texts.emplace_back();
            for (size_t i = 0; i < text.size(); ++i) texts.back() += static_cast<char>(text[i]);
        }
        return texts;
    }
    void TearDown() override {
        // The exercise is static and would outlive the test, so it is reset before the early
        // return, even if Run never made a host.
        CMenuInGame::SetNewExerciseWOResults(nullptr);
        if (!host) return;
        // The loader was made by Run and is deleted here, while the engine belongs to the
        // fixture's member. Both pointers are nulled before the singleton goes, so that the host
        // is left with neither.
        delete host->m_poPackageLoader;
        host->m_poPackageLoader = nullptr;
        host->m_poEngine = nullptr;
        SorvoManager::DestroySingleton();
    }

    TempDir disc;
    ToolMenuEngine engine;
    // Stays null until Run creates it; TearDown relies on that.
    SorvoManager* host = nullptr;
};

TEST_F(ResultsOnAPage, EachActionWritesItsValueAndMissingParametersTakeTheirDefaults) {
    CProfile* profile = KelvrinActionHelper::GetCurrentProfile();
    profile->SetToDefaults();
    // Zero selects metric units, hence the "km" and "kg" expected below.
    profile->m_iMetricalSystem = 0;
    profile->m_iTotalWorkouts = 41;
    CWorkoutStats& stats = CWorkoutCheck::m_oStats;
    stats.m_fCalories = 12.99f;
    // The total is ten times the metres shown, and the strength total below ten times the
    // kilograms.
    stats.m_fCardioTotal = 15000.0f;  // 1500 m
    stats.m_fStrengthTotal = 725.6f;  // 72.56 kg
    stats.m_fPerformanceSum = 4.0f, stats.m_iFramesCounted = 5;
    CMenuInGame::SetNewExerciseWOResults(nullptr);
    // The rows' order is the order of the texts returned. Type 3 selects the weight, and without a
    // type the same action writes the distance.
    const std::vector<std::string> texts = Run({
        {"Calories", "SetCaloriesBurned", nullptr, 0},
        {"Workouts", "SetWorkoutNumber", nullptr, 0},
        {"NoType", "SetDistanceWeightResults", nullptr, 0},  // distance
        {"Weight", "SetDistanceWeightResults", "MilestonesType", 3},
        {"NoPerformance", "SetWOPerformanceResults", nullptr, 0},  // nothing written
        {"Whole", "SetWOPerformanceResults", "PerformanceType", 5},
        {"Exercise", "SetNewExercise", nullptr, 0},  // none set: ""
    });
    // 12.99 calories are cut to 12, and 4.0 over 5 frames is 80%. "x" and "" differ on purpose:
    // the performance action without a type leaves its element alone, while the exercise action
    // writes an empty text.
    EXPECT_EQ(texts, (std::vector<std::string>{"12", "41", "1,5 km", "72,5 kg", "x", "80%", ""}));
}

}  // namespace

}  // namespace results_test
