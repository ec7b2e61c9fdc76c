// The paths of this build: the source and build folders, the game and the tool. Every test source
// sees them through this header, which the build includes first in each of them; their values sit
// in one source the build writes (build_paths.cpp in the build folder), so that the test sources
// themselves compile the same wherever the project is checked out and a clone at another path
// finds them in the compiler cache.
#pragma once

extern const char kFcSourceDir[];
extern const char kFcBinaryDir[];
extern const char kFcFctool[];
extern const char kFcFitcoach[];

#define FC_SOURCE_DIR kFcSourceDir
#define FC_BINARY_DIR kFcBinaryDir
#define FC_FCTOOL kFcFctool
#define FC_FITCOACH kFcFitcoach
