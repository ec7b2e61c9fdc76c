// WAV files: the tools' reader of chunks, formats and samples.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sdk/ai/ai_wav.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/wav_reader.h"

namespace {

// Lowest byte first, as WAV stores numbers: 32000 in four bytes is 00 7D 00 00. `bytes` may be at
// most 4, the width of `v`.
void Le(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A file of `tag` and `bits` around the given sample bytes, with a chunk before the format.
std::vector<uint8_t> Wav(uint32_t tag, uint32_t channels, uint32_t bits, const std::vector<uint8_t>& data) {
    // The RIFF size stays 0. The LIST chunk holds three bytes and one of padding, so a reader has
    // to round 3 up to 4 to find the format chunk.
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    const bool extensible = tag == 0xFFFE;
    b.insert(b.end(), {'f', 'm', 't', ' '});
    // The extensible form is the basic 16 bytes, a 2-byte length and the 22 bytes it announces: 2
    // + 4 + 2 + 14.
    Le(b, extensible ? 40 : 16, 4);
    Le(b, tag, 2);
    Le(b, channels, 2);
    Le(b, 32000, 4);
    // Bytes per second, then bytes per frame: two channels of 24 bits give 192000 and 6.
    Le(b, 32000 * channels * bits / 8, 4);
    Le(b, channels * bits / 8, 2);
    Le(b, bits, 2);
    if (extensible) {
        Le(b, 22, 2);
        Le(b, bits, 2);
        Le(b, 3, 4);
        Le(b, 1, 2);  // integer PCM
        b.insert(b.end(), 14, 0);
    }
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Le(b, static_cast<uint32_t>(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

}  // namespace

FUZZ_SEEDS(seeds) {
    // One the output's writer made.
    const std::string path = FuzzHostFolder() + "/seed.wav";
    {
        // The inner scope destroys the writer before the file is read back.
        AIHostWavWriter w;
        std::string error;
        if (w.Open(path, 32000, 2, error)) {
            const s16 samples[8] = {0, 1000, -1000, 32767, -32768, 5, 6, 7};
            // Four frames of two channels, which uses all eight samples, both 16-bit extremes
            // included.
            w.Write(samples, 4);
        }
    }
    std::ifstream f(path, std::ios::binary);
    seeds.Add("writer.wav", std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()));
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The same 12 bytes make 6 frames here, 2 as 24-bit stereo, and 3 as 32-bit mono or 16-bit
    // stereo.
    seeds.Add("u8.wav", Wav(1, 2, 8, bytes));
    seeds.Add("s24.wav", Wav(1, 2, 24, bytes));
    seeds.Add("s32.wav", Wav(1, 1, 32, bytes));
    // Little-endian floats: 1.0, a NaN and -0.5.
    seeds.Add("float.wav", Wav(3, 1, 32, {0, 0, 0x80, 0x3F, 0, 0, 0xC0, 0x7F, 0, 0, 0, 0xBF}));
    seeds.Add("extensible.wav", Wav(0xFFFE, 2, 16, bytes));
    std::vector<uint8_t> truncated = Wav(1, 2, 16, bytes);
    // The data chunk still announces 12 bytes but 7 remain: one whole 4-byte frame and three bytes
    // of the next.
    truncated.resize(truncated.size() - 5);
    seeds.Add("truncated.wav", truncated);
}

FUZZ_TARGET(data, size) {
    WavSound wav;
    std::string error;
    if (ReadWav(data, size, wav, error)) {
        // Every frame whole.
        if (wav.samples.size() != wav.Frames() * wav.channels) __builtin_trap();
    }
}
