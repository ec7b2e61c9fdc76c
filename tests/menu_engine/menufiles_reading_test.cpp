// Reading package and font files: one image of the whole file with one position, reads past the
// end that copy what remains and mark the archive short, and the two binary serializers decoding
// by byte order.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "menu_engine/loading/readers.h"
#include "tests/support/menu_heap.h"

namespace {

using namespace sorvo;

// A platform reader over bytes that counts its reads.
class CountingReader : public FileReaderMemory {
public:
    // The base class gets a pointer into bytes and the counter is kept by address, so the caller
    // keeps both alive as long as the reader.
    CountingReader(const std::vector<unsigned char>& bytes, int* reads)
        : FileReaderMemory(bytes.data(), static_cast<unsigned int>(bytes.size())), m_reads(reads) {}
    // Counted before the base class reads, so a call is counted whatever its size and however much
    // it delivers.
    void Read(void* buffer, unsigned int size) override {
        ++*m_reads;
        FileReaderMemory::Read(buffer, size);
    }

private:
    // Belongs to the creator of the reader, which lets a test look at the count after handing the
    // reader over.
    int* m_reads;
};

// A file of bytes (under a test's MenuTestHeap) behind a buffered reader, an archive and both serializers.
struct OpenFile {
    // The archive receives the address of name while name is still empty, so the identifier is set
    // before Open. Both serializers are attached to the one archive and therefore share its
    // position.
    explicit OpenFile(std::vector<unsigned char> content)
        : bytes(std::move(content)), reader(new CountingReader(bytes, &platformReads)), archive(&name, &reader) {
        name.SetIdentifier("menus\\test.mgb");
        big.SetArchive(&archive);
        little.SetArchive(&archive);
        EXPECT_TRUE(archive.Open());
    }
    // Members are built in this order, which matters: the reader takes the addresses of bytes and
    // platformReads, and the archive those of name and reader. Reordering them would hand out
    // members not yet built.
    std::vector<unsigned char> bytes;
    int platformReads = 0;
    FileNameStd name;
    FileReaderBuffered reader;
    ReadFileArchive archive;
    BinaryReadSerializer big;
    BinaryInvertReadSerializer little;
};

TEST(MenuFileReading, AReadPastTheEndCopiesWhatRemainsKeepsTheRestAndMarksTheArchiveShort) {
    MenuTestHeap heap;
    OpenFile file({1, 2, 3, 4, 5, 6});
    unsigned char head[4] = {};
    file.archive.Read(head, 4);
    EXPECT_FALSE(file.archive.IsShort());
    // Filled with a marker, so bytes the read did not reach can be told from zeros it might have
    // written. Two of the six bytes are left, so only 5 and 6 replace markers.
    unsigned char tail[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    file.archive.Read(tail, 4);
    EXPECT_EQ(std::vector<unsigned char>(tail, tail + 4), (std::vector<unsigned char>{5, 6, 0xEE, 0xEE}));
    EXPECT_TRUE(file.archive.IsShort());
    unsigned char none[1] = {0x77};
    // A read of nothing succeeds by itself, yet it must not clear the mark left by the earlier
    // one.
    file.archive.Read(none, 0);
    EXPECT_TRUE(file.archive.IsShort()) << "sticky";
    file.archive.Read(none, 1);
    EXPECT_EQ(none[0], 0x77);
    // Closing resets the reader's own mark; the archive's is checked after the next Open.
    file.archive.Close();
    EXPECT_FALSE(file.reader.IsShort());
    EXPECT_TRUE(file.archive.Open());
    EXPECT_FALSE(file.archive.IsShort()) << "cleared by a new open";
}

TEST(MenuFileReading, AWholeFileReadAndSmallReadsShareOnePositionInOneImage) {
    MenuTestHeap heap;
    const std::vector<unsigned char> content = {'S', 'O', 'R', 'V', 'O'};
    OpenFile file(content);
    unsigned char whole[5] = {};
    // Asking for exactly what the file holds is not a short read; the next request, with nothing
    // left, is.
    file.archive.Read(whole, 5);
    EXPECT_EQ(std::memcmp(whole, content.data(), 5), 0);
    unsigned char after[2] = {0xAA, 0xAA};
    file.archive.Read(after, 2);
    EXPECT_EQ(after[0], 0xAA) << "the whole file was read: nothing follows";
    EXPECT_TRUE(file.archive.IsShort());
    // Two archive reads were made, the second past the end, and neither caused a further platform
    // read.
    EXPECT_EQ(file.platformReads, 1) << "one platform read loads the image";

    // A fresh file, since the first one's position is at its end. Reads of 2 and 3 bytes continue
    // from each other and end at position 5, which is not short.
    OpenFile again(content);
    unsigned char two[2] = {}, rest[3] = {};
    again.archive.Read(two, 2);
    again.archive.Read(rest, 3);
    EXPECT_EQ(std::memcmp(rest, "RVO", 3), 0);
    EXPECT_FALSE(again.archive.IsShort());
    EXPECT_EQ(again.reader.GetPosition(), 5u);
}

TEST(MenuFileReading, SerializersDecodeByByteOrder) {
    MenuTestHeap heap;
    // The same number stored both ways: lowest byte first for the inverting serializer, highest
    // first for the other. Both must give 0x04030201 from mirrored files.
    OpenFile inverted({0x01, 0x02, 0x03, 0x04});
    OpenFile straight({0x04, 0x03, 0x02, 0x01});
    unsigned int a = 0, b = 0;
    inverted.little >> a;
    straight.big >> b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, 0x04030201u);

    // Twenty bytes, read in order without padding: two floats, two 16-bit values, two single
    // bytes, two UTF-16 units and two characters. A read of the wrong width would shift each value
    // after it.
    OpenFile mixed({0x3F, 0x80, 0x00, 0x00, 0xC0, 0x20, 0x00, 0x00, 0xFF, 0xFE, 0x80, 0x00, 0xFF, 'A',
                    0xD8, 0x3D, 0xDE, 0x00, 'h', 'i'});
    float one = 0, negative = 0;
    short minusTwo = 0;
    unsigned short unit = 0;
    signed char minusOne = 0;
    char letter = 0;
    mixed.big >> one >> negative >> minusTwo >> unit;
    mixed.big >> minusOne >> letter;
    EXPECT_EQ(one, 1.0f);
    EXPECT_EQ(negative, -2.5f);
    EXPECT_EQ(minusTwo, -2);
    EXPECT_EQ(unit, 0x8000);
    EXPECT_EQ(minusOne, -1);
    EXPECT_EQ(letter, 'A');
    unsigned short units[2] = {};
    // The count is in elements, not bytes: two units take four bytes and each is decoded by byte
    // order, while two chars below take two bytes as they stand.
    mixed.big.ReadBuffer(units, 2);
    EXPECT_EQ(units[0], 0xD83D);
    EXPECT_EQ(units[1], 0xDE00);
    // The third element is the terminator; the read of two characters has to leave it for the
    // string comparison.
    char text[3] = "xx";
    mixed.big.ReadBuffer(text, 2);
    EXPECT_STREQ(text, "hi");
}

TEST(MenuFileReading, AValueAtTheEndKeepsWhatWasNotRead) {
    MenuTestHeap heap;
    OpenFile file({0xAB});
    // Big-endian order puts the file's first byte at the top of the value, so 0xAB replaces 0x11
    // and the lower three bytes stay.
    unsigned int value = 0x11223344;
    file.big >> value;
    EXPECT_EQ(value, 0xAB223344u) << "one byte read over the value's first";
    int untouched = -7;
    // Nothing is left in the file now, so the whole value survives.
    file.big >> untouched;
    EXPECT_EQ(untouched, -7);
    EXPECT_TRUE(file.archive.IsShort());
}

TEST(MenuFileReading, AFileThatDoesNotOpenReadsNothing) {
    MenuTestHeap heap;
    FileNameStd name;
    name.SetIdentifier("missing.mgb");
    // A null buffer of size 0 stands for a file that could not be found.
    FileReaderBuffered reader(new FileReaderMemory(nullptr, 0));
    ReadFileArchive archive(&name, &reader);
    EXPECT_FALSE(archive.Open());
    unsigned char byte = 9;
    // Reading after a failed Open is allowed: the buffer keeps its value and the archive reports
    // short.
    archive.Read(&byte, 1);
    EXPECT_EQ(byte, 9);
    EXPECT_TRUE(archive.IsShort());
}

}  // namespace
