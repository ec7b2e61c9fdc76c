// Bounded reads of a package body. Every read is checked against the bytes left in the file image
// before anything is read or reserved: counts against the smallest record they announce, lengths
// against the bytes they need, enumerations against their range, floats for being finite. The
// first fault is kept with its reason and the file offset where its field starts; from then on
// every read gives 0 and reads nothing, so a reader may finish its record and test Failed() once.
// When the archive holds the file's image and the serializer reads plain numbers, the first read
// takes the rest of the image from the archive and decodes it in place; from then on the stream
// alone reads the body.
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/loading/readers.h"

namespace sorvo {

class PackageStream {
    SORVO_HEAP_ALLOCATED
public:
    // Neither the serializer nor its archive is owned; uiFileSize is the size of the whole file.
    PackageStream(ReadSerializer* poSerializer, unsigned int uiFileSize)
        : m_poSerializer(poSerializer), m_uiFileSize(uiFileSize) {}

    bool Failed() const { return m_szReason != nullptr; }
    // The first fault's reason (empty when none) and the offset of the field it met.
    const char* GetReason() const { return m_szReason ? m_szReason : ""; }
    unsigned int GetFaultOffset() const { return m_uiFaultOffset; }
    unsigned int GetOffset();
    unsigned int GetBytesLeft();
    // Records a fault at the current offset (the first one is kept); returns false.
    bool Fail(const char* szReason);

    unsigned char U8();
    signed char I8();
    unsigned short U16();
    short I16();
    unsigned int U32();
    int I32();
    // A float that must be finite.
    float F32();
    // An i32 in lo..hi.
    int Enum(int iLow, int iHigh, const char* szWhat);
    // A u32 count of records of at least uiMinRecordSize bytes each, no more than uiMax; 0 on a fault.
    unsigned int Count(unsigned int uiMinRecordSize, const char* szWhat, unsigned int uiMax = ~0u);
    // The same for an i32 count: negative is a fault.
    unsigned int SignedCount(unsigned int uiMinRecordSize, const char* szWhat, unsigned int uiMax = ~0u);
    // An 8-bit string: u32 length, then that many bytes.
    BasicString<char> String();
    // uiLength bytes as text (the length read before, and checked by Count).
    BasicString<char> Chars(unsigned int uiLength);
    // A UTF-16 string: u32 unit count, then that many big-endian units; a unit 0 ends the text.
    BasicString<unsigned short> Text();
    // Skips uiSize bytes.
    void Skip(unsigned int uiSize);

private:
    // True when uiSize more bytes remain; otherwise a "cut short" fault.
    bool Need(unsigned int uiSize);
    // Takes the rest of the archive's image on the first read, where it can.
    void TakeImage();
    // The bytes left of the image taken, no more than the file's size.
    unsigned int ImageLeft() const {
        const unsigned int uiLeft = static_cast<unsigned int>(m_pucEnd - m_pucNext);
        return uiLeft < m_uiFileSize ? uiLeft : m_uiFileSize;
    }
    // An unsigned value of uiBytes bytes (1, 2 or 4) from the image, read past.
    unsigned int Decode(unsigned int uiBytes);
    // The next uiBytes bytes (already checked with Need) as a number: from the image, or through
    // the serializer.
    unsigned int Value(unsigned int uiBytes);

    ReadSerializer* m_poSerializer;
    unsigned int m_uiFileSize;
    const char* m_szReason = nullptr;
    unsigned int m_uiFaultOffset = 0;
    bool m_bImageTried = false;
    bool m_bImage = false;
    bool m_bLittle = false;
    const unsigned char* m_pucNext = nullptr;
    const unsigned char* m_pucEnd = nullptr;
};

}  // namespace sorvo
