// The host flash storage: paths kept inside the folder, atomic writes, quotas, faults, the
// banner header.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "sdk/nand/nand.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// What the last callback reported. The call count starts at zero, so a test can tell a callback
// that ran once from one that never ran or ran twice.
struct Completion {
    s32 result = 1;
    int calls = 0;
};
// OnDone is a plain function with no context of its own, so its findings go into this one shared
// record. It holds a single call's outcome and must be reset before the next call is issued.
Completion g_done;

void OnDone(s32 result, NANDCommandBlock*) {
    g_done.result = result;
    ++g_done.calls;
}

class NandHost : public ::testing::Test {
protected:
    // The fixture's folder becomes the storage root before each test body. A fatal failure here
    // keeps the body from running against another root.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(NANDHostSetRoot(m_dir.Path(), error)) << error;
    }

    // The result a call gave its callback (the immediate answer when it was not taken).
    template <typename Call>
    s32 Do(Call call) {
        // The reset has to come before the call, because the callback runs before the call
        // returns.
        g_done = Completion();
        const s32 answer = call();
        // Any other answer means the call was not taken. That answer is then the whole outcome,
        // and no callback is expected.
        if (answer != NAND_RESULT_OK) return answer;
        // An accepted call must have reported exactly once by now. Nothing here waits, so a
        // callback that came later would fail this check.
        EXPECT_EQ(g_done.calls, 1);
        return g_done.result;
    }
    s32 Open(const char* path, NANDFileInfo& info, u8 access) {
        return Do([&] { return NANDOpenAsync(path, &info, access, OnDone, &m_block); });
    }
    // On success the result is the number of bytes written, not NAND_RESULT_OK. Callers compare it
    // with a length or test for a negative value.
    s32 Write(NANDFileInfo& info, const std::string& bytes) {
        return Do([&] { return NANDWriteAsync(&info, bytes.data(), static_cast<u32>(bytes.size()), OnDone, &m_block); });
    }
    s32 Close(NANDFileInfo& info) { return Do([&] { return NANDCloseAsync(&info, OnDone, &m_block); }); }
    s32 Create(const char* path) { return Do([&] { return NANDCreateAsync(path, 0x30, 0, OnDone, &m_block); }); }
    s32 Delete(const char* path) { return Do([&] { return NANDDeleteAsync(path, OnDone, &m_block); }); }
    // Two outcomes come back: the returned result says whether the check itself ran, and the flags
    // in answer say what there is no room for. An answer of zero means that the request fits.
    s32 Check(u32 blocks, u32 files, u32& answer) {
        return Do([&] { return NANDCheckAsync(blocks, files, &answer, OnDone, &m_block); });
    }
    // Open for writing, write, close: the result of the first step that fails.
    s32 WriteWhole(const char* path, const std::string& bytes) {
        NANDFileInfo info;
        // Opening for writing does not create the file, so callers create it first or get
        // NAND_RESULT_NOEXISTS from this step.
        s32 r = Open(path, info, NAND_ACCESS_WRITE);
        if (r != NAND_RESULT_OK) return r;
        r = Write(info, bytes);
        // Only negative values are failures here, since a good write returns its byte count.
        if (r < 0) {
            // The file is closed even after a failed write, because one left open could not be
            // deleted later. The result of this close is dropped so that the caller sees why the
            // write failed.
            NANDClose(&info);
            return r;
        }
        // Bytes reach the file at the close, which can fail on its own, so its result decides
        // whether the whole write succeeded.
        return Close(info);
    }

    TempDir m_dir;
    // One command block serves every call of a test, since each call has finished before the next
    // is issued.
    NANDCommandBlock m_block;
};

TEST_F(NandHost, HomeDirectoryIsTheFolderItself) {
    char home[NAND_MAX_PATH];
    ASSERT_EQ(NANDGetCurrentDir(home), NAND_RESULT_OK);
    EXPECT_STREQ(home, NAND_HOME_DIR);
    // The absolute path under the home directory and the bare name below must both land directly
    // in the fixture's folder.
    ASSERT_EQ(Create((std::string(home) + "/a.dat").c_str()), NAND_RESULT_OK);
    ASSERT_EQ(Create("b.dat"), NAND_RESULT_OK);
    EXPECT_TRUE(fs::is_regular_file(m_dir / "a.dat"));
    EXPECT_TRUE(fs::is_regular_file(m_dir / "b.dat"));
}

TEST_F(NandHost, PathsLeavingTheFolderAreRefused) {
    TempDir outside;
    // The link lies inside the folder but leads out of it. A check of the path's text alone would
    // let "out/x" through, so the link has to be noticed on disk.
    fs::create_symlink(outside.Path(), m_dir / "out");
    fs::create_directory(m_dir / "sub");
    // NAND_RESULT_ACCESS is for paths that lead out of the folder or name a hidden entry, and
    // NAND_RESULT_INVALID for malformed ones.
    struct Case {
        const char* path;
        s32 result;
    } cases[] = {
        {"../x", NAND_RESULT_ACCESS},
        {"/fitcoach/../x", NAND_RESULT_ACCESS},
        {"/other/x", NAND_RESULT_ACCESS},
        {"/x", NAND_RESULT_ACCESS},
        {"sub/../../x", NAND_RESULT_ACCESS},
        {".hidden", NAND_RESULT_ACCESS},
        {"out/x", NAND_RESULT_ACCESS},
        {"a//b", NAND_RESULT_INVALID},
        {"x/", NAND_RESULT_INVALID},
        {"", NAND_RESULT_INVALID},
        {"abcdefghijklm", NAND_RESULT_INVALID},  // 13 characters
        {"sub/abcdefghijkl", NAND_RESULT_OK},
    };
    // The one accepted path shows that the length limit on names applies to each part:
    // "sub/abcdefghijkl" has 16 characters, but its last name has 12, one fewer than the refused
    // name.
    for (const Case& c : cases) EXPECT_EQ(Create(c.path), c.result) << c.path;
    const std::string longPath = "/fitcoach/" + std::string(50, 'd') + "/abcd";  // 64 characters
    EXPECT_EQ(Create(longPath.c_str()), NAND_RESULT_INVALID);
    // A refusal must also leave no trace, so nothing may have been created through the link.
    EXPECT_TRUE(fs::is_empty(outside.Path()));
    // The home directory itself cannot be deleted, although its path does not leave the folder.
    EXPECT_EQ(Delete("/fitcoach"), NAND_RESULT_ACCESS);
}

TEST_F(NandHost, WritesReachTheFileOnlyWhenItIsClosed) {
    // The old text is longer than the new one, so that the part not written over can be seen
    // afterwards.
    m_dir.Write("f.dat", "old bytes");
    NANDFileInfo info;
    ASSERT_EQ(Open("f.dat", info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
    EXPECT_EQ(Write(info, "NEW"), 3);
    // The disk is read while the file is still open: the write has been accepted, but another
    // reader still finds the old bytes.
    EXPECT_EQ(ReadFileText(m_dir / "f.dat"), "old bytes");
    ASSERT_EQ(Close(info), NAND_RESULT_OK);
    // Written from the start over the old length, as in place.
    EXPECT_EQ(ReadFileText(m_dir / "f.dat"), "NEW bytes");
    EXPECT_EQ(fs::directory_iterator(m_dir.Path())->path().filename(), "f.dat");
}

TEST_F(NandHost, FailedWriteOrCloseLeavesTheFileAsItWas) {
    // A failed write is reported by the write, and the close then succeeds while discarding the
    // data. With a fault at the close, the write reports its 4 bytes and the close carries the
    // failure.
    struct Case {
        const char* fault;
        s32 writeResult;
        s32 closeResult;
    } cases[] = {
        {"maxblocks@write", NAND_RESULT_MAXBLOCKS, NAND_RESULT_OK},
        {"ecc@write", NAND_RESULT_ECC_CRIT, NAND_RESULT_OK},
        {"corrupt@close", 4, NAND_RESULT_CORRUPT},
        {"fatal@close", 4, NAND_RESULT_FATAL_ERROR},
    };
    for (const Case& c : cases) {
        // The contents are put back for each case, so that a file damaged by one fault cannot hide
        // in the next case.
        m_dir.Write("f.dat", "keep");
        NANDHostFault f;
        ASSERT_TRUE(NANDHostParseFault(c.fault, f));
        // The fault is scheduled before the open but names a write or a close, so the open passes.
        // It strikes once: the write fault of an earlier case does not disturb the writes of the
        // later ones.
        NANDHostScheduleFault(f);
        NANDFileInfo info;
        ASSERT_EQ(Open("f.dat", info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
        EXPECT_EQ(Write(info, "lost"), c.writeResult) << c.fault;
        EXPECT_EQ(Close(info), c.closeResult) << c.fault;
        EXPECT_EQ(ReadFileText(m_dir / "f.dat"), "keep") << c.fault;
        // Exactly one entry may remain, which shows that a failed write or close also removes its
        // temporary file.
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Path()), fs::directory_iterator()), 1) << c.fault;
    }
}

// The host's create with contents: the file appears whole or not at all.
TEST_F(NandHost, AFileCreatedWithItsBytesIsWholeOrAbsent) {
    // Three blocks and 5 bytes take up four blocks. A quota of 3 blocks must therefore refuse the
    // file and a quota of 4 must just hold it.
    const std::string bytes(3 * NAND_FS_BLOCK_SIZE + 5, 'w');
    auto create = [&](const char* path) {
        return Do([&] {
            return NANDHostCreateFileAsync(path, bytes.data(), static_cast<u32>(bytes.size()), OnDone, &m_block);
        });
    };
    ASSERT_EQ(create("f.dat"), NAND_RESULT_OK);
    EXPECT_EQ(ReadFileText(m_dir / "f.dat"), bytes);
    m_dir.Write("g.dat", "keep");
    // An existing file is refused, not replaced, and the next check shows its contents untouched.
    EXPECT_EQ(create("g.dat"), NAND_RESULT_EXISTS);
    EXPECT_EQ(ReadFileText(m_dir / "g.dat"), "keep");
    EXPECT_EQ(create("../x"), NAND_RESULT_ACCESS);

    // One create with contents can be hit by faults meant for the create, open, write and close
    // calls, so each stage is failed in turn. Quota cases have a null fault, and fault cases pass
    // -1 for both limits.
    struct Case {
        const char* fault;  // or a quota
        long blocks, files;
        s32 result;
    } cases[] = {
        {"maxfiles@create", -1, -1, NAND_RESULT_MAXFILES}, {"corrupt@open", -1, -1, NAND_RESULT_CORRUPT},
        {"ecc@write", -1, -1, NAND_RESULT_ECC_CRIT},       {"fatal@close", -1, -1, NAND_RESULT_FATAL_ERROR},
        {nullptr, 3, 1, NAND_RESULT_MAXBLOCKS},            {nullptr, 4, 0, NAND_RESULT_MAXFILES},
        {"busy@write", -1, -1, NAND_RESULT_BUSY},  // the immediate answer: nothing done
    };
    for (const Case& c : cases) {
        const char* name = c.fault ? c.fault : "quota";
        // A quota counts from the moment it is set, so f.dat and g.dat from above use up none of
        // it.
        NANDHostSetQuota(c.blocks, c.files);
        if (c.fault) {
            NANDHostFault f;
            ASSERT_TRUE(NANDHostParseFault(c.fault, f));
            NANDHostScheduleFault(f);
        }
        EXPECT_EQ(create("h.dat"), c.result) << name;
        EXPECT_FALSE(fs::exists(m_dir / "h.dat")) << name;
        // The quota and any fault still waiting are cleared after each case, or they would decide
        // the result of the next one.
        NANDHostSetQuota(-1, -1);
        NANDHostClearFaults();
    }
    // Just enough room.
    NANDHostSetQuota(4, 1);
    // Four blocks and one file are exactly what h.dat needs, so reaching a limit is allowed and
    // only passing it is refused. It also shows that the failed attempts left nothing that counts.
    EXPECT_EQ(create("h.dat"), NAND_RESULT_OK);
    EXPECT_EQ(ReadFileText(m_dir / "h.dat"), bytes);
    // Names starting with ".~" are the writer's temporaries. None may be left after all the failed
    // creates and the good ones.
    for (const auto& entry : fs::directory_iterator(m_dir.Path()))
        EXPECT_NE(entry.path().filename().string().substr(0, 2), ".~") << entry.path();
}

TEST_F(NandHost, TemporariesOfAKilledWriterGoWhenTheFolderIsSet) {
    m_dir.Write("f.dat", "keep");
    m_dir.Write(".~f.dat", "half written");
    // This leftover lies one folder down, so the cleaning has to go through subfolders too.
    m_dir.Write("sub/.~g.dat", "half written");
    std::string error;
    // SetUp already set this same folder as the root. Setting it again must still clear the
    // temporaries that appeared in between.
    ASSERT_TRUE(NANDHostSetRoot(m_dir.Path(), error));
    EXPECT_FALSE(fs::exists(m_dir / ".~f.dat"));
    EXPECT_FALSE(fs::exists(m_dir / "sub/.~g.dat"));
    EXPECT_EQ(ReadFileText(m_dir / "f.dat"), "keep");
}

TEST_F(NandHost, FilesOpenAndMissingAnswerTheirResults) {
    NANDFileInfo info;
    EXPECT_EQ(Open("none.dat", info, NAND_ACCESS_READ), NAND_RESULT_NOEXISTS);
    EXPECT_EQ(Open("none.dat", info, NAND_ACCESS_WRITE), NAND_RESULT_NOEXISTS);
    EXPECT_EQ(Delete("none.dat"), NAND_RESULT_NOEXISTS);
    ASSERT_EQ(Create("f.dat"), NAND_RESULT_OK);
    EXPECT_EQ(Create("f.dat"), NAND_RESULT_EXISTS);
    ASSERT_EQ(Open("f.dat", info, NAND_ACCESS_READ), NAND_RESULT_OK);
    // A file cannot be deleted while it is open, even only for reading. The same delete succeeds
    // once the file has been closed.
    EXPECT_EQ(Delete("f.dat"), NAND_RESULT_OPENFD);
    EXPECT_EQ(Write(info, "x"), NAND_RESULT_INVALID);  // opened for reading
    EXPECT_EQ(Close(info), NAND_RESULT_OK);
    // The first close ends the life of the info, so a second one is refused.
    EXPECT_EQ(Close(info), NAND_RESULT_INVALID);
    EXPECT_EQ(Delete("f.dat"), NAND_RESULT_OK);
    EXPECT_FALSE(fs::exists(m_dir / "f.dat"));
}

// A copy of the file info of a closed file: the calls refuse it (a line on the debug text each)
// and leave the file opened since in the same slot alone.
TEST_F(NandHost, AClosedFilesInfoNamesNotTheFileOpenedAfter) {
    m_dir.Write("a.dat", "aaaa");
    m_dir.Write("b.dat", "bbbbbbbb");
    NANDFileInfo info;
    ASSERT_EQ(Open("a.dat", info, NAND_ACCESS_READ), NAND_RESULT_OK);
    // The copy is taken while a.dat is open, so it keeps a handle that was once good.
    const NANDFileInfo old = info;
    ASSERT_EQ(Close(info), NAND_RESULT_OK);
    NANDFileInfo now;
    ASSERT_EQ(Open("b.dat", now, NAND_ACCESS_RW), NAND_RESULT_OK);
    // The rest of the test depends on this: with equal handles the stale info could not be told
    // from the live one.
    ASSERT_NE(now.handle, old.handle);
    NANDFileInfo stale = old;
    char buf[8] = {};
    // An arbitrary value that must survive, showing that a refused length call does not write its
    // output.
    u32 length = 99;
    // The capture spans just the four refused calls, so four line ends mean one line for each of
    // them.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Do([&] { return NANDReadAsync(&stale, buf, 4, OnDone, &m_block); }), NAND_RESULT_INVALID);
    EXPECT_EQ(Write(stale, "xx"), NAND_RESULT_INVALID);
    EXPECT_EQ(Do([&] { return NANDGetLengthAsync(&stale, &length, OnDone, &m_block); }), NAND_RESULT_INVALID);
    EXPECT_EQ(Close(stale), NAND_RESULT_INVALID);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4) << report;
    EXPECT_NE(report.find("is not that of an open file; nothing done"), std::string::npos) << report;
    EXPECT_EQ(length, 99u);
    // Getting all 8 bytes shows that the stale read did not move this file's position and the
    // stale close did not close it.
    EXPECT_EQ(Do([&] { return NANDReadAsync(&now, buf, 8, OnDone, &m_block); }), 8) << "still open, at its start";
    EXPECT_EQ(std::string(buf, 8), "bbbbbbbb");
    EXPECT_EQ(Close(now), NAND_RESULT_OK);
    EXPECT_EQ(ReadFileText(m_dir / "b.dat"), "bbbbbbbb");
}

TEST_F(NandHost, ReadsLengthsAndDirectories) {
    m_dir.Write("a.dat", "0123456789");
    m_dir.Write("b.dat", "");
    m_dir.Write(".hidden", "not listed");
    NANDFileInfo info;
    ASSERT_EQ(Open("a.dat", info, NAND_ACCESS_READ), NAND_RESULT_OK);
    u32 length = 0;
    EXPECT_EQ(Do([&] { return NANDGetLengthAsync(&info, &length, OnDone, &m_block); }), NAND_RESULT_OK);
    EXPECT_EQ(length, 10u);
    char buf[16] = {};
    EXPECT_EQ(Do([&] { return NANDReadAsync(&info, buf, 4, OnDone, &m_block); }), 4);
    // The file has 10 bytes and 4 were read, so asking for 16 gives the remaining 6. A short count
    // marks the end of the file and is not an error.
    EXPECT_EQ(Do([&] { return NANDReadAsync(&info, buf + 4, 16, OnDone, &m_block); }), 6);  // to the end
    EXPECT_STREQ(buf, "0123456789");
    NANDClose(&info);

    u32 count = 0;
    // With a null name buffer only the count is returned. It is 2: the empty b.dat counts, the
    // hidden file does not.
    EXPECT_EQ(Do([&] { return NANDReadDirAsync(NAND_HOME_DIR, nullptr, &count, OnDone, &m_block); }), NAND_RESULT_OK);
    EXPECT_EQ(count, 2u);
    // Sized for the longest names, each with its terminating zero. The zero fill also keeps the
    // string checks below bounded.
    char names[2 * (NAND_MAX_NAME + 1)] = {};
    EXPECT_EQ(Do([&] { return NANDReadDirAsync(NAND_HOME_DIR, names, &count, OnDone, &m_block); }), NAND_RESULT_OK);
    EXPECT_STREQ(names, "a.dat");
    // Names are packed one after another, not placed in fixed slots: "a.dat" and its zero take 6
    // bytes, so the second name starts at offset 6.
    EXPECT_STREQ(names + 6, "b.dat");
    EXPECT_EQ(Do([&] { return NANDReadDirAsync("sub", nullptr, &count, OnDone, &m_block); }), NAND_RESULT_NOEXISTS);
    EXPECT_EQ(Do([&] { return NANDCreateDirAsync("sub", 0x30, 0, OnDone, &m_block); }), NAND_RESULT_OK);
    EXPECT_EQ(Do([&] { return NANDCreateDirAsync("sub", 0x30, 0, OnDone, &m_block); }), NAND_RESULT_EXISTS);
}

TEST_F(NandHost, QuotaLimitsBlocksAndFilesFromWhenItIsSet) {
    m_dir.Write("old.dat", std::string(20000, 'o'));  // 2 blocks, not counted against the quota
    NANDHostSetQuota(3, 2);
    u32 answer = 0;
    // Asking for exactly what the quota leaves is still a fit.
    EXPECT_EQ(Check(3, 2, answer), NAND_RESULT_OK);
    EXPECT_EQ(answer, 0u);
    // Running out of room is not a failure of the check: the call succeeds, and one answer carries
    // both flags when blocks and files are both short.
    EXPECT_EQ(Check(4, 3, answer), NAND_RESULT_OK);
    EXPECT_EQ(answer, static_cast<u32>(NAND_CHECK_HOME_NO_SPACE | NAND_CHECK_HOME_NO_INODES));

    ASSERT_EQ(Create("a.dat"), NAND_RESULT_OK);
    EXPECT_EQ(WriteWhole("a.dat", std::string(2 * NAND_FS_BLOCK_SIZE, 'a')), NAND_RESULT_OK);
    EXPECT_EQ(WriteWhole("a.dat", std::string(4 * NAND_FS_BLOCK_SIZE, 'b')), NAND_RESULT_MAXBLOCKS);
    // The refused rewrite must leave the earlier two blocks of contents as they were.
    EXPECT_EQ(ReadFileText(m_dir / "a.dat"), std::string(2 * NAND_FS_BLOCK_SIZE, 'a'));
    // Rewriting a file counts its new size in place of its old one.
    EXPECT_EQ(WriteWhole("a.dat", std::string(3 * NAND_FS_BLOCK_SIZE, 'c')), NAND_RESULT_OK);
    // a.dat now uses all 3 blocks but is only 1 of 2 files, so one more block does not fit while
    // one more file does.
    EXPECT_EQ(Check(1, 1, answer), NAND_RESULT_OK);
    EXPECT_EQ(answer, static_cast<u32>(NAND_CHECK_HOME_NO_SPACE));
    ASSERT_EQ(Create("b.dat"), NAND_RESULT_OK);
    EXPECT_EQ(Create("c.dat"), NAND_RESULT_MAXFILES);
    // Deleting a file older than the quota still frees a place. Two files were made and one
    // removed, a net count of 1, so c.dat brings it to 2 and is accepted.
    ASSERT_EQ(Delete("old.dat"), NAND_RESULT_OK);
    EXPECT_EQ(Create("c.dat"), NAND_RESULT_OK);
}

TEST_F(NandHost, FaultsStrikeTheNthCallOfTheirKind) {
    m_dir.Write("f.dat", "x");
    NANDHostFault f;
    // "#2" asks for the second open from now on. The fault variable is parsed into again right
    // after scheduling, so the schedule must hold its own copy.
    ASSERT_TRUE(NANDHostParseFault("corrupt@open#2", f));
    NANDHostScheduleFault(f);
    ASSERT_TRUE(NANDHostParseFault("busy@delete", f));
    NANDHostScheduleFault(f);
    NANDFileInfo info;
    EXPECT_EQ(Open("f.dat", info, NAND_ACCESS_READ), NAND_RESULT_OK);
    NANDClose(&info);
    EXPECT_EQ(Open("f.dat", info, NAND_ACCESS_READ), NAND_RESULT_CORRUPT);
    // The fault is used up once it has struck, so the third open succeeds without any clearing.
    EXPECT_EQ(Open("f.dat", info, NAND_ACCESS_READ), NAND_RESULT_OK);
    NANDClose(&info);
    // Busy is the immediate answer: nothing was done and the call can be issued again.
    g_done = Completion();
    // The call is issued directly and not through Do, so that the callback count can be checked
    // after a refusal.
    EXPECT_EQ(NANDDeleteAsync("f.dat", OnDone, &m_block), NAND_RESULT_BUSY);
    EXPECT_EQ(g_done.calls, 0);
    EXPECT_TRUE(fs::exists(m_dir / "f.dat"));
    EXPECT_EQ(Delete("f.dat"), NAND_RESULT_OK);
}

TEST(NandHostFaults, SpecsParseOrAreRefused) {
    // A spec names a result, a call and optionally "#n", where a missing number means the first
    // call. In refused rows the last three fields are fillers that are not compared.
    struct Case {
        const char* text;
        bool ok;
        s32 result;
        NANDHostCall call;
        long nth;
    } cases[] = {
        {"corrupt@open", true, NAND_RESULT_CORRUPT, NAND_CALL_OPEN, 1},
        {"ecc@read#3", true, NAND_RESULT_ECC_CRIT, NAND_CALL_READ, 3},
        {"auth@write", true, NAND_RESULT_AUTHENTICATION, NAND_CALL_WRITE, 1},
        {"maxblocks@close#2", true, NAND_RESULT_MAXBLOCKS, NAND_CALL_CLOSE, 2},
        {"maxfiles@create", true, NAND_RESULT_MAXFILES, NAND_CALL_CREATE, 1},
        {"busy@delete", true, NAND_RESULT_BUSY, NAND_CALL_DELETE, 1},
        {"inuse@length", true, NAND_RESULT_OPENFD, NAND_CALL_LENGTH, 1},
        {"fatal@check", true, NAND_RESULT_FATAL_ERROR, NAND_CALL_CHECK, 1},
        {"other@write#10", true, NAND_RESULT_UNKNOWN, NAND_CALL_WRITE, 10},
        {"ok@open", false, 0, NAND_CALL_OPEN, 0},
        {"corrupt@readdir", false, 0, NAND_CALL_OPEN, 0},
        {"corrupt@open#0", false, 0, NAND_CALL_OPEN, 0},
        {"corrupt@open#", false, 0, NAND_CALL_OPEN, 0},
        {"corrupt@open#-1", false, 0, NAND_CALL_OPEN, 0},
        {"corrupt", false, 0, NAND_CALL_OPEN, 0},
        {"@open", false, 0, NAND_CALL_OPEN, 0},
    };
    for (const Case& c : cases) {
        NANDHostFault f{};
        // This check is fatal because the fields below mean something only when the parse went as
        // expected.
        ASSERT_EQ(NANDHostParseFault(c.text, f), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(f.result, c.result) << c.text;
        EXPECT_EQ(f.call, c.call) << c.text;
        EXPECT_EQ(f.nth, c.nth) << c.text;
    }
    long blocks = 0, files = 0;
    EXPECT_TRUE(NANDHostParseQuota("40:6", blocks, files));
    EXPECT_EQ(blocks, 40);
    EXPECT_EQ(files, 6);
    // A quota needs two whole, non-negative numbers with one colon between them. Missing parts,
    // signs, stray letters and a third number are all refused.
    for (const char* bad : {"40", ":6", "40:", "-1:6", "4x:6", "40:6:1"})
        EXPECT_FALSE(NANDHostParseQuota(bad, blocks, files)) << bad;
}

TEST(NandBanner, HeaderHoldsSignatureFlagsAndBigEndianTexts) {
    NANDBanner banner;
    // Filling the banner with a non-zero pattern makes the zero checks below mean something: a
    // byte that the initialiser skipped would still read 0xAA.
    std::memset(&banner, 0xAA, sizeof banner);
    NANDInitBanner(&banner, NAND_BANNER_FLAG_NOCOPY, u"Kelvrin", u"0123456789012345678901234567890123456789");
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&banner);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 4), "FCBN");
    EXPECT_EQ(b[7], NAND_BANNER_FLAG_NOCOPY);
    // Each character takes two bytes with the high one first, so 'K' is 0 at 32 and its code at
    // 33. The seventh letter ends at 32 + 2 * 6 + 1 = 45, and a zero character follows.
    EXPECT_EQ(b[32], 0);
    EXPECT_EQ(b[33], 'K');
    EXPECT_EQ(b[45], 'n');
    EXPECT_EQ(b[46] | b[47], 0);
    EXPECT_EQ(b[96 + 63], '1');  // the comment is cut at 32 characters
    // The comment starts at 96 and holds 32 characters of two bytes, so 160 is the first byte
    // after it. The cut text must not have spilled over.
    EXPECT_EQ(b[160], 0);
    EXPECT_EQ(b[sizeof banner - 1], 0);
    // Each icon has two bits in a 16-bit word. Speed 2 for icons 0, 3 and 7 gives 0x0002 + 0x0080
    // + 0x8000 = 0x8082, stored high byte first.
    for (int n : {0, 3, 7}) NANDSetIconSpeed(&banner, n, 2);
    EXPECT_EQ(b[8], 0x80);
    EXPECT_EQ(b[9], 0x82);
    EXPECT_EQ(NANDGetIconSpeed(&banner, 3), 2);
    // Icon 1 was never set, so setting its neighbours must not have touched its bits.
    EXPECT_EQ(NANDGetIconSpeed(&banner, 1), 0);
}

TEST(NandHostRoot, AFolderThatCannotBeMadeIsReported) {
    TempDir dir;
    // A regular file stands where a parent folder would be needed, so "file/sub" cannot be
    // created.
    dir.Write("file", "x");
    std::string error;
    EXPECT_FALSE(NANDHostSetRoot(dir / "file/sub", error));
    EXPECT_NE(error.find("cannot be created"), std::string::npos) << error;
    char home[NAND_MAX_PATH];
    // After the failed call there is no usable root, and asking for the home directory must say
    // so.
    EXPECT_NE(NANDGetCurrentDir(home), NAND_RESULT_OK);
}

}  // namespace
