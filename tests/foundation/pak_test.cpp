// PAK archives, the archive manager, the archive writer, fctool pak and the packed demo disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "tests/support/side_by_side.h"
#include "tests/support/test_support.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/pak_writer.h"

namespace pak_test {

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
// A null file becomes the text "(none)", so a failed lookup shows up as an ordinary string
// mismatch. The length comes from iSize, so zero bytes in the contents are kept.
std::string Text(const CMFile* f) {
    return f ? std::string(static_cast<const char*>(f->pGetPointer()), static_cast<size_t>(f->iSize())) : "(none)";
}

// The sinks below are plain function pointers with no context argument, so they reach the running
// fixture's strings through these globals. Each global must be set before its sink can be called.
std::string* g_trace = nullptr;
void TraceSink(const char* text) { g_trace->append(text); }
std::vector<std::string>* g_errors = nullptr;
// Records the message and returns, so the code that raised the error carries on and the test can
// check what it returns afterwards.
void RecordError(char* message) { g_errors->push_back(message); }

// A disc of archives and loose files, an empty archive manager and recorded traces and errors.
class Archives : public ::testing::Test {
protected:
    // Runs once for all tests of the fixture, because the memory blocks outlive a single test. The
    // archives themselves are dropped between tests by CPAKFileMgr::Init.
    static void SetUpTestSuite() {
        ToolInitGameMemory();
        OSHostSetGameThread(false);  // the test's own memory stays with the host
        MEMSys_ForceSuperBlock(1);
        // A second block of 4 MiB, so that some archives can live apart from TOOL_ARCHIVE_BLOCK
        // and be invalidated without touching the rest.
        MemBlockInit(kOtherBlock, 0x400000, nullptr, MEM_POLICY_LIST_FF, nullptr);
    }
    // The manager keeps its state in static members, so each test sets every switch it depends on
    // here and does not inherit what the test before it left behind.
    void SetUp() override {
        DVDHostReset();
        CPAKFileMgr::Init();
        CPAKFileMgr::m_iMemBlock = TOOL_ARCHIVE_BLOCK;
        CPAKFileMgr::m_bTryDiskFiles = false;
        CPAKFileMgr::m_bLogging = false;
        g_trace = &trace;
        ERR_SetDebugSink(TraceSink);
        g_errors = &errors;
        savedCallback = gErrorCallback;
        gErrorCallback = RecordError;
    }
    void TearDown() override {
        // Init comes first, while the sinks and their strings are still in place. The sinks are
        // then taken out before the globals are cleared, because TraceSink and RecordError use
        // them without a null check.
        CPAKFileMgr::Init();
        gErrorCallback = savedCallback;
        ERR_SetDebugSink(nullptr);
        g_trace = nullptr;
        g_errors = nullptr;
    }
    // Writes the archive into the temporary folder only; Index must run afterwards before the
    // manager is asked for it. A failed assertion leaves this helper, not the test that called it.
    void Pak(const std::string& name, const std::vector<PakEntry>& files, const PakOptions& o = PakOptions()) {
        std::string error;
        ASSERT_TRUE(WritePakFile(disc / name, files, o, error)) << error;
    }
    // Makes the folder the root of the emulated disc. Call it after the files are written, and
    // again when a test adds an archive later.
    void Index() {
        std::string error;
        ASSERT_TRUE(DVDHostSetRoot(disc.Path(), error)) << error;
    }
    static constexpr int kOtherBlock = 4;
    TempDir disc;
    std::string trace;
    std::vector<std::string> errors;
    TErrorCallback savedCallback = nullptr;
};

TEST_F(Archives, FilesAreFoundInAnyCaseWithEitherSlashAndReadInPlace) {
    Pak("a.pak", {{"data/config/game.ini", Bytes("[General]\n")}, {"data/b.bin", Bytes("bee")}});
    Index();
    ASSERT_TRUE(CPAKFileMgr::AddPAKFile("a.pak"));
    CMFile* f = CPAKFileMgr::poLoad("DATA\\Config\\Game.INI");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Text(f), "[General]\n");
    // Equal blocks show that the returned file points into the loaded archive image and is not a
    // copy allocated elsewhere.
    EXPECT_EQ(MemGetPointerBlock(f->pGetPointer()), TOOL_ARCHIVE_BLOCK) << "read in place in the archive's block";
    EXPECT_EQ(Text(CPAKFileMgr::poLoad("/data/b.bin")), "(none)") << "archive names have no leading slash";
    EXPECT_EQ(Text(CPAKFileMgr::poLoad("data/b.bin")), "bee");
    EXPECT_EQ(CPAKFileMgr::poLoad(nullptr), nullptr);
    EXPECT_TRUE(CPAKFileMgr::bExists("Data/B.bin"));
    EXPECT_FALSE(CPAKFileMgr::bExists("data/c.bin"));
    EXPECT_EQ(CPAKFileMgr::poGetPAKFile("A.PAK"), CPAKFileMgr::poGetPAKFile("a.pak"));
    EXPECT_EQ(CPAKFileMgr::poGetPAKFile("b.pak"), nullptr);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Archives, AFileOpenedTwiceSharesOneMemoryFileConvertedOnce) {
    // The first four bytes, lowest first, are the number 0x12345678. Both openings must read that
    // same value from the same bytes.
    const uint8_t field[] = {0x78, 0x56, 0x34, 0x12, 9, 9, 9, 9};
    Pak("a.pak", {{"f.bin", std::vector<uint8_t>(field, field + sizeof field)}});
    Index();
    ASSERT_TRUE(CPAKFileMgr::AddPAKFile("a.pak"));
    CMFile* first = CPAKFileMgr::poLoad("f.bin");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->iRead(), 0x12345678);
    first->Close();
    CMFile* second = CPAKFileMgr::poLoad("F.BIN");
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->iGetPos(), 0);
    EXPECT_TRUE(second->uiGetFlags() & CMFile::FLAG_CONVERTED) << "no second conversion";
    EXPECT_EQ(second->iRead(), 0x12345678);
    second->Close();
    // As these tests show, iFFE holds one value per open-file slot: 0 for a free slot, -1 for a
    // file of the disc cache, and otherwise the place of the owning archive in the list, counted
    // from 1.
    EXPECT_EQ(CPAKFileMgr::iFFE[0], 1);
    EXPECT_EQ(CPAKFileMgr::iFFE[1], 0) << "one slot for both openings";
}

TEST_F(Archives, VersionsAndAlignmentsAndScrambling) {
    // 5000 bytes is longer than every alignment in the table, so the second file crosses at least
    // one boundary in each layout.
    const std::vector<PakEntry> files = {{"one.txt", Bytes("first file")}, {"two.txt", Bytes(std::string(5000, 'z'))}};
    // The options are, in order, scrambling, major version, minor version, the alignment used for
    // the layout and the alignment stored in the header. Only the second case stores a value,
    // 2048, that differs from its real layout of 4096.
    const struct {
        const char* name;
        PakOptions options;
    } cases[] = {
        {"v10.pak", PakOptions{}},
        {"v10stored2048.pak", PakOptions{false, 1, 0, 4096, 2048}},  // the reader uses 4096 whatever is stored
        {"v11.pak", PakOptions{false, 1, 1, 2048, -1}},
        {"v23small.pak", PakOptions{false, 2, 3, 20, -1}},
        {"scrambled.pak", PakOptions{true, 1, 0, 4096, -1}},
        {"scrambled11.pak", PakOptions{true, 1, 1, 64, -1}},
    };
    for (const auto& c : cases) Pak(c.name, files, c.options);
    Index();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the archive of the previous case. All cases hold the same two names and the first
        // archive added wins, so without this the first archive would answer for all the others.
        CPAKFileMgr::Init();
        ASSERT_TRUE(CPAKFileMgr::AddPAKFile(c.name)) << trace;
        EXPECT_EQ(Text(CPAKFileMgr::poLoad("one.txt")), "first file");
        EXPECT_EQ(Text(CPAKFileMgr::poLoad("two.txt")), std::string(5000, 'z'));
        const CPAKFile* pak = CPAKFileMgr::poGetPAKFile(c.name);
        ASSERT_NE(pak, nullptr);
        EXPECT_EQ(pak->iGetFileCount(), 2);
    }
}

TEST_F(Archives, TheFirstArchiveAddedWins) {
    Pak("a.pak", {{"same.txt", Bytes("from a")}});
    Pak("b.pak", {{"same.txt", Bytes("from b")}, {"only_b.txt", Bytes("b")}});
    Index();
    // The reverse of alphabetical order, so that the order of adding decides the winner and not
    // the name.
    ASSERT_TRUE(CPAKFileMgr::AddPAKFile("b.pak"));
    ASSERT_TRUE(CPAKFileMgr::AddPAKFile("a.pak"));
    EXPECT_EQ(Text(CPAKFileMgr::poLoad("same.txt")), "from b");
    CPAKFileMgr::DelPAKFile("B.PAK");
    EXPECT_EQ(CPAKFileMgr::iFFE[0], 0) << "b's file closed with it";
    EXPECT_EQ(Text(CPAKFileMgr::poLoad("same.txt")), "from a");
    EXPECT_EQ(CPAKFileMgr::iFFE[0], 1) << "a, now first, takes the lowest free slot";
    EXPECT_EQ(CPAKFileMgr::poLoad("only_b.txt"), nullptr);
}

TEST_F(Archives, LooseFilesComeFirstAndAreCachedWhileAllowed) {
    Pak("a.pak", {{"data/x.txt", Bytes("packed")}});
    disc.Write("Data/X.txt", "loose");
    Index();
    ASSERT_TRUE(CPAKFileMgr::AddPAKFile("a.pak"));
    CPAKFileMgr::m_bLogging = true;
    CPAKFileMgr::m_bTryDiskFiles = true;
    // The whole text is compared below, so it must start empty at the first lookup.
    trace.clear();
    CMFile* loose = CPAKFileMgr::poLoad("data\\x.txt");
    EXPECT_EQ(Text(loose), "loose");
    EXPECT_EQ(CPAKFileMgr::poLoad("DATA/X.TXT"), loose);
    EXPECT_TRUE(CPAKFileMgr::bIsDiskFile("data/x.txt"));
    CPAKFileMgr::m_bTryDiskFiles = false;
    EXPECT_EQ(Text(CPAKFileMgr::poLoad("data/x.txt")), "packed");
    EXPECT_EQ(Text(CPAKFileMgr::poLoad("data/x.txt")), "packed");
    EXPECT_EQ(CPAKFileMgr::poLoad("data/y.txt"), nullptr);
    // One line for each of the five poLoad calls, in order; bIsDiskFile adds none. The name is
    // printed in lower case with forward slashes however the caller spelled it, and the ending
    // tells where the file came from.
    EXPECT_EQ(trace,
              "PAKFileMgr: Loading data/x.txt ...Disk\n"
              "PAKFileMgr: Loading data/x.txt ...Disk Cache\n"
              "PAKFileMgr: Loading data/x.txt ...PAK\n"
              "PAKFileMgr: Loading data/x.txt ...PAK Prev\n"
              "PAKFileMgr: Loading data/y.txt ...Not Found\n");
    // The loose file was opened first and holds slot 0 as a disc cache file. The packed file of
    // the same name has slot 1, owned by the first archive, so both are open at once.
    EXPECT_EQ(CPAKFileMgr::iFFE[0], -1);
    EXPECT_EQ(CPAKFileMgr::iFFE[1], 1);

    // Works on the cached loose file although loose files are switched off at this point. It
    // closes the file and frees slot 0.
    CPAKFileMgr::DeleteFile("Data/X.txt");
    EXPECT_EQ(CPAKFileMgr::iFFE[0], 0);
    EXPECT_FALSE(CPAKFileMgr::bIsDiskFile("data/x.txt"));
    EXPECT_FALSE(loose->bIsOpen());
}

TEST_F(Archives, WithLooseFilesOffAPendingArchiveAndTheDiscCacheAreSkipped) {
    Pak("late.pak", {{"late.txt", Bytes("late")}});
    disc.Write("loose.txt", "loose");
    Index();
    CPAKFileMgr::m_bTryDiskFiles = true;
    // Puts loose.txt in the disc cache while that is still allowed, so the checks below concern a
    // file that is cached and merely skipped.
    ASSERT_NE(CPAKFileMgr::poLoad("loose.txt"), nullptr);
    CPAKFileMgr::m_bTryDiskFiles = false;
    ASSERT_TRUE(CPAKFileMgr::AddPAKFileAsync("late.pak"));
    EXPECT_EQ(CPAKFileMgr::poLoad("late.txt"), nullptr) << "the pending archive is not consulted";
    EXPECT_EQ(CPAKFileMgr::poLoad("loose.txt"), nullptr) << "the disc cache is skipped";
    EXPECT_TRUE(CPAKFileMgr::bExists("loose.txt")) << "but bExists sees it";
    EXPECT_FALSE(CPAKFileMgr::bExists("late.txt"));
    // The empty loop polls until the reads are done. Only after bFinishLoadAsync has then taken
    // the archive over is its file looked up again.
    while (!CPAKFileMgr::bLoadAsyncComplete()) {
    }
    EXPECT_TRUE(CPAKFileMgr::bFinishLoadAsync());
    EXPECT_FALSE(CPAKFileMgr::bFinishLoadAsync()) << "nothing pending";
    EXPECT_EQ(Text(CPAKFileMgr::poLoad("late.txt")), "late");

    // With loose files on, the next lookup finishes a pending archive first.
    Pak("later.pak", {{"later.txt", Bytes("later")}});
    // later.pak was written after the first Index, so the disc has to be indexed again.
    Index();
    ASSERT_TRUE(CPAKFileMgr::AddPAKFileAsync("later.pak"));
    CPAKFileMgr::m_bTryDiskFiles = true;
    // There is no polling here: poLoad itself has to wait for the pending archive, add it and then
    // find the file in it.
    EXPECT_EQ(Text(CPAKFileMgr::poLoad("later.txt")), "later");
    EXPECT_EQ(CPAKFileMgr::poAsyncPAKFile, nullptr);
}

TEST_F(Archives, InvalidatingABlockKeepsTheOtherArchivesFilesWithThem) {
    // Archives a and c in one block, b and d in another, added a, b, c, d.
    for (const char* n : {"a", "b", "c", "d"}) Pak(std::string(n) + ".pak", {{std::string(n) + ".txt", Bytes(n)}});
    Pak("e.pak", {{"d2.txt", Bytes("d2")}});
    Index();
    for (const char* n : {"a", "b", "c", "d"}) {
        // The block is chosen per archive through this static, so it must be set before each add.
        CPAKFileMgr::m_iMemBlock = (*n == 'a' || *n == 'c') ? kOtherBlock : TOOL_ARCHIVE_BLOCK;
        ASSERT_TRUE(CPAKFileMgr::AddPAKFile((std::string(n) + ".pak").c_str()));
    }
    CMFile* files[4];
    for (int i = 0; i < 4; ++i) files[i] = CPAKFileMgr::poLoad((std::string(1, 'a' + i) + ".txt").c_str());
    // Slots fill from the lowest in order of opening, so slot i holds i + 1: a has place 1, b 2, c
    // 3 and d 4.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(CPAKFileMgr::iFFE[i], i + 1);

    CPAKFileMgr::Invalidate(kOtherBlock);
    EXPECT_FALSE(files[0]->bIsOpen());
    EXPECT_FALSE(files[2]->bIsOpen());
    EXPECT_TRUE(files[1]->bIsOpen());
    EXPECT_TRUE(files[3]->bIsOpen());
    // Slots keep their positions, but the owners are renumbered. With a and c gone, b moves from
    // place 2 to 1 and d from 4 to 2, while slots 0 and 2 become free.
    EXPECT_EQ(std::vector<int>(CPAKFileMgr::iFFE, CPAKFileMgr::iFFE + 4), std::vector<int>({0, 1, 0, 2}));
    EXPECT_EQ(CPAKFileMgr::poLoad("a.txt"), nullptr);
    // The same pointer as before: the surviving file was neither closed nor opened again in
    // another slot.
    EXPECT_EQ(CPAKFileMgr::poLoad("d.txt"), files[3]);

    // A new file of d takes the lowest free slot and d's place; removing b leaves it d's.
    CPAKFileMgr::m_iMemBlock = TOOL_ARCHIVE_BLOCK;
    ASSERT_TRUE(CPAKFileMgr::AddPAKFile("e.pak"));
    CMFile* d2 = CPAKFileMgr::poLoad("d2.txt");
    EXPECT_EQ(d2, &CPAKFileMgr::oCMF[0]);
    // The list is now b, d, e, so e, which holds d2.txt, has place 3. Its file goes into slot 0,
    // the lowest one freed above.
    EXPECT_EQ(CPAKFileMgr::iFFE[0], 3);
    CPAKFileMgr::DelPAKFile("b.pak");
    // Removing b frees slot 1 and moves the later archives down by one: e goes from 3 to 2 in slot
    // 0 and d from 2 to 1 in slot 3.
    EXPECT_EQ(std::vector<int>(CPAKFileMgr::iFFE, CPAKFileMgr::iFFE + 4), std::vector<int>({2, 0, 0, 1}));
    EXPECT_EQ(Text(CPAKFileMgr::poLoad("d.txt")), "d");
    // Both remaining archives, d and e, live in this block, so the list ends up empty with its
    // first and last pointers null.
    CPAKFileMgr::Invalidate(TOOL_ARCHIVE_BLOCK);
    EXPECT_EQ(std::vector<int>(CPAKFileMgr::iFFE, CPAKFileMgr::iFFE + 4), std::vector<int>({0, 0, 0, 0}));
    EXPECT_EQ(CPAKFileMgr::poFirstPAKFile, nullptr);
    EXPECT_EQ(CPAKFileMgr::poLastPAKFile, nullptr);
}

TEST_F(Archives, InvalidatingTheBlockOfAPendingArchiveStopsItsReads) {
    Pak("big.pak", {{"big.bin", std::vector<uint8_t>(200000, 7)}});
    Index();
    CPAKFileMgr::m_iMemBlock = kOtherBlock;
    ASSERT_TRUE(CPAKFileMgr::AddPAKFileAsync("big.pak"));
    // One poll with its result ignored, so the archive is still the pending one when its block is
    // invalidated.
    CPAKFileMgr::bLoadAsyncComplete();
    // Measured while the pending archive's image occupies the block; the check below needs the
    // free space to grow from here.
    const unsigned int freeBefore = MemBlockFree(kOtherBlock);
    CPAKFileMgr::Invalidate(kOtherBlock);
    EXPECT_EQ(CPAKFileMgr::poAsyncPAKFile, nullptr);
    EXPECT_GT(MemBlockFree(kOtherBlock), freeBefore) << "its image is freed";
    // A read still running would write into memory that has just been freed, so the drive has to
    // be idle when Invalidate returns.
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END) << "no read left to land in it";
    EXPECT_FALSE(CPAKFileMgr::bFinishLoadAsync());
}

TEST_F(Archives, The4097thOpenFileReportsThatNoEntryIsFree) {
    std::vector<PakEntry> files;
    // The bound is inclusive, which gives one file more than there are slots: f0 to f4095 fill
    // them all and f4096 finds none left.
    for (int i = 0; i <= CPAKFileMgr::MAX_OPEN_FILES; ++i) files.push_back({"f" + std::to_string(i), Bytes("x")});
    Pak("many.pak", files);
    Index();
    ASSERT_TRUE(CPAKFileMgr::AddPAKFile("many.pak"));
    for (int i = 0; i < CPAKFileMgr::MAX_OPEN_FILES; ++i)
        ASSERT_NE(CPAKFileMgr::poLoad(("f" + std::to_string(i)).c_str()), nullptr) << i;
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(CPAKFileMgr::poLoad("f4096"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    // Only the start of the message is compared, so the line number in it may change with edits to
    // the manager.
    EXPECT_EQ(errors[0].rfind("Unable to get free file entry(file: pakfile.cpp line: ", 0), 0u) << errors[0];
    // f17 already has its slot, so the lookup needs no new one and succeeds although the table is
    // full.
    EXPECT_NE(CPAKFileMgr::poLoad("f17"), nullptr) << "files opened before stay available";
}

// ---- Damaged archives --------------------------------------------------------------------------

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    // Lowest byte first: 12 is written as 0C 00 00 00. The vector must already reach to at + 4,
    // since nothing is appended.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST_F(Archives, DamagedArchivesAreRefusedWithTheReason) {
    std::vector<uint8_t> good;
    std::string error;
    PakOptions o;
    o.minor = 1;
    o.alignment = 32;
    ASSERT_TRUE(BuildPak({{"a.txt", Bytes("aaaa")}, {"b.txt", Bytes("bbbb")}}, o, good, error));
    // Payload offsets: header 0..19, directory at 32 (two entries), data at 32 + 160 = 192.
    const size_t p = 8;
    // Each case changes its own copy of the good archive, so exactly one thing is wrong in it.
    // Offsets based on p are relative to the payload, which begins after the first 8 bytes of the
    // file; the payload size is in bytes 4 to 7.
    auto edit = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    // The good file has 8 + 228 = 236 bytes, and a directory entry takes 76: the name in 64, then
    // offset and size. Some values catch sums that wrap at 32 bits: 0x40000000 entries times 76
    // gives 0, and offset 192 plus size 0xFFFFFFFF gives 191, both of which would seem to fit.
    // With alignment 70 the directory ends at 70 + 152 = 222, inside the payload, but the data
    // area would start at 280. Offset 40 points into the directory.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"tiny.pak", std::vector<uint8_t>(good.begin(), good.begin() + 6), "shorter than the smallest archive"},
        {"cut.pak", std::vector<uint8_t>(good.begin(), good.end() - 3), "payload size 228 does not fit its file of 233 bytes"},
        {"payload.pak", edit([&](auto& b) { Put32(b, 4, 0xFFFFFFF0u); }), "payload size 4294967280 does not fit"},
        {"small.pak", edit([&](auto& b) { Put32(b, 4, 12); }), "payload size 12 does not fit"},
        {"count.pak", edit([&](auto& b) { Put32(b, p + 4, 3); }), "3 directory entries do not fit"},
        {"huge.pak", edit([&](auto& b) { Put32(b, p + 4, 0x40000000u); }), "1073741824 directory entries"},
        {"align.pak", edit([&](auto& b) { b[p + 2] = 0; b[p + 3] = 0; }), "alignment 0 is smaller than its header"},
        {"dataarea.pak", edit([&](auto& b) { b[p + 2] = 70; }), "data area starts past the end"},
        {"offset.pak", edit([&](auto& b) { Put32(b, p + 32 + 76 + 64, 40); }), "entry 1 (b.txt) lies outside"},
        {"size.pak", edit([&](auto& b) { Put32(b, p + 32 + 68, 0xFFFFFFFFu); }), "entry 0 (a.txt) lies outside"},
        {"name.pak", edit([&](auto& b) { std::memset(&b[p + 32 + 76], 'n', 64); }), "name of entry 1 has no terminator"},
    };
    for (const auto& c : cases) disc.Write(c.name, std::string(c.bytes.begin(), c.bytes.end()));
    // The unedited archive is the control: it loads at the end, so the refusals come from the
    // edits and leave the manager usable.
    disc.Write("good.pak", std::string(good.begin(), good.end()));
    Index();
    for (const auto& c : cases) {
        trace.clear();
        EXPECT_FALSE(CPAKFileMgr::AddPAKFile(c.name)) << c.name;
        EXPECT_EQ(trace.rfind(std::string("PAKFileMgr: archive ") + c.name + " refused: ", 0), 0u) << trace;
        EXPECT_NE(trace.find(c.reason), std::string::npos) << c.name << ": " << trace;
    }
    EXPECT_EQ(CPAKFileMgr::poFirstPAKFile, nullptr);
    EXPECT_FALSE(CPAKFileMgr::AddPAKFile("missing.pak"));
    ASSERT_TRUE(CPAKFileMgr::AddPAKFile("good.pak"));
    EXPECT_EQ(Text(CPAKFileMgr::poLoad("b.txt")), "bbbb");
    EXPECT_TRUE(errors.empty());
}

std::string* g_notices = nullptr;
void NoticeSink(const char* line) { g_notices->append(line); }

// A refused archive is told to the user in one line, and the add says why it failed; a caller
// that reports it itself can keep the line in the debug text.
TEST_F(Archives, ARefusedArchiveIsToldInOneLine) {
    std::string notices;
    g_notices = &notices;
    // The notice goes to a sink of its own, apart from the debug text that the fixture records in
    // trace.
    ERR_SetNoticeSink(NoticeSink);
    disc.Write("tiny.pak", "PAK");
    Pak("good.pak", {{"a.txt", Bytes("a")}});
    std::string cut = ReadFileText(disc / "good.pak");
    // One byte less leaves the header whole, so this archive gets past the length check that stops
    // tiny.pak and fails on its payload size.
    disc.Write("cut.pak", cut.substr(0, cut.size() - 1));
    Index();
    EXPECT_FALSE(CPAKFileMgr::AddPAKFile("tiny.pak"));
    EXPECT_EQ(notices, "PAKFileMgr: archive tiny.pak refused: the file is shorter than the smallest archive\n");
    EXPECT_STREQ(CPAKFileMgr::szGetRefusal(), "the file is shorter than the smallest archive");
    notices.clear();
    EXPECT_FALSE(CPAKFileMgr::AddPAKFile("cut.pak"));
    EXPECT_EQ(notices.rfind("PAKFileMgr: archive cut.pak refused: its payload size ", 0), 0u) << notices;
    EXPECT_EQ(std::count(notices.begin(), notices.end(), '\n'), 1) << notices;
    EXPECT_FALSE(CPAKFileMgr::AddPAKFile("missing.pak"));
    // A file that does not exist is a failure but not a refusal, so the reason left by cut.pak is
    // cleared.
    EXPECT_EQ(CPAKFileMgr::szGetRefusal(), nullptr);
    // Refused once more so that there is a reason for the successful add on the next line to
    // clear.
    EXPECT_FALSE(CPAKFileMgr::AddPAKFile("cut.pak"));
    ASSERT_TRUE(CPAKFileMgr::AddPAKFile("good.pak"));
    EXPECT_EQ(CPAKFileMgr::szGetRefusal(), nullptr);

    notices.clear();
    trace.clear();
    CPAKFileMgr::m_bNoticeRefusals = false;
    EXPECT_FALSE(CPAKFileMgr::AddPAKFile("tiny.pak"));
    // The switch is static and would otherwise stay off for later tests.
    CPAKFileMgr::m_bNoticeRefusals = true;
    EXPECT_EQ(notices, "");
    EXPECT_NE(trace.find("PAKFileMgr: archive tiny.pak refused: "), std::string::npos) << trace;
    // The sink appends to a string local to this test, so it is removed before that string goes
    // out of scope.
    ERR_SetNoticeSink(nullptr);
    g_notices = nullptr;
    EXPECT_TRUE(errors.empty());
}

// An archive refused before any read starts: the asynchronous add reports no read started (before,
// it reported one for an archive already refused).
TEST_F(Archives, AnArchiveRefusedAtOnceStartsNoRead) {
    // 12 bytes cover the 8 before the payload and only 4 of the 20 header bytes, so the size alone
    // is enough to refuse it.
    disc.Write("tiny.pak", std::string(12, 'x'));
    Index();
    CPAKFile archive;
    EXPECT_FALSE(archive.bLoadAsync("tiny.pak"));
    EXPECT_STREQ(archive.szGetError(), "the file is shorter than the smallest archive");
    EXPECT_FALSE(archive.bLoadAsync("missing.pak"));
    EXPECT_FALSE(CPAKFileMgr::AddPAKFileAsync("tiny.pak"));
    EXPECT_EQ(CPAKFileMgr::poAsyncPAKFile, nullptr);
    // With nothing pending the load counts as complete, so a loop that polls ends at once, while
    // bFinishLoadAsync returns false because there was nothing to add.
    EXPECT_TRUE(CPAKFileMgr::bLoadAsyncComplete());
    EXPECT_FALSE(CPAKFileMgr::bFinishLoadAsync());
}

// A file added to the disc cache from memory is found by every later load of its name, through one
// open-file slot (before, with loose files allowed, each load read the disc again and added
// another node).
TEST_F(Archives, DiscCacheFilesAddedFromMemoryTakeAnOpenFileSlot) {
    // The disc holds other contents under the same name, so the text shows which of the two
    // sources answered.
    disc.Write("data/x.txt", "from the disc");
    Index();
    CPAKFileMgr::m_bTryDiskFiles = true;
    unsigned char* bytes = nullptr;
    {
        // The scope directs the allocation to the archive block and ends right after it, so later
        // allocations are not affected.
        CMemBlockScope block(TOOL_ARCHIVE_BLOCK);
        bytes = static_cast<unsigned char*>(pAllocation(11, ERR_FILE, __LINE__));
    }
    std::memcpy(bytes, "from memory", 11);
    // The buffer is handed over to the cache: the test does not free it, and DeleteFile below
    // gives it back. The 11 bytes have no terminator, so the size passed here is what limits the
    // text.
    CPAKFileMgr::AddDiskFile("Data\\X.TXT", bytes, 11);
    CMFile* first = CPAKFileMgr::poLoad("data/x.txt");
    EXPECT_EQ(Text(first), "from memory");
    CMFile* second = CPAKFileMgr::poLoad("DATA/X.txt");
    EXPECT_EQ(second, first);
    EXPECT_EQ(CPAKFileMgr::iFFE[0], -1);
    EXPECT_EQ(CPAKFileMgr::iFFE[1], 0) << "one slot for every load";
    ASSERT_NE(CPAKFileMgr::poFirstDiskFile, nullptr);
    EXPECT_EQ(CPAKFileMgr::poFirstDiskFile->poNext, nullptr) << "no other node";
    EXPECT_TRUE(CPAKFileMgr::bIsDiskFile("data/x.txt"));
    // Deleting it gives the slot and the bytes back; the disc answers again.
    CPAKFileMgr::DeleteFile("data/x.txt");
    EXPECT_EQ(CPAKFileMgr::iFFE[0], 0);
    // Loose files are still allowed here, which is what lets the lookup fall through to the disc
    // once the cached node is gone.
    EXPECT_EQ(Text(CPAKFileMgr::poLoad("data/x.txt")), "from the disc");
    CPAKFileMgr::m_bTryDiskFiles = false;
    EXPECT_TRUE(errors.empty());
}

// ---- The writer, fctool pak and the demo disc ------------------------------------------------

TEST(PakWriter, RefusesWhatTheReaderCouldNotFind) {
    std::vector<uint8_t> out;
    std::string error;
    // The limits follow from the format: a name field of 64 bytes needs room for its terminator,
    // an alignment is stored in two bytes and cannot be below the 20-byte header, and a version
    // number has one byte. The two data/a.txt spellings clash because lookups ignore case and the
    // kind of slash.
    const struct {
        std::vector<PakEntry> files;
        PakOptions options;
        const char* message;
    } cases[] = {
        {{{"", {}}}, PakOptions{}, "1 to 63 characters"},
        {{{std::string(64, 'n'), {}}}, PakOptions{}, "1 to 63 characters"},
        {{{"Data\\A.txt", {}}, {"data/a.TXT", {}}}, PakOptions{}, "given twice"},
        {{}, PakOptions{false, 1, 0, 2048, -1}, "laid out at 4096"},
        {{}, PakOptions{false, 1, 1, 19, -1}, "from 20 to 65535"},
        {{}, PakOptions{false, 1, 1, 65536, -1}, "from 20 to 65535"},
        {{}, PakOptions{false, 256, 0, 4096, -1}, "0 to 255"},
    };
    for (const auto& c : cases) {
        // Cleared so that a message from the previous case cannot satisfy this one.
        error.clear();
        EXPECT_FALSE(BuildPak(c.files, c.options, out, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    EXPECT_TRUE(BuildPak({}, PakOptions{}, out, error)) << "an empty archive is fine";
}

TEST(FctoolPak, CreateThenListCatAndExtractRoundTrip) {
    TempDir in, out;
    // The length is given because the first byte is zero and would end the string at once. The
    // zero, the high byte and the line ending would reveal any handling of the contents as text.
    const std::string binary("\0\1\2\xff\r\n end", 10);
    in.Write("readme.txt", "hello\n");
    in.Write("Data/Sub/Bin.dat", binary);
    in.Write("data/empty", "");
    const std::string tool = FC_FCTOOL;
    const std::string options[] = {"", " --scramble", " --align 64", " --version 1.0 --scramble"};
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {{"readme.txt", "hello\n"}, {"DATA\\SUB\\bin.dat", binary}, {"data/empty", ""}};
    // Each archive made, then listed and read; the runs of one step are independent: side by side.
    std::vector<std::string> creates, reads;
    for (size_t i = 0; i < std::size(options); ++i) {
        const std::string pak = out / ("t" + std::to_string(i) + ".pak");
        creates.push_back(tool + " pak create " + pak + " " + in.Path() + options[i]);
        reads.push_back(tool + " pak list " + pak);
        // The single quotes keep the shell from taking the backslashes in the second name as
        // escapes.
        for (const auto& f : files) reads.push_back(tool + " pak cat " + pak + " '" + f.name + "'");
    }
    // The scrambled archive extracted too: each file under its stored (lower-case) name.
    const std::string extractedDir = out / "x";
    // This command goes last, behind four reads for each archive, so it is found through
    // read.back() below.
    reads.push_back(tool + " pak extract " + out / "t3.pak" + " " + extractedDir);
    // All archives must exist before the first read starts, so the two groups run one after the
    // other.
    const std::vector<CommandResult> created = RunSideBySide(creates);
    for (size_t i = 0; i < std::size(options); ++i) ASSERT_EQ(created[i].status, 0) << options[i] << created[i].err;
    const std::vector<CommandResult> read = RunSideBySide(reads);
    for (size_t i = 0; i < std::size(options); ++i) {
        SCOPED_TRACE(options[i]);
        // Each archive has one list run followed by three cat runs, so its results start at i * 4:
        // the third archive's list is at index 8.
        const CommandResult* r = &read[i * (1 + std::size(files))];
        ASSERT_EQ(r->status, 0) << r->err;
        EXPECT_EQ(r->out,
                  "        10  data/sub/bin.dat\n"
                  "         0  data/empty\n"
                  "         6  readme.txt\n");
        for (const auto& f : files) {
            ++r;
            EXPECT_EQ(r->status, 0) << r->err;
            EXPECT_EQ(r->out, f.bytes) << f.name;
        }
    }
    const CommandResult& extracted = read.back();
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(ReadFileText(extractedDir + "/data/sub/bin.dat"), binary);
    EXPECT_EQ(ReadFileText(extractedDir + "/readme.txt"), "hello\n");
    // An empty file has no contents to compare, so its presence is checked instead.
    EXPECT_TRUE(std::filesystem::is_regular_file(extractedDir + "/data/empty"));
}

TEST(FctoolPak, BadInputIsReported) {
    TempDir dir;
    dir.Write("in/a.txt", "a");
    // The length 16 includes the literal's own terminator. The size field reads 255, far more than
    // the file holds.
    dir.Write("bad.pak", std::string("PAK \xff\0\0\0 broken", 16));
    const std::string tool = FC_FCTOOL;
    // Status 2 goes with a missing archive, a malformed version or an unknown subcommand, and 1
    // with the other failures. Each create case names its own output file, so runs side by side
    // cannot disturb each other.
    const struct {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"pak cat " + (dir / "bad.pak") + " a.txt", 1, "archive bad.pak refused: "},
        {"pak extract " + (dir / "bad.pak") + " " + (dir / "out"), 1, "archive bad.pak refused: "},
        {"pak list " + (dir / "missing.pak"), 2, "does not exist"},
        {"pak create " + (dir / "x1.pak") + " " + (dir / "nothing"), 1, "is not a folder"},
        {"pak create " + (dir / "x2.pak") + " " + (dir / "in") + " --align 7", 1, "from 20 to 65535"},
        {"pak create " + (dir / "x3.pak") + " " + (dir / "in") + " --version one", 2, "MAJOR.MINOR"},
        {"pak frobnicate", 2, "usage: fctool pak"},
    };
    // The runs are independent: side by side.
    std::vector<std::string> commands;
    for (const auto& c : cases) commands.push_back(tool + " " + c.args);
    const std::vector<CommandResult> results = RunSideBySide(commands);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(results[i].status, cases[i].status) << cases[i].args << "\n" << results[i].err;
        EXPECT_NE(results[i].err.find(cases[i].message), std::string::npos) << cases[i].args << "\n" << results[i].err;
    }
    // A valid archive separates the two failures: here the archive opens and only the requested
    // file is absent.
    ASSERT_EQ(RunCommand(tool + " pak create " + (dir / "ok.pak") + " " + (dir / "in")).status, 0);
    CommandResult r = RunCommand(tool + " pak cat " + (dir / "ok.pak") + " b.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("b.txt is not in"), std::string::npos) << r.err;
}

TEST_F(Archives, TheDemoDiscPacksEachArchiveForEveryLanguage) {
    DemoDisc demo;
    // The first argument names the archive that receives the file, and an empty one leaves it
    // loose on the disc. The two additions to data/pak0.pak are not adjacent, yet both must end up
    // in the same archive.
    demo.AddText("", "QVZ2.ini", "[General]\n");
    demo.AddText("data/pak0.pak", "data/others/a.txt", "base");
    demo.AddText("$LANG$/data/pak1.pak", "$LANG$/data/words.txt", "words");
    demo.AddText("data/pak0.pak", "data/others/b.txt", "more");
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(demo, disc.Path(), error)) << error;
    Index();
    EXPECT_GE(DVDConvertPathToEntrynum("qvz2.ini"), 0);
    EXPECT_EQ(DVDConvertPathToEntrynum("data/others/a.txt"), -1) << "packed, not loose";
    ASSERT_TRUE(CPAKFileMgr::AddPAKFile("data/pak0.pak"));
    EXPECT_EQ(Text(CPAKFileMgr::poLoad("data/others/a.txt")), "base");
    EXPECT_EQ(Text(CPAKFileMgr::poLoad("data/others/b.txt")), "more");
    // $LANG$ is replaced in the archive's name and in the name of the file inside it. The paths
    // therefore differ per language, and all the archives can stay loaded together without one
    // hiding another's file.
    for (const char* lang : {"es_eu", "en_eu", "fr_eu", "it_eu", "de_eu", "ho_eu", "es", "en", "fr"}) {
        const std::string pak = std::string(lang) + "/data/pak1.pak";
        ASSERT_TRUE(CPAKFileMgr::AddPAKFile(pak.c_str())) << pak;
        EXPECT_EQ(Text(CPAKFileMgr::poLoad((std::string(lang) + "/data/words.txt").c_str())), "words");
    }
}

}  // namespace

}  // namespace pak_test
