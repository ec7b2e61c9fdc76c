// Camera frame records as the device layer takes them: a picture size, the record's buffer size
// and bytes filled, and the buffer's bytes. A record is converted only when it holds the whole
// picture; either way nothing is read past its buffer or written past the picture.
//
// Input: byte 0 the width (even: 2 x (1 + byte % 32)), byte 1 the height (byte % 33), bytes 2-5
// the buffer size and 6-9 the bytes filled (little-endian; the buffer made of that size, at most
// 16,384 bytes), then the buffer's bytes (zeros past the input).
#include <cstring>
#include <vector>

#include "tests/fuzz/fuzz_target.h"
#include "vision/camconvert.h"

namespace {

constexpr uint32_t kMaxBuffer = 16384;

uint32_t Word(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

std::vector<uint8_t> Record(uint8_t width, uint8_t height, uint32_t size, uint32_t filled, uint8_t fill) {
    std::vector<uint8_t> input = {width, height};
    for (uint32_t v : {size, filled})
        for (int i = 0; i < 4; ++i) input.push_back(static_cast<uint8_t>(v >> (8 * i)));
    for (uint32_t i = 0; i < size; ++i) input.push_back(static_cast<uint8_t>(fill + i * 7));
    return input;
}

}  // namespace

FUZZ_SEEDS(seeds) {
    // 8 x 4 pictures: whole, half filled, a buffer too small and one too large; an odd size.
    seeds.Add("whole", Record(3, 4, 64, 64, 16));
    seeds.Add("incomplete", Record(3, 4, 64, 32, 90));
    seeds.Add("short", Record(3, 4, 48, 48, 128));
    seeds.Add("long", Record(3, 4, 80, 80, 200));
    seeds.Add("no-rows", Record(3, 0, 0, 0, 0));
}

FUZZ_TARGET(data, size) {
    if (size < 10) return;
    const int width = 2 * (1 + data[0] % 32), height = data[1] % 33;
    const uint32_t bytes = Word(data + 2) % (kMaxBuffer + 1);
    std::vector<uint8_t> buffer(bytes);
    const size_t given = size - 10 < bytes ? size - 10 : bytes;
    if (given) std::memcpy(buffer.data(), data + 10, given);
    CAMFrame frame{bytes, Word(data + 6), buffer.empty() ? nullptr : buffer.data()};
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    if (bCamFrameComplete(&frame, width, height)) Convert_YUV422_RGBA8_Flip_Slow(frame.data, width, height, rgba.data());
}
