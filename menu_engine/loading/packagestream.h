// Bounded reads of a package body. Every read is checked against the bytes left in the file image
// before anything is read or reserved: counts against the smallest record they announce, lengths
// against the bytes they need, enumerations against their range, floats for being finite. The
// first fault is kept with its reason and the file offset where its field starts; from then on
// every read gives 0 and reads nothing, so a reader may finish its record and test Failed() once.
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

    ReadSerializer* m_poSerializer;
    unsigned int m_uiFileSize;
    const char* m_szReason = nullptr;
    unsigned int m_uiFaultOffset = 0;
};

}  // namespace sorvo
