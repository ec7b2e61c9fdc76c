// A test over a menu host on the tool's engine started from a test disc: the disc, the engine (its
// block let go after it unless the test keeps it) and the host singleton, with the package loader it owns when asked for.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "tests/support/test_support.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"

namespace menutest {

// The package's bytes as a string; a failure of the test when it cannot be written.
inline std::string PackageBytes(menuwriter::PackageWriter& writer) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(writer.Write(bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
}

class DiscHostTest : public ::testing::Test {
protected:
    // A test keeping the block leaves it for the rest of the process (what the test framework took
    // while it was selected stays valid).
    explicit DiscHostTest(bool releaseBlock = true) { block.release = releaseBlock; }
    ~DiscHostTest() override { StopHost(); }

    // Writes data/menus/common/<name>.mgb as the builder makes it.
    void WriteDemoPackage(const std::string& name, void (*build)(menuwriter::PackageWriter&)) {
        menuwriter::PackageWriter writer(name);
        build(writer);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(writer.Write(bytes, error)) << error;
        disc.Write("data/menus/common/" + name + ".mgb", std::string(bytes.begin(), bytes.end()));
    }
    // The host over the started engine; with a base, the loader of packages from there it owns.
    void MakeHost(const char* base) {
        host = new SorvoCorvane::SorvoManager;
        host->m_poEngine = engine.Engine();
        if (base) host->m_poPackageLoader = new SorvoCorvane::SorvoPackageLoader(engine.Engine(), base);
        SorvoCorvane::SorvoManager::CreateSingleton(host);
    }
    // Loads the package from the base and pushes the named page of it; false when either is missing.
    bool PushPage(const char* base, const char* file, const char* name, sorvo::Package*& package, sorvo::Page*& page) {
        package = host->m_poPackageLoader->LoadPackage(base, file);
        page = package ? sorvo::cast<sorvo::Page>(package->FindArea(sorvo::Id::Hash(name))) : nullptr;
        if (page) host->PushPage(page, false, 0);
        return page != nullptr;
    }
    // The host and its loader go; the engine stays to the test's end.
    void StopHost() {
        if (!host) return;
        delete host->m_poPackageLoader;
        host->m_poPackageLoader = nullptr;
        host->m_poEngine = nullptr;  // the tool's engine goes with it
        SorvoCorvane::SorvoManager::DestroySingleton();
        host = nullptr;
    }

    struct BlockLetGo {
        bool release = true;
        ~BlockLetGo() {
            if (release) ToolMenuEngine::ReleaseBlock();
        }
    } block;
    TempDir disc;
    ToolMenuEngine engine;
    SorvoCorvane::SorvoManager* host = nullptr;
};

}  // namespace menutest
