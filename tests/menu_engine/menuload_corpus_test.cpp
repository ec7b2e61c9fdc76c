// Packages through the engine: each damaged package of the writer's corpus is refused with 6 and
// its reason, leaving the engine as it was (packages, string tables, duplication queue, pools),
// and a good package loads after it; "linked" loads before "shared" with every reference into
// "shared" counted, and after it with none; byte flips of "every" give load codes only; an index
// offset too large for milliseconds loads and saturates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/core/clientfactory.h"
#include "menu_engine/core/engine.h"
#include "menu_engine/core/keymapper.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/stringserver.h"
#include "menu_engine/document/duplicateareamanager.h"
#include "menu_engine/document/package.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_fonts.h"
#include "tests/support/menu_heap.h"
#include "tools/lib/menu/mgb_linked.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/mft_writer.h"

namespace {

using namespace sorvo::loadpackageerrors;

// The pools the reader sizes: on or holding chunks once a load is over is a leak of the load.
int BusyCensusPools() {
    int busy = 0;
    // A census pool is known here by its chunk granularity of 0; pools with another value are
    // passed over. A pool that is both on and holding chunks counts once.
    for (const sorvo::MemoryPoolImpl* pool = sorvo::MemoryPoolManager::GetList().GetFirst(); pool; pool = pool->GetNext())
        if (pool->GetChunkGranularity() == 0 && (pool->IsEnabled() || pool->GetChunkCount() != 0)) ++busy;
    return busy;
}

// The census pools left on.
int EnabledCensusPools() {
    int enabled = 0;
    for (const sorvo::MemoryPoolImpl* pool = sorvo::MemoryPoolManager::GetList().GetFirst(); pool; pool = pool->GetNext())
        if (pool->GetChunkGranularity() == 0 && pool->IsEnabled()) ++enabled;
    return enabled;
}

// The demo packages and fonts live in a map of files that the engine's client reads, and each test
// gets its own engine. The map is declared before the client that refers to it, and TearDown
// deletes the engine while both still exist.
class MenuLoadCorpus : public ::testing::Test {
protected:
    // The ASSERT macros return from the function they stand in, which a constructor does not
    // allow; so the setup is done here.
    void SetUp() override {
        for (const std::string& name : menuwriter::DemoPackageNames()) {
            std::vector<uint8_t> bytes;
            std::string names, error;
            ASSERT_TRUE(menuwriter::BuildDemoPackage(name, bytes, names, error)) << error;
            files["menus\\" + name + ".mgb"].assign(bytes.begin(), bytes.end());
        }
        std::vector<std::pair<std::string, std::vector<uint8_t>>> fonts;
        std::string error;
        ASSERT_TRUE(mftwriter::BuildDemoMenuFonts("menus/fonts", fonts, error, "sans16")) << error;
        for (const auto& font : fonts) files[menufonts::EngineName(font.first)].assign(font.second.begin(), font.second.end());
        sorvo::Engine::CreateSingleton(new sorvo::Engine(&client));
        // Names given to Load are taken relative to the directory of this file: "every.mgb" is
        // found as menus\every.mgb, and "corpus/x.mgb" as menus\corpus\x.mgb.
        base.SetIdentifier("menus\\root.mgb");
    }
    void TearDown() override { sorvo::Engine::DeleteSingleton(); }
    sorvo::Package* Load(const std::string& name, LoadErrorId& error) {
        return sorvo::Engine::S()->LoadPackage(&base, name.c_str(), error);
    }

    MenuTestHeap heap;
    menufonts::Files files;
    menufonts::FontClient client{files};
    sorvo::FileNameStd base;
};

TEST_F(MenuLoadCorpus, EachDamagedPackageIsRefusedWithItsReasonAndLeavesTheEngineAsItWas) {
    std::vector<menuwriter::CorpusPackage> corpus;
    std::string error;
    ASSERT_TRUE(menuwriter::BuildCorpus(corpus, error)) << error;
    ASSERT_EQ(corpus.size(), 20u);
    // The client refers to the map, so files added after the engine was made can be loaded as
    // well.
    for (const menuwriter::CorpusPackage& package : corpus) files["menus\\corpus\\" + package.name + ".mgb"].assign(package.bytes.begin(), package.bytes.end());
    LoadErrorId code = SUCCESS;
    // Stays loaded for the whole test and accounts for the one package expected after each
    // refusal.
    ASSERT_NE(Load("minimal.mgb", code), nullptr);
    {
        // The string server's list and the duplication queue grow on first use and stay: load and
        // unload a package that has both first.
        sorvo::Package* first = Load("every.mgb", code);
        ASSERT_NE(first, nullptr);
        sorvo::Engine::S()->UnloadPackage(first);
    }
    sorvo::Engine& engine = *sorvo::Engine::S();
    for (const menuwriter::CorpusPackage& package : corpus) {
        SCOPED_TRACE(package.name);
        // Taken anew for each package, after the previous round's good load and unload, so the
        // comparison covers the refused load alone.
        const size_t blocksBefore = heap.LiveBlocks();
        // Set to SUCCESS first, so a refusal that left the code unwritten would fail the check.
        code = SUCCESS;
        EXPECT_EQ(Load("corpus/" + package.name + ".mgb", code), nullptr);
        EXPECT_EQ(code, INVALID_BINARY_FORMAT);
        // Searched for as a part of the text, so the engine's reason may say more than the corpus
        // entry does.
        EXPECT_NE(std::string(engine.GetLastFaultReason()).find(package.reason), std::string::npos)
            << engine.GetLastFaultReason();
        EXPECT_EQ(engine.GetRootObject().GetNbPackages(), 1);
        EXPECT_EQ(sorvo::StringServer::S()->GetNbStringTable(), 0);
        EXPECT_EQ(sorvo::DuplicateAreaManager::S()->GetNbAreaToDuplicate(), 0);
        EXPECT_EQ(BusyCensusPools(), 0);
        EXPECT_EQ(heap.LiveBlocks(), blocksBefore) << "nothing of the refused package left";
        // A good package loads after it.
        sorvo::Package* good = Load("every.mgb", code);
        ASSERT_NE(good, nullptr) << GetText(code) << ", " << engine.GetLastFaultReason();
        EXPECT_EQ(engine.GetLastUnresolvedCount(), 0u);
        engine.UnloadPackage(good);
    }
}

TEST_F(MenuLoadCorpus, SeededByteFlipsOfEveryGiveLoadCodesAndLeaveNothingQueuedOrOn) {
    const std::vector<unsigned char> every = files["menus\\every.mgb"];
    sorvo::Engine& engine = *sorvo::Engine::S();
    unsigned int seed = 114u;
    // A linear congruential generator with a fixed seed, so each run makes the same flips. Its low
    // bits repeat after very few steps, hence the shift by 8 at both uses; unsigned overflow wraps
    // and is wanted.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    int loaded = 0;
    for (int flip = 0; flip < 2000; ++flip) {
        std::vector<unsigned char> bytes = every;
        const size_t at = (next() >> 8) % bytes.size();
        // One bit of one byte changes: with bit 3 drawn, 0x00 becomes 0x08. The copy starts from
        // the undamaged bytes each time, so flips do not add up.
        bytes[at] = static_cast<unsigned char>(bytes[at] ^ (1u << ((next() >> 8) % 8)));
        files["menus\\flipped.mgb"] = bytes;
        // A code the check below does not accept, so a load that never sets it is caught.
        LoadErrorId code = OUT_OF_MEMORY;
        sorvo::Package* package = Load("flipped.mgb", code);
        ASSERT_TRUE(code == SUCCESS || code == INVALID_HEADER || code == INVALID_VERSION || code == INVALID_BINARY_FORMAT)
            << "flip " << flip << " at " << at << ": " << GetText(code);
        ASSERT_EQ(package != nullptr, code == SUCCESS);
        ASSERT_EQ(sorvo::DuplicateAreaManager::S()->GetNbAreaToDuplicate(), 0) << "flip " << flip;
        // Chunks emptied by an unload go at the next load that reads a body: only "on" is checked.
        ASSERT_EQ(EnabledCensusPools(), 0) << "flip " << flip;
        if (package) {
            ++loaded;
            // Unloaded at once, so the next flip meets an empty engine and the counts after the
            // loop can be 0.
            engine.UnloadPackage(package);
        }
    }
    EXPECT_GT(loaded, 0) << "some flips only change values";
    EXPECT_EQ(engine.GetRootObject().GetNbPackages(), 0);
    EXPECT_EQ(sorvo::StringServer::S()->GetNbStringTable(), 0);
}

TEST_F(MenuLoadCorpus, AnIndexOffsetPastWhatMillisecondsHoldLoadsAndSaturates) {
    menuwriter::PackageWriter writer("offsets");
    writer.AddArea("slow", "Area").frameRate = 1;
    menuwriter::Area& holder = writer.AddArea("holder", "Area");
    menuwriter::Element& late = writer.AddElement(holder, "late", "AreaInstance");
    late.link = {true, "NoTimingStrategy", writer.Id("offsets"), true, writer.Id("slow"), false};
    // The largest positive int, 2,147,483,647 frames. At the 1,000 ms a frame of "slow" this is
    // over two million million milliseconds, far past an int, so the time must stop at 0x7FFFFFFF
    // while the frame count stays exact.
    late.indexOffset = 0x7FFFFFFFu;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(writer.Write(bytes, error)) << error;
    files["menus\\offsets.mgb"].assign(bytes.begin(), bytes.end());
    LoadErrorId code = OUT_OF_MEMORY;
    sorvo::Package* package = Load("offsets.mgb", code);
    ASSERT_NE(package, nullptr) << GetText(code);
    const sorvo::Element* element = package->FindArea(sorvo::Id::Hash("holder"))->FindElement(sorvo::Id::Hash("late"));
    const sorvo::AreaInstance* instance = sorvo::cast<sorvo::AreaInstance>(element->GetWidget());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetIndexOffset(), 0x7FFFFFFF);
    EXPECT_EQ(instance->GetTimeOffset(), 0x7FFFFFFF) << "1,000 ms a frame, saturated";
}

TEST_F(MenuLoadCorpus, LinkedBeforeSharedLoadsWithItsReferencesCountedAndAfterItWithNone) {
    sorvo::Engine& engine = *sorvo::Engine::S();
    LoadErrorId code = INVALID_HEADER;
    sorvo::Package* alone = Load("linked.mgb", code);
    ASSERT_NE(alone, nullptr) << GetText(code) << ", " << engine.GetLastFaultReason();
    EXPECT_EQ(code, SUCCESS);
    // A target whose package is not loaded counts as unresolved, not as invalid, and does not stop
    // the load.
    EXPECT_EQ(engine.GetLastUnresolvedCount(), menuwriter::kLinkedReferences);
    EXPECT_EQ(engine.GetLastInvalidCount(), 0u);
    engine.UnloadPackage(alone);
    // The order matters: "shared" has to be there when the links of "linked" are solved. Nothing
    // is unloaded in this loop, so the two stand at positions 0 and 1 below.
    for (const char* name : {"shared.mgb", "linked.mgb", "every.mgb"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(Load(name, code), nullptr) << GetText(code) << ", " << engine.GetLastFaultReason();
        EXPECT_EQ(engine.GetLastUnresolvedCount(), 0u);
        EXPECT_EQ(engine.GetLastInvalidCount(), 0u);
    }
    // The page of "linked" shows the button area of "shared".
    const sorvo::Package* shared = engine.GetRootObject().GetPackage(0);
    const sorvo::Package* linked = engine.GetRootObject().GetPackage(1);
    const sorvo::Area* page = linked->FindArea(sorvo::Id::Hash("linked page"));
    ASSERT_NE(page, nullptr);
    const sorvo::Element* ok = page->FindElement(sorvo::Id::Hash("ok"));
    ASSERT_NE(ok, nullptr);
    // Compared by address: the link leads to the area object held by "shared", not to a copy.
    EXPECT_EQ(ok->GetWidget()->GetAreaLink(0)->GetArea(), shared->FindArea(sorvo::Id::Hash("shared button")));
}

}  // namespace
