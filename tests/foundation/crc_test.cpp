/*
 * Checks the CRC functions against known values and against each other, then checks the
 * command-line tool that prints the same numbers. The library tests tie the forms together: a pair
 * of texts, a run continued in pieces and a 32-bit value must each agree with one pass over the
 * same bytes. The tool tests run the program as a separate process and compare its exit status and
 * output.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/crc.h"
#include "tests/support/test_support.h"

namespace {

TEST(Crc, TextsGiveTheStandardCrc32) {
    const struct {
        const char* text;
        unsigned int crc;
    } cases[] = {
        {"", 0},
        {"a", 0xE8B7BE43u},
        {"abc", 0x352441C2u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(uiGetCRC(c.text), c.crc);
    }
    // A null text counts as an empty one; the cast makes it plain that the text form is meant.
    EXPECT_EQ(uiGetCRC(static_cast<const char*>(nullptr)), 0u);
}

TEST(Crc, NoCaseFolding) { EXPECT_NE(uiGetCRC("Abc"), uiGetCRC("abc")); }

TEST(Crc, PairIsTheCrcOfTheConcatenation) {
    EXPECT_EQ(uiGetCRC("ab", "c"), uiGetCRC("abc"));
    EXPECT_EQ(uiGetCRC("", ""), 0u);
    EXPECT_EQ(uiGetCRC("", "123456789"), 0xCBF43926u);
    EXPECT_EQ(uiGetCRC("123456789", ""), 0xCBF43926u);
    // Every split point, across the four-byte passes of both halves.
    const std::string text = "section.key_with_a_longer_name";
    // The loop includes both ends, so the first and the second half are each empty once.
    for (size_t i = 0; i <= text.size(); ++i)
        EXPECT_EQ(uiGetCRC(text.substr(0, i).c_str(), text.substr(i).c_str()), uiGetCRC(text.c_str())) << i;
}

TEST(Crc, IncrementalFormEqualsTheWhole) {
    // Bytes with zeros in them: the incremental form takes sizes, not terminators.
    unsigned char bytes[37];
    // Since 37 and 7 share no factor, the zeros fall at indexes 0, 7, 14, 21, 28 and 35; index 1
    // holds 91.
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(i * 37 % 7 == 0 ? 0 : i * 91);
    const unsigned int whole = uiContinueCRC(0, bytes, sizeof bytes);
    // The result over the first i bytes is the starting value for the rest. At i = 0 and i = 37
    // one of the calls gets size 0.
    for (size_t i = 0; i <= sizeof bytes; ++i)
        EXPECT_EQ(uiContinueCRC(uiContinueCRC(0, bytes, i), bytes + i, sizeof bytes - i), whole) << i;
    EXPECT_EQ(uiContinueCRC(0, "123456789", 9), 0xCBF43926u);
    // With no bytes to take, the starting value comes back unchanged, even for a null pointer.
    EXPECT_EQ(uiContinueCRC(0x1234u, nullptr, 0), 0x1234u);
}

TEST(Crc, ValueTakesItsBytesMostSignificantFirst) {
    EXPECT_EQ(uiGetCRC(1u), 0x5643EF8Au);  // bytes 00 00 00 01
    EXPECT_EQ(uiGetCRC(0x12345678u), 0x4A090E98u);
    const unsigned char bigEndian[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(uiGetCRC(0x12345678u), uiContinueCRC(0, bigEndian, 4));
}

TEST(CrcTool, PrintsTheCrcOfATextOrAFile) {
    TempDir dir;
    dir.Write("check.txt", "123456789");
    // The explicit length is needed because the literal starts with a zero byte. The file holds 00
    // 00 00 01, so its CRC equals that of the value 1.
    dir.Write("zeros.bin", std::string("\0\0\0\1", 4));
    const struct {
        std::string args;
        std::string out;
    } cases[] = {
        {"crc 123456789", "3421780262\n"},
        {"crc --hex 123456789", "0xCBF43926\n"},
        {"crc 123456789 --hex", "0xCBF43926\n"},
        {"crc --hex ''", "0x00000000\n"},
        {"crc --file " + (dir / "check.txt"), "3421780262\n"},
        {"crc --hex --file " + (dir / "zeros.bin"), "0x5643EF8A\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        CommandResult r = RunCommand(std::string(FC_FCTOOL) + " " + c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(CrcTool, RefusesBadArguments) {
    TempDir dir;
    CommandResult missing = RunCommand(std::string(FC_FCTOOL) + " crc --file " + (dir / "absent"));
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("absent does not exist"), std::string::npos) << missing.err;
    // The rows lack a text or a file name, or give two inputs where one is expected; each ends
    // with status 2 and the usage text.
    for (const char* args : {"crc", "crc --hex", "crc --file", "crc a b", "crc a --file x"}) {
        SCOPED_TRACE(args);
        CommandResult r = RunCommand(std::string(FC_FCTOOL) + " " + args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage"), std::string::npos) << r.err;
    }
}

}  // namespace
