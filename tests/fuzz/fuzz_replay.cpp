// The driver of a fuzz target built without libFuzzer: runs the target once on each seed and on
// each file given (a folder stands for every file below it).
//   NAME_fuzz [--disc LOOSE_DEMO_DISC] [FILE|FOLDER]...
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_harness.h"

namespace fs = std::filesystem;

namespace {

int Run(const std::vector<uint8_t>& bytes) {
    // A copy of its own size, so that a read past the end is seen.
    std::vector<uint8_t> input(bytes);
    return LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
}

}  // namespace

int main(int argc, char** argv) {
    std::string disc;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--disc") && i + 1 < argc)
            disc = argv[++i];
        else
            inputs.push_back(argv[i]);
    }
    LLVMFuzzerInitialize(&argc, &argv);

    FuzzSeeds seeds;
    std::string error;
    if (!FuzzCollectSeeds(disc, seeds, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    if (seeds.seeds.empty()) {
        std::fprintf(stderr, "%s: the target has no seeds\n", argv[0]);
        return 1;
    }
    for (const FuzzSeeds::Seed& seed : seeds.seeds) Run(seed.bytes);

    std::vector<std::string> files;
    for (const std::string& input : inputs) {
        std::error_code ec;
        if (fs::is_directory(input, ec)) {
            for (fs::recursive_directory_iterator it(input, ec), end; !ec && it != end; it.increment(ec))
                if (it->is_regular_file(ec)) files.push_back(it->path().string());
        } else if (fs::exists(input, ec)) {
            files.push_back(input);
        }
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        Run(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    std::printf("%s: %zu seeds and %zu saved inputs passed\n", fs::path(argv[0]).filename().c_str(),
                seeds.seeds.size(), files.size());
    return 0;
}
