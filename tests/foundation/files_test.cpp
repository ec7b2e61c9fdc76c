// The disc drive, memory files, disc streams and loose files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/mfile.h"
#include "foundation/sfile.h"
#include "foundation/stream.h"
#include "sdk/dvd/dvd.h"
#include "sdk/host/options.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "tests/support/test_support.h"
#include "tools/lib/game_memory.h"

namespace {

// Bytes 0, 1, 2, ... (mod 251) so that every offset is recognisable.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    // The period 251 is prime, so the pattern doesn't line up with 32-byte units or 32768-byte
    // chunks, and a chunk put in the wrong place is noticed.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
    return s;
}

// A transfer as the drive was asked for it, after any rounding, which can be more than the caller
// wanted or the file holds.
struct Read {
    s32 offset, length;
    bool operator==(const Read& o) const { return offset == o.offset && length == o.length; }
};
// The read hook is a plain function and can't capture the fixture, so it reaches the fixture's
// list through this pointer.
std::vector<Read>* g_reads = nullptr;
void RecordRead(s32, s32 offset, s32 length) { g_reads->push_back({offset, length}); }

// A disc folder, indexed as the drive's disc, with every read recorded.
class DiscTest : public ::testing::Test {
protected:
    void SetUp() override {
        DVDHostReset();
        g_reads = &reads;
        DVDHostSetReadHook(RecordRead);
    }
    void TearDown() override {
        DVDHostReset();
        g_reads = nullptr;
    }
    // Call this once the files and links are in the folder.
    void Index() {
        std::string error;
        ASSERT_TRUE(DVDHostSetRoot(disc.Path(), error)) << error;
    }
    // A disc holding only "f.bin" of size bytes, opened into info.
    void OpenOnly(size_t size, DVDFileInfo& info) {
        disc.Write("f.bin", Pattern(size));
        Index();
        // A fatal failure here leaves just this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(DVDOpen("f.bin", &info));
    }
    TempDir disc;
    std::vector<Read> reads;
};

// ---- The drive ---------------------------------------------------------------------------------

using DiscDrive = DiscTest;

// Case, the kind of slash, a leading or doubled slash and "." make no difference. A ".." is
// refused even where the result would still be on the disc, as in "data/../qvz2.ini", and so are
// links that lead out of the folder.
TEST_F(DiscDrive, NamesAreFoundInAnyCaseAndNeverOutsideTheDisc) {
    TempDir outside;
    outside.Write("secret.txt", "secret");
    disc.Write("QVZ2.ini", "x");
    disc.Write("Data/Sub/File.BIN", "y");
    ASSERT_EQ(symlink((outside / "secret.txt").c_str(), (disc / "link.txt").c_str()), 0);
    ASSERT_EQ(symlink(outside.Path().c_str(), (disc / "linkdir").c_str()), 0);
    Index();
    const struct {
        std::string path;
        bool found;
    } cases[] = {
        {"QVZ2.ini", true},
        {"qvz2.INI", true},
        {"/QVZ2.ini", true},
        {"data/sub/file.bin", true},
        {"DATA\\Sub\\FILE.bin", true},
        {"data//sub/./file.bin", true},
        {"missing.ini", false},
        {"../" + std::string(outside.Path().substr(outside.Path().rfind('/') + 1)) + "/secret.txt", false},
        {"data/../qvz2.ini", false},
        {"data/sub/../../../secret.txt", false},
        {outside / "secret.txt", false},
        {"link.txt", false},
        {"linkdir/secret.txt", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DVDConvertPathToEntrynum(c.path.c_str()) >= 0, c.found) << c.path;
    EXPECT_EQ(DVDConvertPathToEntrynum(nullptr), -1);

    DVDFileInfo info;
    // The folder does have an entry number, so it is the open that has to refuse it.
    EXPECT_FALSE(DVDFastOpen(DVDConvertPathToEntrynum("data/sub"), &info)) << "a folder is not a file";
    ASSERT_TRUE(DVDOpen("/data/SUB/file.bin", &info));
    EXPECT_EQ(info.length, 1u);
    DVDClose(&info);
}

TEST_F(DiscDrive, ReadsFollowTheTransferRules) {
    DVDFileInfo info;
    ASSERT_NO_FATAL_FAILURE(OpenOnly(100, info));
    // The drive interface transfers into memory aligned to 32 bytes.
    alignas(32) unsigned char buf[256];
    const struct {
        s32 length, offset;
        bool accepted;
    } cases[] = {
        {32, 0, true},    {64, 4, true},   {32, 100, true},  // at the end: accepted, reads nothing
        {31, 0, false},   {0, 0, false},   {-32, 0, false},  // lengths in whole 32-byte units
        {32, 2, false},   {32, -4, false},                   // offsets on 4-byte boundaries
        {32, 104, false},                                    // past the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DVDReadAsyncPrio(&info, buf, c.length, c.offset, nullptr, 2) != FALSE, c.accepted)
            << c.length << " at " << c.offset;
        // An accepted read is still queued on info, so it is polled to its end before the next row
        // uses the same info and buffer. After a refused row the drive is already idle.
        while (DVDGetDriveStatus() != DVD_STATE_END) {
        }
    }
    EXPECT_FALSE(DVDReadAsyncPrio(&info, nullptr, 32, 0, nullptr, 2));
    DVDClose(&info);
    EXPECT_FALSE(DVDReadAsyncPrio(&info, buf, 32, 0, nullptr, 2)) << "closed";
}

struct Completion {
    std::vector<s32> results;
    // Set to the file whose completion should queue another read; null means that the callback
    // just records.
    DVDFileInfo* chain = nullptr;  // queue one more read from inside the callback
    unsigned char* buffer = nullptr;
};
Completion* g_completion = nullptr;
void OnRead(s32 result, DVDFileInfo* info) {
    g_completion->results.push_back(result);
    if (g_completion->chain == info) {
        // Cleared before the new read is queued, so the completion of that read doesn't queue a
        // third.
        g_completion->chain = nullptr;
        DVDReadAsyncPrio(info, g_completion->buffer, 32, 32, OnRead, 2);
    }
}

TEST_F(DiscDrive, CallbacksRunAtThePollsAndAChainedReadWaitsForTheNextOne) {
    DVDFileInfo info;
    ASSERT_NO_FATAL_FAILURE(OpenOnly(40, info));
    alignas(32) unsigned char buf[64] = {};
    Completion done;
    g_completion = &done;
    done.chain = &info;
    done.buffer = buf;
    // The file has 40 bytes: this read asks for 64 and gets 40, and the chained one asks for 32 at
    // offset 32 and gets the last 8.
    ASSERT_TRUE(DVDReadAsyncPrio(&info, buf, 64, 0, OnRead, 2));
    EXPECT_TRUE(done.results.empty()) << "nothing completes before the drive is polled";
    EXPECT_EQ(DVDGetFileInfoStatus(&info), DVD_STATE_BUSY);  // this poll completes the first read
    ASSERT_EQ(done.results, std::vector<s32>({40}));       // the rest of the file, no more
    EXPECT_EQ(std::memcmp(buf, Pattern(40).data(), 40), 0);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);          // the chained read, at the next poll
    EXPECT_EQ(done.results, std::vector<s32>({40, 8}));
    // The hook sees the lengths asked for, 64 and 32, while the callbacks got the bytes delivered,
    // 40 and 8.
    EXPECT_EQ(reads, std::vector<Read>({{0, 64}, {32, 32}}));
    g_completion = nullptr;
}

// The buffer and the completion record belong to the caller, who may drop them after closing, so a
// read still queued must not finish later.
TEST_F(DiscDrive, ClosingDropsAQueuedReadWithoutItsCallback) {
    DVDFileInfo info;
    ASSERT_NO_FATAL_FAILURE(OpenOnly(64, info));
    alignas(32) unsigned char buf[32];
    Completion done;
    g_completion = &done;
    ASSERT_TRUE(DVDReadAsyncPrio(&info, buf, 32, 0, OnRead, 2));
    DVDClose(&info);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
    EXPECT_TRUE(done.results.empty());
    g_completion = nullptr;
}

TEST_F(DiscDrive, AnInjectedStatusHoldsTheReadsUntilTheDriveRecovers) {
    DVDFileInfo info;
    ASSERT_NO_FATAL_FAILURE(OpenOnly(64, info));
    alignas(32) unsigned char buf[32];
    // Cover open, starting after two frames and lasting three. The first two retraces leave the
    // drive idle, and the third one starts the fault.
    DVDHostScheduleFault(DVD_STATE_COVER_OPEN, 2, 3);
    long frame = 0;
    DVDHostRetrace(frame++);
    DVDHostRetrace(frame++);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
    DVDHostRetrace(frame++);  // the fault starts once two passes have ended
    ASSERT_TRUE(DVDReadAsyncPrio(&info, buf, 32, 0, nullptr, 2));
    std::vector<s32> seen;
    // Each pass notes the drive's status and then the file's. A read accepted during the fault
    // shows the fault's status, 5, until the drive recovers, and the fourth pass finds both at 0.
    for (int i = 0; i < 4; ++i) {
        seen.push_back(DVDGetDriveStatus());
        seen.push_back(DVDGetFileInfoStatus(&info));
        DVDHostRetrace(frame++);
    }
    EXPECT_EQ(seen, std::vector<s32>({5, 5, 5, 5, 5, 5, 0, 0})) << "three retraces of cover open, then the read";
    EXPECT_EQ(DVDSeekPrio(&info, 8, 2), DVD_RESULT_GOOD);

    // A status set by hand stays until it is cleared by hand, and seeks fail in the meantime.
    DVDHostSetDriveStatus(DVD_STATE_FATAL_ERROR);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_FATAL_ERROR);
    EXPECT_NE(DVDSeekPrio(&info, 8, 2), DVD_RESULT_GOOD);
    DVDHostClearDriveStatus();
    DVDClose(&info);
}

struct Check {
    std::vector<s32> results;
};
Check* g_check = nullptr;
void OnCheck(s32 result, DVDCommandBlock*) { g_check->results.push_back(result); }

TEST_F(DiscDrive, DiscCheckAndSeek) {
    disc.Write("f.bin", Pattern(10));
    Index();
    Check check;
    g_check = &check;
    DVDCommandBlock block;
    ASSERT_TRUE(DVDCheckDiskAsync(&block, OnCheck));
    // The first command has not been polled yet, so the block is still in use. The status query
    // that follows completes it and runs the callback.
    EXPECT_FALSE(DVDCheckDiskAsync(&block, OnCheck)) << "one command per block";
    EXPECT_EQ(DVDGetCommandBlockStatus(&block), DVD_STATE_END);
    EXPECT_EQ(check.results, std::vector<s32>({1}));
    g_check = nullptr;

    DVDFileInfo info;
    ASSERT_TRUE(DVDOpen("f.bin", &info));
    // Unlike a read, a seek needs no alignment, and the offset equal to the file's length, 10, is
    // still accepted.
    for (s32 offset : {0, 6, 10}) EXPECT_EQ(DVDSeekPrio(&info, offset, 2), DVD_RESULT_GOOD) << offset;
    for (s32 offset : {-1, 11}) EXPECT_NE(DVDSeekPrio(&info, offset, 2), DVD_RESULT_GOOD) << offset;
    DVDClose(&info);
}

// ---- Memory files -----------------------------------------------------------------------------

TEST(MemoryFile, ReadsLittleEndianFieldsAndConvertsEachOnce) {
    // The fields lie one after another without padding: four bytes for the int, two for the short
    // (FE FF is -2), four for the float (00 00 80 3F is 1.0) and one for the char, 11 in all.
    unsigned char image[] = {0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x07};
    CMFile f;
    f.iOpen(image, sizeof image);
    EXPECT_EQ(f.iRead(), 0x12345678);
    EXPECT_EQ(f.sRead(), -2);
    EXPECT_EQ(f.fRead(), 1.0f);
    EXPECT_EQ(f.cRead(), 7);
    EXPECT_EQ(f.iGetMark(), 11);
    EXPECT_TRUE(f.uiGetFlags() & CMFile::FLAG_CONVERTED_NOW);

    // Within one opening, again after Seek(0, 0): nothing below the mark is converted again.
    f.Seek(0, 0);
    EXPECT_EQ(f.iRead(), 0x12345678);
    // After Close and Reopen the image is known to be converted.
    f.Close();
    // Close turns "converted in this opening" into the lasting flag that later openings rely on.
    EXPECT_EQ(f.uiGetFlags() & (CMFile::FLAG_CONVERTED | CMFile::FLAG_CONVERTED_NOW), CMFile::FLAG_CONVERTED);
    f.Reopen();
    EXPECT_EQ(f.iRead(), 0x12345678);
    EXPECT_EQ(f.sRead(), -2);
    f.Close();
    EXPECT_FALSE(f.uiGetFlags() & CMFile::FLAG_CONVERTED_NOW);

    // A second memory file over the same bytes reads the same values; Invalidate forgets it all.
    f.Invalidate();
    EXPECT_EQ(f.uiGetFlags(), 0u);
    EXPECT_EQ(f.iGetMark(), 0);
    EXPECT_EQ(f.iRead(), 0) << "closed";
}

// Origin 0 counts from the start, 1 from the current position and 2 backwards from the end, so {2,
// 5} gives 45 and {2, -5} is held at 50. An unknown origin goes to the start. The rows build on
// each other: {1, -30} begins at 10 and is held at 0.
TEST(MemoryFile, SeekClampsToTheImageAndRaisesTheMark) {
    unsigned char image[50] = {};
    CMFile f;
    f.iOpen(image, 50);
    const struct {
        int origin, offset, pos;
    } cases[] = {{1, 100, 50}, {0, 10, 10}, {1, -30, 0}, {2, 5, 45}, {2, -5, 50}, {0, -1, 0}, {3, 20, 0}};
    for (const auto& c : cases) {
        f.Seek(c.origin, c.offset);
        EXPECT_EQ(f.iGetPos(), c.pos) << c.origin << "," << c.offset;
    }
    // The first row already took the mark to 50, and seeking back never lowers it.
    EXPECT_EQ(f.iGetMark(), 50);
    EXPECT_EQ(f.pGetPointer(), image);
    f.Close();
    f.Seek(0, 10);
    EXPECT_EQ(f.iGetPos(), 0);
    EXPECT_EQ(f.pGetPointer(), nullptr);
}

TEST(MemoryFile, ReadsPastTheEndReturnWhatIsThereAndFail) {
    unsigned char image[] = {1, 2, 3, 4, 5, 6};
    CMFile f;
    f.iOpen(image, sizeof image);
    f.Seek(0, 4);
    // The bytes 05 and 06 become the low half of the value, and those that don't exist count as
    // zero.
    EXPECT_EQ(f.iRead(), 0x0605) << "two of four bytes";
    EXPECT_TRUE(f.bFailed());
    EXPECT_EQ(f.iGetPos(), 6);
    EXPECT_EQ(f.cRead(), 0);

    // Reopen goes back to the start and also clears the failure, which would otherwise last into
    // the next check.
    f.Reopen();
    EXPECT_FALSE(f.bFailed());
    // The nines show that the last int, for which no bytes are left, is set to zero and not just
    // skipped. A short read fills the buffer this way even though it returns null.
    int out[3] = {9, 9, 9};
    EXPECT_EQ(f.piRead(3, out), nullptr);
    EXPECT_EQ(out[0], 0x04030201);
    EXPECT_EQ(out[1], 0x0605);
    EXPECT_EQ(out[2], 0);
    EXPECT_TRUE(f.bFailed());

    f.Reopen();
    char bytes[8];
    std::memset(bytes, 'x', sizeof bytes);
    EXPECT_EQ(f.pcRead(8, bytes), nullptr);
    EXPECT_EQ(std::memcmp(bytes, "\1\2\3\4\5\6\0\0", 8), 0);
    f.Reopen();
    EXPECT_EQ(f.pRead(-1, nullptr), nullptr);
    // 0x40000000 ints of four bytes come to 0x100000000, which is 0 in 32 bits; computed
    // carelessly, the request would look empty and succeed.
    EXPECT_EQ(f.piRead(0x40000000, nullptr), nullptr) << "a count whose bytes overflow";
    f.Reopen();
    // Without a destination the read copies nothing and returns a pointer into the image. Taking
    // exactly the six bytes there are is not a failure.
    EXPECT_EQ(f.pcRead(6, nullptr), reinterpret_cast<char*>(image));
    EXPECT_FALSE(f.bFailed());
}

// ---- Disc streams ------------------------------------------------------------------------------

class DiscStream : public DiscTest {
protected:
    // Runs once before the first test of the suite, so the tests share one set-up of the game's
    // memory.
    static void SetUpTestSuite() {
        ToolInitGameMemory();
        OSHostSetGameThread(false);  // the test's own memory stays with the host
    }
    void SetUp() override {
        DiscTest::SetUp();
        errors.clear();
        s_errors = &errors;
        savedCallback = gErrorCallback;
        // The lambda can't capture and still be a plain callback, so it finds the list through the
        // static pointer. It returns, which lets a refused request come back to the test as 0.
        gErrorCallback = [](char* message) { s_errors->push_back(message); };
        OSHostSetFixedStep(true);
        VIHostReset();
    }
    void TearDown() override {
        gErrorCallback = savedCallback;
        // The handler is a static member, so one left in place would also be called during later
        // tests.
        STRM_File::m_pLoadingHandler = nullptr;
        DiscTest::TearDown();
    }
    // Reads size bytes at pos through a stream; returns what arrived.
    std::string ReadAt(STRM_NgcDVD& s, int pos, unsigned long size) {
        HostAllocScope host;
        std::string out(size, '\0');
        s.iSeek(pos, 0);
        EXPECT_EQ(s.iReadBin(&out[0], size), 1);
        // A short read still returns 1; how much arrived is known only from uiGetReqReadBytes, so
        // the string is cut to that.
        out.resize(s.uiGetReqReadBytes());
        return out;
    }
    std::vector<std::string> errors;
    static std::vector<std::string>* s_errors;
    TErrorCallback savedCallback = nullptr;
};
std::vector<std::string>* DiscStream::s_errors = nullptr;

// The start is rounded down to 4 bytes and the length up to 32. For 70000 bytes, two chunks of
// 32768 leave 4464, read as 4480. At 99990 the file has 10 bytes left; reading from 99988 adds 2,
// and the 12 bytes fit in one unit.
TEST_F(DiscStream, ReadsInChunksOfWhole32ByteUnitsFrom4ByteOffsets) {
    const std::string bytes = Pattern(100000);
    disc.Write("big.bin", bytes);
    Index();
    CSFile s;
    ASSERT_EQ(s.iOpen("big.bin", "rb"), 1);
    const struct {
        int pos;
        unsigned long size;
        std::vector<Read> reads;
        unsigned long delivered;
    } cases[] = {
        {0, 8, {{0, 32}}, 8},
        {6, 8, {{4, 32}}, 8},  // from offset 4, dropping 2
        {0, 70000, {{0, 32768}, {32768, 32768}, {65536, 4480}}, 70000},
        {99990, 50, {{99988, 32}}, 10},  // only the rest of the file
        {32767, 2, {{32764, 32}}, 2},
    };
    for (const auto& c : cases) {
        reads.clear();
        const std::string got = ReadAt(s, c.pos, c.size);
        EXPECT_EQ(reads, c.reads) << c.pos << "+" << c.size;
        EXPECT_EQ(got, bytes.substr(c.pos, c.delivered)) << c.pos << "+" << c.size;
        // The position moves on by what was delivered, not by what was asked for or what the drive
        // transferred.
        EXPECT_EQ(s.ulGetPos(), c.pos + c.delivered);
    }
    EXPECT_FALSE(s.iAtTheEnd());
    s.iSeek(0, 2);
    EXPECT_TRUE(s.iAtTheEnd());
    char c;
    EXPECT_EQ(s.iReadBin(&c, 1), 0) << "nothing left to read";
    EXPECT_TRUE(errors.empty());
}

TEST_F(DiscStream, RequestErrorsAreReported) {
    disc.Write("a.bin", Pattern(70000));
    disc.Write("b.bin", Pattern(64));
    Index();
    CSFile a, b;
    HostAllocScope host;
    std::vector<char> big(70000);
    char buf[64];
    EXPECT_EQ(a.iReadAsync(buf, 8), 0);
    ASSERT_EQ(a.iOpen("a.bin", "rb"), 1);
    ASSERT_EQ(b.iOpen("b.bin", "rb"), 1);
    EXPECT_EQ(a.iReadAsync(nullptr, 8), 0);
    // A size of 0 is refused without a message, which is why four refused calls leave just three
    // errors.
    EXPECT_EQ(a.iReadAsync(buf, 0), 0);
    // 70000 bytes take several chunks, so this request is still unfinished when the other stream
    // asks.
    ASSERT_EQ(a.iReadAsync(big.data(), big.size()), 1);
    EXPECT_EQ(b.iReadAsync(buf, 8), 0) << "one request at a time for the whole system";
    // The request is polled to its end, so it no longer needs the buffer when the test returns.
    while (a.uiAsyncStatus()) {
    }
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].rfind("Read without open(file: STRM_NgcDVD line: ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("NULL pointer to read buffer(file: STRM_NgcDVD", 0), 0u) << errors[1];
    EXPECT_EQ(errors[2].rfind("Trying to start new request without finish previous one(file: STRM_NgcDVD", 0), 0u)
        << errors[2];
}

// A stream read whole on a thread started by OSCreateThread.
struct ThreadRead {
    STRM_NgcDVD* stream;
    std::string* out;
    // Stays -1 until iReadAsync has returned on the thread. It is atomic because the test watches
    // it from its own thread.
    std::atomic<int> started{-1};
    unsigned int delivered = 0;
    static void* Run(void* param) {
        auto* r = static_cast<ThreadRead*>(param);
        r->started = r->stream->iReadAsync(&(*r->out)[0], r->out->size());
        while (r->stream->uiAsyncStatus()) OSYieldThread();
        r->delivered = r->stream->uiGetReqReadBytes();
        return nullptr;
    }
};

// A second request from the same thread is refused as an error, but one from another thread is
// accepted and waits, since the first can still make progress.
TEST_F(DiscStream, ARequestOfAnotherThreadWaitsForTheBounceBuffer) {
    // Without the changed last byte, b.bin would equal the start of a.bin, and data delivered to
    // the wrong stream could go unnoticed.
    const std::string bytesA = Pattern(70000), bytesB = Pattern(5000).substr(0, 4999) + "b";
    disc.Write("a.bin", bytesA);
    disc.Write("b.bin", bytesB);
    Index();
    STRM_NgcDVD a, b;
    ASSERT_EQ(a.iOpen("a.bin", "rb"), 1);
    ASSERT_EQ(b.iOpen("b.bin", "rb"), 1);
    HostAllocScope host;
    std::string gotA(70000, '\0'), gotB(5000, '\0');
    // The first request is held in flight (paced reads, the time standing still) while the
    // thread asks for its own.
    DVDHostSetReadSpeed(1.0e6, nullptr);
    ASSERT_EQ(a.iReadAsync(&gotA[0], gotA.size()), 1);
    ThreadRead r{&b, &gotB};
    static OSThread thread;  // its host record lives as long as the program
    ASSERT_TRUE(OSCreateThread(&thread, ThreadRead::Run, &r, nullptr, 0, 16, 0));
    OSResumeThread(&thread);
    while (r.started < 0) OSYieldThread();
    EXPECT_EQ(r.started.load(), 1) << "it waits its turn, it is not refused";
    // No more pacing, then time moves on past the read held (in this order: a chunk the thread
    // queues in between is not paced).
    DVDHostSetReadSpeed(0.0, nullptr);
    OSHostAdvanceTime(OSSecondsToTicks(10));
    // This thread has to keep polling its own request to the end, because the other one can use
    // the bounce buffer only after that.
    while (a.uiAsyncStatus()) {
    }
    // The join comes before r.delivered and gotB are read; both are plain data written by the
    // thread.
    OSJoinThread(&thread, nullptr);
    EXPECT_EQ(a.uiGetReqReadBytes(), 70000u);
    EXPECT_TRUE(gotA == bytesA);
    EXPECT_EQ(r.delivered, 5000u);
    EXPECT_TRUE(gotB == bytesB);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(DiscStream, OpensOnlyForReadingAndOnlyNamesOnTheDisc) {
    disc.Write("Data/Text.txt", "ab");
    Index();
    CSFile s;
    EXPECT_EQ(s.iOpen("data\\TEXT.txt", "rb"), 1);
    EXPECT_EQ(s.iSize(), 2);
    // Modes that write are refused whatever their case, even for a file that exists.
    for (const char* mode : {"w", "wb", "W"}) EXPECT_EQ(s.iOpen("data/text.txt", mode), 0) << mode;
    EXPECT_EQ(s.iOpen("data/missing.txt", "rb"), 0);
    EXPECT_EQ(s.iOpen("../data/text.txt", "rb"), 0);
    EXPECT_EQ(s.iOpen((std::string(300, 'a') + "/../data/text.txt").c_str(), "rb"), 0) << "too long";
    // The first open succeeded, but the failed ones after it have left the stream closed.
    EXPECT_EQ(s.Read(2, nullptr), 0) << "not open";
}

// The result counts the characters kept plus the terminator: "ab" gives 3, and the line ending is
// dropped. An empty line and the end of the file both give 1, so the result alone doesn't tell
// them apart; 0 means a bad argument.
TEST_F(DiscStream, ReadsTextLineByLine) {
    disc.Write("t.txt", "ab\r\ncd");
    disc.Write("long.txt", "abcdefgh\n\nx");
    Index();
    CSFile s;
    ASSERT_EQ(s.iOpen("t.txt", "rb"), 1);
    char line[16];
    EXPECT_EQ(s.iReadText(line, sizeof line), 3);
    EXPECT_STREQ(line, "ab");
    EXPECT_EQ(s.iReadText(line, sizeof line), 3);
    EXPECT_STREQ(line, "cd");
    EXPECT_EQ(s.iReadText(line, sizeof line), 1) << "the end";
    EXPECT_STREQ(line, "");
    EXPECT_EQ(s.iReadText(nullptr, 4), 0);

    ASSERT_EQ(s.iOpen("long.txt", "rb"), 1);
    // Four bytes hold "abc" and the terminator. The rest of the line is not lost: the next call
    // continues with "defgh".
    EXPECT_EQ(s.iReadText(line, 4), 4) << "max - 1 characters";
    EXPECT_STREQ(line, "abc");
    EXPECT_EQ(s.iReadText(line, sizeof line), 6);
    EXPECT_STREQ(line, "defgh");
    EXPECT_EQ(s.iReadText(line, sizeof line), 1) << "an empty line";
    EXPECT_EQ(s.iReadText(line, sizeof line), 2);
    EXPECT_STREQ(line, "x");
}

std::vector<float>* g_handlerCalls = nullptr;
void LoadingHandler(float seconds) { g_handlerCalls->push_back(seconds); }

TEST_F(DiscStream, LoadingHandlerRunsOncePerRetraceOnlyForFilesOverOneMegabyte) {
    // 0x100000 bytes is exactly one megabyte and must not trigger the handler; one byte more must.
    disc.Write("exact.bin", std::string(0x100000, 'e'));
    disc.Write("over.bin", std::string(0x100001, 'o'));
    Index();
    std::vector<float> calls;
    g_handlerCalls = &calls;
    STRM_File::m_pLoadingHandler = LoadingHandler;
    HostAllocScope host;
    std::vector<char> buf(0x100001);
    for (const char* name : {"exact.bin", "over.bin"}) {
        SCOPED_TRACE(name);
        calls.clear();
        CSFile s;
        ASSERT_EQ(s.iOpen(name, "rb"), 1);
        // The same size is asked of both files, so the smaller one delivers one byte less, its
        // whole length.
        ASSERT_EQ(s.iReadAsync(buf.data(), buf.size()), 1);
        int retraces = 0;
        // Each pass lets one retrace go by and polls three times counting the loop condition, yet
        // the handler may run just once per pass. That is why the number of calls must equal the
        // number of passes.
        for (; s.uiAsyncStatus(); ++retraces) {
            VIWaitForRetrace();
            s.uiAsyncStatus();  // more polls within one retrace call it no more
            s.uiAsyncStatus();
        }
        EXPECT_EQ(s.uiGetReqReadBytes(), s.ulGetSize());
        if (std::string(name) == "exact.bin") {
            EXPECT_TRUE(calls.empty());
        } else {
            EXPECT_GT(retraces, 5);
            ASSERT_EQ(calls.size(), static_cast<size_t>(retraces));
            for (float f : calls) EXPECT_FLOAT_EQ(f, 1.0f / 60.0f);
        }
    }
    STRM_File::m_bLHEnabled = false;
    calls.clear();
    CSFile s;
    ASSERT_EQ(s.iOpen("over.bin", "rb"), 1);
    ASSERT_EQ(s.iReadAsync(buf.data(), buf.size()), 1);
    while (s.uiAsyncStatus()) VIWaitForRetrace();
    EXPECT_TRUE(calls.empty()) << "switched off";
    // The switch is static, so it is turned on again for the tests that follow.
    STRM_File::m_bLHEnabled = true;
    g_handlerCalls = nullptr;
}

TEST_F(DiscStream, ADiscFaultDuringAReadWaitsForTheDrive) {
    const std::string bytes = Pattern(70000);
    disc.Write("f.bin", bytes);
    Index();
    CSFile s;
    ASSERT_EQ(s.iOpen("f.bin", "rb"), 1);
    // The drive stops for 10 retraces from the next one; the read waits, then finishes whole.
    DVDHostScheduleFault(DVD_STATE_COVER_OPEN, 0, 10);
    // Taken before the fault starts, so the difference at the end covers the whole time the drive
    // was stopped.
    const u32 before = VIGetRetraceCount();
    VIWaitForRetrace();
    // The wait happens inside the blocking read, which returns complete data without the caller
    // having to retry.
    EXPECT_EQ(ReadAt(s, 0, 70000), bytes);
    EXPECT_GE(VIGetRetraceCount() - before, 10u);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
}

// ---- The host's drive-fault option -------------------------------------------------------------

TEST(DiscFaultOption, TakesStatusFrameAndRetraces) {
    // The form is status@frame, optionally followed by +retraces. Without that part retraces is
    // -1, while "+0" is valid and gives 0. Unknown statuses such as 13 and -2, negative numbers
    // after the @ or the +, and absent parts are refused.
    const struct {
        const char* value;
        bool ok;
        int status;
        long frame, retraces;
    } cases[] = {
        {"5@2", true, 5, 2, -1},      {"-1@0+10", true, -1, 0, 10}, {"11@30+0", true, 11, 30, 0},
        {"5", false, 0, 0, 0},        {"13@1", false, 0, 0, 0},     {"-2@1", false, 0, 0, 0},
        {"5@-1", false, 0, 0, 0},     {"5@x", false, 0, 0, 0},      {"5@1+", false, 0, 0, 0},
        {"5@1+-2", false, 0, 0, 0},   {"x@1", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        HostOptions o;
        std::string error;
        // The argument list needs writable characters, so the literals are copied into arrays and
        // the value into a string.
        char program[] = "fitcoach", option[] = "--disc-fault";
        std::string value = c.value;
        char* argv[] = {program, option, &value[0]};
        EXPECT_EQ(HostParseOptions(3, argv, o, error) == HOST_PARSE_OK, c.ok) << c.value;
        if (!c.ok) {
            EXPECT_NE(error.find("--disc-fault"), std::string::npos) << error;
            continue;
        }
        ASSERT_EQ(o.discFaults.size(), 1u);
        EXPECT_EQ(o.discFaults[0].status, c.status) << c.value;
        EXPECT_EQ(o.discFaults[0].frame, c.frame) << c.value;
        EXPECT_EQ(o.discFaults[0].retraces, c.retraces) << c.value;
    }
}

TEST(DiscFaultOption, TheGameWaitsOutAFaultDuringItsFirstRead) {
    // An empty save folder and the fixed seed keep the runs comparable. They differ only in the
    // option, which holds the cover open for 20 retraces from frame 0.
    TempDir nand;
    const std::string run = std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " + nand.Path() +
                            " --headless --frames 3 --trace --seed 1";
    const CommandResult plain = RunCommand(run);
    const CommandResult faulty = RunCommand(run + " --disc-fault 5@0+20");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(faulty.status, 0) << faulty.err;
    // The start-up file is read all the same, once the cover is closed again: the demo disc
    // starts in the workout's loading screen.
    EXPECT_NE(faulty.err.find("App state: APP_STATE_GAMELOADSCR_INIT -> APP_STATE_GAMEINIT"), std::string::npos)
        << faulty.err;
    // The reward vines' models and the first song (with its events' files) are drawn from the
    // shared generator, whose state at the phase's set-up depends on how long the start took:
    // their names are left out of the comparison.
    auto withoutDrawnFiles = [](const std::string& text) {
        std::string kept, line;
        // True from a line naming a song through the data/sound/ loading lines directly after it.
        // The first other line ends the stretch, so sound files loaded elsewhere are still
        // compared.
        bool song = false;
        for (std::istringstream lines(text); std::getline(lines, line);) {
            if (line.find("sound/music/") != std::string::npos) song = true;
            else if (!song || line.find("Loading data/sound/") == std::string::npos) song = false;
            if (!song && line.find("feedbacks/swirls/swirls_") == std::string::npos) kept += line + "\n";
        }
        return kept;
    };
    EXPECT_EQ(withoutDrawnFiles(faulty.err), withoutDrawnFiles(plain.err));
}

}  // namespace
