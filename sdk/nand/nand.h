// Host implementation of the console's flash storage: a folder on the host, written atomically.
#pragma once
#include <string>

// Sets the flash-storage folder, creating it when missing. Returns false with a message when
// the folder cannot be created or written.
bool NANDHostSetRoot(const std::string& dir, std::string& error);
const std::string& NANDHostGetRoot();
// Writes a whole file atomically: a temporary file beside it, flushed to disk, then renamed
// over the target. On failure the old file is untouched.
bool NANDHostWriteFileAtomic(const std::string& path, const void* data, size_t size, std::string& error);
