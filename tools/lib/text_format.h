// printf into a string: the tools' reports and value dumps.
#pragma once
#include <string>

// The whole formatted text, however long.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
