// Writer of PAK archives (the format the archive manager reads, foundation/pakfile.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PakEntry {
    std::string name;  // path inside the archive; stored lower case with forward slashes
    std::vector<uint8_t> bytes;
};

struct PakOptions {
    bool scramble = false;
    unsigned major = 1, minor = 0;
    // Layout alignment of the directory and the data area (20 .. 65535). Version 1.0 is always
    // laid out at 4096, as the reader takes it.
    unsigned alignment = 4096;
    // The alignment written into the header when it differs from the layout (fixtures only);
    // -1 writes the layout's.
    int storedAlignment = -1;
};

// The file bytes of an archive holding the files in the given order. False with a message for a
// name that is empty, too long, or given twice (any case), a bad alignment or an oversized archive.
bool BuildPak(const std::vector<PakEntry>& files, const PakOptions& options, std::vector<uint8_t>& out,
              std::string& error);
bool WritePakFile(const std::string& path, const std::vector<PakEntry>& files, const PakOptions& options,
                  std::string& error);
// Every regular file below dir, named by its path relative to dir, in name order.
bool CollectPakFiles(const std::string& dir, std::vector<PakEntry>& files, std::string& error);
// Writes bytes to path, creating its folders.
bool WriteBytesFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
