/*
 * Moves 16- and 32-bit values between a stated byte order and the host's. The Read and Write
 * functions shift single bytes, and the float versions reuse the 32-bit integer ones by copying
 * the bit pattern. The Convert functions all hand their arrays to SwapWords, which asks
 * GetHostEndian whether to reverse the words. Nothing marks an array as converted, so swapping it
 * a second time undoes the first.
 */
#include "animation/core/endian.h"

#include <cstring>

namespace KCore {

namespace {

// ConvertVector3 and ConvertRGBAColor treat their arrays as plain runs of 4-byte words, so padding
// inside an element would put the swaps at the wrong offsets.
static_assert(sizeof(TVector3<float>) == 12, "a vector is three packed floats");
static_assert(sizeof(TRGBAColor<float>) == 16, "a colour is four packed floats");

// Reverses every `width`-byte word of `count` words when the file's order is not the host's.
void SwapWords(void* values, unsigned int width, unsigned long long count, Endian::EEndianType endian) {
    if (endian == Endian::GetHostEndian()) return;
    unsigned char* p = static_cast<unsigned char*>(values);
    for (unsigned long long i = 0; i < count; ++i, p += width)
        for (unsigned int a = 0, b = width - 1; a < b; ++a, --b) {
            // The indexes meet in the middle, so each pair is exchanged once: with width 4, bytes
            // 0 and 3 swap, then 1 and 2.
            const unsigned char t = p[a];
            p[a] = p[b];
            p[b] = t;
        }
}

}  // namespace

Endian::EEndianType Endian::GetHostEndian() {
    const uint16_t probe = 1;
    unsigned char first;
    // The probe's only set bit is in its least significant byte, so a non-zero first byte means
    // that byte is stored first.
    std::memcpy(&first, &probe, 1);
    return first ? ENDIAN_LITTLE : ENDIAN_BIG;
}

uint16_t Endian::ReadUInt16(const unsigned char* p, EEndianType endian) {
    return endian == ENDIAN_BIG ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

uint32_t Endian::ReadUInt32(const unsigned char* p, EEndianType endian) {
    if (endian == ENDIAN_BIG)
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
    return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

float Endian::ReadFloat(const unsigned char* p, EEndianType endian) {
    const uint32_t bits = ReadUInt32(p, endian);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void Endian::WriteUInt16(unsigned char* p, uint16_t value, EEndianType endian) {
    const unsigned char hi = static_cast<unsigned char>(value >> 8), lo = static_cast<unsigned char>(value);
    p[0] = endian == ENDIAN_BIG ? hi : lo;
    p[1] = endian == ENDIAN_BIG ? lo : hi;
}

void Endian::WriteUInt32(unsigned char* p, uint32_t value, EEndianType endian) {
    for (int i = 0; i < 4; ++i) {
        // Byte i counts from the least significant end: for 0x11223344, i = 0 takes 0x44 and
        // stores it at p[3] big-endian or p[0] little-endian.
        const unsigned char byte = static_cast<unsigned char>(value >> (8 * i));
        p[endian == ENDIAN_BIG ? 3 - i : i] = byte;
    }
}

void Endian::WriteFloat(unsigned char* p, float value, EEndianType endian) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteUInt32(p, bits, endian);
}

void Endian::ConvertUnsignedInt32(unsigned int* values, EEndianType endian, unsigned int count) {
    SwapWords(values, 4, count, endian);
}
void Endian::ConvertSignedInt32(int* values, EEndianType endian, unsigned int count) { SwapWords(values, 4, count, endian); }
void Endian::ConvertFloat(float* values, EEndianType endian, unsigned int count) { SwapWords(values, 4, count, endian); }
void Endian::ConvertVector3(TVector3<float>* values, EEndianType endian, unsigned int count) {
    // 3ull makes the product 64 bits wide, so a large count does not wrap.
    SwapWords(values, 4, 3ull * count, endian);
}
void Endian::ConvertRGBAColor(TRGBAColor<float>* values, EEndianType endian, unsigned int count) {
    SwapWords(values, 4, 4ull * count, endian);
}
void Endian::ConvertUnsignedInt16(unsigned short* values, EEndianType endian, unsigned int count) {
    SwapWords(values, 2, count, endian);
}
void Endian::ConvertSignedInt16(short* values, EEndianType endian, unsigned int count) {
    SwapWords(values, 2, count, endian);
}

}  // namespace KCore
