// Bounded package reads: each count, length, enumeration and float checked against the bytes left
// and its range before anything is read; the first fault kept with its reason and offset; reads
// after a fault give 0 and move nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "menu_engine/loading/packagestream.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/page.h"
#include "tests/support/menu_fonts.h"
#include "tests/support/menu_heap.h"

namespace {

using namespace sorvo;

// Bytes behind a buffered reader, an archive and the big-endian serializer.
struct Body {
    // Members are made in the order of their declaration, so bytes holds the content before reader
    // is given its address and size, and archive and stream take the addresses of members that
    // stand above them. Moving a declaration can hand out memory that is not there yet, and bytes
    // must keep its size afterwards.
    explicit Body(std::vector<unsigned char> content)
        : bytes(std::move(content)),
          reader(new FileReaderMemory(bytes.data(), static_cast<unsigned int>(bytes.size()))),
          archive(&name, &reader),
          stream(&serializer, static_cast<unsigned int>(bytes.size())) {
        name.SetIdentifier("menus\\test.mgb");
        serializer.SetArchive(&archive);
        // Opening comes last, once the name is set and the serializer knows its archive. A
        // constructor cannot use the ASSERT macros, so a failed open is recorded here and the test
        // goes on to its reads.
        EXPECT_TRUE(archive.Open());
    }
    std::vector<unsigned char> bytes;
    FileNameStd name;
    FileReaderBuffered reader;
    ReadFileArchive archive;
    BinaryReadSerializer serializer;
    PackageStream stream;
};

TEST(MenuLoadStream, ValuesReadBigEndianAndStringsAndTextsWhole) {
    // Declared before the body so that it is destroyed after it, with the reader and the strings
    // made in between.
    MenuTestHeap heap;
    Body body({0x12, 0x34, 0x56, 0x78, 0xFF, 0xFE, 0x80, 0x3F, 0x80, 0x00, 0x00,  // u32, i16, i8, f32 1.0
               0, 0, 0, 3, 'a', 'b', 'c',                                          // "abc"
               0, 0, 0, 3, 0, 'h', 0, 'i', 0, 0,                                   // "hi" ended by a unit 0
               0, 0, 0, 0, 0, 0, 0, 2});                                           // "" and enum 2
    EXPECT_EQ(body.stream.U32(), 0x12345678u);
    // Sign is kept at each width: 0xFFFE in 16 bits is -2 and 0x80 in 8 bits is -128.
    EXPECT_EQ(body.stream.I16(), -2);
    EXPECT_EQ(body.stream.I8(), -128);
    EXPECT_EQ(body.stream.F32(), 1.0f);
    EXPECT_EQ(body.stream.String(), "abc");
    // The count of 3 covers the closing unit 0, which takes its 2 bytes from the stream but is not
    // part of the text, so the size is 2.
    const BasicString<unsigned short> text = body.stream.Text();
    EXPECT_EQ(text.size(), 2u);
    EXPECT_EQ(text[0], 'h');
    EXPECT_TRUE(body.stream.String().empty());
    EXPECT_EQ(body.stream.Enum(0, 3, "alignment"), 2);
    EXPECT_FALSE(body.stream.Failed());
    // All 36 bytes are used: 11 of plain values, 7 for "abc", 10 for the text, 4 for the empty
    // string and 4 for the enumeration. A read of the wrong width would leave a rest or a fault.
    EXPECT_EQ(body.stream.GetBytesLeft(), 0u);
    // Before a fault the reason is an empty string and not null; the comparison would fail on
    // null.
    EXPECT_STREQ(body.stream.GetReason(), "");
}

// The same body read in either byte order, from the file's image in place (a buffered reader) and
// through the serializer's reads (a reader that keeps no image), after a 3-byte prefix read by the
// serializer itself.
TEST(MenuLoadStream, EveryReaderAndByteOrderGivesTheSameValuesFromTheSamePlace) {
    struct Case {
        const char* name;
        bool little;
        bool inPlace;
    };
    const Case cases[] = {
        {"big-endian in place", false, true},
        {"little-endian in place", true, true},
        {"big-endian through reads", false, false},
        {"little-endian through reads", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuTestHeap heap;
        // Values of the order: the prefix, u32, i16, u8, f32 1.0, "ab", a text of 3 units ended after
        // one, 2 bytes skipped, enum 5.
        std::vector<unsigned char> bytes = {'h', 'd', 'r'};
        // Writes the low size bytes of value in the order of the case. 0xFFFE in 2 bytes gives FF
        // FE for big-endian (shifts 8, 0) and FE FF for little-endian (shifts 0, 8). Single
        // letters of a string have no order and are pushed directly.
        auto put = [&](unsigned int value, int size) {
            for (int i = 0; i < size; ++i)
                bytes.push_back(static_cast<unsigned char>(value >> (8 * (c.little ? i : size - 1 - i))));
        };
        put(0x12345678u, 4), put(0xFFFEu, 2), put(0x80u, 1), put(0x3F800000u, 4);
        put(2, 4), bytes.push_back('a'), bytes.push_back('b');
        // The unit 0 stands in the middle, so the text ends after "x" while the reader must still
        // consume "y". If it stopped at the 0, the skip and the enumeration after it would start 2
        // bytes early.
        put(3, 4), put('x', 2), put(0, 2), put('y', 2);
        bytes.push_back(0xEE), bytes.push_back(0xEE);
        put(5, 4);
        FileNameStd name;
        name.SetIdentifier("menus\\test.mgb");
        FileReaderMemory memory(bytes.data(), static_cast<unsigned int>(bytes.size()));
        FileReaderBuffered buffered(new FileReaderMemory(bytes.data(), static_cast<unsigned int>(bytes.size())));
        // Both readers exist in each case but the archive is given one of them. The cast gives the
        // two branches of the conditional a common pointer type.
        ReadFileArchive archive(&name, c.inPlace ? static_cast<FileReader*>(&buffered) : &memory);
        BinaryReadSerializer big;
        BinaryInvertReadSerializer little;
        ReadSerializer& serializer = c.little ? static_cast<ReadSerializer&>(little) : big;
        serializer.SetArchive(&archive);
        ASSERT_TRUE(archive.Open());
        PackageStream stream(&serializer, static_cast<unsigned int>(bytes.size()));
        char prefix[3] = {};
        // The prefix goes past the stream, which was built before it. The offset of 3 that follows
        // shows that the stream takes its position from what the serializer has read and keeps no
        // count of its own that could fall behind.
        serializer.ReadBuffer(prefix, 3);
        EXPECT_EQ(std::string(prefix, 3), "hdr");
        EXPECT_EQ(stream.GetOffset(), 3u);
        EXPECT_EQ(stream.U32(), 0x12345678u);
        EXPECT_EQ(stream.I16(), -2);
        EXPECT_EQ(stream.I8(), -128);
        EXPECT_EQ(stream.F32(), 1.0f);
        EXPECT_EQ(stream.String(), "ab");
        const BasicString<unsigned short> text = stream.Text();
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0], 'x');
        stream.Skip(2);
        // The body is 36 bytes long, so the enumeration starts at 32. Reaching it proves that
        // string, text and skip each moved by their full length.
        EXPECT_EQ(stream.GetOffset(), static_cast<unsigned int>(bytes.size()) - 4);
        EXPECT_EQ(stream.Enum(0, 6, "curve"), 5);
        EXPECT_FALSE(stream.Failed());
        EXPECT_EQ(stream.GetBytesLeft(), 0u);
        // One read too many, with nothing left: the value is 0 and the fault lies at the size of
        // the body, where the missing byte would have been.
        EXPECT_EQ(stream.U8(), 0u);
        EXPECT_STREQ(stream.GetReason(), "cut short");
        EXPECT_EQ(stream.GetFaultOffset(), static_cast<unsigned int>(bytes.size()));
    }
}

// Each fault: the bytes, the reads up to it, the reason and the offset of the field.
struct FaultCase {
    const char* name;
    std::vector<unsigned char> bytes;
    // May read valid fields first, to move the faulty one away from offset 0; the last read is the
    // one that must fail.
    std::function<void(PackageStream&)> read;
    const char* reason;
    // Start of the whole field: for a string or text that is its length, not the characters that
    // are missing.
    unsigned int offset;
};

TEST(MenuLoadStream, TheFirstFaultStopsWithItsReasonAndTheOffsetOfItsField) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    unsigned char nanBytes[4];
    unsigned int bits;
    std::memcpy(&bits, &nan, 4);
    // The bits are laid out high byte first, whatever the order of the machine, because Body reads
    // big-endian.
    for (int i = 0; i < 4; ++i) nanBytes[i] = static_cast<unsigned char>(bits >> (24 - 8 * i));
    // Some rows pass one check to reach another. The text count 0x80000001 doubled wraps to 2 in
    // 32 bits, just the 2 bytes left, so the bound must not be worked out by a wrapping product.
    // The record count is 0x201 = 513 with 8 bytes left, room for a single record. The rows with a
    // record size of 0 leave the size check nothing to refuse: 256 must fail on the cap of 255 and
    // 0xFFFFFFFE on its sign, as -2.
    const std::vector<FaultCase> cases = {
        {"u32 cut short", {1, 2, 3}, [](PackageStream& s) { s.U32(); }, "cut short", 0},
        {"u16 after a byte", {9, 1}, [](PackageStream& s) { s.U8(); s.U16(); }, "cut short", 1},
        {"string past the end", {0, 0, 0, 5, 'a', 'b'}, [](PackageStream& s) { s.String(); },
         "string longer than the file", 0},
        {"huge string length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, [](PackageStream& s) { s.String(); },
         "string longer than the file", 0},
        {"text of odd bytes", {0, 0, 0, 2, 0, 'a', 0}, [](PackageStream& s) { s.Text(); },
         "text longer than the file", 0},
        {"text count that overflows twice", {0x80, 0, 0, 1, 0, 'a'}, [](PackageStream& s) { s.Text(); },
         "text longer than the file", 0},
        {"count of 8-byte records", {7, 0, 0, 0, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         [](PackageStream& s) { s.U8(); s.U8(); s.U8(); s.Count(8, "user data items"); }, "user data items", 3},
        {"count over its cap", {0, 0, 1, 0, 0}, [](PackageStream& s) { s.Count(0, "actions", 255); }, "actions", 0},
        {"negative signed count", {0xFF, 0xFF, 0xFF, 0xFE}, [](PackageStream& s) { s.SignedCount(0, "elements"); },
         "elements", 0},
        {"enumeration above", {0, 0, 0, 27}, [](PackageStream& s) { s.Enum(0, 26, "blend mode"); }, "blend mode", 0},
        {"enumeration below", {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF},
         [](PackageStream& s) { s.I32(); s.Enum(0, 3, "mask mode"); }, "mask mode", 4},
        {"float not finite", {0, 0, nanBytes[0], nanBytes[1], nanBytes[2], nanBytes[3]},
         [](PackageStream& s) { s.I16(); s.F32(); }, "float not finite", 2},
        {"skip past the end", {1, 2}, [](PackageStream& s) { s.Skip(3); }, "cut short", 0},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        MenuTestHeap heap;
        Body body(c.bytes);
        c.read(body.stream);
        EXPECT_TRUE(body.stream.Failed());
        EXPECT_STREQ(body.stream.GetReason(), c.reason);
        EXPECT_EQ(body.stream.GetFaultOffset(), c.offset);
        // A fault must come from comparing with the bytes left. The archive becoming short would
        // mean that the read was tried first.
        EXPECT_FALSE(body.archive.IsShort()) << "nothing read past the end";
    }
}

TEST(MenuLoadStream, ReadsAfterAFaultGiveZeroMoveNothingAndKeepTheFirstReason) {
    MenuTestHeap heap;
    Body body({0, 0, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8});
    // 9 lies outside 0 to 6, and the caller gets 0 rather than the bad value, so the result can be
    // used as an index before the fault is looked at.
    EXPECT_EQ(body.stream.Enum(0, 6, "interpolation type"), 0);
    // Taken after the fault. Enough bytes remain for the integer read below, so its 0 comes from
    // the fault and not from a lack of data.
    const unsigned int left = body.stream.GetBytesLeft();
    EXPECT_EQ(body.stream.U32(), 0u);
    EXPECT_EQ(body.stream.String(), "");
    EXPECT_EQ(body.stream.Count(1, "areas"), 0u);
    // An explicit Fail obeys the same rule as a failed read: the reason and offset already kept
    // stay.
    body.stream.Fail("later");
    EXPECT_EQ(body.stream.GetBytesLeft(), left);
    EXPECT_STREQ(body.stream.GetReason(), "interpolation type");
    EXPECT_EQ(body.stream.GetFaultOffset(), 0u);
}

}  // namespace

namespace {

using namespace sorvo;

// A header: "SORVO", format word, version, reserved byte, slot count and the slots' ids.
std::vector<unsigned char> Header(unsigned char slots, const std::vector<unsigned int>& ids) {
    // Fixed part of 15 bytes, whose positions the tests below rely on: format byte at 5, last
    // version byte at 12, slot count at 14, ids from 15.
    std::vector<unsigned char> bytes = {'S', 'O', 'R', 'V', 'O', 0xAB, 1, 2, 3, 0x00, 0x1E, 0xAC, 0x58, 0, slots};
    for (unsigned int id : ids)
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(id >> shift));
    return bytes;
}

TEST(MenuLoadHeader, TheTypeTableMapsEachSlotToTheEngineTypeOfItsNameId) {
    menufonts::FontWorld world;
    // Five slots but four ids: slot 0 has none in the file, so the first id belongs to slot 1.
    world.AddFile("types.mgb", Header(5, {0xB438191Eu /* Page */, 0, 0x12345678u, 0x3DAAA90Bu /* Button */}));
    FileNameStd name;
    name.SetIdentifier("menus\\types.mgb");
    BinaryLoadVisitor reader(nullptr, &name);
    ASSERT_EQ(reader.Open(&name), 0);
    EXPECT_EQ(reader.GetTypeSlotCount(), 5u);
    EXPECT_EQ(reader.GetMappedTypeId(0), 0);
    // The mapped id is the engine's own number for the type, not the id in the file, so it is
    // looked up before comparing.
    EXPECT_EQ(objecttypemanager::GetType(reader.GetMappedTypeId(1)), Page::Type);
    EXPECT_EQ(reader.GetMappedTypeId(2), 0) << "empty slot";
    EXPECT_EQ(reader.GetMappedTypeId(3), 0) << "no engine type has that id";
    EXPECT_EQ(objecttypemanager::GetType(reader.GetMappedTypeId(4)), Button::Type);
    EXPECT_EQ(reader.GetMappedTypeId(5), 0) << "past the table";
    reader.Close();
    EXPECT_EQ(reader.GetMappedTypeId(1), 0) << "cleared on close";
}

// Faults in the fixed part give a code with no reason and offset 0; a type table cut short gives
// both.
TEST(MenuLoadHeader, HeaderFaultsGiveTheirCodesAndACutTypeTableIsRefusedWithItsOffset) {
    struct Row {
        const char* name;
        std::vector<unsigned char> bytes;
        int error;
        const char* reason;
        unsigned int offset;
    };
    std::vector<unsigned char> format = Header(1, {});
    format[5] = 0xAA;
    std::vector<unsigned char> version = Header(1, {});
    version[12] = 0x59;
    std::vector<unsigned char> magic = Header(1, {});
    magic[4] = 'X';
    // Without its last byte the header ends at 14, where the slot count should be.
    std::vector<unsigned char> noSlots = Header(1, {});
    noSlots.pop_back();
    // Three slots need two ids. The first fills bytes 15 to 18 and the second has one byte, so the
    // fault is at 19, the start of that id.
    std::vector<unsigned char> cut = Header(3, {0xB438191Eu});
    cut.push_back(0);
    const std::vector<Row> rows = {
        {"three bytes", {'S', 'O', 'R'}, 4, "", 0},
        {"wrong fifth byte", magic, 4, "", 0},
        {"format byte", format, 6, "", 0},
        {"version", version, 5, "", 0},
        {"slot count cut", noSlots, 6, "type table cut short", 14},
        {"table cut", cut, 6, "type table cut short", 19},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        menufonts::FontWorld world;
        world.AddFile("h.mgb", row.bytes);
        FileNameStd name;
        name.SetIdentifier("menus\\h.mgb");
        BinaryLoadVisitor reader(nullptr, &name);
        EXPECT_EQ(reader.Open(&name), row.error);
        EXPECT_EQ(reader.GetError(), row.error);
        EXPECT_STREQ(reader.GetFaultReason(), row.reason);
        EXPECT_EQ(reader.GetFaultOffset(), row.offset);
    }
}

}  // namespace
