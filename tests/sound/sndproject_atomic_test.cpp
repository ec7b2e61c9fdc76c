// The atomic load mode: the ".bao" factory by kind, loads from memory and from the disc, the
// unload statuses, streamed sound data refused, and the dependency check before an event plays.
#include <string>

#include "sound/engine/data/sndresource.h"
#include "tests/sound/sndproject_support.h"
#include "tests/support/game_disc.h"

namespace {

using SndProjectAtomic = SndProjectTest;

// In these tests the top hex digit of an id goes with the kind of object: 1 for events, 2 for
// resources, 3 for sound data in memory and 5 for streamed sound data.
constexpr uint32_t kEvent = 0x10000001;
constexpr uint32_t kResource = 0x20000001;
constexpr uint32_t kData = 0x30000001;
constexpr uint32_t kStreamed = 0x50000001;

// The same id is used for every image. It begins with 1 like an event's, yet sound data builds
// under it, so the kind comes from the image and not from the id.
SndResult Build(const so::Bytes& image, void** object, uint32_t* type) {
    return SND_fn_eLoadAtomicObjectFromMemory(0x10000099, image.data(), static_cast<uint32_t>(image.size()), object, type);
}

TEST_F(SndProjectAtomic, ImageSizeAndKindDecideTheBuild) {
    void* object = nullptr;
    uint32_t type = 0;
    // With an empty body the image is 40 bytes long, the smallest size that is accepted, so taking
    // one byte away gives the largest size that is refused.
    so::Bytes image = so::Bao(so::kSoundDataKind, {});
    image.pop_back();  // 39 bytes
    EXPECT_EQ(Build(image, &object, &type), SND_C_E_INVALIDARG);
    EXPECT_EQ(Take(), Report(9, "Invalid object size: you have probably loaded an old version of the data"));
    image.push_back(0);  // 40 bytes: an empty sound data
    ASSERT_EQ(Build(image, &object, &type), SND_C_OK);
    EXPECT_EQ(type, so::kSoundDataKind);
    // The size counts only what follows the first 40 bytes, so an image of exactly 40 bytes has a
    // data size of 0.
    EXPECT_EQ(SND_fn_ulGetAtomicObjectDataSize(object, type), 0u);
    // An object built straight from memory is given back with the type that the build reported.
    SND_fn_vUnloadAtomicObject(0x10000099, object, type);
    EXPECT_EQ(Build(so::Bao(0x50000000, so::ToneBody(440, 0.01)), &object, &type), SND_C_E_FAIL);
    EXPECT_NE(Take().find("0x10000099"), std::string::npos) << "the refusal names the object";
    // Allocations fail from the very next one, so a valid image ends in the out-of-memory status.
    // The -1 afterwards lifts this, or the failures would reach the code that runs next.
    ZorvExt::Memory::HostFailAllocationsAfter(0);
    EXPECT_EQ(Build(so::Bao(so::kSoundDataKind, so::ToneBody(440, 0.01)), &object, &type), SND_C_E_OUTOFMEMORY);
    ZorvExt::Memory::HostFailAllocationsAfter(-1);
}

TEST_F(SndProjectAtomic, AResourceOfExactlyItsRecordIsOnlyTheMemoryRecord) {
    ASSERT_EQ(Activate(), 1);
    so::Resource silence;
    // The first word comes back as ulId and the second as ulKind, which shows that the record is
    // filled from the start of the body.
    silence.words[0] = 0x00010002;
    silence.words[1] = 8;
    SNDObjectHandle handle = LoadResource(kResource, silence);
    ASSERT_EQ(so::ResourceBody(silence).size(), 124u);
    auto* resource = static_cast<_tdstBlockResourceMem*>(handle.GetObjectHandle().GetObjectInternal());
    ASSERT_NE(resource, nullptr) << Take();
    // The body is 124 bytes, exactly one record, so 124 - 124 leaves no extra bytes behind it.
    EXPECT_EQ(resource->ulExtraSize, 0u);
    EXPECT_EQ(resource->ulKind, 8u);
    EXPECT_EQ(resource->ulId, 0x00010002u);
    EXPECT_EQ(resource->ulLoaded, 1u);
}

// The check follows event, resource and sound data in turn. Each round loads the object named in
// the last message, so the next message names one level further down, until nothing is missing.
TEST_F(SndProjectAtomic, AnEventIsReadyOnlyWhenEverythingItPlaysIsLoaded) {
    ASSERT_EQ(Activate(), 1);
    SNDObjectHandle event = LoadEvent(kEvent, so::PlayEvent(1, kResource));
    EXPECT_FALSE(SND_VerifyAtomicDependenciesBeforePlay(event));
    EXPECT_EQ(Take(), Report(0, "ERROR: Atomic Resource Object 0x20000001 is required for playing an event and is not loaded !"));
    LoadResource(kResource, so::SampleResource(0x10001, kData, so::kNone, {{"beat", 0.5f}}));
    EXPECT_FALSE(SND_VerifyAtomicDependenciesBeforePlay(event));
    EXPECT_EQ(Take(), Report(0, "ERROR: Atomic SndData Object 0x30000001 is required for playing an event and is not loaded !"));
    LoadTone(kData);
    EXPECT_TRUE(SND_VerifyAtomicDependenciesBeforePlay(event));
    EXPECT_TRUE(SND_IsLoadedAtomicObject(kEvent, 1, 1));
    EXPECT_EQ(Take(), "");
    // A container and its elements; every element is checked (no early stop).
    LoadResource(0x20000002, so::ContainerResource(0x10002, 2, {0x20000003, kResource, 0x20000004}));
    LoadEvent(0x10000002, so::PlayEvent(2, 0x20000002));
    // With the second argument at 1 the dependencies count as well, so the event fails here. With
    // 0, at the end of this test, only the event itself has to be loaded.
    EXPECT_FALSE(SND_IsLoadedAtomicObject(0x10000002, 1, 0));
    const std::string trace = Take();
    EXPECT_NE(trace.find("0x20000003"), std::string::npos) << trace;
    // The loaded kResource stands between the two missing elements, so seeing the last id proves
    // that the walk went on past the first failure.
    EXPECT_NE(trace.find("0x20000004"), std::string::npos) << trace;
    EXPECT_TRUE(SND_IsLoadedAtomicObject(0x10000002, 0, 0)) << "loaded, without the dependencies";
}

// The first event names the second, and the second names both the first and itself. A walk that
// forgot where it had been would never end; this one passes, as neither event needs a resource.
TEST_F(SndProjectAtomic, EventsThatNameEachOtherAreCheckedOnce) {
    ASSERT_EQ(Activate(), 1);
    LoadEvent(0x10000001, so::StopAndGoEvent(1, so::kNone, 0x10000002));
    LoadEvent(0x10000002, so::MultiEvent(2, {0x10000001, 0x10000002}));
    EXPECT_TRUE(SND_VerifyAtomicDependencies(0x10000001, 1));
    EXPECT_EQ(Take(), "");
}

TEST_F(SndProjectAtomic, AStreamedSampleNeedsItsFileAndItsCompanion) {
    TestDisc disc;
    // The directory is put before the file name, which is the id in eight hex digits with ".bao",
    // so 0x50000001 is looked for as data/sound/50000001.bao.
    SND_fn_vSetMasterDirectory("data/sound/");
    ASSERT_EQ(Activate(), 1);
    const uint32_t companion = 0x30000001;
    SNDObjectHandle event = LoadEvent(kEvent, so::PlayEvent(1, kResource));
    LoadResource(kResource, so::SampleResource(0x10001, kStreamed, companion));
    LoadTone(companion);
    EXPECT_TRUE(SND_VerifyAtomicDependencies(kEvent, 0)) << "without the file test";
    EXPECT_FALSE(SND_VerifyAtomicDependenciesBeforePlay(event)) << "the streamed file is missing";
    disc.Write("data/sound/50000001.bao", "stream");
    // This drops the messages of the failed check, so that the search at the end sees only what
    // came later.
    Take();
    EXPECT_TRUE(SND_VerifyAtomicDependenciesBeforePlay(event));
    // The streamed file is still on the disc, so the failure that follows can only come from the
    // companion that was kept in memory.
    EXPECT_EQ(SND_UnloadAtomicObject(companion), SND_C_OK);
    EXPECT_FALSE(SND_VerifyAtomicDependenciesBeforePlay(event));
    EXPECT_NE(Take().find("SndData Object 0x30000001"), std::string::npos);
}

TEST_F(SndProjectAtomic, StreamedSoundDataIsNeverLoadedNorUnloaded) {
    // No project is activated, so the id alone decides the refusal. The handle is null, unlike the
    // one for a missing file, which still refers to an entry.
    EXPECT_TRUE(SND_LoadAtomicObject(kStreamed, nullptr, 0).IsNull());
    EXPECT_EQ(Take(), Report(8, "Can't load atomic object id (0x50000001) because it's a streamed sound data.\n"));
    EXPECT_EQ(SND_UnloadAtomicObject(kStreamed), SND_C_STREAMED_REFUSED);
    EXPECT_EQ(Take(), Report(8, "Error: Atomic Unloading forbidden! This atomic object is streamed sound data.\n"));
}

TEST_F(SndProjectAtomic, UnloadsCountDownThenTellWhetherTheEntryStillExists) {
    ASSERT_EQ(Activate(), 1);
    const so::Bytes image = so::Bao(so::kSoundDataKind, so::ToneBody(440, 0.01));
    {
        LoadTone(kData);
        // Both loads count, though only the second handle is kept. The count goes from 2 to 1 and
        // the data stays; at 0 it is unloaded, and a third call finds nothing to unload.
        SNDObjectHandle held = LoadTone(kData);
        EXPECT_EQ(SND_UnloadAtomicObject(kData), SND_C_OK);
        EXPECT_TRUE(Loaded(held));
        EXPECT_EQ(SND_UnloadAtomicObject(kData), SND_C_OK);
        EXPECT_FALSE(Loaded(held)) << "unloaded at the second";
        EXPECT_EQ(SND_UnloadAtomicObject(kData), SND_C_E_NOTHING_TO_UNLOAD) << "a handle keeps the entry";
    }
    // The inner block has ended and taken the last handle with it. The entry is therefore gone,
    // and the status changes from nothing to unload to not registered.
    EXPECT_EQ(SND_UnloadAtomicObject(kData), SND_C_E_NOT_REGISTERED) << "freed with the last handle";
}

TEST_F(SndProjectAtomic, ObjectsLoadFromTheirFilesAndAMissingFileLeavesTheEntryEmpty) {
    TestDisc disc;
    const so::Bytes image = so::Bao(so::kEventKind, so::EventBody(so::MakeEvent(3, 1)));
    disc.Write("data/sound/10000001.bao", std::string(image.begin(), image.end()));
    SND_fn_vSetMasterDirectory("data/sound/");
    ASSERT_EQ(Activate(), 1);
    Take();  // the first disc of the process reports the memory it lays out
    SNDObjectHandle loaded = SND_LoadAtomicObject(kEvent, nullptr, 0);
    EXPECT_TRUE(Loaded(loaded));
    EXPECT_EQ(Take(), "SND: Trying to open data/sound/10000001.bao : OK\n");
    SNDObjectHandle missing = SND_LoadAtomicObject(0x10000002, nullptr, 0);
    // A missing file still gives a handle that isn't null, so a caller has to ask whether the
    // object is loaded and can't rely on the null test.
    EXPECT_FALSE(missing.IsNull());
    EXPECT_FALSE(Loaded(missing));
    EXPECT_FALSE(SND_IsLoadedAtomicObject(0x10000002, 0, 0));
}

}  // namespace
