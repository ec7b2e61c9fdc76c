// The player-data, weight and sound pages' tests: one page "P_PD" of a package from the menu
// writer, holding a list box for every list the actions name, the text "Kilos_txt" and the button
// "Info_Button", and the actions given as lines; the pages the weight links lead to, each behind
// its generic object. The host runs over the console engine; the current profile starts from its
// defaults in metric units, in English, on 15 June 2009.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/language.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/core/stringutil.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/widgets/listbox.h"
#include "menus/actionregister.h"
#include "menus/actions/actiondirections.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/actions/playerdataactions.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "sdk/os/os_time.h"
#include "tests/support/menu_disc_host.h"
#include "tests/support/test_support.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "workout/profile.h"

namespace menupages {

using Text = sorvo::BasicString<unsigned short>;
using menuwriter::UserItem;

// The menu-side spelling of the directory, with backslashes. Load writes the package to the same
// place with forward slashes, so the two spellings must change together.
constexpr const char* kBase = "data\\menus\\common\\";
// Package gives P_PD a list box for each of these names. List, Items, Current and Fill find a box
// by its name, so a list that a new action needs has to be added here first.
constexpr const char* kLists[] = {"MetricalSystem", "Gender",       "Height",      "BirthdayYear", "BirthdayMonth",
                                  "BirthdayDay",    "Length_Listbox", "Weight_list", "Target",       "MusicTarget",
                                  "VoiceTarget",    "EffectsTarget"};
// Every name here becomes both an empty page and a generic object of the same name that points at
// it.
constexpr const char* kLinkedPages[] = {"P_WEIGHT_GOAL_1ST_TIME", "P_CONTINUE_NEWCLIENT", "P_WEIGHT_GOAL_PROFILE",
                                        "P_CALENDAR_PROFILE", "P_WEIGHT_GOAL_CALENDAR"};

// Each 16-bit unit is cut to its low byte, so the result is faithful only for texts whose units
// fit in one byte.
inline std::string Ascii(const Text& text) {
    std::string out;
    for (unsigned short unit : text) out.push_back(static_cast<char>(unit));
    return out;
}

// The language hook set in SetLanguage captures nothing and reads this variable whenever it is
// called, so a later change takes effect without a new hook.
inline int s_iLanguage = 7;

// One action: its class and its parameters as KEY=VALUE words: @NAME an element of the page,
// true or false, or a number.
inline void AddAction(menuwriter::PackageWriter& w, menuwriter::Executer& executer, int index, const std::string& line) {
    std::istringstream words(line);
    std::string className, word;
    // The first word is the class and the rest are parameters: "Foo List=@Gender On=true Step=2"
    // gives class Foo with a link to Gender, a bool 1 and an int 2.
    words >> className;
    menuwriter::Action& action = w.AddAction(executer, "a" + std::to_string(index), className);
    while (words >> word) {
        // Every parameter needs its '='. Without one, find returns npos and npos + 1 wraps to 0,
        // so the whole word becomes both key and value.
        const size_t equals = word.find('=');
        const std::string key = word.substr(0, equals), value = word.substr(equals + 1);
        if (!value.empty() && value[0] == '@') {
            // The link's path runs from package to page to element, and substr(1) drops the '@'.
            // Only elements of P_PD can be named this way.
            w.AddItem(action.data, key, UserItem::AREA_LINK).link = {{w.Id("pd"), w.Id("P_PD"), w.Id(value.substr(1))},
                                                                      "Element"};
        } else if (value == "true" || value == "false") {
            w.AddItem(action.data, key, UserItem::BOOL).i = value == "true";
        } else {
            // std::stoi throws on a value that does not start with a number, an empty one
            // included, so a mistyped line ends the test with an exception.
            w.AddItem(action.data, key, UserItem::INT).i = std::stoi(value);
        }
    }
}

inline std::string Package(const std::vector<std::string>& actions) {
    menuwriter::PackageWriter w("pd");
    const uint32_t self = w.Id("pd");
    menuwriter::Area& item = w.AddArea("ITEM", "Area");
    item.box[1] = 100, item.box[3] = 20;
    menuwriter::Area& look = w.AddArea("B_INFO", "Button");
    look.box[1] = 100, look.box[3] = 40;
    menuwriter::Area& page = w.AddArea("P_PD", "Page");
    page.box[1] = 640, page.box[3] = 480;
    for (const char* name : kLists)
        w.AddElement(page, name, "ListBox").item = {true, "NoTimingStrategy", self, true, w.Id("ITEM"), false};
    // TextOf reads "-" here until something writes the text, which tells an untouched text from an
    // emptied one.
    w.AddElement(page, "Kilos_txt", "Text").text = "-";
    w.AddElement(page, "Info_Button", "ButtonInstance").link = {true, "NoTimingStrategy", self, true, w.Id("B_INFO"),
                                                                false};
    // The actions hang on the page's own caller, in the order given, so the position of a line in
    // the vector is the index that Run takes.
    page.caller.hasExecuter = true;
    for (size_t i = 0; i < actions.size(); ++i) AddAction(w, page.caller.executer, static_cast<int>(i), actions[i]);
    for (const char* other : kLinkedPages) w.AddArea(other, "Page").box[1] = 640;
    w.SetGenericTable("pd");
    for (const char* other : kLinkedPages) w.AddGenericObject(other, {{self, w.Id(other)}, "Page"});
    return menutest::PackageBytes(w);
}

class Pages : public menutest::DiscHostTest {
protected:
    Pages() : DiscHostTest(false) {}
    void SetUp() override {
        SetLanguage(7);
        // A fixed day keeps results that depend on the current date the same on every run.
        OSHostSetCalendarBase(2009, 6, 15);
        Profile().SetToDefaults();
        // Set after SetToDefaults, which could otherwise overwrite it.
        Profile().m_iMetricalSystem = 0;
    }
    void TearDown() override {
        // The hook is static and outlives the fixture, so it is cleared here to keep this test's
        // language from reaching the next one.
        CLanguageMgr::m_pfConsoleLanguage = nullptr;
        Profile().SetToDefaults();
        StopHost();
    }
    using SorvoManager = SorvoCorvane::SorvoManager;

    static CProfile& Profile() { return *SorvoCorvane::KelvrinActionHelper::GetCurrentProfile(); }
    static void SetLanguage(int language) {
        s_iLanguage = language;
        CLanguageMgr::m_bValidLanguage[language] = true;
        CLanguageMgr::m_pfConsoleLanguage = [] { return s_iLanguage; };
    }
    // The package with the actions loaded by a host over a started engine; P_PD pushed. Once a test.
    void Load(const std::vector<std::string>& actions) {
        disc.Write("data/menus/common/pd.mgb", Package(actions));
        std::string error;
        // A failed ASSERT returns only from Load, not from the calling test, and leaves page null
        // for the helpers that dereference it.
        ASSERT_TRUE(engine.Start(disc.Path(), error)) << error;
        SorvoCorvane::InstallDirectionActions();
        SorvoCorvane::InstallPlayerDataActions();
        // The factories go in before the push, because the loaded page's actions are made from
        // their class names.
        SorvoCorvane::ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
        MakeHost(kBase);
        ASSERT_TRUE(PushPage(kBase, "pd.mgb", "P_PD", package, page));
    }
    void Run(unsigned int i) {
        sorvo::Action* action = page->GetActionExecuter()->GetAction(i);
        ASSERT_NE(action, nullptr) << i;
        bool output = false;
        // A true result would fail the test: each action has to let those after it in the same
        // event run.
        EXPECT_FALSE(action->Execute(nullptr, output)) << "the event's later actions run";
    }
    sorvo::Element* Named(const char* name) const { return page->FindElement(sorvo::Id::Hash(name)); }
    sorvo::ListBox* List(const char* name) const { return SorvoCorvane::KelvrinActionHelper::GetListBox(Named(name)); }
    std::vector<std::string> Items(const char* name) const {
        std::vector<std::string> items;
        for (int i = 0; i < List(name)->GetItemCount(); ++i) items.push_back(Ascii(List(name)->GetItem(i)->oText));
        return items;
    }
    int Current(const char* name) const { return List(name)->GetCurrentItem(); }
    // The list holds the texts, item `current` current (-1: none; adding makes the first current).
    void Fill(const char* name, const std::vector<std::string>& texts, int current = -1) {
        sorvo::ListBox* list = List(name);
        // Old items go first, so the list holds exactly the given texts and indices start at 0.
        list->RemoveAllItems(true);
        for (const std::string& text : texts) list->AddItem(sorvo::StringUtil::ToUnicode(text.c_str()), nullptr);
        list->SetCurrentItem(current, false, true);
    }
    // "FROM..TO" numbers with the suffix.
    static std::vector<std::string> Numbers(int from, int to, const std::string& suffix = "") {
        // Both ends are included: Numbers(3, 5, " kg") gives "3 kg", "4 kg", "5 kg". When from is
        // greater than to, the result is empty.
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i) out.push_back(std::to_string(i) + suffix);
        return out;
    }
    std::string TextOf(const char* name) const {
        return Ascii(SorvoCorvane::KelvrinActionHelper::GetElementText(Named(name)));
    }
    std::string TopPage() const {
        // Peek gives null on an empty stack, reported as "none" so that a comparison fails
        // readably instead of crashing.
        const sorvo::Page* top = engine.Engine()->GetPageStack().Peek(false, 0);
        return top == nullptr ? "none" : SorvoManager::PageName(top);
    }
    // Back to P_PD alone on the stack.
    void BackToPage() {
        sorvo::PageStack& stack = engine.Engine()->GetPageStack();
        while (stack.GetNbPages() > 1) stack.Pop(false, 0, true);
    }
    bool On(const char* name) const {
        // Compares the page object itself with the package's area, where TopPage compares by name.
        return engine.Engine()->GetPageStack().Peek(false, 0) == package->FindArea(sorvo::Id::Hash(name));
    }

    // Both pointers stay null until Load's PushPage fills them, so Load comes before Run, Named
    // and the list helpers.
    sorvo::Package* package = nullptr;
    sorvo::Page* page = nullptr;
};

}  // namespace menupages
