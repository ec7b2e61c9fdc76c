// Big-endian words of the console's sound objects, read and written byte by byte.
#pragma once

#include <cstdint>
#include <cstring>

inline uint32_t SND_ulReadBE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}
inline int32_t SND_lReadBE32(const uint8_t* p) { return static_cast<int32_t>(SND_ulReadBE32(p)); }
inline float SND_fReadBE32(const uint8_t* p) {
    const uint32_t ul = SND_ulReadBE32(p);
    float f;
    std::memcpy(&f, &ul, sizeof f);
    return f;
}
// Big-endian word ulWord of a record on disc.
inline uint32_t SND_ulDiskWord(const uint8_t* pucDisk, uint32_t ulWord) { return SND_ulReadBE32(pucDisk + 4 * ulWord); }
// A native word inside loaded data (which may not be aligned for it).
inline uint32_t SND_ulLoadWord(const uint8_t* p) {
    uint32_t ul;
    std::memcpy(&ul, p, sizeof ul);
    return ul;
}
inline void SND_vStoreWord(uint8_t* p, uint32_t ul) { std::memcpy(p, &ul, sizeof ul); }
// Whether ulCount records of ulStride bytes from ulOffset lie within ulSize bytes.
inline bool SND_bTableFits(uint32_t ulOffset, uint64_t ulCount, uint32_t ulStride, uint32_t ulSize) {
    return ulOffset <= ulSize && ulCount * ulStride <= ulSize - ulOffset;
}
