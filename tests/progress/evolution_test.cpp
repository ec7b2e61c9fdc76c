// The physical challenge's pages: which records the evolution columns show and where, the grades
// and the coach's comment of each, the date texts, and the count of the challenge just taken.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/language.h"
#include "foundation/random.h"
#include "menu_engine/core/stringutil.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/page.h"
#include "menus/actionregister.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/front/menuchoices.h"
#include "progress/evolutionpages.h"
#include "tests/support/menu_disc_host.h"
#include "tests/support/menu_profile_pages.h"
#include "tools/lib/menu/mgb_writer.h"
#include "workout/game.h"
#include "workout/profile.h"

namespace evolution_test {

namespace {

using namespace SorvoCorvane;
using H = KelvrinActionHelper;

// The coach's lines the result page asked for: the test's sound data has none, so each comes back
// as the warning that leaves it out. Kept out of the game's memory blocks, which the tests let go.
char s_acSpoken[512];
// The names of the lines heard so far, in order, each followed by one space.
std::string Spoken() { return s_acSpoken; }
// Receives the debug messages while a SpokenLines is alive. Messages without the lead are dropped;
// from the others the word after the lead is kept, which is the name of the line.
void NoteSpoken(const char* text) {
    static const char kLead[] = "The coach's line ";
    const char* at = std::strstr(text, kLead);
    if (!at) return;
    // sizeof counts the closing null as well, so one less is the length of the lead.
    at += sizeof kLead - 1;
    const size_t length = std::strcspn(at, " ");
    const size_t used = std::strlen(s_acSpoken);
    // A name needs room for itself, a space and the closing null. One that does not fit is left
    // out whole, so the buffer does not overflow and holds no cut names.
    if (used + length + 2 > sizeof s_acSpoken) return;
    std::memcpy(s_acSpoken + used, at, length);
    // Two bytes, the space and the null behind it, so the buffer stays a proper string for the
    // next strlen.
    std::memcpy(s_acSpoken + used + length, " ", 2);
}
// Empties the buffer and listens for as long as it lives. Two may overlap in one scope: the later
// one empties the buffer again, and as they end in reverse order the sink from before the first
// comes back last.
struct SpokenLines {
    SpokenLines() {
        s_acSpoken[0] = '\0';
        saved = ERR_GetDebugSink();
        ERR_SetDebugSink(NoteSpoken);
    }
    ~SpokenLines() { ERR_SetDebugSink(saved); }
    TDebugSink saved;
};

// A challenge just taken adds the record at index count, which is not counted yet. Five columns at
// most are filled, with record 0 and the latest four: 12 records give 0 and 8 to 11. Fewer records
// spread out so that the latest stands at position 4, as with 3 records at 0, 2 and 4; a single
// record stands at 0.
TEST(EvolutionRecords, ColumnsShowTheFirstRecordAndTheLatestAtTheirPositions) {
    const struct {
        int count;
        bool justTaken;
        std::vector<int> records, positions;
    } cases[] = {
        {0, false, {}, {}},
        {0, true, {0}, {0}},
        {1, false, {0}, {0}},
        {2, false, {0, 1}, {0, 4}},
        {3, false, {0, 1, 2}, {0, 2, 4}},
        {3, true, {0, 1, 2, 3}, {0, 1, 2, 4}},
        {4, true, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {12, false, {0, 8, 9, 10, 11}, {0, 1, 2, 3, 4}},
        {899, true, {0, 896, 897, 898, 899}, {0, 1, 2, 3, 4}},
        {900, true, {0, 896, 897, 898, 899}, {0, 1, 2, 3, 4}},  // never past the last record
        {-7, false, {}, {}},                                    // counts within 0 to 900
        {5000, false, {0, 896, 897, 898, 899}, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        const TEvolutionColumns columns = EvolutionColumns(c.count, c.justTaken);
        // The arrays are compared up to iCount, as the entries behind it carry no promise.
        EXPECT_EQ(std::vector<int>(columns.aiRecord, columns.aiRecord + columns.iCount), c.records)
            << c.count << " " << c.justTaken;
        EXPECT_EQ(std::vector<int>(columns.aiPosition, columns.aiPosition + columns.iCount), c.positions)
            << c.count << " " << c.justTaken;
    }
}

// The record is count - 1 held within 0 to 899, so a count of 0 or below gives record 0 and 901
// gives the last one.
TEST(EvolutionRecords, TheResultPageTakesTheLatestCountedRecordOrTheFirst) {
    const struct {
        int count, record;
    } cases[] = {{0, 0}, {1, 0}, {5, 4}, {900, 899}, {901, 899}, {-3, 0}};
    for (const auto& c : cases) EXPECT_EQ(iLatestPhysChalRecord(c.count), c.record) << c.count;
}

// The lower bound belongs to the better grade: 0.85 is an A and 0.8499 a B+. Results below 0 or
// above 1 have grade -1, whose text is empty and not null, so it can be shown as it is.
TEST(EvolutionGrades, EachResultTakesTheGradeOfItsRange) {
    const struct {
        float result;
        int grade;
        const char* text;
    } cases[] = {
        {0.92f, 0, "A+"},  {0.9199f, 1, "A"}, {0.85f, 1, "A"},  {0.8499f, 2, "B+"}, {0.75f, 2, "B+"},
        {0.7499f, 3, "B"}, {0.5f, 3, "B"},    {0.4999f, 4, "C+"}, {0.3f, 4, "C+"},  {0.2999f, 5, "C"},
        {0.0f, 5, "C"},    {1.0f, 0, "A+"},   {1.01f, -1, ""},   {-1.0f, -1, ""},   {-0.0001f, -1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iSetEvolutionResult(c.result), c.grade) << c.result;
        EXPECT_STREQ(szEvolutionGrade(iSetEvolutionResult(c.result)), c.text) << c.result;
    }
}

// A line's name is the stem, the group of the grade and one of three endings: grade 2 with variant
// 1 is "S_PROFLEVELBPLUS_A_01". A grade or variant out of range gives null.
TEST(EvolutionGrades, EachGradeSpeaksFromItsOwnGroup) {
    const char* const groups[EVOLUTION_GRADES] = {"APLUS", "A", "BPLUS", "B", "CPLUS", "C"};
    for (int grade = 0; grade < EVOLUTION_GRADES; ++grade) {
        const std::string stem = std::string("S_PROFLEVEL") + groups[grade];
        EXPECT_EQ(szLevelComment(grade, 0), stem + "_01") << grade;
        EXPECT_EQ(szLevelComment(grade, 1), stem + "_A_01") << grade;
        EXPECT_EQ(szLevelComment(grade, 2), stem + "_A_02") << grade;
    }
    EXPECT_EQ(szLevelComment(-1, 0), nullptr);
    EXPECT_EQ(szLevelComment(6, 0), nullptr);
    EXPECT_EQ(szLevelComment(0, 3), nullptr);
}

TEST(EvolutionDates, TheDayTakesAPeriodInGermanOnly) {
    for (unsigned int language = 0; language < CLanguageMgr::LANGUAGE_COUNT; ++language)
        EXPECT_EQ(FormatEvolutionDay(7, language), language == 4 ? "7." : "7") << language;
}

// ---- The actions on a page of a small package, run by a menu host ----

constexpr const char* kBase = "data\\menus\\common\\";
// The slot in the executer's event list for entering the page. It has to lie below the 16 slots
// the package is given.
constexpr unsigned int kEnter = 11;
// The index into this table and the next is the "kind" used throughout: the stem of the elements,
// and the action that writes them. Both tables must keep the same order.
const char* const kStems[6] = {"Element_level_", "Element_point_", "Element_txt_",
                               "Element_txt_Day", "Element_txt_Month", "Element_txt_Year"};
const char* const kColumnActions[6] = {"EvolutionPageCircles", "EvolutionPagePoint", "EvolutionPageValue",
                                       "EvolutionPageDay", "EvolutionPageMonth", "EvolutionPageYear"};
// The result page's elements carry no position digit, which tells "Element_txt_Day" from the
// columns' "Element_txt_Day0" to "Element_txt_Day4".
const char* const kResultElements[4] = {"Element_txt", "Element_txt_Day", "Element_txt_Month", "Element_txt_Year"};

// Kind 3 at position 4 gives "Element_txt_Day4".
std::string Element(int kind, int position) { return kStems[kind] + std::to_string(position); }

// Page "P" of package "Evo": every element (text "x") and, on entering, the six column actions and
// the result page's; the short month names in the table "Common" unless told otherwise. The
// parameters named in `unbound` are left out.
std::string EvolutionPackage(bool withMonths, const std::vector<std::string>& unbound = {}) {
    menuwriter::PackageWriter w("Evo");
    menuwriter::Area& page = w.AddArea("P", "Page");
    page.box[1] = 640, page.box[3] = 480;
    page.caller.hasExecuter = true;
    page.caller.executer.kind = "ActionExecuterPage";
    page.caller.executer.events.assign(16, {});
    std::vector<std::string> names(kResultElements, kResultElements + 4);
    for (int kind = 0; kind < 6; ++kind)
        for (int p = 0; p < EVOLUTION_COLUMNS; ++p) names.push_back(Element(kind, p));
    names.push_back("No_Data");
    for (const std::string& name : names) w.AddElement(page, name, "Text").text = "x";
    // A skipped name loses its parameter but keeps its element on the page, so a test can still
    // look at the element and find it untouched.
    auto bind = [&](menuwriter::Action& action, const std::string& name) {
        for (const std::string& skipped : unbound)
            if (skipped == name) return;
        w.AddItem(action.data, name, menuwriter::UserItem::AREA_LINK).link = {{w.Id("Evo"), w.Id("P"), w.Id(name)},
                                                                               "Element"};
    };
    auto add = [&](const std::string& className) -> menuwriter::Action& {
        // The event refers to an action by index, and the size of the list is the index the next
        // action will get. This must run before AddAction makes the list longer.
        page.caller.executer.events[kEnter].push_back(static_cast<uint32_t>(page.caller.executer.actions.size()));
        return w.AddAction(page.caller.executer, "P." + className, className);
    };
    for (int kind = 0; kind < 6; ++kind) {
        menuwriter::Action& action = add(kColumnActions[kind]);
        for (int p = 0; p < EVOLUTION_COLUMNS; ++p) bind(action, Element(kind, p));
        // Of the six column actions the circles' one alone is given "No_Data", so showing or
        // hiding it falls to that action.
        if (kind == 0) bind(action, "No_Data");
    }
    menuwriter::Action& result = add("PhChEvolutionPage");
    for (const char* name : kResultElements) bind(result, name);
    if (withMonths) {
        w.SetStringTable("Common");
        // The actions look the short names up by these keys. May has a key of its own form,
        // M_MAY_SH, which must not be evened out with the others.
        const char* const months[12] = {"M_JAN", "M_FEB", "M_MAR", "M_APR", "M_MAY_SH", "M_JUN",
                                        "M_JUL", "M_AUG", "M_SEP", "M_OCT", "M_NOV",    "M_DEC"};
        for (int m = 0; m < 12; ++m) w.AddString(months[m], std::string("Mon") + std::to_string(m + 1));
    }
    return menutest::PackageBytes(w);
}

// Runs the evolution actions on the small page. They read the current profile, the main menu
// option and the console's language, which are global, so SetUp keeps the first two and TearDown
// puts them back and removes the language function.
class EvolutionOnAPage : public menutest::DiscHostTest {
protected:
    void SetUp() override {
        saved = CGame::m_oCurrentProfile;
        savedOption = H::m_iMainMenuOption;
        // A lambda without captures turns into a plain function pointer. It can read s_language
        // because that is static, so a test changes the language by assigning to it.
        CLanguageMgr::m_pfConsoleLanguage = [] { return s_language; };
        s_language = 7;
    }
    void TearDown() override {
        CGame::m_oCurrentProfile = saved;
        H::m_iMainMenuOption = savedOption;
        CLanguageMgr::m_pfConsoleLanguage = nullptr;
    }
    // The steps depend on each other: the package file has to be there before the engine reads it,
    // the actions have to be installed before they are registered, and both come before the page
    // is loaded and pushed.
    void Load(bool withMonths, const std::vector<std::string>& unbound = {}) {
        disc.Write("data/menus/common/Evo.mgb", EvolutionPackage(withMonths, unbound));
        std::string error;
        ASSERT_TRUE(engine.Start(disc.Path(), error)) << error;
        InstallEvolutionActions();
        ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
        MakeHost(kBase);
        sorvo::Package* package = nullptr;
        ASSERT_TRUE(PushPage(kBase, "Evo.mgb", "P", package, page));
    }
    // Every element back to "x" and shown, then the page's actions on entering.
    void Enter() {
        // Putting "x" back first lets a test tell an element that was written, even with an empty
        // text, from one that was left alone.
        for (int kind = 0; kind < 6; ++kind)
            for (int p = 0; p < EVOLUTION_COLUMNS; ++p) Reset(Element(kind, p));
        for (const char* name : kResultElements) Reset(name);
        // The lookup by event belongs to the event executer, so the page's executer is cast to it
        // before the actions for entering are run one by one in their stored order.
        auto* executer = sorvo::cast<sorvo::ActionExecuterEvent>(page->GetActionExecuter());
        ASSERT_NE(executer, nullptr);
        for (unsigned int i = 0; i < executer->GetNbActionsForEvent(kEnter); ++i) {
            bool output = false;
            EXPECT_FALSE(executer->GetActionForEvent(i, kEnter)->Execute(nullptr, output));
        }
    }
    sorvo::Element* Find(const std::string& name) const { return page->FindElement(sorvo::Id::Hash(name.c_str())); }
    void Reset(const std::string& name) {
        Find(name)->SetVisible(true);
        H::SetElementText(Find(name), sorvo::StringUtil::ToUnicode("x"));
    }
    // Narrows each 16-bit unit to a char, which is enough for the ASCII texts of these tests.
    std::string Text(const std::string& name) const {
        std::string out;
        for (unsigned short unit : H::GetElementText(Find(name))) out.push_back(static_cast<char>(unit));
        return out;
    }
    bool Visible(const std::string& name) const { return Find(name)->IsVisible(); }

    // Record i dated 2020 + i, month i % 12 + 1, day i % 28 + 1, with the result given.
    static void Record(int i, float result) {
        // Record 11, for example, is dated 12 December 2031, so a wrong record shows in the year
        // as well as in the day or month.
        TOnePhysChal& r = CGame::m_oCurrentProfile.m_aoPhysChal[i];
        r.m_oDate.m_usYear = static_cast<unsigned short>(2020 + i);
        r.m_oDate.m_usMonth = static_cast<unsigned short>(i % 12 + 1);
        r.m_oDate.m_usDay = static_cast<unsigned short>(i % 28 + 1);
        r.m_fResult = result;
    }
    static void Profile(int count) {
        CGame::m_oCurrentProfile.SetToDefaults();
        CGame::m_oCurrentProfile.m_bVisitor = 0;
        // Fills the slots beyond the count too, since the challenge just taken is read from index
        // count and an empty history still grades record 0. The results run from 0.5 to 0.6995,
        // which is grade B throughout.
        for (int i = 0; i < PROFILE_MAX_PHYSCHAL; ++i) Record(i, 0.5f + 0.0005f * static_cast<float>(i % 400));
        CGame::m_oCurrentProfile.m_iNumPhysChal = count;
    }

    static inline int s_language = 7;
    CProfile saved;
    int savedOption = 1;
    sorvo::Page* page = nullptr;
};

// Option 1 stands for a challenge just taken, so 4 counted records show five columns and 1 shows
// records 0 and 1 at the two ends. With the other options the counted records alone show, and a
// full history of 900 has no further record to add.
TEST_F(EvolutionOnAPage, EachColumnShowsItsRecordAtItsPositionAndHidesTheRest) {
    Load(true);
    const struct {
        int count, option;
        std::vector<int> records;  // by position, -1 hidden
    } cases[] = {
        {3, 2, {0, -1, 1, -1, 2}},
        {4, 1, {0, 1, 2, 3, 4}},
        {12, 0, {0, 8, 9, 10, 11}},
        {900, 1, {0, 896, 897, 898, 899}},
        {1, 1, {0, -1, -1, -1, 1}},
    };
    for (const auto& c : cases) {
        Profile(c.count);
        H::m_iMainMenuOption = c.option;
        Enter();
        for (int p = 0; p < EVOLUTION_COLUMNS; ++p) {
            const int r = c.records[p];
            const std::string at = std::to_string(c.count) + " position " + std::to_string(p);
            // The six kinds of a position show or hide together, so no date is left under a
            // missing circle.
            for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(Visible(Element(kind, p)), r >= 0) << at << " " << kind;
            if (r < 0) {
                // A hidden column is hidden before any text is set: the "x" from Enter is still
                // there.
                for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(Text(Element(kind, p)), "x") << at;
                continue;
            }
            const TOnePhysChal& record = CGame::m_oCurrentProfile.m_aoPhysChal[r];
            EXPECT_EQ(Text(Element(2, p)), szEvolutionGrade(iSetEvolutionResult(record.m_fResult))) << at;
            EXPECT_EQ(Text(Element(3, p)), std::to_string(r % 28 + 1)) << at;
            EXPECT_EQ(Text(Element(4, p)), "Mon" + std::to_string(r % 12 + 1)) << at;
            EXPECT_EQ(Text(Element(5, p)), std::to_string(2020 + r)) << at;
            EXPECT_EQ(Text(Element(0, p)), "x") << at << ": a circle takes no text";
        }
    }
}

// Before any challenge no column shows (no empty circle, no unlabelled point) and "No_Data" says so;
// once one shows, "No_Data" goes.
TEST_F(EvolutionOnAPage, NoChallengeHidesEveryColumnAndSaysSo) {
    Load(true);
    Profile(0);
    // Any option but 1 would do: with 1 the record at index 0 would count as just taken and fill a
    // column.
    H::m_iMainMenuOption = 3;
    Reset("No_Data");
    // Hidden by hand, because Enter does not reset this element and it has to be the action that
    // shows it.
    Find("No_Data")->SetVisible(false);
    Enter();
    for (int kind = 0; kind < 6; ++kind)
        for (int p = 0; p < EVOLUTION_COLUMNS; ++p) {
            EXPECT_FALSE(Visible(Element(kind, p))) << kind << " " << p;
            EXPECT_EQ(Text(Element(kind, p)), "x") << kind << " " << p;
        }
    EXPECT_TRUE(Visible("No_Data"));
    // The result page grades record 0.
    EXPECT_EQ(Text("Element_txt"), "B");
    EXPECT_EQ(Text("Element_txt_Year"), "2020");
    // The same page is entered again with one record, which proves that the columns and "No_Data"
    // change back and are not set once for good.
    Profile(1);
    Enter();
    EXPECT_FALSE(Visible("No_Data"));
    EXPECT_TRUE(Visible(Element(0, 0)));
}

// With 6 counted challenges the page takes record 5, dated day 6 of month 6 in 2025. A result out
// of range leaves the grade's text alone and keeps the coach silent, but the date is still
// written.
TEST_F(EvolutionOnAPage, TheResultPageShowsTheLatestGradeAndDateAndTheCoachCommentsIt) {
    Load(true);
    const char* const groups[EVOLUTION_GRADES] = {"APLUS", "A", "BPLUS", "B", "CPLUS", "C"};
    const struct {
        float result;
        const char* grade;  // null: no grade
        int group;
    } cases[] = {{1.0f, "A+", 0}, {0.9f, "A", 1}, {0.8f, "B+", 2}, {0.6f, "B", 3},
                 {0.4f, "C+", 4}, {0.1f, "C", 5}, {1.01f, nullptr, -1}, {-1.0f, nullptr, -1}};
    for (const auto& c : cases) {
        Profile(6);
        Record(5, c.result);
        // The variant comes from the shared generator: each of the three for some seed.
        for (unsigned int seed : {1u, 77u, 4242u, 99999u, 123456789u}) {
            FM_giXn_1 = seed;
            // Works out the generator's next value, modulo 2 to the 30th, without drawing it.
            // Three times its share of that range, cut to a whole number, is the variant: a value
            // at half the range gives 1.5 and so variant 1.
            const unsigned int next = (FM_giAdd + FM_giMult * seed) & ((1u << 30) - 1);
            const int variant = static_cast<int>(3.0f * (static_cast<float>(next) / 1073741824.0f));
            FM_giXn_1 = seed;
            // Made anew for each seed, so that the buffer holds the line of this one entry.
            SpokenLines spoken;
            Enter();
            EXPECT_EQ(Text("Element_txt"), c.grade ? c.grade : "x") << c.result;
            EXPECT_EQ(Text("Element_txt_Day"), "6") << c.result;
            EXPECT_EQ(Text("Element_txt_Month"), "Mon6") << c.result;
            EXPECT_EQ(Text("Element_txt_Year"), "2025") << c.result;
            if (!c.grade) {
                EXPECT_EQ(Spoken(), "") << c.result;
                continue;
            }
            const std::string stem = std::string("S_PROFLEVEL") + groups[c.group];
            const char* const names[3] = {"_01", "_A_01", "_A_02"};
            // The largest values round up to the full range when turned into a float and give 3,
            // which is held to the last ending. The space is the one NoteSpoken adds, so the whole
            // text matches one single line.
            EXPECT_EQ(Spoken(), stem + names[variant > 2 ? 2 : variant] + " ") << c.result << " seed " << seed;
        }
    }
}

TEST_F(EvolutionOnAPage, DatesFollowTheLanguageAndAMonthOutsideTheYearIsEmpty) {
    Load(true);
    Profile(2);
    Record(1, 0.5f);
    CGame::m_oCurrentProfile.m_aoPhysChal[1].m_oDate.m_usDay = 7;
    // Option 0 keeps the columns to the two counted records. With option 1 a third would join them
    // and move record 1 from position 4 to 2.
    H::m_iMainMenuOption = 0;
    s_language = 4;
    Enter();
    EXPECT_EQ(Text("Element_txt_Day4"), "7.");
    EXPECT_EQ(Text("Element_txt_Day"), "7.");
    s_language = 2;
    // The values just before and after the valid months and the largest a 16-bit field holds. Each
    // must give an empty text without touching the month of record 0, which stays "Mon1".
    for (unsigned short month : {0, 13, 0xFFFF}) {
        CGame::m_oCurrentProfile.m_aoPhysChal[1].m_oDate.m_usMonth = month;
        Enter();
        EXPECT_EQ(Text("Element_txt_Day4"), "7");
        EXPECT_EQ(Text("Element_txt_Month4"), "") << month;
        EXPECT_EQ(Text("Element_txt_Month"), "") << month;
        EXPECT_EQ(Text("Element_txt_Month0"), "Mon1");
    }
}

TEST_F(EvolutionOnAPage, WithoutTheCommonTableTheMonthsAreEmpty) {
    Load(false);
    Profile(3);
    H::m_iMainMenuOption = 0;
    Enter();
    // Three records stand at positions 0, 2 and 4, so position p shows record p / 2: position 4 is
    // record 2 of the year 2022. Years need no table and are still written.
    for (int p : {0, 2, 4}) {
        EXPECT_EQ(Text(Element(4, p)), "") << p;
        EXPECT_EQ(Text(Element(5, p)), std::to_string(2020 + p / 2)) << p;
    }
    EXPECT_EQ(Text("Element_txt_Month"), "");
    EXPECT_EQ(Text("Element_txt_Year"), "2022");
}

// An action has to go on past a parameter it does not find. Position 1 shows record 8 and position
// 3 record 10, whose day is 11; the result page lacks its grade and day but still writes month and
// year of record 11.
TEST_F(EvolutionOnAPage, AMissingElementIsSkippedAndTheOthersAreWritten) {
    Load(true, {"Element_txt_2", "Element_level_4", "Element_txt_Day", "Element_txt"});
    Profile(12);
    H::m_iMainMenuOption = 0;
    Enter();
    EXPECT_EQ(Text("Element_txt_2"), "x");
    EXPECT_TRUE(Visible("Element_level_4"));
    EXPECT_EQ(Text("Element_txt_1"), szEvolutionGrade(iSetEvolutionResult(CGame::m_oCurrentProfile.m_aoPhysChal[8].m_fResult)));
    EXPECT_EQ(Text("Element_txt_Day3"), "11");
    EXPECT_EQ(Text("Element_txt_Day"), "x");
    EXPECT_EQ(Text("Element_txt"), "x");
    EXPECT_EQ(Text("Element_txt_Month"), "Mon12");
    EXPECT_EQ(Text("Element_txt_Year"), "2031");
}

// Counting needs option 1, a player who is no visitor, a measured result and a challenge that is
// due. After 1 challenge the next is due at 9 workouts but not yet at 8.
TEST_F(EvolutionOnAPage, TheChallengeIsCountedOnlyWithOptionOneAndAChallengeDue) {
    Load(true);
    const int row = ActionRegister::iFindRow("AddPhysicalChallenge");
    ASSERT_GE(row, 0);
    // The row in the action table has to lead to this class, as packages name the action by its
    // string.
    EXPECT_EQ(ActionRegister::poGetRow(row)->pfCreate, &ActionAddPhysicalChallenge::CreateObject);
    const struct {
        int option, workouts, taken;
        bool visitor, measured, counted;
    } cases[] = {
        {1, 0, 0, false, true, true},   {1, 9, 1, false, true, true},   {1, 8, 1, false, true, false},
        {2, 0, 0, false, true, false},  {0, 0, 0, false, true, false},  {1, 0, 0, true, true, false},
        {1, 0, 0, false, false, false},  // the challenge's workout did not run: nothing measured
    };
    for (const auto& c : cases) {
        CProfile& p = CGame::m_oCurrentProfile;
        p.SetToDefaults();
        p.m_bVisitor = c.visitor ? 1 : 0;
        p.m_iTotalWorkouts = c.workouts;
        p.m_iTotalPhysChal = c.taken;
        p.m_iNumPhysChal = c.taken;
        // The challenge's result waits in the entry at index taken, behind the counted ones.
        // Counting it is what makes it part of the history.
        p.m_aoPhysChal[c.taken].m_fResult = 0.77f;
        H::m_iMainMenuOption = c.option;
        CGame::m_bPhysicalChallengeMeasured = c.measured;
        // Created through the same function as the table's row; the caller owns the action and
        // deletes it below.
        sorvo::Action* action = ActionAddPhysicalChallenge::CreateObject();
        ASSERT_NE(action, nullptr);
        bool output = false;
        EXPECT_FALSE(action->Execute(nullptr, output));
        delete action;
        const int added = c.counted ? 1 : 0;
        EXPECT_EQ(p.m_iNumPhysChal, c.taken + added) << c.option << " " << c.workouts << " " << c.visitor;
        EXPECT_EQ(p.m_iTotalPhysChal, c.taken + added) << c.option << " " << c.workouts << " " << c.visitor;
        if (c.counted) {
            // After counting, the next free entry starts as a copy of the one just counted, so it
            // is not blank.
            EXPECT_EQ(p.m_aoPhysChal[c.taken + 1].m_fResult, 0.77f) << "the entries after repeat it";
        }
    }
}

}  // namespace

// ---- The demo disc's challenge pages over a flash-storage folder ----

namespace {

// Works on the demo disc's own pages and on real saved profiles, where the tests above use a page
// of their own. The main menu option is global, so it is set to 1, the value a challenge is
// counted with, and put back afterwards.
class ChallengePages : public ProfilePages {
protected:
    void SetUp() override {
        InstallEvolutionActions();  // before the fixture registers the action table
        ProfilePages::SetUp();
        savedOption = SorvoCorvane::KelvrinActionHelper::m_iMainMenuOption;
        SorvoCorvane::KelvrinActionHelper::m_iMainMenuOption = 1;
    }
    void TearDown() override {
        SorvoCorvane::KelvrinActionHelper::m_iMainMenuOption = savedOption;
        ProfilePages::TearDown();
    }
    // The named player, saved with its challenges taken and workouts done, as the current profile;
    // then the challenge's end writes its record as the workout side does.
    void Player(const char* name, int taken, int workouts, float result) {
        CProfile& p = Current();
        p.SetToDefaults();
        p.m_bVisitor = 0;
        std::snprintf(p.m_szName, sizeof p.m_szName, "%s", name);
        p.m_iTotalWorkouts = workouts;
        // The earlier challenges are dated 1 March 2024 onwards and graded C+ with 0.4.
        // AddPhysChalToProfile moves the count on by one, so entry i is the free one in each
        // round.
        for (int i = 0; i < taken; ++i) {
            p.m_aoPhysChal[i].m_oDate = {static_cast<unsigned short>(2024), 3, 0, 0, static_cast<unsigned short>(i + 1), 0, 0};
            p.m_aoPhysChal[i].m_fResult = 0.4f;
            p.AddPhysChalToProfile(nullptr);
        }
        // Saved before the new record is written, so that the file lacks it. If the record is
        // found there later, leaving the results page must have saved it.
        ASSERT_TRUE(p.bWriteProfile());
        // The new record goes into the first free entry and is not counted here; the button on the
        // results page does that.
        TOnePhysChal& record = p.m_aoPhysChal[p.iGetFirstEmptyPhysChal()];
        record.m_oDate = {static_cast<unsigned short>(2026), 12, 0, 0, 15, 0, 0};
        record.m_fResult = result;
        // Without this mark the challenge would pass for one whose workout did not run, and would
        // not be counted.
        CGame::m_bPhysicalChallengeMeasured = true;
    }
    // Reads the file into a profile of its own, so the checks see what was saved and not what is
    // in memory.
    CProfile Reread(const char* name) {
        CProfile read;
        EXPECT_TRUE(read.bReadProfile(name)) << name;
        return read;
    }
    int savedOption = 1;
};

TEST_F(ChallengePages, EachChallengeIsCountedAndSavedOnLeavingItsResultsSoANewPlayersNextWorkoutIsNormal) {
    Player("Ann", 0, 0, 0.88f);
    // A new player's challenge is due at first and no longer once it is counted, which is checked
    // again below: the next workout is then a normal one.
    ASSERT_TRUE(CGame::bIsPhysicalChallenge(-1));
    // After the challenge the menus open on the new player's results page.
    const char* page = CMenuChoices::szPackagePage(
        CMenuChoices::iPackageToLoad(true, Current().m_iTotalPhysChal, false, false));
    ASSERT_STREQ(page, "NEWCLIENT_PHCH_RESULTS");
    // The name chosen by the menus must lead to the very page the fixture holds.
    ASSERT_EQ(SorvoCorvane::KelvrinActionHelper::FindPage(page), PageNamed(page));
    Push(page);
    SpokenLines spoken;
    Enter(page);
    // 0.88 lies between 0.85 and 0.92.
    EXPECT_EQ(Text(page, "Element_txt"), "A");
    EXPECT_EQ(Text(page, "Element_txt_Day"), "15");
    EXPECT_EQ(Text(page, "Element_txt_Month"), "Dec");
    EXPECT_EQ(Text(page, "Element_txt_Year"), "2026");
    // Which of the three variants comes is left to the generator, so the start of the name is
    // compared. The underscore after the A keeps "APLUS" from passing.
    EXPECT_EQ(Spoken().rfind("S_PROFLEVELA_", 0), 0u) << Spoken();
    EXPECT_FALSE(Click(page, "BContinue"));
    EXPECT_EQ(Top(), "WORKOUT_MENU");
    // Count and total both move from 0 to 1 as the button is clicked.
    EXPECT_EQ(Current().m_iNumPhysChal, 1);
    EXPECT_EQ(Current().m_iTotalPhysChal, 1);
    EXPECT_FALSE(CGame::bIsPhysicalChallenge(-1));
    const CProfile read = Reread("Ann");
    EXPECT_EQ(read.m_iNumPhysChal, 1);
    EXPECT_EQ(read.m_iTotalPhysChal, 1);
    EXPECT_EQ(read.m_aoPhysChal[0].m_fResult, 0.88f);
    // Leaving the page again counts nothing more.
    EXPECT_FALSE(Click(page, "BContinue"));
    // The first click has already used up the challenge that was due, so the total stays at 1.
    EXPECT_EQ(Current().m_iTotalPhysChal, 1);

    // A later challenge shows with the evolution, then is counted and shown as the latest. (One
    // test: the save system's reads keep part of the persistent block until the process ends.)
    Player("Bob", 3, 27, 0.95f);
    const char* later = CMenuChoices::szPackagePage(
        CMenuChoices::iPackageToLoad(true, Current().m_iTotalPhysChal, false, false));
    ASSERT_STREQ(later, "PROFILE_PHCH_RESULTS");
    ASSERT_NE(PageNamed("PROFILE_PHCH_LATEST"), nullptr);
    Push(later);
    Enter(later);
    // Four columns: the first challenge and the latest ones, the one just taken last.
    const std::vector<std::string> grades = {"C+", "C+", "C+", "", "A+"};
    // The new record is dated the 15th and stands at position 4, behind the earlier ones of the
    // 1st to the 3rd. The empty entry is the hidden position 3.
    const std::vector<std::string> days = {"1", "2", "3", "", "15"};
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        // Four records take positions 0, 1, 2 and 4.
        EXPECT_EQ(Visible(later, ("Element_level_" + n).c_str()), i != 3) << i;
        if (i == 3) continue;
        EXPECT_EQ(Text(later, ("Element_txt_" + n).c_str()), grades[i]) << i;
        EXPECT_EQ(Text(later, ("Element_txt_Day" + n).c_str()), days[i]) << i;
    }
    // Showing the evolution counts nothing yet: the total is still 3 until the button is clicked.
    EXPECT_EQ(Current().m_iTotalPhysChal, 3);
    EXPECT_FALSE(Click(later, "BContinue"));
    EXPECT_EQ(Top(), "PROFILE_PHCH_LATEST");
    EXPECT_EQ(Current().m_iTotalPhysChal, 4);
    EXPECT_EQ(Reread("Bob").m_iNumPhysChal, 4);
    // Empties the buffer, so the line of this page is heard apart from what the earlier pages
    // asked for.
    SpokenLines spokenLater;
    Enter("PROFILE_PHCH_LATEST");
    // With 4 challenges counted the latest is record 3, the 0.95 just taken, and no longer one of
    // the C+ records.
    EXPECT_EQ(Text("PROFILE_PHCH_LATEST", "Element_txt"), "A+");
    EXPECT_EQ(Spoken().rfind("S_PROFLEVELAPLUS_", 0), 0u) << Spoken();
    EXPECT_FALSE(Click("PROFILE_PHCH_LATEST", "BContinue"));
    EXPECT_EQ(Top(), "WORKOUT_MENU");
}

}  // namespace

}  // namespace evolution_test
