// Writer of sound package files (".pk" common, ".lpk" localised) for the package load mode: a
// 64-byte header (engine version 27.1 at bytes 1 and 2, the object table's size at 4), the table
// of (identifier, size) and the objects' ".bao" images, the streamed-object section and the
// huge-object package names. Counts and sizes are little-endian.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/sound_objects.h"

namespace sound_package {

using sound_objects::Bytes;

struct Object {
    uint32_t id;
    Bytes image;  // a ".bao" image (sound_objects::Bao)
};
struct Streamed {
    uint32_t id;
    std::string file;  // names sharing one file share one name in the names block
    uint32_t offset;
    uint32_t size;
};
struct Package {
    uint8_t versionByte0 = 0, major = 27, minor = 1, versionByte3 = 0;
    std::vector<Object> objects;
    std::vector<Streamed> streamed;
    std::vector<std::string> huge;  // further package files, by file name
};

// Where the fields of a written package lie.
struct Layout {
    size_t tableSize = 4;   // T
    size_t table = 64;
    size_t streamed = 0;    // S: N, then M at S + 4
    size_t entries = 0;     // the first 16-byte entry
    size_t huge = 0;        // E: K, then L at E + 4
    size_t end = 0;
};

Bytes Write(const Package& package, Layout* layout = nullptr);
void PutLE32(Bytes& bytes, size_t at, uint32_t value);
// A small package for tests, the fuzz seeds and fctool: a sound data object, a resource playing
// it and an event playing the resource (identifiers from first), two streamed entries in
// "stream7.bin" and one huge-object package name when huge is set.
Package Sample(uint32_t first, const std::string& huge = "");

}  // namespace sound_package
