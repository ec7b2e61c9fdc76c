// The game's action table: its 102 names in order after the engine's six, the direction actions
// made by name with their flag, a name in other letter case or without a built class giving the
// do-nothing action, the rows without factory reported once by name, and a second engine getting
// a registry of its own.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/persistant.h"
#include "foundation/error.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/core/id.h"
#include "menu_engine/document/action.h"
#include "menus/actionregister.h"
#include "menus/actions/actiondirections.h"
#include "menus/actions/bodypartactions.h"
#include "menus/actions/bodyscanactions.h"
#include "menus/actions/elementactions.h"
#include "menus/actions/playerdataactions.h"
#include "menus/actions/gameflowactions.h"
#include "menus/actions/passwordactions.h"
#include "menus/actions/profileactions.h"
#include "menus/actions/workoutbuttonactions.h"
#include "progress/calendarpages.h"
#include "progress/charts.h"
#include "progress/creditactions.h"
#include "progress/evolutionpages.h"
#include "progress/resultpages.h"
#include "progress/statisticspages.h"
#include "tests/support/menu_disc_host.h"
#include "tests/support/menu_heap.h"
#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_credits.h"
#include "tools/lib/menu/mgb_ingame.h"
#include "tools/lib/menu/mgb_profile.h"

namespace {

using SorvoCorvane::ActionRegister;

std::string g_notices;

// Every factory the game installs at start-up.
void InstallTheGamesActions() { CPersistant::InstallMenuActions(); }

// The direction flag of an action of one of the three classes; -1 for another class.
int ReadFlag(sorvo::Action* action) {
    if (auto* a = sorvo::cast<SorvoCorvane::ActionPlayerDataProfile>(action)) return a->m_bRead;
    if (auto* a = sorvo::cast<SorvoCorvane::ActionPlayerDataWorkout>(action)) return a->m_bRead;
    if (auto* a = sorvo::cast<SorvoCorvane::ActionCalendarSpecialWorkout>(action)) return a->m_bRead;
    return -1;
}

// A console engine started on the test heap, the game's table registered on its action server.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        g_notices.clear();
        ERR_SetNoticeSink([](const char* line) { g_notices += std::string(line) + "\n"; });
        ActionRegister::ForgetReports();
        // What other tests of the process installed goes: the counts are of these four alone.
        for (int i = 0; i < ActionRegister::NB_ACTIONS; ++i) ActionRegister::SetFactory(ActionRegister::poGetRow(i)->szName, nullptr);
        SorvoCorvane::InstallDirectionActions();
        SorvoCorvane::InstallPlayerDataActions();
        SorvoCorvane::InstallElementActions();
        SorvoCorvane::InstallGameFlowActions();
        Start();
    }
    void TearDown() override {
        sorvo::Engine::DeleteSingleton();
        ERR_SetNoticeSink(nullptr);
    }
    void Start() {
        const sorvo::ClientFactoryCorvane client;
        sorvo::Engine::CreateSingleton(new sorvo::EngineCorvane(&client));
        ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
    }
    static sorvo::Action* Make(const char* name) { return sorvo::ActionServer::S()->MakeAction(sorvo::Id::Hash(name)); }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    MenuTestHeap heap;
};

TEST(RegistryTable, HoldsTheGamesNamesOnceEachInOrder) {
    ASSERT_EQ(ActionRegister::NB_ACTIONS, 102);
    const struct {
        int row;
        const char* name;
    } rows[] = {{0, "SetStringText"}, {2, "AddZorvEvent"}, {21, "SaveProfile"}, {27, "GameState"},
                {69, "WritePlayerDataWorkout"}, {70, "ReadPlayerDataWorkout"}, {90, "Camera"},
                {94, "WriteCalendarSpecialWorkout"}, {101, "LinkInfoCalendar"}};
    for (const auto& r : rows) EXPECT_STREQ(ActionRegister::poGetRow(r.row)->szName, r.name) << r.row;
    EXPECT_EQ(ActionRegister::poGetRow(102), nullptr);
    EXPECT_EQ(ActionRegister::poGetRow(-1), nullptr);
    std::set<unsigned int> ids;
    for (const char* standard : {"Stop", "Continue", "PushPage", "PopPage", "GotoFrameIndex", "GotoKeyframe"})
        ids.insert(sorvo::Id::Hash(standard).GetValue());
    for (int i = 0; i < ActionRegister::NB_ACTIONS; ++i)
        EXPECT_TRUE(ids.insert(sorvo::Id::Hash(ActionRegister::poGetRow(i)->szName).GetValue()).second)
            << ActionRegister::poGetRow(i)->szName;
    EXPECT_FALSE(ActionRegister::SetFactory("NoSuchAction", nullptr));
    EXPECT_EQ(ActionRegister::iFindRow("saveprofile"), -1);
}

TEST_F(Registry, EveryRowFollowsTheEnginesSixInTableOrder) {
    sorvo::ActionServer& server = *sorvo::ActionServer::S();
    ASSERT_EQ(server.GetNbEntries(), 6u + 102u);
    for (int i = 0; i < ActionRegister::NB_ACTIONS; ++i) {
        const sorvo::ActionServer::CreateEntry* entry = server.GetEntry(6u + static_cast<unsigned int>(i));
        EXPECT_EQ(entry->m_oId.GetValue(), sorvo::Id::Hash(ActionRegister::poGetRow(i)->szName).GetValue()) << i;
        EXPECT_EQ(entry->m_pfCreate, ActionRegister::poGetRow(i)->pfCreate) << i;
    }
}

TEST_F(Registry, TheDirectionActionsCarryTheirFlag) {
    const struct {
        const char* name;
        const sorvo::BaseObject::ObjectTypeInfo* type;
        int read;
    } cases[] = {
        {"ReadPlayerDataProfile", SorvoCorvane::ActionPlayerDataProfile::Type, 1},
        {"WritePlayerDataProfile", SorvoCorvane::ActionPlayerDataProfile::Type, 0},
        {"ReadPlayerDataWorkout", SorvoCorvane::ActionPlayerDataWorkout::Type, 1},
        {"WritePlayerDataWorkout", SorvoCorvane::ActionPlayerDataWorkout::Type, 0},
        {"ReadCalendarSpecialWorkout", SorvoCorvane::ActionCalendarSpecialWorkout::Type, 1},
        {"WriteCalendarSpecialWorkout", SorvoCorvane::ActionCalendarSpecialWorkout::Type, 0},
    };
    for (const auto& c : cases) {
        sorvo::Action* action = Make(c.name);
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->GetType(), c.type) << c.name;
        EXPECT_EQ(ReadFlag(action), c.read) << c.name;
        delete action;
    }
}

// A name the table does not hold in that spelling, and a row whose class is not built yet, give
// the engine's plain action; the missing row is named once for all engines.
TEST_F(Registry, OtherNamesGiveTheDoNothingActionAndMissingRowsAreNamedOnce) {
    for (const char* name : {"saveprofile", "SaveProfile", "readplayerdataprofile"}) {
        sorvo::Action* action = Make(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->GetType(), sorvo::Action::Type) << name;
        delete action;
    }
    EXPECT_EQ(Count(g_notices, "Menu action SaveProfile has no factory"), 1) << g_notices;
    EXPECT_EQ(Count(g_notices, "Menu action ReadPlayerDataProfile"), 0);
    EXPECT_EQ(Count(g_notices, "has no factory"), 102 - 6 - 11 - 13 - 12);
    sorvo::Engine::DeleteSingleton();
    Start();
    EXPECT_EQ(Count(g_notices, "has no factory"), 102 - 6 - 11 - 13 - 12);
}

// The in-workout host's engine registers the table again on its own server: the same actions,
// and not twice.
TEST_F(Registry, ASecondEngineHasTheSameActionsInARegistryOfItsOwn) {
    sorvo::ActionServer* first = sorvo::ActionServer::S();
    EXPECT_EQ(first->GetNbEntries(), 108u);
    sorvo::Engine::DeleteSingleton();
    EXPECT_EQ(sorvo::ActionServer::S(), nullptr);
    Start();
    ASSERT_NE(sorvo::ActionServer::S(), nullptr);
    EXPECT_EQ(sorvo::ActionServer::S()->GetNbEntries(), 108u);
    sorvo::Action* action = Make("WritePlayerDataWorkout");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetType(), SorvoCorvane::ActionPlayerDataWorkout::Type);
    delete action;
}

// Every row has its factory once the game has started.
TEST(RegistryTable, EveryRowHasItsFactory) {
    InstallTheGamesActions();
    for (int i = 0; i < ActionRegister::NB_ACTIONS; ++i) {
        const ActionRegister::TRow& row = *ActionRegister::poGetRow(i);
        EXPECT_NE(row.pfCreate, nullptr) << row.szName;
    }
}

// The demo disc's menu packages, loaded in the game's order by an engine that knows only the
// engine's own actions and the rows the game gives a factory: none names another class.
class DemoPackages : public menutest::DiscHostTest {};

TEST_F(DemoPackages, NameOnlyActionsTheGameMakes) {
    InstallTheGamesActions();
    const struct {
        const char* name;
        void (*build)(menuwriter::PackageWriter&);
    } packages[] = {{"Common", menuwriter::BuildCommon},
                    {"Profile", menuwriter::BuildProfile},
                    {"NewClient", menuwriter::BuildNewClient},
                    {"Credits", menuwriter::BuildCredits},
                    {"InGame", menuwriter::BuildInGame}};
    for (const auto& package : packages) WriteDemoPackage(package.name, package.build);
    std::string error;
    ASSERT_TRUE(engine.Start(disc.Path(), error)) << error;
    sorvo::ActionServer* server = sorvo::ActionServer::S();
    ASSERT_NE(server, nullptr);
    for (int i = 0; i < ActionRegister::NB_ACTIONS; ++i) {
        const ActionRegister::TRow& row = *ActionRegister::poGetRow(i);
        if (row.pfCreate) server->RegisterAction(row.szName, row.pfCreate);
    }
    for (const auto& package : packages) {
        sorvo::FileNameStd file;
        const std::string path = std::string("data/menus/common/") + package.name + ".mgb";
        file.SetIdentifier(path.c_str());
        sorvo::loadpackageerrors::LoadErrorId loaded = sorvo::loadpackageerrors::SUCCESS;
        ASSERT_NE(engine.Engine()->LoadPackage(&file, loaded), nullptr) << package.name << " " << loaded;
        for (const sorvo::Id& id : engine.Engine()->GetLastUnregisteredActions()) {
            std::string name = "an unknown class";
            for (int i = 0; i < ActionRegister::NB_ACTIONS; ++i)
                if (sorvo::Id::Hash(ActionRegister::poGetRow(i)->szName).GetValue() == id.GetValue())
                    name = ActionRegister::poGetRow(i)->szName;
            ADD_FAILURE() << package.name << " names " << name;
        }
    }
}

}  // namespace
