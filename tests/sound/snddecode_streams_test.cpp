/*
 * Streams files from the test disc through plain streams and through streams whose head is kept in
 * memory, and checks their data, end statuses, limit, late or short reads, failed creation and
 * file names. The fixture starts the stream system before a test makes a source and stops it after
 * destroying the sources it kept. A test writes a file, fills in a format, creates a source and
 * pulls bytes. Hold and Release set when reads arrive, so a test meets a late buffer at a chosen
 * moment.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"
#include "sound/engine/data/sndconf.h"
#include "tests/sound/snddecode_support.h"
#include "tests/support/game_disc.h"

namespace {

constexpr uint32_t kStreamed = 0x50000001u;
constexpr const char* kFile = "50000001.bao";

// Builds the same pair that Pull returns, so one comparison covers status and count.
std::pair<int32_t, uint32_t> Is(int32_t status, uint32_t count) { return {status, count}; }

// The i / 251 term breaks the 256-byte period that i * 131 alone would have. Bytes 256 apart then
// differ by 1 or 2, so a read displaced by a whole period is noticed too.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return s;
}

class SndDecodeStreams : public SndDecodeTest {
protected:
    // The previous fixed-step setting is saved before it is changed, for TearDown to restore. The
    // streamed object is only looked up by id, not loaded; its index is what Format hands to a
    // stream.
    void SetUp() override {
        SndDecodeTest::SetUp();
        DVDHostReset();
        m_bWasFixed = OSHostIsFixedStep();
        OSHostSetFixedStep(true);
        SND_fn_bInitStreamAsyncSnd(4, 0.5f);
        m_oStreamed = ObjectInfoHandle(SND_ObjectManagerBase::Instance()->GetObjectHandle(kStreamed).GetIndex());
    }
    // The order matters: the sources go while the stream system still runs, Release lets reads
    // that are still held finish, and only then is the system stopped. The handle is dropped
    // before the base class tears down the sound data.
    void TearDown() override {
        for (CSource*& p : m_apoSources) Destroy_Source(&p);
        m_oStreamed = ObjectInfoHandle();
        Release();
        SND_fn_vDesInitStreamAsyncSnd();
        OSHostSetFixedStep(m_bWasFixed);
        SndDecodeTest::TearDown();
    }
    // Call it before creating a source: the source's first read then stays pending, and pulls
    // answer not ready until Release.
    static void Hold() { DVDHostSetReadSpeed(1.0e6, nullptr); }
    // Lifts the read speed and moves the clock on ten seconds, so that the pending reads complete.
    static void Release() {
        DVDHostSetReadSpeed(0.0, nullptr);
        OSHostAdvanceTime(OSSecondsToTicks(10));
    }
    // The offset is where the stream begins in the file. The size is that of the whole sound data,
    // which for a zero latency stream includes the head in memory.
    _SND_tdstToolSourceFormat Format(uint32_t size, uint32_t offset = 0) const {
        _SND_tdstToolSourceFormat f = {};
        f.ulStreamed = 1;
        f.ulStreamData = m_oStreamed.GetIndex();
        f.ulStreamOffset = offset;
        f.ulByteRate = 32000;
        f.ulDataSize = size;
        return f;
    }
    // A source that was made belongs to the fixture, which destroys it in TearDown. After a
    // failure nothing is kept, and the tests expect the null pointer back.
    CSource* Stream(const _SND_tdstToolSourceFormat& format) {
        CSource* p = nullptr;
        if (Create_SStream(&p, format, SND_tdhToolResource()) == 0) m_apoSources.push_back(p);
        return p;
    }
    static std::pair<int32_t, uint32_t> Pull(CSource& source, uint32_t n, std::string* out = nullptr) {
        std::string buffer(n, '\0');
        _SND_tdstToolBufferByte request = {n, &buffer[0]};
        uint32_t count = 0;
        const int32_t status = source.GetDataByte(&request, &count, nullptr, 1);
        if (out) *out += buffer.substr(0, count);
        return {status, count};
    }

    TestDisc disc;
    ObjectInfoHandle m_oStreamed;
    std::vector<CSource*> m_apoSources;
    bool m_bWasFixed = false;
};

TEST_F(SndDecodeStreams, AStreamDeliversItsFileAndEndsOnce) {
    const std::string bytes = Pattern(50000);
    disc.Write(kFile, bytes);
    // The data is the 40000 bytes from 1000 on, so the file goes on for 9000 bytes after it, and
    // the stream must stop at its size and not at the end of the file.
    CSource* source = Stream(Format(40000, 1000));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(SStream::GetNbActiveStreams(), 1u);
    std::string got;
    std::vector<int32_t> statuses;
    for (int i = 0; i < 100 && statuses.size() < 20; ++i) {
        const auto p = Pull(*source, 4096, &got);
        statuses.push_back(p.first);
        if (p.first == SND_C_TOOL_END_OF_DATA) break;
    }
    EXPECT_EQ(got, bytes.substr(1000, 40000));
    EXPECT_EQ(statuses.back(), SND_C_TOOL_END_OF_DATA);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), SND_C_TOOL_END_APPROACHING), 1);
    // The stream stops counting as active when it ends, although its source still exists.
    EXPECT_EQ(SStream::GetNbActiveStreams(), 0u);
}

TEST_F(SndDecodeStreams, TheLimitRefusesAStreamUntilOneReachesItsLastRead) {
    SND_fn_vSetNumberOfStreams(2);
    disc.Write(kFile, Pattern(100000));
    CSource* first = Stream(Format(100000));
    ASSERT_NE(Stream(Format(100000)), nullptr);
    ASSERT_NE(first, nullptr);
    Take();
    EXPECT_EQ(Stream(Format(100000)), nullptr);
    EXPECT_EQ(Take(), Report(8, "Too Many Streaming ::SStream"));
    int32_t status = 0;
    // The slot is freed as soon as the end is announced, before the last bytes are pulled and with
    // the first source still alive. At 8192 bytes a pull, 100000 bytes need about 13 pulls, far
    // below the bound.
    for (int i = 0; i < 100 && status != SND_C_TOOL_END_APPROACHING; ++i) status = Pull(*first, 8192).first;
    EXPECT_EQ(status, SND_C_TOOL_END_APPROACHING);
    EXPECT_NE(Stream(Format(100000)), nullptr);
    EXPECT_EQ(Take(), "");
}

TEST_F(SndDecodeStreams, AStreamThatCannotBeMadeIsRefused) {
    disc.Write(kFile, Pattern(1000));
    // Zero lets no allocation through, so creation fails at its first one; -1 switches the
    // failures off again.
    ZorvExt::Memory::HostFailAllocationsAfter(0);
    EXPECT_EQ(Stream(Format(1000)), nullptr);
    ZorvExt::Memory::HostFailAllocationsAfter(-1);
    EXPECT_EQ(Take(), Report(0, "SStream Error: Not enough memory to create streaming source."));
    // Its stream cannot be made: nothing is left open or counted.
    ZorvExt::Memory::HostFailAllocationsAfter(2);
    // Two allocations succeed before one fails, so creation gets further than above and has
    // something to undo.
    EXPECT_EQ(Stream(Format(1000)), nullptr);
    ZorvExt::Memory::HostFailAllocationsAfter(-1);
    EXPECT_EQ(SStream::GetNbActiveStreams(), 0u);
    // A file that is not there.
    const ObjectInfoHandle other(SND_ObjectManagerBase::Instance()->GetObjectHandle(0x50000002u).GetIndex());
    _SND_tdstToolSourceFormat missing = Format(1000);
    missing.ulStreamData = other.GetIndex();
    EXPECT_EQ(Stream(missing), nullptr);
    EXPECT_EQ(SStream::GetNbActiveStreams(), 0u);
}

TEST_F(SndDecodeStreams, ALateBufferAnswersNotReadyThenTheData) {
    const std::string bytes = Pattern(10000);
    disc.Write(kFile, bytes);
    Hold();
    CSource* source = Stream(Format(10000));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(Pull(*source, 1000), Is(SND_C_TOOL_NOT_READY, 0u));
    // A second early pull shows that waiting changes nothing: the data later still begins at byte
    // 0.
    EXPECT_EQ(Pull(*source, 1000), Is(SND_C_TOOL_NOT_READY, 0u));
    EXPECT_FALSE(source->IsDone());
    Release();
    std::string got;
    EXPECT_EQ(Pull(*source, 1000, &got).second, 1000u);
    EXPECT_EQ(got, bytes.substr(0, 1000));
}

TEST_F(SndDecodeStreams, AFileThatEndsEarlyIsReportedAndEnds) {
    disc.Write(kFile, Pattern(3000));
    CSource* source = Stream(Format(8000));
    ASSERT_NE(source, nullptr);
    Take();
    std::string got;
    // The whole file fits in one buffer: its last read is out at once.
    auto p = Pull(*source, 2000, &got);
    EXPECT_EQ(p, Is(SND_C_TOOL_END_APPROACHING, 2000u));
    p = Pull(*source, 2000, &got);
    // The format promises 8000 bytes but the file has 3000, so the second pull gets the 1000 that
    // are left together with the end.
    EXPECT_EQ(p, Is(SND_C_TOOL_END_OF_DATA, 1000u));
    EXPECT_EQ(got, Pattern(3000));
    const std::string name = static_cast<SStream*>(source)->GetStreamFilePath();
    EXPECT_EQ(Take(), Report(13, "End of file " + name + " occured too soon (file is probably corrupted)."));
    // Further pulls repeat the end status with no bytes, where a memory source would answer
    // finished.
    EXPECT_EQ(Pull(*source, 2000), Is(SND_C_TOOL_END_OF_DATA, 0u));
    EXPECT_EQ(SStream::GetNbActiveStreams(), 0u);
}

TEST_F(SndDecodeStreams, AZeroLatencyStreamPlaysItsHeadWhileTheStreamStarts) {
    const std::string all = Pattern(16384 + 20000);
    // The file holds the whole data; the stream starts after the head.
    disc.Write(kFile, all);
    // Only the loaded sound data is wanted here, as the head; the memory source made along with it
    // is not pulled.
    MemorySource(std::vector<uint8_t>(all.begin(), all.begin() + 16384));
    // The size covers head and stream, 16384 + 20000 = 36384, and the stream supplies the part
    // from 16384 on.
    _SND_tdstToolSourceFormat format = Format(static_cast<uint32_t>(all.size()), 16384);
    format.ulDataOrHeadKept = 1;
    format.ulHeadData = m_oData.GetIndex();
    format.ulHeadSize = 16384;
    // Held before creation, so that the first four pulls can only be served from the head.
    Hold();
    CSource* source = nullptr;
    ASSERT_EQ(Create_SZeroLatencyStream(&source, format, SND_tdhToolResource()), 0);
    m_apoSources.push_back(source);
    Take();
    std::string got;
    // Four pulls of 4096 use up the 16384 bytes of the head exactly, so the fifth depends on the
    // stream.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Pull(*source, 4096, &got), Is(SND_C_TOOL_DATA, 4096u)) << i;
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(Pull(*source, 4096), Is(SND_C_TOOL_NOT_READY, 0u));
    EXPECT_EQ(Take(), Report(8, "Zero latency streaming: memory part is too small.\n"));
    // The source goes on waiting, but the message that the head was too small comes only once.
    EXPECT_EQ(Pull(*source, 4096), Is(SND_C_TOOL_NOT_READY, 0u));
    EXPECT_EQ(Take(), "");
    Release();
    for (int i = 0; i < 20; ++i)
        if (Pull(*source, 4096, &got).first == SND_C_TOOL_END_OF_DATA) break;
    EXPECT_EQ(got.size(), all.size());
    EXPECT_TRUE(got == all);
}

TEST_F(SndDecodeStreams, CreateSourcePicksTheSourceTheFormatAsksFor) {
    const std::string all = Pattern(3000);
    disc.Write(kFile, all);
    MemorySource(std::vector<uint8_t>(all.begin(), all.begin() + 1000));
    _SND_tdstToolSourceFormat memory = {};
    memory.ulDataOrHeadKept = m_oData.GetIndex();
    memory.ulByteRate = 32000;
    memory.ulDataSize = 1000;
    _SND_tdstToolSourceFormat head = Format(3000, 1000);
    // This field has two uses: in the memory format above it holds the index of the sound data, in
    // a streamed format it says that a head is kept, whose index is in ulHeadData.
    head.ulDataOrHeadKept = 1;
    head.ulHeadData = m_oData.GetIndex();
    head.ulHeadSize = 1000;
    struct Case {
        _SND_tdstToolSourceFormat format;
        // A reference, because type_info cannot be copied; the object that typeid names lives as
        // long as the program.
        const std::type_info& type;
        std::string bytes;
    } cases[] = {
        {memory, typeid(SMemory), all.substr(0, 1000)},
        {Format(3000), typeid(SStream), all},
        {head, typeid(SZeroLatencyStream), all},
    };
    for (const Case& c : cases) {
        CSource* source = nullptr;
        ASSERT_EQ(Create_Source(&source, c.format, SND_tdhToolResource()), 0) << c.type.name() << Take();
        m_apoSources.push_back(source);
        EXPECT_TRUE(typeid(*source) == c.type) << c.type.name();
        std::string got;
        // Pulls of 700 do not line up with the head of 1000 bytes, so the change from memory to
        // stream falls inside the second 700 bytes.
        for (int i = 0; i < 100; ++i)
            if (Pull(*source, 700, &got).first == SND_C_TOOL_END_OF_DATA) break;
        EXPECT_TRUE(got == c.bytes) << c.type.name() << ": " << got.size() << " bytes";
    }
    EXPECT_EQ(Take(), "");
}

TEST_F(SndDecodeStreams, TheSourceModuleStartsTheStreamsWithTheConfiguredPrefetch) {
    struct Case {
        SndReal prefetch;
        float seconds;
    };
    for (const Case& c : {Case{0x8000, 32770.0f / 65536}, Case{3 * SND_C_REAL_ONE, 196610.0f / 65536}}) {
        // Both settings have to be made before the module starts, which passes the prefetch on to
        // the streams. The module is stopped in each round so that the next value takes effect.
        SND_fn_vSetNumberOfStreams(3);
        SND_fn_vSetStreamingPrefetchBufferLength(c.prefetch);
        EXPECT_EQ(SND_fn_bInitSourceModule(), 1);
        EXPECT_EQ(SND_fn_fGetStreamAsyncPrefetchSnd(), c.seconds) << c.prefetch;
        SND_fn_vDesInitSourceModule();
    }
}

TEST_F(SndDecodeStreams, TheStreamFileNameIsTheResourcesSoundDatasFile) {
    disc.Write(kFile, Pattern(100));
    CSource* source = Stream(Format(100));
    ASSERT_NE(source, nullptr);
    SStream& stream = *static_cast<SStream*>(source);
    sndCString name = "unchanged";
    // Without a resource the call fails and leaves the name as it was.
    EXPECT_EQ(stream.GetStreamFileName(name), SND_C_E_FAIL);
    EXPECT_STREQ(name, "unchanged");
    struct Case {
        so::Resource resource;
        SndResult result;
        const char* name;
    };
    const Case cases[] = {
        {so::SampleResource(0x20000001, kStreamed), SND_C_OK, kFile},
        {so::MultiTrackResource(0x20000002, kStreamed, {{{}, {}}, 0, 0, 0, 1}), SND_C_OK, kFile},
        {so::ContainerResource(0x20000003, 2, {0x20000001}), SND_C_E_INVALIDARG, "unchanged"},
    };
    for (const Case& c : cases) {
        const SNDObjectHandle loaded = LoadResource(c.resource.words[0], c.resource);
        ASSERT_TRUE(Loaded(loaded)) << Take();
        // The qualified name calls CTool's own version, without virtual dispatch.
        source->CTool::SetResource(SND_tdhToolResource(_tduRefRes::FromIndex(loaded.GetIndex())));
        // Set back each time, or the container's case would find the name written by the case
        // before it.
        name = "unchanged";
        EXPECT_EQ(stream.GetStreamFileName(name), c.result) << c.resource.words[0];
        EXPECT_STREQ(name, c.name);
    }
    // The source lives until TearDown, so its reference to the last resource is dropped here.
    source->CTool::SetResource(SND_tdhToolResource());
}

}  // namespace
