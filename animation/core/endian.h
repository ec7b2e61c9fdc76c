// KCore::Endian: the byte order of animation files against the host's.
//
// An animation file says in its header whether its 16- and 32-bit fields are little-endian (type
// 0) or big-endian (type 1). Values are decoded from and encoded to bytes in a given order one
// byte at a time, so the host's own order never matters there. The in-place converters take
// values copied raw from a file and put them into the host's order: they reverse each value's
// bytes when the file's order is not the host's and do nothing otherwise (on a little-endian
// host, type 0 is used as read and type 1 swapped).
#pragma once

#include <cstdint>

#include "animation/core/quaternion.h"
#include "animation/core/vector.h"

namespace KCore {

class Endian {
public:
    enum EEndianType : unsigned int { ENDIAN_LITTLE = 0, ENDIAN_BIG = 1 };

    static EEndianType GetHostEndian();

    // Decoding from bytes in a given order.
    static uint16_t ReadUInt16(const unsigned char* p, EEndianType endian);
    static uint32_t ReadUInt32(const unsigned char* p, EEndianType endian);
    static float ReadFloat(const unsigned char* p, EEndianType endian);
    // Encoding into bytes in a given order.
    static void WriteUInt16(unsigned char* p, uint16_t value, EEndianType endian);
    static void WriteUInt32(unsigned char* p, uint32_t value, EEndianType endian);
    static void WriteFloat(unsigned char* p, float value, EEndianType endian);

    // In place, `count` elements of 1, 1, 1, 3 and 4 32-bit words, and of one 16-bit word.
    static void ConvertUnsignedInt32(unsigned int* values, EEndianType endian, unsigned int count = 1);
    static void ConvertSignedInt32(int* values, EEndianType endian, unsigned int count = 1);
    static void ConvertFloat(float* values, EEndianType endian, unsigned int count = 1);
    static void ConvertVector3(TVector3<float>* values, EEndianType endian, unsigned int count = 1);
    static void ConvertRGBAColor(TRGBAColor<float>* values, EEndianType endian, unsigned int count = 1);
    static void ConvertUnsignedInt16(unsigned short* values, EEndianType endian, unsigned int count = 1);
    static void ConvertSignedInt16(short* values, EEndianType endian, unsigned int count = 1);
};

}  // namespace KCore
