// The map load mode: its start and end, the maps file's descriptors and refusals, the lookups by
// identifier, and the unloading of the current map and the map fix.
#include <functional>
#include <string>
#include <vector>

#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snddatahooks.h"
#include "sound/engine/data/snddirs.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndeventnames.h"
#include "sound/engine/data/sndmaps.h"
#include "sound/engine/data/sndsubblock.h"
#include "tests/sound/sndfoundation_support.h"
#include "tests/support/game_disc.h"
#include "tools/lib/sound_banks.h"

namespace snddatamodes_maps_test {

namespace sb = sound_banks;

namespace {

std::string Str(const sb::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Starts the map mode without a maps file on the disc. The file is read at the first request for a
// list, so each test writes its own after SetUp.
class SndMaps : public SndFoundationTest {
protected:
    void SetUp() override {
        SndFoundationTest::SetUp();
        SND_fn_vInitErrorSnd(nullptr);
        SND_fn_eInitEngineConf();
        SND_fn_vSetMasterDirectory("sound/");
        ASSERT_TRUE(SND_fn_bInitDataLoadSnd_Map());
        Take();
    }
    void TearDown() override {
        // What the tests gave and no unloading freed.
        for (int32_t mapFix : {0, 1})
            for (_tdstMapPart& part : SND_fn_pstGetMapMem(mapFix)->stPart) {
                // Done before the mode ends, and the pointer is cleared so that neither ending nor
                // a later pass frees the same array again.
                ZorvExt::Memory::Free(part.pstResources);
                part.pstResources = nullptr;
            }
        if (SND_fn_bIsMapStatePrepared()) {
            // The tests fill these records by hand, so the flags are cleared first and ending the
            // mode finds no map to unload.
            SND_fn_pstGetMapMem(0)->ulLoaded = 0;
            SND_fn_pstGetMapMem(1)->ulLoaded = 0;
            SND_fn_bDesInitDataLoadSnd_Map();
        }
        SND_fn_vDesInitEngineConf();
        SND_fn_vDesInitSndData();
        SndFoundationTest::TearDown();
    }
    // Gives the record's part `count` resources whose first word is their index.
    static void GiveResources(int32_t mapFix, int part, uint32_t count) {
        _tdstMapPart& stPart = SND_fn_pstGetMapMem(mapFix)->stPart[part];
        stPart.pstResources = static_cast<_tdstBlockResourceMem*>(
            ZorvExt::Memory::Alloc(count * sizeof(_tdstBlockResourceMem)));
        std::memset(stPart.pstResources, 0, count * sizeof(_tdstBlockResourceMem));
        stPart.ulNbResources = count;
        // An empty part has -2 here, so a different value marks the part as holding a map.
        stPart.lMapId = 1;
    }
    TestDisc disc;
};

TEST_F(SndMaps, StartingAndEndingWithNothingLoadedFreesBothLists) {
    disc.Write("sound/MAPS.SM7", Str(sb::MapsFile({{"Fix", true}, {"Gym"}})));
    disc.Write("sound/MAPS.LM7", Str(sb::MapsFile({{"Gym"}})));
    ASSERT_NE(fn_pstGetMapDescList(0), nullptr);
    ASSERT_NE(fn_pstGetMapDescList(1), nullptr);
    // The pointers are kept because the list records outlive the mode: after it ends they are
    // still readable, reset to version -2 and without descriptors.
    const _tdstMapDescList* list = fn_pstGetMapDescList(0);
    const _tdstMapDescList* localised = fn_pstGetMapDescList(1);
    // -2 is the identifier of a record part that holds no map or sub-map.
    EXPECT_EQ(SND_fn_pstGetMapMem(0)->stPart[0].lMapId, -2);
    EXPECT_EQ(SND_fn_pstGetMapMem(1)->stPart[1].lSubMapId, -2);
    EXPECT_TRUE(SND_fn_bDesInitDataLoadSnd_Map());
    EXPECT_EQ(list->ulLoaded, 0u);
    EXPECT_EQ(list->lVersion, -2);
    EXPECT_EQ(list->pstDescs, nullptr);
    EXPECT_EQ(localised->ulLoaded, 0u);
    EXPECT_EQ(localised->pstDescs, nullptr);
    // The mode is already ended, so a second end returns false and leaves an error in the trace.
    EXPECT_EQ(SND_fn_bDesInitDataLoadSnd_Map(), false);
    EXPECT_NE(Take().find("ERROR: Cannot unload project, project has not been initialized yet."), std::string::npos);
}

// Reads the list through its file name, its count and a search by name.
TEST_F(SndMaps, TheMapsFileIsReadOnceAndSearchedByName) {
    disc.Write("sound/MAPS.SM7", Str(sb::MapsFile({{"Fix", true}, {"Gym"}, {"Park"}})));
    char name[16];
    // The second argument chooses between the main list, with 0, and the localised one, with 1.
    EXPECT_EQ(fn_bGetMapsFileName(name, 0), 1);
    EXPECT_STREQ(name, "MAPS.SM7");
    EXPECT_EQ(fn_bGetMapsFileName(name, 1), 1);
    EXPECT_STREQ(name, "MAPS.LM7");
    const _tdstMapDescList* list = fn_pstGetMapDescList(0);
    ASSERT_NE(list, nullptr) << Take();
    EXPECT_EQ(list->ulCount, 3u);
    EXPECT_EQ(list->ulLoaded, 1u);
    // The search ignores case, while the descriptor keeps the spelling from the file.
    const _tdstMapDesc* park = fn_pstGetMapDesc("PARK", 0);
    ASSERT_NE(park, nullptr);
    EXPECT_STREQ(park->szName(), "Park");
    EXPECT_EQ(park->ulIsMapFix(), 0u);
    EXPECT_EQ(fn_pstGetMapDesc("fix", 0)->ulIsMapFix(), 1u);
    EXPECT_EQ(fn_pstGetMapDesc("Pool", 0), nullptr);
    EXPECT_EQ(fn_bResetMapDescList(0), 1);
    // Resetting a list that is already reset succeeds as well, so callers need not check first.
    EXPECT_EQ(fn_bResetMapDescList(0), 1);
}

TEST_F(SndMaps, DamagedMapsFilesAreRefusedWithTheirMessage) {
    struct Case {
        const char* what;
        std::function<void(sb::Bytes&)> damage;
        const char* text;
    };
    // Each case breaks one header word. The version is the big-endian word at 0, so b[3] is its
    // low byte, the table's offset is at 4 and the count at 8. Eight bytes therefore cut the count
    // off, and a count of 3 exceeds the two descriptors written.
    const Case cases[] = {
        {"cut header", [](sb::Bytes& b) { b.resize(8); }, "Error reading, project file is corrupted sound/MAPS.SM7."},
        {"bad version", [](sb::Bytes& b) { b[3] = 2; }, "Invalid Maps BigFile version number."},
        {"count past the file", [](sb::Bytes& b) { sound_objects::PutWord(b, 8, 3); }, "Maps file is corrupted."},
        {"huge count", [](sb::Bytes& b) { sound_objects::PutWord(b, 8, 0x10000000); }, "Maps file is corrupted."},
        {"table past the file", [](sb::Bytes& b) { sound_objects::PutWord(b, 4, 20); }, "Maps file is corrupted."},
    };
    for (const Case& c : cases) {
        sb::Bytes bytes = sb::MapsFile({{"Fix", true}, {"Gym"}});
        c.damage(bytes);
        disc.Write("sound/MAPS.SM7", Str(bytes));
        // Drops what the previous round left, so the text found below belongs to this case.
        Take();
        // A refused list is not kept as loaded, so each round reads the newly written file again.
        EXPECT_EQ(fn_pstGetMapDescList(0), nullptr) << c.what;
        const std::string trace = Take();
        EXPECT_NE(trace.find(c.text), std::string::npos) << c.what << ": " << trace;
        // The search asks for the list itself and meets the same refusal, then adds its own
        // message about the invalid list.
        EXPECT_EQ(fn_pstGetMapDesc("Gym", 0), nullptr) << c.what;
        EXPECT_NE(Take().find("Cannot get Map description, Maps description list is invalid."), std::string::npos);
    }
    Take();
    EXPECT_EQ(fn_pstGetMapDescList(1), nullptr);  // no localised list on the disc
    EXPECT_NE(Take().find("ERROR: Cannot open maps file MAPS.LM7."), std::string::npos);
}

// The two top bits of an identifier choose the record and the part, and the low 16 bits are the
// index into that part's resources.
TEST_F(SndMaps, IdentifiersNameTheRecordPartAndIndex) {
    // This value stands for no resource, so it gives null without an error, unlike an identifier
    // that cannot be found.
    EXPECT_EQ(fn_pstGetBinResMem_Map(SND_C_MAP_NO_RESOURCE), nullptr);
    EXPECT_EQ(Take(), "");
    // Two of the four parts are filled: part 0 of the current map and part 1 of the map fix. The
    // other two stay empty for the refusals below.
    GiveResources(0, 0, 4);
    GiveResources(1, 1, 4);
    EXPECT_EQ(fn_pstGetBinResMem_Map(0xC0000003), &SND_fn_pstGetMapMem(1)->stPart[1].pstResources[3]);
    EXPECT_EQ(fn_pstGetBinResMem_Map(0x00000003), &SND_fn_pstGetMapMem(0)->stPart[0].pstResources[3]);
    // Same result as 0x00000003, because the bits set by 0x00070000 do not take part in the index.
    EXPECT_EQ(fn_pstGetBinResMem_Map(0x00070003), &SND_fn_pstGetMapMem(0)->stPart[0].pstResources[3]);
    EXPECT_EQ(Take(), "");
    // A part without resources, and an index past the part's resources.
    for (uint32_t id : {0x80000000u, 0x40000000u, 0x00000004u, 0xC000FFFFu}) {
        EXPECT_EQ(fn_pstGetBinResMem_Map(id), nullptr) << std::hex << id;
        EXPECT_NE(Take().find("ERROR: Cannot find block resource memory"), std::string::npos) << std::hex << id;
    }
    EXPECT_EQ(fn_pstGetBinEventMem_Map(0x80000000), nullptr);
    EXPECT_NE(Take().find("ERROR: Cannot find block event."), std::string::npos);
    EXPECT_EQ(fn_pGetEventPointerFromEdId_Map(1, 0, 0), nullptr);
}

TEST_F(SndMaps, TheMapFixIsNotUnloadedBeforeTheCurrentMap) {
    // Unloading looks the map up by name in this list, so both names have to be in it.
    disc.Write("sound/MAPS.SM7", Str(sb::MapsFile({{"Fix", true}, {"Gym"}})));
    _tdstMapMem* current = SND_fn_pstGetMapMem(0);
    _tdstMapMem* fix = SND_fn_pstGetMapMem(1);
    GiveResources(0, 0, 2);
    GiveResources(1, 0, 2);
    std::strcpy(current->szName, "Gym");
    std::strcpy(fix->szName, "Fix");
    current->ulLoaded = fix->ulLoaded = 1;
    // Refused while the current map is loaded, and the fix keeps its loaded flag, so the call can
    // be repeated after the current map has gone.
    EXPECT_EQ(fn_bUnLoadMapFix(), 0);
    EXPECT_NE(Take().find("ERROR: Cannot unload Map Fix, Current Map must be unloaded first."), std::string::npos);
    EXPECT_EQ(fix->ulLoaded, 1u);
    EXPECT_EQ(fn_bUnLoadCurrentMap(), 1);
    EXPECT_EQ(current->ulLoaded, 0u);
    EXPECT_EQ(current->stPart[0].pstResources, nullptr);
    EXPECT_EQ(current->stPart[0].lMapId, -2);
    EXPECT_EQ(fn_bUnLoadMapFix(), 1);
    EXPECT_EQ(fix->stPart[0].pstResources, nullptr);
    EXPECT_EQ(Count(Take(), "ERROR"), 0);
}

// The record says that a map is loaded, but its name is not in the maps file, so the unloading
// cannot find a descriptor.
TEST_F(SndMaps, AMapMissingFromTheMapsFileFailsItsUnloading) {
    disc.Write("sound/MAPS.SM7", Str(sb::MapsFile({{"Fix", true}})));
    _tdstMapMem* current = SND_fn_pstGetMapMem(0);
    GiveResources(0, 0, 1);
    std::strcpy(current->szName, "Gone");
    current->ulLoaded = 1;
    EXPECT_EQ(fn_bUnLoadCurrentMap(), 0);
    const std::string trace = Take();
    EXPECT_NE(trace.find("ERROR: Cannot load map, can't find map in Maps BigFile."), std::string::npos) << trace;
    EXPECT_NE(trace.find("ERROR: Error while unloading current map."), std::string::npos) << trace;
    // The record no longer counts as loaded even though the call failed.
    EXPECT_EQ(current->ulLoaded, 0u);
    EXPECT_EQ(fn_bUnLoadMapEx("Gym", 0), 0);
    // After the mode has ended, even a name that is in the file is refused, with the message about
    // the project.
    SND_fn_bDesInitDataLoadSnd_Map();
    Take();
    EXPECT_EQ(fn_bUnLoadMapEx("Fix", 0), 0);
    EXPECT_NE(Take().find("ERROR: Project has not been initialized yet."), std::string::npos);
}

// What the runtime is asked while a map unloads, by resource index of the current map's part.
std::vector<std::string> s_calls;
// Hooks without captures cannot see the test's variables, so the array is kept at namespace scope.
// It has to be set again whenever GiveResources allocates a new one.
_tdstBlockResourceMem* s_resources = nullptr;
// The index is a pointer difference, so the record must lie inside the array that s_resources
// points to.
std::string Index(const _tdstBlockResourceMem* r) { return std::to_string(r - s_resources); }

// Records the runtime calls of one unload and compares their exact order, once with everything
// loaded and once with a missing sample.
TEST_F(SndMaps, UnloadingAMapStopsWaitsAndUnloadsItsSubMapThenItsFixThenItsResources) {
    SND_tdstRuntimeDataHooks hooks{};
    hooks.pfnStopBeforeUnLoadRes = [](_tdstBlockResourceMem* r) { s_calls.push_back("stop " + Index(r)); };
    hooks.pfnSynchroSound = [] { s_calls.push_back("update"); };
    // Clears the loaded flag as a real unload would, so a later pass over the same resources can
    // tell which are still to do.
    hooks.pfnUnLoadResBinary = [](_tdstBlockResourceMem* r) {
        s_calls.push_back("unload " + Index(r));
        r->ulKind = r->ulLoaded = 0;
    };
    struct Case {
        const char* what;
        bool thirdLoaded;
        std::vector<std::string> calls;
        long result;
    };
    // In the first case the sub-map and the fix each stop their resources, run one update, then
    // unload. Resource 3, of kind 2, is left by the fix, so the final pass over the header's four
    // resources stops it again and unloads it. In the second case resource 2 is not loaded, so the
    // work ends after resource 0.
    const Case cases[] = {
        // Sub-map 3 holds resources 0 and 2, the sub-map fix 1 and 3 (a sequence: stopped, but a
        // block unloads only samples and multitracks); the header counts all four.
        {"everything loaded",
         true,
         {"stop 0", "stop 2", "update", "unload 0", "unload 2", "stop 1", "stop 3", "update", "unload 1", "stop 3",
          "unload 3"},
         1},
        // A sample of the sub-map that is not loaded fails the sub-map, and so the map.
        {"a sample not loaded", false, {"stop 0", "update", "unload 0"}, 0},
    };
    for (const Case& c : cases) {
        disc.Write("sound/MAPS.SM7", Str(sb::MapsFile({{"Gym"}})));
        Take();
        SND_fn_vSetRuntimeDataHooks(&hooks);
        s_calls.clear();
        _tdstMapMem* current = SND_fn_pstGetMapMem(0);
        GiveResources(0, 0, 4);
        _tdstMapPart& part = current->stPart[0];
        s_resources = part.pstResources;
        const uint32_t kinds[] = {1, 6, 1, 2};
        for (uint32_t i = 0; i < 4; ++i) {
            part.pstResources[i].ulKind = kinds[i];
            // False for index 2 in the second case, true for the rest.
            part.pstResources[i].ulLoaded = i != 2 || c.thirdLoaded;
        }
        // Two words for each entry, the identifier first. The third entry names no resource and
        // must be skipped without a call or an error. The arrays are static and are not among the
        // memory that unloading frees.
        static uint32_t subMapIds[] = {0, 0, 2, 0, SND_C_MAP_NO_RESOURCE, 0};
        static uint32_t fixIds[] = {1, 0, 3, 0};
        // The entry with identifier 3 is the sub-map chosen by lSubMapId below, and the one with
        // -1 is the sub-map fix.
        static _tdstSubMapEntry subMaps[] = {{3, subMapIds, 3}, {-1, fixIds, 2}};
        // The header and its sub-map table are separate allocations, because a successful unload
        // releases them along with the part.
        auto* header = static_cast<_tdstMapHeader*>(ZorvExt::Memory::Alloc(sizeof(_tdstMapHeader)));
        *header = {nullptr, 0, 4, nullptr, 0, nullptr, 0};
        header->pstSubMaps = static_cast<_tdstSubMapEntry*>(ZorvExt::Memory::Alloc(sizeof subMaps));
        std::memcpy(header->pstSubMaps, subMaps, sizeof subMaps);
        header->ulNbSubMaps = 2;
        part.pstHeader = header;
        part.lSubMapId = 3;
        part.ulSubMapFixLoaded = 1;
        // Gives the sub-map and the fix one block list each, with a 64-byte block from the
        // engine's allocator, so that unloading has something to free in both.
        for (_tdstSubBlockEntry** blocks : {&part.pstSubMapBlocks, &part.pstFixBlocks}) {
            *blocks = static_cast<_tdstSubBlockEntry*>(ZorvExt::Memory::Alloc(sizeof(_tdstSubBlockEntry)));
            **blocks = {SND_E_BLOCK_TOOL, SND_fn_pvMallocSubBlock(64, nullptr, SND_E_BLOCK_TOOL)};
        }
        part.ulNbSubMapBlocks = part.ulNbFixBlocks = 1;
        std::strcpy(current->szName, "Gym");
        current->ulLoaded = 1;

        // The pointers checked below are members of the record, so they show what the unload left
        // there.
        EXPECT_EQ(fn_bUnLoadCurrentMap(), c.result) << c.what;
        EXPECT_EQ(s_calls, c.calls) << c.what;
        EXPECT_EQ(part.pstSubMapBlocks, nullptr) << c.what << ": the sub-map's blocks freed";
        EXPECT_EQ(part.lSubMapId, -2) << c.what;
        const std::string trace = Take();
        if (c.result) {
            EXPECT_EQ(part.ulSubMapFixLoaded, 0u) << c.what;
            EXPECT_EQ(part.pstFixBlocks, nullptr) << c.what;
            EXPECT_EQ(part.pstHeader, nullptr) << c.what;
            EXPECT_EQ(part.pstResources, nullptr) << c.what;
            EXPECT_EQ(Count(trace, "ERROR"), 0) << trace;
        } else {
            EXPECT_NE(trace.find("ERROR: Can't unload resource 2 from 0 group which is not loaded."), std::string::npos) << trace;
            EXPECT_NE(trace.find("ERROR: Error while unloading current map."), std::string::npos) << trace;
            // What the failed unloading left.
            for (_tdstSubBlockEntry* blocks : {part.pstFixBlocks})
                if (blocks) SND_fn_vFreeSubBlock(blocks->pvBlock, SND_E_BLOCK_TOOL);
            // A failed unload leaves these allocations to the test. The sub-map table is freed
            // before the header that points to it, and the pointers are cleared so that the next
            // case and TearDown do not free them again.
            ZorvExt::Memory::Free(part.pstFixBlocks);
            ZorvExt::Memory::Free(header->pstSubMaps);
            ZorvExt::Memory::Free(header);
            ZorvExt::Memory::Free(part.pstResources);
            part.pstFixBlocks = nullptr;
            part.pstHeader = nullptr;
            part.pstResources = nullptr;
            part.ulSubMapFixLoaded = 0;
        }
        // The hook table is local to the test, so it is taken out before the test returns, and
        // TearDown then ends the mode without these hooks.
        SND_fn_vSetRuntimeDataHooks(nullptr);
    }
}

}  // namespace

}  // namespace snddatamodes_maps_test
