/*
 * Computes CRC-32 checksums with a 256-entry table built at compile time. The uiGetCRC overloads
 * prepare their bytes and pass them to uiContinueCRC, which alone applies the inversion before and
 * after Update runs the register.
 */
#include "foundation/crc.h"

#include <cstdint>
#include <cstring>

namespace {

// Reverses the order of the low bits of v: Reflect(1, 8) is 0x80. Higher bits are dropped.
constexpr uint32_t Reflect(uint32_t v, int bits) {
    uint32_t r = 0;
    for (int i = 0; i < bits; ++i)
        if (v & (1u << i)) r |= 1u << (bits - 1 - i);
    return r;
}

// Entry n: the byte n reflected, divided MSB first by 0x04C11DB7 for 8 steps, reflected back.
struct CrcTable {
    uint32_t entry[256];
    constexpr CrcTable() : entry() {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t r = Reflect(n, 8) << 24;
            for (int step = 0; step < 8; ++step) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            entry[n] = Reflect(r, 32);
        }
    }
};
constexpr CrcTable crc32_table;
static_assert(crc32_table.entry[1] == 0x77073096u && crc32_table.entry[255] == 0x2D02EF8Du,
              "the table is the standard CRC-32 table");

// Runs the register over the bytes, four per pass, then the remaining 0-3.
uint32_t Update(uint32_t reg, const unsigned char* p, size_t n) {
    const uint32_t* t = crc32_table.entry;
    for (; n >= 4; n -= 4, p += 4) {
        // The low byte of the register, mixed with the next input byte, picks the entry, so each
        // line needs the result of the one before.
        reg = (reg >> 8) ^ t[(reg ^ p[0]) & 0xFF];
        reg = (reg >> 8) ^ t[(reg ^ p[1]) & 0xFF];
        reg = (reg >> 8) ^ t[(reg ^ p[2]) & 0xFF];
        reg = (reg >> 8) ^ t[(reg ^ p[3]) & 0xFF];
    }
    for (; n; --n, ++p) reg = (reg >> 8) ^ t[(reg ^ *p) & 0xFF];
    return reg;
}

size_t Length(const char* sz) { return sz ? std::strlen(sz) : 0; }

}  // namespace

unsigned int uiContinueCRC(unsigned int uiCRC, const void* pData, size_t size) {
    if (!pData || size == 0) return uiCRC;
    // The first XOR undoes the final inversion of the earlier CRC, giving back the raw register;
    // for a CRC of 0 it gives the initial 0xFFFFFFFF.
    return Update(uiCRC ^ 0xFFFFFFFFu, static_cast<const unsigned char*>(pData), size) ^ 0xFFFFFFFFu;
}

unsigned int uiGetCRC(const char* szText) { return uiContinueCRC(0, szText, Length(szText)); }

unsigned int uiGetCRC(const char* szFirst, const char* szSecond) {
    return uiContinueCRC(uiGetCRC(szFirst), szSecond, Length(szSecond));
}

unsigned int uiGetCRC(unsigned int uiValue) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(uiValue >> 24), static_cast<unsigned char>(uiValue >> 16),
                                    static_cast<unsigned char>(uiValue >> 8), static_cast<unsigned char>(uiValue)};
    return uiContinueCRC(0, bytes, sizeof bytes);
}
