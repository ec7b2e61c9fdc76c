// The tool-voice manager's resource services and the mixing side's entry points.
#include <cstring>

#include "tests/sound/sndvoices_support.h"

using namespace sndvoices;

namespace {

class SndVoicesResources : public SndVoicesTest {};

// One track of a multitrack, by default 3200 frames at 32000 Hz, which is 0.1 s. Fields not set
// here keep the defaults of the struct.
so::MultiTrackTrack Track(uint32_t channels, uint32_t mode3D, uint32_t rate = 32000, uint32_t frames = 3200) {
    so::MultiTrackTrack t;
    t.channels = channels;
    t.mode3D = mode3D;
    t.rate = rate;
    t.frames = frames;
    return t;
}

TEST_F(SndVoicesResources, AThemesOutputFormatIsTheLargestOfItsParts) {
    const SNDObjectHandle stereo = ToolSample(1, 3200, 2, 32000);
    const SNDObjectHandle mt = MultiTrack(1, {{Track(1, 3, 48000)}});
    const SNDObjectHandle theme = LoadResource(0x20000801, so::ContainerResource(0x20000801, 5, {0x20000401, 0x20000601}));
    ASSERT_TRUE(Loaded(theme)) << Take();
    struct Case {
        const SNDObjectHandle* res;
        _tdstToolFormatPCM format;
    };
    // The maximum is taken for each field on its own: the sample brings 2 channels at 32000 Hz,
    // the multitrack 1 at 48000, and the theme answers 2 at 48000, a pair that neither part has.
    const Case cases[] = {{&stereo, {2, 32000}}, {&mt, {1, 48000}}, {&theme, {2, 48000}}};
    for (const Case& c : cases) {
        // Starts from values that no row expects, so a field left unwritten is noticed.
        _tdstToolFormatPCM f = {9, 9};
        SndManager::GetResOutputFormat(Res(*c.res), &f);
        EXPECT_EQ(f.ulChannels, c.format.ulChannels);
        EXPECT_EQ(f.ulFrequency, c.format.ulFrequency);
    }
}

TEST_F(SndVoicesResources, HardwareVoicesChannelsAndLengths) {
    // The two multitracks have the same channels, 1, 1 and 2, and differ in the 3D mode of their
    // tracks, so only the 3D answer may differ between them.
    const SNDObjectHandle spatial = MultiTrack(1, {{Track(1, 2), Track(1, 0), Track(2, 2)}});
    const SNDObjectHandle flat = MultiTrack(2, {{Track(1, 3), Track(1, 3), Track(2, 3)}});
    const SNDObjectHandle stereo = ToolSample(1, 16000, 2);
    const SNDObjectHandle silence = LoadResource(0x20000701, so::SilenceResource(0x20000701, 0.25f));
    struct Case {
        const SNDObjectHandle* res;
        uint32_t hwVoices, channels;
        float length;
        bool is3D;
    };
    // A multitrack needs 2 voices, as many as its widest track has channels, not the sum of 4. The
    // stereo sample lasts 16000 / 32000 = 0.5 s. GetLengthSample answers -1 for what is not a
    // sample, and a silence takes no hardware voice.
    const Case cases[] = {{&spatial, 2, 2, -1.0f, true},
                          {&flat, 2, 2, -1.0f, false},
                          {&stereo, 2, 2, 0.5f, false},
                          {&silence, 0, 0, -1.0f, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(SndManager::GetNbHWVoice(Res(*c.res)), c.hwVoices) << Res(*c.res)->ulId;
        EXPECT_EQ(SND_fn_ulGetResourceNbChannelSxd(Res(*c.res)), c.channels);
        EXPECT_EQ(SndManager::GetLengthSample(Res(*c.res)), c.length);
        EXPECT_EQ(SndManager::IsMultiTrack3D(Res(*c.res)), c.is3D);
    }
    // A silence has its length behind an entry point of its own, which gives the 0.25 s that the
    // sample query would not.
    EXPECT_EQ(SND_fn_fGetLengthSilence(Ref(silence)), 0.25f);
}

TEST_F(SndVoicesResources, AMultiTracksRecordIsFilledFromItsDiscWords) {
    // Channel, loop and hardware stream are set away from the plain case so that each can be found
    // again in the loaded record.
    so::MultiTrack memory{{Track(1, 3)}};
    memory.channel = kChannel;
    memory.loop = 1;
    memory.hwStream = 1;
    const SNDObjectHandle inMemory = MultiTrack(1, memory);
    so::MultiTrack streamed{{Track(1, 3), Track(2, 3)}};
    streamed.streamed = 1;
    streamed.headKept = 1;
    streamed.headBytes = 512;
    // The kept head is an object of its own. It is loaded before the multitrack that refers to it,
    // and m_keep holds it for the test.
    m_keep.push_back(Load(0x30000777, so::Bao(so::kSoundDataKind, so::ToneBody(440, 0.01))));
    const SNDObjectHandle fromStream = LoadResource(0x20000777, so::MultiTrackResource(0x20000777, 0x50000777, streamed));
    ASSERT_TRUE(Loaded(inMemory) && Loaded(fromStream)) << Take();

    _tdstBlockResourceMem* m = Res(inMemory);
    _SND_tdstToolSourceFormat f;
    ASSERT_TRUE(SndManager::GetResourceToolSourceFormat(m, &f));
    EXPECT_EQ(f.ulStreamed, 0u);
    // The disc gives an object's id, the loaded record its index in the object manager. This field
    // has two meanings: for a multitrack in memory it is the index of the sound data, for a
    // streamed one the flag that a head is kept, as checked further down.
    EXPECT_EQ(f.ulDataOrHeadKept, SND_ObjectManagerBase::Instance()->GetObjectHandle(0x30000601).GetIndex());
    EXPECT_EQ(f.ulDataOrHeadKept, m->aulKindWords[SND_C_RESW_SNDDATA]);
    EXPECT_EQ(f.ulStreamData, 0u);
    EXPECT_EQ(f.ulHeadData, 0u);
    EXPECT_EQ(f.ulHeadSize, 0u);
    EXPECT_EQ(f.ulStreamOffset, 0u) << "source words 2 to 5 untouched";
    EXPECT_EQ(m->aulKindWords[SND_C_MTW_CHANNEL], uint32_t(kChannel));
    EXPECT_EQ(m->aulKindWords[SND_C_MTW_TRACKWORD] >> 16, 1u);
    EXPECT_TRUE(SndManager::IsResourceLooping(m));
    EXPECT_EQ(m->aulKindWords[SND_C_MTW_HWSTREAM], 1u);

    _tdstBlockResourceMem* s = Res(fromStream);
    ASSERT_TRUE(SndManager::GetResourceToolSourceFormat(s, &f));
    EXPECT_EQ(f.ulStreamed, 1u);
    EXPECT_EQ(f.ulDataOrHeadKept, 1u);
    // Stream and head are separate objects with separate fields: 0x50000777 for the stream,
    // 0x30000777 for the head.
    EXPECT_EQ(f.ulStreamData, SND_ObjectManagerBase::Instance()->GetObjectHandle(0x50000777).GetIndex());
    EXPECT_EQ(f.ulHeadData, SND_ObjectManagerBase::Instance()->GetObjectHandle(0x30000777).GetIndex());
    EXPECT_EQ(f.ulHeadSize, 512u);
    EXPECT_EQ(f.ulStreamOffset, 40u);
    EXPECT_FALSE(SndManager::IsResourceLooping(s));
    // This query reads the record in its disc form, before any loading, so the ids 1 and 2 need
    // not name real objects.
    const so::Bytes disk = so::ResourceBody(so::MultiTrackResource(1, 2, streamed));
    EXPECT_TRUE(SND_fn_bIsResourceStreamedMultiTrack(disk.data()));
}

TEST_F(SndVoicesResources, UnloadingAMultiTrackOrASilenceFreesNothing) {
    const SNDObjectHandle mt = MultiTrack(1, {{Track(1, 3)}});
    const SNDObjectHandle silence = LoadResource(0x20000701, so::SilenceResource(0x20000701, 0.25f));
    _tdstBlockResourceMem* m = Res(mt);
    const uint32_t data = m->aulKindWords[SND_C_RESW_SNDDATA];
    // A zero here would make the comparison after the unload prove nothing.
    ASSERT_NE(data, 0u);
    // Called on the record directly and not through the object manager, so the handles still hold
    // their records and these can be read afterwards.
    SND_fn_vUnLoadResBinarySxd(m);
    SND_fn_vUnLoadResBinarySxd(Res(silence));
    EXPECT_EQ(m->aulKindWords[SND_C_RESW_SNDDATA], data);
    EXPECT_TRUE(SND_IsLoadedAtomicObject(0x30000601, 0, 0));
    EXPECT_EQ(SND_fn_fGetLengthSilence(Ref(silence)), 0.25f);
}

// A sample's references (its sound data, a streamed one's head kept in memory) are taken by the
// mixing side once the renderer took the sample, and released with it; a refused one takes none.
TEST_F(SndVoicesResources, ASampleHoldsItsReferencesOnlyOnceTheRendererTookIt) {
    // Answers 0 for an id the object manager does not know, so an object that was never referenced
    // and one that was released read the same.
    auto refs = [](uint32_t id) {
        const SND_ObjectManagerBase* m = SND_ObjectManagerBase::InstanceIfAny();
        const SND_ObjectManagerBase::const_iterator it = m->get(id);
        return it == m->end() ? 0u : it.GetRefCount();
    };
    // The test loads the first and the third itself and keeps a handle to each, so their counts
    // start at 1. The streamed object is never loaded here and starts at 0.
    const uint32_t memory = 0x30000801, streamed = 0x50000802, head = 0x30000802;
    m_keep.push_back(LoadTone(memory));
    m_keep.push_back(LoadTone(head));
    so::Resource refused;
    so::Bytes data;
    so::HwSample hw;
    hw.left.assign(1400, 100);
    so::HwSampleObjects(0x20000803, memory, hw, refused, data);
    // The rest of this sample is well formed, so the channel count is what the renderer refuses.
    refused.words[17] = 3;  // three channels
    struct Case {
        const char* what;
        so::Resource resource;
        bool loaded;
        uint32_t memoryRefs, streamedRefs, headRefs, companionFlag;
    };
    const Case cases[] = {
        {"in memory", so::SampleResource(0x20000801, memory), true, 1, 0, 0, 0},
        {"streamed, its head kept", so::SampleResource(0x20000802, streamed, head), true, 0, 1, 1, 1},
        {"refused by the renderer", refused, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        {
            // The handle lives in this inner block so that it is gone before the unload below.
            const SNDObjectHandle h = LoadResource(c.resource.words[0], c.resource);
            ASSERT_EQ(Loaded(h), c.loaded) << c.what;
            // Beyond the test's own handles of the two in memory.
            EXPECT_EQ(refs(memory), 1 + c.memoryRefs) << c.what;
            EXPECT_EQ(refs(streamed), c.streamedRefs) << c.what;
            EXPECT_EQ(refs(head), 1 + c.headRefs) << c.what;
            if (c.loaded) { EXPECT_EQ(Res(h)->aulKindWords[SND_C_RESW_COMPANION_FLAG], c.companionFlag) << c.what; }
            const std::string report = Take();
            // A sample that loads reports nothing; the refused one must leave a message.
            EXPECT_EQ(report.empty(), c.loaded) << c.what << report;
        }
        SND_UnloadAtomicObject(c.resource.words[0]);
        // What remains is the test's own two handles, 1 + 0 + 1, so each reference the sample took
        // has been given back.
        EXPECT_EQ(refs(memory) + refs(streamed) + refs(head), 2u) << c.what;
    }
}

TEST_F(SndVoicesResources, AMultiTrackRecordThatDoesNotFitItsDataIsRefused) {
    struct Case {
        uint32_t word, value;
        const char* why;
    };
    // Each row overwrites one word of a valid record with two tracks. That is why 3 tracks is
    // already too many for the data, although it is within the limit of 16 that 17 breaks.
    const Case cases[] = {{8, 0, "no track"},
                          {8, 17, "more than 16 tracks"},
                          {8, 3, "more tracks than the data holds"},
                          {3, 40, "the tracks past the data"},
                          {22, 2, "wave markers past the data"}};
    uint32_t id = 0x20000900;
    for (const Case& c : cases) {
        // Each row gets a new id, from 0x20000901 on, so no row meets an object that an earlier
        // one left.
        so::Resource r = so::MultiTrackResource(++id, 0x30000601, {{Track(1, 3), Track(1, 3)}});
        r.words[c.word] = c.value;
        // The marker row needs a second word: besides the count of 2, word 23 is moved to 90 so
        // that the list lies outside the data.
        if (c.word == 22) r.words[23] = 90;
        EXPECT_FALSE(Loaded(LoadResource(id, r))) << c.why;
        char expected[128];
        // The id appears twice, as the file name and as the value: for the first row,
        // "20000901.bao: 0x20000901".
        std::snprintf(expected, sizeof expected, "ERROR: Invalid static parameters for resource  -- %08x.bao: 0x%x\n", id, id);
        EXPECT_EQ(Take(), expected) << c.why << ": one message, naming the object's file";
    }
}

// The mixing side's multitrack loader on a record it loaded before frees the marker list the
// record held, also when the new list is refused; a record of another kind is refused before it
// holds one, since its unload (by kind) would never free it. A list left behind fails the
// sanitizer build's leak check.
TEST_F(SndVoicesResources, AMultiTrackRecordHoldsOneMarkerListAndOnlyAsAMultiTrack) {
    so::MultiTrack mt;
    mt.tracks = {Track(1, 3), Track(1, 3)};
    mt.markers = {{"b", 0.5f}, {"a", 0.25f}};
    const so::Resource two = so::MultiTrackResource(0x20000A01, so::kNone, mt);
    mt.markers = {{"c", 1.0f}};
    const so::Resource one = so::MultiTrackResource(0x20000A01, so::kNone, mt);
    // Differs from the valid record in the marker's name alone, which now points far outside the
    // data.
    so::Resource nameOutside = one;
    so::PutWord(nameOutside.extra, nameOutside.words[so::kMultiTrackMarkerOffset], 0xFFFF);
    // Copied from the valid record with two markers, so only its kind can be the reason for the
    // refusal.
    so::Resource otherKind = two;
    otherKind.words[1] = 0x000A0006;
    const std::string outside =
        "resource 0x20000a01: wave-marker list has a name outside the data; it plays without its markers";
    const struct {
        const char* what;
        std::vector<const so::Resource*> loads;
        bool lastLoaded;
        uint32_t markers;
        const char* firstName;  // with markers
        // The second row still loads: a refused marker list is reported and dropped, and the
        // multitrack plays without it. A wrong kind refuses the whole record.
        std::string report;
    } cases[] = {
        {"loaded again", {&two, &one}, true, 1, "c", ""},
        {"loaded again, the new list refused", {&two, &nameOutside}, true, 0, nullptr, "ERROR: Invalid static parameters for resource  -- " + outside + "\n"},
        {"another kind", {&otherKind}, false, 0, nullptr, "ERROR: Invalid static parameters for resource  -- 0x20000a01\n"},
    };
    for (const auto& c : cases) {
        // Room for the record and up to 1024 bytes of extra data behind it. The vector fills it
        // with zeros, so the first load finds no earlier marker list.
        std::vector<uint8_t> mem(sizeof(_tdstBlockResourceMem) + 1024);
        auto* res = reinterpret_cast<_tdstBlockResourceMem*>(mem.data());
        bool loaded = false;
        // All loads of a row go into the same record, so the second one meets the list that the
        // first allocated.
        for (const so::Resource* r : c.loads) {
            const so::Bytes disk = so::ResourceBody(*r);
            // The extra data is what follows the fixed part on disc. Its size is set and its bytes
            // copied behind the record before the loader runs, since the loader gets the record
            // with its extra data in place.
            res->ulExtraSize = static_cast<uint32_t>(disk.size() - SND_C_RESOURCE_DISK_SIZE);
            ASSERT_LE(res->ulExtraSize, 1024u) << c.what;
            std::memcpy(res->pucExtra(), disk.data() + SND_C_RESOURCE_DISK_SIZE, res->ulExtraSize);
            // Cleared before each load, so the report compared below is that of the last one.
            Take();
            loaded = SND_fn_bLoadResBinaryMultiTrack(disk.data(), res, nullptr, nullptr);
        }
        EXPECT_EQ(loaded, c.lastLoaded) << c.what;
        EXPECT_EQ(Take(), c.report) << c.what;
        ASSERT_EQ(res->stWaveMarkers.ulCount, c.markers) << c.what;
        if (c.markers) {
            EXPECT_STREQ(res->stWaveMarkers.pMarkers[0].szName, c.firstName) << c.what;
        } else {
            EXPECT_EQ(res->stWaveMarkers.pMarkers, nullptr) << c.what;
        }
        // Frees the list that the last load left in the record; the vector would release only the
        // record's own bytes.
        SND_fn_vUnLoadResBinarySxd(res);
    }
}

TEST_F(SndVoicesResources, EntryPoints) {
    const SNDObjectHandle mt = MultiTrack(1, {{Track(1, 3, 32000, 64000), Track(1, 3, 16000, 100)}});
    // The first track lasts 64000 / 32000 = 2 s, the second 100 / 16000 = 0.00625 s; the answer is
    // the longer.
    EXPECT_EQ(SND_fn_fGetLengthMultiTrack(Ref(mt)), 2.0f);
    EXPECT_EQ(SND_fn_fGetLengthSxd(Ref(mt)), -1.0f) << "not a sample";
    // A null voice is accepted here: the call answers true and reports nothing.
    EXPECT_TRUE(SND_fn_vGetWaveMarkerOccurenceListSxd(nullptr, CWaveMarkerParams{-1, nullptr}));
    EXPECT_EQ(Take(), "");
    // A second start refuses and leaves the running one.
    CAudioRenderer* renderer = SndManager::Renderer();
    EXPECT_EQ(SND_fn_eInitSxd(nullptr), 0);
    EXPECT_EQ(SndManager::Renderer(), renderer);
    EXPECT_TRUE(SndManager::Instance()->IsInit());
    EXPECT_EQ(SndManager::GetRendererLatency(), 0.25f);
    // Unknown voices answer their failure values through every row.
    int notAVoice = 0;
    const CWaveMarkerParams markers = {-1, nullptr};
    _SoundParam p = Param();
    const SND_tdstSxdLink& link = SND_Sxd();
    // The three kinds of resource have rows of the same shape, so one loop puts the same calls
    // through each.
    for (const SND_tdstSxdRow* row : {&link.stSample, &link.stMultiTrack, &link.stSilence}) {
        EXPECT_EQ(row->pfnGetPos(&notAVoice), -1.0f);
        EXPECT_FALSE(row->pfnTestIsPlaying(&notAVoice, markers));
        EXPECT_FALSE(row->pfnSetParam(&notAVoice, &p, nullptr, ZORVFXCHAININFO()));
        row->pfnStop(&notAVoice);
    }
    // A multitrack plays through its path; stopped, nothing is left behind.
    const intptr_t voice = link.stMultiTrack.pfnPlay(Ref(mt), &p, 0, 0, ZORVFXCHAININFO());
    ASSERT_NE(voice, SND_C_NO_VOICE);
    EXPECT_EQ(SndManager::Instance()->GetNbVoices(), 1u);
    link.stMultiTrack.pfnStop(Voice(voice));
    EXPECT_EQ(SndManager::Instance()->GetNbVoices(), 0u);
}

TEST_F(SndVoicesResources, TheConfigurationIsCompletedOnlyOnARunningMixingSide) {
    EXPECT_EQ(SndManager::Instance()->GetVirtualPlayer().GetMaxVoices(), 32u) << "the renderer's voices, handed over";
    EXPECT_EQ(SND_fn_ePostInitEngineConfSxd(), 1);
    // From here the same calls are made without a mixing side: both set-up steps answer 0 and the
    // latency falls back to 0.
    SND_fn_vDesInitSxd();
    EXPECT_EQ(SND_fn_ePostInitEngineConfSxd(), 0);
    EXPECT_EQ(SND_fn_eInitSoundMemoryAllocatorSxd(nullptr), 0);
    EXPECT_EQ(SndManager::GetRendererLatency(), 0.0f);
    // After a new start the same calls with the same arguments answer 1, so the zeros came from
    // the stopped state. The test also ends with the mixing side running.
    ASSERT_EQ(SND_fn_eInitSxd(nullptr), 1);
    EXPECT_EQ(SND_fn_eInitSoundMemoryAllocatorSxd(nullptr), 1);
    EXPECT_EQ(SND_fn_ePostInitEngineConfSxd(), 1);
}

}  // namespace
