// Files named on fctool's command line. Every command reads them through these helpers, so that
// a folder, a missing file or a file that cannot be read is refused the same way: one line on
// standard error naming it, and exit status kToolFileRefused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kToolFileRefused = 2;

// The whole file; false with the reason ("PATH does not exist", "PATH is a folder, not a file",
// "cannot read PATH: ...").
bool ReadToolFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
bool ReadToolFile(const std::string& path, std::string& text, std::string& error);
// For loaders that open the file themselves: whether the path is a file that can be read.
bool CheckToolFile(const std::string& path, std::string& error);

// The same, a refusal written as "fctool WHAT: REASON"; the command then returns kToolFileRefused.
bool ReadToolFileOrSay(const char* what, const std::string& path, std::vector<uint8_t>& bytes);
bool ReadToolFileOrSay(const char* what, const std::string& path, std::string& text);
bool CheckToolFileOrSay(const char* what, const std::string& path);
