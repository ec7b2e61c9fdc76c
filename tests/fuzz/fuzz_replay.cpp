// The driver of a fuzz target built without libFuzzer: runs the target once on each seed and on
// each file given (a folder stands for every file below it); then, when told to with libFuzzer's
// flags, on mutated inputs: each a seed or given file changed by one to four random edits (a bit
// flipped, a byte set, inserted or erased, a run of bytes copied or erased, a 32-bit word set to a
// boundary value in either byte order, the input cut, or spliced with another input).
//   NAME_fuzz [--disc LOOSE_DEMO_DISC] [-runs=N] [-max_total_time=SECONDS] [-seed=S] [-share=K/M]
//             [FILE|FOLDER]...
// -runs: that many mutated inputs; -max_total_time: mutated inputs until that many seconds have
// passed since the start; -seed: the random sequence (1 when not given); -share: of the same
// mutated inputs only every M-th from the K-th on (K from 0), the seeds and files only in share 0,
// so that M processes side by side run what one would. Other flags of libFuzzer's form
// (-name=value) are accepted and ignored.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_harness.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxMutantSize = 1 << 16;

int Run(const std::vector<uint8_t>& bytes) {
    // A copy of its own size, so that a read past the end is seen.
    std::vector<uint8_t> input(bytes);
    return LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
}

// xorshift64*: the same sequence for the same seed on every machine.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next() {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1Dull;
    }
    // 0 .. n - 1 (n > 0).
    size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }

private:
    uint64_t m_state;
};

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value, bool bigEndian) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * (bigEndian ? 3 - i : i)));
}

void Edit(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& other, Random& random) {
    const size_t size = bytes.size();
    switch (random.Below(8)) {
    case 0:
        if (size) bytes[random.Below(size)] ^= static_cast<uint8_t>(1u << random.Below(8));
        break;
    case 1:
        if (size) bytes[random.Below(size)] = static_cast<uint8_t>(random.Next());
        break;
    case 2:
        bytes.insert(bytes.begin() + static_cast<long>(random.Below(size + 1)), static_cast<uint8_t>(random.Next()));
        break;
    case 3:
        if (size) {
            const size_t at = random.Below(size), n = 1 + random.Below(std::min<size_t>(size - at, 16));
            bytes.erase(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n));
        }
        break;
    case 4:
        if (size) {  // a run copied to another place
            const size_t from = random.Below(size), n = 1 + random.Below(std::min<size_t>(size - from, 64));
            const std::vector<uint8_t> run(bytes.begin() + static_cast<long>(from),
                                           bytes.begin() + static_cast<long>(from + n));
            bytes.insert(bytes.begin() + static_cast<long>(random.Below(size + 1)), run.begin(), run.end());
        }
        break;
    case 5:
        if (size >= 4) {
            const uint32_t values[] = {0,           1,           0xFF,       0xFFFF,
                                       0x10000,     0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu,
                                       0xFFFFFFFEu, static_cast<uint32_t>(size), static_cast<uint32_t>(size + 1),
                                       static_cast<uint32_t>(random.Next())};
            PutWord(bytes, random.Below(size - 3), values[random.Below(sizeof values / sizeof *values)],
                    random.Below(2) != 0);
        }
        break;
    case 6:
        if (size) bytes.resize(random.Below(size));
        break;
    default:
        if (!other.empty()) {  // the start of this input and the end of the other
            const size_t keep = random.Below(size + 1), from = random.Below(other.size());
            bytes.resize(keep);
            bytes.insert(bytes.end(), other.begin() + static_cast<long>(from), other.end());
        }
        break;
    }
    if (bytes.size() > kMaxMutantSize) bytes.resize(kMaxMutantSize);
}

// "-name=value": the value of a flag of that name, or null.
const char* FlagValue(const char* arg, const char* name) {
    const size_t n = std::strlen(name);
    return arg[0] == '-' && !std::strncmp(arg + 1, name, n) && arg[1 + n] == '=' ? arg + 2 + n : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    std::string disc;
    std::vector<std::string> inputs;
    unsigned long long runs = 0, seed = 1;
    double maxSeconds = 0.0;
    unsigned long long share = 0, shares = 1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--disc") && i + 1 < argc)
            disc = argv[++i];
        else if (const char* v = FlagValue(argv[i], "runs"))
            runs = std::strtoull(v, nullptr, 10);
        else if (const char* v = FlagValue(argv[i], "seed"))
            seed = std::strtoull(v, nullptr, 10);
        else if (const char* v = FlagValue(argv[i], "max_total_time"))
            maxSeconds = std::strtod(v, nullptr);
        else if (const char* v = FlagValue(argv[i], "share")) {
            char* end = nullptr;
            share = std::strtoull(v, &end, 10);
            shares = *end == '/' ? std::strtoull(end + 1, &end, 10) : 0;
            if (*end || shares == 0 || share >= shares) {
                std::fprintf(stderr, "%s: -share takes K/M with K below M, not %s\n", argv[0], v);
                return 2;
            }
        }
        else if (argv[i][0] == '-' && std::strchr(argv[i], '='))
            continue;  // another flag of libFuzzer's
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
    const bool runPool = share == 0;  // the seeds and files: in one share only
    std::vector<std::vector<uint8_t>> pool;
    for (const FuzzSeeds::Seed& s : seeds.seeds) {
        if (runPool) Run(s.bytes);
        pool.push_back(s.bytes);
    }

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
        pool.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (runPool) Run(pool.back());
    }
    const std::string name = fs::path(argv[0]).filename().string();
    if (runPool)
        std::printf("%s: %zu seeds and %zu saved inputs passed\n", name.c_str(), seeds.seeds.size(), files.size());

    // Mutated inputs.
    Random random(seed);
    unsigned long long done = 0, ran = 0;
    auto timeLeft = [&] {
        return maxSeconds > 0.0 &&
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < maxSeconds;
    };
    while ((runs && done < runs) || (!runs && timeLeft())) {
        std::vector<uint8_t> mutant = pool[random.Below(pool.size())];
        const std::vector<uint8_t>& other = pool[random.Below(pool.size())];
        for (size_t edits = 1 + random.Below(4); edits > 0; --edits) Edit(mutant, other, random);
        if (done % shares == share) {
            Run(mutant);
            ++ran;
        }
        ++done;
        if (runs && maxSeconds > 0.0 && !timeLeft()) break;
    }
    if (ran) {
        std::printf("%s: %llu mutated inputs passed (seed %llu", name.c_str(), ran, seed);
        if (shares > 1) std::printf(", share %llu of %llu", share, shares);
        std::printf(")\n");
    }
    return 0;
}
