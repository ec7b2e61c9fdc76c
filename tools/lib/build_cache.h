// A cache of things the tools make slowly (spoken lines, coded songs), kept in a folder of the
// build: one file per key, named by the key's CRC-32, holding the key on its first line and the
// bytes after it. A file whose first line is another key is a miss; files are written whole
// under another name first, so that a tool running at the same time never reads half of one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace build_cache {

// False when dir is empty or holds nothing for the key.
bool Read(const std::string& dir, const std::string& key, std::vector<uint8_t>& bytes);
void Write(const std::string& dir, const std::string& key, const std::vector<uint8_t>& bytes);

}  // namespace build_cache
