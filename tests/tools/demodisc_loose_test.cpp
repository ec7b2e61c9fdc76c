// `fctool demo-disc OUT --also-loose DIR`: the build writes the tests' disc packed and the fuzz
// targets' seeds loose in one run; the loose folder holds the packed disc's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/pakfile.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Archives store their names in lower case: every path is compared so.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

uint32_t Word(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

// An unscrambled archive's members {name, bytes within pak}, read by the layout of
// foundation/pakfile.h: the directory one alignment into the payload, the data area after it,
// padded to the alignment.
bool Members(const std::string& pak, std::vector<std::pair<std::string, std::string_view>>& members) {
    const size_t p = PAK_PREFIX_SIZE;
    if (pak.size() < p + PAK_HEADER_SIZE || Word(pak, 0) != 0x204B4150 /* "PAK " */) return false;
    const size_t align = static_cast<uint8_t>(pak[p + 2]) | static_cast<uint8_t>(pak[p + 3]) << 8;
    const size_t count = Word(pak, p + 4), dir = count * PAK_ENTRY_SIZE;
    const size_t data = p + align + (dir + align - 1) / align * align;
    if (!align || p + align + dir > pak.size()) return false;
    for (size_t i = 0; i < count; ++i) {
        const size_t e = p + align + i * PAK_ENTRY_SIZE;
        const size_t offset = Word(pak, e + PAK_NAME_SIZE), size = Word(pak, e + PAK_NAME_SIZE + 4);
        if (data + offset + size > pak.size()) return false;
        members.push_back({pak.substr(e, PAK_NAME_SIZE).c_str(), std::string_view(pak).substr(data + offset, size)});
    }
    return true;
}

TEST(DemoDiscLoose, HoldsThePackedDiscsFilesByteForByte) {
    const std::string packed = DemoDiscPath(), loose = std::string(FC_BINARY_DIR) + "/fuzz/disc";
    ASSERT_TRUE(fs::is_directory(loose)) << loose;
    std::map<std::string, std::string> looseFiles;  // lower-case path -> path
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(loose))
        if (e.is_regular_file()) looseFiles[Lower(fs::relative(e.path(), loose).generic_string())] = e.path().string();
    ASSERT_FALSE(looseFiles.empty());
    // Each file of the packed disc, loose or a member of an archive, is the loose disc's file of
    // its path (a path packed in several archives is the same in each).
    std::set<std::string> seen;
    int archives = 0;
    auto expect = [&](const std::string& path, std::string_view bytes) {
        const std::string key = Lower(path);
        seen.insert(key);
        const auto it = looseFiles.find(key);
        if (it == looseFiles.end()) {
            ADD_FAILURE() << path << " is not in the loose disc";
            return;
        }
        EXPECT_TRUE(ReadFileText(it->second) == bytes) << path << " differs";
    };
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(packed)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = fs::relative(e.path(), packed).generic_string(), bytes = ReadFileText(e.path().string());
        if (e.path().extension() != ".pak") {
            expect(rel, bytes);
            continue;
        }
        std::vector<std::pair<std::string, std::string_view>> members;
        ASSERT_TRUE(Members(bytes, members)) << rel;
        ++archives;
        for (const auto& m : members) expect(m.first, m.second);
    }
    EXPECT_GT(archives, 10);
    for (const auto& f : looseFiles) EXPECT_TRUE(seen.count(f.first)) << f.first << " is only in the loose disc";
}

}  // namespace
