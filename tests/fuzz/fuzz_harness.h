// The harness side of the fuzz targets (tests/fuzz/fuzz_target.h is the targets' side).
#pragma once
#include <string>

#include "tests/fuzz/fuzz_target.h"

// The block each input allocates in, emptied after it.
constexpr int FUZZ_WORK_BLOCK = 10;

// Once: the game memory, the work block, the error callback and the sinks.
void FuzzSetUp();
// The target's seeds: those of its writers, then the files of the loose demo disc in discDir
// that its patterns match. False with a message when a pattern matches nothing.
bool FuzzCollectSeeds(const std::string& discDir, FuzzSeeds& out, std::string& error);

extern "C" int LLVMFuzzerInitialize(int* piArgc, char*** pppszArgv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size);
