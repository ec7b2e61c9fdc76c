// The progress charts: the calendar chart's values from the profile, the point geometry, and what
// the calendar and calories charts draw (primitives, colours, widths, labels) on a recording
// display context and raster text, over the demo disc's chart pages run by a menu host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/core/variant.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/page.h"
#include "menu_engine/widgets/widgetbase.h"
#include "menus/actionregister.h"
#include "menus/actions/elementactions.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "progress/calendarpages.h"
#include "progress/charts.h"
#include "render/text/rasterfont.h"
#include "sdk/os/os_time.h"
#include "tests/support/null_display.h"
#include "tests/support/menu_disc_host.h"
#include "tests/support/test_support.h"
#include "tools/lib/menu/mgb_calendar.h"
#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_ingame.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "workout/profile.h"

namespace charts_test {

namespace {

using namespace SorvoCorvane;
using Rect = sorvo::Rect2D<short>;

// The step between points is the width divided by n - 1 in whole numbers, so the remainder is
// lost. For five points 403 / 4 gives 100 and the last point stands at 500, not 503. Two points
// reach 503 exactly, and ten step by 44. With 86400 points the step is 0, so they share the left
// edge.
TEST(ChartGeometry, XStepsByAnIntegerShareOfTheWidth) {
    const Rect r(100, 503, 50, 250);  // 403 wide
    const struct {
        int n, i;
        float x;
    } cases[] = {{5, 0, 100}, {5, 1, 200}, {5, 4, 500}, {2, 1, 503}, {10, 9, 100 + 44 * 9}, {10, 3, 232}, {86400, 2, 100}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(fChartPointX(r, c.n, c.i), c.x) << c.n << " " << c.i;
}

// Larger values lie higher, at smaller y. In a rectangle 200 high, 50 of 100 gives 150, and 68 of
// 73 gives 50 + 200 * 5 / 73, about 63.7. Values above the top stop at 50 and negative ones at
// 250. A top of zero or less is no divisor, so each of those cases lands on the bottom edge.
TEST(ChartGeometry, YIsTheValuesShareClampedToTheRectangleAndTheBottomWithoutATop) {
    const Rect r(0, 100, 50, 250);
    const struct {
        int max, value;
        float y;
    } cases[] = {{100, 0, 250},  {100, 100, 50}, {100, 50, 150},  {100, 150, 50}, {100, -20, 250},
                 {73, 68, 50 + 200.0f * 5 / 73}, {0, 0, 250},     {0, 40, 250},   {-5, 3, 250},  {-5, -10, 250}};
    for (const auto& c : cases) {
        const float y = fChartPointY(r, c.max, c.value);
        EXPECT_TRUE(std::isfinite(y));
        EXPECT_NEAR(y, c.y, 1e-3) << c.max << " " << c.value;
    }
}

// The rows are looked up by name after the install call, and the factory is compared as a function
// pointer, so two names with swapped factories would fail here too.
TEST(ChartRegistry, TheChartNamesGetTheirFactories) {
    InstallChartActions();
    const struct {
        const char* name;
        sorvo::ActionServer::CreateFunction create;
    } cases[] = {{"SetCalendarChartValues", ActionSetCalendarChartValues::CreateObject},
                 {"SetInitialCalendarChart", ActionSetInitialCalendarChart::CreateObject},
                 {"DrawCalendarChart", ActionDrawCalendarChart::CreateObject},
                 {"DrawCaloriesChart", ActionDrawCaloriesChartPage::CreateObject}};
    for (const auto& c : cases) {
        const ActionRegister::TRow* row = ActionRegister::poGetRow(ActionRegister::iFindRow(c.name));
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->pfCreate, c.create) << c.name;
    }
}

// ---- A recording display context and raster text ----

struct Primitive {
    std::string kind;  // "quad" or "line"
    // Colour, line width and point size are copies of the context's state at the moment the
    // primitive was begun.
    E3D_Color colour;
    float lineWidth, pointSize;
    std::vector<std::pair<float, float>> vertices;
};

// Colour and sizes work as current state, as on the real context: a setter changes only what is
// begun after it. Drawing code that sets its colour after BeginQuad would therefore show up with
// the previous colour.
class RecordingDC : public NullDisplayContext {
public:
    void Disable(E3D_ESetting e) override {
        // The force flag is noted at the time of the call, because the charts turn it on for some
        // switches and off again afterwards. Reading it after drawing would only show its final
        // value.
        disabled.push_back({e, m_bForce != 0});
        NullDisplayContext::Disable(e);
    }
    void Color(const E3D_Color& c) override { colour = c; }
    void SetLineWidth(float f) override { lineWidth = f; }
    void SetPointSize(float f) override { pointSize = f; }
    void BeginQuad() override { Begin("quad"); }
    void EndQuad() override { open = false; }
    void BeginLine() override { Begin("line"); }
    void EndLine() override { open = false; }
    void Vertex2f(float x, float y) override {
        // Non-finite coordinates are counted even outside an open primitive, and the count runs on
        // through a whole test unless it is reset.
        if (!std::isfinite(x) || !std::isfinite(y)) ++nonFinite;
        if (open) primitives.back().vertices.push_back({x, y});
    }
    void Begin(const char* kind) {
        // The vertex list starts empty and fills while the primitive is open, so a batch begun and
        // ended without vertices still counts as a primitive.
        primitives.push_back({kind, colour, lineWidth, pointSize, {}});
        open = true;
    }
    std::vector<std::pair<E3D_ESetting, bool>> disabled;
    std::vector<Primitive> primitives;
    E3D_Color colour{0, 0, 0, 0};
    float lineWidth = 0, pointSize = 0;
    bool open = false;
    int nonFinite = 0;
};

// The scale is the global raster scaling when the text was drawn. The charts put it back
// afterwards, so it has to be caught here.
struct TextCall {
    float x, y;
    std::string text;
    float scale;
};
std::vector<TextCall> gTexts;
// This stands in for RASTER_TextXY behind a plain function pointer, which cannot carry a fixture,
// so the calls gather in a global list. The two flags are checked on each call: the charts must
// pass pixel positions and leave begin and end to themselves.
void RecordText(float x, float y, const char* text, bool beginEnd, bool inPixels) {
    EXPECT_FALSE(beginEnd);
    EXPECT_TRUE(inPixels);
    gTexts.push_back({x, y, text, gfScaling});
}

constexpr const char* kBase = "data\\menus\\common\\";

// The Common, Profile and InGame packages of the demo disc under a menu host; a font whose glyphs
// are 10 wide and 20 high.
class Charts : public menutest::DiscHostTest {
protected:
    void SetUp() override {
        OSHostSetCalendarBase(2026, 12, 15);
        // The tests edit this profile directly and the chart actions read it, so it goes back to
        // defaults before each test.
        profile = KelvrinActionHelper::GetCurrentProfile();
        profile->SetToDefaults();
        // Going by the expected values, 0 gives kilograms and 1 gives pounds, the reverse of what
        // the field's name suggests.
        profile->m_iMetricalSystem = 0;
        WriteDemoPackage("Common", menuwriter::BuildCommon);
        WriteDemoPackage("Profile", menuwriter::BuildCalendarProfile);
        WriteDemoPackage("InGame", menuwriter::BuildInGame);
        std::string error;
        ASSERT_TRUE(engine.Start(disc.Path(), error)) << error;
        InstallElementActions();
        InstallCalendarActions();
        InstallChartActions();
        // The custom actions are registered once the three install calls have added theirs, and
        // before the packages that name those actions are loaded.
        ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
        MakeHost(kBase);
        for (const char* name : {"Common.mgb", "Profile.mgb", "InGame.mgb"})
            ASSERT_NE(host->m_poPackageLoader->LoadPackage(kBase, name), nullptr) << name;
        sorvo::PageStack& stack = engine.Engine()->GetPageStack();
        stack.SetActiveController(0, true);
        stack.EnableControllerPointer(0, true);

        // Equal glyph widths make text sizes easy to work out by hand: at scale 1 a text is 10
        // wide for each character, so "0000" takes 40.
        for (int& w : font.m_aiWidths) w = 10;
        font.m_iCellWidth = 10, font.m_iCellHeight = 20;
        // The calendar chart takes its font from this static pointer. It points into the fixture,
        // so TearDown has to clear it before the fixture is destroyed.
        ActionDrawCalendarChart::ms_poFont = &font;
        // The real context is kept so that TearDown can restore it. The recording one is a member
        // and does not outlive the test.
        savedDC = gDC;
        gDC = &dc;
        gTexts.clear();
        gpfChartTextXY = RecordText;
        // Scaling is global too, and a value left by an earlier test would shift the expected
        // label positions.
        RASTER_SetScaling(1.0f);
    }
    void TearDown() override {
        // The globals go back before StopHost, so nothing that runs later writes into the recorder
        // or the recording context.
        gpfChartTextXY = RASTER_TextXY;
        std::vector<TextCall>().swap(gTexts);  // its memory goes with the engine's block
        gDC = savedDC;
        ActionDrawCalendarChart::ms_poFont = nullptr;
        RASTER_SetFont(nullptr);
        sorvo::Variant value;
        // Both chart records are stored in the user data as bare pointers. The calories record is
        // a member of this fixture, so the entry must not be followed once the test is over.
        KelvrinActionHelper::GetUserData("CalendarChartData", value, true);
        KelvrinActionHelper::GetUserData("CaloriesChartData", value, true);
        StopHost();
    }
    sorvo::Page* Page(const char* name) const { return SorvoManager::poFindPage(name); }
    sorvo::Element* Find(const char* page, const char* name) const {
        return Page(page)->FindElement(sorvo::Id::Hash(name));
    }
    // The page's action at the position of the event (11 entering, 2 after drawing).
    sorvo::Action* PageAction(const char* page, unsigned event, unsigned position = 0) const {
        // The cast is unchecked and the page itself is not tested for null, so the name has to be
        // that of a loaded page. A page without an executer gives nullptr.
        auto* executer = static_cast<sorvo::ActionExecuterEvent*>(Page(page)->GetActionExecuter());
        return executer ? executer->GetActionForEvent(position, event) : nullptr;
    }
    // The button's activation action.
    sorvo::Action* ButtonAction(const char* name) const {
        // The button must exist on the calendar chart page. Event 13 is asked for at position 0,
        // so a button with several activation actions would give only its first.
        auto* executer = static_cast<sorvo::ActionExecuterEvent*>(Find("P_CALENDAR_CHART", name)->GetActionExecuter());
        return executer ? executer->GetActionForEvent(0, 13) : nullptr;
    }
    void Execute(sorvo::Action* action) {
        // A fatal assertion leaves only this helper. The calling test goes on, with the failure
        // recorded.
        ASSERT_NE(action, nullptr);
        bool output = false;
        action->Execute(nullptr, output);
    }
    // The type-0 values action of the page with another "Type".
    void ExecuteType(int type) {
        // The weight button's action is borrowed: its first user data item is the type, which is
        // overwritten, run, and set back to 0. Without the last step the button would keep the
        // borrowed type for later calls in the same test.
        sorvo::Action* action = ButtonAction("weight_button");
        ASSERT_NE(action, nullptr);
        sorvo::Variant value;
        value.SetInt32(type);
        action->GetUserDataItem(0)->SetValue(value);
        Execute(action);
        value.SetInt32(0);
        action->GetUserDataItem(0)->SetValue(value);
    }
    std::vector<bool> Selected() const {
        // The order of the buttons is the order of the types 0 to 4, so an index in the result is
        // a type. Lower stands before core here, unlike in the stored areas.
        std::vector<bool> out;
        for (const char* b : {"weight_button", "cardio_button", "upper_button", "lower_button", "core_button"})
            out.push_back(sorvo::cast<sorvo::Focusable>(Find("P_CALENDAR_CHART", b))->IsSelected(0));
        return out;
    }
    // Puts the buttons in a known state for controller 0, so a test can tell buttons left alone
    // from buttons that were cleared.
    void SelectAll(bool selected) {
        for (const char* b : {"weight_button", "cardio_button", "upper_button", "lower_button", "core_button"})
            sorvo::cast<sorvo::Focusable>(Find("P_CALENDAR_CHART", b))->SetSelected(0, selected);
    }
    // Gives the record the values action put into the user data, or nullptr before the first one
    // has run. It is a pointer to the live record and not a copy, so a later ExecuteType can
    // change what it shows.
    const CalendarChartData* Published() const {
        sorvo::Variant value;
        if (!KelvrinActionHelper::GetUserData("CalendarChartData", value, false)) return nullptr;
        return static_cast<const CalendarChartData*>(value.GetPointer());
    }
    std::vector<int> Values() const {
        const CalendarChartData* data = Published();
        // No record and a record without points both come out empty. Tests that need to tell them
        // apart also look at Published.
        return data ? std::vector<int>(data->piValues, data->piValues + data->iNbValues) : std::vector<int>();
    }
    void AddWeight(int pounds, int year, int month, int day) {
        // Appends at the current count without checking the array's end. Records are expected
        // oldest first, since the chart takes the order and the newest entries from the position
        // in the array.
        TOnePhysChal& record = profile->m_aoPhysChal[profile->m_iNumPhysChal++];
        record.m_iWeight = pounds;
        // The date is filled by position: the day is the fifth value, after two zeros, and not the
        // third.
        record.m_oDate = {static_cast<unsigned short>(year), static_cast<unsigned short>(month), 0, 0,
                          static_cast<unsigned short>(day), 0, 0};
    }
    // The arguments follow the stored areas: cardio, upper, core, lower. The chart types count
    // lower as 3 and core as 4, so the last two change places between storage and type.
    void AddWorkout(float cardio, float upper, float core, float lower, bool outside = false, int day = 1) {
        TOneWorkout& record = profile->m_aoHistory[profile->m_iNumWorkouts++];
        // Clearing first leaves no performance or flag from an earlier record in the fields that
        // are not set here.
        record = {};
        record.m_afAreaPerformance[0] = cardio, record.m_afAreaPerformance[1] = upper;
        record.m_afAreaPerformance[2] = core, record.m_afAreaPerformance[3] = lower;
        record.m_bOutsideActivity = outside ? 1 : 0;
        record.m_oDate = {2026, 11, 0, 0, static_cast<unsigned short>(day), 0, 0};
    }
    void Draw(const char* page) {
        // The chart is drawn by the page's action for event 2. OnPostDraw is called on it
        // directly, so only the chart reaches the recorder and not the rest of the page.
        sorvo::Action* action = PageAction(page, 2);
        ASSERT_NE(action, nullptr) << page;
        action->OnPostDraw();
    }
    void DrawCalendar() { Draw("P_CALENDAR_CHART"); }
    void DrawCalories() { Draw("RESULTS_PERFORMANCE"); }
    // Nothing is copied: the record points at the vector's own storage, and the user data points
    // at the record. The vector must stay alive and keep its size until the chart has been drawn.
    void PublishCalories(std::vector<int>& readings, int max) {
        calories = {max, static_cast<unsigned int>(readings.size()), readings.data()};
        sorvo::Variant value;
        value.SetPointer(&calories);
        KelvrinActionHelper::SetUserData("CaloriesChartData", value);
    }
    std::vector<const TextCall*> TextsAt(float y) const {
        std::vector<const TextCall*> out;
        for (const TextCall& t : gTexts)
            if (t.y == y) out.push_back(&t);
        return out;
    }
    // Counts from zero among primitives of that kind only, since n goes down just when the kind
    // matches. The pointer refers into the recorder's list, so further drawing or a clear can make
    // it invalid.
    const Primitive* Nth(const char* kind, int n) const {
        for (const Primitive& p : dc.primitives)
            if (p.kind == kind && n-- == 0) return &p;
        return nullptr;
    }

    CProfile* profile = nullptr;
    CRasterFont font;
    RecordingDC dc;
    E3D_CDisplayContext* savedDC = nullptr;
    ActionDrawCaloriesChart::ChartData calories = {};
};

// Exact comparison is meant: both sides come from the same literals and no arithmetic lies between
// them.
bool SameColour(const E3D_Color& a, const E3D_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// ---- Values ----

// Two weighings are two points: no zero of a day without one.
TEST_F(Charts, WeightsStandOldestFirstUnpaddedInKilogramsInMetricAndPoundsInImperial) {
    AddWeight(150, 2026, 10, 3);
    AddWeight(160, 2026, 11, 20);
    ExecuteType(0);
    // Pounds are rounded to the nearest kilogram and not cut off: 150 is 68.04 and gives 68, while
    // 160 is 72.57 and gives 73.
    EXPECT_EQ(Values(), (std::vector<int>{68, 73}));
    ASSERT_NE(Published(), nullptr);
    EXPECT_EQ(Published()->iMax, 73);
    EXPECT_EQ(Published()->iNbDateLabels, 0);
    EXPECT_EQ(Published()->poDates[1].m_usDay, 20);
    EXPECT_EQ(Published()->poDates[1].m_usMonth, 11);
    EXPECT_EQ(Published()->poDates[0].m_usDay, 3);
    // The flag is read when the values are computed, so the chart changes units only after the
    // action has run again.
    profile->m_iMetricalSystem = 1;
    ExecuteType(0);
    EXPECT_EQ(Values(), (std::vector<int>{150, 160}));
    EXPECT_EQ(Published()->iMax, 160);
    // Only the five newest of seven; the largest of them is the top.
    for (int lb : {300, 100, 120, 110, 130}) AddWeight(lb, 2026, 12, 1);
    ExecuteType(0);
    EXPECT_EQ(Values(), (std::vector<int>{300, 100, 120, 110, 130}));
    // The top is taken from the five values shown, wherever it stands among them. Here it is the
    // first, which a rule taking the newest value would miss.
    EXPECT_EQ(Published()->iMax, 300);
}

TEST_F(Charts, PerformancesSkipOutsideActivitiesAndNegativesAndReadTheirArea) {
    // cardio, upper, core, lower as stored (areas 0, 1, 2, 3)
    AddWorkout(0.10f, 0.20f, 0.30f, 0.40f);
    AddWorkout(0.90f, 0.90f, 0.90f, 0.90f, true);  // outside activity
    AddWorkout(0.55f, -1.0f, 0.65f, 0.75f);
    const struct {
        int type;
        std::vector<int> values;
    } cases[] = {{1, {10, 55}}, {2, {20}}, {3, {40, 75}}, {4, {30, 65}}};
    // A negative performance drops the workout from that area alone: the third workout is missing
    // for type 2 but gives 55, 75 and 65 to the others. The outside activity's 90 appears in none.
    for (const auto& c : cases) {
        ExecuteType(c.type);
        EXPECT_EQ(Values(), c.values) << c.type;
        // Performances are measured against a fixed top of 100, even when the best one shown is
        // 20. Only weights take their own maximum as the top.
        EXPECT_EQ(Published()->iMax, 100) << c.type;
    }
}

TEST_F(Charts, CountsFromADamagedSaveAreTakenWithinTheArrays) {
    const struct {
        int count;
        size_t points;
    } cases[] = {{-7, 0}, {100000, 5}};
    for (const auto& c : cases) {
        // Only the counts are damaged. A negative count must read as none and a huge one must stop
        // at the array's end; in both cases the newest-five limit still holds, which gives 0 and 5
        // points.
        profile->m_iNumPhysChal = c.count, profile->m_iNumWorkouts = c.count;
        ExecuteType(0);
        EXPECT_EQ(Values().size(), c.points) << c.count;
        ExecuteType(1);
        EXPECT_EQ(Values().size(), c.points) << c.count;
    }
    profile->m_iNumWorkouts = 1;
    profile->m_aoHistory[0] = {};
    profile->m_aoHistory[0].m_afAreaPerformance[0] = 3.0e9f;  // far beyond any real performance
    ExecuteType(1);
    ASSERT_EQ(Values().size(), 1u);
    // Only the sign is checked. Times 100, the value is far outside the range of an int, and an
    // unchecked conversion could come out negative.
    EXPECT_GT(Values()[0], 0);
}

TEST_F(Charts, ButtonsFollowTheTypeAndAnotherTypeLeavesThemWithoutAPoint) {
    AddWeight(150, 2026, 10, 3);
    for (int type = 0; type < 5; ++type) {
        ExecuteType(type);
        std::vector<bool> expected(5, false);
        expected[type] = true;
        EXPECT_EQ(Selected(), expected) << type;
    }
    // All five are selected first, so an unknown type that cleared the buttons would be seen.
    SelectAll(true);
    for (int type : {5, -1, 77}) {
        ExecuteType(type);
        EXPECT_EQ(Selected(), std::vector<bool>(5, true)) << type;
        EXPECT_EQ(Values(), std::vector<int>()) << type;
        EXPECT_EQ(Published()->iMax, 0) << type;
    }
    // The initial chart selects the weight button only, whatever is shown.
    ExecuteType(3);
    Execute(PageAction("P_CALENDAR_CHART", 11, 0));
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false, false, false, false}));
    // The top of 100 is still that of type 3. Had the weights been computed, the single weighing
    // would have made it 68.
    EXPECT_EQ(Published()->iMax, 100);  // nothing computed
}

TEST_F(Charts, EachButtonOfThePageRunsItsType) {
    // The four areas hold different values, so the number that comes out tells which type the
    // button carries. The weight button is absent because it reads weighings, and this profile has
    // none.
    AddWorkout(0.10f, 0.20f, 0.30f, 0.40f);
    const struct {
        const char* button;
        int last;
    } cases[] = {{"cardio_button", 10}, {"upper_button", 20}, {"lower_button", 40}, {"core_button", 30}};
    for (const auto& c : cases) {
        Execute(ButtonAction(c.button));
        EXPECT_EQ(Values().back(), c.last) << c.button;
    }
}

// ---- The calendar chart ----

// The page's frame is (80, 560, 60, 320); "0000" is 40 wide and the font 20 high, so the chart is
// (120, 520, 80, 300) and two points stand at its ends.
TEST_F(Charts, CalendarChartDrawsBackgroundQuarterGridBandAndSquares) {
    AddWeight(150, 2026, 10, 3);
    AddWeight(160, 2026, 11, 20);
    ExecuteType(0);  // 68, 73 of 73
    DrawCalendar();
    ASSERT_EQ(dc.primitives.size(), 4u);
    const Primitive& back = dc.primitives[0];
    EXPECT_EQ(back.kind, "quad");
    EXPECT_TRUE(SameColour(back.colour, E3D_Color(0.67f, 0.49f, 0.79f, 0.95f)));
    // The frame is narrowed by 40 on the left and right, the width of "0000", and by 20 at the top
    // and bottom, the font's height.
    EXPECT_EQ(back.vertices, (std::vector<std::pair<float, float>>{{120, 80}, {520, 80}, {520, 300}, {120, 300}}));
    const Primitive& grid = dc.primitives[1];
    EXPECT_EQ(grid.kind, "line");
    EXPECT_TRUE(SameColour(grid.colour, E3D_Color(0.81f, 0.75f, 0.89f, 1.0f)));
    EXPECT_EQ(grid.lineWidth, 2.0f);
    ASSERT_EQ(grid.vertices.size(), 10u);
    // The grid has five vertical lines at the quarters of the 400 wide chart, 100 apart, whatever
    // the number of points.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(grid.vertices[2 * k], std::make_pair(120.0f + 100 * k, 80.0f)) << k;
        EXPECT_EQ(grid.vertices[2 * k + 1], std::make_pair(120.0f + 100 * k, 300.0f)) << k;
    }
    // The top is 73, so the first point lies 5/73 of the height below the upper edge, at about
    // 95.07, and the second on the edge itself at 80.
    const float y0 = 80 + 220.0f * 5 / 73, y1 = 80 + 220.0f * (1 - 73.0f / 73);
    const Primitive& band = dc.primitives[2];
    EXPECT_TRUE(SameColour(band.colour, E3D_Color(0.42f, 0.32f, 0.65f, 1.0f)));
    EXPECT_EQ(band.lineWidth, 4.0f);
    ASSERT_EQ(band.vertices.size(), 4u);
    EXPECT_EQ(band.vertices[0].first, 120.0f);
    // The band is a quad 3 high around the line between two points. It goes down by 1.5 and up by
    // 1.5 at the left point, then up and down at the right one, so the outline does not cross
    // itself.
    EXPECT_NEAR(band.vertices[0].second, y0 + 1.5f, 1e-3);
    EXPECT_NEAR(band.vertices[1].second, y0 - 1.5f, 1e-3);
    EXPECT_EQ(band.vertices[2], std::make_pair(520.0f, y1 - 1.5f));
    EXPECT_EQ(band.vertices[3], std::make_pair(520.0f, y1 + 1.5f));
    const Primitive& points = dc.primitives[3];
    EXPECT_TRUE(SameColour(points.colour, E3D_Color(1.0f, 0.25f, 0.54f, 1.0f)));
    EXPECT_EQ(points.pointSize, 6.0f);
    ASSERT_EQ(points.vertices.size(), 8u);
    // Squares reach half the point size to each side: 3 around (520, 80) gives 517 to 523 and 77
    // to 83. The second square is checked because its corners are whole numbers.
    EXPECT_EQ(points.vertices[4], std::make_pair(517.0f, 77.0f));
    EXPECT_EQ(points.vertices[5], std::make_pair(517.0f, 83.0f));
    EXPECT_EQ(points.vertices[6], std::make_pair(523.0f, 83.0f));
    EXPECT_EQ(points.vertices[7], std::make_pair(523.0f, 77.0f));
    // The background switches off texturing, depth test, lighting and fog; bands and squares
    // force those and alpha test off; the text switches texturing and depth test off.
    using S = std::pair<E3D_ESetting, bool>;
    const std::vector<S> forced = {{E3D_S_TEXTURE, true}, {E3D_S_DEPTH_TEST, true}, {E3D_S_LIGHTING, true},
                                   {E3D_S_FOG, true}, {E3D_S_ALPHA_TEST, true}};
    // The forced set comes twice, once for the band and once for the squares. The order of the
    // calls is part of what is checked.
    std::vector<S> expected = {{E3D_S_TEXTURE, false}, {E3D_S_DEPTH_TEST, false}, {E3D_S_LIGHTING, false}, {E3D_S_FOG, false}};
    expected.insert(expected.end(), forced.begin(), forced.end());
    expected.insert(expected.end(), forced.begin(), forced.end());
    expected.insert(expected.end(), {{E3D_S_TEXTURE, false}, {E3D_S_DEPTH_TEST, false}});
    ASSERT_GE(dc.disabled.size(), expected.size());
    // Only the first 16 switches are compared, so later texts may add more without failing the
    // test.
    EXPECT_EQ(std::vector<S>(dc.disabled.begin(), dc.disabled.begin() + expected.size()), expected);
    // A force flag left on would change how the rest of the page is drawn after the chart.
    EXPECT_EQ(dc.m_bForce, 0);
    EXPECT_EQ(RASTER_poGetCurrentRasterFont(), &goRasterFont);  // the font put back
    EXPECT_EQ(gfScaling, 1.0f);
}

TEST_F(Charts, CalendarLabelsTheTopTheLastDateAndTwoValues) {
    AddWeight(150, 2026, 10, 3);
    AddWeight(160, 2026, 11, 20);
    ExecuteType(0);
    DrawCalendar();
    // At scale 0.65 a glyph is 6 wide (10 x 0.65, a text's width truncated) and the font 13 high.
    ASSERT_EQ(gTexts.size(), 5u);
    for (const TextCall& t : gTexts) EXPECT_FLOAT_EQ(t.scale, 0.65f) << t.text;
    EXPECT_EQ(gTexts[0].text, "73");
    // "73" is 20 wide unscaled and 13 at 0.65, so it starts at 100 and ends 7 before the chart's
    // edge. Half the scaled height, 6.5, centres it on the top line.
    EXPECT_FLOAT_EQ(gTexts[0].x, 120 - 13 - 7);
    EXPECT_FLOAT_EQ(gTexts[0].y, 80 - 6.5f);
    // The last point's day, short month and year centred under x 520 (halves truncated).
    EXPECT_EQ(gTexts[1].text, "20");
    // Half of 13 is cut to 6, which gives 514. For "2026" the width is 26 and the half is 13,
    // which gives 507.
    EXPECT_FLOAT_EQ(gTexts[1].x, 520 - 6);
    EXPECT_FLOAT_EQ(gTexts[1].y, 300);
    // The three date lines stand 20 / 1.7 apart, about 11.8, computed from the unscaled font
    // height.
    EXPECT_FLOAT_EQ(gTexts[2].y, 300 + 20 / 1.7f);
    EXPECT_EQ(gTexts[3].text, "2026");
    EXPECT_FLOAT_EQ(gTexts[3].x, 520 - 13);
    EXPECT_FLOAT_EQ(gTexts[3].y, 300 + 2 * 20 / 1.7f);
    // Of two points the last has a value label (73, clamped to the frame's top).
    EXPECT_EQ(gTexts[4].text, "73");
    EXPECT_FLOAT_EQ(gTexts[4].x, 520 - 0.5f * 1.3f * 13);
    EXPECT_FLOAT_EQ(gTexts[4].y, 60);
}

// One weighing: its point and labels in the middle of the chart. None: nothing drawn, and the
// page's "No_Data" says so.
TEST_F(Charts, ALoneWeighingStandsInTheMiddleAndNoneDrawsNothing) {
    sorvo::Element* noData = Find("P_CALENDAR_CHART", "No_Data");
    ASSERT_NE(noData, nullptr);
    ExecuteType(0);
    // The values action runs even without a weighing, and it is this action that shows or hides
    // "No_Data". Drawing does not touch it.
    EXPECT_TRUE(noData->IsVisible());
    DrawCalendar();
    EXPECT_TRUE(dc.primitives.empty());
    EXPECT_TRUE(gTexts.empty());
    AddWeight(150, 2026, 10, 3);
    ExecuteType(0);
    EXPECT_FALSE(noData->IsVisible());
    DrawCalendar();
    // The background is quad 0 and a single point begins no band, so the squares are quad 1. With
    // two or more points they are quad 2.
    const Primitive* points = Nth("quad", 1);
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->vertices.size(), 4u);
    // The middle of 120 to 520 is 320, and a lone weighing is its own top, so its centre is (320,
    // 80).
    EXPECT_EQ(points->vertices[0], std::make_pair(317.0f, 77.0f));
    ASSERT_FALSE(gTexts.empty());
    EXPECT_EQ(gTexts.back().text, "68");
}

TEST_F(Charts, FirstDateOnlyWhenTheRecordSaysSo) {
    AddWeight(150, 2026, 10, 3);
    AddWeight(160, 2026, 11, 20);
    ExecuteType(0);
    // The values action leaves this at 0, so the test writes it straight into the static record
    // between computing and drawing.
    ActionSetCalendarChartValues::m_oChartData.iNbDateLabels = 2;
    DrawCalendar();
    // The record is static and outlives the fixture, so the changed count is taken back at once.
    ActionSetCalendarChartValues::m_oChartData.iNbDateLabels = 0;
    // Three more texts than usual: the top, day, month and year of the first point, the same three
    // of the last, and one value label.
    ASSERT_EQ(gTexts.size(), 8u);
    EXPECT_EQ(gTexts[1].text, "3");  // the first weighing's day under point 0
    EXPECT_FLOAT_EQ(gTexts[1].x, 120 - 3);
    EXPECT_EQ(gTexts[4].text, "20");
}

TEST_F(Charts, WithoutATopEveryPointLiesOnTheBottomEdge) {
    for (int max : {0, -5}) {
        dc.primitives.clear();
        // This publishes a record without points. The fields are then written by hand, because the
        // values action would not produce five points with such a top.
        ExecuteType(9);  // no point, iMax 0
        ActionSetCalendarChartValues::m_oChartData.iMax = max;
        ActionSetCalendarChartValues::m_oChartData.iNbValues = 5;
        for (int& value : ActionSetCalendarChartValues::m_iValues) value = 0;
        // A value above zero with a top of zero is the case where a plain division gives infinity,
        // while the zeros beside it give NaN.
        ActionSetCalendarChartValues::m_iValues[4] = 12;
        DrawCalendar();
        EXPECT_EQ(dc.nonFinite, 0) << max;
        const Primitive* points = Nth("quad", 2);
        ASSERT_NE(points, nullptr);
        // One corner of each square is enough: centres at the bottom edge of 300 put the upper
        // corners at 297.
        for (size_t i = 0; i < points->vertices.size(); i += 4) EXPECT_EQ(points->vertices[i].second, 297.0f) << max;
    }
    // The calories chart alike.
    std::vector<int> readings = {0, 0, 0};
    PublishCalories(readings, 0);
    dc.primitives.clear();
    DrawCalories();
    EXPECT_EQ(dc.nonFinite, 0);
}

TEST_F(Charts, NothingWithoutRecordTargetOrWidget) {
    // Neither record has been published yet, so both charts have to return before drawing.
    DrawCalendar();
    DrawCalories();
    EXPECT_TRUE(dc.primitives.empty());
    EXPECT_TRUE(gTexts.empty());
    AddWeight(150, 2026, 10, 3);
    ExecuteType(0);
    // A target element without widget.
    sorvo::Element* target = Find("P_CALENDAR_CHART", "Target");
    sorvo::Widget* widget = target->GetWidget();
    target->SetWidget(nullptr);
    DrawCalendar();
    // The widget goes back before anything is asserted, so the page is whole again for the next
    // draw and for the host's shutdown. That draw succeeding shows that the missing widget was the
    // only reason for the empty one.
    target->SetWidget(widget);
    EXPECT_TRUE(dc.primitives.empty());
    DrawCalendar();
    EXPECT_FALSE(dc.primitives.empty());
}

// ---- The calories chart ----

// The results page's frame is (80, 560, 230, 400): the chart (120, 520, 250, 380).
TEST_F(Charts, TenReadingsGiveTimeLabelsEveryThirdPointAndTwoValueLabels) {
    // The calories chart uses whatever raster font is current, unlike the calendar chart with its
    // own pointer, so the test has to set it.
    RASTER_SetFont(&font);
    std::vector<int> readings = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    PublishCalories(readings, 90);
    DrawCalories();
    ASSERT_EQ(dc.primitives.size(), 4u);
    EXPECT_TRUE(SameColour(dc.primitives[0].colour, E3D_Color(0.71f, 0.61f, 0.77f, 0.95f)));
    const Primitive& grid = dc.primitives[1];
    EXPECT_TRUE(SameColour(grid.colour, E3D_Color(0.81f, 0.71f, 0.87f, 1.0f)));
    ASSERT_EQ(grid.vertices.size(), 20u);  // ten vertical lines, one at each point
    for (int i = 0; i < 10; ++i) {
        // The step is 400 / 9 cut to 44, so the last line stands at 516 and not on the right edge
        // at 520.
        EXPECT_EQ(grid.vertices[2 * i], std::make_pair(120.0f + 44 * i, 250.0f)) << i;
        EXPECT_EQ(grid.vertices[2 * i + 1], std::make_pair(120.0f + 44 * i, 380.0f)) << i;
    }
    EXPECT_TRUE(SameColour(dc.primitives[2].colour, E3D_Color(0.87f, 0.79f, 0.96f, 1.0f)));
    // Nine bands between ten points, with four corners each; the squares below are ten, with 40
    // corners.
    EXPECT_EQ(dc.primitives[2].vertices.size(), 36u);
    EXPECT_TRUE(SameColour(dc.primitives[3].colour, E3D_Color(1.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(dc.primitives[3].vertices.size(), 40u);
    // Only texturing and depth test off for the background.
    EXPECT_EQ(dc.disabled[0], std::make_pair(E3D_S_TEXTURE, false));
    EXPECT_EQ(dc.disabled[1], std::make_pair(E3D_S_DEPTH_TEST, false));
    EXPECT_EQ(dc.disabled[2], std::make_pair(E3D_S_TEXTURE, true));

    ASSERT_EQ(gTexts.size(), 7u);
    EXPECT_EQ(gTexts[0].text, "90");
    EXPECT_FLOAT_EQ(gTexts[0].x, 84);
    EXPECT_FLOAT_EQ(gTexts[0].y, 234);
    const struct {
        const char* text;
        int point;
    } times[] = {{"0", 0}, {"15", 3}, {"30", 6}, {"45", 9}};
    for (int k = 0; k < 4; ++k) {
        const TextCall& t = gTexts[1 + k];
        EXPECT_EQ(t.text, times[k].text);
        // Labels are centred with the half width in whole numbers: "15" stands under point 3 at
        // 252, is 20 wide and so starts at 242.
        EXPECT_FLOAT_EQ(t.x, 120 + 44 * times[k].point - static_cast<int>(t.text.size() * 10) / 2) << t.text;
        EXPECT_FLOAT_EQ(t.y, 380) << t.text;
        EXPECT_FLOAT_EQ(t.scale, 1.0f);
    }
    // Over point 5 (50) and point 9 (90, clamped to the frame's top), at scale 1.3: "50" is 26 wide.
    EXPECT_EQ(gTexts[5].text, "50");
    EXPECT_FLOAT_EQ(gTexts[5].scale, 1.3f);
    EXPECT_FLOAT_EQ(gTexts[5].x, 120 + 44 * 5 - 13);
    // Point 5 lies at about 307.8. The label goes above it by its scaled height of 26 and a gap of
    // 4, to about 277.8.
    EXPECT_NEAR(gTexts[5].y, 380 - 130.0f * 50 / 90 - (20 * 1.3f + 4), 1e-3);
    EXPECT_EQ(gTexts[6].text, "90");
    // Point 9 lies at 250, so its label would begin at 220, above the frame. It is held at the
    // frame's top, 230.
    EXPECT_FLOAT_EQ(gTexts[6].y, 230);
    EXPECT_EQ(RASTER_poGetCurrentRasterFont(), &font);  // the page's font kept
    EXPECT_FLOAT_EQ(gfScaling, 1.0f);
}

TEST_F(Charts, TwoReadingsOneValueLabelAndTheFirstTimeOneReadingNothing) {
    RASTER_SetFont(&font);
    std::vector<int> two = {5, 12};
    PublishCalories(two, 12);
    DrawCalories();
    ASSERT_EQ(gTexts.size(), 3u);
    EXPECT_EQ(gTexts[1].text, "0");
    EXPECT_FLOAT_EQ(gTexts[1].x, 120 - 5);
    EXPECT_EQ(gTexts[2].text, "12");
    // With two points the step is the full 400, and the value label goes to the last one: "12" is
    // 26 wide at scale 1.3, so it starts 13 to the left of 520.
    EXPECT_FLOAT_EQ(gTexts[2].x, 520 - 13);
    EXPECT_EQ(dc.primitives.size(), 4u);

    // Unlike a lone weighing on the calendar chart, a single reading draws nothing here, not even
    // the background.
    for (std::vector<int> few : {std::vector<int>{7}, std::vector<int>{}}) {
        dc.primitives.clear(), gTexts.clear();
        PublishCalories(few, 7);
        DrawCalories();
        EXPECT_TRUE(dc.primitives.empty()) << few.size();
        EXPECT_TRUE(gTexts.empty()) << few.size();
    }
}

// The results page shares itself out: the title, each of the six performances (its band, label
// and value), the chart's frame and "BContinue" (with its label) each keep a box of their own on
// the 640 x 480 page.
TEST_F(Charts, TheResultsPageShowsEveryPerformanceAndContinueBesideTheChart) {
    auto Box = [&](const std::string& name) {
        Rect box(0, 0, 0, 0);
        sorvo::Element* element = Find("RESULTS_PERFORMANCE", name.c_str());
        EXPECT_NE(element, nullptr) << name;
        // A missing element or widget is answered with an empty box, so the remaining elements are
        // still checked in the same run.
        if (!element || !element->GetWidget()) return box;
        sorvo::BoundingBox bounds;
        element->GetWidget()->GetBoundingBox(bounds);
        bounds.GetRect(box);
        EXPECT_LT(box.left, box.right) << name;
        EXPECT_LT(box.top, box.bottom) << name;
        return box;
    };
    struct Group {
        std::string name;
        std::vector<std::string> elements;
        Rect box;
    };
    // The chart has to stay second in this list: the size checks at the end reach it by index.
    std::vector<Group> groups = {{"title", {"Title band", "Title"}, {}},
                                 {"chart", {"Target"}, {}},
                                 {"continue", {"BContinue", "BContinue label"}, {}}};
    for (const char* value : {"Perf_WarmUp", "Perf_Cardio", "Perf_Upper", "Perf_Lower", "Perf_Core", "Perf_Whole"})
        groups.push_back({value, {std::string(value) + " band", std::string(value) + " label", value}, {}});
    for (Group& g : groups) {
        // The union starts from the first element's box. Starting from the zero box the group was
        // made with would stretch each group to the page's corner.
        g.box = Box(g.elements[0]);
        for (size_t i = 1; i < g.elements.size(); ++i) {
            const Rect box = Box(g.elements[i]);
            // The rectangle takes left, right, top, bottom, so the two horizontal limits come
            // before the vertical ones.
            g.box = Rect(std::min(g.box.left, box.left), std::max(g.box.right, box.right), std::min(g.box.top, box.top),
                         std::max(g.box.bottom, box.bottom));
        }
        EXPECT_TRUE(g.box.left >= 0 && g.box.right <= 640 && g.box.top >= 0 && g.box.bottom <= 480) << g.name;
    }
    for (size_t i = 0; i < groups.size(); ++i)
        for (size_t j = i + 1; j < groups.size(); ++j) {
            const Rect &a = groups[i].box, &b = groups[j].box;
            // The comparisons are strict, so boxes that share an edge do not count as overlapping.
            EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                << groups[i].name << " overlaps " << groups[j].name;
        }
    // The frame the calories are drawn over keeps room for a chart.
    EXPECT_GE(groups[1].box.right - groups[1].box.left, 400);
    EXPECT_GE(groups[1].box.bottom - groups[1].box.top, 150);
}

TEST_F(Charts, ManyReadingsOnOneColumnAreDrawnAsTheSpansTheyCover) {
    RASTER_SetFont(&font);
    // 3,000 readings on 400 pixels all lie on the chart's left edge, from the bottom to the top
    // and back.
    std::vector<int> readings(3000);
    // Neighbouring readings jump the full height, so the column holds just two distinct positions
    // however many readings there are.
    for (size_t i = 0; i < readings.size(); ++i) readings[i] = i % 2 ? 2999 : 0;
    PublishCalories(readings, 2999);
    DrawCalories();
    // Background quad; one line; no band (each has no width); one square at the top, one at the bottom.
    std::vector<std::pair<std::string, size_t>> batches;
    for (const Primitive& p : dc.primitives) batches.push_back({p.kind, p.vertices.size()});
    const std::vector<std::pair<std::string, size_t>> expected = {{"quad", 4}, {"line", 2}, {"quad", 0}, {"quad", 8}};
    EXPECT_EQ(batches, expected);
    // The top, the first time label (the others would lie on it) and two value labels.
    ASSERT_EQ(gTexts.size(), 1u + 1u + 2u);
    EXPECT_EQ(gTexts[1].text, "0");
    EXPECT_FLOAT_EQ(gTexts[1].x, 120 - 5);
}

// Marks the pixels whose centres lie inside an axis-aligned quad.
void Cover(std::vector<bool>& pixels, const std::pair<float, float>* corners) {
    // The limits start inside out, so the first corner replaces them and the order of the corners
    // does not matter.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (int k = 0; k < 4; ++k) {
        x0 = std::min(x0, corners[k].first), x1 = std::max(x1, corners[k].first);
        y0 = std::min(y0, corners[k].second), y1 = std::max(y1, corners[k].second);
    }
    // The loops take a slightly larger area, clipped to the page, because the casts cut fractions
    // off; the test on the pixel's centre decides. A square from 117 to 123 covers the six columns
    // 117 to 122, as the right and lower limits are excluded.
    for (int y = std::max(0, static_cast<int>(y0) - 1); y < std::min(480, static_cast<int>(y1) + 2); ++y)
        for (int x = std::max(0, static_cast<int>(x0) - 1); x < std::min(640, static_cast<int>(x1) + 2); ++x)
            if (x + 0.5f >= x0 && x + 0.5f < x1 && y + 0.5f >= y0 && y + 0.5f < y1) pixels[static_cast<size_t>(y * 640 + x)] = true;
}

// A day of readings (86,400) puts every point on the chart's left edge: its squares cover what
// one square for each reading would, with a few quads, and its lines are one.
TEST_F(Charts, ReadingsOnOnePixelColumnCoverTheSamePixelsDrawnOnce) {
    RASTER_SetFont(&font);
    const struct {
        const char* what;
        int (*value)(int i);
    } cases[] = {
        {"growing", [](int i) { return i / 8; }},                                         // overlapping squares
        {"steps", [](int i) { return i / 9000 * 1500; }},                                 // runs with gaps between them
        {"scattered", [](int i) { return static_cast<int>(i * 2654435761u % 10801u); }},  // no order
    };
    std::vector<int> readings(86400);
    for (const auto& c : cases) {
        dc.primitives.clear();
        gTexts.clear();
        // "growing" runs from 0 to 10799. "steps" rises by 1500 at a time, about 18 pixels against
        // squares 6 high, and its last two steps, 12000 and 13500, are clamped to the top.
        // "scattered" multiplies as unsigned, which wraps by rule, and stays within 0 to 10800.
        for (int i = 0; i < 86400; ++i) readings[static_cast<size_t>(i)] = c.value(i);
        PublishCalories(readings, 10800);
        DrawCalories();
        std::vector<bool> drawn(640 * 480, false), expected(640 * 480, false);
        size_t lines = 0, squares = 0;
        for (const Primitive& p : dc.primitives) {
            if (p.kind == "line") lines += p.vertices.size() / 2;
            // Squares are told from the background and the bands by their red colour, since all
            // three are quads.
            if (p.kind != "quad" || !SameColour(p.colour, E3D_Color(1.0f, 0.0f, 0.0f, 1.0f))) continue;
            for (size_t v = 0; v + 4 <= p.vertices.size(); v += 4, ++squares) Cover(drawn, &p.vertices[v]);
        }
        EXPECT_EQ(lines, 1u) << c.what;
        // Without merging there would be 86400 squares. The limit leaves the merging free in how
        // it splits the runs, as long as the covered pixels agree.
        EXPECT_LT(squares, 100u) << c.what;
        const sorvo::Rect2D<short> chart(120, 520, 250, 380);
        for (int i = 0; i < 86400; ++i) {
            const float x = fChartPointX(chart, 86400, i), y = fChartPointY(chart, 10800, readings[static_cast<size_t>(i)]);
            // The expected picture is built the slow way, one 6 by 6 square for each reading, from
            // the same geometry functions the chart has. A merge that filled a gap or lost an end
            // would differ in at least one pixel.
            const std::pair<float, float> corners[4] = {{x - 3, y - 3}, {x - 3, y + 3}, {x + 3, y + 3}, {x + 3, y - 3}};
            Cover(expected, corners);
        }
        EXPECT_TRUE(drawn == expected) << c.what;
    }
    dc.primitives.clear();
    gTexts.clear();
}

}  // namespace

}  // namespace charts_test
