/*
 * Lays out a PAK archive in memory and puts it on disk. BuildPak checks the options and names,
 * computes the file offsets, and only then sizes the output and fills in prefix, header, directory
 * and data, with scrambling last. CollectPakFiles turns a folder into the entry list, and
 * WritePakFile chains BuildPak to WriteBytesFile, so a rejected archive leaves the disk untouched.
 * Failures return false with a message in error.
 */
#include "tools/lib/pak_writer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "foundation/pakfile.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPlainTag = 0x204B4150;  // "PAK "
constexpr uint32_t kFileAlign = 32;         // each file's bytes start on a 32-byte boundary
constexpr uint64_t kMaxFileSize = 0x7FFF0000u;

void Put8(std::vector<uint8_t>& b, size_t at, uint32_t v) { b[at] = static_cast<uint8_t>(v); }
// Little-endian, low byte first: 0x1000 is stored as 00 10.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 2; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Works for any nonzero a, not just powers of two: RoundUp(100, 32) is 131 / 32 * 32 = 128, and 0
// stays 0.
uint64_t RoundUp(uint64_t n, uint64_t a) { return (n + a - 1) / a * a; }

std::string StoredName(const std::string& name) {
    std::string s = name;
    for (char& c : s) {
        if (c == '\\') c = '/';
        // tolower is undefined for most negative values, so a char above 127 goes through unsigned
        // char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

}  // namespace

bool BuildPak(const std::vector<PakEntry>& files, const PakOptions& o, std::vector<uint8_t>& out, std::string& error) {
    const bool v10 = o.major == 1 && o.minor == 0;
    if (o.major > 255 || o.minor > 255) {
        error = "the version numbers run from 0 to 255";
        return false;
    }
    if (o.alignment < PAK_HEADER_SIZE || o.alignment > 0xFFFF) {
        error = "the alignment must be from 20 to 65535 bytes";
        return false;
    }
    if (v10 && o.alignment != PAK_V10_ALIGNMENT) {
        error = "version 1.0 archives are laid out at 4096 bytes";
        return false;
    }
    // Names are compared in their stored form, so A\B.txt and a/b.txt count as the same name.
    std::set<std::string> seen;
    for (const PakEntry& f : files) {
        const std::string name = StoredName(f.name);
        // A name shorter than PAK_NAME_SIZE leaves at least one zero byte after it in its field,
        // since the output starts zeroed.
        if (name.empty() || name.size() >= PAK_NAME_SIZE) {
            error = "the name '" + f.name + "' must have 1 to 63 characters";
            return false;
        }
        if (!seen.insert(name).second) {
            error = "the name '" + f.name + "' is given twice";
            return false;
        }
    }
    const uint64_t align = o.alignment;
    const uint64_t dirBytes = static_cast<uint64_t>(files.size()) * PAK_ENTRY_SIZE;
    const uint64_t dataStart = align + RoundUp(dirBytes, align);
    uint64_t dataSize = 0;
    std::vector<uint64_t> offsets;
    // Offsets count from the start of the data area. Files of 10, 40 and 5 bytes get 0, 32 and 96,
    // and dataSize ends at 101 with no padding after the last.
    for (const PakEntry& f : files) {
        dataSize = RoundUp(dataSize, kFileAlign);
        offsets.push_back(dataSize);
        dataSize += f.bytes.size();
    }
    const uint64_t payload = dataStart + dataSize;
    // The sums are 64-bit, so an oversized archive is caught here, before sizes and offsets are
    // narrowed to 32 bits.
    if (PAK_PREFIX_SIZE + payload > kMaxFileSize) {
        error = "the archive would be larger than the reader takes";
        return false;
    }
    out.assign(PAK_PREFIX_SIZE + payload, 0);
    Put32(out, 0, o.scramble ? PAK_SCRAMBLED_TAG : kPlainTag);
    Put32(out, 4, static_cast<uint32_t>(payload));
    const size_t p = PAK_PREFIX_SIZE;
    Put8(out, p + 0, o.major);
    Put8(out, p + 1, o.minor);
    Put16(out, p + 2, o.storedAlignment >= 0 ? static_cast<uint32_t>(o.storedAlignment) : o.alignment);
    Put32(out, p + 4, static_cast<uint32_t>(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
        const size_t e = p + align + i * PAK_ENTRY_SIZE;
        const std::string name = StoredName(files[i].name);
        std::copy(name.begin(), name.end(), out.begin() + static_cast<std::ptrdiff_t>(e));
        Put32(out, e + 64, static_cast<uint32_t>(offsets[i]));
        Put32(out, e + 68, static_cast<uint32_t>(files[i].bytes.size()));
        std::copy(files[i].bytes.begin(), files[i].bytes.end(),
                  out.begin() + static_cast<std::ptrdiff_t>(p + dataStart + offsets[i]));
    }
    // The tag and payload size before p stay unscrambled. This must follow all the writes above; a
    // second XOR with the same byte restores the data.
    if (o.scramble)
        for (size_t i = p; i < out.size(); ++i) out[i] ^= PAK_SCRAMBLE_BYTE;
    return true;
}

bool WriteBytesFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes the buffer, so a late write failure shows in the stream state tested
    // next.
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool WritePakFile(const std::string& path, const std::vector<PakEntry>& files, const PakOptions& options,
                  std::string& error) {
    std::vector<uint8_t> bytes;
    return BuildPak(files, options, bytes, error) && WriteBytesFile(path, bytes, error);
}

bool CollectPakFiles(const std::string& dir, std::vector<PakEntry>& files, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = "'" + dir + "' is not a folder";
        return false;
    }
    std::vector<fs::path> paths;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) paths.push_back(it->path());
    if (ec) {
        error = "cannot read the folder '" + dir + "'";
        return false;
    }
    // Directory iteration has no defined order; sorting makes the archive's layout repeatable.
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
        std::ifstream in(path, std::ios::binary);
        PakEntry e{fs::relative(path, dir).generic_string(),
                   std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
        // A file that failed to open has its fail bit set without end-of-file; an empty file that
        // opened passes.
        if (!in.good() && !in.eof()) {
            error = "cannot read " + path.string();
            return false;
        }
        files.push_back(std::move(e));
    }
    return true;
}
