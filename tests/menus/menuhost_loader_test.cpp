// The package loader over a disc of packages made by the package writer: a package found with
// or without its extension, deferred loads that push a page (of a package already loaded too, or
// none for an empty page name), unloads of absent packages, bad requests and files, and a request
// queued while the pass runs (a pushed page's actions) waiting for the next frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/page.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "tests/support/menu_disc_host.h"
#include "tests/support/test_support.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"

namespace menuhost_loader_test {

namespace {

using SorvoCorvane::SorvoManager;
using SorvoCorvane::SorvoPackageLoader;

constexpr const char* kBase = "data\\menus\\common\\";

std::string Package(const std::string& name, const std::vector<std::string>& pages) {
    menuwriter::PackageWriter writer(name);
    for (const std::string& page : pages) writer.AddArea(page, "Page");
    return menutest::PackageBytes(writer);
}

std::string g_notices;
SorvoPackageLoader* g_loader = nullptr;

class Loader : public menutest::DiscHostTest {
protected:
    void SetUp() override {
        disc.Write("data/menus/common/InGame.mgb", Package("InGame", {"P_A", "P_B"}));
        disc.Write("data/menus/common/Other.mgb", Package("Other", {"P_C"}));
        disc.Write("data/menus/common/Damaged.mgb", "SORVO but not a package");
        std::string error;
        ASSERT_TRUE(engine.Start(disc.Path(), error)) << error;
        g_notices.clear();
        ERR_SetNoticeSink([](const char* line) { g_notices += std::string(line) + "\n"; });
        MakeHost(nullptr);
        loader = new SorvoPackageLoader(engine.Engine(), kBase);
        g_loader = loader;
    }
    void TearDown() override {
        g_loader = nullptr;
        delete loader;
        StopHost();
        ERR_SetNoticeSink(nullptr);
        std::string().swap(g_notices);  // noted with the engine's block selected
    }
    sorvo::PageStack& Stack() { return engine.Engine()->GetPageStack(); }
    std::vector<unsigned int> StackIds() {
        std::vector<unsigned int> ids;
        for (int i = 0; i < Stack().GetNbPages(); ++i)
            {
            const sorvo::NamedObject* page = Stack().GetManagedPage(i).poPage;
            ids.push_back(page->GetId().GetValue());
        }
        return ids;
    }
    static unsigned int IdOf(const char* name) { return sorvo::Id::Hash(name).GetValue(); }

    SorvoPackageLoader* loader = nullptr;
};

TEST_F(Loader, APackageIsFoundWithOrWithoutItsExtension) {
    EXPECT_EQ(loader->GetPackage("InGame.mgb"), nullptr);
    sorvo::Package* package = loader->LoadPackage(kBase, "InGame.mgb");
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(loader->GetPackage("InGame.mgb"), package);
    EXPECT_EQ(loader->GetPackage("InGame"), package);
    EXPECT_EQ(loader->GetPackage("Other.mgb"), nullptr);
}

TEST_F(Loader, LoadRequestsPushTheirPageOncePerRequestAndLoadOnce) {
    loader->QueueRequest("InGame.mgb", "P_A", SorvoPackageLoader::REQUEST_LOAD);
    loader->HandlePending();
    sorvo::Package* package = loader->GetPackage("InGame");
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(StackIds(), std::vector<unsigned int>{IdOf("P_A")});
    // Already loaded: not loaded again, its page still pushed; an empty page name pushes nothing.
    loader->QueueRequest("InGame", "P_B", SorvoPackageLoader::REQUEST_LOAD);
    loader->QueueRequest("Other.mgb", "", SorvoPackageLoader::REQUEST_LOAD);
    loader->HandlePending();
    EXPECT_EQ(loader->GetPackage("InGame"), package);
    EXPECT_NE(loader->GetPackage("Other"), nullptr);
    EXPECT_EQ(StackIds(), (std::vector<unsigned int>{IdOf("P_A"), IdOf("P_B")}));
    EXPECT_EQ(loader->uiGetNbRequests(), 0u);
    EXPECT_EQ(g_notices, "");
}

TEST_F(Loader, UnloadsOfAbsentPackagesAndBadRequestsDoNothing) {
    loader->QueueRequest("Other.mgb", "", SorvoPackageLoader::REQUEST_LOAD);
    loader->QueueRequest("Absent.mgb", "", SorvoPackageLoader::REQUEST_UNLOAD);
    loader->QueueRequest("InGame.mgb", "P_A", 7);
    loader->HandlePending();
    EXPECT_NE(loader->GetPackage("Other"), nullptr);
    EXPECT_EQ(loader->GetPackage("InGame"), nullptr);
    EXPECT_TRUE(StackIds().empty());
    loader->QueueRequest("Other", "", SorvoPackageLoader::REQUEST_UNLOAD);
    loader->HandlePending();
    EXPECT_EQ(loader->GetPackage("Other"), nullptr);
    // An empty queue: nothing.
    loader->HandlePending();
    EXPECT_EQ(loader->uiGetNbRequests(), 0u);
}

// A package that does not load is named with the reason, the later requests still run; a page
// the package lacks is not pushed.
TEST_F(Loader, AFailedPackageIsReportedByNameAndTheRestGoesOn) {
    loader->QueueRequest("Missing.mgb", "P_A", SorvoPackageLoader::REQUEST_LOAD);
    loader->QueueRequest("Damaged.mgb", "P_A", SorvoPackageLoader::REQUEST_LOAD);
    loader->QueueRequest("InGame.mgb", "NO_SUCH_PAGE", SorvoPackageLoader::REQUEST_LOAD);
    loader->QueueRequest("InGame.mgb", "P_B", SorvoPackageLoader::REQUEST_LOAD);
    loader->HandlePending();
    EXPECT_NE(g_notices.find("Menu package data\\menus\\common\\Missing.mgb not loaded"), std::string::npos)
        << g_notices;
    EXPECT_NE(g_notices.find("Damaged.mgb not loaded"), std::string::npos) << g_notices;
    EXPECT_EQ(loader->GetPackage("Missing"), nullptr);
    EXPECT_EQ(StackIds(), std::vector<unsigned int>{IdOf("P_B")});
}

// The pushed page asks for another package as it arrives: that request waits for the next pass
// instead of being dropped with the handled ones.
TEST_F(Loader, ARequestQueuedDuringThePassRunsInTheNextOne) {
    Stack().SetPushPopHook([](sorvo::Page*, bool push, int) {
        if (push && g_loader) g_loader->QueueRequest("Other.mgb", "P_C", SorvoPackageLoader::REQUEST_LOAD);
        g_loader = nullptr;
        return 0;
    });
    loader->QueueRequest("InGame.mgb", "P_A", SorvoPackageLoader::REQUEST_LOAD);
    loader->HandlePending();
    EXPECT_EQ(StackIds(), std::vector<unsigned int>{IdOf("P_A")});
    EXPECT_EQ(loader->GetPackage("Other"), nullptr);
    ASSERT_EQ(loader->uiGetNbRequests(), 1u);
    loader->HandlePending();
    EXPECT_EQ(StackIds(), (std::vector<unsigned int>{IdOf("P_A"), IdOf("P_C")}));
    EXPECT_EQ(loader->uiGetNbRequests(), 0u);
    Stack().SetPushPopHook(nullptr);
}

}  // namespace

}  // namespace menuhost_loader_test
