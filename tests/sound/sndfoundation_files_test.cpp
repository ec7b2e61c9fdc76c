// The engine's files over the archive manager: opening traced, clamped seeks, reads that stop at
// the end, and null files reported with nothing read.
#include <string>

#include "foundation/pakfile.h"
#include "sound/engine/data/sndfile.h"
#include "tests/sound/sndfoundation_support.h"
#include "tests/support/game_disc.h"

namespace {

// The step of 7 is odd, so no value repeats within 256 bytes. In a file of 100 bytes a single byte
// therefore tells its position: byte 0 is 3, byte 1 is 10, byte 95 is 668 - 512 = 156.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
    return s;
}

class SndFiles : public SndFoundationTest {
protected:
    void SetUp() override {
        SndFoundationTest::SetUp();
        disc.Write("sound/hundred.bin", bytes);
    }
    // Opening leaves a trace line in the report, so tests that compare the report afterwards call
    // Take() first. The check is an EXPECT because a fatal assertion cannot be used in a function
    // that returns a value.
    SND_tdhFileHandle Open() {
        const SND_tdhFileHandle h = SND_fn_hOpenFileReadSnd("sound/hundred.bin");
        EXPECT_GT(h, 0);
        return h;
    }
    TestDisc disc;
    const std::string bytes = Pattern(100);
};

TEST_F(SndFiles, OpeningIsTracedAndAMissingFileFails) {
    // Backslashes and capitals still find the file written as sound/hundred.bin, and the trace
    // keeps the caller's spelling.
    const SND_tdhFileHandle h = SND_fn_hOpenFileReadSnd("Sound\\Hundred.BIN");
    EXPECT_GT(h, 0);
    EXPECT_EQ(Take(), "SND: Trying to open Sound\\Hundred.BIN : OK\n");
    EXPECT_EQ(SND_fn_ulGetFileSize(h), 100u);
    EXPECT_EQ(SND_fn_hOpenFileReadSnd("sound/missing.bin"), SND_C_INVALID_FILE_HANDLE);
    EXPECT_EQ(Take(), "SND: Trying to open sound/missing.bin : FAILED\n");
    EXPECT_TRUE(SND_fn_bTestFileExistSnd("sound/hundred.bin"));
    EXPECT_FALSE(SND_fn_bTestFileExistSnd("sound/missing.bin"));
    EXPECT_EQ(SND_fn_cGetDirectorySeparator(), '/');
    SND_fn_vCloseFileSnd(h);
    // The image stays with the archive manager: the file opens again, at its start.
    const SND_tdhFileHandle again = Open();
    // Zero differs from the first byte, 3, so a read that left c alone would be noticed.
    char c = 0;
    EXPECT_EQ(SND_fn_ulReadFileSnd(again, 1, &c), 1u);
    EXPECT_EQ(c, bytes[0]);
}

TEST_F(SndFiles, SeeksStayWithinTheFileAndABadOriginKeepsThePosition) {
    const SND_tdhFileHandle h = Open();
    // Origin 0 counts from the start, 1 from the position and 2 backwards from the end: offset 5
    // gives 100 - 5 = 95, and offset 150 gives -50, which is clamped to 0. Origins 3 and -1 are
    // refused with a report and the position stays at 40.
    const struct {
        uint32_t from;
        int32_t offset, origin;
        uint32_t to;
        bool reported;
    } cases[] = {
        {0, 5, 2, 95, false},   {0, 30, 0, 30, false},  {50, -5, 0, 0, false},  {0, 150, 0, 100, false},
        {30, 10, 1, 40, false}, {30, -50, 1, 0, false}, {30, 500, 1, 100, false}, {10, 0, 2, 100, false},
        {10, 150, 2, 0, false}, {40, 5, 3, 40, true},   {40, 5, -1, 40, true},
    };
    for (const auto& c : cases) {
        SND_fn_ulSeekFileSnd(h, static_cast<int32_t>(c.from), SND_C_SEEK_SET);
        // Drops the trace or any report of the preparing seek, so that the next Take() holds what
        // the tested seek said.
        Take();
        EXPECT_EQ(SND_fn_ulSeekFileSnd(h, c.offset, c.origin), c.to) << c.offset << " from origin " << c.origin;
        EXPECT_EQ(Take(), c.reported ? "ERROR: Bad _eOrigin parameter for SND_fn_lSeekFileSnd.(file: sndfile line: 155)\n" : "");
        char c1 = 0;
        // At 100 no byte is left to compare. Elsewhere the read proves that the file really moved
        // and that the returned number is not just computed.
        if (c.to < 100) {
            ASSERT_EQ(SND_fn_ulReadFileSnd(h, 1, &c1), 1u);
            EXPECT_EQ(c1, bytes[c.to]) << "the next byte read is the one at the position";
        }
    }
}

TEST_F(SndFiles, AReadPastTheEndCopiesWhatIsLeftAndSaysHowMuch) {
    const SND_tdhFileHandle h = Open();
    Take();
    // Asking 300 bytes at 90 copies the 10 that are left, and at 100 nothing is. {60, 40, 40} ends
    // exactly at the end and must not be cut short.
    const struct {
        uint32_t at, asked, copied;
    } cases[] = {{90, 300, 10}, {0, 40, 40}, {100, 5, 0}, {60, 40, 40}, {99, 2, 1}, {0, 0, 0}};
    for (const auto& c : cases) {
        SND_fn_ulSeekFileSnd(h, static_cast<int32_t>(c.at), SND_C_SEEK_SET);
        // The buffer is longer than the largest request, 300, so bytes written beyond the copied
        // part show up among the '#' characters.
        std::string buffer(400, '#');
        EXPECT_EQ(SND_fn_ulReadFileSnd(h, c.asked, &buffer[0]), c.copied) << c.asked << " at " << c.at;
        EXPECT_EQ(buffer.substr(0, c.copied), bytes.substr(c.at, c.copied));
        EXPECT_EQ(buffer.substr(c.copied), std::string(400 - c.copied, '#')) << "nothing past what was copied";
        // A seek of 0 from the current position serves to ask for it. It must have moved by the
        // bytes copied, not by those asked.
        EXPECT_EQ(SND_fn_ulSeekFileSnd(h, 0, SND_C_SEEK_CUR), c.at + c.copied);
    }
    EXPECT_EQ(Take(), "");
}

TEST_F(SndFiles, AClosedFilesHandleNamesNotTheFileOpenedAfter) {
    const SND_tdhFileHandle closed = Open();
    SND_fn_vCloseFileSnd(closed);
    disc.Write("sound/forty.bin", Pattern(40));
    const SND_tdhFileHandle now = SND_fn_hOpenFileReadSnd("sound/forty.bin");
    ASSERT_GT(now, 0);
    ASSERT_NE(now, closed);
    // The open file is put at 5, so a call on the old handle that reached it would move it or
    // close it and be seen below.
    SND_fn_ulSeekFileSnd(now, 5, SND_C_SEEK_SET);
    Take();
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(SND_fn_ulReadFileSnd(closed, 4, buffer), 0u);
    EXPECT_EQ(SND_fn_ulSeekFileSnd(closed, 30, SND_C_SEEK_SET), 0u);
    EXPECT_EQ(SND_fn_ulGetFileSize(closed), 0u);
    SND_fn_vCloseFileSnd(closed);
    EXPECT_STREQ(buffer, "xxxxxxx");
    // One report each for the read, the seek, the size and the close.
    EXPECT_EQ(Count(Take(), "a NULL file"), 4);
    EXPECT_EQ(SND_fn_ulSeekFileSnd(now, 0, SND_C_SEEK_CUR), 5u) << "not moved, not closed";
    EXPECT_EQ(SND_fn_ulGetFileSize(now), 40u);
    SND_fn_vCloseFileSnd(now);
}

TEST_F(SndFiles, NullFilesAreReportedAndNothingIsDone) {
    const std::string kText[] = {"read from", "seek within", "close", "get the size of"};
    // The two arrays are in the order of the calls below, each text with the line number its
    // report carries.
    const int kLine[] = {90, 137, 181, 265};
    for (const SND_tdhFileHandle h : {0, -1, CPAKFileMgr::MAX_OPEN_FILES + 1, -7}) {
        char buffer[8] = "xxxxxxx";
        // A braced list is evaluated from left to right, so the reports come in a known order. The
        // comma expression lets the close, which returns nothing, take its place in the list with
        // a plain 0.
        const uint32_t results[] = {SND_fn_ulReadFileSnd(h, 4, buffer), SND_fn_ulSeekFileSnd(h, 4, SND_C_SEEK_SET),
                                    (SND_fn_vCloseFileSnd(h), 0u), SND_fn_ulGetFileSize(h)};
        EXPECT_STREQ(buffer, "xxxxxxx") << h;
        std::string expected;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(results[i], 0u) << h;
            expected += "ERROR: ERROR: attempting to " + kText[i] + " a NULL file\n(file: sndfile line: " +
                        std::to_string(kLine[i]) + ")\n";
        }
        EXPECT_EQ(Take(), expected) << h;
    }
}

}  // namespace
