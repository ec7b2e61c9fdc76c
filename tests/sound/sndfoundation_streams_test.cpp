// The engine's asynchronous streams: delivery states on a disc whose reads can be held in flight
// (paced reads while the fixed-step time stands still), buffer sizes, failures, and a stream read
// on an engine thread while the load queue reads an archive.
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/loadmgr.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"
#include "sound/engine/data/sndstrmfile.h"
#include "tests/sound/sndfoundation_support.h"
#include "tests/support/game_disc.h"
#include "tools/lib/pak_writer.h"

namespace sndfoundation_streams_test {

namespace {

// The factor is odd, so 256 neighbouring bytes differ, and i / 251 keeps the pattern from
// repeating every 256 bytes. Without that term, bytes one 32768-byte buffer apart would be equal
// and a delivery from the wrong buffer would pass. The seed keeps two files apart.
std::string Pattern(size_t n, unsigned seed = 0) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 251 + seed) & 0xFF);
    return s;
}

std::mutex g_errorLock;
// The error callback is a plain function and cannot reach the test object, so it finds the running
// test's list through this pointer. Null means that no test is listening and the message is
// dropped.
std::vector<std::string>* g_errors = nullptr;
void RecordError(char* message) {
    // The callback may run on an engine thread while the test's own thread reports too.
    std::lock_guard<std::mutex> lock(g_errorLock);
    if (g_errors) g_errors->push_back(message);
}

// Two kinds of report are kept apart: the sound engine's own come from Take(), while those sent to
// gErrorCallback gather in errors.
class SndStreams : public SndFoundationTest {
protected:
    void SetUp() override {
        SndFoundationTest::SetUp();
        DVDHostReset();
        m_bWasFixed = OSHostIsFixedStep();
        OSHostSetFixedStep(true);
        m_savedCallback = gErrorCallback;
        // The list is in place before the callback that fills it is installed, and the teardown
        // undoes the two in the opposite order.
        g_errors = &errors;
        gErrorCallback = RecordError;
        SND_fn_bInitStreamAsyncSnd(4, 0.5f);
    }
    void TearDown() override {
        // The pacing, the clock mode and the callback belong to the whole process, so each is put
        // back for the tests that follow.
        DVDHostSetReadSpeed(0.0, nullptr);
        OSHostSetFixedStep(m_bWasFixed);
        gErrorCallback = m_savedCallback;
        g_errors = nullptr;
        SND_fn_vDesInitStreamAsyncSnd();
        SndFoundationTest::TearDown();
    }
    // Reads take their time while the fixed-step time stands still: they stay in flight.
    static void Hold() { DVDHostSetReadSpeed(1.0e6, nullptr); }
    // Later reads are no longer paced, and time moves on past every read held (in this order: a
    // read that another thread queues in between is not paced).
    static void Release() {
        DVDHostSetReadSpeed(0.0, nullptr);
        OSHostAdvanceTime(OSSecondsToTicks(10));
    }
    TestDisc disc;
    // Messages are copied into strings, so they outlive the buffer passed to the callback.
    std::vector<std::string> errors;
    TErrorCallback m_savedCallback = nullptr;
    bool m_bWasFixed = false;
};

enum Act { HOLD, RELEASE, START, SYNCH };
// One step of a script. For SYNCH, n is the number of bytes asked, and state and delivered are
// what the call must answer. The other acts leave the three at zero and ignore them.
struct Step {
    Act act;
    uint32_t n = 0;
    int state = 0;
    uint32_t delivered = 0;
};
Step Synch(uint32_t n, int state, uint32_t delivered) { return {SYNCH, n, state, delivered}; }

TEST_F(SndStreams, DeliveriesAnswerWhatWasReadAndWhatIsStillOut) {
    // State 0 is a full delivery with more to come, 1 the end of the total, 2 a short delivery
    // while a read is out, 3 the end of the file before the total, and 4 a first read that has not
    // arrived. In the second case, 32000 of the first buffer's 32768 bytes go out, then the 768
    // left, then none until the release. After 33768 bytes, 50000 - 33768 = 16232 remain.
    const struct {
        const char* name;
        uint32_t fileSize, offset;
        int32_t total;
        std::vector<Step> steps;
    } cases[] = {
        {"a thousand bytes with 32768-byte buffers", 3000, 500, 1000,
         {{HOLD}, {START}, Synch(100, 4, 0), Synch(100, 4, 0), {RELEASE}, Synch(400, 0, 400), Synch(600, 1, 600),
          Synch(10, 1, 0)}},
        {"across both buffers while the second read is out", 60000, 0, 50000,
         {{HOLD}, {START}, {RELEASE}, {HOLD}, Synch(32000, 0, 32000), Synch(1000, 2, 768), Synch(1000, 2, 0), {RELEASE},
          Synch(1000, 0, 1000), Synch(20000, 1, 16232)}},
        {"more than both buffers hold", 100000, 0, 100000,
         {{START}, Synch(16, 0, 16), Synch(16, 0, 16), Synch(100000, 2, 65504), Synch(100000, 2, 32768),
          Synch(100000, 1, 1696)}},
        {"a file shorter than the total", 1000, 0, 5000,
         {{START}, Synch(600, 0, 600), Synch(600, 3, 400), Synch(600, 3, 0)}},
        {"a start past the end of the file", 1000, 2000, 100, {{START}, Synch(50, 3, 0)}},
        {"nothing to deliver", 1000, 0, 0, {{START}, Synch(10, 1, 0)}},
        {"a buffer's exact end", 70000, 0, 70000,
         {{START}, Synch(32768, 0, 32768), Synch(32768, 0, 32768), Synch(32768, 1, 4464)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Pattern(c.fileSize);
        disc.Write("stream.bin", bytes);
        const SND_tdhStreamAsync h = SND_fn_hCreateStreamAsyncSnd("stream.bin", SND_C_STREAM_RATE_SMALL);
        // Each case writes its own stream.bin before creating the stream, since the sizes differ
        // from case to case.
        ASSERT_NE(h, SND_C_INVALID_STREAM);
        std::string got;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            if (s.act == HOLD) Hold();
            if (s.act == RELEASE) Release();
            if (s.act == START) SND_fn_vStartStreamAsyncSnd(h, c.offset, c.total);
            if (s.act != SYNCH) continue;
            std::string buffer(s.n, '\0');
            // An unlikely starting value, so a call that forgets to set the count fails the
            // comparison below.
            uint32_t delivered = 12345;
            EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(h, s.n, &buffer[0], &delivered), s.state) << "step " << i;
            EXPECT_EQ(delivered, s.delivered) << "step " << i;
            got += buffer.substr(0, std::min(delivered, s.n));
        }
        // One case starts at 2000 in a file of 1000 bytes, and substr throws when its start lies
        // beyond the end, so the offset is held to the size.
        EXPECT_EQ(got, bytes.substr(std::min<size_t>(c.offset, bytes.size()), got.size()))
            << "the bytes delivered follow the file";
        SND_fn_vDestroyStreamAsyncSnd(h);
        // Ends the pacing and lets time pass held reads, so no case begins with what an earlier
        // one left.
        Release();
    }
    // The message after << is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SndStreams, ADestroyedStreamsHandleNamesNotTheStreamMadeAfter) {
    const std::string bytes = Pattern(1000);
    disc.Write("stream.bin", bytes);
    const SND_tdhStreamAsync old = SND_fn_hCreateStreamAsyncSnd("stream.bin", SND_C_STREAM_RATE_SMALL);
    SND_fn_vDestroyStreamAsyncSnd(old);
    const SND_tdhStreamAsync now = SND_fn_hCreateStreamAsyncSnd("stream.bin", SND_C_STREAM_RATE_SMALL);
    ASSERT_NE(now, SND_C_INVALID_STREAM);
    ASSERT_NE(now, old);
    SND_fn_vStartStreamAsyncSnd(now, 0, 1000);
    std::string buffer(600, '\0');
    uint32_t delivered = 0;
    // Moves the new stream to byte 400, so a restart caused by the old handle would show in the
    // bytes compared at the end.
    ASSERT_EQ(SND_fn_eSynchStreamAsyncSnd(now, 400, &buffer[0], &delivered), 0);
    Take();
    // The old handle: no stream, nothing delivered; the new stream neither restarted nor destroyed.
    uint32_t oldDelivered = 99;
    EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(old, 100, &buffer[0], &oldDelivered), SND_C_STREAM_NONE);
    EXPECT_EQ(oldDelivered, 0u);
    EXPECT_FALSE(SND_fn_bIsLastStreamAsyncDoneSnd(old));
    SND_fn_vStartStreamAsyncSnd(old, 500, 10);
    SND_fn_vDestroyStreamAsyncSnd(old);
    // The four calls made with the old handle report once each: the delivery, the question about
    // the last read, the start and the destruction.
    EXPECT_EQ(Count(Take(), "names no live stream"), 4);
    ASSERT_NE(SND_fn_pstGetStreamAsyncSnd(now), nullptr);
    // The last 600 of the 1000 bytes complete the total, hence state 1. A start through the old
    // handle at 500 for 10 bytes would have given something else.
    EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(now, 600, &buffer[0], &delivered), 1);
    EXPECT_EQ(delivered, 600u);
    EXPECT_EQ(buffer, bytes.substr(400, 600)) << "the delivery goes on where it was";
    SND_fn_vDestroyStreamAsyncSnd(now);
}

TEST_F(SndStreams, TheLastReadIsDoneWhenWhatIsLeftFitsInTheCurrentBuffer) {
    disc.Write("stream.bin", Pattern(100000));
    const SND_tdhStreamAsync h = SND_fn_hCreateStreamAsyncSnd("stream.bin", SND_C_STREAM_RATE_SMALL);
    SND_fn_vStartStreamAsyncSnd(h, 0, 40000);
    EXPECT_FALSE(SND_fn_bIsLastStreamAsyncDoneSnd(h));
    std::string buffer(8000, '\0');
    uint32_t delivered = 0;
    // 40000 - 7231 leaves 32769 bytes, one more than a buffer holds, so the answer is still no.
    // The single byte delivered next brings it to 32768 and turns the answer.
    EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(h, 7231, &buffer[0], &delivered), 0);
    EXPECT_FALSE(SND_fn_bIsLastStreamAsyncDoneSnd(h));
    EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(h, 1, &buffer[0], &delivered), 0);
    EXPECT_TRUE(SND_fn_bIsLastStreamAsyncDoneSnd(h)) << "32768 bytes left";
    const SND_tdstStreamAsync* p = SND_fn_pstGetStreamAsyncSnd(h);
    // The second read was cut to 40000 - 32768 = 7232 bytes instead of filling its buffer. The
    // record is looked at before the stream is destroyed, as the pointer is of no use afterwards.
    EXPECT_EQ(p->ulRequested, 40000u) << "never a byte past the stream asked of the disc";
    SND_fn_vDestroyStreamAsyncSnd(h);
    EXPECT_FALSE(SND_fn_bIsLastStreamAsyncDoneSnd(h));
}

TEST_F(SndStreams, BuffersHoldThePrefetchOfTheRateWithinTheirBounds) {
    disc.Write("stream.bin", Pattern(100));
    // A buffer holds rate x prefetch bytes, kept between 32768 and 1048576: 48000 x 2 is 96000,
    // 1000 x 2 is raised to 32768, and 10000000 x 2 is cut with a warning. A rate of 0 is
    // reported, yet the stream is still made with the smallest buffers.
    const struct {
        int32_t rate;
        float prefetch;
        uint32_t capacity;
        const char* report;
    } cases[] = {
        {48000, 2.0f, 96000, ""},
        {SND_C_STREAM_RATE_SMALL, 2.0f, 32768, ""},
        {1000, 2.0f, 32768, ""},
        {-5, 2.0f, 32768, ""},
        {0, 2.0f, 32768, "ERROR: Invalid sound transfer rate(file: sndstrmfile line: 86)\n"},
        {44100 * 4, 1.5f, 264600, ""},
        {10000000, 2.0f, 1048576,
         "ERROR: Warning: an error occured in SND library -- Stream buffers of 20000000 bytes for stream.bin cut to "
         "1048576 bytes.\n"},
    };
    for (const auto& c : cases) {
        // Initialising again replaces the prefetch of the fixture, and streams created afterwards
        // take the new one.
        SND_fn_bInitStreamAsyncSnd(1, c.prefetch);
        EXPECT_EQ(SND_fn_fGetStreamAsyncPrefetchSnd(), c.prefetch);
        const SND_tdhStreamAsync h = SND_fn_hCreateStreamAsyncSnd("stream.bin", c.rate);
        ASSERT_NE(h, SND_C_INVALID_STREAM) << c.rate;
        const SND_tdstStreamAsync* p = SND_fn_pstGetStreamAsyncSnd(h);
        EXPECT_EQ(p->stBufferA.ulCapacity, c.capacity) << c.rate;
        // Both buffers must have the same size, since the reads alternate between them.
        EXPECT_EQ(p->stBufferB.ulCapacity, c.capacity) << c.rate;
        EXPECT_EQ(Take(), c.report) << c.rate;
        SND_fn_vDestroyStreamAsyncSnd(h);
    }
}

TEST_F(SndStreams, NoStreamMeansStateFiveAndAFailedCreationLeavesNothing) {
    // The invalid value, zero and a number that was not handed out all behave alike: the calls
    // that answer say there is no stream, and the start and the destruction do nothing.
    for (const SND_tdhStreamAsync h : {SND_C_INVALID_STREAM, 0, 4711}) {
        uint32_t delivered = 99;
        char buffer[4];
        EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(h, 4, buffer, &delivered), SND_C_STREAM_NONE) << h;
        EXPECT_EQ(delivered, 0u);
        EXPECT_FALSE(SND_fn_bIsLastStreamAsyncDoneSnd(h));
        SND_fn_vStartStreamAsyncSnd(h, 0, 4);
        SND_fn_vDestroyStreamAsyncSnd(h);
    }
    // Failed creation has one answer, the invalid handle, whether the file is missing or its name
    // is null.
    EXPECT_EQ(SND_fn_hCreateStreamAsyncSnd("missing.bin", 48000), SND_C_INVALID_STREAM);
    EXPECT_EQ(SND_fn_hCreateStreamAsyncSnd(nullptr, 48000), SND_C_INVALID_STREAM);
    // Out of memory at each of the record, the disc stream and the two buffers.
    disc.Write("stream.bin", Pattern(100));
    // Allowing 0 to 3 allocations makes each of the four fail in turn, so each stage of a
    // half-built stream has to be undone.
    for (int32_t allowed = 0; allowed < 4; ++allowed) {
        ZorvExt::Memory::HostFailAllocationsAfter(allowed);
        EXPECT_EQ(SND_fn_hCreateStreamAsyncSnd("stream.bin", 48000), SND_C_INVALID_STREAM) << allowed;
    }
    // Lifts the limit again, or later allocations would go on failing.
    ZorvExt::Memory::HostFailAllocationsAfter(-1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SndStreams, DestroyedStreamsWhoseReadsAreOutOrWaitingHandTheDriveToTheNext) {
    const std::string bytes = Pattern(5000);
    disc.Write("stream.bin", bytes);
    // With the reads held, the first stream's read stays in flight and the other two have to queue
    // behind it.
    Hold();
    SND_tdhStreamAsync streams[3];
    for (SND_tdhStreamAsync& h : streams) h = SND_fn_hCreateStreamAsyncSnd("stream.bin", SND_C_STREAM_RATE_SMALL);
    SND_fn_vStartStreamAsyncSnd(streams[0], 0, 5000);
    SND_fn_vStartStreamAsyncSnd(streams[1], 1000, 3000);  // waits for the first one's read
    SND_fn_vStartStreamAsyncSnd(streams[2], 2000, 2000);  // and then for the second one's
    // The waiting stream goes before the one being read, so both a queued request and one in
    // flight lose their stream. Neither may block the drive for the third.
    SND_fn_vDestroyStreamAsyncSnd(streams[1]);
    SND_fn_vDestroyStreamAsyncSnd(streams[0]);
    Release();
    std::string got(2000, '\0');
    uint32_t delivered = 0;
    // The one call after the release must already deliver all 2000 bytes.
    EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(streams[2], 2000, &got[0], &delivered), SND_C_STREAM_LAST);
    EXPECT_EQ(got, bytes.substr(2000, 2000));
    SND_fn_vDestroyStreamAsyncSnd(streams[2]);
    EXPECT_TRUE(errors.empty());
}

// An engine thread reading one stream whole, in chunks, as the engine's stream reader does.
struct StreamReader {
    // The name and size are set before the thread starts, and got and states are read after it has
    // been joined. While it runs, the test looks at the two atomic flags alone.
    std::string name;
    uint32_t size = 0;
    std::string got;
    std::vector<int> states;  // each state met, once, in order
    std::atomic<bool> waited{false};  // its first read met the archive's in flight
    std::atomic<bool> done{false};

    // The thread call takes a plain function, so the object travels as its parameter.
    static void* Run(void* param) {
        static_cast<StreamReader*>(param)->Read();
        return nullptr;
    }
    void Read() {
        const SND_tdhStreamAsync h = SND_fn_hCreateStreamAsyncSnd(name.c_str(), 48000);
        SND_fn_vStartStreamAsyncSnd(h, 0, static_cast<int32_t>(size));
        // The limit uses the real clock, as the engine's time stands still in these tests and
        // would not end the loop.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string chunk(5000, '\0');
        for (int state = SND_C_STREAM_READING; std::chrono::steady_clock::now() < end;) {
            uint32_t delivered = 0;
            state = SND_fn_eSynchStreamAsyncSnd(h, 5000, &chunk[0], &delivered);
            // Just the delivered part of the chunk is kept: a short delivery leaves older bytes
            // behind it.
            got.append(chunk, 0, delivered);
            if (states.empty() || states.back() != state) states.push_back(state);
            if (state == SND_C_STREAM_READING) waited = true;
            // These are the states from which no more data can come. The others mean that the loop
            // should ask again.
            if (state == SND_C_STREAM_LAST || state == SND_C_STREAM_END_OF_FILE || state == SND_C_STREAM_NONE) break;
            // Sleeps when nothing came, leaving the processor to the other threads, and asks again
            // at once while data flows.
            if (!delivered) OSSleepTicks(OSMicrosecondsToTicks(200));
        }
        SND_fn_vDestroyStreamAsyncSnd(h);
        // Set last, when the stream is already destroyed, so the test can take it as the end of
        // the thread's work.
        done = true;
    }
};

TEST_F(SndStreams, AStreamReadOnAnEngineThreadWhileTheLoadQueueReadsAnArchive) {
    // The archive's own block, emptied at the end.
    constexpr int kArchiveBlock = 25;
    // The block is made here just when it does not exist yet. Its 0x180000 bytes leave room for
    // the archive's 0x100000 bytes of data and what goes with them.
    if (!gpoMB[kArchiveBlock]) {
        MEMSys_ForceSuperBlock(1);
        ASSERT_NE(MemBlockInit(kArchiveBlock, 0x180000, nullptr, MEM_POLICY_LIST_FF, nullptr), 0);
    }
    // Different seeds, so bytes of one file delivered as the other's would not compare equal.
    const std::string archived = Pattern(1 << 20, 7), music = Pattern(300000, 3);
    std::string error;
    ASSERT_TRUE(WritePakFile(disc.Path() + "/big.pak", {{"big.bin", std::vector<uint8_t>(archived.begin(), archived.end())}},
                             PakOptions(), error))
        << error;
    disc.Write("music.bin", music);
    CLoadMgr::Init();
    // The archive's first read is held in flight when the engine thread asks for its own.
    Hold();
    ASSERT_TRUE(CLoadMgr::LoadFile("big.pak", kArchiveBlock, 0));
    // One update sends the archive's read on its way. The state checked next proves that it is in
    // flight before the engine thread starts.
    CLoadMgr::Update(0.0f);
    ASSERT_EQ(CLoadMgr::eGetLRS("big.pak"), LRS_LOADING);
    StreamReader reader;
    reader.name = "music.bin";
    reader.size = static_cast<uint32_t>(music.size());
    static OSThread thread;  // its host record lives as long as the program
    ASSERT_TRUE(OSCreateThread(&thread, StreamReader::Run, &reader, nullptr, 0, 16, 0));
    OSResumeThread(&thread);
    // The loop below waits until the reader has met a read still out, so the two really overlap
    // before the release. Its done flag also ends the wait, sparing the full minute when the
    // reader stops early.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!reader.waited && !reader.done && std::chrono::steady_clock::now() < end) OSYieldThread();
    Release();
    // Both sides have to finish. The load queue moves on through Update, so it is called on each
    // pass while the engine thread reads.
    while ((!reader.done || CLoadMgr::eGetLRS("big.pak") == LRS_LOADING) && std::chrono::steady_clock::now() < end) {
        CLoadMgr::Update(0.016f);
        OSYieldThread();
    }
    // Joined before the reader's text and states are looked at, which no lock protects.
    OSJoinThread(&thread, nullptr);

    EXPECT_TRUE(reader.waited.load());
    EXPECT_EQ(reader.states.back(), SND_C_STREAM_LAST);
    // Compared with == inside EXPECT_TRUE, so a failure prints the size and not 300000 bytes of
    // each string.
    EXPECT_TRUE(reader.got == music) << "the stream's " << reader.got.size() << " bytes differ";
    ASSERT_EQ(CLoadMgr::eGetLRS("big.pak"), LRS_LOADED);
    // The file is asked for by its name inside the archive, which shows that the loaded archive is
    // registered and not just read.
    CMFile* file = CPAKFileMgr::poLoad("big.bin");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->iSize(), static_cast<int>(archived.size()));
    EXPECT_EQ(std::memcmp(file->pGetPointer(), archived.data(), archived.size()), 0);
    for (const std::string& e : errors) ADD_FAILURE() << e;
    // The load manager finishes before the block is emptied, so nothing is still loading into it.
    CLoadMgr::Finish();
    CLoadMgr::Invalidate(kArchiveBlock);
}

}  // namespace

}  // namespace sndfoundation_streams_test
