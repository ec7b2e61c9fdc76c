// The engine configuration's lists: presets, sound textures and multitrack channels, each an owned
// copy of the project's records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/sndconflists.h"
#include "tests/sound/sndobjects_support.h"

namespace {

// Feeds hand-built project records to the engine configuration's setters and reads the results
// back through its getters: reverb and occlusion presets, sound textures and multitrack channels.
// SetUp starts the configuration store on top of the base fixture, and TearDown undoes the two in
// reverse order. A setter replaces the whole earlier list, so tests call the same one repeatedly
// and check what the replaced records released. Failing memory is simulated by a countdown of
// allowed allocations, which is put back to -1 before the results are checked.
class SndConfigListsTest : public SndObjectsTest {
protected:
    void SetUp() override {
        SndObjectsTest::SetUp();
        SND_fn_eInitEngineConf();
    }
    void TearDown() override {
        // The store goes down while the track hooks are still set, because dropping a channel
        // calls the release hook that frees its volume array. Clearing the hooks first would leave
        // the arrays from InitTracks unfreed. Two tests have already shut the store down
        // themselves, so this call must also work on a stopped store.
        SND_fn_vDesInitEngineConf();
        SND_fn_vSetMTTrackVolumeArrayHooks(nullptr, nullptr);
        SndObjectsTest::TearDown();
    }
};

TEST_F(SndConfigListsTest, ThePresetOfAnIdIsTheFirstOneInProjectOrder) {
    // Id 9 occurs twice, with times 10 and 20, so the time read back tells which record the lookup
    // chose.
    const _tdstReverbPreset reverbs[] = {{4, 1, 2, 3, 4, 5, 6}, {9, 10, 0, 0, 0, 0, 0}, {9, 20, 0, 0, 0, 0, 0}};
    const _tdstReverbPresetList reverbList{reverbs, 3};
    SND_fn_vSetReverbPresetList(&reverbList);
    // The id -1 is an ordinary key here and must be found, while the absent id 0 gives null.
    const _tdstOcclusionPreset occlusions[] = {{-1, -1.0f, 0, 0}, {3, -3.0f, 0, 0}, {3, -30.0f, 0, 0}};
    const _tdstOcclusionPresetList occlusionList{occlusions, 3};
    SND_fn_vSetOcclusionPresetList(&occlusionList);

    ASSERT_NE(SND_fn_pstGetReverbPresetFromId(9), nullptr);
    EXPECT_EQ(SND_fn_pstGetReverbPresetFromId(9)->rTime, 10);
    EXPECT_NE(SND_fn_pstGetReverbPresetFromId(9), &reverbs[1]) << "an owned copy";
    // Comparing 28 bytes of raw memory shows a field lost or moved in the copy, which a check of
    // the id alone would miss.
    EXPECT_EQ(std::memcmp(SND_fn_pstGetReverbPresetFromId(4), &reverbs[0], 28), 0);
    EXPECT_EQ(SND_fn_pstGetReverbPresetFromId(5), nullptr);
    ASSERT_NE(SND_fn_pstGetOcclusionPresetFromId(3), nullptr);
    EXPECT_EQ(SND_fn_pstGetOcclusionPresetFromId(3)->fSWAttenuationDb, -3.0f);
    EXPECT_EQ(SND_fn_pstGetOcclusionPresetFromId(-1)->fSWAttenuationDb, -1.0f);
    EXPECT_EQ(SND_fn_pstGetOcclusionPresetFromId(0), nullptr);
}

TEST_F(SndConfigListsTest, EmptyOrUnallocatableListsLeaveNothing) {
    const _tdstReverbPreset reverbs[] = {{4, 1, 2, 3, 4, 5, 6}};
    const _tdstOcclusionPreset occlusions[] = {{4, -3.0f, 0, 0}};
    // At 28 bytes a record, 0x7FFFFFFF reverb presets need 60,129,542,116 bytes, more than 32 bits
    // can count. The setter has to give up on the size, as only one record really lies behind that
    // count.
    const struct {
        const char* what;
        const _tdstReverbPresetList* reverbs;
        const _tdstOcclusionPresetList* occlusions;
        int allocations;  // that succeed before the copies (-1: all)
    } cases[] = {
        {"null lists", nullptr, nullptr, -1},
        {"null records", new _tdstReverbPresetList{nullptr, 1}, new _tdstOcclusionPresetList{nullptr, 1}, -1},
        {"no records", new _tdstReverbPresetList{reverbs, 0}, new _tdstOcclusionPresetList{occlusions, 0}, -1},
        {"a negative count", new _tdstReverbPresetList{reverbs, -1}, new _tdstOcclusionPresetList{occlusions, -5}, -1},
        {"a count past the address space", new _tdstReverbPresetList{reverbs, 0x7FFFFFFF},
         new _tdstOcclusionPresetList{occlusions, 0x7FFFFFFF}, -1},
        {"no memory", new _tdstReverbPresetList{reverbs, 1}, new _tdstOcclusionPresetList{occlusions, 1}, 0},
    };
    const _tdstReverbPresetList fullReverbs{reverbs, 1};
    const _tdstOcclusionPresetList fullOcclusions{occlusions, 1};
    // Each round first installs a good list, so id 4 is known to be found. A null afterwards then
    // shows that a rejected list also removes the one before it.
    for (const auto& c : cases) {
        SND_fn_vSetReverbPresetList(&fullReverbs);
        SND_fn_vSetOcclusionPresetList(&fullOcclusions);
        ASSERT_NE(SND_fn_pstGetReverbPresetFromId(4), nullptr);
        // The limit is set only after the good lists are in place, since their copies need memory
        // too. With 0, the first allocation made by the setters under test already fails.
        ZorvExt::Memory::HostFailAllocationsAfter(c.allocations);
        SND_fn_vSetReverbPresetList(c.reverbs);
        SND_fn_vSetOcclusionPresetList(c.occlusions);
        ZorvExt::Memory::HostFailAllocationsAfter(-1);
        EXPECT_EQ(SND_fn_pstGetReverbPresetFromId(4), nullptr) << c.what;
        EXPECT_EQ(SND_fn_pstGetOcclusionPresetFromId(4), nullptr) << c.what;
        // Both pointers are null in the first row, which delete accepts.
        delete c.reverbs;
        delete c.occlusions;
    }
    // Nothing takes the reports inside the loop, so this one check covers all six rows.
    EXPECT_EQ(Take(), "") << "an empty list is not reported";
}

constexpr uint32_t kResourceA = 0x20000011, kResourceB = 0x20000012, kResourceC = 0x20000013;

TEST_F(SndConfigListsTest, TexturesStartEmptyAndFollowTheirResourcesOnceUpdated) {
    const _tdstSoundTexture fresh;
    EXPECT_EQ(fresh.ulFirstWord, 0xFFFFFFFEu);
    EXPECT_EQ(fresh.ulResourceId, 0xFFFFFFFEu);
    EXPECT_TRUE(fresh.hResource.IsNull());
    EXPECT_EQ(fresh.fFirstValue, 1.0f);
    EXPECT_EQ(fresh.fSecondValue, 0.0f);
    // The size is that of four 4-byte values, as in a project record. The engine's own texture
    // holds a resource handle on top of those.
    EXPECT_EQ(_tdstSoundTexture::GetBinarySize(), 16u);

    const _tdstSoundTextureDesc descs[] = {{7, kResourceA, 0.5f, 2.0f}, {8, kResourceB, 0.25f, 3.0f}};
    const _tdstSoundTextureList list{descs, 2};
    SND_fn_vSetSoundTextureList(&list);
    uint32_t ulCount = 0;
    // The pointer stays in use across the updates below, which fill in the handles of the existing
    // array without moving it.
    _tdstSoundTexture* pst = SND_fn_pstGetSoundTextures(&ulCount);
    ASSERT_EQ(ulCount, 2u);
    EXPECT_EQ(pst[1].ulFirstWord, 8u);
    EXPECT_EQ(pst[1].ulResourceId, kResourceB);
    EXPECT_EQ(pst[1].fFirstValue, 0.25f);
    EXPECT_EQ(pst[1].fSecondValue, 3.0f);
    EXPECT_TRUE(pst[0].hResource.IsNull()) << "no handle before the update";
    // Setting the list only copies the id; the manager gets an entry for it once the update asks
    // for a handle.
    EXPECT_EQ(Entry(kResourceA), nullptr);

    SND_fn_vUpdateAllSoundTextureReferences();
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(pst[i].hResource.GetId(), descs[i].ulResourceId);
        ASSERT_NE(Entry(descs[i].ulResourceId), nullptr);
        EXPECT_EQ(Entry(descs[i].ulResourceId)->GetRefCount(), 1u) << "the handle's one reference";
        EXPECT_EQ(Entry(descs[i].ulResourceId)->GetLoadCount(), 0u) << "never loaded by the update";
    }
    // If a repeated update added a reference each time, the count would read 2 here and the entry
    // would outlive the list.
    SND_fn_vUpdateAllSoundTextureReferences();
    EXPECT_EQ(Entry(kResourceA)->GetRefCount(), 1u) << "a second update keeps one reference";
    EXPECT_EQ(m_oFactory.m_iBuilds, 0);
}

TEST_F(SndConfigListsTest, SettingTexturesAgainReleasesTheFirstListsHandles) {
    const _tdstSoundTextureDesc first[] = {{0, kResourceA, 0, 0}, {0, kResourceB, 0, 0}};
    const _tdstSoundTextureList firstList{first, 2};
    SND_fn_vSetSoundTextureList(&firstList);
    SND_fn_vUpdateAllSoundTextureReferences();
    // A load keeps the entry of A after its last reference goes, so that the reference is seen to go.
    ObjectInfoHandle oLoaded;
    {
        SND_CApiLockScope oLock;
        oLoaded = Manager().LoadObject(kResourceA, nullptr, 0);
    }
    // One reference belongs to the texture's handle and one to oLoaded. B has only its texture's,
    // so replacing the list must take A from 2 to 1 and B from 1 to none.
    ASSERT_EQ(Entry(kResourceA)->GetRefCount(), 2u);
    const _tdstSoundTextureDesc second[] = {{0, kResourceC, 0, 0}};
    const _tdstSoundTextureList secondList{second, 1};
    SND_fn_vSetSoundTextureList(&secondList);
    EXPECT_EQ(Entry(kResourceA)->GetRefCount(), 1u) << "only the test's handle is left";
    EXPECT_EQ(Entry(kResourceB), nullptr) << "its entry went with its last reference";
    uint32_t ulCount = 0;
    EXPECT_TRUE(SND_fn_pstGetSoundTextures(&ulCount)[0].hResource.IsNull());
    EXPECT_EQ(ulCount, 1u);

    SND_fn_vUpdateAllSoundTextureReferences();
    ASSERT_NE(Entry(kResourceC), nullptr);
    SND_fn_vDesInitEngineConf();
    EXPECT_EQ(Entry(kResourceC), nullptr) << "shutdown releases the textures";
    EXPECT_EQ(SND_fn_pstGetSoundTextures(&ulCount), nullptr);
    EXPECT_EQ(ulCount, 0u);
    SND_CApiLockScope oLock;
    // The load count is given back while the handle still refers to the entry, and only then is
    // the handle let go. Both happen after the configuration's shutdown, which leaves the test's
    // own reference alone.
    oLoaded.DecLoadCountAndUnloadIfNecessary();
    oLoaded.Release();
}

TEST_F(SndConfigListsTest, TexturesThatCannotBeAllocatedLeaveNone) {
    const _tdstSoundTextureDesc descs[] = {{0, kResourceA, 0, 0}};
    const _tdstSoundTextureList list{descs, 1};
    // A list that works comes first, so the failing call has something to remove.
    SND_fn_vSetSoundTextureList(&list);
    ZorvExt::Memory::HostFailAllocationsAfter(0);
    SND_fn_vSetSoundTextureList(&list);
    ZorvExt::Memory::HostFailAllocationsAfter(-1);
    // Starting from 5 shows that the getter writes the count even when it returns null.
    uint32_t ulCount = 5;
    EXPECT_EQ(SND_fn_pstGetSoundTextures(&ulCount), nullptr);
    EXPECT_EQ(ulCount, 0u);
    const _tdstSoundTextureList huge{descs, 0x7FFFFFFF};
    SND_fn_vSetSoundTextureList(&huge);
    EXPECT_EQ(SND_fn_pstGetSoundTextures(&ulCount), nullptr);
    // With no list left, the update must neither touch a texture nor report anything.
    SND_fn_vUpdateAllSoundTextureReferences();
    EXPECT_EQ(Take(), "");
}

// Records the hook calls in order. It is shared at file scope, so a test that reads it clears it
// first.
std::vector<std::string> s_oTrackLog;

// Plays the mixing side's part: the channel's record owns the new array until DesInitTracks frees
// it.
void InitTracks(_tdstMTTrackVolume* pst) {
    pst->ulCount = 2;
    pst->prVolumes = new SndReal[2]{-1, -2};
    s_oTrackLog.push_back("init");
}
// Emptying the record after the delete means that a second release would free nothing twice.
void DesInitTracks(_tdstMTTrackVolume* pst) {
    delete[] pst->prVolumes;
    *pst = {nullptr, 0};
    s_oTrackLog.push_back("release");
}

// The whole record is zeroed first, so a short name such as "Music" ends in zeros. A name that
// fills the field gets no closing zero, and a longer one is cut.
_tdstMTTChannelDesc Channel(const std::string& name, int32_t lId) {
    _tdstMTTChannelDesc d;
    std::memset(&d, 0, sizeof d);
    std::memcpy(d.acName, name.data(), std::min<size_t>(name.size(), sizeof d.acName));
    d.lId = lId;
    return d;
}

std::vector<std::string> ChannelNames() {
    std::vector<std::string> names;
    for (auto* p = SND_fn_oGetMTTChannelList().GetHeadNode(); p; p = p->pNext) names.push_back(static_cast<const char*>(p->data->oName));
    return names;
}

TEST_F(SndConfigListsTest, AChannelNameIsReadWithinItsTwoHundredAndFiftySixBytes) {
    // The id right after a name without its zero is 'AAAA'.
    const _tdstMTTChannelDesc channels[] = {Channel(std::string(256, 'x'), 0x41414141), Channel("Music", 2)};
    const _tdstMTTChannelList list{channels, 2};
    SND_fn_vSetMTTChannelIDList(&list);
    const std::vector<std::string> names = ChannelNames();
    ASSERT_EQ(names.size(), 2u);
    // A plain C string read would run on into the id and give 256 x's followed by "AAAA".
    EXPECT_EQ(names[0], std::string(256, 'x'));
    EXPECT_EQ(names[1], "Music");
    EXPECT_EQ(SND_fn_oGetMTTChannelList().GetHeadNode()->data->lId, 0x41414141);
}

TEST_F(SndConfigListsTest, ChannelsOwnTheirTrackVolumesThroughTheMixingSide) {
    s_oTrackLog.clear();
    // Id 5 is given twice: both channels are kept, each with its own volumes, but a lookup by id
    // answers with "Drums".
    const _tdstMTTChannelDesc channels[] = {Channel("Drums", 5), Channel("Bass", 6), Channel("Again", 5)};
    const _tdstMTTChannelList list{channels, 3};
    SND_fn_vSetMTTChannelIDList(&list);
    EXPECT_EQ(SND_fn_pstGetMTTrackVolume(5)->prVolumes, nullptr) << "no mixing side: the volumes stay empty";
    EXPECT_EQ(SND_fn_pstGetMTTrackVolume(5)->ulCount, 0u);
    // Emptying the list before the hooks are set keeps channels made without them away from
    // DesInitTracks, so the log below holds the three inits alone.
    SND_fn_vSetMTTChannelIDList(nullptr);

    SND_fn_vSetMTTrackVolumeArrayHooks(InitTracks, DesInitTracks);
    SND_fn_vSetMTTChannelIDList(&list);
    EXPECT_EQ(s_oTrackLog, std::vector<std::string>({"init", "init", "init"}));
    EXPECT_EQ(SND_fn_lGetNbMTTChannels(), 3);
    _tdstMTTrackVolume* pst = SND_fn_pstGetMTTrackVolume(5);
    ASSERT_NE(pst, nullptr);
    EXPECT_EQ(pst, &SND_fn_oGetMTTChannelList().GetHeadNode()->data->stTrackVolume) << "the first channel with the id";
    EXPECT_EQ(pst->ulCount, 2u);
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(SND_fn_pstGetMTTrackVolume(7), nullptr);
    EXPECT_EQ(Take(), "ERROR: Warning: an error occured in SND library -- Trying to access volume information on an invalid MTTChannelID.\n");

    // The offset and the count of 1 select "Bass" alone. The log grows from 3 entries to 6 by the
    // releases and to 7 by the new init; the shutdown adds the eighth.
    const _tdstMTTChannelList one{channels + 1, 1};
    SND_fn_vSetMTTChannelIDList(&one);
    EXPECT_EQ(s_oTrackLog.size(), 7u) << "three released, one made";
    EXPECT_EQ(ChannelNames(), std::vector<std::string>({"Bass"}));
    SND_fn_vDesInitEngineConf();
    EXPECT_EQ(s_oTrackLog.back(), "release");
    EXPECT_EQ(s_oTrackLog.size(), 8u);
    EXPECT_TRUE(SND_fn_oGetMTTChannelList().IsEmpty());
    EXPECT_EQ(SND_fn_lGetNbMTTChannels(), 0);
}

TEST_F(SndConfigListsTest, AChannelThatCannotBeAllocatedIsSkippedAndTheCountKept) {
    const _tdstMTTChannelDesc channels[] = {Channel("Drums", 5), Channel("Bass", 6)};
    const _tdstMTTChannelList list{channels, 2};
    // Two channels need more than four allocations, so each limit from 0 to 4 fails at a different
    // point and leaves at most one channel. The reported number stays 2 because it follows the
    // project's list, not the nodes that were made.
    for (int allocations = 0; allocations < 5; ++allocations) {
        // The previous round's channels are dropped while memory is available, so GetCount sees
        // only this round's.
        SND_fn_vSetMTTChannelIDList(nullptr);
        ZorvExt::Memory::HostFailAllocationsAfter(allocations);
        SND_fn_vSetMTTChannelIDList(&list);
        ZorvExt::Memory::HostFailAllocationsAfter(-1);
        EXPECT_EQ(SND_fn_lGetNbMTTChannels(), 2) << allocations;
        EXPECT_LT(SND_fn_oGetMTTChannelList().GetCount(), 2) << allocations;
        // Discards this round's reports, whose text is not checked.
        Take();
    }
    // A count of 4 without records must empty the list and read nothing.
    const _tdstMTTChannelList noRecords{nullptr, 4};
    SND_fn_vSetMTTChannelIDList(&noRecords);
    EXPECT_TRUE(SND_fn_oGetMTTChannelList().IsEmpty());
}

}  // namespace
