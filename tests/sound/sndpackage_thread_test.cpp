// The package mode and its loader thread: the mode's start and end, requests served as they
// arrive and in order, a loaded package requested again, a missing localised file, a thread that
// cannot start, and shutdown while the thread waits, loads or wants the engine API lock.
#include <atomic>
#include <thread>

#include "sound/engine/data/sndloadmodes.h"
#include "sound/engine/data/sndthread.h"
#include "sound/engine/mixing/sndsource.h"
#include "tests/sound/sndpackage_support.h"

namespace {

using namespace std::chrono;

class SndPackageThread : public SndPackageTest {
protected:
    static int32_t ActivatePackageMode() {
        so::Project project;
        project.keyword = "PACKAGE";
        return Activate(project);
    }
};

TEST_F(SndPackageThread, RequestsAreServedInOrderWithoutWaitingASecond) {
    PutPackage("p1", sp::Sample(1), sp::Sample(0x100));
    PutPackage("p2", sp::Sample(2));
    ASSERT_EQ(ActivatePackageMode(), 1) << Take();
    ASSERT_EQ(SND_fn_eGetProjectDataLoadMode(), SND_E_LOADMODE_PACKAGE);
    const auto start = steady_clock::now();
    Manager().QueuePackageLoad(Handle(11), "p1", Record);
    Manager().QueuePackageLoad(Handle(12), "p2", Record);
    Manager().QueuePackageLoad(Handle(13), "p1", Record);
    ASSERT_TRUE(WaitForResults(3));
    EXPECT_LT(steady_clock::now() - start, milliseconds(900));
    using R = std::vector<std::pair<void*, int32_t>>;
    EXPECT_EQ(Results(), (R{{Handle(11), 1}, {Handle(12), 1}, {Handle(13), 2}}));
    EXPECT_EQ(LoadCount(so::kEventKind | 1), 1u);  // the second request leaves the objects as they are
    EXPECT_EQ(LoadCount(so::kEventKind | 0x100), 1u);
    SND_PackageManager::LoadedPackage* package = nullptr;
    EXPECT_EQ(Manager().GetExistingPackageHandle("p1", package), Handle(11));
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->ulUseCount, 2u);
    EXPECT_EQ(package->aLocalisedIds.size(), 3u);
    // The package mode reaches events as the atomic mode does.
    EXPECT_FALSE(SND_fn_hGetSoundEventHandleFromEditorId_Package(1).IsNull());
}

TEST_F(SndPackageThread, AMissingLocalisedFileUndoesTheCommonFile) {
    Put("half.pk", sp::Write(sp::Sample(1)));
    Manager().QueuePackageLoad(Handle(5), "half", Record);
    ASSERT_TRUE(Manager().ServeNextRequest());
    EXPECT_EQ(Results(), (std::vector<std::pair<void*, int32_t>>{{Handle(5), 0}}));
    EXPECT_NE(Take().find("Problem while opening the package file half.lpk.\nCouldn't open file."), std::string::npos);
    EXPECT_EQ(LoadCount(so::kEventKind | 1) + LoadCount(so::kSoundDataKind | 1), 0u);
    EXPECT_EQ(Manager().GetNbStreamingInfos(), 0u);
    SND_PackageManager::LoadedPackage* package = nullptr;
    Manager().GetExistingPackageHandle("half", package);
    EXPECT_EQ(package, nullptr);
    EXPECT_FALSE(Manager().ServeNextRequest());
}

TEST_F(SndPackageThread, AThreadThatCannotStartFailsTheModesStart) {
    SND_PackageManager::HostFailThreadStart(true);
    EXPECT_EQ(ActivatePackageMode(), 0);
    EXPECT_NE(Take().find("The package loader thread cannot start."), std::string::npos);
    EXPECT_FALSE(SND_fn_bIsProjectInitialised());
}

TEST_F(SndPackageThread, ShutdownWhileTheThreadWaitsEndsAndJoinsIt) {
    ASSERT_EQ(ActivatePackageMode(), 1);
    std::this_thread::sleep_for(milliseconds(5));  // the thread now waits for a request
    UnloadAll();
    SND_fn_bDesInitDataLoadSnd();  // a thread left waiting would hang the join here
    EXPECT_EQ(SND_PackageManager::InstanceIfAny(), nullptr);
}

TEST_F(SndPackageThread, ShutdownWhileTheGameThreadHoldsTheApiLockDoesNotDeadlock) {
    PutPackage("p1", sp::Sample(1), sp::Sample(0x100));
    ASSERT_EQ(ActivatePackageMode(), 1);
    {
        SND_CApiLockScope lock;  // as SND_fn_bDesInitDataLoadSnd holds it
        Manager().QueuePackageLoad(Handle(1), "p1", Record);
        // Once it has taken the request the loader waits for the lock, however long it took.
        const auto start = steady_clock::now();
        while (Manager().GetNbPendingRequests() && steady_clock::now() - start < seconds(60))
            std::this_thread::sleep_for(milliseconds(1));
        ASSERT_EQ(Manager().GetNbPendingRequests(), 0u);
        SND_PackageManager::DestroyInstance();
    }
    ASSERT_TRUE(WaitForResults(1, milliseconds(0)));
    EXPECT_EQ(Results()[0].second, 0);
    // The lock is free again for another thread.
    std::atomic<bool> taken{false};
    std::thread other([&] {
        taken = SND_fn_bTryEnterCriticalSectionThreadSnd();
        if (taken) SND_fn_vQuitCriticalSectionThreadSnd();
    });
    other.join();
    EXPECT_TRUE(taken);
}

// Requests from the game thread while another thread reads a stream and asks for streamed
// objects, and the manager shuts down with requests still queued (run under the thread sanitizer
// too).
TEST_F(SndPackageThread, RequestsStreamsAndShutdownTogether) {
    PutPackage("p1", sp::Sample(1), sp::Sample(0x100));
    PutPackage("p2", sp::Sample(2), sp::Sample(0x200));
    Put("stream7.bin", so::Bytes(8192, 7));
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(ActivatePackageMode(), 1);
        std::atomic<bool> streamed{false};
        std::thread reader([&] {
            const SND_tdhStreamAsync stream = SND_fn_hCreateStreamAsyncSnd("data/sound/stream7.bin", SND_C_STREAM_RATE_SMALL);
            so::Bytes bytes(8192);
            streamed = SND_PackageManager::StreamFromFile(stream, 0, 8192, bytes.data(), false) && bytes == so::Bytes(8192, 7);
            SND_fn_vDestroyStreamAsyncSnd(stream);
            for (int i = 0; i < 50; ++i) SND_GetStreamedPackageFileOffset(0x50000001);
        });
        for (int i = 0; i < 6; ++i) Manager().QueuePackageLoad(Handle(100 + i), i % 2 ? "p2" : "p1", Record);
        std::this_thread::sleep_for(milliseconds(2 * round));
        {
            SND_CApiLockScope lock;
            SND_PackageManager::DestroyInstance();
        }
        reader.join();
        EXPECT_TRUE(streamed);
        UnloadAll();
        SND_fn_bDesInitDataLoadSnd();
        SND_ObjectManagerBase::ReleaseInstance();
        SND_PackageManager::DestroyInstance();
    }
    for (const auto& result : Results()) EXPECT_TRUE(result.second == 1 || result.second == 2 || result.second == 0);
}

TEST_F(SndPackageThread, AStreamedObjectsFileIsTheOneItsPackageNamed) {
    sp::Package package;
    package.objects.push_back({0x20000001, so::Bao(so::kResourceKind, so::ResourceBody(so::SampleResource(0x20000001, 0x50000001)))});
    package.streamed.push_back({0x50000001, "stream7.bin", 0, 16});
    PutPackage("s", package);
    ASSERT_EQ(ActivatePackageMode(), 1);
    Manager().QueuePackageLoad(Handle(1), "s", Record);
    ASSERT_TRUE(WaitForResults(1));
    ASSERT_EQ(Results()[0].second, 1) << Take();
    Put("50000001.bao", so::Bytes(16, 1));  // the atomic mode's name is not the one looked for
    EXPECT_FALSE(SND_IsLoadedAtomicObject(0x20000001, 1, 1));
    Put("stream7.bin", so::Bytes(16, 1));
    EXPECT_TRUE(SND_IsLoadedAtomicObject(0x20000001, 1, 1));
}

// A stream source reads a streamed object from the file and at the offset its package named; in
// the atomic mode from "%08x.bao" at the format's own offset.
TEST_F(SndPackageThread, AStreamReadsTheFileAndOffsetItsPackageNamed) {
    std::string bytes(300, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    Put("stream7.bin", so::Bytes(bytes.begin(), bytes.end()));
    sp::Package package;
    package.streamed.push_back({0x50000001, "stream7.bin", 100, 16});
    PutPackage("s", package);
    _SND_tdstToolSourceFormat format = {};
    format.ulStreamed = 1;
    const ObjectInfoHandle data(SND_ObjectManagerBase::Instance()->GetObjectHandle(0x50000001).GetIndex());
    format.ulStreamData = data.GetIndex();
    format.ulStreamOffset = 7;
    format.ulByteRate = 32000;
    format.ulDataSize = 16;
    sndCString name;
    format.GetStreamFileName(name);
    EXPECT_STREQ(name, "50000001.bao");
    EXPECT_EQ(format.GetStreamingOffset(), 7u);

    ASSERT_EQ(ActivatePackageMode(), 1);
    Manager().QueuePackageLoad(Handle(1), "s", Record);
    ASSERT_TRUE(WaitForResults(1));
    ASSERT_EQ(Results()[0].second, 1) << Take();
    format.GetStreamFileName(name);
    EXPECT_STREQ(name, "stream7.bin");
    EXPECT_EQ(format.GetStreamingOffset(), 100u);
    CSource* source = nullptr;
    ASSERT_EQ(Create_SStream(&source, format, SND_tdhToolResource()), 0) << Take();
    std::string got;
    int32_t status = SND_C_TOOL_NOT_READY;
    for (int i = 0; i < 5000 && status != SND_C_TOOL_END_OF_DATA; ++i) {
        char buffer[16];
        _SND_tdstToolBufferByte request = {static_cast<uint32_t>(16 - got.size()), buffer};
        uint32_t count = 0;
        status = source->GetDataByte(&request, &count, nullptr, 1);
        got.append(buffer, count);
        if (status == SND_C_TOOL_NOT_READY) std::this_thread::sleep_for(milliseconds(1));
    }
    Destroy_Source(&source);
    EXPECT_EQ(got, bytes.substr(100, 16));

    // Once the mode's manager has ended, a lookup does not make another.
    SND_PackageManager::DestroyInstance();
    EXPECT_EQ(SND_GetStreamedPackageFileName(0x50000001), "");
    EXPECT_EQ(SND_PackageManager::InstanceIfAny(), nullptr);
}

}  // namespace
